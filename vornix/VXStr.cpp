/*
 * Implements the two script string handles, VXStr for 8-bit text and VXUcs2 for 16-bit units, by
 * forwarding every method to one template of life rules written once for both unit widths. A
 * handle is empty (the shared empty text, kind kEmpty), a reference to text it does not own, or
 * the owner of a VXStringPool buffer with one 0 unit after its length. An owned buffer is taken
 * with length times the unit size plus one terminator unit and handed back with the same two
 * numbers, which the pool needs to pick its size class. Each rule fills a new buffer before it
 * clears the old one, so a source that lies in the handle's own buffer survives. The conversions
 * between UTF-8 and 16-bit units measure the result first and allocate it at its exact size.
 */
#include "vornix/VXStr.h"

#include <cstring>
#include <functional>

#include "jy/base/Fatal.h"
#include "jy/core/Utf8Util.h"
#include "vornix/VXStringPool.h"
#include "vornix/VXUcs2.h"
#include "vornix/VXUtil.h"

namespace {

// Both handle types share their life rules; Unit is char or std::uint16_t.
template <class Handle, class Unit>
struct HandleRules {
  // One 0 unit follows every owned text: 1 byte for char handles, 2 bytes for 16-bit ones.
  static constexpr std::uint32_t kTerminator = sizeof(Unit);

  // The cap keeps the length within a signed 32-bit value and the byte count, at most two bytes
  // per unit, within 32 bits.
  static std::int32_t checkedLength(std::uint32_t n) {
    if (n > 0x3FFFFFFFu) JY_FATAL("script string too long");
    return static_cast<std::int32_t>(n);
  }

  // True when p points into the buffer the handle owns; such a text dies with
  // the buffer, so it must be copied before the buffer is returned.
  static bool insideOwned(const Handle& h, const Unit* p) {
    // std::less_equal gives a total order even for pointers into unrelated memory, where plain <=
    // would not be defined; the end of the text (the terminator slot) counts as inside.
    if (h.kind != Handle::kOwned || p == nullptr) return false;
    const std::less_equal<const Unit*> le;
    return le(h.data, p) && le(p, h.data + h.length);
  }

  // Only an owned buffer goes back to the pool, with the same byte size and terminator it was
  // allocated with; reference and empty handles are just reset.
  static void clear(Handle& h) {
    if (h.kind == Handle::kOwned) {
      VXStringPool::Get().Free(const_cast<Unit*>(h.data), static_cast<std::uint32_t>(h.length) * sizeof(Unit),
                               kTerminator);
    }
    h.data = Handle::kEmptyText;
    h.length = 0;
    h.kind = Handle::kEmpty;
  }

  // The pool gives size plus terminator bytes, so index length is in range for the 0 written
  // there; every caller here deals with n = 0 before allocating.
  static Unit* allocate(std::uint32_t n) {
    const std::int32_t length = checkedLength(n);
    auto* buffer = static_cast<Unit*>(
        VXStringPool::Get().Alloc(static_cast<std::uint32_t>(length) * sizeof(Unit), kTerminator));
    buffer[length] = 0;
    return buffer;
  }

  // An empty but non-null text: kind reference to the shared empty text, which keeps it apart from
  // the null text (kind kEmpty).
  static void becomeEmptyReference(Handle& h) {
    clear(h);
    h.kind = Handle::kReference;
  }

  // A null text gives kEmpty and zero units give the empty reference; neither touches the pool.
  static void copy(Handle& h, const Unit* text, std::uint32_t n) {
    if (text == nullptr) {
      clear(h);
      return;
    }
    if (n == 0) {
      becomeEmptyReference(h);
      return;
    }
    // Copied before the old buffer goes: the text may live in it.
    Unit* buffer = allocate(n);
    std::memcpy(buffer, text, n * sizeof(Unit));
    clear(h);
    h.data = buffer;
    h.length = static_cast<std::int32_t>(n);
    h.kind = Handle::kOwned;
  }

