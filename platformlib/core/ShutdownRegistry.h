#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "platformlib/core/ExitSafeStatic.h"

namespace PlatformLib {

// The list code shared by the program's registries of objects with a duty at
// shutdown. Objects enter when they are built and leave when they are
// destroyed; the list holds no references and keeps registration order. The
// registry is made on first use and released with the program's statics;
// objects destroyed after that find none (Get answers null).
//
// Objects register from any thread (a table's engine is built on the loader
// thread while the main thread makes pools), so the list has a lock.
//
// A registry derives from ShutdownRegistry<Handler, Object, &Object::Duty>;
// ShutdownAll calls the duty on every listed object.
template <class Handler, class Object, void (Object::*Duty)()>
class ShutdownRegistry {
 public:
  // The registry, made on first use; null once the program's exit released it.
  static Handler* Get() { return ExitSafeStatic<Handler>::Get(); }

  // Removes every entry of the object, keeping the order of the rest.
  static void UnRegister(const Object* object) {
    Handler* handler = Get();
    if (handler == nullptr) return;
    Jy::MutexLock hold(handler->mLock);
    Jy::DynamicArray<Entry>& entries = handler->mEntries;
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < entries.count; ++i) {
      if (entries.items[i].object != object) entries.items[kept++] = entries.items[i];
    }
    entries.count = kept;
  }

  void Register(Object* object) {
    Jy::MutexLock hold(mLock);
    mEntries.add(Entry{object, mNextSerial++});
  }

  std::int32_t GetCount() const {
    Jy::MutexLock hold(mLock);
    return mEntries.count;
  }
  // The entry at an index in registration order; null outside the list.
  Object* GetObject(std::int32_t index) const {
    Jy::MutexLock hold(mLock);
    return index >= 0 && index < mEntries.count ? mEntries.items[index].object : nullptr;
  }
  bool Contains(const Object* object) const {
    Jy::MutexLock hold(mLock);
    for (std::int32_t i = 0; i < mEntries.count; ++i) {
      if (mEntries.items[i].object == object) return true;
    }
    return false;
  }

  // The final pass: the duty of every object listed when it starts, newest
  // first, each once. An object may register or leave (or destroy others) in
  // its call; the lock is recursive, so that is allowed.
  void ShutdownAll() {
    Jy::MutexLock hold(mLock);
    // Entries stay in registration order, so those not yet called are the
    // ones registered before the last called; removals only move them down.
    std::uint64_t before = mNextSerial;
    std::int32_t i = mEntries.count - 1;
    for (;;) {
      if (i >= mEntries.count) i = mEntries.count - 1;
      while (i >= 0 && mEntries.items[i].serial >= before) --i;
      if (i < 0) return;
      before = mEntries.items[i].serial;
      (mEntries.items[i].object->*Duty)();
    }
  }

 protected:
  ShutdownRegistry() = default;
  ~ShutdownRegistry() = default;
  ShutdownRegistry(const ShutdownRegistry&) = delete;
  ShutdownRegistry& operator=(const ShutdownRegistry&) = delete;

 private:
  struct Entry {
    Object* object;
    std::uint64_t serial;  // registration order
  };

  mutable Jy::Mutex mLock;
  Jy::DynamicArray<Entry> mEntries;
  std::uint64_t mNextSerial = 0;
};

}  // namespace PlatformLib
