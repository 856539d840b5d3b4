/*
 * Tests cGUISkinHandler. A skin is asked for with SetGuiSkin or RefreshGUISkin and taken up by
 * later Process steps. Loading calls every registered changer in phases: start, a load on the
 * FileIO worker, then finish and the skin-loaded event back on the main thread. The fixture makes
 * each step wait for the worker so the call order is the same on every run. RecordingChanger
 * writes every callback into one log under a shared mutex. Globals for the limited-device flag and
 * the state-switch flag are reset in SetUp, because some tests flip them.
 */
#include "menu/GUISkinHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/ClassRTI.h"
#include "jy/io/FileSystem_General.h"
#include "platformlib/process/JobManager.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/Applet.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

// One mutex for every changer's log, so the entries of two changers land in one order that the
// tests can compare exactly.
std::mutex gLogMutex;

// Writes every call it gets into a shared log.
class RecordingChanger : public cGUISkinChangerInterface {
 public:
  RecordingChanger(std::vector<std::string>& log, const char* name) : log_(log), name_(name) {}
  void Initialize() override { add("init"); }
  // Folds the arguments into the entry: UpdateMaterials(nullptr, true) logs "materials all reset",
  // which is what the material test expects from each changer.
  void UpdateMaterials(Jy::Fp::Model* model, bool resetAll) override {
    add(std::string("materials ") + (model == nullptr ? "all" : "model") + (resetAll ? " reset" : ""));
  }
  // Counted rather than logged, so the step calls do not enter the exact log comparisons.
  void Process(float) override { ++processed; }
  void OnStartLoad(std::int32_t skin, Jy::LoadRepository&, Jy::FileSystem*) override {
    add("start " + std::to_string(skin));
  }
  void OnLoad(Jy::LoadRepository&, Jy::FileSystem*) override {
    // Kept so a test can check that the load ran off the main thread.
    loadThread = std::this_thread::get_id();
    add("load");
  }
  void OnLoadFinished(std::int32_t skin) override {
    // Kept so a test can check that the finish came back on the main thread.
    finishThread = std::this_thread::get_id();
    add("finished " + std::to_string(skin));
  }
  void OnRefreshSkin(std::int32_t skin) override { add("refresh " + std::to_string(skin)); }

  int processed = 0;
  std::thread::id loadThread;
  std::thread::id finishThread;

 private:
  // The worker logs too, while the main thread waits for it.
  void add(const std::string& what) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    log_.push_back(name_ + ": " + what);
  }
  std::vector<std::string>& log_;
  std::string name_;
};

// Notes the skin-loaded notices.
struct LoadedListener {
  // The delegate is bound to *this, so the listener has to stay at one address for as long as
  // handler_ keeps it registered; the tests never copy or move it.
  explicit LoadedListener(cGUISkinHandler& handler) {
    handler_.Register(
        handler.GetSkinLoadedEvent(),
        PlatformLib::Event<void(std::int32_t)>::DelegateType::create<LoadedListener, &LoadedListener::On>(
            *this));
  }
  void On(std::int32_t skin) { skins.push_back(skin); }
  std::vector<std::int32_t> skins;
  PlatformLib::Event<void(std::int32_t)>::Handler handler_;
};

// The handler takes a plain function pointer, so the answer it reads has to live in a global that
// the tests set.
bool gSwitchChanging = false;
bool switchChanging() { return gSwitchChanging; }

// Table 5 exists and is startable, table 6 exists and is not; no others.
bool tableQuery(std::int32_t contextId, bool& startable) {
  // Worked values: 5 gives startable true and returns true, 6 gives startable false and returns
  // true, and 3 returns false. The refresh test expects keys of contextId << 16 | startable, such
  // as (5 << 16) | 1.
  startable = contextId == 5;
  return contextId == 5 || contextId == 6;
}

class GUISkinHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Initialize builds changers from class names in its config, so the class registry has to be
    // ready first.
    cClassRTIRegistry::GetInstance()->Initialize();
    // Earlier tests can leave these globals set, so each test starts them cleared.
    gApplet.mLimitedDevice = false;
    gSwitchChanging = false;
    handler.Initialize("skin_handlers.cfg");
    // Each step waits for the worker: the same steps on every machine.
    handler.SetCompleteLoadsAtOnce(true);
  }
  void TearDown() override { gApplet.mLimitedDevice = false; }

  RecordingChanger& addChanger(const char* name) {
    // The returned reference is only valid while the shared pointer is kept alive, and only the
    // handler is given that pointer.
    auto changer = std::make_shared<RecordingChanger>(log, name);
    handler.AddChanger(changer);
    return *changer;
  }

  // Declared before handler, so the handler and the changers that write into log are destroyed
  // while log still exists.
  std::vector<std::string> log;
  cGUISkinHandler handler;
};

