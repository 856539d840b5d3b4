/*
 * Tests the function call script types. A caller's Call slot starts a call on the function it
 * names, and the function raises Called to run the body. The body ends the call through the
 * function's Return slot, which sends the result out on that caller's Return signal. Table reads a
 * skeleton with callers a and c sharing function b, plus a Probe p that logs every delivery into
 * one shared list and can run a hook mid-delivery to return or cancel. The tests trace queue and
 * stack order, the concurrency limit, cancellation, reset, save and load within and across
 * engines, hot seat sharing, the saved and text forms of call entries, and the registered type
 * families.
 */
#include "vornix/VXFunctionCall.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"
#include "vornix/VXSavedState.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies exactly length characters of a VXStr.
std::string Text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

std::vector<std::string>& Log() {
  // One log for every Probe, kept across tests; Table's constructor empties it.
  static std::vector<std::string> log;
  return log;
}

// Records what reaches its numbered slots ("p.int3(7)", "p.void1") and runs
// its hook after each.
class Probe : public VXTargetClass<Probe, VXTarget> {
 public:
  // Runs after each entry is logged, still inside the delivery, so a test can return or cancel
  // while a signal is in flight.
  std::function<void(const std::string&)> hook;
  static void DescribeType(VXTypeBuilder<Probe>& type) {
    type.Name("Probe");
    // A family of numbered slots (int0, int1...) sharing one handler that gets the slot number as
    // port; the skeleton wires int0 to int4, void0 and void1.
    type.SlotFamily<&Probe::OnInt>("int", 8, 0);
    type.SlotFamily<&Probe::OnVoid>("void", 8, 0);
  }
  void OnInt(std::int32_t port, const std::int64_t& value) {
    Note("int" + std::to_string(port) + "(" + std::to_string(value) + ")");
  }
  void OnVoid(std::int32_t port, const VXVoid&) { Note("void" + std::to_string(port)); }

 private:
  void Note(const std::string& event) {
    // Entries read object name, dot, event: value 7 on slot int3 of p gives p.int3(7).
    const std::string entry = Text(GetName()) + "." + event;
    Log().push_back(entry);
    if (hook) hook(entry);
  }
};
// Registration lets the skeleton's type table name Probe.
VX_REGISTER_TARGET(Probe);

// Answers "HotseatSaveMode" as the running table will.
class TestEngine : public VXEngine {
 public:
  bool hotseat = false;
  // The comma expression registers the function call types before the base constructor runs, then
  // passes 1000 as its first argument.
  TestEngine() : VXEngine((RegisterFunctionCallTypes(), 1000), 10, 1) {}
  // The flag is true only when the test sets hotseat and asks for HotseatSaveMode; every other
  // flag is false.
  bool CheckUserFlag(const VXStr& flag) override { return hotseat && Text(flag) == "HotseatSaveMode"; }
};

bool ReadText(VXEngine& engine, const std::string& text) {
  Jy::MemoryInputStream stream(text.data(), static_cast<std::int32_t>(text.size()));
  return engine.ParseTxt(stream);
}

using Caller = FunctionCaller_INT_INT;
using Function = FunctionCall_INT_INT;

// Callers a and c of function b, whose "Called" goes to p.int0 (the body
// returns when the test says); a's and c's signals go to the probe too.
struct Table {
  TestEngine engine;
  Caller* a = nullptr;
  Caller* c = nullptr;
  Function* b = nullptr;
  Probe* p = nullptr;

