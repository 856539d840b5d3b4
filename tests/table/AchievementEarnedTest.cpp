// The host's side of an earned achievement: which positions it takes, once
// while the table is loaded, and what it does with one it takes.

#include <cstdint>

#include <gtest/gtest.h>

#include "jy/core/TypeInfo.h"
#include "online/AchievementHandler.h"
#include "table/PlayTable.h"
#include "tests/table/DemoTableRig.h"
#include "tools/jya/JyaWriter.h"

namespace {

// Each test starts from a table that may earn: game type 0, no invalid reason, and a handler that
// is both enabled and online. The ignored cases then break one of these at a time.
class AchievementEarnedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Jy::TypeInfo::update(); }
  void SetUp() override {
    // More trophy nodes than the record has positions.
    rig.files.put("data/gui.jyp|gui_achievement/trophy.jym",
                  JyTool::writeModel(DemoTable::trophyModel(20, 0)));
    // Position n carries id 100 + n, so position 2 is id 102 and position 4 is id 104 in the
    // checks below.
    for (std::int32_t n = 0; n < TableInfo::kAchievementSlots; ++n) rig.info.systemAchievements[n] = 100 + n;
    // Position 1 is left without an id, which the "no id at the position" case relies on.
    rig.info.systemAchievements[1] = -1;
    ASSERT_TRUE(rig.load());
    ASSERT_TRUE(rig.initialize());
    ASSERT_EQ(table().trophyNodes.count, 20);
    // gameType lives outside the fixture, so its value is kept here and put back in TearDown.
    savedGameType = gameType;
    gameType = 0;
    handler().Enable(true);
    handler().SetPlayerOnline(true);
  }
  void TearDown() override {
    gameType = savedGameType;
    handler().Enable(false);
    handler().SetPlayerOnline(false);
    // The handler outlives each test; Reset drops the unlocks made here so the next test starts
    // with every id locked.
    handler().Reset();
  }
  static cZaruvidAchievementHandler& handler() { return *cZaruvidAchievementHandler::Get(); }
  PlayTable& table() { return *rig.table; }
  // Find gives a negative index for an id the handler does not hold, and that counts as locked.
  static bool Unlocked(std::int32_t id) {
    const std::int32_t at = handler().Find(id);
    return at >= 0 && handler().GetAt(at).unlocked;
  }

  TableTest::DemoTableRigOf<PlayTable> rig;
  std::int32_t savedGameType = 0;
};

TEST_F(AchievementEarnedTest, ATakenPositionUnlocksItsIdAndShowsItsTrophyOnce) {
  // Position 2 maps to id 102, and its trophy node becomes the active one.
  table().achievementEarned(2);
  EXPECT_TRUE(Unlocked(102));
  EXPECT_EQ(table().activeTrophy, 2);
  // Locked again behind the table's back: the position was taken already,
  // in this game and the next.
  handler().Reset();
  table().achievementEarned(2);
  table().gameBegin_(true);
  table().achievementEarned(2);
  EXPECT_FALSE(Unlocked(102));
}

TEST_F(AchievementEarnedTest, AnIdAlreadyUnlockedIsTakenWithoutATrophy) {
  // Id 103 is unlocked before position 3 is earned.
  handler().SetUnlocked(103);
  table().achievementEarned(3);
  EXPECT_EQ(table().activeTrophy, -1);
  // The position is still marked as taken, as bit 3 of the mask (1u << 3 = 8), while no trophy is
  // shown.
  EXPECT_EQ(table().reportedAchievements, 1u << 3);
}

// One way a call to achievementEarned must change nothing; invalidReason -1 stands for a game that
// is still valid, as the final call shows.
struct IgnoredCase {
  const char* what;
  std::int32_t position;
  std::int32_t gameType;
  std::int32_t invalidReason;
  bool enabled;
  bool online;
};

TEST_F(AchievementEarnedTest, PositionsAndGamesThatCannotEarnAreIgnored) {
  // Each row differs from the earning setup in one field only, and each iteration sets all five,
  // so no case leaks into the next.
  const IgnoredCase cases[] = {
      {"negative position", -1, 0, -1, true, true},
      {"past the record's 15 ids", 15, 0, -1, true, true},
      {"past the 32-bit mask", 40, 0, -1, true, true},
      {"no id at the position", 1, 0, -1, true, true},
      {"hot seat", 4, 2, -1, true, true},
      {"online match", 4, 1, -1, true, true},
      {"invalidated game", 4, 0, 1, true, true},
      {"achievements disabled", 4, 0, -1, false, true},
      {"player offline", 4, 0, -1, true, false},
  };
  for (const IgnoredCase& c : cases) {
    SCOPED_TRACE(c.what);
    gameType = c.gameType;
    table().invalidReason = c.invalidReason;
    handler().Enable(c.enabled);
    handler().SetPlayerOnline(c.online);
    table().achievementEarned(c.position);
    // Nothing is taken and no trophy is shown; a mask of 0 also proves no earlier row marked a
    // position.
    EXPECT_EQ(table().reportedAchievements, 0u);
    EXPECT_EQ(table().activeTrophy, -1);
  }
  // The same position once the game may earn it.
  gameType = 0;
  table().invalidReason = -1;
  handler().Enable(true);
  handler().SetPlayerOnline(true);
  // Position 4 is earned here, so the rows with position 4 were turned away by their game or
  // handler state and not by the position.
  table().achievementEarned(4);
  EXPECT_TRUE(Unlocked(104));
}

}  // namespace
