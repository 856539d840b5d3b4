#include "app/startup/LayerHooks.h"

#include <memory>

#include "content/LOMGame.h"
#include "online/ZaruvidPresenceHandler.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "telemetry/AppEvents.h"

namespace {

std::unique_ptr<cAppletGame> makeGame() { return std::unique_ptr<cAppletGame>(cLOMGame::Create()); }

PlatformLib::PPtr<cPresenceHandler> makePresenceHandler() { return cZaruvidPresenceHandler::Create(); }

void raiseSessionEnd() { cSessionEndEvent().Trigger(); }

}  // namespace

void installLayerHooks() {
  cAppletMakers makers;
  makers.game = &makeGame;
  makers.presenceHandler = &makePresenceHandler;
  gApplet.SetMakers(makers);
  gameFlow.setPlayPeriodEndHook(&raiseSessionEnd);
}
