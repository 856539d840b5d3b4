#pragma once

// The engine's one fatal stop. Every broken precondition that the engine
// treats as unrecoverable ends here; tests and fuzz targets install their own
// handler to observe it instead of losing the process.

namespace Jy {

using FatalHandler = void (*)(const char* reason, const char* file, int line);

// Calls the installed handler; should it return, the process aborts.
[[noreturn]] void fatalStop(const char* reason, const char* file, int line);

// Installs a handler (null restores the default, which prints the reason with
// file and line to stderr and aborts) and returns the previous one.
FatalHandler setFatalHandler(FatalHandler handler);

}  // namespace Jy

#define JY_FATAL(reason) ::Jy::fatalStop((reason), __FILE__, __LINE__)
