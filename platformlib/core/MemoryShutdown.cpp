/*
 * Holders register at construction, copies included, while the registry exists, and unregister on
 * destruction.
 */
#include "platformlib/core/MemoryShutdown.h"

Shutdownable::Shutdownable() {
  if (ShutdownHandler* handler = ShutdownHandler::Get()) handler->Register(this);
}

Shutdownable::Shutdownable(const Shutdownable&) : Shutdownable() {}

Shutdownable::~Shutdownable() { ShutdownHandler::UnRegister(this); }
