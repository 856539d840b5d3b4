#include "app/online/GameCenterDashboard.h"

#include "app/online/AccountLog.h"
#include "app/online/GameCenter.h"
#include "host/account/PlayerAccountService.h"

cGameCenterDashboard gGameCenterDashboard;

namespace {

// Awaits cGameCenterPopUpEvent (telemetry): raised with whether the view opened.
void raisePopUpEvent(bool shown) { (void)shown; }

// Awaits ciOSGameCenterNotConnectedProcess (online services): one message
// telling the player the account is not signed in, held until it finishes.
void tellNotConnected() {}

}  // namespace

void cGameCenterDashboard::showGameCenter() {
  Host::PlayerAccountService& account = Host::playerAccount();
  if (account.isAuthenticated()) {
    raisePopUpEvent(true);
    if (account.presentLeaderboardView([this] { gameCenterViewControllerDidFinish(); })) {
      ++mViewsShown;
      mViewShown = true;
    } else {
      JY_LOG(log_account, Jy::logNotice, "The player account has no leaderboard view to show");
    }
    return;
  }
  raisePopUpEvent(false);
  GameCenter::authenticateLocalPlayer();
  tellNotConnected();
}

void cGameCenterDashboard::gameCenterViewControllerDidFinish() {
  if (!mViewShown) return;
  mViewShown = false;
  Host::playerAccount().dismissPresentedView();
}
