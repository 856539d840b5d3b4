/*
 * Installs the application-level makers and callbacks that lower libraries call back into. These
 * cover the applet's game and presence-handler makers, telemetry event triggers, profile storage
 * for the game-server login, platform leaderboard and achievement functions, and the platform
 * processes that menus and screens open. installLayerHooks hands all of them over in one pass, and
 * the small functions above it are what it hands over. The hook objects it installs by address are
 * function-local statics, so they outlive the call. The functions read shared globals such as
 * userProfile, gTableInfoHolder and net each time they run, not when they are installed.
 */
#include "app/startup/LayerHooks.h"

#include <memory>

#include "app/flow/GuiSkin.h"
#include "app/flow/GuiViewer.h"
#include "app/flow/ModelViewer.h"
#include "app/online/AppleRankingSystemHandler.h"
#include "app/online/GameCenter.h"
#include "app/online/Net.h"
#include "app/online/PersonalDataDashboard.h"
#include "app/online/QRTUserProcess.h"
#include "app/online/SyncGameCenterScores.h"
#include "app/startup/AppDelegate.h"
#include "app/views/EULAViewProcess.h"
#include "app/views/FeedbackMail.h"
#include "app/views/KeyboardDialog.h"
#include "app/views/NativeViewHost.h"
#include "app/views/Trailer.h"
#include "app/views/ViewControllers.h"
#include "content/LOMGame.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "host/services/MailComposer.h"
#include "menu/EULAView.h"
#include "menu/FeedbackMail.h"
#include "menu/GUIMainMenuObject.h"
#include "menu/InGameGUILayer.h"
#include "menu/lb/LBScreen.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/MenuScreen.h"
#include "menu/screens/PauseScreen.h"
#include "menu/screens/SkinSelectorScreen.h"
#include "online/AchievementHandler.h"
#include "online/GameServerConfig.h"
#include "online/LeaderboardProcesses.h"
#include "online/VELMORGameServer.h"
#include "online/ZaruvidPresenceHandler.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "table/TableHudLayout.h"
#include "telemetry/AppEvents.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "telemetry/TableGameEvents.h"

namespace {

// The raw pointer from cLOMGame::Create is wrapped at once, so the unique_ptr owns the game from
// here on.
std::unique_ptr<cAppletGame> makeGame() { return std::unique_ptr<cAppletGame>(cLOMGame::Create()); }

PlatformLib::PPtr<cPresenceHandler> makePresenceHandler() { return cZaruvidPresenceHandler::Create(); }

// The empty pointer returned while either viewer has something requested is how the game is told
// to make no account process.
PlatformLib::PPtr<PlatformLib::Process> makeAccountProcess() {
  // The viewers show content to a developer: no player, no legal terms.
  if (!GuiViewerObject::RequestedLayers().empty() || !ModelViewerObject::RequestedModel().empty())
    return PlatformLib::PPtr<PlatformLib::Process>();
  return PlatformLib::PPtr<PlatformLib::Process>(cJXiOSQRTUserProcess::Get());
}

void raiseSessionEnd() { cSessionEndEvent().Trigger(); }

// The orientation value is passed on unchanged to the event.
void raiseOrientationChanged(std::int32_t orientation) {
  cScreenOrientationChangedEvent(orientation).Trigger();
}

// The game-server login goes into the player's profile, which is saved soon.
class ProfileLogin final : public cGameServerProfileHook {
 public:
  // Both fields are set before write(), so one write saves the ID and key together, and each
  // stored login writes the profile again.
  void StoreLogin(std::uint64_t userID, const Jy::PureString& userKey) override {
    userProfile.gameServer.SetUserID(userID);
    userProfile.gameServer.SetUserKey(userKey);
    userProfile.write();
  }
};

// Forwards the process, data info and cache to the net object's leaderboard event as given.
void deliverLeaderboard(PlatformLib::Process* process, const sLBDataInfo& info,
                        PlatformLib::ScoreboardCache* cache) {
  net.OnLeaderboardData.Trigger(process, info, cache);
}

}  // namespace

void readProfileMetricSettings(sProfileMetricSettings& settings) {
  const AppDelegate* delegate = AppDelegate::GetCurrent();
  // Without a current delegate the token is an empty string rather than left as it was.
  settings.deviceToken = delegate != nullptr ? delegate->getDeviceToken() : Jy::String();
  // The layout keeps only the bits of its fields.
  TableHudLayout layout;
  // The stored value is narrowed to unsigned short before the layout reads it, so only its low 16
  // bits reach the layout; get() then returns what the layout kept.
  layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
  settings.hudLayout = layout.get();
  settings.ballTrails = userProfile.ballTrailEnabled();
  settings.challengeDisplay = userProfile.competitionNotifyEnabled();
  settings.popupScore = userProfile.popupScore();
  settings.majorPopupScore = userProfile.majorPopupScore();
  settings.nudgeSensitivity = userProfile.control_nudgeSensitivity();
  settings.sfxVolume = userProfile.sfxVolume();
  settings.physicalSfxVolume = userProfile.physicalSfxVolume();
  settings.musicVolume = userProfile.musicVolume();
}

