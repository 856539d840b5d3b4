#pragma once

#include "jy/core/Tuple.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/Singleton.h"

// The application's telemetry sources that are not event classes. A table
// raises ballSearch with the position of a ball it had to free because it
// stuck.
class TelemetryHandler : public PlatformLib::Singleton<TelemetryHandler> {
 public:
  PlatformLib::Event<void(const Jy::Vector3_float&)> ballSearch;
};
