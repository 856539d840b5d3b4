// The loading screen on a screen layer without graphics: the tips' shuffled
// turns, the change it starts once the menus are ready, the load-time event
// of a table's load, the picture of a table or its skin, and the look of a
// limited device.
#include "menu/screens/LoadingScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/TableInfoHolder.h"
#include "jy/core/Random.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/MenuTableGame.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/GameFlow.h"
#include "telemetry/MetricStat.h"
#include "tests/menu/screens/FrameRateFlushProbe.h"

namespace {

// A game state that loads nothing; `table` makes it a table game too.
class PlainState : public GameFlowObject {
 public:
  std::int32_t addTo(Jy::LoadRepository&) override { return 0; }
  void initialize(Jy::UploadRepository&) override {}
  void postInitialize() override {}
  void destroy() override {}
  void process(float) override {}
  void render() override {}
};

class TableState : public PlainState, public cMenuTableGame {
 public:
  std::int32_t GetPlayTableID() const override { return 7; }
  std::int32_t GetGameType() const override { return 0; }
  bool HasActiveBooster() const override { return false; }
  bool HasTable() const override { return true; }
  bool IsGameRunning() const override { return true; }
  bool IsGameOver() const override { return false; }
  bool HasTableGuideSaveData() const override { return false; }
  void ResetBoosters() override {}
  void Restart() override {}
  cGUIPauseMenuObject& GetPauseMenu() override { return pause; }
  void OpenOperatorMenu() override {}
  void HowToPlayStart() override {}
  void HowToPlayPage(std::int32_t) override {}
  void HowToPlayFinish() override {}
  sViewportDefinition* GetViewport() override { return nullptr; }
  std::int32_t GetInputOrientation() const override { return 1; }
  bool GetStoredState(DataBufferIOHandler&) override { return false; }
  bool SetStoredState(DataBufferIOHandler&) override { return false; }
  cGUIPauseMenuObject pause;
};

class MenuScreen : public cDelayedActivationScreen {};

class LoadingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gameFlow.setCompleteChangesAtOnce(true);
    layer = std::make_unique<cLOMScreenLayer>();
    layer->SetHandler(new cTabletScreenLayerHandler);
    layer->AddScreen(new GUI::cGUIScreen(new MenuScreen, "Menu", "", layer.get()));
    loading = new cLoadingScreen;
    layer->AddScreen(new GUI::cGUIScreen(loading, cLoadingScreen::kScreenName, "", layer.get()));
    for (GUI::cGUIScreen* screen : layer->mScreens) screen->PostInitialize();
    gActiveTableID = -1;
  }
  void TearDown() override {
    layer.reset();
    gameFlow.release();
    gameFlow.setCompleteChangesAtOnce(false);
    cLoadingScreen::SetSkinActivator(nullptr);
    gTableInfoHolder.Destroy();
    cMetricStat::Destroy();
    gActiveTableID = -1;
    for (int i = 0; i < 10; ++i) PlatformLib::gProcessManager.Update();
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      layer->Process(1.0f / 60.0f);
      gameFlow.process(1.0f / 60.0f);
    }
  }
  void setTips(std::int32_t count) {
    loading->mTips.removeAll();
    for (std::int32_t i = 0; i < count; ++i)
      loading->mTips.add(Jy::String(("TIP_" + std::to_string(i)).c_str()));
  }
  // The tips shown over the frames, one key a frame.
  std::vector<std::string> shownTips(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      frames(1);
      const Jy::PureString tip = loading->GetShownTip();
      out.emplace_back(tip.data, static_cast<std::size_t>(tip.length));
    }
    return out;
  }

  std::unique_ptr<cLOMScreenLayer> layer;
  cLoadingScreen* loading = nullptr;
};

