#include "rvn/gadgets/Gadgets.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/BitmapRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "rvn/TableScriptTypes.h"
#include "rvn/bumper/PointMagnet.h"
#include "rvn/diverter/VXDiverter.h"
#include "tests/rvn/MechanismsTable.h"
#include "tests/rvn/balls/DemoGameTable.h"

namespace {

using MechanismsTest::Table;

// Two entries of the manager "gm" on the demo table's parts base_00 to
// base_03 with the demo pictures: "first" (two parts) and "second" (four
// parts, looped, over two background pictures).
struct Game {
  std::vector<std::pair<std::string, std::string>> objects = {
      {"gm", "BigyoManager"}, {"first", "Bigyo"}, {"second", "Bigyo"}};
  std::vector<std::string> lines = {"gm.geometry_base = \"base\"",
                                    "first.bigyoManager = gm",
                                    "first.Foreground_base = \"gadget_fg_\"",
                                    "first.Foreground_frames = 4",
                                    "first.Foreground_FPS = 10.0",
                                    "first.Foreground_NumOfParts = 2",
                                    "second.bigyoManager = gm",
                                    "second.Foreground_base = \"gadget_fg_\"",
                                    "second.Foreground_frames = 4",
                                    "second.Foreground_FPS = 10.0",
                                    "second.Foreground_NumOfParts = 4",
                                    "second.Background_base = \"gadget_bg_\"",
                                    "second.Background_frames = 2",
                                    "second.Background_FPS = 2.0"};
  std::unique_ptr<Table> t;
  BigyoManager* gm = nullptr;

  explicit Game(const std::vector<std::string>& more = {}) {
    // The table's types as the demo game's test registers them: the table
    // then holds the same objects whichever test comes first.
    RegisterTableScriptTypes();
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines);
    if (!t->Ok()) return;
    gm = t->Get<BigyoManager>("gm");
    t->StartGame();
  }
  Bigyo& Gadget() { return *gm->GetGadget(); }
  std::int32_t Picture(int entry, int part) { return Gadget().groups[entry].planes[part].picture; }
  // A table frame and the gadget step after it, as the game flow runs them.
  void Step(float dt = 0.1f) {
    t->Frame(dt);
    t->Host().postProcess(true, dt);
  }
  void Play(const char* entry, std::int64_t part) { t->Call<std::int64_t>(entry, "play", part); }
  // The picture a sampler of part p's material holds.
  Jy::Texture* Sampler(int p, const char* name) {
    Jy::EffectMaterial& m = *Gadget().materials[p];
    return m.parameters[m.getParameterIndexByName(Jy::PureString(name))].texture.get();
  }
  Jy::Texture* Picture(const std::string& file) {
    const std::string path = std::string(t->Host().graphicsDirectory.data,
                                         static_cast<std::size_t>(t->Host().graphicsDirectory.length)) +
                             file;
    const std::int32_t entry = Jy::bitmapRepository.findTexture(Jy::PureString(path.c_str()));
    return entry >= 0 && Jy::bitmapRepository.hasTexture(entry) ? Jy::bitmapRepository.texture(entry)
                                                                : nullptr;
  }
};

TEST(GadgetsTest, EntriesOfOneManagerShareItsPartsAndPlayOnTheirOwnBits) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  EXPECT_EQ(g.t->Get<VXBigyo>("first")->GetIndex(), 0);
  EXPECT_EQ(g.t->Get<VXBigyo>("second")->GetIndex(), 1);
  ASSERT_EQ(g.Gadget().groups.count, 2);
  EXPECT_EQ(g.Gadget().groups[0].planes[0].node, g.Gadget().groups[1].planes[0].node);
  g.Play("second", 2);
  EXPECT_EQ(g.gm->BigyoStates[1], 1 << 2);
  EXPECT_EQ(g.gm->VisibleObj, 1);
  EXPECT_EQ(g.Gadget().visibleGroup, 1);
  // Part numbers are clamped to the entry's parts.
  struct Case {
    std::int64_t part;
    std::int32_t bits;
  };
  for (const Case& c : {Case{-3, 1 << 0}, Case{99, 1 << 3}, Case{1, 1 << 1}}) {
    g.t->Call<VXVoid>("second", "ReSet");
    g.Play("second", c.part);
    EXPECT_EQ(g.gm->BigyoStates[1], c.bits) << c.part;
  }
  EXPECT_EQ(g.gm->BigyoStates[0], 0);
  // setVisible shows without starting.
  g.t->Call<VXVoid>("first", "setVisible");
  EXPECT_EQ(g.Gadget().visibleGroup, 0);
  EXPECT_EQ(g.gm->BigyoStates[0], 0);
  EXPECT_FALSE(g.Gadget().groups[0].planes[0].playing);
  g.t->table->Reset();
  EXPECT_EQ(g.gm->VisibleObj, BigyoManager::kNone);
  EXPECT_EQ(g.gm->BigyoStates[1], 0);
  EXPECT_EQ(g.Gadget().visibleGroup, -1);
}

