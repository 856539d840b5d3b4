/*
 * Exercises the process-wide account process behind cJXiOSQRTUserProcess::Get(): how it keeps the
 * device id, signs a guest in with it, waits for internet and a finished profile load, and links
 * once after sign-in. It also covers restricting refused or disabled accounts, reconfirming a
 * newer privacy policy, and the refuse-then-delete path. The fixture resets the profile's accepted
 * policy, the catalogue version, the restriction flag, the force-enable flag and the remembered
 * auth info in both SetUp and TearDown, because all of them outlive a test. It installs a link
 * factory that only counts calls. Tests feed platform events and connection states, then advance
 * frames and answer boxes to watch the step change.
 */
#include "app/online/QRTUserProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/online/Net.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "jy/core/EngineClock.h"
#include "menu/SpecialMsgBox.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "online/OnlineOperation.h"
#include "platformlib/system/System.h"
#include "shell/StringTable.h"
#include "tests/app/online/AccountTestSupport.h"
#include "tests/app/online/InternetSupport.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/support/FakePlatformServices.h"

DEFINE_MSGBOX_TEST_PRESENTER()

namespace {

using PlatformLib::eGameServerConnectionState;
using State = cJXiOSQRTUserProcess::eState;

// The first UUID the fake services hand out, which is what a fresh device id is expected to be.
constexpr const char* kUuid = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";
// Each key is registered so a box shows "text of <key>", which lets the tests tell the boxes apart
// by text.
constexpr const char* kKeys[] = {"LOC_PRIVACY_POLICY_RECONFIRM_DESC",
                                 "LOC_GDPR_REACTIVATE_REVOKED_PP",
                                 "LOC_GDPR_ERASURE_AREYOUSURE_DESC",
                                 "LOC_GDPR_DELETE_ERROR_DESC",
                                 "LOC_PRIVACY_POLICY_RECONFIRM",
                                 "LOC_PRIVACY_POLICY_REFUSE",
                                 "LOC_GUI_PROCEED",
                                 "PRIVACY_POLICY",
                                 "MBCANCEL"};

int gLinks = 0;
// The factory returns an empty process, so requesting a link does no work. gLinks records how many
// times a link was requested.
PlatformLib::PPtr<PlatformLib::Process> countLink() {
  ++gLinks;
  return PlatformLib::PPtr<PlatformLib::Process>();
}

class QRTUserProcessTest : public ::testing::Test {
 protected:
  // Everything is configured before Get() creates the process, so its first step already sees the
  // address, the texts and a policy accepted at the catalogue's version 1.
  void SetUp() override {
    services.uuids = {kUuid, "11111111-2222-4333-8444-555555555555"};
    services.settingsStore[PlatformLib::kGameServerAddressSetting] = "127.0.0.1:9";
    saved = StringTable::sInstance;
    AccountTest::AddTexts(table, kKeys);
    StringTable::sInstance = &table;
    net.Init();
    internet.Set(true);
    userProfile.gameServer.values.ppAccepted = true;
    userProfile.gameServer.values.ppVersion = 1;
    userProfile.gameServer.SetUserID(0);
    gVODHandler.SetPPVersion(1);
    gVELMORGameServer.SetRestrictedUser(false);
    cJXiOSQRTUserProcess::m_ForceEnabled = false;
    cJXiOSQRTUserProcess::m_AuthInfo = sQRTAuthInfo();
    gLinks = 0;
    cJXiOSQRTUserProcess::SetLinkFactory(&countLink);
    process = cJXiOSQRTUserProcess::Get();
  }
  void TearDown() override {
    // Cancelling and settling come first, so no box or step of this test reacts to the connection
    // being dropped.
    process->Cancel();
    process = nullptr;
    MsgBoxTest::ScopedPresenter::Settle();
    cJXiOSQRTUserProcess::SetLinkFactory(nullptr);
    setConnection(eGameServerConnectionState::Disconnected);
    AccountTest::DropConnection();
    MsgBoxTest::ScopedPresenter::Settle();
    // A save the consent asked for finishes on its worker before the next test.
    for (int i = 0; i < 1000000 && !userProfile.SaveProcess().IsNull(); ++i) {
      PlatformLib::gProcessManager.Update();
      userProfile.process(0.0f);
      std::this_thread::yield();
    }
    gVODHandler.SetPPVersion(1);
    userProfile.gameServer.values.ppAccepted = true;
    userProfile.gameServer.values.ppVersion = 1;
    gVELMORGameServer.SetRestrictedUser(false);
    // The guest's sign-in is remembered process-wide.
    cJXiOSQRTUserProcess::m_ForceEnabled = false;
    cJXiOSQRTUserProcess::m_AuthInfo = sQRTAuthInfo();
    StringTable::sInstance = saved;
  }

