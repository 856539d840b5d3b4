/*
 * Tests the collider and its interfaces on the demo drop target, then the contact reduction and
 * the contact adaptor objects on hand-built contacts. Game loads a collider shared by two
 * ResourceOwner modes, the second with an exclusive interface at priority 2. It watches ci's
 * contact signal and clears the log, so tests see only their own events. The collider tests throw
 * balls with Throw and wait with FramesUntilContact. The reduction tests fill a contact array
 * directly and read the kept entries back through Get.
 */
#include "rvn/button/Collider.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "rvn/button/ContactAdaptors.h"
#include "tests/rvn/mechanics/ToyRec.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

constexpr float kR = 0.0135f;

// The drop target's collider, a table mode (priority 1) with an interface
// on it, and a second mode (priority 2) whose exclusive interface pauses
// the first.
struct Game {
  std::unique_ptr<Table> t;
  VXCollider* col = nullptr;
  ColliderInterface* ci = nullptr;

  // mode is not activated here; tests that need ci to report contacts call activate and setOn
  // themselves.
  explicit Game(const std::vector<std::string>& more = {}, int balls = 1) {
    ToyTest::RegisterToyTypes();
    std::vector<std::pair<std::string, std::string>> objects = {{"col", "Collider"},
                                                                {"mode", "ResourceOwner"},
                                                                {"ci", "ColliderInterface"},
                                                                {"mode2", "ResourceOwner"},
                                                                {"ci2", "ColliderInterface"}};
    std::vector<std::string> lines = {"col.geometry = \"droptarget_collider\"",
                                      "mode.priority = 1",
                                      "ci.Owner = mode",
                                      "ci.Resource = col",
                                      "mode2.priority = 2",
                                      "ci2.Owner = mode2",
                                      "ci2.Resource = col",
                                      "ci2.Exclusive = True"};
    ToyTest::Watch("ci", {{"contact", "c"}}, objects, lines);
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines, balls);
    if (!t->Ok()) return;
    col = t->Get<VXCollider>("col");
    ci = t->Get<ColliderInterface>("ci");
    t->StartGame();
    // Balls start 0.04 apart and at rest, away from the target, until Throw moves them.
    for (int i = 0; i < balls; ++i) t->Put(i, {0.3f + 0.04f * static_cast<float>(i), kR, 0.1f}, {0, 0, 0});
    t->Frame();
    TakeLog();
  }
  // Sends the ball straight at the target's face from in front of it.
  void Throw(int ball, float x, float speed) {
    // The ball starts 0.02 beyond touching distance and moves at speed along negative z. A throw
    // at 1 reaches the face within the ten frames FramesUntilContact allows by default.
    t->Put(ball, {x, kR, DemoTable::dropTargetFace + kR + 0.02f}, {0, 0, -speed});
  }
  // Frames until the body records a contact (at most n); false without one.
  bool FramesUntilContact(int n = 10) {
    for (int i = 0; i < n; ++i) {
      t->Frame();
      if (col->GetBody()->contacts.count > 0) return true;
    }
    return false;
  }
};

TEST(ColliderTest, TwoBallsGiveOneContactEachInTheOrderTheyTouched) {
  Game g({}, 2);
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call("mode", "activate");
  g.t->Call("ci", "setOn");
  // Ball 1 starts nearer, so it touches first, in the same frame.
  g.t->Put(0, {0.066f, kR, DemoTable::dropTargetFace + kR + 0.01f}, {0, 0, -1.0f});
  g.t->Put(1, {0.094f, kR, DemoTable::dropTargetFace + kR + 0.004f}, {0, 0, -1.0f});
  ASSERT_TRUE(g.FramesUntilContact());
  // Both contacts fall in one frame and are logged in the order the balls touched, not by ball
  // index.
  EXPECT_EQ(TakeLog(), (Strings{"ci_contact 1", "ci_contact 0"}));
}

TEST(ColliderTest, TheThresholdIsExclusiveAndAChangeActsAtTheNextStep) {
  float speed = 0.0f;
  {
    Game g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.Throw(0, 0.08f, 1.0f);
    ASSERT_TRUE(g.FramesUntilContact());
    // The speed measured here with the default threshold sets the boundary for the cases below.
    speed = g.col->GetBody()->contacts[0].normalSpeed;
    ASSERT_GT(speed, 0.5f);
  }
  struct Case {
    float threshold;
    bool recorded;
  };
  // A threshold equal to the measured speed rejects the contact, and the next float below it
  // accepts it. So only speeds strictly above the threshold are recorded.
  for (const Case& c : {Case{speed, false}, Case{std::nextafter(speed, 0.0f), true}}) {
    Game g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    // Set after the load: the body takes it at once.
    g.col->SetContactRegistrationVelocity(c.threshold);
    g.Throw(0, 0.08f, 1.0f);
    // Neither game activates a mode, so the body records contacts without any interface being on.
    EXPECT_EQ(g.FramesUntilContact(), c.recorded) << c.threshold;
  }
}

