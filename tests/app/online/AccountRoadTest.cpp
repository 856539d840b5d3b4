// The player's account end to end on the virtual clock: the account process
// against the project's own game server over TLS on loopback, a temporary
// secret store and the message boxes answered as a player would.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/online/ConnectToQRTProcess.h"
#include "app/online/Net.h"
#include "app/online/PersonalDataDashboard.h"
#include "app/online/QRTUserProcess.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "jy/core/EngineClock.h"
#include "menu/SpecialMsgBox.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "online/ManageDataAddress.h"
#include "platformlib/core/Time.h"
#include "platformlib/net/SSLIO.h"
#include "platformlib/process/Online.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/AppLog.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "tests/app/online/AccountTestSupport.h"
#include "tests/app/online/InternetSupport.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/online/FakeUserPrompt.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/LogCapture.h"
#include "tools/localserver/ProfileService.h"
#include "tools/localserver/Scenario.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/TransactionChannel.h"
#include "tools/localserver/UserChannel.h"

namespace {

using PlatformLib::eGameServerConnectionState;
using State = cJXiOSQRTUserProcess::eState;

constexpr const char* kUuid = "6B1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";
constexpr const char* kKeys[] = {"LOC_PRIVACY_POLICY_RECONFIRM_DESC",
                                 "LOC_GDPR_REACTIVATE_REVOKED_PP",
                                 "LOC_GDPR_ERASURE_AREYOUSURE_DESC",
                                 "LOC_PRIVACY_POLICY_RECONFIRM",
                                 "LOC_PRIVACY_POLICY_REFUSE",
                                 "LOC_GUI_PROCEED",
                                 "MBCANCEL",
                                 "GUI_CANCEL",
                                 "QRT_SIGNIN_ERROR"};

class WiredNetwork final : public PlatformLib::NetworkTypeSource {
 public:
  PlatformLib::NetworkType GetNetworkType() override { return PlatformLib::NetworkType::Wired; }
};

// What a screen's sign-in callback heard.
struct SignInAnswers {
  std::vector<bool> results;
  void On(bool ok) { results.push_back(ok); }
  Jy::Delegate<void(bool)> Callback() {
    return Jy::Delegate<void(bool)>::create<SignInAnswers, &SignInAnswers::On>(*this);
  }
};

int gLinks = 0;
PlatformLib::PPtr<PlatformLib::Process> countLink() {
  ++gLinks;
  return PlatformLib::PPtr<PlatformLib::Process>();
}

class AccountRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("pinball-account-road-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder);
    LocalServer::ServerOptions options;
    options.stateFolder = (folder / "server").string();
    options.clock = [this] { return serverNow.load(); };
    server = std::make_unique<LocalServer::Server>(options);
    auto users = std::make_unique<LocalServer::UserChannel>(*server);
    userChannel = users.get();
    auto transactions = std::make_unique<LocalServer::TransactionChannel>(*server);
    transactions->AddService(std::make_unique<LocalServer::ProfileService>(*server, *users));
    server->AddHandler(std::move(users));
    server->AddHandler(std::move(transactions));
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    PlatformLib::Online::SetNetworkTypeSource(&network);
    PlatformLib::SSLConf::Get()->SetCAFile(Jy::PureString(server->GetCAFile().c_str()));

    services.uuids = {kUuid};
    services.settingsStore[PlatformLib::kGameServerAddressSetting] =
        "localhost:" + std::to_string(server->GetPort());
    saved = StringTable::sInstance;
    AccountTest::AddTexts(table, kKeys);
    StringTable::sInstance = &table;
    net.Init();
    internet.Set(true);
    // A fresh profile: the scores and the account's values (the terms a
    // test before accepted would spare this one its question).
    userProfile.ResetToDefault();
    userProfile.gameServer.ResetToDefault();
    userProfile.gameServer.SetUserID(0);
    // The catalogue's version, above the one a fresh profile counts as accepted.
    gVODHandler.SetPPVersion(2);
    gVELMORGameServer.SetRestrictedUser(false);
    // The game's view of the connection follows it.
    gVELMORGameServer.Init();
    cJXiOSQRTUserProcess::m_ForceEnabled = false;
    cJXiOSQRTUserProcess::m_AuthInfo = sQRTAuthInfo();
    gLinks = 0;
    cJXiOSQRTUserProcess::SetLinkFactory(&countLink);
    errors.Register(AccountTest::Connection().ErrorEvent,
                    Jy::Delegate<void(int)>::create<AccountRoad, &AccountRoad::OnError>(*this));
    process = cJXiOSQRTUserProcess::Get();
  }
  void TearDown() override {
    if (!process.IsNull()) process->Cancel();
    process = nullptr;
    errors.Unregister();
    MsgBoxTest::ScopedPresenter::Settle();
    cJXiOSQRTUserProcess::SetLinkFactory(nullptr);
    AccountTest::DropConnection();
    gVELMORGameServer.Destroy();
    MsgBoxTest::ScopedPresenter::Settle();
    for (int i = 0; i < 1000000 && !userProfile.SaveProcess().IsNull(); ++i) {
      PlatformLib::gProcessManager.Update();
      userProfile.process(0.0f);
      std::this_thread::yield();
    }
    server.reset();
    PlatformLib::SSLConf::Get()->SetCAFile(Jy::PureString());
    PlatformLib::Online::SetNetworkTypeSource(nullptr);
    gVODHandler.SetPPVersion(1);
    userProfile.ResetToDefault();
    userProfile.gameServer.ResetToDefault();
    // The connection keeps the accounts it signed in by device: the next
    // test's new server knows none of them.
    PlatformLib::GameServerConnection::ClearUserInfoCache();
    gVELMORGameServer.SetRestrictedUser(false);
    cJXiOSQRTUserProcess::m_ForceEnabled = false;
    cJXiOSQRTUserProcess::m_AuthInfo = sQRTAuthInfo();
    StringTable::sInstance = saved;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void OnError(int code) { lastError = code; }

  // Runs frames until the condition holds; the clock stands while a request
  // or a transaction awaits the server's reply, so virtual time never
  // outruns it. Only a test that would hang meets the real deadline.
  bool Pump(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    PlatformLib::GameServer& game = *PlatformLib::GameServer::Get();
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      const PlatformLib::GameServerTransactionManager* transactions = game.GetTransactionManager().Get();
      const bool awaited = game.GetConnection().IsWaiting() ||
                           (transactions != nullptr && transactions->GetTransactionCount() > 0);
      if (!awaited) clock.advanceMilliseconds(16);
      serverNow = PlatformLib::Time::GetSeconds();
      PlatformLib::gProcessManager.Update();
      std::this_thread::yield();
    }
    return true;
  }
  cGUIMsgBoxInstance* shown() { return presenter.layer->current.Get(); }
  std::string shownText() {
    cGUIMsgBoxInstance* box = shown();
    return box != nullptr ? AccountTest::Str(box->text) : std::string("(none)");
  }
  bool answer(std::uint8_t result) { return MsgBoxTest::End(shown(), result); }
  bool signedIn() { return AccountTest::Connection().GetState() == eGameServerConnectionState::SignedIn; }
  // The server's log lines that hold the text.
  int logged(const std::string& text) {
    int count = 0;
    for (const std::string& line : server->GetLog().GetLines())
      if (line.find(text) != std::string::npos) ++count;
    return count;
  }
  std::string dump() {
    std::string out;
    for (const std::string& line : server->GetLog().GetLines()) out += line + "\n";
    return out;
  }

