/*
 * Tests a controller that moves a multi-state toy for an owning mode. Each test builds a Table
 * through the Controlled fixture, which starts the game, activates the owner and clears the
 * startup log. Requests go through Table::Call on script slots and time advances with Frames.
 * Watched signals are collected in order and read back with TakeLog, so expectations compare the
 * exact sequence of signal names. Two controllers with different owner priorities share one toy,
 * which is what the pause test needs, and the save tests round-trip the engine through a
 * DataBuffer.
 */
#include "rvn/mechanics/MechanicsController.h"

#include <memory>

#include <gtest/gtest.h>

#include "table/AnimationPlayer.h"
#include "tests/rvn/mechanics/ToyRec.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

using ToyTest::kClipFrames;

// The three-position toy, moved by "ctl" of table mode "mode" (priority 1)
// and by "ctl2" of "mode2" (priority 2).
struct Controlled {
  // Owns the whole table; toy and ctl point into it, so they are valid only while t lives and only
  // after Ok() succeeded.
  std::unique_ptr<Table> t;
  MechanicsBase* toy = nullptr;
  MechanicsController* ctl = nullptr;

  // The caller's lines are appended after the fixed setup lines. toyType swaps the toy's script
  // type, and extra objects are appended after the five fixed ones, so callers can add referenced
  // objects such as arrays or interfaces.
  explicit Controlled(const std::vector<std::string>& more = {}, const char* toyType = "Mechanics",
                      std::vector<std::pair<std::string, std::string>> extra = {}) {
    ToyTest::RegisterToyTypes();
    std::vector<std::pair<std::string, std::string>> objects = {{"toy", toyType},
                                                                {"mode", "ResourceOwner"},
                                                                {"ctl", "MechanicsController"},
                                                                {"mode2", "ResourceOwner"},
                                                                {"ctl2", "MechanicsController"}};
    objects.insert(objects.end(), extra.begin(), extra.end());
    std::vector<std::string> lines = {"toy.Animation = \"toy_positions\"",
                                      "toy.clip0 = \"pos0\"",
                                      "toy.clip1 = \"pos1\"",
                                      "toy.clip2 = \"pos2\"",
                                      "mode.priority = 1",
                                      "ctl.Owner = mode",
                                      "ctl.Resource = toy",
                                      "mode2.priority = 2",
                                      "ctl2.Owner = mode2",
                                      "ctl2.Resource = toy"};
    // Logs these controller signals by name; the letter sets what argument is printed ("i" an
    // integer, "f" a float, "v" none), as the expected logs such as "ctl_stateReached 2" and
    // "ctl_stateReached_2" show.
    ToyTest::Watch("ctl",
                   {{"stateReached", "i"},
                    {"stateReady", "i"},
                    {"stateReached_1", "v"},
                    {"stateReached_2", "v"},
                    {"reportedState", "i"},
                    {"clipTime", "f"},
                    {"isPlaying", "v"},
                    {"isStopped", "v"}},
                   objects, lines);
    ToyTest::Watch("toy", {{"enteringState", "i"}}, objects, lines);
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines);
    // On a refused table the pointers stay null and the game is not started; tests assert Ok()
    // first and print error.
    if (!t->Ok()) return;
    toy = t->Get<MechanicsBase>("toy");
    ctl = t->Get<MechanicsController>("ctl");
    t->StartGame();
    // Requests reach the toy only while the owner runs, so the fixture activates it. TakeLog then
    // drops the startup signals so each test sees only its own.
    t->Call("mode", "activate");
    TakeLog();
  }
  // Dereferences toy, so it is usable only after a successful construction.
  AnimationPlayer& Player() { return *toy->GetPlayer(); }
};

TEST(MechanicsControllerTest, ARequestMovesTheToyAndItsArrivalIsReportedThreeWays) {
  Controlled g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // From the initial state 0; the controller stays active until the toy's clip ends.
  g.t->Call<std::int64_t>("ctl", "enterState", 2);
  EXPECT_TRUE(g.ctl->IsActive());
  // Two spare frames make sure the clip end has been processed.
  g.t->Frames(kClipFrames + 2);
  // Arrival is reported three ways: stateReached with the state, stateReady with the state, and
  // the per-state signal stateReached_2 with no argument.
  EXPECT_EQ(TakeLog(),
            (Strings{"toy_enteringState 2", "ctl_stateReached 2", "ctl_stateReady 2", "ctl_stateReached_2"}));
  EXPECT_FALSE(g.ctl->IsActive());
  EXPECT_EQ(g.toy->state, 2);
}

