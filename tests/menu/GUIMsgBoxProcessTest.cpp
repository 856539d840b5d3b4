/*
 * Checks cGUIMsgBoxProcess, which builds or adopts a cGUIDefaultMsgBoxInstance and copies flags,
 * priority and keep onto it. AddFunction puts a button and its delegate on the box. Updates of the
 * process manager then show the box on channel 1 of cGUIMsgBoxHandler, through the test presenter
 * layer. When the box is answered, the delegate for the chosen id runs with the process, and the
 * process finishes, with an error when no button matches. The fixture swaps in a string table
 * holding GO_ONLINE and MBOK, and TearDown destroys the handler and settles the processes before
 * restoring it.
 */
#include "menu/GUIMsgBoxProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Records which button delegates ran, and with which process.
struct Recorder {
  // Names of the delegates that ran, in call order.
  std::vector<std::string> calls;
  // The process handed to the last delegate, so a test can check the delegate got its own process.
  cGUIMsgBoxProcess* lastProcess = nullptr;
  void ok(cGUIMsgBoxProcess* process) {
    calls.push_back("ok");
    lastProcess = process;
  }
  void cancel(cGUIMsgBoxProcess* process) {
    calls.push_back("cancel");
    lastProcess = process;
  }
  cGUIMsgBoxProcess::Callback okCallback() {
    // The delegate calls ok on this recorder, so the recorder has to stay alive while the process
    // can still answer.
    return cGUIMsgBoxProcess::Callback::create<Recorder, &Recorder::ok>(*this);
  }
  cGUIMsgBoxProcess::Callback cancelCallback() {
    return cGUIMsgBoxProcess::Callback::create<Recorder, &Recorder::cancel>(*this);
  }
};

class GUIMsgBoxProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = StringTable::sInstance;
    Jy::Ucs2 text;
    text.set("No connection", 13);
    table.addData("GO_ONLINE", text);
    text.set("OK", 2);
    table.addData("MBOK", text);
    table.sort();
    StringTable::sInstance = &table;
  }
  void TearDown() override {
    // The handler goes first so its boxes end, and settling then lets the processes finish before
    // the real string table returns.
    cGUIMsgBoxHandler::Destroy();
    settle();
    StringTable::sInstance = saved;
  }

  // Steps the processes until the box is shown (or a bound is reached).
  static bool openBox(cGUIMsgBoxProcess* process) {
    // The loop stops after 20 updates, so a box that never shows fails the caller's ASSERT instead
    // of hanging.
    for (int i = 0; i < 20 && !process->GetBox()->IsShown(); ++i) PlatformLib::gProcessManager.Update();
    return process->GetBox()->IsShown();
  }
  // The player's choice on the box shown.
  void answer(std::uint8_t result) { presenter.layer->Answer(result); }
  static void settle() { MsgBoxTest::ScopedPresenter::Settle(); }

  StringTable table;
  StringTable* saved = nullptr;
  Recorder recorder;
  MsgBoxTest::ScopedPresenter presenter;
};

TEST_F(GUIMsgBoxProcessTest, ButtonsAreListedOnTheBoxAndTheChosenOneRuns) {
  // Flags 2, priority 1 and keep 0 land on the box (checked below). A null box makes the process
  // create its own.
  PlatformLib::PPtr<cGUIMsgBoxProcess> process = new cGUIMsgBoxProcess("GO_ONLINE", 2, 1, 0, nullptr);
  process->AddFunction("MBOK", 0, recorder.okCallback(), 0);
  process->AddFunction("MBCANCEL", 1, recorder.cancelCallback(), 0);
  cGUIDefaultMsgBoxInstance* box = process->GetBox();
  EXPECT_EQ(box->flags, 2u);
  EXPECT_EQ(box->priority, 1);
  EXPECT_EQ(box->keep, 0);
  ASSERT_EQ(box->GetButtonCount(), 2);
  EXPECT_EQ(box->GetButton(0).textKey, Jy::PureString("MBOK"));
  EXPECT_EQ(box->GetButton(1).id, 1);
  EXPECT_EQ(process->GetTextKey(), Jy::PureString("GO_ONLINE"));

  ASSERT_TRUE(openBox(process.Get()));
  EXPECT_EQ(presenter.layer->current.Get(), box);
  EXPECT_EQ(cGUIMsgBoxHandler::Get()->GetChannel(1)->GetCurrent(), box);
  EXPECT_EQ(box->text, table.getData("GO_ONLINE"));

  // An update while the box is still open must run no delegate.
  PlatformLib::gProcessManager.Update();
  EXPECT_TRUE(recorder.calls.empty()) << "nothing runs while the box is open";

  // Id 1 is the MBCANCEL button, so only cancel runs, and it receives this process.
  answer(1);
  settle();
  EXPECT_FALSE(cGUIMsgBoxHandler::IsAnyActive());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(recorder.lastProcess, process.Get());
  EXPECT_FALSE(process->HasError());
  EXPECT_TRUE(process->IsCloseEventValid());
  EXPECT_EQ(process->GetState(), PlatformLib::eProcessState::Finished);
}

