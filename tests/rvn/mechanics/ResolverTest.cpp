/*
 * Checks how the resolver moves the toy across positions 0 - 1 - 2 by asking controller "ctl" for
 * one move at a time. Each test builds a fresh Resolved. Resolved wires the resolver's goState and
 * rewind signals to the controller and the controller's stateReached back to the resolver. It also
 * hangs recorders on the signals, starts the game and activates the mode. Tests then call resolver
 * slots through the table, step frames in units of kClipFrames and compare TakeLog(). TakeLog()
 * drains the shared log, so each check sees only what happened since the one before.
 */
#include "rvn/mechanics/Resolver.h"

#include <memory>

#include <gtest/gtest.h>

#include "rvn/mechanics/MechanicsController.h"
#include "table/AnimationPlayer.h"
#include "tests/rvn/mechanics/ToyRec.h"
#include "vornix/stock/Numbers.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

using ToyTest::kClipFrames;

// Three positions in a row, 0 - 1 - 2, the toy's states the moves between
// them: 0: 0 -> 1, 1: 1 -> 2, 2: 2 -> 1, 3: 1 -> 0. The toy starts in state
// 3 (position 0). Table mode "mode" moves it through controller "ctl",
// which the resolver "res" drives: each state the resolver asks for shows
// as the toy's "enteringState".
struct Resolved {
  // Owns the table even when loading fails, so a test can still read its error; toy and res stay
  // null in that case, which is why every test asserts Ok() before using them.
  std::unique_ptr<Table> t;
  MechanicsBase* toy = nullptr;
  SemiAbstractResolver_* res = nullptr;

  // The lines in more are appended after the recorders' connections, while the objects in extra
  // are inserted before the recorders join the object list.
  explicit Resolved(const std::vector<std::string>& more = {},
                    const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    ToyTest::RegisterToyTypes();
    std::vector<std::pair<std::string, std::string>> objects = {{"toy", "Mechanics"},
                                                                {"mode", "ResourceOwner"},
                                                                {"ctl", "MechanicsController"},
                                                                {"res", "AbstractResolver_8"}};
    objects.insert(objects.end(), extra.begin(), extra.end());
    std::vector<std::string> lines = {"toy.Animation = \"toy_positions\"",
                                      "toy.clip0 = \"pos1\"",
                                      "toy.clip1 = \"pos2\"",
                                      "toy.clip2 = \"pos1\"",
                                      "toy.clip3 = \"pos0\"",
                                      "toy.state = 3",
                                      "mode.priority = 1",
                                      "ctl.Owner = mode",
                                      "ctl.Resource = toy",
                                      "res.mechanics = toy",
                                      "res.possibility_START_state0 = 0",
                                      "res.possibility_END_state0 = 1",
                                      "res.possibility_START_state1 = 1",
                                      "res.possibility_END_state1 = 2",
                                      "res.possibility_START_state2 = 2",
                                      "res.possibility_END_state2 = 1",
                                      "res.possibility_START_state3 = 1",
                                      "res.possibility_END_state3 = 0",
                                      "res.connect(\"goState\", ctl, \"enterState\")",
                                      "res.connect(\"rewindState\", ctl, \"rewind\")",
                                      "res.connect(\"rewindState_withBlend\", ctl, \"rewind_withBlend\")",
                                      "ctl.connect(\"stateReached\", res, \"_stateReached\")"};
    ToyTest::Watch("res", {{"stateReached", "i"}, {"stateReady", "i"}, {"clipPlayed", "i"}, {"noWay", "v"}},
                   objects, lines);
    // A signal has one connection: the requests show as the toy's clips.
    ToyTest::Watch("toy", {{"enteringState", "i"}}, objects, lines);
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines);
    if (!t->Ok()) return;
    toy = t->Get<MechanicsBase>("toy");
    res = t->Get<SemiAbstractResolver_>("res");
    t->StartGame();
    t->Call("mode", "activate");
    // Drains what start-up and activation logged, so each test's first expectation sees only its
    // own calls.
    TakeLog();
  }
};

