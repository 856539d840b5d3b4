/*
 * Adds a debug main-thread check in front of every way into a class's event, namely registering,
 * unregistering and triggering, and then hands each call on to PlatformLib's event unchanged.
 * AsEmitter narrows a run-time class descriptor to an event class's by dynamic_cast, giving null
 * for other kinds.
 */
#include "telemetry/EventEmitterRTIClass.h"

#include <pthread.h>

#include "jy/base/Fatal.h"
#include "jy/core/System.h"

tEventEmitterRTIClass* tEventEmitterRTIClass::AsEmitter(cClassRTIBase* cls) {
  return dynamic_cast<tEventEmitterRTIClass*>(cls);
}

// Compiled to nothing when NDEBUG is defined; a value-initialised pthread_t counts as no main
// thread named yet.
void tEventEmitterRTIClass::CheckThread() {
#ifndef NDEBUG
  // Before the engine starts no main thread is named yet.
  const pthread_t none{};
  if (pthread_equal(Jy::mainThread, none) || pthread_equal(Jy::mainThread, pthread_self())) return;
  JY_FATAL("Application events are raised and subscribed on the main thread only");
#endif
}

void tEventEmitterRTIClass::EventType::RegisterEventHandler(Handler* handler) {
  CheckThread();
  Base::RegisterEventHandler(handler);
}

void tEventEmitterRTIClass::EventType::UnregisterEventHandler(Handler* handler) {
  CheckThread();
  Base::UnregisterEventHandler(handler);
}

tEventEmitterRTIClass::EventType::Handler* tEventEmitterRTIClass::EventType::RegisterEventHandler(
    const DelegateType& delegate) {
  CheckThread();
  return Base::RegisterEventHandler(delegate);
}

// Forwards to the by-object removal, which runs the check itself.
void tEventEmitterRTIClass::EventType::UnregisterEventHandler(void* owner) {
  UnregisterAndDeleteEventHandlerByObject(owner);
}

void tEventEmitterRTIClass::EventType::UnregisterAndDeleteEventHandlerByObject(void* owner) {
  CheckThread();
  Base::UnregisterAndDeleteEventHandlerByObject(owner);
}

void tEventEmitterRTIClass::EventType::Trigger(cObjectPtr handle) const {
  CheckThread();
  Base::Trigger(handle);
}
