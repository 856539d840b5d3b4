/*
 * Exercises VXEngine through its public calls: creating objects of registered script types, wiring
 * signals to slots by name or by index, raising signals and reading the delivery order from a
 * journal shared by the helper types. It then covers the life-cycle passes, reset, dump and
 * destruction order, the per-type processing queues, and the VXSortedArray and VXMultiMap
 * containers. Fixture tests get a fresh engine and an empty journal. Table-driven tests build one
 * engine per case, so connector counts and object indexes restart at zero. Ports, declared here,
 * has one signal and one slot per value kind for the type checks on connections.
 */
#include "vornix/VXEngine.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/LogCapture.h"
#include "tests/vornix/ScriptTestClasses.h"

// The engine's log channel; tests attach a LogCapture to it to count the messages that a refused
// connection produces.
extern Jy::Log vornixLog;

namespace {
// A value of another subsystem, larger than the zero value a void signal passes.
struct WideValue {
  std::int64_t words[6] = {};
};
}  // namespace
// Gives WideValue a port type name; Ports repeats the same name in its wide slot and signal
// declarations, so both ends of a wide connection name one type.
template <>
struct VXPortType<WideValue> {
  static constexpr const char* kName = "WideValue";
};
// Only for a slot that declares a 32-bit handler as a 64-bit integer.
template <>
struct VXPortType<std::int32_t> {
  // The 32-bit type is named int32, unlike the Jy::s64 that the narrow slot declares, so an int
  // signal is expected to be refused there.
  static constexpr const char* kName = "int32";
};

namespace {

using namespace ScriptTest;
using Strings = std::vector<std::string>;

// Copies exactly length characters, so a VXStr that points into a longer buffer yields only its
// own text.
std::string text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

class Engine : public ::testing::Test {
 protected:
  // The journal outlives each test, so it is emptied here; every expected sequence below assumes
  // it starts empty.
  void SetUp() override { Journal().clear(); }

  // Creates an object whose short ID and full name are both name; a failed creation is reported
  // with the type name and comes back as a null T*.
  template <class T = VXTarget>
  T* Add(const char* type, const char* name) {
    VXTarget* object = engine.AddObject(type, VXStr::Ref(name), VXStr::Ref(name), false);
    EXPECT_NE(object, nullptr) << type;
    return static_cast<T*>(object);
  }
  // Drains any iterator whose GetNext fills a VXTarget pointer, keeping the iterator's order; an
  // iterator that yields nothing gives an empty list.
  template <class Iterator>
  Strings Names(Iterator it) {
    Strings names;
    VXTarget* object = nullptr;
    while (it.GetNext(object)) names.push_back(NameOf(object));
    return names;
  }

