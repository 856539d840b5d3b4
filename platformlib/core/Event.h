#pragma once

#include <cstddef>
#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"
#include "platformlib/core/ObjectPool.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/core/Stack.h"

// Typed, synchronous notifications. An owner holds an Event of a call
// signature and triggers it; listeners hold EventHandlers bound to one of
// their member functions. A trigger calls the handlers at once, on its own
// thread, in registration order, from a snapshot of the handler list taken on
// the thread's scratch stack, so handlers may register and unregister handlers
// (themselves included) and trigger events while it runs:
// - a handler registered during a trigger is first called by the next one;
// - a handler unregistered (or deleted) during a trigger is not called after
//   that by this trigger nor by any outer trigger on the same thread;
// - a nested trigger runs above the outer snapshot and pops back before the
//   outer loop goes on.
// Registering, unregistering and triggering one event happen on one thread.
//
//   PlatformLib::Event<void(int)> scoreChanged;
//   PlatformLib::EventHandler<void(int)> onScore(
//       scoreChanged, Jy::Delegate<void(int)>::create<Hud, &Hud::OnScore>(hud));
//   scoreChanged.Trigger(1000);

namespace PlatformLib {

class EventSourceBase;

// The callback of a handler: an object pointer and a trampoline to one of its
// member functions, for any number of arguments (the engine's Jy::Delegate
// converts to it).
template <class Signature>
class EventDelegate;

template <class... A>
class EventDelegate<void(A...)> : public Jy::detail::DelegateFields<EventDelegate<void(A...)>, void, A...> {
 public:
  using Fields = Jy::detail::DelegateFields<EventDelegate<void(A...)>, void, A...>;

  EventDelegate() = default;
  EventDelegate(const Fields& fields) : Fields(fields) {}  // NOLINT(google-explicit-constructor)
  // From a Jy::Delegate of the same signature.
  template <class D>
  requires requires(const D& d) {
    { d.object } -> std::convertible_to<void*>;
    { d.callback } -> std::convertible_to<typename Fields::Callback>;
  }
  EventDelegate(const D& other) {  // NOLINT(google-explicit-constructor)
    this->object = other.object;
    this->callback = other.callback;
  }
};

// What the event source keeps of a handler.
class EventHandlerBase {
 public:
  EventHandlerBase() = default;
  EventHandlerBase(const EventHandlerBase&) = delete;
  EventHandlerBase& operator=(const EventHandlerBase&) = delete;
  virtual ~EventHandlerBase();

  // Leaves the source it is registered with, if any.
  void Unregister();
  bool IsRegistered() const { return !mSource.IsNull(); }
  virtual void* GetDelegateObject() const = 0;
  // Made by the event for a bare delegate and owned by the handler list.
  bool IsOwnedBySource() const { return mOwnedBySource; }

 protected:
  // Registers with a source, leaving the old one first.
  void Attach(const PPtr<EventSourceBase>& source);

  PPtr<EventSourceBase> mSource;
  bool mOwnedBySource = false;
};

// The handler list of an event, shared by the event and its handlers. Sources
// of every signature have one size and come from one block pool, which has no
// lock: sources are made and destroyed on the main thread.
class EventSourceBase : public virtual ReferenceCountedObject, public PooledObject<EventSourceBase> {
 public:
  EventSourceBase() = default;
  EventSourceBase(const EventSourceBase&) = delete;
  EventSourceBase& operator=(const EventSourceBase&) = delete;
  ~EventSourceBase() override = default;

  // Appends the handler, after removing it if it was listed already.
  virtual void RegisterEventHandler(EventHandlerBase* handler);
  // Removes the handler and blanks it in the calling thread's running snapshots.
  virtual void UnregisterEventHandler(EventHandlerBase* handler);
  // Deletes every handler bound to the object that the list owns (those the
  // event made for a bare delegate), last first; a handler owned elsewhere is
  // only unregistered.
  virtual void UnregisterAndDeleteEventHandlerByObject(void* object);
  // Deletes every handler the list owns, last first (its event is going:
  // nothing else could delete them, and each holds this source).
  void DeleteOwnedEventHandlers();

  std::int32_t GetHandlerCount() const { return mHandlers.count; }
  EventHandlerBase* GetHandler(std::int32_t index) const { return mHandlers.items[index]; }

  // The calling thread's scratch stack of handler snapshots.
  static Jy::DynamicArray<EventHandlerBase*>& GetStackData();

 protected:
  Jy::DynamicArray<EventHandlerBase*> mHandlers;
};

template <class Signature>
class EventHandler;
template <class Signature>
class EventSource;
template <class Signature>
class Event;

template <class... A>
class EventSource<void(A...)> final : public EventSourceBase {
 public:
  using Handler = EventHandler<void(A...)>;

