#include "telemetry/TelemetryStates.h"

#include "jy/base/Fatal.h"
#include "platformlib/core/PLock.h"
#include "telemetry/BallTrackingTelemetry.h"
#include "telemetry/GameServerSessionEvents.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameServerTelemetryParameters.h"

namespace PlatformLib {

namespace {

struct StateRegistry {
  PLock lock;
  Jy::DynamicArray<GameServerStateBase*> states;
};

// Made by the first registration, so it outlives every state (they are
// function-local statics made later and destroyed earlier).
StateRegistry& Registry() {
  static StateRegistry registry;
  return registry;
}

constexpr std::int32_t kMaxValueText = 900;

}  // namespace

GameServerStateBase::GameServerStateBase(const Jy::PureString& name, std::int32_t id,
                                         const Jy::PureString& scope, std::int32_t collectionIndex,
                                         std::int32_t extra1, std::int32_t extra2)
    : mName(name),
      mID(id),
      mScope(scope),
      mCollectionIndex(collectionIndex),
      mExtra1(extra1),
      mExtra2(extra2) {
  StateRegistry& registry = Registry();
  ScopeLock guard(registry.lock);
  for (std::int32_t i = 0; i < registry.states.count; ++i) {
    const GameServerStateBase* other = registry.states.items[i];
    if (other->mName == mName || other->mID == mID) JY_FATAL("GameServerStateBase: state registered twice");
  }
  registry.states.add(this);
}

GameServerStateBase::~GameServerStateBase() {
  StateRegistry& registry = Registry();
  ScopeLock guard(registry.lock);
  for (std::int32_t i = 0; i < registry.states.count; ++i) {
    if (registry.states.items[i] != this) continue;
    registry.states.removeAt(i);
    break;
  }
}

Jy::String GameServerStateBase::ToString() const {
  Jy::String value = ValueToString();
  if (value.length > kMaxValueText) value.set(value.data, kMaxValueText);
  Jy::String dimension;
  if (mCollectionIndex != kNoIndex) dimension.format(", Dim=%n", mCollectionIndex);
  Jy::String text;
  text.format("State[Name='%n'%n, Value=%n]", mName, dimension, value);
  return text;
}

std::int32_t GameServerStateBase::GetRegisteredCount() {
  StateRegistry& registry = Registry();
  ScopeLock guard(registry.lock);
  return registry.states.count;
}

GameServerStateBase* GameServerStateBase::GetRegistered(std::int32_t index) {
  StateRegistry& registry = Registry();
  ScopeLock guard(registry.lock);
  if (index < 0 || index >= registry.states.count) return nullptr;
  return registry.states.items[index];
}

GameServerStateBase* GameServerStateBase::FindByName(const Jy::PureString& name) {
  StateRegistry& registry = Registry();
  ScopeLock guard(registry.lock);
  for (std::int32_t i = 0; i < registry.states.count; ++i)
    if (registry.states.items[i]->mName == name) return registry.states.items[i];
  return nullptr;
}

GameServerStateBase* GameServerStateBase::FindByID(std::int32_t id) {
  StateRegistry& registry = Registry();
  ScopeLock guard(registry.lock);
  for (std::int32_t i = 0; i < registry.states.count; ++i)
    if (registry.states.items[i]->mID == id) return registry.states.items[i];
  return nullptr;
}

Event<void(GameServerStateBase*)>& GameServerStateBase::GetChangedEvent() {
  static Event<void(GameServerStateBase*)> changed;
  return changed;
}

Jy::String GameServerFloatState::ValueToString() const {
  Jy::String text;
  text.format("%n", mCurrent);
  return text;
}

Jy::String GameServerFloatState::PreviousValueToString() const {
  Jy::String text;
  text.format("%n", mPrevious);
  return text;
}

namespace GameServerTelemetryStates {

GameServerStrState* StateLanguage() {
  static GameServerStrState state("Language", 250, "account", GameServerStateBase::kNoIndex, 0, 999999, "");
  return &state;
}

GameServerFloatState* StatePlayMark() {
  static GameServerFloatState state("PlayMark", 252, "account", GameServerStateBase::kNoIndex, 0, 999999,
                                    0.0f);
  return &state;
}

}  // namespace GameServerTelemetryStates

void InitTelemetry() {
  GameServerTelemetryStates::StateLanguage();
  GameServerTelemetryStates::StatePlayMark();
  RegisterGameplayEventTypes();
  RegisterBallTrackingTelemetry();
  GameServerTelemetryParameters::RegisterOnlineConfigParameters();
  RegisterGameServerSessionEvents();
}

}  // namespace PlatformLib
