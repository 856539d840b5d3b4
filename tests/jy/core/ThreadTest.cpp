#include "jy/core/Thread.h"

#include <sched.h>
#include <atomic>

#include "jy/core/Mutex.h"
#include "jy/core/SimpleSyncEvent.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Spins (yielding) until the condition holds: the threads under test make
// progress on their own, nothing waits for a time-out.
template <class Condition>
void spinUntil(Condition condition) {
  while (!condition()) sched_yield();
}

TEST(Thread, RunsTheFunctionAndJoins) {
  Jy::Thread thread;
  EXPECT_FALSE(thread.isRunning());
  std::atomic<int> value{0};
  ASSERT_EQ(thread.create([](void* p) { static_cast<std::atomic<int>*>(p)->store(42); }, &value), 0);
  thread.join();
  EXPECT_EQ(value.load(), 42);
  EXPECT_FALSE(thread.isRunning());
  EXPECT_FALSE(thread.running);
  thread.join();  // nothing to join any more
  // It may be started again.
  ASSERT_EQ(thread.create([](void* p) { static_cast<std::atomic<int>*>(p)->store(7); }, &value), 0);
  thread.join();
  EXPECT_EQ(value.load(), 7);
}

TEST(Thread, AnEndedButUnjoinedThreadIsNotRunning) {
  Jy::Thread thread;
  Jy::SimpleSyncEvent release;
  ASSERT_EQ(thread.create([](void* p) { static_cast<Jy::SimpleSyncEvent*>(p)->wait(); }, &release), 0);
  EXPECT_TRUE(thread.isRunning());
  release.signal();
  // The function returns on its own; no join yet. A probe by signal 0 still
  // finds such a thread, the thread's own flag does not.
  spinUntil([&] { return !thread.isRunning(); });
  EXPECT_TRUE(thread.running);
  thread.join();
  EXPECT_FALSE(thread.running);
}

TEST(Thread, StartingTwiceWithoutJoinStops) {
  Jy::Thread thread;
  Jy::SimpleSyncEvent release;
  ASSERT_EQ(thread.create([](void* p) { static_cast<Jy::SimpleSyncEvent*>(p)->wait(); }, &release), 0);
  EXPECT_FATAL(thread.create([](void*) {}, nullptr));
  release.signal();
  thread.join();
}

// Keeps its state outside, so the base destructor's join is what is tested.
class Worker : public Jy::ThreadObject {
 public:
  Worker(Jy::SimpleSyncEvent* go, std::atomic<bool>* entered, std::atomic<bool>* finished)
      : go_(go), entered_(entered), finished_(finished) {}
  void run() override {
    // Nothing of this object is touched once `entered` is set: destruction may
    // begin from then on, and only the base destructor's join holds it up.
    Jy::SimpleSyncEvent* go = go_;
    std::atomic<bool>* finished = finished_;
    entered_->store(true);
    go->wait();
    finished->store(true);
  }

 private:
  Jy::SimpleSyncEvent* go_;
  std::atomic<bool>* entered_;
  std::atomic<bool>* finished_;
};