TEST(MechanicsControllerTest, RequestsWhileTheToyMovesAreQueuedAndOnlyTheLastRuns) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> later;  // requests after the first (to 1), mid-clip
    Strings log;
  };
  // Each case starts a move to 1 and sends its later requests five frames in. With {2, 0, 2} only
  // the final 2 runs after the clip to 1 ends. With {2, 1} the last request names the state
  // already being entered, so nothing further runs.
  const Case cases[] = {
      {"three requests: the last runs",
       {2, 0, 2},
       {"toy_enteringState 1", "ctl_stateReached 1", "ctl_stateReady 1", "ctl_stateReached_1",
        "toy_enteringState 2", "ctl_stateReached 2", "ctl_stateReady 2", "ctl_stateReached_2"}},
      {"a request for the state it heads to clears the queue",
       {2, 1},
       {"toy_enteringState 1", "ctl_stateReached 1", "ctl_stateReady 1", "ctl_stateReached_1"}},
  };
  for (const Case& c : cases) {
    Controlled g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<std::int64_t>("ctl", "enterState", 1);
    g.t->Frames(5);
    for (std::int64_t s : c.later) g.t->Call<std::int64_t>("ctl", "enterState", s);
    // Three clip lengths cover the running clip and one queued move with room to spare.
    g.t->Frames(3 * kClipFrames);
    EXPECT_EQ(TakeLog(), c.log) << c.name;
    EXPECT_FALSE(g.ctl->IsActive()) << c.name;
    // Whichever case ran, the queued request is consumed or cleared.
    EXPECT_EQ(g.ctl->Next, MechanicsController::kNone) << c.name;
  }
}

TEST(MechanicsControllerTest, TheCurrentStateAtRestIsReadyAtOnce) {
  Controlled g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // The per-state slot takes no argument. The toy already rests in 0, so only stateReady fires,
  // with no stateReached and no clip started.
  g.t->Call<std::int64_t>("ctl", "enterState_0");
  EXPECT_EQ(TakeLog(), Strings{"ctl_stateReady 0"});
  EXPECT_FALSE(g.ctl->IsActive());
  EXPECT_FALSE(g.Player().playing);
}

TEST(MechanicsControllerTest, RequestsOutsideTheOwnersRunAreDroppedButTheSpeedIsKept) {
  Controlled g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // With the owner stopped, enterState and rewind are dropped. setSpeed is still stored in the
  // controller's speed, but the toy's Speed stays 1.
  g.t->Call("mode", "deactivate");
  g.t->Call<std::int64_t>("ctl", "enterState", 2);
  g.t->Call<std::int64_t>("ctl", "rewind", 1);
  g.t->Call<float>("ctl", "setSpeed", 2.0f);
  g.t->Frames(kClipFrames);
  EXPECT_EQ(TakeLog(), Strings{});
  EXPECT_EQ(g.toy->state, 0);
  EXPECT_EQ(g.ctl->speed, 2.0f);
  EXPECT_EQ(g.toy->Speed, 1.0f);
  // The next request gives the toy the stored speed.
  g.t->Call("mode", "activate");
  g.t->Call<std::int64_t>("ctl", "enterState", 1);
  // The stored 2.0 reaches the player with the first request after reactivation.
  EXPECT_EQ(g.Player().speed, 2.0f);
}

