#include "platformlib/process/Shutdownable.h"

namespace PlatformLib {

namespace {

// Set (never cleared) when the program's exit releases the registry: objects
// destroyed after that point find no registry instead of a freed one.
constinit bool gRegistryReleased = false;

struct RegistryHolder {
  ShutdownHandler* handler = new ShutdownHandler;
  RegistryHolder() = default;
  RegistryHolder(const RegistryHolder&) = delete;
  RegistryHolder& operator=(const RegistryHolder&) = delete;
  ~RegistryHolder() {
    delete handler;
    handler = nullptr;
    gRegistryReleased = true;
  }
};

}  // namespace

Shutdownable::Shutdownable() {
  if (ShutdownHandler* handler = ShutdownHandler::Get()) handler->Register(this);
}

Shutdownable::Shutdownable(const Shutdownable&) : Shutdownable() {}

Shutdownable::~Shutdownable() { ShutdownHandler::UnRegister(this); }

ShutdownHandler* ShutdownHandler::Get() {
  if (gRegistryReleased) return nullptr;
  // Built on the first call, so it is released after every object that
  // registered before that call was built.
  static RegistryHolder holder;
  return holder.handler;
}

void ShutdownHandler::UnRegister(Shutdownable* object) {
  ShutdownHandler* handler = Get();
  if (handler == nullptr) return;
  Jy::DynamicArray<Shutdownable*>& objects = handler->mObjects;
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < objects.count; ++i) {
    if (objects.items[i] != object) objects.items[kept++] = objects.items[i];
  }
  objects.count = kept;
}

bool ShutdownHandler::Contains(const Shutdownable* object) const {
  for (std::int32_t i = 0; i < mObjects.count; ++i) {
    if (mObjects.items[i] == object) return true;
  }
  return false;
}

void ShutdownHandler::ShutdownAll() {
  // Each call may remove entries (its own and others'), so the index is
  // checked against the count afresh.
  for (std::int32_t i = mObjects.count - 1; i >= 0; --i) {
    if (i >= mObjects.count) continue;
    mObjects.items[i]->Shutdown_AtExit();
  }
}

}  // namespace PlatformLib