  // Extra lines go after the wiring, so a test can set properties such as queueType or
  // maxConcurrency; moreTypes extends the type table.
  explicit Table(const std::string& extra = "", const std::string& moreTypes = "") {
    Log().clear();
    // Wiring: b's Called to p.int0 and return_without_call to p.void0; a's calling, Return and
    // maxConcurrencyReached to int1, int2 and void1; c's calling and Return to int3 and int4.
    const std::string skeleton =
        "setupTypeTable([\n\"FunctionCaller_INT_INT\",\n\"FunctionCall_INT_INT\",\n\"Probe\",\n" + moreTypes +
        "])\n"
        "a = f(0, \"a\")\nb = f(1, \"b\")\nc = f(0, \"c\")\np = f(2, \"p\")\n"
        "a.Function = b\nc.Function = b\n"
        "b.connect(\"Called\", p, \"int0\")\n"
        "b.connect(\"return_without_call\", p, \"void0\")\n"
        "a.connect(\"calling\", p, \"int1\")\na.connect(\"Return\", p, \"int2\")\n"
        "a.connect(\"maxConcurrencyReached\", p, \"void1\")\n"
        "c.connect(\"calling\", p, \"int3\")\nc.connect(\"Return\", p, \"int4\")\n" +
        extra;
    EXPECT_TRUE(ReadText(engine, skeleton));
    // Any refused line in the skeleton fails here.
    EXPECT_EQ(engine.GetSkeletonIssueCount(), 0);
    a = static_cast<Caller*>(engine.FindObjectByShortID(VXStr::Ref("a")));
    b = static_cast<Function*>(engine.FindObjectByShortID(VXStr::Ref("b")));
    c = static_cast<Caller*>(engine.FindObjectByShortID(VXStr::Ref("c")));
    p = static_cast<Probe*>(engine.FindObjectByShortID(VXStr::Ref("p")));
    EXPECT_TRUE(a && b && c && p);
  }
  // Calls the caller's Call handler directly, as a delivery would.
  void Call(Caller* caller, std::int64_t value) { caller->OnCall(value); }
  // Plays the end of the body: b's Return slot with the result.
  void Return(std::int64_t value) { b->OnReturn(value); }
  // Values of the waiting calls in queue storage order, which is not always the order in which
  // they will start.
  std::vector<std::int64_t> Waiting() const {
    std::vector<std::int64_t> out;
    for (const auto& entry : b->queue) out.push_back(entry.value);
    return out;
  }
};

using Strings = std::vector<std::string>;

TEST(FunctionCalls, ASkeletonWiresASubroutineThatReturnsWithinItsCall) {
  TestEngine engine;
  const std::string skeleton =
      "setupTypeTable([\n\"FunctionCaller_INT_INT\",\n\"FunctionCall_INT_INT\",\n])\n"
      "bd = \"demo\"\n"
      "a = f(0, \"caller\")\nb = f(1, \"func\")\n"
      "a.Function = b\n"
      "b.connect(\"nosuch\", b, \"Return\")\n"
      "b.connect(\"Called\", b, \"Return\")\n";
  ASSERT_TRUE(ReadText(engine, skeleton));
  // The bd line sets the engine's ID.
  EXPECT_EQ(Text(engine.GetID()), "demo");
  auto* a = static_cast<Caller*>(engine.GetObject(0));
  auto* b = static_cast<Function*>(engine.GetObject(1));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Text(a->GetName()), "caller");
  EXPECT_EQ(Text(b->GetName()), "func");
  EXPECT_EQ(a->function, b);
  ASSERT_EQ(engine.GetConnectors().count, 1);
  EXPECT_EQ(engine.GetConnectors()[0].target, b);
  // The whole call completes inside OnCall: nothing is counted, running or waiting afterwards.
  a->OnCall(7);
  EXPECT_EQ(a->called, 0);
  EXPECT_EQ(b->callInProgress.caller, nullptr);
  EXPECT_EQ(b->queue.count, 0);
}

TEST(FunctionCalls, ACallRunsCallingCalledAndReturnInsideTheCallersSlot) {
  Table t;
  // The hook plays a body that returns 70 as soon as Called reaches it.
  t.p->hook = [&](const std::string& entry) {
    if (entry == "p.int0(7)") t.Return(70);
  };
  t.Call(t.a, 7);
  // calling, Called and the caller's Return all happen inside the one Call.
  EXPECT_EQ(Log(), (Strings{"p.int1(7)", "p.int0(7)", "p.int2(70)"}));
  EXPECT_EQ(t.a->called, 0);
  EXPECT_EQ(t.b->callInProgress.caller, nullptr);
}

