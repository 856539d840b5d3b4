#include "menu/GUISkinHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jy/io/FileSystem_General.h"
#include "shell/Applet.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

// Writes every call it gets into a shared log.
class RecordingChanger : public cGUISkinChangerInterface {
 public:
  RecordingChanger(std::vector<std::string>& log, const char* name) : log_(log), name_(name) {}
  void Initialize() override { add("init"); }
  void UpdateMaterials(Jy::Fp::Model* model, bool resetAll) override {
    add(std::string("materials ") + (model == nullptr ? "all" : "model") + (resetAll ? " reset" : ""));
  }
  void Process(float) override { ++processed; }
  void OnStartLoad(std::int32_t skin) override { add("start " + std::to_string(skin)); }
  void OnLoad() override { add("load"); }
  void OnLoadFinished(std::int32_t skin) override { add("finished " + std::to_string(skin)); }
  void OnRefreshSkin(std::int32_t skin) override { add("refresh " + std::to_string(skin)); }

  int processed = 0;

 private:
  void add(const std::string& what) { log_.push_back(name_ + ": " + what); }
  std::vector<std::string>& log_;
  std::string name_;
};

bool gSwitchChanging = false;
bool switchChanging() { return gSwitchChanging; }

// Table 5 exists and is startable, table 6 exists and is not; no others.
bool tableQuery(std::int32_t contextId, bool& startable) {
  startable = contextId == 5;
  return contextId == 5 || contextId == 6;
}

class GUISkinHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gApplet.mLimitedDevice = false;
    gSwitchChanging = false;
    handler.Initialize("skin_handlers.cfg");
  }
  void TearDown() override { gApplet.mLimitedDevice = false; }

  RecordingChanger& addChanger(const char* name) {
    auto changer = std::make_shared<RecordingChanger>(log, name);
    handler.AddChanger(changer);
    return *changer;
  }

  std::vector<std::string> log;
  cGUISkinHandler handler;
};

TEST_F(GUISkinHandlerTest, WithoutChangersARequestLoadsOnTheNextStep) {
  EXPECT_TRUE(handler.IsGuiSkinChangePrepared());
  EXPECT_EQ(handler.GetLoadedSkin(), 0);
  handler.SetGuiSkin(5);
  EXPECT_FALSE(handler.IsGuiSkinChangePrepared());
  EXPECT_EQ(handler.GetRequestedSkin(), 5);
  handler.Process(0.01f);
  EXPECT_TRUE(handler.IsGuiSkinChangePrepared());
  EXPECT_EQ(handler.GetLoadedSkin(), 5);
  handler.SetGuiSkin(-1);
  handler.Process(0.01f);
  EXPECT_EQ(handler.GetLoadedSkin(), -1);
  EXPECT_EQ(handler.GetLoadedHistory(), (std::vector<std::int32_t>{5, -1}));
}

TEST_F(GUISkinHandlerTest, ALoadStartsRunsAndFinishesOverThreeSteps) {
  RecordingChanger& first = addChanger("A");
  addChanger("B");
  EXPECT_EQ(handler.GetChangerCount(), 2);
  handler.SetGuiSkin(7);

  handler.Process(0.01f);
  EXPECT_EQ(handler.GetState(), cGUISkinHandler::StateLoading);
  EXPECT_EQ(handler.GetLoadingSkin(), 7);
  EXPECT_FALSE(handler.IsGuiSkinChangePrepared());
  handler.Process(0.01f);
  EXPECT_FALSE(handler.IsGuiSkinChangePrepared());
  handler.Process(0.01f);
  EXPECT_TRUE(handler.IsGuiSkinChangePrepared());
  EXPECT_EQ(handler.GetLoadedSkin(), 7);
  EXPECT_EQ(first.processed, 3);

  const std::vector<std::string> expected = {"A: init", "B: init", "A: start 7",    "B: start 7",
                                             "A: load", "B: load", "A: finished 7", "B: finished 7"};
  EXPECT_EQ(log, expected);

  log.clear();
  handler.UpdateMaterials(nullptr, true);
  EXPECT_EQ(log, (std::vector<std::string>{"A: materials all reset", "B: materials all reset"}));
}

TEST_F(GUISkinHandlerTest, ARequestDuringALoadIsTakenUpAfterIt) {
  addChanger("A");
  handler.SetGuiSkin(7);
  handler.Process(0.01f);
  handler.SetGuiSkin(9);
  handler.Process(0.01f);
  EXPECT_EQ(handler.GetLoadingSkin(), 7);
  handler.Process(0.01f);  // 7 finishes, 9 starts
  EXPECT_EQ(handler.GetLoadedSkin(), 7);
  EXPECT_EQ(handler.GetLoadingSkin(), 9);
  EXPECT_FALSE(handler.IsGuiSkinChangePrepared());
  handler.Process(0.01f);
  handler.Process(0.01f);
  EXPECT_TRUE(handler.IsGuiSkinChangePrepared());
  EXPECT_EQ(handler.GetLoadedHistory(), (std::vector<std::int32_t>{7, 9}));
}

TEST_F(GUISkinHandlerTest, NoLoadStartsWhileTheGameStateChanges) {
  handler.SetStateSwitchQuery(&switchChanging);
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
  for (const Case& step : steps) {
    log.clear();
    handler.RefreshGUISkin(step.skin, step.force);
    const bool refreshed = !log.empty() && log.front() == "A: refresh " + std::to_string(step.skin);
    EXPECT_EQ(refreshed, step.refreshed) << step.skin;
    EXPECT_EQ(handler.GetTableStateKey(), step.keyAfter) << step.skin;
    if (step.refreshed) {
      EXPECT_EQ(handler.GetRequestedSkin(), step.skin);
      // The reload started at once.
      EXPECT_EQ(handler.GetState(), cGUISkinHandler::StateLoading);
    }
    for (int i = 0; i < 3; ++i) handler.Process(0.01f);
    EXPECT_TRUE(handler.IsGuiSkinChangePrepared());
    EXPECT_EQ(handler.GetLoadedSkin(), step.skin);
  }
}

TEST_F(GUISkinHandlerTest, InitializeResetsAndNotesTheConfiguration) {
  addChanger("A");
  handler.SetGuiSkin(2);
  handler.Process(0.01f);
  AppTest::MemoryFileSystem files;
  files.files["gui_cfg.jyp|skin_handlers.cfg"].assign(1, 'x');
  Jy::FileSystem* saved = Jy::fileSystem;
  Jy::fileSystem = &files;
  handler.Initialize("gui_cfg.jyp|skin_handlers.cfg");
  EXPECT_TRUE(handler.HasConfig());
  EXPECT_EQ(handler.GetConfigPath(), Jy::PureString("gui_cfg.jyp|skin_handlers.cfg"));
  EXPECT_EQ(handler.GetChangerCount(), 0);
  EXPECT_EQ(handler.GetState(), cGUISkinHandler::StateIdle);
  EXPECT_EQ(handler.GetRequestedSkin(), 0);
  handler.Initialize("gui_cfg.jyp|missing.cfg");
  EXPECT_FALSE(handler.HasConfig());
  Jy::fileSystem = saved;
  handler.AddChanger(nullptr);
  EXPECT_EQ(handler.GetChangerCount(), 0);
}

}  // namespace
