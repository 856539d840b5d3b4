/*
 * Tests gGUIUserPromptPresenter, which shows prompts as message boxes through processes. Show,
 * ShowWait and ShowChoice return a prompt at once, and its box appears only after the process
 * manager has run. MsgBoxTest's presenter holds the open boxes so tests can read them and answer
 * them with End. An answered or closed box closes the prompt. The tests also check cancel buttons,
 * the minimum display time of a wait box, choice results, and an online operation whose error box
 * offers a retry. TearDown destroys the box handler and runs the processes, so no box carries over
 * into the next test.
 */
#include "menu/GUIUserPrompt.h"

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIWaitMsgBoxProcess.h"
#include "online/OnlineOperation.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/menu/MsgBoxTestPresenter.h"

namespace {

void runProcesses() {
  // Twenty updates give the prompt processes enough steps to open or close their boxes in these
  // tests.
  for (int i = 0; i < 20; ++i) PlatformLib::gProcessManager.Update();
}

class GUIUserPromptTest : public ::testing::Test {
 protected:
  void TearDown() override {
    cGUIMsgBoxHandler::Destroy();
    // Run after Destroy so the processes a test left behind get steps in which to end.
    runProcesses();
  }
  MsgBoxTest::ScopedPresenter presenter;
};

TEST_F(GUIUserPromptTest, AnsweringTheBoxClosesThePrompt) {
  PlatformLib::PPtr<cUserPrompt> prompt = gGUIUserPromptPresenter.Show("PLEASEWAIT", "MBCANCEL");
  ASSERT_FALSE(prompt.IsNull());
  EXPECT_FALSE(prompt->IsClosed());
  // The box exists only after the processes have run; Show alone puts nothing on screen.
  runProcesses();
  ASSERT_EQ(MsgBoxTest::HeldCount(), 1);
  cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
  ASSERT_EQ(box->GetButtonCount(), 1);
  EXPECT_EQ(box->GetButton(0).textKey, Jy::PureString("MBCANCEL"));
  EXPECT_FALSE(prompt->IsClosed());
  ASSERT_TRUE(MsgBoxTest::End(box, 0));
  // Answering closes the prompt immediately, without a further process step.
  EXPECT_TRUE(prompt->IsClosed());
  // The process has finished and been dropped by the manager; the prompt
  // still answers.
  runProcesses();
  EXPECT_TRUE(prompt->IsClosed());
  // Closing a prompt that is already closed leaves no box held.
  prompt->Close();
  EXPECT_EQ(MsgBoxTest::HeldCount(), 0);
}

TEST_F(GUIUserPromptTest, ClosingTakesTheBoxAwayBeforeOrAfterItOpened) {
  // Covers closing before the process has opened its box and closing after it has.
  for (const bool openFirst : {false, true}) {
    SCOPED_TRACE(openFirst);
    PlatformLib::PPtr<cUserPrompt> prompt = gGUIUserPromptPresenter.Show("GO_ONLINE", "MBOK");
    if (openFirst) {
      runProcesses();
      ASSERT_EQ(MsgBoxTest::HeldCount(), 1);
    }
    prompt->Close();
    EXPECT_TRUE(prompt->IsClosed());
    runProcesses();
    EXPECT_EQ(MsgBoxTest::HeldCount(), 0);
    EXPECT_TRUE(prompt->IsClosed());
  }
}

TEST_F(GUIUserPromptTest, TheOnlineProcessesReachThePresenterOnceInstalled) {
  cUserPromptPresenter* previous = SetUserPromptPresenter(&gGUIUserPromptPresenter);
  PlatformLib::PPtr<cUserPrompt> prompt = ShowUserPrompt("SIGNIN_GAMECENTER", "MBOK");
  // The previous presenter is put back straight away; the prompt already shown keeps working.
  SetUserPromptPresenter(previous);
  ASSERT_FALSE(prompt.IsNull());
  runProcesses();
  EXPECT_EQ(MsgBoxTest::HeldCount(), 1);
  prompt->Close();
}

struct CancelCounter {
  int presses = 0;
  void OnCancel() { ++presses; }
  cUserPrompt::CancelDelegate Delegate() {
    // Bound to *this, so the counter has to outlive the prompt's use of the delegate.
    return cUserPrompt::CancelDelegate::create<CancelCounter, &CancelCounter::OnCancel>(*this);
  }
};

TEST_F(GUIUserPromptTest, AWaitBoxGainsAndLosesItsCancelButton) {
  CancelCounter counter;
  PlatformLib::PPtr<cUserPrompt> wait = gGUIUserPromptPresenter.ShowWait("PLEASEWAIT");
  ASSERT_FALSE(wait.IsNull());
  runProcesses();
  ASSERT_EQ(MsgBoxTest::HeldCount(), 1);
  cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
  EXPECT_EQ(box->priority, cGUIUserPromptPresenter::kWaitPriority);
  EXPECT_EQ(box->GetButtonCount(), 0);
  wait->SetCancelButton("MBCANCEL", counter.Delegate());
  wait->SetCancelButton("MBCANCEL", counter.Delegate());
  ASSERT_EQ(box->GetButtonCount(), 1) << "set twice, one button";
  EXPECT_EQ(box->GetButton(0).textKey, Jy::PureString("MBCANCEL"));
  // An empty text key with an empty delegate removes the button.
  wait->SetCancelButton(Jy::PureString(), cUserPrompt::CancelDelegate());
  EXPECT_EQ(box->GetButtonCount(), 0);
  // Added back so that ending with button 0 runs the counter exactly once.
  wait->SetCancelButton("MBCANCEL", counter.Delegate());
  EXPECT_EQ(wait->GetResult(), cUserPrompt::kOpen);
  ASSERT_TRUE(MsgBoxTest::End(box, 0));
  runProcesses();
  EXPECT_EQ(counter.presses, 1);
  EXPECT_TRUE(wait->IsClosed());
}

TEST_F(GUIUserPromptTest, AWaitBoxClosesAtOnceOrAfterItsMinimumTime) {
  Jy::ScopedVirtualClock clock;
  const auto step = [&clock](int frames) {
    for (int i = 0; i < frames; ++i) {
      clock.advanceMilliseconds(100);
      PlatformLib::gProcessManager.Update();
    }
  };
  // A minimum display time of 1.0 s; each frame of step advances the virtual clock by 100 ms.
  PlatformLib::PPtr<cGUIWaitMsgBoxProcess> slow = new cGUIWaitMsgBoxProcess("PLEASEWAIT", 1.0f, 0, 10, 0);
  step(2);
  ASSERT_TRUE(slow->GetBox()->IsOpen());
  // Invalidate(false) waits out the minimum time: after 5 frames of 100 ms the box is still open,
  // and after 10 more it is closed.
  slow->Invalidate(false);
  step(3);
  EXPECT_TRUE(slow->GetBox()->IsOpen()) << "shown for less than a second so far";
  step(10);
  EXPECT_FALSE(slow->GetBox()->IsOpen());

  PlatformLib::PPtr<cGUIWaitMsgBoxProcess> quick = new cGUIWaitMsgBoxProcess("PLEASEWAIT", 1.0f, 0, 10, 0);
  step(2);
  ASSERT_TRUE(quick->GetBox()->IsOpen());
  // Invalidate(true) closes the box at once, without waiting out the minimum time.
  quick->Invalidate(true);
  EXPECT_FALSE(quick->GetBox()->IsOpen());

  CancelCounter counter;
  PlatformLib::PPtr<cUserPrompt> wait = gGUIUserPromptPresenter.ShowWait("PLEASEWAIT");
  wait->SetCancelButton("MBCANCEL", counter.Delegate());
  step(2);
  wait->Close();
  step(2);
  EXPECT_TRUE(wait->IsClosed());
  EXPECT_EQ(counter.presses, 0) << "closing is no press";
  EXPECT_EQ(MsgBoxTest::HeldCount(), 0);
}

TEST_F(GUIUserPromptTest, AChoiceAnswersWithThePressedButton) {
  struct Case {
    const char* second;
    std::int32_t buttons;
    std::int32_t end;
    std::int32_t result;
  } cases[] = {
      {"MBCANCEL", 2, 1, 1}, {"MBCANCEL", 2, 0, 0}, {"", 1, 0, 0}, {"", 1, 6, cUserPrompt::kNoButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.second << c.end);
    Jy::Ucs2 text;
    text.set("Failed", 6);
    PlatformLib::PPtr<cUserPrompt> choice = gGUIUserPromptPresenter.ShowChoice(text, "MBRETRY", c.second);
    EXPECT_EQ(choice->GetResult(), cUserPrompt::kOpen);
    runProcesses();
    ASSERT_EQ(MsgBoxTest::HeldCount(), 1);
    cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
    EXPECT_EQ(box->text, text);
    // Choice boxes are expected to carry flags equal to 1.
    EXPECT_EQ(box->flags, 1u);
    ASSERT_EQ(box->GetButtonCount(), c.buttons);
    EXPECT_EQ(box->GetButton(0).textKey, Jy::PureString("MBRETRY"));
    EXPECT_EQ(choice->GetResult(), cUserPrompt::kOpen);
    MsgBoxTest::End(box, c.end);
    EXPECT_EQ(choice->GetResult(), c.result);
    runProcesses();
  }
}

// Fails its first attempt with a server time-out.
class FlakyOperation : public cQRTOnlineOperationBaseProcess {
 public:
  FlakyOperation() : cQRTOnlineOperationBaseProcess("FlakyOperation", sConfig()) {}
  int attempts = 0;