  // A text inside the handle's own buffer would die when clear frees it, so it is copied and the
  // handle ends up owned rather than a reference. A null text leaves the handle empty.
  static void attach(Handle& h, const Unit* text, std::uint32_t n) {
    if (insideOwned(h, text)) {
      copy(h, text, n);
      return;
    }
    clear(h);
    if (text == nullptr) return;
    h.data = text;
    h.length = checkedLength(n);
    h.kind = Handle::kReference;
  }

  // The buffer is the caller's to fill; the length is set to n before anything is written into it.
  static Unit* getBuffer(Handle& h, std::uint32_t n) {
    if (n == 0) {
      becomeEmptyReference(h);
      return nullptr;
    }
    Unit* buffer = allocate(n);
    clear(h);
    h.data = buffer;
    h.length = static_cast<std::int32_t>(n);
    h.kind = Handle::kOwned;
    return buffer;
  }

  // A reference stays a reference and an owned text gets its own copy, so two handles never free
  // the same buffer; a kind outside the three stops the program.
  static void set(Handle& h, const Handle& other) {
    if (&other == &h) return;
    switch (other.kind) {
      case Handle::kEmpty:
        clear(h);
        return;
      case Handle::kReference:
        attach(h, other.data, static_cast<std::uint32_t>(other.length));
        return;
      case Handle::kOwned:
        copy(h, other.data, static_cast<std::uint32_t>(other.length));
        return;
      default:
        JY_FATAL("script string of unknown kind");
    }
  }

  // The source is left empty so that its destructor frees nothing; without the self check, clear
  // would free the buffer about to be taken over.
  static void move(Handle& h, Handle& other) {
    if (&other == &h) return;
    clear(h);
    h.data = other.data;
    h.length = other.length;
    h.kind = other.kind;
    other.data = Handle::kEmptyText;
    other.length = 0;
    other.kind = Handle::kEmpty;
  }
};

using StrRules = HandleRules<VXStr, char>;
using Ucs2Rules = HandleRules<VXUcs2, std::uint16_t>;

}  // namespace

// --- VXStr ---------------------------------------------------------------

VXStr::VXStr(VXStr&& other) noexcept { StrRules::move(*this, other); }

VXStr& VXStr::operator=(VXStr&& other) noexcept {
  StrRules::move(*this, other);
  return *this;
}

void VXStr::Clear() { StrRules::clear(*this); }
char* VXStr::GetBuffer(std::uint32_t n) { return StrRules::getBuffer(*this, n); }
void VXStr::Set(const VXStr& other) { StrRules::set(*this, other); }
void VXStr::Set(const char* text, std::uint32_t n) { StrRules::copy(*this, text, n); }

// The length comes from StrLen, so a text of zero length becomes the empty reference rather than
// the empty handle.
void VXStr::Set(const char* text) {
  if (text == nullptr) {
    Clear();
    return;
  }
  StrRules::copy(*this, text, StrLen(text));
}

// A null text empties the handle; units that encode to zero bytes give the empty reference.
// Otherwise the buffer is sized by encodedSize, filled, and only then does the old text go.
void VXStr::Set(const Jy::PureUcs2& text) {
  if (text.isNull()) {
    Clear();
    return;
  }
  const std::int32_t size = Jy::Utf8Util::encodedSize(text.data, text.length);
  if (size == 0) {
    StrRules::becomeEmptyReference(*this);
    return;
  }
  char* buffer = StrRules::allocate(static_cast<std::uint32_t>(size));
  Jy::Utf8Util::encode(text.data, text.length, reinterpret_cast<std::uint8_t*>(buffer), size);
  Clear();
  data = buffer;
  length = size;
  kind = kOwned;
}

void VXStr::Attach(const char* text, std::uint32_t n) { StrRules::attach(*this, text, n); }

// A null text yields length 0, and attaching a null leaves the empty handle.
VXStr VXStr::Ref(const char* text) {
  return Ref(text, text != nullptr ? static_cast<std::int32_t>(StrLen(text)) : 0);
}