  static PlatformLib::GameServerConnection& connection() {
    return PlatformLib::GameServer::Get()->GetConnection();
  }
  // The connection reports a state; the game-server object follows it.
  static void setConnection(eGameServerConnectionState state) {
    gVELMORGameServer.OnConnectionStateChanged(state);
    connection().SetState(state);
  }
  void frames(int n) { AppOnlineTest::Frames(clock, n); }
  // The box on screen, its text.
  std::string shownText() {
    cGUIMsgBoxInstance* box = presenter.layer->current.Get();
    return box != nullptr ? AccountTest::Str(box->text) : std::string("(none)");
  }
  // Two frames follow the answer so the process has acted on the result before the test checks it.
  // The return value is whether the box actually closed.
  bool answer(std::uint8_t result) {
    const bool ended = MsgBoxTest::End(presenter.layer->current.Get(), result);
    frames(2);
    return ended;
  }
  // Signed in with the policy accepted: the account is no longer restricted.
  void signIn() {
    setConnection(eGameServerConnectionState::SignedIn);
    frames(1);
  }

  AppTest::FakePlatformServices services;
  Jy::ScopedVirtualClock clock;
  AppOnlineTest::InternetSwitch internet{clock};
  MsgBoxTest::ScopedPresenter presenter;
  StringTable table;
  StringTable* saved = nullptr;
  PlatformLib::PPtr<cJXiOSQRTUserProcess> process;
};

TEST_F(QRTUserProcessTest, TheDeviceIdIsKeptUnderTheBundleAndUser) {
  // A non-zero profile user id wins over any stored item and is written as its decimal text, so
  // 4711 becomes "4711".
  struct Case {
    const char* name;
    const char* stored;  // null: no item
    std::uint64_t profileUserID;
    const char* expected;
    bool written;
  };
  const Case cases[] = {
      {"first start makes a UUID", nullptr, 0, kUuid, true},
      {"a usable item is kept", "ABC-123", 0, "ABC-123", false},
      {"a value with ';' is replaced", "a;b", 0, kUuid, true},
      {"an empty value is replaced", "", 0, kUuid, true},
      {"the account already on the server goes on", nullptr, 4711, "4711", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters are reset each case, so "written" means exactly one write during this case's
    // first call.
    services.secrets.clear();
    services.createdUuids = 0;
    services.secretWrites = 0;
    if (c.stored != nullptr) services.secrets["test.pinball/user"] = c.stored;
    userProfile.gameServer.SetUserID(c.profileUserID);
    EXPECT_EQ(AccountTest::Str(process->UserIDKeyChain()), c.expected);
    EXPECT_EQ(services.secrets["test.pinball/user"], c.expected);
    EXPECT_EQ(services.secretWrites, c.written ? 1 : 0);
    // The next call finds what was stored.
    EXPECT_EQ(AccountTest::Str(process->UserIDKeyChain()), c.expected);
  }
  // With no stored item, no user id and no UUID left to create, the result is an empty string.
  userProfile.gameServer.SetUserID(0);
  services.secrets.clear();
  services.uuids.clear();
  services.createdUuids = 0;
  EXPECT_EQ(AccountTest::Str(process->UserIDKeyChain()), "") << "no id can be made";
}

TEST_F(QRTUserProcessTest, TheGuestSignsInWithTheDeviceIdButShowsOnlyADigestOfIt) {
  // SHA-256("abc") starts ba7816bf8f01cfea.
  EXPECT_EQ(AccountTest::Str(cJXiOSQRTUserProcess::GuestName("abc")), "Guestba7816bf8f01");
  frames(1);
  EXPECT_EQ(process->GetStep(), State::StateIdle);
  EXPECT_EQ(services.secrets["test.pinball/user"], kUuid) << "the first step stores the id";

  // A sign-out moves the process to the guest sign-out step. Two frames later it has logged the
  // guest in and is idle again.
  process->OnGameCenterUserEvent(Net::UserSignedOut);
  EXPECT_EQ(process->GetStep(), State::StateSignOutForGuest);
  frames(2);
  EXPECT_EQ(process->GetStep(), State::StateIdle);
  const PlatformLib::GameServerConnectionParams& params = PlatformLib::GameServer::Get()->GetParams();
  // The shown name is the digest form, while the raw UUID travels only as AuthID.
  EXPECT_EQ(AccountTest::Str(params.UserName), AccountTest::Str(cJXiOSQRTUserProcess::GuestName(kUuid)));
  EXPECT_EQ(AccountTest::Str(params.UserName).find(kUuid), std::string::npos);
  EXPECT_EQ(AccountTest::Str(params.AuthID), kUuid);
  EXPECT_EQ(params.AuthType, PlatformLib::eGameServerAuthenticationType::DeviceID);
  EXPECT_EQ(AccountTest::Str(params.AuthPassword), AccountTest::Str(PlatformLib::ReadSignInCredential()));
  EXPECT_EQ(params.MetricVersion, 3676);
  EXPECT_EQ(params.ConnectionType, PlatformLib::ConnectionTLS12);
  EXPECT_EQ(AccountTest::Str(params.TitleVersion),
            AccountTest::Str(PlatformLib::Singleton<PlatformLib::System>::Get()->GetGameVersionCode()));
  // The server address comes from the settings store set up in SetUp.
  EXPECT_EQ(AccountTest::Str(params.GameServerURL), "127.0.0.1:9");
  // The fixture cleared the force-enable flag, so a plain guest login does not ask the server to
  // re-enable the account.
  EXPECT_FALSE(params.ForceEnabled);
  EXPECT_FALSE(params.ClientFlag);
  // The credentials are kept in m_AuthInfo as well as sent, which is why SetUp and TearDown reset
  // it.
  EXPECT_EQ(cJXiOSQRTUserProcess::m_AuthInfo.mAuthType, PlatformLib::eGameServerAuthenticationType::DeviceID);
  EXPECT_EQ(cJXiOSQRTUserProcess::m_AuthInfo.mConnectionType, 3);
  EXPECT_EQ(AccountTest::Str(cJXiOSQRTUserProcess::m_AuthInfo.mAuthID), kUuid);
}

TEST_F(QRTUserProcessTest, WithoutInternetTheGuestLoginWaits) {
  frames(1);
  // With internet off, the guest step stays put across frames and no credentials are recorded.
  internet.Set(false);
  process->OnGameCenterUserEvent(Net::UserSignedOut);
  frames(3);
  EXPECT_EQ(process->GetStep(), State::StateSignOutForGuest);
  EXPECT_FALSE(cJXiOSQRTUserProcess::m_AuthInfo.IsValid());
  // No frames are run after the switch, so turning the internet back on is itself enough to let
  // the waiting login go ahead.
  internet.Set(true);
  EXPECT_EQ(process->GetStep(), State::StateIdle);
  EXPECT_EQ(AccountTest::Str(PlatformLib::GameServer::Get()->GetParams().AuthID), kUuid);
}

TEST_F(QRTUserProcessTest, PlatformEventsGiveGuestLoginThenOneLinkOnceSignedIn) {
  frames(1);
  // A changed platform user first signs out for a guest and queues the link check as the pending
  // state.
  process->OnGameCenterUserEvent(Net::UserChanged);
  EXPECT_EQ(process->GetStep(), State::StateSignOutForGuest);
  EXPECT_EQ(process->GetPendingState(), State::StateCheckBeforeLink);
  // Two sign-in events are sent on purpose, to show that repeated requests do not queue two links.
  process->OnGameCenterUserEvent(Net::UserSignedIn);
  process->OnGameCenterUserEvent(Net::UserSignedIn);
  frames(4);
  EXPECT_EQ(process->GetStep(), State::StateIdle);
  EXPECT_EQ(gLinks, 0) << "the link waits for the sign-in";
  // The link runs only once the connection reports SignedIn. It then clears the pending state and
  // lifts any restriction.
  signIn();
  frames(4);
  EXPECT_EQ(gLinks, 1) << "several requests run the link once";
  EXPECT_EQ(process->GetPendingState(), State::StateIdle);
  EXPECT_FALSE(process->IsRestricted());
}

TEST_F(QRTUserProcessTest, ANeverAcceptedPolicyOrADisabledAccountSignsOutAndRestricts) {
  frames(1);
  // Signing in while the profile has never accepted the policy restricts both the process and the
  // game-server object.
  userProfile.gameServer.values.ppAccepted = false;
  signIn();
  EXPECT_TRUE(process->IsRestricted());
  EXPECT_TRUE(gVELMORGameServer.IsRestrictedUser());

  userProfile.gameServer.values.ppAccepted = true;
  setConnection(eGameServerConnectionState::Connected);
  signIn();
  EXPECT_FALSE(process->IsRestricted());
  EXPECT_FALSE(gVELMORGameServer.IsRestrictedUser());

  // A timeout leaves the account as it is. A GSErrorDisabled error restricts it and moves to the
  // restricted step.
  connection().ErrorEvent.Trigger(PlatformLib::GSErrorTimeout);
  EXPECT_FALSE(process->IsRestricted()) << "only a disabled account counts";
  connection().ErrorEvent.Trigger(PlatformLib::GSErrorDisabled);
  EXPECT_TRUE(process->IsRestricted());
  EXPECT_EQ(process->GetStep(), State::StateRestricted);
  // Still signed in: it signs out again next frame and stays.
  frames(1);
  EXPECT_EQ(process->GetStep(), State::StateRestricted);
  // Dropping back to Connected is what lets the restricted step return to idle.
  setConnection(eGameServerConnectionState::Connected);
  frames(1);
  EXPECT_EQ(process->GetStep(), State::StateIdle);
}

TEST_F(QRTUserProcessTest, ANewerPolicyIsReconfirmedBeforeTheLinkAndAcceptingReEnables) {
  frames(1);
  signIn();
  // An accepted version of 3 against a catalogue version of 4 makes the next sign-in event show
  // the reconfirm box instead of linking.
  userProfile.gameServer.values.ppVersion = 3;
  gVODHandler.SetPPVersion(4);
  process->OnGameCenterUserEvent(Net::UserSignedIn);
  frames(3);
  EXPECT_EQ(process->GetStep(), State::StateLegalBox);
  EXPECT_EQ(shownText(), "text of LOC_PRIVACY_POLICY_RECONFIRM_DESC");
  cSpecialMsgBoxInstance* box = process->GetLegalTermsBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->priority, 100);
  EXPECT_EQ(box->channel, 1);
  EXPECT_EQ(box->flags, 4u);
  EXPECT_EQ(AccountTest::Str(box->GetScreenName()), "SpecialMsgBoxPopup");
  ASSERT_EQ(box->GetNormalButtonCount(), 2);
  EXPECT_EQ(AccountTest::Str(box->normalButtons[0].caption), "text of LOC_PRIVACY_POLICY_RECONFIRM");
  EXPECT_EQ(AccountTest::Str(box->normalButtons[1].caption), "text of LOC_PRIVACY_POLICY_REFUSE");
  ASSERT_EQ(box->GetListButtonCount(), 1);
  EXPECT_EQ(AccountTest::Str(box->listButtons[0].caption), "text of PRIVACY_POLICY");
  // The link keeps the box open and opens the policy.
  VODHandler::sEula links;
  links.privacyPolicyLink = Jy::PureString("https://example.org/pp");
  gVODHandler.SetEula(links);
  ASSERT_NE(box->listButtons[0].delegate.object, nullptr);
  EXPECT_FALSE(box->listButtons[0].delegate(box));
  EXPECT_TRUE(box->IsOpen());
  EXPECT_EQ(services.opened, std::vector<std::string>{"https://example.org/pp"});
  gVODHandler.SetEula(VODHandler::sEula());
  EXPECT_EQ(gLinks, 0);

  // Button 0 accepts: the profile records version 4, the force-enable flag is set and the pending
  // link runs.
  EXPECT_TRUE(answer(0));
  EXPECT_TRUE(cJXiOSQRTUserProcess::m_ForceEnabled);
  EXPECT_TRUE(userProfile.isPPAccepted());
  EXPECT_EQ(userProfile.getAcceptedPPVersion(), 4);
  EXPECT_EQ(gLinks, 1) << "on to the link";
}

TEST_F(QRTUserProcessTest, RefusingWhileSignedInAsksToDeleteCancelGoesBackProceedDeletes) {
  frames(1);
  signIn();
  userProfile.gameServer.values.ppVersion = 3;
  gVODHandler.SetPPVersion(4);
  process->OnGameCenterUserEvent(Net::UserSignedIn);
  frames(3);
  ASSERT_EQ(process->GetStep(), State::StateLegalBox);
  // Refusing while signed in leads to the erase question rather than straight to restriction.
  EXPECT_TRUE(answer(1));
  EXPECT_EQ(process->GetStep(), State::StateDeleteQuestion);
  EXPECT_EQ(shownText(), "text of LOC_GDPR_ERASURE_AREYOUSURE_DESC");
  cGUIDefaultMsgBoxInstance* question = process->GetDeleteConfirmBox();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(AccountTest::Str(question->GetButton(0).textKey), "LOC_GUI_PROCEED");
  EXPECT_EQ(AccountTest::Str(question->GetButton(1).textKey), "MBCANCEL");

  // Cancel: the legal terms again.
  EXPECT_TRUE(answer(1));
  EXPECT_EQ(process->GetStep(), State::StateLegalBox);
  EXPECT_EQ(shownText(), "text of LOC_PRIVACY_POLICY_RECONFIRM_DESC");
  EXPECT_TRUE(answer(1));
  EXPECT_TRUE(answer(0));
  EXPECT_EQ(process->GetStep(), State::StateDeleteRunning);
  cQRTOnlineOperationBaseProcess* operation = process->GetDeleteOperation();
  ASSERT_NE(operation, nullptr);
  EXPECT_STREQ(AccountTest::Str(operation->GetName()).c_str(), "cLOMGSDeletePrivateDataWrapperProcess");
  // The deletion runs without its own wait box, and the profile stops counting the policy as
  // accepted as soon as it starts.
  EXPECT_TRUE(operation->GetConfig().NoWaitMsgBox);
  EXPECT_FALSE(userProfile.isPPAccepted());

  // A deletion that fails tells the player and offers the terms again.
  operation->Cancel();
  frames(4);
  EXPECT_EQ(process->GetStep(), State::StateLegalBox);
  std::vector<std::string> texts;
  for (cGUIMsgBoxInstance* held : MsgBoxTest::HeldBoxes()) texts.push_back(AccountTest::Str(held->text));
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "text of LOC_GDPR_DELETE_ERROR_DESC"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "text of LOC_GDPR_REACTIVATE_REVOKED_PP"), texts.end());
}

