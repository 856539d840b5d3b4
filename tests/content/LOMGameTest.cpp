/*
 * Drives cLOMGame through its lifecycle against the process-wide game-server connection and
 * gVELMORGameServer. It checks how the configuration is handed over, when a connect request is
 * made, which events are raised, when popups are allowed, what reaches the result screen and when
 * a nickname change starts. The connection and the game server are shared by every test, so the
 * fixture cancels any attempt left over and marks both disconnected around each test. The usual
 * order is Create, Init, InitGameConfig, then OnGameDataLoaded, which is where the connection is
 * asked to start. State changes fed to gVELMORGameServer then set off the sign-in reactions.
 */
#include "content/LOMGame.h"

#include <memory>

#include <gtest/gtest.h>

#include "content/FriendsLeaderboard.h"
#include "content/GameConfig.h"
#include "content/PushNotificationManager.h"
#include "content/SingleResultScreen.h"
#include "content/VedezizAvedInfoHolder.h"
#include "gui/GUI.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "online/NickNameProcess.h"
#include "online/OnlinePlayer.h"
#include "online/VELMORGameServer.h"
#include "platformlib/net/SSLIO.h"
#include "platformlib/process/ProcessManager.h"
#include "platformlib/system/System.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "telemetry/AppEvents.h"
#include "tests/gui/GUITestParams.h"
#include "tests/gui/screens/ScreenTestSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedServices.h"

namespace {

using PlatformLib::eGameServerConnectionState;

class LOMGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The game's connection is asked to connect only while idle: one an
    // earlier test asked (its process never stepped here) is cancelled.
    connection().Cancel();
    // A fatal failure here skips the test body, since every later connect check assumes the cancel
    // left the connection's process finished.
    ASSERT_EQ(connection().Process::GetState(), PlatformLib::eProcessState::Finished);
    // The game server's own view of the connection too: an earlier test may
    // have left it signed in when it stopped listening.
    gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::Disconnected);
  }
  void TearDown() override {
    gGameConfig.ResetToDefault();
    connection().SetState(eGameServerConnectionState::Disconnected);
  }
  static PlatformLib::GameServerConnection& connection() {
    return PlatformLib::GameServer::Get()->GetConnection();
  }

  // The game data's load brings them up for the player of this test.
  JyTest::ScopedServices<FriendsLBInfoHolder, VedezizAvedInfoHolder> friendsServices;
};

TEST_F(LOMGame, TheConfigurationAndTheDataLoadReachTheGameObject) {
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  EXPECT_FALSE(game->IsInitialised());
  // Init is called twice to show that a repeated call leaves the game initialised.
  game->Init();
  game->Init();
  EXPECT_TRUE(game->IsInitialised());

  gGameConfig.ResetToDefault();
  gGameConfig.titleID = "title";
  gGameConfig.regServerIP = "server:1";
  game->InitGameConfig();
  // The configuration is cleared right after InitGameConfig, so the checks below prove the game
  // kept its own copies of titleID and regServerIP.
  gGameConfig.ResetToDefault();
  EXPECT_EQ(game->GetTitleID(), Jy::PureString("title"));
  EXPECT_EQ(game->GetServerAddress(), Jy::PureString("server:1"));

  EXPECT_FALSE(game->IsGameDataLoaded());
  EXPECT_FALSE(game->GetConnectRequest().made);
  // The data load is what makes the connect request, built from the copied address and title.
  game->OnGameDataLoaded();
  EXPECT_TRUE(game->IsGameDataLoaded());
  const cLOMGame::sConnectRequest& request = game->GetConnectRequest();
  ASSERT_TRUE(request.made);
  EXPECT_EQ(request.address, Jy::PureString("server:1"));
  EXPECT_EQ(request.titleID, Jy::PureString("title"));
  // The metric version and connection type checked here are fixed values the request carries, and
  // the connection receives the same metric version.
  EXPECT_EQ(request.metricVersion, 3676);
  EXPECT_EQ(request.connectionType, 3);
  // The connection itself was asked: it announces the title, unsigned.
  EXPECT_EQ(connection().GetGameServerURL(), Jy::PureString("server:1"));
  EXPECT_EQ(connection().GetTitleID(), Jy::PureString("title"));
  EXPECT_EQ(connection().GetMetricVersion(), 3676);
  EXPECT_EQ(connection().GetInternalState(), PlatformLib::eInternalConnectionState::Connecting);
  EXPECT_FALSE(connection().IsLoginAllowed());
  // Who signs in is the account process's to decide: none was installed.
  EXPECT_EQ(game->GetAccountProcess(), nullptr);
  // The friends' leaderboard cache and the king's holder are there.
  EXPECT_NE(FriendsLBInfoHolder::Find(), nullptr);
  EXPECT_NE(VedezizAvedInfoHolder::Find(), nullptr);
}

