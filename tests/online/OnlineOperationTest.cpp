/*
 * Tests the online-operation base. It checks how sLQVErrorObject turns recorded errors into
 * player-facing text from a stubbed string table, and how its fixed-size list drops old entries.
 * It also checks how an operation driven by the global process manager shows wait and error boxes,
 * retries, cancels, stays silent and takes over other processes' outcomes. TestOperation fails its
 * first step a chosen number of times. Each path is reached by stepping frames on a virtual clock
 * and answering FakePresenter boxes.
 */
#include "online/OnlineOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/online/FakeUserPrompt.h"

namespace {

using PlatformLib::eProcessState;
using PlatformLib::gProcessManager;
using PlatformLib::PPtr;
using Config = cQRTOnlineOperationBaseProcess::sConfig;

// Reinterprets the UCS-2 units as char16_t for comparison with u"" literals; length counts units,
// not bytes.
std::u16string U(const Jy::PureUcs2& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data), static_cast<std::size_t>(text.length));
}

Jy::Ucs2 Text(const char* ascii) {
  Jy::Ucs2 text;
  text.set(ascii, static_cast<std::int32_t>(std::char_traits<char>::length(ascii)));
  return text;
}

// The texts the error messages are made of.
class OnlineOperationTest : public testing::Test {
 protected:
  // The installed table is saved, then replaced by one holding only the four keys used here. sort
  // runs after every add and before the table is installed.
  void SetUp() override {
    saved_ = StringTable::sInstance;
    table_.addData("UNEXPECTED_ERROR", Text("Unexpected"));
    table_.addData("NEED_INTERNET", Text("No internet"));
    table_.addData("QRT_SIGNIN_ERROR", Text("Sign-in failed"));
    table_.addData("PLEASEWAIT", Text("Wait"));
    table_.sort();
    StringTable::sInstance = &table_;
  }
  void TearDown() override {
    StringTable::sInstance = saved_;
    // Up to 20 updates let processes left by a test wind down; the bound stops a stuck process
    // from hanging teardown.
    for (int i = 0; i < 20 && gProcessManager.GetActiveCount() + gProcessManager.GetPendingCount() > 0; ++i)
      gProcessManager.Update();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Each frame moves the virtual clock 16 ms, then runs one process-manager update.
      clock_.advanceMilliseconds(16);
      gProcessManager.Update();
    }
  }

  Jy::ScopedVirtualClock clock_;

 private:
  StringTable table_;
  StringTable* saved_ = nullptr;
};

