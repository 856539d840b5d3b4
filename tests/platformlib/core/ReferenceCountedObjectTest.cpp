/*
 * Exercises intrusive reference counting: PPtr and RCOReference raise the object's own count, and
 * the last release deletes a heap object or only calls OnFree for a static one. Tests cover
 * assigning the held pointer again, the order of counting and releasing in Set, derived-to-base
 * conversion, moves, a virtual diamond base with a single count, null dereference, and concurrent
 * releases. The file also checks lazy singletons, the recursive PLock with ScopeLock and NoLock,
 * and how ThreadEvent keeps a signal.
 */
#include "platformlib/core/ReferenceCountedObject.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/core/PLock.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Random64.h"
#include "platformlib/core/Singleton.h"
#include "tests/support/FatalCatcher.h"

namespace {

using PlatformLib::PPtr;
using PlatformLib::RCOReference;

// Counts destructor runs, and the fixture resets it before each test.
int gDestroyed = 0;

class Counted : public PlatformLib::ReferenceCountedObject {
 public:
  explicit Counted(int v = 0) : value(v) {}
  ~Counted() override { ++gDestroyed; }
  int value;
};

class Derived : public Counted {
 public:
  Derived() : Counted(7) {}
};

// Reached along two paths: one count, one mutex.
class Left : public virtual PlatformLib::ReferenceCountedObject {};
class Right : public virtual PlatformLib::ReferenceCountedObject {};
class Diamond : public Left, public Right {
 public:
  ~Diamond() override { ++gDestroyed; }
};

class Owned : public PlatformLib::StaticReferenceCountedObject {
 public:
  int freed = 0;

