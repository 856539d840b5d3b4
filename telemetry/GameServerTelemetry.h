#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "telemetry/GameServerParameter.h"
#include "telemetry/TelemetryStates.h"

// The telemetry service's registries: the server-tunable parameters (values
// the game server may change without a new build, read by name) and the
// telemetry event types (named kinds of records the game reports). Both are
// process-wide objects made by their accessors on first use; lookups by name
// take the registry's lock, so any thread may ask.

namespace PlatformLib {

// One kind of telemetry event: a number, a unique name and a grouping text
// ("gameplay_", "session", ...). Registers itself when made.
class GameServerEventType {
 public:
  GameServerEventType(std::int32_t id, const Jy::PureString& name, const Jy::PureString& category);
  ~GameServerEventType();
  GameServerEventType(const GameServerEventType&) = delete;
  GameServerEventType& operator=(const GameServerEventType&) = delete;

  std::int32_t GetID() const { return mID; }
  const Jy::String& GetName() const { return mName; }
  const Jy::String& GetCategory() const { return mCategory; }

 private:
  std::int32_t mID;
  Jy::String mName;
  Jy::String mCategory;
};

// One value of a telemetry event.
struct GameServerEventParam {
  enum Kind : std::int32_t { kInt = 0, kFloat = 1, kText = 2 };
  Kind kind = kInt;
  std::int64_t integer = 0;
  float number = 0.0f;
  Jy::String text;
};

// One telemetry event of a registered type with its values in order. Send
// hands it to the service's record writers (GameServerTelemetry::GetSentEvent).
class GameServerEvent {
 public:
  explicit GameServerEvent(const GameServerEventType& type) : mType(&type) {}

  GameServerEvent& AddInt(std::int64_t value);
  GameServerEvent& AddFloat(float value);
  // Any bytes: the text carries its length.
  GameServerEvent& AddText(const Jy::PureString& value);
  void Send() const;

  const GameServerEventType& GetEventType() const { return *mType; }
  std::int32_t GetParamCount() const { return mParams.count; }
  const GameServerEventParam& GetParam(std::int32_t index) const { return mParams.items[index]; }

 private:
  const GameServerEventType* mType;
  Jy::DynamicArray<GameServerEventParam> mParams;
};

class GameServerTelemetry {
 public:
  // A later parameter of the same name hides the earlier one until it goes.
  static void RegisterParameter(GameServerParameterBase* parameter);
  static void UnregisterParameter(GameServerParameterBase* parameter);
  // The registered parameter of that name, or null.
  static GameServerParameterBase* GetParameter(const Jy::PureString& name);
  // Where a configuration keeps the text of a key (a parameter's name, or
  // "name:dimension"): true with the text, false when it has none.
  using ParameterTextLookup = Jy::Delegate<bool(const Jy::PureString& key, Jy::PureString& text)>;
  // Hands every registered parameter its text from one configuration: one
  // loaded at start (InitializeCache) or one the server sent (UpdateCache),
  // with the configuration counter as its version; the counter then goes up.
  // A parameter the configuration has no text for keeps its value.
  static void ApplyConfiguration(const ParameterTextLookup& lookup, bool fromServer);
  static std::int32_t GetConfigurationVersion();

  // Raised with the name and the parameter whenever a configuration or a
  // restored state set a parameter's value.
  static Event<void(const Jy::PureString&, GameServerParameterBase*)>& GetParameterChangedEvent();
  // Raised with the parameter and the record body when the server changed
  // a value; the record queue listens here.
  static Event<void(const GameServerParameterBase&, const DataBuffer&)>& GetParameterRecordEvent();

  static void RegisterEventType(GameServerEventType* type);
  static void UnregisterEventType(GameServerEventType* type);
  // The registered event type of that name, or null.
  static GameServerEventType* GetEventTypeByName(const Jy::PureString& name);

  // Raised for every event sent, on the sending thread; the record queue
  // listens here.
  static Event<void(const GameServerEvent&)>& GetSentEvent();
};

// The script gameplay event types ("gameplay_"): the fixed "VornixEvent" of
// the table scripts' plain metric events and the eight named ones.
#define PINBALL_GAMEPLAY_EVENT_TYPE(Name)  \
  class GameServer##Name##Event {          \
   public:                                 \
    static GameServerEventType& GetType(); \
  };
PINBALL_GAMEPLAY_EVENT_TYPE(VornixEvent)
PINBALL_GAMEPLAY_EVENT_TYPE(BallLaunch)
PINBALL_GAMEPLAY_EVENT_TYPE(BallSave)
PINBALL_GAMEPLAY_EVENT_TYPE(BallOut)
PINBALL_GAMEPLAY_EVENT_TYPE(Tilt)
PINBALL_GAMEPLAY_EVENT_TYPE(MissionStart)
PINBALL_GAMEPLAY_EVENT_TYPE(MissionEnd)
PINBALL_GAMEPLAY_EVENT_TYPE(Outlane)
PINBALL_GAMEPLAY_EVENT_TYPE(Kickback)
PINBALL_GAMEPLAY_EVENT_TYPE(BallSearch)
#undef PINBALL_GAMEPLAY_EVENT_TYPE

// Registers the gameplay event types, "VornixEvent" first.
void RegisterGameplayEventTypes();

}  // namespace PlatformLib
