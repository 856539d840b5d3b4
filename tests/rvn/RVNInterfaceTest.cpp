/*
 * Tests `RVNInterface` as the engine's host. It checks text lookup, with its order of current
 * table, English table, then the key itself. It checks cutting UTF-16 keys to a UTF-8 byte limit,
 * which languages turn on localisation, the control method from the shared controller, and pending
 * launches. It also checks the score text made through the created interface. The fixture fills
 * the global string tables `tableStringTable` and `tableStringTable_eng` and sets German, and
 * `TearDown` empties them and goes back to "eng", because every test shares these globals and the
 * interface singleton.
 */
#include "rvn/RVNInterface.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "jy/input/Gamepad.h"
#include "rvn/balls/LauncherBase.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "table/Controller.h"
#include "vornix/VXEngine.h"

namespace {

std::u16string units(const VXUcs2& s) {
  // Copies the UTF-16 units out, so results can be compared as `std::u16string`.
  return std::u16string(reinterpret_cast<const char16_t*>(s.data), static_cast<std::size_t>(s.length));
}

Jy::PureUcs2 view(const std::u16string& s) {
  // A view without its own copy: it stays valid only while `s` lives.
  return Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(s.data()), static_cast<std::int32_t>(s.size()));
}

void add(StringTable& table, const char* key, const std::u16string& text) {
  table.addData(Jy::PureString(key), view(text));
}

class RVNInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes any interface left by an earlier test, so each test starts without one.
    VXInterface::DestroyInterface();
    tableStringTable.initialize();
    tableStringTable_eng.initialize();
    add(tableStringTable, "Million", u"Millionen");
    add(tableStringTable, "ONLY_CURRENT", u"nur hier");
    add(tableStringTable, "T\xC3\xBCr", u"Pforte");
    add(tableStringTable_eng, "Million", u"Million");
    add(tableStringTable_eng, "Million_s", u"Millions");
    add(tableStringTable_eng, "ONLY_ENGLISH", u"English only");
    // The tables are sorted after all adds and before any lookup; tests that add more entries sort
    // again.
    tableStringTable.sort();
    tableStringTable_eng.sort();
    gApplet.SetLanguage(Jy::PureString("ger"));
  }
  void TearDown() override {
    VXInterface::DestroyInterface();
    tableStringTable.initialize();
    tableStringTable_eng.initialize();
    gApplet.SetLanguage(Jy::PureString("eng"));
  }

  RVNInterface host;
};

struct LookupCase {
  const char* key;
  bool english;
  std::u16string expected;
};

TEST_F(RVNInterfaceTest, LooksUpTheCurrentLanguageThenEnglishThenTheKeyItself) {
  // Order of lookup: with `english` false the current table comes first, then English. With
  // `english` true only English is read. An empty key gives empty text in both cases.
  const LookupCase cases[] = {
      {"Million", false, u"Millionen"},
      {"Million", true, u"Million"},
      {"ONLY_ENGLISH", false, u"English only"},
      {"ONLY_CURRENT", true, u"ONLY_CURRENT"},  // English asked: the current table is not read
      {"ONLY_CURRENT", false, u"nur hier"},
      {"MISSING_KEY", false, u"MISSING_KEY"},
      {"MISSING_KEY", true, u"MISSING_KEY"},
      {"T\xC3\xBCr", false, u"Pforte"},
      {"T\xC3\xBCren", false, u"T\u00fcren"},  // a missing key comes back decoded
      {"", false, u""},
      {"", true, u""},
  };
  for (const LookupCase& c : cases) {
    const Jy::PureString key(c.key);
    EXPECT_EQ(units(host.GetString(Jy::PureString("any section"), key, c.english)), c.expected)
        << c.key << " english=" << c.english;

    // The same through the UTF-16 key.
    VXUcs2 wide;
    // The same key converted to UTF-16, so both lookup paths are checked to give the same answer.
    wide.Set(c.key);
    EXPECT_EQ(units(host.GetStringU16(Jy::PureString(""), wide.view(), c.english)), c.expected) << c.key;
  }
}

