#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "platformlib/io/DataBuffer.h"
#include "telemetry/TelemetryStates.h"

// Server-tunable parameters: a named, typed value with a built-in default
// that the game server's configuration may replace at run time. A
// configuration text is either a plain value or asks for a pick that is
// pseudo-random but stable per device ("$RandomRange(lo,hi,count)",
// "$RandomList(a,b,...)", "$WeightedRandomList(v:w,...)"), seeded from the
// parameter's name and the connection's parameter seed.

namespace PlatformLib {

class GameServerParameterBase {
 public:
  // The dimension of a parameter that stands alone, and the type codes:
  // those of the states, one record form.
  static constexpr std::int32_t kNoIndex = GameServerStateBase::kNoIndex;
  static constexpr std::int32_t kTypeInt = GameServerStateBase::kTypeInt;
  static constexpr std::int32_t kTypeFloat = GameServerStateBase::kTypeFloat;
  static constexpr std::int32_t kTypeText = GameServerStateBase::kTypeText;
  static constexpr std::int32_t kTypeBool = GameServerStateBase::kTypeBool;
  // Saved text values carry this type byte; older records name text
  // parameters with it as well.
  static constexpr std::int32_t kTypeTextAlt = 4;
  // A "$RandomRange(" count is the server's number: kept within these so a
  // bad configuration can neither freeze the game nor skip the draw.
  static constexpr std::int32_t kMinDrawCount = 1;
  static constexpr std::int32_t kMaxDrawCount = 1000;
  // Value texts in diagnostic lines are cut to this many bytes.
  static constexpr std::int32_t kMaxValueText = 900;

  // A parameter that stands alone (dimension kNoIndex) registers itself.
  GameServerParameterBase(const Jy::PureString& name, std::int32_t id, std::int32_t dimension);
  virtual ~GameServerParameterBase();
  GameServerParameterBase(const GameServerParameterBase&) = delete;
  GameServerParameterBase& operator=(const GameServerParameterBase&) = delete;

  const Jy::String& GetName() const { return mName; }
  std::int32_t GetID() const { return mID; }
  std::int32_t GetCollectionIndex() const { return mDimension; }
  bool HasDimension() const { return mDimension != kNoIndex; }
  std::int32_t GetConfigVersion() const { return mConfigVersion; }
  const Jy::String& GetConfigText() const { return mConfigText; }
  bool IsChanged() const { return mChanged; }

  virtual Jy::String ValueToString() const = 0;
  // A configuration loaded at start (no change event to the server).
  virtual void InitializeCache(const Jy::PureString& text, std::int32_t version) = 0;
  // A configuration the game server sent.
  virtual void UpdateCache(const Jy::PureString& text, std::int32_t version) = 0;
  // Writes the parameter-changed event.
  virtual void CreateTelemetryEvent();
  virtual std::int32_t GetType() const = 0;
  virtual std::int32_t GetEventDataSize() const = 0;
  virtual std::int32_t GetDataSize() const = 0;
  virtual void Write(WriteBuffer& buffer) const = 0;
  // Saved state of that record version; false (value kept) when the bytes
  // run out.
  virtual bool Read(ReadBuffer& buffer, std::int32_t version) = 0;
  virtual void EventWrite(WriteBuffer& buffer) const = 0;
  // "Parameter[Name='...', Dim=..., Value=...]".
  virtual Jy::String ToString() const;

  // Renames and renumbers the parameter; it is not registered again.
  void Create(const Jy::PureString& name, std::int32_t id, std::int32_t dimension);

  // Seeded from the SHA-256 of the name and the parameter seed: the average
  // of count draws in [min, max), the same every time for one device and one
  // name. The count is held within kMinDrawCount..kMaxDrawCount.
  static double GetPseudoRandomF(const Jy::PureString& name, double min, double max, std::int32_t count);
  // The average of count draws in [min, max + 1), truncated and kept within
  // min..max.
  static std::int64_t GetPseudoRandomI(const Jy::PureString& name, std::int64_t min, std::int64_t max,
                                       std::int32_t count);

