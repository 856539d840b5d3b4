/*
 * Tests the state-holding toy and its animation player, then the route finder. The Toy fixture
 * builds a table with one Mechanics object whose first three states map to three position clips.
 * It logs the enteringState, AnimFinished and SpeedSetted signals, starts the game and clears the
 * log, and tests then call toy methods directly and step frames. Save and Load wrap an
 * engine-level round trip through a DataBuffer, with hot-seat mode set only for that call. The
 * RouteFinder tests build small directed graphs and check first steps and distances.
 */
#include "rvn/mechanics/Mechanics.h"

#include <memory>

#include <gtest/gtest.h>

#include "rvn/mechanics/RouteFinder.h"
#include "table/AnimationPlayer.h"
#include "tests/rvn/mechanics/ToyRec.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;
using Strings = std::vector<std::string>;

// Clips of toy_positions.jya, in the animation's order.
constexpr std::int32_t kPos0 = 0;
constexpr std::int32_t kPos1 = 1;
constexpr std::int32_t kPos2 = 2;
// A clip lasts 10 frames at 30 per second: 20 table frames.
using ToyTest::kClipFrames;

// A toy of eight states: 0, 1 and 2 the three positions, 3 without a clip.
struct Toy {
  // Owns the table; toy and player point into it and stay null if the table is refused.
  std::unique_ptr<Table> t;
  MechanicsBase* toy = nullptr;
  AnimationPlayer* player = nullptr;

  // The caller's lines come after the clip mapping, so they can set state, speed or flags.
  explicit Toy(const std::vector<std::string>& more = {}) {
    ToyTest::RegisterToyTypes();
    std::vector<std::pair<std::string, std::string>> objects = {{"toy", "Mechanics"}};
    std::vector<std::string> lines = {"toy.Animation = \"toy_positions\"", "toy.clip0 = \"pos0\"",
                                      "toy.clip1 = \"pos1\"", "toy.clip2 = \"pos2\""};
    ToyTest::Watch("toy", {{"enteringState", "i"}, {"AnimFinished", "i"}, {"SpeedSetted", "f"}}, objects,
                   lines);
    lines.insert(lines.end(), more.begin(), more.end());
    t = std::make_unique<Table>(objects, lines);
    if (!t->Ok()) return;
    toy = t->Get<MechanicsBase>("toy");
    player = toy->GetPlayer();
    t->StartGame();
    TakeLog();
  }
  // Engine-level states, as the hot-seat exchange keeps them.
  PlatformLib::PPtr<PlatformLib::DataBuffer> Save(bool hotseat) {
    // A 64 KiB buffer holds the whole engine save.
    PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(64 * 1024));
    t->table->SetHotseatSaveMode(hotseat);
    DataBufferIOHandler out(buffer);
    t->table->VXEngine::Save(out);
    // Switched back off so later saves and loads are ordinary unless asked otherwise.
    t->table->SetHotseatSaveMode(false);
    return buffer;
  }
  void Load(const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer, bool hotseat) {
    t->table->SetHotseatSaveMode(hotseat);
    DataBufferIOHandler in(buffer);
    EXPECT_TRUE(t->table->VXEngine::Load(in, false));
    t->table->SetHotseatSaveMode(false);
  }
};

