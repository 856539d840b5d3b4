/*
 * Tests cEventClass, the runtime record (s_ClassRTI) that each app event class carries, and then
 * the property values of individual app events. Trigger delivers an object only to handlers
 * registered on its own class's record, in registration order, and all of an owner's handlers can
 * be removed at once. Records know their parents, list inherited properties first, and add
 * themselves by exact name to a registry for as long as they exist. The AppEvents tests read
 * properties through the records' read functions: the server timestamp from GameServerTime, device
 * texts from System, texts given by the raiser, and a trailer table name from a swappable source.
 */
#include "telemetry/EventClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jy/core/EngineClock.h"
#include "online/GameServerTime.h"
#include "platformlib/system/System.h"
#include "telemetry/AppEvents.h"

namespace {

// Records which class each raise arrived as, by listener.
class Listener {
 public:
  // Listeners share one log, so the order of calls across listeners is recorded.
  explicit Listener(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  // Appends "listener:class"; when an object is present, its own class must match the class the
  // handle names.
  void OnEvent(cEventHandle handle) {
    log_->push_back(
        name_ + ":" +
        std::string(handle.cls->GetName().data, static_cast<std::size_t>(handle.cls->GetName().length)));
    if (handle.object != nullptr) {
      EXPECT_EQ(handle.object->GetClass(), handle.cls);
    }
  }
  cEventClass::EventType::DelegateType Delegate() {
    // Binds OnEvent to this listener, which is also the owner that
    // UnregisterAndDeleteEventHandlerByObject uses to find its registrations.
    return Jy::Delegate<void(cEventHandle)>::create<Listener, &Listener::OnEvent>(*this);
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(EventClass, RaisingReachesOnlyTheListenersOfTheObjectsOwnClass) {
  std::vector<std::string> log;
  Listener base("base", &log);
  Listener begin("begin", &log);
  Listener end("end", &log);
  // Subscribes each listener to one class's event, for the scope of this test.
  cEventClass::HandlerType onBase(cSessionEventsEventBase::s_ClassRTI.mEvent, base.Delegate());
  cEventClass::HandlerType onBegin(cSessionBeginEvent::s_ClassRTI.mEvent, begin.Delegate());
  cEventClass::HandlerType onEnd(cSessionEndEvent::s_ClassRTI.mEvent, end.Delegate());

  cSessionBeginEvent().Trigger();
  cSessionEndEvent().Trigger();
  // Raising the base class reaches only the base listener, and raising a derived class never
  // reaches it.
  cSessionEventsEventBase().Trigger();
  // Raised through a base reference, the object still goes to its own class.
  cSessionBeginEvent beginEvent;
  cAppEvent& asBase = beginEvent;
  // Triggered through a cAppEvent reference, the object still reaches only its own class's
  // listeners.
  asBase.Trigger();

  const std::vector<std::string> expected = {"begin:cSessionBeginEvent", "end:cSessionEndEvent",
                                             "base:cSessionEventsEventBase", "begin:cSessionBeginEvent"};
  EXPECT_EQ(log, expected);
}

TEST(EventClass, ListenersRunInSubscriptionOrderAndAnOwnerLeavesWithAllItsRegistrations) {
  std::vector<std::string> log;
  Listener first("first", &log);
  Listener second("second", &log);
  cEventClass::EventType& event = cBannerShowedUpEvent::s_ClassRTI.mEvent;
  event.RegisterEventHandler(first.Delegate());
  event.RegisterEventHandler(second.Delegate());
  // Registering the same listener twice gives two calls per raise, one for each registration.
  event.RegisterEventHandler(first.Delegate());
  cBannerShowedUpEvent("b").Trigger();
  EXPECT_EQ(log, (std::vector<std::string>{"first:cBannerShowedUpEvent", "second:cBannerShowedUpEvent",
                                           "first:cBannerShowedUpEvent"}));

  log.clear();
  // Removes both of first's registrations in one call, leaving second.
  event.UnregisterAndDeleteEventHandlerByObject(&first);
  cBannerShowedUpEvent("b").Trigger();
  EXPECT_EQ(log, (std::vector<std::string>{"second:cBannerShowedUpEvent"}));
  event.UnregisterAndDeleteEventHandlerByObject(&second);
  log.clear();
  cBannerShowedUpEvent("b").Trigger();
  EXPECT_TRUE(log.empty());
}

// IsInstanceOf holds for the record itself and its ancestors, but never for a child or a sibling.
TEST(EventClass, RecordsKnowTheirParentsAndListInheritedPropertiesFirst) {
  const cEventClass& begin = cSessionBeginEvent::s_ClassRTI;
  EXPECT_TRUE(begin.IsInstanceOf(&cSessionEventsEventBase::s_ClassRTI));
  EXPECT_TRUE(begin.IsInstanceOf(&begin));
  EXPECT_FALSE(cSessionEventsEventBase::s_ClassRTI.IsInstanceOf(&begin));
  EXPECT_FALSE(begin.IsInstanceOf(&cSessionEndEvent::s_ClassRTI));
  EXPECT_TRUE(
      cZaruvidWatchTrailerEvent::s_ClassRTI.IsInstanceOf(&cZaruvidPlayStoreEventsEventBase::s_ClassRTI));

  const struct {
    const cEventClass* record;
    std::vector<std::string> properties;
  } cases[] = {
      {&cSessionBeginEvent::s_ClassRTI, {"TimeStamp", "DeviceType", "OSVersion"}},
      {&cSessionEndEvent::s_ClassRTI, {"TimeStamp"}},
      {&cGameCenterPopUpEvent::s_ClassRTI, {}},
      {&cPushNotificationTokenReceiveFailedEvent::s_ClassRTI, {"ErrorMessage"}},
      {&cZaruvidWatchTrailerEvent::s_ClassRTI, {"TableNameUTF8"}},
      {&cBannerClickedEvent::s_ClassRTI, {"URL"}},
      {&cBannerShowedUpEvent::s_ClassRTI, {"BannerID"}},
      {&cFPSStatEvent::s_ClassRTI, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.record->GetName().data, static_cast<std::size_t>(c.record->GetName().length)));
    ASSERT_EQ(c.record->GetPropertyCount(), static_cast<std::int32_t>(c.properties.size()));
    for (std::size_t i = 0; i < c.properties.size(); ++i) {
      const cEventClass::sProperty* property = c.record->GetPropertyAt(static_cast<std::int32_t>(i));
      ASSERT_NE(property, nullptr);
      EXPECT_EQ(property->name, c.properties[i]);
      EXPECT_EQ(c.record->FindProperty(c.properties[i].c_str()), property);
    }
    // Indexes past either end give null rather than failing.
    EXPECT_EQ(c.record->GetPropertyAt(c.record->GetPropertyCount()), nullptr);
    EXPECT_EQ(c.record->GetPropertyAt(-1), nullptr);
    // Names are exact.
    EXPECT_EQ(c.record->FindProperty("timestamp"), nullptr);
  }
}

// Find needs an exact, case-sensitive match: a prefix, a lower-case name or an empty string finds
// nothing.
TEST(EventClass, TheRegistryFindsEveryClassByItsExactName) {
  const char* names[] = {"cSessionEventsEventBase",
                         "cSessionBeginEvent",
                         "cSessionEndEvent",
                         "cGameCenterPopUpEvent",
                         "cPushNotificationTokenReceiveFailedEvent",
                         "cZaruvidPlayStoreEventsEventBase",
                         "cZaruvidWatchTrailerEvent",
                         "cBannerClickedEvent",
                         "cBannerShowedUpEvent",
                         "cFPSStatEvent"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const cEventClass* record = cEventClass::Find(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetName(), Jy::PureString(name));
  }
  EXPECT_EQ(cEventClass::Find("cSessionBegin"), nullptr);
  EXPECT_EQ(cEventClass::Find("csessionbeginevent"), nullptr);
  EXPECT_EQ(cEventClass::Find(""), nullptr);
  // At least the ten records named above are registered; other records may also be present.
  EXPECT_GE(cEventClass::GetRegisteredCount(), 10);
  EXPECT_EQ(cEventClass::GetRegistered(-1), nullptr);
  EXPECT_EQ(cEventClass::GetRegistered(cEventClass::GetRegisteredCount()), nullptr);
}

// A record joins the registry when it is constructed and leaves when it is destroyed. The count
// then returns to what it was, so the next new record takes the freed position.
TEST(EventClass, ARecordMadeAndDroppedLeavesTheRegistry) {
  const std::int32_t before = cEventClass::GetRegisteredCount();
  {
    cEventClass temporary("cTemporaryTestEvent", nullptr, nullptr, 0);
    EXPECT_EQ(cEventClass::Find("cTemporaryTestEvent"), &temporary);
    EXPECT_EQ(cEventClass::GetRegistered(before), &temporary);
  }
  EXPECT_EQ(cEventClass::Find("cTemporaryTestEvent"), nullptr);
  EXPECT_EQ(cEventClass::GetRegisteredCount(), before);
  // The registry still ends where it did: a new record goes after the last.
  cEventClass another("cAnotherTestEvent", nullptr, nullptr, 0);
  EXPECT_EQ(cEventClass::GetRegistered(before), &another);
}

// Finds a property by name and calls its read function. If the name is missing, it records a
// failure and returns a default cEventValue so the test can go on.
cEventValue Read(const cEventClass& record, const char* property, const cAppEvent& object) {
  const cEventClass::sProperty* found = record.FindProperty(property);
  if (found == nullptr) {
    ADD_FAILURE() << "no property " << property;
    return cEventValue();
  }
  return found->read(object);
}

// Before the clock is synchronised, the stamp is the negated local UTC; after a +5 s server
// offset, it is local UTC plus 5 s. Reset at the end keeps the offset from reaching later tests.
TEST(AppEvents, SessionEventsCarryTheServerStampNegativeUntilTheClockIsSynchronised) {
  Jy::ScopedVirtualClock clock;
  PlatformLib::GameServerTime* time = PlatformLib::GameServerTime::Get();
  time->Reset();
  cSessionBeginEvent early;
  EXPECT_LT(early.GetTimeStamp(), 0);
  EXPECT_EQ(early.GetTimeStamp(), -PlatformLib::GameServerTime::GetLocalUTC().value);

  time->SetServerOffset(Jy::BigTime::fromSeconds(5.0));
  cSessionEndEvent late;
  EXPECT_EQ(late.GetTimeStamp(),
            (PlatformLib::GameServerTime::GetLocalUTC() + Jy::BigTime::fromSeconds(5.0)).value);
  // Kept from construction: every listener of one raise sees one value.
  clock.advanceSeconds(3.0);
  const cEventValue stamp = Read(cSessionEndEvent::s_ClassRTI, "TimeStamp", late);
  EXPECT_EQ(stamp.kind, cEventValue::Int64);
  EXPECT_EQ(stamp.intValue, late.GetTimeStamp());
  time->Reset();
}

TEST(AppEvents, SessionBeginReadsTheDeviceTextsFromTheSystem) {
  cSessionBeginEvent event;
  const cEventValue device = Read(cSessionBeginEvent::s_ClassRTI, "DeviceType", event);
  const cEventValue os = Read(cSessionBeginEvent::s_ClassRTI, "OSVersion", event);
  EXPECT_EQ(device.kind, cEventValue::Text);
  // Device name and OS version are compared against the texts System itself returns.
  EXPECT_EQ(device.text, PlatformLib::System::Get()->GetDeviceName());
  EXPECT_EQ(os.text, PlatformLib::System::Get()->GetOSVersion());
}

TEST(AppEvents, TextPropertiesReadWhatTheRaiserGave) {
  const cPushNotificationTokenReceiveFailedEvent failed("NO_ERROR_MESSAGE");
  const cBannerClickedEvent clicked("promo_3", "https://example.invalid/store");
  const cBannerShowedUpEvent shown("promo_4");
  EXPECT_EQ(Read(cPushNotificationTokenReceiveFailedEvent::s_ClassRTI, "ErrorMessage", failed).text,
            Jy::PureString("NO_ERROR_MESSAGE"));
  EXPECT_EQ(Read(cBannerClickedEvent::s_ClassRTI, "URL", clicked).text,
            Jy::PureString("https://example.invalid/store"));
  EXPECT_EQ(clicked.GetBannerID(), Jy::PureString("promo_3"));
  EXPECT_EQ(Read(cBannerShowedUpEvent::s_ClassRTI, "BannerID", shown).text, Jy::PureString("promo_4"));
  EXPECT_TRUE(cGameCenterPopUpEvent(true).IsSignedIn());
  EXPECT_FALSE(cGameCenterPopUpEvent(false).IsSignedIn());
}

// What the installed name source returns; tests set it before constructing each trailer event.
Jy::String gActiveName;
Jy::String ActiveName() { return gActiveName; }

TEST(AppEvents, TrailerEventKeepsTheActiveTableNameOnlyWhenItFits) {
  // The replaced source is kept and restored at the end of the test.
  auto previous = cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(&ActiveName);
  const std::string fits(128, 'a');
  const std::string tooLong(129, 'b');
  const struct {
    std::string name;
    std::int32_t length;
  } cases[] = {{"Pinball \xC3\x9C"
                "ber",
                13},
               {fits, 128},
               {tooLong, 0},
               {"", 0}};
  // The name is kept only if it is at most 128 bytes long; 129 bytes and an empty name both give
  // length 0. Length counts bytes, so the first case is 8 + 2 + 3 = 13.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    gActiveName.set(c.name.data(), static_cast<std::int32_t>(c.name.size()));
    cZaruvidWatchTrailerEvent event(12);
    EXPECT_EQ(event.GetContextID(), 12);
    EXPECT_EQ(event.GetTableNameUTF8().length, c.length);
    if (c.length > 0) {
      EXPECT_EQ(event.GetTableNameUTF8(), Jy::PureString(c.name.c_str()));
    }
    EXPECT_EQ(Read(cZaruvidWatchTrailerEvent::s_ClassRTI, "TableNameUTF8", event).text,
              event.GetTableNameUTF8());
  }
  cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(nullptr);
  // Without a source, a default-constructed trailer event has an empty name and context id -1.
  EXPECT_EQ(cZaruvidWatchTrailerEvent().GetTableNameUTF8().length, 0);
  EXPECT_EQ(cZaruvidWatchTrailerEvent().GetContextID(), -1);
  cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(previous);
}

}  // namespace