PlatformLib::PPtr<PlatformLib::Process> gMadeAccountProcess;
int gAccountProcessesMade = 0;
// Counts its calls and hands back the process the test stored, so the test sees both how often it
// ran and what it made.
PlatformLib::PPtr<PlatformLib::Process> makeAccountProcess() {
  ++gAccountProcessesMade;
  return gMadeAccountProcess;
}

TEST_F(LOMGame, TheInstalledAccountProcessIsMadeOnceAtInitialisation) {
  gMadeAccountProcess = new PlatformLib::Process(Jy::PureString("account"), false);
  gAccountProcessesMade = 0;
  // Installed before Create; the counts below show the maker does not run at Create, and runs once
  // across two Inits and a data load.
  cLOMGame::SetAccountProcessMaker(&makeAccountProcess);
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  EXPECT_EQ(gAccountProcessesMade, 0);
  game->Init();
  game->Init();
  game->OnGameDataLoaded();
  EXPECT_EQ(gAccountProcessesMade, 1);
  EXPECT_EQ(game->GetAccountProcess(), gMadeAccountProcess.Get());
  // The maker is uninstalled so games in later tests make no account process, and the stored
  // process is released only after the game holding it is gone.
  cLOMGame::SetAccountProcessMaker(nullptr);
  game.reset();
  gMadeAccountProcess = nullptr;
}

TEST_F(LOMGame, TheAddressAndCASettingsWinOverTheConfiguration) {
  AppTest::FakePlatformServices services;
  // Both settings come from the fake platform services; the address replaces regServerIP and the
  // CA file goes to the SSL configuration.
  services.settingsStore[PlatformLib::kGameServerAddressSetting] = "localhost:4433";
  services.settingsStore[PlatformLib::kGameServerCAFileSetting] = "/some/ca.pem";
  gGameConfig.ResetToDefault();
  gGameConfig.regServerIP = "server:1";
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  game->InitGameConfig();
  game->OnGameDataLoaded();
  EXPECT_EQ(game->GetConnectRequest().address, Jy::PureString("localhost:4433"));
  EXPECT_EQ(PlatformLib::SSLConf::Get()->GetCAFile(), Jy::PureString("/some/ca.pem"));
  // SSLConf is a singleton that outlives this test, so its CA file is cleared here.
  PlatformLib::SSLConf::Get()->SetCAFile(Jy::PureString());
}

// A configured address whose port the resolver would wrap is ignored, said
// once, and the configuration's address serves.
TEST_F(LOMGame, AnAddressSettingWithAPortBeyond16BitsIsIgnored) {
  AppTest::FakePlatformServices services;
  // 65627 is 92 above the highest port; kept to 16 bits it would become 91, a valid-looking but
  // different port.
  services.settingsStore[PlatformLib::kGameServerAddressSetting] = "127.0.0.1:65627";
  gGameConfig.ResetToDefault();
  gGameConfig.regServerIP = "server:1";
  // Warnings given earlier are forgotten first, so this test's single message is not held back as
  // already said.
  forgetDataWarnings();
  // Captures what is logged on the data channel, where the ignored setting is reported.
  JyTest::LogCapture data(log_data);
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  game->InitGameConfig();
  game->OnGameDataLoaded();
  EXPECT_EQ(game->GetConnectRequest().address, Jy::PureString("server:1"));
  ASSERT_EQ(data.messages.size(), 1u);
  EXPECT_EQ(data.messages[0], "setting GameServerAddress ignored: port 65627 is outside 1..65535");
}

TEST_F(LOMGame, OnlyAConnectionThatIsNotUpIsAskedToStart) {
  // Disconnected and Connecting get a request; Connected, SigningIn and SignedIn get none.
  const std::pair<eGameServerConnectionState, bool> cases[] = {
      {eGameServerConnectionState::Disconnected, true}, {eGameServerConnectionState::Connecting, true},
      {eGameServerConnectionState::Connected, false},   {eGameServerConnectionState::SigningIn, false},
      {eGameServerConnectionState::SignedIn, false},
  };
  for (const auto& [state, asked] : cases) {
    connection().SetState(state);
    std::unique_ptr<cLOMGame> game(cLOMGame::Create());
    game->Init();
    game->OnGameDataLoaded();
    EXPECT_TRUE(game->IsGameDataLoaded());
    EXPECT_EQ(game->GetConnectRequest().made, asked) << static_cast<int>(state);
  }
}