// A negative length counts as 0, so the result refers to zero bytes of the text.
VXStr VXStr::Ref(const char* text, std::int32_t n) {
  VXStr handle;
  if (n < 0) n = 0;
  handle.Attach(text, static_cast<std::uint32_t>(n));
  return handle;
}

VXStr VXStr::Ref(const Jy::PureString& text) { return Ref(text.data, text.length); }

// --- VXUcs2 --------------------------------------------------------------

VXUcs2::VXUcs2(VXUcs2&& other) noexcept { Ucs2Rules::move(*this, other); }

VXUcs2& VXUcs2::operator=(VXUcs2&& other) noexcept {
  Ucs2Rules::move(*this, other);
  return *this;
}

void VXUcs2::Clear() { Ucs2Rules::clear(*this); }
std::uint16_t* VXUcs2::GetBuffer(std::uint32_t n) { return Ucs2Rules::getBuffer(*this, n); }
void VXUcs2::Set(const VXUcs2& other) { Ucs2Rules::set(*this, other); }
void VXUcs2::Set(const std::uint16_t* units, std::uint32_t n) { Ucs2Rules::copy(*this, units, n); }
void VXUcs2::Attach(const std::uint16_t* units, std::uint32_t n) { Ucs2Rules::attach(*this, units, n); }

// Two passes over the same bytes: the first counts units, the second writes them into a buffer of
// exactly that size. Each invalid sequence takes one unit and is written as U+FFFD. Example:
// U+1F600 gives v = 0xF600, a high unit 0xD800 | 0x3D = 0xD83D and a low unit 0xDC00 | 0x200 =
// 0xDE00.
void VXUcs2::Set(const char* utf8, std::uint32_t n) {
  if (utf8 == nullptr) {
    Clear();
    return;
  }
  // Counted and decoded with the bounded decoder: a sequence cut by the end
  // of the text never makes the decoder read past it. A character above
  // U+FFFF takes two units, so that the text reads back as it was saved.
  const char* const end = utf8 + n;
  std::uint32_t units = 0;
  for (const char* p = utf8; p < end;) {
    const std::uint32_t c = Jy::Utf8Util::getAndAdvance(p, end);
    units += c != Jy::Utf8Util::kInvalid && c > 0xFFFF ? 2 : 1;
  }
  if (units == 0) {
    Ucs2Rules::becomeEmptyReference(*this);
    return;
  }
  std::uint16_t* buffer = Ucs2Rules::allocate(units);
  std::uint32_t i = 0;
  // The second pass makes the same decoding steps as the first; the i < units bound keeps every
  // write inside the buffer in any case.
  for (const char* p = utf8; p < end && i < units;) {
    const std::uint32_t c = Jy::Utf8Util::getAndAdvance(p, end);
    if (c == Jy::Utf8Util::kInvalid) {
      buffer[i++] = 0xFFFD;
    } else if (c > 0xFFFF) {
      const std::uint32_t v = c - 0x10000;
      buffer[i++] = static_cast<std::uint16_t>(0xD800 | v >> 10);
      buffer[i++] = static_cast<std::uint16_t>(0xDC00 | (v & 0x3FF));
    } else {
      buffer[i++] = static_cast<std::uint16_t>(c);
    }
  }
  // The old text is dropped only once the new buffer is full.
  Clear();
  data = buffer;
  length = static_cast<std::int32_t>(units);
  kind = kOwned;
}

void VXUcs2::Set(const char* utf8) {
  if (utf8 == nullptr) {
    Clear();
    return;
  }
  Set(utf8, StrLen(utf8));
}

VXUcs2 VXUcs2::Ref(const std::uint16_t* units, std::int32_t n) {
  VXUcs2 handle;
  if (n < 0) n = 0;
  handle.Attach(units, static_cast<std::uint32_t>(n));
  return handle;
}

VXUcs2 VXUcs2::Ref(const Jy::PureUcs2& text) { return Ref(text.data, text.length); }