  std::filesystem::path folder;
  std::atomic<double> serverNow{0.0};
  std::unique_ptr<LocalServer::Server> server;
  WiredNetwork network;
  AppTest::FakePlatformServices services;
  Jy::ScopedVirtualClock clock;
  AppOnlineTest::InternetSwitch internet{clock};
  MsgBoxTest::ScopedPresenter presenter;
  StringTable table;
  StringTable* saved = nullptr;
  PlatformLib::EventHandler<void(int)> errors;
  int lastError = 0;
  LocalServer::UserChannel* userChannel = nullptr;
  FakePresenter prompts;
  PlatformLib::PPtr<cJXiOSQRTUserProcess> process;
};

// A new player accepts the terms and the device's guest signs in; later the
// terms change, the signed-in player refuses them and confirms: the server
// deletes the account's data, the player is restricted and the next sign-in
// finds the account disabled.
TEST_F(AccountRoad, AcceptedTermsSignTheGuestInRefusedChangedTermsDeleteTheData) {
  // Start-up: the platform bridge reports nobody signed in.
  process->OnGameCenterUserEvent(Net::UserSignedOut);
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; })) << "the terms come first";
  EXPECT_EQ(shownText(), "text of LOC_PRIVACY_POLICY_RECONFIRM_DESC");
  EXPECT_EQ(logged("] U 0 "), 0) << "nobody registers before the terms";
  ASSERT_TRUE(answer(0));
  ASSERT_TRUE(Pump([&] { return signedIn(); })) << dump();
  EXPECT_EQ(services.secrets["test.pinball/user"], kUuid);
  EXPECT_EQ(logged("U 0 register auth-type=9 auth-id=\"" + std::string(kUuid) + "\""), 1) << dump();
  EXPECT_EQ(logged("U 1 sign-in user=1 auth-id=\"" + std::string(kUuid) + "\" auth-type=9"), 1) << dump();
  EXPECT_EQ(logged("name=\"" + AccountTest::Str(cJXiOSQRTUserProcess::GuestName(kUuid)) + "\""), 1) << dump();
  EXPECT_EQ(AccountTest::Connection().GetUserID(), 1u);
  ASSERT_TRUE(Pump([&] { return !process->IsRestricted(); }));

  // The terms change; the platform player's sign-in checks them again.
  gVODHandler.SetPPVersion(3);
  process->OnGameCenterUserEvent(Net::UserSignedIn);
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; }));
  EXPECT_EQ(shownText(), "text of LOC_PRIVACY_POLICY_RECONFIRM_DESC");
  ASSERT_TRUE(answer(1));
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; }));
  EXPECT_EQ(shownText(), "text of LOC_GDPR_ERASURE_AREYOUSURE_DESC");
  ASSERT_TRUE(answer(0));
  ASSERT_TRUE(Pump([&] {
    return logged("P 22 delete private data type=9") > 0 && process->GetStep() == State::StateIdle;
  })) << dump();
  EXPECT_EQ(logged("P 22 delete private data type=9 -> 0"), 1) << dump();
  EXPECT_TRUE(gVELMORGameServer.IsRestrictedUser());
  EXPECT_FALSE(userProfile.isPPAccepted());
  EXPECT_EQ(gLinks, 0) << "no link after a refusal";

  // The account is disabled on the server now: the next sign-in fails with
  // 70 and the account process keeps the player signed out.
  AccountTest::Connection().Disconnect(false);
  ASSERT_TRUE(Pump([&] {
    return AccountTest::Connection().GetInternalState() == PlatformLib::eInternalConnectionState::Idle;
  }));
  cJXiOSQRTUserProcess::Connect(cJXiOSQRTUserProcess::GuestName(kUuid), 9, kUuid,
                                PlatformLib::ReadSignInCredential());
  ASSERT_TRUE(Pump([&] { return lastError != 0; })) << dump();
  EXPECT_EQ(lastError, PlatformLib::GSErrorDisabled) << dump();
  EXPECT_FALSE(signedIn());
  EXPECT_TRUE(process->IsRestricted());
  EXPECT_TRUE(gVELMORGameServer.IsRestrictedUser());
}