TEST(FunctionCalls, WaitingCallsRunInQueueOrStackOrderWithinTheQueueSize) {
  struct Case {
    const char* order;
    std::int64_t queueSize;
    std::vector<std::int64_t> started;
  };
  // Calls 2, 3 and 4 arrive while 1 runs and wait within queueSize: QUEUE starts them 2,3,4 and
  // STACK 4,3,2. With queueSize 2, call 4 is dropped (QUEUE 1,2,3; STACK 1,3,2); with 0, every
  // call after 1 is dropped.
  const std::vector<Case> cases = {
      {"QUEUE", 42, {1, 2, 3, 4}}, {"STACK", 42, {1, 4, 3, 2}}, {"QUEUE", 2, {1, 2, 3}},
      {"STACK", 2, {1, 3, 2}},     {"QUEUE", 0, {1}},
  };
  for (const Case& c : cases) {
    Table t("b.queueType = \"" + std::string(c.order) + "\"\nb.queueSize = " + std::to_string(c.queueSize) +
            "\na.maxConcurrency = 10\n");
    for (std::int64_t v = 1; v <= 4; ++v) t.Call(t.a, v);
    // A dropped call gives its unit back: only the kept calls stay counted.
    EXPECT_EQ(t.a->called, static_cast<std::int64_t>(c.started.size())) << c.order << c.queueSize;
    std::vector<std::int64_t> started;
    // Six returns outnumber the calls of any case; each round first collects the starts logged
    // since the last round, so call 1 is read before the first return.
    for (std::size_t i = 0; i < 6; ++i) {
      for (const std::string& entry : Log()) {
        // Prefix test for p.int0( entries; the value starts after those 7 characters.
        if (entry.rfind("p.int0(", 0) == 0) started.push_back(std::stoll(entry.substr(7)));
      }
      Log().clear();
      t.Return(0);
    }
    EXPECT_EQ(started, c.started) << c.order << c.queueSize;
    EXPECT_EQ(t.a->called, 0) << c.order << c.queueSize;
  }
}

TEST(FunctionCalls, TheConcurrencyLimitAdmitsOneMoreCallThanItsValue) {
  struct Case {
    std::int64_t maxConcurrency;
    std::int32_t accepted;
  };
  // A caller holds at most maxConcurrency + 1 calls: 1 gives 2, 0 gives 1, -1 gives none, 3 gives
  // 4; each refused call raises maxConcurrencyReached, logged as p.void1.
  for (const Case& c : {Case{1, 2}, Case{0, 1}, Case{-1, 0}, Case{3, 4}}) {
    Table t("a.maxConcurrency = " + std::to_string(c.maxConcurrency) + "\n");
    for (std::int64_t v = 1; v <= 5; ++v) t.Call(t.a, v);
    EXPECT_EQ(t.a->called, c.accepted) << c.maxConcurrency;
    std::int32_t refused = 0;
    for (const std::string& entry : Log()) refused += entry == "p.void1" ? 1 : 0;
    EXPECT_EQ(refused, 5 - c.accepted) << c.maxConcurrency;
  }
  // After a return the default caller accepts again.
  Table t;
  t.Call(t.a, 1);
  t.Call(t.a, 2);
  t.Call(t.a, 3);
  t.Return(0);
  Log().clear();
  t.Call(t.a, 4);
  EXPECT_EQ(Log(), Strings{});  // queued behind 2, not refused
  EXPECT_EQ(t.a->called, 2);
  EXPECT_EQ(t.Waiting(), (std::vector<std::int64_t>{4}));
}

TEST(FunctionCalls, EachResultGoesToTheCallerWhoseCallProducedIt) {
  Table t;
  t.Call(t.a, 1);
  t.Call(t.c, 2);
  // c's calling is not raised while its call waits; only a's call has started.
  EXPECT_EQ(Log(), (Strings{"p.int1(1)", "p.int0(1)"}));
  Log().clear();
  t.Return(10);
  // The result goes to a's Return (int2); only then does c's call start, raising its calling
  // (int3) and Called.
  EXPECT_EQ(Log(), (Strings{"p.int2(10)", "p.int3(2)", "p.int0(2)"}));
  Log().clear();
  t.Return(20);
  // The second result goes to c's Return (int4).
  EXPECT_EQ(Log(), (Strings{"p.int4(20)"}));
  EXPECT_EQ(t.a->called, 0);
  EXPECT_EQ(t.c->called, 0);
}

