/*
 * Tests the event and handler pair. An Event owns a reference-counted source that keeps its
 * handlers in registration order, and each registered handler also holds the source, so the source
 * can outlive the event. Trigger walks a snapshot of the list kept on a per-thread scratch stack.
 * That is why handlers added during a trigger wait for the next one, removed ones are skipped at
 * once, and every test must end with the stack empty. The tests also cover handlers the event
 * creates and deletes itself, registration hooks, and a pool that all sources share.
 */
#include "platformlib/core/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using PlatformLib::Event;
using PlatformLib::EventHandler;

using IntEvent = Event<void(int)>;
using IntHandler = EventHandler<void(int)>;

// Shared log that each Listener appends "name:value" to; SetUp clears it so every test starts from
// an empty log.
std::vector<std::string> gLog;

// A listener whose behaviour on each call is set by the test.
struct Listener {
  std::string name;
  std::function<void(int)> action;

  explicit Listener(std::string n) : name(std::move(n)) {}
  // Logs first and then runs the test's action, so a registration change made by the action is
  // recorded after this call.
  void OnEvent(int value) {
    gLog.push_back(name + ":" + std::to_string(value));
    if (action) action(value);
  }
  // The delegate's object is this Listener's address, which is what deletion by object and the
  // hooks go by.
  IntHandler::DelegateType Delegate() {
    return Jy::Delegate<void(int)>::create<Listener, &Listener::OnEvent>(*this);
  }
};

class EventTest : public testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  // A nonzero count means a trigger returned without removing its entry from the per-thread stack.
  void TearDown() override {
    // Every trigger popped its snapshot.
    EXPECT_EQ(PlatformLib::EventSourceBase::GetStackData().count, 0);
  }
  // Returns a copy, so each check sees the log as it stood at that moment.
  std::vector<std::string> Log() { return gLog; }
};

TEST_F(EventTest, HandlersRunInRegistrationOrderWithTheArguments) {
  IntEvent event;
  Listener a("a"), b("b"), c("c");
  IntHandler ha(event, a.Delegate()), hb(event, b.Delegate()), hc(event, c.Delegate());
  event.Trigger(5);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:5", "b:5", "c:5"}));
}

TEST_F(EventTest, RegisteringTwiceKeepsOneEntryAtTheEnd) {
  IntEvent event;
  Listener a("a"), b("b");
  IntHandler ha(event, a.Delegate()), hb(event, b.Delegate());
  // Registering a again moves it to the end instead of adding a second entry, so b runs first.
  ha.Register(event, a.Delegate());
  EXPECT_EQ(event.GetHandlerCount(), 2);
  event.Trigger(1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"b:1", "a:1"}));
}

TEST_F(EventTest, HandlerUnregisteringItselfLetsTheRestRun) {
  IntEvent event;
  Listener a("a"), b("b"), c("c");
  IntHandler ha(event, a.Delegate()), hb(event, b.Delegate()), hc(event, c.Delegate());
  // b drops itself during the trigger; c still runs, and from the second trigger on, b is gone.
  b.action = [&](int) { hb.Unregister(); };
  event.Trigger(1);
  event.Trigger(2);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:1", "b:1", "c:1", "a:2", "c:2"}));
}

