#include "telemetry/TelemetryStates.h"

#include <bit>

#include "telemetry/AppTelemetryEventTypes.h"
#include "telemetry/BallTrackingTelemetry.h"
#include "telemetry/GameServerSessionEvents.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "telemetry/GameServerTelemetryService.h"

namespace PlatformLib {

GameServerStateBase::GameServerStateBase(const Jy::PureString& name, std::int32_t id,
                                         const Jy::PureString& scope, std::int32_t collectionIndex,
                                         std::int32_t extra1, std::int32_t extra2)
    : mName(name),
      mID(id),
      mScope(scope),
      mCollectionIndex(collectionIndex),
      mExtra1(extra1),
      mExtra2(extra2) {
  GameServerTelemetry::RegisterState(this);
}

GameServerStateBase::~GameServerStateBase() {
  if (!HasIndex()) GameServerTelemetry::UnregisterState(this);
}

void GameServerStateBase::CreateTelemetryEvent() { GameServerStateChangedEvent::Create(this); }

Jy::String GameServerStateBase::ToString() const {
  Jy::String value = ValueToString();
  if (value.length > kMaxValueText) value.set(value.data, kMaxValueText);
  Jy::String dimension;
  if (HasIndex()) dimension.format(", Dim=%n", mCollectionIndex);
  Jy::String text;
  text.format("State[Name='%n'%n, Value=%n]", mName, dimension, value);
  return text;
}

// Value classes -----------------------------------------------------------------------------

void GameServerBoolState::WriteValue(WriteBuffer& buffer, const bool& value) const {
  buffer.WriteUInt8(kGSETagBool);
  buffer.WriteUInt8(value ? 1 : 0);
}

bool GameServerBoolState::Read(ReadBuffer& buffer, std::int32_t) {
  if (buffer.GetRemaining() < 2) return false;
  buffer.ReadUInt8();
  mCurrent = buffer.ReadUInt8() != 0;
  return true;
}

Jy::String GameServerIntState::ValueToString() const {
  Jy::String text;
  text.format("%n", mCurrent);
  return text;
}

void GameServerIntState::WriteValue(WriteBuffer& buffer, const std::int64_t& value) const {
  buffer.WriteUInt8(kGSETagInt);
  buffer.WriteInt64(value);
}

bool GameServerIntState::Read(ReadBuffer& buffer, std::int32_t) {
  if (buffer.GetRemaining() < 9) return false;
  buffer.ReadUInt8();
  mCurrent = buffer.ReadInt64();
  return true;
}

Jy::String GameServerFloatState::ValueToString() const {
  Jy::String text;
  text.format("%n", mCurrent);
  return text;
}

void GameServerFloatState::WriteValue(WriteBuffer& buffer, const float& value) const {
  const float valid = ValidateFloat(value);
  buffer.WriteUInt8(kGSETagFloat);
  buffer.WriteUInt32(std::bit_cast<std::uint32_t>(valid));
}

bool GameServerFloatState::Read(ReadBuffer& buffer, std::int32_t) {
  if (buffer.GetRemaining() < 5) return false;
  buffer.ReadUInt8();
  mCurrent = std::bit_cast<float>(buffer.ReadUInt32());
  return true;
}

std::int32_t GameServerStrState::GetValueSize(const Jy::String& value) const {
  return GSEParamHandler<Jy::PureString>::GetSize(static_cast<const Jy::PureString*>(&value));
}

void GameServerStrState::WriteValue(WriteBuffer& buffer, const Jy::String& value) const {
  GSEParamHandler<Jy::PureString>::Write(buffer, static_cast<const Jy::PureString*>(&value));
}

bool GameServerStrState::Read(ReadBuffer& buffer, std::int32_t) {
  if (buffer.GetRemaining() < 3) return false;
  const std::int32_t start = buffer.GetPosition();
  buffer.ReadUInt8();
  const std::int32_t length = buffer.ReadUInt16();
  if (buffer.GetRemaining() < length) {
    buffer.SetPosition(start);
    return false;
  }
  buffer.SetPosition(start + 1);
  mCurrent = buffer.ReadJyString2L();
  return true;
}

// Events -------------------------------------------------------------------------------------

GameServerEventType& GameServerStateChangedEvent::GetType() {
  static GameServerEventType type(1, "StateChanged", "State");
  return type;
}

void GameServerStateChangedEvent::Create(GameServerStateBase* state) {
  GameServerEvent(GetType(), GSEParam(state));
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

GameServerStateCollection<GameServerStrState>* StateSYSID3() {
  static GameServerStateCollection<GameServerStrState> state("SYSID3", 450, "account",
                                                             GameServerStateBase::kNoIndex, 0, 999999);
  return &state;
}

}  // namespace GameServerTelemetryStates

void InitTelemetry() {
  GameServerStateChangedEvent::GetType();
  GameServerParamChangedEvent::GetType();
  GameServerTelemetryStates::StateSYSID3();
  GameServerTelemetryStates::StateLanguage();
  GameServerTelemetryStates::StatePlayMark();
  RegisterTelemetryServiceDefinitions();
  RegisterAppTelemetryEventTypes();
  RegisterGameplayEventTypes();
  RegisterBallTrackingTelemetry();
  GameServerTelemetryParameters::RegisterOnlineConfigParameters();
  RegisterGameServerSessionEvents();
}

}  // namespace PlatformLib
