#pragma once

#include <bit>
#include <cstdint>

#include "jy/core/Base64.h"
#include "platformlib/core/DateTime.h"
#include "platformlib/records/Property.h"

// The single-value property kinds: numbers in both byte orders, floats,
// booleans, texts, date-times and references to data and write buffers.

namespace PlatformLib {

// Numbers -------------------------------------------------------------------------------

#define PL_NUMBER_PROPERTY(Kind, Layer, T, Signature, WriteOp, ReadOp)                                       \
  class Kind : public Layer<T> {                                                                             \
   public:                                                                                                   \
    using Layer<T>::Layer;                                                                                   \
    Kind() = default;                                                                                        \
    Jy::PureString GetSignature() const override { return Signature; }                                       \
    void BasicWrite(WriteBuffer& buffer, const T& value) const override { buffer.WriteOp(value); }           \
    void BasicRead(ReadBuffer& buffer, T& value) const override { value = static_cast<T>(buffer.ReadOp()); } \
  };

PL_NUMBER_PROPERTY(Int8Property, IntProperty, std::int8_t, "Int8", WriteInt8, ReadInt8)
PL_NUMBER_PROPERTY(UInt8Property, UIntProperty, std::uint8_t, "UInt8", WriteUInt8, ReadUInt8)
PL_NUMBER_PROPERTY(UInt16Property, UIntProperty, std::uint16_t, "UInt16", WriteUInt16, ReadUInt16)
PL_NUMBER_PROPERTY(UInt16LEProperty, UIntProperty, std::uint16_t, "UInt16", WriteUInt16L, ReadUInt16L)
PL_NUMBER_PROPERTY(Int32Property, IntProperty, std::int32_t, "Int32", WriteInt32, ReadInt32)
PL_NUMBER_PROPERTY(UInt32Property, UIntProperty, std::uint32_t, "UInt32", WriteUInt32, ReadUInt32)
PL_NUMBER_PROPERTY(UInt32LEProperty, UIntProperty, std::uint32_t, "UInt32", WriteUInt32L, ReadUInt32L)
PL_NUMBER_PROPERTY(Int64Property, IntProperty, std::int64_t, "Int64", WriteInt64, ReadInt64)
PL_NUMBER_PROPERTY(UInt64Property, UIntProperty, std::uint64_t, "UInt64", WriteUInt64, ReadUInt64)
PL_NUMBER_PROPERTY(UInt64LEProperty, UIntProperty, std::uint64_t, "UInt64", WriteUInt64L, ReadUInt64L)
PL_NUMBER_PROPERTY(Float32Property, FloatProperty, float, "Float32", WriteFloat32, ReadFloat32)

#undef PL_NUMBER_PROPERTY

// A float in network byte order (its bits as a big-endian u32), as the game
// server writes its message floats; Float32Property keeps the buffers' own
// little-endian form.
class Float32BEProperty : public FloatProperty<float> {
 public:
  using FloatProperty<float>::FloatProperty;
  Float32BEProperty() = default;
  Jy::PureString GetSignature() const override { return "Float32"; }
  void BasicWrite(WriteBuffer& buffer, const float& value) const override {
    buffer.WriteUInt32(std::bit_cast<std::uint32_t>(value));
  }
  void BasicRead(ReadBuffer& buffer, float& value) const override {
    value = std::bit_cast<float>(buffer.ReadUInt32());
  }
};

class BoolProperty : public BasicProperty<bool> {
 public:
  using BasicProperty<bool>::BasicProperty;
  BoolProperty() = default;
  Jy::PureString GetSignature() const override { return "Bool"; }
  void GetValueList(Jy::DynamicArray<Jy::String>& values) const override {
    values.destroy();
    values.add(Jy::String("True"));
    values.add(Jy::String("False"));
  }
  void BasicWrite(WriteBuffer& buffer, const bool& value) const override { buffer.WriteUInt8(value ? 1 : 0); }
  void BasicRead(ReadBuffer& buffer, bool& value) const override { value = buffer.ReadUInt8() != 0; }
  // "true" in any case, else a whole number that is not zero; anything else
  // is false. Never fails.
  bool ParseValue(const Jy::PureString& text, bool& value) const override {
    if (text.length == 4 && text.compareIgnoreCase("TRUE") == 0) {
      value = true;
    } else if (text.isS32()) {
      value = text.asS32() != 0;
    } else {
      value = false;
    }
    return true;
  }
};

// Texts --------------------------------------------------------------------------------------

// Shared behaviour of the text kinds over an owned text or a view; Form picks
// the binary string form (0 NUL-terminated, 1 u8 length, 2 u16 length).
template <class T, int Form>
class TextPropertyBase : public BasicProperty<T> {
 public:
  using BasicProperty<T>::BasicProperty;
  TextPropertyBase() = default;

