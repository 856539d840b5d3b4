/*
 * Exercises a diverter flap on a small test table through two interfaces owned by different modes.
 * The Game fixture builds the objects from script lines, starts the game, parks the balls and
 * empties the log. Each test then calls slots by name and checks the flap body, the diverter's
 * saved State fields and the contact log. Interface ia belongs to modeA (priority 1) and ib to
 * modeB (priority 2), so activating modeB pauses modeA and its slots. Only ia's contact signal
 * feeds ContactRec, which writes to the shared log that TakeLog drains.
 */
#include "rvn/diverter/VXDiverter.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

// Used as the second coordinate of every Put and as part of the start distance from the flap's
// face in Throw.
constexpr float kR = 0.0135f;
// The demo table's flap: across x 0.04 to 0.1, its faces about z = 0.35.
constexpr float kX = 0.07f;
constexpr float kZ = 0.35f;

// Notes "<ball index> <contact speed>".
class ContactRec : public VXTargetClass<ContactRec, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<ContactRec>& type) {
    type.Name("DiverterContactRec");
    type.Slot<&ContactRec::On>("c");
  }
  void On(const Physics::Contact& contact) {
    char text[48];
    // __builtin_ctz gives the index of the lowest set bit of the ball's mask, so a mask of 4 is
    // logged as ball 2. The speed is printed with one decimal, as in "2 1.5".
    std::snprintf(text, sizeof(text), "%d %.1f", __builtin_ctz(contact.ball->mask),
                  static_cast<double>(contact.normalSpeed));
    MechanismsTest::Log().push_back(text);
  }
};

struct Game {
  std::vector<std::pair<std::string, std::string>> objects = {
      {"dv", "Diverter"},          {"modeA", "ResourceOwner"},  {"modeB", "ResourceOwner"},
      {"ia", "DiverterInterface"}, {"ib", "DiverterInterface"}, {"rec", "DiverterContactRec"}};
  // Both interfaces point at the same diverter, but only ia's contact signal is connected to the
  // recorder.
  std::vector<std::string> lines = {"dv.geometry = \"diverter\"", "modeA.priority = 1",
                                    "modeB.priority = 2",         "ia.Owner = modeA",
                                    "ia.Resource = dv",           "ib.Owner = modeB",
                                    "ib.Resource = dv",           "ia.connect(\"contact\", rec, \"c\")"};
  std::unique_ptr<Table> t;
  VXDiverter* dv = nullptr;
  DiverterInterface* ia = nullptr;

  explicit Game(const std::vector<std::string>& more = {}, int balls = 1) {
    VXRegisterTypes<ContactRec>();
    RegisterDiverterTypes();
    // Extra lines are appended after the defaults so that a test can override a default
    // assignment, as with ia.Resource = None.
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines, balls);
    // On a failed build the pointers stay null and the game never starts, so each test checks Ok
    // before using them.
    if (!t->Ok()) return;
    dv = t->Get<VXDiverter>("dv");
    ia = t->Get<DiverterInterface>("ia");
    t->StartGame();
    // Balls are parked still at x 0.2, 0.23, 0.26 and so on, away from the flap, which spans x
    // 0.04 to 0.1.
    for (int i = 0; i < balls; ++i) t->Put(i, {0.2f + 0.03f * static_cast<float>(i), kR, 0.1f}, {0, 0, 0});
    // Two frames let the balls settle, and TakeLog then drops anything logged during the start.
    t->Frames(2);
    TakeLog();
  }
  Physics::Diverter& Body() { return *dv->GetBody(); }
  // Rolls the ball at the flap from the top (+z, speed > 0) or the bottom;
  // the most the flap turned and where along z the ball ended.
  std::pair<float, float> Throw(float speed) {
    // A positive speed moves along +z, so the ball starts on the low-z side of the face, 0.004
    // beyond kR: for 0.5 it starts at z = 0.35 - 0.0135 - 0.004 = 0.3325.
    const float z = speed > 0.0f ? kZ - kR - 0.004f : kZ + kR + 0.004f;
    t->Put(0, {kX, kR, z}, {0, 0, speed});
    float most = 0.0f;
    for (int i = 0; i < 20; ++i) {
      t->Frame();
      // Keeps the angle of largest magnitude together with its sign, so the open-side test can
      // check for a positive swing.
      if (std::fabs(Body().angle()) > std::fabs(most)) most = Body().angle();
    }
    return {most, t->Ball().position.z};
  }
};

TEST(DiverterTest, ABlockedSideIsAWallAndTheOtherSwingsOpen) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<VXVoid>("modeA", "activate");
  g.t->Call<VXVoid>("ia", "side0_Block");
  EXPECT_TRUE(g.Body().side0Blocked);
  EXPECT_TRUE(g.dv->State0);
  // Down the table pushes towards side 0: the ball comes back.
  const auto [blockedTurn, stopped] = g.Throw(0.5f);
  // On the blocked side the flap barely turns (under 0.02), and the ball ends below kZ, back on
  // the side it came from.
  EXPECT_LT(std::fabs(blockedTurn), 0.02f);
  EXPECT_LT(stopped, kZ);
  // Up the table swings the flap towards side 1 and passes.
  const auto [openTurn, through] = g.Throw(-0.5f);
  // Thrown towards -z from above the flap, the ball turns it past 0.2 and ends below kZ, beyond
  // the flap.
  EXPECT_GT(openTurn, 0.2f);
  EXPECT_LT(through, kZ);
}

