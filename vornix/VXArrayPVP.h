#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXPropertyValueProvider.h"
#include "vornix/VXSkeleton.h"

// The provider of a property holding a growable array of E, each element
// handled by one element provider EPVP shared by every property of the
// instance. Text: "{a, b, c}" (read also without braces or with braces and
// commas standing apart); saved: a signed 16-bit count, then the
// elements. The binary skeleton carries no array values: the generic form
// leaves the value invalid (empty).
template <class E, class EPVP>
class VXArrayPVP : public VXPropertyValueProvider<Jy::DynamicArray<E>> {
 public:
  using Array = Jy::DynamicArray<E>;
  // A saved count is a signed 16-bit value: longer arrays save their head.
  static constexpr std::int32_t kMaxSaved = 32767;

  // An element provider whose text is a braced record says so with
  // `static constexpr bool kBracedText = true`.
  static constexpr bool kBracedElements = [] {
    if constexpr (requires { EPVP::kBracedText; }) {
      return EPVP::kBracedText;
    } else {
      return false;
    }
  }();

  static EPVP& ElementProvider() {
    static EPVP provider;
    return provider;
  }

  VXStr GetDefinition(std::int32_t) override {
    static const VXStr text = Formatted("%n[]");
    return VXStr::Ref(text.view());
  }
  VXStr GetSignature() override {
    static const VXStr text = Formatted("[%n]");
    return VXStr::Ref(text.view());
  }

  VXStr ToStringValue(VXEngine* engine, const Array& value) override {
    Jy::String text("{");
    for (std::int32_t i = 0; i < value.count; ++i) {
      if (i > 0) text += ", ";
      const VXStr element = ElementProvider().ToString(engine, &value[i]);
      text += element.view();
    }
    text += "}";
    return VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
  }

  // Braces and commas delimit the elements (VXArrayElements); the unquoted
  // word None is an element's invalid value, and a quoted element's escapes
  // are undone. An element that does not parse
  // leaves its provider's error in this record.
  Array ParseValue(VXEngine* engine, const Jy::PureString& text) override {
    Array out;
    if (text.data == nullptr) return out;
    out.reserve(16);
    Jy::DynamicArray<VXToken> elements;
    VXArrayElements(text, kBracedElements, elements);
    EPVP& element = ElementProvider();
    Jy::String unescaped;
    for (const VXToken& token : elements) {
      const Jy::PureString word =
          !token.quoted && token.Is("None") ? Jy::PureString() : VXUnescaped(token, unescaped);
      out.add(element.ParseValue(engine, word));
      if (element.HasError()) {
        this->SetErrorText(engine, element.GetErrorText().view());
        element.ResetError();
      }
    }
    return out;
  }

  void SaveTyped(DataBufferIOHandler& handler, const Array& value, std::uint32_t version) override {
    const std::int32_t count = value.count < kMaxSaved ? value.count : kMaxSaved;
    handler.se_write<std::int16_t>(static_cast<std::int16_t>(count));
    for (std::int32_t i = 0; i < count; ++i) ElementProvider().SaveTyped(handler, value[i], version);
  }

  // Replaces the array. A negative count is an empty array, and no more
  // elements are read than the bytes hold (every saved element takes some).
  void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, Array& value,
                 std::uint32_t version) override {
    value.removeAll();
    std::int32_t count = handler.se_read<std::int16_t>();
    if (count < 0) {
      handler.MarkShort();
      count = 0;
    }
    if (static_cast<std::uint32_t>(count) > handler.GetRemaining()) handler.MarkShort();
    value.reserve(static_cast<std::int32_t>(
        static_cast<std::uint32_t>(count) < handler.GetRemaining() ? count : handler.GetRemaining()));
    for (std::int32_t i = 0; i < count; ++i) {
      // An element that finds too few bytes reads nothing: the state ends.
      const std::uint32_t at = handler.GetPosition();
      E element{};
      EPVP& provider = ElementProvider();
      provider.LoadTyped(engine, handler, element, version);
      // The element provider is shared by every table: its error moves
      // here, so it never holds text of a table that is gone.
      if (provider.HasError()) {
        this->SetErrorText(engine, provider.GetErrorText().view());
        provider.ResetError();
      }
      if (handler.GetPosition() == at) {
        handler.MarkShort();
        break;
      }
      value.add(element);
    }
  }

  // b's count minus a's; then 1 at the first differing element.
  std::int32_t CompareValues(const Array& a, const Array& b) override {
    if (a.count != b.count) return b.count - a.count;
    for (std::int32_t i = 0; i < a.count; ++i) {
      if (!VXValueEquals(a[i], b[i])) return 1;
    }
    return 0;
  }

 private:
  static VXStr Formatted(const char* pattern) {
    Jy::String text;
    text.format(pattern, ElementProvider().GetSignature());
    VXStr out;
    out.Set(text.data, static_cast<std::uint32_t>(text.length));
    return out;
  }
};

// The arrays whose element types the engine core knows.
class VXTargetArrayPVP : public VXArrayPVP<VXTarget*, VXObjectPVPVXTarget> {};
class VXInt64ArrayPVP : public VXArrayPVP<std::int64_t, VXInt64PVP> {};
class VXIntArrayPVP : public VXArrayPVP<std::int32_t, VXIntPVP> {};
class VXFloatArrayPVP : public VXArrayPVP<float, VXFloatPVP> {};