TEST(ResolverTest, AGoalTwoPositionsAwayIsReachedStateByState) {
  Resolved g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // The toy rests in state 3, the move 1 -> 0, so the resolver reads position 0, the end of that
  // move.
  EXPECT_EQ(g.res->State(), 0);
  g.t->Call<std::int64_t>("res", "enterState", 2);
  // From 0 to goal 2 the first step is possibility 0 (0 -> 1), asked for at once.
  EXPECT_EQ(TakeLog(), Strings{"toy_enteringState 0"});
  // kClipFrames + 2 = 22 frames let the clip end with a margin; the controller's stateReached then
  // sends the resolver on with possibility 1.
  g.t->Frames(kClipFrames + 2);
  EXPECT_EQ(TakeLog(), Strings{"toy_enteringState 1"});
  g.t->Frames(kClipFrames + 2);
  // Reaching the goal logs stateReached, then stateReady.
  EXPECT_EQ(TakeLog(), (Strings{"res_stateReached 2", "res_stateReady 2"}));
  EXPECT_EQ(g.res->State(), 2);
  EXPECT_EQ(g.res->Goal, 2);
}

TEST(ResolverTest, TheCurrentPositionIsReadyAtRestAndSilentWhileTheToyPlays) {
  Resolved g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<std::int64_t>("res", "enterState", 0);
  // Asking for the current position at rest plays nothing and answers stateReady at once.
  EXPECT_EQ(TakeLog(), Strings{"res_stateReady 0"});
  // On the way from 0 to 1 the toy's position already reads 1.
  g.t->Call<std::int64_t>("res", "enterState", 1);
  TakeLog();
  // While the toy is moving towards 1, asking for 1 again logs nothing: no new clip and no
  // stateReady.
  g.t->Call<std::int64_t>("res", "enterState", 1);
  EXPECT_EQ(TakeLog(), Strings{});
}

TEST(ResolverTest, ANewGoalOnTheWayIsTakenUpAtTheNextState) {
  Resolved g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<std::int64_t>("res", "enterState", 1);
  // Five frames into the 0 -> 1 clip, well short of kClipFrames.
  g.t->Frames(5);
  TakeLog();
  // Heading for 1: the goal 2 raises nothing at once.
  g.t->Call<std::int64_t>("res", "enterState", 2);
  g.t->Call<std::int64_t>("res", "enterState", 0);
  // Goals set mid-clip only replace the goal, and the last one, 0, is what counts.
  EXPECT_EQ(TakeLog(), Strings{});
  g.t->Frames(kClipFrames);
  // Once the clip ends at position 1, the route to 0 takes possibility 3 (1 -> 0).
  EXPECT_EQ(TakeLog(), Strings{"toy_enteringState 3"});
  g.t->Frames(kClipFrames + 2);
  EXPECT_EQ(TakeLog(), (Strings{"res_stateReached 0", "res_stateReady 0"}));
}

TEST(ResolverTest, PlayClipGoesToTheClipsStartThenReplaysIt) {
  Resolved g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // Possibility 1 starts at position 1: first there, then the replay.
  g.t->Call<std::int64_t>("res", "playClip", 1);
  // Possibility 1 can only start from position 1, so the resolver first asks for possibility 0 (0
  // -> 1).
  EXPECT_EQ(TakeLog(), Strings{"toy_enteringState 0"});
  g.t->Frames(kClipFrames + 2);
  // Position 1 counts as reached on the way.
  EXPECT_EQ(TakeLog(), (Strings{"toy_enteringState 1", "res_stateReached 1", "res_stateReady 1"}));
  EXPECT_EQ(g.toy->state, 1);
  g.t->Frames(kClipFrames + 2);
  // The replay ends at possibility 1's end, position 2, and clipPlayed is logged before the reach.
  EXPECT_EQ(TakeLog(), (Strings{"res_clipPlayed 1", "res_stateReached 2", "res_stateReady 2"}));
  EXPECT_EQ(g.res->Clip, 1);
}