TEST_F(QRTUserProcessTest, RefusingWithoutAnAccountRestrictsAndDoLegalStuffAsksAgain) {
  frames(1);
  gVODHandler.SetPPVersion(2);  // a fresh profile accepted version 1
  // No account is signed in and the catalogue is ahead of the profile, so the terms appear before
  // any guest login is attempted.
  process->OnGameCenterUserEvent(Net::UserSignedOut);
  frames(2);
  ASSERT_EQ(process->GetStep(), State::StateLegalBox);
  EXPECT_FALSE(cJXiOSQRTUserProcess::m_AuthInfo.IsValid()) << "no login before the terms";
  EXPECT_TRUE(answer(1));
  EXPECT_TRUE(gVELMORGameServer.IsRestrictedUser());
  EXPECT_TRUE(process->IsRestricted());
  // The refusal is kept: a later sign-in would be signed out again, and the
  // next start asks again rather than signing in.
  EXPECT_FALSE(userProfile.isPPAccepted());
  EXPECT_FALSE(cJXiOSQRTUserProcess::PolicyAcceptedAtCurrentVersion());

  // DoLegalStuff keeps the refusal and queues the link check. It then asks with the revoked-policy
  // text, and accepting logs the guest in with ForceEnabled.
  process->DoLegalStuff();
  EXPECT_FALSE(userProfile.isPPAccepted());
  EXPECT_EQ(process->GetPendingState(), State::StateCheckBeforeLink);
  frames(2);
  EXPECT_EQ(shownText(), "text of LOC_GDPR_REACTIVATE_REVOKED_PP");
  EXPECT_TRUE(answer(0));
  frames(2);
  const PlatformLib::GameServerConnectionParams& params = PlatformLib::GameServer::Get()->GetParams();
  EXPECT_TRUE(params.ForceEnabled) << "the guest login re-enables the account";
  EXPECT_EQ(AccountTest::Str(params.AuthID), kUuid);
}