TEST(MechanicsTest, StartsAtRestAtTheEndOfTheInitialStatesClip) {
  // Starting in 2 puts the player at rest exactly at the end of pos2's clip.
  Toy g({"toy.state = 2"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  EXPECT_EQ(g.toy->state, 2);
  EXPECT_FALSE(g.toy->Changeing());
  EXPECT_FALSE(g.player->playing);
  EXPECT_EQ(g.player->finishedClip, kPos2);
  EXPECT_FLOAT_EQ(g.player->time(), g.player->clipEndTime(kPos2));
}

TEST(MechanicsTest, ARequestPlaysTheClipAndTheClipEndReportsTheState) {
  Toy g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // true means the request was accepted. enteringState fires at once and AnimFinished only after
  // the clip has played out.
  EXPECT_TRUE(g.toy->EnterState(1));
  EXPECT_EQ(TakeLog(), Strings{"toy_enteringState 1"});
  EXPECT_TRUE(g.toy->Changeing());
  EXPECT_TRUE(g.player->playing);
  g.t->Frames(kClipFrames + 2);
  EXPECT_EQ(TakeLog(), Strings{"toy_AnimFinished 1"});
  EXPECT_FALSE(g.toy->Changeing());
  EXPECT_EQ(g.player->finishedClip, kPos1);
}

TEST(MechanicsTest, TheCurrentStateOrTheStateWhoseClipJustEndedAnswersFalse) {
  {
    Toy g;
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    EXPECT_FALSE(g.toy->EnterState(0));
    EXPECT_FALSE(g.toy->Changeing());
  }
  {
    // Without automatic playing the toy still stands at the end of pos1
    // while its state reads 2.
    Toy g({"toy.state = 1", "toy.totalManual = True"});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    EXPECT_TRUE(g.toy->EnterState(2));
    EXPECT_EQ(g.player->finishedClip, kPos1);
    g.toy->DisableProcess();
    EXPECT_FALSE(g.toy->EnterState(1));
    EXPECT_EQ(g.toy->state, 1);
    EXPECT_FALSE(g.toy->Changeing());
    EXPECT_FALSE(g.player->playing);
  }
}

TEST(MechanicsTest, RequestsDuringAClipWaitForItsEndAndOnlyTheLastCounts) {
  Toy g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.toy->EnterState(1);
  g.t->Frames(5);
  // Both requests are accepted mid-clip, but pos1 keeps playing. When it ends only the last one,
  // 0, starts.
  EXPECT_TRUE(g.toy->EnterState(2));
  EXPECT_TRUE(g.toy->EnterState(0));
  EXPECT_EQ(g.player->currentClip, kPos1);
  g.t->Frames(kClipFrames);
  EXPECT_EQ(TakeLog(), (Strings{"toy_enteringState 1", "toy_AnimFinished 1", "toy_enteringState 0"}));
  g.t->Frames(kClipFrames);
  EXPECT_EQ(TakeLog(), Strings{"toy_AnimFinished 0"});
  EXPECT_EQ(g.toy->state, 0);
  EXPECT_FALSE(g.toy->Changeing());
}

TEST(MechanicsTest, TotalManualChangesTheStateButPlaysNothingWhileFinishedClipsStillReport) {
  Toy g({"toy.totalManual = True"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // In totalManual the state changes and counts as changing, yet the player stays idle and no
  // signal fires.
  EXPECT_TRUE(g.toy->EnterState(2));
  EXPECT_EQ(g.toy->state, 2);
  EXPECT_TRUE(g.toy->Changeing());
  EXPECT_FALSE(g.player->playing);
  g.t->Frames(3);
  EXPECT_EQ(TakeLog(), Strings{});
  // A clip played by hand still reports enteringState and AnimFinished for its state. The toy
  // keeps changing because its state is 2, not 1.
  g.toy->PlayClip(1, 0.0f);
  g.t->Frames(kClipFrames + 2);
  EXPECT_EQ(TakeLog(), (Strings{"toy_enteringState 1", "toy_AnimFinished 1"}));
  EXPECT_TRUE(g.toy->Changeing());
}

TEST(MechanicsTest, AClipLessStateRequestedMidClipStopsProcessingAndTheClipEndsUnreported) {
  Toy g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.toy->EnterState(1);
  g.t->Frames(5);
  // A state without a clip ends processing at once, while pos1 plays on to its end with no
  // AnimFinished.
  EXPECT_TRUE(g.toy->EnterState(3));
  EXPECT_FALSE(g.toy->Changeing());
  EXPECT_TRUE(g.player->playing);
  g.t->Frames(kClipFrames);
  EXPECT_EQ(TakeLog(), Strings{"toy_enteringState 1"});
  EXPECT_EQ(g.toy->state, 3);
  // A clipless state has nowhere to jump to: the player stays.
  const float at = g.player->time();
  g.toy->GotoState(3);
  g.toy->GotoBegin(3);
  g.toy->SeekPercent(0.5f);
  EXPECT_FLOAT_EQ(g.player->time(), at);
  EXPECT_EQ(g.player->finishedClip, kPos1);
}

// The second call with the same value emits no signal.
TEST(MechanicsTest, ASpeedSetTwiceToOneValueIsReportedOnceAndReachesThePlayer) {
  Toy g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.toy->SetSpeed(2.0f);
  g.toy->SetSpeed(2.0f);
  EXPECT_EQ(TakeLog(), Strings{"toy_SpeedSetted 2"});
  EXPECT_FLOAT_EQ(g.player->speed, 2.0f);
  // A reset restores the speed without a signal; the player keeps its own.
  g.t->table->Reset();
  EXPECT_FLOAT_EQ(g.toy->Speed, 1.0f);
  EXPECT_FLOAT_EQ(g.player->speed, 2.0f);
  EXPECT_EQ(TakeLog(), Strings{});
}

TEST(MechanicsTest, BlendTimesBelowTheThresholdPlayPlainly) {
  struct Case {
    float blend;
    float rate;  // 0: no cross-fade
  };
  // -1 and kDefaultBlend both take the toy's blendTime of 0.5, giving a rate of 2 (1/0.5). 0.00005
  // is below the threshold and plays plainly, and 0.25 gives a rate of 4.
  for (const Case& c : {Case{-1.0f, 2.0f}, Case{MechanicsBase::kDefaultBlend, 2.0f}, Case{0.00005f, 0.0f},
                        Case{0.25f, 4.0f}}) {
    Toy g({"toy.blendTime = 0.5"});
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    g.toy->PlayClip(1, c.blend);
    EXPECT_FLOAT_EQ(g.player->blendRate, c.rate) << c.blend;
    // A cross-fade starts its progress at 0; a plain play leaves it at noBlend.
    EXPECT_EQ(g.player->blendProgress, c.rate == 0.0f ? AnimationPlayer::noBlend : 0.0f) << c.blend;
    EXPECT_EQ(g.player->currentClip, kPos1);
  }
}

TEST(MechanicsTest, GotoBeginAndSeekPercentJumpInsideAClipWithoutPlaying) {
  Toy g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // Jumps to the start of pos2's clip with nothing finished and nothing playing.
  g.toy->GotoBegin(2);
  EXPECT_EQ(g.toy->state, 2);
  EXPECT_FLOAT_EQ(g.player->time(), g.player->clipStartTime(kPos2));
  EXPECT_EQ(g.player->finishedClip, -1);
  EXPECT_FALSE(g.player->playing);
  g.toy->SeekPercent(0.5f);
  // 0.5 lands halfway between the clip's start and end.
  EXPECT_FLOAT_EQ(g.player->time(), (g.player->clipStartTime(kPos2) + g.player->clipEndTime(kPos2)) / 2.0f);
  // States outside the toy's are ignored rather than read past its table.
  for (const std::int32_t s : {8, 150, -1}) {
    g.toy->GotoBegin(s);
    EXPECT_EQ(g.toy->state, 2) << s;
  }
  EXPECT_EQ(TakeLog(), Strings{});
}

TEST(MechanicsTest, TheInitialStateIsClampedIntoTheStatesAndRestoredByReset) {
  // 20 is past the eight states and is clamped to 7. The initial speed is kept as OrigSpeed.
  Toy g({"toy.state = 20", "toy.Speed = 0.5"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  EXPECT_EQ(g.toy->GetInitialState(), 7);
  g.toy->EnterState(1);
  g.t->table->Reset();
  EXPECT_EQ(g.toy->state, 7);
  EXPECT_FALSE(g.toy->Changeing());
  EXPECT_FLOAT_EQ(g.toy->OrigSpeed, 0.5f);
}

TEST(MechanicsTest, AStateSavedWhileBusyResumesAfterTheLoad) {
  Toy g;
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  g.toy->EnterState(1);
  // Saved just after the request, while the toy is busy heading to 1.
  const auto busy = g.Save(false);
  g.toy->GotoState(0);
  TakeLog();
  // The load restores 1 and replays the move, so enteringState 1 fires again and then
  // AnimFinished.
  g.Load(busy, false);
  EXPECT_EQ(g.toy->state, 1);
  EXPECT_TRUE(g.toy->Changeing());
  EXPECT_EQ(g.player->currentClip, kPos1);
  g.t->Frames(kClipFrames + 2);
  EXPECT_EQ(TakeLog(), (Strings{"toy_enteringState 1", "toy_AnimFinished 1"}));
}

TEST(MechanicsTest, AHotSeatRestoreJumpsOrPlaysTheRestoredState) {
  struct Case {
    std::vector<std::string> lines;
    std::int32_t stateAtLoad;
    Strings log;
    bool playing;
  };
  // Without the flag the toy jumps silently to the saved 0 at the end of pos0. With the flag and
  // the toy already in 0 there is nothing to play. With the flag and the toy in 2 the clip to 0
  // plays.
  const Case cases[] = {
      {{}, 2, {}, false},
      {{"toy.hotseatRestoreWithAnim = True"}, 0, {}, false},
      {{"toy.hotseatRestoreWithAnim = True"}, 2, {"toy_enteringState 0"}, true},
  };
  for (const Case& c : cases) {
    Toy g(c.lines);
    ASSERT_TRUE(g.t->Ok()) << g.t->error;
    const auto saved = g.Save(true);
    g.toy->GotoState(c.stateAtLoad);
    g.Load(saved, true);
    EXPECT_EQ(g.toy->state, 0);
    EXPECT_EQ(TakeLog(), c.log) << c.stateAtLoad;
    EXPECT_EQ(g.player->playing, c.playing) << c.stateAtLoad;
    if (!c.playing) {
      EXPECT_EQ(g.player->finishedClip, kPos0);
    }
  }
}

TEST(MechanicsTest, SkipHotseatKeepsTheStateOutOfTheExchangeOnly) {
  Toy g({"toy.skipHotseat = True"});
  ASSERT_TRUE(g.t->Ok()) << g.t->error;
  // One hot-seat buffer and one ordinary buffer, both taken with the toy in 0.
  const auto exchanged = g.Save(true);
  const auto saved = g.Save(false);
  g.toy->GotoState(2);
  // The hot-seat load leaves the state at 2; the ordinary load brings back 0.
  g.Load(exchanged, true);
  EXPECT_EQ(g.toy->state, 2);
  g.Load(saved, false);
  EXPECT_EQ(g.toy->state, 0);
}

TEST(MechanicsTest, TablesWithABallIndexPastTheLastBallOrAMissingClipAreRefused) {
  struct Case {
    std::string line;
    std::string error;
  };
  for (const Case& c :
       {Case{"toy.ball_idx = 32", "past the last ball"}, Case{"toy.clip3 = \"nope\"", "no clip"}}) {
    Toy g({c.line});
    EXPECT_NE(g.t->error.find(c.error), std::string::npos) << c.line << ": " << g.t->error;
  }
}

TEST(RouteFinderTest, FirstStepsFollowTheShortestRoutes) {
  RouteFinder routes;
  routes.SetVertexNum(3);
  // AddEdge takes an edge id, the source, the target and the length, and edges are one-way: 0→1
  // (2), 1→2 (2) and 0→2 (5).
  routes.AddEdge(0, 0, 1, 2.0f);
  routes.AddEdge(1, 1, 2, 2.0f);
  routes.AddEdge(2, 0, 2, 5.0f);
  routes.GetRouteMatrix();
  struct Case {
    std::int32_t from, to, step;
    float distance;
  };
  // 0→2 goes through 1 for 2 + 2 = 4, which beats the direct 5, so the first step is edge 0. 2→0
  // has no route, 1→1 costs 0 with no step, and vertex 3 lies outside the graph.
  for (const Case& c : {Case{0, 2, 0, 4.0f}, Case{2, 0, -1, RouteFinder::kNoRoute}, Case{0, 1, 0, 2.0f},
                        Case{1, 1, -1, 0.0f}, Case{3, 0, -1, RouteFinder::kNoRoute}}) {
    EXPECT_EQ(routes.FirstStep(c.from, c.to), c.step) << c.from << "->" << c.to;
    EXPECT_FLOAT_EQ(routes.Distance(c.from, c.to), c.distance) << c.from << "->" << c.to;
  }
}

TEST(RouteFinderTest, OfParallelEdgesTheShorterOrTheFirstOfEqualOnesStays) {
  RouteFinder routes;
  routes.SetVertexNum(2);
  EXPECT_TRUE(routes.AddEdge(4, 0, 1, 3.0f));
  // An equal-length parallel edge does not replace edge 4; the shorter edge 6 does.
  routes.AddEdge(5, 0, 1, 3.0f);
  EXPECT_EQ(routes.FirstStep(0, 1), 4);
  routes.AddEdge(6, 0, 1, 1.0f);
  EXPECT_EQ(routes.FirstStep(0, 1), 6);
  // Vertex 2 lies outside a two-vertex graph, so the edge is refused.
  EXPECT_FALSE(routes.AddEdge(7, 0, 2, 1.0f));
}

}  // namespace