  bool IsValidValue(const T& value) const override { return !value.isNull(); }
  Jy::String ValueToString(const T& value) const override { return Jy::String(value); }
  bool ParseValue(const Jy::PureString& text, T& value) const override {
    value = T(text);
    return true;
  }
  bool IsEqual(const void* value, const Jy::PureString& text) const override {
    return *static_cast<const T*>(value) == text;
  }
  std::uint32_t GetValueSize(const T& value) const override {
    return static_cast<std::uint32_t>(value.length) + (Form == 2 ? 2u : 1u);
  }
  void WriteValue(WriteBuffer& buffer, const T& value) const override {
    if constexpr (Form == 0) {
      buffer.WriteJyString(value);
    } else if constexpr (Form == 1) {
      buffer.WriteJyString1L(value);
    } else {
      buffer.WriteJyString2L(value);
    }
  }
  // At the end of the buffer the text is null, with success. A counted text
  // whose length (or announced bytes) the data does not hold fails, rather
  // than reading as a cut text: the record is damaged.
  bool ReadValue(ReadBuffer& buffer, T& value) const override {
    Jy::PureString text;
    if constexpr (Form == 0) {
      text = buffer.ReadJyPureString();
    } else {
      const bool atEnd = buffer.GetRemaining() <= 0;
      text = Form == 1 ? buffer.ReadJyString1L() : buffer.ReadJyString2L();
      if (!atEnd && buffer.GetPosition() > buffer.GetLength()) return false;
    }
    value = T(text);
    return true;
  }
  void HashValue(Hash& hash, const T& value) const override {
    if (value.length > 0) hash.Add(value.data, value.length);
  }
};

class StringProperty : public TextPropertyBase<Jy::String, 0> {
 public:
  using TextPropertyBase<Jy::String, 0>::TextPropertyBase;
  Jy::PureString GetSignature() const override { return "String"; }
};

class StringProperty2L : public TextPropertyBase<Jy::String, 2> {
 public:
  using TextPropertyBase<Jy::String, 2>::TextPropertyBase;
  Jy::PureString GetSignature() const override { return "String"; }
};

// Views: a value read from a buffer refers to the buffer's bytes, which the
// caller keeps alive while the record uses the field.
class ConstStringProperty : public TextPropertyBase<Jy::ConstString, 0> {
 public:
  using TextPropertyBase<Jy::ConstString, 0>::TextPropertyBase;
  Jy::PureString GetSignature() const override { return "ConstString"; }
};

class ConstStringProperty1L : public TextPropertyBase<Jy::ConstString, 1> {
 public:
  using TextPropertyBase<Jy::ConstString, 1>::TextPropertyBase;
  Jy::PureString GetSignature() const override { return "ConstString"; }
};

class ConstStringProperty2L : public TextPropertyBase<Jy::ConstString, 2> {
 public:
  using TextPropertyBase<Jy::ConstString, 2>::TextPropertyBase;
  Jy::PureString GetSignature() const override { return "ConstString"; }
};

// Date-time ---------------------------------------------------------------------------------

class DateTimeProperty : public Property<DateTime> {
 public:
  using Property<DateTime>::Property;
  DateTimeProperty() = default;

