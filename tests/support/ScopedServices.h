#pragma once

// The process-wide services (Service singletons the process manager runs) a
// test brings up stay for the rest of the test program, following the fake
// player and hooks of the test that made them. A ScopedServices of their
// classes takes down, when it goes, every one of them made while it lived.

#include <tuple>

#include "platformlib/core/PPtr.h"

namespace JyTest {

// Stops the service and leaves the process manager: the instance goes once
// nothing else holds it, and the next Get makes another.
template <class T>
void DisposeService(T* service) {
  if (service == nullptr) return;
  const PlatformLib::PPtr<T> held(service);
  service->Shutdown_AtExit();
  service->Unregister();
}

template <class... T>
class ScopedServices {
 public:
  ScopedServices() : mBefore(T::Find()...) {}
  ~ScopedServices() { Restore(); }
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

  // Takes them down now (a fixture whose services must go before its
  // graphics do); the destructor then finds nothing more to do.
  void Restore() { (RestoreOne<T>(), ...); }

 private:
  template <class S>
  void RestoreOne() {
    S* now = S::Find();
    if (now != std::get<S*>(mBefore)) DisposeService(now);
    std::get<S*>(mBefore) = S::Find();
  }

  std::tuple<T*...> mBefore;
};

}  // namespace JyTest