  // Where the parameter seed comes from: by default the game-server
  // connection's (the set-title-id reply). The previous source is returned.
  using SeedSource = std::uint32_t (*)();
  static SeedSource SetSeedSource(SeedSource source);
  static std::uint32_t GetParameterSeed();

  // False (nothing stored) for the version last applied, the text last
  // applied or a null text; else stores both.
  bool UpdateConfigCache(const Jy::PureString& text, std::int32_t version);
  // Raises the telemetry service's parameter-changed notification.
  void TriggerChangedEvent();

 protected:
  void SetChanged() { mChanged = true; }
  // ", Dim=N" or nothing.
  Jy::String ParamToString() const;
  void SetConfigText(const Jy::PureString& text) { mConfigText = text; }

 private:
  std::int32_t mID;
  Jy::String mName;
  std::int32_t mDimension;
  std::int32_t mConfigVersion = -1;
  Jy::String mConfigText;
  bool mChanged = false;
};

// The type-specific part of a parameter of value type T.
template <class T>
struct GameServerParameterTraits;

template <>
struct GameServerParameterTraits<std::int64_t> {
  static constexpr std::int32_t kType = GameServerParameterBase::kTypeInt;
  static constexpr std::uint8_t kTypeByte = 0;
  static void Parse(const Jy::PureString& text, std::int64_t& value);
  static Jy::String ToText(std::int64_t value);
  static std::int64_t Pick(const Jy::PureString& name, std::int64_t min, std::int64_t max,
                           std::int32_t count) {
    return GameServerParameterBase::GetPseudoRandomI(name, min, max, count);
  }
  static std::int32_t ValueSize(std::int64_t) { return 8; }
  static void WriteValue(WriteBuffer& buffer, std::int64_t value) { buffer.WriteInt64(value); }
  static bool ReadValue(ReadBuffer& buffer, std::int64_t& value);
};

template <>
struct GameServerParameterTraits<float> {
  static constexpr std::int32_t kType = GameServerParameterBase::kTypeFloat;
  static constexpr std::uint8_t kTypeByte = kGSETagFloat;
  static void Parse(const Jy::PureString& text, float& value);
  static Jy::String ToText(float value);
  static float Pick(const Jy::PureString& name, float min, float max, std::int32_t count) {
    return static_cast<float>(GameServerParameterBase::GetPseudoRandomF(name, min, max, count));
  }
  static std::int32_t ValueSize(float) { return 4; }
  // Big-endian bits; whoever reads the record gets a number: what is not
  // finite goes as 0.
  static void WriteValue(WriteBuffer& buffer, float value);
  static bool ReadValue(ReadBuffer& buffer, float& value);
};

template <>
struct GameServerParameterTraits<Jy::String> {
  static constexpr std::int32_t kType = GameServerParameterBase::kTypeText;
  static constexpr std::uint8_t kTypeByte = GameServerParameterBase::kTypeTextAlt;
  static void Parse(const Jy::PureString& text, Jy::String& value) { value = text; }
  static Jy::String ToText(const Jy::String& value) { return value; }
  static Jy::String Pick(const Jy::PureString&, const Jy::String& min, const Jy::String&, std::int32_t) {
    return min;
  }
  // The saved text is cut to what a 16-bit length holds.
  static std::int32_t ValueSize(const Jy::String& value);
  static void WriteValue(WriteBuffer& buffer, const Jy::String& value);
  static bool ReadValue(ReadBuffer& buffer, Jy::String& value);
};

template <>
struct GameServerParameterTraits<bool> {
  static constexpr std::int32_t kType = GameServerParameterBase::kTypeBool;
  static constexpr std::uint8_t kTypeByte = 3;
  static void Parse(const Jy::PureString& text, bool& value);
  static Jy::String ToText(bool value) { return Jy::String(value ? "True" : "False"); }
  static bool Pick(const Jy::PureString&, bool min, bool, std::int32_t) { return min; }
  static std::int32_t ValueSize(bool) { return 1; }
  static void WriteValue(WriteBuffer& buffer, bool value) { buffer.WriteUInt8(value ? 1 : 0); }
  static bool ReadValue(ReadBuffer& buffer, bool& value);
};

// Splits the configuration text and picks the value; the shared part of
// every parameter type. Answers false when the value is to stay as it is.
class GameServerConfigText {
 public:
  enum Form : std::int32_t { kPlain, kRange, kList, kWeightedList };
  // The form of text and, for a random form, its pieces (views into text).
  static Form Split(const Jy::PureString& text, Jy::DynamicArray<Jy::PureString>& pieces);
  // The piece a "$WeightedRandomList(" text chooses, before its ":".
  static Jy::PureString PickWeighted(const Jy::PureString& name,
                                     const Jy::DynamicArray<Jy::PureString>& pieces);
  // The draw count of a "$RandomRange(" text.
  static std::int32_t ParseCount(const Jy::PureString& text);
};

// A parameter of value type T; listeners register on the parameter itself
// and hear (previous, current) for each change.
template <class T>
class GameServerParameter : public GameServerParameterBase, public Event<void(const T&, const T&)> {
 public:
  using Traits = GameServerParameterTraits<T>;
  using ChangeEvent = Event<void(const T&, const T&)>;

