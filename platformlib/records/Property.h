#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "jy/base/Fatal.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Format.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/ConfigFile.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/Hash.h"

// One field of a record class: where its value lives in a record, its name in
// config text and data sources, the record versions it is written in, and
// every record operation for its value type. Descriptors are built once per
// class and shared by all its records.

namespace PlatformLib {

class Section;

// The offset of a member inside a record class. Records have a vtable, so the
// plain offsetof macro warns; the compilers give the right offset for single
// inheritance, which is all records use.
#define PL_MEMBER_OFFSET(Class, member)                                                            \
  ([]() -> std::int32_t {                                                                          \
    _Pragma("GCC diagnostic push")                                                                 \
        _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return static_cast<std::int32_t>( \
            offsetof(Class, member));                                                              \
    _Pragma("GCC diagnostic pop")                                                                  \
  }())

// A keyed value source. Growable arrays walk its entries with Begin and Next.
class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual void Begin() = 0;
  virtual void Next() = 0;
  virtual std::int32_t GetCount() = 0;
  virtual bool IsNull(const Jy::PureString& key) = 0;
  virtual Jy::PureString GetValue(const Jy::PureString& key) = 0;
};

// A record's member function bound as a plain function taking the record and
// the address of the new value. Empty: the value is stored directly.
class PropertySetter {
 public:
  using Function = void (*)(Section* record, const void* value);
  constexpr PropertySetter() = default;
  constexpr PropertySetter(Function f) : mFunction(f) {}  // NOLINT(google-explicit-constructor)
  bool IsEmpty() const { return mFunction == nullptr; }
  void _Call(Section* record, const void* value) const { mFunction(record, value); }

 private:
  Function mFunction = nullptr;
};

class PropertyGetter {
 public:
  using Function = const void* (*)(const Section* record);
  constexpr PropertyGetter() = default;
  constexpr PropertyGetter(Function f) : mFunction(f) {}  // NOLINT(google-explicit-constructor)
  bool IsEmpty() const { return mFunction == nullptr; }
  const void* _Call(const Section* record) const { return mFunction(record); }

 private:
  Function mFunction = nullptr;
};

// Binds a setter member function void C::f(const T&) as a PropertySetter.
template <class C, class T, void (C::*F)(const T&)>
void BoundSetter(Section* record, const void* value) {
  (static_cast<C*>(record)->*F)(*static_cast<const T*>(value));
}

// Binds a getter member function const T* C::f() const as a PropertyGetter.
template <class C, class T, const T* (C::*F)() const>
const void* BoundGetter(const Section* record) {
  return (static_cast<const C*>(record)->*F)();
}

// Binds a getter member function const T& C::f() const as a PropertyGetter.
template <class C, class T, const T& (C::*F)() const>
const void* BoundRefGetter(const Section* record) {
  return &(static_cast<const C*>(record)->*F)();
}

class PropertyBase {
 public:
  // An anonymous descriptor: used inside composite kinds for counts, keys and
  // elements.
  PropertyBase() = default;
  PropertyBase(std::int32_t index, const Jy::PureString& name, std::int32_t memberOffset,
               PropertySetter setter, PropertyGetter getter, std::uint16_t firstVersion,
               std::uint16_t lastVersion, bool optional)
      : mFirstVersion(firstVersion),
        mLastVersion(lastVersion),
        mOptional(optional),
        mIndex(index),
        mName(name),
        mMemberOffset(memberOffset),
        mSetter(setter),
        mGetter(getter) {}
  PropertyBase(const PropertyBase&) = delete;
  PropertyBase& operator=(const PropertyBase&) = delete;
  virtual ~PropertyBase() = default;