TEST(ResolverTest, InstantPlayClipAsksForTheClipWithACrossFade) {
  // A blendTime of 0.25 gives the toy a cross-fade to start.
  Resolved g({"toy.blendTime = 0.25"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<std::int64_t>("res", "instant_playClip_withBlend", 1);
  // The instant variant skips the route from 0: the toy enters state 1 straight away, and the goal
  // becomes that possibility's end, 2.
  EXPECT_EQ(TakeLog(), Strings{"toy_enteringState 1"});
  EXPECT_EQ(g.res->Goal, 2);
  EXPECT_EQ(g.toy->state, 1);
  // A blendProgress below noBlend shows the cross-fade is still running.
  EXPECT_LT(g.toy->GetPlayer()->blendProgress, AnimationPlayer::noBlend);
  g.t->Frames(kClipFrames + 2);
  EXPECT_EQ(TakeLog(), (Strings{"res_clipPlayed 1", "res_stateReached 2", "res_stateReady 2"}));
}

TEST(ResolverTest, GoalsAndClipsOutsideTheGraphFindNoWay) {
  // 3 is a state number but no position, since only 0 to 2 appear; 5000 and -1 lie far outside.
  // Each goal runs on a fresh fixture.
  for (std::int64_t goal : {std::int64_t{3}, std::int64_t{5000}, std::int64_t{-1}}) {
    Resolved g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.t->Call<std::int64_t>("res", "enterState", goal);
    EXPECT_EQ(TakeLog(), Strings{"res_noWay"}) << goal;
  }
  Resolved g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.t->Call<std::int64_t>("res", "playClip", 9);
  g.t->Call<std::int64_t>("res", "instant_playClip_withBlend", 9);
  // Clip 9 is no possibility; the two calls together leave one noWay entry, and the toy stays in
  // state 3.
  EXPECT_EQ(TakeLog(), Strings{"res_noWay"});
  EXPECT_EQ(g.toy->state, 3);
}

TEST(ResolverTest, ASpecialSolutionAnswersFromTheSetItsSelectorChooses) {
  // Set 0 weighs the direct move 0 -> 2 (possibility 4) at 10, set 1 at 0.1;
  // an item of -2^30 or less takes the clip's length.
  Resolved g({"res.possibility_START_state4 = 0", "res.possibility_END_state4 = 2", "toy.clip4 = \"pos2\"",
              "w0.Item4 = 10.0", "w1.Item4 = 0.1", "w1.Item0 = -1073741824.0", "w1.Item1 = -2000000000.0",
              "sol.weights_0 = w0", "sol.weights_1 = w1", "sel.Number = 0", "sol.solutionSelector = sel",
              "res.specialSolution = sol"},
             {{"w0", "ArrayFLOAT"}, {"w1", "ArrayFLOAT"}, {"sel", "IntNumber"}, {"sol", "SpecialSolution2"}});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  auto* sol = g.t->Get<SpecialSolution>("sol");
  // Set 0: items 0 and 1 are 0, so 0 -> 1 -> 2 costs nothing.
  EXPECT_EQ(sol->GetSolution(0, 2), 0);
  // Set 1 holds items 0 and 1 at -2^30 and below, so both take their clip lengths, and the direct
  // move at 0.1 wins with possibility 4.
  g.t->Call<std::int64_t>("sel", "set", 1);
  EXPECT_EQ(sol->GetSolution(0, 2), 4);
}

TEST(ResolverTest, ResolversWithoutAMovingToyOrWithAPositionPastTheLimitAreRefused) {
  struct Case {
    std::string line;
    std::string error;
  };
  const Case cases[] = {{"res.mechanics = None", "has no mechanics"},
                        {"res.mechanics = inert", "not a moving mechanics"},
                        {"res.possibility_END_state2 = 1024", "past 1023"}};
  for (const Case& c : cases) {
    // Each case adds one line after the base ones, plus an inert object of a non-moving type; the
    // table's error must contain the case's reason.
    Resolved g({c.line}, {{"inert", "MechanicsBaseBase"}});
    EXPECT_NE(g.t->error.find(c.error), std::string::npos) << c.line << ": " << g.t->error;
  }
}

}  // namespace