TEST(MechanicsControllerTest, TheStackKeepsTheTenMostRecentStates) {
  Controlled g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // Popping an empty stack does nothing.
  g.t->Call("ctl", "popState");
  EXPECT_EQ(TakeLog(), Strings{});
  // Eleven gotoState+push pairs store 0,1,2,0,… (i % 3). Capacity ten drops the first push, so
  // entry k holds (k + 1) % 3, and the top, entry 9, holds 10 % 3 = 1.
  for (int i = 0; i < 11; ++i) {
    g.t->Call<std::int64_t>("ctl", "gotoState", i % 3);
    g.t->Call("ctl", "pushState");
  }
  ASSERT_EQ(g.ctl->Stack.count, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g.ctl->Stack[i], (i + 1) % 3) << i;
  // The top (state 1) is entered from state 1 (ready at once) and removed.
  g.t->Call("ctl", "popState");
  g.t->Call("ctl", "popState");
  EXPECT_EQ(g.ctl->Stack.count, 8);
  g.t->Frames(kClipFrames + 2);
  EXPECT_EQ(TakeLog(),
            (Strings{"ctl_stateReady 1", "toy_enteringState 0", "ctl_stateReached 0", "ctl_stateReady 0"}));
}

TEST(MechanicsControllerTest, RewindReplaysAClipWithTheCrossFadeOfItsState) {
  struct Case {
    const char* slot;
    std::int64_t state;
    bool blending;
  };
  // Item 0 of the blend table is 0.5, item 1 is 0; the array has no item 9,
  // which takes the toy's own 0.25.
  const Case cases[] = {{"rewind", 0, false},
                        {"rewind_withBlend", 0, true},
                        {"rewind_withBlend", 1, false},
                        {"rewind_withBlend", 9, true},
                        {"rewind_1", 1, false}};
  for (const Case& c : cases) {
    // The MechanicsX16 type gives the toy a state 9, which is mapped to clip pos1.
    Controlled g({"toy.clip9 = \"pos1\"", "toy.blendTime = 0.25", "blends.Item0 = 0.5", "blends.Item1 = 0.0",
                  "ctl.customBlend = blends"},
                 "MechanicsX16", {{"blends", "ArrayFLOAT"}});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    // The toy starts elsewhere, so each rewind has a clip to replay into the target state.
    g.t->Call<std::int64_t>("ctl", "gotoState", c.state == 0 ? 1 : 0);
    g.t->Call<std::int64_t>("ctl", c.slot, c.state);
    EXPECT_EQ(g.toy->state, c.state) << c.slot << " " << c.state;
    EXPECT_TRUE(g.Player().playing) << c.slot << " " << c.state;
    // A blendProgress below noBlend means a cross-fade is running.
    EXPECT_EQ(g.Player().blendProgress < AnimationPlayer::noBlend, c.blending) << c.slot << " " << c.state;
    EXPECT_TRUE(g.ctl->IsActive());
  }
}

TEST(MechanicsControllerTest, RewindPastTheLastStateWritesTheLastState) {
  Controlled g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // The toy has eight states, so 200 is written as the last state, 7, and -5 as 0.
  for (std::int64_t k : {std::int64_t{200}, std::int64_t{-5}}) {
    g.t->Call<std::int64_t>("ctl", "rewind", k);
    EXPECT_EQ(g.toy->state, k < 0 ? 0 : 7) << k;
  }
}

TEST(MechanicsControllerTest, AHigherModeParksTheToyAndTheLowerOneSendsItBackOnContinue) {
  struct Case {
    bool autoContinue;
    std::int64_t finalState;
  };
  for (const Case& c : {Case{true, 2}, Case{false, 1}}) {
    // pausedState is where a higher mode parks the toy; the flag decides whether the toy returns
    // to the interrupted target when the pause ends.
    Controlled g({"ctl.pausedState = 1",
                  std::string("ctl.pauseAutoCountinue = ") + (c.autoContinue ? "True" : "False")});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<std::int64_t>("ctl", "enterState", 2);
    g.t->Frames(5);
    // Activating the priority 2 mode interrupts the move to 2: the controller keeps 2 in
    // Paused_State and the toy goes to 1.
    g.t->Call("mode2", "activate");
    EXPECT_EQ(g.ctl->Paused_State, 2);
    EXPECT_EQ(g.toy->state, 1);
    // While paused the lower controller moves nothing.
    g.t->Call<std::int64_t>("ctl", "enterState", 0);
    g.t->Frames(3 * kClipFrames);
    EXPECT_EQ(g.toy->state, 1);
    // With autoContinue the toy resumes to 2 and Paused_State clears. Without it the toy stays at
    // 1 and 2 stays stored. In neither case does the request for 0 made during the pause run.
    g.t->Call("mode2", "deactivate");
    g.t->Frames(3 * kClipFrames);
    EXPECT_EQ(g.toy->state, c.finalState) << c.autoContinue;
    EXPECT_FALSE(g.toy->Changeing());
    EXPECT_EQ(g.ctl->Paused_State, c.autoContinue ? MechanicsController::kNone : 2);
  }
}

