#pragma once

#include <pthread.h>
#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/containers/EmbeddedArray.h"
#include "jy/core/String.h"

namespace Jy {

// The thread that started the engine system.
extern pthread_t mainThread;

// The engine system. Its argument list holds views into the argument vector
// that the process entry passed; the text itself is not copied.
class System {
 public:
  class ArgumentList {
   public:
    ArgumentList() = default;
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;

    std::int32_t count() const { return views_.count; }
    // Views past the end are a broken precondition and stop the program.
    const PureString& operator[](std::int32_t index) const;
    // n views, each reset to the null view; storage is kept when n is unchanged.
    void resize(std::int32_t n);
    void set(std::int32_t index, const PureString& view);

   private:
    Array<PureString> views_;
  };

  ArgumentList arguments;

  // Start-up and shut-down steps of the engine system.
  static void initialize();
  static void shutdown();
};

extern System system;

// Start-up and shut-down steps of a library above the core that the engine
// system runs without depending on it: the library installs them from a
// static initialiser of a file that every program using it links.
struct SystemService {
  void (*start)() = nullptr;
  void (*stop)() = nullptr;
};

// The file system and the package cache (the io library): started after the
// logs and the type registry are linked, stopped first at shut-down.
extern constinit SystemService fileSystemService;

// The material and texture registries (the render library): stopped right
// after the file system, before the standard streams are released.
extern constinit SystemService graphicsService;

// First and last engine calls of the process: the process entry starts the
// engine system before its main loop and shuts it down after.
void initializeSystem(int argc, char** argv);
void shutdownSystem();

// The program's arguments as the engine system recorded them (null past the end).
int argumentCount();
const char* argument(int index);

// Start and exit hooks, registered by static initialisers. The lists are
// recorded in registration order and never run by the engine.
struct SystemHook {
  std::int32_t priority;
  void (*function)(void*);
  void* argument;
};

// 128 entries inline; `count` of them are used.
using SystemHookList = EmbeddedFenceArray<SystemHook, 128>;

// Constant-initialised (empty) before any static initialiser runs.
extern SystemHookList atStartHooks;
extern SystemHookList atExitHooks;

// Append one entry; a full list stops the program.
void addAtStart(void (*function)(void*), void* argument, std::int32_t priority);
void addAtExit(void (*function)(void*), void* argument, std::int32_t priority);

// Hook functions through which global objects register their initialize and
// shutdown members.
template <class T>
void wrapper_initialize(void* object) {
  static_cast<T*>(object)->initialize();
}
template <class T>
void wrapper_shutdown(void* object) {
  static_cast<T*>(object)->shutdown();
}

// Target platforms of stored data, identified 1 to 10; only their byte order
// matters to the engine.
enum class JyPlatform : std::int32_t {
  Platform1 = 1,
  Platform2,
  Platform3,
  Platform4,
  Platform5,
  Platform6,
  Platform7,
  Platform8,
  Platform9,
  Platform10,
};

// True when the platform stores numbers little-endian; a value outside 1 to 10
// stops the program.
bool isLittleEndian(JyPlatform platform);

}  // namespace Jy
