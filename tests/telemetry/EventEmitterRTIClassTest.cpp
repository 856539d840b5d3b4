/*
 * Tests the runtime class records of telemetry events and how they raise events. One group of
 * tests checks that a raise reaches only the handlers on the record of the object's own class.
 * Those tests also cover handler order, duplicates, removal during a raise, nested raises and late
 * subscription. The handlers live in each record's static event, so every test that adds handlers
 * removes them again. Other tests cover the registry's exact-name look-up, objects made by a
 * record's factory, property reflection read through `Read`, and the values the session and
 * play-store events take from the clock, the system or the active table name source.
 */
#include "telemetry/EventEmitterRTIClass.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jy/core/EngineClock.h"
#include "jy/core/System.h"
#include "online/GameServerTime.h"
#include "platformlib/system/System.h"
#include "telemetry/AppEvents.h"
#include "telemetry/DownloadEvents.h"
#include "telemetry/PushNotificationTelemetry.h"
#include "telemetry/SessionEvents.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Builds a std::string from the record's name using its explicit length, so the name need not be
// zero-terminated. A null record gives "(none)", which keeps trace labels readable.
std::string NameOf(const cClassRTIBase* cls) {
  return cls != nullptr ? std::string(cls->GetName().data, static_cast<std::size_t>(cls->GetName().length))
                        : std::string("(none)");
}

