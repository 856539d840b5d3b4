/*
 * Drives an ObjectMover and an ObjectShower on the demo table through two ResourceOwner modes and
 * their interfaces. The tests check where the toy node lands, whether the lamp node shows, and how
 * reset, save, load and mode priority treat both resources. Each test builds a Game, which
 * assembles a Table from object pairs and script lines, fetches the two resources and starts the
 * game. A test must check Ok before touching them, since a refused table leaves both pointers
 * null. Moves go through an interface's "move" slot, so its mode is activated first.
 */
#include "rvn/bumper/ObjectMover.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/scene/Space.h"
#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;

// The demo table's toy, its markers (spot 2 under the turned shelf) and the
// shower's lamp; the mover matches world places unless a test says.
struct Game {
  // Each pair is a script name and its type; every interface is tied to one mode by Owner and to
  // the mover or shower by Resource in the lines below.
  std::vector<std::pair<std::string, std::string>> objects = {
      {"mover", "ObjectMoverX4"},      {"shower", "ObjectShower"},     {"modeA", "ResourceOwner"},
      {"modeB", "ResourceOwner"},      {"ma", "ObjectMoverInterface"}, {"mb", "ObjectMoverInterface"},
      {"sa", "ObjectShowerInterdace"}, {"sb", "ObjectShowerInterdace"}};
  std::vector<std::string> lines = {"mover.geometry = \"mover_toy\"",
                                    "mover.position_0 = \"toy_spot_0\"",
                                    "mover.position_1 = \"toy_spot_1\"",
                                    "mover.position_2 = \"toy_spot_2\"",
                                    "mover.visible_1 = False",
                                    "mover.moveLocaly = False",
                                    "shower.geometry = \"shower_lamp\"",
                                    "modeA.priority = 1",
                                    "modeB.priority = 2",
                                    "ma.Owner = modeA",
                                    "ma.Resource = mover",
                                    "mb.Owner = modeB",
                                    "mb.Resource = mover",
                                    "sa.Owner = modeA",
                                    "sa.Resource = shower",
                                    "sb.Owner = modeB",
                                    "sb.Resource = shower"};
  std::unique_ptr<Table> t;
  ObjectMover* mover = nullptr;
  ObjectShower* shower = nullptr;

  // Extra lines are appended after the defaults, and the first test relies on a later
  // "mover.moveLocaly" line taking effect over the default one.
  explicit Game(const std::vector<std::string>& more = {}) {
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines);
    // On a refused table the constructor stops before StartGame, leaving mover and shower null;
    // tests then read t->error.
    if (!t->Ok()) return;
    mover = t->Get<ObjectMover>("mover");
    shower = t->Get<ObjectShower>("shower");
    t->StartGame();
  }
  Jy::Fp::Space& Node(const char* name) { return t->Host().tableModel.getSpaceByName(Jy::PureString(name)); }
  Jy::Point3_float Toy() { return t->NodeAt("mover_toy"); }
  // The value goes to the script as a 64-bit integer, so tests can pass values wider than a
  // position index.
  void Move(const char* interface, std::int64_t i) { t->Call<std::int64_t>(interface, "move", i); }
};