TEST(FunctionCalls, CancellingTakesBackTheRunningCallAndOneWaitingCall) {
  // cancel during calling: no Called, the count is back, the function idle.
  {
    Table t;
    t.p->hook = [&](const std::string& entry) {
      if (entry == "p.int1(5)") t.a->Oncancel();
    };
    t.Call(t.a, 5);
    EXPECT_EQ(Log(), (Strings{"p.int1(5)"}));
    EXPECT_EQ(t.a->called, 0);
    EXPECT_EQ(t.b->callInProgress.caller, nullptr);
  }
  // cancel with one running and one waiting call of a, and c's call waiting.
  {
    Table t;
    // a's 1 runs; a's 2 and c's 3 wait.
    t.Call(t.a, 1);
    t.Call(t.a, 2);
    t.Call(t.c, 3);
    // The cancel withdraws both of a's calls and leaves c's.
    t.a->Oncancel();
    EXPECT_EQ(t.a->called, 0);
    EXPECT_EQ(t.Waiting(), (std::vector<std::int64_t>{3}));
    Log().clear();
    t.Return(9);  // the abandoned body's late result
    // The orphan result raises return_without_call (void0) instead of a Return, then c's waiting
    // call starts.
    EXPECT_EQ(Log(), (Strings{"p.void0", "p.int3(3)", "p.int0(3)"}));
  }
  // A cancelled running call; a new call starts at once ahead of the waiting
  // ones, and the abandoned body's result ends it.
  {
    Table t("a.maxConcurrency = 5\n");
    t.Call(t.a, 1);
    t.Call(t.a, 2);
    t.a->Oncancel();  // takes 1 and the waiting 2
    t.Call(t.c, 3);
    EXPECT_EQ(t.b->callInProgress.caller, t.c);
    Log().clear();
    t.Return(30);
    EXPECT_EQ(Log(), (Strings{"p.int4(30)"}));
    EXPECT_EQ(t.c->called, 0);
  }
  // cancelIfNotStarted withdraws the waiting call that would start last.
  for (const auto& [order, left] : {std::pair{"QUEUE", 2}, std::pair{"STACK", 3}}) {
    Table t("b.queueType = \"" + std::string(order) + "\"\na.maxConcurrency = 5\n");
    t.Call(t.a, 1);
    t.Call(t.a, 2);
    t.Call(t.a, 3);
    t.a->SlotHandlercancelIfNotStarted();
    EXPECT_EQ(t.Waiting(), (std::vector<std::int64_t>{left})) << order;
    EXPECT_EQ(t.a->called, 2) << order;
  }
  // With only the running call there is nothing to withdraw.
  {
    Table t;
    t.Call(t.a, 1);
    Log().clear();
    t.a->SlotHandlercancelIfNotStarted();
    EXPECT_EQ(t.a->called, 1);
    EXPECT_EQ(t.b->callInProgress.caller, t.a);
    EXPECT_EQ(Log(), Strings{});
  }
}

TEST(FunctionCalls, ACallStartedByAReturnHandlerKeepsTheWaitingCallsWaiting) {
  Table t("a.maxConcurrency = 5\n");
  t.Call(t.a, 1);
  t.Call(t.c, 2);
  bool again = true;
  t.p->hook = [&](const std::string& entry) {
    // During a's Return for 10 the function is already free, so a new call of a starts at once,
    // ahead of c's waiting 2.
    if (entry == "p.int2(10)" && again) {
      again = false;
      t.Call(t.a, 3);
    }
  };
  Log().clear();
  t.Return(10);
  EXPECT_EQ(Log(), (Strings{"p.int2(10)", "p.int1(3)", "p.int0(3)"}));
  EXPECT_EQ(t.b->callInProgress.caller, t.a);
  EXPECT_EQ(t.Waiting(), (std::vector<std::int64_t>{2}));
  Log().clear();
  t.Return(30);
  // a's 3 returns 30; only now does c's 2 start.
  EXPECT_EQ(Log(), (Strings{"p.int2(30)", "p.int3(2)", "p.int0(2)"}));
  t.Return(20);
  EXPECT_EQ(t.a->called, 0);
  EXPECT_EQ(t.c->called, 0);
}

