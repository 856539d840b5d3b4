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
    Jy::DynamicArray<Object*>& objects = handler->mObjects;
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < objects.count; ++i) {
      if (objects.items[i] != object) objects.items[kept++] = objects.items[i];
    }
    objects.count = kept;
  }

  void Register(Object* object) {
    Jy::MutexLock hold(mLock);
    mObjects.add(object);
  }

  std::int32_t GetCount() const {
    Jy::MutexLock hold(mLock);
    return mObjects.count;
  }
  // The entry at an index in registration order; null outside the list.
  Object* GetObject(std::int32_t index) const {
    Jy::MutexLock hold(mLock);
    return index >= 0 && index < mObjects.count ? mObjects.items[index] : nullptr;
  }
  bool Contains(const Object* object) const {
    Jy::MutexLock hold(mLock);
    for (std::int32_t i = 0; i < mObjects.count; ++i) {
      if (mObjects.items[i] == object) return true;
    }
    return false;
  }

  // The final pass: the duty of every listed object, newest first. An object
  // may leave the list (or be destroyed) in its call; the lock is recursive,
  // so leaving from within the call is allowed.
  void ShutdownAll() {
    Jy::MutexLock hold(mLock);
    for (std::int32_t i = mObjects.count - 1; i >= 0; --i) {
      // Each call may remove entries (its own and others'), so the index is
      // checked against the count afresh.
      if (i >= mObjects.count) continue;
      (mObjects.items[i]->*Duty)();
    }
  }

 protected:
  ShutdownRegistry() = default;
  ~ShutdownRegistry() = default;
  ShutdownRegistry(const ShutdownRegistry&) = delete;
  ShutdownRegistry& operator=(const ShutdownRegistry&) = delete;

 private:
  mutable Jy::Mutex mLock;
  Jy::DynamicArray<Object*> mObjects;
};

}  // namespace PlatformLib
