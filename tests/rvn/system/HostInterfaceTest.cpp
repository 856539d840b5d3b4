// The running table's operations for its host, menus and HUD: the game's
// legal state and duration at its end, restart, the operator menu's modes,
// the soft reset, nudges and ball registration.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "RecordsRig.h"
#include "rvn/dotmatrix/Event.h"
#include "rvn/runtime/GameStatistics.h"
#include "table/Controller.h"
#include "table/PlayTable.h"

namespace {

using namespace systemtest;

// Counts OnGameEnd through a counter the caller owns, which must outlive any game end the tracker
// sees; every other callback does nothing.
struct CountingTracker final : BallTrackerInterface {
  std::int32_t* gameEnds;
  explicit CountingTracker(std::int32_t* ends) : gameEnds(ends) {}
  void Initialize(VXTable*) override {}
  void Process() override {}
  void OnPorszivoActivated(std::int32_t, std::int32_t) override {}
  void OnActiveBallChanged(VXBall*) override {}
  void OnBallTeleported(VXBall*) override {}
  void OnMultiballStarted() override {}
  void OnMultiballFinished(std::int32_t) override {}
  void OnBallout(VXBall*) override {}
  void OnGameEnd() override { ++*gameEnds; }
};

// Counts OnRestart calls and reports two statistics. Stat i's value is the digit i+1, with "00"
// appended for all-time, so stat 1 reads "2" or "200".
struct FakeSettings final : TableSettingsHandler {
  std::int32_t restarts = 0;
  void OnRestart() override { ++restarts; }
  void ApplyAllSettings() override {}
  std::int32_t GetStatsNum() const override { return 2; }
  std::u16string GetStatName(std::int32_t i) const override { return i == 0 ? u"GAMES" : u"BALLS"; }
  std::u16string GetStatValue(std::int32_t i, bool allTime) const override {
    return std::u16string(1, static_cast<char16_t>(u'0' + i + 1)) + (allTime ? u"00" : u"");
  }
};

// Answers the factory-settings box, so the host's warning can be seen.
struct CountingScreen final : PlayTableScreen {
  std::int32_t warnings = 0;
  bool messageBoxShown() override { return false; }
  bool tablePaused() override { return false; }
  bool pauseMenuActive() override { return false; }
  void openPauseMenu() override {}
  void resetNotices() override {}
  void showHotseatResults(const HotseatResult*, std::int32_t) override {}
  // Counts each warning and returns true, as if the box were answered.
  bool openFactorySettingsWarning() override {
    ++warnings;
    return true;
  }
};

// Installs the fake menu, settings handler and screen on the table, and builds an Event named "ev"
// for the GetEvent lookup.
class HostInterfaceTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // Slow motion lives on the shared controller node, so it is zeroed before and after each test.
    controller.activeNode->slowMotion = 0;
    ASSERT_TRUE(BuildWith("ev", "Event", ""));
    table().SetOperatorMenu(&menu_);
    table().SetSettingsHandler(&settings_);
    Host().screen = &screen_;
  }
  void TearDown() override {
    controller.activeNode->slowMotion = 0;
    // The screen is a fixture member destroyed with the fixture, so the host must not keep
    // pointing at it.
    Host().screen = nullptr;
    RecordsTest::TearDown();
  }
  PlayTable& Host() { return *table().GetHost(); }

  FakeMenu menu_;
  FakeSettings settings_;
  CountingScreen screen_;
};

// One game-end scenario: the operator-menu flags, slow motion for one frame, a special game, and
// the legal state expected.
struct LegalCase {
  const char* what;
  bool slowMotion;
  bool factory;
  bool forcing;
  bool special;
  std::int32_t legal;
};