// Signed in, the player opens the personal-data page for the device's
// account: the page opened carries, in its query, the token the server
// issued for that account, and neither the game's logs nor the server's
// hold the token.
TEST_F(AccountRoad, ThePersonalDataPageOpensWithTheTokenTheServerIssued) {
  process->OnGameCenterUserEvent(Net::UserSignedOut);
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; })) << dump();
  ASSERT_TRUE(answer(0));
  ASSERT_TRUE(Pump([&] { return signedIn() && !process->IsRestricted(); })) << dump();
  const Jy::String kept = gVODHandler.GetManageDataURL();
  gVODHandler.SetManageDataURL(
      Jy::PureString("https://localhost/privacy/manage?language=%n&token=%n&environment=%n&flow=%n"));
  JyTest::LogCapture game(log_app), engine(Jy::log);
  PlatformLib::PPtr<cOpenManageYourPersonalDataDashboardProcess> page(
      new cOpenManageYourPersonalDataDashboardProcess);
  ASSERT_TRUE(Pump([&] { return page->GetPicker() != nullptr; }));
  // The device: the second option (result 3).
  ASSERT_TRUE(MsgBoxTest::End(page->GetPicker(), 3));
  const bool finished = Pump([&] { return page->GetState() == PlatformLib::eProcessState::Finished; });
  gVODHandler.SetManageDataURL(kept);
  ASSERT_TRUE(finished) << dump();
  EXPECT_EQ(logged("P 21 web token type=9 -> 0"), 1) << dump();
  const std::string token(page->GetToken().data, static_cast<std::size_t>(page->GetToken().length));
  ASSERT_FALSE(token.empty());
  Jy::String encoded;
  ManageDataAddress::AppendEncoded(page->GetToken(), encoded);
  const std::string language(gApplet.GetLanguage().data,
                             static_cast<std::size_t>(gApplet.GetLanguage().length));
  ASSERT_EQ(services.opened.size(), 1u);
  EXPECT_EQ(services.opened[0].rfind("https://localhost/privacy/manage?language=" + language + "&token=" +
                                         std::string(encoded.data, static_cast<std::size_t>(encoded.length)) +
                                         "&environment=production&flow=old",
                                     0),
            0u)
      << services.opened[0];
  for (const JyTest::LogCapture* log : {&game, &engine})
    for (const std::string& message : log->messages)
      EXPECT_EQ(message.find(token), std::string::npos) << message;
  EXPECT_EQ(dump().find(token), std::string::npos) << "the server's log";
}