TEST_F(LoadingScreenTest, ThreeTipsTakeShuffledTurnsOf480FramesAndRepeatInTheSameOrder) {
  setTips(3);
  Jy::fastRandom.state = 12345;
  layer->Activate(cLoadingScreen::kScreenName, 0);
  const std::vector<std::string> shown = shownTips(480 * 7);
  // The runs of one tip after the first (which began before the first
  // frame counted) last 480 frames each.
  std::vector<std::string> turns;
  std::vector<int> lengths;
  for (const std::string& tip : shown) {
    if (turns.empty() || turns.back() != tip) {
      turns.push_back(tip);
      lengths.push_back(0);
    }
    ++lengths.back();
  }
  ASSERT_GE(turns.size(), 7u);
  for (std::size_t i = 1; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], cLoadingScreen::kTipFrames) << i;
  // Every tip once in each round of three, the same round again and again.
  EXPECT_EQ(std::set<std::string>(turns.begin(), turns.begin() + 3),
            (std::set<std::string>{"TIP_0", "TIP_1", "TIP_2"}));
  for (std::size_t i = 3; i < turns.size(); ++i) EXPECT_EQ(turns[i], turns[i - 3]) << i;
  ASSERT_EQ(loading->GetTipOrder().count, 3);

  // The order is drawn: some seeds give other orders than others.
  std::set<std::vector<int>> orders;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    layer->Activate("Menu", 0);
    frames(2);
    Jy::fastRandom.state = seed;
    layer->Activate(cLoadingScreen::kScreenName, 0);
    frames(2);
    std::vector<int> order;
    for (std::int32_t i = 0; i < loading->GetTipOrder().count; ++i)
      order.push_back(loading->GetTipOrder()[i]);
    orders.insert(order);
  }
  EXPECT_GT(orders.size(), 1u);
}

TEST_F(LoadingScreenTest, OnlyTheFirst64TipsTakePartAndNoTipsShowNothing) {
  setTips(70);
  layer->Activate(cLoadingScreen::kScreenName, 0);
  frames(1);
  ASSERT_EQ(loading->GetTipOrder().count, cLoadingScreen::kMaxTips);
  std::set<int> seen;
  for (std::int32_t i = 0; i < loading->GetTipOrder().count; ++i) seen.insert(loading->GetTipOrder()[i]);
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_EQ(*seen.rbegin(), 63);

  setTips(0);
  layer->Activate("Menu", 0);
  frames(2);
  layer->Activate(cLoadingScreen::kScreenName, 0);
  frames(500);
  EXPECT_EQ(loading->GetTipOrder().count, 0);
}

// The change starts once the screen is shown; the load is timed only when
// it leads to a table, and the way back to the menus finishes nothing.
TEST_F(LoadingScreenTest, OnlyATablesLoadFinishesTheLoadTimeEvent) {
  struct Case {
    bool table;
    bool finished;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    GameFlowObject* next = c.table ? static_cast<GameFlowObject*>(new TableState) : new PlainState;
    ASSERT_TRUE(cLoadingScreen::StartOn(*layer, next));
    for (int i = 0; i < 10 && !loading->HasStartedChange(); ++i) frames(1);
    ASSERT_TRUE(loading->HasStartedChange()) << c.table;
    EXPECT_EQ(loading->GetGFObject(), nullptr);
    for (int i = 0; i < 10 && gameFlow.current() != next; ++i) frames(1);
    EXPECT_EQ(gameFlow.current(), next);
    EXPECT_EQ(loading->HasStartedTable(), c.table);
    EXPECT_FALSE(loading->GetLoadEvent().IsFinished()) << "still up";
    FrameRateFlushProbe flush;
    EXPECT_FALSE(flush.Flushed());
    layer->NavForward("Menu", 0, 0);
    frames(5);
    EXPECT_EQ(loading->GetLoadEvent().IsFinished(), c.finished) << c.table;
    // The frame-rate window closes with the loading screen either way.
    EXPECT_TRUE(flush.Flushed()) << c.table;
  }
}