// Legal state 0 means the game counts, 1 slow motion and 2 changed settings. Changed settings
// outrank slow motion (case 4 gives 2), and forcing factory settings or a special game gives 0.
TEST_F(HostInterfaceTest, TheGameEndCarriesTheLegalStateOfSlowMotionAndTheOperatorSettings) {
  const LegalCase cases[] = {
      {"factory settings, no slow motion", false, true, false, false, 0},
      {"slow motion", true, true, false, false, 1},
      {"changed settings", false, false, false, false, 2},
      {"changed settings and slow motion", true, false, false, false, 2},
      {"changed settings, factory forced", false, false, true, false, 0},
      {"changed settings, special game", false, false, false, true, 0},
  };
  for (const LegalCase& c : cases) {
    SCOPED_TRACE(c.what);
    table().Reset();
    // -1 marks "never told", so a host that heard nothing can be told apart from one told 0.
    Host().invalidReason = -1;
    menu_.factory = c.factory;
    menu_.forcing = c.forcing;
    table().GameBegin();
    // Set after GameBegin, so it must still be read when the game ends.
    table().GetTweaks().specialGame = c.special;
    // One frame of slow motion is enough to mark the game.
    controller.activeNode->slowMotion = c.slowMotion ? 1 : 0;
    Frame();
    controller.activeNode->slowMotion = 0;
    Frame();
    table().GameEnd(1000, 10, 5);
    EXPECT_EQ(table().GetLegalState(), c.legal);
    // The host heard of a game that does not count, and of nothing else.
    EXPECT_EQ(Host().invalidReason, c.legal == 0 ? -1 : c.legal);
  }
}

// GameEnd without a GameBegin records a duration of 0. After a begin, the duration is the clock's
// advance, compared in double.
TEST_F(HostInterfaceTest, TheScoreCurveEndsAtTheGamesDurationOrAtZeroWithoutABegin) {
  Frame();
  Frame();
  table().GameEnd(0, 0, 0);
  EXPECT_EQ(table().GetGameStatistics().lastTime, 0.0);

  table().GameBegin();
  const float start = table().GetGameClock();
  Frame(0.25f);
  Frame(0.25f);
  table().GameEnd(0, 0, 0);
  EXPECT_GT(table().GetGameClock(), start);
  EXPECT_DOUBLE_EQ(table().GetGameStatistics().lastTime,
                   static_cast<double>(table().GetGameClock()) - static_cast<double>(start));
}

// The host's record must equal Serialize's output byte for byte. It is the header plus 3 bytes
// after two AddScore points.
TEST_F(HostInterfaceTest, TheGameEndHandsTheHostTheScoreCurveAsItsRecord) {
  table().GameBegin();
  const float start = table().GetGameClock();
  table().GetGameStatistics().AddScore(0.5, 300);
  table().GetGameStatistics().AddScore(2.5, 900);
  Frame(0.5f);
  Frame(0.5f);
  table().GameEnd(1200, 1200, 20);
  const PlatformLib::PPtr<PlatformLib::DataBuffer> expected = table().GetGameStatistics().Serialize();
  const PlatformLib::DataBuffer* record = Host().gameStatistics.Get();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->GetLength(), GameStatistics::kHeaderBytes + 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->GetData()), record->GetLength()),
            std::string(reinterpret_cast<const char*>(expected->GetData()), expected->GetLength()));
  // The record ends the curve at the game's duration (the f32 at offset 13),
  // and the flag beside it is not set by the running table.
  std::int32_t at = 13;
  EXPECT_GT(table().GetGameClock(), start);
  EXPECT_FLOAT_EQ(record->ReadFloat32(at), table().GetGameClock() - start);
  EXPECT_FALSE(Host().gameStatisticsFlag);
}

// With changed settings, a one-player Start warns once and marks the game kLegalSettings.
TEST_F(HostInterfaceTest, StartWarnsOfChangedSettingsOnlyInAOnePlayerGame) {
  menu_.factory = false;
  table().Start();
  EXPECT_EQ(screen_.warnings, 1);
  EXPECT_EQ(table().GetLegalState(), kLegalSettings);

  // Hot seat: no warning, and the game still counts.
  table().SetMultiplayerMode(kMultiplayerHotseat2);
  // Rearms the warning, so the count staying at 1 shows that hot seat alone suppresses it.
  Host().factoryWarningArmed = true;
  table().Start();
  EXPECT_EQ(screen_.warnings, 1);
  EXPECT_EQ(table().GetLegalState(), kLegalValid);
}

// A table loaded with changed operator settings warns on its very first
// frame, even one the pause menu holds, and its game no longer counts.
TEST_F(HostInterfaceTest, TheFirstFrameWarnsOfChangedSettingsEvenWhenItIsHeld) {
  // Even under a debug pause, the first frame starts the game and warns, and later frames repeat
  // neither.
  menu_.factory = false;
  table().SetDebugPause(true);
  Frame();
  EXPECT_EQ(game_.starts, 1);
  EXPECT_EQ(screen_.warnings, 1);
  EXPECT_EQ(table().GetLegalState(), kLegalSettings);
  // Once only.
  table().SetDebugPause(false);
  Frame();
  Frame();
  EXPECT_EQ(game_.starts, 1);
  EXPECT_EQ(screen_.warnings, 1);
}

