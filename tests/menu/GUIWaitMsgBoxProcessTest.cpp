// The wait and progress boxes on the virtual clock: minimum display time,
// pushing aside, the cancel button, text parameters and the percentage.
#include "menu/GUIWaitMsgBoxProcess.h"

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "menu/GUIProgressWaitMsgBox.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/menu/MsgBoxTestPresenter.h"

namespace {

// Records how many times the cancel callback ran and which process passed itself in.
struct CancelCounter {
  int calls = 0;
  cGUIWaitMsgBoxProcess* process = nullptr;
  void OnCancel(cGUIWaitMsgBoxProcess* p) {
    ++calls;
    process = p;
  }
  cGUIWaitMsgBoxProcess::CancelCallback Callback() {
    return cGUIWaitMsgBoxProcess::CancelCallback::create<CancelCounter, &CancelCounter::OnCancel>(*this);
  }
};

Jy::Ucs2 Text(const char* text) {
  Jy::Ucs2 out;
  // Copies a plain ASCII C string, using its length as counted by char_traits.
  out.set(text, static_cast<std::int32_t>(std::char_traits<char>::length(text)));
  return out;
}

class GUIWaitMsgBoxProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = StringTable::sInstance;
    // The "%n" markers in DOWNLOADING are filled by AddParam values in order. The table is sorted
    // after all entries are added and before it is installed.
    table.addData("PLEASEWAIT", Text("Please wait"));
    table.addData("DOWNLOADING", Text("Downloading %n: %n"));
    table.sort();
    StringTable::sInstance = &table;
  }
  void TearDown() override {
    cGUIMsgBoxHandler::Destroy();
    MsgBoxTest::ScopedPresenter::Settle();
    // Put back only after the boxes are gone and the presenter has settled.
    StringTable::sInstance = saved;
  }
  // Frames of 100 ms.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.advanceMilliseconds(100);
      PlatformLib::gProcessManager.Update();
    }
  }

  StringTable table;
  StringTable* saved = nullptr;
  Jy::ScopedVirtualClock clock;
  MsgBoxTest::ScopedPresenter presenter;
};

TEST_F(GUIWaitMsgBoxProcessTest, AnInvalidatedBoxStaysItsMinimumTimeCountedOnlyWhileNotPushedAside) {
  for (const bool pushed : {false, true}) {
    SCOPED_TRACE(pushed);
    // A minimum display time of 1.5 s, counted in frames of 100 ms.
    PlatformLib::PPtr<cGUIWaitMsgBoxProcess> wait = new cGUIWaitMsgBoxProcess("PLEASEWAIT", 1.5f, 0, 90, 0);
    Frames(1);  // opens the box: the minimum time counts from here
    ASSERT_TRUE(wait->GetBox()->IsShown());
    Frames(2);
    // The process is finished at once, but the box stays for the rest of its minimum time.
    wait->Invalidate(false);
    EXPECT_TRUE(wait->IsFinished());
    if (pushed) {
      // A question of priority 1 takes the screen for a second.
      PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> question(new cGUIDefaultMsgBoxInstance);
      // Priority 1 is enough to push the wait box aside; the 10 frames that follow are not counted
      // towards its time.
      question->priority = 1;
      cGUIMsgBoxHandler::Get()->OpenMsgBox(question.Get(), 1);
      EXPECT_EQ(wait->GetBox()->GetResult(), cGUIMsgBoxInstance::resultPushedAside);
      Frames(10);
      EXPECT_TRUE(wait->GetBox()->IsOpen());
      ASSERT_TRUE(MsgBoxTest::End(question.Get(), 0));
    }
    // 1.2 s counted after these frames (the time aside not counted).
    Frames(10);
    EXPECT_TRUE(wait->GetBox()->IsOpen()) << "shown 1.2 s of its 1.5 s";
    Frames(2);
    EXPECT_TRUE(wait->GetBox()->IsOpen()) << "shown 1.4 s of its 1.5 s";
    Frames(2);
    EXPECT_FALSE(wait->GetBox()->IsOpen());
    EXPECT_EQ(wait->GetBox()->GetResult(), cGUIMsgBoxInstance::resultClosed);
    EXPECT_EQ(wait->GetState(), PlatformLib::eProcessState::Finished);
    EXPECT_FALSE(wait->HasError());
    // Extra frames so the finished process has been stepped before the next pass.
    Frames(2);
  }
}

TEST_F(GUIWaitMsgBoxProcessTest, TheCancelButtonRunsItsDelegateOnceAndCancelsTheProcess) {
  CancelCounter counter;
  // No minimum time, so the answer ends the process without waiting.
  PlatformLib::PPtr<cGUIWaitMsgBoxProcess> wait = new cGUIWaitMsgBoxProcess("PLEASEWAIT", 0.0f, 0, 90, 0);
  wait->SetCancelable("MBCANCEL", counter.Callback());
  wait->SetCancelable("MBCANCEL", counter.Callback());
  cGUIDefaultMsgBoxInstance* box = wait->GetBox();
  ASSERT_EQ(box->GetButtonCount(), 1) << "set twice, one button";
  EXPECT_EQ(box->GetButton(0).id, cGUIWaitMsgBoxProcess::cancelButtonId);
  Frames(1);
  const std::int32_t seen = box->changeCount;
  wait->DisableCancel();
  EXPECT_EQ(box->GetButtonCount(), 0);
  // changeCount goes up whenever the box's content changes; the test reads it to see that the box
  // is laid out again.
  EXPECT_GT(box->changeCount, seen) << "a shown box is laid out again";
  // Set again so that ending with button 0 presses cancel.
  wait->SetCancelable("MBCANCEL", counter.Callback());
  ASSERT_TRUE(MsgBoxTest::End(box, 0));
  // Frames for the process to react to how the box ended.
  Frames(3);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(counter.process, wait.Get());
  EXPECT_TRUE(wait->IsCanceled());
  EXPECT_FALSE(wait->HasError());
}