// A fresh profile counts as having accepted version 1: the catalogue's
// version decides whether a new player sees the terms before the first guest
// sign-in.
TEST_F(QRTUserProcessTest, AtTheFirstStartTheCataloguesPolicyVersionDecidesWhetherTheTermsComeFirst) {
  struct Case {
    std::int32_t catalogueVersion;
    bool asked;
  };
  // Each case resets the process, the remembered credentials and the profile, so the run looks
  // like a first start.
  for (const Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.catalogueVersion);
    process->Cancel();
    MsgBoxTest::ScopedPresenter::Settle();
    cJXiOSQRTUserProcess::m_AuthInfo = sQRTAuthInfo();
    userProfile.ResetToDefault();
    userProfile.gameServer.ResetToDefault();
    ASSERT_TRUE(userProfile.isPPAccepted());
    ASSERT_EQ(userProfile.getAcceptedPPVersion(), 1);
    gVODHandler.SetPPVersion(c.catalogueVersion);
    process = cJXiOSQRTUserProcess::Get();
    frames(1);
    // The platform bridge's first answer at start-up: nobody signed in.
    process->OnGameCenterUserEvent(Net::UserSignedOut);
    frames(2);
    // A catalogue at version 1 matches the fresh profile, so the guest signs in with no box. At
    // version 2 the box comes first and no credentials exist yet.
    EXPECT_EQ(cJXiOSQRTUserProcess::m_AuthInfo.IsValid(), !c.asked);
    if (!c.asked) {
      EXPECT_EQ(shownText(), "(none)");
      continue;
    }
    EXPECT_EQ(process->GetStep(), State::StateLegalBox);
    EXPECT_EQ(shownText(), "text of LOC_PRIVACY_POLICY_RECONFIRM_DESC");
    // Accepting records the catalogue's version 2 and only then signs the guest in with the stored
    // id.
    EXPECT_TRUE(answer(0));
    EXPECT_EQ(userProfile.getAcceptedPPVersion(), 2);
    ASSERT_TRUE(cJXiOSQRTUserProcess::m_AuthInfo.IsValid()) << "the guest signs in once accepted";
    EXPECT_EQ(AccountTest::Str(cJXiOSQRTUserProcess::m_AuthInfo.mAuthID), kUuid);
  }
}

