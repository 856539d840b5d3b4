#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"

// Objects with a duty at program exit (services, the section registry, the
// staging-buffer pool) enter one registry when they are built and leave it
// when they are destroyed. The registry holds no references and is not walked
// during a run; ShutdownAll is the optional final pass.

namespace PlatformLib {

class Shutdownable {
 public:
  // Enters the registry.
  Shutdownable();
  Shutdownable(const Shutdownable&);
  Shutdownable& operator=(const Shutdownable&) { return *this; }
  // Leaves the registry (every entry of this object).
  virtual ~Shutdownable();

  virtual void Shutdown_AtExit() = 0;
};

class ShutdownHandler {
 public:
  // The registry, made on first use; null once the program's exit released it.
  static ShutdownHandler* Get();
  // Removes every entry of the object, closing the gaps.
  static void UnRegister(Shutdownable* object);

  void Register(Shutdownable* object) { mObjects.add(object); }
  std::int32_t GetCount() const { return mObjects.count; }
  Shutdownable* GetObject(std::int32_t index) const { return mObjects.items[index]; }
  bool Contains(const Shutdownable* object) const;

  // Calls Shutdown_AtExit of every registered object, newest first. An
  // object may leave the registry (or be destroyed) in its call.
  void ShutdownAll();

 private:
  Jy::DynamicArray<Shutdownable*> mObjects;
};

}  // namespace PlatformLib
