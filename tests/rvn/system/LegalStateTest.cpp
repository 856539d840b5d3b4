/*
 * Tests how a legal-state checker and an achievement box answer availability and report earned
 * achievements. Availability depends on the multiplayer mode, the legal state, the tilt and the
 * operator settings. An earned achievement is reported at most once per loaded table. The fixture
 * wires both objects to the recorder's bool slots, plugs in the fake nudge and menu, and puts
 * achievement ids 500 and 502 at positions 0 and 2. It also switches the handler on and online;
 * TearDown undoes each of these steps.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "RecordsRig.h"
#include "online/AchievementHandler.h"
#include "rvn/system/LegalState.h"
#include "table/PlayTable.h"

namespace {

using namespace systemtest;
using StockTest::Call;

class LegalStateTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    info().systemAchievements[0] = 500;
    info().systemAchievements[2] = 502;
    // Recorder::Connect numbers slots by the size of its name list, which RecordsTest clears, so
    // "legal" gets slot b0 and "box" slot b1; both log under the same name, so only their order
    // tells them apart.
    std::string body = Recorder::Connect("legal", 'b', {"availailityStatus"});
    body += Recorder::Connect("box", 'b', {"availailityStatus"});
    // Position 2 makes "earned" unlock id 502, the value stored at systemAchievements[2].
    body += "box.index = 2\n";
    ASSERT_TRUE(BuildWith("legal", "LegalStateChecker", "box", "AchievementAndTrophyBox", body));
    table().SetNudgeHandler(&nudge_);
    table().SetOperatorMenu(&menu_);
    // Three trophy nodes, the first one still playing: the animation is
    // not this test's business.
    for (int i = 0; i < 3; ++i) Host().trophyNodes.add(nullptr);
    Host().activeTrophy = 0;
    handler().Enable(true);
    handler().SetPlayerOnline(true);
  }
  void TearDown() override {
    handler().Enable(false);
    handler().SetPlayerOnline(false);
    handler().Reset();
    Host().trophyNodes.removeAll();
    RecordsTest::TearDown();
  }
  static cZaruvidAchievementHandler& handler() { return *cZaruvidAchievementHandler::Get(); }
  PlayTable& Host() { return *table().GetHost(); }
  // Clears the log first, so the result holds exactly two entries: the checker's answer, then the
  // box's.
  std::string Status() {
    Recorder::log.clear();
    Call(Get<VXTarget>("legal"), "getAvailabilityStatus");
    Call(Get<VXTarget>("box"), "getAvailabilityStatus");
    return Recorder::log;
  }
  // Find answers a negative position for an unknown id, which counts as locked instead of being
  // passed to GetAt.
  bool Unlocked(std::int32_t id) {
    const std::int32_t at = handler().Find(id);
    return at >= 0 && handler().GetAt(at).unlocked;
  }

  FakeNudge nudge_;
  FakeMenu menu_;
};

struct AvailabilityCase {
  const char* what;
  RVNMultiplayerMode mode;
  std::int32_t legal;
  std::int64_t tilt;
  std::int64_t limit;
  bool factory;
  bool special;
  bool legalChecker;
  bool box;
};

TEST_F(LegalStateTest, TheChecksAnswerByKindLegalStateTiltAndSettings) {
  // Each case sets mode, legal state, tilt, tilt limit, factory settings and special game, then
  // expects the checker's and the box's answers. For example, tilt 3 with limit 3 tilts and turns
  // both false, while limit 0 never tilts even at tilt 9. A changed setting turns the box false
  // unless the game is special.
  const AvailabilityCase cases[] = {
      {"single, two warnings", kMultiplayerSingle, 0, 2, 3, true, false, false, true},
      {"single, tilted", kMultiplayerSingle, 0, 3, 3, true, false, false, false},
      {"limit 0 never tilts", kMultiplayerSingle, 0, 9, 0, true, false, false, true},
      {"online multiplay", kMultiplayerMatch, 0, 0, 3, true, false, true, false},
      {"split screen", kMultiplayerSplitScreen, 0, 0, 3, true, false, true, false},
      {"multiplay tilted", kMultiplayerMatch, 0, 3, 3, true, false, false, false},
      {"hot seat of two", kMultiplayerHotseat2, 0, 0, 3, true, false, false, false},
      {"slow motion", kMultiplayerSingle, 1, 0, 3, true, false, false, false},
      {"settings raised", kMultiplayerMatch, 2, 0, 3, true, false, false, false},
      {"changed setting", kMultiplayerSingle, 0, 0, 3, false, false, false, false},
      {"changed setting, match", kMultiplayerMatch, 0, 0, 3, false, false, false, false},
      {"changed setting, special game", kMultiplayerSingle, 0, 0, 3, false, true, false, true},
  };
  for (const AvailabilityCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(table().SetMultiplayerMode(c.mode));
    table().SetLegalState(c.legal);
    nudge_.tilt = c.tilt;
    nudge_.limit = c.limit;
    menu_.factory = c.factory;
    table().GetTweaks().specialGame = c.special;
    // The expected text mirrors the recorder's bool format, "name=true " or "name=false ".
    EXPECT_EQ(Status(), std::string("availailityStatus=") + (c.legalChecker ? "true" : "false") +
                            " availailityStatus=" + (c.box ? "true" : "false") + " ");
  }
}

TEST_F(LegalStateTest, AnEarnedAchievementIsReportedOnceWhileTheTableIsLoaded) {
  auto* box = Get<AchievementAndTrophyBox>("box");
  Call(box, "earned");
  EXPECT_TRUE(Unlocked(502));
  // Position 2 is noted as bit 2, value 4, in the host's reported set.
  EXPECT_EQ(Host().reportedAchievements, 1u << 2);
  // Locked again (another player): the position was taken already.
  handler().Reset();
  // After the reset, neither a repeated "earned" nor a new game unlocks 502 again, because its
  // position is already in the reported set.
  Call(box, "earned");
  table().GameBegin();
  Call(box, "earned");
  EXPECT_FALSE(Unlocked(502));
}

TEST_F(LegalStateTest, AnEarnedAchievementOfAGameThatCannotEarnIsNotReported) {
  auto* box = Get<AchievementAndTrophyBox>("box");
  // Tilt 3 meets the default limit of 3, so the table cannot earn.
  nudge_.tilt = 3;
  Call(box, "earned");
  EXPECT_FALSE(Unlocked(502));
  EXPECT_EQ(Host().reportedAchievements, 0u);
  // Tested again on the next report.
  nudge_.tilt = 0;
  // Nothing was recorded while tilted, so this report goes through.
  Call(box, "earned");
  EXPECT_TRUE(Unlocked(502));
  // Online multiplay passes nothing on.
  box->index = 0;
  ASSERT_TRUE(table().SetMultiplayerMode(kMultiplayerMatch));
  Call(box, "earned");
  EXPECT_FALSE(Unlocked(500));
}

TEST_F(LegalStateTest, AnIndexNeverSetReportsPositionZero) {
  auto* box = Get<AchievementAndTrophyBox>("box");
  // The smallest int64 stands for an index never set and falls back to position 0, id 500.
  box->index = INT64_MIN;
  Call(box, "earned");
  EXPECT_TRUE(Unlocked(500));
  // The low 32 bits name the position.
  box->index = (std::int64_t{7} << 32) | 2;
  Call(box, "earned");
  EXPECT_TRUE(Unlocked(502));
}

}  // namespace
