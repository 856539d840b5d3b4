/*
 * Defines the one global handler; sign-in and the dashboard go to the platform account code, and
 * the connected check asks the player-account service.
 */
#include "app/online/AppleRankingSystemHandler.h"

#include "app/online/GameCenter.h"
#include "app/online/GameCenterDashboard.h"
#include "host/account/PlayerAccountService.h"

cAppleRankingSystemHandler gRankingSystem;

void cAppleRankingSystemHandler::Init() { GameCenter::authenticateLocalPlayer(); }

void cAppleRankingSystemHandler::OpenDashboard() { gGameCenterDashboard.showGameCenter(); }

bool cAppleRankingSystemHandler::IsUserConnected() const { return Host::playerAccount().isAuthenticated(); }
