/*
 * Implements the game object that the start-up, menu and table code call at fixed moments. Create
 * always returns a cJXGame, whose Init first runs cLOMGame::Init and then registers its own
 * handlers. Init and OnGameDataLoaded each run once, guarded by a flag. InitGameConfig must come
 * before OnGameDataLoaded, because Connect uses the title and address it copies. Event handlers
 * tie the popups to the main menu's root screen, the connect event to the game server's sign-in,
 * and the platform alias to player changes. The alias waits behind a pending flag until the game
 * server is signed in.
 */
#include "content/LOMGame.h"

#include "content/FriendsLeaderboard.h"
#include "content/GameConfig.h"
#include "content/OnlineConfig.h"
#include "content/PushNotificationManager.h"
#include "content/SingleResultScreen.h"
#include "content/UserProfileHandler.h"
#include "content/VODHandler.h"
#include "content/VedezizAvedInfoHolder.h"
#include "gui/GUI.h"
#include "gui/screens/GUIScreen.h"
#include "online/AchievementHandler.h"
#include "online/GameServer.h"
#include "online/GameServerSettings.h"
#include "online/GameServerTime.h"
#include "online/InternetCheckProcess.h"
#include "online/NickNameProcess.h"
#include "online/OnlinePlayer.h"
#include "online/VELMORGameServer.h"
#include "platformlib/net/SSLIO.h"
#include "platformlib/system/System.h"
#include "shell/AppLog.h"
#include "telemetry/AppEvents.h"

// Returning the derived class means every virtual call on the applet's game reaches cJXGame's
// overrides.
cLOMGame* cLOMGame::Create() { return new cJXGame; }

namespace {

// There is one maker per process. It must be set before Init, since only Init reads it.
cLOMGame::AccountProcessMaker gAccountProcessMaker = nullptr;

}  // namespace

void cLOMGame::SetAccountProcessMaker(AccountProcessMaker maker) { gAccountProcessMaker = maker; }

cLOMGame::~cLOMGame() = default;

void cLOMGame::Init() {
  if (mInitialised) return;
  mInitialised = true;
  // These Get calls are made for their side effect of creating the singletons now, before any menu
  // exists.
  cUserProfileHandler::Get();
  // Notifications that arrive before the menus exist are kept there.
  cJXPushNotificationManager::Get();
  // The root screen opening turns the notification popups on, and closing it turns them off again.
  mPopupsEnabledHandler.Register(
      cLOMMainMenuRootScreenOpened::s_ClassRTI.mEvent,
      tEventEmitterRTIClass::DelegateType::create<cLOMGame, &cLOMGame::OnPopupsEnabled>(*this));
  mPopupsDisabledHandler.Register(
      cLOMMainMenuRootScreenClosed::s_ClassRTI.mEvent,
      tEventEmitterRTIClass::DelegateType::create<cLOMGame, &cLOMGame::OnPopupsDisabled>(*this));
  cLOMInternetCheckProcess::Get();
  // From here on it follows the platform player's sign-ins, which the game
  // data's load reports first.
  if (gAccountProcessMaker != nullptr) mAccountProcess = gAccountProcessMaker();
}

void cLOMGame::Destroy() {
  mPopupsEnabledHandler.Unregister();
  mPopupsDisabledHandler.Unregister();
}

void cLOMGame::OnPopupsEnabled(cObjectPtr) { cJXPushNotificationManager::Get()->SetPopupsEnabled(true); }

void cLOMGame::OnPopupsDisabled(cObjectPtr) { cJXPushNotificationManager::Get()->SetPopupsEnabled(false); }

void cLOMGame::InitGameConfig() {
  // The values are copied, so later changes to gGameConfig do not reach Connect.
  mTitleID = gGameConfig.titleID;
  mServerAddress = gGameConfig.regServerIP;
}

void cLOMGame::OnGameDataLoaded() {
  if (mGameDataLoaded) return;
  mGameDataLoaded = true;
  // The clock measures itself against the server from the first connection.
  PlatformLib::GameServerTime::Get();
  PlatformLib::GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
  // This relies on the state enum's order: every state below Connected, connecting included,
  // starts a new connection.
  if (connection.GetState() < PlatformLib::eGameServerConnectionState::Connected) Connect();
  cZaruvidAchievementHandler& achievements = *cZaruvidAchievementHandler::Get();
  achievements.Init();
  achievements.InitFullGame(true);
  gVELMORGameServer.Init();
  // The sign-in handler is registered only after the game-server object's Init has run.
  mLoginHandler.Register(
      gVELMORGameServer.StateEvent,
      Jy::Delegate<void(int)>::create<cLOMGame, &cLOMGame::OnGameServerLoginChanged>(*this));
  // The friends' lists follow the player from now on, and the king pane's
  // top player with them.
  FriendsLBInfoHolder::Get();
  VedezizAvedInfoHolder::Get();
}

