#include "telemetry/AppTelemetryEventTypes.h"

namespace PlatformLib {

namespace {

// An enumeration goes as its 32-bit value widened to a 64-bit integer.
template <class E>
long long Widen(E value) {
  return static_cast<long long>(static_cast<std::uint32_t>(value));
}

// One event of the type with the arguments in order; nothing is kept.
template <class... Args>
void Send(const GameServerEventType& type, const Args&... args) {
  GameServerEvent event(type, GSEParam(args)...);
}

}  // namespace

#define PINBALL_APP_EVENT_DEFINE(Name, id, category, parameters, arguments) \
  GameServerEventType& GameServer##Name##Event::GetType() {                 \
    static GameServerEventType type(id, #Name, category);                   \
    return type;                                                            \
  }                                                                         \
  void GameServer##Name##Event::Create parameters { Send(GetType() PINBALL_APP_EVENT_ARGS arguments); }
#define PINBALL_APP_EVENT_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
PINBALL_APP_TELEMETRY_EVENTS(PINBALL_APP_EVENT_DEFINE)
#undef PINBALL_APP_EVENT_ARGS
#undef PINBALL_APP_EVENT_DEFINE

void RegisterAppTelemetryEventTypes() {
#define PINBALL_APP_EVENT_REGISTER(Name, id, category, parameters, arguments) \
  GameServer##Name##Event::GetType();
  PINBALL_APP_TELEMETRY_EVENTS(PINBALL_APP_EVENT_REGISTER)
#undef PINBALL_APP_EVENT_REGISTER
}

}  // namespace PlatformLib
