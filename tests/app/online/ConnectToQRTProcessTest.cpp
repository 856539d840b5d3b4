/*
 * Drives the connect-to-QRT operation through its steps against a game-server connection that the
 * tests move by hand. The fixture swaps in a string table whose texts name their keys. It sets a
 * profile whose policy is accepted at version 1, the version the VOD handler also holds. It
 * records the operation's callback and the policy events in one ordered log. Tests advance
 * virtual-clock frames, end connection attempts with endAttempt, and answer boxes through the fake
 * prompts or the message-box presenter. TearDown cancels an unfinished operation, brings the
 * connection back to idle and restores the shared globals.
 */
#include "app/online/ConnectToQRTProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/online/Net.h"
#include "app/online/QRTUserProcess.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "jy/core/EngineClock.h"
#include "menu/SpecialMsgBox.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "telemetry/SessionEvents.h"
#include "tests/app/online/AccountTestSupport.h"
#include "tests/app/online/InternetSupport.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/online/FakeUserPrompt.h"
#include "tests/support/FakePlatformServices.h"

namespace {

using PlatformLib::eGameServerConnectionState;

// Keys whose texts the boxes are compared against; MBRETRY, MBCANCEL and GUI_CANCEL are compared
// as keys, so they are not needed here.
constexpr const char* kKeys[] = {"LOC_PRIVACY_POLICY_RECONFIRM_DESC", "LOC_GDPR_REACTIVATE_REVOKED_PP",
                                 "LOC_GDPR_ERASURE_AREYOUSURE_DESC", "QRT_SIGNIN_ERROR", "GO_ONLINE"};

// What happened, in order: the operation's callback and the consent events.
struct Log {
  std::vector<std::string> entries;
  // Set by start and cleared in TearDown, so refused can inspect the operation while the test is
  // running.
  cLOMConnectToQRTProcess* operation = nullptr;
  void done(bool ok) { entries.push_back(ok ? "done:true" : "done:false"); }
  void accepted(cObjectPtr) { entries.push_back("accepted"); }
  // Tells whether the delete-confirm box already existed when the refusal event fired; the
  // outdated-policy test expects plain "refused", which pins the event before the question.
  void refused(cObjectPtr) {
    entries.push_back(operation != nullptr && operation->GetDeleteConfirmBox() != nullptr
                          ? "refused-after-box"
                          : "refused");
  }
};

class ConnectToQRTTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The connection the tests open goes to this local address, which is why runUntilStep may need
    // several frames for the socket's answer.
    services.settingsStore[PlatformLib::kGameServerAddressSetting] = "127.0.0.1:9";
    // Kept so TearDown can put back whatever table was installed before.
    saved = StringTable::sInstance;
    AccountTest::AddTexts(table, kKeys);
    StringTable::sInstance = &table;
    net.Init();
    internet.Set(true);
    // Baseline: policy accepted at version 1, equal to the VOD handler's version, user not
    // restricted; tests lower or clear these to bring up the legal terms.
    userProfile.gameServer.values.ppAccepted = true;
    userProfile.gameServer.values.ppVersion = 1;
    gVODHandler.SetPPVersion(1);
    gVELMORGameServer.SetRestrictedUser(false);
    // Both handlers append to the same log as the done callback, so tests can check the order of
    // the events and the result.
    acceptedHandler.Register(cPPAcceptedEvent::s_ClassRTI.mEvent,
                             Jy::Delegate<void(cObjectPtr)>::create<Log, &Log::accepted>(log));
    refusedHandler.Register(cPPRefusedEvent::s_ClassRTI.mEvent,
                            Jy::Delegate<void(cObjectPtr)>::create<Log, &Log::refused>(log));
  }
  void TearDown() override {
    // Only an unfinished operation is cancelled; a finished one has already reported through the
    // callback.
    if (!operation.IsNull() && operation->GetState() != PlatformLib::eProcessState::Finished)
      operation->Cancel();
    // Cleared before the operation pointer is released, so a late refusal event cannot read the
    // released operation.
    log.operation = nullptr;
    operation = nullptr;
    MsgBoxTest::ScopedPresenter::Settle();
    // The connection goes to Disconnected and is then dropped to idle, with boxes settled before
    // and after, so the next test starts with no box and an idle link.
    setConnection(eGameServerConnectionState::Disconnected);
    AccountTest::DropConnection();
    MsgBoxTest::ScopedPresenter::Settle();
    gVODHandler.SetPPVersion(1);
    userProfile.gameServer.values.ppAccepted = true;
    userProfile.gameServer.values.ppVersion = 1;
    gVELMORGameServer.SetRestrictedUser(false);
    StringTable::sInstance = saved;
  }

  static PlatformLib::GameServerConnection& connection() {
    return PlatformLib::GameServer::Get()->GetConnection();
  }
  // The game-server object is told before the connection changes, so both report the same state;
  // this fakes an already-met level without any socket.
  static void setConnection(eGameServerConnectionState state) {
    gVELMORGameServer.OnConnectionStateChanged(state);
    connection().SetState(state);
  }
  // The callback goes into the log; the operation is kept by the fixture's PPtr until TearDown.
  void start(std::int32_t level, bool noConsentPrompt) {
    cLOMConnectToQRTProcess::sConfig config;
    config.level = level;
    config.noConsentPrompt = noConsentPrompt;
    config.callback = Jy::Delegate<void(bool)>::create<Log, &Log::done>(log);
    operation = new cLOMConnectToQRTProcess(config);
    log.operation = operation.Get();
  }
  void frames(int n) { AppOnlineTest::Frames(clock, n); }
  bool finished() const { return operation->GetState() == PlatformLib::eProcessState::Finished; }
  // Frames until the operation stands at a step (the refused connection
  // answers through a real socket, so a few frames may pass).
  bool runUntilStep(std::int32_t step, int limit = 400) {
    for (int i = 0; i < limit && operation->GetStep() != step && !finished(); ++i) {
      frames(1);
      std::this_thread::yield();
    }
    EXPECT_EQ(operation->GetStep(), step) << "internal " << static_cast<int>(connection().GetInternalState())
                                          << " public " << static_cast<int>(connection().GetState());
    return operation->GetStep() == step;
  }
  // The attempt under way ends as the test says: the link is dropped, the
  // connection reports the error, the game-server object sees the state.
  void endAttempt(int error, eGameServerConnectionState seen) {
    connection().Disconnect(false);
    if (error != 0) connection().ErrorEvent.Trigger(error);
    gVELMORGameServer.OnConnectionStateChanged(seen);
  }
  // Searches newest first and skips prompts that are not choices, such as wait boxes; null when no
  // choice was shown.
  FakePrompt* lastChoice() {
    for (auto it = prompts.shown.rbegin(); it != prompts.shown.rend(); ++it)
      if ((*it)->kind == FakePrompt::kChoice) return it->Get();
    return nullptr;
  }
  // Two frames follow the answer so the operation can react before the test checks it; returns
  // whether a box was there to end.
  bool answerBox(std::uint8_t result) {
    const bool ended = MsgBoxTest::End(presenter.layer->current.Get(), result);
    frames(2);
    return ended;
  }

  AppTest::FakePlatformServices services;
  Jy::ScopedVirtualClock clock;
  AppOnlineTest::InternetSwitch internet{clock};
  MsgBoxTest::ScopedPresenter presenter;
  FakePresenter prompts;
  StringTable table;
  StringTable* saved = nullptr;
  Log log;
  PlatformLib::EventHandler<void(cObjectPtr)> acceptedHandler;
  PlatformLib::EventHandler<void(cObjectPtr)> refusedHandler;
  PlatformLib::PPtr<cLOMConnectToQRTProcess> operation;
};

