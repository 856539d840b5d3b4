#pragma once

// The demo table running for real: its generated files on disk, a table
// script of the test's objects, the host with its physics world, and the
// running table's frame (physics step, then the script queues). Balls are
// "ball0", "ball1", ... on the ball model; the materials are the demo
// script's. "MechanismsRec" objects note what reaches them (a name of its own: a test binary may register
// another "Rec").

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "rvn/arm/TestBallShooter.h"
#include "rvn/balls/BallTypes.h"
#include "rvn/balls/VXBall.h"
#include "rvn/bumper/Bumper.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/tilt/NudgeManager.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "table/AnimationPlayer.h"
#include "table/PlayTable.h"
#include "tests/rvn/RequiredObjects.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/stock/StockObjects.h"

namespace MechanismsTest {

// Links the type registry once the static entries exist, as start-up does,
// so the demo table's models and animations find their kinds.
class RegistryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Jy::TypeInfo::update();
    Jy::Log::update();
  }
};
inline const ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new RegistryEnvironment);

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Notes "<name>" for a void call, "<name> <ball index>" for a contact and
// "<name> <value>" for a float.
class Rec : public VXTargetClass<Rec, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Rec>& type) {
    type.Name("MechanismsRec");
    type.Slot<&Rec::OnVoid>("v");
    type.Slot<&Rec::OnContact>("c");
    type.Slot<&Rec::OnFloat>("f");
  }
  void OnVoid() { Log().push_back(StockTest::Text(GetName()).substr(6)); }
  // "<name> <value>", to three places.
  void OnFloat(const float& value) {
    char text[32];
    std::snprintf(text, sizeof(text), " %.3f", static_cast<double>(value));
    Log().push_back(StockTest::Text(GetName()).substr(6) + text);
  }
  // The contact's ball by its mask bit.
  void OnContact(const Physics::Contact& contact) {
    std::string ball = " none";
    if (contact.ball != nullptr) ball = " " + std::to_string(__builtin_ctz(contact.ball->mask));
    Log().push_back(StockTest::Text(GetName()).substr(6) + ball);
  }
};

inline std::vector<std::string> TakeLog() {
  std::vector<std::string> log = std::move(Log());
  Log().clear();
  return log;
}

inline void RegisterAll() {
  RegisterStockTypes();
  VXRegisterResourceTypes();
  RegisterDotMatrixTypes();
  RegisterRuntimeTypes();
  RegisterTiltTypes();
  RegisterScoreBoardTypes();
  RegisterSensorTypes();
  RegisterBallsTypes();
  RegisterArmTypes();
  RegisterBumperTypes();
  VXRegisterTypes<Rec>();
}

// The objects every running table needs, the demo materials and `balls`
// balls; then the test's objects and lines, and the other required objects
// of the types registered so far.
inline std::string Script(const std::vector<std::pair<std::string, std::string>>& objects,
                          const std::vector<std::string>& lines, int balls) {
  std::vector<std::pair<std::string, std::string>> all = {{"physics", "TablePyhicsDescriptor"},
                                                          {"floor", "MaterialPhysicsDescriptor"},
                                                          {"walls", "MaterialPhysicsDescriptor"},
                                                          {"rubber", "MaterialPhysicsDescriptor"},
                                                          {"nudge", "NudgeManager"},
                                                          {"score", "ScoreBoard"},
                                                          {"bm", "BallManager"},
                                                          {"launcher", "LauncherBase"}};
  std::vector<std::string> setup = {"floor.RestitutionCoefficient = 0.2",
                                    "walls.RestitutionCoefficient = 0.5",
                                    "rubber.RestitutionCoefficient = 0.9",
                                    "physics.Plastic = floor",
                                    "physics.Rubber = walls",
                                    "physics.Arms = rubber"};
  for (int i = 0; i < balls; ++i) {
    const std::string name = "ball" + std::to_string(i);
    all.emplace_back(name, "Ball");
    setup.push_back(name + ".Geometry = \"ball.jym\"");
    setup.push_back(name + ".index = " + std::to_string(i));
    setup.push_back(name + ".defaultShadowLevel = \"playfield\"");
  }
  all.insert(all.end(), objects.begin(), objects.end());
  RvnTest::AddRequiredObjects(all);
  setup.insert(setup.end(), lines.begin(), lines.end());
  return StockTest::Skeleton(all, setup);
}

// The demo table's files, written once in a test process and copied for
// each table: drawing its pictures took most of a table's start, the more
// so under the sanitizers, and they come out the same every time.
class WrittenDemoTable {
 public:
  WrittenDemoTable()
      : owner_(getpid()),
        folder_(std::filesystem::path(::testing::TempDir()) / ("mechanisms_demo_" + std::to_string(owner_))) {
    std::filesystem::remove_all(folder_);
    if (!DemoTable::writeDemoTable(folder_.string(), error_)) std::filesystem::remove_all(folder_);
  }
  // Only the process that wrote the files removes them: a child that exits
  // leaves them to its parent.
  ~WrittenDemoTable() {
    std::error_code ignored;
    if (getpid() == owner_) std::filesystem::remove_all(folder_, ignored);
  }
  WrittenDemoTable(const WrittenDemoTable&) = delete;
  WrittenDemoTable& operator=(const WrittenDemoTable&) = delete;

  // Copies the files into `to`; false with the reason when they could not
  // be written or copied.
  bool CopyTo(const std::filesystem::path& to, std::string& error) const {
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    std::error_code failed;
    std::filesystem::copy(folder_, to, std::filesystem::copy_options::recursive, failed);
    if (failed) error = "the demo table's files do not copy to " + to.string() + ": " + failed.message();
    return !failed;
  }

