// Delayed calls: the two limits, first-in-first-out order, calls made while
// the queue is walked, loads, two engines on the one queue and the bound on
// a call that keeps calling itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/VXGlobalMemoryHolderManager.h"
#include "vornix/stock/DelayedCalls.h"
#include "vornix/stock/StockObjects.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// One frame is a sixtieth of a second; the tests count frames and never depend on this length.
constexpr float kDt = 1.0f / 60.0f;

// Builds a table where poke p calls d, and d's delayed emission reaches the probe out; any extra
// lines are appended after the two connections.
std::string OneCall(const char* type, const std::vector<std::string>& more) {
  // Only "DelayedCallVOID" wires the void slots; every other type name, DelayedCallINT included,
  // wires int slots.
  const std::string value = std::string(type) == "DelayedCallVOID" ? "void" : "int";
  std::vector<std::string> lines = {"p.connect(\"" + value + "\", d, \"call\")",
                                    "d.connect(\"delayedCall\", out, \"" + value + "\")"};
  lines.insert(lines.end(), more.begin(), more.end());
  return Skeleton({{"p", "Poke"}, {"d", type}, {"out", "Probe"}}, lines);
}

// Three calls in one frame, with values 1, 2 and 3. With maxOncePerFrame the single emission
// carries the first value, 1, whatever maxOncePerTime says. With only maxOncePerTime it carries
// the last value, 3. With neither limit, all three calls are emitted, and each one carries 3.
TEST(DelayedCall, TheLimitsDecideHowManyCallsAreEmittedAndWithWhichValue) {
  const struct {
    const char* perFrame;
    const char* perTime;
    std::vector<std::string> emitted;
  } cases[] = {
      {"False", "True", {"out int 3"}},
      {"False", "False", {"out int 3", "out int 3", "out int 3"}},
      {"True", "True", {"out int 1"}},
      {"True", "False", {"out int 1"}},
  };
  for (const auto& c : cases) {
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(OneCall("DelayedCallINT", {std::string("d.maxOncePerFrame = ") + c.perFrame,
                                                          std::string("d.maxOncePerTime = ") + c.perTime})));
    // All three pokes land before any frame runs, so every call sits in the queue at the same
    // time.
    for (const char* value : {"1", "2", "3"}) {
      ASSERT_TRUE(bench.Poke("p", "int", value));
    }
    // Calls are only queued when they are made; the emission waits for Frame.
    EXPECT_TRUE(bench.Log().empty()) << "nothing before the end of the frame";
    bench.Frame(kDt);
    EXPECT_EQ(StockTest::Events(bench), c.emitted) << c.perFrame << " " << c.perTime;
    // The next frame takes calls again.
    bench.ClearLog();
    // One call in a fresh frame emits its own value, 4, in every case, so neither limit carries
    // over from the previous frame.
    ASSERT_TRUE(bench.Poke("p", "int", "4"));
    bench.Frame(kDt);
    EXPECT_EQ(StockTest::Events(bench), std::vector<std::string>{"out int 4"})
        << c.perFrame << " " << c.perTime;
  }
}

// A void call logs "out void" with no value.
TEST(DelayedCall, VoidCallsCarryNoValueAndTableDataIsClearedAtInitialisation) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(OneCall("DelayedCallVOID", {})));
  ASSERT_TRUE(bench.Poke("p", "void", ""));
  bench.Frame(kDt);
  EXPECT_EQ(StockTest::Events(bench), std::vector<std::string>{"out void"});

  ScriptBench data{ScriptBench::Options{}};
  // The script sets Data to 77, but after loading the field reads 0, so initialisation overwrote
  // it.
  ASSERT_TRUE(data.LoadText(OneCall("DelayedCallINT", {"d.Data = 77"})));
  EXPECT_EQ(Find<DelayedCallINT>(data, "d")->data, 0);
}

// a, b and c each log through a replicator; a's emission also calls b, and
// b's calls c, so the calls made during the walk can be seen.
std::string Chain(const std::vector<std::string>& more) {
  std::vector<std::string> lines = {
      "pa.connect(\"int\", a, \"call\")",          "pb.connect(\"int\", b, \"call\")",
      "pc.connect(\"int\", c, \"call\")",          "a.connect(\"delayedCall\", ra, \"input\")",
      "ra.connect(\"Signal1\", out, \"int\")",     "ra.connect(\"Signal2\", b, \"call\")",
      "b.connect(\"delayedCall\", rb, \"input\")", "rb.connect(\"Signal1\", out, \"int\")",
      "rb.connect(\"Signal2\", c, \"call\")",      "c.connect(\"delayedCall\", out2, \"int\")"};
  lines.insert(lines.end(), more.begin(), more.end());
  return Skeleton({{"pa", "Poke"},
                   {"pb", "Poke"},
                   {"pc", "Poke"},
                   {"a", "DelayedCallINT"},
                   {"b", "DelayedCallINT"},
                   {"c", "DelayedCallINT"},
                   {"ra", "ReplicatorINT"},
                   {"rb", "ReplicatorINT"},
                   {"out", "Probe"},
                   {"out2", "Probe"}},
                  lines);
}

