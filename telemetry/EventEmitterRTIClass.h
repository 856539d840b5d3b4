#pragma once

#include "gui/ClassRTI.h"
#include "platformlib/core/Event.h"

// Application events: small objects through which one part of the game
// announces that something happened without knowing who reacts. Every kind
// is a run-time class whose descriptor, a tEventEmitterRTIClass, also owns
// the one event on which all objects of exactly that class are raised.
// Raising reaches the listeners of the object's own class at once, in the
// order they subscribed; listeners of a parent class do not hear it. Raisers
// build the object, call Trigger() and drop it; listeners get a cObjectPtr
// and keep nothing of it past their call.
//
//   // header
//   class cTutorialSkippedEvent {
//     RTI_DECLARE_EVENT_ROOT_CLASS(cTutorialSkippedEvent)
//   };
//   // source
//   RTI_DEFINE_EVENT_CLASS(cTutorialSkippedEvent)
//   void cTutorialSkippedEvent::InitClass(cClassRTIBase*, cTutorialSkippedEvent*) {}
//   ...
//   cTutorialSkippedEvent().Trigger();
//
// Listeners subscribe on s_ClassRTI.mEvent in code, or find the descriptor
// by name through cClassRTIRegistry::GetInstance()->GetClass and AsEmitter.
//
// Raising, subscribing and unsubscribing happen on the main thread only (the
// handler lists carry no lock); debug builds stop on a call from another
// thread once the engine has named its main thread.
class tEventEmitterRTIClass : public tClassRTI {
 public:
  // The event of one class: PlatformLib's event with the thread check on
  // every way in, and unsubscribing by owner spelled as listeners use it.
  class EventType : public PlatformLib::Event<void(cObjectPtr)> {
    using Base = PlatformLib::Event<void(cObjectPtr)>;

   public:
    void RegisterEventHandler(Handler* handler) override;
    void UnregisterEventHandler(Handler* handler) override;
    // A new handler owned by the registration; one delegate registered twice
    // is called twice per raise.
    Handler* RegisterEventHandler(const DelegateType& delegate);
    // Destroys every handler whose delegate object is `owner`, last first.
    void UnregisterEventHandler(void* owner);
    void UnregisterAndDeleteEventHandlerByObject(void* owner);
    void Trigger(cObjectPtr handle) const;
  };
  using HandlerType = PlatformLib::EventHandler<void(cObjectPtr)>;
  using DelegateType = EventType::DelegateType;

  tEventEmitterRTIClass(const Jy::PureString& name, InitClassRTIFunction initClassRTI,
                        CreateObjectFunction createObject, DestroyObjectFunction destroyObject)
      : tClassRTI(name, initClassRTI, createObject, destroyObject) {}

  // The descriptor as an event class's, or null when `cls` is a class of
  // another kind (a name from configuration may name any run-time class).
  static tEventEmitterRTIClass* AsEmitter(cClassRTIBase* cls);
  // The debug check: stops the program when called off the main thread.
  static void CheckThread();

  // The event on which the objects of exactly this class are raised.
  EventType mEvent;
};

// The members of an event class without an event base: its descriptor, the
// three class functions, GetClass, a virtual destructor and Trigger, which
// raises the object on its own class's event.
#define RTI_DECLARE_EVENT_ROOT_CLASS(T)                                                  \
  RTI_DECLARE_ROOT_CLASS_KIND(T, tEventEmitterRTIClass)                                  \
                                                                                         \
 public:                                                                                 \
  virtual ~T() = default;                                                                \
  virtual void Trigger() { T::s_ClassRTI.mEvent.Trigger(cObjectPtr(this, GetClass())); } \
                                                                                         \
 private:

// The same for a class derived from another event class (its first base).
#define RTI_DECLARE_EVENT_CLASS(T)                                                        \
  RTI_DECLARE_CLASS_KIND(T, tEventEmitterRTIClass)                                        \
                                                                                          \
 public:                                                                                  \
  void Trigger() override { T::s_ClassRTI.mEvent.Trigger(cObjectPtr(this, GetClass())); } \
                                                                                          \
 private:

// In the source; the class then writes its InitClass (parent first, then
// its properties).
#define RTI_DEFINE_EVENT_CLASS(T) RTI_DEFINE_CLASS_KIND(T, tEventEmitterRTIClass)