  GameServerParameter(const Jy::PureString& name, std::int32_t id, std::int32_t dimension,
                      const T& defaultValue)
      : GameServerParameterBase(name, id, dimension), mPrevious(defaultValue), mCurrent(defaultValue) {
    ChangeEvent::SetRegistrationHook(
        ChangeEvent::RegistrationHook::template create<GameServerParameter,
                                                       &GameServerParameter::OnEventHandlerAdded>(*this));
  }

  const T& Get() const { return mCurrent; }
  const T& GetPrevious() const { return mPrevious; }
  // A value the program sets itself (no configuration, no event).
  void Set(const T& value) {
    mPrevious = mCurrent;
    mCurrent = value;
  }

  std::int32_t GetType() const override { return Traits::kType; }
  Jy::String ValueToString() const override { return Traits::ToText(mCurrent); }

  void InitializeCache(const Jy::PureString& text, std::int32_t version) override {
    if (!UpdateConfigCache(text, version)) return;
    EvaluateConfigValue();
    mPrevious = mCurrent;
    ChangeEvent::Trigger(mCurrent, mCurrent);
    TriggerChangedEvent();
  }

  void UpdateCache(const Jy::PureString& text, std::int32_t version) override {
    if (!UpdateConfigCache(text, version)) return;
    const T old = mCurrent;
    EvaluateConfigValue();
    if (mCurrent == old) return;
    mPrevious = old;
    SetChanged();
    ChangeEvent::Trigger(mPrevious, mCurrent);
    TriggerChangedEvent();
    CreateTelemetryEvent();
  }

  std::int32_t GetDataSize() const override {
    const Jy::String& text = GetConfigText();
    return EncodedSize(mCurrent) + (text.length > 0xFFFF ? 0xFFFF : text.length) + 2;
  }
  void Write(WriteBuffer& buffer) const override {
    WriteEncoded(buffer, mCurrent);
    buffer.WriteJyString2L(GetConfigText());
  }

