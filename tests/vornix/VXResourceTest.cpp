/*
 * Runs resource owners, resource interfaces, pausers and game-mode switches inside a real VXEngine
 * and checks the signals they emit. Table builds each scene: a Listener whose numbered slots
 * append "<source>:<signal>" to a shared journal, then owners, resources and TestInterface objects
 * wired by property. It connects owner signals to the listener and runs the engine's three
 * initialization passes; Onactivate and Ondeactivate then drive the owners. Take drains the
 * journal, so each step's signals are compared in order. Later tests cover the sorted owner list,
 * CRC and usage reports, skeleton parsing, saved-state round trips and the per-engine owner data
 * map.
 */
#include "vornix/VXResource.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "tests/vornix/DigestText.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"
#include "vornix/VXGameModeSwitch.h"
#include "vornix/VXGlobalMemoryHolderManager.h"
#include "vornix/VXPauser.h"

namespace {

// A function-local static shared by every test; each Table clears it when constructed.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Copies the object's name using its explicit length.
std::string Name(VXTarget* object) {
  const VXStr& name = object->GetName();
  return std::string(name.data, static_cast<std::size_t>(name.length));
}

// Object provider for ResourceTarget references, used by the res1 and res2 properties.
class VXObjectPVPResourceTarget : public VXObjectPVP<VXResourceTarget> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("ResourceTarget"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(ResourceTarget,True)"); }
};

// An interface as the concrete ones of the playfield will be: two resource
// references, "setOn"/"setOff", and a journal of what the owner asks of it.
template <class Base>
class TestInterface : public VXTargetClass<TestInterface<Base>, Base> {
 public:
  VXResourceTarget* res1 = nullptr;
  VXResourceTarget* res2 = nullptr;
  VXResourceOwnerBase* secondOwner = nullptr;
  // These counters let tests tell per-interface calls from per-resource calls. With two resources,
  // one pause comes with two deallocates.
  std::int32_t allocates = 0;
  std::int32_t deallocates = 0;
  std::int32_t pauses = 0;
  std::int32_t continues = 0;

  static void DescribeType(VXTypeBuilder<TestInterface>& type) {
    // Base chooses the registered type name, so Add and the skeleton can ask for either variant.
    type.Name(std::is_same_v<Base, VXResourceInterfaceRo> ? "TestInterfaceRo" : "TestInterface");
    type.template Property<&TestInterface::res1>("res1", VX_PROVIDER(VXObjectPVPResourceTarget, nullptr), 0);
    type.template Property<&TestInterface::res2>("res2", VX_PROVIDER(VXObjectPVPResourceTarget, nullptr), 0);
    // A second owner-typed property. The ResourceInterface test shows that the last one set
    // becomes the owner.
    type.template Property<&TestInterface::secondOwner>(
        "Owner2", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr), 0);
    type.template Slot<&TestInterface::SetOn>("setOn");
    type.template Slot<&TestInterface::SetOff>("setOff");
  }
  void SetOn() { Journal().push_back(Name(this) + ":setOn"); }
  void SetOff() { Journal().push_back(Name(this) + ":setOff"); }
  void Allocate(VXResource*) override { ++allocates; }
  void Deallocate(VXResource*) override { ++deallocates; }
  void Pause(bool) override { ++pauses; }
  void Continue() override { ++continues; }
};
using Plain = TestInterface<VXResourceInterface>;
using Ro = TestInterface<VXResourceInterfaceRo>;

// Records the signals connected to its numbered slots under their labels.
class Listener : public VXTargetClass<Listener, VXTarget> {
 public:
  // kPorts bounds how many Hook calls one Table can make; used is the next free port.
  static constexpr std::int32_t kPorts = 64;
  std::string labels[kPorts];
  std::int32_t used = 0;
  static void DescribeType(VXTypeBuilder<Listener>& type) {
    type.Name("TestListener");
    type.SlotFamily<&Listener::Hear>("hear", kPorts, 1);
    type.SlotFamily<&Listener::HearInt>("hearInt", kPorts, 1);
  }
  // The port indexes labels, so a signal is journaled under the label Hook stored for its slot.
  void Hear(std::int32_t port, const VXVoid&) { Journal().push_back(labels[port]); }
  void HearInt(std::int32_t port, const std::int64_t& value) {
    Journal().push_back(labels[port] + "=" + std::to_string(value));
  }
};

VX_REGISTER_TARGET(Plain);
VX_REGISTER_TARGET(Ro);
VX_REGISTER_TARGET(Listener);
// Registers the built-in resource types during static initialization, before any Table adds a
// ResourceOwner or Pauser. The comma expression only gives the call a place in an initializer.
[[maybe_unused]] const bool kResourceTypes = (VXRegisterResourceTypes(), true);

class Table {
 public:
  VXEngine engine;
  Listener* listener = nullptr;

  // Clearing the journal here gives every Table a fresh one. The listener is added first, so it
  // exists before any Hook.
  explicit Table(std::int32_t capacity = 64) : engine(capacity, 10, 2) {
    Journal().clear();
    listener = static_cast<Listener*>(Add("TestListener", "listener"));
  }