TEST_F(ConnectToQRTTest, ALevelAlreadyMetEndsAtOnceWithoutABox) {
  struct Case {
    std::int32_t level;
    eGameServerConnectionState state;
  };
  // Each pair is a connection state that already meets the level asked for.
  const Case cases[] = {
      {cLOMConnectToQRTProcess::LevelConnected, eGameServerConnectionState::Connected},
      {cLOMConnectToQRTProcess::LevelConnected, eGameServerConnectionState::SignedIn},
      {cLOMConnectToQRTProcess::LevelSignedIn, eGameServerConnectionState::SignedIn},
      {cLOMConnectToQRTProcess::LevelSignedInIfPossible, eGameServerConnectionState::SignedIn},
  };
  // Log and prompts are cleared and the state put back to Disconnected around each case, so the
  // cases do not see one another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    log.entries.clear();
    prompts.shown.clear();
    setConnection(c.state);
    start(c.level, false);
    frames(3);
    EXPECT_TRUE(finished());
    EXPECT_EQ(log.entries, std::vector<std::string>{"done:true"});
    EXPECT_TRUE(prompts.shown.empty()) << "no wait box, no error box";
    EXPECT_EQ(presenter.layer->current.Get(), nullptr);
    setConnection(eGameServerConnectionState::Disconnected);
  }
}