TEST(MechanicsControllerTest, TheStatusAnswers) {
  Controlled g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // At rest nothing moves, so the status is isStopped.
  g.t->Call("ctl", "getAnimationStatus");
  // The jump to the initial state leaves the player at its clip's end.
  g.t->Call("ctl", "getClipTime");
  // 0.333333 is the end of a clip of 10 frames at 30 per second.
  EXPECT_EQ(TakeLog(), (Strings{"ctl_isStopped", "ctl_clipTime 0.333333"}));
  g.t->Call<std::int64_t>("ctl", "enterState", 1);
  // Ten table frames at 60 per second give 10/60 s into the clip, as checked below.
  g.t->Frames(10);
  g.t->Call("ctl", "reportState");
  g.t->Call("ctl", "getAnimationStatus");
  // Discards the reportState and status answers; only the clip time is checked here.
  TakeLog();
  g.t->Call("ctl", "getClipTime");
  const Strings log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  const float t = std::stof(log[0].substr(std::string("ctl_clipTime ").size()));
  EXPECT_NEAR(t, 10.0f / 60.0f, 1e-3f);
  // Only a queued state, nothing moving: about to move.
  g.t->Frames(kClipFrames);
  TakeLog();
  // Writing Next by hand leaves a queued state with the player stopped, and the status answers
  // isPlaying for it.
  g.ctl->Next = 2;
  g.t->Call("ctl", "getAnimationStatus");
  EXPECT_EQ(TakeLog(), Strings{"ctl_isPlaying"});
}

TEST(MechanicsControllerTest, TheInterfaceForwardsRequestsAndAnswersInItsOwnName) {
  std::vector<std::pair<std::string, std::string>> objects = {{"iface", "MechanicsControllerInterface"}};
  // The interface lines go in as the fixture's extra lines and objects, so iface is built
  // alongside ctl and refers to it.
  std::vector<std::string> lines = {"iface.controller = ctl"};
  ToyTest::Watch("iface", {{"reportedState", "i"}, {"isPlaying", "v"}, {"isStopped", "v"}, {"clipTime", "f"}},
                 objects, lines);
  Controlled g(lines, "Mechanics", objects);
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // Three frames in, the toy's state already reads 2 while its clip plays.
  g.t->Call<std::int64_t>("iface", "enterState", 2);
  g.t->Frames(3);
  EXPECT_TRUE(g.ctl->IsActive());
  EXPECT_EQ(g.toy->state, 2);
  g.t->Call("iface", "getAnimationStatus");
  // gotoState jumps without a clip, so the controller stops being active and no enteringState is
  // logged for it.
  g.t->Call<std::int64_t>("iface", "gotoState", 1);
  EXPECT_FALSE(g.ctl->IsActive());
  EXPECT_EQ(g.toy->state, 1);
  g.t->Call("iface", "reportState");
  g.t->Call("iface", "getAnimationStatus");
  g.t->Call("iface", "getClipTime");
  // Only the interface answers; the controller's own signals stay silent.
  EXPECT_EQ(TakeLog(), (Strings{"toy_enteringState 2", "iface_isPlaying", "iface_reportedState 1",
                                "iface_isStopped", "iface_clipTime 0.333333"}));
}