  VXTarget* Add(const char* type, const std::string& name) {
    VXTarget* object =
        engine.AddObject(Jy::PureString(type), VXStr::Ref(Keep(name)), VXStr::Ref(Keep(name)), false);
    EXPECT_NE(object, nullptr) << type;
    return object;
  }
  VXResourceOwner* Owner(const std::string& name, std::int64_t priority) {
    auto* owner = static_cast<VXResourceOwner*>(Add("ResourceOwner", name));
    // Priority is set before Run, so registration during initialization sorts by it.
    owner->priority = priority;
    return owner;
  }
  template <class I>
  I* Interface(const char* type, const std::string& name, VXResourceOwnerBase* owner, VXResourceTarget* r1,
               VXResourceTarget* r2 = nullptr) {
    auto* interface = static_cast<I*>(Add(type, name));
    // These properties are set before Run, so initialization registers the interface with its
    // owner and resources.
    interface->owner = owner;
    interface->res1 = r1;
    interface->res2 = r2;
    return interface;
  }
  // "game" pauses "paused" through a Pauser.
  void PauseBy(VXResourceOwnerBase* game, VXResourceOwnerBase* paused) {
    auto* pauser = static_cast<Pauser*>(Add("Pauser", Name(game) + ">" + Name(paused)));
    pauser->game = game;
    pauser->pause = paused;
  }
  VXResourceTarget* Resource(const std::string& name) {
    return static_cast<VXResourceTarget*>(Add("ResourceTarget", name));
  }
  // Journals the signal as "<source>:<signal>".
  void Hook(VXTarget* source, const char* signal, bool intValue = false) {
    const std::int32_t port = listener->used++;
    listener->labels[port] = Name(source) + ":" + signal;
    // Slot names count from 1, so port 0 is "hear1" or "hearInt1". intValue picks the family that
    // also journals "=value".
    const std::string slot = (intValue ? "hearInt" : "hear") + std::to_string(port + 1);
    VXTarget::Connect(source, VXStr::Ref(signal), listener, VXStr::Ref(Keep(slot)),
                      static_cast<std::uint32_t>(engine.GetConnectors().count));
  }
  void HookOwner(VXTarget* owner) {
    for (const char* signal :
         {"started", "delayedStart", "beforeStopped", "stoped", "beforePause", "Paused", "continued"}) {
      Hook(owner, signal);
    }
  }
  // Runs the three initialization passes in order. Owners, interfaces and pausers register during
  // them, so every property must be set before Run.
  void Run() {
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
  }

 private:
  // std::deque keeps existing elements in place on push_back, so c_str pointers already handed to
  // VXStr::Ref stay valid.
  const char* Keep(const std::string& text) {
    kept.push_back(text);
    return kept.back().c_str();
  }
  std::deque<std::string> kept;
};

using J = std::vector<std::string>;

// Returns the journal so far and clears it, so each check sees only the signals since the previous
// Take.
J Take() {
  J taken = Journal();
  Journal().clear();
  return taken;
}

// Two modes sharing lamp L: A (10) through a plain interface, B (5) through
// a read-only one that is not exclusive.
struct SharedLamp {
  Table t;
  VXResourceTarget* lamp = t.Resource("L");
  VXResourceOwner* a = t.Owner("A", 10);
  VXResourceOwner* b = t.Owner("B", 5);
  Plain* ia = nullptr;
  Ro* ib = nullptr;

  // swapped gives A the read-only interface and B the plain one, which is what the non-exclusive
  // test needs.
  explicit SharedLamp(bool swapped = false) {
    if (swapped) {
      auto* roA = t.Interface<Ro>("TestInterfaceRo", "iA", a, lamp);
      t.Interface<Plain>("TestInterface", "iB", b, lamp);
      (void)roA;
    } else {
      ia = t.Interface<Plain>("TestInterface", "iA", a, lamp);
      ib = t.Interface<Ro>("TestInterfaceRo", "iB", b, lamp);
    }
    t.HookOwner(a);
    t.HookOwner(b);
    t.Run();
  }
};

TEST(ResourceOwner, AHigherOwnerPausesTheLowerOneOnItsExclusiveSideAndReleasesItWhenItStops) {
  SharedLamp s;
  s.b->Onactivate();
  EXPECT_EQ(Take(), (J{"B:started"}));
  s.a->Onactivate();
  // A outranks B and A's interface is plain, so B gets beforePause and Paused before A starts. B's
  // interface is paused once, and its one resource is deallocated.
  EXPECT_EQ(Take(), (J{"B:beforePause", "B:Paused", "A:started"}));
  EXPECT_TRUE(s.b->IsPausedAndActivated());
  EXPECT_EQ(s.ib->pauses, 1);
  EXPECT_EQ(s.ib->deallocates, 1);
  s.a->Ondeactivate();
  // The release happens inside the stop, before "stoped".
  EXPECT_EQ(Take(), (J{"A:beforeStopped", "B:continued", "A:stoped"}));
  EXPECT_TRUE(s.b->IsRunning());
  EXPECT_EQ(s.ib->continues, 1);
  // Two allocates: one when B started and one when it continued.
  EXPECT_EQ(s.ib->allocates, 2);
}

