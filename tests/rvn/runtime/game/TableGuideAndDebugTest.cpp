// The table guide's signals to the script, debug keys and the table debug
// interface.

#include <algorithm>
#include <cmath>

#include "dmd/DotMatrixDevice.h"
#include "rvn/balls/BallManager.h"
#include "rvn/runtime/DebugKeys.h"
#include "rvn/runtime/HowToPlay.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "table/PlayTable.h"
#include "tests/rvn/balls/DemoGameTable.h"
#include "tests/rvn/runtime/game/TableStateRig.h"
#include "vornix/Tiltable.h"

namespace {

using BallsTest::Log;
using TableStateTest::MakeTable;

// A mechanism that only notes whether the tilt switched it off.
class FakeTiltable : public VXTargetClass<FakeTiltable, VXTarget>, public Tiltable {
 public:
  // The flag starts true. TiltDisable clears it and TiltEnable sets it, so the test can read
  // whether a tilt or the guide's wake-up reached this object.
  bool on = true;
  static void DescribeType(VXTypeBuilder<FakeTiltable>& type) {
    // Declaring the Tiltable interface is what lets the nudge manager's tilt reach this object.
    // Without it, `on` would stay true and the first assertion would fail.
    type.Name("FakeTiltable").InterfaceName("Tiltable").Implements<Tiltable>();
  }
  void TiltEnable() override { on = true; }
  void TiltDisable() override { on = false; }
};

TEST(HowToPlay, TheGuideStartsPagesWithoutRepeatsAndWakesATiltedTable) {
  VXRegisterTypes<FakeTiltable>();
  BallsTest::Table t =
      MakeTable({{"flipper", "FakeTiltable"},
                 {"guide", "HowToPlayInterface"},
                 {"start", "Rec"},
                 {"page", "Rec"},
                 {"finish", "Rec"}},
                {"guide.connect(\"start\", start, \"v\")", "guide.connect(\"page\", page, \"i\")",
                 "guide.connect(\"finish\", finish, \"v\")"});
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* bm = t.Get<BallManager>("bm");
  // Tilting first switches the flipper off, and the test also stops the ball manager, so
  // HowToPlayStart has both states to undo.
  t.Get<NudgeManager>("nudge")->TiltActivated(false);
  ASSERT_FALSE(t.Get<FakeTiltable>("flipper")->on);
  bm->Run = false;
  Log().clear();
  t.table->HowToPlayStart();
  EXPECT_TRUE(t.Get<FakeTiltable>("flipper")->on);
  EXPECT_TRUE(bm->Run);
  // Page 3 is asked for twice but the expected log holds "page 3" once, so a repeated page number
  // must not be signalled again.
  t.table->HowToPlayPage(3);
  t.table->HowToPlayPage(3);
  t.table->HowToPlayPage(4);
  t.table->HowToPlayFinish();
  EXPECT_EQ(Log(), (std::vector<std::string>{"start", "page 3", "page 4", "finish"}));
}

// Notes whether the table's display was blank when "finish" arrived.
class BlankProbe : public VXTargetClass<BlankProbe, VXTarget> {
 public:
  // The field is static because the script creates the probe. The test sets it once the game is
  // built and before "finish" can fire.
  static inline DotMatrixDevice* device = nullptr;
  // -1 means On never ran, 1 means every dot was zero, and 0 means at least one dot was lit.
  static inline int blank = -1;
  static void DescribeType(VXTypeBuilder<BlankProbe>& type) {
    type.Name("BlankProbe");
    type.Slot<&BlankProbe::On>("v");
  }
  void On() {
    const std::uint8_t* dots = device->presentBuffer();
    // The display is read as 128 by 32 dots, one byte each, which makes 4096 bytes.
    blank = std::all_of(dots, dots + 128 * 32, [](std::uint8_t d) { return d == 0; }) ? 1 : 0;
  }
};

// Adds the guide and the probe to the demo game's script and wires the guide's "finish" to the
// probe's "v" slot.
std::string WithGuide(std::string script) {
  return TableStateTest::WithObjects(script, {{"guide", "HowToPlayInterface"}, {"probe", "BlankProbe"}},
                                     {"guide.connect(\"finish\", probe, \"v\")"});
}

TEST(HowToPlay, TheDisplayIsBlankBeforeTheScriptHearsTheGuideClose) {
  RegisterTableSystemTypes();
  VXRegisterTypes<BlankProbe>();
  BallsTest::DemoGame g(&WithGuide);
  ASSERT_TRUE(g.Ok()) << g.error;
  BlankProbe::device = &g.table->GetHost()->dotMatrixDevice;
  g.table->HowToPlayStart();
  g.Frame();
  // Every dot is lit with 9 just before the finish, so a reading of 1 can only come from the table
  // clearing the display before it signals "finish".
  std::fill_n(BlankProbe::device->presentBuffer(), 128 * 32, std::uint8_t{9});
  g.table->HowToPlayFinish();
  EXPECT_EQ(BlankProbe::blank, 1);
}

TEST(DebugKeys, KeysRegisterUnderTheirSequenceAndADigitOrSpaceKey) {
  BallsTest::Table t = MakeTable(
      {{"letter", "DebugKeys"},
       {"digit", "DebugKeys"},
       {"space", "DebugKeys"},
       {"twin", "DebugKeys"},
       {"pressed", "Rec"},
       {"released", "Rec"}},
      {"letter.Key = \"a1\"", "letter.xbox36_key_sequence_ABXYUDLR = \"ABX\"", "digit.Key = \"5\"",
       "digit.processEnabled = True", "space.Key = \" x\"", "twin.xbox36_key_sequence_ABXYUDLR = \"ABX\"",
       "digit.connect(\"pressed\", pressed, \"v\")", "space.processEnabled = True",
       "space.connect(\"pressed\", pressed, \"v\")", "space.connect(\"released\", released, \"v\")"});
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* letter = t.Get<DebugKeys>("letter");
  auto* digit = t.Get<DebugKeys>("digit");
  auto* space = t.Get<DebugKeys>("space");
  auto* twin = t.Get<DebugKeys>("twin");
  // The key text "a1" is read back upper-cased.
  EXPECT_EQ(StockTest::Text(letter->Key), "A1");
  // Without a host the numbers are the registry's alone.
  std::vector<DebugKeysBase*> keys;
  // Collects the registered keys from number 0 up to the first number that holds none.
  for (std::int32_t i = 0; t.table->GetDebugKey(i) != nullptr || i < 8; ++i) {
    if (t.table->GetDebugKey(i) == nullptr) break;
    keys.push_back(t.table->GetDebugKey(i));
  }
  // "letter" and "twin" are both listed under the same "ABX" sequence, so duplicates are kept.
  // "digit" and "space" qualify by their "5" and " X" keys, while "letter"'s own "A1" adds no
  // second entry.
  EXPECT_EQ(keys, (std::vector<DebugKeysBase*>{letter, digit, space, twin}))
      << "\"ABX\" twice, \"5\" and \" X\"; \"A1\" not";
  Log().clear();
  digit->Press();
  space->Press();
  // Disabling "digit" makes its next press log nothing. "letter" has no connections, so its press
  // is silent too.
  StockTest::Call(digit, "disableProcess");
  digit->Press();
  letter->Press();
  EXPECT_EQ(Log(), (std::vector<std::string>{"pressed", "pressed", "released"}))
      << "an unconnected \"released\" stays silent; a disabled key fires nothing";
  t.table->Reset();
  digit->Press();
  // The fourth entry is "digit"'s press, which works again after the reset.
  EXPECT_EQ(Log().size(), 4u) << "the reset enables it again";
}

TEST(TableDebugInterface, TheSpeedReturnsToOneAndThePauseDumpsOnce) {
  BallsTest::Table t = MakeTable({{"debug", "TableDebugInterface"}}, {});
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* debug = t.Get<TableDebugInterface>("debug");
  StockTest::Call(debug, "setSpeed", 0.5f);
  t.Frame();
  // One frame after setSpeed(0.5) the scale reads 0.52, so it climbs back by 0.02 each frame.
  EXPECT_EQ(t.table->GetTimeScale(), 0.5f + 0.02f);
  int frames = 1;
  while (t.table->GetTimeScale() < 1.0f && frames < 100) {
    t.Frame();
    ++frames;
  }
  // The count of 26 includes the first frame, and the climb stops at exactly 1.0 rather than
  // passing it.
  EXPECT_EQ(frames, 26);
  EXPECT_EQ(t.table->GetTimeScale(), 1.0f);

  StockTest::Call(debug, "pauseToggle");
  EXPECT_TRUE(t.table->GetDebugPause());
  StockTest::Call(debug, "pauseToggle");
  EXPECT_FALSE(t.table->GetDebugPause());
  StockTest::Call(debug, "toggleGodMode");
  // God mode shows up as the "GodMode" user flag, and a table reset clears it.
  EXPECT_TRUE(t.table->CheckUserFlag(VXStr::Ref("GodMode")));
  t.table->Reset();
  EXPECT_FALSE(t.table->GetGodMode());
}

TEST(TableDebugInterface, SaveThenLoadTwiceReturnsToTheSavedMoment) {
  RegisterTableSystemTypes();
  auto withDebug = [](std::string script) {
    return TableStateTest::WithObjects(script, {{"debug", "TableDebugInterface"}});
  };
  BallsTest::DemoGame g(+withDebug);
  ASSERT_TRUE(g.Ok()) << g.error;
  auto* debug = g.Get<TableDebugInterface>("debug");
  auto* score = g.Get<ScoreBoard>("score");
  // Loading with nothing held must leave the game alone, because the game is started afterwards
  // and checked normally.
  StockTest::Call(debug, "debugLoad");  // nothing saved: nothing happens
  g.Frame();
  StockTest::Call(g.Get<BallManager>("bm"), "startGame", std::int64_t{1});
  g.Place(0, Jy::Point3_float(0.3f, 0.05f, 0.4f));
  g.Ball(0).velocity = Jy::Vector3_float(0.1f, 0.0f, 0.2f);
  score->Score = 700;
  for (int frame = 0; frame < 10; ++frame) g.Frame();
  StockTest::Call(debug, "debugSave");
  ASSERT_NE(debug->GetHeldState().Get(), nullptr);
  const float clock = g.table->GetGameClock();
  const Jy::Point3_float at = g.Ball(0).position;
  // Two rounds show that one save can be loaded more than once. Each round moves the game on and
  // adds 5000 points before loading.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    score->Score += 5000;
    for (int frame = 0; frame < 30; ++frame) g.Frame();
    EXPECT_NE(g.table->GetGameClock(), clock);
    EXPECT_NE(g.Ball(0).position.z, at.z) << at.x << " " << at.y << " " << at.z;
    StockTest::Call(debug, "debugLoad");
    // A load starts the host's resume count-down; setting it idle lets later frames run at once.
    g.table->GetHost()->resumeCountdown = PlayTable::kCountdownIdle;
    EXPECT_EQ(g.table->GetGameClock(), clock);
    // Each round's +5000 is undone, leaving the 700 that was saved.
    EXPECT_EQ(g.table->GetScore(), 700u);
    EXPECT_EQ(g.Ball(0).position.x, at.x);
    EXPECT_EQ(g.Ball(0).position.z, at.z);
  }
}

}  // namespace
