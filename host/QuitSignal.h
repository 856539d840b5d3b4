#pragma once

namespace Host {

// SIGINT (Ctrl+C) and SIGTERM end a run the way closing the window does: the
// handler only notes the request, and the display link ends its run at the
// next frame or event, so the program still says what it did and saves what
// it keeps. A second signal while the first is pending ends the process at
// once, for a run that no longer reaches its frames.
//
//     int main() {
//       Host::QuitSignalHandlers quitSignals;   // for the whole process
//       ... link.run(...) ...                   // ends on quitRequested()
//     }
class QuitSignalHandlers {
 public:
  // Installs the handlers (also where the shell left the signals ignored,
  // as it does for a program it starts in the background) and keeps SDL from
  // installing its own.
  QuitSignalHandlers();
  // Puts the previous handlers back.
  ~QuitSignalHandlers();
  QuitSignalHandlers(const QuitSignalHandlers&) = delete;
  QuitSignalHandlers& operator=(const QuitSignalHandlers&) = delete;
};

// Whether a quit was asked for (by a signal, or by requestQuit) and not yet
// cleared.
bool quitRequested();
// What a signal does, callable from anywhere: frame drivers then end their run.
void requestQuit();
// Forgets a request (a new run starts without one).
void clearQuitRequest();

}  // namespace Host
