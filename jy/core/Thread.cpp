/*
 * Runs a plain function on a joinable POSIX thread and tracks whether it has returned. create
 * passes the function, its argument and a shared finished flag in a heap record that the new
 * thread takes apart and deletes. The thread sets the flag after its function returns, and join
 * clears running so the object can be started again. ThreadObject keeps a NUL-terminated copy of
 * its name for the thread and runs its virtual run through srun.
 */
#include "jy/core/Thread.h"

#include "jy/base/Fatal.h"

namespace Jy {

namespace {

struct StartRecord {
  Thread::Function function;
  void* argument;
  std::shared_ptr<std::atomic<bool>> finished;
};

}  // namespace

Thread::Thread() {
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
}

Thread::~Thread() { pthread_attr_destroy(&attributes); }

int Thread::create(Function function, void* argument) {
  if (running) JY_FATAL("thread started again before it was joined");
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto* record = new StartRecord{function, argument, finished};
  const int result = pthread_create(&handle, &attributes, &Thread::run, record);
  if (result != 0) {
    // The thread never ran, so the record is freed here; running stays false, so join does
    // nothing.
    delete record;
    return result;
  }
  finished_ = std::move(finished);
  running = true;
  return 0;
}

void* Thread::run(void* record) {
  auto* start = static_cast<StartRecord*>(record);
  const Function function = start->function;
  void* const argument = start->argument;
  // Everything is copied out and the record deleted before the function runs, so the record is
  // freed even if the function never returns.
  const std::shared_ptr<std::atomic<bool>> finished = std::move(start->finished);
  delete start;
  function(argument);
  // The release store pairs with the acquire load in isRunning.
  finished->store(true, std::memory_order_release);
  return nullptr;
}

void Thread::join() {
  // A thread whose start failed has no handle to join.
  if (!running) return;
  if (pthread_join(handle, nullptr) != 0) JY_FATAL("thread join failed");
  running = false;
  finished_.reset();
}

bool Thread::isRunning() const {
  // Probing with pthread_kill(handle, 0) answers "alive" for a thread that has
  // ended but is not joined yet; the thread's own flag does not.
  return running && finished_ != nullptr && !finished_->load(std::memory_order_acquire);
}

// Starts as an empty but non-null, terminated name, so getName has text before create.
ThreadObject::ThreadObject() { name_.setTerminated(PureString("", 0)); }

ThreadObject::~ThreadObject() { thread_.join(); }

int ThreadObject::create(ConstString threadName) {
  if (thread_.running) JY_FATAL("thread started again before it was joined");
  // The name is stored before the start, so thread_.name points at live text for the whole life of
  // the thread.
  name_.setTerminated(threadName);
  thread_.name = name_.data;
  return thread_.create(&ThreadObject::srun, this);
}

void ThreadObject::srun(void* object) { static_cast<ThreadObject*>(object)->run(); }

}  // namespace Jy