TEST(ThreadObject, StoresATerminatedNameAndJoinsOnDestruction) {
  Jy::SimpleSyncEvent go;
  std::atomic<bool> entered{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> deleting{false};
  auto* worker = new Worker(&go, &entered, &finished);
  EXPECT_EQ(worker->getName().length, 0);
  ASSERT_EQ(worker->create("loader"), 0);
  EXPECT_EQ(worker->getName(), "loader");
  EXPECT_EQ(worker->getName().length, 6);
  EXPECT_EQ(worker->getName().data[6], '\0');
  EXPECT_EQ(worker->getThread().name, worker->getName().data);
  EXPECT_TRUE(worker->getThread().isRunning());
  // run() is under way before destruction begins, as the class requires.
  spinUntil([&] { return entered.load(); });

  // Let run() go on only once the destruction has begun.
  struct Release {
    Jy::SimpleSyncEvent* go;
    std::atomic<bool>* deleting;
  } release{&go, &deleting};
  Jy::Thread releaser;
  releaser.create(
      [](void* p) {
        auto* r = static_cast<Release*>(p);
        spinUntil([&] { return r->deleting->load(); });
        r->go->signal();
      },
      &release);
  deleting = true;
  delete worker;  // blocks until run() has returned
  EXPECT_TRUE(finished.load());
  releaser.join();
}

class Checker : public Jy::ThreadObject {
 public:
  explicit Checker(std::atomic<bool>* out) : out_(out) {}
  ~Checker() override { getThread().join(); }  // run() must end before the base part
  void run() override { out_->store(true); }

 private:
  std::atomic<bool>* out_;
};

TEST(ThreadObject, RunHasReturnedWhenTheObjectIsGone) {
  std::atomic<bool> ran{false};
  {
    Checker checker(&ran);
    ASSERT_EQ(checker.create("checker"), 0);
  }
  EXPECT_TRUE(ran.load());
}

TEST(ThreadObject, NeverStartedObjectIsDestroyedQuietly) {
  Worker worker(nullptr, nullptr, nullptr);
  EXPECT_FALSE(worker.getThread().isRunning());
}

// ---------------------------------------------------------------- mutex and event

TEST(Mutex, IsRecursive) {
  Jy::Mutex mutex;
  mutex.lock();
  mutex.lock();
  mutex.unlock();
  // Still held once: another thread cannot take it.
  std::atomic<bool> taken{true};
  Jy::Thread other;
  struct Probe {
    Jy::Mutex* mutex;
    std::atomic<bool>* taken;
  } probe{&mutex, &taken};
  other.create(
      [](void* p) {
        auto* q = static_cast<Probe*>(p);
        const bool got = q->mutex->tryLock();
        if (got) q->mutex->unlock();
        q->taken->store(got);
      },
      &probe);
  other.join();
  EXPECT_FALSE(taken.load());
  mutex.unlock();
  other.create(
      [](void* p) {
        auto* q = static_cast<Probe*>(p);
        const bool got = q->mutex->tryLock();
        if (got) q->mutex->unlock();
        q->taken->store(got);
      },
      &probe);
  other.join();
  EXPECT_TRUE(taken.load());
}

TEST(SimpleSyncEvent, SignalsBeforeAWaitCountAsOne) {
  Jy::SimpleSyncEvent event;
  EXPECT_FALSE(event.isSignaled());
  event.signal();
  event.signal();
  event.wait();  // returns at once
  EXPECT_FALSE(event.isSignaled());
  EXPECT_EQ(event.sleepCount(), 0);
}

struct Waiter {
  Jy::SimpleSyncEvent event;
  std::atomic<int> returned{0};
};

TEST(SimpleSyncEvent, ASecondWaitBlocksUntilTheNextSignal) {
  Waiter w;
  w.event.signal();
  w.event.wait();
  Jy::Thread thread;
  thread.create(
      [](void* p) {
        auto* self = static_cast<Waiter*>(p);
        self->event.wait();
        self->returned.fetch_add(1);
      },
      &w);
  spinUntil([&] { return w.event.sleepCount() == 1; });  // asleep on the condition
  EXPECT_EQ(w.returned.load(), 0);
  w.event.signal();
  thread.join();
  EXPECT_EQ(w.returned.load(), 1);
  EXPECT_FALSE(w.event.isSignaled());
}

TEST(SimpleSyncEvent, ASpuriousWakeUpWaitsAgain) {
  Waiter w;
  Jy::Thread thread;
  thread.create(
      [](void* p) {
        auto* self = static_cast<Waiter*>(p);
        self->event.wait();
        self->returned.fetch_add(1);
      },
      &w);
  spinUntil([&] { return w.event.sleepCount() == 1; });
  // Wake the waiter without signaling: it must go back to sleep.
  pthread_mutex_lock(&w.event.mutex);
  pthread_cond_broadcast(&w.event.condition);
  pthread_mutex_unlock(&w.event.mutex);
  spinUntil([&] { return w.event.sleepCount() == 2 || w.returned.load() != 0; });
  EXPECT_EQ(w.returned.load(), 0);
  w.event.signal();
  thread.join();
  EXPECT_EQ(w.returned.load(), 1);
}

}  // namespace