TEST_F(OnlineOperationTest, TextForOneError) {
  // Codes print as eight lowercase hex digits of the 32-bit value, so -21 shows as 0xffffffeb and
  // 208 as 0x000000d0. With specialOnly set, only the entries given sign-in or internet text
  // return a message. Source 2 code 67, source 0 code -3 and source 7 return an empty string,
  // while without specialOnly they fall back to the sign-in or unexpected text.
  struct Case {
    std::int16_t source;
    std::int32_t code;
    bool specialOnly;
    const char16_t* text;
  } cases[] = {
      {2, 2, false, u"Sign-in failed\n\n(0x00000002)"},
      {2, 2, true, u"Sign-in failed\n\n(0x00000002)"},
      {2, 13, true, u"Sign-in failed\n\n(0x0000000d)"},
      {2, 31, false, u"No internet"},
      {2, 31, true, u"No internet"},
      {2, 208, true, u"Sign-in failed\n\n(0x000000d0)"},
      {0, -21, true, u"Sign-in failed\n\n(0xffffffeb)"},
      {2, 67, false, u"Sign-in failed\n\n(0x00000043)"},
      {2, 67, true, u""},
      {0, -3, true, u""},
      {7, 5, false, u"Unexpected\n\n(0x00000005)"},
      {7, 5, true, u""},
      {0, -3, false, u"Unexpected\n\n(0xfffffffd)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << "/" << c.code << "/" << c.specialOnly);
    EXPECT_EQ(U(sLQVErrorObject::GetErrorMsgFor(c.source, c.code, c.specialOnly)), std::u16string(c.text));
  }
}

TEST_F(OnlineOperationTest, TextForAWholeList) {
  sLQVErrorObject list;
  // An empty list still reads Unexpected, with no code. A listed error prints its source before
  // the code, unlike the per-error text.
  EXPECT_EQ(U(list.GetErrorMsg()), u"Unexpected");
  list.AddError(2, 67, Jy::PureUcs2(), false);
  EXPECT_EQ(U(list.GetErrorMsg()), u"Unexpected\n\n(2 - 0x00000043)") << "the server table is not used here";

  sLQVErrorObject cancelled;
  // The stored diagnostic message is not shown; only the source and code appear.
  cancelled.AddError(0, -3, Text("Error [0;-3] in function f in x.cpp at line 1"), false);
  EXPECT_EQ(U(cancelled.GetErrorMsg()), u"Unexpected\n\n(0 - 0xfffffffd)");

  sLQVErrorObject signin;
  signin.AddError(2, 67, Jy::PureUcs2(), false);
  // With 0/-21 in the list the sign-in text is chosen, printed without a source as in the
  // per-error table.
  signin.AddError(0, -21, Jy::PureUcs2(), false);
  EXPECT_EQ(U(signin.GetErrorMsg()), u"Sign-in failed\n\n(0xffffffeb)");

  sLQVErrorObject preferred;
  preferred.AddError(2, 5, Text("Server says no"), true);
  preferred.AddError(1, 9, Text("hidden"), true);
  // Of two preferred messages, the one added last is the one shown.
  EXPECT_EQ(U(preferred.GetErrorMsg()), u"hidden") << "a preferred message wins outright";
  // Clear(true) leaves count at 2, yet neither lookup finds the source 2 entry any more; only
  // Clear(false) brings count to 0.
  preferred.Clear(true);
  EXPECT_EQ(preferred.FindLastErrorFrom(2), -1);
  EXPECT_FALSE(preferred.FindError(2, 5));
  EXPECT_EQ(preferred.count, 2);
  preferred.Clear(false);
  EXPECT_EQ(preferred.count, 0);
}

TEST_F(OnlineOperationTest, TheListKeepsTheNewest32) {
  sLQVErrorObject list;
  // 33 adds into 32 slots: the oldest (code 1) is dropped and the rest shift down, so index 0
  // holds code 2 and index 31 holds code 33.
  for (std::int32_t i = 1; i <= 33; ++i) list.AddError(2, i, Jy::PureUcs2(), false);
  EXPECT_EQ(list.count, 32);
  EXPECT_EQ(list.errors[0].code, 2) << "the first went";
  EXPECT_EQ(list.errors[31].code, 33);
  EXPECT_EQ(list.FindLastErrorFrom(2), 31);
  EXPECT_TRUE(list.FindError(2, 33));
  EXPECT_FALSE(list.FindError(2, 1));
}

class TestSubStep : public cQRTOnlineOperationSubProcess {
 public:
  TestSubStep() : cQRTOnlineOperationSubProcess(5, "TestSubStep") {}
};

// An operation whose attempt fails a given number of times.
class TestOperation : public cQRTOnlineOperationBaseProcess {
 public:
  TestOperation(const Config& config, int failures)
      : cQRTOnlineOperationBaseProcess("TestOperation", config), failuresLeft(failures) {}
  using cQRTOnlineOperationBaseProcess::AddDiagnosticError;

  int failuresLeft;
  // Keeps the operation working without an outcome.
  bool hold = false;
  int attempts = 0;
  bool ended = false;
  std::int32_t step = 0;

 protected:
  // Runs once per frame. A pending error goes to ProcessErrorState, whose true return ends the
  // work. Otherwise step 0 counts an attempt. While failures remain, it records a source 2 code 13
  // error and keeps working, so the next frame handles that error. A success moves to step 1 and
  // finishes.
  bool OnWork(double) override {
    if (hold) return false;
    if (HasError()) {
      ended = ProcessErrorState(0, step);
      return ended;
    }
    if (step == 0) {
      ++attempts;
      // Post-decrement: with failures set to 1, the first attempt fails and the second succeeds.
      if (failuresLeft-- > 0) {
        AddError(2, 13, true, Jy::PureUcs2(), false);
        return false;
      }
      step = 1;
    }
    return true;
  }
};

TEST_F(OnlineOperationTest, RetryRunsTheStepAgainAndCancelEndsCancelled) {
  for (const bool retry : {true, false}) {
    SCOPED_TRACE(retry);
    FakePresenter presenter;
    PPtr<TestOperation> operation(new TestOperation(Config(), 1));
    operation->Start();
    Frames(3);
    // The wait box comes first, then the error box with Retry and Cancel; code 13 prints as
    // 0x0000000d.
    ASSERT_GE(presenter.shown.size(), 2u);
    FakePrompt& wait = *presenter.shown[0];
    EXPECT_EQ(wait.kind, FakePrompt::kWait);
    EXPECT_EQ(wait.textKey, "PLEASEWAIT");
    EXPECT_EQ(wait.cancelKey, "MBCANCEL");
    FakePrompt& error = *presenter.shown[1];
    ASSERT_EQ(error.kind, FakePrompt::kChoice);
    EXPECT_EQ(error.buttonKey, "MBRETRY");
    EXPECT_EQ(error.secondKey, "MBCANCEL");
    EXPECT_EQ(error.text, u"Unexpected\n\n(2 - 0x0000000d)");
    Frames(5);
    EXPECT_EQ(operation->attempts, 1) << "waits for the player";
    EXPECT_EQ(operation->GetState(), eProcessState::Work);

    // Answer 0 picks the first button (retry) and 1 picks the second (cancel).
    error.answer = retry ? 0 : 1;
    Frames(5);
    EXPECT_EQ(operation->GetState(), eProcessState::Finished);
    EXPECT_TRUE(wait.IsClosed()) << "the wait box goes with the operation";
    EXPECT_EQ(presenter.shown.size(), 2u) << "no further box";
    // Retry runs step 0 again and the success clears every recorded error. Cancel ends without a
    // second attempt and keeps the error.
    if (retry) {
      EXPECT_EQ(operation->attempts, 2);
      EXPECT_FALSE(operation->HasError());
      EXPECT_EQ(operation->GetErrors().count, 0);
    } else {
      EXPECT_EQ(operation->attempts, 1);
      EXPECT_TRUE(operation->IsOperationCancelled());
      EXPECT_TRUE(operation->HasError());
    }
  }
}

TEST_F(OnlineOperationTest, TheWaitBoxCancelEndsWithoutRetry) {
  FakePresenter presenter;
  // With CancelableWaitMsgBox off, the wait box has no cancel key. A run without failures closes
  // that box and shows nothing else.
  Config noCancel;
  noCancel.CancelableWaitMsgBox = false;
  PPtr<TestOperation> plain(new TestOperation(noCancel, 0));
  plain->Start();
  Frames(3);
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0]->cancelKey, "") << "no cancel button when not asked";
  EXPECT_TRUE(presenter.shown[0]->IsClosed());

  PPtr<TestOperation> operation(new TestOperation(Config(), 0));
  // hold keeps OnWork returning false, so the wait box's cancel is pressed while the operation is
  // still in Work.
  operation->hold = true;
  operation->Start();
  Frames(3);
  ASSERT_EQ(presenter.shown.size(), 2u);
  EXPECT_EQ(operation->GetState(), eProcessState::Work);
  // The press acts before any further frame: it records kOperationCancelled under source 0 and
  // turns retry off at once.
  presenter.shown[1]->PressCancel();
  EXPECT_TRUE(operation->HasError());
  EXPECT_EQ(operation->GetErrorCode(), kOperationCancelled);
  EXPECT_FALSE(operation->IsRetryAllowed());
  EXPECT_TRUE(operation->IsOperationCancelled());
  EXPECT_TRUE(operation->GetErrors().FindError(0, kOperationCancelled));
  Frames(5);
  EXPECT_EQ(operation->GetState(), eProcessState::Finished);
  for (const auto& box : presenter.shown) EXPECT_NE(box->kind, FakePrompt::kChoice) << "no error box";
}