TEST(FunctionCalls, ResetEmptiesTheQueueAndTheCountsWithoutSignals) {
  Table t;
  t.Call(t.a, 1);
  t.Call(t.a, 2);
  t.Call(t.c, 3);
  t.engine.PostInitialize();  // orders the objects for reset
  Log().clear();
  t.engine.Reset();
  // Reset leaves the probe untouched: no Return, cancel or return_without_call reaches it.
  EXPECT_EQ(Log(), Strings{});
  EXPECT_EQ(t.b->callInProgress.caller, nullptr);
  EXPECT_EQ(t.b->queue.count, 0);
  EXPECT_EQ(t.a->called, 0);
  EXPECT_EQ(t.c->called, 0);
}

TEST(FunctionCalls, ACallerWithoutAFunctionDoesNothing) {
  Table t;
  // With no function, every call, cancel and withdrawal has no effect and the caller never counts
  // a call.
  t.a->function = nullptr;
  t.Call(t.a, 1);
  t.a->Oncancel();
  t.a->SlotHandlercancelIfNotStarted();
  EXPECT_EQ(t.a->called, 0);
  EXPECT_EQ(Log(), Strings{});
  // There is no function to decide hot seat sharing, so the caller reports false.
  EXPECT_FALSE(t.a->GetCallSkipHotSeat());
}

// One player's state, saved as the ball manager saves it at a player change.
PlatformLib::PPtr<PlatformLib::DataBuffer> Store(TestEngine& engine) {
  // A 64 KiB buffer for a whole engine save.
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(64 * 1024));
  DataBufferIOHandler out(buffer);
  engine.Save(out);
  return buffer;
}
void Restore(TestEngine& engine, const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer) {
  DataBufferIOHandler in(buffer);
  // The load is expected to succeed.
  EXPECT_TRUE(engine.Load(in, false));
}

TEST(FunctionCalls, HotSeatPlayersShareACallStateOnlyWithSkipHotseat) {
  for (const bool skip : {true, false}) {
    // The caller's own SkipHotseat is the opposite: its function decides.
    Table t(std::string("b.SkipHotseat = ") + (skip ? "True" : "False") +
            "\na.SkipHotseat = " + (skip ? "False" : "True") + "\n");
    t.engine.hotseat = true;
    // Saved before any call: the second player's starting state.
    const auto second = Store(t.engine);  // the second player's fresh state
    t.Call(t.a, 1);
    t.Call(t.a, 2);
    // The first player's state: a's 1 running, a's 2 waiting, a counting 2.
    const auto first = Store(t.engine);
    // Switching to the second player: with SkipHotseat on b the call state is not replaced and the
    // first player's calls stay; without it the empty saved state comes back.
    Restore(t.engine, second);
    EXPECT_EQ(t.b->callInProgress.caller, skip ? t.a : nullptr) << skip;
    EXPECT_EQ(t.b->queue.count, skip ? 1 : 0) << skip;
    EXPECT_EQ(t.a->called, skip ? 2 : 0) << skip;
    // Switching back restores the first player's calls in both cases.
    Restore(t.engine, first);
    EXPECT_EQ(t.b->callInProgress.caller, t.a) << skip;
    EXPECT_EQ(t.Waiting(), (std::vector<std::int64_t>{2})) << skip;
    EXPECT_EQ(t.a->called, 2) << skip;
  }
}

TEST(FunctionCalls, SavedStateCarriesRunningAndWaitingCallsToAnotherEngine) {
  Table t("a.maxConcurrency = 5\n");
  t.Call(t.a, 1);
  t.Call(t.a, 2);
  t.Call(t.c, 3);
  const auto state = Store(t.engine);
  // A second engine from the same skeleton, so its objects have the same indexes as t's.
  Table u("a.maxConcurrency = 5\n");
  // Callers are found again by object index, so t's callers come back as u's a and c.
  Restore(u.engine, state);
  EXPECT_EQ(u.b->callInProgress.caller, u.a);
  ASSERT_EQ(u.b->queue.count, 2);
  EXPECT_EQ(u.b->queue[0].caller, u.c);
  EXPECT_EQ(u.b->queue[1].caller, u.a);
  // The stored order is c's 3 then a's 2; the return below shows that a's 2, at the end of the
  // queue, starts next.
  EXPECT_EQ(u.Waiting(), (std::vector<std::int64_t>{3, 2}));
  EXPECT_EQ(u.a->called, 2);
  Log().clear();
  u.Return(10);
  EXPECT_EQ(Log(), (Strings{"p.int2(10)", "p.int1(2)", "p.int0(2)"}));
}

