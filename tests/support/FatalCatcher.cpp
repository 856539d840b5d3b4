/*
 * Swaps the engine's fatal handler for one that throws FatalStopped, and puts the previous handler
 * back when the scope ends.
 */
#include "tests/support/FatalCatcher.h"

namespace JyTest {

namespace {
[[noreturn]] void throwingHandler(const char* reason, const char* file, int line) {
  // A null reason or file becomes an empty string.
  throw FatalStopped{reason ? reason : "", file ? file : "", line};
}
}  // namespace

ScopedFatalThrow::ScopedFatalThrow() : previous_(Jy::setFatalHandler(&throwingHandler)) {}

ScopedFatalThrow::~ScopedFatalThrow() { Jy::setFatalHandler(previous_); }

}  // namespace JyTest