TEST(ResourceOwner, ANonExclusiveInterfaceOnTheHigherSidePausesNothing) {
  SharedLamp s(true);
  s.b->Onactivate();
  s.a->Onactivate();
  EXPECT_EQ(Take(), (J{"B:started", "A:started"}));
  EXPECT_TRUE(s.b->IsRunning());
  // A's read-only interface pauses nobody, even though A has the higher priority.
  EXPECT_TRUE(s.a->GetPausing().count == 0);
}

TEST(ResourceOwner, EqualPrioritiesNeverPauseEachOther) {
  Table t;
  VXResourceTarget* lamp = t.Resource("L");
  VXResourceOwner* a = t.Owner("A", 7);
  VXResourceOwner* b = t.Owner("B", 7);
  t.Interface<Plain>("TestInterface", "iA", a, lamp);
  t.Interface<Plain>("TestInterface", "iB", b, lamp);
  t.HookOwner(a);
  t.HookOwner(b);
  t.Run();
  a->Onactivate();
  b->Onactivate();
  // Both interfaces are plain, yet equal priority 7 means neither owner pauses the other.
  EXPECT_EQ(Take(), (J{"A:started", "B:started"}));
  EXPECT_TRUE(a->IsRunning() && b->IsRunning());
}

TEST(ResourceOwner, ActivatedWhileAPauserRunsItWaitsThenStartsWithoutContinuing) {
  SharedLamp s;
  // autoOn makes iB's setOn slot fire when B starts, which shows in the journal.
  s.ib->autoOn = true;
  s.a->Onactivate();
  Take();
  s.b->Onactivate();
  // Activating B while A runs only emits delayedStart. B is then activated and paused but not
  // allocated.
  EXPECT_EQ(Take(), (J{"B:delayedStart"}));
  EXPECT_TRUE(s.b->IsActivated() && s.b->IsPaused() && !s.b->allocated);
  s.a->Ondeactivate();
  // A's stop starts B fresh with "started", not "continued", before A's own "stoped".
  EXPECT_EQ(Take(), (J{"A:beforeStopped", "B:started", "iB:setOn", "A:stoped"}));
  EXPECT_TRUE(s.b->IsRunning());
}

TEST(ResourceOwner, ActivateTwiceCountsOnceAndReportsShowIt) {
  SharedLamp s;
  s.b->Onactivate();
  s.b->Onactivate();
  EXPECT_EQ(Take(), (J{"B:started"}));
  // The second activate is ignored: one "started" and an activation count of 1.
  EXPECT_EQ(s.b->GetActivationCount(), 1);
  // The list is B (5), A (10): only B's bit is set.
  EXPECT_EQ(s.t.engine.GetResourceOwnerUsageReport().count, 1);
  EXPECT_EQ(s.t.engine.GetResourceOwnerUsageReport()[0], 0x01);
  // The reports test gets the same CRC for priorities 10 and 5 with no owner active, so activation
  // does not enter it.
  EXPECT_EQ(s.t.engine.GetResourceOwnerCRC(), 0xEC75C7A4u);
}

TEST(ResourceOwner, ADeactivateFromItsOwnBeforeStoppedHandlerHasNoEffect) {
  Table t;
  VXResourceOwner* a = t.Owner("A", 1);
  // Connects A's beforeStopped signal to A's own deactivate slot.
  VXTarget::Connect(a, VXStr::Ref("beforeStopped"), a, VXStr::Ref("deactivate"),
                    static_cast<std::uint32_t>(t.engine.GetConnectors().count));
  t.Hook(a, "stoped");
  t.Run();
  a->Onactivate();
  a->Ondeactivate();
  // Only "stoped" is hooked here. The nested deactivate changes nothing, and A ends up inactive.
  EXPECT_EQ(Take(), (J{"A:stoped"}));
  EXPECT_FALSE(a->IsActivated());
}

TEST(ResourceOwner, ADeactivateFromBeforePauseLeavesItInactiveMarkedPausedWithoutPaused) {
  SharedLamp s;
  VXTarget::Connect(s.b, VXStr::Ref("beforePause"), s.b, VXStr::Ref("deactivate"),
                    static_cast<std::uint32_t>(s.t.engine.GetConnectors().count));
  s.b->Onactivate();
  s.a->Onactivate();
  // B stops instead of pausing: beforeStopped and stoped take the place of Paused. The interface's
  // Pause is never called, yet B keeps the paused mark.
  EXPECT_EQ(Take(), (J{"B:started", "B:beforeStopped", "B:stoped", "A:started"}));
  EXPECT_FALSE(s.b->IsActivated());
  EXPECT_TRUE(s.b->IsPaused());
  EXPECT_EQ(s.ib->pauses, 0);
}

TEST(ResourceOwner, PausingAnInactiveOwnerIsSilentAndItWaitsWhenActivatedLater) {
  SharedLamp s;
  s.a->Onactivate();
  EXPECT_EQ(Take(), (J{"A:started"}));
  // An inactive B is still marked paused by A, with no signal emitted.
  EXPECT_TRUE(s.b->IsPaused());
  s.b->Onactivate();
  EXPECT_EQ(Take(), (J{"B:delayedStart"}));
}