 private:
  pid_t owner_;
  std::filesystem::path folder_;
  std::string error_;
};

inline bool CopyDemoTable(const std::filesystem::path& to, std::string& error) {
  static const WrittenDemoTable written;
  return written.CopyTo(to, error);
}

// Connects each signal of the object to a recorder of the same name:
// ("hit", "v") gives `<object>.connect("hit", <object>_hit, "v")`.
inline void Watch(const std::string& object, const std::vector<std::pair<std::string, std::string>>& signals,
                  std::vector<std::pair<std::string, std::string>>& objects,
                  std::vector<std::string>& lines) {
  for (const auto& [signal, slot] : signals) {
    const std::string rec = object + "_" + signal;
    objects.emplace_back(rec, "MechanismsRec");
    lines.push_back(object + ".connect(\"" + signal + "\", " + rec + ", \"" + slot + "\")");
  }
}

class Table {
 public:
  // `model`: the demo table's model written with these options.
  Table(const std::vector<std::pair<std::string, std::string>>& objects,
        const std::vector<std::string>& lines, int balls = 1, const DemoTable::TableOptions& model = {})
      : Table(objects, lines, balls, ::testing::UnitTest::GetInstance()->current_test_info()->name(), model) {
  }
  // Outside a test (benchmarks): the files go to a folder of that name.
  Table(const std::vector<std::pair<std::string, std::string>>& objects,
        const std::vector<std::string>& lines, int balls, const std::string& folder,
        const DemoTable::TableOptions& model = {}) {
    RegisterAll();
    Log().clear();
    // The process in the name: runs of the suite side by side share the
    // temporary folder.
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("mechanisms_" + folder + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    if (!CopyDemoTable(root_, error)) return;
    const std::vector<std::uint8_t> tableModel = JyTool::writeModel(DemoTable::tableModel(model));
    std::ofstream(root_ / "table/gfx/table.jym", std::ios::binary)
        .write(reinterpret_cast<const char*>(tableModel.data()),
               static_cast<std::streamsize>(tableModel.size()));
    std::ofstream(root_ / "table/game/VX/skeleton_00.py", std::ios::binary) << Script(objects, lines, balls);
    info_.dataPath = (root_.string() + "/table/").c_str();
    info_.gfxPath = (root_.string() + "/table/gfx/").c_str();
    info_.name = "demo";
    info_.appVersion = 63;
    gApplet.mGameDataPath = (root_.string() + "/data/").c_str();
    table = std::make_unique<VXTable>(&info_, kMultiplayerSingle, 43, 2, 0, &disk_);
    if (!table->IsLoaded()) {
      Fail();
      return;
    }
    // A node or file the table lacks refuses it instead of stopping.
    table->GetHost()->recoverable = true;
    table->AddToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    // The textures after the files, as the game flow's change loads them.
    if (!gameFlow.flowManager().loadRepository().load_(nullptr, false) ||
        !Jy::bitmapRepository.loadTextures_(nullptr, true)) {
      error = "the table's files do not load";
      return;
    }
    if (!table->InitializeTable(&uploads_)) Fail();
  }
  ~Table() {
    if (table != nullptr) table->ShutdownTable();
    table.reset();
    std::filesystem::remove_all(root_);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  bool Ok() const { return error.empty(); }
  template <class T>
  T* Get(const char* name) {
    return static_cast<T*>(table->FindObjectByShortID(VXStr::Ref(name)));
  }
  PlayTable& Host() { return *table->GetHost(); }
  Physics::Ball& Ball(int index = 0) { return *table->GetBall(index)->GetPhysicsBall(); }
  // The node's world position.
  Jy::Point3_float NodeAt(const char* name) {
    const Jy::Matrix_float& m = Host().tableModel.getSpaceByName(Jy::PureString(name)).worldMatrix();
    return {m.m[12], m.m[13], m.m[14]};
  }
  // The node's world matrix.
  Jy::Matrix_float NodeMatrix(const char* name) {
    return Host().tableModel.getSpaceByName(Jy::PureString(name)).worldMatrix();
  }
  // Puts the ball at rest at p, moving at v.
  void Put(int index, const Jy::Point3_float& p, const Jy::Vector3_float& v) {
    Physics::Ball& ball = Ball(index);
    ball.position = p;
    ball.velocity = v;
    ball.angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  }
  void Frame(float dt = 1.0f / 60.0f) { table->Process(dt); }
  // The first frame starts the table (attract mode: the flippers are off),
  // then one player's game starts, which switches every tiltable on.
  void StartGame() {
    Frame();
    Call<std::int64_t>("bm", "startGame", 1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Calls the object's slot as a connection would.
  template <class T = std::int64_t>
  void Call(const char* object, const char* slot, const T& value = T{}) {
    ASSERT_TRUE(StockTest::Call(table->FindObjectByShortID(VXStr::Ref(object)), slot, value))
        << object << "." << slot;
  }
  PlatformLib::PPtr<PlatformLib::DataBuffer> Save() {
    PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(256 * 1024));
    DataBufferIOHandler out(buffer);
    table->Save(out);
    return buffer;
  }
  bool Load(const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer) {
    DataBufferIOHandler in(buffer);
    return table->LoadState(in, false);
  }

  std::unique_ptr<VXTable> table;
  std::string error;

 private:
  void Fail() {
    const Jy::String& why = table->GetLoadError();
    error = std::string(why.data, static_cast<std::size_t>(why.length));
  }

  std::filesystem::path root_;
  TableInfo info_;
  Jy::FileSystem_General disk_;
  Jy::UploadRepository uploads_;
};

}  // namespace MechanismsTest