 protected:
  bool OnWork(double) override {
    // Once an error has been recorded, each work step hands over to ProcessErrorState, which in
    // this test brings up the error box and runs the retry.
    if (HasError()) return ProcessErrorState(0, step_);
    // Only the first attempt fails, so the retry that the error box starts succeeds on attempt 2.
    if (++attempts == 1) {
      AddError(eLQVErrorSourceGameServer, 13, true, Jy::PureUcs2(), false);
      return false;
    }
    return true;
  }

 private:
  std::int32_t step_ = 0;
};

TEST_F(GUIUserPromptTest, AnOperationShowsItsWaitBoxThenAnErrorBoxWhoseRetryRunsItAgain) {
  cUserPromptPresenter* previous = SetUserPromptPresenter(&gGUIUserPromptPresenter);
  PlatformLib::PPtr<FlakyOperation> operation(new FlakyOperation);
  operation->Start();
  // Two updates start the operation and open its wait box with a cancel button.
  PlatformLib::gProcessManager.Update();
  PlatformLib::gProcessManager.Update();
  ASSERT_GE(MsgBoxTest::HeldCount(), 1);
  cGUIDefaultMsgBoxInstance* wait = MsgBoxTest::Held(0);
  EXPECT_EQ(wait->priority, cGUIUserPromptPresenter::kWaitPriority);
  ASSERT_EQ(wait->GetButtonCount(), 1);
  EXPECT_EQ(wait->GetButton(0).textKey, Jy::PureString("MBCANCEL"));
  // Up to five more updates while waiting for the error box to join the wait box.
  for (int i = 0; i < 5 && MsgBoxTest::HeldCount() < 2; ++i) PlatformLib::gProcessManager.Update();
  ASSERT_EQ(MsgBoxTest::HeldCount(), 2);
  // The error box is more urgent: the wait box waits behind it.
  cGUIDefaultMsgBoxInstance* error = MsgBoxTest::Held(0);
  EXPECT_EQ(MsgBoxTest::Held(1), wait);
  // Opening the more urgent error box leaves the wait box with the pushed-aside result.
  EXPECT_EQ(wait->GetResult(), cGUIMsgBoxInstance::resultPushedAside);
  ASSERT_EQ(error->GetButtonCount(), 2);
  EXPECT_EQ(error->GetButton(0).textKey, Jy::PureString("MBRETRY"));
  EXPECT_EQ(error->GetButton(1).textKey, Jy::PureString("MBCANCEL"));
  // Shown once the wait box has gone from the screen.
  PlatformLib::gProcessManager.Update();
  // Button 0 is MBRETRY, which runs the operation again.
  ASSERT_TRUE(MsgBoxTest::End(error, 0));
  runProcesses();
  EXPECT_EQ(operation->attempts, 2);
  EXPECT_EQ(operation->GetState(), PlatformLib::eProcessState::Finished);
  EXPECT_FALSE(operation->HasError());
  EXPECT_EQ(MsgBoxTest::HeldCount(), 0) << "the wait box went with the operation";
  SetUserPromptPresenter(previous);
}

}  // namespace
