/*
 * Tests BallSaver, BallSaverNG and ExtraBallHandler on a BallsTest::Table. In SaverTable, the
 * saver's on, off and ballSaved signals, plus prepareOff for BallSaverNG, each reach a Rec
 * recorder of the same name. TakeLog therefore returns the signals emitted since the last call, in
 * order. Tests advance time with Run in 0.1 s frames, call slots through StockTest::Call or
 * members directly, and compare Save()'s result with the log after each step.
 */
#include "rvn/balls/BallSavers.h"

#include <limits>

#include "tests/rvn/balls/BallsTestTable.h"
#include "vornix/stock/Timer.h"

namespace {

using BallsTest::Table;
using BallsTest::TakeLog;
using Log = std::vector<std::string>;

// A saver of the class with defaultTime 10 whose signals reach recorders.
struct SaverTable {
  Table t;
  BallSaverBase* saver;

  // game.saver picks the class the table creates under the name "saver".
  static Table Make(const char* type) {
    std::vector<std::pair<std::string, std::string>> objects;
    std::vector<std::string> lines = {"saver.defaultTime = 10.0"};
    BallsTest::Watch("saver", {{"on", "v"}, {"off", "v"}, {"ballSaved", "v"}}, objects, lines);
    // Only BallSaverNG is watched for prepareOff.
    if (std::string(type) == "BallSaverNG") BallsTest::Watch("saver", {{"prepareOff", "v"}}, objects, lines);
    BallsTest::Game game;
    game.saver = type;
    return Table(objects, lines, nullptr, game);
  }
  // Drops whatever was logged while the table was built, so each test starts from an empty log.
  explicit SaverTable(const char* type) : t(Make(type)), saver(t.Get<BallSaverBase>("saver")) { TakeLog(); }
  // Frames of 0.1 s: the launcher steps the saver after the timers.
  void Run(float seconds) {
    // Stopping 0.05 s short keeps float drift from adding a frame. For Run(1.0), the sum after ten
    // 0.1 steps can be just under 1.0, and only the 0.95 bound stops it at ten frames.
    for (float time = 0.0f; time < seconds - 0.05f; time += 0.1f) t.Frame(0.1f);
  }
};

TEST(BallSaver, SavesOnceOrForItsTimeUnderEachRuleTweak) {
  struct Case {
    const char* what;
    RVNBallSaveOverride tweak;
    bool once;
    // After the start: lost balls at 1 s and 2 s, then what 12 s bring.
    Log start, firstLoss, secondLoss, later;
    bool savedFirst, savedSecond;
  };
  // In "once", the first loss is saved and the saver turns off. In "for its time", both losses are
  // saved and off comes within the next 12 s. Tweak {2, 1.0f} saves both losses after saveBallOnce
  // and never turns off. Tweak {1, 0.0f} turns off during the first second and saves nothing.
  const Case cases[] = {
      {"once", {}, true, {"on"}, {"ballSaved", "off"}, {}, {}, true, false},
      {"for its time", {}, false, {"on"}, {"ballSaved"}, {"ballSaved"}, {"off"}, true, true},
      {"endless once", {2, 1.0f}, true, {"on"}, {"ballSaved"}, {"ballSaved"}, {}, true, true},
      {"scaled to nothing", {1, 0.0f}, false, {"on"}, {"off"}, {}, {}, false, false},
  };
  for (const Case& c : cases) {
    SaverTable s("BallSaver");
    // Set before the slot is called, so the tweak is in force when the saver starts.
    s.t.table->GetTweaks().ballSave = c.tweak;
    StockTest::Call(s.saver, c.once ? "saveBallOnce" : "saveBall");
    EXPECT_EQ(TakeLog(), c.start) << c.what;
    s.Run(1.0f);
    EXPECT_EQ(s.saver->Save(), c.savedFirst) << c.what;
    EXPECT_EQ(TakeLog(), c.firstLoss) << c.what;
    s.Run(1.0f);
    EXPECT_EQ(s.saver->Save(), c.savedSecond) << c.what;
    EXPECT_EQ(TakeLog(), c.secondLoss) << c.what;
    s.Run(12.0f);
    EXPECT_EQ(TakeLog(), c.later) << c.what;
  }
}

// The tweak's factor scales defaultTime 10: 1.0 gives 10 s and 0.5 gives 5 s. The saver is still
// on 0.1 s before the end and off, emitting "off", within the next 0.2 s.
TEST(BallSaver, TheTimeEndsInTheFrameItRunsOutScaledByTheTweak) {
  for (const auto& [factor, seconds] : {std::pair{1.0f, 10.0f}, std::pair{0.5f, 5.0f}}) {
    SaverTable s("BallSaver");
    s.t.table->GetTweaks().ballSave = {1, factor};
    StockTest::Call(s.saver, "saveBall");
    TakeLog();
    s.Run(seconds - 0.1f);
    EXPECT_TRUE(s.saver->BallSaverIsOn()) << factor;
    EXPECT_EQ(TakeLog(), Log{}) << factor;
    s.Run(0.2f);
    EXPECT_EQ(TakeLog(), Log{"off"}) << factor;
    EXPECT_FALSE(s.saver->BallSaverIsOn());
    EXPECT_FALSE(s.saver->Save());
  }
}

// A save-once while the saver runs emits nothing new; the only logged "on" is saveBall's. Once
// stays false and only the timer restarts, at 4 s, or at defaultTime 10 for NaN.
TEST(BallSaver, ASaveOnceWhileRunningRestartsTheTimeOnly) {
  SaverTable s("BallSaver");
  StockTest::Call(s.saver, "saveBall");
  s.Run(5.0f);
  s.saver->SaveBallOnce(4.0f);
  EXPECT_EQ(TakeLog(), Log{"on"});
  EXPECT_FALSE(s.saver->Once);
  EXPECT_NEAR(s.saver->GetSaveTimer()->Remaining(), 4.0f, 1e-3f);
  s.saver->SaveBallOnce(std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(s.saver->GetSaveTimer()->Remaining(), 10.0f, 1e-3f) << "no number means defaultTime";
  // The timer is a table object with the full ID "Table.saver._SaveTimer".
  ASSERT_NE(s.t.table->FindObjectByID(VXStr::Ref("Table.saver._SaveTimer")), nullptr);
}

// When its time runs out, BallSaverNG emits prepareOff and stays in kEnding, still saving balls.
// offReady then emits off; the "ballSaved" logged with it comes from the Save() call before.
TEST(BallSaverNG, EndsOnlyWhenTheScriptIsReadyAndSavesUntilThen) {
  SaverTable s("BallSaverNG");
  auto* ng = static_cast<BallSaverNG*>(s.saver);
  StockTest::Call(s.saver, "saveBall");
  EXPECT_EQ(TakeLog(), Log{"on"});
  EXPECT_EQ(ng->Active, BallSaverNG::kOn);
  s.Run(10.1f);
  EXPECT_EQ(TakeLog(), Log{"prepareOff"});
  EXPECT_EQ(ng->Active, BallSaverNG::kEnding);
  EXPECT_TRUE(s.saver->Save()) << "a ball lost while ending is saved";
  StockTest::Call(s.saver, "offReady");
  EXPECT_EQ(TakeLog(), (Log{"ballSaved", "off"}));
  EXPECT_FALSE(s.saver->Save());
  StockTest::Call(s.saver, "offReady");  // not ending: nothing
  EXPECT_EQ(TakeLog(), Log{});
}

// A shorter SaveBall leaves the longer remaining time: 8 s, then 5 s, leaves 8 s. A save-once
// while on changes only the time. From off, a save-once sets Once, and its single save emits
// ballSaved then off with no prepareOff, stopping the timer.
TEST(BallSaverNG, ALongerTimeLeftStaysAndASaveOnceEndsAtOnce) {
  SaverTable s("BallSaverNG");
  auto* ng = static_cast<BallSaverNG*>(s.saver);
  s.saver->SaveBall(8.0f);
  s.saver->SaveBall(5.0f);
  EXPECT_NEAR(s.saver->GetSaveTimer()->Remaining(), 8.0f, 1e-3f);
  s.saver->SaveBallOnce(3.0f);  // already on: the time only
  EXPECT_FALSE(s.saver->Once);
  StockTest::Call(s.saver, "saveBallOff");
  // Drops what saveBallOff logged, so the next check sees only the save-once.
  TakeLog();
  s.saver->SaveBallOnce(3.0f);
  EXPECT_TRUE(s.saver->Once);
  EXPECT_EQ(TakeLog(), Log{"on"});
  EXPECT_TRUE(s.saver->Save());
  EXPECT_EQ(TakeLog(), (Log{"ballSaved", "off"})) << "no prepareOff";
  EXPECT_EQ(ng->Active, BallSaverNG::kOff);
  EXPECT_FALSE(s.saver->GetSaveTimer()->IsProcessing());
  s.saver->SaveBall(1.0f);
  s.t.table->Reset();
  EXPECT_EQ(ng->Active, BallSaverNG::kOff);
}

// setExtraPerBall 2 sets Limit and ExtraPerBall to 2 plus extraBallsPerBall, or to 0 when
// noExtraBalls is set, even with a bonus. ExtraReached returns true, emitting extraBall, exactly
// Limit times, then returns false.
TEST(ExtraBallHandler, TheAllowanceFollowsTheTweaksAndEarnedBallsAreUsedOnce) {
  struct Case {
    bool forbidden;
    std::int32_t bonus;
    std::int32_t limit;
  };
  for (const Case& c : {Case{false, 0, 2}, Case{false, 1, 3}, Case{true, 1, 0}}) {
    std::vector<std::pair<std::string, std::string>> objects = {{"extra", "ExtraBallHandler"}};
    std::vector<std::string> lines;
    BallsTest::Watch("extra", {{"extraBall", "v"}, {"shootAgain", "v"}}, objects, lines);
    Table t(objects, lines);
    ASSERT_TRUE(t.Ok()) << t.error;
    t.table->GetTweaks().noExtraBalls = c.forbidden;
    t.table->GetTweaks().extraBallsPerBall = c.bonus;
    auto* extra = t.Get<ExtraBallHandler>("extra");
    // Zeroed so the count of earned balls starts here.
    extra->Reached = 0;
    StockTest::Call(extra, "setExtraPerBall", std::int64_t{2});
    EXPECT_EQ(extra->Limit, c.limit);
    EXPECT_EQ(extra->ExtraPerBall, c.limit);
    for (std::int32_t i = 0; i < c.limit; ++i) EXPECT_TRUE(extra->ExtraReached());
    EXPECT_FALSE(extra->ExtraReached());
    EXPECT_EQ(extra->Reached, c.limit);
    extra->UsingExtra();
    extra->UsingExtra();
    // Each UsingExtra call emits shootAgain only while an earned ball remains, so two calls give
    // min(Limit, 2): 2 for a limit of 3, none for a limit of 0.
    const std::size_t used = static_cast<std::size_t>(std::min(c.limit, 2));
    Log expected(static_cast<std::size_t>(c.limit), "extraBall");
    expected.insert(expected.end(), used, "shootAgain");
    EXPECT_EQ(TakeLog(), expected);
  }
}

}  // namespace
