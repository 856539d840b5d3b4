/*
 * Tests for challenges and their tasks on a system table rig. ChallengeEvents subscribes to the
 * four process-wide challenge events and writes them into one string. The tasks' own script
 * signals go to the rig's probe, whose text is Probe::log. BuildTwoTasks loads "ch" with tasks
 * "t1" and "t2" and an IntNumber "n". Tests then call slots directly, advance time in 0.1 s frames
 * with Seconds, and compare both logs, step counts and the countdown timer.
 */
#include "rvn/system/Challenges.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SystemTableRig.h"
#include "jy/core/TypeInfo.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tools/demotable/DemoTable.h"
#include "vornix/stock/Numbers.h"

namespace {

using namespace systemtest;

// The application's view of the four process-wide events.
class ChallengeEvents {
 public:
  // Subscribes on construction, so only events raised after an instance exists are logged. Several
  // tests create it after activating or failing for that reason.
  ChallengeEvents() {
    reset_.Register(
        Challenge::ResetEvent(),
        Jy::Delegate<void(Challenge*)>::create<ChallengeEvents, &ChallengeEvents::OnReset>(*this));
    progress_.Register(
        Challenge::ProgressEvent(),
        Jy::Delegate<void(Challenge*)>::create<ChallengeEvents, &ChallengeEvents::OnProgress>(*this));
    finished_.Register(
        Challenge::FinishedEvent(),
        Jy::Delegate<void(Challenge*)>::create<ChallengeEvents, &ChallengeEvents::OnFinished>(*this));
    bonus_.Register(
        Challenge::BonusTimeEvent(),
        Jy::Delegate<void(Challenge*, float)>::create<ChallengeEvents, &ChallengeEvents::OnBonus>(*this));
  }
  void OnReset(Challenge*) { log += "reset "; }
  // Logs the challenge's step count at the time of the event, e.g. "progress3 ".
  void OnProgress(Challenge* c) { log += "progress" + std::to_string(c->GetSteps()) + " "; }
  void OnFinished(Challenge* c) { log += c->IsFailed() ? "failed " : "finished "; }
  void OnBonus(Challenge*, float seconds) {
    // Seconds are truncated: 3.0 logs "bonus3 ".
    log += "bonus" + std::to_string(static_cast<int>(seconds)) + " ";
  }
  std::string log;

