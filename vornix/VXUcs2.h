#pragma once

#include <cstdint>

#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/core/FormatParameter.h"
#include "jy/core/Ucs2.h"

// The table-scripting UTF-16 string handle: the twin of VXStr over 16-bit
// units. An owned buffer holds length + 1 units with a 0 unit at the end. The
// engine's formatter reads only the first two fields, the data pointer and the
// length in code units.
class VXUcs2 {
 public:
  enum Kind : std::uint32_t { kEmpty = 0, kReference = 1, kOwned = 2 };

  static constexpr std::uint16_t kEmptyText[1] = {0};

  const std::uint16_t* data = kEmptyText;
  std::int32_t length = 0;
  std::uint32_t kind = kEmpty;

  VXUcs2() = default;
  // A reference to the units (a null pointer gives the empty handle).
  VXUcs2(const std::uint16_t* units, std::int32_t count) {
    if (units != nullptr) {
      data = units;
      length = count > 0 ? count : 0;
      kind = kReference;
    }
  }
  VXUcs2(const VXUcs2& other) { Set(other); }
  VXUcs2(VXUcs2&& other) noexcept;
  VXUcs2& operator=(const VXUcs2& other) {
    Set(other);
    return *this;
  }
  VXUcs2& operator=(VXUcs2&& other) noexcept;
  ~VXUcs2() {
    if (kind == kOwned) Clear();
  }

  void Clear();
  // n = 0: a reference to the shared empty text, answering null; else an
  // owned buffer of n units and a 0 unit, for the caller to fill.
  std::uint16_t* GetBuffer(std::uint32_t n);

  void Set(const VXUcs2& other);
  // An owned copy of n units; a null pointer empties.
  void Set(const std::uint16_t* units, std::uint32_t n);
  // Decodes n bytes of UTF-8 into an owned copy: one unit per character up
  // to U+FFFF, a surrogate pair above it. A malformed sequence and a sequence
  // cut by the end each give one U+FFFD; nothing past the n bytes is read.
  void Set(const char* utf8, std::uint32_t n);
  void Set(const char* utf8);
  void Attach(const std::uint16_t* units, std::uint32_t n);
  void Attach(const Jy::PureUcs2& text) { Attach(text.data, static_cast<std::uint32_t>(text.length)); }

  static VXUcs2 Ref(const std::uint16_t* units, std::int32_t n);
  static VXUcs2 Ref(const Jy::PureUcs2& text);

  bool IsOwned() const { return kind == kOwned; }
  Jy::PureUcs2 view() const { return Jy::PureUcs2(data, length); }

 private:
  void Adopt(const std::uint16_t* units, std::int32_t n, std::uint32_t newKind);
};

template <>
struct Jy::IsRelocatable<VXUcs2> : std::true_type {};

template <>
struct Jy::PrintObject<VXUcs2> : Jy::PrintUnits<VXUcs2> {};