// The bar is empty while the screen waits, shows the change's progress
// from the frame it hands the object over (a change completed at once has
// loaded its files then, and has yet to build and upload), and is full once
// the new state is current.
TEST_F(LoadingScreenTest, TheProgressFollowsTheChangeFromTheFrameItStarts) {
  auto* next = new PlainState;
  ASSERT_TRUE(cLoadingScreen::StartOn(*layer, next));
  EXPECT_EQ(loading->GetProgress(), 0.0f);
  for (int i = 0; i < 10 && !loading->HasStartedChange(); ++i) {
    EXPECT_EQ(loading->GetProgress(), 0.0f);
    layer->Process(1.0f / 60.0f);
    if (!loading->HasStartedChange()) gameFlow.process(1.0f / 60.0f);
  }
  ASSERT_TRUE(loading->HasStartedChange());
  EXPECT_FLOAT_EQ(loading->GetProgress(), Jy::FlowManager::kLoadedShare);
  gameFlow.process(1.0f / 60.0f);
  ASSERT_EQ(gameFlow.current(), next);
  frames(1);
  EXPECT_EQ(loading->GetProgress(), 1.0f);

  // Shown again, it starts empty.
  layer->NavForward("Menu", 0, 0);
  frames(5);
  layer->Activate(cLoadingScreen::kScreenName, 0);
  frames(1);
  EXPECT_EQ(loading->GetProgress(), 0.0f);
}

TEST_F(LoadingScreenTest, TheMenusTakeTheSkinOfTheActiveTable) {
  static std::vector<std::int32_t> asked;
  asked.clear();
  cLoadingScreen::SetSkinActivator([](std::int32_t contextId) { asked.push_back(contextId); });
  gActiveTableID = 42;
  layer->Activate(cLoadingScreen::kScreenName, 0);
  frames(1);
  EXPECT_EQ(asked, std::vector<std::int32_t>{42});
}

cTableInfoBase& addRecord(std::int32_t contextId, const char* dataPath, bool base) {
  cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(contextId);
  record.hasTableInfo = true;
  record.state = 6;
  record.tableInfo.contextId = contextId;
  record.tableInfo.dataPath = Jy::String(dataPath);
  record.tableInfo.baseTable = base;
  return record;
}

TEST_F(LoadingScreenTest, ThePictureIsTheTablesOrItsActiveSkins) {
  cTableInfoBase& base = addRecord(80, "tables/base/", true);
  cTableInfoBase& skin = addRecord(81, "tables/skin/", false);
  base.skins.add(&skin);
  skin.parent = &base;
  addRecord(82, "tables/plain/", false);
  struct Case {
    std::int32_t contextId;
    bool activeSkin;
    const char* picture;
    const char* path;
  };
  const Case cases[] = {
      {82, false, "", "tables/plain/meta/loading.jyt"},
      {82, false, "night.jyt", "tables/plain/meta/night.jyt"},
      {80, true, "", "tables/skin/meta/loading.jyt"},
      // A base table without a chosen skin shows its own.
      {80, false, "", "tables/base/meta/loading.jyt"},
      {99, false, "", nullptr},
  };
  for (const Case& c : cases) {
    base.activeSkin = static_cast<std::int8_t>(c.activeSkin ? 81 : -1);
    Jy::String path;
    const bool found = cLoadingScreen::PicturePath(c.contextId, c.picture, path);
    EXPECT_EQ(found, c.path != nullptr) << c.contextId;
    if (c.path != nullptr) {
      EXPECT_EQ(std::string(path.data, static_cast<std::size_t>(path.length)), c.path);
    }
  }
}

TEST(LoadingScreenLook, ALimitedDeviceShowsOnlyTheInfoBar) {
  using Look = cLoadingScreen::sLook;
  EXPECT_EQ(cLoadingScreen::LookFor(false, true), (Look{true, true, true, true, true}));
  EXPECT_EQ(cLoadingScreen::LookFor(false, false), (Look{true, true, true, true, true}));
  EXPECT_EQ(cLoadingScreen::LookFor(true, true), (Look{true, false, false, true, false}));
  // Without a background the whole panel goes.
  EXPECT_EQ(cLoadingScreen::LookFor(true, false).panel, false);
  EXPECT_EQ(cLoadingScreen::LookFor(true, false).logo, false);
}

}  // namespace
