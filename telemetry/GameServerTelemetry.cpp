#include "telemetry/GameServerTelemetry.h"

#include "platformlib/core/PLock.h"

namespace PlatformLib {

namespace {

struct Registries {
  PLock lock;
  std::int32_t configurationVersion = 0;
  Jy::DynamicArray<GameServerParameterBase*> parameters;
  Jy::DynamicArray<GameServerEventType*> eventTypes;
};

// Made by the first registration, so it outlives the function-local statics
// registered after it.
Registries& Registry() {
  static Registries registries;
  return registries;
}

template <class T>
void Remove(Jy::DynamicArray<T*>& list, T* entry) {
  for (std::int32_t i = list.count - 1; i >= 0; --i) {
    if (list.items[i] != entry) continue;
    list.removeAt(i);
    return;
  }
}

// The newest entry of that name: a later registration hides an earlier one.
template <class T>
T* FindNewest(const Jy::DynamicArray<T*>& list, const Jy::PureString& name) {
  for (std::int32_t i = list.count - 1; i >= 0; --i)
    if (list.items[i]->GetName() == name) return list.items[i];
  return nullptr;
}

}  // namespace

GameServerEventType::GameServerEventType(std::int32_t id, const Jy::PureString& name,
                                         const Jy::PureString& category)
    : mID(id), mName(name), mCategory(category) {
  GameServerTelemetry::RegisterEventType(this);
}

GameServerEventType::~GameServerEventType() { GameServerTelemetry::UnregisterEventType(this); }

GameServerEvent& GameServerEvent::AddInt(std::int64_t value) {
  GameServerEventParam& param = mParams.add();
  param.kind = GameServerEventParam::kInt;
  param.integer = value;
  return *this;
}

GameServerEvent& GameServerEvent::AddFloat(float value) {
  GameServerEventParam& param = mParams.add();
  param.kind = GameServerEventParam::kFloat;
  param.number = value;
  return *this;
}

GameServerEvent& GameServerEvent::AddText(const Jy::PureString& value) {
  GameServerEventParam& param = mParams.add();
  param.kind = GameServerEventParam::kText;
  param.text = value;
  return *this;
}

void GameServerEvent::Send() const { GameServerTelemetry::GetSentEvent().Trigger(*this); }

void GameServerTelemetry::RegisterParameter(GameServerParameterBase* parameter) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  registry.parameters.add(parameter);
}

void GameServerTelemetry::UnregisterParameter(GameServerParameterBase* parameter) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  Remove(registry.parameters, parameter);
}

GameServerParameterBase* GameServerTelemetry::GetParameter(const Jy::PureString& name) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return FindNewest(registry.parameters, name);
}

void GameServerTelemetry::ApplyConfiguration(const ParameterTextLookup& lookup, bool fromServer) {
  Registries& registry = Registry();
  // Recursive: a listener may look parameters up.
  ScopeLock guard(registry.lock);
  const std::int32_t version = registry.configurationVersion;
  // A listener may make new parameters (an accessor's first use): walk a copy.
  Jy::DynamicArray<GameServerParameterBase*> parameters;
  for (std::int32_t i = 0; i < registry.parameters.count; ++i) parameters.add(registry.parameters.items[i]);
  for (std::int32_t i = 0; i < parameters.count; ++i) {
    GameServerParameterBase* parameter = parameters.items[i];
    Jy::PureString text;
    bool found = false;
    if (parameter->HasDimension()) {
      Jy::String key;
      key.format("%n:%n", parameter->GetName(), parameter->GetCollectionIndex());
      found = lookup(key, text);
    }
    if (!found && !lookup(parameter->GetName(), text)) continue;
    if (fromServer) {
      parameter->UpdateCache(text, version);
    } else {
      parameter->InitializeCache(text, version);
    }
  }
  ++registry.configurationVersion;
}

std::int32_t GameServerTelemetry::GetConfigurationVersion() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return registry.configurationVersion;
}

void GameServerTelemetry::RegisterEventType(GameServerEventType* type) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  registry.eventTypes.add(type);
}

void GameServerTelemetry::UnregisterEventType(GameServerEventType* type) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  Remove(registry.eventTypes, type);
}

GameServerEventType* GameServerTelemetry::GetEventTypeByName(const Jy::PureString& name) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return FindNewest(registry.eventTypes, name);
}

Event<void(const Jy::PureString&, GameServerParameterBase*)>&
GameServerTelemetry::GetParameterChangedEvent() {
  static Event<void(const Jy::PureString&, GameServerParameterBase*)> changed;
  return changed;
}

Event<void(const GameServerParameterBase&, const DataBuffer&)>&
GameServerTelemetry::GetParameterRecordEvent() {
  static Event<void(const GameServerParameterBase&, const DataBuffer&)> record;
  return record;
}

Event<void(const GameServerEvent&)>& GameServerTelemetry::GetSentEvent() {
  static Event<void(const GameServerEvent&)> sent;
  return sent;
}

#define PINBALL_GAMEPLAY_EVENT_TYPE(Name, id)                \
  GameServerEventType& GameServer##Name##Event::GetType() {  \
    static GameServerEventType type(id, #Name, "gameplay_"); \
    return type;                                             \
  }
PINBALL_GAMEPLAY_EVENT_TYPE(VornixEvent, 1130)
PINBALL_GAMEPLAY_EVENT_TYPE(BallLaunch, 1603)
PINBALL_GAMEPLAY_EVENT_TYPE(BallSave, 1604)
PINBALL_GAMEPLAY_EVENT_TYPE(BallOut, 1605)
PINBALL_GAMEPLAY_EVENT_TYPE(Tilt, 1606)
PINBALL_GAMEPLAY_EVENT_TYPE(MissionStart, 1607)
PINBALL_GAMEPLAY_EVENT_TYPE(MissionEnd, 1608)
PINBALL_GAMEPLAY_EVENT_TYPE(Outlane, 1609)
PINBALL_GAMEPLAY_EVENT_TYPE(Kickback, 1610)
PINBALL_GAMEPLAY_EVENT_TYPE(BallSearch, 1620)
#undef PINBALL_GAMEPLAY_EVENT_TYPE

void RegisterGameplayEventTypes() {
  GameServerVornixEventEvent::GetType();
  GameServerBallLaunchEvent::GetType();
  GameServerBallSaveEvent::GetType();
  GameServerBallOutEvent::GetType();
  GameServerTiltEvent::GetType();
  GameServerMissionStartEvent::GetType();
  GameServerMissionEndEvent::GetType();
  GameServerOutlaneEvent::GetType();
  GameServerKickbackEvent::GetType();
  GameServerBallSearchEvent::GetType();
}

}  // namespace PlatformLib