  // The second and third arguments come back from GetEngineVersion and GetDebugVersion, as the
  // seed test checks.
  VXEngine engine{100, 10, 1};
};

// --- connections -------------------------------------------------------------

TEST_F(Engine, ARaisedSignalReachesOnlyTheLastConnectedSlot) {
  auto* a = Add<Relay>("Relay", "a");
  auto* b = Add<Relay>("Relay", "b");
  auto* c = Add<Relay>("Relay", "c");
  a->Raise<std::int64_t>(Relay::sOut, 1);  // unconnected: nothing runs
  EXPECT_TRUE(Journal().empty());
  // An unconnected signal reports a connection with no target.
  EXPECT_EQ(a->GetConnection(Relay::sOut).target, nullptr);
  // An index past the signals returns the shared Null connector itself, compared by address.
  EXPECT_EQ(&a->GetConnection(999), &VXConnector::Null());

  // A signal holds one target: the second Connect, numbered 1, replaces the first, so the raise
  // reaches only c and b's last keeps its starting -1.
  VXTarget::Connect(a, VXStr::Ref("out"), b, VXStr::Ref("in"), 0);
  VXTarget::Connect(a, VXStr::Ref("out"), c, VXStr::Ref("in"), 1);
  a->Raise<std::int64_t>(Relay::sOut, 5);
  EXPECT_EQ(Journal(), (Strings{"c:in 5", "c:in done"}));
  EXPECT_EQ(b->last, -1);
  EXPECT_EQ(engine.GetConnectors().count, 2);  // the first connector stays, unused
}

TEST_F(Engine, SkippedConnectionsKeepTheNumberingOfTheMadeOnes) {
  auto* a = Add<Relay>("Relay", "a");
  auto* b = Add<Relay>("Relay", "b");
  // A reader numbers only the connections it makes.
  struct Line {
    const char* signal;
    const char* slot;
  };
  // The first line names a slot that b lacks and the second a signal that a lacks; only the third
  // connects.
  const Line lines[] = {{"out", "nosuch"}, {"nosuch", "in"}, {"out", "in"}};
  std::uint32_t made = 0;
  for (const Line& line : lines) {
    const std::int32_t before = engine.GetConnectors().count;
    // The number given is the count of connections made so far, so the one made connection becomes
    // number 0 although it is the third line.
    VXTarget::Connect(a, VXStr::Ref(line.signal), b, VXStr::Ref(line.slot), made);
    // Numbering advances only when the engine's connector count grew.
    if (engine.GetConnectors().count > before) ++made;
  }
  EXPECT_EQ(made, 1u);
  a->Raise<std::int64_t>(Relay::sOut, 9);
  EXPECT_EQ(b->last, 9);
  // The index forms: a bad index connects nothing.
  VXTarget::Connect(a, 99, b, 0, made);
  VXTarget::Connect(a, Relay::sEcho, b, -1, made);
  EXPECT_EQ(engine.GetConnectors().count, 1);
}

TEST_F(Engine, DeliveryIsDepthFirst) {
  auto* a = Add<Relay>("Relay", "a");
  auto* b = Add<Relay>("Relay", "b");
  auto* c = Add<Relay>("Relay", "c");
  // Index forms: signal index plus slot index 0, with connector numbers 0 and 1.
  VXTarget::Connect(a, Relay::sOut, b, 0, 0);   // a.out -> b.in
  VXTarget::Connect(b, Relay::sEcho, c, 0, 1);  // b.echo -> c.in
  a->Raise<std::int64_t>(Relay::sOut, 3);
  // c's whole delivery, done included, nests inside b's before b journals its own done: delivery
  // is depth first, not queued.
  EXPECT_EQ(Journal(), (Strings{"b:in 3", "c:in 3", "c:in done", "b:in done"}));
}

TEST_F(Engine, LoopingConnectionsStopAtTheDepthCap) {
  auto* a = Add<Relay>("Relay", "a");
  // The self-connection makes deliveries chain until the cap: exactly kMaxDeliveryDepth pings run
  // and one more delivery is refused and counted as dropped.
  VXTarget::Connect(a, VXStr::Ref("loop"), a, VXStr::Ref("ping"), 0);
  // sPings is static, shared by every Relay, so it is zeroed before counting.
  Relay::sPings = 0;
  // The dropped counter is compared with its value before the raise, not with zero.
  const std::uint32_t droppedBefore = VXConnector::GetDroppedDeliveries();
  a->Raise(Relay::sLoop);
  EXPECT_EQ(Relay::sPings, VXConnector::kMaxDeliveryDepth);
  EXPECT_EQ(VXConnector::GetDroppedDeliveries(), droppedBefore + 1);
  // The depth unwinds: a later raise delivers again.
  Relay::sPings = 0;
  a->Raise(Relay::sLoop);
  EXPECT_EQ(Relay::sPings, VXConnector::kMaxDeliveryDepth);
}

// --- connections check their value types ----------------------------------------

// One signal and one slot of each kind of value; each slot notes what it read.
class Ports : public VXTargetClass<Ports, VXTarget> {
 public:
  // Shared by every Ports object; tests clear it right before the raise they check.
  static inline std::vector<std::string> received;
  // Each kind is registered under one name as both slot and signal, so a case names a signal kind
  // and a slot kind with one word each.
  static void DescribeType(VXTypeBuilder<Ports>& type) {
    type.Name("Ports");
    type.Slot<&Ports::TakeNothing>("nothing");
    type.Slot<&Ports::TakeBool>("bool");
    type.Slot<&Ports::TakeInt>("int");
    type.Slot<&Ports::TakeFloat>("float");
    type.Slot<&Ports::TakeText>("text");
    // Wide ports pass an explicit type name, the one that VXPortType<WideValue> gives.
    type.Slot<&Ports::TakeWide>("wide", "WideValue");
    // Declared as an integer, but reads a 32-bit value: a declaration fault.
    type.Slot<&Ports::TakeNarrow>("narrow", "Jy::s64");
    type.Signal<VXVoid>("void");
    type.Signal<bool>("bool");
    type.Signal<std::int64_t>("int");
    type.Signal<float>("float");
    type.Signal<VXUcs2>("text");
    type.Signal<WideValue>("wide", "WideValue");
  }
  void TakeNothing() { received.push_back("nothing"); }
  void TakeBool(const bool& v) { received.push_back("bool " + std::to_string(v)); }
  void TakeInt(const std::int64_t& v) { received.push_back("int " + std::to_string(v)); }
  void TakeFloat(const float& v) { received.push_back("float " + std::to_string(v)); }
  void TakeText(const VXUcs2& v) { received.push_back("text " + std::to_string(v.length)); }
  void TakeWide(const WideValue& v) { received.push_back("wide " + std::to_string(v.words[5])); }
  void TakeNarrow(const std::int32_t& v) { received.push_back("narrow " + std::to_string(v)); }
};
// Registration makes Ports creatable by type name, both through AddObject and in a skeleton's type
// table.
VX_REGISTER_TARGET(Ports);

TEST_F(Engine, ASlotIsConnectedOnlyToASignalWhoseValueItReads) {
  struct Case {
    const char* signal;
    const char* slot;
    bool connects;
  };
  const Case cases[] = {
      // A slot without a value takes every signal.
      {"void", "nothing", true},
      {"int", "nothing", true},
      {"text", "nothing", true},
      {"wide", "nothing", true},
      // The same value type.
      {"bool", "bool", true},
      {"int", "int", true},
      {"float", "float", true},
      {"text", "text", true},
      {"wide", "wide", true},
      // A void signal passes zeros: enough for a plain value, not for a wide one.
      {"void", "int", true},
      {"void", "text", true},
      {"void", "wide", false},
      // Another type or size: the slot would read garbage or past the value.
      {"float", "int", false},
      {"int", "float", false},
      {"bool", "int", false},
      {"int", "text", false},
      {"text", "int", false},
      {"int", "wide", false},
      {"wide", "int", false},
      {"int", "narrow", false},
  };
  Jy::Log::update();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " -> " + c.slot);
    // A fresh engine per case, so each connector count starts at zero and a refused case leaves
    // none.
    VXEngine fresh{100, 10, 1};
    // The full names Table.a and Table.b are what a refusal message must quote.
    VXTarget* a = fresh.AddObject("Ports", VXStr::Ref("a"), VXStr::Ref("Table.a"), false);
    VXTarget* b = fresh.AddObject("Ports", VXStr::Ref("b"), VXStr::Ref("Table.b"), false);
    ASSERT_NE(a, nullptr);
    // Capture starts after the objects exist, so only the Connect call's messages are counted.
    JyTest::LogCapture log(vornixLog);
    // Connect's return value says whether it made the connector.
    EXPECT_EQ(VXTarget::Connect(a, VXStr::Ref(c.signal), b, VXStr::Ref(c.slot), 0), c.connects);
    EXPECT_EQ(fresh.GetConnectors().count, c.connects ? 1 : 0);
    if (c.connects) {
      EXPECT_TRUE(log.messages.empty());
      continue;
    }
    // Said once, with both ports and their types.
    ASSERT_EQ(log.messages.size(), 1u);
    const std::string& message = log.messages[0];
    // The one message must quote both full port names; for float -> int it needs Table.a.float and
    // Table.b.int.
    for (const std::string& part : {std::string("Table.a.") + c.signal, std::string("Table.b.") + c.slot})
      EXPECT_NE(message.find(part), std::string::npos) << message;
    Ports::received.clear();
    // Raising by name with a zero WideValue after a refusal must run no Ports handler.
    a->TriggerSignal(VXStr::Ref(c.signal), WideValue{});
    EXPECT_TRUE(Ports::received.empty());
  }
}

