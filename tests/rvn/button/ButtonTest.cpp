/*
 * Drives a Button over the demo table's drop target through whole frames, and checks the events it
 * logs, its On, LampState and hit-check fields, and the toy's state and clips. Each test builds a
 * Target and arms it. It then throws a ball at the target face with Throw and steps frames until
 * the collider body records a contact. TakeLog returns the watched events and clears them, so when
 * it is called matters. The cases cover a press and its one-frame delay, AutoOut re-arming, two
 * balls in one frame, ignored hits, lamps without onLamp, a pause by a higher mode, and tables
 * refused at load.
 */
#include "rvn/button/Button.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "rvn/lights/GlobalLampOnOffHandler.h"
#include "table/AnimationPlayer.h"
#include "tests/rvn/mechanics/ToyRec.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

// Every ball is placed at this height, and Throw adds it to the target face's position, so the gap
// argument is measured beyond it.
constexpr float kR = 0.0135f;
// droptarget.jya: "down" (in) then "up" (out).
constexpr std::int32_t kDown = 0;
constexpr std::int32_t kUp = 1;

// The demo table's drop target: its collider, its toy (state 0 out with
// "up", state 1 in with "down") and the button over them, owned by a table
// mode; lamps through the table's lamp handler.
struct Target {
  std::unique_ptr<Table> t;
  Button* button = nullptr;
  MechanicsBase* toy = nullptr;
  GlobalLampOnOffHandler* lamps = nullptr;

  // Caller lines are appended after the watch lines, so they come last in the table script. With
  // more than one ball, each extra ball is parked 0.04 further along x.
  explicit Target(const std::vector<std::string>& more = {}, int balls = 1) {
    ToyTest::RegisterToyTypes();
    std::vector<std::pair<std::string, std::string>> objects = {{"col", "Collider"},
                                                                {"toy", "Mechanics"},
                                                                {"mode", "ResourceOwner"},
                                                                {"button", "Button"},
                                                                {"lamp", "Light"},
                                                                {"lamps", "LampList"},
                                                                {"handler", "GlobalLampOnOffHandler"},
                                                                {"mode2", "ResourceOwner"},
                                                                {"ci2", "ColliderInterface"}};
    std::vector<std::string> lines = {"col.geometry = \"droptarget_collider\"",
                                      "toy.Animation = \"droptarget\"",
                                      "toy.clip0 = \"up\"",
                                      "toy.clip1 = \"down\"",
                                      "mode.priority = 1",
                                      "button.Owner = mode",
                                      "button.Collider = col",
                                      "button.Mechanics = toy",
                                      "lamp.geometry = \"lamp_a\"",
                                      "lamps.Lamp_0 = lamp",
                                      "button.Lamps = lamps",
                                      "mode2.priority = 2",
                                      "ci2.Owner = mode2",
                                      "ci2.Resource = col",
                                      "ci2.Exclusive = True"};
    // Each watched signal is logged as object_signal followed by its argument, as in
    // "button_contact 0".
    ToyTest::Watch("button",
                   {{"contact", "c"}, {"stateChangeStart", "i"}, {"mechanicsSate", "i"}, {"pressed", "v"}},
                   objects, lines);
    ToyTest::Watch("toy", {{"enteringState", "i"}}, objects, lines);
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines, balls);
    // On a failed load the pointers stay null, and every test asserts Ok before touching them.
    if (!t->Ok()) return;
    button = t->Get<Button>("button");
    toy = t->Get<MechanicsBase>("toy");
    lamps = t->Get<GlobalLampOnOffHandler>("handler");
    t->StartGame();
    for (int i = 0; i < balls; ++i) t->Put(i, {0.3f + 0.04f * static_cast<float>(i), kR, 0.1f}, {0, 0, 0});
    // One frame after placing the balls lets them settle before any test acts.
    t->Frame();
  }
  // The table mode starts and arms the button.
  void Arm() {
    t->Call("mode", "activate");
    t->Call("button", "setOn");
    // Discards the events of arming, so the next TakeLog holds only what the test itself caused.
    TakeLog();
  }
  // The ball starts gap beyond touching distance of the face and moves toward it at 1 along
  // negative z. The default 0.004 makes contact within a few frames.
  void Throw(int ball, float x, float gap = 0.004f) {
    t->Put(ball, {x, kR, DemoTable::dropTargetFace + kR + gap}, {0, 0, -1.0f});
  }
  // Frames until the collider records a contact (at most n).
  bool FramesUntilContact(int n = 10) {
    for (int i = 0; i < n; ++i) {
      t->Frame();
      // Reading the body's contact count rather than the button's log lets the hit-check tests see
      // a contact that the button ignored.
      if (t->Get<VXCollider>("col")->GetBody()->contacts.count > 0) return true;
    }
    return false;
  }
  // Reads the handler's entry for the lamp list, which the tests compare with the button's own
  // LampState.
  std::int32_t LampsState() { return lamps->Find(t->Get<LampListBase>("lamps"))->state; }
};