// Records which class each raise arrived as, and the object, by listener.
class Listener {
 public:
  // Every listener appends to the same log, so one vector records the order of calls across all
  // listeners of a test.
  explicit Listener(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void OnEvent(cObjectPtr handle) {
    // Logs "name:class", taking the class from the handle, so the entry shows the class the object
    // was dispatched as, not the record the handler was added to.
    log_->push_back(name_ + ":" + NameOf(handle.mClass));
    objects.push_back(handle.mObject);
  }
  // The delegate is bound to this object. `UnregisterAndDeleteEventHandlerByObject(&listener)` and
  // `UnregisterEventHandler(&listener)` find its registrations through this address, so the
  // listener must outlive them.
  tEventEmitterRTIClass::DelegateType Delegate() {
    return Jy::Delegate<void(cObjectPtr)>::create<Listener, &Listener::OnEvent>(*this);
  }
  // Object addresses in raise order, so a test can compare them with the address of an object it
  // raised.
  std::vector<void*> objects;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Descriptors are filled as at engine start.
class EventEmitterTest : public ::testing::Test {
 protected:
  void SetUp() override { cClassRTIRegistry::GetInstance()->Initialize(); }
};

TEST_F(EventEmitterTest, RaisingReachesOnlyTheListenersOfTheObjectsOwnClass) {
  std::vector<std::string> log;
  Listener base("base", &log);
  Listener begin("begin", &log);
  Listener end("end", &log);
  // Each handler is built with the event of one class record and registered by the constructor; no
  // separate Register call is made.
  tEventEmitterRTIClass::HandlerType onBase(cSessionEventsEventBase::s_ClassRTI.mEvent, base.Delegate());
  tEventEmitterRTIClass::HandlerType onBegin(cSessionBeginEvent::s_ClassRTI.mEvent, begin.Delegate());
  tEventEmitterRTIClass::HandlerType onEnd(cSessionEndEvent::s_ClassRTI.mEvent, end.Delegate());

  // A derived event reaches only the listener on its own record. The base listener hears nothing,
  // so the log gets one entry per raise.
  cSessionBeginEvent().Trigger();
  cSessionEndEvent().Trigger();
  // A plain base object goes only to the base listener; listeners on derived records never hear
  // it.
  cSessionEventsEventBase().Trigger();
  // Raised through a base reference, the object still goes to its own class,
  // as its own address.
  cSessionBeginEvent beginEvent;
  cSessionEventsEventBase& asBase = beginEvent;
  // The dispatch follows the object's class record, not the static type of the reference, so this
  // raise logs "begin" and not "base".
  asBase.Trigger();

  const std::vector<std::string> expected = {"begin:cSessionBeginEvent", "end:cSessionEndEvent",
                                             "base:cSessionEventsEventBase", "begin:cSessionBeginEvent"};
  EXPECT_EQ(log, expected);
  ASSERT_EQ(begin.objects.size(), 2u);
  // The second object the begin listener saw is `beginEvent` itself, at its own address, not a
  // copy made for the raise.
  EXPECT_EQ(begin.objects[1], static_cast<void*>(&beginEvent));
  EXPECT_EQ(asBase.GetClass(), &cSessionBeginEvent::s_ClassRTI);
}

TEST_F(EventEmitterTest, ListenersRunInSubscriptionOrderAndAnOwnerLeavesWithAllItsRegistrations) {
  std::vector<std::string> log;
  Listener first("first", &log);
  Listener second("second", &log);
  // The event lives in the class's static record, so handlers added here stay until this test
  // removes them.
  tEventEmitterRTIClass::EventType& event = cBannerShowedUpEvent::s_ClassRTI.mEvent;
  event.RegisterEventHandler(first.Delegate());
  event.RegisterEventHandler(second.Delegate());
  // The same delegate can be registered twice. Each registration is called in the order it was
  // added, so "first" runs both before and after "second".
  event.RegisterEventHandler(first.Delegate());
  cBannerShowedUpEvent("b").Trigger();
  EXPECT_EQ(log, (std::vector<std::string>{"first:cBannerShowedUpEvent", "second:cBannerShowedUpEvent",
                                           "first:cBannerShowedUpEvent"}));

  log.clear();
  // One call removes both registrations of `first`, because removal matches the bound object and
  // not a single entry.
  event.UnregisterAndDeleteEventHandlerByObject(&first);
  cBannerShowedUpEvent("b").Trigger();
  EXPECT_EQ(log, (std::vector<std::string>{"second:cBannerShowedUpEvent"}));
  // With the last owner gone the event has no handlers, and the next raise logs nothing.
  event.UnregisterAndDeleteEventHandlerByObject(&second);
  log.clear();
  cBannerShowedUpEvent("b").Trigger();
  EXPECT_TRUE(log.empty());
}

// A listener that, on its first call, raises another event or subscribes a
// second listener to the event it hears.
class Meddler {
 public:
  // `RaiseOther` starts a nested raise of another class. `SubscribeLate` adds `late_` to the
  // clicked event while that event is being raised.
  enum eAction { RaiseOther, SubscribeLate };
  Meddler(eAction action, std::vector<std::string>* log, Listener* late)
      : action_(action), log_(log), late_(late) {}
  void OnEvent(cObjectPtr) {
    log_->push_back("meddler");
    // The meddler logs every call but acts only once, so the second raise in each case shows the
    // lasting effect of the first.
    if (done_) return;
    done_ = true;
    if (action_ == RaiseOther) {
      // Raised from inside the clicked raise; the inner listener's entry shows where the nested
      // raise ran.
      cBannerShowedUpEvent("inner").Trigger();
    } else {
      // Adds a handler to the very event whose raise is running right now.
      cBannerClickedEvent::s_ClassRTI.mEvent.RegisterEventHandler(late_->Delegate());
    }
  }
  tEventEmitterRTIClass::DelegateType Delegate() {
    return Jy::Delegate<void(cObjectPtr)>::create<Meddler, &Meddler::OnEvent>(*this);
  }

 private:
  eAction action_;
  std::vector<std::string>* log_;
  Listener* late_;
  // Starts false and is set on the first call.
  bool done_ = false;
};

TEST_F(EventEmitterTest, NestedRaisesRunToTheEndAndLateSubscribersWaitForTheNextRaise) {
  // Each case lists the expected log for the first raise and for the second raise.
  const struct {
    Meddler::eAction action;
    std::vector<std::string> first;
    std::vector<std::string> second;
  } cases[] = {
      {Meddler::RaiseOther,
       {"meddler", "inner:cBannerShowedUpEvent", "after:cBannerClickedEvent"},
       {"meddler", "after:cBannerClickedEvent"}},
      {Meddler::SubscribeLate,
       {"meddler", "after:cBannerClickedEvent"},
       {"meddler", "after:cBannerClickedEvent", "late:cBannerClickedEvent"}},
  };
  // For `RaiseOther`, the whole nested raise ("inner") is logged before the clicked raise goes on
  // to "after". For `SubscribeLate`, "late" is missing from the raise that added it and runs last,
  // after "after", on the next raise.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    std::vector<std::string> log;
    Listener inner("inner", &log);
    Listener after("after", &log);
    Listener late("late", &log);
    // `late` is passed in every case; only `SubscribeLate` registers it.
    Meddler meddler(c.action, &log, &late);
    tEventEmitterRTIClass::EventType& clicked = cBannerClickedEvent::s_ClassRTI.mEvent;
    // The inner listener is registered on the showed-up event, the class that `RaiseOther` raises.
    tEventEmitterRTIClass::HandlerType onInner(cBannerShowedUpEvent::s_ClassRTI.mEvent, inner.Delegate());
    clicked.RegisterEventHandler(meddler.Delegate());
    clicked.RegisterEventHandler(after.Delegate());
    cBannerClickedEvent().Trigger();
    EXPECT_EQ(log, c.first);
    log.clear();
    cBannerClickedEvent().Trigger();
    EXPECT_EQ(log, c.second);
    // Removes everything added to the shared static event, including `late` in the case that never
    // registered it; removing an object with no registrations leaves the count unchanged.
    clicked.UnregisterAndDeleteEventHandlerByObject(&meddler);
    clicked.UnregisterAndDeleteEventHandlerByObject(&after);
    clicked.UnregisterAndDeleteEventHandlerByObject(&late);
    // A zero count shows that no registration from this case is left on the event.
    EXPECT_EQ(clicked.GetHandlerCount(), 0);
  }
}

// A listener that removes another listener's registrations when it runs.
class Remover {
 public:
  Remover(std::vector<std::string>* log, void* victim) : log_(log), victim_(victim) {}
  void OnEvent(cObjectPtr) {
    log_->push_back("remover");
    // Removes the victim's registrations while the same event is being raised.
    cTutorialSkippedEvent::s_ClassRTI.mEvent.UnregisterEventHandler(victim_);
  }
  tEventEmitterRTIClass::DelegateType Delegate() {
    return Jy::Delegate<void(cObjectPtr)>::create<Remover, &Remover::OnEvent>(*this);
  }