TEST(ColliderTest, AnInterfaceSwitchedOnWhileItsOwnerIsPausedComesOnAtContinue) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call("mode", "activate");
  g.t->Call("mode2", "activate");
  g.t->Call("ci", "setOn");
  // mode2's exclusive interface on the same collider pauses mode, so setOn only stores the request
  // in LastProcessEnabled.
  EXPECT_FALSE(g.ci->IsActive());
  EXPECT_TRUE(g.ci->LastProcessEnabled);
  g.Throw(0, 0.08f, 1.0f);
  ASSERT_TRUE(g.FramesUntilContact());
  // The body still sees the contact, but the paused interface signals nothing.
  EXPECT_EQ(TakeLog(), Strings{});
  g.t->Call("mode2", "deactivate");
  EXPECT_TRUE(g.ci->IsActive());
  g.Throw(0, 0.08f, 1.0f);
  ASSERT_TRUE(g.FramesUntilContact());
  // After the continue, the stored request takes effect and the next throw is reported.
  EXPECT_EQ(TakeLog(), Strings{"ci_contact 0"});
}

TEST(ColliderTest, AfterAResetTheInterfaceIsOffEvenWhenItsScriptEnabledIt) {
  Game g({"ci.processEnabled = True"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call("mode", "activate");
  g.t->Call("ci", "setOn");
  EXPECT_TRUE(g.ci->IsActive());
  g.t->table->Reset();
  // Reset leaves the interface inactive although the script set processEnabled to True.
  EXPECT_FALSE(g.ci->IsActive());
}

TEST(ColliderTest, ADebugColourIsTakenByExactLabel) {
  Game g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  struct Case {
    const char* label;
    float red, green, blue;
  };
  // "purple" and "CYAN " each follow an exact label of the same colour, so the expected values are
  // those of the case before them.
  for (const Case& c : {Case{"PURPLE", 255, 0, 255}, Case{"purple", 255, 0, 255}, Case{"BLACK", 0, 0, 0},
                        Case{"CYAN", 0, 255, 255}, Case{"CYAN ", 0, 255, 255}}) {
    VXUcs2 text;
    text.Set(c.label);
    g.col->OnsetDebugRenderColor(text);
    EXPECT_EQ(g.col->debugColor.red, c.red) << c.label;
    EXPECT_EQ(g.col->debugColor.green, c.green) << c.label;
    EXPECT_EQ(g.col->debugColor.blue, c.blue) << c.label;
  }
}

TEST(ColliderTest, InterfacesWithoutOwnerOrResourceRefuseTheTable) {
  ToyTest::RegisterToyTypes();
  for (const char* line : {"ci.Resource = col", "ci.Owner = mode"}) {
    Table t({{"col", "Collider"}, {"mode", "ResourceOwner"}, {"ci", "ColliderInterface"}},
            {"col.geometry = \"droptarget_collider\"", line});
    // The load fails with this message whichever of the two links is missing.
    EXPECT_NE(t.error.find("the collider interface \"Table.ci\" has no"), std::string::npos)
        << line << ": " << t.error;
  }
}

// ---- the reduction ------------------------------------------------------------

TEST(ContactReductionTest, KeepsTheFirstOfEqualSpeedsAndTheFastestPerBallInOrderOfAppearance) {
  Physics::Ball balls[3];
  struct In {
    int ball;
    float speed;
    float mark;  // distanceSq, to tell contacts apart
  };
  struct Case {
    std::vector<In> in;
    std::vector<float> marks;
  };
  // The first case keeps the fastest of three contacts on one ball, and the second keeps the
  // earlier of two equal speeds. In the third, balls appear in the order 2, 0, 1, so the output is
  // ball 2's fastest (mark 3), ball 0's only contact (2), then ball 1's (4), a zero speed
  // included. An empty array gives nothing.
  const Case cases[] = {
      {{{0, 1.0f, 1}, {0, 2.0f, 2}, {0, 1.5f, 3}}, {2}},
      {{{0, 1.0f, 1}, {0, 1.0f, 2}}, {1}},
      {{{2, 1.0f, 1}, {0, 1.0f, 2}, {2, 3.0f, 3}, {1, 0.0f, 4}}, {3, 2, 4}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    Jy::DynamicArray<Physics::Contact> contacts;
    for (const In& in : c.in) {
      Physics::Contact contact;
      contact.ball = &balls[in.ball];
      contact.normalSpeed = in.speed;
      contact.distanceSq = in.mark;
      contacts.add(contact);
    }
    ContactReduction reduction;
    reduction.Reduce(contacts);
    std::vector<float> marks;
    for (std::int32_t i = 0; i < reduction.Count(); ++i)
      marks.push_back(reduction.Get(contacts, i).distanceSq);
    EXPECT_EQ(marks, c.marks);
  }
}

TEST(ContactReductionTest, HoldsAtMost128BallsAndDropsTheRest) {
  // 130 distinct balls, one contact each, exceed the limit by two.
  std::vector<Physics::Ball> balls(130);
  Jy::DynamicArray<Physics::Contact> contacts;
  for (Physics::Ball& ball : balls) {
    Physics::Contact contact;
    contact.ball = &ball;
    contacts.add(contact);
  }
  ContactReduction reduction;
  reduction.Reduce(contacts);
  ASSERT_EQ(reduction.Count(), ContactReduction::kMax);
  // Entry 127 still belongs to ball 127, so balls are kept in order of appearance up to kMax and
  // the later ones are dropped.
  EXPECT_EQ(reduction.Get(contacts, 127).ball, &balls[127]);
}

// ---- the adaptors -------------------------------------------------------------

TEST(ContactAdaptorsTest, EachAdaptorConvertsAContactIndependently) {
  ToyTest::RegisterToyTypes();
  std::vector<std::pair<std::string, std::string>> objects = {
      {"cv", "Cast_Contact_VOID"},   {"ci", "Cast_Contact_INT"},  {"cf", "Cast_Contact_FLOAT"},
      {"cs", "Cast_Contact_STRING"}, {"bi", "Contact2BallIdx"},   {"ve", "Contact2Velocity"},
      {"de", "Contact2Depth"},       {"rep", "ReplicatorContact"}};
  std::vector<std::string> lines;
  ToyTest::Watch("cv", {{"signal", "v"}}, objects, lines);
  ToyTest::Watch("ci", {{"signal", "i"}}, objects, lines);
  ToyTest::Watch("cf", {{"signal", "f"}}, objects, lines);
  ToyTest::Watch("cs", {{"signal", "s"}}, objects, lines);
  ToyTest::Watch("bi", {{"ballIdx", "i"}}, objects, lines);
  ToyTest::Watch("ve", {{"velocity", "f"}}, objects, lines);
  ToyTest::Watch("de", {{"depth", "f"}}, objects, lines);
  // Receivers on 3 and 1, connected in that order.
  ToyTest::Watch("rep", {{"Signal3", "c"}, {"Signal1", "c"}}, objects, lines);
  Table t(objects, lines, 2);
  ASSERT_TRUE(t.Ok()) << t.error;
  Physics::Ball stranger;
  struct Case {
    Physics::Ball* ball;
    float speed;
    float distanceSq;
    Strings log;
  };
  // Depth is 0.0135 minus the contact distance: 0.0135 − sqrt(0.0001) = 0.0035 in the first case,
  // and 0.0135 at distance 0. The integer cast gives the ball index, while the float and string
  // casts give the normal speed. A ball not on the table gives index -1, and the replicator sends
  // none on both outputs.
  const Case cases[] = {
      {&t.Ball(1),
       0.5f,
       0.01f * 0.01f,
       {"cv_signal", "ci_signal 1", "cf_signal 0.5", "cs_signal v: 0.500000", "bi_ballIdx 1",
        "ve_velocity 0.5", "de_depth 0.0035", "rep_Signal1 1", "rep_Signal3 1"}},
      {&stranger,
       2.25f,
       0.0f,
       {"cv_signal", "ci_signal -1", "cf_signal 2.25", "cs_signal v: 2.250000", "bi_ballIdx -1",
        "ve_velocity 2.25", "de_depth 0.0135", "rep_Signal1 none", "rep_Signal3 none"}},
  };
  for (const Case& c : cases) {
    Physics::Contact contact;
    contact.ball = c.ball;
    contact.normalSpeed = c.speed;
    contact.distanceSq = c.distanceSq;
    for (const char* name : {"cv", "ci", "cf", "cs"})
      ASSERT_TRUE(StockTest::Call(t.Get<VXTarget>(name), "cast", contact));
    for (const char* name : {"bi", "ve", "de"})
      ASSERT_TRUE(StockTest::Call(t.Get<VXTarget>(name), "contact", contact));
    // The replicator takes the contact on its input, the cast adaptors on cast, and the other
    // adaptors on contact.
    ASSERT_TRUE(StockTest::Call(t.Get<VXTarget>("rep"), "input", contact));
    EXPECT_EQ(TakeLog(), c.log);
  }
}

}  // namespace
