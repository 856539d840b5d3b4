#pragma once

#include <cstdint>

#include "jy/core/Mutex.h"

// Intrusive reference counts for the platform library's shared objects.
// Objects cross threads (a job is made on the main thread, run on a queue
// thread and handed back), so each object guards its own count with its own
// recursive mutex.

namespace PlatformLib {

// A counted object that is owned by something else (a static, a member):
// dropping its last reference only calls OnFree, which does nothing here.
class StaticReferenceCountedObject {
 public:
  StaticReferenceCountedObject() = default;
  // A copy is a new object: nothing refers to it yet, and it has its own lock.
  StaticReferenceCountedObject(const StaticReferenceCountedObject&) {}
  // Assigning contents does not change who holds the object.
  StaticReferenceCountedObject& operator=(const StaticReferenceCountedObject&) { return *this; }
  virtual ~StaticReferenceCountedObject() = default;

  void AddRef();
  // Drops one reference and returns the new count. The decrement and the test
  // for the last reference happen under the lock; OnFree runs after it is
  // released, so of two threads dropping the last two references exactly one
  // frees the object.
  std::int32_t RemoveRef();

  std::int32_t GetReferenceCount();

 protected:
  // Called once the count went from 1 to 0.
  virtual void OnFree() {}

 private:
  Jy::Mutex mCountMutex;
  std::int32_t mReferenceCount = 0;
};

// A heap object that deletes itself with its last reference.
class ReferenceCountedObject : public StaticReferenceCountedObject {
 public:
  ReferenceCountedObject() = default;
  ReferenceCountedObject(const ReferenceCountedObject&) = default;
  ReferenceCountedObject& operator=(const ReferenceCountedObject&) = default;

 protected:
  void OnFree() override;
};

// Called before a counted pointer is dereferenced, with the pointee's type
// name. A null pointer here is a programming error; it ends in the fatal stop
// instead of a crash at some later address.
void NullPtrAssert(const void* pointer, const char* typeName);

}  // namespace PlatformLib