 private:
  std::vector<std::string>* log_;
  void* victim_;
};

TEST_F(EventEmitterTest, AHandlerRemovedDuringARaiseAndOneWithoutAnObjectAreSkipped) {
  std::vector<std::string> log;
  Listener victim("victim", &log);
  Listener last("last", &log);
  Remover remover(&log, &victim);
  tEventEmitterRTIClass::EventType& event = cTutorialSkippedEvent::s_ClassRTI.mEvent;
  // The remover is registered ahead of the victim, so the victim is removed before its turn in the
  // same raise.
  event.RegisterEventHandler(remover.Delegate());
  event.RegisterEventHandler(victim.Delegate());
  // A handler the caller owns, and one whose delegate names no object.
  tEventEmitterRTIClass::HandlerType owned;
  // `owned` is a handler object held by the test and registered through `Register`, unlike the two
  // added by delegate above.
  owned.Register(event, last.Delegate());
  tEventEmitterRTIClass::HandlerType empty;
  tEventEmitterRTIClass::DelegateType noObject = last.Delegate();
  // Clearing the delegate's object gives a registration that is counted but has no object to call.
  noObject.object = nullptr;
  empty.Register(event, noObject);
  // Four entries: remover, victim, owned and empty.
  EXPECT_EQ(event.GetHandlerCount(), 4);

  cTutorialSkippedEvent().Trigger();
  // The victim, removed during the raise, is skipped, and the entry with no object is not called,
  // so only the remover and `last` log.
  EXPECT_EQ(log, (std::vector<std::string>{"remover", "last:cTutorialSkippedEvent"}));
  // The victim's entry is gone after the raise; the entry with no object is still counted.
  EXPECT_EQ(event.GetHandlerCount(), 3);

  // Registering the owned handler again moves it to the end, listed once.
  event.RegisterEventHandler(&owned);
  event.RegisterEventHandler(&owned);
  // Adding an already-registered handler does not add a second entry, so the count stays at 3.
  EXPECT_EQ(event.GetHandlerCount(), 3);
  event.UnregisterEventHandler(&owned);
  EXPECT_EQ(event.GetHandlerCount(), 2);
  // Unregistering the handler object also clears its own registered state.
  EXPECT_FALSE(owned.IsRegistered());
  event.UnregisterEventHandler(&empty);
  // The remover was added by delegate, so it is removed through its object address.
  event.UnregisterEventHandler(&remover);
  EXPECT_EQ(event.GetHandlerCount(), 0);
  log.clear();
  cTutorialSkippedEvent().Trigger();
  // With no handlers left, the raise logs nothing.
  EXPECT_TRUE(log.empty());
}

TEST_F(EventEmitterTest, RecordsKnowTheirParentsAndListInheritedPropertiesFirst) {
  const cClassRTIBase& begin = cSessionBeginEvent::s_ClassRTI;
  // `IsInstanceOf` is true for the class's ancestors and for the class itself. It is false for the
  // class's descendants and for sibling classes, as the next checks show.
  EXPECT_TRUE(begin.IsInstanceOf(&cSessionEventsEventBase::s_ClassRTI));
  EXPECT_TRUE(begin.IsInstanceOf(&begin));
  EXPECT_FALSE(cSessionEventsEventBase::s_ClassRTI.IsInstanceOf(&begin));
  EXPECT_FALSE(begin.IsInstanceOf(&cSessionEndEvent::s_ClassRTI));
  EXPECT_TRUE(
      cZaruvidWatchTrailerEvent::s_ClassRTI.IsInstanceOf(&cZaruvidPlayStoreEventsEventBase::s_ClassRTI));

  // Each record's expected property names, in index order; the inherited ones come first, as
  // "TimeStamp" does for `cSessionBeginEvent`.
  const struct {
    const tEventEmitterRTIClass* record;
    std::vector<std::string> properties;
  } cases[] = {
      {&cSessionEventsEventBase::s_ClassRTI, {"TimeStamp"}},
      {&cSessionBeginEvent::s_ClassRTI, {"TimeStamp", "DeviceType", "OSVersion"}},
      {&cSessionEndEvent::s_ClassRTI, {"TimeStamp"}},
      {&cGameCenterPopUpEvent::s_ClassRTI, {}},
      {&cScreenOrientationChangedEvent::s_ClassRTI, {"Orientation"}},
      {&cPushNotificationTokenReceiveFailedEvent::s_ClassRTI, {"ErrorMessage"}},
      {&cZaruvidPlayStoreEventsEventBase::s_ClassRTI, {"TableName", "TableNameUTF8"}},
      {&cZaruvidWatchTrailerEvent::s_ClassRTI, {"TableName", "TableNameUTF8"}},
      {&cBannerClickedEvent::s_ClassRTI, {"URL"}},
      {&cBannerShowedUpEvent::s_ClassRTI, {"BannerID"}},
      {&cFPSStatEvent::s_ClassRTI, {}},
      {&cGameServerConnectEvent::s_ClassRTI, {"TimeStamp", "DeviceType", "OSVersion"}},
      {&cStartupFinishedEvent::s_ClassRTI, {}},
      {&cLOMMainMenuRootScreenOpened::s_ClassRTI, {}},
      {&cLOMMainMenuRootScreenClosed::s_ClassRTI, {}},
      {&cAvatarUnlockedEvent::s_ClassRTI, {"ID"}},
      {&cGoogleAccountChooserEvent::s_ClassRTI, {}},
      {&cSkillzBaseEvent::s_ClassRTI, {"Paid", "Bet"}},
      {&cSkillzMatchStart::s_ClassRTI, {"Paid", "Bet"}},
      {&cSkillzMatchFinished::s_ClassRTI, {"Paid", "Bet"}},
      {&cSkillzMatchAborted::s_ClassRTI, {"Paid", "Bet"}},
      {&cSkillzOpenEvent::s_ClassRTI, {}},
      {&cStartPopUpOpened::s_ClassRTI, {}},
  };
  // The trace names the record, so a failure shows which class it came from.
  for (const auto& c : cases) {
    SCOPED_TRACE(NameOf(c.record));
    EXPECT_TRUE(c.record->IsInitialized());
    // An ASSERT, so the index loop below never reads past a count it did not expect.
    ASSERT_EQ(c.record->GetPropertyCount(), static_cast<std::int32_t>(c.properties.size()));
    for (std::size_t i = 0; i < c.properties.size(); ++i) {
      const cRTIProperty* property = c.record->GetPropertyAt(static_cast<std::int32_t>(i));
      ASSERT_NE(property, nullptr);
      EXPECT_EQ(property->GetName(), Jy::PureString(c.properties[i].c_str()));
      // A look-up by name returns the same property object as the look-up by index.
      EXPECT_EQ(c.record->GetProperty(c.properties[i].c_str()), property);
    }
    // An index equal to the count and the index -1 both return null instead of reading out of
    // range.
    EXPECT_EQ(c.record->GetPropertyAt(c.record->GetPropertyCount()), nullptr);
    EXPECT_EQ(c.record->GetPropertyAt(-1), nullptr);
    // Names are exact.
    EXPECT_EQ(c.record->GetProperty("timestamp"), nullptr);
  }
}

TEST_F(EventEmitterTest, TheRegistryFindsEveryClassByItsExactName) {
  EnsureAppEventClassesLinked();
  const char* names[] = {"cSessionEventsEventBase",
                         "cSessionBeginEvent",
                         "cSessionEndEvent",
                         "cGameCenterPopUpEvent",
                         "cScreenOrientationChangedEvent",
                         "cPushNotificationTokenReceiveFailedEvent",
                         "cZaruvidPlayStoreEventsEventBase",
                         "cZaruvidWatchTrailerEvent",
                         "cBannerClickedEvent",
                         "cBannerShowedUpEvent",
                         "cFPSStatEvent",
                         "cGameServerConnectEvent",
                         "cStartupFinishedEvent",
                         "cLOMMainMenuRootScreenOpened",
                         "cLOMMainMenuRootScreenClosed",
                         "cProfileChangedLiteEvent",
                         "cTablesChangedEvent",
                         "cAvatarUnlockedEvent",
                         "cGoogleAccountChooserEvent",
                         "cPushNotificationReceivedEvent",
                         "cStartWithPushNotificationEvent",
                         "cPushNotificationVersionChangedEvent",
                         "cZaruvidTableDownloadSkippedEvent",
                         "cSkillzBaseEvent",
                         "cSkillzOpenEvent",
                         "cSkillzClosedEvent",
                         "cSkillzMatchStart",
                         "cSkillzMatchFinished",
                         "cSkillzMatchAborted",
                         "cEULAAcceptEvent",
                         "cEULARefuseEvent",
                         "cEULAReadEvent",
                         "cPPAcceptedEvent",
                         "cPPRefusedEvent",
                         "cTutorialSkippedEvent",
                         "cTutorialEndEvent",
                         "cStartPopUpOpened"};
  cClassRTIRegistry* registry = cClassRTIRegistry::GetInstance();
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Each record found by name carries that exact name, and `AsEmitter` returns the same pointer,
    // so every listed class is registered as an emitter record.
    cClassRTIBase* record = registry->GetClass(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetName(), Jy::PureString(name));
    EXPECT_EQ(tEventEmitterRTIClass::AsEmitter(record), record);
  }
  // A name prefix, a different letter case and the empty string all find nothing, so the look-up
  // matches whole, exact names only.
  EXPECT_EQ(registry->GetClass("cSessionBegin"), nullptr);
  EXPECT_EQ(registry->GetClass("csessionbeginevent"), nullptr);
  EXPECT_EQ(registry->GetClass(""), nullptr);
  // `AsEmitter` maps null to null.
  EXPECT_EQ(tEventEmitterRTIClass::AsEmitter(nullptr), nullptr);
  EXPECT_GE(registry->GetCount(), 10);
  // Index look-ups outside 0..count-1 return null.
  EXPECT_EQ(registry->GetClassAt(-1), nullptr);
  EXPECT_EQ(registry->GetClassAt(registry->GetCount()), nullptr);
}