void raiseAchievementUnlocked(std::int32_t id) { cZaruvidAchievementEventBase::Trigger(id); }

// Read from the telemetry parameter on every call, so a later change of the parameter is seen by
// the next read.
Jy::String readGameConfigAddress() {
  return PlatformLib::GameServerTelemetryParameters::ParameterGame_config_url().Get();
}

std::int32_t TableListMetricSource::GetTableCount() const { return gTableInfoHolder.GetTableCount(); }

// Range is checked before lookup, and a null record also fails; on either false `facts` is left
// untouched. Example: with 3 tables, index 3 or -1 gives false.
bool TableListMetricSource::GetTableFacts(std::int32_t index, sTableMetricFacts& facts) const {
  if (index < 0 || index >= gTableInfoHolder.GetTableCount()) return false;
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.GetTableInfo(index);
  if (!record) return false;
  facts.group = record->IsGroup();
  facts.startable = record->IsStartable();
  facts.baseTable = record->IsBaseTable();
  facts.pltid = record->GetPLTID();
  return true;
}

// `pltid` is written only when a record is found for the context ID.
bool TableListMetricSource::FindPLTIDByContextID(std::int32_t contextID, std::int32_t& pltid) const {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextID);
  if (!record) return false;
  pltid = record->GetPLTID();
  return true;
}

void installLayerHooks() {
  cAppletMakers makers;
  makers.game = &makeGame;
  makers.presenceHandler = &makePresenceHandler;
  gApplet.SetMakers(makers);
  gameFlow.setPlayPeriodEndHook(&raiseSessionEnd);
  GUI::gGUI.SetOrientationChangedHook(&raiseOrientationChanged);
  GUI::gGUI.GetGraphicsLib().SetSkinMaterialsHook(&guiSkinUpdateMaterials);
  // Static so that the address handed to SetGameServerProfileHook stays valid after this function
  // returns.
  static ProfileLogin profileLogin;
  SetGameServerProfileHook(&profileLogin);
  // The four functions go over in one brace list, in the order the leaderboard hook struct
  // declares its members.
  SetPlatformLeaderboardHooks({&GameCenter::convertLB, &GameCenter::unlockAchievement,
                               &GameCenter::isAchievementUnlocked, &deliverLeaderboard});
  cProfileChangedLiteEvent::SetProfileSource(&readProfileMetricSettings);
  // Static for the same reason as profileLogin: Install keeps only its address.
  static TableListMetricSource tableList;
  cTableMetricSource::Install(&tableList);
  cZaruvidAchievementHandler::SetUnlockEventHook(&raiseAchievementUnlocked);
  PlatformLib::GameServerConfig::SetAddressSource(&readGameConfigAddress);
  cZaruvidOSKDialogProcess::SetMaker(&cAppleOSKDialogProcess::Make);
  cLoadingScreen::SetSkinActivator(&ActivateGUISkin);
  // The lambda adapts watchTrailer to the hook's signature; the context ID is passed through.
  cDelayedActivationScreen::SetTrailerHook([](std::int32_t contextId) { watchTrailer(contextId); });
  cSendFeedbackMailInternalProcess::SetMaker(&cSendFeedbackMailiOSProcess::Make);
  EULAView::SetOpener(&ciOSViewEULAProcess::Open);
  cLOMGame::SetAccountProcessMaker(&makeAccountProcess);
  // The main-menu hooks are gathered in one struct and set together.
  cGUIMainMenuObject::sAppHooks mainMenu;
  mainMenu.offerPromotion = [] { return showPromotion(); };
  // The display byte is read from net each time the hook runs, not copied now.
  mainMenu.platformDisplayByte = [] { return net.mDisplayByte; };
  cGUIMainMenuObject::SetAppHooks(mainMenu);
  cMenuScreen::sManagePersonalData = [](cMenuScreen&) {
    cOpenManageYourPersonalDataDashboardProcess::ManagePersonalData();
  };
  // Each lambda makes its platform object (mail composer, ranking handler) as a temporary on every
  // call.
  cPauseScreen::sPlatform pausePlatform;
  pausePlatform.canSendMail = [] { return Host::MailComposer().canSendMail(); };
  pausePlatform.systemVersion = [] { return nativeViewHost().SystemVersion(); };
  pausePlatform.isTVDevice = [] { return gApplet.IsTVDevice(); };
  pausePlatform.openDashboard = [] { cAppleRankingSystemHandler().OpenDashboard(); };
  cPauseScreen::SetPlatform(pausePlatform);
  cInGameGUILayer::SetDashboardOrientationHook(
      [](std::int32_t orientation) { cAppleRankingSystemHandler().SetDashboardOrientation(orientation); });
  // The first visit of the leaderboards starts carrying the platform's
  // scores over to the game server.
  cLBScreen::SetScoreSyncStarter([] { PlatformLib::Singleton<cJXSyncGameCenterToGameServerProcess>::Get(); });
}