TEST_F(Engine, AVoidSignalGivesATypedSlotItsZeroValue) {
  auto* a = Add("Ports", "a");
  auto* b = Add("Ports", "b");
  ASSERT_TRUE(VXTarget::Connect(a, VXStr::Ref("void"), b, VXStr::Ref("text"), 0));
  Ports::received.clear();
  // Raise with only a signal index carries no value; the text slot still runs and reads a
  // zero-length text, giving text 0.
  a->Raise(a->FindSignal(VXStr::Ref("void")));
  EXPECT_EQ(Ports::received, (Strings{"text 0"}));
}

// A refused line of a text skeleton takes no connector number: the next
// connection is still the skeleton's first.
TEST_F(Engine, ARefusedSkeletonConnectionTakesNoNumber) {
  // Declares Ports, sets the table ID to t, makes a and b, then a refused connection (float to
  // int) before an accepted one (int to int).
  const std::string skeleton =
      "setupTypeTable([\n    \"Ports\",\n])\nbd = \"t\"\n"
      "a = obj(0, \"Table.a\")\nb = obj(0, \"Table.b\")\n"
      "a.connect(\"float\", b, \"int\")\n"
      "a.connect(\"int\", b, \"int\")\n";
  Jy::Log::update();
  JyTest::LogCapture log(vornixLog);
  Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
  ASSERT_TRUE(engine.ParseTxt(stream, true));
  // The refused line is logged once and the parse still succeeds.
  EXPECT_EQ(log.messages.size(), 1u);
  ASSERT_EQ(engine.GetConnectors().count, 1);
  VXTarget* a = engine.FindObjectByShortID(VXStr::Ref("a"));
  VXTarget* b = engine.FindObjectByShortID(VXStr::Ref("b"));
  EXPECT_EQ(a->GetConnection(static_cast<std::uint32_t>(a->FindSignal(VXStr::Ref("int")))).target, b);
  // The refused float signal stays unconnected.
  EXPECT_EQ(a->GetConnection(static_cast<std::uint32_t>(a->FindSignal(VXStr::Ref("float")))).target, nullptr);
  Ports::received.clear();
  a->Raise<std::int64_t>(a->FindSignal(VXStr::Ref("int")), 7);
  // The float raise reaches nothing; only the int delivery is recorded.
  a->Raise<float>(a->FindSignal(VXStr::Ref("float")), 2.5f);
  EXPECT_EQ(Ports::received, (Strings{"int 7"}));
}