TEST_F(EventEmitterTest, ARecordMadeAndDroppedLeavesTheRegistry) {
  cClassRTIRegistry* registry = cClassRTIRegistry::GetInstance();
  std::int32_t slot = -1;
  {
    // Creating the record adds it to the registry at once. The three null arguments give it no
    // parent and no class functions.
    tEventEmitterRTIClass temporary("cTemporaryTestEvent", nullptr, nullptr, nullptr);
    EXPECT_EQ(registry->GetClass("cTemporaryTestEvent"), &temporary);
    // The slot is saved so the test can check it is empty after the record is destroyed.
    slot = temporary.GetClassIndex();
    EXPECT_EQ(registry->GetClassAt(slot), &temporary);
    // Without class functions it creates nothing and clears what it is given.
    EXPECT_TRUE(temporary.CreateObject().IsNull());
    int value = 0;
    // `value` is a local int. The handle only pairs its address with the record; nothing here
    // allocates it.
    cObjectPtr handle(&value, &temporary);
    temporary.DestroyObject(handle);
    EXPECT_EQ(handle, cObjectPtr());
  }
  EXPECT_EQ(registry->GetClass("cTemporaryTestEvent"), nullptr);
  // After destruction the name and the saved slot both find nothing, so the registry holds no
  // dangling pointer to the record.
  EXPECT_EQ(registry->GetClassAt(slot), nullptr);
}