TEST_F(OnlineOperationTest, SilentShowsNothingUntilAnErrorBoxIsAsked) {
  struct Case {
    bool canBeDisabled;
    bool silentAfter;
  } cases[] = {{true, false}, {false, true}};
  // 1000 failures keep every attempt failing. In silent mode the failure ends the operation with
  // no box. PopErrorMsgBox(true) then forces the error box. Silent mode is lifted only when
  // SilentCanBeDisabled is set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.canBeDisabled);
    FakePresenter presenter;
    Config config;
    config.Silent = true;
    config.SilentCanBeDisabled = c.canBeDisabled;
    PPtr<TestOperation> operation(new TestOperation(config, 1000));
    operation->Start();
    Frames(5);
    EXPECT_TRUE(presenter.shown.empty()) << "silent: no wait box, and a failure asks for no box";
    EXPECT_EQ(operation->GetState(), eProcessState::Finished);
    operation->PopErrorMsgBox(true);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0]->kind, FakePrompt::kChoice);
    EXPECT_EQ(operation->IsSilent(), c.silentAfter);
    EXPECT_EQ(operation->DisableSilentMode(), !c.silentAfter);
  }
}

TEST_F(OnlineOperationTest, AFailureWithoutRetryEndsWithAnOkBox) {
  FakePresenter presenter;
  Config config;
  // NoRetry replaces the Retry/Cancel pair with a lone OK; answering it ends the operation without
  // running the step again.
  config.NoRetry = true;
  PPtr<TestOperation> operation(new TestOperation(config, 1));
  operation->Start();
  Frames(3);
  ASSERT_EQ(presenter.shown.size(), 2u);
  EXPECT_EQ(presenter.shown[1]->buttonKey, "MBOK");
  EXPECT_EQ(presenter.shown[1]->secondKey, "");
  presenter.shown[1]->answer = 0;
  Frames(3);
  EXPECT_EQ(operation->GetState(), eProcessState::Finished);
  EXPECT_EQ(operation->attempts, 1) << "OK is no retry";
  EXPECT_EQ(presenter.shown.size(), 2u) << "the stop shows no second box";
}

