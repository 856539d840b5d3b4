// Number tests and conversions of outside text: the is tests answer, the as
// conversions and chopS32 either give a value or take the fatal stop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const Jy::PureString text(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
  check([&] { return text.isS32(); }, [&] { (void)text.asS32(); });
  check([&] { return text.isU32(); }, [&] { (void)text.asU32(); });
  check([&] { return text.isS64(); }, [&] { (void)text.asS64(); });
  check([&] { return text.isU64(); }, [&] { (void)text.asU64(); });
  check([&] { return text.isFloat(); }, [&] { (void)text.asFloat(); });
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