TEST_F(EventEmitterTest, ObjectsMadeByNameCarryTheFactoryValuesAndEndThroughTheirClass) {
  cClassRTIBase* record = cClassRTIRegistry::GetInstance()->GetClass("cBannerClickedEvent");
  ASSERT_NE(record, nullptr);
  // A factory-made object starts with the default URL and BannerID, both of length zero.
  cObjectPtr handle = record->CreateObject();
  ASSERT_FALSE(handle.IsNull());
  EXPECT_EQ(handle.mClass, record);
  auto* event = static_cast<cBannerClickedEvent*>(handle.mObject);
  // The object reports the same record that made it.
  EXPECT_EQ(event->GetClass(), record);
  EXPECT_EQ(event->GetURL().length, 0);
  EXPECT_EQ(event->GetBannerID().length, 0);

  // Raised by the holder, it reaches the listeners as the same handle.
  std::vector<std::string> log;
  Listener listener("l", &log);
  tEventEmitterRTIClass::HandlerType on(cBannerClickedEvent::s_ClassRTI.mEvent, listener.Delegate());
  // The object is raised from the raw pointer and not through the handle. The listener still gets
  // the handle's own object address.
  event->Trigger();
  ASSERT_EQ(listener.objects.size(), 1u);
  EXPECT_EQ(listener.objects[0], handle.mObject);

  // `DestroyObject` ends the object and resets the handle to the null handle.
  record->DestroyObject(handle);
  EXPECT_EQ(handle, cObjectPtr());
  // Destroying a handle that is already null is a no-op, and the handle stays null.
  record->DestroyObject(handle);
  EXPECT_EQ(handle, cObjectPtr());

  const struct {
    const char* name;
    std::int32_t contextID;
  } playStore[] = {{"cZaruvidPlayStoreEventsEventBase", -1}, {"cZaruvidWatchTrailerEvent", -1}};
  for (const auto& c : playStore) {
    SCOPED_TRACE(c.name);
    cObjectPtr made = cClassRTIRegistry::GetInstance()->GetClass(c.name)->CreateObject();
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(static_cast<cZaruvidPlayStoreEventsEventBase*>(made.mObject)->GetContextID(), c.contextID);
    // `Delete` ends the object through the handle and leaves the handle null.
    made.Delete();
    EXPECT_TRUE(made.IsNull());
  }
  cObjectPtr report = cFPSStatEvent::s_ClassRTI.CreateObject();
  auto* fps = static_cast<cFPSStatEvent*>(report.mObject);
  EXPECT_EQ(fps->GetWindow(), 0.0f);
  EXPECT_EQ(fps->GetAverageRate(), 0.0f);
  // All `kCategoryCount` counters start at zero.
  for (std::int32_t i = 0; i < cFPSStatEvent::kCategoryCount; ++i) EXPECT_EQ(fps->GetCount(i), 0);
  report.Delete();
}