// --- objects and lookups ---------------------------------------------------------

TEST_F(Engine, ObjectsAreFoundByShortIDFullNameAndIndex) {
  // Two Timers share the short ID t but differ in full name.
  VXTarget* first = engine.AddObject("Timer", VXStr::Ref("t"), VXStr::Ref("Table.t"), false);
  VXTarget* second = engine.AddObject("Timer", VXStr::Ref("t"), VXStr::Ref("Other.t"), false);
  EXPECT_EQ(first->GetObjectIndex(), 0);
  EXPECT_EQ(second->GetObjectIndex(), 1);
  EXPECT_EQ(engine.FindObjectByShortID(VXStr::Ref("t")), second);  // the later one replaces
  EXPECT_EQ(engine.FindObjectByID(VXStr::Ref("Table.t")), first);
  // Lookup by ID matches full names only, so the short ID t finds nothing there.
  EXPECT_EQ(engine.FindObjectByID(VXStr::Ref("t")), nullptr);
  // An empty short ID matches no object.
  EXPECT_EQ(engine.FindObjectByShortID(VXStr()), nullptr);
  EXPECT_EQ(engine.FindObjectByShortID(VXStr::Ref("u")), nullptr);
  EXPECT_EQ(engine.GetObject(1), second);
  // GetObject past the last index returns null.
  EXPECT_EQ(engine.GetObject(2), nullptr);
  // An unknown type creates nothing and leaves the count at 2.
  EXPECT_EQ(engine.AddObject("NoSuchType", VXStr::Ref("n"), VXStr::Ref("n"), false), nullptr);
  EXPECT_EQ(engine.GetObjectCount(), 2);
  // Short IDs are copied: the caller's text may go.
  std::string transient = "late";
  engine.AddObject("Timer", VXStr::Ref(transient.c_str()), VXStr::Ref("x"), false);
  transient = "xxxx";
  EXPECT_NE(engine.FindObjectByShortID(VXStr::Ref("late")), nullptr);
}