// A player without a platform account, who refused the terms at the start,
// opens a screen that needs the game server: the foreground sign-in signs
// the device's own account in, then asks the terms; accepted, the screen
// hears of it and the account process leaves the sign-in alone.
TEST_F(AccountRoad, AScreenSignsTheDeviceInAndThenAsksTheTermsNeverAccepted) {
  userProfile.gameServer.values.ppAccepted = false;
  userProfile.gameServer.values.ppVersion = -1;
  SignInAnswers answers;
  EXPECT_FALSE(net.ForceSignInIfNeeded(answers.Callback()));
  EXPECT_TRUE(cLOMConnectToQRTProcess::IsRunning());
  EXPECT_FALSE(net.ForceSignInIfNeeded(answers.Callback())) << "one sign-in at a time";
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; })) << dump();
  EXPECT_EQ(shownText(), "text of LOC_GDPR_REACTIVATE_REVOKED_PP");
  EXPECT_TRUE(signedIn()) << "signed in first, and left so while the terms are asked";
  EXPECT_EQ(logged("U 0 register auth-type=9 auth-id=\"" + std::string(kUuid) + "\""), 1) << dump();
  EXPECT_EQ(logged("name=\"" + AccountTest::Str(cJXiOSQRTUserProcess::GuestName(kUuid)) + "\""), 1) << dump();
  ASSERT_TRUE(answer(0));
  ASSERT_TRUE(Pump([&] { return !answers.results.empty(); })) << dump();
  EXPECT_EQ(answers.results, std::vector<bool>{true});
  EXPECT_FALSE(cLOMConnectToQRTProcess::IsRunning());
  EXPECT_TRUE(userProfile.isPPAccepted());
  EXPECT_FALSE(gVELMORGameServer.IsRestrictedUser());
  int frames = 0;
  ASSERT_TRUE(Pump([&] { return ++frames > 30; }));
  EXPECT_TRUE(signedIn()) << dump();
  EXPECT_EQ(logged("force=0 -> 0"), 1) << dump();
  EXPECT_EQ(logged("U 6 sign-out"), 0) << "the account process left the sign-in alone: " << dump();
  // Signed in with the terms accepted: the screen opens at once.
  EXPECT_TRUE(net.ForceSignInIfNeeded(answers.Callback()));
  EXPECT_EQ(answers.results.size(), 1u);
}