TEST_F(OnlineOperationTest, TakingOverOutcomes) {
  // A sub-step with 31 entries: 32 afterwards, the last the summary.
  PPtr<TestSubStep> sub(new TestSubStep);
  for (std::int32_t i = 0; i < 31; ++i) sub->GetErrors().AddError(2, 100 + i, Jy::PureUcs2(), false);
  // The sub-step fails with retry off. The takeover returns false, copies its message as
  // preferredMessage and copies its retry flag.
  sub->SetError(130);
  sub->SetRetryAllowed(false);
  // The sub-step's text is read before the takeover so the copied preferred message can be
  // compared with it.
  const std::u16string subText = U(sub->GetErrorMsg());
  PPtr<TestOperation> operation(new TestOperation(Config(), 0));
  operation->AddError(2, 1, true, Jy::PureUcs2(), false);
  EXPECT_FALSE(operation->TakeoverSubProcessState(sub.Get()));
  const sLQVErrorObject& errors = operation->GetErrors();
  ASSERT_EQ(errors.count, 32);
  EXPECT_EQ(errors.errors[0].code, 100) << "the operation's own entry made room";
  EXPECT_EQ(errors.errors[31].source, 0);
  EXPECT_EQ(errors.errors[31].code, kOperationTakenOverErrors);
  EXPECT_EQ(U(errors.preferredMessage), subText);
  EXPECT_EQ(U(operation->GetErrorMsg()), subText);
  EXPECT_FALSE(operation->IsRetryAllowed());

  PPtr<TestOperation> missing(new TestOperation(Config(), 0));
  // A null process is recorded as kOperationMissingProcess under source 0 and the takeover returns
  // false.
  EXPECT_FALSE(missing->TakeoverSubProcessState(nullptr));
  EXPECT_EQ(missing->GetErrorCode(), kOperationMissingProcess);
  EXPECT_TRUE(missing->GetErrors().FindError(0, kOperationMissingProcess));

  // A plain process: its error under the given source, or a cancel.
  struct Plain : PlatformLib::Process {
    Plain() : Process("Plain", false) {}
  };
  PPtr<Plain> failed(new Plain);
  failed->SetError(42);
  PPtr<TestOperation> simple(new TestOperation(Config(), 0));
  // The plain process's code 42 is stored under the given source 7 and prints as (7 - 0x0000002a).
  // A process without an error returns true and records nothing.
  EXPECT_FALSE(simple->TakeoverSimpleProcessState(failed.Get(), 7));
  EXPECT_EQ(simple->GetErrorCode(), 42);
  EXPECT_TRUE(simple->GetErrors().FindError(7, 42));
  EXPECT_EQ(U(simple->GetErrorMsg()), u"Unexpected\n\n(7 - 0x0000002a)");
  PPtr<Plain> fine(new Plain);
  PPtr<TestOperation> clean(new TestOperation(Config(), 0));
  EXPECT_TRUE(clean->TakeoverSimpleProcessState(fine.Get(), 7));
  EXPECT_EQ(clean->GetErrors().count, 0);

  // Another operation: its errors, retry, cancel and box state come over.
  PPtr<TestOperation> other(new TestOperation(Config(), 0));
  // Added with retry off, so the parent's retry flag also turns off after the takeover.
  other->AddError(2, 31, false, Jy::PureUcs2(), false);
  PPtr<TestOperation> parent(new TestOperation(Config(), 0));
  EXPECT_FALSE(parent->TakeoverProcessState(other.Get()));
  EXPECT_TRUE(parent->GetErrors().FindError(2, 31));
  EXPECT_FALSE(parent->IsRetryAllowed());
  EXPECT_FALSE(parent->HasError()) << "the process error itself stays";
}

TEST_F(OnlineOperationTest, ClearingAndTokens) {
  PPtr<TestOperation> operation(new TestOperation(Config(), 0));
  operation->AddError(2, 5, false, Text("x"), true);
  // The diagnostic entry gets a generated message naming the function, file and line of the call.
  // The test checks only its prefix and file name.
  operation->AddDiagnosticError(0, -3);
  const std::u16string diagnostic = U(operation->GetErrors().errors[1].message);
  EXPECT_EQ(diagnostic.rfind(u"Error [0;-3] in function ", 0), 0u);
  EXPECT_NE(diagnostic.find(u"OnlineOperationTest.cpp at line "), std::u16string::npos);
  // ClearError resets the process error, the list, the preferred message and the retry flag
  // together.
  operation->ClearError();
  EXPECT_FALSE(operation->HasError());
  EXPECT_EQ(operation->GetErrors().count, 0);
  EXPECT_EQ(operation->GetErrors().preferredMessage.length, 0);
  EXPECT_TRUE(operation->IsRetryAllowed());
  EXPECT_NE(cQRTOnlineOperationBaseProcess::GetNextTransactionToken(),
            cQRTOnlineOperationBaseProcess::GetNextTransactionToken());
}

}  // namespace