TEST_F(LOMGame, ASecondDataLoadAsksNothingMore) {
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  game->Init();
  connection().SetState(eGameServerConnectionState::Connected);
  // The first data load meets a connected connection and asks nothing; the second load asks
  // nothing either, although the connection is down by then.
  game->OnGameDataLoaded();
  connection().SetState(eGameServerConnectionState::Disconnected);
  game->OnGameDataLoaded();
  EXPECT_FALSE(game->GetConnectRequest().made);
}

// What the game object raised and handed on.
class Seen {
 public:
  // The event arrives as a plain object pointer; its device type is copied by data pointer and
  // length.
  void Connect(cObjectPtr event) {
    const auto* raised = static_cast<const cGameServerConnectEvent*>(event.mObject);
    connects.emplace_back(raised->GetDeviceType().data,
                          static_cast<std::size_t>(raised->GetDeviceType().length));
  }
  void Startup(cObjectPtr) { ++startups; }
  std::vector<std::string> connects;
  int startups = 0;
};

TEST_F(LOMGame, TheSignInBeginningRaisesOneConnectEventAndTheStartUpItsEvent) {
  Seen seen;
  // Handlers for the connect event and the startup event, each bound to this Seen object.
  tEventEmitterRTIClass::HandlerType onConnect(
      cGameServerConnectEvent::s_ClassRTI.mEvent,
      tEventEmitterRTIClass::DelegateType::create<Seen, &Seen::Connect>(seen));
  tEventEmitterRTIClass::HandlerType onStartup(
      cStartupFinishedEvent::s_ClassRTI.mEvent,
      tEventEmitterRTIClass::DelegateType::create<Seen, &Seen::Startup>(seen));
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  // The object Create returns is also a cJXGame.
  EXPECT_NE(dynamic_cast<cJXGame*>(game.get()), nullptr);
  game->Init();
  connection().SetState(eGameServerConnectionState::Connected);
  game->OnGameDataLoaded();
  // Passing through Connecting, SigningIn and SignedIn raises a single connect event, carrying the
  // system's device name.
  for (eGameServerConnectionState state :
       {eGameServerConnectionState::Connecting, eGameServerConnectionState::SigningIn,
        eGameServerConnectionState::SignedIn}) {
    gVELMORGameServer.OnConnectionStateChanged(state);
  }
  ASSERT_EQ(seen.connects.size(), 1u);
  const Jy::String& device = PlatformLib::Singleton<PlatformLib::System>::Get()->GetDeviceName();
  EXPECT_EQ(seen.connects[0], std::string(device.data, static_cast<std::size_t>(device.length)));
  // Stopped, the game-server object no longer follows the connection.
  game->OnPlatformlibStopped();
  connection().SetState(eGameServerConnectionState::SigningIn);
  EXPECT_EQ(seen.connects.size(), 1u);
  EXPECT_EQ(gVELMORGameServer.GetState(), eGameServerConnectionState::SignedIn);
  gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::Disconnected);

  // No startup event is raised before OnStartupFinished, and one is raised when it is called.
  EXPECT_EQ(seen.startups, 0);
  game->OnStartupFinished();
  EXPECT_EQ(seen.startups, 1);
}

TEST_F(LOMGame, PopupsAreAllowedOnlyWhileTheMainMenusRootScreenIsOpen) {
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  game->Init();
  cJXPushNotificationManager* notifications = cJXPushNotificationManager::Get();
  // Popups start off so that the opening is what turns them on; two rounds show the switch
  // repeats.
  notifications->SetPopupsEnabled(false);
  for (int i = 0; i < 2; ++i) {
    cLOMMainMenuRootScreenOpened().Trigger();
    EXPECT_TRUE(notifications->ArePopupsEnabled());
    cLOMMainMenuRootScreenClosed().Trigger();
    EXPECT_FALSE(notifications->ArePopupsEnabled());
  }
  // After Destroy the game no longer follows the root screen, so opening it leaves popups off.
  game->Destroy();
  cLOMMainMenuRootScreenOpened().Trigger();
  EXPECT_FALSE(notifications->ArePopupsEnabled()) << "no longer followed after Destroy";
}