TEST_F(GUIWaitMsgBoxProcessTest, HowTheBoxEndedDecidesTheOutcome) {
  struct Case {
    std::uint8_t result;
    bool delegateRuns;
    bool canceled;
  };
  const Case cases[] = {
      {0, true, true},    // the cancel button
      {6, false, false},  // tapped beside the box: the wait just ends
      {8, false, false},  // Back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    CancelCounter counter;
    PlatformLib::PPtr<cGUIWaitMsgBoxProcess> wait = new cGUIWaitMsgBoxProcess("PLEASEWAIT", 0.0f, 0, 90, 0);
    wait->SetCancelable("MBCANCEL", counter.Callback());
    Frames(1);
    ASSERT_TRUE(MsgBoxTest::End(wait->GetBox(), c.result));
    Frames(3);
    EXPECT_EQ(counter.calls, c.delegateRuns ? 1 : 0);
    EXPECT_EQ(wait->IsCanceled(), c.canceled);
    EXPECT_EQ(wait->GetState(), PlatformLib::eProcessState::Finished);
  }
}

TEST_F(GUIWaitMsgBoxProcessTest, InvalidateNowOrWithoutTimeClosesAtOnce) {
  // A 5 s minimum time, which Invalidate(true) does not wait for; it also marks the process
  // canceled.
  PlatformLib::PPtr<cGUIWaitMsgBoxProcess> now = new cGUIWaitMsgBoxProcess("PLEASEWAIT", 5.0f, 0, 90, 0);
  Frames(1);
  now->Invalidate(true);
  EXPECT_FALSE(now->GetBox()->IsOpen());
  EXPECT_TRUE(now->IsCanceled());
  PlatformLib::PPtr<cGUIWaitMsgBoxProcess> unopened = new cGUIWaitMsgBoxProcess("PLEASEWAIT", 5.0f, 0, 90, 0);
  // Invalidated before any frame, so the box is never shown and no box becomes active.
  unopened->Invalidate(true);
  Frames(2);
  EXPECT_FALSE(unopened->GetBox()->WasShown());
  EXPECT_FALSE(cGUIMsgBoxHandler::IsAnyActive());
}

TEST_F(GUIWaitMsgBoxProcessTest, ParametersFillTheTextAndAFourthIsIgnored) {
  PlatformLib::PPtr<cGUIWaitMsgBoxProcess> wait = new cGUIWaitMsgBoxProcess("DOWNLOADING", 0.0f, 0, 90, 0);
  const Jy::Ucs2 name = Text("Ghost Ship");
  wait->AddParam(name);
  const std::int32_t percent = 40;
  wait->AddParam(percent);
  wait->AddParam(percent);
  // Only three parameters are kept, so this fourth one is ignored. The two markers take the first
  // two, giving "Ghost Ship" and 40.
  wait->AddParam(percent);
  EXPECT_EQ(wait->GetParamCount(), 3);
  Frames(1);
  EXPECT_EQ(wait->GetBox()->text, Text("Downloading Ghost Ship: 40"));
  wait->Invalidate(true);
}

TEST_F(GUIWaitMsgBoxProcessTest, ProgressMovesOnlyBySteps) {
  PlatformLib::PPtr<cGUIProgressWaitMsgBox> progress =
      new cGUIProgressWaitMsgBox(Jy::PureString("Loading %n"), 0.0f, 1, 0);
  auto* box = progress->GetProgressBox();
  EXPECT_EQ(progress->GetName(), Jy::PureString("cGUIWaitMsgBoxProcess"));
  Frames(1);
  // Until a progress value is set, the marker is left unfilled.
  EXPECT_EQ(box->text, Text("Loading %n"));
  struct Step {
    float set;
    float stored;
    bool laidOut;
    const char* shown;
  };
  // Worked steps: 0.495 shows 49 because the percentage is not rounded up. Going from 0.495 to
  // 0.5, a change of 0.005, is not stored and causes no new layout, while 0.48 to 0.5 is stored.
  // Values outside 0..1 are clamped: 7 gives 1.0 and 100, and -1 gives 0.
  const Step steps[] = {
      {0.48f, 0.48f, true, "Loading 48"},  {0.495f, 0.495f, true, "Loading 49"},
      {0.5f, 0.495f, false, "Loading 49"}, {0.48f, 0.48f, true, "Loading 48"},
      {0.5f, 0.5f, true, "Loading 50"},    {7.0f, 1.0f, true, "Loading 100"},
      {-1.0f, 0.0f, true, "Loading 0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    const std::int32_t before = box->changeCount;
    progress->SetProgressState(s.set);
    EXPECT_FLOAT_EQ(box->progress, s.stored);
    EXPECT_EQ(box->changeCount != before, s.laidOut);
    EXPECT_EQ(box->GetProgressText(), Text(s.shown));
  }
  progress->Invalidate(true);
}

}  // namespace