  virtual void GetValueList(Jy::DynamicArray<Jy::String>& values) const { (void)values; }
  virtual Jy::PureString GetSignature() const = 0;
  // A negative version filters nothing.
  virtual bool IsSerializable(std::int32_t version) const {
    if (version < 0) return true;
    if (version < static_cast<std::int32_t>(mFirstVersion)) return false;
    return version <= static_cast<std::int32_t>(mLastVersion);
  }
  virtual const void* GetDefaultValue() const = 0;
  virtual void ResetToDefault(Section* record) const = 0;
  virtual bool IsValid(const void* value) const = 0;
  virtual bool IsBasicProperty() const { return false; }
  virtual Jy::String ToString(const void* value) const = 0;
  virtual bool IsValidText(const Jy::PureString& text) const = 0;
  virtual bool IsEqual(const void* value, const Jy::PureString& text) const {
    (void)value;
    (void)text;
    return false;
  }
  virtual void SaveToConfig(ConfigFile& file, const Jy::PureString& name, const void* value) const = 0;
  virtual bool LoadFromConfig(ConfigPosition position, void* value) const = 0;
  virtual bool LoadFromDataSource(DataSource* source, const Jy::PureString& name, void* value) const = 0;
  virtual std::uint32_t GetSize(const void* value) const = 0;
  virtual void Write(WriteBuffer& buffer, const void* value) const = 0;
  virtual bool Read(ReadBuffer& buffer, void* value) const = 0;
  virtual void AddToHash(Hash& hash, const void* value) const = 0;

  std::uint16_t GetFirstVersion() const { return mFirstVersion; }
  std::uint16_t GetLastVersion() const { return mLastVersion; }
  bool IsOptional() const { return mOptional; }
  std::int32_t GetIndex() const { return mIndex; }
  const Jy::String& GetName() const { return mName; }
  std::int32_t GetMemberOffset() const { return mMemberOffset; }
  const PropertySetter& GetSetter() const { return mSetter; }
  const PropertyGetter& GetGetter() const { return mGetter; }

  // The field's value inside a record.
  void* ValueIn(Section* record) const { return reinterpret_cast<char*>(record) + mMemberOffset; }
  const void* ValueIn(const Section* record) const {
    return reinterpret_cast<const char*>(record) + mMemberOffset;
  }

 private:
  std::uint16_t mFirstVersion = 0;
  std::uint16_t mLastVersion = 0;
  bool mOptional = false;
  std::int32_t mIndex = -1;
  Jy::String mName;
  std::int32_t mMemberOffset = -1;
  PropertySetter mSetter;
  PropertyGetter mGetter;
};

// Typed layer: the untyped operations above forward to these.
template <class T>
class Property : public PropertyBase {
 public:
  using ValueType = T;
  using PropertyBase::PropertyBase;

  void SetDefault(const T& value) { mDefault = value; }
  const T& GetDefault() const { return mDefault; }

  const void* GetDefaultValue() const override { return &mDefault; }
  void ResetToDefault(Section* record) const override {
    if (GetSetter().IsEmpty()) {
      AssignDefault(*static_cast<T*>(ValueIn(record)));
    } else {
      GetSetter()._Call(record, &mDefault);
    }
  }
  bool IsValid(const void* value) const override { return IsValidValue(*static_cast<const T*>(value)); }
  Jy::String ToString(const void* value) const override {
    return ValueToString(*static_cast<const T*>(value));
  }
  bool IsValidText(const Jy::PureString& text) const override {
    T scratch{};
    return ParseValue(text, scratch);
  }
  void SaveToConfig(ConfigFile& file, const Jy::PureString& name, const void* value) const override {
    SaveValue(file, name, *static_cast<const T*>(value));
  }
  bool LoadFromConfig(ConfigPosition position, void* value) const override {
    return LoadValue(position, *static_cast<T*>(value));
  }
  bool LoadFromDataSource(DataSource* source, const Jy::PureString& name, void* value) const override {
    return LoadValueFromDataSource(source, name, *static_cast<T*>(value));
  }
  std::uint32_t GetSize(const void* value) const override {
    return GetValueSize(*static_cast<const T*>(value));
  }
  void Write(WriteBuffer& buffer, const void* value) const override {
    WriteValue(buffer, *static_cast<const T*>(value));
  }
  bool Read(ReadBuffer& buffer, void* value) const override {
    return ReadValue(buffer, *static_cast<T*>(value));
  }
  void AddToHash(Hash& hash, const void* value) const override {
    HashValue(hash, *static_cast<const T*>(value));
  }

  // Typed operations --------------------------------------------------------------