// The same player, restricted by the refusal at the start, accepts the terms
// at the screen's sign-in; when the terms change later and this signed-in
// player refuses them, the player's data are offered for deletion as for any
// signed-in player, not kept restricted as if there were no account.
TEST_F(AccountRoad, AScreensSignInLiftsTheRestrictionOfAnEarlierRefusal) {
  userProfile.gameServer.values.ppAccepted = false;
  userProfile.gameServer.values.ppVersion = -1;
  EXPECT_TRUE(process->IsRestricted());
  SignInAnswers answers;
  EXPECT_FALSE(net.ForceSignInIfNeeded(answers.Callback()));
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; })) << dump();
  ASSERT_TRUE(answer(0));
  ASSERT_TRUE(Pump([&] { return !answers.results.empty(); })) << dump();
  ASSERT_EQ(answers.results, std::vector<bool>{true});
  EXPECT_FALSE(process->IsRestricted());
  EXPECT_FALSE(gVELMORGameServer.IsRestrictedUser());

  gVODHandler.SetPPVersion(3);
  process->OnGameCenterUserEvent(Net::UserSignedIn);
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; })) << dump();
  EXPECT_EQ(shownText(), "text of LOC_PRIVACY_POLICY_RECONFIRM_DESC");
  ASSERT_TRUE(answer(1));
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; })) << dump();
  EXPECT_EQ(shownText(), "text of LOC_GDPR_ERASURE_AREYOUSURE_DESC");
}

// Refusing the terms at the screen's sign-in offers the deletion of the
// player's data; confirmed, the server holds nothing of the player's any
// more and the account stays signed out.
TEST_F(AccountRoad, RefusingTheTermsAtAScreenDeletesThePlayersDataOnceConfirmed) {
  userProfile.gameServer.values.ppAccepted = false;
  userProfile.gameServer.values.ppVersion = -1;
  SignInAnswers answers;
  EXPECT_FALSE(net.ForceSignInIfNeeded(answers.Callback()));
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; })) << dump();
  ASSERT_TRUE(userChannel->ChangeAccount(1, [](LocalServer::UserChannel::Account& account) {
    account.name = "Ann";
    account.linked.emplace_back(1, "G:77");
    return true;
  }));
  {
    LocalServer::ServerStore::Change change(userChannel->GetStore());
    ASSERT_TRUE(change.PutValue(1, "Nick", "Ann") && change.Commit());
  }
  ASSERT_TRUE(answer(1));
  ASSERT_TRUE(Pump([&] { return shown() != nullptr; })) << dump();
  EXPECT_EQ(shownText(), "text of LOC_GDPR_ERASURE_AREYOUSURE_DESC");
  ASSERT_TRUE(answer(0));
  ASSERT_TRUE(Pump([&] { return !answers.results.empty(); })) << dump();
  EXPECT_EQ(answers.results, std::vector<bool>{false}) << "no screen without an account";
  EXPECT_EQ(logged("P 22 delete private data type=9 -> 0"), 1) << dump();
  LocalServer::UserChannel::Account account;
  ASSERT_TRUE(userChannel->FindAccount(kUuid, account));
  EXPECT_TRUE(account.disabled);
  EXPECT_EQ(account.name, "Guest1");
  EXPECT_EQ(LocalServer::ServerStore::Read(userChannel->GetStore()).CountValues(1), 0u);
  EXPECT_TRUE(account.linked.empty());
  EXPECT_FALSE(userProfile.isPPAccepted());
  EXPECT_TRUE(gVELMORGameServer.IsRestrictedUser());
  EXPECT_FALSE(signedIn());
  for (const auto& prompt : prompts.shown)
    EXPECT_NE(prompt->kind, FakePrompt::kChoice) << "the player chose this ending: no error box";
}

