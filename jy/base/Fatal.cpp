/*
 * Keeps the process-wide fatal handler in an atomic pointer. fatalStop calls whichever handler is
 * installed and then aborts. setFatalHandler swaps the handler, and a null handler restores the
 * default printer.
 */
#include "jy/base/Fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Jy {

namespace {

// Prints only: the abort comes from fatalStop, which keeps the process-ending step the same for
// every handler.
void defaultFatalHandler(const char* reason, const char* file, int line) {
  std::fprintf(stderr, "fatal stop: %s (%s:%d)\n", reason ? reason : "", file ? file : "?", line);
  std::fflush(stderr);
}

std::atomic<FatalHandler> currentHandler{&defaultFatalHandler};

}  // namespace

void fatalStop(const char* reason, const char* file, int line) {
  currentHandler.load()(reason, file, line);
  // Reached whenever the installed handler returns, so fatalStop never returns, even with a test
  // handler.
  std::abort();
}

FatalHandler setFatalHandler(FatalHandler handler) {
  return currentHandler.exchange(handler ? handler : &defaultFatalHandler);
}

}  // namespace Jy
