// The menus' screen and dashboard events: their properties, the active
// table's name and UID, and delivery while listeners come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "telemetry/AppEvents.h"

namespace {

// Builds a Jy::Ucs2 from a u16string by passing its char16_t units as uint16_t along with the unit
// count. Tests use it both for expected values and for the name the active-table source hands out.
Jy::Ucs2 Wide(const std::u16string& text) {
  Jy::Ucs2 out;
  out.set(reinterpret_cast<const std::uint16_t*>(text.data()), static_cast<std::int32_t>(text.size()));
  return out;
}

// Copies exactly length bytes of the PureString into a std::string, so gtest can compare and print
// it without needing a terminator.
std::string Narrow(const Jy::PureString& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// The active table a test sets up.
struct ActiveTable {
  // While present is false, Source reports that there is no table. The name and uid are then left
  // untouched, and the event has to fall back to an empty name and UID -1.
  static inline bool present = false;
  static inline std::u16string name;
  static inline std::int32_t uid = -1;
  // Installed as the event's active-table source. A test changes what later reads see just by
  // assigning the static fields; it does not have to reinstall anything.
  static bool Source(Jy::Ucs2& outName, std::int32_t& outUid) {
    if (!present) return false;
    outName = Wide(name);
    outUid = uid;
    return true;
  }
};

class MenuScreenEventsTest : public ::testing::Test {
 protected:
  // The registry is initialised first so that class lookup and property access work. The previous
  // source is kept so TearDown can put it back, which stops this test's callback from leaking into
  // other tests.
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    ActiveTable::present = false;
    previous = cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource(&ActiveTable::Source);
  }
  void TearDown() override { cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource(previous); }
  cZaruvidOnEnterScreenWithTableNameEvent::ActiveTableSource previous = nullptr;
};

// Reads a value through the registered run-time property rather than the C++ getter. A missing
// property, or one whose value type is not V, records a failure and returns V() so the rest of the
// test can still run.
template <class V, class T>
V ReadProperty(const char* property, const T& object) {
  tRTIPropertyBase<V>* typed = AsRTIValueProperty<V>(object.GetClass()->GetProperty(property));
  if (typed == nullptr) {
    ADD_FAILURE() << "no property " << property;
    return V();
  }
  // cObjectPtr takes a non-const object pointer, but the property getter only reads through it.
  return typed->GetProperty(cObjectPtr(const_cast<T*>(&object), object.GetClass()));
}

TEST_F(MenuScreenEventsTest, WithoutAnActiveTableTheNameIsEmptyAndTheUIDMinusOne) {
  // The first pass has Source installed but reporting no table. The second removes the source
  // altogether; TearDown reinstalls the saved one afterwards. Both passes must give an empty name
  // and UID -1.
  for (const bool withSource : {true, false}) {
    SCOPED_TRACE(withSource);
    if (!withSource) cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource(nullptr);
    cZaruvidOnEnterScreenWithTableNameEvent event("Loading");
    EXPECT_EQ(event.GetActiveTableNameUTF8().length, 0);
    EXPECT_EQ(event.GetActiveTableName().length, 0);
    EXPECT_EQ(event.GetActiveTableUID(), -1);
    EXPECT_EQ(Narrow(event.GetScreenName()), "Loading");
    EXPECT_EQ(Narrow(ReadProperty<Jy::String>("ScreenName", event)), "Loading");
  }
}

TEST_F(MenuScreenEventsTest, TheTableNameIsTakenWhenMadeAndCutAfterTheLastWholeCharacter) {
  struct Case {
    const char* what;
    std::u16string name;
    std::int32_t bytes;
  };
  // bytes is the expected UTF-8 length, against a 128-byte limit. In "cut", 50 two-byte characters
  // take 100 bytes and 9 three-byte ones reach 127; a tenth would need 130, so the cut falls
  // before it. Sixty-four two-byte characters fill 128 exactly, so the trailing "x" is dropped.
  const Case cases[] = {
      {"short", u"Ghost Ship", 10},
      // 50 two-byte characters, then three-byte ones: 100 + 9 * 3 fit in 128.
      {"cut", std::u16string(50, u'\u00e9') + std::u16string(20, u'\u20ac'), 127},
      {"exactly full", std::u16string(64, u'\u00e9'), 128},
      {"one byte over", std::u16string(64, u'\u00e9') + u"x", 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveTable::present = true;
    ActiveTable::name = c.name;
    ActiveTable::uid = 42;
    cZaruvidOnEnterScreenWithTableNameEvent event("TableGuide");
    const Jy::PureString utf8 = event.GetActiveTableNameUTF8();
    ASSERT_EQ(utf8.length, c.bytes);
    // The bytes kept decode to the start of the name.
    Jy::Ucs2 decoded;
    // Decoding succeeds only if no character was split. The decoded length, in UTF-16 units, then
    // picks the prefix of the name to compare with.
    ASSERT_TRUE(decoded.set(utf8.data, utf8.length));
    EXPECT_EQ(decoded, Wide(c.name.substr(0, static_cast<std::size_t>(decoded.length))));
    EXPECT_EQ(event.GetActiveTableUID(), 42);
    EXPECT_EQ(ReadProperty<Jy::PureString>("ActiveTableNameUTF8", event), utf8);
    // The UTF-16 name and the UID are read when asked; the UTF-8 one stays.
    ActiveTable::name = u"Other";
    ActiveTable::uid = 7;
    EXPECT_EQ(event.GetActiveTableName(), Wide(u"Other"));
    EXPECT_EQ(ReadProperty<Jy::Ucs2>("ActiveTableName", event), Wide(u"Other"));
    EXPECT_EQ(event.GetActiveTableUID(), 7);
    EXPECT_EQ(event.GetActiveTableNameUTF8(), utf8);
  }
}

TEST_F(MenuScreenEventsTest, EventsCarryTheirTextsAndCanBeMadeByClassName) {
  // The param event has to expose both texts as properties and still count as an instance of the
  // plain enter-screen class.
  cZaruvidOnEnterScreenWithParamEvent book("Book", "page3");
  EXPECT_EQ(Narrow(ReadProperty<Jy::String>("ScreenName", book)), "Book");
  EXPECT_EQ(Narrow(ReadProperty<Jy::String>("Param", book)), "page3");
  EXPECT_TRUE(book.GetClass()->IsInstanceOf(&cZaruvidOnEnterScreenEvent::s_ClassRTI));

  // The event is made by class name alone through the registry. Its default object has an empty
  // screen name, and Delete frees it.
  cClassRTIBase* cls =
      cClassRTIRegistry::GetInstance()->GetClass("cZaruvidPopupScreenActivatedWithParamsEvent");
  ASSERT_NE(cls, nullptr);
  ASSERT_NE(tEventEmitterRTIClass::AsEmitter(cls), nullptr);
  cObjectPtr made = cls->CreateObject();
  ASSERT_NE(made.mObject, nullptr);
  EXPECT_EQ(static_cast<cZaruvidPopupScreenActivatedWithParamsEvent*>(made.mObject)->GetScreenName().length,
            0);
  EXPECT_NE(cls->GetProperty("ScreenName"), nullptr);
  made.Delete();

  // Every one of these names must resolve to a registered class that has an event emitter.
  for (const char* name :
       {"cZaruvidOnEnterScreenEvent", "cZaruvidOnEnterScreenWithTableNameEvent",
        "cZaruvidOnEnterScreenWithParamEvent", "cOpenDashboardMenuEvent", "cZaruvidPopupScreenActivatedEvent",
        "cLOMMainMenuRootScreenOpened", "cLOMMainMenuRootScreenClosed", "cScreenOrientationChangedEvent"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(tEventEmitterRTIClass::AsEmitter(cClassRTIRegistry::GetInstance()->GetClass(name)), nullptr);
  }
}

// Unregisters itself on its first call.
struct Leaver {
  std::vector<std::string>* log;
  std::string name;
  bool leaves = false;
  // Logs "name:screen". A Leaver with leaves set then unregisters itself from the base class's
  // event while delivery is still running.
  void OnEvent(cObjectPtr handle) {
    log->push_back(name + ":" +
                   Narrow(static_cast<cZaruvidOnEnterScreenEvent*>(handle.mObject)->GetScreenName()));
    if (leaves) cZaruvidOnEnterScreenEvent::s_ClassRTI.mEvent.UnregisterAndDeleteEventHandlerByObject(this);
  }
  // Binds OnEvent to this object, which is how UnregisterAndDeleteEventHandlerByObject(this) later
  // finds the handler.
  tEventEmitterRTIClass::DelegateType Delegate() {
    return Jy::Delegate<void(cObjectPtr)>::create<Leaver, &Leaver::OnEvent>(*this);
  }
};

// first leaves during "Main", yet second must still hear "Main", and only second hears "Stats".
// The param event is not heard at all, because the handlers sit on the base class's emitter.
TEST_F(MenuScreenEventsTest, AListenerThatLeavesDuringDeliveryDoesNotDisturbIt) {
  std::vector<std::string> log;
  Leaver first{&log, "first", true};
  Leaver second{&log, "second", false};
  tEventEmitterRTIClass::EventType& event = cZaruvidOnEnterScreenEvent::s_ClassRTI.mEvent;
  event.RegisterEventHandler(first.Delegate());
  event.RegisterEventHandler(second.Delegate());
  cZaruvidOnEnterScreenEvent("Main").Trigger();
  // Only listeners of the exact class hear an event.
  cZaruvidOnEnterScreenWithParamEvent("Book", "p").Trigger();
  cZaruvidOnEnterScreenEvent("Stats").Trigger();
  EXPECT_EQ(log, (std::vector<std::string>{"first:Main", "second:Main", "second:Stats"}));
  // second is a local, and its delegate points at it, so it is unregistered before the test
  // returns.
  event.UnregisterAndDeleteEventHandlerByObject(&second);
  // Triggering an event that has no handlers must simply return.
  cOpenDashboardMenuEvent().Trigger();  // no listener: nothing happens
}

}  // namespace