TEST(DelayedCall, FirstInFirstOutWithCallsMadeDuringTheWalkInTheSameFrame) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(Chain({})));
  // c is poked before a, so c's entry heads the queue.
  ASSERT_TRUE(bench.Poke("pc", "int", "3"));
  ASSERT_TRUE(bench.Poke("pa", "int", "1"));
  // Expected trace: c emits 3 to out2. Then a emits 1, and ra logs it and calls b. b's entry is
  // added behind and emitted in this same walk, so rb logs 1 and calls c. c is emitted again with
  // 1.
  bench.Frame(kDt);
  // c was queued first; a's emission queues b, whose emission queues c again.
  EXPECT_EQ(StockTest::Events(bench),
            (std::vector<std::string>{"out2 int 3", "out int 1", "out int 1", "out2 int 1"}));
  bench.ClearLog();
  // The walk already drained the entries made during it, so the next frame has nothing left to
  // emit.
  bench.Frame(kDt);
  EXPECT_TRUE(bench.Log().empty());
}

// d's emission goes through r back into d. With maxOncePerFrame the second call in the same frame
// is dropped, not deferred, so the loop ends after a single "out int 5".
TEST(DelayedCall, OncePerFrameEndsAWalkThatLeadsBackToItsOwnCall) {
  const std::string loop =
      Skeleton({{"p", "Poke"}, {"d", "DelayedCallINT"}, {"r", "ReplicatorINT"}, {"out", "Probe"}},
               {"p.connect(\"int\", d, \"call\")", "d.connect(\"delayedCall\", r, \"input\")",
                "r.connect(\"Signal1\", out, \"int\")", "r.connect(\"Signal2\", d, \"call\")",
                "d.maxOncePerFrame = True"});
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(loop));
  ASSERT_TRUE(bench.Poke("p", "int", "5"));
  bench.Frame(kDt);
  EXPECT_EQ(StockTest::Events(bench), std::vector<std::string>{"out int 5"});
  bench.ClearLog();
  bench.Frame(kDt);
  EXPECT_TRUE(bench.Log().empty()) << "the call made during the step was dropped";
}

// Without "maxOncePerFrame" the same loop would never end: one walk stops
// after its bound and the call waits for the next frame.
TEST(DelayedCall, ACallThatKeepsCallingItselfIsCutAtTheBoundEachFrame) {
  // The same loop with no limits: every emission queues d again.
  const std::string loop =
      Skeleton({{"p", "Poke"}, {"d", "DelayedCallINT"}, {"r", "ReplicatorINT"}, {"out", "Probe"}},
               {"p.connect(\"int\", d, \"call\")", "d.connect(\"delayedCall\", r, \"input\")",
                "r.connect(\"Signal1\", out, \"int\")", "r.connect(\"Signal2\", d, \"call\")"});
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(loop));
  // The queue is shared by every engine, so counts are measured against what is already in it.
  const std::int32_t before = DelayedCallBase::QueuedCount();
  ASSERT_TRUE(bench.Poke("p", "int", "5"));
  bench.Frame(kDt);
  // Each emission logs exactly once through r's Signal1, so the log length equals the bound on
  // emissions per walk.
  EXPECT_EQ(bench.Log().size(), static_cast<std::size_t>(DelayedCallBase::kMaxEmissionsPerWalk));
  // The call made by the last emission stays queued for the next frame, one entry above the
  // starting count.
  EXPECT_EQ(DelayedCallBase::QueuedCount(), before + 1);
  bench.ClearLog();
  bench.Frame(kDt);
  // The next frame picks up that leftover entry and is cut at the same bound again.
  EXPECT_EQ(bench.Log().size(), static_cast<std::size_t>(DelayedCallBase::kMaxEmissionsPerWalk));
}

