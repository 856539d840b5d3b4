// The demo table as a game state, headless on the virtual clock: the
// table's game-flow object goes through its life cycle as the game-state
// switch drives it, and the tests play through it: pause, resume and
// restart, the message box's freeze and the resume countdown, hot-seat play
// of three players, and two tables on screen with the second one's thread.

#include <gtest/gtest.h>
#include <unistd.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstdlib>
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
#include "app/startup/LayerHooks.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "host/HeadlessSurface.h"
#include "jy/core/EngineClock.h"
#include "jy/core/TypeInfo.h"
#include "jy/input/Gamepad.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "menu/GUIMsgBox.h"
#include "menu/TableGUILayoutComponent.h"
#include "menu/hud/OpMenuModeLayer.h"
#include "online/AchievementHandler.h"
#include "online/LeaderboardProcesses.h"
#include "platformlib/process/ProcessManager.h"
#include "rvn/RVNInterface.h"
#include "rvn/TableScriptTypes.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/VXBall.h"
#include "rvn/balltracker/BallTracker.h"
#include "rvn/dotmatrix/InitialsConsole.h"
#include "rvn/operatormenu/hooks/OperatorMenuButtons.h"
#include "rvn/runtime/ArcadeFX.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/system/DotMatrixHandler.h"
#include "rvn/system/VersionCheckers.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/PlatformHelpers.h"
#include "shell/Processable.h"
#include "sound/SfxManager.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "table/physics/RigidBody.h"
#include "telemetry/BallTrackingTelemetry.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameplayEvents.h"
#include "telemetry/TableGameEvents.h"
#include "tests/gui/GUITestParams.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/rvn/runtime/game/TableStateRig.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/GlTestSupport.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ScriptedPlayerAccount.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "vornix/PermanentStorage.h"
#include "vornix/Tiltable.h"
#include "vornix/stock/StringObject.h"

DEFINE_MSGBOX_TEST_PRESENTER()

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The demo table's folder, written once for the process (tests run in
// processes of their own side by side) and removed at its end.
class DemoFolderHolder {
 public:
  // With a script other than the demo table's own when given.
  explicit DemoFolderHolder(const std::string& name = "table_game_state_", const std::string& script = "")
      : root_(std::filesystem::path(::testing::TempDir()) / (name + std::to_string(getpid()))) {
    std::filesystem::remove_all(root_);
    std::string error;
    EXPECT_TRUE(DemoTable::writeDemoTable(root_.string(), error)) << error;
    if (!script.empty())
      std::ofstream(root_ / "table" / "game" / "VX" / "skeleton_00.py", std::ios::binary) << script;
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
  static const DemoFolderHolder holder(
      "table_game_state_probed_",
      TableStateTest::WithObjects(DemoTable::gameScript(1, true), {{"probe3", "QueueProbe3"},
                                                                   {"probe2", "QueueProbe2"},
                                                                   {"probe0", "QueueProbe0"},
                                                                   {"probe4", "QueueProbe4"},
                                                                   {"probe6", "QueueProbe6"},
                                                                   {"probe7", "QueueProbe7"},
                                                                   {"probe5", "QueueProbe5"}}));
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
    // On screen, the repositories' managers are brought up to date around
    // the upload as the flow manager does.
    Jy::GraphicsContext* context = displayManager.mGraphicsContext.get();
    if (context != nullptr) UpdateManagers();
    state->upload();
    state->postInitialize();
    if (state->GetLoadError().length > 0) error = Text(state->GetLoadError());
    if (context != nullptr) {
      UpdateManagers();
      uploads_.addContext(*context);
      uploads_.upload(Jy::SmallTime(-1), false);
    }
  }
  ~GameState() {
    if (state == nullptr) return;
    if (displayManager.mGraphicsContext != nullptr) uploads_.removeFrom(Jy::SmallTime(-1));
    state->removeFrom();
    state->destroy();
    delete state;
  }
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  bool Ok() const { return error.empty(); }
  // What the game state must have by now; the test program stops without it.
  template <class T>
  static T* Present(T* object, const char* what) {
    if (object == nullptr) {
      ADD_FAILURE() << "the game state has no " << what;
      std::abort();
    }
    return object;
  }
  VXTable& Table(std::int32_t index = 0) const { return *Present(state->GetTable(index), "table"); }
  PlayTable& Host(std::int32_t index = 0) const { return *Present(Table(index).GetHost(), "host"); }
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
  static void UpdateManagers() {
    Jy::bitmapRepository.updateBitmapManagers();
    Jy::materialRepository.updateMaterialManagers();
  }
  Jy::UploadRepository uploads_;
};

class TableGameState : public ::testing::Test {
 protected:
  Jy::ScopedVirtualClock clock{Jy::BigTime::fromSeconds(5)};
  // The program's host interface, as its start-up makes it: the ball
  // manager writes the game's score on the display through it.
  struct HostInterface {
    HostInterface() { VXInterface::CreateInterface<RVNInterface>(); }
    ~HostInterface() { VXInterface::DestroyInterface(); }
  } hostInterface;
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

// Arcade effects switched off in the pause menu's settings reach the
// running table as soon as the settings screen hands them over; the table
// alone never looks at the profile again.
TEST_F(TableGameState, ArcadeEffectsChangedDuringPlayReachTheTableAtOnce) {
  const UserProfileArcadeFXValues kept = userProfile.arcadeFx.values;
  userProfile.arcadeFx.values = UserProfileArcadeFXValues();
  {
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    g.Frames(2);
    VXTable* table = g.state->GetTable(0);
    ASSERT_NE(table, nullptr);
    const std::uint32_t all = ArcadeFX::kBallTrails | ArcadeFX::kScorePopups;
    EXPECT_EQ(table->GetArcadeFXs() & all, all);
    userProfile.setPopupScore(0);
    userProfile.setBallTrailEnabled(false);
    g.Frames(2);
    EXPECT_EQ(table->GetArcadeFXs() & all, all) << "nothing told the table";
    g.state->ApplyProfileSettings();
    g.Frames(1);
    EXPECT_EQ(table->GetArcadeFXs() & all, 0u);
    userProfile.setBallTrailEnabled(true);
    g.state->ApplyProfileSettings();
    g.Frames(1);
    EXPECT_EQ(table->GetArcadeFXs() & all, ArcadeFX::kBallTrails);
  }
  userProfile.arcadeFx.values = kept;
}

// A replay's fixed seed is the next tables', whatever the uptime; taken
// back, the uptime's serves again.
TEST_F(TableGameState, AFixedSeedIsTheTablesUntilItIsTakenBack) {
  GameFlowObject_Table::SetFixedSeed(0xDEADBEEFu);
  {
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    EXPECT_EQ(g.state->GetSeed(), 0xDEADBEEFu);
  }
  GameFlowObject_Table::SetFixedSeed(std::nullopt);
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  EXPECT_EQ(g.state->GetSeed(), static_cast<std::uint32_t>(Jy::BigTime::fromSeconds(5).value));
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

// The table events the state raises, by class name, with what a listener
// reads of the running game at the raise.
class TableEventLog {
 public:
  template <class E>
  void Watch() {
    handlers_.push_back(std::make_unique<tEventEmitterRTIClass::HandlerType>());
    handlers_.back()->Register(
        E::s_ClassRTI.mEvent,
        Jy::Delegate<void(cObjectPtr)>::create<TableEventLog, &TableEventLog::On>(*this));
  }
  struct Seen {
    std::string name;
    std::int32_t players = 0;
    bool ended = false;
  };
  std::vector<Seen> seen;
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Seen& s : seen) names.push_back(s.name);
    return names;
  }

