/*
 * Defines the ball-tracking event type and three server-tunable parameters. Each accessor returns
 * a function-local static built on its first call, so its constructor runs once and later calls
 * share the same object.
 */
#include "telemetry/BallTrackingTelemetry.h"

namespace PlatformLib {

GameServerEventType& GameServerBT_BallTrackingEvent::GetType() {
  static GameServerEventType type(1759, "BT_BallTracking", "balltracking");
  return type;
}

GameServerFloatParameter& ParameterPorszivoFactor() {
  static GameServerFloatParameter parameter("PorszivoFactor", 1897, GameServerParameterBase::kNoIndex, 1.0f);
  return parameter;
}

GameServerStrParameter& ParameterBallTrackingEnabled() {
  static GameServerStrParameter parameter("BT_BallTrackinEnabled2", 2628, GameServerParameterBase::kNoIndex,
                                          Jy::String(""));
  return parameter;
}

GameServerIntParameter& ParameterBallTrackingLength() {
  static GameServerIntParameter parameter("BT_BallTrackinLength", 2369, GameServerParameterBase::kNoIndex,
                                          1000);
  return parameter;
}

}  // namespace PlatformLib
