#pragma once

// The demo table's game running on its real host: the demo models in a fake
// file system, the game's script in a folder of its own, loaded, prepared
// and initialised as the table's game flow does, headless. DemoGameRig takes
// the folder (benchmarks and fuzz targets); DemoGame names it after the
// running test.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "rvn/RVNInterface.h"
#include "rvn/balls/VXBall.h"
#include "rvn/runtime/VXTable.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/rvn/balls/BallsTestTable.h"
#include "tools/demotable/DemoTable.h"
#include "vornix/VXInterface.h"

namespace BallsTest {

class DemoGameRig {
 public:
  // The script is the demo game's, or what `edit` makes of it; `files`
  // may add files (sounds) before the table loads; `mode` is the table's
  // game (a hot-seat mode counts its players). Its folder is made afresh at
  // root and removed with the rig.
  explicit DemoGameRig(const std::filesystem::path& root, std::string (*edit)(std::string) = nullptr,
                       void (*files)(JyTest::FakeFileSystem&) = nullptr,
                       RVNMultiplayerMode mode = kMultiplayerSingle)
      : root_(root) {
    // The program's host interface, as its start-up makes it, unless the
    // test has its own: the ball manager writes the score with it.
    if (VXInterface::m_Instance == nullptr) {
      VXInterface::CreateInterface<RVNInterface>();
      ownsInterface_ = true;
    }
    RegisterGameTypes();
    Jy::TypeInfo::update();  // the model and animation kinds, as start-up links them
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "game" / "VX");
    std::ofstream(root_ / "game" / "VX" / "skeleton_00.py", std::ios::binary)
        << (edit != nullptr ? edit(DemoTable::gameScript()) : DemoTable::gameScript());
    info_.dataPath = (root_.string() + "/").c_str();
    info_.gfxPath = (root_.string() + "/gfx/").c_str();
    info_.name = "demo";
    info_.appVersion = 63;
    gApplet.mGameDataPath = "data/";
    const std::string gfx = root_.string() + "/gfx/";
    models_.put(gfx + "table.jym", JyTool::writeModel(DemoTable::tableModel()));
    for (const DemoTable::ContentFile& file : DemoTable::lookFiles())
      models_.put((root_ / file.path).string(), file.bytes);
    models_.put(gfx + "score.jym", JyTool::writeModel(DemoTable::scoreModel()));
    models_.put(gfx + "ball.jym", JyTool::writeModel(DemoTable::ballModel(1)));
    models_.put("data/gui.jyp|gui_achievement/trophy.jym", JyTool::writeModel(DemoTable::trophyModel(3, 2)));
    models_.put("data/gui.jyp|gui_achievement/trophy.jya", JyaWriter::write(DemoTable::trophyAnimation()));
    for (auto& [name, bytes] : DemoTable::gadgetFrames()) models_.put(gfx + name, std::move(bytes));
    // What the playfield's script reads besides: the kickers' clips, the
    // launch show's files (dotmatrix/ and sfx/, which the sound manager
    // searches while the table runs) and the score display's fonts and
    // texts.
    for (const auto& list :
         {DemoTable::kickerClipFiles(), DemoTable::launchShowFiles(), DemoTable::scoreDisplayFiles()}) {
      for (const DemoTable::ContentFile& file : list) models_.put((root_ / file.path).string(), file.bytes);
    }
    if (files != nullptr) files(models_);
    // The table's texts, as the game flow reads them before the table.
    loadTableStringTables(Jy::PureString((root_.string() + "/").c_str()));
    table = std::make_unique<VXTable>(&info_, mode, 43, 2, -1, &disk_);
    if (!table->IsLoaded()) {
      error = Text(table->GetLoadError());
      return;
    }
    // A downloaded table: a missing node refuses it.
    table->GetHost()->recoverable = true;
    table->AddToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    // The textures after the files, as the game flow's change loads them.
    if (!gameFlow.flowManager().loadRepository().load_(nullptr, false) ||
        !Jy::bitmapRepository.loadTextures_(nullptr, true)) {
      error = "the demo table's files do not load";
      return;
    }
    if (!table->InitializeTable(&uploads_)) error = Text(table->GetLoadError());
  }
  ~DemoGameRig() {
    if (table != nullptr) table->ShutdownTable();
    table.reset();
    clearTableStringTables();
    if (ownsInterface_) VXInterface::DestroyInterface();
    std::filesystem::remove_all(root_);
  }
  DemoGameRig(const DemoGameRig&) = delete;
  DemoGameRig& operator=(const DemoGameRig&) = delete;

  bool Ok() const { return error.empty(); }
  template <class T>
  T* Get(const char* name) {
    return static_cast<T*>(table->FindObjectByShortID(VXStr::Ref(name)));
  }
  Physics::Ball& Ball(std::int64_t index) { return *table->GetBall(index)->GetPhysicsBall(); }
  void Frame(float dt = 1.0f / 60.0f) { table->Process(dt); }
  // The ball alone on the playfield, at rest there.
  void Place(std::int64_t index, const Jy::Point3_float& at) {
    Physics::Ball& ball = Ball(index);
    ball.position = at;
    ball.velocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    ball.angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
    ball.physicsOn = true;
  }
  Jy::Point3_float NodePosition(const char* name) const {
    return table->GetHost()->tableModel.getSpaceByName(Jy::PureString(name)).worldMatrix().translation();
  }

  std::unique_ptr<VXTable> table;
  std::string error;

 private:
  static std::string Text(const Jy::String& s) {
    return std::string(s.data, static_cast<std::size_t>(s.length));
  }

  std::filesystem::path root_;
  bool ownsInterface_ = false;
  JyTest::FakeFileSystem models_;
  Jy::FileSystem_General disk_;
  TableInfo info_;
  Jy::UploadRepository uploads_;
};

class DemoGame : public DemoGameRig {
 public:
  explicit DemoGame(std::string (*edit)(std::string) = nullptr,
                    void (*files)(JyTest::FakeFileSystem&) = nullptr)
      : DemoGameRig(TestFolder(), edit, files) {}

 private:
  static std::filesystem::path TestFolder() {
    // The process in the name: runs of the suite side by side share the
    // temporary folder.
    return std::filesystem::path(::testing::TempDir()) /
           ("demo_game_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(getpid()));
  }
};

}  // namespace BallsTest