TEST(DiverterTest, AResumingModePutsBackItsSides) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<VXVoid>("modeA", "activate");
  g.t->Call<VXVoid>("ia", "side1_Block");
  // modeB has the higher priority, so activating it pauses modeA; ia's side 1 block was applied
  // before that pause.
  g.t->Call<VXVoid>("modeB", "activate");
  ASSERT_TRUE(g.t->Get<VXResourceOwner>("modeA")->IsPaused());
  // The paused mode's slots do nothing.
  g.t->Call<VXVoid>("ia", "side0_Block");
  EXPECT_FALSE(g.ia->Blocked0);
  EXPECT_FALSE(g.Body().side0Blocked);
  // ib belongs to the active mode, so it can open the side that ia blocked.
  g.t->Call<VXVoid>("ib", "side1_Open");
  EXPECT_FALSE(g.Body().side1Blocked);
  EXPECT_FALSE(g.dv->State1);
  // Resuming modeA is expected to put back ia's side 1 block, both on the body and in State1.
  g.t->Call<VXVoid>("modeB", "deactivate");
  EXPECT_TRUE(g.Body().side1Blocked);
  EXPECT_TRUE(g.dv->State1);
  // The engine's reset opens both sides.
  g.t->table->Reset();
  EXPECT_FALSE(g.Body().side1Blocked);
  EXPECT_FALSE(g.dv->State1);
  EXPECT_FALSE(g.ia->Blocked1);
}

TEST(DiverterTest, ContactsAreReportedOncePerBallWithTheFastest) {
  Game g({}, 3);
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<VXVoid>("modeA", "activate");
  g.t->Call<VXVoid>("ia", "setOn");
  struct Case {
    std::vector<std::pair<int, float>> contacts;
    Strings reported;
  };
  // Each case fills the contact list by hand and runs one pass of the resource-interface queue.
  // The log keeps one line per ball with its highest speed, in the order each ball first appears.
  // For {2 1.0, 0 1.0, 2 1.5}, ball 2 comes first with 1.5, and duplicates at equal speed give one
  // line.
  const Case cases[] = {
      {{{0, 2.0f}, {0, 3.0f}}, {"0 3.0"}},
      {{{0, 3.0f}, {0, 3.0f}, {0, 2.0f}}, {"0 3.0"}},
      {{{2, 1.0f}, {0, 1.0f}, {2, 1.5f}}, {"2 1.5", "0 1.0"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Emptied first so that each case reports only its own contacts.
    g.Body().contacts.removeAll();
    for (const auto& [ball, speed] : c.contacts) {
      Physics::Contact contact;
      contact.ball = &g.t->Ball(ball);
      contact.normalSpeed = speed;
      g.Body().contacts.add(contact);
    }
    g.t->table->ProcessQueue(kProcessResourceInterfaces, 1.0f / 60.0f);
    EXPECT_EQ(TakeLog(), c.reported);
  }
}

TEST(DiverterTest, OnlyContactsFasterThanTheRegistrationSpeedAreReported) {
  // With a registration speed of 0.5, a throw at 0.4 is expected to log nothing and one at 0.6 to
  // log a contact.
  for (const auto& [speed, reported] : {std::pair{-0.4f, false}, {-0.6f, true}}) {
    // A fresh Game for each speed, so the second throw does not meet a flap the first one moved.
    Game g({"dv.ContactRegistrationVelocity = 0.5"});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<VXVoid>("modeA", "activate");
    g.t->Call<VXVoid>("ia", "setOn");
    g.Throw(speed);
    EXPECT_EQ(!TakeLog().empty(), reported) << speed;
  }
}

TEST(DiverterTest, TheSavedSidesComeBackWithALoadAndOnlyThen) {
  Game g({"dv.State0 = True"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // The skeleton's State0 does not reach a new flap.
  EXPECT_FALSE(g.Body().side0Blocked);
  g.t->Call<VXVoid>("modeA", "activate");
  g.t->Call<VXVoid>("ia", "side0_Open");
  g.t->Call<VXVoid>("ia", "side1_Block");
  // Saved with side 0 open and side 1 blocked; the two calls after it flip both sides, so the load
  // has something to undo.
  auto saved = g.t->Save();
  g.t->Call<VXVoid>("ia", "side1_Open");
  g.t->Call<VXVoid>("ia", "side0_Block");
  ASSERT_TRUE(g.t->Load(saved));
  EXPECT_FALSE(g.Body().side0Blocked);
  EXPECT_TRUE(g.Body().side1Blocked);
}

TEST(DiverterTest, AnInterfaceWithoutItsDiverterRefusesTheTable) {
  // Overrides the default ia.Resource = dv, so the build should fail with an error naming ia and
  // its Resource.
  Game g({"ia.Resource = None"});
  EXPECT_FALSE(g.t->Ok());
  EXPECT_NE(g.t->error.find("ia\" has no \"Resource\""), std::string::npos) << g.t->error;
}

}  // namespace