// An account the server holds disabled (its setting): the screen's sign-in
// is refused with 70 and the player is asked to accept the terms again.
class DisabledAccountRoad : public AccountRoad {
 protected:
  void SetUp() override {
    AccountRoad::SetUp();
    LocalServer::Scenario scenario;
    std::string error;
    ASSERT_TRUE(LocalServer::Scenario::Parse("Accounts = { Disabled = [1] }", scenario, error)) << error;
    server->SetScenario(scenario);
    userProfile.gameServer.values.ppAccepted = true;
    userProfile.gameServer.values.ppVersion = 2;
  }
  // Up to the terms the refused sign-in leads to; the player's answer.
  void RefusedThenAnswered(std::uint8_t choice) {
    EXPECT_FALSE(net.ForceSignInIfNeeded(answers.Callback()));
    ASSERT_TRUE(Pump([&] { return shown() != nullptr; })) << dump();
    EXPECT_GE(logged("force=0 -> 70"), 1) << dump();
    EXPECT_EQ(shownText(), "text of LOC_GDPR_REACTIVATE_REVOKED_PP");
    EXPECT_FALSE(signedIn());
    EXPECT_TRUE(gVELMORGameServer.IsRestrictedUser());
    ASSERT_TRUE(answer(choice));
    ASSERT_TRUE(Pump([&] { return !answers.results.empty(); })) << dump();
    ASSERT_TRUE(userChannel->FindAccount(kUuid, account));
  }
  SignInAnswers answers;
  LocalServer::UserChannel::Account account;
};

// Accepting signs in with the force flag, which enables the account.
TEST_F(DisabledAccountRoad, AcceptingTheTermsAgainEnablesTheAccount) {
  RefusedThenAnswered(0);
  EXPECT_EQ(answers.results, std::vector<bool>{true});
  EXPECT_EQ(logged("force=1 -> 0"), 1) << dump();
  EXPECT_TRUE(signedIn());
  EXPECT_FALSE(gVELMORGameServer.IsRestrictedUser());
  EXPECT_FALSE(account.disabled);
}

// Refusing ends without a deletion offer, the account still disabled.
TEST_F(DisabledAccountRoad, RefusingTheTermsLeavesItDisabledWithoutADeletionOffer) {
  RefusedThenAnswered(1);
  EXPECT_EQ(answers.results, std::vector<bool>{false});
  EXPECT_EQ(logged("P 22"), 0) << dump();
  EXPECT_EQ(shown(), nullptr);
  EXPECT_FALSE(signedIn());
  EXPECT_TRUE(account.disabled);
}

// Without the setting the same account signs in as usual.
TEST_F(AccountRoad, TheServerDisablesNoAccountUnlessTold) {
  userProfile.gameServer.values.ppAccepted = true;
  userProfile.gameServer.values.ppVersion = 2;
  SignInAnswers answers;
  EXPECT_FALSE(net.ForceSignInIfNeeded(answers.Callback()));
  ASSERT_TRUE(Pump([&] { return !answers.results.empty() || shown() != nullptr; })) << dump();
  EXPECT_EQ(answers.results, std::vector<bool>{true}) << shownText();
  EXPECT_EQ(logged("-> 70"), 0) << dump();
  EXPECT_TRUE(signedIn());
}

}  // namespace