  Jy::PureString GetSignature() const override { return "DateTime"; }
  Jy::String ValueToString(const DateTime& value) const override { return value.ToString(kDateTimeFull); }
  bool ParseValue(const Jy::PureString& text, DateTime& value) const override {
    DateTime parsed;
    if (!parsed.Parse(text, "YYYY.MM.DD hh:mm:ss")) return false;
    value = parsed;
    return true;
  }
  bool IsEqual(const void* value, const Jy::PureString& text) const override {
    DateTime parsed;
    if (!parsed.Parse(text, "YYYY.MM.DD hh:mm:ss")) return false;
    return parsed.ToJyTime().value == static_cast<const DateTime*>(value)->ToJyTime().value;
  }
  std::uint32_t GetValueSize(const DateTime& value) const override {
    (void)value;
    return 8;
  }
  void WriteValue(WriteBuffer& buffer, const DateTime& value) const override {
    buffer.WriteInt64(value.ToJyTime().value);
  }
  bool ReadValue(ReadBuffer& buffer, DateTime& value) const override {
    if (buffer.GetRemaining() < 8) return false;
    value.FromJyTime(Jy::BigTime(static_cast<std::int64_t>(buffer.ReadUInt64())));
    return true;
  }
  void HashValue(Hash& hash, const DateTime& value) const override {
    const std::int64_t time = value.ToJyTime().value;
    hash.Add(&time, 8);
  }
};

// Data and write buffers ----------------------------------------------------------------------

namespace RecordDetail {

// "NULL" for null, the empty text for no bytes, else Base64 with 76-character lines.
Jy::String BytesToText(const DataBuffer* buffer);
// The config value of a buffer field: "<NULL>" for null, else the Base64 text.
void SaveBytes(ConfigFile& file, const Jy::PureString& name, const DataBuffer* buffer);
// Decodes a config value; false for text that is not Base64 (a last group of
// one character). null is set for "<NULL>".
bool DecodeBytes(const Jy::PureString& text, bool& null, Jy::DynamicArray<std::uint8_t>& bytes);
void HashBytes(Hash& hash, const DataBuffer* buffer);

}  // namespace RecordDetail

class DataProperty : public Property<RCOReference<DataBuffer>> {
 public:
  using Value = RCOReference<DataBuffer>;
  using Property<Value>::Property;
  DataProperty() = default;

  Jy::PureString GetSignature() const override { return "DataBuffer"; }
  bool IsValidValue(const Value& value) const override { return !value.IsNull(); }
  Jy::String ValueToString(const Value& value) const override {
    return RecordDetail::BytesToText(value.Get());
  }
  void SaveValue(ConfigFile& file, const Jy::PureString& name, const Value& value) const override {
    RecordDetail::SaveBytes(file, name, value.Get());
  }
  bool LoadValue(ConfigPosition position, Value& value) const override;
  bool LoadValueFromDataSource(DataSource* source, const Jy::PureString& name, Value& value) const override;
  std::uint32_t GetValueSize(const Value& value) const override {
    return 4u + (value.IsNull() ? 0u : static_cast<std::uint32_t>(value->GetLength()));
  }
  void WriteValue(WriteBuffer& buffer, const Value& value) const override;
  bool ReadValue(ReadBuffer& buffer, Value& value) const override;
  void HashValue(Hash& hash, const Value& value) const override {
    RecordDetail::HashBytes(hash, value.Get());
  }
};

// Refers to the bytes inside the read buffer instead of copying them.
class StaticDataProperty : public DataProperty {
 public:
  using DataProperty::DataProperty;
  StaticDataProperty() = default;
  bool ReadValue(ReadBuffer& buffer, Value& value) const override;
};

class WriteBufferProperty : public Property<RCOReference<WriteBuffer>> {
 public:
  using Value = RCOReference<WriteBuffer>;
  using Property<Value>::Property;
  WriteBufferProperty() = default;

  // The most room a read buffer is given: one ring-buffer page, more than
  // any packet of ours holds.
  static constexpr std::int32_t kMaxCapacity = 65536;

  Jy::PureString GetSignature() const override { return "WriteBuffer"; }
  bool IsValidValue(const Value& value) const override { return !value.IsNull(); }
  Jy::String ValueToString(const Value& value) const override {
    return RecordDetail::BytesToText(value.Get());
  }
  void SaveValue(ConfigFile& file, const Jy::PureString& name, const Value& value) const override {
    RecordDetail::SaveBytes(file, name, value.Get());
  }
  bool LoadValue(ConfigPosition position, Value& value) const override;
  bool LoadValueFromDataSource(DataSource* source, const Jy::PureString& name, Value& value) const override;
  std::uint32_t GetValueSize(const Value& value) const override {
    return 12u + (value.IsNull() ? 0u : static_cast<std::uint32_t>(value->GetLength()));
  }
  void WriteValue(WriteBuffer& buffer, const Value& value) const override;
  bool ReadValue(ReadBuffer& buffer, Value& value) const override;
  void HashValue(Hash& hash, const Value& value) const override {
    RecordDetail::HashBytes(hash, value.Get());
  }
};

}  // namespace PlatformLib
