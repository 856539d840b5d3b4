#pragma once

#include "platformlib/core/ShutdownRegistry.h"

// The holders of memory (block allocators, object pools, the script string
// pool) enter one registry when they are built and leave it when they are
// destroyed, so that a final pass can release what every holder keeps.
// These are the table-scripting framework's names; the platform library's
// services have a registry of the same shape (PlatformLib::Shutdownable).

class Shutdownable {
 public:
  // Enters the registry.
  Shutdownable();
  // A copy is another holder: it enters the registry too.
  Shutdownable(const Shutdownable&);
  Shutdownable& operator=(const Shutdownable&) { return *this; }
  // Leaves the registry (every entry of this object).
  virtual ~Shutdownable();

  // Releases everything the holder keeps and leaves it usable.
  virtual void Shutdown() = 0;
};

// The registry of holders, in registration order. ShutdownAll (Shutdown of
// every holder, newest first) is the optional final pass at exit, when no
// other thread uses any holder: it invalidates whatever the holders handed out.
class ShutdownHandler
    : public PlatformLib::ShutdownRegistry<ShutdownHandler, Shutdownable, &Shutdownable::Shutdown> {};
