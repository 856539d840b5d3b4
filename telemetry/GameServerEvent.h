#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "jy/containers/EmbeddedArray.h"
#include "jy/core/String.h"
#include "platformlib/io/DataBuffer.h"

// Telemetry events: one registered event type and up to 20 typed values,
// written as one record straight into the telemetry service's open event
// buffer when the event is built. Every value is a wire tag and its bytes
// (big-endian):
//
//   integer (every enumeration too)  type 0, tag 0, 8 bytes signed
//   float                            type 1, tag 1, 4 bytes IEEE (NaN, inf -> 0.0)
//   text                             type 2, tag 4, u16 length, the bytes
//   boolean                          type 3, tag 3, 1 byte
//
// A record: u16 type id (low 16 bits), u32 number of the event within its
// type, s64 game-server time stamp, u8 count of values, the values.
//
//     const std::int64_t score = 1200;
//     GameServerEvent(GameServerTiltEvent::GetType(), GSEParam(score), GSEParam("tilt"));

namespace PlatformLib {

class GameServerStateBase;
class GameServerParameterBase;

// The value types and wire tags.
inline constexpr std::int32_t kGSETypeInt = 0;
inline constexpr std::int32_t kGSETypeFloat = 1;
inline constexpr std::int32_t kGSETypeText = 2;
inline constexpr std::int32_t kGSETypeBool = 3;
inline constexpr std::uint8_t kGSETagInt = 0;
inline constexpr std::uint8_t kGSETagFloat = 1;
inline constexpr std::uint8_t kGSETagBool = 3;
inline constexpr std::uint8_t kGSETagText = 4;
// The bytes of a record before its values.
inline constexpr std::int32_t kGSERecordHeaderSize = 15;

// The value itself when finite, else 0.0 (all exponent bits set counts as
// not finite): the server reads numbers only.
float ValidateFloat(float value);

// A value's text form for diagnostics.
using GSEText = Jy::EmbeddedString<1024>;

// One kind of telemetry event: a number (its low 16 bits go into records), a
// unique name and a grouping text ("gameplay_", "session", ...). Registers
// itself with the telemetry service when made; made once by its accessor and
// kept until the program ends.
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

// The five functions of one value type. Integers of any width and
// enumerations are written as 64-bit integers.
template <class T>
struct GSEParamHandler;

template <class T>
requires((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>) struct GSEParamHandler<T> {
  static std::int64_t Value(const void* value) {
    if constexpr (std::is_enum_v<T>) {
      return static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(*static_cast<const T*>(value)));
    } else {
      return static_cast<std::int64_t>(*static_cast<const T*>(value));
    }
  }
  static std::int32_t GetEventParamNum(const void*) { return 1; }
  static std::int32_t GetType(const void*) { return kGSETypeInt; }
  static std::int32_t GetSize(const void*) { return 9; }
  static void Write(WriteBuffer& buffer, const void* value) {
    buffer.WriteUInt8(kGSETagInt);
    buffer.WriteInt64(Value(value));
  }
  static void ToString(GSEText& text, const void* value) { text.format("%n", Value(value)); }
};

template <>
struct GSEParamHandler<float> {
  static std::int32_t GetEventParamNum(const void*) { return 1; }
  static std::int32_t GetType(const void*) { return kGSETypeFloat; }
  static std::int32_t GetSize(const void*) { return 5; }
  static void Write(WriteBuffer& buffer, const void* value);
  static void ToString(GSEText& text, const void* value);
};

template <>
struct GSEParamHandler<bool> {
  static std::int32_t GetEventParamNum(const void*) { return 1; }
  static std::int32_t GetType(const void*) { return kGSETypeBool; }
  static std::int32_t GetSize(const void*) { return 2; }
  static void Write(WriteBuffer& buffer, const void* value);
  static void ToString(GSEText& text, const void* value);
};

// Every engine text type (Jy::String too) through its Jy::PureString part.
// What a 16-bit length cannot hold is cut to 65,535 bytes.
template <>
struct GSEParamHandler<Jy::PureString> {
  static std::int32_t GetEventParamNum(const void*) { return 1; }
  static std::int32_t GetType(const void*) { return kGSETypeText; }
  static std::int32_t GetSize(const void* value);
  static void Write(WriteBuffer& buffer, const void* value);
  static void ToString(GSEText& text, const void* value);
};

// A character array (a string literal): the text up to its first zero, and
// never past the array.
template <std::size_t N>
struct GSEParamHandler<char[N]> {
  static Jy::PureString Text(const void* value) {
    const char* text = static_cast<const char*>(value);
    std::size_t length = 0;
    while (length < N && text[length] != '\0') ++length;
    return Jy::PureString(text, static_cast<std::int32_t>(length));
  }
  static std::int32_t GetEventParamNum(const void*) { return 1; }
  static std::int32_t GetType(const void*) { return kGSETypeText; }
  static std::int32_t GetSize(const void* value) {
    const Jy::PureString text = Text(value);
    return GSEParamHandler<Jy::PureString>::GetSize(&text);
  }
  static void Write(WriteBuffer& buffer, const void* value) {
    const Jy::PureString text = Text(value);
    GSEParamHandler<Jy::PureString>::Write(buffer, &text);
  }
  static void ToString(GSEText& text, const void* value) { text.set(Text(value)); }
};

// A state or parameter (C is GameServerStateBase or
// GameServerParameterBase): its event form, three typed values (id,
// previous, current) or four for an element of a collection (the index
// after the id).
template <class C>
struct GSEObjectHandler {
  static std::int32_t GetEventParamNum(const void* value);
  static std::int32_t GetType(const void* value);
  static std::int32_t GetSize(const void* value);
  static void Write(WriteBuffer& buffer, const void* value);
  static void ToString(GSEText& text, const void* value);
};

template <>
struct GSEParamHandler<GameServerStateBase*> : GSEObjectHandler<GameServerStateBase> {};
template <>
struct GSEParamHandler<GameServerParameterBase*> : GSEObjectHandler<GameServerParameterBase> {};

// One typed value of an event: the address of the caller's value and the
// functions of its type. A default-made one is absent. The value must live
// until the event is built (a temporary in the event's own expression does).
class GSEParam {
 public:
  GSEParam() = default;
  template <class T>
  GSEParam(const T& value) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_base_of_v<Jy::PureString, T>) {
      Bind<Jy::PureString>(static_cast<const Jy::PureString*>(&value));
    } else if constexpr (std::is_array_v<T>) {
      static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>, "only character arrays");
      Bind<char[std::extent_v<T>]>(&value);
    } else {
      static_assert(!std::is_pointer_v<T> || std::is_same_v<T, GameServerStateBase*> ||
                        std::is_same_v<T, GameServerParameterBase*>,
                    "a state or parameter goes as exactly GameServerStateBase* or GameServerParameterBase*");
      Bind<T>(&value);
    }
  }

  bool IsPresent() const { return mValue != nullptr; }
  const void* GetValue() const { return mValue; }
  std::int32_t GetEventParamNum() const { return mParamNum(mValue); }
  std::int32_t GetType() const { return mType(mValue); }
  std::int32_t GetSize() const { return mSize(mValue); }
  void Write(WriteBuffer& buffer) const { mWrite(buffer, mValue); }
  void ToString(GSEText& text) const { mToString(text, mValue); }

 private:
  template <class H>
  void Bind(const void* value) {
    mValue = value;
    mParamNum = &GSEParamHandler<H>::GetEventParamNum;
    mType = &GSEParamHandler<H>::GetType;
    mSize = &GSEParamHandler<H>::GetSize;
    mWrite = &GSEParamHandler<H>::Write;
    mToString = &GSEParamHandler<H>::ToString;
  }

  const void* mValue = nullptr;
  std::int32_t (*mParamNum)(const void*) = nullptr;
  std::int32_t (*mType)(const void*) = nullptr;
  std::int32_t (*mSize)(const void*) = nullptr;
  void (*mWrite)(WriteBuffer&, const void*) = nullptr;
  void (*mToString)(GSEText&, const void*) = nullptr;
};