TEST(ButtonTest, ABallKnocksTheTargetDownAndThePressComesInTheNextStep) {
  Target g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Arm();
  EXPECT_TRUE(g.button->On);
  EXPECT_EQ(g.button->LampState, 2);
  g.Throw(0, 0.08f);
  ASSERT_TRUE(g.FramesUntilContact());
  // The contact frame only starts the toy moving into state 1; the press itself is not yet
  // signalled.
  EXPECT_EQ(TakeLog(), (Strings{"button_contact 0", "toy_enteringState 1", "button_stateChangeStart 1"}));
  EXPECT_EQ(g.toy->state, 1);
  EXPECT_EQ(g.toy->GetPlayer()->currentClip, kDown);
  g.t->Frame();
  // The press follows one frame later, after the button reads the toy's new state. Pressing
  // switches the button off, and LampState goes from 2 to 1.
  EXPECT_EQ(TakeLog(), (Strings{"button_mechanicsSate 1", "button_pressed"}));
  EXPECT_FALSE(g.button->On);
  EXPECT_FALSE(g.button->IsActive());
  EXPECT_EQ(g.button->LampState, 1);
  EXPECT_EQ(g.LampsState(), 1);
  // Down it stays: no more hits, no more signals.
  g.t->Frames(30);
  g.Throw(0, 0.08f);
  g.t->Frames(5);
  // With On cleared, the second throw produces no events at all, and the state stays 1.
  EXPECT_EQ(TakeLog(), Strings{});
  EXPECT_EQ(g.button->GetState(), 1);
  // The table's reset stands the target up again, disarmed.
  g.t->table->Reset();
  EXPECT_EQ(g.button->GetState(), 0);
  // The reset completes the up clip at once, so the toy is not changing right after it.
  EXPECT_EQ(g.toy->GetPlayer()->finishedClip, kUp);
  EXPECT_FALSE(g.toy->Changeing());
  EXPECT_FALSE(g.button->On);
  EXPECT_EQ(g.button->LampState, 0);
}

TEST(ButtonTest, WithAutoOutTheTargetRisesAgainAndIsArmedForTheNextHit) {
  Target g({"button.AutoOut = True"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Arm();
  g.Throw(0, 0.08f);
  ASSERT_TRUE(g.FramesUntilContact());
  TakeLog();
  g.t->Frame();
  // With AutoOut, the button requests state 0 in the same frame as the press and stays On.
  EXPECT_EQ(TakeLog(), (Strings{"button_mechanicsSate 1", "button_stateChangeStart 0", "button_pressed"}));
  EXPECT_TRUE(g.button->On);
  // While the toy moves the button reports the requested state every frame;
  // the down clip ends, then the up clip plays to its end.
  g.t->Frames(30);
  const Strings log = TakeLog();
  ASSERT_FALSE(log.empty());
  // The first event of the 30 frames is the requested state 0, reported while the toy still moves.
  EXPECT_EQ(log.front(), "button_mechanicsSate 0");
  EXPECT_NE(std::find(log.begin(), log.end(), "toy_enteringState 0"), log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), "button_pressed"), 0);
  EXPECT_FALSE(g.toy->Changeing());
  EXPECT_EQ(g.toy->GetPlayer()->finishedClip, kUp);
  EXPECT_EQ(g.button->GetState(), 0);
  // LampState returns to 2 once the toy is out again, the same value as after Arm.
  EXPECT_EQ(g.button->LampState, 2);
  // Armed again.
  g.Throw(0, 0.08f);
  ASSERT_TRUE(g.FramesUntilContact());
  g.t->Frame();
  const Strings again = TakeLog();
  // Exactly one press shows the target was armed again rather than left in.
  EXPECT_EQ(std::count(again.begin(), again.end(), "button_pressed"), 1);
}

TEST(ButtonTest, TwoBallsInOneFrameGiveTwoContactsAndOneRequest) {
  Target g({}, 2);
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Arm();
  // Ball 1 starts 0.003 from touching and ball 0 starts 0.008 away, so ball 1's contact is logged
  // first. The two contacts still produce only one state request.
  g.Throw(0, 0.066f, 0.008f);
  g.Throw(1, 0.094f, 0.003f);
  ASSERT_TRUE(g.FramesUntilContact());
  EXPECT_EQ(TakeLog(), (Strings{"button_contact 1", "button_contact 0", "toy_enteringState 1",
                                "button_stateChangeStart 1"}));
}

