// Keeps the fuzz tree honest until the parsers arrive: the fatal-stop guard
// itself must turn a stop into a clean return.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzGuard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JyFuzz::guard([&] {
    if (size > 0 && data[0] == 0xFF) JY_FATAL("guarded stop");
  });
  return 0;
}
