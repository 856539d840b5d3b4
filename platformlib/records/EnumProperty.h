#pragma once

#include <cstdint>
#include <type_traits>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Format.h"
#include "jy/core/String.h"
#include "platformlib/records/Property.h"

// Fields that hold one of a closed set of named values. A record stores the
// value as one byte and writes it by name in config text; each enumeration has
// one name table, built on first use and shared by every field of its type.

namespace PlatformLib {

// The name table: row i pairs values[i] with names[i], in the order added.
template <class E>
class EnumDescriptor {
 public:
  using ValueType = E;

  EnumDescriptor() = default;
  EnumDescriptor(const EnumDescriptor&) = delete;
  EnumDescriptor& operator=(const EnumDescriptor&) = delete;

  void Add(E value, const char* name) {
    values.add(value);
    names.add(Jy::String(name));
  }

  // The value of the first row whose name equals the text byte for byte; the
  // output is written only on success.
  bool Parse(const Jy::PureString& text, E& value) const {
    for (std::int32_t i = 0; i < names.count; ++i) {
      if (names[i] == text) {
        value = values[i];
        return true;
      }
    }
    return false;
  }

  // The row of the first equal value, or -1.
  std::int32_t FindValue(E value) const {
    for (std::int32_t i = 0; i < values.count; ++i) {
      if (values[i] == value) return i;
    }
    return -1;
  }

  std::int32_t GetCount() const { return values.count; }
  E GetValue(std::int32_t row) const { return values[row]; }
  const Jy::String& GetName(std::int32_t row) const { return names[row]; }

  // The name of a value; an empty (not null) text when no row has it.
  Jy::String NameOf(E value) const {
    const std::int32_t row = FindValue(value);
    return row < 0 ? Jy::String("") : names[row];
  }

 private:
  Jy::DynamicArray<E> values;
  Jy::DynamicArray<Jy::String> names;
};

// A holder of one value that can name and test it.
template <class E>
class Enum {
 public:
  using ValueType = E;

  Enum() = default;
  explicit Enum(E v) : value(v) {}
  Enum(const Enum&) = default;
  Enum& operator=(const Enum&) = default;
  virtual ~Enum() = default;

  virtual const EnumDescriptor<E>& GetDescriptor() const = 0;

  Jy::String ToString() const { return GetDescriptor().NameOf(value); }
  bool IsValid() const { return GetDescriptor().FindValue(value) >= 0; }

  E value{};
};

// Declares the wrapper class Enum<signature name> of an enumeration type:
// its table class <wrapper>Descriptor (rows appended by a constructor the
// enumeration's source defines) and the static access to the one table.
#define PL_ENUM_WRAPPER(Wrapper, EnumType, Signature)                               \
  class Wrapper : public ::PlatformLib::Enum<EnumType> {                            \
   public:                                                                          \
    class Wrapper##Descriptor : public ::PlatformLib::EnumDescriptor<EnumType> {    \
     public:                                                                        \
      Wrapper##Descriptor();                                                        \
    };                                                                              \
    using ::PlatformLib::Enum<EnumType>::Enum;                                      \
    static constexpr const char* kSignatureName = Signature;                        \
    static const Wrapper##Descriptor& GetDescriptorStatic() {                       \
      static const Wrapper##Descriptor descriptor;                                  \
      return descriptor;                                                            \
    }                                                                               \
    const ::PlatformLib::EnumDescriptor<EnumType>& GetDescriptor() const override { \
      return GetDescriptorStatic();                                                 \
    }                                                                               \
  };

// A field of the enumeration wrapped by W: one byte in binary records, the
// value's name in text. An unknown name sets 0 and fails; a byte without a row
// is stored and fails the read.
template <class W>
class EnumProperty : public Property<typename W::ValueType> {
 public:
  using E = typename W::ValueType;
  static_assert(sizeof(E) == 4, "enumerations are stored as 32-bit numbers");

  using Property<E>::Property;
  EnumProperty() = default;

  static const EnumDescriptor<E>& Table() { return W::GetDescriptorStatic(); }

  void GetValueList(Jy::DynamicArray<Jy::String>& values) const override {
    values.destroy();
    const EnumDescriptor<E>& table = Table();
    for (std::int32_t i = 0; i < table.GetCount(); ++i) values.add(table.GetName(i));
  }
  Jy::PureString GetSignature() const override {
    static const Jy::String signature = Jy::String().format("Enum<%n>", Jy::PureString(W::kSignatureName));
    return signature;
  }
  bool IsBasicProperty() const override { return true; }
  bool IsEqual(const void* value, const Jy::PureString& text) const override {
    E parsed{};
    if (!Table().Parse(text, parsed)) return false;
    return parsed == *static_cast<const E*>(value);
  }

  bool IsValidValue(const E& value) const override { return Table().FindValue(value) >= 0; }
  Jy::String ValueToString(const E& value) const override { return Table().NameOf(value); }
  bool ParseValue(const Jy::PureString& text, E& value) const override {
    E scratch = static_cast<E>(0);
    const bool parsed = Table().Parse(text, scratch);
    value = scratch;
    return parsed;
  }
  std::uint32_t GetValueSize(const E& value) const override {
    (void)value;
    return 1;
  }
  void WriteValue(WriteBuffer& buffer, const E& value) const override {
    buffer.WriteUInt8(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFF));
  }
  bool ReadValue(ReadBuffer& buffer, E& value) const override {
    if (buffer.GetRemaining() < 1) return false;
    value = static_cast<E>(buffer.ReadUInt8());
    return IsValidValue(value);
  }
  void HashValue(Hash& hash, const E& value) const override {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                   static_cast<std::uint8_t>(bits >> 16),
                                   static_cast<std::uint8_t>(bits >> 24)};
    hash.Add(bytes, 4);
  }
};

}  // namespace PlatformLib