// The value of a record's property of type V for an object; fails the test
// when the class has no such property or it is of another type.
template <class V, class T>
V Read(const char* property, const T& object) {
  // `AsRTIValueProperty<V>` gives null both when the property is missing and when its type is not
  // V. One check therefore covers both failures.
  tRTIPropertyBase<V>* typed = AsRTIValueProperty<V>(object.GetClass()->GetProperty(property));
  if (typed == nullptr) {
    ADD_FAILURE() << "no property " << property << " of that type";
    // Returns a default V after the failure, so the calling test can go on and report its other
    // checks.
    return V();
  }
  // The getter takes a handle holding a non-const pointer, so the const is cast away; the handle
  // is only read through.
  return typed->GetProperty(cObjectPtr(const_cast<T*>(&object), object.GetClass()));
}

TEST_F(EventEmitterTest, SessionEventsCarryTheServerStampNegativeUntilTheClockIsSynchronised) {
  Jy::ScopedVirtualClock clock;
  PlatformLib::GameServerTime* time = PlatformLib::GameServerTime::Get();
  // Starts from an unsynchronised server time, so the first event is stamped before any offset is
  // set.
  time->Reset();
  cSessionBeginEvent early;
  EXPECT_LT(early.GetTimeStamp(), 0);
  // Before synchronisation the stamp is the local UTC time negated, so a negative value marks an
  // unsynchronised stamp.
  EXPECT_EQ(early.GetTimeStamp(), -PlatformLib::GameServerTime::GetLocalUTC().value);
  EXPECT_EQ(Read<long long>("TimeStamp", early), early.GetTimeStamp());

  time->SetServerOffset(Jy::BigTime::fromSeconds(5.0));
  cSessionEndEvent late;
  // After an offset of 5 seconds the stamp is the local UTC time plus 5 seconds, and it is
  // positive.
  EXPECT_EQ(late.GetTimeStamp(),
            (PlatformLib::GameServerTime::GetLocalUTC() + Jy::BigTime::fromSeconds(5.0)).value);
  // Kept from construction: every listener of one raise sees one value.
  clock.advanceSeconds(3.0);
  EXPECT_EQ(Read<long long>("TimeStamp", late), late.GetTimeStamp());
  // A 64-bit field is never read as a narrower one.
  EXPECT_EQ(AsRTIValueProperty<int>(late.GetClass()->GetProperty("TimeStamp")), nullptr);
  // Resets the shared server time again so later tests start unsynchronised.
  time->Reset();
}

TEST_F(EventEmitterTest, SessionBeginReadsTheDeviceTextsFromTheSystem) {
  cSessionBeginEvent event;
  // The values are read through the reflected properties and compared with the system's device
  // name and OS version.
  EXPECT_EQ(Read<Jy::String>("DeviceType", event), PlatformLib::System::Get()->GetDeviceName());
  EXPECT_EQ(Read<Jy::String>("OSVersion", event), PlatformLib::System::Get()->GetOSVersion());
}

