#include "host/QuitSignal.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>

namespace Host {

namespace {

// Set from a signal handler: a lock-free atomic is safe there.
std::atomic<bool> gQuitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kQuitSignals[] = {SIGINT, SIGTERM};
struct sigaction gPrevious[2];

extern "C" void onQuitSignal(int signalNumber) {
  if (gQuitRequested.exchange(true)) {
    // Asked twice: the run did not end on the first; end the process now.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
  }
}

}  // namespace

QuitSignalHandlers::QuitSignalHandlers() {
  // SDL would otherwise turn the signals into its own quit event, and only
  // while its event loop runs.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted waits start again; the frame loop polls the request.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) sigaction(kQuitSignals[i], &action, &gPrevious[i]);
}

QuitSignalHandlers::~QuitSignalHandlers() {
  for (int i = 0; i < 2; ++i) sigaction(kQuitSignals[i], &gPrevious[i], nullptr);
}

bool quitRequested() { return gQuitRequested.load(std::memory_order_relaxed); }

void requestQuit() { gQuitRequested.store(true); }

void clearQuitRequest() { gQuitRequested.store(false); }

}  // namespace Host