// A result screen's handler that takes the finished game.
class ResultHandler final : public ScreenTest::JournalHandler, public cSingleResultScreenInterface {
 public:
  using JournalHandler::JournalHandler;
  void OnSingleGameEnd(PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> handed,
                       const TableInfo& table) override {
    // Keeps the handed process and the table's context so the test can check what reached the
    // screen.
    process = handed;
    contextId = table.contextId;
  }
  PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> process;
  std::int32_t contextId = -1;
};

TEST_F(LOMGame, AFinishedGameGoesToTheResultScreenWithItsProcess) {
  // A GUI whose single screen layer holds ResultScreen with this handler; the layer is added to
  // the GUI only later.
  auto* params = new GUITest::TestParams;
  GUI::gGUI.Initialize(params);
  ScreenTest::Journal journal;
  auto* screens = new ScreenTest::TestCollection;
  screens->SetLayerName("Screens");
  auto* handler = new ResultHandler("Result", &journal);
  screens->mScreens.add(new GUI::cGUIScreen(handler, "ResultScreen", "Result.cfg", screens));
  std::unique_ptr<cLOMGame> game(cLOMGame::Create());
  TableInfo table;
  table.contextId = 12;

  // Without the layer the finish process runs on alone; it is ended here,
  // so that no later test's pumping meets it.
  game->OnSingleGameEnd(table, 5000, 0, 0, -1);
  // With no layer added yet, no screen is activated and the journal stays empty.
  EXPECT_TRUE(journal.empty());
  PlatformLib::gProcessManager.Update();
  // Finds the finish process among the active ones by name and cancels it; the manager's next
  // Update runs after the cancel.
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
    PlatformLib::Process* running = PlatformLib::gProcessManager.GetActive(i);
    if (running->GetName() == Jy::PureString(cZaruvidFinishSingleGameProcess::kProcessName)) running->Cancel();
  }
  PlatformLib::gProcessManager.Update();

  GUI::gGUI.AddGUILayer(screens);
  // With the layer present, the game opens ResultScreen and hands the handler the finish process
  // and context 12.
  game->OnSingleGameEnd(table, 5000, 0, 0, -1);
  ASSERT_FALSE(handler->process.IsNull());
  EXPECT_EQ(handler->contextId, 12);
  EXPECT_EQ(screens->mCurrent, screens->screen("ResultScreen"));
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front(), "Result:Activate128");
  // The handed process is cancelled and released and the GUI destroyed so nothing stays behind for
  // later tests.
  handler->process->Cancel();
  handler->process.Set(nullptr);
  GUI::gGUI.Destroy();
}

TEST_F(LOMGame, ADifferentPlayerTakesTheAliasOnceTheGameServerIsSignedIn) {
  std::unique_ptr<cLOMGame> made(cLOMGame::Create());
  auto* game = dynamic_cast<cJXGame*>(made.get());
  ASSERT_NE(game, nullptr);
  game->Init();
  // A plain sign-in starts no nickname change; only a changed player does.
  game->OnUserEvent(cOnlinePlayer::kUserSignedIn);
  EXPECT_FALSE(game->IsNickNamePending()) << "only a different player";
  game->OnUserEvent(cOnlinePlayer::kUserChanged);
  // While the server is not signed in, the change waits with no process; SigningIn is not enough,
  // SignedIn starts it.
  EXPECT_TRUE(game->IsNickNamePending()) << "the server is not signed in yet";
  EXPECT_EQ(game->GetNickNameProcess(), nullptr);
  gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::SigningIn);
  EXPECT_TRUE(game->IsNickNamePending());
  gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::SignedIn);
  EXPECT_FALSE(game->IsNickNamePending());
  cChangeDefaultNickNameToThirdPartyUserNameProcess* first = game->GetNickNameProcess();
  ASSERT_NE(first, nullptr);
  // The new process is queued in the process manager and is unregistered here before the next
  // step.
  EXPECT_TRUE(PlatformLib::gProcessManager.IsPending(first));
  first->Unregister();
  // Signed in already: at once.
  game->OnUserEvent(cOnlinePlayer::kUserChanged);
  EXPECT_FALSE(game->IsNickNamePending());
  // A second change of player makes a new process, not the first one again.
  ASSERT_NE(game->GetNickNameProcess(), first);
  game->GetNickNameProcess()->Unregister();
  // The game server is set back to Disconnected, as it is shared with later tests.
  gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::Disconnected);
}

}  // namespace
