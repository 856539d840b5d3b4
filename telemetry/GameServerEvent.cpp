/*
 * Implements the wire writers for each value type and the assembly of one telemetry record. A
 * GSEParam holds function pointers chosen by its type; the event constructors copy the present
 * parameters in order and then at once pass the event to GameServerTelemetry::SendEvent, which can
 * size it with GetDataSize and append it with Write. Event types register themselves on
 * construction and unregister on destruction.
 */
#include "telemetry/GameServerEvent.h"

#include <bit>
#include <cmath>

#include "online/GameServerTime.h"
#include "telemetry/GameServerParameter.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/TelemetryStates.h"

namespace PlatformLib {

// 1.0f has bits 0x3F800000, whose exponent bits are not all set, so it is kept; +infinity is
// 0x7F800000 and becomes 0.0f.
float ValidateFloat(float value) {
  // All exponent bits set: an infinity or a NaN.
  return (std::bit_cast<std::uint32_t>(value) & 0x7F800000u) == 0x7F800000u ? 0.0f : value;
}

GameServerEventType::GameServerEventType(std::int32_t id, const Jy::PureString& name,
                                         const Jy::PureString& category)
    : mID(id), mName(name), mCategory(category) {
  // Registers this address, so the type must stay in place until destroyed.
  GameServerTelemetry::RegisterEventType(this);
}

GameServerEventType::~GameServerEventType() { GameServerTelemetry::UnregisterEventType(this); }

// Handlers -----------------------------------------------------------------------------

void GSEParamHandler<float>::Write(WriteBuffer& buffer, const void* value) {
  buffer.WriteUInt8(kGSETagFloat);
  // The tag byte plus the 4-byte bit pattern matches GetSize's 5.
  buffer.WriteUInt32(std::bit_cast<std::uint32_t>(ValidateFloat(*static_cast<const float*>(value))));
}

void GSEParamHandler<float>::ToString(GSEText& text, const void* value) {
  text.format("%n", *static_cast<const float*>(value));
}

void GSEParamHandler<bool>::Write(WriteBuffer& buffer, const void* value) {
  buffer.WriteUInt8(kGSETagBool);
  buffer.WriteUInt8(*static_cast<const bool*>(value) ? 1 : 0);
}

void GSEParamHandler<bool>::ToString(GSEText& text, const void* value) {
  text.set(*static_cast<const bool*>(value) ? "True" : "False");
}

std::int32_t GSEParamHandler<Jy::PureString>::GetSize(const void* value) {
  const Jy::PureString& text = *static_cast<const Jy::PureString*>(value);
  const std::int32_t length = text.data != nullptr && text.length > 0 ? text.length : 0;
  // Tag, 2-byte length, then the bytes: "tilt" gives 3+4=7, a 70,000-byte text 3+65,535, and null
  // data 3.
  return 3 + (length > 0xFFFF ? 0xFFFF : length);
}

void GSEParamHandler<Jy::PureString>::Write(WriteBuffer& buffer, const void* value) {
  buffer.WriteUInt8(kGSETagText);
  buffer.WriteJyString2L(*static_cast<const Jy::PureString*>(value));
}

void GSEParamHandler<Jy::PureString>::ToString(GSEText& text, const void* value) {
  text.set(*static_cast<const Jy::PureString*>(value));
}

template <class C>
std::int32_t GSEObjectHandler<C>::GetEventParamNum(const void* value) {
  // An element of a collection adds its index as a fourth value.
  return (*static_cast<C* const*>(value))->GetCollectionIndex() == C::kNoIndex ? 3 : 4;
}

template <class C>
std::int32_t GSEObjectHandler<C>::GetType(const void* value) {
  return (*static_cast<C* const*>(value))->GetType();
}

template <class C>
std::int32_t GSEObjectHandler<C>::GetSize(const void* value) {
  return (*static_cast<C* const*>(value))->GetEventDataSize();
}

template <class C>
void GSEObjectHandler<C>::Write(WriteBuffer& buffer, const void* value) {
  (*static_cast<C* const*>(value))->EventWrite(buffer);
}

template <class C>
void GSEObjectHandler<C>::ToString(GSEText& text, const void* value) {
  text.set((*static_cast<C* const*>(value))->ToString());
}

// The member definitions live only here, so both object kinds are instantiated explicitly.
template struct GSEObjectHandler<GameServerStateBase>;
template struct GSEObjectHandler<GameServerParameterBase>;

// Events ---------------------------------------------------------------------------------

GameServerEvent::GameServerEvent(const GameServerEventType& type, const GSEParam& p1, const GSEParam& p2,
                                 const GSEParam& p3, const GSEParam& p4, const GSEParam& p5,
                                 const GSEParam& p6, const GSEParam& p7, const GSEParam& p8,
                                 const GSEParam& p9, const GSEParam& p10, const GSEParam& p11,
                                 const GSEParam& p12, const GSEParam& p13, const GSEParam& p14,
                                 const GSEParam& p15, const GSEParam& p16, const GSEParam& p17,
                                 const GSEParam& p18, const GSEParam& p19, const GSEParam& p20)
    : mType(&type) {
  // With p1 and p3 present and p2 absent, mParams holds p1 then p3 and mCount is 2.
  const GSEParam* params[kMaxParams] = {&p1,  &p2,  &p3,  &p4,  &p5,  &p6,  &p7,  &p8,  &p9,  &p10,
                                        &p11, &p12, &p13, &p14, &p15, &p16, &p17, &p18, &p19, &p20};
  for (const GSEParam* param : params)
    if (param->IsPresent()) mParams[mCount++] = *param;
  // Sent from the constructor, after mCount is final.
  GameServerTelemetry::SendEvent(*this);
}

// Reads at most kMaxParams elements.
GameServerEvent::GameServerEvent(const GameServerEventType& type, const ParamArray& params) : mType(&type) {
  // An absent element would have no functions to call: it is left out too.
  for (std::int32_t i = 0; i < params.count && i < kMaxParams; ++i)
    if (params[i].IsPresent()) mParams[mCount++] = params[i];
  GameServerTelemetry::SendEvent(*this);
}

std::int32_t GameServerEvent::GetDataSize() const {
  // The header is 2+4+8+1 = 15 bytes; adding an integer (9) and "tilt" (7) gives 31.
  std::int32_t size = kGSERecordHeaderSize;
  for (std::int32_t i = 0; i < mCount; ++i) size += mParams[i].GetSize();
  return size;
}

void GameServerEvent::Write(std::uint32_t number, WriteBuffer& buffer) const {
  // Only the low 16 bits go out: id 0x12345 is written as 0x2345.
  buffer.WriteUInt16(static_cast<std::uint16_t>(mType->GetID() & 0xFFFF));
  buffer.WriteUInt32(number);
  buffer.WriteInt64(GameServerTime::Get()->GetTimeStamp(false));
  // Counts values, not parameters: an integer plus a state outside a collection gives 1+3 = 4.
  std::uint8_t values = 0;
  for (std::int32_t i = 0; i < mCount; ++i)
    values = static_cast<std::uint8_t>(values + mParams[i].GetEventParamNum());
  buffer.WriteUInt8(values);
  for (std::int32_t i = 0; i < mCount; ++i) mParams[i].Write(buffer);
}

}  // namespace PlatformLib