 private:
  void On(cObjectPtr handle) {
    const auto& event = *static_cast<const cZaruvidTableEventBase*>(handle.mObject);
    const Jy::PureString name = handle.mClass->GetName();
    seen.push_back({std::string(name.data, static_cast<std::size_t>(name.length)), event.GetPlayerNum(),
                    event.GetGameEnded()});
  }
  std::vector<std::unique_ptr<tEventEmitterRTIClass::HandlerType>> handlers_;
};

TEST_F(TableGameState, PauseResumeRestartAndLeavingTheTableRaiseTheirEvents) {
  TableEventLog log;
  log.Watch<cZaruvidSingleGameSessionStartEvent>();
  log.Watch<cZaruvidGameStartedEvent>();
  log.Watch<cZaruvidPauseGameEvent>();
  log.Watch<cZaruvidResumeSingleGameEvent>();
  log.Watch<cZaruvidRestartTableEvent>();
  log.Watch<cZaruvidExitSessionEvent>();
  {
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    g.Frames(2);
    // The gameplay values of the running game.
    const cRVNGameplayEvent moment;
    EXPECT_EQ(moment.GetGameValues().ballsPlayed, 0);
    EXPECT_EQ(moment.GetGameValues().playSeconds, 0);
    // Whole seconds of play, cut toward zero.
    g.Frames(100);
    const float start = g.Table().GetGameStartTime();
    ASSERT_GE(start, 0.0f);
    const cRVNGameplayEvent later;
    EXPECT_EQ(later.GetGameValues().playSeconds, static_cast<std::int32_t>(g.Clock() - start));
    EXPECT_GT(g.Clock() - start, 1.5f);
    EXPECT_EQ(later.GetGameValues().score, static_cast<std::int64_t>(g.Table().GetScore()));
    g.state->onPauseRequest();
    g.Frame();
    g.Frame();  // the pause is seen on the frame after it opened
    g.Frame(cGUIPauseMenuObject::kConfirmButton);
    g.state->onPauseRequest();
    g.Frames(2);
    g.Frame(cGUIPauseMenuObject::kRestartButton);
    g.Frames(2);
  }
  EXPECT_EQ(log.Names(),
            (std::vector<std::string>{"cZaruvidSingleGameSessionStartEvent", "cZaruvidGameStartedEvent",
                                      "cZaruvidPauseGameEvent", "cZaruvidResumeSingleGameEvent",
                                      "cZaruvidPauseGameEvent", "cZaruvidRestartTableEvent",
                                      "cZaruvidGameStartedEvent", "cZaruvidExitSessionEvent"}));
  for (const auto& s : log.seen) EXPECT_EQ(s.players, 1) << s.name;
  EXPECT_FALSE(log.seen[2].ended) << "paused during a game";
}

// The pause and result screens report their restart and then restart the
// game: the game's own restart adds no second report.
TEST_F(TableGameState, AScreensRestartIsReportedOnce) {
  TableEventLog log;
  log.Watch<cZaruvidRestartTableEvent>();
  {
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    g.Frames(2);
    cZaruvidRestartTableEvent().Trigger();
    g.state->Restart();
    g.Frames(2);
  }
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"cZaruvidRestartTableEvent"}));
}

// The program's end reports the exit from a table still open (before
// telemetry's last flush); the destruction after it reports nothing more.
TEST_F(TableGameState, TheExitIsReportedOnceWhenTheProgramEndsAtTheTable) {
  TableEventLog log;
  log.Watch<cZaruvidExitSessionEvent>();
  {
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    g.Frames(2);
    g.state->ReportExit();
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"cZaruvidExitSessionEvent"}));
    g.state->ReportExit();
  }
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"cZaruvidExitSessionEvent"}));
}

