#pragma once

#include "telemetry/GameServerTelemetryService.h"
#include "telemetry/TelemetryStates.h"
#include "tests/support/FakePlatformServices.h"

namespace JyFuzz {

// The telemetry definitions and one service on the link, made once and
// driven by the target, never by the process manager. Saves go to a cache
// folder that does not exist: they fail cleanly.
inline PlatformLib::GameServerTelemetryService* TelemetryService(PlatformLib::TelemetryLink* link) {
  static AppTest::FakePlatformServices* services = new AppTest::FakePlatformServices;
  (void)services;
  static PlatformLib::GameServerTelemetryService* service = [link] {
    PlatformLib::InitTelemetry();
    auto* made = new PlatformLib::GameServerTelemetryService(link);
    made->Unregister();
    return made;
  }();
  return service;
}

}  // namespace JyFuzz