TEST(ResourceOwner, AnInterfaceOnTwoResourcesIsPausedOnceButAllocatedAndSwitchedOnTwice) {
  Table t;
  VXResourceTarget* l1 = t.Resource("L1");
  VXResourceTarget* l2 = t.Resource("L2");
  VXResourceOwner* high = t.Owner("H", 10);
  VXResourceOwner* low = t.Owner("W", 5);
  t.Interface<Plain>("TestInterface", "iH", high, l1);
  Plain* both = t.Interface<Plain>("TestInterface", "iW", low, l1, l2);
  both->autoOn = true;
  both->autoOff = true;
  t.Run();
  // Run registered both resources with W.
  EXPECT_EQ(low->resources.count, 2);
  low->Onactivate();
  // autoOn fires setOn once for each resource.
  EXPECT_EQ(Take(), (J{"iW:setOn", "iW:setOn"}));
  EXPECT_EQ(both->allocates, 2);
  high->Onactivate();
  // One pause for the interface, but one deallocate for each of its two resources.
  EXPECT_EQ(both->pauses, 1);
  EXPECT_EQ(both->deallocates, 2);
  high->Ondeactivate();
  EXPECT_EQ(both->continues, 1);
  // One continue, and two more allocates on top of the first two: 4.
  EXPECT_EQ(both->allocates, 4);
  low->Ondeactivate();
  EXPECT_EQ(Take(), (J{"iW:setOff", "iW:setOff"}));
  // Gives the owner's interface for a resource; a null resource gives null.
  EXPECT_EQ(low->GetInterfaceResource(l2), both);
  EXPECT_EQ(low->GetInterfaceResource(nullptr), nullptr);
}

TEST(ResourceInterface, TheLastOwnerTypedPropertySetIsTheOwner) {
  Table t;
  VXResourceTarget* lamp = t.Resource("L");
  VXResourceOwner* first = t.Owner("First", 1);
  VXResourceOwner* second = t.Owner("Second", 2);
  Plain* interface = t.Interface<Plain>("TestInterface", "i", first, lamp);
  interface->secondOwner = second;
  t.Run();
  // Owner2 wins over owner, so only the second owner holds the lamp.
  EXPECT_EQ(interface->GetCachedOwner(), second);
  EXPECT_EQ(first->resources.count, 0);
  EXPECT_EQ(second->resources.count, 1);
}

TEST(ResourceInterface, ProcessesOnlyWhileItsOwnerRunsAndAlwaysUnderAFakeOwner) {
  Table t;
  VXResourceTarget* lamp = t.Resource("L");
  VXResourceOwner* real = t.Owner("Real", 1);
  auto* fake = static_cast<VXResourceOwnerBase*>(t.Add("FakeResourceOwner", "Fake"));
  Plain* underReal = t.Interface<Plain>("TestInterface", "iR", real, lamp);
  Plain* underFake = t.Interface<Plain>("TestInterface", "iF", fake, lamp);
  Plain* orphan = t.Interface<Plain>("TestInterface", "iO", nullptr, lamp);
  underReal->processEnabled = true;  // the skeleton's value is dropped at registration
  t.Run();
  // Registration clears processEnabled and keeps the skeleton value in originalProcessEnabled.
  EXPECT_FALSE(underReal->processEnabled);
  EXPECT_TRUE(underReal->originalProcessEnabled);
  // EnableProcess makes an interface active only if its owner is running. A fake owner counts as
  // running.
  for (Plain* i : {underReal, underFake, orphan}) i->EnableProcess();
  EXPECT_FALSE(underReal->IsActive());
  EXPECT_TRUE(underFake->IsActive());
  EXPECT_FALSE(orphan->IsActive());  // nothing can say whether it may run
  // Only the two owned interfaces are listed on the lamp; the orphan is not.
  EXPECT_EQ(lamp->interfaces.count, 2);
  real->Onactivate();
  underReal->EnableProcess();
  EXPECT_TRUE(underReal->IsActive());
  real->Ondeactivate();
  EXPECT_FALSE(underReal->IsActive());
  // The fake owner is never listed and never calls its interfaces.
  EXPECT_EQ(t.engine.GetResourceOwners().Count(), 1);
  EXPECT_EQ(underFake->allocates, 0);
}

TEST(ResourceOwner, MoreThanAThousandDistinctInterfacesPauseAndContinue) {
  constexpr int kCount = 1100;
  // 1116 objects leave room for 1100 interfaces plus the listener, the lamp, two owners and iH:
  // 1105 in all.
  Table t(kCount + 16);
  VXResourceTarget* shared = t.Resource("L");
  VXResourceOwner* high = t.Owner("H", 10);
  VXResourceOwner* low = t.Owner("W", 5);
  t.Interface<Plain>("TestInterface", "iH", high, shared);
  std::vector<Plain*> interfaces;
  for (int i = 0; i < kCount; ++i) {
    interfaces.push_back(t.Interface<Plain>("TestInterface", "i" + std::to_string(i), low, shared));
  }
  t.Run();
  low->Onactivate();
  high->Onactivate();
  high->Ondeactivate();
  // ASSERT stops at the first failing interface instead of reporting up to 1100 failures.
  for (Plain* i : interfaces) {
    ASSERT_EQ(i->pauses, 1);
    ASSERT_EQ(i->continues, 1);
  }
}