TEST_F(Engine, TheTypeIndexFindsObjectsUnderTheirTypeAndEveryAncestor) {
  Add("Dog", "rex");
  Add("Cat", "tom");
  Add("Animal", "generic");
  // Hidden objects are absent from the type index, even under their own type name.
  Add("Hidden", "ghost");
  Add("Dog", "fido");
  VXTypeManager& types = engine.GetTypeManager();
  // Under Animal come Dogs, Cats and plain Animals in creation order, so subtypes interleave: rex,
  // tom, generic, fido.
  EXPECT_EQ(Names(types.GetIterator(VXStr::Ref("Animal"))), (Strings{"rex", "tom", "generic", "fido"}));
  EXPECT_EQ(Names(types.GetIterator(VXStr::Ref("Dog"))), (Strings{"rex", "fido"}));
  EXPECT_EQ(Names(types.GetIterator(VXStr::Ref("Hidden"))), Strings{});
  EXPECT_EQ(Names(types.GetIterator(VXStr::Ref("NoSuchType"))), Strings{});
  // GetSingleton returns the first Dog created; a type with no objects gives null.
  EXPECT_EQ(NameOf(types.GetSingleton(VXStr::Ref("Dog"))), "rex");
  EXPECT_EQ(types.GetSingleton(VXStr::Ref("Timer")), nullptr);
  // A negative key has a placeholder name; a real key maps back to its type name.
  EXPECT_EQ(text(VXTypeManager::KeyToString(-1)), "<Unknown type>");
  EXPECT_EQ(text(VXTypeManager::KeyToString(VXTarget::FindTypeIndex(VXStr::Ref("Cat")))), "Cat");
  // Added later, found after a re-sort.
  Add("Dog", "max");
  EXPECT_EQ(Names(types.GetIterator(VXStr::Ref("Dog"))), (Strings{"rex", "fido", "max"}));
}

TEST_F(Engine, TheInterfaceIndexListsObjectsByInterfaceName) {
  Add("Relay", "r1");
  Add("Timer", "t");
  Add("Relay", "r2");
  // Only the two Relays answer to Relays, in creation order; the Timer between them is left out.
  EXPECT_EQ(Names(engine.GetInterfaceMap().GetIterator(VXStr::Ref("Relays"))), (Strings{"r1", "r2"}));
  // ValueToString gives the object's name (object 2 is r2).
  EXPECT_EQ(text(VXInterfaceMap::ValueToString(engine.GetObject(2))), "r2");
}

// --- life cycle, reset and destruction ----------------------------------------

TEST_F(Engine, TheLifeCyclePassesRunOncePerObjectInObjectOrder) {
  Add("Timer", "a");
  Add("Timer", "b");
  // Each pass journals a before b, one entry per object.
  engine.PreInitialize();
  engine.InitializeGeometry();
  engine.Initialize();
  engine.PostInitialize();
  engine.PreInitialize();  // already done: nothing
  EXPECT_EQ(Journal(),
            (Strings{"a:pre", "b:pre", "a:geometry", "b:geometry", "a:init", "b:init", "a:post", "b:post"}));
  Journal().clear();
  // Calling DestroyGeometry twice journals once per object; the second call adds nothing.
  engine.DestroyGeometry();
  engine.DestroyGeometry();
  EXPECT_EQ(Journal(), (Strings{"a:ungeometry", "b:ungeometry"}));
}

TEST_F(Engine, ResetVisitsObjectsInResetOrderThenCreationOrder) {
  struct Case {
    std::vector<std::uint8_t> orders;  // one object per entry, named o0, o1...
    Strings expected;
  };
  // A lower reset order resets first and ties keep creation order; in the third case orders 255,
  // 0, 128, 0 give o1 and o3 (both 0), then o2, then o0.
  const Case cases[] = {
      {{200, 10}, {"o1:reset", "o0:reset"}},
      {{128, 128, 128}, {"o0:reset", "o1:reset", "o2:reset"}},
      {{255, 0, 128, 0}, {"o1:reset", "o3:reset", "o2:reset", "o0:reset"}},
  };
  for (const Case& c : cases) {
    // A fresh engine per case, so the names o0... and the indexes restart.
    VXEngine table(16, 10, 1);
    for (std::size_t i = 0; i < c.orders.size(); ++i) {
      const std::string name = "o" + std::to_string(i);
      VXTarget* object = table.AddObject("Timer", VXStr::Ref(name.c_str()), VXStr::Ref(name.c_str()), false);
      object->SetResetOrder(c.orders[i]);
    }
    table.PostInitialize();
    // The clock is moved off zero so that Reset's return to 0.0 can be seen.
    table.AdvanceGameClock(2.5f);
    Journal().clear();
    table.Reset();
    EXPECT_EQ(Journal(), c.expected);
    EXPECT_EQ(table.GetGameClock(), 0.0f);
  }
}