 private:
  PlatformLib::EventHandler<void(Challenge*)> reset_;
  PlatformLib::EventHandler<void(Challenge*)> progress_;
  PlatformLib::EventHandler<void(Challenge*)> finished_;
  PlatformLib::EventHandler<void(Challenge*, float)> bonus_;
};

class ChallengesTest : public SystemTableTest {
 protected:
  // A challenge "ch" with a countdown of `timeout` seconds and two tasks
  // "t1" and "t2" of it; `extra` sets them up further.
  bool BuildTwoTasks(float timeout, const std::string& extra,
                     std::int64_t selected = PlayTable::kNoChallenge) {
    // t1's "Completed" goes to the probe's void slot and t2's to its bool slot; t1's "Activated"
    // and "Deactivated" go to int and float. `extra` comes last, so it can set Count, Counter and
    // BonusTime.
    return Build(
        {{"ch", "Challenge"}, {"t1", "ChallengeTask"}, {"t2", "ChallengeTask"}, {"n", "IntNumber"}},
        "ch.Timeout = " + std::to_string(timeout) +
            "\nn.Number = 0\nt1.Parent = ch\nt2.Parent = ch\n"
            "t1.connect(\"Completed\", probe, \"void\")\nt2.connect(\"Completed\", probe, \"bool\")\n"
            "t1.connect(\"Activated\", probe, \"int\")\nt1.connect(\"Deactivated\", probe, \"float\")\n" +
            extra,
        selected);
  }
  Challenge* ch() { return Get<Challenge>("ch"); }
  ChallengeTask* t1() { return Get<ChallengeTask>("t1"); }
  ChallengeTask* t2() { return Get<ChallengeTask>("t2"); }
  // Frames of 0.1 s.
  void Seconds(float seconds) {
    // The 0.05 margin absorbs float drift: Seconds(2.0) runs 20 frames and Seconds(0.4) runs 4,
    // since t = 0.4 is not below 0.35.
    for (float t = 0.0f; t < seconds - 0.05f; t += 0.1f) Frame(0.1f);
  }
};

TEST_F(ChallengesTest, TasksSharingACounterCountOnceAndTheFifthProgressFinishes) {
  ASSERT_TRUE(BuildTwoTasks(0.0f, "t1.Counter = n\nt2.Counter = n\nt1.Count = 5\nt2.Count = 5\n"));
  // Both tasks count the same "n", so the required total is 5, not 10.
  EXPECT_EQ(ch()->GetRequired(), 5);
  EXPECT_EQ(ch()->GetTimer(), nullptr);
  t1()->OnActivate();
  t2()->OnActivate();
  ChallengeEvents events;
  Probe::log.clear();
  for (int i = 0; i < 3; ++i) t1()->OnProgress();
  t2()->OnProgress();
  EXPECT_EQ(events.log, "progress1 progress2 progress3 progress4 ");
  t2()->OnProgress();
  EXPECT_EQ(events.log, "progress1 progress2 progress3 progress4 progress5 finished ");
  EXPECT_EQ(Get<IntNumber>("n")->number, 5);
  // Only t2 completes on the fifth progress; t1 stays active.
  EXPECT_EQ(Probe::log, "bool=false ");  // t2 made the fifth call
  EXPECT_FALSE(t2()->IsTaskActive());
  EXPECT_TRUE(t1()->IsTaskActive());
  t1()->OnProgress();
  // With "n" already past t1's count of 5, t1's next progress completes it and raises "n" to 6.
  EXPECT_EQ(Probe::log, "bool=false void ");
  EXPECT_EQ(Get<IntNumber>("n")->number, 6);
}

TEST_F(ChallengesTest, AddProgressCountsTheAmountButOneStep) {
  ASSERT_TRUE(Build({{"ch", "Challenge"}, {"t", "ChallengeTask"}},
                    "t.Parent = ch\nt.Count = 3\nt.connect(\"Completed\", probe, \"void\")\n"));
  ChallengeTask* task = Get<ChallengeTask>("t");
  EXPECT_EQ(ch()->GetRequired(), 3);
  task->OnActivate();
  ChallengeEvents events;
  // An amount of 3 reaches the count of 3 at once, yet it is a single challenge step.
  task->OnAddProgress(3);
  EXPECT_EQ(task->CounterInternal, 3);
  EXPECT_EQ(ch()->GetSteps(), 1);
  EXPECT_EQ(events.log, "progress1 ");  // required 3: not finished yet
  EXPECT_EQ(Probe::log, "void ");
  EXPECT_FALSE(task->IsTaskActive());
  // Processing runs for the frame after completion, then stops.
  EXPECT_TRUE(task->processEnabled);
  Frame();
  EXPECT_FALSE(task->processEnabled);
}

TEST_F(ChallengesTest, ASecondActivateLeavesTheCountdownRunning) {
  ASSERT_TRUE(BuildTwoTasks(10.0f, "t1.Count = 2\nt2.Count = 2\n"));
  Timer* timer = ch()->GetTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(Text(timer->GetName().view()), "Table.ch._Timer");
  EXPECT_FALSE(timer->IsProcessing());
  t1()->OnActivate();
  Seconds(2.0f);
  t2()->OnActivate();
  // t2's activation after 2 s does not restart the countdown: 10 − 2 = 8 remain.
  EXPECT_NEAR(timer->Remaining(), 8.0f, 0.01f);
  EXPECT_EQ(timer->callbacks.count, 1);
  t1()->OnActivate();  // already active: nothing
  // The repeated activation raises no second "Activated".
  EXPECT_EQ(Probe::log, "int=0 ");
}

TEST_F(ChallengesTest, ExpiryFailsTheChallengeAndProgressStillCounts) {
  ASSERT_TRUE(BuildTwoTasks(0.5f, "t1.Count = 5\nt2.Count = 5\n"));
  ChallengeEvents events;
  t1()->OnActivate();
  Seconds(0.4f);
  EXPECT_EQ(events.log, "");
  // Seven frames in all, past the 0.5 s timeout.
  Seconds(0.3f);
  EXPECT_TRUE(ch()->IsFailed());
  EXPECT_EQ(events.log, "failed ");
  // Progress still counts after the challenge has failed.
  t1()->OnProgress();
  EXPECT_EQ(ch()->GetSteps(), 1);
  EXPECT_EQ(events.log, "failed progress1 ");
}

TEST_F(ChallengesTest, FailedThenExpiryFinishesTwice) {
  ASSERT_TRUE(BuildTwoTasks(0.5f, "t1.Count = 5\n"));
  ChallengeEvents events;
  t1()->OnActivate();
  ch()->OnFailed();
  EXPECT_EQ(events.log, "failed ");
  // The countdown keeps running after OnFailed, so its expiry raises a second finished event.
  Seconds(1.0f);
  EXPECT_EQ(events.log, "failed failed ");
}

TEST_F(ChallengesTest, ResetChallengeRestartsOnlyARunningCountdown) {
  ASSERT_TRUE(BuildTwoTasks(5.0f, "t1.Count = 1\nt2.Count = 1\n"));
  Timer* timer = ch()->GetTimer();
  // With no countdown running, a reset leaves the timer stopped.
  ch()->OnResetChallenge();  // never started
  EXPECT_FALSE(timer->IsProcessing());
  t1()->OnActivate();
  Seconds(2.0f);
  ch()->OnResetChallenge();
  // Reset after 2 s puts the full 5 s back.
  EXPECT_NEAR(timer->Remaining(), 5.0f, 0.001f);
  Seconds(1.0f);
  t2()->OnActivate();
  t1()->OnProgress();
  t2()->OnProgress();  // every task complete: the countdown pauses
  EXPECT_FALSE(timer->IsProcessing());
  // Remaining is 5 − 1 = 4 when the last task completes.
  EXPECT_NEAR(timer->Remaining(), 4.0f, 0.01f);
  EXPECT_EQ(timer->callbacks.count, 0);
  Get<ScoreBoard>("scores")->Score = 1234;
  // Reset on a paused countdown does not start it again, and the steps are kept, but the score is
  // zeroed.
  ch()->OnResetChallenge();
  EXPECT_FALSE(timer->IsProcessing());
  EXPECT_NEAR(timer->Remaining(), 4.0f, 0.01f);
  EXPECT_EQ(ch()->GetSteps(), 2);
  EXPECT_EQ(Get<ScoreBoard>("scores")->Score, 0);  // a retry starts from no points
}

TEST_F(ChallengesTest, AnInactiveTaskIgnoresProgress) {
  ASSERT_TRUE(BuildTwoTasks(5.0f, "t1.Count = 1\n"));
  ChallengeEvents events;
  // t1 was never activated, so neither call counts.
  t1()->OnProgress();
  t1()->OnAddProgress(4);
  t1()->OnDeactivate();
  EXPECT_EQ(t1()->CounterInternal, 0);
  EXPECT_EQ(ch()->GetSteps(), 0);
  EXPECT_EQ(events.log, "");
  EXPECT_EQ(Probe::log, "");
  t1()->OnActivate();
  t1()->OnDeactivate();
  t1()->OnProgress();
  // Progress after deactivation is also ignored.
  EXPECT_EQ(Probe::log, "int=0 float=0 ");
  EXPECT_EQ(ch()->GetSteps(), 0);
}

TEST_F(ChallengesTest, BonusTimeExtendsACountdownAndIsIgnoredWithoutOne) {
  struct Case {
    float timeout;
    float remaining;
    const char* log;
  } cases[] = {{10.0f, 13.0f, "progress1 bonus3 "}, {0.0f, 0.0f, "progress1 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeout);
    ASSERT_TRUE(BuildTwoTasks(c.timeout, "t1.Count = 5\nt1.BonusTime = 3.0\n"));
    t1()->OnActivate();
    ChallengeEvents events;
    t1()->OnProgress();
    EXPECT_EQ(events.log, c.log);
    if (ch()->GetTimer() != nullptr) {
      EXPECT_NEAR(ch()->GetTimer()->Remaining(), c.remaining, 0.001f);
    }
  }
}

TEST_F(ChallengesTest, ResetClearsStepsTasksAndTheSharedCounter) {
  ASSERT_TRUE(BuildTwoTasks(5.0f, "t1.Counter = n\nt1.Count = 4\nt2.Count = 4\n"));
  t1()->OnActivate();
  t2()->OnActivate();
  t1()->OnAddProgress(2);
  t2()->OnAddProgress(3);
  ch()->OnFailed();
  ChallengeEvents events;
  // The events object exists only after OnFailed, so the reset is its sole entry.
  table().Reset();
  EXPECT_EQ(events.log, "reset ");
  EXPECT_EQ(ch()->GetSteps(), 0);
  EXPECT_FALSE(ch()->IsFailed());
  // Required is 4 + 4 again, since t1 and t2 no longer share "n".
  EXPECT_EQ(ch()->GetRequired(), 8);
  EXPECT_FALSE(ch()->GetTimer()->IsProcessing());
  EXPECT_EQ(Get<IntNumber>("n")->number, 0);
  EXPECT_EQ(t2()->CounterInternal, 0);
  EXPECT_FALSE(t1()->IsTaskActive());
}

TEST_F(ChallengesTest, TheRequiredTotalSaturates) {
  // Two counts of INT32_MAX would overflow; the total stops at the 32-bit maximum.
  ASSERT_TRUE(BuildTwoTasks(0.0f, "t1.Count = 2147483647\nt2.Count = 2147483647\n"));
  EXPECT_EQ(ch()->GetRequired(), std::numeric_limits<std::int32_t>::max());
  // The negative counts saturate at the 32-bit minimum the same way.
  ASSERT_TRUE(BuildTwoTasks(0.0f, "t1.Count = -9223372036854775807\nt2.Count = -9223372036854775807\n"));
  EXPECT_EQ(ch()->GetRequired(), std::numeric_limits<std::int32_t>::min());
}

TEST_F(ChallengesTest, ATaskWithoutAParentRefusesTheTable) {
  EXPECT_FALSE(Build({{"ch", "Challenge"}, {"orphan", "ChallengeTask"}}, ""));
  EXPECT_EQ(Text(table().GetLoadError()), "the challenge task \"Table.orphan\" has no \"Parent\" challenge");
}

TEST_F(ChallengesTest, TheSelectorAnswersTheSelectedChallenge) {
  // The selector answers whatever Build was given, kNoChallenge included.
  for (std::int64_t selected : {PlayTable::kNoChallenge, std::int64_t{42}}) {
    ASSERT_TRUE(Build({{"sel", "ChallengeSelectorInterface"}},
                      "sel.connect(\"ChallengeID\", probe, \"int\")\n", selected));
    Probe::log.clear();
    Get<ChallengeSelectorInterface>("sel")->OnGet();
    EXPECT_EQ(Probe::log, "int=" + std::to_string(selected) + " ");
  }
}

TEST_F(ChallengesTest, MarkersLoadOnlyForASelectedChallenge) {
  const std::string tasks =
      "t1.ModelName = \"flag\"\nt1.LoopAnimationName = \"flag_spin.jya\"\n"
      "t1.ProgressAnimationName = \"flag_hit\"\n";
  ASSERT_TRUE(BuildTwoTasks(0.0f, tasks));
  // With no challenge selected, nothing is queued for loading and no players are made.
  EXPECT_EQ(Loads().count(), 0);
  EXPECT_EQ(table().GetHost()->animationPlayers.count, 0);
  EXPECT_EQ(t1()->GetLoopPlayer(), nullptr);

  ASSERT_TRUE(BuildTwoTasks(0.0f, tasks, 7));
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < Loads().count(); ++i) {
    const Jy::PureString name = Loads()[i].name().view();
    const std::string whole = Text(name);
    // Keeps only the file name after the last '/'.
    names.push_back(whole.substr(whole.find_last_of('/') + 1));
  }
  // The task's names gain ".jym" or ".jya" where they have none, and the arrow marker's three
  // files follow. The host then holds four animation players.
  EXPECT_EQ(names,
            (std::vector<std::string>{"flag.jym", "flag_spin.jya", "flag_hit.jya", "challenge_arrow.jym",
                                      "challenge_arrow_loop.jya", "challenge_arrow_progress.jya"}));
  EXPECT_EQ(table().GetHost()->animationPlayers.count, 4);
  EXPECT_NE(t1()->GetLoopPlayer(), nullptr);
  EXPECT_NE(t1()->GetLoopPlayer(), t1()->GetProgressPlayer());
}

}  // namespace