TEST(ResourceOwner, AnEngineResetLeavesEveryOwnerInactiveSilentlyAndTheGraphInPlace) {
  SharedLamp s;
  s.b->Onactivate();
  s.a->Onactivate();
  Take();
  // Reset emits no signals and clears every owner flag. Owners, interfaces and pauses stay in
  // place, so the same activations replay the same signals.
  s.t.engine.Reset();
  EXPECT_EQ(Take(), J{});
  for (VXResourceOwner* o : {s.a, s.b}) {
    EXPECT_FALSE(o->paused || o->activated || o->startSignalEmited || o->allocated);
  }
  s.b->Onactivate();
  s.a->Onactivate();
  EXPECT_EQ(Take(), (J{"B:started", "B:beforePause", "B:Paused", "A:started"}));
  // The activation count survives the reset: one before it plus one after makes 2.
  EXPECT_EQ(s.b->GetActivationCount(), 2);
}

TEST(ResourceOwnerList, EqualPrioritiesGoBeforeTheOneTheBisectionMeetsAndLeaveByIdentity) {
  Table t;
  VXResourceOwner* y = t.Owner("Y", 5);
  VXResourceOwner* z = t.Owner("Z", 5);
  VXResourceOwner* w = t.Owner("W", 5);
  VXResourceOwner* low = t.Owner("Low", 1);
  t.Run();
  // Made outside the engine's objects, so that it can go before the engine.
  auto* x = static_cast<VXResourceOwner*>(
      VXTarget::Create(&t.engine, Jy::PureString("ResourceOwner"), VXStr::Ref("X"), false));
  ASSERT_NE(x, nullptr);
  x->priority = 5;
  // CheckInitialized registers x late, after W, Z and Y are already in the list.
  x->CheckInitialized();
  const VXResourceOwnerList& list = t.engine.GetResourceOwners();
  auto order = [&list]() {
    std::vector<VXResourceOwner*> owners;
    for (std::int32_t i = 0; i < list.Count(); ++i) owners.push_back(list[i]);
    return owners;
  };
  using O = std::vector<VXResourceOwner*>;
  // The list is in ascending priority. Among equals, each insert lands before the equal owner it
  // meets, so later owners come first: Z before Y, W before Z, then X before W.
  EXPECT_EQ(order(), (O{low, x, w, z, y}));
  // A search by priority would meet W in the middle and take it instead.
  static_cast<VXTarget*>(x)->~VXTarget();
  EXPECT_EQ(order(), (O{low, w, z, y}));
}

TEST(ResourceOwnerReports, CrcAndUsageBitsFollowTheList) {
  struct Case {
    std::vector<std::int64_t> priorities;
    std::vector<int> activated;
    std::uint32_t crc;
    std::vector<std::uint8_t> usage;
  };
  // Usage bits follow list order, one bit per owner, lowest bit first. In the last case owners 0,
  // 2 and 8 give 0x05 and 0x01. In the third case O0 sorts after O1, so activating it sets bit 1:
  // 0x02. An empty list gives CRC 0 and no bytes.
  const std::vector<Case> cases = {
      {{}, {}, 0u, {}},
      {{10, 5}, {}, 0xEC75C7A4u, {0x00}},
      // Only the two low bytes count: 0x1000A is 10.
      {{0x1000A, 5}, {0}, 0xEC75C7A4u, {0x02}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 2, 8}, 0x59BB23B6u, {0x05, 0x01}},
  };
  for (const Case& c : cases) {
    Table t;
    std::vector<VXResourceOwner*> owners;
    for (std::size_t i = 0; i < c.priorities.size(); ++i) {
      owners.push_back(t.Owner("O" + std::to_string(i), c.priorities[i]));
    }
    t.Run();
    for (int i : c.activated) owners[static_cast<std::size_t>(i)]->Onactivate();
    EXPECT_EQ(t.engine.GetResourceOwnerCRC(), c.crc);
    const Jy::DynamicArray<std::uint8_t> usage = t.engine.GetResourceOwnerUsageReport();
    EXPECT_EQ(std::vector<std::uint8_t>(usage.begin(), usage.end()), c.usage) << c.priorities.size();
  }
}

TEST(ResourceOwnerReports, TheUsageReportCarriesAtMost128Bytes) {
  Table t(1040);
  for (int i = 0; i < 1030; ++i) t.Owner("O" + std::to_string(i), i);
  t.Run();
  // 1030 owners would need 129 bytes, but the report stops at 128.
  EXPECT_EQ(t.engine.GetResourceOwnerUsageReport().count, 128);
}

// --- pausers -------------------------------------------------------------------

TEST(Pauser, ALowGamePausesAHighOwnerWhateverThePriorities) {
  Table t;
  VXResourceOwner* game = t.Owner("Game", 1);
  VXResourceOwner* high = t.Owner("High", 9);
  t.PauseBy(game, high);
  t.HookOwner(high);
  t.Run();
  high->Onactivate();
  game->Onactivate();
  // A pauser ignores priority: Game at 1 pauses High at 9.
  EXPECT_EQ(Take(), (J{"High:started", "High:beforePause", "High:Paused"}));
  high->Ondeactivate();
  Take();
  high->Onactivate();
  // Restarted while Game runs, High waits with delayedStart.
  EXPECT_EQ(Take(), (J{"High:delayedStart"}));
}

