/*
 * Tests two system objects through the rig's scripting layer: a dot-matrix handler and a
 * table-settings interface. The handler switches the host's operator-menu display on and off, with
 * a size, a position and a colour preset. The settings interface records local high scores,
 * answers language signals and passes options on to the table and the game. Each fixture builds
 * its object in SetUp with BuildWith, then drives it by named calls through Call or by setting its
 * fields directly. Checks read the host PlayTable's menu fields, the palette, Recorder::log and
 * the user profile. TableSettingsTest seeds a catalogue record for table 7 and resets the profile,
 * string tables, interface and applet language in TearDown, so later tests start from the same
 * globals.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordsRig.h"
#include "content/UserProfile.h"
#include "rvn/RVNInterface.h"
#include "rvn/system/DotMatrixHandler.h"
#include "rvn/system/TableSettings.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "table/PlayTable.h"

namespace {

using namespace systemtest;
using StockTest::Call;

// Builds one DotMatrixHandler named "dmd" with an empty script body, so nothing else reacts to its
// calls.
class DotMatrixHandlerTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so a failed build never reaches the
    // calls on a null handler_.
    ASSERT_TRUE(BuildWith("dmd", "DotMatrixHandler", ""));
    handler_ = Get<DotMatrixHandler>("dmd");
  }
  // Dereferences GetHost without a check, so the rig's table must have a host.
  PlayTable& Host() { return *table().GetHost(); }

  DotMatrixHandler* handler_ = nullptr;
};

// A size chosen while off is only stored: the mode stays none and the host keeps the layout's size
// until "On" applies it, giving size 1 for Small.
TEST_F(DotMatrixHandlerTest, ASizeChosenWhileOffIsDrawnWhenSwitchedOn) {
  const std::int32_t layoutSize = Host().GetDMSize();
  Call(handler_, "DMD_size_Small");
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuNone);
  EXPECT_EQ(Host().GetDMSize(), layoutSize);
  Call(handler_, "On");
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuScriptDisplay);
  EXPECT_EQ(Host().GetDMSize(), 1);
  // No position was chosen, so the host gets -1.
  EXPECT_EQ(Host().operatorMenuDisplayPosition, -1);
}

TEST_F(DotMatrixHandlerTest, ThePositionIsKeptAcrossOffAndOn) {
  Call(handler_, "On");
  Call(handler_, "DMD_Position_topRight");
  EXPECT_EQ(Host().GetDMPos(), 2);
  Call(handler_, "Off");
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuNone);
  Call(handler_, "On");
  EXPECT_EQ(Host().GetDMPos(), 2);
  // No size was ever chosen, so switching on falls back to 3, the same size Reset stores.
  EXPECT_EQ(Host().GetDMSize(), 3);
}

// Unlike PostLoad, which keeps an open menu's mode, the named On and Off calls replace it.
TEST_F(DotMatrixHandlerTest, OnAndOffTakeTheModeFromAnOpenOperatorMenu) {
  Host().setOperatorMenuMode(operatorMenuOpen, false);
  Call(handler_, "On");
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuScriptDisplay);
  Host().setOperatorMenuMode(operatorMenuOpen, false);
  Call(handler_, "Off");
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuNone);
}

// Only the size is forced: Medium gives 2, while the position stays where the layout put it.
TEST_F(DotMatrixHandlerTest, TheLayoutsPositionWithTheForcedSize) {
  const std::int32_t layoutPosition = Host().GetDMPos();
  Call(handler_, "DMD_size_Medium");
  Call(handler_, "On");
  EXPECT_EQ(Host().GetDMPos(), layoutPosition);
  EXPECT_EQ(Host().GetDMSize(), 2);
}

// One PostLoad scenario: the host mode before, the handler's stored On, size and position, then
// the host mode, size and position expected afterwards.
struct LoadCase {
  const char* what;
  OperatorMenuMode modeBefore;
  bool on;
  std::int64_t size;
  std::int64_t position;
  OperatorMenuMode modeAfter;
  std::int32_t hostSize;
  std::int32_t hostPosition;
};

// Values past 32 bits show that the full 64-bit value is checked. (1<<32)+1 would read as 1, a
// valid size, if cut to 32 bits, yet the host keeps its default 3. Sizes 4 and -1 and positions 5
// and -2 fall back the same way, to 3 and -1.
TEST_F(DotMatrixHandlerTest, ALoadedStateIsAppliedAndItsUnknownCodesTakeTheDefaults) {
  const LoadCase cases[] = {
      {"on, no menu", operatorMenuNone, true, 1, 4, operatorMenuScriptDisplay, 1, 4},
      {"on, menu open: its mode stays", operatorMenuOpen, true, 1, 4, operatorMenuOpen, 1, 4},
      {"off in mode 3", operatorMenuScriptDisplay, false, 1, 4, operatorMenuNone, 3, -1},
      {"size 4 and position 5", operatorMenuNone, true, 4, 5, operatorMenuScriptDisplay, 3, -1},
      {"size -1 and position -2", operatorMenuNone, true, -1, -2, operatorMenuScriptDisplay, 3, -1},
      {"past 32 bits", operatorMenuNone, true, (std::int64_t{1} << 32) + 1, (std::int64_t{1} << 32) + 2,
       operatorMenuScriptDisplay, 3, -1},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same host state (size 3, position -1), so an earlier case cannot
    // leak into the next.
    Host().setOperatorMenuMode(c.modeBefore, true);
    Host().operatorMenuDisplaySize = 3;
    Host().operatorMenuDisplayPosition = -1;
    handler_->On = c.on;
    handler_->last_size = c.size;
    handler_->last_pos = c.position;
    handler_->PostLoad();
    EXPECT_EQ(Host().operatorMenuMode, c.modeAfter);
    EXPECT_EQ(Host().operatorMenuDisplaySize, c.hostSize);
    EXPECT_EQ(Host().operatorMenuDisplayPosition, c.hostPosition);
    // While on, the handler's stored fields are rewritten to what the host received, so unknown
    // codes become 3 and -1. When off they are not checked.
    if (c.on) {
      EXPECT_EQ(handler_->last_size, c.hostSize);
      EXPECT_EQ(handler_->last_pos, c.hostPosition);
    }
  }
}

// Stored codes 77 and -9 are not passed to the host by "On": it keeps size 3 and position -1.
TEST_F(DotMatrixHandlerTest, AStoredSizeOutsideTheClassesIsNotHandedToTheHostBySwitchingOn) {
  handler_->last_size = 77;
  handler_->last_pos = -9;
  Call(handler_, "On");
  EXPECT_EQ(Host().operatorMenuDisplaySize, 3);
  EXPECT_EQ(Host().operatorMenuDisplayPosition, -1);
}

// A preset is taken only while on and outside hot-seat play. Preset 9 is ignored while off and
// gives palette 7 once on, and -3 gives 0.
TEST_F(DotMatrixHandlerTest, APresetIsTakenOnlyWhileOnOutsideHotSeatPlay) {
  Call(handler_, "setDotmatrixColorPreset", std::int64_t{9});
  EXPECT_EQ(Palette(), 0);  // off
  Call(handler_, "On");
  Call(handler_, "setDotmatrixColorPreset", std::int64_t{9});
  EXPECT_EQ(Palette(), 7);
  Call(handler_, "setDotmatrixColorPreset", std::int64_t{-3});
  EXPECT_EQ(Palette(), 0);
  // In hot-seat play preset 5 is dropped, and the palette keeps the 0 left by the previous call.
  StartHotseat(1);
  Call(handler_, "setDotmatrixColorPreset", std::int64_t{5});
  EXPECT_EQ(Palette(), 0);
}

// Reset discards the size and position chosen before it and stores off, size 3 and position -1.
TEST_F(DotMatrixHandlerTest, ResetReturnsToOffLargeAtTheLayoutsPosition) {
  Call(handler_, "On");
  Call(handler_, "DMD_size_OFF");
  Call(handler_, "DMD_Position_bottomLeft");
  handler_->Reset();
  EXPECT_FALSE(handler_->On);
  EXPECT_EQ(handler_->last_size, 3);
  EXPECT_EQ(handler_->last_pos, -1);
}

// ---------------------------------------------------------------- settings

constexpr std::int32_t kTable = 7;

// Converts UTF-8 test text to VXUcs2 through StockTest::Ucs2.
VXUcs2 Text(const char* utf8) { return StockTest::Ucs2(utf8); }

// Casts each UCS-2 unit to char, keeping only its low 8 bits, so only ASCII text round-trips.
// Initials and signal names stay within that.
std::string Utf8(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

class TableSettingsTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // The profile and catalogue are global: both are cleared, then table 7 is seeded with
    // AAA:3000000 and BBB:2000000, the default list the tests expect back.
    userProfile.tables.ResetToDefault();
    tableInfo.removeAll();
    TableInfo record;
    record.contextId = kTable;
    record.parseTableCfg(Jy::PureString("contextId=7\nhighScore=AAA:3000000\nhighScore=BBB:2000000\n"));
    tableInfo.add(record);
    info().contextId = kTable;
    // Connects the six language outputs as 'v' signals to the recorder, so each one fired appends
    // its name and a space to Recorder::log.
    const std::string body = Recorder::Connect(
        "settings", 'v', {"lang_ENG", "lang_FR", "lang_IT", "lang_GER", "lang_SPA", "lang_JAP"});
    ASSERT_TRUE(BuildWith("settings", "TableSettingsInterface", body));
    settings_ = Get<TableSettingsInterface>("settings");
  }
  // Undoes every global change a test can make, including the RVNInterface created in the language
  // test and the applet language, before the base TearDown.
  void TearDown() override {
    tableInfo.removeAll();
    userProfile.tables.ResetToDefault();
    VXInterface::DestroyInterface();
    tableStringTable.initialize();
    tableStringTable_eng.initialize();
    gApplet.SetLanguage(Jy::PureString("eng"));
    RecordsTest::TearDown();
  }
  // Renders the table's high scores as "NAME:score" in list order, so whole lists compare in one
  // assertion.
  std::vector<std::string> List() {
    std::vector<std::string> list;
    for (const HighScoreEntry& entry : table().GetHighScoreList())
      list.push_back(Utf8(entry.name.view()) + ":" + std::to_string(entry.score));
    return list;
  }

  TableSettingsInterface* settings_ = nullptr;
};

// Initials and score are registered first, and AddLocalHighScore then appends ABC:1500000 as the
// third entry. It also writes the same entry into profile node 7, marks a save pending and clears
// both registered fields.
TEST_F(TableSettingsTest, AnEnteredHighScoreGoesToTheProfileAndTheScriptsList) {
  EXPECT_EQ(List(), (std::vector<std::string>{"AAA:3000000", "BBB:2000000"}));
  Call(settings_, "registerInitial", Text("ABC"));
  Call(settings_, "registerHighscore", std::int64_t{1500000});
  Call(settings_, "AddLocalHighScore");
  EXPECT_EQ(List(), (std::vector<std::string>{"AAA:3000000", "BBB:2000000", "ABC:1500000"}));
  const sTableNodeBase& node = userProfile.tables.NodeAt(kTable);
  ASSERT_EQ(node.entryCount, 3);
  EXPECT_EQ(Utf8(Jy::PureUcs2(node.entries[2].name, node.entries[2].length)), "ABC");
  EXPECT_TRUE(userProfile.IsSavePending());
  EXPECT_EQ(settings_->Initial.length, 0);
  EXPECT_EQ(settings_->Score, 0);
}

// Without initials nothing reaches the list or the profile, which keep 2 entries, but the score is
// still cleared.
TEST_F(TableSettingsTest, WithoutInitialsNothingIsAddedAndTheScoreIsCleared) {
  Call(settings_, "registerHighscore", std::int64_t{100});
  Call(settings_, "AddLocalHighScore");
  EXPECT_EQ(userProfile.tables.NodeAt(kTable).entryCount, 2);
  EXPECT_EQ(List().size(), 2u);
  EXPECT_EQ(settings_->Score, 0);
}

// Only "WXY" is kept, and 5000000 beats 3000000, so the entry leads the list.
TEST_F(TableSettingsTest, LongInitialsKeepTheirFirstThreeCharacters) {
  Call(settings_, "registerInitial", Text("WXYZ"));
  Call(settings_, "registerHighscore", std::int64_t{5000000});
  Call(settings_, "AddLocalHighScore");
  EXPECT_EQ(List().front(), "WXY:5000000");
}

// After a third entry, resetLocalHighScores brings back exactly the two catalogue scores.
TEST_F(TableSettingsTest, ResettingTheLocalHighScoresBringsBackTheDefaults) {
  Call(settings_, "registerInitial", Text("ABC"));
  Call(settings_, "registerHighscore", std::int64_t{9000000});
  Call(settings_, "AddLocalHighScore");
  ASSERT_EQ(List().size(), 3u);
  Call(settings_, "resetLocalHighScores");
  EXPECT_EQ(List(), (std::vector<std::string>{"AAA:3000000", "BBB:2000000"}));
}

// Each language's string table names its own signal under "LANG_LANG".
struct LanguageCase {
  // Applet language set for the case.
  const char* language;
  const char* code;  // the current table's "LANG_LANG"
  // Passed to setDotmatrixLocalisation before the two answers are read.
  bool localisation;
  // Signal expected from getSystemLanguage.
  const char* system;
  // Signal expected from getDotmatrixLanguage.
  const char* display;
};

// German with localisation off answers lang_GER for the system but lang_ENG for the display.
// Japanese gives lang_ENG for the display even with localisation on. "lang_KLINGON" matches none
// of the six connected signals, so both answers come out as lang_ENG.
TEST_F(TableSettingsTest, TheLanguageSignalsFollowTheStringTablesAndTheLocalisationFlag) {
  const LanguageCase cases[] = {
      {"ger", "lang_GER", false, "lang_GER", "lang_ENG"},
      {"ger", "lang_GER", true, "lang_GER", "lang_GER"},
      {"fr", "lang_FR", true, "lang_FR", "lang_FR"},
      {"ita", "lang_IT", true, "lang_IT", "lang_IT"},
      {"spa", "lang_SPA", true, "lang_SPA", "lang_SPA"},
      {"jpn", "lang_JAP", true, "lang_JAP", "lang_ENG"},  // no localised display texts
      {"eng", "lang_ENG", true, "lang_ENG", "lang_ENG"},
      {"ger", "lang_KLINGON", true, "lang_ENG", "lang_ENG"},  // no such signal
  };
  // TearDown destroys this interface.
  VXInterface::CreateInterface<RVNInterface>();
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.language);
    // Both string tables are rebuilt for each case, so the previous case's "LANG_LANG" cannot
    // remain. The English table always names lang_ENG, and both are sorted after adding.
    tableStringTable.initialize();
    tableStringTable_eng.initialize();
    const VXUcs2 code = Text(c.code);
    tableStringTable.addData(Jy::PureString("LANG_LANG"), code.view());
    const VXUcs2 english = Text("lang_ENG");
    tableStringTable_eng.addData(Jy::PureString("LANG_LANG"), english.view());
    tableStringTable.sort();
    tableStringTable_eng.sort();
    gApplet.SetLanguage(Jy::PureString(c.language));
    Call(settings_, "setDotmatrixLocalisation", c.localisation);
    // Cleared after the localisation call, so only the two language answers are compared, in call
    // order.
    Recorder::log.clear();
    Call(settings_, "getSystemLanguage");
    Call(settings_, "getDotmatrixLanguage");
    EXPECT_EQ(Recorder::log, std::string(c.system) + " " + c.display + " ");
  }
}

// Preset 3 shows palette 3. Player 2's colour then shows 6, and a preset is ignored until
// table().Reset(), after which preset 4 shows 4.
TEST_F(TableSettingsTest, APresetIsIgnoredWhilePlayerColoursShowUntilTheTableResets) {
  Call(settings_, "setDotmatrixColorPreset", std::int64_t{3});
  EXPECT_EQ(Palette(), 3);
  table().SetMultiDotmatrixColor(1);  // player 2's colour
  EXPECT_EQ(Palette(), 6);
  Call(settings_, "setDotmatrixColorPreset", std::int64_t{3});
  EXPECT_EQ(Palette(), 6);
  table().Reset();
  Call(settings_, "setDotmatrixColorPreset", std::int64_t{4});
  EXPECT_EQ(Palette(), 4);
}

// Each setter reaches the table or the game; a nudge limit of 0 is accepted as well as 100.
TEST_F(TableSettingsTest, SettingsReachTheirOwners) {
  Call(settings_, "setBallCollisionNudgeLimit", 100.0f);
  EXPECT_FLOAT_EQ(table().GetBallCollisionNudgeLimit(), 100.0f);
  Call(settings_, "setBallCollisionNudgeLimit", 0.0f);
  EXPECT_FLOAT_EQ(table().GetBallCollisionNudgeLimit(), 0.0f);
  Call(settings_, "setDetailedScoreFeedback", true);
  EXPECT_TRUE(game_.detailed);
  Call(settings_, "setDotmatrixSubtitles", true);
  EXPECT_TRUE(table().GetSubtitles());
  Call(settings_, "setDotmatrixLocalisation", false);
  EXPECT_FALSE(table().GetLocalizationFlag());
}

}  // namespace
