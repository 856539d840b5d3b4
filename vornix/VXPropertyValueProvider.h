#pragma once

#include <cstdint>
#include <cstring>

#include "jy/core/String.h"
#include "vornix/VXStr.h"
#include "vornix/VXUcs2.h"

class VXEngine;
class VXTarget;
class VXStreamReader;
class DataBufferIOHandler;

// The value of a void port or property: no data. The byte only gives the
// empty value a defined state; it never takes part in anything.
struct VXVoid {
  std::uint8_t unused = 0;
  bool operator==(const VXVoid&) const { return true; }
};

// A typed value provider: knows one value type and moves values of it between
// a script object's storage and the outside world (skeleton text, binary
// skeletons, saved state, dumps). Providers are shared by every object of a
// type and never own property storage: they work through pointers the caller
// takes from a property's getter, or hand back a value for its setter.
//
// Texts a provider makes (parsed strings, printed values) live in the engine's
// block memory and die with the engine; fixed texts ("None", "True") are
// references to constants. With no engine they go to the global allocator.
//
// The error record describes the last failed parse; readers look at it after
// each value and reset it.
class VXPropertyValueProviderBase {
 public:
  VXPropertyValueProviderBase() = default;
  virtual ~VXPropertyValueProviderBase();
  VXPropertyValueProviderBase(const VXPropertyValueProviderBase&) = delete;
  VXPropertyValueProviderBase& operator=(const VXPropertyValueProviderBase&) = delete;

  virtual bool IsObject() = 0;
  virtual const void* GetDefaultValue() = 0;
  virtual const void* GetInvalidValue() = 0;
  // The value's domain in the skeleton's notation; the argument is unused.
  virtual VXStr GetDefinition(std::int32_t) = 0;
  // The value's type name, stored in property descriptors.
  virtual VXStr GetSignature() = 0;
  virtual VXStr GetAdditionalDependency();
  virtual VXStr ToString(VXEngine* engine, const void* value) = 0;
  // The value of the text in a buffer shared by every user of the provider,
  // valid until its next Parse. A null text (the word None) gives the invalid
  // value.
  virtual const void* Parse(VXEngine* engine, const Jy::PureString& text) = 0;
  virtual void Parse(VXEngine* engine, VXStreamReader& reader, void* value) = 0;
  virtual void SaveValue(DataBufferIOHandler& handler, const void* value, std::uint32_t saveVersion) = 0;
  // Writes into the storage behind value; no setter runs.
  virtual void LoadValue(VXEngine* engine, DataBufferIOHandler& handler, void* value,
                         std::uint32_t saveVersion) = 0;
  // 0 when equal; only that is relied on (a property equal to its default is
  // not saved).
  virtual std::int32_t Compare(const void* a, const void* b) = 0;
  // The object an object-reference value refers to; null for other kinds.
  virtual VXTarget* GetObjectValue(const void*) { return nullptr; }

  bool HasError() const { return mError; }
  const VXStr& GetErrorText() const { return mErrorText; }
  void ResetError() {
    mError = false;
    mErrorText = VXStr();
  }

 protected:
  // Records "<what>: <text>" (the text cut to 64 bytes) in engine storage.
  void SetError(VXEngine* engine, const char* what, const Jy::PureString& text);
  // Records the whole text, copied into engine storage.
  void SetErrorText(VXEngine* engine, const Jy::PureString& text);

 private:
  bool mError = false;
  VXStr mErrorText;
};

// Equality of provider values: texts are equal when their units are, so the
// empty text equals the null one.
template <class T>
inline bool VXValueEquals(const T& a, const T& b) {
  return a == b;
}
template <>
inline bool VXValueEquals(const VXStr& a, const VXStr& b) {
  return a.length == b.length &&
         (a.length == 0 || std::memcmp(a.data, b.data, static_cast<std::size_t>(a.length)) == 0);
}
template <>
inline bool VXValueEquals(const VXUcs2& a, const VXUcs2& b) {
  return a.length == b.length &&
         (a.length == 0 || std::memcmp(a.data, b.data, static_cast<std::size_t>(a.length) * 2) == 0);
}

// The provider of one value type T: the default and invalid values and the
// parse buffer, with the typed operations behind the untyped ones.
template <class T>
class VXPropertyValueProvider : public VXPropertyValueProviderBase {
 public:
  using ValueType = T;

