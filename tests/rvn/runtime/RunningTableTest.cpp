/*
 * Runs VXTable end to end against scripts written under a temporary folder per test. It covers
 * where the script is looked up, why loading or initialising is refused, and what each multiplayer
 * mode sets. It also covers the order of the per-frame queues, when permanent storage is
 * committed, slow motion, user flags, the table ID, debug keys, shutdown and the demo table. Probe
 * objects append their queue number to the global gTrace, which SetUp clears. SetUp also registers
 * the types the scripts name and zeroes the shared controller's slow-motion flag, which TearDown
 * zeroes again.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>
#include "jy/input/Gamepad.h"

#include "content/TableInfo.h"
#include "jy/io/FileSystem_General.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/tilt/NudgeManager.h"
#include "shell/PlatformHelpers.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "tests/rvn/RequiredObjects.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "tools/jyp/JypWriter.h"
#include "vornix/stock/StockObjects.h"

namespace {

// Filled by every Probe's Process, one queue number per call.
std::string gTrace;

std::string ErrorText(const Jy::String& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// Notes its queue number each pass.
template <VXProcessableType N>
class Probe : public VXTargetClass<Probe<N>, VXProcessableTarget<N>> {
 public:
  // Each instantiation gets its own type name, Probe plus its queue number, held in a
  // function-static string so the pointer handed to Name stays valid; processing starts enabled.
  static void DescribeType(VXTypeBuilder<Probe>& type) {
    static const std::string name = "Probe" + std::to_string(static_cast<int>(N));
    type.Name(name.c_str());
    type.OverrideProvider("processEnabled", VX_PROVIDER(VXBoolPVP, true));
  }
  // The probe joins its queue first and is switched on only if enabled.
  void Initialize() override {
    this->RegisterProcessable();
    if (this->processEnabled) this->EnableProcess();
  }
  void Process(float) override { gTrace += std::to_string(static_cast<int>(N)); }
};

void RegisterProbes() {
  VXRegisterTypes<Probe<kProcessLightEffects>, Probe<kProcessDebugKeys>, Probe<kProcessResourceInterfaces>,
                  Probe<kProcessSound>, Probe<kProcessMechanisms>, Probe<kProcessController>,
                  Probe<kProcessSensors>, Probe<kProcessTimers>, Probe<kProcessToys>>();
}

// A script with the objects every table needs, plus the lines.
std::string Script(const std::vector<std::pair<std::string, std::string>>& more = {},
                   const std::vector<std::string>& lines = {}) {
  // The physics descriptor comes first, then the caller's objects, then whatever
  // RvnTest::AddRequiredObjects adds.
  std::vector<std::pair<std::string, std::string>> objects = {{"physics", "TablePyhicsDescriptor"}};
  objects.insert(objects.end(), more.begin(), more.end());
  RvnTest::AddRequiredObjects(objects);
  return StockTest::Skeleton(objects, lines);
}

class RunningTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDotMatrixTypes();
    RegisterStockTypes();
    RegisterRuntimeTypes();
    // Other tests of the suite register it, which makes it required.
    RegisterTiltTypes();
    RegisterProbes();
    gTrace.clear();
    // One folder per test name keeps each test's files apart; it is emptied before use.
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("running_table_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    info_.dataPath = (root_.string() + "/").c_str();
    controller.activeNode->slowMotion = 0;
  }
  void TearDown() override {
    controller.activeNode->slowMotion = 0;
    std::filesystem::remove_all(root_);
  }

  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::unique_ptr<VXTable> Make(RVNMultiplayerMode mode = kMultiplayerSingle, std::int32_t version = 0) {
    return std::make_unique<VXTable>(&info_, mode, 10, 0, version, &disk_);
  }
  // Strips the temporary root so expectations can be written as relative paths; a path outside the
  // root is returned whole.
  std::string Relative(const Jy::String& path) const {
    const std::string full(path.data, static_cast<std::size_t>(path.length));
    const std::string base = root_.string() + "/";
    return full.rfind(base, 0) == 0 ? full.substr(base.size()) : full;
  }

  std::filesystem::path root_;
  TableInfo info_;
  Jy::FileSystem_General disk_;
};

TEST_F(RunningTableTest, TheScriptIsLookedUpVersionedThenPlainPlatformBeforeCommon) {
  struct Case {
    std::vector<std::string> files;
    std::int32_t version;
    const char* expected;
  };
  // With a version, VX/<version>/ is tried before plain VX/, and version 0 uses only plain VX/. A
  // game folder is searched alone, so its presence hides game_oldgen even when it holds no script.
  // A skeleton.bvx or .dbvx wins over skeleton_00.py, and with no recognised file the name is
  // empty.
  const Case cases[] = {
      // Without "game" the platform folder is game_oldgen, then game_mobil.
      {{"game_oldgen/VX/3/skeleton_00.py", "game_oldgen/VX/skeleton_00.py"},
       3,
       "game_oldgen/VX/3/skeleton_00.py"},
      {{"game_mobil/VX/skeleton_00.py"}, 3, "game_mobil/VX/skeleton_00.py"},
      {{"game_oldgen/VX/skeleton_00.py", "game/x"}, 0, ""},
      {{"game/VX/3/skeleton_00.py", "game/VX/skeleton_00.py"}, 3, "game/VX/3/skeleton_00.py"},
      {{"game/VX/skeleton_00.py"}, 3, "game/VX/skeleton_00.py"},
      {{"game/VX/3/skeleton_00.py", "game/VX/skeleton_00.py"}, 0, "game/VX/skeleton_00.py"},
      {{"game_oldgen/VX/skeleton_00.py", "game_oldgen/VX/3/skeleton_00.py"},
       0,
       "game_oldgen/VX/skeleton_00.py"},
      {{"game/VX/skeleton_00.py", "game/VX/skeleton.bvx"}, 0, "game/VX/skeleton.bvx"},
      {{"game/VX/skeleton_00.py", "game/VX/skeleton.dbvx"}, 0, "game/VX/skeleton.dbvx"},
      {{"game/VX/readme"}, 0, ""},
      {{}, 2, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty root so earlier files play no part.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    for (const std::string& file : c.files) Write(file, "x");
    std::unique_ptr<VXTable> running = Make(kMultiplayerSingle, c.version);
    EXPECT_EQ(Relative(running->GetVXFileName()), c.expected) << c.files.size() << " " << c.version;
  }
}

TEST_F(RunningTableTest, AMissingOrDamagedScriptOrAnUnknownModeIsRefusedWithAReason) {
  std::unique_ptr<VXTable> none = Make();
  EXPECT_FALSE(none->IsLoaded());
  EXPECT_NE(ErrorText(none->GetLoadError()).find("no script"), std::string::npos);

  // A type name that is not registered makes the script count as damaged.
  Write("game/VX/skeleton_00.py",
        "setupTypeTable([\n    \"NoSuchType\",\n])\nbd = \"T\"\ndef build():\n"
        "x = obj(0, \"Table.x\")\n");
  std::unique_ptr<VXTable> damaged = Make();
  EXPECT_FALSE(damaged->IsLoaded());
  EXPECT_NE(ErrorText(damaged->GetLoadError()).find("damaged"), std::string::npos);

  Write("game/VX/skeleton_00.py", Script());
  // Modes are checked against the range -1 to 4; values on either side are refused.
  for (const std::int32_t mode : {-2, 5, 100}) {
    std::unique_ptr<VXTable> table = Make(static_cast<RVNMultiplayerMode>(mode));
    EXPECT_FALSE(table->IsLoaded()) << mode;
    EXPECT_NE(ErrorText(table->GetLoadError()).find("outside -1 to 4"), std::string::npos) << mode;
  }
}

// A table installed as a package: its script entry, plain or compressed,
// is read to its own end, not on into the entries packed after it (here a
// line naming a type outside the type table, which would refuse the table).
TEST_F(RunningTableTest, AScriptInAPackageIsReadToItsOwnEnd) {
  const std::string script = Script();
  const std::string after = "x = obj(999, \"Table.x\")\n";
  for (const std::uint32_t method : {0u, 1u}) {
    SCOPED_TRACE(method);
    JypTool::Entry entry;
    entry.name = "game/VX/skeleton_00.py";
    entry.data.assign(script.begin(), script.end());
    entry.method = method;
    JypTool::Entry next;
    next.name = "game/VX/zz_notes.txt";
    next.data.assign(after.begin(), after.end());
    const std::string package = (root_ / "Table.jyp").string();
    std::string error;
    ASSERT_TRUE(JypTool::writeJypFile(package, {entry, next}, JypTool::Options(), error)) << error;
    // Closes the cached file so the package rewritten on this pass is read afresh.
    disk_.closeCached();
    // A trailing | makes the data path a package, and paths inside it are joined after the bar.
    info_.dataPath = (package + "|").c_str();
    std::unique_ptr<VXTable> table = Make();
    EXPECT_TRUE(table->IsLoaded()) << ErrorText(table->GetLoadError());
    EXPECT_EQ(Relative(table->GetVXFileName()), "Table.jyp|game/VX/skeleton_00.py");
  }
}

TEST_F(RunningTableTest, TheModeGivesTheMultiplayerKindAndThePlayers) {
  Write("game/VX/skeleton_00.py", Script());
  struct Case {
    RVNMultiplayerMode mode;
    std::int32_t kind;
    std::int32_t players;
  };
  // Split screen has kind -1 and no players; match has kind 1 with one player; single and hot seat
  // have kind 0 with one to four players.
  const Case cases[] = {{kMultiplayerSplitScreen, -1, 0}, {kMultiplayerSingle, 0, 1},
                        {kMultiplayerMatch, 1, 1},        {kMultiplayerHotseat2, 0, 2},
                        {kMultiplayerHotseat3, 0, 3},     {kMultiplayerHotseat4, 0, 4}};
  std::int32_t previousId = -1;
  for (const Case& c : cases) {
    std::unique_ptr<VXTable> table = Make(c.mode);
    ASSERT_TRUE(table->IsLoaded()) << ErrorText(table->GetLoadError());
    EXPECT_EQ(table->GetMultiplayerKind(), c.kind);
    EXPECT_EQ(table->GetNumberOfPlayers(), c.players);
    // Each new table takes a larger id than the one before.
    EXPECT_GT(table->GetTableId(), previousId);
    previousId = table->GetTableId();
    EXPECT_EQ(table->GetSaveVersion(), VXTable::kDataVersion);
    // The start time is the most negative finite float.
    EXPECT_EQ(table->GetGameStartTime(), -3.4028235e38f);
    EXPECT_NE(table->GetDotMatrix(), nullptr);
  }
}

TEST_F(RunningTableTest, AScriptWithoutARequiredObjectIsRefused) {
  // Every other required object is there.
  std::vector<std::pair<std::string, std::string>> objects = {{"p", "Probe7"}};
  RvnTest::AddRequiredObjects(objects);
  // Only the physics descriptor is removed, so the refusal below names it in quotes.
  std::erase_if(objects, [](const auto& object) { return object.second == "TablePyhicsDescriptor"; });
  Write("game/VX/skeleton_00.py", StockTest::Skeleton(objects, {}));
  std::unique_ptr<VXTable> table = Make();
  ASSERT_TRUE(table->IsLoaded());
  // Loading succeeds; the missing object is caught only when the table initialises.
  EXPECT_FALSE(table->InitializeTable());
  EXPECT_NE(ErrorText(table->GetLoadError()).find("\"TablePyhicsDescriptor\""), std::string::npos);
}

TEST_F(RunningTableTest, AFrameRunsTheQueuesInTheTableOrderAndNeverTheDebugKeysOrTheToys) {
  std::vector<std::pair<std::string, std::string>> probes;
  // The probes are listed in reverse so that the trace order comes from the table's queues, not
  // from script order.
  for (const int n : {8, 7, 6, 5, 4, 3, 2, 1, 0})
    probes.push_back({"p" + std::to_string(n), "Probe" + std::to_string(n)});
  Write("game/VX/skeleton_00.py", Script(probes));
  std::unique_ptr<VXTable> table = Make();
  ASSERT_TRUE(table->IsLoaded()) << ErrorText(table->GetLoadError());
  ASSERT_TRUE(table->InitializeTable()) << ErrorText(table->GetLoadError());
  table->Process(1.0f / 60);
  // Seven of the nine probes report each frame, in the same queue order every time.
  EXPECT_EQ(gTrace, "5764023");
  table->Process(1.0f / 60);
  EXPECT_EQ(gTrace, "57640235764023");
  EXPECT_EQ(table->GetFrameCounter(), 2);
  EXPECT_TRUE(table->IsStarted());
  EXPECT_FLOAT_EQ(table->GetGameClock(), 2.0f / 60);
}

TEST_F(RunningTableTest, PausedFramesCommitPermanentStorageOnceAndPlayMarksItDirtyAgain) {
  Write("game/VX/skeleton_00.py", Script());
  std::unique_ptr<VXTable> table = Make();
  ASSERT_TRUE(table->InitializeTable()) << ErrorText(table->GetLoadError());
  const std::int32_t afterInit = table->GetCommitCount();
  EXPECT_GE(afterInit, 1);  // the reset commits
  // A playing frame marks storage dirty but does not commit.
  table->PostProcess(1.0f / 60, true);
  EXPECT_TRUE(table->IsCommitPending());
  EXPECT_EQ(table->GetCommitCount(), afterInit);
  // The first paused frame commits what is pending; the second and third find nothing to do.
  for (int i = 0; i < 3; ++i) table->PostProcess(1.0f / 60, false);
  EXPECT_EQ(table->GetCommitCount(), afterInit + 1);
  EXPECT_FALSE(table->IsCommitPending());
  table->PostProcess(1.0f / 60, true);
  table->PostProcess(1.0f / 60, false);
  EXPECT_EQ(table->GetCommitCount(), afterInit + 2);
  // The debug pause holds the host: the frame does not run.
  table->SetDebugPause(true);
  const std::int32_t frames = table->GetFrameCounter();
  table->Process(1.0f / 60);
  EXPECT_EQ(table->GetFrameCounter(), frames);
  EXPECT_EQ(table->GetCommitCount(), afterInit + 2);  // nothing was dirty
}

TEST_F(RunningTableTest, PermanentStorageLargerThanTheDefaultBufferIsCommittedWhole) {
  Write("game/VX/skeleton_00.py", Script());
  std::unique_ptr<VXTable> table = Make();
  ASSERT_TRUE(table->IsLoaded());
  PermanentStorageGroup& group = table->GetPermanentStorage().GetSettings(VXStr::Ref("big"));
  group.Grow(20000);  // 20000 values of 4 bytes and more: past 64 KiB
  ASSERT_TRUE(table->CommitPermanent());
  // The blob outgrows the default buffer size yet still ends below its maximum length.
  const PlatformLib::PPtr<PlatformLib::DataBuffer>& blob = table->GetPermanentBuffer();
  ASSERT_NE(blob.Get(), nullptr);
  EXPECT_GT(blob->GetLength(), VXTable::kPermanentBufferSize);
  EXPECT_LT(blob->GetLength(), blob->GetMaxLength());
  // What was written reads back.
  std::unique_ptr<VXTable> again = Make();
  // The reading table grows a group of the same name and size before it loads.
  again->GetPermanentStorage().GetSettings(VXStr::Ref("big")).Grow(20000);
  EXPECT_TRUE(again->GetPermanentStorage().Load(blob));
}

TEST_F(RunningTableTest, SlowMotionStartsAtOnceAndEndsOnTheFortySixthStep) {
  Write("game/VX/skeleton_00.py", Script());
  std::unique_ptr<VXTable> table = Make();
  ASSERT_TRUE(table->InitializeTable()) << ErrorText(table->GetLoadError());
  controller.activeNode->slowMotion = 1;
  // The flag takes effect in the first PostProcess: the scale is 0.1 at once.
  table->PostProcess(1.0f / 60, true);
  EXPECT_EQ(table->GetTimeScale(), 0.1f);
  EXPECT_EQ(table->GetLegalState(), kLegalSlowMotion);
  controller.activeNode->slowMotion = 0;
  // With the flag cleared, the scale climbs back over 46 steps, staying below 1 until it reaches 1
  // exactly on the last.
  for (int step = 1; step <= 46; ++step) {
    table->PostProcess(1.0f / 60, true);
    if (step < 46) {
      EXPECT_LT(table->GetTimeScale(), 1.0f) << step;
    }
  }
  EXPECT_EQ(table->GetTimeScale(), 1.0f);
  EXPECT_EQ(table->GetLegalState(), kLegalSlowMotion);  // only rises during a game

  // Not for hot seat.
  std::unique_ptr<VXTable> hotseat = Make(kMultiplayerHotseat2);
  ASSERT_TRUE(hotseat->InitializeTable());
  controller.activeNode->slowMotion = 1;
  // In two-player hot seat the same flag leaves the scale at 1.
  hotseat->PostProcess(1.0f / 60, true);
  EXPECT_EQ(hotseat->GetTimeScale(), 1.0f);
}

TEST_F(RunningTableTest, UserFlagsAnswerOnlyTheirExactNames) {
  Write("game/VX/skeleton_00.py", Script());
  std::unique_ptr<VXTable> table = Make();
  table->SetGodMode(true);
  table->SetHotseatSaveMode(true);
  struct Case {
    const char* name;
    bool expected;
  };
  // Flag names must match exactly: a change of case, an empty name or a trailing space all answer
  // false.
  const Case cases[] = {{"GodMode", true},  {"HotseatSaveMode", true},
                        {"godmode", false}, {"HOTSEATSAVEMODE", false},
                        {"", false},        {"GodMode ", false}};
  for (const Case& c : cases) EXPECT_EQ(table->CheckUserFlag(VXStr::Ref(c.name)), c.expected) << c.name;
  table->SetGodMode(false);
  EXPECT_FALSE(table->CheckUserFlag(VXStr::Ref("GodMode")));
}

TEST_F(RunningTableTest, TheIdNamesTheTableThePlatformAndGodMode) {
  Write("game/VX/skeleton_00.py", Script());
  std::unique_ptr<VXTable> table = Make();
  table->SetID(VXStr::Ref("T1"));
  const std::int32_t saved = applePlatform;
  struct Case {
    std::int32_t phone;
    bool god;
    const char* id;
  };
  // applePlatform 1 selects _IPHONE, 0 selects _IPAD, and god mode appends _GOD after _JX.
  const Case cases[] = {{1, false, "T1_IPHONE_JX"}, {0, false, "T1_IPAD_JX"}, {0, true, "T1_IPAD_JX_GOD"}};
  for (const Case& c : cases) {
    applePlatform = c.phone;
    table->SetGodMode(c.god);
    const VXStr id = table->GetID();
    EXPECT_EQ(std::string(id.data, static_cast<std::size_t>(id.length)), c.id);
  }
  // applePlatform is a process-wide value, so it is restored for later tests.
  applePlatform = saved;
  // A reset ends god mode.
  table->SetGodMode(true);
  table->Reset();
  EXPECT_FALSE(table->CheckUserFlag(VXStr::Ref("GodMode")));
}

class CountingKey : public DebugKeysBase {
 public:
  int presses = 0;
  void Press() override { ++presses; }
};

TEST_F(RunningTableTest, APressedDebugKeyCallsTheObjectBoundToItsNumber) {
  Write("game/VX/skeleton_00.py", Script());
  std::unique_ptr<VXTable> table = Make();
  ASSERT_TRUE(table->InitializeTable());
  CountingKey a;
  CountingKey b;
  table->CreateDebugKey(&a, Jy::PureString("A"));
  table->CreateDebugKey(&b, Jy::PureString(""));              // binds nothing
  table->RegisterDebugKey(nullptr, &b, Jy::PureString("A"));  // a second number for the same name
  // The table's own soft reset holds the first number.
  ASSERT_EQ(table->GetHost()->debugKeys.count, 3);
  EXPECT_EQ(Jy::PureString(table->GetHost()->debugKeys[0]), Jy::PureString("XXXXXX"));
  // Numbers follow registration order: 1 for a and 2 for b's registration under A. Past the last
  // number there is nothing.
  EXPECT_EQ(table->GetDebugKey(1), &a);
  EXPECT_EQ(table->GetDebugKey(2), &b);
  EXPECT_EQ(table->GetDebugKey(3), nullptr);
  // Setting the host's pressed number and running PostProcess presses the object bound to it; an
  // unbound number presses nothing.
  table->GetHost()->pressedDebugKey = 2;
  table->PostProcess(1.0f / 60, true);
  table->GetHost()->pressedDebugKey = 7;  // bound to nothing
  table->PostProcess(1.0f / 60, true);
  EXPECT_EQ(a.presses, 0);
  EXPECT_EQ(b.presses, 1);
}

TEST_F(RunningTableTest, TheHostsDebugKeyPressesTheScriptsFirstKey) {
  Write("game/VX/skeleton_00.py", Script());
  std::unique_ptr<VXTable> table = Make();
  ASSERT_TRUE(table->InitializeTable());
  CountingKey own;
  CountingKey first;
  CountingKey second;
  table->CreateDebugKey(&own, Jy::PureString("T"));  // the table's own: not the script's
  // A key made with CreateDebugKey is not the script's, so there is none yet; the first
  // RegisterDebugKey, number 2, becomes it.
  EXPECT_EQ(table->GetScriptDebugKey(), -1);
  table->RegisterDebugKey(nullptr, &first, Jy::PureString("1"));
  table->RegisterDebugKey(nullptr, &second, Jy::PureString("2"));
  EXPECT_EQ(table->GetScriptDebugKey(), 2);
  const auto frame = [&](bool key) {
    Jy::gamepads[0].keys = key ? 1u << Jy::GamepadKey::debug : 0u;
    table->PostProcess(1.0f / 60, true);
  };
  // Holding the debug button presses the script's first key once; frames without it press nothing.
  frame(false);
  frame(true);
  frame(false);
  // A number the host reports goes first.
  table->GetHost()->pressedDebugKey = 3;
  // With the host's number 3 also reported, only second, bound to 3, is pressed, and first is not
  // pressed again.
  frame(true);
  table->GetHost()->pressedDebugKey = -1;
  // The gamepad state is global, so the button is released for later tests.
  Jy::gamepads[0].keys = 0;
  EXPECT_EQ(own.presses, 0);
  EXPECT_EQ(first.presses, 1);
  EXPECT_EQ(second.presses, 1);
}

TEST_F(RunningTableTest, ShutdownDeletesTheHostAndCommits) {
  Write("game/VX/skeleton_00.py", Script());
  std::unique_ptr<VXTable> table = Make();
  ASSERT_TRUE(table->InitializeTable());
  const std::int32_t commits = table->GetCommitCount();
  table->ShutdownTable();
  EXPECT_EQ(table->GetHost(), nullptr);
  EXPECT_EQ(table->GetCommitCount(), commits + 1);
}

}  // namespace

namespace {

// Loads the demo table's own configuration and physics script, then runs two seconds of frames
// before shutting down.
TEST_F(RunningTableTest, TheDemoTableLoadsRunsWithItsMaterialsAndShutsDown) {
  RegisterTiltTypes();
  TableInfo demo;
  const char* cfgPath = DEMO_TABLE_DIR "/table/meta/table.cfg";
  std::string text(static_cast<std::size_t>(std::filesystem::file_size(cfgPath)), '\0');
  std::ifstream(cfgPath, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
  demo.parseTableCfg(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())));
  EXPECT_EQ(demo.vornixVersion, 43u);
  EXPECT_EQ(demo.debugVersion, 2u);
  // The script of the table's physics alone: the game's script names the
  // classes of the whole table.
  const std::filesystem::path root =
      std::filesystem::path(::testing::TempDir()) / ("running_table_demo_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "game" / "VX");
  std::ofstream(root / "game" / "VX" / "skeleton_00.py", std::ios::binary) << DemoTable::tableScript();
  const std::string dataPath = root.string() + "/";
  demo.dataPath = dataPath.c_str();
  // The parsed versions take the places of the 10 and 0 that Make passes, and the script version
  // is -1.
  VXTable table(&demo, kMultiplayerSingle, static_cast<std::int32_t>(demo.vornixVersion),
                static_cast<std::int32_t>(demo.debugVersion), -1, &disk_);
  ASSERT_TRUE(table.IsLoaded()) << ErrorText(table.GetLoadError());
  ASSERT_TRUE(table.InitializeTable()) << ErrorText(table.GetLoadError());
  const Physics::Scene& scene = table.GetHost()->physicsScene;
  // The demo's restitutions for records 2 to 4 are 0.2, 0.5 and 0.9.
  EXPECT_EQ(scene.materials[2].RestitutionCoefficient, 0.2f);
  EXPECT_EQ(scene.materials[3].RestitutionCoefficient, 0.5f);
  EXPECT_EQ(scene.materials[4].RestitutionCoefficient, 0.9f);
  ASSERT_NE(table.FindObjectByShortID(VXStr::Ref("nudge")), nullptr);
  // 120 frames of 1/60 make a game clock of 2 seconds, within float rounding.
  for (int i = 0; i < 120; ++i) table.Process(1.0f / 60);
  EXPECT_EQ(table.GetFrameCounter(), 120);
  EXPECT_NEAR(table.GetGameClock(), 2.0f, 1e-4f);
  table.ShutdownTable();
  EXPECT_EQ(table.GetHost(), nullptr);
  std::filesystem::remove_all(root);
}

}  // namespace