TEST(Pauser, RelationsThatCannotHoldRegisterNothing) {
  Table t;
  VXResourceOwner* game = t.Owner("Game", 1);
  VXResourceOwner* other = t.Owner("Other", 2);
  auto* fake = static_cast<VXResourceOwnerBase*>(t.Add("FakeResourceOwner", "Fake"));
  auto* self = static_cast<Pauser*>(t.Add("Pauser", "self"));
  self->game = game;
  self->pause = game;
  auto* half = static_cast<Pauser*>(t.Add("Pauser", "half"));
  half->game = game;
  auto* byFake = static_cast<Pauser*>(t.Add("Pauser", "byFake"));
  byFake->game = fake;
  byFake->pause = other;
  // A self-pause, a pauser with no paused owner and a pauser whose game is a fake owner each
  // register nothing, so Game runs unhindered.
  t.Run();
  EXPECT_EQ(game->GetPausing().count, 0);
  EXPECT_EQ(game->GetPausers().count, 0);
  EXPECT_EQ(other->GetPausers().count, 0);
  game->Onactivate();
  EXPECT_TRUE(game->IsRunning());
}

TEST(PauserX, RegistersTheNumberedOwnersWithinItsSizeInDescendingPriority) {
  Table t;
  VXResourceOwner* game = t.Owner("Game", 0);
  VXResourceOwner* p1 = t.Owner("P1", 3);
  VXResourceOwner* p2 = t.Owner("P2", 8);
  VXResourceOwner* p5 = t.Owner("P5", 9);
  auto* pauser = static_cast<PauserX*>(t.Add("PauserX3", "px"));
  // The size comes from the type name's suffix. Below, a suffix of 17 is rejected and 16 is
  // accepted.
  ASSERT_EQ(pauser->GetSize(), 3);
  pauser->game = game;
  pauser->pause[0] = p1;
  pauser->pause[1] = p2;
  // Index 4 lies beyond size 3, so P5 is never registered.
  pauser->pause[4] = p5;
  t.Run();
  ASSERT_EQ(game->GetPausing().count, 2);
  // Registered in descending priority: P2 at 8 before P1 at 3.
  EXPECT_EQ(game->GetPausing()[0], p2);
  EXPECT_EQ(game->GetPausing()[1], p1);
  EXPECT_EQ(p5->GetPausers().count, 0);
  EXPECT_EQ(t.engine.AddObject(Jy::PureString("PauserX17"), VXStr::Ref("big"), VXStr::Ref("big"), false),
            nullptr);
  EXPECT_NE(t.engine.AddObject(Jy::PureString("PauserX16"), VXStr::Ref("full"), VXStr::Ref("full"), false),
            nullptr);
}

// --- game-mode switches ----------------------------------------------------------

TEST(GameModeSwitch, PlainAndNGSwitchesRouteByTheOwnersState) {
  Table t;
  VXResourceOwner* game = t.Owner("Game", 10);
  VXResourceOwner* mode = t.Owner("Mode", 1);
  t.PauseBy(game, mode);
  auto* fake = static_cast<VXResourceOwnerBase*>(t.Add("FakeResourceOwner", "Fake"));
  auto* plain = static_cast<GameModeSwitchINT*>(t.Add("GameModeSwitchINT", "plain"));
  auto* ng = static_cast<GameModeSwitchNG_INT*>(t.Add("GameModeSwitchNG_INT", "ng"));
  for (const char* s : {"running", "notRunning"}) t.Hook(plain, s, true);
  for (const char* s : {"running", "paused", "notRunning"}) t.Hook(ng, s, true);
  t.Run();
  struct Case {
    VXResourceOwnerBase* owner;
    const char* state;
    J expected;
  };
  const std::int64_t seven = 7;
  // The plain switch says "running" for a fake or running owner and "notRunning" otherwise. The NG
  // switch also sends a waiting owner to "paused", and a fake owner to notRunning. Each case
  // builds on the state the one before left behind.
  std::vector<Case> cases = {
      {nullptr, "none", {"plain:notRunning=7", "ng:notRunning=7"}},
      {fake, "fake", {"plain:running=7", "ng:notRunning=7"}},
      {mode, "inactive", {"plain:notRunning=7", "ng:notRunning=7"}},
      {mode, "waiting", {"plain:notRunning=7", "ng:paused=7"}},
      {mode, "running", {"plain:running=7", "ng:running=7"}},
  };
  for (const Case& c : cases) {
    if (std::string(c.state) == "waiting") {
      // Game pauses Mode, so activating Mode leaves it waiting.
      game->Onactivate();
      mode->Onactivate();
    } else if (std::string(c.state) == "running") {
      // Stopping Game lets the waiting Mode start.
      game->Ondeactivate();
    }
    plain->resourceOwner = c.owner;
    ng->resourceOwner = c.owner;
    Take();
    plain->Input(seven);
    ng->Input(seven);
    EXPECT_EQ(Take(), c.expected) << c.state;
  }
}

