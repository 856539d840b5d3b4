#pragma once

// The running demo table of the mechanisms' benchmarks: its files written to
// a temporary folder, a table script of the benchmark's objects with eight
// balls "ball0" .. "ball7", and the table's frame. Each mechanism source of
// bench_mechanisms builds its tables on this.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The test support's skeleton writer; its gtest checks are not used here.
#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/UploadRepository.h"
#include "rvn/arm/TestBallShooter.h"
#include "rvn/balls/BallTypes.h"
#include "rvn/balls/VXBall.h"
#include "rvn/bumper/SlingShot.h"
#include "rvn/button/Button.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/mechanics/Mechanics.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/tilt/NudgeManager.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "table/PlayTable.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "vornix/stock/StockObjects.h"

namespace MechanismsBench {

constexpr int kBalls = 8;
constexpr float kR = 0.0135f;

class Table {
 public:
  // False from Ok() when the table did not load; `error` says why.
  Table(const std::vector<std::pair<std::string, std::string>>& objects,
        const std::vector<std::string>& lines, const std::string& name) {
    static const bool registered = [] {
      Jy::TypeInfo::update();
      Jy::Log::update();
      // The game's classes and the mechanisms (no stick barrier: the
      // benchmarks throw the balls themselves).
      RegisterStockTypes();
      VXRegisterResourceTypes();
      RegisterDotMatrixTypes();
      RegisterRuntimeTypes();
      RegisterTiltTypes();
      RegisterScoreBoardTypes();
      RegisterSensorTypes();
      RegisterBallsTypes();
      RegisterLampTypes();
      RegisterArmTypes();
      RegisterBumperTypes();
      RegisterMechanicsTypes();
      RegisterButtonTypes();
      return true;
    }();
    (void)registered;
    root_ = std::filesystem::temp_directory_path() / ("bench_mechanisms_" + name);
    std::filesystem::remove_all(root_);
    std::string why;
    if (!DemoTable::writeDemoTable(root_.string(), why)) {
      error = why;
      return;
    }
    std::ofstream(root_ / "table/game/VX/skeleton_00.py", std::ios::binary) << Script(objects, lines);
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
    table->GetHost()->recoverable = true;
    table->AddToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    if (!gameFlow.flowManager().loadRepository().load_(nullptr, false)) {
      error = "the table's files do not load";
      return;
    }
    if (!table->InitializeTable(&uploads_)) {
      Fail();
      return;
    }
    // The first frame starts the table; then one player's game.
    table->Process(kDt);
    VXTarget* bm = table->FindObjectByShortID(VXStr::Ref("bm"));
    const std::int64_t players = 1;
    StockTest::Call(bm, "startGame", players);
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
  void Call(const char* object, const char* slot) {
    const std::int64_t none = 0;
    StockTest::Call(table->FindObjectByShortID(VXStr::Ref(object)), slot, none);
  }
  Physics::Ball& Ball(int index) { return *table->GetBall(index)->GetPhysicsBall(); }
  void Put(int index, const Jy::Point3_float& p, const Jy::Vector3_float& v) {
    Physics::Ball& ball = Ball(index);
    ball.position = p;
    ball.velocity = v;
    ball.angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
  }
  void Frame() { table->Process(kDt); }

  std::unique_ptr<VXTable> table;
  std::string error;

 private:
  static constexpr float kDt = 1.0f / 60.0f;

  void Fail() {
    const Jy::String& why = table->GetLoadError();
    error = std::string(why.data, static_cast<std::size_t>(why.length));
  }
  static std::string Script(const std::vector<std::pair<std::string, std::string>>& objects,
                            const std::vector<std::string>& lines) {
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
    for (int i = 0; i < kBalls; ++i) {
      const std::string name = "ball" + std::to_string(i);
      all.emplace_back(name, "Ball");
      setup.push_back(name + ".Geometry = \"ball.jym\"");
      setup.push_back(name + ".index = " + std::to_string(i));
    }
    all.insert(all.end(), objects.begin(), objects.end());
    setup.insert(setup.end(), lines.begin(), lines.end());
    return StockTest::Skeleton(all, setup);
  }

  std::filesystem::path root_;
  TableInfo info_;
  Jy::FileSystem_General disk_;
  Jy::UploadRepository uploads_;
};

}  // namespace MechanismsBench
