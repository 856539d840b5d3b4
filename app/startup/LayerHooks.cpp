#include "app/startup/LayerHooks.h"

#include <memory>

#include "app/flow/GuiSkin.h"
#include "app/online/GameCenter.h"
#include "app/online/Net.h"
#include "content/LOMGame.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "online/LeaderboardProcesses.h"
#include "online/VELMORGameServer.h"
#include "online/ZaruvidPresenceHandler.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "telemetry/AppEvents.h"

namespace {

std::unique_ptr<cAppletGame> makeGame() { return std::unique_ptr<cAppletGame>(cLOMGame::Create()); }

PlatformLib::PPtr<cPresenceHandler> makePresenceHandler() { return cZaruvidPresenceHandler::Create(); }

void raiseSessionEnd() { cSessionEndEvent().Trigger(); }

void raiseOrientationChanged(std::int32_t orientation) {
  cScreenOrientationChangedEvent(orientation).Trigger();
}

// The game-server login goes into the player's profile, which is saved soon.
class ProfileLogin final : public cGameServerProfileHook {
 public:
  void StoreLogin(std::uint64_t userID, const Jy::PureString& userKey) override {
    userProfile.gameServer.SetUserID(userID);
    userProfile.gameServer.SetUserKey(userKey);
    userProfile.write();
  }
};

void deliverLeaderboard(PlatformLib::Process* process, const sLBDataInfo& info,
                        PlatformLib::ScoreboardCache* cache) {
  net.OnLeaderboardData.Trigger(process, info, cache);
}

}  // namespace

void installLayerHooks() {
  cAppletMakers makers;
  makers.game = &makeGame;
  makers.presenceHandler = &makePresenceHandler;
  gApplet.SetMakers(makers);
  gameFlow.setPlayPeriodEndHook(&raiseSessionEnd);
  GUI::gGUI.SetOrientationChangedHook(&raiseOrientationChanged);
  GUI::gGUI.GetGraphicsLib().SetSkinMaterialsHook(&guiSkinUpdateMaterials);
  static ProfileLogin profileLogin;
  SetGameServerProfileHook(&profileLogin);
  SetPlatformLeaderboardHooks({&GameCenter::convertLB, &GameCenter::unlockAchievement,
                               &GameCenter::isAchievementUnlocked, &deliverLeaderboard});
}
