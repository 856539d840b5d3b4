/*
 * Shows the player-account service's leaderboard view when a player is authenticated and counts
 * each view shown. Without a player it raises the pop-up event with false, starts authentication
 * and keeps at most one running not-connected notice. The finish callback dismisses the view only
 * while mViewShown is set. Shutdown cancels any notice still held.
 */
#include "app/online/GameCenterDashboard.h"

#include "app/online/AccountLog.h"
#include "app/online/GameCenter.h"
#include "host/account/PlayerAccountService.h"
#include "telemetry/AppEvents.h"

cGameCenterDashboard gGameCenterDashboard;

namespace {

void raisePopUpEvent(bool signedIn) { cGameCenterPopUpEvent(signedIn).Trigger(); }

}  // namespace

void cGameCenterDashboard::tellNotConnected() {
  // One notice at a time.
  if (mNotConnectedProcess && mNotConnectedProcess->IsRunning()) return;
  mNotConnectedProcess = new ciOSGameCenterNotConnectedProcess;
}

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
  // A repeated finish, or one with no view shown, dismisses nothing.
  if (!mViewShown) return;
  mViewShown = false;
  Host::playerAccount().dismissPresentedView();
}

void cGameCenterDashboard::Shutdown() {
  if (mNotConnectedProcess) mNotConnectedProcess->Cancel();
  mNotConnectedProcess = nullptr;
}
