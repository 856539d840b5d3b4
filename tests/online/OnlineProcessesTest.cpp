/*
 * Covers three online processes run by the global process manager on a virtual clock: the Game
 * Center notice, the third-party sign-in and the internet check. FakePresenter stands in for the
 * prompt UI. The notice and sign-in tests follow which boxes appear, what closes them and when the
 * result delegate fires. The internet-check tests swap in probes that the test answers by hand.
 * They trace the probe, answer and pause cycle, the platform network-type reading and the lifetime
 * of the shared instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jy/core/EngineClock.h"
#include "online/GameCenterNotConnectedProcess.h"
#include "online/InternetCheckProcess.h"
#include "online/ThirdpartySignInProcess.h"
#include "online/UserPrompt.h"
#include "platformlib/process/Online.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/online/FakeUserPrompt.h"

namespace {

using PlatformLib::eProcessState;
using PlatformLib::gProcessManager;
using PlatformLib::PPtr;

// Runs the process manager for n frames of 1/60 s.
void Frames(Jy::ScopedVirtualClock& clock, int n) {
  for (int i = 0; i < n; ++i) {
    clock.advanceMilliseconds(16);
    gProcessManager.Update();
  }
}

// Collects each result the sign-in delegate delivers, so a test can check it fired once with
// false, or not at all.
class OutcomeRecorder {
 public:
  void OnResult(bool ok) { results.push_back(ok); }
  std::vector<bool> results;
};

TEST(GameCenterNotice, ShowsTheSignInBoxAndEndsOnlyWhenThePlayerAccepts) {
  Jy::ScopedVirtualClock clock;
  FakePresenter presenter;
  PPtr<ciOSGameCenterNotConnectedProcess> notice(new ciOSGameCenterNotConnectedProcess);
  // The notice runs from construction. With a presenter it shows one box and stays in Work, here
  // for 30 frames, until that box is pressed.
  EXPECT_TRUE(notice->IsRunning());
  Frames(clock, 3);
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0]->textKey, "SIGNIN_GAMECENTER");
  EXPECT_EQ(presenter.shown[0]->buttonKey, "GAMECENTER_NOT_CONNECTED_ACCEPT");
  Frames(clock, 30);
  EXPECT_TRUE(notice->IsRunning());
  EXPECT_EQ(notice->GetState(), eProcessState::Work);

  presenter.shown[0]->pressed = true;
  Frames(clock, 3);
  EXPECT_FALSE(notice->IsRunning());
  EXPECT_EQ(notice->GetState(), eProcessState::Finished);
  EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST(GameCenterNotice, WithoutAnyoneToShowItItEndsAtOnce) {
  Jy::ScopedVirtualClock clock;
  PPtr<ciOSGameCenterNotConnectedProcess> notice(new ciOSGameCenterNotConnectedProcess);
  // No FakePresenter is alive, so no box can be shown and the notice finishes within three frames.
  Frames(clock, 3);
  EXPECT_EQ(notice->GetState(), eProcessState::Finished);
}

TEST(GameCenterNotice, CancellingItTakesItsBoxAway) {
  Jy::ScopedVirtualClock clock;
  FakePresenter presenter;
  PPtr<ciOSGameCenterNotConnectedProcess> notice(new ciOSGameCenterNotConnectedProcess);
  Frames(clock, 2);
  ASSERT_EQ(presenter.shown.size(), 1u);
  // Cancel closes the box from the process side (closedByOwner) rather than through a player
  // answer.
  notice->Cancel();
  Frames(clock, 3);
  EXPECT_EQ(notice->GetState(), eProcessState::Finished);
  EXPECT_TRUE(presenter.shown[0]->closedByOwner);
}

TEST(ThirdpartySignIn, WithThePromptItAsksToSignInThenReportsFailure) {
  Jy::ScopedVirtualClock clock;
  FakePresenter presenter;
  OutcomeRecorder outcome;
  // Create takes the delegate, then noWaitBox, then whether to show the prompt; here the prompt is
  // on.
  PPtr<cThirdpartySignInProcess> signIn = cThirdpartySignInProcess::Create(
      Jy::Delegate<void(bool)>::create<OutcomeRecorder, &OutcomeRecorder::OnResult>(outcome), false, true);
  EXPECT_EQ(signIn->GetName(), Jy::PureString("cThirdpartySignInProcess"));
  Frames(clock, 5);
  // The prompt alone: no wait box behind it.
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0]->textKey, "SIGNIN_GAMECENTER");
  EXPECT_EQ(presenter.shown[0]->buttonKey, "MBOK");
  EXPECT_TRUE(outcome.results.empty());

  // Pressing OK ends the process as kErrorNotSignedIn and fires the delegate once, with false.
  presenter.shown[0]->pressed = true;
  Frames(clock, 3);
  EXPECT_EQ(signIn->GetState(), eProcessState::Finished);
  EXPECT_EQ(signIn->GetErrorCode(), cThirdpartySignInProcess::kErrorNotSignedIn);
  EXPECT_EQ(outcome.results, std::vector<bool>{false});
}

TEST(ThirdpartySignIn, WithoutThePromptItShowsTheWaitBoxAndFailsInItsFirstWorkStep) {
  const struct {
    bool noWaitBox;
    std::size_t boxes;
  } cases[] = {{false, 1}, {true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noWaitBox);
    Jy::ScopedVirtualClock clock;
    FakePresenter presenter;
    OutcomeRecorder outcome;
    PPtr<cThirdpartySignInProcess> signIn = cThirdpartySignInProcess::Create(
        Jy::Delegate<void(bool)>::create<OutcomeRecorder, &OutcomeRecorder::OnResult>(outcome), c.noWaitBox,
        false);
    // Without the prompt the process starts at step 1, and its first work step fails with code -1.
    // The wait box appears only when noWaitBox is false.
    EXPECT_EQ(signIn->GetStep(), 1);
    Frames(clock, 3);
    ASSERT_EQ(presenter.shown.size(), c.boxes);
    if (c.boxes > 0) {
      // A wait box with its own cancel button, not a notice.
      EXPECT_EQ(presenter.shown[0]->kind, FakePrompt::kWait);
      EXPECT_EQ(presenter.shown[0]->textKey, "PLEASEWAIT");
      EXPECT_EQ(presenter.shown[0]->cancelKey, "MBCANCEL");
      // Taken away when the process ended, its button doing nothing more.
      EXPECT_TRUE(presenter.shown[0]->closedByOwner);
      EXPECT_TRUE(presenter.shown[0]->invalidated);
    }
    EXPECT_EQ(signIn->GetState(), eProcessState::Finished);
    EXPECT_EQ(signIn->GetErrorCode(), -1);
    EXPECT_EQ(outcome.results, std::vector<bool>{false});
  }
}

TEST(ThirdpartySignIn, PressingCancelOnTheWaitBoxCancelsWithoutCallingBack) {
  Jy::ScopedVirtualClock clock;
  FakePresenter presenter;
  // cancelAtOnce makes the presenter press the wait box's cancel as soon as the box is shown, so
  // the process ends cancelled and the delegate never fires.
  presenter.cancelAtOnce = true;
  OutcomeRecorder outcome;
  PPtr<cThirdpartySignInProcess> signIn = cThirdpartySignInProcess::Create(
      Jy::Delegate<void(bool)>::create<OutcomeRecorder, &OutcomeRecorder::OnResult>(outcome), false, false);
  Frames(clock, 3);
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0]->kind, FakePrompt::kWait);
  EXPECT_EQ(presenter.shown[0]->cancelKey, "MBCANCEL");
  EXPECT_EQ(signIn->GetState(), eProcessState::Finished);
  EXPECT_TRUE(signIn->IsCanceled());
  EXPECT_TRUE(outcome.results.empty());
}

TEST(ThirdpartySignIn, CancellingBeforeItRunsCallsNothingBack) {
  Jy::ScopedVirtualClock clock;
  OutcomeRecorder outcome;
  PPtr<cThirdpartySignInProcess> signIn = cThirdpartySignInProcess::Create(
      Jy::Delegate<void(bool)>::create<OutcomeRecorder, &OutcomeRecorder::OnResult>(outcome), false, true);
  // Cancelling before any update finishes the process within three frames without a delegate call.
  signIn->Cancel();
  Frames(clock, 3);
  EXPECT_EQ(signIn->GetState(), eProcessState::Finished);
  EXPECT_TRUE(outcome.results.empty());
}

TEST(ThirdpartySignIn, AnEmptyCallbackIsAllowed) {
  Jy::ScopedVirtualClock clock;
  PPtr<cThirdpartySignInProcess> signIn =
      cThirdpartySignInProcess::Create(Jy::Delegate<void(bool)>(), true, true);
  Frames(clock, 4);
  EXPECT_EQ(signIn->GetState(), eProcessState::Finished);
  EXPECT_EQ(signIn->GetErrorCode(), -1);
}

// A probe whose answer the test gives.
class ManualProbe : public cInternetProbe {
 public:
  // Begin counts starts. Poll reports nothing until answered is set, then hands back answer. Abort
  // only records that it was called.
  void Begin() override { ++begun; }
  bool Poll(bool& reachable) override {
    if (!answered) return false;
    reachable = answer;
    return true;
  }
  void Abort() override { aborted = true; }
  int begun = 0;
  bool answered = false;
  bool answer = false;
  bool aborted = false;
};

class ManualProbeFactory : public cInternetProbeFactory {
 public:
  // Each new probe is kept in last so a test can answer it; the returned pointer refers to that
  // same object.
  PPtr<cInternetProbe> CreateProbe() override {
    last = PPtr<ManualProbe>(new ManualProbe);
    ++made;
    return PPtr<cInternetProbe>(last.Get());
  }
  PPtr<ManualProbe> last;
  int made = 0;
};

class InternetCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    // The factory is set before any frame, so the first probe comes from it.
    check = new cLOMInternetCheckProcess;
    check->SetProbeFactory(&factory);
  }
  void TearDown() override {
    // Cancel plus three frames lets the manager finish the process before the fixture's factory is
    // destroyed.
    check->Cancel();
    Frames(clock, 3);
  }
  Jy::ScopedVirtualClock clock;
  ManualProbeFactory factory;
  PPtr<cLOMInternetCheckProcess> check;
};

TEST_F(InternetCheckTest, FlagIsFalseUntilTheFirstProbeCompletes) {
  Frames(clock, 3);
  ASSERT_EQ(factory.made, 1);
  // Step 1 while a probe is out. After the answer the step moves to 2 and the probe count to 1.
  EXPECT_EQ(check->GetStep(), 1);
  Frames(clock, 100);
  // A probe still waiting keeps the flag and makes no second probe.
  EXPECT_FALSE(check->IsInternetAvailable());
  EXPECT_EQ(factory.made, 1);
  factory.last->answered = true;
  factory.last->answer = true;
  Frames(clock, 1);
  EXPECT_TRUE(check->IsInternetAvailable());
  EXPECT_EQ(check->GetProbeCount(), 1);
  EXPECT_EQ(check->GetStep(), 2);
}

TEST_F(InternetCheckTest, ProbesFollowEachOtherAfterFiveSecondPauses) {
  Frames(clock, 2);
  factory.last->answered = true;
  factory.last->answer = true;
  Frames(clock, 1);
  ASSERT_TRUE(check->IsInternetAvailable());
  // 16 ms frames: 312 frames are 4.992 s, not yet the pause.
  Frames(clock, 311);
  EXPECT_EQ(factory.made, 1);
  // Three more frames cross the pause, and a second probe is made.
  Frames(clock, 3);
  ASSERT_EQ(factory.made, 2);
  // The network went away: the next answer turns the flag off.
  factory.last->answered = true;
  factory.last->answer = false;
  Frames(clock, 1);
  EXPECT_FALSE(check->IsInternetAvailable());
  EXPECT_EQ(check->GetProbeCount(), 2);
}

TEST_F(InternetCheckTest, ReplacingTheProbeAbandonsTheRunningOne) {
  Frames(clock, 2);
  PPtr<ManualProbe> first = factory.last;
  ManualProbeFactory other;
  // Swapping the factory aborts the probe in flight, and the next frame begins a fresh probe from
  // the new factory. The fixture's factory is restored before teardown.
  check->SetProbeFactory(&other);
  EXPECT_TRUE(first->aborted);
  Frames(clock, 1);
  EXPECT_EQ(other.made, 1);
  check->SetProbeFactory(&factory);
}

class FixedNetworkType : public PlatformLib::NetworkTypeSource {
 public:
  PlatformLib::NetworkType GetNetworkType() override { return type; }
  PlatformLib::NetworkType type = PlatformLib::NetworkType::None;
};

TEST(InternetCheck, DefaultProbeReadsThePlatformNetworkType) {
  Jy::ScopedVirtualClock clock;
  FixedNetworkType source;
  // The global network-type source is swapped for one whose answer each case sets, and is restored
  // at the end.
  PlatformLib::NetworkTypeSource* previous = PlatformLib::Online::GetNetworkTypeSource();
  PlatformLib::Online::SetNetworkTypeSource(&source);
  PPtr<cLOMInternetCheckProcess> check(new cLOMInternetCheckProcess);
  // WiFi, Wired and Mobile4G read as online; None and NotRead read as offline. The cases run in
  // turn on one check, so each case also shows the flag following a change from the case before.
  const struct {
    PlatformLib::NetworkType type;
    bool online;
  } cases[] = {
      {PlatformLib::NetworkType::WiFi, true},     {PlatformLib::NetworkType::None, false},
      {PlatformLib::NetworkType::Wired, true},    {PlatformLib::NetworkType::NotRead, false},
      {PlatformLib::NetworkType::Mobile4G, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    source.type = c.type;
    // One whole round: probe, answer, 5 s pause.
    Frames(clock, 5 * 60 + 10);
    EXPECT_EQ(check->IsInternetAvailable(), c.online);
  }
  check->Cancel();
  Frames(clock, 3);
  PlatformLib::Online::SetNetworkTypeSource(previous);
}

TEST(InternetCheck, TheSingletonLivesUntilCancelledAndIsThenMadeAnew) {
  Jy::ScopedVirtualClock clock;
  // Get makes the instance on the first call and returns the same one afterwards. Once it is
  // cancelled and the manager has run, Get builds a new instance that no update has reached, so
  // its state is None.
  cLOMInternetCheckProcess* first = cLOMInternetCheckProcess::Get();
  EXPECT_EQ(first, cLOMInternetCheckProcess::Get());
  EXPECT_EQ(first->GetName(), Jy::PureString("cLOMInternetCheckProcess"));
  Frames(clock, 5);
  EXPECT_EQ(first->GetState(), eProcessState::Work);
  first->Cancel();
  Frames(clock, 3);
  cLOMInternetCheckProcess* second = cLOMInternetCheckProcess::Get();
  EXPECT_EQ(second->GetState(), eProcessState::None);
  second->Cancel();
  Frames(clock, 3);
}

}  // namespace