// A box the player never answered (the service refused it, it was tapped
// away, the program closed it) neither refuses nor accepts: the profile
// keeps its answer and nobody signs in.
TEST_F(QRTUserProcessTest, ALegalBoxClosedWithoutAChoiceDecidesNothing) {
  frames(1);
  gVODHandler.SetPPVersion(2);
  process->OnGameCenterUserEvent(Net::UserSignedOut);
  frames(2);
  ASSERT_EQ(process->GetStep(), State::StateLegalBox);
  // resultClosed is neither button. The process goes idle with the profile untouched, no login and
  // no force-enable.
  EXPECT_TRUE(answer(cGUIMsgBoxInstance::resultClosed));
  EXPECT_EQ(process->GetStep(), State::StateIdle);
  EXPECT_TRUE(userProfile.isPPAccepted());
  EXPECT_EQ(userProfile.getAcceptedPPVersion(), 1) << "not counted as accepted at the next start";
  EXPECT_FALSE(cJXiOSQRTUserProcess::m_AuthInfo.IsValid());
  EXPECT_FALSE(cJXiOSQRTUserProcess::m_ForceEnabled);
  // The next sign-out of the platform player asks again.
  process->OnGameCenterUserEvent(Net::UserSignedOut);
  frames(2);
  EXPECT_EQ(process->GetStep(), State::StateLegalBox);
}

