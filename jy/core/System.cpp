/*
 * Holds the engine system's globals and runs its start-up and shut-down sequence. Start-up records
 * the main thread, starts the uptime counter, connects the standard streams and binds buffered
 * streams over them, links logs and type entries, starts any installed services, and then records
 * the argument views. Shut-down reverses this: the services stop, pending buffered output is
 * written and the buffers freed, and then type entries and logs are unlinked. The hook functions
 * only append to fixed-size lists.
 */
#include "jy/core/System.h"

#include "jy/base/Fatal.h"
#include "jy/core/FileOutputStream.h"
#include "jy/core/Log.h"
#include "jy/core/OutputStream.h"
#include "jy/core/Time.h"
#include "jy/core/TypeInfo.h"

namespace Jy {

pthread_t mainThread{};
System system;
constinit SystemService fileSystemService;
constinit SystemService graphicsService;
// Constant initialisation makes these lists usable by static initialisers in other files, whatever
// order those run in.
constinit SystemHookList atStartHooks{SystemHookList::ConstantInit{}};
constinit SystemHookList atExitHooks{SystemHookList::ConstantInit{}};

// ---------------------------------------------------------------- arguments

const PureString& System::ArgumentList::operator[](std::int32_t index) const {
  if (index < 0 || index >= views_.count) JY_FATAL("argument index out of range");
  return views_[index];
}

void System::ArgumentList::resize(std::int32_t n) {
  // A negative count gives an empty list instead of stopping the program.
  if (n < 0) n = 0;
  // Same count: the storage stays and every view is reset to the null view.
  views_.allocate(n);
}

void System::ArgumentList::set(std::int32_t index, const PureString& view) {
  if (index < 0 || index >= views_.count) JY_FATAL("argument index out of range");
  views_[index] = view;
}

// ---------------------------------------------------------------- start-up

namespace {

constexpr std::int32_t kStandardBufferSize = 1024;

// Stores the target, gives the stream a 1024-byte buffer and sets whether it flushes at each end
// of line; initialize sets this for standard output only.
void bindBuffered(BufferedOutputStream& stream, OutputStream& target, bool flushAtEndline) {
  stream.target = &target;
  stream.allocateBuffer(kStandardBufferSize);
  stream.flushAtEndline = flushAtEndline;
}

// Writes what is pending and returns the stream to its unbound state.
void releaseBuffered(BufferedOutputStream& stream) {
  // A stream that is unbound, either never bound or already released, is left alone, so releasing
  // it twice does nothing.
  if (stream.target == nullptr) return;
  // Pending bytes go to the target before the buffer is freed, so output buffered since the last
  // flush is kept.
  if (stream.used != 0) stream.target->writeSafe(stream.buffer, stream.used);
  stream.used = 0;
  stream.target = nullptr;
  stream.freeBuffer();
}

}  // namespace

void System::initialize() {
  mainThread = pthread_self();
  BigTime::initializeUptimeCounter();
  estr.connectToStandardError();
  ostr.connectToStandardOutput();
  bindBuffered(bostr, ostr, true);
  bindBuffered(bestr, estr, false);
  // Logs and type entries built by static initialisers, in any order, join
  // their trees now.
  Log::update();
  TypeInfo::update();
  // A null start means no library installed that service.
  if (fileSystemService.start != nullptr) fileSystemService.start();
  if (graphicsService.start != nullptr) graphicsService.start();
}

void System::shutdown() {
  // The services stop before the buffered streams are released, so anything they print while
  // stopping is still written out below.
  if (fileSystemService.stop != nullptr) fileSystemService.stop();
  if (graphicsService.stop != nullptr) graphicsService.stop();
  releaseBuffered(bostr);
  releaseBuffered(bestr);
  // Unlinked in the reverse of the order initialize linked them.
  TypeInfo::unlink();
  Log::unlink();
}

void initializeSystem(int argc, char** argv) {
  System::initialize();
  // A null argv or a non-positive argc gives an empty list; with argc 3, three views are made.
  const std::int32_t n = argv != nullptr && argc > 0 ? argc : 0;
  system.arguments.resize(n);
  for (std::int32_t i = 0; i < n; ++i) {
    // A null entry keeps the null view that resize gave it.
    if (argv[i] != nullptr) system.arguments.set(i, PureString(argv[i]));
  }
}

void shutdownSystem() { System::shutdown(); }

int argumentCount() { return system.arguments.count(); }

const char* argument(int index) {
  // An out-of-range index answers null here instead of reaching operator[], which would stop the
  // program.
  return index >= 0 && index < argumentCount() ? system.arguments[index].data : nullptr;
}

// ---------------------------------------------------------------- hooks

namespace {

void append(SystemHookList& list, void (*function)(void*), void* argument, std::int32_t priority) {
  // The check comes before the add, so the 129th registration stops the program instead of being
  // dropped.
  if (list.count >= SystemHookList::capacity) JY_FATAL("hook list full");
  list.add(SystemHook{priority, function, argument});
}

}  // namespace

void addAtStart(void (*function)(void*), void* argument, std::int32_t priority) {
  append(atStartHooks, function, argument, priority);
}

void addAtExit(void (*function)(void*), void* argument, std::int32_t priority) {
  append(atExitHooks, function, argument, priority);
}

// ---------------------------------------------------------------- byte order

bool isLittleEndian(JyPlatform platform) {
  const auto p = static_cast<std::int32_t>(platform);
  if (p < 1 || p > 10) JY_FATAL("unknown target platform");
  // Bit p - 1: big-endian for 1, 2 and 9, little-endian for the rest.
  return (0x2FCu >> (p - 1) & 1u) != 0;
}

}  // namespace Jy