TEST_F(GUIMsgBoxProcessTest, ResultsWithoutADelegateFinishOrFail) {
  struct Case {
    std::uint8_t result;
    bool error;
    const char* ran;
  };
  const Case cases[] = {
      {0, false, "ok"},     // the button's delegate
      {6, false, nullptr},  // tapped beside the box
      {8, true, nullptr},   // Back with no button for it
      {3, true, nullptr},   // no such button
  };
  for (const Case& c : cases) {
    // A fresh recorder per case keeps call counts from carrying over, and it lives through the
    // whole iteration that can call it.
    Recorder local;
    PlatformLib::PPtr<cGUIMsgBoxProcess> process = new cGUIMsgBoxProcess("GO_ONLINE", 2, 1, 0, nullptr);
    process->AddFunction("MBOK", 0, local.okCallback(), 0);
    ASSERT_TRUE(openBox(process.Get()));
    answer(c.result);
    settle();
    EXPECT_EQ(process->GetState(), PlatformLib::eProcessState::Finished) << c.result;
    EXPECT_EQ(process->HasError(), c.error) << c.result;
    if (c.error) {
      EXPECT_EQ(process->GetErrorCode(), -1);
    }
    EXPECT_EQ(local.calls.size(), c.ran == nullptr ? 0u : 1u) << c.result;
  }
}

TEST_F(GUIMsgBoxProcessTest, InvalidateForgetsDelegatesAndCancelCloses) {
  PlatformLib::PPtr<cGUIMsgBoxProcess> kept = new cGUIMsgBoxProcess("GO_ONLINE", 2, 1, 0, nullptr);
  kept->AddFunction("MBOK", 0, recorder.okCallback(), 0);
  ASSERT_TRUE(openBox(kept.Get()));
  // Without closing, the box stays up, and the later answer finds no delegate to run.
  kept->Invalidate(false);
  EXPECT_TRUE(kept->GetBox()->IsOpen()) << "the box stays until the user chooses";
  answer(0);
  settle();
  EXPECT_TRUE(recorder.calls.empty());

  PlatformLib::PPtr<cGUIMsgBoxProcess> cancelled = new cGUIMsgBoxProcess("GO_ONLINE", 2, 1, 0, nullptr);
  cancelled->AddFunction("MBOK", 0, recorder.okCallback(), 0);
  ASSERT_TRUE(openBox(cancelled.Get()));
  // With true, the box is also closed at once with resultClosed, and the process reports itself
  // cancelled.
  cancelled->Invalidate(true);
  EXPECT_FALSE(cancelled->GetBox()->IsOpen());
  EXPECT_EQ(cancelled->GetBox()->GetResult(), cGUIDefaultMsgBoxInstance::resultClosed);
  settle();
  EXPECT_FALSE(cGUIMsgBoxHandler::IsAnyActive());
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(cancelled->IsCanceled());
}

TEST_F(GUIMsgBoxProcessTest, TextsThatAreNotKeysAreShownAsTheyStand) {
  struct Case {
    std::string text;
    bool isKey;
  };
  // A listed key, words not in the table, and a 65-character string that is added to the table
  // below.
  const std::vector<Case> cases = {
      {"GO_ONLINE", true},
      {"Plain words", false},
      {std::string(65, 'K'), false},
  };
  // A key longer than a key may be never becomes one, even when listed.
  Jy::Ucs2 longText;
  longText.set("long", 4);
  table.addData(Jy::PureString(cases[2].text.c_str()), longText);
  table.sort();
  for (const Case& c : cases) {
    PlatformLib::PPtr<cGUIMsgBoxProcess> process =
        new cGUIMsgBoxProcess(Jy::PureString(c.text.c_str()), 0, 0, 0, nullptr);
    ASSERT_TRUE(openBox(process.Get()));
    Jy::Ucs2 expected;
    if (c.isKey) {
      expected = table.getData(Jy::PureString(c.text.c_str()));
    } else {
      expected.set(c.text.c_str(), static_cast<std::int32_t>(c.text.size()));
    }
    EXPECT_EQ(process->GetBox()->text, expected) << c.text;
    // A non-empty text key means the text was looked up as a key rather than shown literally.
    EXPECT_EQ(process->GetTextKey().length > 0, c.isKey) << c.text;
    // Each box is closed and settled so the channel is free for the next case.
    cGUIMsgBoxHandler::Get()->CloseMsgBox(process->GetBox());
    settle();
  }

  Jy::Ucs2 literal;
  literal.set("Wide text", 9);
  // Wide text is shown exactly as given, with no table lookup.
  PlatformLib::PPtr<cGUIMsgBoxProcess> wide = new cGUIMsgBoxProcess(Jy::PureUcs2(literal), 0, 0, 0, nullptr);
  ASSERT_TRUE(openBox(wide.Get()));
  EXPECT_EQ(wide->GetBox()->text, literal);
}