TEST_F(EventEmitterTest, TextPropertiesReadWhatTheRaiserGave) {
  const cPushNotificationTokenReceiveFailedEvent failed("NO_ERROR_MESSAGE");
  // The constructor takes the banner ID first and the URL second; the banner ID is checked through
  // its getter.
  const cBannerClickedEvent clicked("promo_3", "https://example.invalid/store");
  const cBannerShowedUpEvent shown("promo_4");
  EXPECT_EQ(Read<Jy::String>("ErrorMessage", failed), Jy::PureString("NO_ERROR_MESSAGE"));
  EXPECT_EQ(Read<Jy::String>("URL", clicked), Jy::PureString("https://example.invalid/store"));
  EXPECT_EQ(clicked.GetBannerID(), Jy::PureString("promo_3"));
  EXPECT_EQ(Read<Jy::String>("BannerID", shown), Jy::PureString("promo_4"));
  // The connect event keeps what it was made with, not what the system says now.
  const cGameServerConnectEvent connect(Jy::PureString("Tablet 7"), Jy::PureString("13.1"));
  EXPECT_EQ(Read<Jy::String>("DeviceType", connect), Jy::PureString("Tablet 7"));
  EXPECT_EQ(Read<Jy::String>("OSVersion", connect), Jy::PureString("13.1"));
  EXPECT_TRUE(connect.GetClass()->IsInstanceOf(&cSessionEventsEventBase::s_ClassRTI));
  // The menu events keep the integer they are given, including a negative one.
  EXPECT_EQ(cLOMMainMenuRootScreenOpened(3).GetParam(), 3);
  EXPECT_EQ(cLOMMainMenuRootScreenClosed(-1).GetParam(), -1);
  EXPECT_TRUE(cGameCenterPopUpEvent(true).IsSignedIn());
  EXPECT_FALSE(cGameCenterPopUpEvent(false).IsSignedIn());
}

// The value that `ActiveName` returns. Each case sets it before making an event, and that event
// reads it through the installed source.
Jy::String gActiveName;
Jy::String ActiveName() { return gActiveName; }