TEST_F(GUISkinHandlerTest, WithoutChangersARequestLoadsOnTheNextStep) {
  LoadedListener listener(handler);
  EXPECT_TRUE(handler.IsGuiSkinChangePrepared());
  EXPECT_EQ(handler.GetLoadedSkin(), 0);
  // A request is not prepared until a step takes it up; with no changers, one step is enough.
  handler.SetGuiSkin(5);
  EXPECT_FALSE(handler.IsGuiSkinChangePrepared());
  EXPECT_EQ(handler.GetRequestedSkin(), 5);
  handler.Process(0.01f);
  EXPECT_TRUE(handler.IsGuiSkinChangePrepared());
  EXPECT_EQ(handler.GetLoadedSkin(), 5);
  // -1 is accepted like any other skin and is also passed to the listener.
  handler.SetGuiSkin(-1);
  handler.Process(0.01f);
  EXPECT_EQ(handler.GetLoadedSkin(), -1);
  EXPECT_EQ(listener.skins, (std::vector<std::int32_t>{5, -1}));
}

TEST_F(GUISkinHandlerTest, ALoadRunsOnTheFileIOWorkerAndCompletesInItsStepWhenAskedTo) {
  RecordingChanger& first = addChanger("A");
  addChanger("B");
  EXPECT_EQ(handler.GetChangerCount(), 2);
  LoadedListener listener(handler);
  handler.SetGuiSkin(7);
  EXPECT_FALSE(handler.IsGuiSkinChangePrepared());
  // With loads completed at once, this single step runs start, the worker load and the finish, so
  // no job is left afterwards.
  handler.Process(0.01f);
  EXPECT_TRUE(handler.IsGuiSkinChangePrepared());
  EXPECT_EQ(handler.GetLoadedSkin(), 7);
  EXPECT_EQ(handler.GetJob(), nullptr);
  EXPECT_EQ(first.processed, 1);
  EXPECT_EQ(listener.skins, (std::vector<std::int32_t>{7}));
  EXPECT_NE(first.loadThread, std::this_thread::get_id());
  EXPECT_EQ(first.finishThread, std::this_thread::get_id());
  EXPECT_NE(PlatformLib::JobManager::Get()->FindQueue("FileIO"), nullptr);

  // Each phase goes through every changer in the order they were added before the next phase
  // starts.
  const std::vector<std::string> expected = {"A: init", "B: init", "A: start 7",    "B: start 7",
                                             "A: load", "B: load", "A: finished 7", "B: finished 7"};
  EXPECT_EQ(log, expected);

  // Asking for the loaded skin again starts nothing.
  log.clear();
  handler.SetGuiSkin(7);
  handler.Process(0.01f);
  EXPECT_TRUE(log.empty());
  handler.UpdateMaterials(nullptr, true);
  EXPECT_EQ(log, (std::vector<std::string>{"A: materials all reset", "B: materials all reset"}));
}

// Steps the handler (the process manager hands finished jobs back) until the
// condition holds; a real-clock deadline only ends a test that would hang.
template <class Condition>
bool pumpUntil(cGUISkinHandler& handler, Condition condition) {
  // A real-clock bound that only matters when a condition never comes true.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Run first, so a job that has finished is handed back before the handler polls it.
    PlatformLib::gProcessManager.Update();
    handler.Process(0.01f);
    std::this_thread::yield();
  }
  return true;
}

TEST_F(GUISkinHandlerTest, OtherwiseTheStepsPollTheJobAndTakeARequestUpAfterTheRunningLoad) {
  // Loads are now left running across steps, so the job and the loading state can be seen.
  handler.SetCompleteLoadsAtOnce(false);
  addChanger("A");
  LoadedListener listener(handler);
  handler.SetGuiSkin(7);
  handler.Process(0.01f);
  ASSERT_EQ(handler.GetState(), cGUISkinHandler::StateLoading);
  EXPECT_EQ(handler.GetLoadingSkin(), 7);
  ASSERT_NE(handler.GetJob(), nullptr);
  EXPECT_EQ(handler.GetJob()->GetName(), Jy::PureString("cLoadSkinJob"));
  EXPECT_FALSE(handler.IsGuiSkinChangePrepared());
  // Asked for during the load of 7, so it waits until that load has ended.
  handler.SetGuiSkin(9);
  // A false result means the 30-second deadline passed; the assertion then fails instead of the
  // test hanging.
  ASSERT_TRUE(pumpUntil(handler, [&] { return handler.GetLoadedSkin() == 7; }));
  // The finished load is seen for one step; the next request starts after.
  EXPECT_EQ(handler.GetState(), cGUISkinHandler::StateIdle);
  // Still not prepared, because 9 is pending even though the state is idle.
  EXPECT_FALSE(handler.IsGuiSkinChangePrepared());
  ASSERT_TRUE(pumpUntil(handler, [&] { return handler.IsGuiSkinChangePrepared(); }));
  EXPECT_EQ(handler.GetLoadedSkin(), 9);
  EXPECT_EQ(listener.skins, (std::vector<std::int32_t>{7, 9}));
}

