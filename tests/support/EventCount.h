#pragma once

#include "gui/ClassRTI.h"
#include "jy/core/Delegate.h"
#include "telemetry/EventEmitterRTIClass.h"

namespace JyTest {

// Counts the application events of one class while it lives, keeping the
// last one raised.
template <class Event>
class EventCount {
 public:
  EventCount() {
    handler_.Register(Event::s_ClassRTI.mEvent,
                      Jy::Delegate<void(cObjectPtr)>::create<EventCount, &EventCount::On>(*this));
  }
  void On(cObjectPtr handle) {
    ++count;
    last = *static_cast<const Event*>(handle.mObject);
  }
  int count = 0;
  Event last;

 private:
  tEventEmitterRTIClass::HandlerType handler_;
};

}  // namespace JyTest
