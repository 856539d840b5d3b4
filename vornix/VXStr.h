#pragma once

#include <cstdint>
#include <cstring>

#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/core/FormatParameter.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"

// The table-scripting 8-bit string handle (UTF-8 where not plain ASCII). A
// handle either refers to text that lives elsewhere and outlives it (kind
// reference) or owns a pool copy followed by a 0 byte (kind owned); a fresh or
// cleared handle is empty and points at a shared empty text. Copying a handle
// copies a reference as a reference and an owned text into a new buffer, so
// two handles never share a buffer. The engine's formatter reads only the
// first two fields, the data pointer and the byte length.
//
//     VXStr name = VXStr::Ref("Timer");      // no copy
//     VXStr copy;
//     copy.Set("Timer", 5);                  // owned pool copy
class VXStr {
 public:
  enum Kind : std::uint32_t { kEmpty = 0, kReference = 1, kOwned = 2 };

  static constexpr char kEmptyText[1] = {0};

  const char* data = kEmptyText;  // null only for a handle in zero-filled storage
  std::int32_t length = 0;
  std::uint32_t kind = kEmpty;

  VXStr() = default;
  // A reference to the bytes (a null text gives the empty handle).
  VXStr(const char* text, std::int32_t bytes) {
    if (text != nullptr) {
      data = text;
      length = bytes > 0 ? bytes : 0;
      kind = kReference;
    }
  }
  VXStr(const VXStr& other) { Set(other); }
  VXStr(VXStr&& other) noexcept;
  VXStr& operator=(const VXStr& other) {
    Set(other);
    return *this;
  }
  VXStr& operator=(VXStr&& other) noexcept;
  ~VXStr() {
    if (kind == kOwned) Clear();
  }

  // Returns an owned buffer to the pool; the handle becomes empty.
  void Clear();
  // n = 0: the handle refers to the shared empty text and null is returned,
  // as there is nothing to fill. Otherwise an owned n-byte buffer with a 0 at
  // n, for the caller to fill; the length is n.
  char* GetBuffer(std::uint32_t n);

  void Set(const VXStr& other);
  // An owned copy of n bytes (a reference to the shared empty text for 0); a
  // null text empties the handle. The text may lie in this handle's buffer.
  void Set(const char* text, std::uint32_t n);
  void Set(const char* text);
  // The UTF-8 form of the units as an owned copy; a null text empties.
  void Set(const Jy::PureUcs2& text);
  // Refers to the n bytes without copying.
  void Attach(const char* text, std::uint32_t n);

  static VXStr Ref(const char* text);
  static VXStr Ref(const char* text, std::int32_t n);
  static VXStr Ref(const Jy::PureString& text);
  template <int N>
  static VXStr Ref(const Jy::EmbeddedString<N>& text) {
    return Ref(text.data, text.length);
  }

  bool IsOwned() const { return kind == kOwned; }
  Jy::PureString view() const { return Jy::PureString(data, length); }

 private:
  void Adopt(const char* text, std::int32_t n, std::uint32_t newKind);
};

template <>
struct Jy::IsRelocatable<VXStr> : std::true_type {};

template <>
struct Jy::PrintObject<VXStr> : Jy::PrintText<VXStr> {};

// The order of sorted maps keyed by text. A null text orders before every
// other; otherwise the bytes are compared as signed 8-bit values, the first
// difference deciding and a proper prefix ordering first. Handles with the same
// data pointer and length are equal without looking at the bytes.
inline std::int32_t VXCompareStr(const VXStr& lhs, const VXStr& rhs) {
  if (lhs.data == rhs.data && lhs.length == rhs.length) return 0;
  if (rhs.data == nullptr) return 1;
  if (lhs.data == nullptr) return -1;
  const std::int32_t common = lhs.length < rhs.length ? lhs.length : rhs.length;
  // Eight bytes at a time while they agree; the first differing byte decides
  // as a signed value.
  std::int32_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, lhs.data + i, 8);
    std::memcpy(&b, rhs.data + i, 8);
    if (a != b) break;
  }
  for (; i < common; ++i) {
    const auto a = static_cast<signed char>(lhs.data[i]);
    const auto b = static_cast<signed char>(rhs.data[i]);
    if (a != b) return a > b ? 1 : -1;
  }
  if (lhs.length == rhs.length) return 0;
  return lhs.length < rhs.length ? -1 : 1;
}