TEST_F(ConnectToQRTTest, AFailedSignInOffersRetryAndRetryStartsOver) {
  start(cLOMConnectToQRTProcess::LevelSignedIn, false);
  // Step 7 is where the tests end the attempt by hand; 229 then allows only three frames to reach
  // the retry box at step 12.
  ASSERT_TRUE(runUntilStep(7));
  endAttempt(PlatformLib::GSErrorTimeout, eGameServerConnectionState::Disconnected);
  ASSERT_TRUE(runUntilStep(12, 3));
  frames(1);
  FakePrompt* box = lastChoice();

  ASSERT_NE(box, nullptr);
  // The prompt keeps its text as UCS-2 units, read here as a PureUcs2 and narrowed by Str.
  EXPECT_EQ(AccountTest::Str(Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(box->text.data()),
                                          static_cast<std::int32_t>(box->text.size()))),
            "text of QRT_SIGNIN_ERROR");
  EXPECT_EQ(box->buttonKey, "MBRETRY");
  EXPECT_EQ(box->secondKey, "MBCANCEL");
  EXPECT_TRUE(log.entries.empty());
  // Retry: the operation starts again at its first step.
  box->answer = 0;
  frames(2);
  EXPECT_NE(operation->GetStep(), 12);
  EXPECT_FALSE(operation->HasError());
  EXPECT_TRUE(operation->HasWaitMsgBox()) << "waiting again";
  EXPECT_TRUE(log.entries.empty());
  // Given up: the creator hears of the failure once.
  operation->Cancel();
  for (int i = 0; i < 10 && !finished(); ++i) frames(1);
  EXPECT_TRUE(finished());
  EXPECT_EQ(log.entries, std::vector<std::string>{"done:false"});
}

TEST_F(ConnectToQRTTest, ADisabledAccountWithoutConsentPromptFallsBackToAConnection) {
  start(cLOMConnectToQRTProcess::LevelSignedInIfPossible, true);
  ASSERT_TRUE(runUntilStep(7));
  // The server refuses the sign-in: the account is disabled.
  userProfile.gameServer.values.ppAccepted = false;
  endAttempt(PlatformLib::GSErrorDisabled, eGameServerConnectionState::Connected);
  frames(1);
  EXPECT_TRUE(operation->IsDisabled());
  // The level falls back to a plain connection, which still counts as success for the callback.
  EXPECT_EQ(operation->GetLevel(), cLOMConnectToQRTProcess::LevelConnected);
  EXPECT_TRUE(gVELMORGameServer.IsRestrictedUser());
  for (int i = 0; i < 10 && !finished(); ++i) frames(1);
  EXPECT_TRUE(finished());
  EXPECT_EQ(log.entries, std::vector<std::string>{"done:true"}) << "connected, not signed in";
  EXPECT_EQ(presenter.layer->current.Get(), nullptr) << "no legal terms";
}