TEST_F(RVNInterfaceTest, EnglishLookupsNeverReadTheCurrentTable) {
  const LookupCase cases[] = {
      {"Million", true, u"Million"},
      {"ONLY_CURRENT", true, u"ONLY_CURRENT"},
      {"MISSING", true, u"MISSING"},
      {"", true, u""},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(units(host.GetEngString(Jy::PureString(), Jy::PureString(c.key))), c.expected) << c.key;
    VXUcs2 wide;
    wide.Set(c.key);
    EXPECT_EQ(units(host.GetEngStringU16(Jy::PureString(), wide.view())), c.expected) << c.key;
  }
  // A null UTF-16 key gives empty text rather than failing.
  EXPECT_EQ(units(host.GetStringU16(Jy::PureString(), Jy::PureUcs2(), false)), u"");
}

TEST_F(RVNInterfaceTest, TextsAreCopiesThatOutliveTheTables) {
  const VXUcs2 text = host.GetString(Jy::PureString(), Jy::PureString("Million"), false);
  // The result owns its units, so clearing and refilling the table below leaves it unchanged.
  EXPECT_TRUE(text.IsOwned());
  tableStringTable.initialize();  // the next table's texts replace these
  add(tableStringTable, "Million", u"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  EXPECT_EQ(units(text), u"Millionen");
}

struct CutCase {
  const char* name;
  std::u16string key;
  std::int32_t expectedBytes;
};

TEST_F(RVNInterfaceTest, LongUtf16KeysAreCutOnACharacterBoundaryAt1024Bytes) {
  const std::u16string ascii1023(1023, u'a');
  // Cases worked through: 1023 + 2 = 1025 puts the cut before the "é" at 1023. 341 × 3 = 1023 euro
  // signs fit, while 342 would need 1026. The surrogate pair counts 6 bytes here, so 1018 + 6 =
  // 1024 fits but 1020 + 6 = 1026 cuts at 1020. A lone high surrogate counts 3, so 1021 + 3 =
  // 1024.
  const CutCase cases[] = {
      {"exactly 1024 ASCII", std::u16string(1024, u'k'), 1024},
      {"1030 ASCII", std::u16string(1030, u'k'), 1024},
      {"two-byte character across the limit", ascii1023 + u"\u00e9", 1023},
      {"three-byte characters", std::u16string(400, u'\u20ac'), 1023},  // 341 x 3 bytes
      {"pair across the limit", std::u16string(1020, u'a') + u"\U0001F600", 1020},
      {"pair that fits", std::u16string(1018, u'a') + u"\U0001F600", 1024},
      {"lone high surrogate", std::u16string(1021, u'a') + std::u16string(1, char16_t(0xD800)), 1024},
  };
  for (const CutCase& c : cases) {
    char out[RVNInterface::kMaxKeyBytes + 16];
    // The whole buffer is filled with 0x55, so any byte written from `kMaxKeyBytes` onward shows
    // up in the loop below.
    std::memset(out, 0x55, sizeof out);
    EXPECT_EQ(RVNInterface::KeyToUtf8(view(c.key), out), c.expectedBytes) << c.name;
    for (std::size_t i = RVNInterface::kMaxKeyBytes; i < sizeof out; ++i) {
      ASSERT_EQ(out[i], 0x55) << c.name << ": wrote past the limit";
    }
    // The cut key comes back whole as the missing key's own text.
    const VXUcs2 text = host.GetStringU16(Jy::PureString(), view(c.key), false);
    VXStr back;
    back.Set(text.view());
    // Converting the returned text back to UTF-8 gives exactly the cut byte count, so the lookup
    // used the same cut key.
    EXPECT_EQ(back.length, c.expectedBytes) << c.name;
    EXPECT_EQ(std::u16string(units(text)), c.key.substr(0, static_cast<std::size_t>(text.length))) << c.name;
  }
}

TEST_F(RVNInterfaceTest, LocalisationFollowsTheApplicationLanguage) {
  struct Case {
    const char* language;
    bool enabled;
  };
  // Only these eight codes turn localisation on; near-misses such as "en" and "engl", and the
  // empty code, leave it off.
  const Case cases[] = {
      {"eng", true}, {"us_en", true}, {"fr", true},     {"us_fr", true}, {"ita", true},
      {"ger", true}, {"spa", true},   {"us_spa", true}, {"jpn", false},  {"rus", false},
      {"en", false}, {"engl", false}, {"", false},
  };
  for (const Case& c : cases) {
    gApplet.SetLanguage(Jy::PureString(c.language));
    EXPECT_EQ(host.IsLocalizationEnabled(), c.enabled) << c.language;
  }
  EXPECT_TRUE(host.IsFreeViewEnabled());
}

TEST_F(RVNInterfaceTest, ControlMethodIsTheActiveNodesGamepadReadyFlag) {
  // The global pad is saved here and restored at the end, with the controller processed again, so
  // later tests see it unchanged.
  const Jy::Gamepad saved = Jy::gamepads[0];
  struct Case {
    std::uint8_t padInitialised;
    std::int32_t activeNode;
    std::int32_t expected;
  };
  // Node 1 is never filled: it reads as no gamepad.
  const Case cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    Jy::gamepads[0].initialized = c.padInitialised;
    controller.gamepadIndex = 0;
    // `process` runs with the case's pad flag before `activeNode` is pointed at the node being
    // tested.
    controller.process(0.01f);
    controller.activeNode = &controller.nodes[c.activeNode];
    EXPECT_EQ(host.GetControlMethod(), c.expected) << int(c.padInitialised) << "/" << c.activeNode;
  }
  controller.activeNode = &controller.nodes[0];
  Jy::gamepads[0] = saved;
  controller.process(0.01f);
}

