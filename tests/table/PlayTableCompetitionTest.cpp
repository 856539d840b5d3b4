// What the playable table tells the rest of the game: the friends'
// competition and invalid-game notices on the HUD, achievements, the game
// events and the server-tunable values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/LOMGame.h"
#include "content/TableInfo.h"
#include "jy/core/Ucs2.h"
#include "online/AchievementHandler.h"
#include "online/NickNameProcess.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "table/PlayTable.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/TableGameEvents.h"
#include "tests/support/EventCount.h"
#include "tests/table/DemoTableRig.h"

namespace {

// Narrows each 16-bit unit to a char, which keeps ASCII text intact, and all the texts here are
// ASCII.
std::string utf8(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

class Notices : public TableScreenHooks {
 public:
  std::vector<std::string> shown;
  void playTrophySound() override {}
  // Keeps every notice in the order shown, for whole-sequence comparisons.
  void setNotify(const Jy::Ucs2& text) override { shown.push_back(utf8(text)); }
};

using JyTest::EventCount;

void addText(StringTable& table, const char* key, const char* text) {
  // Widens each byte to one 16-bit unit, the inverse of utf8 for ASCII.
  std::vector<std::uint16_t> units(text, text + std::char_traits<char>::length(text));
  table.addData(Jy::PureString(key), Jy::PureUcs2(units.data(), static_cast<std::int32_t>(units.size())));
}

class PlayTableCompetition : public ::testing::Test {
 protected:
  void SetUp() override {
    // One ball is registered before the table initializes; a failed load or initialize stops the
    // test.
    ASSERT_TRUE(rig.load(1));
    ASSERT_TRUE(rig.initialize());
    table().screenHooks = &notices;
    addText(texts, "CH_INVALIDATED_CAUSE_1_0", "slow motion");
    addText(texts, "CH_INVALIDATED_CAUSE_1_1", "no records");
    addText(texts, "CH_INVALIDATED_CAUSE_2_0", "settings");
    addText(texts, "CH_INVALIDATED_CAUSE_2_1", "changed");
    addText(texts, "CH_CONG_OWN_ALLTIME_0", "beaten%n");
    addText(texts, "CH_CONG_OWN_ALLTIME_1", "best %n");
    addText(texts, "CH_ATTEMPT_OWN_ALLTIME_0", "beat%n %n");
    addText(texts, "CH_ATTEMPT_OWN_ALLTIME_1", "of%n %n, %n to go");
    // Both tables are sorted after their entries are added, before the table reads them.
    texts.sort();
    guiTexts = StringTable::sInstance;
    // The global table is swapped for this one and put back in TearDown.
    StringTable::sInstance = &texts;
    tableStringTable.addData(Jy::PureString("CH_INVALIDATED_CAUSE_1_0"),
                             texts.getData(Jy::PureString("CH_INVALIDATED_CAUSE_1_0")));
    tableStringTable.addData(Jy::PureString("CH_INVALIDATED_CAUSE_1_1"),
                             texts.getData(Jy::PureString("CH_INVALIDATED_CAUSE_1_1")));
    tableStringTable.sort();
    // Game type 0 is the single play that competition, achievements and game ends count.
    gameType = 0;
  }
  void TearDown() override {
    StringTable::sInstance = guiTexts;
    tableStringTable.initialize();
    // The frame counter and game type are globals that tests change, so they are reset.
    frameCounter = 0;
    gameType = 0;
  }
  PlayTable& table() { return *rig.table; }

  TableTest::DemoTableRigOf<PlayTable> rig;
  Notices notices;
  StringTable texts;
  StringTable* guiTexts = nullptr;
};

TEST_F(PlayTableCompetition, TheFirstInvalidReasonIsNoticedOnceAndReasonTwoNever) {
  table().gameBegin_(true);
  table().invalidateGame(1);
  table().SetCompetitionInfo();
  table().SetCompetitionInfo();
  // Reason 1's two texts are joined by a newline and shown once, even over two calls.
  EXPECT_EQ(notices.shown, (std::vector<std::string>{"slow motion\nno records"}));
  EXPECT_FALSE(table().invalidNoticePending);

  table().gameBegin_(true);
  notices.shown.clear();
  table().invalidateGame(1);
  table().invalidateGame(2);
  table().SetCompetitionInfo();
  // With reason 2 set nothing is shown, and the notice stays pending.
  EXPECT_TRUE(notices.shown.empty()) << "the factory-settings warning speaks for reason 2";
  EXPECT_TRUE(table().invalidNoticePending);
}

TEST_F(PlayTableCompetition, TheOwnBestIsAnnouncedNearItAndCongratulatedOnceBeaten) {
  EventCount<cBeatOwnHighscoreEvent> beaten;
  table().gameBegin_(true);
  table().competitionHandler.SetBestTableScore(10000);
  table().competitionHandler.Update(0);
  table().score = 5000;
  table().SetCompetitionInfo();
  EXPECT_TRUE(notices.shown.empty()) << "far below the target";

  table().score = 9500;
  table().SetCompetitionInfo();
  ASSERT_EQ(notices.shown.size(), 1u);
  // 500 is 10,000 - 9,500; the attempt text groups digits, while the congratulation shows "10000"
  // without grouping.
  EXPECT_EQ(notices.shown[0], "beat 10,000\nof 10,000, 500 to go");
  // The counter follows the selected competition.
  table().SetCompetitionInfo();
  EXPECT_TRUE(table().competitionCounter.active);
  EXPECT_EQ(table().competitionCounter.target, 10000);

  table().score = 10001;
  table().SetCompetitionInfo();  // the target is reached: the selection goes
  // Reaching the target drops the selected competition, so the counter goes inactive before the
  // congratulation comes on the next call.
  EXPECT_FALSE(table().competitionCounter.active);
  table().SetCompetitionInfo();
  ASSERT_EQ(notices.shown.size(), 2u);
  EXPECT_EQ(notices.shown[1], "beaten\nbest 10000");
  EXPECT_EQ(beaten.count, 1);
  table().SetCompetitionInfo();
  EXPECT_EQ(beaten.count, 1) << "a beaten target is reported once";
}

TEST_F(PlayTableCompetition, TheCompetitionIsUpdatedEverySixtyFourthFrameOfSinglePlay) {
  table().competitionHandler.SetBestTableScore(10000);
  struct Case {
    std::int32_t frame;
    std::int32_t type;
    bool updated;
  };
  // Updated only on frames that are multiples of 64, 0 included, and only in game type 0; frame
  // 128 in type 2 is not.
  const Case cases[] = {{64, 0, true}, {65, 0, false}, {128, 2, false}, {0, 0, true}};
  for (const Case& c : cases) {
    // The handler's list is emptied first, so the count shows only this frame's update.
    table().competitionHandler.Reset(true);
    frameCounter = c.frame;
    gameType = c.type;
    table().process(1.0f / 60.0f, 1.0f);
    EXPECT_EQ(table().competitionHandler.List().count, c.updated ? 1 : 0) << c.frame << " " << c.type;
  }
}

TEST_F(PlayTableCompetition, AnAchievementUnlocksOncePerTableInASinglePlayGameThatCounts) {
  cZaruvidAchievementHandler& achievements = *cZaruvidAchievementHandler::Get();
  achievements.Reset();
  achievements.Enable(true);
  achievements.SetPlayerOnline(true);
  rig.info.systemAchievements[1] = 42;
  rig.info.systemAchievements[2] = 43;

  // Ignored: another kind of game, an invalid game, a slot without an id or
  // past the trophies.
  gameType = 2;
  table().achievementEarned(1);
  gameType = 0;
  table().invalidReason = 1;
  table().achievementEarned(1);
  table().invalidReason = -1;
  table().achievementEarned(0);
  // trophyNodes.count is one past the last slot.
  table().achievementEarned(table().trophyNodes.count);
  table().achievementEarned(-1);
  EXPECT_EQ(achievements.Find(42), -1);

  table().achievementEarned(1);
  ASSERT_NE(achievements.Find(42), -1);
  EXPECT_TRUE(achievements.GetAt(achievements.Find(42)).unlocked);
  EXPECT_EQ(table().activeTrophy, 1);
  // Earned again at this table: nothing, even when the handler forgot it.
  achievements.Reset();
  table().achievementEarned(1);
  // The table remembers what it already earned, so it does not unlock again after the handler was
  // reset.
  EXPECT_FALSE(achievements.GetAt(achievements.Find(42)).unlocked);

  // Already unlocked elsewhere: no trophy.
  achievements.SetUnlocked(43);
  table().activeTrophy = -1;
  table().achievementEarned(2);
  EXPECT_EQ(table().activeTrophy, -1);
  // The handler is a shared instance, so it is disabled and cleared for later tests.
  achievements.Enable(false);
  achievements.Reset();
}

TEST_F(PlayTableCompetition, TheGameRaisesItsEvents) {
  EventCount<cZaruvidGameStartedEvent> started;
  EventCount<cZaruvidSingleGameEndEvent> ended;
  EventCount<cZaruvidContentProgressEvent> progress;
  EventCount<cZaruvidLocalHSGameEndEvent> hotseat;
  table().gameBegin_(true);
  EXPECT_EQ(started.count, 1);
  table().gameEnd(250000, 1000, 30, -1);
  EXPECT_EQ(ended.count, 1);
  EXPECT_EQ(ended.last.GetScore(), 250000);
  EXPECT_EQ(ended.last.GetScoreSpeed(), 30);
  EXPECT_EQ(ended.last.GetTableTime(), 1000);
  // gameEnd's last argument -1 reports a legal state of 0.
  EXPECT_EQ(ended.last.GetLegalState(), 0) << "a game that counts reports 0";
  EXPECT_EQ(progress.count, 1);
  table().endHotseatGame(3, 1, 2, 3, 4);
  EXPECT_EQ(hotseat.count, 1);
}

// Stands in for the game object: keeps what a game's end hands it.
class EndRecordingGame : public cLOMGame {
 public:
  // Static, because the applet builds the game object itself through its maker.
  static inline std::vector<std::string> ends;
  void Init() override {}
  void OnSingleGameEnd(const TableInfo& table, std::int64_t score, std::int64_t bestOneMinute,
                       std::int64_t scoreSpeed, std::int32_t value, bool counts) override {
    ends.push_back(std::to_string(table.contextId) + " " + std::to_string(score) + " " +
                   std::to_string(bestOneMinute) + " " + std::to_string(scoreSpeed) + " " +
                   std::to_string(value) + " " + (counts ? "counts" : "-"));
  }
};

TEST_F(PlayTableCompetition, ASingleGamesEndGoesToTheGameObject) {
  ASSERT_NE(table().info, nullptr);
  cAppletMakers makers;
  // The maker makes the applet's game an EndRecordingGame, which Init then sets up.
  makers.game = [] { return std::unique_ptr<cAppletGame>(new EndRecordingGame); };
  gApplet.SetMakers(makers);
  gApplet.Init();
  EndRecordingGame::ends.clear();
  table().gameBegin_(true);
  table().gameEnd(250000, 1000, 30, -1);
  table().gameBegin_(true);
  table().gameEnd(7000, 10, 3, 1);  // broke the table's rules
  gameType = 1;                     // hot seat: no single game's end
  table().gameBegin_(true);
  table().gameEnd(9000, 10, 3, -1);
  gameType = 0;
  const std::string id = std::to_string(table().info->contextId);
  // -1 arrives as value 0 and 1 as value 1; neither game counts, and the hot-seat game adds no
  // entry.
  const std::vector<std::string> expected = {id + " 250000 1000 30 0 -", id + " 7000 10 3 1 -"};
  EXPECT_EQ(EndRecordingGame::ends, expected);
  // Default makers and Init again, so later tests get the usual game object.
  gApplet.SetMakers(cAppletMakers());
  gApplet.Init();
}

class WarningScreen : public PlayTableScreen {
 public:
  bool canOpen = false;
  int opened = 0;
  bool messageBoxShown() override { return false; }
  bool tablePaused() override { return false; }
  bool pauseMenuActive() override { return false; }
  void openPauseMenu() override {}
  void resetNotices() override {}
  void showHotseatResults(const HotseatResult*, std::int32_t) override {}
  bool openFactorySettingsWarning() override {
    // Counts only the openings that succeed.
    if (canOpen) ++opened;
    return canOpen;
  }
};

TEST_F(PlayTableCompetition, TheFactorySettingsWarningWaitsForItsBoxAndIsShownOnce) {
  WarningScreen warnings;
  table().screen = &warnings;
  table().ActivateFactorySettingsWarningWindow();
  table().process(1.0f / 60.0f, 1.0f);
  // The box cannot open yet, so the warning waits.
  EXPECT_EQ(warnings.opened, 0);
  warnings.canOpen = true;
  table().process(1.0f / 60.0f, 1.0f);
  EXPECT_EQ(warnings.opened, 1) << "tried again in the next frame";
  table().process(1.0f / 60.0f, 1.0f);
  table().ActivateFactorySettingsWarningWindow();
  // Once shown, a further activation opens nothing.
  EXPECT_EQ(warnings.opened, 1) << "once per playable table";
  table().screen = nullptr;
}

// A parameter of a kind the table does not know.
class OddParameter : public PlatformLib::GameServerIntParameter {
 public:
  OddParameter() : GameServerParameter(Jy::PureString("TestOdd"), 9900, kNoIndex, 0) {}
  // A type value the table does not handle, so the lookup must report kUndefined.
  std::int32_t GetType() const override { return 7; }
};

TEST_F(PlayTableCompetition, AServerParameterOfAnUnknownKindIsUnknown) {
  OddParameter odd;
  const OnlineConfigValue value = table().GetOnlineConfigValue(Jy::PureString("TestOdd"));
  EXPECT_EQ(value.type, OnlineConfigValue::kUndefined);
}

}  // namespace
