#pragma once

#include <cstdio>
#include <cstdlib>

namespace JyFuzz {

// A property the target asserts of the code under test failed: say where
// and stop, so that libFuzzer keeps the input as a finding.
[[noreturn]] inline void failCheck(const char* file, int line) {
  std::fprintf(stderr, "%s: fuzz check at line %d failed\n", file, line);
  std::abort();
}

}  // namespace JyFuzz

// Unlike assert, stays in every build type.
#define FUZZ_CHECK(condition) ((condition) ? void() : ::JyFuzz::failCheck(__FILE__, __LINE__))