TEST_F(GUISkinHandlerTest, NoLoadStartsWhileTheGameStateChanges) {
  handler.SetStateSwitchQuery(&switchChanging);
  // While the query returns true, the steps keep the request but start nothing.
  gSwitchChanging = true;
  handler.SetGuiSkin(3);
  handler.Process(0.01f);
  handler.Process(0.01f);
  EXPECT_EQ(handler.GetLoadedSkin(), 0);
  gSwitchChanging = false;
  handler.Process(0.01f);
  EXPECT_EQ(handler.GetLoadedSkin(), 3);
}

TEST_F(GUISkinHandlerTest, LimitedDevicesIgnoreRequests) {
  // On a limited device both kinds of request are dropped, so even the requested skin stays 0.
  gApplet.mLimitedDevice = true;
  handler.SetGuiSkin(4);
  handler.RefreshGUISkin(4, true);
  handler.Process(0.01f);
  EXPECT_EQ(handler.GetRequestedSkin(), 0);
  EXPECT_EQ(handler.GetLoadedSkin(), 0);
}

TEST_F(GUISkinHandlerTest, RefreshAppliesOnlyWhenSomethingChanged) {
  handler.SetTableQuery(&tableQuery);
  addChanger("A");
  struct Case {
    std::int32_t skin;
    bool force;
    bool refreshed;
    std::int32_t keyAfter;
  };
  // The loaded skin is 0 and the key 0 before the first step.
  const Case steps[] = {
      {0, false, false, 0},              // no record, the loaded skin: nothing
      {0, true, true, 0},                // forced
      {5, false, true, (5 << 16) | 1},   // a table record not seen before
      {5, false, false, (5 << 16) | 1},  // same record, loaded: nothing
      {6, false, true, (6 << 16) | 0},   // another record
      {3, false, true, (6 << 16) | 0},   // no record, not the loaded skin; key kept
  };
  // Each step carries on from the last, because the previous step's Process loaded its skin. For
  // example, the second 5 does nothing because 5 is already loaded and the key is already (5 <<
  // 16) | 1.
  for (const Case& step : steps) {
    log.clear();
    handler.RefreshGUISkin(step.skin, step.force);
    // A refresh counts only if the first entry after the call is the refresh callback for this
    // skin.
    const bool refreshed = !log.empty() && log.front() == "A: refresh " + std::to_string(step.skin);
    EXPECT_EQ(refreshed, step.refreshed) << step.skin;
    EXPECT_EQ(handler.GetTableStateKey(), step.keyAfter) << step.skin;
    if (step.refreshed) {
      EXPECT_EQ(handler.GetRequestedSkin(), step.skin);
      // The reload ran at once.
      EXPECT_EQ(log.back(), "A: finished " + std::to_string(step.skin));
    }
    handler.Process(0.01f);
    EXPECT_TRUE(handler.IsGuiSkinChangePrepared());
    EXPECT_EQ(handler.GetLoadedSkin(), step.skin);
  }
}

TEST_F(GUISkinHandlerTest, InitializeResetsAndNotesTheConfiguration) {
  addChanger("A");
  handler.SetGuiSkin(2);
  handler.Process(0.01f);
  AppTest::MemoryFileSystem files;
  // The path string, including its "|" part, is the key the memory file system looks up.
  files.files["gui_cfg.jyp|skin_handlers.cfg"] = "Colors = { Class = cGUISkinColorChanger }\n";
  Jy::FileSystem* saved = Jy::fileSystem;
  // The global file system is swapped so that Initialize reads the memory file.
  Jy::fileSystem = &files;
  // Initializing again after a load resets the state and the requested skin, and rebuilds the
  // changers from this config: one changer, replacing "A".
  handler.Initialize("gui_cfg.jyp|skin_handlers.cfg");
  EXPECT_TRUE(handler.HasConfig());
  EXPECT_EQ(handler.GetConfigPath(), Jy::PureString("gui_cfg.jyp|skin_handlers.cfg"));
  EXPECT_EQ(handler.GetChangerCount(), 1);
  EXPECT_EQ(handler.GetState(), cGUISkinHandler::StateIdle);
  EXPECT_EQ(handler.GetRequestedSkin(), 0);
  // A config that cannot be found leaves HasConfig false and, as the count after this shows, no
  // changers.
  handler.Initialize("gui_cfg.jyp|missing.cfg");
  EXPECT_FALSE(handler.HasConfig());
  Jy::fileSystem = saved;
  // A null changer is not added.
  handler.AddChanger(nullptr);
  EXPECT_EQ(handler.GetChangerCount(), 0);
}

}  // namespace