void cLOMGame::Connect() {
  PlatformLib::GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
  // A configured address wins; otherwise the catalogue's (which starts as
  // the configuration's).
  const Jy::String configured =
      PlatformLib::ReadAddressSetting(PlatformLib::kGameServerAddressSetting, kMaxSettingLength);
  // Example: a "GameServerAddress" setting of "host:443" wins outright. If the setting is empty, a
  // null catalogue address falls back to the one from InitGameConfig. A catalogue address that is
  // empty but not null is still used.
  mConnectRequest.address = configured.length > 0                   ? configured
                            : gVODHandler.GetRegServerIP().isNull() ? mServerAddress
                                                                    : gVODHandler.GetRegServerIP();
  mConnectRequest.titleID = mTitleID;
  // made tells GetConnectRequest's readers that a request has been filled in.
  mConnectRequest.made = true;
  const Jy::String caFile =
      PlatformLib::ReadGameServerSetting(PlatformLib::kGameServerCAFileSetting, kMaxSettingLength);
  // The CA file is set before Connect so this connection already trusts those authorities. An
  // empty setting leaves the SSL configuration unchanged.
  if (caFile.length > 0) PlatformLib::SSLConf::Get()->SetCAFile(caFile);
  JY_LOG(log_app, Jy::logInfo, "Game data loaded; game server %n, title %n", mConnectRequest.address,
         mConnectRequest.titleID);
  // The connection type is stored as an int and converted to the enum only here.
  connection.Connect(mConnectRequest.address, mConnectRequest.titleID, mConnectRequest.metricVersion,
                     static_cast<PlatformLib::eConnectionType>(mConnectRequest.connectionType));
}

void cLOMGame::OnGameServerLoginChanged(int state) {
  // Every other state, signed-in included, is ignored, so the event fires once per sign-in
  // attempt.
  if (state != static_cast<int>(PlatformLib::eGameServerConnectionState::SigningIn)) return;
  PlatformLib::System* system = PlatformLib::Singleton<PlatformLib::System>::Get();
  cGameServerConnectEvent(system->GetDeviceName(), system->GetOSVersion()).Trigger();
}

void cLOMGame::OnStartupFinished() { cStartupFinishedEvent().Trigger(); }

void cLOMGame::OnSingleGameEnd(const TableInfo& table, std::int64_t score, std::int64_t, std::int64_t,
                               std::int32_t value, bool counts) {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(Jy::PureString(kScreensLayer));
  PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> process =
      cZaruvidFinishSingleGameProcess::Create(table.contextId, score, value, counts);
  // The cast yields null when the layer is missing or is not a screen collection, and that leads
  // to the logged return.
  auto* screens = dynamic_cast<GUI::cGUIScreenCollection*>(layer.get());
  GUI::cGUIScreen* screen =
      screens != nullptr ? screens->GetScreenByName(Jy::PureString(kResultScreen)) : nullptr;
  if (screen == nullptr) {
    // The scores are still kept and sent; only nobody shows them.
    JY_LOG(log_app, Jy::logWarning, "No %n screen in a %n layer: the game of table %n ends unshown",
           Jy::PureString(kResultScreen), Jy::PureString(kScreensLayer), table.contextId);
    return;
  }
  // When the screen's handler is another type, the screen still opens but receives no process.
  if (auto* result = dynamic_cast<cSingleResultScreenInterface*>(screen->GetHandler()))
    result->OnSingleGameEnd(process, table);
  screens->Activate(Jy::PureString(kResultScreen), kResultScreenActivation);
}

void cLOMGame::OnPlatformlibStopped() { gVELMORGameServer.Destroy(); }

// ----------------------------------------------------------------------- this game

void cJXGame::Init() {
  // This guard stops a second call from registering the handlers twice. The base's own guard would
  // only skip the base's part.
  if (IsInitialised()) return;
  cLOMGame::Init();
  cJXOnlineConfig::Get();
  // When no online player exists at Init, user events are never followed for this run.
  if (cOnlinePlayer* player = cOnlinePlayer::Get()) {
    mUserEventHandler.Register(player->OnUserEvent,
                               Jy::Delegate<void(int)>::create<cJXGame, &cJXGame::OnUserEvent>(*this));
  }
  mVODChangedHandler.Register(gVODHandler.changed,
                              Jy::Delegate<void()>::create<cJXGame, &cJXGame::OnVODDataChangedEvent>(*this));
  mSignInHandler.Register(gVELMORGameServer.StateEvent,
                          Jy::Delegate<void(int)>::create<cJXGame, &cJXGame::OnSignInState>(*this));
}

void cJXGame::OnUserEvent(int event) {
  // Only a change of player starts the nick name; any other user event is ignored.
  if (event != cOnlinePlayer::kUserChanged) return;
  if (gVELMORGameServer.IsSignedIn()) {
    StartNickName();
  } else {
    // OnSignInState consumes this flag once the game server reports that it is signed in.
    mNickNamePending = true;
  }
}

void cJXGame::OnSignInState(int state) {
  // Both a SignedIn state and a pending request are required, so a sign-in with nothing waiting
  // does nothing.
  if (state != static_cast<int>(PlatformLib::eGameServerConnectionState::SignedIn) || !mNickNamePending)
    return;
  StartNickName();
}

void cJXGame::StartNickName() {
  // The flag is cleared first. Assigning a new process replaces the previous pointer in mNickName.
  mNickNamePending = false;
  // Registers itself and runs on its own.
  mNickName = new cChangeDefaultNickNameToThirdPartyUserNameProcess();
}
