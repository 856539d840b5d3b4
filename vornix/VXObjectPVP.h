#pragma once

#include <cstdint>
#include <type_traits>

#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"
#include "vornix/VXPropertyValueProvider.h"
#include "vornix/VXStreamReader.h"

// The provider of a property that refers to another script object of type T
// (or one derived from it): by name in text, by 16-bit object index in binary
// skeletons and saved state (0xFFFF for none). A concrete provider names the
// script type in GetSignature and "ObjectSelector(<type>,True)" in
// GetDefinition.
//
// Every way in checks the referenced object's type, whatever the table's
// debug version: callers use the object as a T, so an object of another type
// becomes null and leaves "Type mismatch !..." in the error record.
template <class T>
class VXObjectPVP : public VXPropertyValueProvider<T*> {
 public:
  static constexpr std::uint16_t kNone = 0xFFFF;

  bool IsObject() override { return true; }
  VXTarget* GetObjectValue(const void* value) override { return *static_cast<T* const*>(value); }

  VXStr ToStringValue(VXEngine*, T* const& value) override {
    return value == nullptr ? VXStr::Ref("None") : value->GetName();
  }
  T* ParseValue(VXEngine* engine, const Jy::PureString& text) override {
    if (text.data == nullptr || engine == nullptr) return nullptr;
    return Check(engine, engine->FindObjectByShortID(VXStr::Ref(text)));
  }
  void ParseStream(VXEngine* engine, VXStreamReader& reader, T*& value) override {
    std::uint16_t index = kNone;
    value = reader.Read(index) && engine != nullptr ? Check(engine, engine->GetObject(index)) : nullptr;
  }
  void SaveTyped(DataBufferIOHandler& handler, T* const& value, std::uint32_t) override {
    handler.se_write<std::uint16_t>(value == nullptr ? kNone : value->GetObjectIndex());
  }
  // A buffer without the two bytes gives null, never the first object.
  void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, T*& value, std::uint32_t) override {
    if (!handler.Fits(2)) {
      handler.MarkShort();
      value = nullptr;
      return;
    }
    const auto index = handler.se_read<std::uint16_t>();
    value = engine != nullptr ? Check(engine, engine->GetObject(index)) : nullptr;
  }
  // Null sorts after every object; objects by name.
  std::int32_t CompareValues(T* const& a, T* const& b) override {
    if (a == b) return 0;
    if (a == nullptr) return 1;
    if (b == nullptr) return -1;
    const std::int32_t c = VXCompareStr(a->GetName(), b->GetName());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }

  // The script type a referenced object must be an instance of: the
  // signature, unless a provider takes a wider base.
  virtual VXStr GetCheckedType() { return this->GetSignature(); }

  // The object when it is a T (or null), else null with the error record set.
  T* Check(VXEngine* engine, VXTarget* object) {
    if (object == nullptr) return nullptr;
    if constexpr (std::is_same_v<T, VXTarget>) return object;  // the unregistered root
    const VXStr expected = GetCheckedType();
    if (VXTarget::IsInstanceOf(object->GetDesc(), expected)) return static_cast<T*>(object);
    Jy::String message;
    message.format("Type mismatch !\nExpected type : %n\nActual type : %n", expected,
                   object->GetDesc()->typeName);
    this->SetErrorText(engine, message);
    return nullptr;
  }
};

// References to any script object: the element provider of object arrays.
class VXObjectPVPVXTarget : public VXObjectPVP<VXTarget> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("VXTarget"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(VXTarget,True)"); }
};
