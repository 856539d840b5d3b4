#pragma once

#include <cstdio>

#include "jy/base/Fatal.h"

namespace JyFuzz {

// A fatal stop is the engine's designed answer to some bad input, not a
// crash: turn it into an exception that the target catches, so only real
// memory errors end the fuzzing run.
struct FatalStopped {
  const char* reason;
  const char* file;
  int line;
};

[[noreturn]] inline void throwingFatalHandler(const char* reason, const char* file, int line) {
  throw FatalStopped{reason, file, line};
}

inline void installThrowingHandler() {
  static const bool installed = (Jy::setFatalHandler(&throwingFatalHandler), true);
  (void)installed;
}

template <class F>
void guard(F&& body) {
  installThrowingHandler();
  try {
    body();
  } catch (const FatalStopped&) {
  }
}

// Runs a body that must never reach the fatal stop (a loader of outside
// data, which fails instead): a stop is a finding.
template <class F>
void mustNotStop(F&& body) {
  installThrowingHandler();
  try {
    body();
  } catch (const FatalStopped& stop) {
    std::fprintf(stderr, "fatal stop: %s (%s:%d)\n", stop.reason != nullptr ? stop.reason : "?",
                 stop.file != nullptr ? stop.file : "?", stop.line);
    __builtin_trap();
  }
}

}  // namespace JyFuzz
