#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/Event.h"

// Application events: small objects through which one part of the game
// announces that something happened without knowing who reacts. Each kind is
// a class with a class record (s_ClassRTI) that carries its name, its parent,
// its named properties and the one event on which all of its objects are
// raised. Raising reaches the listeners of exactly the object's class, at
// once, in the order they subscribed; listeners of a parent class do not hear
// it. Raisers build the object, call Trigger() and drop it; listeners keep
// nothing of it past their call.
//
//   class cTutorialSkippedEvent : public cAppEvent {
//     JY_EVENT_CLASS(cTutorialSkippedEvent)
//   };
//   cEventClass cTutorialSkippedEvent::s_ClassRTI("cTutorialSkippedEvent", nullptr, nullptr, 0);
//   ...
//   cTutorialSkippedEvent().Trigger();

class cEventClass;

// What every event object offers its listeners.
class cAppEvent {
 public:
  virtual ~cAppEvent() = default;
  virtual const cEventClass* GetClass() const = 0;
  virtual void Trigger() = 0;

 protected:
  cAppEvent() = default;
  cAppEvent(const cAppEvent&) = default;
  cAppEvent& operator=(const cAppEvent&) = default;
};

// One property value of an event object, with the type it really has.
struct cEventValue {
  enum eKind : std::int8_t { None, Bool, Int, Int64, Float, Text };

  eKind kind = None;
  bool boolValue = false;
  std::int64_t intValue = 0;  // Int and Int64
  float floatValue = 0.0f;
  Jy::String text;

  static cEventValue FromBool(bool value);
  static cEventValue FromInt(std::int32_t value);
  static cEventValue FromInt64(std::int64_t value);
  static cEventValue FromFloat(float value);
  static cEventValue FromText(const Jy::PureString& value);
};

// How a raised event reaches a listener: the object and the class it was
// raised as, passed by value.
struct cEventHandle {
  cAppEvent* object = nullptr;
  const cEventClass* cls = nullptr;
};

class cEventClass {
 public:
  using EventType = PlatformLib::Event<void(cEventHandle)>;
  using HandlerType = PlatformLib::EventHandler<void(cEventHandle)>;
  // One property of an object of the class (or of a class derived from it).
  using Reader = cEventValue (*)(const cAppEvent& object);
  struct sProperty {
    const char* name;
    Reader read;
  };

  // Appends the record to the registry of event classes. The parent record
  // must be constructed first (declare it earlier in the same file); the
  // property table must outlive the record.
  cEventClass(const char* name, const cEventClass* parent, const sProperty* properties, std::int32_t count);
  ~cEventClass();
  cEventClass(const cEventClass&) = delete;
  cEventClass& operator=(const cEventClass&) = delete;

  Jy::PureString GetName() const { return Jy::PureString(mName); }
  const cEventClass* GetParent() const { return mParent; }
  // True for this record and for every record it derives from.
  bool IsInstanceOf(const cEventClass* other) const;

  // The parent's properties first, then the class's own, in declared order.
  std::int32_t GetPropertyCount() const;
  const sProperty* GetPropertyAt(std::int32_t index) const;
  // Null when the class has no property of that name (exact, case-sensitive).
  const sProperty* FindProperty(const Jy::PureString& name) const;

  // Raises the object on this class's event.
  void Raise(cAppEvent& object) const;

  // The event on which the objects of exactly this class are raised.
  EventType mEvent;

  // The registered record of that exact name, or null.
  static cEventClass* Find(const Jy::PureString& name);
  static std::int32_t GetRegisteredCount();
  // In registration order; null outside the range.
  static cEventClass* GetRegistered(std::int32_t index);

 private:
  const char* mName;
  const cEventClass* mParent;
  const sProperty* mProperties;
  std::int32_t mPropertyCount;
  cEventClass* mNext = nullptr;
};

// The members every event class declares: its record, GetClass and a Trigger
// that raises the object on its own class's event.
#define JY_EVENT_CLASS(T)                                                 \
 public:                                                                  \
  static cEventClass s_ClassRTI;                                          \
  const cEventClass* GetClass() const override { return &T::s_ClassRTI; } \
  void Trigger() override { T::s_ClassRTI.Raise(*this); }                 \
                                                                          \
 private:
