#pragma once

#include "telemetry/GameServerTelemetry.h"

// What the ball vacuums and the ball-path recorder read of the telemetry
// service: their server-tunable parameters and the recorder's event type.
// Every accessor makes and registers its object on first use; the
// telemetry's start-up (InitTelemetry) makes them all in its fixed order.

namespace PlatformLib {

// "BT_BallTracking" (1759, "balltracking"): one finished segment of the
// tracked ball's path.
class GameServerBT_BallTrackingEvent {
 public:
  static GameServerEventType& GetType();
};

// "PorszivoFactor" (float, 1.0): scales how far the ball vacuums reach.
GameServerFloatParameter& ParameterPorszivoFactor();
// "BT_BallTrackinEnabled2" (text, empty): the table ids whose ball path is
// recorded, comma-separated.
GameServerStrParameter& ParameterBallTrackingEnabled();
// "BT_BallTrackinLength" (integer, 1000): frames in one recorded segment.
GameServerIntParameter& ParameterBallTrackingLength();

}  // namespace PlatformLib