TEST(FunctionCalls, LoadedCallRecordsKeepOnlyCallersOfTheFunctionsSignature) {
  // s, an INT_STRING caller, becomes object 4 through the extra skeleton lines.
  Table t("s = f(3, \"s\")\n", "\"FunctionCaller_INT_STRING\",\n");
  auto* s = static_cast<FunctionCaller_INT_STRING*>(t.engine.FindObjectByShortID(VXStr::Ref("s")));
  ASSERT_NE(s, nullptr);
  // Records are planted by hand: s as the running caller, and waiting entries from a, s, no caller
  // and c.
  t.b->callInProgress.caller = s;
  t.b->queue.add(FCStackEntry<std::int64_t>(t.a, 1));
  t.b->queue.add(FCStackEntry<std::int64_t>(s, 2));
  t.b->queue.add(FCStackEntry<std::int64_t>(nullptr, 3));
  t.b->queue.add(FCStackEntry<std::int64_t>(t.c, 4));
  const auto state = Store(t.engine);
  Restore(t.engine, state);
  // After the round trip, every record whose caller is not an INT_INT caller is dropped: the
  // running s, the waiting s and the one with no caller.
  EXPECT_EQ(t.b->callInProgress.caller, nullptr);
  EXPECT_EQ(t.Waiting(), (std::vector<std::int64_t>{1, 4}));
  Log().clear();
  t.Return(0);  // nothing runs: the waiting call of c starts
  // With no running call the return raises return_without_call; c's 4, the last entry, starts
  // next.
  EXPECT_EQ(Log(), (Strings{"p.void0", "p.int3(4)", "p.int0(4)"}));
}

TEST(FunctionCalls, TheSchemaHashOfACallerAndItsFunctionIsFixed) {
  TestEngine engine;
  engine.AddObject("FunctionCaller_INT_INT", VXStr::Ref("a"), VXStr::Ref("a"), false);
  engine.AddObject("FunctionCall_INT_INT", VXStr::Ref("b"), VXStr::Ref("b"), false);
  const VXHash hash = engine.GetSaveGameHash(44);
  const std::uint8_t* digest = hash.Digest();
  // Only the first four bytes and two later ones of the digest are compared with fixed values, so
  // a change to what these two types feed into the hash shows up here.
  EXPECT_EQ(Bytes(digest, digest + 4), (Bytes{0x50, 0x49, 0xf9, 0xef}));
  EXPECT_EQ(Bytes(digest + 28, digest + 30), (Bytes{0xda, 0x31}));
}

TEST(FunctionCalls, SkeletonTextForCallStateIsRefusedAndTheDefaultKept) {
  // Each line tries to set call state from skeleton text.
  for (const char* line : {"b.CallInProgress = \"x\"", "b.Queue = \"{ 1 }\""}) {
    TestEngine engine;
    const std::string skeleton =
        std::string("setupTypeTable([\n\"FunctionCall_INT_INT\",\n])\nb = f(0, \"b\")\n") + line + "\n";
    ASSERT_TRUE(ReadText(engine, skeleton)) << line;
    // The line is refused as one skeleton issue, yet the parse as a whole succeeds.
    EXPECT_EQ(engine.GetSkeletonIssueCount(), 1) << line;
    auto* b = static_cast<Function*>(engine.GetObject(0));
    EXPECT_EQ(b->callInProgress.caller, nullptr) << line;
    EXPECT_EQ(b->queue.count, 0) << line;
  }
}

