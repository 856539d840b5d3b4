#pragma once

#include <pthread.h>
#include <atomic>
#include <memory>

#include "jy/core/String.h"

namespace Jy {

// A joinable thread running a plain function. The destructor neither joins nor
// detaches: the owner joins first.
class Thread {
 public:
  using Function = void (*)(void*);

  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread; 0 or the POSIX error of the start. Starting a thread
  // that was started and not joined stops the program.
  int create(Function function, void* argument);
  // Waits until the thread has ended; a failed platform join stops the program.
  // Does nothing when no start succeeded since the last join.
  void join();
  // Started, not yet joined, and its function has not returned.
  bool isRunning() const;

  // Every thread starts here.
  static void* run(void* record);

  const char* name = nullptr;  // owned by someone else; null for a plain thread
  pthread_t handle{};
  pthread_attr_t attributes;
  bool running = false;

 private:
  // Set by the thread itself as its function returns. Shared with the thread,
  // so the flag outlives an owner that is destroyed before joining.
  std::shared_ptr<std::atomic<bool>> finished_;
};

// Base of objects that own a named thread running their run(). The derived
// class makes run() return before the base destructor runs.
class ThreadObject {
 public:
  ThreadObject();
  // Joins a thread that was started and not yet joined.
  virtual ~ThreadObject();
  ThreadObject(const ThreadObject&) = delete;
  ThreadObject& operator=(const ThreadObject&) = delete;

  virtual void run() = 0;

  // Stores the name (with a NUL after it that the length does not count) and
  // starts the thread; the result is that of Thread::create.
  int create(ConstString threadName);
  static void srun(void* object);

  const String& getName() const { return name_; }
  Thread& getThread() { return thread_; }
  const Thread& getThread() const { return thread_; }

 private:
  String name_;
  Thread thread_;
};

}  // namespace Jy
