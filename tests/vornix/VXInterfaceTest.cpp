/*
 * Tests the host interface base class through a host whose texts come from a map. The areas
 * covered are the clock offset, the default answers, the cached score separator, the registry of
 * named component services, the single global instance, and score formatting with Point2Str.
 * TestHost counts every string request and records its section and language, so tests can check
 * what was asked. HostFixture destroys the global instance before and after each test, so one
 * test's host never carries into the next.
 */
#include "vornix/VXEngine.h"
#include "vornix/VXInterface.h"

#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Copies the UCS-2 code units into a u16string so results compare directly with u"" literals; the
// length comes from the struct rather than from a terminator.
std::u16string units(const VXUcs2& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.data), static_cast<std::size_t>(s.length));
}

// A host whose texts come from a map; it records how it was asked.
class TestHost : public VXInterface {
 public:
  std::map<std::string, std::u16string> texts;
  int getStringCalls = 0;
  int initializeCalls = 0;
  bool lastEnglish = false;
  std::string lastSection;
  bool localisationEnabled = true;

  void Initialize() override { ++initializeCalls; }
  bool IsLocalizationEnabled() override { return localisationEnabled; }

  // Answers by key alone and records the section and language only for the tests to inspect; an
  // unknown key gives an empty VXUcs2.
  VXUcs2 GetString(const Jy::PureString& section, const Jy::PureString& key, bool english) override {
    ++getStringCalls;
    lastEnglish = english;
    // A null section is recorded as an empty string.
    lastSection.assign(section.data != nullptr ? section.data : "", static_cast<std::size_t>(section.length));
    const auto it = texts.find(std::string(key.data, static_cast<std::size_t>(key.length)));
    VXUcs2 result;
    if (it != texts.end()) {
      result.Set(reinterpret_cast<const std::uint16_t*>(it->second.data()),
                 static_cast<std::uint32_t>(it->second.size()));
    }
    return result;
  }
  // The lookups keyed by UCS-2 are not used by these tests and answer empty.
  VXUcs2 GetStringU16(const Jy::PureString&, const Jy::PureUcs2&, bool) override { return VXUcs2(); }
  // Routes the English lookup through GetString, so it is counted and recorded with english set to
  // true.
  VXUcs2 GetEngString(const Jy::PureString& section, const Jy::PureString& key) override {
    return GetString(section, key, true);
  }
  VXUcs2 GetEngStringU16(const Jy::PureString&, const Jy::PureUcs2&) override { return VXUcs2(); }
};

// A component whose interface type is whatever name it is given, so several services can be
// registered under chosen names.
class NamedService : public VXComponentInterface {
 public:
  explicit NamedService(const char* name) : name_(name) {}
  VXStr GetComponentInterfaceType() const override { return VXStr::Ref(name_); }

 private:
  const char* name_;
};

class OsbService : public VXComponentInterface {
 public:
  // The same type string is available statically and through the virtual method.
  static VXStr InterfaceType() { return VXStr::Ref("OSBInterface"); }
  VXStr GetComponentInterfaceType() const override { return InterfaceType(); }
};

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override { VXInterface::DestroyInterface(); }
  void TearDown() override { VXInterface::DestroyInterface(); }
};

// Trace: at a virtual uptime of 100 s the host reads 100. SetTime(10) reads 10, and 2.5 s later it
// reads 12.5. ResetTime drops the offset, so the host reads the uptime of 102.5 and the offset is
// 0.
TEST(VXInterfaceClock, SetTimeContinuesFromTheGivenTimeAndResetTimeReturnsToTheUptime) {
  Jy::ScopedVirtualClock clock;
  clock.advanceSeconds(100.0);
  TestHost host;
  EXPECT_NEAR(host.GetTime(), 100.0f, 1e-4f);
  host.SetTime(10.0f);
  EXPECT_NEAR(host.GetTime(), 10.0f, 1e-4f);
  clock.advanceMilliseconds(2500);
  EXPECT_NEAR(host.GetTime(), 12.5f, 1e-4f);
  host.SetTime(20.0f);
  EXPECT_NEAR(host.GetTime(), 20.0f, 1e-4f);
  host.ResetTime();
  EXPECT_NEAR(host.GetTime(), 102.5f, 1e-4f);
  EXPECT_EQ(host.GetTimeOffset(), 0.0f);
}