TEST(FunctionCalls, TheFamiliesRegisterSixtyTwoTypesWithTheirPortTypes) {
  TestEngine engine;
  // The five value kinds as they appear in type names, matched by position with their port type
  // names.
  const char* tokens[] = {"VOID", "BOOL", "INT", "FLOAT", "STRING"};
  const char* ports[] = {"void", "bool", "Jy::s64", "float", "VXUcs2"};
  std::int32_t found = 0;
  for (const char* name : {"FunctionCallBase", "FunctionCallerBase"})
    found += VXTarget::FindTypeIndex(VXStr::Ref(name)) >= 0;
  for (int arg = 0; arg < 5; ++arg) {
    for (const char* family : {"FunctionCall", "FunctionCaller"}) {
      const std::string base = std::string(family) + "_" + tokens[arg] + "_Base";
      // One base per family for each argument kind: ten in all.
      found += VXTarget::FindTypeIndex(VXStr::Ref(base.c_str())) >= 0;
    }
    for (int ret = 0; ret < 5; ++ret) {
      const std::string call = std::string("FunctionCall_") + tokens[arg] + "_" + tokens[ret];
      const std::string caller = std::string("FunctionCaller_") + tokens[arg] + "_" + tokens[ret];
      VXTarget* f = engine.AddObject(call.c_str(), VXStr::Ref(call.c_str()), VXStr::Ref(call.c_str()), false);
      VXTarget* c =
          engine.AddObject(caller.c_str(), VXStr::Ref(caller.c_str()), VXStr::Ref(caller.c_str()), false);
      ASSERT_TRUE(f && c) << call;
      // Both concrete types of this pair exist: 2 per pair, 50 over the 25 pairs.
      found += 2;
      EXPECT_EQ(f->GetDesc()->baseType, 0) << call;
      // A function's Return slot reads the return kind and its Called signal carries the argument
      // kind; a caller's Call slot takes the argument kind and its Return signal carries the
      // return kind.
      const VXSlotDesc ret_slot = f->GetSlot(static_cast<std::uint32_t>(f->FindSlot(VXStr::Ref("Return"))));
      EXPECT_EQ(Text(ret_slot.valueType), ports[ret]) << call;
      const VXSignalDesc called =
          f->GetSignal(static_cast<std::uint32_t>(f->FindSignal(VXStr::Ref("Called"))));
      EXPECT_EQ(Text(called.valueType), ports[arg]) << call;
      const VXSlotDesc call_slot = c->GetSlot(static_cast<std::uint32_t>(c->FindSlot(VXStr::Ref("Call"))));
      EXPECT_EQ(Text(call_slot.valueType), ports[arg]) << caller;
      const VXSignalDesc returned =
          c->GetSignal(static_cast<std::uint32_t>(c->FindSignal(VXStr::Ref("Return"))));
      EXPECT_EQ(Text(returned.valueType), ports[ret]) << caller;
      const VXPropertyDesc& function =
          c->GetProperty(static_cast<std::uint32_t>(c->FindProperty(VXStr::Ref("Function"))));
      // The caller's Function property names the matching function type as its signature.
      EXPECT_EQ(Text(function.signature), call) << caller;
    }
  }
  // 2 root bases plus 10 family bases plus 50 concrete types.
  EXPECT_EQ(found, 62);
  // The bases are vocabulary only: scripts cannot create them.
  for (const char* base : {"FunctionCallerBase", "FunctionCaller_INT_Base"}) {
    EXPECT_EQ(engine.AddObject(base, VXStr::Ref("x"), VXStr::Ref("x"), false), nullptr) << base;
  }
}

// --- call entries -------------------------------------------------------------

template <class T>
Bytes SavedEntry(VXFCStackEntryPVP<T>& provider, const FCStackEntry<T>& entry,
                 std::uint32_t order = DataBufferIOHandler::kNormalOrder) {
  // Room for one entry; only the bytes up to the handler's position are returned.
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(64));
  DataBufferIOHandler out(buffer, order);
  provider.SaveValue(out, &entry, 44);
  return Bytes(buffer->GetData(), buffer->GetData() + out.GetPosition());
}