TEST_F(Engine, DumpStateFollowsDumpOrderThenTypeIndex) {
  Add("Dog", "d");  // dump order 1
  Add("Timer", "t2");
  Add("Relay", "r");
  Add("Timer", "t1");
  Journal().clear();
  // Within dump order 0 the Timers keep creation order: t2 was added before t1.
  engine.DumpState();
  // Timers (dump order 0) come before the dog (dump order 1); Relay does
  // not journal.
  EXPECT_EQ(Journal(), (Strings{"t2:dump", "t1:dump", "d:dump"}));
}

TEST(EngineDestruction, GeometryGoesFirstThenEveryObjectInCreationOrder) {
  Journal().clear();
  {
    VXEngine table(16, 10, 1);
    table.AddObject("Timer", VXStr::Ref("a"), VXStr::Ref("a"), false);
    table.AddObject("Timer", VXStr::Ref("b"), VXStr::Ref("b"), false);
    // Geometry is set up and the journal cleared, so only the destructor's work is recorded: every
    // object's geometry teardown first, then each object's destruction, both in creation order.
    table.InitializeGeometry();
    Journal().clear();
  }
  EXPECT_EQ(Journal(), (Strings{"a:ungeometry", "b:ungeometry", "a:destroyed", "b:destroyed"}));
}

TEST_F(Engine, TheSeedMakesTheRandomSequenceRepeatable) {
  engine.SetRandomSeed(1234);
  const std::uint32_t first = engine.GetRandom().getU32();
  VXEngine other(16, 0, 0);
  other.SetRandomSeed(1234);
  // A second engine with other version arguments and the same seed yields the same first number.
  EXPECT_EQ(other.GetRandom().getU32(), first);
  EXPECT_EQ(other.GetRandomSeed(), 1234);
  // SetItemOwner with a null object still returns true.
  EXPECT_TRUE(engine.SetItemOwner(nullptr, VXStr::Ref("any"), true));
  EXPECT_EQ(engine.GetEngineVersion(), 10);
  EXPECT_EQ(engine.GetDebugVersion(), 1);
  EXPECT_EQ(engine.GetSaveVersion(), -1);
  EXPECT_TRUE(engine.GetLocalizationFlag());
}

// --- processing queues -------------------------------------------------------

// Each case: tickers t0..t(n-1) enabled at start; t0's first pass runs an
// action; then two passes. A fresh ticker "late" may join.
Ticker* gLate = nullptr;
// The actions capture nothing, so they reach the tickers through these globals, refilled for every
// case.
std::vector<Ticker*> gTickers;

// One scenario: how many tickers start enabled, what t0 does in its first pass, and the journal of
// each of the two passes.
struct QueueCase {
  const char* what;
  std::int32_t tickers;
  Ticker::Action action;  // run by t0 in its first pass
  Strings firstPass;
  Strings secondPass;
};

const QueueCase kQueueCases[] = {
    {"disabled before the pass reaches it",
     3,
     [](Ticker& self) {
       // t0 disables t2 before the pass reaches it, so t2 runs in neither pass.
       if (self.passes == 1) gTickers[2]->DisableProcess();
     },
     {"t0:tick", "t1:tick"},
     {"t0:tick", "t1:tick"}},
    {"disabled and enabled again before the pass reaches it",
     3,
     [](Ticker& self) {
       if (self.passes != 1) return;
       // Disabled and enabled before the pass reaches it, t1 keeps its place and every ticker runs
       // in both passes.
       gTickers[1]->DisableProcess();
       gTickers[1]->EnableProcess();
     },
     {"t0:tick", "t1:tick", "t2:tick"},
     {"t0:tick", "t1:tick", "t2:tick"}},
    {"disabling itself lets it finish and leave",
     2,
     [](Ticker& self) {
       // t0 disables itself during its own tick; the tick completes and t0 is gone from the second
       // pass.
       if (self.passes == 1) self.DisableProcess();
     },
     {"t0:tick", "t1:tick"},
     {"t1:tick"}},
    {"appended during the pass runs in the same pass",
     2,
     [](Ticker& self) {
       // late is appended while the pass runs and ticks at its end in that same pass.
       if (self.passes == 1) gLate->EnableProcess();
     },
     {"t0:tick", "t1:tick", "late:tick"},
     {"t0:tick", "t1:tick", "late:tick"}},
    {"enabled while still queued but inactive keeps its one place",
     3,
     [](Ticker& self) {
       if (self.passes != 1) return;
       gTickers[0]->DisableProcess();  // itself, already run
       gTickers[0]->EnableProcess();
       // t1, still queued ahead, is toggled too; the position check below shows that neither is
       // queued twice.
       gTickers[1]->DisableProcess();
       gTickers[1]->EnableProcess();
     },
     {"t0:tick", "t1:tick", "t2:tick"},
     {"t0:tick", "t1:tick", "t2:tick"}},
};

