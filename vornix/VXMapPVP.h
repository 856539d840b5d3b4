#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "jy/core/String.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXBlockAllocator.h"
#include "vornix/VXMap.h"
#include "vornix/VXPropertyValueProvider.h"

// Two maps are equal when their entries are, in order.
template <class K, class V, class C>
inline bool VXValueEquals(const VXMap<K, V, C>& a, const VXMap<K, V, C>& b) {
  if (a.Count() != b.Count()) return false;
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    if (!VXValueEquals(a.At(i).key, b.At(i).key) || !VXValueEquals(a.At(i).value, b.At(i).value))
      return false;
  }
  return true;
}

// The provider of a property holding a VXMap from K to V, keys and values
// handled by KPVP and VPVP. Text: "{key:value, key:value}"; saved: a signed
// count of type Count (32-bit unless the property's format says otherwise),
// then each key and value. Loading empties the map first; two maps compare
// by count, then by their keys in order (the order C keeps).
template <class K, class V, class KPVP, class VPVP, class C = VXDefaultCompare<K>, class Count = std::int32_t>
class VXMapPVP : public VXPropertyValueProvider<VXMap<K, V, C>> {
 public:
  using Map = VXMap<K, V, C>;

  static KPVP& Keys() {
    static KPVP provider;
    return provider;
  }
  static VPVP& Values() {
    static VPVP provider;
    return provider;
  }

  VXStr GetDefinition(std::int32_t) override {
    static const VXStr text = Formatted("Map<%n,%n>");
    return VXStr::Ref(text.view());
  }
  VXStr GetSignature() override {
    static const VXStr text = Formatted("%n->%n");
    return VXStr::Ref(text.view());
  }

  VXStr ToStringValue(VXEngine* engine, const Map& value) override {
    Jy::String text("{");
    for (std::int32_t i = 0; i < value.Count(); ++i) {
      if (i > 0) text += ", ";
      text += Keys().ToString(engine, &value.At(i).key).view();
      text += ":";
      text += Values().ToString(engine, &value.At(i).value).view();
    }
    text += "}";
    return VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
  }

  // Pairs "key:value" between the braces, separated by commas; a pair
  // without its colon is skipped.
  Map ParseValue(VXEngine* engine, const Jy::PureString& text) override {
    Map out;
    if (text.data == nullptr) return out;
    std::int32_t begin = 0;
    std::int32_t end = text.length;
    while (begin < end && (text.data[begin] == '{' || text.data[begin] == ' ')) ++begin;
    while (end > begin && (text.data[end - 1] == '}' || text.data[end - 1] == ' ')) --end;
    while (begin < end) {
      std::int32_t comma = begin;
      while (comma < end && text.data[comma] != ',') ++comma;
      std::int32_t colon = comma - 1;
      while (colon >= begin && text.data[colon] != ':') --colon;
      if (colon >= begin) {
        const K key = Keys().ParseValue(engine, Trimmed(text, begin, colon));
        const V value = Values().ParseValue(engine, Trimmed(text, colon + 1, comma));
        out.Add(key, value);
      }
      begin = comma + 1;
    }
    return out;
  }

  // A map longer than Count holds saves its first entries.
  void SaveTyped(DataBufferIOHandler& handler, const Map& value, std::uint32_t version) override {
    const std::int32_t count = std::min<std::int32_t>(value.Count(), std::numeric_limits<Count>::max());
    handler.se_write<Count>(static_cast<Count>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      Keys().SaveTyped(handler, value.At(i).key, version);
      Values().SaveTyped(handler, value.At(i).value, version);
    }
  }

  // A count the bytes cannot hold ends the state (every pair takes some).
  void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, Map& value, std::uint32_t version) override {
    value.RemoveAll();
    const std::int32_t count = handler.se_read<Count>();
    if (count < 0 || static_cast<std::uint32_t>(count) > handler.GetRemaining()) {
      handler.MarkShort();
      return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      const std::uint32_t at = handler.GetPosition();
      K key{};
      V entry{};
      Keys().LoadTyped(engine, handler, key, version);
      Values().LoadTyped(engine, handler, entry, version);
      if (handler.GetPosition() == at || handler.WasShort()) {
        handler.MarkShort();
        return;
      }
      value.Add(key, entry);
    }
  }

  std::int32_t CompareValues(const Map& a, const Map& b) override {
    if (a.Count() != b.Count()) return b.Count() - a.Count();
    for (std::int32_t i = 0; i < a.Count(); ++i) {
      const std::int32_t c = Keys().Compare(&a.At(i).key, &b.At(i).key);
      if (c != 0) return c;
    }
    return 0;
  }

 private:
  static Jy::PureString Trimmed(const Jy::PureString& text, std::int32_t begin, std::int32_t end) {
    while (begin < end && text.data[begin] == ' ') ++begin;
    while (end > begin && text.data[end - 1] == ' ') --end;
    return Jy::PureString(text.data + begin, end - begin);
  }
  static VXStr Formatted(const char* pattern) {
    Jy::String text;
    text.format(pattern, Keys().GetSignature(), Values().GetSignature());
    VXStr out;
    out.Set(text.data, static_cast<std::uint32_t>(text.length));
    return out;
  }
};
