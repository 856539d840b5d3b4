// Number tests and conversions of outside text: the is tests answer, the as
// conversions and chopS32 either give a value or take the fatal stop, and a
// number a narrow kind accepts is the number the wide kind reads (nothing
// wraps), while one the wide kind reads inside the narrow range is accepted.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"

namespace {

// True when the call reached the fatal stop.
template <class F>
bool stops(F f) {
  bool stopped = true;
  JyFuzz::guard([&] {
    f();
    stopped = false;
  });
  return stopped;
}

template <class Is, class As>
void check(Is is, As as) {
  if (stops(as) == is()) std::abort();
}

// "-" and decimal digits with no leading zero (which would be octal): text
// another routine reads the same way, to check the conversions against.
bool plainDecimal(const uint8_t* data, size_t size) {
  size_t i = size > 0 && data[0] == '-' ? 1 : 0;
  if (i == size || (data[i] == '0' && size - i > 1)) return false;
  for (; i < size; ++i) {
    if (data[i] < '0' || data[i] > '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const Jy::PureString text(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
  check([&] { return text.isS32(); }, [&] { (void)text.asS32(); });
  check([&] { return text.isU32(); }, [&] { (void)text.asU32(); });
  check([&] { return text.isS64(); }, [&] { (void)text.asS64(); });
  check([&] { return text.isU64(); }, [&] { (void)text.asU64(); });
  check([&] { return text.isFloat(); }, [&] { (void)text.asFloat(); });
  const bool s32 = text.isS32();
  const bool s64 = text.isS64();
  if (s32 && (!s64 || text.asS64() != text.asS32())) std::abort();
  if (s64 && text.asS64() >= INT32_MIN && text.asS64() <= INT32_MAX && !s32) std::abort();
  const bool u32 = text.isU32();
  const bool u64 = text.isU64();
  if (u32 && (!u64 || text.asU64() != text.asU32())) std::abort();
  if (u64 && text.asU64() <= UINT32_MAX && !u32) std::abort();
  // An unsigned kind reads a signed number only when it is not negative.
  if (u64 && s64 && text.asS64() >= 0 && static_cast<std::uint64_t>(text.asS64()) != text.asU64())
    std::abort();
  if (u64 && s64 && text.asS64() < 0) std::abort();
  if (plainDecimal(data, size)) {
    const char* const first = reinterpret_cast<const char*>(data);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, first + size, value);
    const bool fits = error == std::errc() && end == first + size;
    if (fits != s32 || (fits && value != text.asS32())) std::abort();
    std::uint32_t unsignedValue = 0;
    const auto [end2, error2] = std::from_chars(first, first + size, unsignedValue);
    const bool fitsUnsigned = error2 == std::errc() && end2 == first + size;
    if (data[0] != '-' && (fitsUnsigned != u32 || (fitsUnsigned && unsignedValue != text.asU32())))
      std::abort();
  }
  // A float reads as infinity only when the text spells it ("inf").
  if (text.isFloat() && std::isinf(text.asFloat()) && std::memchr(data, 'n', size) == nullptr &&
      std::memchr(data, 'N', size) == nullptr)
    std::abort();
  JyFuzz::guard([&] {
    Jy::ConstString rest;
    (void)text.chopS32(rest);
    if (rest.length < 0 || rest.data + rest.length != text.data + text.length) std::abort();
  });
  JyFuzz::guard([&] {
    Jy::ConstString cursor(text);
    std::int32_t line = 0;
    cursor.removeLeading_wsnlhc(line);
    if (cursor.length < 0 || line < 0) std::abort();
  });
  JyFuzz::guard([&] {
    // The same bytes as UTF-16 units.
    const Jy::PureUcs2 units(reinterpret_cast<const std::uint16_t*>(data),
                             static_cast<std::int32_t>(size / 2));
    (void)units.asS32();
  });
  JyFuzz::guard([&] {
    const Jy::PureUcs2 units(reinterpret_cast<const std::uint16_t*>(data),
                             static_cast<std::int32_t>(size / 2));
    (void)units.asFloat();
  });
  return 0;
}
