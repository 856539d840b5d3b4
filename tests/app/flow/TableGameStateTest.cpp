// The demo table as a game state, headless on the virtual clock: the
// table's game-flow object goes through its life cycle as the game-state
// switch drives it, and the tests play through it: pause, resume and
// restart, the message box's freeze and the resume countdown, hot-seat play
// of three players, and two tables on screen with the second one's thread.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/flow/GameFlowObject_Table.h"
#include "app/flow/HotSeatMetaGame.h"
#include "jy/core/EngineClock.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "menu/GUIMsgBox.h"
#include "rvn/TableScriptTypes.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/VXBall.h"
#include "rvn/balltracker/BallTracker.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/Processable.h"
#include "sound/SfxManager.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "table/physics/RigidBody.h"
#include "telemetry/BallTrackingTelemetry.h"
#include "telemetry/GameServerTelemetry.h"
#include "tests/rvn/runtime/game/TableStateRig.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "tools/demotable/DemoTable.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The demo table's folder, written once for the process (tests run in
// processes of their own side by side) and removed at its end.
class DemoFolderHolder {
 public:
  // `edit` may change the table's script.
  explicit DemoFolderHolder(std::string (*edit)(std::string) = nullptr)
      : root_(std::filesystem::path(::testing::TempDir()) /
              ("table_game_state_" + std::to_string(getpid()) + (edit != nullptr ? "_edited" : ""))) {
    std::filesystem::remove_all(root_);
    std::string error;
    EXPECT_TRUE(DemoTable::writeDemoTable(root_.string(), error)) << error;
    if (edit == nullptr) return;
    const std::filesystem::path script = root_ / "table" / "game" / "VX" / "skeleton_00.py";
    std::ifstream in(script, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::ofstream(script, std::ios::binary) << edit(text);
  }
  ~DemoFolderHolder() { std::filesystem::remove_all(root_); }
  std::string Table() const { return (root_ / "table").string(); }

 private:
  std::filesystem::path root_;
};

std::string DemoFolder() {
  static const DemoFolderHolder holder;
  return holder.Table();
}

// The steps of a frame as they happen, from both tables' threads: "1:" or
// "2:" for the table, then "host" (the host's own per-frame elements, before
// its physics), "physics" (the physics world's substeps, once) or "qN" (the
// running table's processing queue N).
class FrameLog {
 public:
  static FrameLog& Get() {
    static FrameLog log;
    return log;
  }
  void Note(const VXEngine* table, const char* step) {
    const std::lock_guard<std::mutex> lock(mMutex);
    const std::string entry = std::string(table == mSecond ? "2:" : "1:") + step;
    // The physics world's substeps count as one step.
    if (!mEntries.empty() && mEntries.back() == entry && entry.ends_with("physics")) return;
    mEntries.push_back(entry);
  }
  std::vector<std::string> Take() {
    const std::lock_guard<std::mutex> lock(mMutex);
    return std::exchange(mEntries, {});
  }
  void SetSecond(const VXEngine* second) { mSecond = second; }