// A state saved with maxOncePerFrame True and maxOncePerTime False is restored over a bench that
// has a pending call for 9. After the restore that call is gone and the saved limits are in force.
TEST(DelayedCall, ALoadedStateDropsThePendingCallsAndKeepsTheLimits) {
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(
      saved.LoadText(OneCall("DelayedCallINT", {"d.maxOncePerFrame = True", "d.maxOncePerTime = False"})));
  // The saved bench has no pending calls, so the state carries none.
  const std::vector<std::uint8_t> state = saved.Save();

  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(OneCall("DelayedCallINT", {})));
  ASSERT_TRUE(bench.Poke("p", "int", "9"));
  ASSERT_TRUE(bench.Restore(state));
  bench.Frame(kDt);
  EXPECT_TRUE(bench.Log().empty());
  const auto* d = Find<DelayedCallINT>(bench, "d");
  EXPECT_TRUE(d->maxOncePerFrame);
  EXPECT_FALSE(d->maxOncePerTime);
  // The object takes calls again at once.
  ASSERT_TRUE(bench.Poke("p", "int", "1"));
  // The second poke in the frame is dropped by the loaded maxOncePerFrame, so only the first
  // value, 1, is emitted.
  ASSERT_TRUE(bench.Poke("p", "int", "2"));
  bench.Frame(kDt);
  EXPECT_EQ(StockTest::Events(bench), std::vector<std::string>{"out int 1"});
}

TEST(DelayedCall, TwoEnginesShareTheQueueAndEachEmitsOnlyItsOwn) {
  // Three entries join the shared queue in the order two, one, two.
  const std::int32_t before = DelayedCallBase::QueuedCount();
  ScriptBench one{ScriptBench::Options{}};
  ScriptBench two{ScriptBench::Options{}};
  ASSERT_TRUE(one.LoadText(Chain({})));
  ASSERT_TRUE(two.LoadText(Chain({})));
  ASSERT_TRUE(two.Poke("pc", "int", "20"));
  ASSERT_TRUE(one.Poke("pc", "int", "10"));
  ASSERT_TRUE(two.Poke("pb", "int", "21"));
  // one's frame emits only its own entry. two's two entries stay queued, so the count is the
  // starting count plus 2.
  one.Frame(kDt);
  EXPECT_EQ(StockTest::Events(one), (std::vector<std::string>{"out2 int 10"}));
  EXPECT_TRUE(two.Log().empty());
  EXPECT_EQ(DelayedCallBase::QueuedCount(), before + 2);
  two.Frame(kDt);
  // two's entries come out in the order they were queued: c's 20, then b's 21. b's emission calls
  // c, so c is emitted again with 21. The queue ends at the starting count.
  EXPECT_EQ(StockTest::Events(two), (std::vector<std::string>{"out2 int 20", "out int 21", "out2 int 21"}));
  EXPECT_EQ(DelayedCallBase::QueuedCount(), before);
}

TEST(DelayedCall, AnEngineGoingAwayTakesItsEntriesWithIt) {
  ScriptBench stays{ScriptBench::Options{}};
  ASSERT_TRUE(stays.LoadText(Chain({})));
  ASSERT_TRUE(stays.Poke("pa", "int", "1"));
  // stays has already queued its entry for a, so that entry is included in the starting count.
  const std::int32_t before = DelayedCallBase::QueuedCount();
  {
    ScriptBench goes{ScriptBench::Options{}};
    // With maxOncePerTime off, both of goes' calls on a are queued, adding two entries.
    ASSERT_TRUE(goes.LoadText(Chain({"a.maxOncePerTime = False"})));
    ASSERT_TRUE(goes.Poke("pa", "int", "2"));
    ASSERT_TRUE(goes.Poke("pa", "int", "3"));
    EXPECT_EQ(DelayedCallBase::QueuedCount(), before + 2);
  }
  // Leaving the scope destroys goes, and both of its entries leave the shared queue with it.
  EXPECT_EQ(DelayedCallBase::QueuedCount(), before);
  stays.Frame(kDt);
  // stays' entry survives and runs its whole chain: a, then b, then c.
  EXPECT_EQ(StockTest::Events(stays), (std::vector<std::string>{"out int 1", "out int 1", "out2 int 1"}));
}

TEST(DelayedCall, TheQueueIsReleasedWithTheGlobalMemory) {
  RegisterStockTypes();
  // Registering the stock types hands the queue's cleanup to the global memory holder manager.
  EXPECT_TRUE(VXGlobalMemoryHolderManager::Get().Contains(&DelayedCallBase::CleanupGlobalMemory));
}

}  // namespace