 protected:
  void OnFree() override { ++freed; }
};

class CountedTest : public testing::Test {
 protected:
  void SetUp() override { gDestroyed = 0; }
};

TEST_F(CountedTest, LastReferenceDeletesAHeapObject) {
  Counted* object = new Counted(3);
  // A new object starts at zero, and only the smart pointers raise the count.
  EXPECT_EQ(object->GetReferenceCount(), 0);
  {
    PPtr<Counted> a(object);
    PPtr<Counted> b = a;
    EXPECT_EQ(object->GetReferenceCount(), 2);
    RCOReference<Counted> c(b);
    EXPECT_EQ(object->GetReferenceCount(), 3);
    EXPECT_EQ(c->value, 3);
  }
  // The third release, at the end of the scope, deletes the object.
  EXPECT_EQ(gDestroyed, 1);
}

TEST_F(CountedTest, LastReferenceLeavesAStaticObjectAlive) {
  Owned owned;
  {
    PPtr<Owned> a(&owned);
    PPtr<Owned> b(a);
  }
  // The two releases ended at zero, which called OnFree once and did not delete the object on the
  // stack.
  EXPECT_EQ(owned.freed, 1);
  EXPECT_EQ(owned.GetReferenceCount(), 0);
  // Still usable: counted again and freed again.
  PPtr<Owned> again(&owned);
  EXPECT_EQ(owned.GetReferenceCount(), 1);
  again.Set(nullptr);
  EXPECT_EQ(owned.freed, 2);
}

TEST_F(CountedTest, SetWithTheHeldPointerChangesNoCount) {
  Counted* object = new Counted;
  PPtr<Counted> p(object);
  p.Set(object);
  p = object;
  PPtr<Counted>& alias = p;
  p = alias;
  // Set and assignment with the held pointer, and assignment from itself, all leave the count at
  // 1.
  EXPECT_EQ(object->GetReferenceCount(), 1);
  p.Set(nullptr);
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_TRUE(p.IsNull());
}

// The old pointee is released only after the new one is counted: setting a
// pointer that only the old pointee kept alive must not free it.
class Node : public PlatformLib::ReferenceCountedObject {
 public:
  ~Node() override { ++gDestroyed; }
  PPtr<Node> next;
};

TEST_F(CountedTest, SetToAPointerKeptAliveOnlyByTheOldPointee) {
  PPtr<Node> head(new Node);
  head->next = new Node;
  Node* second = head->next.Get();
  // second is counted before the old head is released. Destroying the old head drops its next,
  // which leaves head as second's only owner with a count of 1.
  head.Set(second);
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(head.Get(), second);
  EXPECT_EQ(second->GetReferenceCount(), 1);
}

TEST_F(CountedTest, NullPointerTouchesNothingAndDerivedConverts) {
  { PPtr<Counted> empty(nullptr); }
  PPtr<Derived> derived(new Derived);
  PPtr<Counted> base(derived);
  RCOReference<Counted> reference(derived);
  // derived, base and reference share one count of 3.
  EXPECT_EQ(derived->GetReferenceCount(), 3);
  EXPECT_EQ(base->value, 7);
  PPtr<Counted> moved(std::move(base));
  EXPECT_TRUE(base.IsNull());
  // A move transfers the reference: base becomes null and the count stays at 3.
  EXPECT_EQ(derived->GetReferenceCount(), 3);
}

TEST_F(CountedTest, DiamondHasOneCount) {
  Diamond* d = new Diamond;
  PPtr<Left> left(d);
  PPtr<Right> right(d);
  // Left and Right share the virtual base, so two pointers through different bases give a count of
  // 2 on one counter.
  EXPECT_EQ(d->GetReferenceCount(), 2);
  left.Set(nullptr);
  EXPECT_EQ(gDestroyed, 0);
  right.Set(nullptr);
  EXPECT_EQ(gDestroyed, 1);
}

TEST_F(CountedTest, DereferencingANullPointerIsTheFatalStop) {
  PPtr<Counted> empty;
  EXPECT_FATAL((void)empty->value);
  EXPECT_FATAL((void)*empty);
}

TEST_F(CountedTest, ThreadsDroppingReferencesFreeExactlyOnce) {
  for (int round = 0; round < 50; ++round) {
    Counted* object = new Counted;
    // Eight copies give a count of 8. Each thread makes and drops 100 more before releasing its
    // own, so the count races down to zero exactly once per round.
    std::vector<PPtr<Counted>> held(8, PPtr<Counted>(object));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (auto& p : held) {
      threads.emplace_back([&go, &p] {
        // Each thread spins until all threads exist so that their releases overlap.
        while (!go.load()) {
        }
        for (int i = 0; i < 100; ++i) {
          PPtr<Counted> extra(p);
        }
        p.Set(nullptr);
      });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(gDestroyed, round + 1);
  }
}

// Singletons -----------------------------------------------------------------

class Registry : public PlatformLib::Singleton<Registry> {
 public:
  Registry() { ++constructed; }
  static inline int constructed = 0;
};

TEST(Singleton, CreatedOnceOnFirstGet) {
  EXPECT_EQ(Registry::constructed, 0);
  // The first Get constructs the instance, and later calls return the same one without
  // constructing again.
  Registry* first = Registry::Get();
  EXPECT_EQ(Registry::Get(), first);
  EXPECT_EQ(Registry::constructed, 1);
  EXPECT_EQ(PlatformLib::DefaultRandom::Get(), PlatformLib::DefaultRandom::Get());
}

// Locks ----------------------------------------------------------------------

TEST(PLock, TryLockFailsWhileAnotherThreadHoldsIt) {
  PlatformLib::PLock lock;
  ASSERT_TRUE(lock.Lock(true));
  // The owning thread may lock again, and each lock needs its own Unlock.
  EXPECT_TRUE(lock.Lock(false));  // recursive for the holder
  bool otherGot = true;
  std::thread([&] { otherGot = lock.Lock(false); }).join();
  EXPECT_FALSE(otherGot);
  lock.Unlock();
  std::thread([&] { otherGot = lock.Lock(false); }).join();
  EXPECT_FALSE(otherGot);  // still held once
  lock.Unlock();
  std::thread([&] {
    otherGot = lock.Lock(false);
    if (otherGot) lock.Unlock();
  }).join();
  EXPECT_TRUE(otherGot);
}

TEST(PLock, ScopeLockHoldsForItsScopeAndNoLockHoldsNothing) {
  PlatformLib::PLock lock;
  bool otherGot = true;
  {
    PlatformLib::ScopeLock guard(lock);
    std::thread([&] { otherGot = lock.Lock(false); }).join();
    EXPECT_FALSE(otherGot);
  }
  std::thread([&] {
    otherGot = lock.Lock(false);
    if (otherGot) lock.Unlock();
  }).join();
  EXPECT_TRUE(otherGot);

  PlatformLib::NoLock policy;
  EXPECT_EQ(policy.GetLock(), nullptr);
  // A ScopeLock on a null lock does nothing.
  PlatformLib::ScopeLock nothing(policy.GetLock());
}

TEST(ThreadEvent, SignalBeforeWaitIsKeptAndConsumedOnce) {
  PlatformLib::ThreadEvent event;
  event.Signal();
  // Two signals before any Wait are kept as one, so a single Wait consumes them.
  event.Signal();
  EXPECT_TRUE(event.IsSignaled());
  event.Wait();  // returns at once
  EXPECT_FALSE(event.IsSignaled());

  // A second Wait blocks until the next signal.
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    event.Wait();
    woke = true;
  });
  // The test yields up to 1000 times, and the waiter must not wake without a signal.
  for (int i = 0; i < 1000 && !woke.load(); ++i) std::this_thread::yield();
  EXPECT_FALSE(woke.load());
  event.Signal();
  waiter.join();
  EXPECT_TRUE(woke.load());
}

}  // namespace