TEST_F(TableGameState, AMessageBoxFreezesPlayThenTheCountdownRunsItsFrames) {
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  g.Frames(2);
  g.Roll();
  MsgBoxTest::ScopedPresenter presenter;
  cGUIMsgBoxHandler::Get();
  MsgBoxTest::ScopedPresenter::Run(1);
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> box(new cGUIDefaultMsgBoxInstance());
  cGUIMsgBoxHandler::Get()->OpenMsgBox(box.Get(), 1);
  ASSERT_TRUE(box->IsShown());
  const float frozen = g.Clock();
  g.Frames(50);
  EXPECT_EQ(g.Clock(), frozen) << "no play while a box is shown";
  EXPECT_EQ(g.Host().resumeCountdownDigit, PlayTable::kResumeCountdown / 64 + 1);
  cGUIMsgBoxHandler::Get()->CloseMsgBox(box.Get());
  MsgBoxTest::ScopedPresenter::Run(1);
  ASSERT_FALSE(cGUIMsgBoxHandler::IsAnyActive());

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
    EXPECT_EQ(controller.nodes[0].launch, 0) << "the press does not launch";
    // The running table held its controls and the physics for the frame
    // that began inside the countdown; the next one plays.
    EXPECT_EQ(g.Clock(), frozen);
    g.Frame();
    EXPECT_GT(g.Clock(), frozen) << "the frame after the countdown is played";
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

// The hot-seat game runs a race without a goal: a score race (limit 0) in
// which no time runs (0 s elapsed, 1 s left). The HUD's race line then ends
// at the best player's score: each arrow heads for its player's share of
// it, a tenth of the way a frame, and the player whose turn it is has the
// larger arrow, drawn above.
TEST_F(TableGameState, HotSeatRaceArrowsMoveToTheirShareOfTheBestScore) {
  const std::int32_t width = displayManager.mWidth;
  const std::int32_t height = displayManager.mHeight;
  displayManager.mWidth = 540;
  displayManager.mHeight = 960;
  {
    GameState g(2);
    ASSERT_TRUE(g.Ok()) << g.error;
    g.Frames(2);
    const cZaruvidMetaGame& game = *GameState::Present(g.state->GetMetaGame(), "meta game");
    EXPECT_EQ(game.GetLimit(), 0);
    EXPECT_EQ(game.GetElapsedTime(), 0.0f);
    EXPECT_EQ(game.GetTimeLeft(), 1.0f);

    // The first player makes 300 and loses the ball; the second makes 100.
    auto* score = static_cast<ScoreBoard*>(g.Table().FindObjectByShortID(VXStr::Ref("score")));
    score->Score += 300;
    StockTest::Call(&g.Bm(), "ballout", std::int64_t{0});
    g.Frames(2);
    ASSERT_EQ(g.Bm().Player, 1);
    score->Score += 100;

    cTableGUILayoutComponent layout;
    layout.Activate(g.Host(), &game);
    EXPECT_NEAR(layout.GetProgress(0), 0.1f, 1e-4f) << "a tenth of the way in the first frame";
    EXPECT_NEAR(layout.GetProgress(1), 0.1f / 3.0f, 1e-4f);
    for (int frame = 1; frame < 60; ++frame) layout.UpdateLayout();
    EXPECT_NEAR(layout.GetProgress(0), 1.0f, 0.01f) << "the leader at the line's end";
    EXPECT_NEAR(layout.GetProgress(1), 1.0f / 3.0f, 0.01f);
    const auto& first = layout.GetArrow(0);
    const auto& second = layout.GetArrow(1);
    ASSERT_TRUE(first.place.shown);
    ASSERT_TRUE(second.place.shown);
    EXPECT_EQ(layout.ShownRaceArrows(), 2);
    EXPECT_GT(first.place.x, second.place.x);
    EXPECT_NEAR(second.place.scaleX / first.place.scaleX, 1.33f, 1e-5f) << "the second player's turn";
    EXPECT_EQ(second.renderPriority, 21);
    EXPECT_EQ(first.renderPriority, 10);

    // Once the second player leads, the arrows change places.
    score->Score += 500;
    for (int frame = 0; frame < 60; ++frame) layout.UpdateLayout();
    EXPECT_NEAR(layout.GetProgress(0), 0.5f, 0.01f);
    EXPECT_NEAR(layout.GetProgress(1), 1.0f, 0.01f);
    EXPECT_LT(layout.GetArrow(0).place.x, layout.GetArrow(1).place.x);
    layout.Deactivated();
  }
  displayManager.mWidth = width;
  displayManager.mHeight = height;
}

// The operator menu's icons come and go with the table's menu mode: open
// and initials take touch play and the keys, a script's own display and the
// closed menu give them back, and so does leaving the table.
TEST_F(TableGameState, TheOperatorMenuModeSwitchesTheIconLayer) {
  auto* layer = new cOpMenuModeLayer;
  {
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    GUI::gGUI.Initialize(new GUITest::TestParams);
    layer->SetLayerName(Jy::PureString("OpMenuLayer"));
    GUI::gGUI.AddGUILayer(layer);
    g.Frames(2);
    EXPECT_FALSE(layer->IsActive());
    struct Step {
      std::int32_t mode;
      bool active;
    };
    for (const Step& step :
         {Step{operatorMenuOpen, true}, Step{operatorMenuScriptDisplay, false},
          Step{operatorMenuInitials, true}, Step{operatorMenuNone, false}, Step{operatorMenuOpen, true}}) {
      SCOPED_TRACE(step.mode);
      if (step.mode == operatorMenuOpen) {
        g.Table().StartOpMenu();
      } else {
        g.Table().SetOperatorMenuMode(step.mode);
      }
      g.Frame();
      EXPECT_EQ(layer->IsActive(), step.active);
      EXPECT_EQ(controller.touchDisabled, step.active ? 1 : 0);
    }
  }
  EXPECT_FALSE(layer->IsActive()) << "leaving the table closes the icons";
  EXPECT_EQ(controller.touchDisabled, 0);
  GUI::gGUI.Destroy();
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
      // A world may take several substeps in a frame (a late frame catches
      // up); each counts once here, its order against the rest is the same.
      std::vector<std::string> seen;
      std::erase_if(log, [&seen](const std::string& entry) {
        if (!entry.ends_with(":physics")) return false;
        if (std::find(seen.begin(), seen.end(), entry) != seen.end()) return true;
        seen.push_back(entry);
        return false;
      });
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
  // The game's first ball waits in the ball house for the plunger, and the
  // view settles on the lane from the table's first view.
  g.Frames(120);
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

// ---------------------------------------------------------------- the table's system

namespace {

constexpr std::int32_t kDemoContext = 90;
constexpr std::int32_t kDemoTrophy = 9001;

// The device class the program was started as (the tablet unless the
// delegate says the phone), for one test.
class DeviceClass {
 public:
  explicit DeviceClass(bool tablet) : saved_(applePlatform) { applePlatform = tablet ? 0 : 1; }
  ~DeviceClass() { applePlatform = saved_; }
  DeviceClass(const DeviceClass&) = delete;
  DeviceClass& operator=(const DeviceClass&) = delete;

 private:
  std::int32_t saved_;
};

template <class T>
T* ObjectOf(VXTable& table, const char* name) {
  return static_cast<T*>(table.FindObjectByShortID(VXStr::Ref(name)));
}

std::string Utf8(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

// The demo table's local high scores as its script lists them.
std::string ShownList(VXTable& table) { return Utf8(ObjectOf<VXString>(table, "hsList")->value.view()); }

std::vector<std::string> ProfileList() {
  std::vector<std::string> list;
  const sTableNodeBase& node = userProfile.tables.NodeAt(kDemoContext);
  for (std::int32_t i = 0; i < node.entryCount; ++i) {
    list.push_back(Utf8(Jy::PureUcs2(node.entries[i].name, node.entries[i].length)) + " " +
                   std::to_string(node.entries[i].score));
  }
  return list;
}

// The achievement events raised while it lives: "T id" for the table form,
// "G id" for the game form.
class AchievementEventRecorder {
 public:
  AchievementEventRecorder()
      : table_(cZaruvidAchievementTableEvent::s_ClassRTI.mEvent,
               Jy::Delegate<void(cObjectPtr)>::create<AchievementEventRecorder,
                                                      &AchievementEventRecorder::OnTable>(*this)),
        game_(cZaruvidAchievementGameEvent::s_ClassRTI.mEvent,
              Jy::Delegate<void(cObjectPtr)>::create<AchievementEventRecorder,
                                                     &AchievementEventRecorder::OnGame>(*this)) {}
  std::vector<std::string> events;

 private:
  void OnTable(cObjectPtr handle) {
    events.push_back("T " +
                     std::to_string(static_cast<cZaruvidAchievementEventBase*>(handle.mObject)->GetValue()));
  }
  void OnGame(cObjectPtr handle) {
    events.push_back("G " +
                     std::to_string(static_cast<cZaruvidAchievementEventBase*>(handle.mObject)->GetValue()));
  }
  tEventEmitterRTIClass::HandlerType table_;
  tEventEmitterRTIClass::HandlerType game_;
};

// A clean profile and achievement service around a test, the profile
// written to a file of the test's own; a first unlock raises the
// achievement event as the program installs it.
class DemoSystem : public TableGameState {
 protected:
  void SetUp() override {
    previousUnlockHook_ = cZaruvidAchievementHandler::SetUnlockEventHook(&raiseAchievementUnlocked);
    profilePath_ =
        (std::filesystem::path(::testing::TempDir()) / ("demo_profile_" + std::to_string(getpid()) + ".dat"))
            .string();
    std::filesystem::remove(profilePath_);
    userProfile.tables.ResetToDefault();
    userProfile.SetFilePath(Jy::PureString(profilePath_.c_str()));
    Handler().Reset();
    Handler().Enable(true);
    Handler().SetPlayerOnline(true);
    // The list's scores are written as the program's host interface writes them.
    VXInterface::CreateInterface<RVNInterface>();
    previousBoards_ = SetPlatformLeaderboardHooks({&BoardName, nullptr, nullptr, nullptr});
  }
  void TearDown() override {
    // The scores a finished game reports reach the platform here, not in a
    // later test without the boards' names.
    for (int i = 0; i < 20; ++i) {
      account_.deliverPending();
      PlatformLib::gProcessManager.Update();
    }
    SetPlatformLeaderboardHooks(previousBoards_);
    cZaruvidAchievementHandler::SetUnlockEventHook(previousUnlockHook_);
    VXInterface::DestroyInterface();
    Handler().Enable(false);
    Handler().SetPlayerOnline(false);
    Handler().Reset();
    userProfile.tables.ResetToDefault();
    std::filesystem::remove(profilePath_);
  }
  static cZaruvidAchievementHandler& Handler() { return *cZaruvidAchievementHandler::Get(); }
  static Jy::String BoardName(std::int64_t board) {
    Jy::String text;
    const long long number = board;
    return text.format("LB_%n", number);
  }
  cZaruvidAchievementHandler::UnlockEventHook previousUnlockHook_ = nullptr;
  PlatformLeaderboardHooks previousBoards_;
  AppTest::ScriptedPlayerAccount account_;
  Host::ScopedPlayerAccount installedAccount_{account_};

  // The game's three balls drain with `points` scored; the game ends.
  static void PlayGame(GameState& g, std::int64_t points) {
    g.Frames(2);
    ASSERT_TRUE(g.Bm().Run);
    if (points > 0) ObjectOf<ScoreBoard>(g.Table(), "score")->AddScore(points, nullptr, false);
    for (int drains = 0; g.Bm().Run && drains < 10; ++drains) {
      StockTest::Call(&g.Bm(), "ballout", std::int64_t{0});
      g.Frames(2);
    }
    ASSERT_FALSE(g.Bm().Run) << "the game ends";
  }
  // Initials entered with the operator menu's buttons, the wheel turned
  // right from A to each letter in turn (so letters in alphabetical
  // order), then enter once more confirms; back with nothing entered gives
  // up.
  // The table stands still while an earned trophy shows.
  static void EnterInitials(GameState& g, const char* letters) {
    for (int frames = 0; g.Host().activeTrophy >= 0 && frames < 600; ++frames) g.Frame();
    char at = 'A';
    for (const char* c = letters; *c != '\0'; ++c) {
      for (; at < *c; ++at) g.Frame(InitialsConsole::kNextButtons);
      g.Frame(OperatorMenuButtons::kEnterMask);
    }
    g.Frame(*letters != '\0' ? OperatorMenuButtons::kEnterMask : OperatorMenuButtons::kBackMask);
  }

  std::string profilePath_;
};

}  // namespace

namespace {

// The demo game with a second ball, for multiball play.
std::string MultiballFolder() {
  static const DemoFolderHolder holder("table_game_state_multiball_", DemoTable::gameScript(2, true));
  return holder.Table();
}

Jy::Fp::PerspectiveCamera* ViewNode(PlayTable& host, const char* name) {
  return &static_cast<Jy::Fp::PerspectiveCamera&>(host.tableModel.getSpaceByName(Jy::PureString(name)));
}

// The player's choices as the camera manager keeps them in the table's
// "camera" settings: entry 0 single-ball, entry 1 multiball.
std::int64_t StoredCamera(GameState& g, std::int32_t entry) {
  const PermanentStorageGroup& group = g.Table().GetPermanentStorage().GetSettings(VXStr::Ref("camera"));
  return entry < group.values.count ? group.values[entry].AsInt() : -1;
}

// The view button as the player presses it: the V key is the gamepad's
// button 2, which the profile's default view control reads, through the
// controller into the table's input node.
class ViewButton {
 public:
  ViewButton() : previous_(Jy::gamepadFeed) {
    Jy::gamepadFeed = &feed_;
    controller.gamepadIndex = 0;
  }
  ~ViewButton() {
    Jy::gamepadFeed = previous_;
    controller.nodes[0].viewHeld = 0;
  }
  ViewButton(const ViewButton&) = delete;
  ViewButton& operator=(const ViewButton&) = delete;

  // Held for that many frames, then let go for one.
  void Press(GameState& g, int frames) {
    feed_.setButtons(Jy::GamepadButton::bit(2));
    for (int i = 0; i < frames; ++i) Step(g);
    feed_.setButtons(0);
    Step(g);
  }

 private:
  static void Step(GameState& g) {
    controller.process(kFrame);
    g.state->process(kFrame);
  }
  Jy::GamepadFeed feed_;
  Jy::GamepadFeed* previous_;
};

// The game's first ball shot up the lane as the plunger does, until the
// single-ball camera follows it.
bool LaunchIntoPlay(GameState& g) {
  g.Frames(12);
  g.Table().GetBall(0)->GetPhysicsBall()->velocity = Jy::Vector3_float(0.0f, 0.0f, -2.5f);
  for (int frames = 0; frames < 60 && g.Host().cameraMode != Table::cameraSingleBall; ++frames) g.Frame();
  return g.Host().cameraMode == Table::cameraSingleBall;
}

// The player keeps the ball up: one about to drain goes back up the table.
void KeepUp(Physics::Ball& ball) {
  if (ball.position.z < 0.8f) return;
  ball.position = Jy::Point3_float(ball.position.x < 0.25f ? 0.2f : 0.3f, 0.0135f, 0.3f);
  ball.velocity = Jy::Vector3_float(0.0f, 0.0f, 0.3f);
}

// Each test starts with no stored settings of the demo table in the
// profile and leaves none behind.
class TableCameraChoice : public TableGameState {
 protected:
  void SetUp() override { userProfile.tables.ResetToDefault(); }
  void TearDown() override { userProfile.tables.ResetToDefault(); }
};

}  // namespace

// The display's place follows the device class the program runs as: the
// script's platform checker answers "iphone_jx" on the phone and "ipad_jx"
// on the tablet, and the display handler takes its size and position from
// that branch at the game's start.
TEST_F(TableGameState, TheDemoTablePlacesItsDisplayByDeviceClass) {
  struct Case {
    bool tablet;
    const char* signal;
    std::int32_t size;
    std::int32_t position;
  };
  for (const Case c : {Case{false, "iphone_jx", 2, 0}, Case{true, "ipad_jx", 2, 2}}) {
    SCOPED_TRACE(c.signal);
    DeviceClass device(c.tablet);
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    const auto* platform = ObjectOf<VersionCheckerNG>(g.Table(), "platform");
    EXPECT_EQ(platform->GetPlatformSignal(), platform->FindSignal(VXStr::Ref(c.signal)));
    g.Frames(2);
    ASSERT_TRUE(g.Bm().Run);
    EXPECT_TRUE(ObjectOf<DotMatrixHandler>(g.Table(), "dmdPlace")->On);
    EXPECT_EQ(g.Host().operatorMenuMode, operatorMenuScriptDisplay);
    EXPECT_EQ(g.Host().GetDMSize(), c.size);
    EXPECT_EQ(g.Host().GetDMPos(), c.position);
  }
}

// A hot-seat game leaves the display to the HUD's layout (which draws the
// players' race line only then): the script asks the ball manager's facade
// and keeps its display handler off, on either device class.
TEST_F(TableGameState, TheDemoTableLeavesItsDisplayToTheHudInAHotSeatGame) {
  for (const bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    DeviceClass device(tablet);
    GameState g(2);
    ASSERT_TRUE(g.Ok()) << g.error;
    g.Frames(2);
    ASSERT_TRUE(g.Bm().Run);
    ASSERT_EQ(g.Bm().Players, 2);
    EXPECT_FALSE(ObjectOf<DotMatrixHandler>(g.Table(), "dmdPlace")->On);
    EXPECT_EQ(g.Host().operatorMenuMode, operatorMenuNone);
    // The choice by device class is kept for a game of one.
    EXPECT_EQ(ObjectOf<DotMatrixHandler>(g.Table(), "dmdPlace")->last_size, 2);
  }
}

// A clean one-player game's score enters the empty list: the player earns
// the table's first trophy, types the initials on the display's wheel, and
// the entry goes into the profile and the script's list. The written
// profile, read back as a new run reads it, brings the entry to the next
// table's list; the entry is the same on either device class.
TEST_F(DemoSystem, AHighScoreTakesInitialsIntoTheProfileAndTheListAlsoInTheNextRun) {
  for (const bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    DeviceClass device(tablet);
    userProfile.tables.ResetToDefault();
    Handler().Reset();
    std::vector<std::uint8_t> written;
    {
      GameState g(GameFlowObject_Table::kSinglePlay);
      ASSERT_TRUE(g.Ok()) << g.error;
      auto* initials = ObjectOf<InitialsConsole>(g.Table(), "initials");
      g.Frames(2);
      EXPECT_EQ(ShownList(g.Table()), "");
      AchievementEventRecorder unlocks;
      PlayGame(g, 1500000);
      EXPECT_TRUE(Handler().IsAchivementUnlocked(kDemoTrophy)) << "the first trophy";
      EXPECT_EQ(unlocks.events, std::vector<std::string>{"T " + std::to_string(kDemoTrophy)});
      EXPECT_EQ(g.Host().activeTrophy, 0);
      ASSERT_TRUE(initials->processEnabled) << "the initials entry opens";
      EXPECT_TRUE(ProfileList().empty());

      EnterInitials(g, "ABC");
      EXPECT_FALSE(initials->processEnabled);
      EXPECT_EQ(ProfileList(), (std::vector<std::string>{"ABC 1500000"}));
      EXPECT_EQ(ShownList(g.Table()), "ABC 1500000;");
      EXPECT_EQ(g.Host().operatorMenuMode, operatorMenuScriptDisplay) << "the display is placed again";

      // A second game with a lower score goes below the first.
      StockTest::Call(&g.Bm(), "startGame", std::int64_t{1});
      PlayGame(g, 20000);
      ASSERT_TRUE(initials->processEnabled);
      EnterInitials(g, "BDF");
      EXPECT_EQ(ShownList(g.Table()), "ABC 1500000;BDF 20000;");
      EXPECT_TRUE(userProfile.IsSavePending());
      ASSERT_TRUE(userProfile.write_());
    }
    std::ifstream file(profilePath_, std::ios::binary);
    written.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    ASSERT_FALSE(written.empty());

    // The next run: nothing in memory but what the file holds.
    userProfile.tables.ResetToDefault();
    ASSERT_TRUE(userProfile.setValuesFrom(written.data(), static_cast<std::int32_t>(written.size())));
    GameState next(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(next.Ok()) << next.error;
    next.Frames(2);
    EXPECT_EQ(ShownList(next.Table()), "ABC 1500000;BDF 20000;");
  }
}

// A game that no longer counts (slow motion was used) asks for no
// initials and earns no trophy: in one-player play the legal checker
// answers no (it passes match games), the trophy box too; a game given up
// at the wheel (back before any letter) adds nothing.
TEST_F(DemoSystem, OnlyAGameThatCountsAsksForInitialsAndNoInitialsAddNothing) {
  struct Case {
    const char* name;
    bool slowMotion;
    bool asks;
  };
  for (const Case c : {Case{"clean, given up", false, true}, Case{"slow motion", true, false}}) {
    SCOPED_TRACE(c.name);
    Handler().Reset();
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    g.Frames(2);
    if (c.slowMotion) {
      controller.nodes[0].slowMotion = 1;
      g.Frame();
      controller.nodes[0].slowMotion = 0;
    }
    PlayGame(g, 50000);
    EXPECT_EQ(ObjectOf<InitialsConsole>(g.Table(), "initials")->processEnabled, c.asks);
    EXPECT_EQ(Handler().IsAchivementUnlocked(kDemoTrophy), c.asks);
    EnterInitials(g, "");
    EXPECT_FALSE(ObjectOf<InitialsConsole>(g.Table(), "initials")->processEnabled);
    EXPECT_TRUE(ProfileList().empty());
    EXPECT_EQ(ShownList(g.Table()), "");
  }
}

// A short press of the view button shows the next single-ball camera and
// keeps the choice; a long one is the free camera and changes nothing.
TEST_F(TableCameraChoice, TheViewButtonStepsThroughTheSingleBallCameras) {
  ASSERT_EQ(userProfile.control_viewMode(), 2) << "the view control is the V key's button";
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  PlayTable& host = g.Host();
  ASSERT_TRUE(LaunchIntoPlay(g));
  ASSERT_EQ(host.lowCamera[0], ViewNode(host, "camera_low"));
  ViewButton button;

  struct Step {
    int frames;  // held
    const char* low;
    const char* high;
    std::int64_t stored;
  };
  const Step steps[] = {
      {6, "camera_close_low", "camera_close_high", 1},
      {6, "camera_low", "camera_high", 0},
      {6, "camera_close_low", "camera_close_high", 1},
      // Held past the free camera's threshold: released, the view is the
      // chosen camera again.
      {30, "camera_close_low", "camera_close_high", 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.frames) + " frames to " + step.low);
    KeepUp(*g.Table().GetBall(0)->GetPhysicsBall());
    button.Press(g, step.frames);
    EXPECT_EQ(host.cameraMode, Table::cameraSingleBall);
    EXPECT_EQ(host.lowCamera[0], ViewNode(host, step.low));
    EXPECT_EQ(host.highCamera[0], ViewNode(host, step.high));
    EXPECT_EQ(StoredCamera(g, 0), step.stored);
  }
}

// While the ball waits in the plunger lane the view button still changes
// the view on a phone: the close camera follows the ball at once, and the
// lane's view of the next ball is the close one the player chose.
TEST_F(TableCameraChoice, TheViewButtonWorksWhileTheBallWaitsInTheLane) {
  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  PlayTable& host = g.Host();
  g.Frames(120);
  ASSERT_EQ(host.cameraMode, Table::cameraFixed);
  ASSERT_EQ(host.fixedCamera[0], ViewNode(host, "camera_lane"));
  ViewButton button;
  button.Press(g, 6);
  EXPECT_EQ(host.cameraMode, Table::cameraSingleBall);
  EXPECT_EQ(host.lowCamera[0], ViewNode(host, "camera_close_low"));
  EXPECT_EQ(StoredCamera(g, 0), 1);

  // The next ball: the game begins again with the ball back in the house.
  g.state->Restart();
  g.Frames(120);
  EXPECT_EQ(host.cameraMode, Table::cameraFixed);
  EXPECT_EQ(host.fixedCamera[0], ViewNode(host, "camera_lane_close"));
}

// Two balls in play: after the manager's settling second the overview
// shows the table, the view button chooses between the overview and the
// far camera following a ball, and once the second ball drains (it is
// locked away and the game goes on) the single-ball camera comes back.
TEST_F(TableCameraChoice, MultiballShowsTheMultiballCameraUntilASecondBallDrains) {
  GameState g(GameFlowObject_Table::kSinglePlay, true, MultiballFolder());
  ASSERT_TRUE(g.Ok()) << g.error;
  PlayTable& host = g.Host();
  ASSERT_EQ(g.Table().GetBallCount(), 2);
  VXBall& second = *g.Table().GetBall(1);
  Physics::Ball& first = *g.Table().GetBall(0)->GetPhysicsBall();
  Physics::Ball& other = *second.GetPhysicsBall();
  ASSERT_TRUE(LaunchIntoPlay(g));
  const std::int32_t ballsLeft = g.Bm().BallsLeft;
  bool draining = false;
  const auto playUntil = [&](const auto& done, int limit) {
    int frames = 0;
    for (; frames < limit && !done(); ++frames) {
      KeepUp(first);
      if (!draining) KeepUp(other);
      g.Frame();
    }
    return frames;
  };
  const auto overview = [&] {
    return host.cameraMode == Table::cameraFixed && host.fixedCamera[0] == ViewNode(host, "camera_multi");
  };

  // The game begins with the second ball locked away in the trough, still;
  // the lock lets it go.
  playUntil([&] { return second.Captured; }, 30);
  ASSERT_TRUE(second.Captured);
  EXPECT_FALSE(other.physicsOn);
  EXPECT_EQ(host.cameraMode, Table::cameraSingleBall);
  second.BallCaptured(false);
  other.physicsOn = true;
  other.position = Jy::Point3_float(0.1f, 0.0135f, 0.3f);
  other.velocity = Jy::Vector3_float(0.3f, 0.0f, 0.0f);
  const int toOverview = playUntil(overview, 150);
  ASSERT_TRUE(overview()) << "camera mode " << host.cameraMode;
  EXPECT_GE(toOverview, 59) << "the mode follows only after a second of two balls";
  EXPECT_EQ(StoredCamera(g, 1), 2);

  // The view button in multiball: the far camera follows a ball, then the
  // overview again.
  ViewButton button;
  button.Press(g, 6);
  EXPECT_EQ(host.cameraMode, Table::cameraSingleBall);
  EXPECT_EQ(host.lowCamera[0], ViewNode(host, "camera_low"));
  EXPECT_EQ(StoredCamera(g, 1), 0);
  KeepUp(first);
  KeepUp(other);
  button.Press(g, 6);
  EXPECT_TRUE(overview()) << "camera mode " << host.cameraMode;
  EXPECT_EQ(StoredCamera(g, 1), 2);

  // A second of play later (past the ball saver's time, which would shoot
  // the player's ball again) the overview still holds, and the second ball
  // drains.
  playUntil([] { return false; }, 60);
  EXPECT_TRUE(overview()) << "camera mode " << host.cameraMode;
  draining = true;
  other.position = Jy::Point3_float(0.26f, 0.0135f, 0.99f);
  other.velocity = Jy::Vector3_float(0.0f, 0.0f, 0.5f);
  playUntil([&] { return second.Captured; }, 30);
  ASSERT_TRUE(second.Captured) << "ball at z " << other.position.z;
  EXPECT_FALSE(other.physicsOn);
  EXPECT_TRUE(overview()) << "a drain changes nothing at once";
  const int toSingle = playUntil([&] { return host.cameraMode == Table::cameraSingleBall; }, 150);
  ASSERT_EQ(host.cameraMode, Table::cameraSingleBall);
  EXPECT_GE(toSingle, 59);
  EXPECT_EQ(host.lowCamera[0], ViewNode(host, "camera_low"));
  EXPECT_EQ(g.Bm().BallsLeft, ballsLeft) << "the first ball plays on";
}

// The player's choice outlives the table: shut down, it is in the profile's
// record of the table, which the profile file keeps; the table opened again
// shows the chosen camera from its first view on.
TEST_F(TableCameraChoice, TheNextRunShowsThePlayersCamera) {
  {
    GameState g(GameFlowObject_Table::kSinglePlay);
    ASSERT_TRUE(g.Ok()) << g.error;
    ASSERT_TRUE(LaunchIntoPlay(g));
    ViewButton button;
    button.Press(g, 6);
    ASSERT_EQ(g.Host().lowCamera[0], ViewNode(g.Host(), "camera_close_low"));
  }
  // The profile as the next start reads it from its file.
  ProfileWriter file;
  userProfile.buildFileImage(file);
  userProfile.setDefaultValues();
  ASSERT_TRUE(userProfile.setValuesFrom(file.bytes.items, file.bytes.count));

  GameState g(GameFlowObject_Table::kSinglePlay);
  ASSERT_TRUE(g.Ok()) << g.error;
  EXPECT_EQ(StoredCamera(g, 0), 1);
  EXPECT_EQ(StoredCamera(g, 1), 2);
  ASSERT_TRUE(LaunchIntoPlay(g));
  EXPECT_EQ(g.Host().lowCamera[0], ViewNode(g.Host(), "camera_close_low"));
  EXPECT_EQ(g.Host().highCamera[0], ViewNode(g.Host(), "camera_close_high"));
}

namespace {

using DemoTable::demoLamps;
constexpr std::size_t kLamps = std::size(demoLamps);
static_assert(kLamps <= 32, "a lamp a bit of a mask");
constexpr std::size_t kRun = 0, kSlingLeft = 5, kSlingRight = 6, kBumper1 = 7, kBumper2 = 8;

// The demo game drawn by its game-flow object on a headless surface of its
// own, each frame seen from the table's overview camera, which shows every
// lamp.
class LampScreen {
 public:
  static constexpr int kWidth = 270;
  static constexpr int kHeight = 480;
  // Pixels a lamp at full brightness shows at least.
  static constexpr int kLitPixels = 12;

  LampScreen() {
    std::string error;
    surface_ = Host::HeadlessSurface::create({kWidth, kHeight, false}, error);
    EXPECT_TRUE(surface_) << error;
    if (!surface_ || !surface_->makeCurrent()) return;
    window_ = std::make_unique<HostTest::InstalledWindow>(surface_.get());
    displayManager.initialize(kWidth, kHeight);
  }
  ~LampScreen() {
    displayManager.removeFrom();
    displayManager.mGraphics.reset();
    displayManager.mGraphicsContext.reset();
  }
  LampScreen(const LampScreen&) = delete;
  LampScreen& operator=(const LampScreen&) = delete;

  bool Ok() const { return displayManager.mGraphicsContext != nullptr; }

  // The game drawn as it stands, without playing a frame: its RGBA pixels,
  // on the portrait screen (orientation code 1) the program reports.
  std::vector<std::uint8_t> Draw(GameState& g) {
    std::vector<std::uint8_t> rgba;
    DrawInto(g, rgba);
    return rgba;
  }
  // One frame played and drawn; which lamps show their full colour.
  std::array<bool, kLamps> Frame(GameState& g) {
    g.Frame();
    // One buffer for every frame, and per channel value the lamps within 3
    // of it: the scan of each frame's pixels was most of a run's time.
    DrawInto(g, frame_);
    static const std::array<std::array<std::uint32_t, 256>, 3> near = [] {
      std::array<std::array<std::uint32_t, 256>, 3> masks{};
      for (std::size_t channel = 0; channel < 3; ++channel) {
        for (int value = 0; value < 256; ++value) {
          for (std::size_t i = 0; i < kLamps; ++i) {
            if (std::abs(value - demoLamps[i].colour[channel]) <= 3)
              masks[channel][static_cast<std::size_t>(value)] |= std::uint32_t{1} << i;
          }
        }
      }
      return masks;
    }();
    std::array<int, kLamps> pixels{};
    const std::uint8_t* const end = frame_.data() + frame_.size();
    for (const std::uint8_t* px = frame_.data(); px != end; px += 4) {
      const std::uint32_t lamps = near[0][px[0]] & near[1][px[1]] & near[2][px[2]];
      if (lamps == 0) continue;
      for (std::size_t i = 0; i < kLamps; ++i) pixels[i] += (lamps >> i) & 1u;
    }
    std::array<bool, kLamps> lit{};
    for (std::size_t i = 0; i < kLamps; ++i) lit[i] = pixels[i] >= kLitPixels;
    return lit;
  }
  // The frames over which each lamp was lit.
  std::array<std::vector<int>, kLamps> Run(GameState& g, int frames) {
    std::array<std::vector<int>, kLamps> litFrames;
    for (int f = 0; f < frames; ++f) {
      const std::array<bool, kLamps> lit = Frame(g);
      for (std::size_t i = 0; i < kLamps; ++i) {
        if (lit[i]) litFrames[i].push_back(f);
      }
    }
    return litFrames;
  }

 private:
  void DrawInto(GameState& g, std::vector<std::uint8_t>& rgba) {
    controller.activeNode->orientation = 1;
    g.Host().setFixedCameraMode(Jy::PureString("camera_multi"), true);
    g.state->prerender();
    g.state->render();
    rgba.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  }

  std::vector<std::uint8_t> frame_;
  std::unique_ptr<Host::HeadlessSurface> surface_;
  std::unique_ptr<HostTest::InstalledWindow> window_;
};

// Runs of consecutive frames: (first, length).
std::vector<std::pair<int, int>> Runs(const std::vector<int>& frames) {
  std::vector<std::pair<int, int>> runs;
  for (const int f : frames) {
    if (!runs.empty() && runs.back().first + runs.back().second == f) {
      ++runs.back().second;
    } else {
      runs.emplace_back(f, 1);
    }
  }
  return runs;
}

// The ball thrown along the playfield from `at` at `velocity`.
void Throw(GameState& g, const Jy::Point3_float& at, const Jy::Vector3_float& velocity) {
  Physics::Ball& ball = *g.Table().GetBall(0)->GetPhysicsBall();
  ball.physicsOn = true;
  ball.captured = false;
  ball.position = at;
  ball.velocity = velocity;
  ball.angularVelocity = Jy::Vector3_float(0.0f, 0.0f, 0.0f);
}

// The demo game on a screen of its own, its kickers' points written as the
// program's host interface writes them.
class DemoGameOnScreen : public TableGameState {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.Ok());
    ASSERT_TRUE(g.Ok()) << g.error;
  }

  struct Interface {
    Interface() { VXInterface::CreateInterface<RVNInterface>(); }
    ~Interface() { VXInterface::DestroyInterface(); }
  } interface;
  LampScreen screen;
  GameState g{GameFlowObject_Table::kSinglePlay};
};

}  // namespace

// The demo game's lamps as the player sees them: as the game's first ball
// comes to the ball house a light runs up the table, one lamp after the
// other; the ball shot up the lane flashes the same lamps together three
// times; a slingshot's kick blinks the lamp above it three times; a
// bumper's hit lights the lamp below it for good.
TEST_F(DemoGameOnScreen, TheDemoTablesLampsRunBlinkAndLightOnScreen) {
  const auto nothingElse = [](const std::array<std::vector<int>, kLamps>& lit,
                              std::initializer_list<std::size_t> lamps) {
    for (const std::size_t i : lamps) EXPECT_TRUE(lit[i].empty()) << demoLamps[i].node;
  };

  // The running light: each of the five lamps lit once for its 0.2 s (12
  // frames, less the fade-in), in order up the table, never two at once.
  std::array<std::vector<int>, kLamps> lit = screen.Run(g, 90);
  for (std::size_t i = kRun; i < kRun + 5; ++i) {
    const std::vector<std::pair<int, int>> runs = Runs(lit[i]);
    ASSERT_EQ(runs.size(), 1u) << demoLamps[i].node;
    EXPECT_GE(runs[0].second, 8) << demoLamps[i].node;
    EXPECT_LE(runs[0].second, 12) << demoLamps[i].node;
    if (i == kRun) continue;
    const std::pair<int, int> before = Runs(lit[i - 1])[0];
    EXPECT_GE(runs[0].first, before.first + before.second) << demoLamps[i].node;
    EXPECT_LE(runs[0].first, before.first + 12 + 3) << demoLamps[i].node;
  }
  EXPECT_LT(lit[kRun + 4].back(), 89) << "the run ends dark";
  nothingElse(lit, {kSlingLeft, kSlingRight, kBumper1, kBumper2});

  // Shot up the lane as the plunger does: the lane sensor flashes the five
  // together, 0.15 s on and off.
  Throw(g, g.Table().GetBall(0)->GetPhysicsBall()->position, Jy::Vector3_float(0.0f, 0.0f, -2.5f));
  lit = screen.Run(g, 75);
  const std::vector<std::pair<int, int>> flashes = Runs(lit[kRun]);
  ASSERT_EQ(flashes.size(), 3u);
  for (const auto& [first, length] : flashes) {
    EXPECT_GE(length, 5);
    EXPECT_LE(length, 9);
  }
  EXPECT_LT(lit[kRun].back(), 74) << "dark at the end";
  for (std::size_t i = kRun + 1; i < kRun + 5; ++i) EXPECT_EQ(lit[i], lit[kRun]) << demoLamps[i].node;
  nothingElse(lit, {kSlingLeft, kSlingRight, kBumper1, kBumper2});

  // The left slingshot kicks the ball: its lamp blinks three times and
  // ends dark.
  Throw(g, Jy::Point3_float(0.2f, 0.0135f, 0.775f), Jy::Vector3_float(-1.0f, 0.0f, 0.0f));
  lit = screen.Run(g, 75);
  const std::vector<std::pair<int, int>> blinks = Runs(lit[kSlingLeft]);
  ASSERT_EQ(blinks.size(), 3u);
  for (const auto& [first, length] : blinks) {
    EXPECT_GE(length, 5);
    EXPECT_LE(length, 9);
  }
  EXPECT_LT(lit[kSlingLeft].back(), 74) << "dark at the end";
  // (The kicked ball plays on: it may strike a bumper, or drain and come
  // back to the ball house, which runs the run lamps again.)

  // The first bumper's hit lights its lamp, which stays lit; the second's
  // then lights the other.
  Throw(g, Jy::Point3_float(0.26f, 0.0135f, 0.4f), Jy::Vector3_float(0.0f, 0.0f, -1.0f));
  // The kicked ball rolling over a lit lamp may hide it for some frames.
  const auto staysLit = [](const std::vector<int>& frames, int from) {
    ASSERT_FALSE(frames.empty());
    EXPECT_LE(frames.front(), from);
    EXPECT_EQ(frames.back(), 39) << "still lit";
  };
  lit = screen.Run(g, 40);
  staysLit(lit[kBumper1], 15);
  Throw(g, Jy::Point3_float(0.34f, 0.0135f, 0.56f), Jy::Vector3_float(0.0f, 0.0f, -1.0f));
  lit = screen.Run(g, 40);
  staysLit(lit[kBumper1], 0);
  staysLit(lit[kBumper2], 15);
}

// A saved game comes back as the player left it, to the pixel: the demo
// game is saved with its ball rolling down the playfield and plays on until
// the ball has moved on screen; the record loaded draws the saved frame
// again, holds it through the resume countdown, and then plays on to what
// the first run drew.
TEST_F(DemoGameOnScreen, ALoadedStateDrawsTheSavedFrameAgain) {
  // Past the running light, the ball rolls down the open playfield between
  // the bumpers and the slingshots, clear of every kicker for the frames
  // below.
  screen.Run(g, 90);
  Throw(g, Jy::Point3_float(0.3f, 0.0135f, 0.3f), Jy::Vector3_float(0.0f, 0.0f, 0.6f));
  screen.Run(g, 5);
  const auto differing = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t p = 0; p < a.size(); p += 4) n += std::equal(&a[p], &a[p] + 4, &b[p]) ? 0 : 1;
    return n;
  };

  JyTest::RecordingOutputStream saved;
  g.Host().getState(saved);
  const std::vector<std::uint8_t> before = screen.Draw(g);
  constexpr int kOn = 20;
  screen.Run(g, kOn);
  const std::vector<std::uint8_t> moved = screen.Draw(g);
  ASSERT_GT(differing(before, moved), 0u) << "the rolling ball shows on screen";

  Jy::MemoryInputStream in(saved.bytes.data(), static_cast<std::int32_t>(saved.bytes.size()));
  ASSERT_TRUE(g.Host().loadState(in, Table::stateVersion));
  EXPECT_EQ(differing(screen.Draw(g), before), 0u) << "the loaded state draws the saved frame";
  // The resumed game holds the ball until its countdown has run out.
  int held = 0;
  for (; g.Host().resumeCountdown >= 0 && held <= PlayTable::kResumeCountdown; ++held) g.Frame();
  EXPECT_EQ(held, PlayTable::kResumeCountdown + 1);
  EXPECT_EQ(differing(screen.Draw(g), before), 0u) << "nothing moved through the countdown";
  screen.Run(g, kOn);
  EXPECT_EQ(differing(screen.Draw(g), moved), 0u) << "played on, it draws what the first run drew";
}
