/*
 * Objects join the shutdown handler's registry when built, if a handler exists, and leave it when
 * destroyed.
 */
#include "platformlib/process/Shutdownable.h"

namespace PlatformLib {

Shutdownable::Shutdownable() {
  if (ShutdownHandler* handler = ShutdownHandler::Get()) handler->Register(this);
}

Shutdownable::Shutdownable(const Shutdownable&) : Shutdownable() {}

Shutdownable::~Shutdownable() { ShutdownHandler::UnRegister(this); }

}  // namespace PlatformLib