TEST_F(EventTest, HandlerUnregisteringTheNextOneSkipsItNow) {
  IntEvent event;
  Listener a("a"), b("b"), c("c");
  IntHandler ha(event, a.Delegate()), hb(event, b.Delegate()), hc(event, c.Delegate());
  // a removes b before b's turn comes, so the running trigger skips b even though b was listed
  // when it started.
  a.action = [&](int) { hb.Unregister(); };
  event.Trigger(1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:1", "c:1"}));
}

TEST_F(EventTest, HandlerDeletedDuringTheTriggerIsNeverCalled) {
  IntEvent event;
  Listener a("a"), b("b");
  IntHandler ha(event, a.Delegate());
  auto hb = std::make_unique<IntHandler>(event, b.Delegate());
  // Destroying b's handler during the trigger takes it out of the list, so b is never called.
  a.action = [&](int) { hb.reset(); };
  event.Trigger(1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:1"}));
}

TEST_F(EventTest, HandlerRegisteredDuringTheTriggerRunsFromTheNextOne) {
  IntEvent event;
  Listener a("a"), late("late");
  IntHandler ha(event, a.Delegate());
  IntHandler hlate;
  a.action = [&](int) {
    // The list the trigger walks was taken before a ran, so late misses value 1 and first runs at
    // value 2.
    if (!hlate.IsRegistered()) hlate.Register(event, late.Delegate());
  };
  event.Trigger(1);
  event.Trigger(2);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:1", "a:2", "late:2"}));
}

TEST_F(EventTest, NestedTriggerCallsTheFullListThenTheOuterGoesOn) {
  IntEvent event;
  Listener a("a"), b("b"), c("c");
  IntHandler ha(event, a.Delegate()), hb(event, b.Delegate()), hc(event, c.Delegate());
  // The nested trigger with value 2 runs the whole list; then the outer trigger carries on with c
  // at value 1.
  b.action = [&](int value) {
    if (value == 1) event.Trigger(2);
  };
  event.Trigger(1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2", "c:2", "c:1"}));
}

TEST_F(EventTest, UnregisteringInANestedTriggerAlsoSkipsTheOuterOne) {
  IntEvent event;
  Listener a("a"), b("b"), c("c");
  IntHandler ha(event, a.Delegate()), hb(event, b.Delegate()), hc(event, c.Delegate());
  a.action = [&](int value) {
    if (value == 1) event.Trigger(2);
  };
  // Removing c during the nested trigger also hides it from the outer trigger, so c never logs.
  b.action = [&](int value) {
    if (value == 2) hc.Unregister();
  };
  event.Trigger(1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:1", "a:2", "b:2", "b:1"}));
}

TEST_F(EventTest, NestedTriggerOfAnotherEventThatGrowsTheScratchStack) {
  IntEvent outer;
  IntEvent inner;
  Listener first("first"), last("last");
  std::vector<std::unique_ptr<Listener>> many;
  std::vector<std::unique_ptr<IntHandler>> innerHandlers;
  // The 100 inner handlers make the inner snapshot grow the shared per-thread stack while the
  // outer trigger still has its entry on it. The 102 log entries in order show that the outer
  // position survived the growth.
  for (int i = 0; i < 100; ++i) {
    std::string name = "i";
    name += std::to_string(i);
    many.push_back(std::make_unique<Listener>(name));
    innerHandlers.push_back(std::make_unique<IntHandler>(inner, many.back()->Delegate()));
  }
  IntHandler h1(outer, first.Delegate()), h2(outer, last.Delegate());
  first.action = [&](int) { inner.Trigger(7); };
  outer.Trigger(1);
  ASSERT_EQ(Log().size(), 102u);
  EXPECT_EQ(Log().front(), "first:1");
  EXPECT_EQ(Log()[100], "i99:7");
  EXPECT_EQ(Log().back(), "last:1");
}

TEST_F(EventTest, TriggerWithoutHandlersCallsNothing) {
  IntEvent event;
  event.Trigger(1);
  EXPECT_TRUE(Log().empty());
}

TEST_F(EventTest, HandlerWithoutAnObjectIsSkipped) {
  IntEvent event;
  Listener a("a");
  // A handler with an empty delegate stays registered but is never called.
  IntHandler empty(event, IntHandler::DelegateType());
  IntHandler ha(event, a.Delegate());
  event.Trigger(3);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:3"}));
}

TEST_F(EventTest, DeleteByObjectRemovesExactlyThatObjectsHandlers) {
  IntEvent event;
  Listener a("a"), b("b");
  event.RegisterEventHandler(a.Delegate());
  event.RegisterEventHandler(b.Delegate());
  event.RegisterEventHandler(a.Delegate());
  IntHandler hb(event, b.Delegate());
  IntHandler ownedElsewhere(event, a.Delegate());
  // Removes all three entries bound to a: the two the event made are deleted, and ownedElsewhere
  // is only unregistered. b's event-made entry and hb remain, leaving a count of 2.
  event.UnregisterAndDeleteEventHandlerByObject(&a);
  EXPECT_EQ(event.GetHandlerCount(), 2);
  // A handler the listener holds itself is unregistered, not deleted.
  EXPECT_FALSE(ownedElsewhere.IsRegistered());
  event.Trigger(4);
  EXPECT_EQ(Log(), (std::vector<std::string>{"b:4", "b:4"}));
  // hb's registration is removed as well, though hb itself lives on.
  event.UnregisterAndDeleteEventHandlerByObject(&b);
  EXPECT_FALSE(hb.IsRegistered());
}

TEST_F(EventTest, HandlersKeepTheSourceAliveAfterTheEventGoes) {
  Listener a("a");
  IntHandler ha;
  PlatformLib::PPtr<PlatformLib::EventSourceBase> source;
  {
    IntEvent event;
    ha.Register(event, a.Delegate());
    source = event.GetEventSource();
    // Three holders: the event, ha, and the local source pointer.
    EXPECT_EQ(source->GetReferenceCount(), 3);
  }
  // The event's reference is gone, but ha and the local pointer keep the source alive.
  EXPECT_EQ(source->GetReferenceCount(), 2);
  // The Event no longer exists, so the source is triggered directly after a cast to its signature.
  static_cast<PlatformLib::EventSource<void(int)>*>(source.Get())->Trigger(8);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:8"}));
  ha.Unregister();
  EXPECT_EQ(source->GetReferenceCount(), 1);
}

// Handlers the event made for bare delegates go with it, and with them
// their hold on the source; a handler the listener owns stays registered.
TEST_F(EventTest, AnEventTakesTheHandlersItOwnsWithIt) {
  Listener a("a"), b("b");
  IntHandler kept;
  PlatformLib::PPtr<PlatformLib::EventSourceBase> source;
  {
    IntEvent event;
    event.RegisterEventHandler(a.Delegate());
    kept.Register(event, b.Delegate());
    event.RegisterEventHandler(a.Delegate());
    source = event.GetEventSource();
    // Five holders: the event, the two handlers it made for a, kept, and the local pointer.
    EXPECT_EQ(source->GetReferenceCount(), 5);
  }
  ASSERT_EQ(source->GetHandlerCount(), 1);
  EXPECT_EQ(source->GetHandler(0), &kept);
  // Only kept and the local pointer still hold the source.
  EXPECT_EQ(source->GetReferenceCount(), 2);
  kept.Unregister();
  EXPECT_EQ(source->GetReferenceCount(), 1);
}

TEST_F(EventTest, DeletingTheOwnerDuringItsOwnTriggerIsSafe) {
  auto event = std::make_unique<IntEvent>();
  Listener a("a"), b("b");
  auto ha = std::make_unique<IntHandler>(*event, a.Delegate());
  auto hb = std::make_unique<IntHandler>(*event, b.Delegate());
  // The action deletes b's handler, its own handler and the event in turn, and b is not called
  // afterwards.
  a.action = [&](int) {
    hb.reset();
    ha.reset();
    event.reset();  // the last reference to the source goes here
  };
  IntEvent* raw = event.get();
  raw->Trigger(1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"a:1"}));
}

struct HookRecorder {
  std::vector<void*> registered;
  std::vector<void*> unregistered;
  void OnRegistered(const IntHandler::DelegateType& d) { registered.push_back(d.object); }
  void OnUnregistered(void* object) { unregistered.push_back(object); }
};

TEST_F(EventTest, HooksHearRegistrationsThroughTheEvent) {
  IntEvent event;
  HookRecorder hooks;
  event.SetRegistrationHook(
      IntEvent::RegistrationHook::create<HookRecorder, &HookRecorder::OnRegistered>(hooks));
  event.SetUnregistrationHook(
      IntEvent::UnregistrationHook::create<HookRecorder, &HookRecorder::OnUnregistered>(hooks));
  Listener a("a"), b("b");
  IntHandler hb;
  hb.Register(event, b.Delegate());  // directly: no hook
  event.RegisterEventHandler(a.Delegate());
  IntHandler ha2(event, a.Delegate());
  event.UnregisterEventHandler(&ha2);
  event.RegisterEventHandler(&ha2);
  event.UnregisterAndDeleteEventHandlerByObject(&a);
  // Both lists hold only a's address; b's direct registration reached neither hook.
  EXPECT_EQ(hooks.registered, (std::vector<void*>{&a, &a}));
  EXPECT_EQ(hooks.unregistered, (std::vector<void*>{&a, &a}));
}

TEST_F(EventTest, MoreArgumentsThanTheEngineDelegateTakes) {
  struct Receiver {
    std::string got;
    void On(const std::string& a, int b, double c, char d) {
      got = a + std::to_string(b) + std::to_string(c) + d;
    }
  } receiver;
  Event<void(const std::string&, int, double, char)> event;
  using Handler = EventHandler<void(const std::string&, int, double, char)>;
  // A delegate of four parameters, one of them a const reference; the arguments reach On in order.
  Handler handler(event, Handler::DelegateType::create<Receiver, &Receiver::On>(receiver));
  event.Trigger("x", 1, 0.5, '!');
  // std::to_string writes six decimals, so 0.5 appears as "0.500000" between "x1" and '!'.
  EXPECT_EQ(receiver.got, "x10.500000!");
}

TEST_F(EventTest, EachThreadHasItsOwnScratchStack) {
  // Another thread gets a different object, and the same thread gets the same object again on a
  // second call.
  auto& mine = PlatformLib::EventSourceBase::GetStackData();
  const void* other = nullptr;
  std::thread([&] { other = &PlatformLib::EventSourceBase::GetStackData(); }).join();
  EXPECT_NE(other, &mine);
  EXPECT_EQ(&PlatformLib::EventSourceBase::GetStackData(), &mine);
}

TEST_F(EventTest, EventSourcesOfEverySignatureShareOnePoolAndReuseItsBlocks) {
  { IntEvent warm; }
  ObjectPool* pool = PlatformLib::EventSourceBase::GetObjectPool();
  ASSERT_NE(pool, nullptr);
  const int freeBefore = pool->GetFreeCount();
  ASSERT_GE(freeBefore, 1);
  const void* first = nullptr;
  {
    Event<void()> a;
    first = a.GetEventSource().Get();
    // Creating the new source takes exactly one block from the pool.
    EXPECT_EQ(pool->GetFreeCount(), freeBefore - 1);
  }
  EXPECT_EQ(pool->GetFreeCount(), freeBefore);
  IntEvent b;  // another signature takes the block the last source gave back
  // The block freed last is the next one handed out, whatever the source's signature.
  EXPECT_EQ(static_cast<const void*>(b.GetEventSource().Get()), first);
}

}  // namespace