namespace {

// The demo table's marker and clips, as written by the content tools, load
// through the host for a selected challenge.
TEST_F(ChallengesTest, TheDemoMarkerAndItsClipsLoad) {
  // Lets the fake files' model and animation kinds be recognised.
  Jy::TypeInfo::update();  // the model and animation kinds, as start-up links them
  ASSERT_TRUE(Build({{"ch", "Challenge"}, {"t", "ChallengeTask"}}, "t.Parent = ch\n", 3));
  JyTest::FakeFileSystem files;
  // Fills the fake file system with the demo table's arrow content, for exactly the three arrow
  // files queued.
  for (std::int32_t i = 0; i < Loads().count(); ++i) {
    const std::string name = Text(Loads()[i].name().view());
    if (name.ends_with("challenge_arrow.jym")) {
      files.put(name, JyTool::writeModel(DemoTable::challengeArrowModel()));
    } else if (name.ends_with("challenge_arrow_loop.jya")) {
      files.put(name, JyaWriter::write(DemoTable::challengeArrowLoop()));
    } else if (name.ends_with("challenge_arrow_progress.jya")) {
      files.put(name, JyaWriter::write(DemoTable::challengeArrowProgress()));
    }
  }
  ASSERT_EQ(files.files.size(), 3u);
  ASSERT_TRUE(Loads().load_(nullptr, true));
  auto* task = Get<ChallengeTask>("t");
  // Each player has a clip loaded from the written data, "loop" and "progress" respectively.
  ASSERT_NE(task->GetLoopPlayer()->animation, nullptr);
  ASSERT_NE(task->GetProgressPlayer()->animation, nullptr);
  ASSERT_EQ(task->GetLoopPlayer()->animation->clips.count, 1);
  EXPECT_STREQ(task->GetLoopPlayer()->animation->clips.items[0].name, "loop");
  ASSERT_EQ(task->GetProgressPlayer()->animation->clips.count, 1);
  EXPECT_STREQ(task->GetProgressPlayer()->animation->clips.items[0].name, "progress");
  // The task names no model, so the arrow is the only one.
  EXPECT_EQ(table().GetHost()->dataRepository.modelRepositoryCount(), 1);
}

}  // namespace