TEST_F(ConnectToQRTTest, AnOutdatedPolicyIsAskedBeforeConnectingAndARefusalIsRaisedFirst) {
  // A profile version of 3 below the VOD version of 4 brings up the legal terms at step 5, before
  // any auth ID is sent.
  userProfile.gameServer.values.ppVersion = 3;
  gVODHandler.SetPPVersion(4);
  start(cLOMConnectToQRTProcess::LevelSignedIn, false);
  ASSERT_TRUE(runUntilStep(5));
  EXPECT_EQ(cJXiOSQRTUserProcess::m_AuthInfo.mAuthID.length, 0) << "nothing sent yet";
  cSpecialMsgBoxInstance* legal = operation->GetLegalTermsBox();
  ASSERT_NE(legal, nullptr);
  EXPECT_EQ(legal->priority, 1);
  EXPECT_EQ(AccountTest::Str(legal->text), "text of LOC_PRIVACY_POLICY_RECONFIRM_DESC");
  // Answer 1 refuses the terms; the next answer 1 cancels the delete question, and the answer 0
  // after that accepts, recording version 4.
  EXPECT_TRUE(answerBox(1));
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0], "refused") << "raised before the question";
  cGUIDefaultMsgBoxInstance* question = operation->GetDeleteConfirmBox();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->priority, 1);
  EXPECT_EQ(AccountTest::Str(question->text), "text of LOC_GDPR_ERASURE_AREYOUSURE_DESC");
  EXPECT_EQ(AccountTest::Str(question->GetButton(1).textKey), "GUI_CANCEL");
  // Cancel: the legal terms again; accepting goes on to the sign-in with
  // the account re-enabled.
  EXPECT_TRUE(answerBox(1));
  ASSERT_TRUE(runUntilStep(5));
  EXPECT_TRUE(answerBox(0));
  EXPECT_EQ(log.entries.back(), "accepted");
  EXPECT_TRUE(operation->IsForceEnabled());
  EXPECT_EQ(userProfile.getAcceptedPPVersion(), 4);
  // The connection parameters are checked whether the new attempt is still at step 7 or has
  // already reached the error step 12.
  ASSERT_TRUE(runUntilStep(7, 20) || operation->GetStep() == 12);
  const PlatformLib::GameServerConnectionParams& params = PlatformLib::GameServer::Get()->GetParams();
  EXPECT_TRUE(params.ForceEnabled);
  EXPECT_TRUE(params.ClientFlag);
  EXPECT_EQ(params.AuthType, PlatformLib::eGameServerAuthenticationType::DeviceID);
}

// Version -1 with nothing accepted: the operation connects first and asks only after the sign-in
// succeeds, using the revoked-policy text.
TEST_F(ConnectToQRTTest, APolicyNeverAcceptedIsAskedAfterTheSignIn) {
  userProfile.gameServer.values.ppAccepted = false;
  userProfile.gameServer.values.ppVersion = -1;
  start(cLOMConnectToQRTProcess::LevelSignedIn, false);
  ASSERT_TRUE(runUntilStep(7));
  EXPECT_TRUE(presenter.layer->current.IsNull()) << "connecting first";
  endAttempt(0, eGameServerConnectionState::SignedIn);
  ASSERT_TRUE(runUntilStep(5, 5));
  ASSERT_NE(operation->GetLegalTermsBox(), nullptr);
  EXPECT_EQ(AccountTest::Str(operation->GetLegalTermsBox()->text), "text of LOC_GDPR_REACTIVATE_REVOKED_PP");
  EXPECT_TRUE(answerBox(0));
  EXPECT_EQ(log.entries, (std::vector<std::string>{"accepted"}));
  EXPECT_TRUE(operation->IsForceEnabled()) << "the next sign-in re-enables";
  EXPECT_TRUE(userProfile.isPPAccepted());
}

}  // namespace