// One event: building it writes its record into the telemetry service
// (GameServerTelemetry::SendEvent); the object is dropped afterwards.
class GameServerEvent {
 public:
  static constexpr std::int32_t kMaxParams = 20;
  using ParamArray = Jy::EmbeddedFenceArray<GSEParam, kMaxParams>;

  // The present parameters in order; absent ones leave no gap.
  explicit GameServerEvent(
      const GameServerEventType& type, const GSEParam& p1 = GSEParam(), const GSEParam& p2 = GSEParam(),
      const GSEParam& p3 = GSEParam(), const GSEParam& p4 = GSEParam(), const GSEParam& p5 = GSEParam(),
      const GSEParam& p6 = GSEParam(), const GSEParam& p7 = GSEParam(), const GSEParam& p8 = GSEParam(),
      const GSEParam& p9 = GSEParam(), const GSEParam& p10 = GSEParam(), const GSEParam& p11 = GSEParam(),
      const GSEParam& p12 = GSEParam(), const GSEParam& p13 = GSEParam(), const GSEParam& p14 = GSEParam(),
      const GSEParam& p15 = GSEParam(), const GSEParam& p16 = GSEParam(), const GSEParam& p17 = GSEParam(),
      const GSEParam& p18 = GSEParam(), const GSEParam& p19 = GSEParam(), const GSEParam& p20 = GSEParam());
  // Every element of the array, in order (the caller fills only present
  // ones).
  GameServerEvent(const GameServerEventType& type, const ParamArray& params);
  GameServerEvent(const GameServerEvent&) = delete;
  GameServerEvent& operator=(const GameServerEvent&) = delete;

  const GameServerEventType& GetEventType() const { return *mType; }
  std::int32_t GetParamCount() const { return mCount; }
  const GSEParam& GetParam(std::int32_t index) const { return mParams[index]; }

  // The record's size: the header and every parameter's bytes.
  std::int32_t GetDataSize() const;
  // Appends the record with that number within its type.
  void Write(std::uint32_t number, WriteBuffer& buffer) const;

 private:
  const GameServerEventType* mType;
  GSEParam mParams[kMaxParams];
  std::int32_t mCount = 0;
};

}  // namespace PlatformLib
