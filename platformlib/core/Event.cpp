#include "platformlib/core/Event.h"

#include <pthread.h>

#include "platformlib/core/PLock.h"

namespace PlatformLib {

namespace {

// One thread's scratch stack of handler snapshots.
struct ThreadStack {
  pthread_t thread;
  Jy::DynamicArray<EventHandlerBase*> handlers;
};

// Every thread's stack, found under one lock. Records are never removed or
// freed: static handlers still unregister while the program exits, after any
// ordinary static would have been destroyed, and each thread keeps a pointer
// to its record.
struct ThreadStackRegistry {
  PLock lock;
  Jy::DynamicArray<ThreadStack*> stacks;
};

ThreadStackRegistry& registry() {
  static ThreadStackRegistry* const instance = new ThreadStackRegistry;
  return *instance;
}

thread_local ThreadStack* tThreadStack = nullptr;

}  // namespace

// Handlers -------------------------------------------------------------------

EventHandlerBase::~EventHandlerBase() { Unregister(); }

void EventHandlerBase::Unregister() {
  if (mSource.IsNull()) return;
  mSource->UnregisterEventHandler(this);
  mSource.Set(nullptr);
}

void EventHandlerBase::Attach(const PPtr<EventSourceBase>& source) {
  if (mSource.Get() != source.Get()) {
    Unregister();
    mSource = source;
  }
  if (!mSource.IsNull()) mSource->RegisterEventHandler(this);
}

// Sources --------------------------------------------------------------------

void EventSourceBase::RegisterEventHandler(EventHandlerBase* handler) {
  UnregisterEventHandler(handler);
  mHandlers.add(handler);
}

void EventSourceBase::UnregisterEventHandler(EventHandlerBase* handler) {
  for (std::int32_t i = 0; i < mHandlers.count; ++i) {
    if (mHandlers.items[i] == handler) {
      mHandlers.removeAt(i);
      break;
    }
  }
  Jy::DynamicArray<EventHandlerBase*>& stack = GetStackData();
  for (std::int32_t i = 0; i < stack.count; ++i) {
    if (stack.items[i] == handler) stack.items[i] = nullptr;
  }
}

void EventSourceBase::UnregisterAndDeleteEventHandlerByObject(void* object) {
  // Deleting the last handler may release the last reference to this source.
  PPtr<EventSourceBase> keepAlive(this);
  for (std::int32_t i = mHandlers.count - 1; i >= 0; --i) {
    if (i >= mHandlers.count) continue;
    EventHandlerBase* handler = mHandlers.items[i];
    if (handler == nullptr || handler->GetDelegateObject() != object) continue;
    if (handler->IsOwnedBySource()) {
      delete handler;
    } else {
      handler->Unregister();
    }
  }
}

void EventSourceBase::DeleteOwnedEventHandlers() {
  PPtr<EventSourceBase> keepAlive(this);
  for (std::int32_t i = mHandlers.count - 1; i >= 0; --i) {
    if (i >= mHandlers.count) continue;
    EventHandlerBase* handler = mHandlers.items[i];
    if (handler != nullptr && handler->IsOwnedBySource()) delete handler;
  }
}

Jy::DynamicArray<EventHandlerBase*>& EventSourceBase::GetStackData() {
  if (tThreadStack != nullptr) return tThreadStack->handlers;
  ThreadStackRegistry& stacks = registry();
  ScopeLock guard(stacks.lock);
  const pthread_t self = pthread_self();
  for (ThreadStack* record : stacks.stacks) {
    if (pthread_equal(record->thread, self)) {
      tThreadStack = record;
      return record->handlers;
    }
  }
  ThreadStack* record = new ThreadStack{self, {}};
  stacks.stacks.add(record);
  tThreadStack = record;
  return record->handlers;
}

}  // namespace PlatformLib