// A restored table does not start again, but its settings are judged at
// once as its first frame would.
TEST_F(HostInterfaceTest, ARestoredTableWarnsOfChangedSettingsWithoutStartingAgain) {
  // The first frame starts the game, and its state is stored in a 512 KiB buffer. The restore then
  // happens with changed settings and the warning rearmed.
  Frame();
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(512 * 1024));
  DataBufferIOHandler out(buffer);
  ASSERT_TRUE(table().GetStoredState(out, false)) << Text(table().GetStoredStateError());
  menu_.factory = false;
  Host().factoryWarningArmed = true;
  const std::int32_t warned = screen_.warnings;
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(buffer->GetData(), out.GetPosition());
  ASSERT_TRUE(table().SetStoredState(in, false)) << Text(table().GetStoredStateError());
  EXPECT_EQ(screen_.warnings, warned + 1);
  EXPECT_EQ(table().GetLegalState(), kLegalSettings);
  Frame();
  EXPECT_EQ(game_.starts, 1) << "started by its first frame only";
}

// The old save version 30 shows that Restart puts the table back to kDataVersion. Restart also
// ends the open menu, clears both host game flags, calls OnRestart and sends the tracker one game
// end.
TEST_F(HostInterfaceTest, RestartEndsAnOpenMenuRestartsTheHostAndTheSettingsAndTellsTheTracker) {
  std::int32_t gameEnds = 0;
  table().SetBallTracker(std::make_unique<CountingTracker>(&gameEnds));
  table().SetSaveVersion(30);  // as a stored state of an older version leaves it
  Host().gameEnded = true;
  Host().gameRunning = true;
  menu_.open = true;
  table().Restart();
  EXPECT_EQ(menu_.ends, 1);
  EXPECT_EQ(table().GetSaveVersion(), VXTable::kDataVersion);
  EXPECT_FALSE(Host().gameEnded);
  EXPECT_FALSE(Host().gameRunning);
  EXPECT_EQ(settings_.restarts, 1);
  EXPECT_EQ(gameEnds, 1);

  // A closed menu is left alone.
  table().Restart();
  EXPECT_EQ(menu_.ends, 1);
  EXPECT_EQ(settings_.restarts, 2);
}

// Opening the menu commits a change, activates the menu once, and forces position -1 and size 3
// over the earlier 2 and 1.
TEST_F(HostInterfaceTest, OpeningTheMenuShowsTheDisplayLargeAndActivatesTheMenu) {
  Host().operatorMenuDisplayPosition = 2;
  Host().operatorMenuDisplaySize = 1;
  const std::int32_t commits = table().GetCommitCount();
  table().OpenOperatorMenu();
  EXPECT_GT(table().GetCommitCount(), commits);
  EXPECT_EQ(menu_.activations, 1);
  EXPECT_EQ(Host().operatorMenuMode, operatorMenuOpen);
  EXPECT_EQ(Host().operatorMenuDisplayPosition, -1);
  EXPECT_EQ(Host().operatorMenuDisplaySize, 3);
  EXPECT_TRUE(table().IsOperatorMenuMode());

  table().SetOperatorMenuSize(2);
  table().SetOperatorMenuPosition(4);
  EXPECT_EQ(Host().operatorMenuDisplaySize, 2);
  EXPECT_EQ(Host().operatorMenuDisplayPosition, 4);
  // Closing leaves the menu's last placement.
  table().SetOperatorMenuMode(operatorMenuNone);
  EXPECT_EQ(Host().operatorMenuDisplaySize, 2);
  EXPECT_FALSE(table().IsOperatorMenuMode());
}

// The table is active only while the game is active and the menu is closed.
TEST_F(HostInterfaceTest, TheTableIsInactiveWhileTheMenuIsOpen) {
  game_.active = true;
  EXPECT_TRUE(table().IsActive());
  menu_.open = true;
  EXPECT_FALSE(table().IsActive());
  menu_.open = false;
  game_.active = false;
  EXPECT_FALSE(table().IsActive());
}

// Looks the key up by its name in the host's debug-key list and holds it for one frame, which
// yields one soft reset.
TEST_F(HostInterfaceTest, TheSoftResetKeyAsksTheGameForABall) {
  std::int32_t number = -1;
  for (std::int32_t i = 0; i < Host().debugKeys.count; ++i) {
    if (Jy::PureString(Host().debugKeys[i]) == Jy::PureString("XXXXXX")) number = i;
  }
  ASSERT_GE(number, 0);
  Host().pressedDebugKey = number;
  Frame();
  Host().pressedDebugKey = -1;
  EXPECT_EQ(game_.softResets, 1);
}