TEST_F(EventEmitterTest, TrailerEventKeepsTheActiveTableNameOnlyWhenItFits) {
  // The previous source is kept and put back at the end, so other code sees the source it had
  // before.
  auto previous = cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(&ActiveName);
  const std::string fits(128, 'a');
  const std::string tooLong(129, 'b');
  // A UTF-8 name of up to 128 bytes is kept whole. The 129-byte name and the empty name give
  // length 0. The first case's literal is 13 bytes long.
  const struct {
    std::string name;
    std::int32_t length;
  } cases[] = {{"Pinball \xC3\x9C"
                "ber",
                13},
               {fits, 128},
               {tooLong, 0},
               {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    // Sets the name with its explicit byte length, so the length check does not depend on a
    // terminating zero.
    gActiveName.set(c.name.data(), static_cast<std::int32_t>(c.name.size()));
    cZaruvidWatchTrailerEvent event(12);
    EXPECT_EQ(event.GetContextID(), 12);
    // The UTF-8 copy is measured in bytes: 128 is kept and 129 is dropped.
    EXPECT_EQ(event.GetTableNameUTF8().length, c.length);
    if (c.length > 0) {
      EXPECT_EQ(event.GetTableNameUTF8(), Jy::PureString(c.name.c_str()));
    }
    // The reflected "TableNameUTF8" property gives the same text as the getter.
    EXPECT_EQ(Read<Jy::PureString>("TableNameUTF8", event), event.GetTableNameUTF8());
    // The UTF-16 name is the whole name, also when the UTF-8 copy was dropped.
    Jy::Ucs2 whole;
    // Converts the same bytes independently to get the expected UTF-16 name, then compares it unit
    // by unit.
    ASSERT_TRUE(whole.set(c.name.data(), static_cast<std::int32_t>(c.name.size())));
    const Jy::Ucs2 read = Read<Jy::Ucs2>("TableName", event);
    ASSERT_EQ(read.length, whole.length);
    for (std::int32_t i = 0; i < read.length; ++i) EXPECT_EQ(read.data[i], whole.data[i]) << i;
  }
  // With no source installed, every name is empty and a default-made event has context ID -1.
  cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(nullptr);
  EXPECT_EQ(cZaruvidWatchTrailerEvent().GetTableNameUTF8().length, 0);
  EXPECT_EQ(cZaruvidWatchTrailerEvent().GetContextID(), -1);
  EXPECT_EQ(cZaruvidWatchTrailerEvent().GetTableName().length, 0);
  cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(previous);
}

TEST_F(EventEmitterTest, ObjectsMadeByNameOfTheRegisteredOnlyClassesCarryTheirFactoryValues) {
  cClassRTIRegistry* registry = cClassRTIRegistry::GetInstance();
  cObjectPtr avatar = registry->GetClass("cAvatarUnlockedEvent")->CreateObject();
  // A factory-made avatar event has ID -1.
  EXPECT_EQ(Read<int>("ID", *static_cast<cAvatarUnlockedEvent*>(avatar.mObject)), -1);
  avatar.Delete();
  // The three match events are made by name and must all derive from `cSkillzBaseEvent`. Each one
  // starts with Paid -1 and Bet 0.
  for (const char* name : {"cSkillzMatchStart", "cSkillzMatchFinished", "cSkillzMatchAborted"}) {
    SCOPED_TRACE(name);
    cClassRTIBase* record = registry->GetClass(name);
    cObjectPtr match = record->CreateObject();
    ASSERT_FALSE(match.IsNull());
    EXPECT_TRUE(record->IsInstanceOf(&cSkillzBaseEvent::s_ClassRTI));
    auto* event = static_cast<cSkillzBaseEvent*>(match.mObject);
    EXPECT_EQ(Read<int>("Paid", *event), -1);
    EXPECT_EQ(Read<float>("Bet", *event), 0.0f);
    // Ended through the record, which resets the handle to the null handle.
    record->DestroyObject(match);
    EXPECT_EQ(match, cObjectPtr());
  }
  // The remaining classes are each made by name and checked against their factory defaults.
  cObjectPtr popUp = registry->GetClass("cStartPopUpOpened")->CreateObject();
  EXPECT_EQ(static_cast<cStartPopUpOpened*>(popUp.mObject)->GetContextID(), -1);
  EXPECT_EQ(static_cast<cStartPopUpOpened*>(popUp.mObject)->GetForm(), -1);
  popUp.Delete();
  cObjectPtr tutorial = registry->GetClass("cTutorialEndEvent")->CreateObject();
  EXPECT_EQ(static_cast<cTutorialEndEvent*>(tutorial.mObject)->GetSeconds(), 0.0f);
  tutorial.Delete();
  cObjectPtr chooser = registry->GetClass("cGoogleAccountChooserEvent")->CreateObject();
  EXPECT_EQ(static_cast<cGoogleAccountChooserEvent*>(chooser.mObject)->GetResult(), 0);
  EXPECT_EQ(static_cast<cGoogleAccountChooserEvent*>(chooser.mObject)->GetAccount().length, 0);
  chooser.Delete();
  cObjectPtr skipped = registry->GetClass("cZaruvidTableDownloadSkippedEvent")->CreateObject();
  EXPECT_EQ(static_cast<cZaruvidTableDownloadSkippedEvent*>(skipped.mObject)->GetSource(), 0);
  skipped.Delete();
  cObjectPtr received = registry->GetClass("cPushNotificationReceivedEvent")->CreateObject();
  EXPECT_FALSE(static_cast<cPushNotificationReceivedEvent*>(received.mObject)->IsStartedWithNotification());
  received.Delete();
}

#ifndef NDEBUG
// Handler lists carry no lock: a raise from another thread is a programming
// error that debug builds stop on.
TEST_F(EventEmitterTest, ARaiseOffTheMainThreadTakesTheFatalStopInDebugBuilds) {
  // Makes the test's own thread the main thread and restores the previous value at the end, so
  // only the spawned thread counts as off the main thread.
  const pthread_t saved = Jy::mainThread;
  Jy::mainThread = pthread_self();
  {
    // While the guard is alive, a fatal stop throws `JyTest::FatalStopped` instead of ending the
    // process.
    JyTest::ScopedFatalThrow guard;
    bool stopped = false;
    // `stopped` is captured by reference and is read only after `join`, so the value written by
    // the thread is visible.
    std::thread other([&] {
      try {
        cTutorialSkippedEvent().Trigger();
      } catch (const JyTest::FatalStopped&) {
        stopped = true;
      }
    });
    other.join();
    EXPECT_TRUE(stopped);
    // A raise on the thread now registered as main passes without a stop.
    EXPECT_NO_THROW(cTutorialSkippedEvent().Trigger());
  }
  Jy::mainThread = saved;
}
#endif

TEST_F(EventEmitterTest, TheUtf16TableNameFollowsTheActiveTableAndRefusesBadText) {
  auto previous = cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(&ActiveName);
  gActiveName = "Mars";
  // The UTF-8 copy is taken now, while the name is "Mars".
  const cZaruvidWatchTrailerEvent event(1);
  gActiveName = "Venus";
  // Looked up when read, unlike the UTF-8 copy taken at construction.
  EXPECT_EQ(event.GetTableNameUTF8(), Jy::PureString("Mars"));
  // The UTF-16 name is looked up again when read. It now has the 5 units of "Venus".
  EXPECT_EQ(event.GetTableName().length, 5);
  EXPECT_EQ(event.GetTableName().data[0], 'V');
  gActiveName = "bad \xC3";
  // When the current name cannot be converted, the UTF-16 name comes back empty.
  EXPECT_EQ(event.GetTableName().length, 0);
  // Puts the previous source back so later tests see the source they had before.
  cZaruvidPlayStoreEventsEventBase::SetActiveTableNameSource(previous);
}

}  // namespace