TEST_F(RVNInterfaceTest, TheControllersSwipeGivesWayToThePendingLaunch) {
  ASSERT_NE(controller.launchPending, nullptr);
  // With no launcher present, `launchPending()` is false.
  EXPECT_FALSE(controller.launchPending()) << "no table runs";
  LauncherBase launcher;
  // Setting `launchReq` on a launcher that only sits on the stack is enough for `launchPending` to
  // report it.
  launcher.launchReq = 1;
  EXPECT_TRUE(controller.launchPending());
  launcher.launchReq = 0;
  EXPECT_FALSE(controller.launchPending());
}

TEST_F(RVNInterfaceTest, CreatedAsTheHostItFeedsTheScoreText) {
  add(tableStringTable, "Score_Separator_Char", u".");
  add(tableStringTable, "Million_s", u"Millionen");
  tableStringTable.sort();
  VXInterface::CreateInterface<RVNInterface>();
  VXInterface* first = VXInterface::m_Instance;
  // A second `CreateInterface` keeps the first instance rather than replacing it.
  VXInterface::CreateInterface<RVNInterface>();
  ASSERT_EQ(VXInterface::m_Instance, first);
  EXPECT_NE(dynamic_cast<RVNInterface*>(first), nullptr);

  EXPECT_EQ(first->GetScoreSeparatorChar(), u'.');
  VXEngine localised(16, 0, 0);
  VXEngine notLocalised(16, 0, 0);
  notLocalised.SetLocalizationFlag(false);
  EXPECT_EQ(units(Point2Str(&localised, 1234567, true)), u"1.234.567");
  // Millions use the current table's "Million_s" when the engine is localised and German is on;
  // otherwise the English text is used.
  EXPECT_EQ(units(Point2Str(&localised, 3000000, true)), u"3 Millionen");  // localised table, German enabled
  EXPECT_EQ(units(Point2Str(&notLocalised, 3000000, true)), u"3 Millions");  // table not localised: English
  gApplet.SetLanguage(Jy::PureString("jpn"));
  EXPECT_EQ(units(Point2Str(&localised, 3000000, true)), u"3 Millions");  // language without localised texts
}

}  // namespace