// Each axis must match within 1e-5; what labels any failure.
void ExpectNear(const Jy::Point3_float& a, const Jy::Point3_float& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(ObjectMoverTest, LocalMovesCopyTheMarkersTransformWorldMovesMatchItsPlace) {
  // The same moves run once with local moves and once with world moves.
  for (const bool local : {true, false}) {
    Game g({std::string("mover.moveLocaly = ") + (local ? "True" : "False")});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<VXVoid>("modeA", "activate");
    g.Move("ma", 1);
    // Markers beside the toy: both ways land on them.
    ExpectNear(g.Toy(), g.t->NodeAt("toy_spot_1"), "spot 1");
    EXPECT_EQ(g.mover->Pos, 1);
    // "mover.visible_1 = False" hides the toy at position 1, and position 2 shows it again.
    EXPECT_FALSE(g.Node("mover_toy").visible);
    g.Move("ma", 2);
    EXPECT_TRUE(g.Node("mover_toy").visible);
    // A marker under another parent: only the world move reaches it.
    const Jy::Point3_float spot = g.t->NodeAt("toy_spot_2");
    // With local moves the test expects the toy at the marker's local coordinates, which sit more
    // than 1 cm in z away from spot 2's world place.
    if (local) {
      ExpectNear(g.Toy(), {0.04f, 0.01f, 0.0f}, "the marker's local place");
      EXPECT_GT(std::fabs(g.Toy().z - spot.z), 0.01f);
    } else {
      ExpectNear(g.Toy(), spot, "the marker's world place");
    }
  }
}

TEST(ObjectMoverTest, MovesOutsideThePositionsOrWithoutAMarkerKeepThePlace) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<VXVoid>("modeA", "activate");
  g.Move("ma", 2);
  const Jy::Point3_float at = g.Toy();
  // Position 3 has no marker: only its visibility applies. 4 and -1 are no
  // positions of a mover of size 4; the high bits of the script's value
  // are cut.
  for (const std::int64_t i : {std::int64_t{3}, std::int64_t{4}, std::int64_t{-1}, std::int64_t{99}}) {
    g.Move("ma", i);
    EXPECT_EQ(g.mover->Pos, 2) << i;
    ExpectNear(g.Toy(), at, "kept");
  }
  // (1 << 32) | 1 is 4294967297; only its low 32 bits, 1, are kept, so the mover goes to position
  // 1.
  g.Move("ma", (std::int64_t{1} << 32) | 1);
  EXPECT_EQ(g.mover->Pos, 1);
  // A loaded Pos naming no position changes nothing.
  const auto saved = g.t->Save();
  g.Move("ma", 0);
  g.mover->Pos = 0;
  ASSERT_TRUE(g.t->Load(saved));
  EXPECT_EQ(g.mover->Pos, 1);
  ExpectNear(g.Toy(), g.t->NodeAt("toy_spot_1"), "loaded");
}

TEST(ObjectMoverTest, ResetGoesToTheDefaultPositionAfterTheDefaultOrder) {
  // With no "default" line defaultPos stays kUnset and reset goes to position 0; with
  // "mover.default = 2" it goes to position 2 and spot 2's marker.
  for (const auto& [line, expected] : {std::pair<std::string, int>{"", 0}, {"mover.default = 2", 2}}) {
    Game g({line});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    EXPECT_EQ(g.mover->defaultPos, line.empty() ? ObjectMoverBase::kUnset : 2);
    g.t->Call<VXVoid>("modeA", "activate");
    g.Move("ma", 1);
    // Moving to 1 first makes the reset's move observable.
    g.t->table->Reset();
    EXPECT_EQ(g.mover->Pos, expected) << line;
    ExpectNear(g.Toy(), g.t->NodeAt(expected == 0 ? "toy_spot_0" : "toy_spot_2"), "reset");
  }
  // Reset order: the mover after every object of the default order.
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  EXPECT_EQ(ObjectMover::kResetOrder, 129);
  EXPECT_EQ(g.mover->GetResetOrder(), VXTarget::kDefaultResetOrder + 1);
  // Once the mover appears in the reset list, every later object must have a reset order above the
  // default, so the mover follows all default-order objects.
  const auto& order = g.t->table->GetResetList();
  bool moverSeen = false;
  for (const std::uint16_t index : order) {
    VXTarget* object = g.t->table->GetObject(index);
    if (object == g.mover) moverSeen = true;
    if (moverSeen && object != g.mover) {
      EXPECT_GT(object->GetResetOrder(), VXTarget::kDefaultResetOrder);
    }
  }
  EXPECT_TRUE(moverSeen);
}

TEST(ObjectMoverTest, TheSaveRuleFollowsSkipSaveAndSkipHotseat) {
  struct Case {
    std::string line;
    bool hotseat;
    bool restored;
  };
  // Each case is an extra line, whether the save is taken in hotseat mode, and whether the load
  // should bring back position 2; skipSave drops the mover from every save, skipHotseat only from
  // hotseat saves.
  const Case cases[] = {{"", false, true},
                        {"", true, true},
                        {"mover.skipSave = True", false, false},
                        {"mover.skipHotseat = True", false, true},
                        {"mover.skipHotseat = True", true, false}};
  for (const Case& c : cases) {
    Game g({c.line});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<VXVoid>("modeA", "activate");
    g.Move("ma", 2);
    g.t->table->SetHotseatSaveMode(c.hotseat);
    const auto saved = g.t->Save();
    // Moving to 1 after saving shows whether the load restores position 2 or leaves the mover at
    // 1.
    g.Move("ma", 1);
    ASSERT_TRUE(g.t->Load(saved)) << c.line;
    g.t->table->SetHotseatSaveMode(false);
    EXPECT_EQ(g.mover->Pos, c.restored ? 2 : 1) << c.line << " " << c.hotseat;
    ExpectNear(g.Toy(), g.t->NodeAt(c.restored ? "toy_spot_2" : "toy_spot_1"), c.line.c_str());
  }
}