  bool Read(ReadBuffer& buffer, std::int32_t version) override {
    if (buffer.GetRemaining() < 1) return false;
    buffer.ReadUInt8();  // the type byte: the parameter knows its type
    T value = mCurrent;
    if (!Traits::ReadValue(buffer, value)) return false;
    if (version > 9) {
      const std::int32_t width = version == 10 ? 1 : 2;
      if (buffer.GetRemaining() < width) return false;
      const std::int32_t start = buffer.GetPosition();
      const std::int32_t length = width == 1 ? buffer.ReadUInt8() : buffer.ReadUInt16();
      if (buffer.GetRemaining() < length) return false;
      buffer.SetPosition(start);
      SetConfigText(width == 1 ? buffer.ReadJyString1L() : buffer.ReadJyString2L());
    } else {
      SetConfigText(Traits::ToText(value));
    }
    mCurrent = value;
    mPrevious = mCurrent;
    ChangeEvent::Trigger(mCurrent, mCurrent);
    TriggerChangedEvent();
    return true;
  }

  std::int32_t GetEventDataSize() const override {
    return (HasDimension() ? 18 : 9) + EncodedSize(mPrevious) + EncodedSize(mCurrent);
  }
  void EventWrite(WriteBuffer& buffer) const override {
    buffer.WriteUInt8(0);
    buffer.WriteInt64(GetID());
    if (HasDimension()) {
      buffer.WriteUInt8(0);
      buffer.WriteInt64(GetCollectionIndex());
    }
    WriteEncoded(buffer, mPrevious);
    WriteEncoded(buffer, mCurrent);
  }

 private:
  static std::int32_t EncodedSize(const T& value) { return 1 + Traits::ValueSize(value); }
  static void WriteEncoded(WriteBuffer& buffer, const T& value) {
    buffer.WriteUInt8(Traits::kTypeByte);
    Traits::WriteValue(buffer, value);
  }

  void EvaluateConfigValue() {
    const Jy::String& text = GetConfigText();
    if (text.length == 0) return;
    Jy::DynamicArray<Jy::PureString> pieces;
    switch (GameServerConfigText::Split(text, pieces)) {
      case GameServerConfigText::kRange: {
        if (pieces.count != 3) return;
        T lower = mCurrent;
        T upper = mCurrent;
        Traits::Parse(pieces.items[0], lower);
        Traits::Parse(pieces.items[1], upper);
        mCurrent = Traits::Pick(GetName(), lower, upper, GameServerConfigText::ParseCount(pieces.items[2]));
        return;
      }
      case GameServerConfigText::kList: {
        if (pieces.count == 0) return;
        const std::int64_t index = GetPseudoRandomI(GetName(), 0, pieces.count - 1, 1);
        Traits::Parse(pieces.items[index], mCurrent);
        return;
      }
      case GameServerConfigText::kWeightedList:
        if (pieces.count == 0) return;
        Traits::Parse(GameServerConfigText::PickWeighted(GetName(), pieces), mCurrent);
        return;
      case GameServerConfigText::kPlain:
        Traits::Parse(text, mCurrent);
        return;
    }
  }

  // A listener that arrives after a server change learns of it at once.
  void OnEventHandlerAdded(const typename ChangeEvent::DelegateType& handler) {
    if (IsChanged()) handler(mPrevious, mCurrent);
  }

  T mPrevious;
  T mCurrent;
};

using GameServerIntParameter = GameServerParameter<std::int64_t>;
using GameServerFloatParameter = GameServerParameter<float>;
using GameServerStrParameter = GameServerParameter<Jy::String>;

// A switch the server may turn: "True"/"Yes" or a non-zero number is on,
// "False"/"No" or 0 off (any case); other text leaves the value.
class GameServerBoolParameter : public GameServerParameter<bool> {
 public:
  using GameServerParameter<bool>::GameServerParameter;
  static void Parse(const Jy::PureString& text, bool& value) { Traits::Parse(text, value); }
};

// The event written for a parameter the server changed: type 2,
// "ParamChanged".
class GameServerParamChangedEvent {
 public:
  static GameServerEventType& GetType();
  // The parameter's event form as the one parameter.
  static void Create(GameServerParameterBase* parameter);
};

}  // namespace PlatformLib