TEST(GameModeMultiSwitch, EntriesFireInOrderUpToTheFirstStopAndElseWhenNoneFired) {
  Table t;
  VXResourceOwner* a = t.Owner("A", 1);
  VXResourceOwner* b = t.Owner("B", 2);
  VXResourceOwner* c = t.Owner("C", 3);
  auto* multi = static_cast<GameModeMultiSwitchINT*>(t.Add("GameModeMultiSwitchINTX3", "m"));
  ASSERT_EQ(multi->GetSize(), 3);
  multi->resourceOwner[0] = a;
  multi->resourceOwner[1] = b;
  multi->resourceOwner[2] = c;
  multi->mode[1] = 1;  // RUN_stop
  // Past the size: never tested.
  multi->resourceOwner[3] = a;
  for (const char* s : {"Signal1", "Signal2", "Signal3", "Signal4", "Else"}) t.Hook(multi, s, true);
  t.Run();
  multi->Input(3);
  // No entry's owner runs, so only Else fires.
  EXPECT_EQ(Take(), (J{"m:Else=3"}));
  a->Onactivate();
  b->Onactivate();
  c->Onactivate();
  Take();
  multi->Input(4);
  // Entry 2 fires and is a stop entry, so entry 3 is skipped even though C runs.
  EXPECT_EQ(Take(), (J{"m:Signal1=4", "m:Signal2=4"}));
  b->Ondeactivate();
  Take();
  multi->Input(5);
  // With B stopped, entry 2 does not fire and its stop has no effect, so entry 3 fires.
  EXPECT_EQ(Take(), (J{"m:Signal1=5", "m:Signal3=5"}));

  // Size 0 answers "Else" whatever its entries hold.
  VXTargetDesc* desc = GameModeMultiSwitchINT::GetDescStatic();
  // Created through the type's creator with size 0, then added to the engine by hand.
  auto* empty =
      static_cast<GameModeMultiSwitchINT*>(desc->creator(&t.engine, desc, 0, VXStr::Ref("e"), false));
  t.engine.AddObject(empty, VXStr::Ref("e"));
  empty->resourceOwner[0] = a;
  t.Hook(empty, "Else", true);
  t.Hook(empty, "Signal1", true);
  empty->Input(6);
  EXPECT_EQ(Take(), (J{"e:Else=6"}));
  // A size suffix of 33 is rejected.
  EXPECT_EQ(t.engine.AddObject(Jy::PureString("GameModeMultiSwitchINTX33"), VXStr::Ref("x"), VXStr::Ref("x"),
                               false),
            nullptr);
}

TEST(GameModeMultiSwitch, EveryModeTestsItsCondition) {
  Table t;
  VXResourceOwner* game = t.Owner("Game", 10);
  VXResourceOwner* owner = t.Owner("O", 1);
  t.PauseBy(game, owner);
  t.Run();
  // Columns: inactive, running, waiting (activated and paused).
  const bool expected[12][3] = {
      {false, true, false}, {false, true, false}, {true, false, true},  {true, false, true},
      {false, false, true}, {false, false, true}, {true, true, false},  {true, true, false},
      {false, true, true},  {false, true, true},  {true, false, false}, {true, false, false},
  };
  // The modes come in pairs with equal rows (0 and 1, 2 and 3, and so on). Each owner state is set
  // up before its column is read.
  bool got[12][3] = {};
  for (int mode = 0; mode < 12; ++mode)
    got[mode][0] = GameModeMultiSwitchModeList::GetControlRun(mode, owner);
  owner->Onactivate();
  for (int mode = 0; mode < 12; ++mode)
    got[mode][1] = GameModeMultiSwitchModeList::GetControlRun(mode, owner);
  owner->Ondeactivate();
  game->Onactivate();
  owner->Onactivate();
  for (int mode = 0; mode < 12; ++mode)
    got[mode][2] = GameModeMultiSwitchModeList::GetControlRun(mode, owner);
  for (int mode = 0; mode < 12; ++mode) {
    for (int state = 0; state < 3; ++state)
      EXPECT_EQ(got[mode][state], expected[mode][state]) << mode << state;
  }
  // Indexes outside 0 to 11 answer false.
  EXPECT_FALSE(GameModeMultiSwitchModeList::GetControlRun(12, owner));
  EXPECT_FALSE(GameModeMultiSwitchModeList::GetControlRun(-1, owner));
}

// --- skeletons and saved state -----------------------------------------------------

const char kSkeleton[] =
    "setupTypeTable([\n"
    "    \"ResourceTarget\",\n"
    "    \"ResourceOwner\",\n"
    "    \"TestInterfaceRo\",\n"
    "    \"PauserX\",\n"
    "    \"GameModeMultiSwitchVOID\",\n"
    "    \"GameModeSwitchNG_FLOAT\",\n"
    "])\n"
    "L = obj(0, \"Table.L\")\n"
    "A = obj(1, \"Table.A\")\n"
    "B = obj(1, \"Table.B\")\n"
    "iB = obj(2, \"Table.iB\")\n"
    "px = obj(3, \"Table.px\")\n"
    "m = obj(4, \"Table.m\")\n"
    "sw = obj(5, \"Table.sw\")\n"
    "A.priority = 10\n"
    "B.priority = 5\n"
    "iB.Owner = B\n"
    "iB.res1 = L\n"
    "iB.Exclusive = True\n"
    "px.Game = A\n"
    "px.Pause3 = B\n"
    "m.resourceOwner_2 = A\n"
    "m.mode_2 = \"ACTIVAED_next\"\n"
    "sw.resource_owner = B\n";