// Output through the write calls is accepted in full but leaves the position at 0. RegisterString
// performs exactly one non-English lookup.
TEST(VXInterfaceDefaults, AnswerTheFrameworkDefaultsAndDiscardOutput) {
  TestHost host;
  EXPECT_EQ(host.GetControlMethod(), 2);
  EXPECT_TRUE(host.IsFreeViewEnabled());
  EXPECT_EQ(host.GetFrameRate(), 60.0f);
  const char bytes[] = "dropped";
  EXPECT_EQ(host.writeRaw(bytes, 7), 7);
  host.writeSafe(bytes, 7);
  EXPECT_EQ(host.position(), 0);
  host.RegisterString(Jy::PureString("dm"), Jy::PureString("Million"));
  EXPECT_EQ(host.getStringCalls, 1);
  EXPECT_FALSE(host.lastEnglish);
}

struct SeparatorCase {
  const char* name;
  bool present;
  std::u16string text;
  std::uint16_t expected;
};

// A text of exactly one code unit becomes the separator, including a space or a non-breaking
// space. A missing text, an empty text, two units or a single NUL unit all fall back to a comma.
TEST(VXInterfaceSeparator, OneUnitIsTheSeparatorAnythingElseIsAComma) {
  const SeparatorCase cases[] = {
      {"missing", false, u"", u','},     {"blank", true, u" ", u' '},
      {"two units", true, u"..", u','},  {"empty", true, u"", u','},
      {"nbsp", true, u"\u00a0", 0x00A0}, {"nul", true, std::u16string(1, u'\0'), u','},
  };
  for (const SeparatorCase& c : cases) {
    TestHost host;
    if (c.present) host.texts["Score_Separator_Char"] = c.text;
    EXPECT_EQ(host.GetScoreSeparatorChar(), c.expected) << c.name;
    // The second call must not query the host again, because the first answer is cached in the
    // host.
    const int calls = host.getStringCalls;
    EXPECT_EQ(host.GetScoreSeparatorChar(), c.expected) << c.name;
    EXPECT_EQ(host.getStringCalls, calls) << c.name << ": cached";
    EXPECT_FALSE(host.lastEnglish);
    // The separator is requested with an empty section and in the local language.
    EXPECT_EQ(host.lastSection, "");
  }
}


// Services are matched on the exact name: the prefix "OSB" and unknown names give null.
TEST(VXInterfaceComponents, RegisteredServicesAreFoundByNameAndUnknownNamesGiveNull) {
  TestHost host;
  NamedService upgrades("UpgradeProgressInterface");
  OsbService osb;
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("OSBInterface")), nullptr);
  host.RegisterComponentInterface(&upgrades);
  host.RegisterComponentInterface(&osb);
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("OSBInterface")), &osb);
  EXPECT_EQ(host.GetComponentInterface<OsbService>(), &osb);
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("UpgradeProgressInterface")), &upgrades);
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("Nothing")), nullptr);
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("OSB")), nullptr);

  host.UnregisterComponentInterface(&osb);
  EXPECT_EQ(host.GetComponentInterface<OsbService>(), nullptr);
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("UpgradeProgressInterface")), &upgrades);
  // Removing a service that is not registered, or registering null, leaves the registered services
  // unchanged.
  host.UnregisterComponentInterface(&osb);  // twice: nothing left to remove
  host.RegisterComponentInterface(nullptr);
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("UpgradeProgressInterface")), &upgrades);
}

TEST(VXInterfaceComponents, ALaterServiceReplacesTheNameAndSurvivesItsPredecessorLeaving) {
  TestHost host;
  NamedService first("OSBInterface");
  NamedService second("OSBInterface");
  host.RegisterComponentInterface(&first);
  // Registering the same pointer twice still leaves one entry, so a single unregister clears the
  // name.
  host.RegisterComponentInterface(&first);  // twice: still one entry
  host.UnregisterComponentInterface(&first);
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("OSBInterface")), nullptr);

  host.RegisterComponentInterface(&first);
  // The later service takes the name, and removing the earlier one does not take the name away
  // from it.
  host.RegisterComponentInterface(&second);
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("OSBInterface")), &second);
  host.UnregisterComponentInterface(&first);
  EXPECT_EQ(host.GetComponentInterface(VXStr::Ref("OSBInterface")), &second);
}

