#pragma once

#include "platformlib/core/ShutdownRegistry.h"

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

// Register, UnRegister, Contains and ShutdownAll (Shutdown_AtExit of every
// registered object, newest first) come from the shared registry code.
class ShutdownHandler
    : public ShutdownRegistry<ShutdownHandler, Shutdownable, &Shutdownable::Shutdown_AtExit> {};

}  // namespace PlatformLib