TEST(GadgetsTest, ALoopedPartRunsItsPicturesIntoTheSamplers) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Play("second", 1);
  std::vector<std::int32_t> seen{g.Picture(1, 1)};
  for (int i = 0; i < 6; ++i) {
    g.Step();
    seen.push_back(g.Picture(1, 1));
    // With background pictures, the background in the first sampler and
    // the part's picture in the second.
    ASSERT_NE(g.Sampler(1, "texture2Sampler"), nullptr);
    EXPECT_EQ(g.Sampler(1, "texture2Sampler"),
              g.Picture("gadget_fg_000" + std::to_string(seen.back()) + ".jyt"));
    EXPECT_EQ(g.Sampler(1, "textureSampler"),
              g.Picture("gadget_bg_000" + std::to_string(g.Gadget().groups[1].backgroundPicture) + ".jyt"));
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2, 3, 1, 2, 3}));
}

TEST(GadgetsTest, AnUnloopedPartStopsOnItsLastPictureUntilRewound) {
  Game g({"first.Foreground_looped = False"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Play("first", 0);
  for (int i = 0; i < 8; ++i) g.Step();
  EXPECT_EQ(g.Picture(0, 0), 3);
  g.Play("first", 0);
  g.Step();
  EXPECT_EQ(g.Picture(0, 0), 3);
  g.t->Call<VXVoid>("first", "ReSet");
  EXPECT_EQ(g.Picture(0, 0), 0);
  g.Play("first", 0);
  g.Step();
  EXPECT_EQ(g.Picture(0, 0), 1);
}

TEST(GadgetsTest, ALoadReplaysTheStartedPartsAndShowsTheSavedEntry) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Play("second", 3);
  g.Play("first", 1);
  g.t->Call<VXVoid>("second", "setVisible");
  for (int i = 0; i < 2; ++i) g.Step();
  const auto saved = g.t->Save();
  g.t->table->Reset();
  ASSERT_TRUE(g.t->Load(saved));
  EXPECT_EQ(g.gm->VisibleObj, 1);
  EXPECT_EQ(g.Gadget().visibleGroup, 1);
  EXPECT_EQ(g.gm->BigyoStates[0], 1 << 1);
  EXPECT_EQ(g.gm->BigyoStates[1], 1 << 3);
  EXPECT_TRUE(g.Gadget().groups[1].planes[3].playing);
  // A loaded state of a table with other entries is fitted to this one's,
  // and an index naming no entry shows none.
  g.gm->BigyoStates.resize(5);
  g.gm->BigyoStates[4] = 7;
  g.gm->VisibleObj = 9;
  g.gm->PostLoad();
  EXPECT_EQ(g.gm->BigyoStates.count, 2);
  EXPECT_EQ(g.gm->VisibleObj, BigyoManager::kNone);
  EXPECT_EQ(g.Gadget().visibleGroup, -1);
  g.gm->BigyoStates.resize(1);
  g.gm->PostLoad();
  ASSERT_EQ(g.gm->BigyoStates.count, 2);
  EXPECT_EQ(g.gm->BigyoStates[1], 0);
}

TEST(GadgetsTest, UnusableEntriesAreRefusedOrStandStill) {
  // Counts the names cannot hold, or no manager, refuse the table.
  for (const char* line : {"first.Foreground_frames = 10001", "first.Background_frames = -1",
                           "first.Foreground_NumOfParts = 101", "first.bigyoManager = None"}) {
    Game g({line});
    EXPECT_NE(g.t->error.find("Table.first"), std::string::npos) << line << ": " << g.t->error;
  }
  // No rate: the pictures stand, and the state still saves and loads.
  Game g({"first.Foreground_FPS = 0.0", "second.Foreground_NumOfParts = 0"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Play("first", 1);
  for (int i = 0; i < 3; ++i) g.Step();
  EXPECT_EQ(g.Picture(0, 1), 0);
  const auto saved = g.t->Save();
  EXPECT_TRUE(g.t->Load(saved));
  // An entry without parts records nothing and starts nothing.
  g.Play("second", 0);
  EXPECT_EQ(g.gm->BigyoStates[1], 0);
  EXPECT_EQ(g.Gadget().visibleGroup, 0);
}

// The demo game with its playfield: two table modes share the diverter and
// the magnet by priority while the gadget plays, with a real ball.
std::string PlayfieldGame(std::string) { return DemoTable::gameScript(1, true); }
TEST(GadgetsTest, TwoModesShareTheDiverterAndTheMagnetWhileTheGadgetPlays) {
  RegisterTableScriptTypes();
  BallsTest::DemoGame g(&PlayfieldGame);
  ASSERT_TRUE(g.Ok()) << g.error;
  auto call = [&g](const char* object, const char* slot) {
    ASSERT_TRUE(StockTest::Call(g.table->FindObjectByShortID(VXStr::Ref(object)), slot, VXVoid{}))
        << object << "." << slot;
  };
  // A one-player game switches the tiltable parts on.
  g.Frame();
  ASSERT_TRUE(StockTest::Call(g.table->FindObjectByShortID(VXStr::Ref("bm")), "startGame", std::int64_t{1}));
  g.Frame();
  auto* gate = g.Get<VXDiverter>("gate");
  auto* pull = g.Get<VXPointMagnet>("pull");
  auto* panel = g.Get<BigyoManager>("panel");
  ASSERT_NE(gate->GetBody(), nullptr);
  ASSERT_NE(pull->GetBody(), nullptr);
  ASSERT_NE(panel->GetGadget(), nullptr);
  ASSERT_TRUE(pull->IsEnabled());
  ASSERT_TRUE(
      StockTest::Call(g.table->FindObjectByShortID(VXStr::Ref("panelShow")), "play", std::int64_t{2}));
  call("modeLow", "activate");
  call("gateLow", "side1_Block");
  call("pullLow", "on");
  EXPECT_TRUE(gate->GetBody()->side1Blocked);
  EXPECT_FLOAT_EQ(pull->GetBody()->strength, 0.05f);
  call("modeHigh", "activate");
  ASSERT_TRUE(g.Get<VXResourceOwner>("modeLow")->IsPaused());
  call("gateHigh", "side1_Open");
  call("pullHigh", "on");
  EXPECT_FALSE(gate->GetBody()->side1Blocked);
  EXPECT_FLOAT_EQ(pull->GetBody()->strength, 0.2f);
  // A ball at rest 6 cm from the magnet is pulled towards it.
  const Jy::Point3_float centre = g.NodePosition("magnet");
  g.Place(0, {centre.x + 0.06f, centre.y, centre.z});
  std::vector<std::int32_t> pictures;
  float pulledTo = 0.0f;
  for (int i = 0; i < 12; ++i) {
    g.Frame(1.0f / 30.0f);
    g.table->GetHost()->postProcess(true, 1.0f / 30.0f);
    pictures.push_back(panel->GetGadget()->groups[0].planes[2].picture);
    // After the first frame; the strong pull then throws the ball about.
    if (i == 0) pulledTo = g.Ball(0).position.x;
  }
  EXPECT_LT(pulledTo, centre.x + 0.055f);
  // The gadget ran on through the frames: pictures 0 to 3 and round again.
  EXPECT_EQ(pictures.front(), 0);
  EXPECT_EQ(*std::max_element(pictures.begin(), pictures.end()), 3);
  EXPECT_EQ(pictures.back(), 1);
  // The high mode ends: the low one's blocked side and weak pull return.
  call("modeHigh", "deactivate");
  EXPECT_TRUE(gate->GetBody()->side1Blocked);
  EXPECT_FLOAT_EQ(pull->GetBody()->strength, 0.05f);
  EXPECT_EQ(panel->BigyoStates[0], 1 << 2);
}

}  // namespace