  T m_DefaultValue{};
  T m_InvalidValue{};
  T m_ParseBuffer{};

  void SetDefaultValue(const T& value) { m_DefaultValue = value; }

  bool IsObject() override { return false; }
  const void* GetDefaultValue() override { return &m_DefaultValue; }
  const void* GetInvalidValue() override { return &m_InvalidValue; }
  VXStr ToString(VXEngine* engine, const void* value) override {
    return ToStringValue(engine, *static_cast<const T*>(value));
  }
  const void* Parse(VXEngine* engine, const Jy::PureString& text) override {
    m_ParseBuffer = ParseValue(engine, text);
    return &m_ParseBuffer;
  }
  void Parse(VXEngine* engine, VXStreamReader& reader, void* value) override {
    ParseStream(engine, reader, *static_cast<T*>(value));
  }
  void SaveValue(DataBufferIOHandler& handler, const void* value, std::uint32_t saveVersion) override {
    SaveTyped(handler, *static_cast<const T*>(value), saveVersion);
  }
  void LoadValue(VXEngine* engine, DataBufferIOHandler& handler, void* value,
                 std::uint32_t saveVersion) override {
    LoadTyped(engine, handler, *static_cast<T*>(value), saveVersion);
  }
  std::int32_t Compare(const void* a, const void* b) override {
    return CompareValues(*static_cast<const T*>(a), *static_cast<const T*>(b));
  }

  // The text of a valid value.
  virtual VXStr ToStringInternal(VXEngine*, const T&) { return VXStr(); }
  // The value of text that has data.
  virtual T ParseValueInternal(VXEngine*, const Jy::PureString&) { return m_InvalidValue; }
  // "None" for the invalid value, else ToStringInternal.
  virtual VXStr ToStringValue(VXEngine* engine, const T& value) {
    return VXValueEquals(value, m_InvalidValue) ? VXStr::Ref("None") : ToStringInternal(engine, value);
  }
  // The invalid value for a null text, else ParseValueInternal.
  virtual T ParseValue(VXEngine* engine, const Jy::PureString& text) {
    return text.data == nullptr ? m_InvalidValue : ParseValueInternal(engine, text);
  }
  // From a binary skeleton; without its own form a value reads as invalid.
  virtual void ParseStream(VXEngine*, VXStreamReader&, T& value) { value = m_InvalidValue; }
  T LoadValueCopy(VXEngine* engine, DataBufferIOHandler& handler, std::uint32_t saveVersion) {
    T value{};
    LoadTyped(engine, handler, value, saveVersion);
    return value;
  }
  virtual void SaveTyped(DataBufferIOHandler& handler, const T& value, std::uint32_t saveVersion) = 0;
  virtual void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, T& value,
                         std::uint32_t saveVersion) = 0;
  virtual std::int32_t CompareValues(const T& a, const T& b) = 0;
};

class VXVoidPVP : public VXPropertyValueProvider<VXVoid> {
 public:
  VXStr GetDefinition(std::int32_t) override;
  VXStr GetSignature() override;
  VXStr ToStringValue(VXEngine*, const VXVoid&) override;
  VXVoid ParseValue(VXEngine*, const Jy::PureString&) override;
  void ParseStream(VXEngine*, VXStreamReader&, VXVoid&) override;
  void SaveTyped(DataBufferIOHandler&, const VXVoid&, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler&, VXVoid&, std::uint32_t) override;
  std::int32_t CompareValues(const VXVoid&, const VXVoid&) override;
};

// True only for "true" in any case and "1"; every other text is false.
class VXBoolPVP : public VXPropertyValueProvider<bool> {
 public:
  VXStr GetDefinition(std::int32_t) override;
  VXStr GetSignature() override;
  VXStr ToStringValue(VXEngine*, const bool& value) override;
  bool ParseValue(VXEngine*, const Jy::PureString& text) override;
  void ParseStream(VXEngine*, VXStreamReader& reader, bool& value) override;
  void SaveTyped(DataBufferIOHandler& handler, const bool& value, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler& handler, bool& value, std::uint32_t) override;
  // b - a.
  std::int32_t CompareValues(const bool& a, const bool& b) override;
};