TEST(ObjectMoverTest, TwoModesArbitrateOneMoverAndOneShower) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // modeB's priority 2 is above modeA's 1, so activating modeB pauses modeA.
  g.t->Call<VXVoid>("modeA", "activate");
  g.Move("ma", 2);
  g.t->Call<VXVoid>("sa", "hide");
  EXPECT_FALSE(g.Node("shower_lamp").visible);
  g.t->Call<VXVoid>("modeB", "activate");
  ASSERT_TRUE(g.t->Get<VXResourceOwner>("modeA")->IsPaused());
  // ma keeps the mover's position at the pause, 2, in PausedState.
  EXPECT_EQ(g.t->Get<ObjectMoverInterface>("ma")->PausedState, 2);
  // The paused mode's slots do nothing.
  g.Move("ma", 0);
  g.t->Call<VXVoid>("sa", "show");
  EXPECT_EQ(g.mover->Pos, 2);
  EXPECT_FALSE(g.Node("shower_lamp").visible);
  g.Move("mb", 1);
  g.t->Call<bool>("sb", "visible", true);
  EXPECT_EQ(g.mover->Pos, 1);
  EXPECT_TRUE(g.Node("shower_lamp").visible);
  EXPECT_EQ(g.shower->State, 1);
  // The low mode comes back to what it had.
  g.t->Call<VXVoid>("modeB", "deactivate");
  EXPECT_EQ(g.mover->Pos, 2);
  ExpectNear(g.Toy(), g.t->NodeAt("toy_spot_2"), "resumed");
  EXPECT_FALSE(g.Node("shower_lamp").visible);
  EXPECT_EQ(g.shower->State, 0);
  EXPECT_EQ(g.t->Get<ObjectMoverInterface>("ma")->PausedState, -1);
}

TEST(ObjectMoverTest, AShowerInterfaceContinuingAfterAResetShows) {
  // With defaultVisible False the reset hides the lamp, yet Continue on sa shows it again.
  Game g({"shower.defaultVisible = False"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->table->Reset();
  EXPECT_FALSE(g.Node("shower_lamp").visible);
  EXPECT_EQ(g.shower->State, 0);
  g.t->Get<ObjectShowerInterface>("sa")->Continue();
  EXPECT_TRUE(g.Node("shower_lamp").visible);
  // A mover interface continuing without a pause moves nothing.
  g.t->Call<VXVoid>("modeA", "activate");
  g.Move("ma", 2);
  // ma holds no paused position here, so Continue leaves Pos at 2.
  g.t->Get<ObjectMoverInterface>("ma")->Continue();
  EXPECT_EQ(g.mover->Pos, 2);
  // The saved visibility comes back with a load.
  const auto saved = g.t->Save();
  g.t->Call<VXVoid>("sa", "hide");
  ASSERT_TRUE(g.t->Load(saved));
  EXPECT_TRUE(g.Node("shower_lamp").visible);
  EXPECT_EQ(g.shower->State, 1);
}

TEST(ObjectMoverTest, InterfacesWithoutOwnerOrResourceAndMissingNodesRefuseTheTable) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> objects;
    std::vector<std::string> lines;
    std::string reason;
  };
  // Each case pairs objects and lines with a fragment the error must contain; the last two name a
  // marker or geometry node the table model lacks.
  const Case cases[] = {
      {{{"o", "ResourceOwner"}, {"m", "ObjectMoverInterface"}},
       {"m.Owner = o"},
       "\"Table.m\" has no \"Resource\""},
      {{{"s", "ObjectShower"}, {"i", "ObjectShowerInterdace"}},
       {"s.geometry = \"shower_lamp\"", "i.Resource = s"},
       "\"Table.i\" has no \"Owner\""},
      {{{"m", "ObjectMover"}},
       {"m.geometry = \"mover_toy\"", "m.position_1 = \"nowhere\""},
       "node the table needs"},
      {{{"s", "ObjectShower"}}, {"s.geometry = \"no_lamp\""}, "node the table needs"},
  };
  for (const Case& c : cases) {
    Table t(c.objects, c.lines);
    EXPECT_NE(t.error.find(c.reason), std::string::npos) << t.error;
  }
}

}  // namespace
