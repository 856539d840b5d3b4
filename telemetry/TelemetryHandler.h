#pragma once

#include "jy/core/Tuple.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/Singleton.h"

// The process-wide carrier of gameplay notifications that table objects
// raise and telemetry listeners subscribe to, so neither needs the other:
//
//     PlatformLib::Singleton<TelemetryHandler>::Get()->ballLost.Trigger();
class TelemetryHandler : public PlatformLib::Singleton<TelemetryHandler> {
 public:
  // The ball manager raises it at the end of every ball.
  PlatformLib::Event<void()> ballLost;
  // A table raises it with the position of a ball it had to free because it
  // stuck.
  PlatformLib::Event<void(const Jy::Vector3_float&)> ballSearch;

 private:
  friend class PlatformLib::Singleton<TelemetryHandler>;
  TelemetryHandler() = default;
};