// Text that is not wholly a C integer literal keeps the default and sets the
// error record.
class VXInt64PVP : public VXPropertyValueProvider<std::int64_t> {
 public:
  VXInt64PVP();
  VXStr GetDefinition(std::int32_t) override;
  VXStr GetSignature() override;
  VXStr ToStringInternal(VXEngine* engine, const std::int64_t& value) override;
  std::int64_t ParseValueInternal(VXEngine* engine, const Jy::PureString& text) override;
  void ParseStream(VXEngine*, VXStreamReader& reader, std::int64_t& value) override;
  void SaveTyped(DataBufferIOHandler& handler, const std::int64_t& value, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler& handler, std::int64_t& value, std::uint32_t) override;
  // 1 when a < b, -1 when a > b.
  std::int32_t CompareValues(const std::int64_t& a, const std::int64_t& b) override;
};

// The 32-bit integer provider of the stock logic objects.
class VXIntPVP : public VXPropertyValueProvider<std::int32_t> {
 public:
  VXIntPVP();
  VXStr GetDefinition(std::int32_t) override;
  VXStr GetSignature() override;
  VXStr ToStringInternal(VXEngine* engine, const std::int32_t& value) override;
  std::int32_t ParseValueInternal(VXEngine* engine, const Jy::PureString& text) override;
  void ParseStream(VXEngine*, VXStreamReader& reader, std::int32_t& value) override;
  void SaveTyped(DataBufferIOHandler& handler, const std::int32_t& value, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler& handler, std::int32_t& value, std::uint32_t) override;
  // The sign of b - a (computed without overflow).
  std::int32_t CompareValues(const std::int32_t& a, const std::int32_t& b) override;
};

// Prints three decimals; every value below kNoneBelow prints as "None".
class VXFloatPVP : public VXPropertyValueProvider<float> {
 public:
  // The float with bits 0xFEFFFFFF, -1.7014117e38.
  static const float kNoneBelow;

  VXFloatPVP();
  VXStr GetDefinition(std::int32_t) override;
  VXStr GetSignature() override;
  VXStr ToStringValue(VXEngine* engine, const float& value) override;
  float ParseValueInternal(VXEngine* engine, const Jy::PureString& text) override;
  void ParseStream(VXEngine*, VXStreamReader& reader, float& value) override;
  void SaveTyped(DataBufferIOHandler& handler, const float& value, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler& handler, float& value, std::uint32_t) override;
  // 1 when a < b, -1 when a > b, else 0 (NaN equals everything).
  std::int32_t CompareValues(const float& a, const float& b) override;
};

class VXStringPVP : public VXPropertyValueProvider<VXStr> {
 public:
  // The default refers to the text (no copy); null gives the empty text.
  void SetDefaultValue(const char* text);
  VXStr GetDefinition(std::int32_t) override;
  VXStr GetSignature() override;
  VXStr ToStringInternal(VXEngine* engine, const VXStr& value) override;
  VXStr ParseValue(VXEngine* engine, const Jy::PureString& text) override;
  void ParseStream(VXEngine* engine, VXStreamReader& reader, VXStr& value) override;
  void SaveTyped(DataBufferIOHandler& handler, const VXStr& value, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler& handler, VXStr& value, std::uint32_t) override;
  // Text order: signed bytes, a prefix first, no data before any data.
  std::int32_t CompareValues(const VXStr& a, const VXStr& b) override;
};

// Texts from skeletons and saved state are UTF-8.
class VXUcs2PVP : public VXPropertyValueProvider<VXUcs2> {
 public:
  // The UTF-8 text copied into the global block allocator; null gives the
  // null string.
  void SetDefaultValue(const char* text);
  // A copy of the UTF-16 text in the global block allocator.
  void SetDefaultValue(const Jy::PureUcs2& text);
  VXStr GetDefinition(std::int32_t) override;
  VXStr GetSignature() override;
  VXStr ToStringInternal(VXEngine* engine, const VXUcs2& value) override;
  VXUcs2 ParseValue(VXEngine* engine, const Jy::PureString& text) override;
  void ParseStream(VXEngine* engine, VXStreamReader& reader, VXUcs2& value) override;
  void SaveTyped(DataBufferIOHandler& handler, const VXUcs2& value, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler& handler, VXUcs2& value, std::uint32_t) override;
  // Unsigned units in order, then the shorter first.
  std::int32_t CompareValues(const VXUcs2& a, const VXUcs2& b) override;
};

// Block memory of the engine, or the global allocator without one.
class VXBlockAllocator;
VXBlockAllocator& VXStorageOf(VXEngine* engine);