// Saves the whole engine into an 8192-byte buffer and returns only the bytes written.
std::vector<std::uint8_t> Save(VXEngine& engine) {
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(8192));
  DataBufferIOHandler out(buffer);
  engine.Save(out);
  return std::vector<std::uint8_t>(buffer->GetData(), buffer->GetData() + out.GetPosition());
}

TEST(ResourceSkeleton, OwnersInterfacesPausersAndSwitchesReadAndRoundTripThroughSavedState) {
  VXEngine engine(64, 10, 2);
  // Leaves out the terminating null of the literal.
  Jy::MemoryInputStream stream(kSkeleton, static_cast<std::int32_t>(sizeof kSkeleton - 1));
  ASSERT_TRUE(engine.ParseTxt(stream));
  engine.SetSaveVersion(44);
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();
  auto* a = static_cast<VXResourceOwner*>(engine.FindObjectByShortID(VXStr::Ref("A")));
  auto* b = static_cast<VXResourceOwner*>(engine.FindObjectByShortID(VXStr::Ref("B")));
  auto* iB = static_cast<Ro*>(engine.FindObjectByShortID(VXStr::Ref("iB")));
  auto* m = static_cast<GameModeMultiSwitchVOID*>(engine.FindObjectByShortID(VXStr::Ref("m")));
  ASSERT_TRUE(a && b && iB && m);
  // "ACTIVAED_next" on the second entry reads as mode 8; entries left unset stay 0.
  EXPECT_EQ(m->mode[1], 8);
  EXPECT_EQ(m->mode[0], 0);
  EXPECT_TRUE(iB->exclusive);
  // px with Game A and Pause3 B registers A as pausing B.
  ASSERT_EQ(a->GetPausing().count, 1);
  EXPECT_EQ(a->GetPausing()[0], b);
  // The property and the signal named "Paused" are told apart by kind.
  EXPECT_GE(b->FindProperty(VXStr::Ref("Paused")), 0);
  EXPECT_GE(b->FindSignal(VXStr::Ref("Paused")), 0);

  b->Onactivate();
  a->Onactivate();
  b->godModeSaveChance = 12.5f;
  iB->EnableProcess();
  // The state is saved while A runs and B waits paused. The changes made after Reset must be
  // undone by Load.
  const std::vector<std::uint8_t> saved = Save(engine);
  engine.Reset();
  b->godModeSaveChance = 99.5f;
  iB->exclusive = false;
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(saved.data(), static_cast<std::uint32_t>(saved.size()));
  ASSERT_TRUE(engine.Load(in, true));
  EXPECT_TRUE(a->IsRunning());
  EXPECT_TRUE(b->IsPausedAndActivated() && b->allocated && b->startSignalEmited);
  EXPECT_EQ(b->godModeSaveChance, 12.5f);
  EXPECT_TRUE(iB->exclusive);
  // Saving again after the load gives byte-identical data.
  EXPECT_EQ(Save(engine), saved);
}

TEST(ResourceSkeleton, TheSchemaHashOfOneOwnerCoversItsFourFlagsAndTheChance) {
  VXEngine engine(8, 10, 2);
  ASSERT_NE(engine.AddObject(Jy::PureString("ResourceOwner"), VXStr::Ref("o"), VXStr::Ref("o"), false),
            nullptr);
  const VXHash hash = engine.GetSaveGameHash(44);
  EXPECT_EQ(VXTest::WordHex(hash.Digest()),
            "6dd94488413ca08a2d2985680e3f755f862588f930d280eda9c7c184d119eba5");
}

}  // namespace

namespace {

TEST(ResourceOwnerEngineData, EachEngineGetsAClearedFlagAndTheCleanupIsRegistered) {
  VXEngine first(8, 10, 2);
  VXEngine second(8, 10, 2);
  VXMap<VXEngine*, EngineData>& map = VXResourceOwner::GetEngineMap();
  // GetRef makes a cleared entry for each engine the first time it is asked.
  EXPECT_FALSE(map.GetRef(&first).flag);
  map.GetRef(&second).flag = true;
  EXPECT_FALSE(map.GetRef(&first).flag);
  EXPECT_TRUE(map.GetRef(&second).flag);
  EXPECT_TRUE(VXGlobalMemoryHolderManager::Get().Contains(&VXResourceOwner::CleanupGlobalMemory));
  VXResourceOwner::CleanupGlobalMemory();
  EXPECT_EQ(map.Count(), 0);
  // After cleanup the map is empty, and GetRef makes a fresh cleared entry.
  EXPECT_FALSE(map.GetRef(&second).flag);
}

}  // namespace
