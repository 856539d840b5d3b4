/*
 * Tests start-up and shut-down of the global system state. initializeSystem records the calling
 * thread and the argument list, and binds the buffered standard streams. shutdownSystem flushes
 * those streams and then unbinds them. The tests also cover the start and exit hook lists and the
 * byte order of each platform value. Jy::system, the streams and the hook lists are process-wide,
 * so each test puts back any counts it changes.
 */
#include "jy/core/System.h"

#include <string>

#include "jy/core/FileOutputStream.h"
#include "jy/core/OutputStream.h"
#include "tests/support/CapturedStandardOutput.h"
#include "tests/support/FatalCatcher.h"

namespace {

// The count passed is 3, so the fourth null pointer in argv is never read as an argument. A null
// entry becomes a null view of length 0. argument() answers an index past the end with nullptr,
// while operator[] treats it as fatal.
TEST(System, RecordsArgumentsAsViews) {
  char a0[] = "pinball";
  char a1[] = "--headless";
  char* argv[] = {a0, nullptr, a1, nullptr};
  Jy::initializeSystem(3, argv);
  EXPECT_TRUE(pthread_equal(Jy::mainThread, pthread_self()));
  ASSERT_EQ(Jy::system.arguments.count(), 3);
  EXPECT_EQ(Jy::system.arguments[0].data, a0);  // not copied
  EXPECT_EQ(Jy::system.arguments[0].length, 7);
  EXPECT_TRUE(Jy::system.arguments[1].isNull());
  EXPECT_EQ(Jy::system.arguments[1].length, 0);
  EXPECT_EQ(Jy::system.arguments[2], "--headless");
  EXPECT_EQ(Jy::argumentCount(), 3);
  EXPECT_STREQ(Jy::argument(2), "--headless");
  EXPECT_EQ(Jy::argument(3), nullptr);
  EXPECT_FATAL(Jy::system.arguments[3]);

  // Same count: the storage is reused and every view reset.
  const Jy::PureString* before = &Jy::system.arguments[0];
  // The second list has a null pointer at index 0 where the first had a string, so the old view
  // must not survive the reset.
  char b0[] = "abc";
  char* again[] = {nullptr, b0, nullptr, nullptr};
  Jy::initializeSystem(3, again);
  EXPECT_EQ(&Jy::system.arguments[0], before);
  EXPECT_TRUE(Jy::system.arguments[0].isNull());
  EXPECT_EQ(Jy::system.arguments[1].length, 3);

  // A count of 0 leaves an empty list even though the array passed still holds entries.
  Jy::initializeSystem(0, again);
  EXPECT_EQ(Jy::system.arguments.count(), 0);
  Jy::shutdownSystem();
}

// The standard output buffer holds 1024 bytes and is flushed at each newline; the error buffer
// waits for an explicit flush or shut-down.
TEST(System, StartUpBindsTheBufferedStandardStreams) {
  CapturedStandardOutput captured;
  char a0[] = "pinball";
  char* argv[] = {a0, nullptr};
  Jy::initializeSystem(1, argv);
  EXPECT_EQ(Jy::bostr.target, &Jy::ostr);
  EXPECT_EQ(Jy::bostr.capacity, 1024);
  EXPECT_TRUE(Jy::bostr.flushAtEndline);
  EXPECT_EQ(Jy::bestr.target, &Jy::estr);
  EXPECT_FALSE(Jy::bestr.flushAtEndline);

  // Five bytes with no newline stay in the buffer, so nothing has reached the captured output yet.
  Jy::bostr.write("waits", 5);
  EXPECT_EQ(captured.take(), "");
  // The newline in this write pushes out both the earlier buffered text and this text together.
  Jy::bostr.write(" line\n", 6);
  EXPECT_EQ(captured.take(), "waits line\n");
  Jy::bostr.write("tail", 4);
  Jy::shutdownSystem();  // pending text is written at shut-down
  EXPECT_EQ(captured.take(), "tail");
  EXPECT_EQ(Jy::bostr.target, nullptr);
  EXPECT_EQ(Jy::bostr.buffer, nullptr);
  EXPECT_EQ(Jy::bostr.capacity, 0);
  // A second shut-down finds a null target and must pass over the stream rather than flush it
  // again.
  Jy::shutdownSystem();  // an unbound stream is skipped
}

// ---------------------------------------------------------------- hooks

int calls = 0;
// Counts its invocations, so a count that stays 0 proves that no hook was called.
void countCall(void*) { ++calls; }

// A type with initialize and shutdown members, used to show that the wrapper templates forward to
// them.
struct Service {
  int initialized = 0;
  int shutDown = 0;
  void initialize() { ++initialized; }
  void shutdown() { ++shutDown; }
};

// Entries keep the order of the calls, not priority order: 1000, 200, 10000. Neither start-up nor
// shut-down runs the exit hooks. The count is put back so that later tests see the list unchanged.
TEST(SystemHooks, AreRecordedInOrderAndNeverRun) {
  const std::int32_t before = Jy::atExitHooks.count;
  int a, b, c;
  Jy::addAtExit(&countCall, &a, 1000);
  Jy::addAtExit(&countCall, &b, 200);
  Jy::addAtExit(&countCall, &c, 10000);
  ASSERT_EQ(Jy::atExitHooks.count, before + 3);
  EXPECT_EQ(Jy::atExitHooks[before].priority, 1000);
  EXPECT_EQ(Jy::atExitHooks[before + 1].priority, 200);
  EXPECT_EQ(Jy::atExitHooks[before + 2].priority, 10000);
  EXPECT_EQ(Jy::atExitHooks[before + 1].argument, &b);
  char a0[] = "x";
  char* argv[] = {a0, nullptr};
  Jy::initializeSystem(1, argv);
  Jy::shutdownSystem();
  EXPECT_EQ(calls, 0);
  Jy::atExitHooks.count = before;
}

// Looks through the hooks already registered before any test runs for one with priority 10000.
TEST(SystemHooks, TheInternRepositoryRegisteredItsShutdown) {
  bool found = false;
  for (std::int32_t i = 0; i < Jy::atExitHooks.count; ++i) {
    found = found || Jy::atExitHooks[i].priority == 10000;
  }
  EXPECT_TRUE(found);
}

TEST(SystemHooks, WrappersCallTheMembers) {
  Service service;
  Jy::wrapper_initialize<Service>(&service);
  Jy::wrapper_shutdown<Service>(&service);
  EXPECT_EQ(service.initialized, 1);
  EXPECT_EQ(service.shutDown, 1);
}

// The list is filled up to its capacity of 128. One more add is fatal, and the count stays at 128
// instead of writing past the end.
TEST(SystemHooks, AFullListStopsInsteadOfOverflowing) {
  const std::int32_t before = Jy::atStartHooks.count;
  for (std::int32_t i = before; i < Jy::SystemHookList::capacity; ++i) Jy::addAtStart(&countCall, nullptr, i);
  EXPECT_EQ(Jy::atStartHooks.count, 128);
  EXPECT_FATAL(Jy::addAtStart(&countCall, nullptr, 0));
  EXPECT_EQ(Jy::atStartHooks.count, 128);
  Jy::atStartHooks.count = before;
}

// Values 1 to 10 are the valid platforms, and only 1, 2 and 9 are big-endian. Values 0 and 11,
// just outside that range, are fatal.
TEST(ByteOrder, OfEveryTargetPlatform) {
  for (int p = 1; p <= 10; ++p) {
    const bool big = p == 1 || p == 2 || p == 9;
    EXPECT_EQ(Jy::isLittleEndian(static_cast<Jy::JyPlatform>(p)), !big) << p;
  }
  EXPECT_FATAL(Jy::isLittleEndian(static_cast<Jy::JyPlatform>(0)));
  EXPECT_FATAL(Jy::isLittleEndian(static_cast<Jy::JyPlatform>(11)));
}

}  // namespace