// A profile still loading would replace the answer: the terms wait for it.
TEST_F(QRTUserProcessTest, TheTermsWaitForTheProfilesLoad) {
  frames(1);
  gVODHandler.SetPPVersion(2);
  // init() starts a reload of the profile. The check below is guarded because the load may already
  // be done by the time the frames have run.
  userProfile.init();
  process->OnGameCenterUserEvent(Net::UserSignedOut);
  frames(2);
  if (!userProfile.IsLoaded()) {
    EXPECT_EQ(process->GetStep(), State::StateSignOutForGuest);
    EXPECT_EQ(shownText(), "(none)");
  }
  // Once the load completes, the next frames show the terms box that was waiting.
  ASSERT_TRUE(userProfile.FinishLoad());
  frames(2);
  EXPECT_EQ(process->GetStep(), State::StateLegalBox);
}

TEST_F(QRTUserProcessTest, ThePrivacyLinkOpensOnlyWhole) {
  // A normal link is opened and reported as opened.
  EXPECT_TRUE(cJXiOSQRTUserProcess::OpenPrivacyPolicy("https://example.org/pp"));
  ASSERT_EQ(services.opened.size(), 1u);
  EXPECT_EQ(services.opened[0], "https://example.org/pp");
  // A link of over 2048 characters and an empty link are both refused, and neither reaches the
  // opener.
  const std::string longLink = "https://example.org/" + std::string(2048, 'a');
  EXPECT_FALSE(cJXiOSQRTUserProcess::OpenPrivacyPolicy(
      Jy::PureString(longLink.data(), static_cast<std::int32_t>(longLink.size()))));
  EXPECT_FALSE(cJXiOSQRTUserProcess::OpenPrivacyPolicy(""));
  EXPECT_EQ(services.opened.size(), 1u);
  // Another box's link is none of this process's business.
  PlatformLib::PPtr<cSpecialMsgBoxInstance> other(new cSpecialMsgBoxInstance);
  EXPECT_FALSE(process->OnPPClick(other.Get()));
  EXPECT_EQ(services.opened.size(), 1u);
}

}  // namespace