  // Calls every handler of a snapshot of the list. After the snapshot the
  // source itself is not touched, so a handler may release the last
  // reference to it.
  void Trigger(A... arguments) {
    Jy::DynamicArray<EventHandlerBase*>& stack = GetStackData();
    Stack<EventHandlerBase*> frame(stack);
    const std::int32_t base = frame.GetBaseCount();
    if (mHandlers.count == 0) return;
    if (stack.capacity < base + mHandlers.count) stack.reserve(base + mHandlers.count);
    for (std::int32_t i = 0; i < mHandlers.count; ++i) frame.Push(mHandlers.items[i]);
    // The stack's storage is read afresh on every step: a nested trigger may
    // have grown it.
    for (std::int32_t i = 0; i < stack.count - base; ++i) {
      Handler* handler = static_cast<Handler*>(stack.items[base + i]);
      if (handler != nullptr && handler->mDelegate.object != nullptr) handler->mDelegate(arguments...);
    }
  }
};

// The interface of an event: the source its handlers register with.
class EventBase {
 public:
  EventBase() = default;
  EventBase(const EventBase&) = delete;
  EventBase& operator=(const EventBase&) = delete;
  virtual ~EventBase() = default;
  virtual PPtr<EventSourceBase> GetEventSource() = 0;
};

template <class... A>
class EventHandler<void(A...)> : public EventHandlerBase {
 public:
  using DelegateType = EventDelegate<void(A...)>;

  EventHandler() = default;
  EventHandler(Event<void(A...)>& event, const DelegateType& callback) { Register(event, callback); }
  ~EventHandler() override { Unregister(); }

  // Registers with the event (leaving any earlier one) and calls callback on
  // each trigger.
  void Register(Event<void(A...)>& event, const DelegateType& callback) {
    Unregister();
    mDelegate = callback;
    Attach(event.GetEventSource());
  }

  const DelegateType& GetDelegate() const { return mDelegate; }
  void* GetDelegateObject() const override { return mDelegate.object; }

 private:
  friend class EventSource<void(A...)>;
  friend class Event<void(A...)>;

  DelegateType mDelegate;
};

template <class... A>
class Event<void(A...)> : public EventBase {
 public:
  using Source = EventSource<void(A...)>;
  using Handler = EventHandler<void(A...)>;
  using DelegateType = EventDelegate<void(A...)>;
  // Told the delegate of each handler registered through the event.
  using RegistrationHook = Jy::Delegate<void(const DelegateType&)>;
  // Told the delegate object of each handler unregistered through the event.
  using UnregistrationHook = Jy::Delegate<void(void*)>;

  Event() : mSource(new Source()) {
    static_assert(sizeof(Source) == sizeof(EventSourceBase), "event sources share one block size");
  }
  // Handlers owned elsewhere keep the source until they leave it.
  ~Event() override { mSource->DeleteOwnedEventHandlers(); }

  PPtr<EventSourceBase> GetEventSource() override { return PPtr<EventSourceBase>(mSource.Get()); }

  // Registers a handler (moving it from any other event), then tells the hook.
  virtual void RegisterEventHandler(Handler* handler) {
    handler->Attach(GetEventSource());
    if (mRegistrationHook.object != nullptr) mRegistrationHook(handler->mDelegate);
  }

  virtual void UnregisterEventHandler(Handler* handler) {
    if (handler->mSource.Get() == static_cast<EventSourceBase*>(mSource.Get())) handler->Unregister();
    if (mUnregistrationHook.object != nullptr) mUnregistrationHook(handler->mDelegate.object);
  }

  // A handler owned by the event's list, deleted through
  // UnregisterAndDeleteEventHandlerByObject with the delegate's object.
  Handler* RegisterEventHandler(const DelegateType& callback) {
    Handler* handler = new Handler(*this, callback);
    handler->mOwnedBySource = true;
    mSource->RegisterEventHandler(handler);
    if (mRegistrationHook.object != nullptr) mRegistrationHook(callback);
    return handler;
  }

  void UnregisterAndDeleteEventHandlerByObject(void* object) {
    mSource->UnregisterAndDeleteEventHandlerByObject(object);
    if (mUnregistrationHook.object != nullptr) mUnregistrationHook(object);
  }

  void Trigger(A... arguments) const { mSource->Trigger(arguments...); }

  void SetRegistrationHook(const RegistrationHook& hook) { mRegistrationHook = hook; }
  void SetUnregistrationHook(const UnregistrationHook& hook) { mUnregistrationHook = hook; }

  std::int32_t GetHandlerCount() const { return mSource->GetHandlerCount(); }

 private:
  PPtr<Source> mSource;
  RegistrationHook mRegistrationHook;
  UnregistrationHook mUnregistrationHook;
};

}  // namespace PlatformLib