 private:
  std::mutex mMutex;
  std::vector<std::string> mEntries;
  const VXEngine* mSecond = nullptr;
};

// A script object in processing queue N that notes each pass.
template <VXProcessableType N>
class QueueProbe : public VXTargetClass<QueueProbe<N>, VXProcessableTarget<N>> {
 public:
  static void DescribeType(VXTypeBuilder<QueueProbe>& type) {
    static const std::string name = "QueueProbe" + std::to_string(static_cast<int>(N));
    type.Name(name.c_str());
    type.OverrideProvider("processEnabled", VX_PROVIDER(VXBoolPVP, true));
  }
  void Initialize() override {
    this->RegisterProcessable();
    if (this->processEnabled) this->EnableProcess();
  }
  void Process(float) override {
    static const std::string step = "q" + std::to_string(static_cast<int>(N));
    FrameLog::Get().Note(this->GetEngine(), step.c_str());
  }
};

// Notes the host's per-frame step and the physics world's substeps of one
// table.
struct HostProbe final : Processable {
  const VXEngine* table = nullptr;
  void process(float) override { FrameLog::Get().Note(table, "host"); }
};
struct PhysicsProbe final : Physics::Processable {
  const VXEngine* table = nullptr;
  void reset() override {}
  void process(float, const Jy::Vector3_float&) override { FrameLog::Get().Note(table, "physics"); }
  void processCollision(float, std::int32_t, Physics::Ball&, float) override {}
  void actualize() override {}
  bool loadState(Physics::StateReader&) override { return true; }
  void saveState(Physics::StateWriter&) const override {}
};

// The demo table with a probe in each queue the frame runs, the queues
// listed in an order the frame does not use.
std::string ProbedFolder() {
  static const DemoFolderHolder holder([](std::string script) {
    return TableStateTest::WithObjects(script, {{"probe3", "QueueProbe3"},
                                                {"probe2", "QueueProbe2"},
                                                {"probe0", "QueueProbe0"},
                                                {"probe4", "QueueProbe4"},
                                                {"probe6", "QueueProbe6"},
                                                {"probe7", "QueueProbe7"},
                                                {"probe5", "QueueProbe5"}});
  });
  return holder.Table();
}

void RegisterQueueProbes() {
  VXRegisterTypes<QueueProbe<kProcessLightEffects>, QueueProbe<kProcessResourceInterfaces>,
                  QueueProbe<kProcessSound>, QueueProbe<kProcessMechanisms>, QueueProbe<kProcessController>,
                  QueueProbe<kProcessSensors>, QueueProbe<kProcessTimers>>();
}

// One game state from its creation to its end, driven as the switch does:
// addTo and initialize, upload and postInitialize, then frames.
class GameState {
 public:
  explicit GameState(std::int32_t type, bool show = true, const std::string& folder = DemoFolder()) {
    Jy::TypeInfo::update();
    RegisterTableScriptTypes();
    gApplet.mGameDataPath = "";
    for (Controller::Node& node : controller.nodes) node = Controller::Node();
    controller.activeNode = &controller.nodes[0];
    state = GameFlowObject_Table::CreateForFolder(folder, type);
    if (state->addTo(gameFlow.flowManager().loadRepository()) != 0 ||
        !gameFlow.flowManager().loadRepository().load_(nullptr, true)) {
      error = "the table does not load: " + Text(state->GetLoadError());
      return;
    }
    state->initialize(uploads_);
    if (!show) return;
    state->upload();
    state->postInitialize();
    if (state->GetLoadError().length > 0) error = Text(state->GetLoadError());
  }
  ~GameState() {
    if (state == nullptr) return;
    state->removeFrom();
    state->destroy();
    delete state;
  }
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  bool Ok() const { return error.empty(); }
  VXTable& Table(std::int32_t index = 0) const { return *state->GetTable(index); }
  PlayTable& Host(std::int32_t index = 0) const { return *Table(index).GetHost(); }
  BallManager& Bm(std::int32_t index = 0) const { return *BallManagerOf(&Table(index)); }
  cGUIPauseMenuObject& Menu() const { return state->GetPauseMenu(); }
  float Clock(std::int32_t index = 0) const { return Table(index).GetGameClock(); }
  // One frame with these buttons pressed on the first input node.
  void Frame(std::uint32_t pressed = 0) {
    controller.nodes[0].buttonsPressed = pressed;
    state->process(kFrame);
    controller.nodes[0].buttonsPressed = 0;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // A ball rolling across the playfield.
  void Roll() {
    Physics::Ball& ball = *Table().GetBall(0)->GetPhysicsBall();
    ball.physicsOn = true;
    ball.captured = false;
    ball.position = Jy::Point3_float(0.25f, 0.02f, 0.5f);
    ball.velocity = Jy::Vector3_float(0.0f, 0.0f, -1.0f);
  }

  GameFlowObject_Table* state = nullptr;
  std::string error;

 private:
  static std::string Text(const Jy::String& s) {
    return std::string(s.data, static_cast<std::size_t>(s.length));
  }
  Jy::UploadRepository uploads_;
};

class TableGameState : public ::testing::Test {
 protected:
  Jy::ScopedVirtualClock clock{Jy::BigTime::fromSeconds(5)};
};

TEST_F(TableGameState, TheTableStartsItsGameAndPlaysFrameByFrame) {
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  EXPECT_EQ(GameFlowObject_Table::m_Instance, g.state);
  EXPECT_EQ(gameType, 0);
  EXPECT_TRUE(g.Host().primary);
  EXPECT_EQ(g.Host().screen, &g.Menu());
  EXPECT_EQ(g.state->GetTable(1), nullptr);
  EXPECT_FALSE(g.state->IsPhysicsThreadRunning());
  // The first table's physics draws from the seed the uptime gives.
  EXPECT_EQ(g.state->GetSeed(), static_cast<std::uint32_t>(Jy::BigTime::fromSeconds(5).value));
  g.Frames(2);
  EXPECT_TRUE(g.Bm().Run);
  EXPECT_EQ(g.Bm().Players, 1);
  EXPECT_EQ(g.Bm().BallsLeft, 3);
  const float before = g.Clock();
  g.Frames(30);
  EXPECT_NEAR(g.Clock() - before, 30 * kFrame, 1e-4f);
}

TEST_F(TableGameState, APauseRequestFreezesPlayUntilResumedAndARestartBeginsANewGame) {
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  g.Frames(2);
  // The plunger sends the waiting ball up the lane: it moves on.
  controller.nodes[0].launch = 1;
  controller.nodes[0].launchStrength = 1.0f;
  g.Frame();
  controller.nodes[0].launch = 0;
  controller.nodes[0].launchStrength = 0.0f;
  g.Frames(2);
  g.state->onPauseRequest();
  g.Frame();
  ASSERT_TRUE(g.Menu().IsTablePaused()) << "the table's next frame opens the pause screens";
  const float paused = g.Clock();
  g.Frames(20);
  EXPECT_EQ(g.Clock(), paused);
  EXPECT_TRUE(g.Host().soundsPaused);
  EXPECT_EQ(g.Host().resumeCountdown, PlayTable::kResumeCountdown);

  // Confirm resumes: the countdown runs while the game's ball moves, a
  // flipper press ends it and play goes on.
  g.Frame(cGUIPauseMenuObject::kConfirmButton);
  EXPECT_FALSE(g.Menu().IsTablePaused());
  g.Frames(2);
  EXPECT_EQ(g.Host().resumeCountdown, PlayTable::kResumeCountdown - 3);
  EXPECT_EQ(g.Clock(), paused);
  controller.nodes[0].rightFlipper = 1;
  g.Frame();
  controller.nodes[0].rightFlipper = 0;
  g.Frame();
  EXPECT_GT(g.Clock(), paused);
  EXPECT_FALSE(g.Host().soundsPaused);

  // The restart: the score goes, the same game begins again.
  static_cast<ScoreBoard*>(g.Table().FindObjectByShortID(VXStr::Ref("score")))->Score = 4200;
  g.Bm().BallsLeft = 1;
  ASSERT_EQ(g.Table().GetScore(), 4200u);
  g.state->onPauseRequest();
  g.Frame();
  ASSERT_TRUE(g.Menu().IsTablePaused());
  g.Frame(cGUIPauseMenuObject::kRestartButton);
  g.Frames(2);
  EXPECT_FALSE(g.Menu().IsTablePaused());
  EXPECT_EQ(g.Table().GetScore(), 0u);
  EXPECT_EQ(g.Bm().BallsLeft, 3);
  EXPECT_TRUE(g.Bm().Run);
}

TEST_F(TableGameState, AMessageBoxFreezesPlayThenTheCountdownRunsItsFrames) {
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  g.Frames(2);
  g.Roll();
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box(new cGUIDefaultMsgBoxInstance());
  ASSERT_TRUE(gGUIMsgBoxHandler.OpenMsgBox(box.Get(), 1));
  const float frozen = g.Clock();
  g.Frames(50);
  EXPECT_EQ(g.Clock(), frozen) << "no play while a box is shown";
  EXPECT_EQ(g.Host().resumeCountdownDigit, PlayTable::kResumeCountdown / 64 + 1);
  ASSERT_TRUE(gGUIMsgBoxHandler.CloseMsgBox(box.Get()));

  // 193 frozen frames: the digit is c / 64 + 1 of the frames left, the
  // last one shows none; play goes on in the next.
  std::vector<int> wrong;
  for (int frame = 1; frame <= 193; ++frame) {
    g.Frame();
    const int left = PlayTable::kResumeCountdown - frame;
    const int digit = left >= 0 ? left / 64 + 1 : -1;
    if (g.Clock() != frozen || g.Host().resumeCountdownDigit != digit) wrong.push_back(frame);
  }
  EXPECT_EQ(wrong, std::vector<int>{});
  g.Frame();
  EXPECT_GT(g.Clock(), frozen);
}

TEST_F(TableGameState, TheCountdownEndsOnAnActionPressWithoutALaunchOrWhenNoBallMoves) {
  struct Case {
    const char* name;
    void (*end)(GameState&);
  };
  const Case cases[] = {
      {"flipper press", [](GameState&) { controller.nodes[0].leftFlipper = 1; }},
      {"launch press", [](GameState&) { controller.nodes[0].launch = 1; }},
      {"every ball at rest",
       [](GameState& g) {
         for (Physics::Ball* ball : g.Host().physicsScene.balls) ball->velocity = Jy::Vector3_float(0, 0, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    g.Frames(2);
    g.Roll();
    g.state->onPauseRequest();
    g.Frame();
    g.Frames(5);  // paused frames arm the countdown
    g.Frame(cGUIPauseMenuObject::kConfirmButton);
    g.Frames(10);
    const float frozen = g.Clock();
    ASSERT_GE(g.Host().resumeCountdown, 0);
    c.end(g);
    g.Frame();
    EXPECT_EQ(g.Host().resumeCountdown, PlayTable::kCountdownIdle);
    EXPECT_GT(g.Clock(), frozen) << "the frame that ends the countdown is played";
    EXPECT_EQ(controller.nodes[0].launch, 0) << "the press does not launch";
    controller.nodes[0].leftFlipper = 0;
  }
}

TEST_F(TableGameState, HotSeatOfThreePlayersReportsTheirScoresHighestPlayerFirst) {
  GameState g(3);
  ASSERT_TRUE(g.Ok()) << g.error;
  ASSERT_NE(g.state->GetMetaGame(), nullptr);
  g.Frames(2);
  EXPECT_EQ(g.state->GetMetaGame()->GetMemberNum(), 3);
  EXPECT_EQ(g.state->GetMetaGame()->GetPlayersPresenceMask(), 7u);
  EXPECT_EQ(g.Bm().Players, 3);
  ASSERT_NE(g.Host().metaInterface, nullptr);

  // Three balls a player; each player scores 100 times their number a ball.
  auto* score = static_cast<ScoreBoard*>(g.Table().FindObjectByShortID(VXStr::Ref("score")));
  std::vector<int> turns;
  for (int ball = 0; ball < 9 && !g.Table().IsGameOver(); ++ball) {
    const int player = g.Bm().Player;
    turns.push_back(g.Host().metaInterface->GetMyColor());
    score->Score += 100 * (player + 1);
    StockTest::Call(&g.Bm(), "ballout", std::int64_t{0});
    g.Frames(2);
  }
  EXPECT_EQ(turns, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
  ASSERT_TRUE(g.Table().IsGameOver());
  ASSERT_EQ(g.Menu().GetHotseatResultCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.Menu().GetHotseatResult(i).player, 3 - i);
    EXPECT_EQ(g.Menu().GetHotseatResult(i).score, 300u * static_cast<std::uint64_t>(3 - i));
  }
}

TEST_F(TableGameState, TwoTablesStepTogetherTheSecondOnItsOwnThread) {
  GameState g(GameFlowObject_Table::kSplitScreen);
  ASSERT_TRUE(g.Ok()) << g.error;
  ASSERT_NE(g.state->GetTable(1), nullptr);
  EXPECT_TRUE(g.state->IsPhysicsThreadRunning());
  EXPECT_TRUE(g.Host(0).primary);
  EXPECT_FALSE(g.Host(1).primary);
  EXPECT_EQ(g.Host(1).master, &g.Host(0));
  g.Frames(2);
  const float first = g.Clock(0);
  const float second = g.Clock(1);
  g.Frames(40);
  EXPECT_NEAR(g.Clock(0) - first, 40 * kFrame, 1e-4f);
  EXPECT_NEAR(g.Clock(1) - second, 40 * kFrame, 1e-4f);
  EXPECT_EQ(controller.activeNode, &controller.nodes[0]);
  g.state->removeFrom();
  g.state->destroy();
  EXPECT_FALSE(g.state->IsPhysicsThreadRunning());
  EXPECT_EQ(g.state->GetTable(0), nullptr);
  EXPECT_EQ(g.state->GetTable(1), nullptr);
}

// Each frame of a running table: the host's elements, then its physics
// world, then the script's queues in the table's order (5, 7, 6, 4, 0, 2,
// 3). With two tables both hosts step before either table's queues run,
// the first table's first; a paused frame of one table runs none of it.
TEST_F(TableGameState, EachFrameRunsTheHostThePhysicsThenTheScriptQueuesInTheTablesOrder) {
  RegisterQueueProbes();
  const std::vector<std::string> queues = {"q5", "q7", "q6", "q4", "q0", "q2", "q3"};
  for (const std::int32_t type : {GameFlowObject_Table::kSinglePlay, GameFlowObject_Table::kSplitScreen}) {
    SCOPED_TRACE(type);
    GameState g(type, true, ProbedFolder());
    ASSERT_TRUE(g.Ok()) << g.error;
    const std::int32_t tables = g.state->GetTable(1) != nullptr ? 2 : 1;
    ASSERT_EQ(tables, type == GameFlowObject_Table::kSplitScreen ? 2 : 1);
    FrameLog::Get().SetSecond(tables == 2 ? &g.Table(1) : nullptr);
    HostProbe hosts[2];
    PhysicsProbe worlds[2];
    for (std::int32_t t = 0; t < tables; ++t) {
      hosts[t].table = worlds[t].table = &g.Table(t);
      g.Host(t).processables.add(&hosts[t]);
      g.Host(t).physicsScene.processables.add(&worlds[t]);
    }
    g.Frames(3);
    FrameLog::Get().Take();
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(frame);
      g.Frame();
      std::vector<std::string> log = FrameLog::Get().Take();
      // The hosts' steps come first; with two tables the second one's run on
      // its own thread beside the first's, so only each table's own order
      // is fixed among them.
      const std::size_t hostSteps = static_cast<std::size_t>(2 * tables);
      ASSERT_EQ(log.size(), hostSteps + queues.size() * static_cast<std::size_t>(tables));
      for (std::int32_t t = 1; t <= tables; ++t) {
        const std::string id = std::to_string(t) + ":";
        std::vector<std::string> own;
        for (std::size_t i = 0; i < hostSteps; ++i) {
          if (log[i].starts_with(id)) own.push_back(log[i]);
        }
        EXPECT_EQ(own, (std::vector<std::string>{id + "host", id + "physics"}));
      }
      std::vector<std::string> expected;
      for (std::int32_t t = 1; t <= tables; ++t) {
        for (const std::string& q : queues) expected.push_back(std::to_string(t) + ":" + q);
      }
      EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(hostSteps), log.end()),
                expected);
    }
    if (tables == 1) {
      g.state->onPauseRequest();
      g.Frame();
      FrameLog::Get().Take();
      g.Frame();
      EXPECT_TRUE(FrameLog::Get().Take().empty()) << "a paused table steps nothing";
    }
    // The probes go before the tables (they were added last).
    for (std::int32_t t = 0; t < tables; ++t) {
      g.Host(t).processables.resize(g.Host(t).processables.count - 1);
      g.Host(t).physicsScene.processables.resize(g.Host(t).physicsScene.processables.count - 1);
    }
    FrameLog::Get().SetSecond(nullptr);
  }
}

TEST_F(TableGameState, AResolutionChangeFitsTheTableToTheDisplayUnlessItsViewportIsCustom) {
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  const std::int32_t width = displayManager.mWidth;
  const std::int32_t height = displayManager.mHeight;
  displayManager.mWidth = 600;
  displayManager.mHeight = 400;
  controller.nodes[0].orientation = 3;
  g.state->onResolutionChanged();
  const sViewportDefinition& viewport = g.Host().viewport;
  EXPECT_EQ(viewport.x, 0);
  EXPECT_EQ(viewport.y, 0);
  EXPECT_EQ(viewport.width, 600);
  EXPECT_EQ(viewport.height, 400);
  EXPECT_FLOAT_EQ(viewport.aspect, 1.5f);
  EXPECT_EQ(viewport.orientation, 3);
  EXPECT_EQ(g.Menu().GetResolutionChanges(), 1);
  g.Host().viewport.custom = true;
  displayManager.mWidth = 300;
  g.state->onResolutionChanged();
  EXPECT_EQ(g.Host().viewport.width, 600) << "a custom viewport stays the menus'";
  displayManager.mWidth = width;
  displayManager.mHeight = height;
}

// The script's music requests: the table music's voice gives way to the
// requested one, a request repeated starts nothing, and of quick requests
// the oldest voice stops at once while the others fade out.
TEST_F(TableGameState, RequestedMusicFadesInOverTheTableMusicAndOldVoicesGiveWay) {
  if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
  AppTest::MemoryFileSystem files;
  Sfx music[4];
  // The sound manager looks names up on the engine's file system.
  Jy::FileSystem* const disk = Jy::fileSystem;
  Jy::fileSystem = &files;
  for (int i = 0; i < 4; ++i) {
    const std::string path = "music_" + std::to_string(i) + ".wav";
    files.files[path] = SoundTest::wavBytes(44100);
    music[i] = sfxManager.loadWave(Jy::PureString(path.c_str()), files, 1);
  }
  Jy::fileSystem = disk;
  for (const Sfx sfx : music) ASSERT_GE(sfx, 0);
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  const auto fadingIn = [](const SfxInstance& voice) {
    return !voice.isEmpty() && voice->voice.isPlaying() && voice->targetVolume == 1.0f &&
           voice->fadeSpeed == GameFlowObject_Table::kMusicFadeSpeed && !voice->stopAtTarget;
  };
  const auto fadingOut = [](const SfxInstance& voice) {
    return !voice.isEmpty() && voice->voice.isPlaying() && voice->targetVolume == 0.0f && voice->stopAtTarget;
  };

  g.Host().changeMusic(music[0]);
  g.Frame();
  const SfxInstance first = g.state->GetOverrideVoice(0);
  ASSERT_TRUE(fadingIn(first));
  EXPECT_EQ(first->sfx, music[0]);
  g.Frame();
  EXPECT_EQ(g.state->GetOverrideVoice(0).get(), first.get()) << "the same request starts no second voice";
  EXPECT_TRUE(g.state->GetOverrideVoice(1).isEmpty());

  for (int i = 1; i < 4; ++i) {
    g.Host().changeMusic(music[i]);
    g.Frame();
  }
  EXPECT_FALSE(first->voice.isPlaying()) << "the oldest voice stops at once";
  EXPECT_TRUE(fadingOut(g.state->GetOverrideVoice(2)));
  EXPECT_EQ(g.state->GetOverrideVoice(2)->sfx, music[1]);
  EXPECT_TRUE(fadingOut(g.state->GetOverrideVoice(1)));
  EXPECT_EQ(g.state->GetOverrideVoice(1)->sfx, music[2]);
  ASSERT_TRUE(fadingIn(g.state->GetOverrideVoice(0)));
  EXPECT_EQ(g.state->GetOverrideVoice(0)->sfx, music[3]);

  // Back to the table music: the override fades out.
  g.Host().musicRequest = -1;
  g.Frame();
  EXPECT_TRUE(fadingOut(g.state->GetOverrideVoice(0)));
  for (int i = 0; i < 3; ++i) {
    if (!g.state->GetOverrideVoice(i).isEmpty()) g.state->GetOverrideVoice(i)->stop();
  }
}

// A change abandoned after initialize: the object was never shown, yet its
// thread stops and its tables go, by destroy or by the destructor alone.
TEST_F(TableGameState, AStateNeverShownStillStopsItsThreadAndReleasesItsTables) {
  {
    GameState g(GameFlowObject_Table::kSplitScreen, false);
    ASSERT_TRUE(g.Ok()) << g.error;
    ASSERT_TRUE(g.state->IsPhysicsThreadRunning());
    g.state->destroy();
    EXPECT_FALSE(g.state->IsPhysicsThreadRunning());
    EXPECT_EQ(g.state->GetTable(0), nullptr);
    EXPECT_EQ(g.state->GetTable(1), nullptr);
  }
  GameState g(GameFlowObject_Table::kSplitScreen, false);
  ASSERT_TRUE(g.Ok()) << g.error;
  ASSERT_TRUE(g.state->IsPhysicsThreadRunning());
  delete g.state;  // the switch deletes a stopped change's state
  g.state = nullptr;
  EXPECT_EQ(GameFlowObject_Table::m_Instance, nullptr);
}

}  // namespace

namespace {

TEST(BallTracker, IsOnForTheTablesTheServerParameterLists) {
  struct Case {
    const char* list;
    std::int32_t table;
    bool on;
  };
  const Case cases[] = {
      {"", 5, false},
      {"5", 5, true},
      {"3,5,7", 5, true},
      {"3,5,7", 4, false},
      {"\"5,6\",7", 5, false},
      {"\"5,6\",7", 7, true},
      {"-2,9", -2, true},
      {"4294967301", 5, false},
      {" 5", 5, false},
      {"5x,6", 5, false},
      {"2147483647", 2147483647, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + std::to_string(c.table));
    PlatformLib::ParameterBallTrackingEnabled().Set(c.list);
    EXPECT_EQ(IsBallTrackerEnabled(c.table), c.on);
  }
  PlatformLib::ParameterBallTrackingEnabled().Set("");
}

// The demo table has no catalogue id (-1): the game-flow object gives its
// running table a recorder only when the server lists that id.
TEST_F(TableGameState, AListedTableRecordsTheBallsPath) {
  struct Case {
    const char* list;
    bool recorded;
  };
  for (const Case c : {Case{"-1", true}, Case{"3,-1", true}, Case{"3,4", false}, Case{"", false}}) {
    SCOPED_TRACE(c.list);
    PlatformLib::ParameterBallTrackingEnabled().Set(c.list);
    GameState g(GameFlowObject_Table::kSinglePlay, false);
    ASSERT_TRUE(g.Ok()) << g.error;
    EXPECT_EQ(dynamic_cast<BallTracker*>(&g.Table().GetBallTracker()) != nullptr, c.recorded);
  }
  PlatformLib::ParameterBallTrackingEnabled().Set("");
}

}  // namespace

// The demo table's views: the plunger lane's fixed camera while a ball lies
// in the ball house, then, once the ball shot up the lane passes the lane
// sensor, the far single-ball camera, whose view goes up the table with it.
TEST_F(TableGameState, TheViewShowsThePlungerLaneThenFollowsTheBallUpTheTable) {
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  PlayTable& host = g.Host();
  const auto node = [&host](const char* name) {
    return &static_cast<Jy::Fp::PerspectiveCamera&>(host.tableModel.getSpaceByName(Jy::PureString(name)));
  };
  // The game's first ball waits in the ball house for the plunger.
  g.Frames(12);
  Physics::Ball& ball = *g.Table().GetBall(0)->GetPhysicsBall();
  ASSERT_EQ(host.cameraMode, Table::cameraFixed) << "ball at z " << ball.position.z;
  EXPECT_EQ(host.fixedCamera[0], node("camera_lane"));

  // Shot up the lane as the plunger does.
  ball.velocity = Jy::Vector3_float(0.0f, 0.0f, -2.5f);
  int frames = 0;
  while (host.cameraMode != Table::cameraSingleBall && frames < 60) {
    g.Frame();
    ++frames;
  }
  ASSERT_EQ(host.cameraMode, Table::cameraSingleBall) << "ball at z " << ball.position.z;
  EXPECT_EQ(host.lowCamera[0], node("camera_low"));
  EXPECT_EQ(host.highCamera[0], node("camera_high"));
  // The lane sensor lies low on the table: the view starts near the bottom
  // camera and moves up with the ball.
  const float lowZ = node("camera_low")->worldMatrix().translation().z;
  const float highZ = node("camera_high")->worldMatrix().translation().z;
  const float startBall = ball.position.z;
  const float startView = host.cameraMatrix.m[14];
  for (int i = 0; i < 30 && ball.position.z > 0.35f; ++i) g.Frame();
  ASSERT_LT(ball.position.z, startBall - 0.2f) << "the ball goes up the lane";
  EXPECT_LT(host.cameraMatrix.m[14], startView - 0.05f) << "the view goes up with it";
  EXPECT_LE(host.cameraMatrix.m[14], lowZ);
  EXPECT_GE(host.cameraMatrix.m[14], highZ);
}