// CreateInterface keeps the existing instance and calls Initialize again each time;
// DestroyInterface is allowed when no instance exists.
TEST_F(HostFixture, CreateInterfaceKeepsOneInstanceAndInitialisesEachTime) {
  EXPECT_EQ(VXInterface::m_Instance, nullptr);
  VXInterface::CreateInterface<TestHost>();
  VXInterface* first = VXInterface::m_Instance;
  ASSERT_NE(first, nullptr);
  VXInterface::CreateInterface<TestHost>();
  EXPECT_EQ(VXInterface::m_Instance, first);
  EXPECT_EQ(static_cast<TestHost*>(first)->initializeCalls, 2);
  VXInterface::DestroyInterface();
  EXPECT_EQ(VXInterface::m_Instance, nullptr);
  VXInterface::DestroyInterface();  // nothing to delete
}

struct ScoreCase {
  std::uint64_t score;
  bool millions;
  std::u16string expected;
};

// Digits are grouped in threes. With millions requested and a score that is a whole number of
// millions, the count is printed with the host's singular or plural word: 1000000 gives "1
// Million", and 1234000000 gives 1234, grouped as "1,234 Millions". 1500000 is not whole and is
// printed in full.
TEST_F(HostFixture, Point2StrGroupsDigitsAndNamesWholeMillions) {
  VXInterface::CreateInterface<TestHost>();
  auto* host = static_cast<TestHost*>(VXInterface::m_Instance);
  host->texts["Million"] = u"Million";
  host->texts["Million_s"] = u"Millions";
  VXEngine english(16, 0, 0);
  english.SetLocalizationFlag(false);
  const ScoreCase cases[] = {
      {0, false, u"0"},
      {0, true, u"0"},
      {7, false, u"7"},
      {999, false, u"999"},
      {1000, false, u"1,000"},
      {12345, false, u"12,345"},
      {999999, true, u"999,999"},
      {1000000, false, u"1,000,000"},
      {1000000, true, u"1 Million"},
      {2000000, true, u"2 Millions"},
      {3000000, true, u"3 Millions"},
      {1500000, true, u"1,500,000"},
      {1234000000, true, u"1,234 Millions"},
      {18446744073709551615ull, false, u"18,446,744,073,709,551,615"},
  };
  for (const ScoreCase& c : cases) {
    EXPECT_EQ(units(Point2Str(&english, c.score, c.millions)), c.expected) << c.score;
  }
  // The million words are looked up in the section "Point2Str".
  EXPECT_EQ(host->lastSection, "Point2Str");
}

// The cached separator survives a change to the host's text until CreateInterface runs again on
// the same instance, after which the new text is read.
TEST_F(HostFixture, CreatingTheInterfaceAgainLooksTheSeparatorUpAgain) {
  VXInterface::CreateInterface<TestHost>();
  auto* host = static_cast<TestHost*>(VXInterface::m_Instance);
  host->texts["Score_Separator_Char"] = u".";
  EXPECT_EQ(host->GetScoreSeparatorChar(), u'.');
  host->texts["Score_Separator_Char"] = u" ";
  EXPECT_EQ(host->GetScoreSeparatorChar(), u'.') << "cached";
  VXInterface::CreateInterface<TestHost>();
  ASSERT_EQ(VXInterface::m_Instance, host);
  EXPECT_EQ(host->GetScoreSeparatorChar(), u' ');
}

// The separator comes from the global host, even when the engine is null.
TEST_F(HostFixture, Point2StrUsesTheHostSeparatorAndAsksInEnglishUnlessLocalised) {
  VXInterface::CreateInterface<TestHost>();
  auto* host = static_cast<TestHost*>(VXInterface::m_Instance);
  host->texts["Score_Separator_Char"] = u" ";
  host->texts["Million_s"] = u"Mio";
  EXPECT_EQ(units(Point2Str(nullptr, 12345, false)), u"12 345");

  struct Case {
    bool flag;
    bool hostEnabled;
    bool english;
  };
  // A lookup is in the local language only when both the engine flag and the host's
  // IsLocalizationEnabled are true; every other combination asks in English.
  const Case cases[] = {{false, true, true}, {true, false, true}, {true, true, false}, {false, false, true}};
  for (const Case& c : cases) {
    host->localisationEnabled = c.hostEnabled;
    VXEngine table(16, 0, 0);
    table.SetLocalizationFlag(c.flag);
    // 4000000 is four whole millions, so it takes the plural word, here "Mio".
    EXPECT_EQ(units(Point2Str(&table, 4000000, true)), u"4 Mio");
    EXPECT_EQ(host->lastEnglish, c.english) << c.flag << c.hostEnabled;
  }
}

// Formatting with no global host is a fatal stop.
TEST_F(HostFixture, Point2StrWithoutAHostIsTheFatalStop) { EXPECT_FATAL(Point2Str(nullptr, 5, false)); }

}  // namespace
