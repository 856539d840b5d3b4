/*
 * Drives NudgeManager through a real VXTable loaded from a small script written to a per-test
 * temporary directory. The script creates the physics descriptor, the manager, a tilt box, a
 * Recorder that appends to gLog, and a Flip tiltable, and wires the manager and box signals to the
 * recorder. Tests move the controller's nudge stick frame by frame through Shove. FakeGame answers
 * the manager's questions about the game and stores whatever the manager switches. Assertions read
 * gLog, the Flip's dead flag, the fake game's fields and the manager's Tilt counter.
 */
#include "rvn/tilt/NudgeManager.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "jy/io/FileSystem_General.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "table/Controller.h"
#include "vornix/Tiltable.h"
#include "vornix/stock/StockObjects.h"

namespace {

// Shared by every Recorder slot and cleared in SetUp; tests compare it against the exact sequence,
// with each entry followed by a space.
std::string gLog;

std::string ErrorText(const Jy::String& text) {
  // Built from the data pointer and length, so no terminator is needed; it feeds the assertion
  // messages when the table fails to load.
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// Notes what reaches it.
class Recorder : public VXTargetClass<Recorder, VXTarget> {
 public:
  // These slot names are the targets of the script's connect calls. The boxReseted slot logs
  // "tiltReseted" so the log reads like the box's signal.
  static void DescribeType(VXTypeBuilder<Recorder>& type) {
    type.Name("Recorder");
    type.Slot<&Recorder::OnWarn>("warn");
    type.Slot<&Recorder::OnReached>("reached");
    type.Slot<&Recorder::OnActivated>("activated");
    type.Slot<&Recorder::OnReseted>("reseted");
    type.Slot<&Recorder::OnBoxReseted>("boxReseted");
    type.Slot<&Recorder::OnNudge>("nudge");
  }
  void OnWarn(const std::int64_t& n) { gLog += "warn" + std::to_string(n) + " "; }
  void OnReached() { gLog += "reached "; }
  void OnActivated() { gLog += "activated "; }
  void OnReseted() { gLog += "reseted "; }
  void OnBoxReseted() { gLog += "tiltReseted "; }
  void OnNudge(const float&) { gLog += "Nudge "; }
};

// A flipper-like tiltable.
class Flip : public VXTargetClass<Flip, VXTarget>, public Tiltable {
 public:
  // Set by TiltDisable and cleared by TiltEnable, so tests can see whether the manager disabled or
  // restored its tiltables.
  bool dead = false;
  // Declaring Tiltable lets the manager take the Flip as its one tiltable, which the first test
  // checks through GetTiltables().count.
  static void DescribeType(VXTypeBuilder<Flip>& type) { type.Name("Flip").Implements<Tiltable>(); }
  void TiltEnable() override { dead = false; }
  void TiltDisable() override { dead = true; }
};

// Each getter returns a field the test can set, and each override setter stores into one, so tests
// both steer the manager and observe its calls. The defaults describe a running game with one ball
// in play, no ballout time and scoring on.
class FakeGame : public NudgeGame {
 public:
  bool running = true;
  std::int64_t balloutAt = 0;
  std::int32_t balls = 1;
  bool launching = false;
  bool saverOff = false;
  bool scoring = true;
  std::int32_t lamps = 1;
  bool IsRunning() override { return running; }
  std::int64_t GetBalloutAt() override { return balloutAt; }
  void SetBalloutAt(std::int64_t n) override { balloutAt = n; }
  std::int32_t GetBallsLeftOnThePlayfield() override { return balls; }
  bool IsLaunching() override { return launching; }
  void SwitchBallSaverOff() override { saverOff = true; }
  void SetScoringEnabled(bool on) override { scoring = on; }
  void SetAllLampsPriority(std::int32_t p) override { lamps = p; }
};

class NudgeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStockTypes();
    RegisterDotMatrixTypes();
    RegisterRuntimeTypes();
    RegisterTiltTypes();
    VXRegisterTypes<Recorder, Flip>();
    gLog.clear();
    *controller.activeNode = Controller::Node();
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("nudge_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(root_ / "game/VX");
    // The script lists the types in setup order and creates objects 0 to 4 with the ids
    // Table.physics, nm, box, rec and flip; SetUp later looks up nm and flip by short id.
    std::ofstream(root_ / "game/VX/skeleton_00.py")
        << "setupTypeTable([\n    \"TablePyhicsDescriptor\",\n    \"NudgeManager\",\n    \"TiltBox\",\n"
           "    \"Recorder\",\n    \"Flip\",\n])\nbd = \"T\"\ndef build():\n"
           "physics = obj(0, \"Table.physics\")\nnm = obj(1, \"Table.nm\")\nbox = obj(2, \"Table.box\")\n"
           "rec = obj(3, \"Table.rec\")\nflip = obj(4, \"Table.flip\")\n"
           "nm.connect(\"tiltWarn\", rec, \"warn\")\nnm.connect(\"tiltReached\", rec, \"reached\")\n"
           "nm.connect(\"reseted\", rec, \"reseted\")\nnm.connect(\"Nudge\", rec, \"nudge\")\n"
           "box.connect(\"tiltActivated\", rec, \"activated\")\nbox.connect(\"tiltReseted\", rec, "
           "\"boxReseted\")\n";
    info_.dataPath = (root_.string() + "/").c_str();
    table_ = std::make_unique<VXTable>(&info_, kMultiplayerSingle, 10, 0, 0, &disk_);
    ASSERT_TRUE(table_->IsLoaded()) << ErrorText(table_->GetLoadError());
    table_->SetNudgeGame(&game_);
    ASSERT_TRUE(table_->InitializeTable()) << ErrorText(table_->GetLoadError());
    nm_ = static_cast<NudgeManager*>(table_->FindObjectByShortID(VXStr::Ref("nm")));
    flip_ = static_cast<Flip*>(table_->FindObjectByShortID(VXStr::Ref("flip")));
    Frame();  // the stick's first reading comes a frame after the clock starts
  }
  void TearDown() override {
    table_.reset();
    *controller.activeNode = Controller::Node();
    std::filesystem::remove_all(root_);
  }
  void Frame(float dt = 0.02f) { table_->Process(dt); }
  // One shove of the nudge stick peaking at `strength`, then rest.
  void Shove(float strength) {
    // The stick is set to the square root of the requested strength. Shove(0.9) gives about 0.949
    // and warns; Shove(0.8) gives about 0.894, which in the first test only shakes the table.
    const float v = std::sqrt(strength);
    controller.activeNode->nudge[0] = v;
    Frame();
    controller.activeNode->nudge[0] = v * 0.5f;
    Frame();  // the peak
    controller.activeNode->nudge[0] = 0.0f;
    // Four resting frames, 0.08 s at the default step, end each shove with the stick at zero.
    for (int i = 0; i < 4; ++i) Frame();
  }
  void Wait(float seconds) {
    // Steps of 0.02 s until the time is reached, so 7.1 s is about 355 frames.
    for (float t = 0.0f; t < seconds; t += 0.02f) Frame();
  }

  std::filesystem::path root_;
  TableInfo info_;
  Jy::FileSystem_General disk_;
  FakeGame game_;
  std::unique_ptr<VXTable> table_;
  NudgeManager* nm_ = nullptr;
  Flip* flip_ = nullptr;
};

TEST_F(NudgeManagerTest, ThreeHardNudgesWarnTwiceThenTiltEverything) {
  // The manager picks up the one Flip and creates its two timers as children named under its own
  // id.
  ASSERT_EQ(nm_->GetTiltables().count, 1);
  ASSERT_NE(table_->FindObjectByID(VXStr::Ref("Table.nm._TiltTimer")), nullptr);
  ASSERT_NE(table_->FindObjectByID(VXStr::Ref("Table.nm._TemporaryDisableTimer")), nullptr);
  Shove(0.8f);  // soft: shakes only
  EXPECT_EQ(gLog, "");
  EXPECT_EQ(table_->GetNudgeCount(), 1);
  Shove(0.9f);
  Shove(0.9f);
  // The first counted shove warns with 1 and the second with 2, each followed by the manager's
  // Nudge signal. The earlier 0.8 shove raised the nudge count but signalled nothing.
  EXPECT_EQ(gLog, "warn1 Nudge warn2 Nudge ");
  gLog.clear();
  Shove(0.9f);
  // The third counted shove reaches the limit: reached from the manager, activated from the box,
  // then Nudge. The tilt also turns off the ball saver, scoring and lamp priority, and leaves
  // balloutAt at 0.
  EXPECT_EQ(gLog, "reached activated Nudge ");
  EXPECT_TRUE(flip_->dead);
  EXPECT_TRUE(table_->GetController()->IsTilted());
  EXPECT_TRUE(nm_->ControllerTiltActivated);
  EXPECT_TRUE(game_.saverOff);
  EXPECT_FALSE(game_.scoring);
  EXPECT_EQ(game_.lamps, NudgeManager::kTiltLampPriority);
  EXPECT_EQ(game_.balloutAt, 0);
  // The count goes on past the limit without tilting again.
  gLog.clear();
  Shove(0.9f);
  EXPECT_EQ(gLog, "warn4 Nudge ");

  gLog.clear();
  nm_->FullReset();
  // While tilted, FullReset lets the box report its reset before the manager's own reseted.
  EXPECT_EQ(gLog, "tiltReseted reseted ");
  EXPECT_FALSE(flip_->dead);
  EXPECT_FALSE(table_->GetController()->IsTilted());
  EXPECT_EQ(nm_->Tilt, 0);
  EXPECT_TRUE(game_.scoring);
  EXPECT_EQ(game_.lamps, NudgeManager::kNormalLampPriority);
  // Not tilted: no tilt box hears of it, the tiltables are enabled anyway.
  gLog.clear();
  flip_->dead = true;
  nm_->FullReset();
  EXPECT_EQ(gLog, "reseted ");
  EXPECT_FALSE(flip_->dead);
}

TEST_F(NudgeManagerTest, WarningsDecayOneEveryTimeout) {
  Shove(0.9f);
  Shove(0.9f);
  ASSERT_EQ(nm_->Tilt, 2);
  // Two warnings decay one at a time, about one per 7 s, rather than all at once.
  Wait(7.1f);
  EXPECT_EQ(nm_->Tilt, 1);
  Wait(7.0f);
  EXPECT_EQ(nm_->Tilt, 0);
}

TEST_F(NudgeManagerTest, NudgesThatAreNotCountedOrNotAllowed) {
  struct Case {
    const char* what;
    void (*set)(FakeGame&, NudgeManager&);
    const char* log;
    std::int32_t shakes;
  };
  // Each case sets one condition before a 0.9 shove. log is what the recorder should see and
  // shakes is how far the table's nudge count should rise. With counting off the table still
  // shakes and signals Nudge; with no game, nudging off or a temporary disable, nothing happens at
  // all.
  const Case cases[] = {
      {"no game", [](FakeGame& g, NudgeManager&) { g.running = false; }, "", 0},
      {"launching", [](FakeGame& g, NudgeManager&) { g.launching = true; }, "Nudge ", 1},
      {"no ball over ballout", [](FakeGame& g, NudgeManager&) { g.balloutAt = 1; }, "Nudge ", 1},
      {"counting off", [](FakeGame&, NudgeManager& n) { n.Enabled = false; }, "Nudge ", 1},
      {"nudge off", [](FakeGame&, NudgeManager& n) { n.EnableNudge = false; }, "", 0},
      {"temporarily off", [](FakeGame&, NudgeManager& n) { n.OnTemporaryDisable(); }, "", 0},
  };
  for (const Case& c : cases) {
    // Reset and a fresh FakeGame undo the previous case's setting, so each case stands alone.
    nm_->Reset();
    game_ = FakeGame();
    gLog.clear();
    c.set(game_, *nm_);
    const std::int32_t before = table_->GetNudgeCount();
    Shove(0.9f);
    EXPECT_EQ(gLog, c.log) << c.what;
    EXPECT_EQ(table_->GetNudgeCount() - before, c.shakes) << c.what;
    EXPECT_EQ(nm_->Tilt, 0) << c.what;
  }
  // The temporary disable ends after its time.
  nm_->Reset();
  game_ = FakeGame();
  nm_->OnTemporaryDisable();
  // After 1.1 s the temporary disable has ended, so the next shove counts again, as the first
  // warning.
  Wait(1.1f);
  gLog.clear();
  Shove(0.9f);
  EXPECT_EQ(gLog, "warn1 Nudge ");
}

TEST_F(NudgeManagerTest, ALimitOfZeroNeverTiltsAndGodModeCountsNothing) {
  // With a limit of 0 the warnings keep counting up (to warn4 here), but nothing tilts.
  nm_->OnsetTiltLimit(0);
  for (int i = 0; i < 4; ++i) Shove(0.9f);
  EXPECT_EQ(gLog, "warn1 Nudge warn2 Nudge warn3 Nudge warn4 Nudge ");
  EXPECT_FALSE(flip_->dead);
  nm_->Reset();
  // In god mode a shove still signals Nudge but counts no warning.
  table_->SetGodMode(true);
  gLog.clear();
  Shove(0.9f);
  EXPECT_EQ(gLog, "Nudge ");
}

TEST_F(NudgeManagerTest, ASilentTiltTellsOnlyTheTiltBoxes) {
  // With Tilt already at the limit, TiltActivated(true) tilts without the manager's own signals:
  // the flip dies and only the box's activated reaches the log.
  nm_->Tilt = nm_->tiltLimit;
  nm_->TiltActivated(true);
  EXPECT_EQ(gLog, "activated ");
  EXPECT_TRUE(flip_->dead);
}

TEST_F(NudgeManagerTest, AStateSavedWhileTiltedComesBackTilted) {
  for (int i = 0; i < 3; ++i) Shove(0.9f);
  ASSERT_TRUE(flip_->dead);
  // A 64 KiB buffer holds the whole table state; only the bytes written, up to GetPosition, are
  // read back.
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(1 << 16));
  DataBufferIOHandler out(buffer);
  table_->Save(out);
  const std::uint32_t size = out.GetPosition();
  // FullReset between save and load shows that the load itself restores the tilt, the dead flip
  // and the tilt lamp priority.
  nm_->FullReset();
  ASSERT_FALSE(flip_->dead);
  // This is the value FullReset leaves, which the first test checks as kNormalLampPriority.
  ASSERT_EQ(game_.lamps, 1);
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(buffer->GetData(), size);
  ASSERT_TRUE(table_->LoadState(in, true));
  EXPECT_TRUE(flip_->dead);
  EXPECT_TRUE(table_->GetController()->IsTilted());
  EXPECT_EQ(game_.lamps, NudgeManager::kTiltLampPriority);
  EXPECT_EQ(nm_->Tilt, 3);
}

TEST_F(NudgeManagerTest, ATinyNudgeDoesNothing) {
  const std::int32_t before = table_->GetNudgeCount();
  // 5e-7 is below the cut-off: it is not counted and sets no strength. 2e-6 in the other direction
  // is counted and gives the left strength its full 65535.
  table_->Nudge(0.0f, 5e-7f);
  EXPECT_EQ(table_->GetNudgeCount(), before);
  EXPECT_EQ(table_->GetController()->GetLeftStrength(), 0u);
  table_->Nudge(0.0f, -2e-6f);
  EXPECT_EQ(table_->GetNudgeCount(), before + 1);
  EXPECT_EQ(table_->GetController()->GetLeftStrength(), 65535u);
}

}  // namespace