TEST(MechanicsControllerTest, AHotSeatLoadReplaysTheQueuedStateAfterTheToyIsRestored) {
  Controlled g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // The controller restores after the toy, so the toy's state is in place when the controller
  // replays its queue.
  EXPECT_GT(g.ctl->GetPostLoadOrder(), g.toy->GetPostLoadOrder());
  g.t->Call<std::int64_t>("ctl", "enterState", 1);
  g.t->Frames(5);
  // Queued while the clip to 1 is still running, so the save holds state 1 mid-move and Next = 2.
  g.t->Call<std::int64_t>("ctl", "enterState", 2);
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(64 * 1024));
  g.t->table->SetHotseatSaveMode(true);
  {
    DataBufferIOHandler out(buffer);
    g.t->table->VXEngine::Save(out);
  }
  g.t->table->SetHotseatSaveMode(false);
  // After the save the queue runs to the end; the load must bring the queued request back.
  g.t->Frames(3 * kClipFrames);
  EXPECT_EQ(g.toy->state, 2);
  g.t->table->SetHotseatSaveMode(true);
  {
    DataBufferIOHandler in(buffer);
    EXPECT_TRUE(g.t->table->VXEngine::Load(in, false));
  }
  g.t->table->SetHotseatSaveMode(false);
  // The toy jumped to the end of state 1, then the controller sent it on.
  EXPECT_EQ(g.toy->state, 2);
  EXPECT_TRUE(g.toy->Changeing());
  EXPECT_EQ(g.ctl->Next, MechanicsController::kNone);
}

TEST(MechanicsControllerTest, ALoadedStackKeepsItsTenMostRecentEntries) {
  Controlled g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // Adding directly bypasses the push slot, so the saved stack holds 15 entries. The load keeps
  // the last ten, 5 through 14.
  for (int i = 0; i < 15; ++i) g.ctl->Stack.add(i);
  PlatformLib::PPtr<PlatformLib::DataBuffer> saved = g.t->Save();
  g.ctl->Stack.removeAll();
  ASSERT_TRUE(g.t->Load(saved));
  ASSERT_EQ(g.ctl->Stack.count, 10);
  EXPECT_EQ(g.ctl->Stack[0], 5);
  EXPECT_EQ(g.ctl->Stack[9], 14);
}

TEST(MechanicsControllerTest, ControllersWithoutAMovingToyAreRefused) {
  struct Case {
    std::string line;
    std::string error;
  };
  // A missing Resource and a Resource of the non-moving base type are each refused, and the
  // table's error names the cause.
  const Case cases[] = {{"ctl.Resource = None", "has no Resource"},
                        {"ctl.Resource = inert", "not a moving mechanics"}};
  for (const Case& c : cases) {
    Controlled g({c.line}, "Mechanics", {{"inert", "MechanicsBaseBase"}});
    EXPECT_NE(g.t->error.find(c.error), std::string::npos) << c.line << ": " << g.t->error;
  }
}

}  // namespace

namespace {

TEST(MechanicsControllerTest, TheControllerTypesSizesAndTheReferenceToThem) {
  // ctl is a size 8 controller and ctlx a size 2 one. Three interfaces refer to ctlx, ctl and the
  // manual controller.
  Controlled g({"ix.controller = ctlx", "i8.controller = ctl", "iman.controller = man", "ctlx.Owner = mode",
                "ctlx.Resource = toy", "man.Owner = mode", "man.Resource = toy"},
               "Mechanics",
               {{"ctlx", "MechanicsControllerX"},
                {"man", "ManualAnimationController"},
                {"ix", "MechanicsControllerInterface"},
                {"i8", "MechanicsControllerInterface"},
                {"iman", "MechanicsControllerInterface"}});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  auto* ctlx = g.t->Get<MechanicsController>("ctlx");
  // The script type "MechanicsController" is the size 8 class, so it has per-state slots up to
  // enterState_7.
  EXPECT_EQ(dynamic_cast<MechanicsController8*>(g.ctl)->GetSize(), 8);
  EXPECT_EQ(ctlx->GetSize(), 2);
  EXPECT_GE(g.ctl->FindSlot(VXStr::Ref("enterState_7")), 0);
  EXPECT_EQ(g.t->Get<MechanicsControllerInterface>("ix")->controller, ctlx);
  EXPECT_EQ(g.t->Get<MechanicsControllerInterface>("i8")->controller, g.ctl);
  // A manual controller is no mechanics controller.
  EXPECT_EQ(g.t->Get<MechanicsControllerInterface>("iman")->controller, nullptr);
}

}  // namespace