TEST_F(GUIMsgBoxProcessTest, AtMostFourFunctionsAndTwoButtonsOnAStandardBox) {
  // A box made beforehand: the process adopts it and overwrites its flags 99 with the
  // constructor's values.
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box = new cGUIDefaultMsgBoxInstance;
  box->flags = 99;
  PlatformLib::PPtr<cGUIMsgBoxProcess> process = new cGUIMsgBoxProcess("GO_ONLINE", 4, 3, 1, box.Get());
  EXPECT_EQ(process->GetBox(), box.Get());
  EXPECT_EQ(box->flags, 4u);
  EXPECT_EQ(box->priority, 3);
  EXPECT_EQ(box->keep, 1);
  // Six calls add four functions, and only two of them become buttons.
  for (int i = 0; i < 6; ++i) process->AddFunction("MBOK", i, recorder.okCallback(), 0);
  EXPECT_EQ(process->GetFunctionCount(), 4);
  EXPECT_EQ(box->GetButtonCount(), 2);
  // Indexes 2 and -1 are outside the two buttons and stop the program, which EXPECT_FATAL catches.
  EXPECT_FATAL((void)box->GetButton(2));
  EXPECT_FATAL((void)box->GetButton(-1));

  PlatformLib::PPtr<cGUIMsgBoxProcess> countdown = new cGUIMsgBoxProcess("GO_ONLINE", 2, 1, 0, nullptr);
  // This overload gives the button a countdown key and seconds, which makes it style 2.
  countdown->AddFunction("MBOK", 0, "WAIT_SECONDS", 3.0f, recorder.okCallback());
  ASSERT_EQ(countdown->GetBox()->GetButtonCount(), 1);
  EXPECT_EQ(countdown->GetBox()->GetButton(0).style, 2);
  EXPECT_EQ(countdown->GetBox()->GetButton(0).countdownKey, Jy::PureString("WAIT_SECONDS"));
  EXPECT_FLOAT_EQ(countdown->GetBox()->GetButton(0).countdownSeconds, 3.0f);
  // Both are cancelled rather than answered, so TearDown only has to settle them.
  countdown->Cancel();
  process->Cancel();
}

TEST_F(GUIMsgBoxProcessTest, ABoxAlreadyOpenIsNotShownTwice) {
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box = new cGUIDefaultMsgBoxInstance;
  PlatformLib::PPtr<cGUIMsgBoxProcess> first = new cGUIMsgBoxProcess("GO_ONLINE", 2, 1, 0, box.Get());
  ASSERT_TRUE(openBox(first.Get()));
  // Both processes share the one box. It is already open, so the second neither queues nor shows
  // it again, and the single answer finishes both.
  PlatformLib::PPtr<cGUIMsgBoxProcess> second = new cGUIMsgBoxProcess("GO_ONLINE", 2, 1, 0, box.Get());
  second->AddFunction("MBOK", 0, recorder.okCallback(), 0);
  for (int i = 0; i < 10; ++i) PlatformLib::gProcessManager.Update();
  EXPECT_EQ(cGUIMsgBoxHandler::Get()->GetChannel(1)->GetQueueCount(), 0);
  EXPECT_EQ(presenter.layer->shownBoxes.size(), 1u);
  answer(0);
  settle();
  EXPECT_EQ(presenter.layer->shownBoxes.size(), 1u);
  EXPECT_EQ(first->GetState(), PlatformLib::eProcessState::Finished);
  EXPECT_EQ(second->GetState(), PlatformLib::eProcessState::Finished);
}

}  // namespace
