/*
 * Checks how RTI properties of different value kinds behave on a small class that is registered
 * only through the RTI macros. Each test looks up a property through the class record's
 * GetProperty and builds an object handle from the holder and that record. It then reads through
 * the typed view AsRTIValueProperty, writes through it, or feeds it a configuration node. SetUp
 * initializes the registry before each test.
 */
#include "gui/RTIProperty.h"

#include <gtest/gtest.h>

#include "gui/ClassRTI.h"

#include <string>
#include "jy/core/Config.h"
#include "tests/support/FatalCatcher.h"

namespace {

// A class read only by code: a UTF-16 getter beside values of other types.
class cWideTextHolder {
  RTI_DECLARE_ROOT_CLASS(cWideTextHolder)

 public:
  virtual ~cWideTextHolder() = default;
  const Jy::Ucs2& GetWide() const { return mWide; }
  int GetLevel() const { return mLevel; }
  void Poke() {}

  Jy::Ucs2 mWide;
  int mCount = 0;
  long long mBig = 0;
  float mScale = 0.0f;
  bool mOn = false;
  Jy::String mCaption;
  int mLevel = 0;
};

// InitClass registers eight entries: two getter-backed properties, five member properties and one
// function. The kinds test below expects each property to answer only to its own value type, and
// the function to answer to none.
RTI_DEFINE_CLASS(cWideTextHolder)
void cWideTextHolder::InitClass(cClassRTIBase* rti, cWideTextHolder*) {
  RTI_ADD_GETTER_PROPERTY(rti, cWideTextHolder, "Wide", GetWide);
  RTI_ADD_PROPERTY(rti, cWideTextHolder, "Count", mCount);
  RTI_ADD_PROPERTY(rti, cWideTextHolder, "Big", mBig);
  RTI_ADD_PROPERTY(rti, cWideTextHolder, "Scale", mScale);
  RTI_ADD_PROPERTY(rti, cWideTextHolder, "On", mOn);
  RTI_ADD_PROPERTY(rti, cWideTextHolder, "Caption", mCaption);
  RTI_ADD_GETTER_PROPERTY(rti, cWideTextHolder, "Level", GetLevel);
  RTI_ADD_FUNCTION(rti, cWideTextHolder, "Poke", Poke);
}

class RTIPropertyKindsTest : public ::testing::Test {
 protected:
  void SetUp() override { cClassRTIRegistry::GetInstance()->Initialize(); }
  // Tests assert the result is non-null before using it.
  cRTIProperty* Property(const char* name) { return cWideTextHolder::s_ClassRTI.GetProperty(name); }
  // Pairs the fixture's holder with its class record, which is the form the property calls take as
  // their object argument.
  cObjectPtr Handle() { return cObjectPtr(&holder, &cWideTextHolder::s_ClassRTI); }
  cWideTextHolder holder;
};

TEST_F(RTIPropertyKindsTest, AUcs2GetterReadsTheWholeText) {
  // The text is set from 11 bytes and must read back as 9 UTF-16 units; positions 2 and 3 are
  // checked against their code values.
  ASSERT_TRUE(holder.mWide.set("Gr\xC3\xBC\xC3\x9F Gott", 11));
  auto* wide = AsRTIValueProperty<Jy::Ucs2>(Property("Wide"));
  ASSERT_NE(wide, nullptr);
  const Jy::Ucs2 read = wide->GetProperty(Handle());
  ASSERT_EQ(read.length, 9);
  EXPECT_EQ(read.data[2], 0x00FC);
  EXPECT_EQ(read.data[3], 0x00DF);
  // Compares the whole text, not only its length.
  EXPECT_TRUE(read == holder.mWide);
  // Setting through the property is refused quietly: events give no setter.
  wide->SetProperty(Handle(), Jy::Ucs2());
  // Still 9 units; had the empty value been stored, the length would be 0.
  EXPECT_EQ(holder.mWide.length, 9);
}

// Configuration is the program's own data: setting a UTF-16 text from it
// stops, naming the key. (Scripts get an error instead, SQScriptTest.)
TEST_F(RTIPropertyKindsTest, Ucs2PropertiesStopWhenConfigurationSetsThem) {
  Jy::Config config;
  Jy::TextFileMessages messages;
  // The loaded text holds one entry, so config.nodes[0] is the "Wide" node passed below.
  ASSERT_TRUE(config.load(Jy::ConstString("Wide = text"), messages));
  cRTIProperty* wide = Property("Wide");
  ASSERT_NE(wide, nullptr);
  std::string reason;
  // While guard lives, a fatal stop surfaces as FatalStopped and is caught here; if no stop
  // happens, reason stays empty and the expectation fails.
  try {
    JyTest::ScopedFatalThrow guard;
    wide->SerializeFrom(Handle(), config.nodes[0], nullptr);
  } catch (const JyTest::FatalStopped& stop) {
    reason = stop.reason;
  }
  EXPECT_EQ(reason, "Wide: this property cannot be set from configuration");
}

TEST_F(RTIPropertyKindsTest, ATypedViewMatchesOnlyThePropertysOwnValueType) {
  struct Case {
    const char* name;
    bool asBool, asInt, asLongLong, asFloat, asString, asPureString, asUcs2;
  };
  // Each row marks which of the seven typed views must succeed. Level is a getter yet reads as int
  // like Count, and Poke, a function, matches none.
  const Case cases[] = {
      {"Wide", false, false, false, false, false, false, true},
      {"Count", false, true, false, false, false, false, false},
      {"Big", false, false, true, false, false, false, false},
      {"Scale", false, false, false, true, false, false, false},
      {"On", true, false, false, false, false, false, false},
      {"Caption", false, false, false, false, true, false, false},
      {"Level", false, true, false, false, false, false, false},
      {"Poke", false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cRTIProperty* property = Property(c.name);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(AsRTIValueProperty<bool>(property) != nullptr, c.asBool);
    EXPECT_EQ(AsRTIValueProperty<int>(property) != nullptr, c.asInt);
    EXPECT_EQ(AsRTIValueProperty<long long>(property) != nullptr, c.asLongLong);
    EXPECT_EQ(AsRTIValueProperty<float>(property) != nullptr, c.asFloat);
    EXPECT_EQ(AsRTIValueProperty<Jy::String>(property) != nullptr, c.asString);
    EXPECT_EQ(AsRTIValueProperty<Jy::PureString>(property) != nullptr, c.asPureString);
    EXPECT_EQ(AsRTIValueProperty<Jy::Ucs2>(property) != nullptr, c.asUcs2);
  }
  // A null property gives a null view rather than a crash.
  EXPECT_EQ(AsRTIValueProperty<int>(nullptr), nullptr);
  holder.mCount = -7;
  // 1 << 40 does not fit in 32 bits, so reading it back intact shows the long long view keeps all
  // 64 bits.
  holder.mBig = 1LL << 40;
  auto* count = AsRTIValueProperty<int>(Property("Count"));
  auto* big = AsRTIValueProperty<long long>(Property("Big"));
  ASSERT_TRUE(count != nullptr && big != nullptr);
  EXPECT_EQ(count->GetProperty(Handle()), -7);
  EXPECT_EQ(big->GetProperty(Handle()), 1LL << 40);
}

}  // namespace