TEST(ProcessingQueues, PassesFollowEnablingAndDisabling) {
  for (const QueueCase& c : kQueueCases) {
    Journal().clear();
    // A new engine per case, so queues and objects start empty.
    VXEngine table(32, 10, 1);
    gTickers.clear();
    for (std::int32_t i = 0; i < c.tickers; ++i) {
      const std::string name = "t" + std::to_string(i);
      gTickers.push_back(static_cast<Ticker*>(
          table.AddObject("Ticker", VXStr::Ref(name.c_str()), VXStr::Ref(name.c_str()), false)));
    }
    gLate = static_cast<Ticker*>(table.AddObject("Ticker", VXStr::Ref("late"), VXStr::Ref("late"), false));
    // late starts disabled, so Initialize does not queue it; only its own case enables it.
    gLate->processEnabled = false;
    table.Initialize();
    // The action is set after Initialize and the journal cleared, so only the ProcessQueue passes
    // are recorded.
    gTickers[0]->action = c.action;
    Journal().clear();
    table.ProcessQueue(kProcessTimers, 0.016f);
    EXPECT_EQ(Journal(), c.firstPass) << c.what;
    Journal().clear();
    table.ProcessQueue(kProcessTimers, 0.016f);
    EXPECT_EQ(Journal(), c.secondPass) << c.what;
    // No object is queued twice and positions match places.
    ProcessableQueue& queue = table.GetProcessableQueue(kProcessTimers);
    // Each queued object's stored position must equal its index in the queue.
    for (std::int32_t i = 0; i < queue.Count(); ++i) EXPECT_EQ(queue.At(i)->GetQueuePosition(), i) << c.what;
  }
}

TEST(ProcessingQueues, ResetRestoresTheRegisteredStateAndLoadRebuildsInRegistrationOrder) {
  Journal().clear();
  VXEngine table(32, 10, 1);
  auto* a = static_cast<Ticker*>(table.AddObject("Ticker", VXStr::Ref("a"), VXStr::Ref("a"), false));
  auto* b = static_cast<Ticker*>(table.AddObject("Ticker", VXStr::Ref("b"), VXStr::Ref("b"), false));
  auto* c = static_cast<Ticker*>(table.AddObject("Ticker", VXStr::Ref("c"), VXStr::Ref("c"), false));
  // c is disabled before the life cycle, which records that as c's original state; a's original
  // state is enabled.
  c->processEnabled = false;
  table.PreInitialize();
  table.Initialize();
  table.PostInitialize();
  EXPECT_TRUE(a->originalProcessEnabled);
  EXPECT_FALSE(c->originalProcessEnabled);

  // Play changes the states; Reset brings back the registered ones.
  a->DisableProcess();
  c->EnableProcess();
  // A pass with the changed states runs before Reset.
  table.ProcessQueue(kProcessTimers, 0.0f);
  table.Reset();
  Journal().clear();
  table.ProcessQueue(kProcessTimers, 0.0f);
  EXPECT_EQ(Journal(), (Strings{"b:tick", "a:tick"}));  // a re-entered after b
  // Reset disabled c again, as it was registered.
  EXPECT_FALSE(c->processEnabled);

  // A load restores enabled states; the queue is rebuilt in registration order.
  a->processEnabled = false;
  b->processEnabled = true;
  c->processEnabled = true;
  table.RebuildProcessQueues();
  Journal().clear();
  table.ProcessQueue(kProcessTimers, 0.0f);
  EXPECT_EQ(Journal(), (Strings{"b:tick", "c:tick"}));
  EXPECT_EQ(a->GetQueuePosition(), -1);
  EXPECT_FALSE(a->IsActive());
}

