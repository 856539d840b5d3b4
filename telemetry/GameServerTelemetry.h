#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "telemetry/TelemetryStates.h"

// The telemetry service's registries: the server-tunable parameters (values
// the game server may change without a new build, read by name) and the
// telemetry event types (named kinds of records the game reports). Both are
// process-wide objects made by their accessors on first use; lookups by name
// take the registry's lock, so any thread may ask.

namespace PlatformLib {

// One server-tunable parameter: a name and number shared with the server and
// a typed current value (see GameServerParameter).
class GameServerParameterBase {
 public:
  // The index and the type codes are those of the states: one record form.
  static constexpr std::int32_t kNoIndex = GameServerStateBase::kNoIndex;
  static constexpr std::int32_t kTypeInt = GameServerStateBase::kTypeInt;
  static constexpr std::int32_t kTypeFloat = GameServerStateBase::kTypeFloat;
  static constexpr std::int32_t kTypeText = GameServerStateBase::kTypeText;
  static constexpr std::int32_t kTypeBool = GameServerStateBase::kTypeBool;
  // Older records name text parameters with this code as well.
  static constexpr std::int32_t kTypeTextAlt = 4;

  // A parameter that stands alone (index kNoIndex) registers itself.
  GameServerParameterBase(const Jy::PureString& name, std::int32_t id, std::int32_t index);
  virtual ~GameServerParameterBase();
  GameServerParameterBase(const GameServerParameterBase&) = delete;
  GameServerParameterBase& operator=(const GameServerParameterBase&) = delete;

  const Jy::String& GetName() const { return mName; }
  std::int32_t GetID() const { return mID; }
  std::int32_t GetCollectionIndex() const { return mCollectionIndex; }

  virtual std::int32_t GetType() const = 0;
  virtual Jy::String ValueToString() const = 0;

 private:
  Jy::String mName;
  std::int32_t mID;
  std::int32_t mCollectionIndex;
};

// A parameter of value type T: the value before the last change and the
// current one, both the default until the server sends another.
template <class T, std::int32_t TypeCode>
class GameServerParameter : public GameServerParameterBase {
 public:
  GameServerParameter(const Jy::PureString& name, std::int32_t id, std::int32_t index, const T& defaultValue)
      : GameServerParameterBase(name, id, index), mPrevious(defaultValue), mCurrent(defaultValue) {}

  const T& Get() const { return mCurrent; }
  const T& GetPrevious() const { return mPrevious; }
  // A new value from the server's configuration.
  void Set(const T& value) {
    mPrevious = mCurrent;
    mCurrent = value;
  }
  std::int32_t GetType() const override { return TypeCode; }
  Jy::String ValueToString() const override {
    if constexpr (TypeCode == kTypeBool) {
      return Jy::String(mCurrent ? "True" : "False");
    } else if constexpr (TypeCode == kTypeText) {
      return mCurrent;
    } else {
      Jy::String text;
      text.format("%n", mCurrent);
      return text;
    }
  }

 private:
  T mPrevious;
  T mCurrent;
};

using GameServerIntParameter = GameServerParameter<std::int64_t, GameServerParameterBase::kTypeInt>;
using GameServerFloatParameter = GameServerParameter<float, GameServerParameterBase::kTypeFloat>;
using GameServerStrParameter = GameServerParameter<Jy::String, GameServerParameterBase::kTypeText>;
using GameServerBoolParameter = GameServerParameter<bool, GameServerParameterBase::kTypeBool>;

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