// Stat names and values come from FakeSettings. GetEvent finds the built "ev" and gives null for
// an unknown name, and a special game reports factory settings despite changed ones.
TEST_F(HostInterfaceTest, StatisticsEventsAndSettingsCountComeFromTheirObjects) {
  ASSERT_EQ(table().GetStatsNum(), 2);
  EXPECT_EQ(table().GetStatName(1), u"BALLS");
  EXPECT_EQ(table().GetStatValue(1, false), u"2");
  EXPECT_EQ(table().GetStatValue(1, true), u"200");
  EXPECT_EQ(table().GetEvent(VXStr::Ref("Table.ev")), Get<Event>("ev"));
  EXPECT_EQ(table().GetEvent(VXStr::Ref("Table.none")), nullptr);
  // A special game plays as it is set up.
  menu_.factory = false;
  EXPECT_FALSE(table().IsFactorySettings());
  table().GetTweaks().specialGame = true;
  EXPECT_TRUE(table().IsFactorySettings());
}

// Values of 5e-7 and 9e-7 on both axes do nothing, while 1e-6 on y or -2e-6 on x counts one nudge
// and sets the controller's left strength. Each case starts after table().Reset().
TEST_F(HostInterfaceTest, ANudgeBelowTheThresholdOnBothAxesDoesNothing) {
  struct Case {
    float x, y;
    bool nudges;
  };
  const Case cases[] = {
      {0.0f, 5e-7f, false}, {-9e-7f, 9e-7f, false}, {0.0f, 1e-6f, true}, {-2e-6f, 0.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    table().Reset();
    const std::int32_t before = table().GetNudgeCount();
    table().Nudge(c.x, c.y);
    EXPECT_EQ(table().GetNudgeCount() - before, c.nudges ? 1 : 0);
    EXPECT_EQ(table().GetController()->GetLeftStrength() != 0, c.nudges);
  }
}

struct MenuModeCase {
  std::int32_t version;
  std::int32_t mode;
  bool menu;
};

// Modes 1 and 2 are menu modes at every version, mode 3 only below version 16 (passed as the
// second constructor argument), and mode 0 never.
TEST(HostInterfaceVersionTest, ThePlacementModeIsTheMenusOnlyForScriptsBeforeVersionSixteen) {
  const MenuModeCase cases[] = {{15, 3, true}, {16, 3, false}, {44, 3, false}, {10, 1, true},
                                {44, 1, true}, {44, 2, true},  {15, 0, false}, {44, 0, false}};
  for (const MenuModeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " mode " + std::to_string(c.mode));
    VXTable table(16, c.version, 0, nullptr);
    table.SetOperatorMenuMode(c.mode);
    EXPECT_EQ(table.IsOperatorMenuMode(), c.menu);
  }
}

// Balls registered with index -1 take the lowest free slot. Index 5 grows the count to 6 and
// leaves slots 2 to 4 null, and the next -1 fills slot 2.
TEST(HostInterfaceBallsTest, BallsWithoutIndexTakeTheLowestFreeSlotsAndGapsStayEmpty) {
  VXTable table(16, 44, 0, nullptr);
  // Only the balls' addresses are kept, never followed.
  int tokens[4] = {};
  VXBall* balls[4];
  for (int i = 0; i < 4; ++i) balls[i] = reinterpret_cast<VXBall*>(&tokens[i]);
  std::int64_t first = -1;
  std::int64_t second = -1;
  std::int64_t fifth = 5;
  ASSERT_TRUE(table.RegisterBall(balls[0], first));
  ASSERT_TRUE(table.RegisterBall(balls[1], second));
  ASSERT_TRUE(table.RegisterBall(balls[2], fifth));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(table.GetBallCount(), 6);
  for (std::int64_t i = 2; i < 5; ++i) EXPECT_EQ(table.GetBall(i), nullptr) << i;
  EXPECT_EQ(table.GetBall(5), balls[2]);
  // The next ball without an index fills the first gap.
  std::int64_t third = -1;
  ASSERT_TRUE(table.RegisterBall(balls[3], third));
  EXPECT_EQ(third, 2);
  EXPECT_EQ(table.GetBall(2), balls[3]);
}

}  // namespace