TEST(ButtonTest, HitsAreIgnoredWithHitCheckOffOrWhileTheTargetMoves) {
  struct Case {
    const char* why;
    bool hitCheck;
    bool moving;
  };
  // Either condition alone must stop the button: a cleared hit check, or a toy already playing
  // clip 0 from time 0 so that it counts as changing.
  for (const Case& c : {Case{"hit check off", false, false}, Case{"moving", true, true}}) {
    Target g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.Arm();
    g.t->Call<bool>("button", "hitCheck", c.hitCheck);
    if (c.moving) g.toy->PlayClip(0, 0.0f);
    TakeLog();
    g.Throw(0, 0.08f);
    // The collider still records the contact, so the missing button events come from the button's
    // own checks, not from a miss.
    ASSERT_TRUE(g.FramesUntilContact()) << c.why;
    const Strings log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "button_contact 0"), 0) << c.why;
    EXPECT_EQ(std::count(log.begin(), log.end(), "button_stateChangeStart 1"), 0) << c.why;
    EXPECT_EQ(g.toy->state, 0) << c.why;
  }
  // A reset turns the hit check back on.
  Target g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // The hit check is cleared before Reset to show that Reset sets HitEnabled again rather than
  // keeping the scripted value.
  g.t->Call<bool>("button", "hitCheck", false);
  g.t->table->Reset();
  EXPECT_TRUE(g.button->HitEnabled);
}

TEST(ButtonTest, WithoutOnLampThePressedPhaseLeavesTheLampsOffWhileLampStateReadsOne) {
  Target g({"button.onLamp = False"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Arm();
  // When armed, the handler state is the usual 2; the difference appears only in the pressed
  // phase.
  EXPECT_EQ(g.LampsState(), 2);
  g.t->Call("button", "setOff");
  EXPECT_EQ(g.button->LampState, 1);
  EXPECT_EQ(g.LampsState(), 0);
  // setOff alone, without a hit, moves the toy into state 1 and logs the start of that change, but
  // logs no contact or press.
  EXPECT_EQ(TakeLog(), (Strings{"toy_enteringState 1", "button_stateChangeStart 1"}));
}

TEST(ButtonTest, TheOwnersPauseTakesTheTargetInAndItsContinueRearmsIt) {
  Target g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.Arm();
  // The higher mode's exclusive interface on the collider pauses the mode.
  g.t->Call("mode2", "activate");
  EXPECT_FALSE(g.button->IsActive());
  // The pause leaves the remembered request intact, so the continue can restore it.
  EXPECT_TRUE(g.button->LastProcessEnabled);
  // The pause deallocates: the target goes in and the lamps are released.
  EXPECT_EQ(g.toy->state, 1);
  EXPECT_EQ(g.button->LampState, -1);
  EXPECT_EQ(g.LampsState(), -1);
  // A request while paused is only remembered.
  g.t->Call("button", "setOff");
  // setOff while paused changes only LastProcessEnabled; the following setOn sets it back before
  // mode2 is deactivated.
  EXPECT_FALSE(g.button->LastProcessEnabled);
  g.t->Call("button", "setOn");
  g.t->Frames(30);
  TakeLog();
  g.t->Call("mode2", "deactivate");
  EXPECT_TRUE(g.button->IsActive());
  EXPECT_TRUE(g.button->On);
  // The continue puts the toy back to state 0 at once; the movement itself takes the next frames.
  EXPECT_EQ(g.toy->state, 0);
  g.t->Frames(30);
  EXPECT_FALSE(g.toy->Changeing());
  // After the 30 frames, the lamps are held again at 2, the armed value.
  EXPECT_EQ(g.button->LampState, 2);
}

TEST(ButtonTest, TablesWithoutAPartOrWithAnInertToyAreRefused) {
  ToyTest::RegisterToyTypes();
  const std::vector<std::pair<std::string, std::string>> objects = {{"col", "Collider"},
                                                                    {"toy", "Mechanics"},
                                                                    {"inert", "MechanicsBaseBase"},
                                                                    {"mode", "ResourceOwner"},
                                                                    {"button", "Button"}};
  const std::vector<std::string> base = {"col.geometry = \"droptarget_collider\"",
                                         "toy.Animation = \"droptarget\""};
  struct Case {
    std::vector<std::string> lines;
    const char* error;
  };
  // Each case leaves out exactly one required link, or points Mechanics at an object of type
  // MechanicsBaseBase. The load error must contain the matching phrase.
  const Case cases[] = {
      {{"button.Collider = col", "button.Mechanics = toy"}, "has no Owner"},
      {{"button.Owner = mode", "button.Mechanics = toy"}, "has no Collider"},
      {{"button.Owner = mode", "button.Collider = col"}, "has no Mechanics"},
      {{"button.Owner = mode", "button.Collider = col", "button.Mechanics = inert"},
       "not a moving mechanics"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = base;
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    Table t(objects, lines);
    EXPECT_NE(t.error.find(c.error), std::string::npos) << c.error << ": " << t.error;
  }
}

}  // namespace