  virtual void BasicWrite(WriteBuffer& buffer, const T& value) const {
    (void)buffer;
    (void)value;
    JY_FATAL("Property: no binary form for this kind");
  }
  virtual void BasicRead(ReadBuffer& buffer, T& value) const {
    (void)buffer;
    (void)value;
    JY_FATAL("Property: no binary form for this kind");
  }
  virtual bool IsValidValue(const T& value) const {
    (void)value;
    return true;
  }
  virtual Jy::String ValueToString(const T& value) const = 0;
  virtual bool ParseValue(const Jy::PureString& text, T& value) const {
    (void)text;
    (void)value;
    JY_FATAL("Property: this kind has no single-value text form");
    return false;
  }
  virtual void SaveValue(ConfigFile& file, const Jy::PureString& name, const T& value) const {
    file.AddValue(name, ValueToString(value));
  }
  virtual bool LoadValue(ConfigPosition position, T& value) const {
    return ParseValue(position.GetValue(), value);
  }
  virtual bool LoadValueFromDataSource(DataSource* source, const Jy::PureString& name, T& value) const {
    if (source->IsNull(name)) {
      AssignDefault(value);
      return true;
    }
    return ParseValue(source->GetValue(name), value);
  }
  virtual std::uint32_t GetValueSize(const T& value) const {
    (void)value;
    return static_cast<std::uint32_t>(sizeof(T));
  }
  virtual void WriteValue(WriteBuffer& buffer, const T& value) const { BasicWrite(buffer, value); }
  virtual bool ReadValue(ReadBuffer& buffer, T& value) const {
    if (buffer.GetRemaining() < static_cast<std::int32_t>(sizeof(T))) return false;
    BasicRead(buffer, value);
    return true;
  }
  virtual void HashValue(Hash& hash, const T& value) const {
    hash.Add(&value, static_cast<std::int32_t>(sizeof(T)));
  }

 protected:
  // Kinds over values that cannot be assigned (queues) restore their default
  // in their own ResetToDefault and data-source load.
  void AssignDefault(T& value) const {
    if constexpr (std::is_copy_assignable_v<T>) {
      value = mDefault;
    } else {
      (void)value;
      JY_FATAL("Property: this kind restores its default itself");
    }
  }

 private:
  T mDefault{};
};

// Single values with a one-line text form.
template <class T>
class BasicProperty : public Property<T> {
 public:
  using Property<T>::Property;
  bool IsBasicProperty() const override { return true; }
  Jy::String ValueToString(const T& value) const override {
    Jy::String text;
    if constexpr (std::is_same_v<T, bool>) {
      text = value ? "true" : "false";
    } else if constexpr (std::is_floating_point_v<T>) {
      text.format("%n", Jy::ffloat(static_cast<float>(value)));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      text.format("%n", static_cast<std::int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
      text.format("%n", static_cast<std::uint64_t>(value));
    } else {
      text.format("%n", value);
    }
    return text;
  }
  bool IsEqual(const void* value, const Jy::PureString& text) const override {
    T scratch{};
    if (!this->ParseValue(text, scratch)) return false;
    return scratch == *static_cast<const T*>(value);
  }
};

// Whole text, base-0 rules; a number outside the value type's range is
// refused (false, value untouched), never kept as its low bits.
template <class T>
class IntProperty : public BasicProperty<T> {
 public:
  using BasicProperty<T>::BasicProperty;
  bool ParseValue(const Jy::PureString& text, T& value) const override {
    if (!text.isS64() || !std::in_range<T>(text.asS64())) return false;
    value = static_cast<T>(text.asS64());
    return true;
  }
};

template <class T>
class UIntProperty : public BasicProperty<T> {
 public:
  using BasicProperty<T>::BasicProperty;
  bool ParseValue(const Jy::PureString& text, T& value) const override {
    if (!text.isU64() || !std::in_range<T>(text.asU64())) return false;
    value = static_cast<T>(text.asU64());
    return true;
  }
};

template <class T>
class FloatProperty : public BasicProperty<T> {
 public:
  using BasicProperty<T>::BasicProperty;
  bool ParseValue(const Jy::PureString& text, T& value) const override {
    if (!text.isFloat()) return false;
    value = static_cast<T>(text.asFloat());
    return true;
  }
};

}  // namespace PlatformLib