TEST(CallEntries, SavedFormIsTheCallerIndexAndTheArgument) {
  Table t;  // a is object 0
  VXFCStackEntryPVP<VXVoid> voids;
  VXFCStackEntryPVP<bool> bools;
  VXFCStackEntryPVP<std::int64_t> ints;
  VXFCStackEntryPVP<float> floats;
  VXFCStackEntryPVP<VXUcs2> texts;
  VXUcs2 hi;
  hi.Set("hi");
  EXPECT_EQ(SavedEntry(voids, {}), (Bytes{0xFF, 0xFF}));
  EXPECT_EQ(SavedEntry(voids, {t.c, {}}), (Bytes{0x02, 0x00}));
  EXPECT_EQ(SavedEntry(bools, {t.a, true}), (Bytes{0x00, 0x00, 0x01}));
  EXPECT_EQ(SavedEntry(ints, {t.a, 0x0102}), (Bytes{0, 0, 0x02, 0x01, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(SavedEntry(floats, {t.a, 1.0f}), (Bytes{0, 0, 0x00, 0x00, 0x80, 0x3F}));
  // Swapped order writes the same bytes as normal order for a float argument.
  EXPECT_EQ(SavedEntry(floats, {t.a, 1.0f}, DataBufferIOHandler::kSwappedOrder),
            (Bytes{0, 0, 0x00, 0x00, 0x80, 0x3F}));
  EXPECT_EQ(SavedEntry(texts, {t.a, hi}), (Bytes{0, 0, 2, 'h', 'i'}));
}

TEST(CallEntries, LoadingFindsCallersByIndexAndReadsTheArgumentAnyway) {
  Table t;  // objects a, b, c, p
  struct Case {
    Bytes bytes;
    FunctionCallerBase* caller;
    std::int64_t value;
  };
  // An unresolvable index, an index past the objects and an object that is no caller each give a
  // null caller, yet the argument is read all the same.
  const std::vector<Case> cases = {
      {{2, 0, 7, 0, 0, 0, 0, 0, 0, 0}, t.c, 7},
      {{0xFF, 0xFF, 7, 0, 0, 0, 0, 0, 0, 0}, nullptr, 7},
      {{4, 0, 7, 0, 0, 0, 0, 0, 0, 0}, nullptr, 7},  // past the objects
      {{1, 0, 7, 0, 0, 0, 0, 0, 0, 0}, nullptr, 7},  // b is no caller
      {{0, 0, 7}, t.a, 0},                           // the argument cut short
  };
  VXFCStackEntryPVP<std::int64_t> ints;
  for (const Case& c : cases) {
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    FCStackEntry<std::int64_t> entry;
    ints.LoadValue(&t.engine, in, &entry, 44);
    ints.ResetError();
    EXPECT_EQ(entry.caller, c.caller) << c.bytes.size();
    EXPECT_EQ(entry.value, c.value) << c.bytes.size();
  }
  VXFCStackEntryPVP<bool> bools;
  const Bytes noArgument = {0, 0};
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(noArgument.data(), 2);
  // The entry starts true; with no argument bytes it comes back false, so a short read does not
  // keep the old value.
  FCStackEntry<bool> entry{nullptr, true};
  bools.LoadValue(&t.engine, in, &entry, 44);
  EXPECT_EQ(entry.caller, t.a);
  EXPECT_FALSE(entry.value);
}

TEST(CallEntries, TextFormAndComparisonGoByTheCaller) {
  Table t;
  VXFCStackEntryPVP<std::int64_t> ints;
  VXFCStackEntryPVP<VXVoid> voids;
  VXFCStackEntryPVP<bool> bools;
  const FCStackEntry<std::int64_t> five{t.a, 5};
  const FCStackEntry<std::int64_t> none{t.a, INT64_MIN};
  const FCStackEntry<VXVoid> empty;
  const FCStackEntry<bool> yes{t.c, true};
  // The text form is the caller's name, then calls, then the argument; INT64_MIN prints None, as
  // do a void argument and a missing caller.
  const std::vector<std::pair<VXStr, std::string>> cases = {
      {ints.ToString(&t.engine, &five), "a calls(5)"},
      {ints.ToString(&t.engine, &none), "a calls(None)"},
      {voids.ToString(&t.engine, &empty), "None calls(None)"},
      {bools.ToString(&t.engine, &yes), "c calls(True)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Text(text), expected);
  const FCStackEntry<std::int64_t> one{t.a, 1};
  const FCStackEntry<std::int64_t> two{t.a, 2};
  const FCStackEntry<std::int64_t> other{t.c, 1};
  // Comparison goes by caller only: the same caller with other values is equal, while another
  // caller or the default entry is not.
  EXPECT_EQ(ints.Compare(&one, &two), 0);
  EXPECT_NE(ints.Compare(&one, &other), 0);
  EXPECT_NE(ints.Compare(&one, ints.GetDefaultValue()), 0);
}

}  // namespace