TEST(ProcessingQueues, QueuesBeyondTheLastTypeAreTheFatalStop) {
  VXEngine table(8, 0, 0);
  // One past the last processable type stops with a fatal error.
  EXPECT_FATAL(table.GetProcessableQueue(static_cast<VXProcessableType>(kProcessableTypeCount)));
  // A valid type with no objects queued gives an empty queue.
  EXPECT_EQ(table.GetProcessableQueue(kProcessToys).Count(), 0);
}

// --- sorted arrays and multimaps -------------------------------------------------

struct ByPriority {
  // Compares only first, so items with equal first are equal to the array; second only records the
  // adding order.
  static std::int32_t compare(const std::pair<int, int>* a, const std::pair<int, int>* b) {
    return a->first == b->first ? 0 : (a->first < b->first ? -1 : 1);
  }
};

TEST(SortedArray, KeepsOrderAndAddingOrderAmongEquals) {
  std::pair<int, int> items[] = {{5, 0}, {1, 1}, {5, 2}, {3, 3}, {1, 4}};
  VXSortedArray<const std::pair<int, int>*, ByPriority> sorted;
  for (const auto& item : items) sorted.Add(&item);
  std::vector<int> order;
  for (std::int32_t i = 0; i < sorted.Count(); ++i) order.push_back(sorted[i]->second);
  // Firsts 5,1,5,3,1 sort to 1,1,3,5,5 and equals keep their adding order, so the seconds read
  // 1,4,3,0,2.
  EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 0, 2}));
  EXPECT_TRUE(sorted.Remove(&items[3]));
  // A second Remove of the same pointer finds nothing.
  EXPECT_FALSE(sorted.Remove(&items[3]));
  // After {3,3} is removed the order is 1,4,0,2, so {5,2} sits at index 3.
  EXPECT_EQ(sorted.IndexOf(&items[2]), 3);
}

TEST(SortedArray, ResortingAfterKeysChangedKeepsTheOrderAmongEquals) {
  std::pair<int, int> items[] = {{1, 0}, {2, 1}, {2, 2}, {3, 3}, {4, 4}};
  VXSortedArray<const std::pair<int, int>*, ByPriority> sorted;
  for (const auto& item : items) sorted.Add(&item);
  items[4].first = 2;  // moves down between equals
  items[0].first = 2;
  // The keys were changed in place, so the array is out of order until Resort; the firsts now read
  // 2,2,2,3,2 and equals keep their earlier positions, giving seconds 0,1,2,4,3.
  sorted.Resort();
  std::vector<int> order;
  for (std::int32_t i = 0; i < sorted.Count(); ++i) order.push_back(sorted[i]->second);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 3}));
}

TEST(MultiMap, EqualKeysComeOutInAddingOrder) {
  VXMultiMap<std::int32_t, std::int32_t> map;
  const std::int32_t keys[] = {3, 1, 3, 2, 3, 1};
  // Value i is added under keys[i], so key 3 holds 0, 2 and 4.
  for (std::int32_t i = 0; i < 6; ++i) map.Add(keys[i], i);
  struct Case {
    std::int32_t key;
    std::vector<std::int32_t> values;
  };
  // Keys 0 and 4 were never added and yield no values.
  const Case cases[] = {{3, {0, 2, 4}}, {1, {1, 5}}, {2, {3}}, {0, {}}, {4, {}}};
  for (const Case& c : cases) {
    auto it = map.GetIterator(c.key);
    std::vector<std::int32_t> values;
    std::int32_t value = 0;
    while (it.GetNext(value)) values.push_back(value);
    EXPECT_EQ(values, c.values) << c.key;
  }
  VXMultiMap<std::int32_t, std::int32_t> empty;
  std::int32_t value = 0;
  // An iterator on an empty map yields nothing on its first call.
  EXPECT_FALSE(empty.GetIterator(1).GetNext(value));
}

}  // namespace
