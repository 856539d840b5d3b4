// The leaderboard screen on the generated GUI package over a table list
// made here: what an activation shows and reports, one category alone,
// the dial turning by itself, the carousel's settling delay, the football
// category that comes and goes with its table, returning to the screen,
// the filter button, the list codes while the dial turns, the connect
// buttons.
#include "menu/lb/LBScreen.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "menu/GUISFX.h"
#include "menu/LOMMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/PauseScreen.h"
#include "menu/widgets/Chooser.h"
#include "online/PlatformLeaderboards.h"
#include "shell/StringTable.h"
#include "telemetry/DownloadEvents.h"
#include "tests/menu/MenuSounds.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/menu/result/ResultTestSupport.h"

namespace {

// One frame at 30 a second. Until's default of 900 frames therefore allows 30 s of program time.
constexpr float kStep = 1.0f / 30.0f;

Jy::Ucs2 Wide(const std::string& text) {
  Jy::Ucs2 wide;
  // The bytes of `text` are passed with their count narrowed to int32.
  wide.set(text.data(), static_cast<std::int32_t>(text.size()));
  return wide;
}

// Records one Report (context id, filter, pane) per leaderboard-filter event from construction to
// destruction. As a fixture member it listens for exactly one test.
struct FilterReports {
  struct Report {
    std::int32_t table;
    std::int32_t filter;
    std::int32_t category;
    // The defaulted comparison lets EXPECT_EQ compare whole reports field by field.
    bool operator==(const Report&) const = default;
  };
  FilterReports() {
    cLeaderboardFilterChangedEvent::s_ClassRTI.mEvent.RegisterEventHandler(
        Jy::Delegate<void(cObjectPtr)>::create<FilterReports, &FilterReports::OnEvent>(*this));
  }
  ~FilterReports() {
    // Unregistering by this object keeps a destroyed fixture from receiving later events.
    cLeaderboardFilterChangedEvent::s_ClassRTI.mEvent.UnregisterAndDeleteEventHandlerByObject(this);
  }
  void OnEvent(cObjectPtr event) {
    // The cast relies on the handler being registered only on cLeaderboardFilterChangedEvent's own
    // event.
    const auto* e = static_cast<cLeaderboardFilterChangedEvent*>(event.mObject);
    reports.push_back({e->GetContextID(), e->GetFilter(), e->GetPane()});
  }
  std::vector<Report> reports;
};

// Builds "board" followed by the board id; it is installed as the first leaderboard hook.
Jy::String BoardName(std::int64_t board) {
  Jy::String name;
  name.format("board%n", board);
  return name;
}

// These are globals because the skin and sync hooks are captureless lambdas. SetUp clears them for
// each test.
std::vector<std::int32_t> gSkins;
int gSyncStarts = 0;

class LBScreenTest : public MenuTest::PackageGlFixture {
 protected:
  LBScreenTest() : MenuTest::PackageGlFixture(64) {}
  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    // Each key maps to its own name in angle brackets, so shown text can be traced back to its
    // key. The table is sorted once, after every key is added.
    for (const char* key : {"LB_ALLTIME", "LB_SUPERSCORE", "LB_WIZARDSCORE", "SCOREBOARD_OVERALL",
                            "LBFRIENDS", "LOADING", "LBNOTRANKEDYET", "SBNOFRIENDS", "LBEMPTY",
                            "LEADERBOARDS_FILTER_SUPER_LEAGUE", "LEADERBOARDS_FILTER_CURRENT_SEASON"})
      table.addData(Jy::PureString(key), Wide(std::string("<") + key + ">"));
    table.sort();
    // Every global replaced here is saved first and put back in TearDown.
    previousTable = StringTable::sInstance;
    StringTable::sInstance = &table;
    previousPlayer = cOnlinePlayer::Install(&player);
    savedActive = gActiveTableID;
    gSkins.clear();
    gSyncStarts = 0;
    previousSkins = cLoadingScreen::GetSkinActivator();
    cLoadingScreen::SetSkinActivator([](std::int32_t id) { gSkins.push_back(id); });
    previousSync = cLBScreen::SetScoreSyncStarter([] { ++gSyncStarts; });
    // Only the board-name hook is given; the other three hook slots are null.
    previousHooks = SetPlatformLeaderboardHooks({&BoardName, nullptr, nullptr, nullptr});
  }
  void TearDown() override {
    // The screen host is unloaded and pending processes settled before the tables, hooks, player
    // and string table it used are restored.
    MenuTest::MenuSounds::Silence();
    MenuTest::UnloadHost(host);
    MenuTest::SettleProcesses();
    gTableInfoHolder.Destroy();
    gActiveTableID = savedActive;
    cLoadingScreen::SetSkinActivator(previousSkins);
    cLBScreen::SetScoreSyncStarter(previousSync);
    // previousPlatform is set only by the TV test; other tests restore the default-constructed
    // sPlatform.
    cPauseScreen::SetPlatform(previousPlatform);
    SetPlatformLeaderboardHooks(previousHooks);
    cOnlinePlayer::Install(previousPlayer);
    StringTable::sInstance = previousTable;
    MenuTest::PackageGlFixture::TearDown();
  }

  // Installed tables, in list order; table t's all-time board is -t.
  static void tables(std::initializer_list<std::int32_t> ids) {
    for (const std::int32_t id : ids) {
      Jy::SharedPointer<cTableInfoBase> record(new cTableInfoBase(id));
      record->state = cTableInfoBase::kStateInstalled;
      record->leaderboardIdAllTime = -id;
      gTableInfoHolder.tables.add(record);
    }
  }
  void load() {
    // The ASSERTs return only from load. After a failure, `layer` stays null for the caller.
    host = MenuTest::LoadHost(*holder, "lb_test_layers.cfg");
    ASSERT_GE(host->GetLayers().count, 1);
    layer = static_cast<cLOMScreenLayer*>(host->GetLayers()[0].get());
  }
  cLBScreen* Screen(const char* name) const {
    GUI::cGUIScreen* screen = layer->GetScreenByName(Jy::PureString(name));
    // Gives null when the layer has no screen of that name; otherwise the screen's handler, cast
    // to cLBScreen.
    return screen != nullptr ? static_cast<cLBScreen*>(screen->GetHandler()) : nullptr;
  }
  static void Frame(float dt = kStep) { MenuTest::ProgramFrame(dt); }
  template <class F>
  static bool Until(F condition, int limit = 900) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }
  cLBScreen* Open(const char* name, std::uint32_t flags = 0) {
    // The host is built on first use only. Later Opens reuse it, so reopening a screen gives the
    // same cLBScreen object.
    if (!host) load();
    layer->Activate(Jy::PureString(name), flags);
    GUI::cGUIScreen* screen = layer->GetScreenByName(Jy::PureString(name));
    // A screen that never reaches kActive within 900 frames is reported with ADD_FAILURE, and null
    // is returned for the caller's ASSERT_NE.
    if (screen == nullptr || !Until([&] { return screen->GetState() == GUI::cGUIScreen::kActive; })) {
      ADD_FAILURE() << "screen " << name << " does not become active";
      return nullptr;
    }
    return Screen(name);
  }
  static bool Rests(cLBScreen* screen) {
    // Resting needs both conditions: the screen no longer scrolls and the dial is idle.
    return Until([&] {
      return !screen->IsScrolling() && screen->GetDial()->GetState() == cDialSwitchBaseComponent::kIdle;
    });
  }
  static GUI::sButtonEventData Button(std::int32_t code) {
    GUI::sButtonEventData event;
    event.button = code;
    return event;
  }
  static cOnlineHighscoreData& Online(cLBScreen* screen, std::size_t category) {
    // Assumes the data source at index `category` is a cOnlineHighscoreData.
    return static_cast<cOnlineHighscoreData&>(*screen->GetDataSources()[category]);
  }
  static cTableSwitchComponent& Carousel(cLBScreen* screen) {
    return *static_cast<cTableSwitchComponent*>(
        screen->GetComponentGroup()->GetComponent(cLBScreen::kTableSwitchId));
  }
  // The player's turn of the carousel by one table, to the right (1) or
  // left (-1); the screen hears of the new table while it still slides.
  static void Turn(cLBScreen* screen, int direction) {
    const std::int32_t before = screen->GetTableSwitch()->GetSelectedTable();
    if (direction > 0)
      screen->GetTableSwitch()->Next();
    else
      screen->GetTableSwitch()->Prev();
    // Waits only until the selected table changes, not until the carousel stops. Tests call
    // CarouselRests before turning again.
    Until([&] { return screen->GetTableSwitch()->GetSelectedTable() != before; });
  }
  static bool CarouselRests(cLBScreen* screen) {
    return Until([&] { return Carousel(screen).GetState() == cDialSwitchBaseComponent::kIdle; });
  }
  static bool ConnectButtonMade(const cLBScreen* screen) {
    const GUI::cGUIComponentGroup* group = screen != nullptr ? screen->GetComponentGroup() : nullptr;
    // A null screen or group counts as no button. FindComponent gives an index of 0 or more when
    // the connect button exists.
    return group != nullptr && group->FindComponent(cLBScreen::kConnectIdBase) >= 0;
  }

  StringTable table;
  StringTable* previousTable = nullptr;
  ResultTest::Player player;
  cOnlinePlayer* previousPlayer = nullptr;
  std::int32_t savedActive = -1;
  cLoadingScreen::SkinActivator previousSkins = nullptr;
  cLBScreen::ScoreSyncStarter previousSync = nullptr;
  PlatformLeaderboardHooks previousHooks;
  cPauseScreen::sPlatform previousPlatform;
  std::unique_ptr<cLOMMenuObject> host;
  cLOMScreenLayer* layer = nullptr;
  // Registered when the fixture is built, so the reports include those raised while a screen
  // opens.
  FilterReports events;
};

TEST_F(LBScreenTest, OpeningShowsTheActiveTableAndTheFirstCategoryInTheFriendsFilter) {
  tables({100, 101, 102});
  gActiveTableID = 101;
  cLBScreen* screen = Open("LBScreen");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetDataSources().size(), 4u);
  // With tables 100 to 102 and one extra table, 101 sits at list index 1 and keeps its own id as
  // the context.
  EXPECT_EQ(screen->GetExtraTableCount(), 1);
  EXPECT_EQ(screen->GetTableContextId(), 101);
  EXPECT_EQ(screen->GetTableIndex(), 1);
  EXPECT_EQ(screen->GetTableSwitch()->GetSelectedTable(), 101);
  EXPECT_EQ(screen->GetActiveCategory(), 0);
  EXPECT_EQ(screen->GetFilter(), 2);
  // Board -101 follows the tables() rule. Category 1 instead reads the shared superscore board.
  EXPECT_EQ(Online(screen, 0).GetScoreboardID(), -101);
  EXPECT_EQ(Online(screen, 0).GetFilter(), 2);
  EXPECT_TRUE(Online(screen, 0).IsEnabled());
  EXPECT_FALSE(Online(screen, 1).IsEnabled()) << "only the shown category reads its board";
  EXPECT_EQ(Online(screen, 1).GetScoreboardID(), cOnlineHighscoreData::kSuperscoreBoard);
  // Three categories away from the football table.
  EXPECT_EQ(screen->GetDial()->GetCurrentCount(), 3);
  ASSERT_EQ(screen->GetVisiblePanels().count, 1);
  EXPECT_EQ(screen->GetVisiblePanels()[0].category, 0);
  const cLBScreen::sLBComponent& panel =
      screen->GetPanels()[static_cast<std::size_t>(screen->GetVisiblePanels()[0].panel)];
  EXPECT_TRUE(panel.inUse);
  EXPECT_EQ(panel.source.get(), screen->GetDataSources()[0].get());
  // A finger scrolls the list over the screen's scroll area.
  const cGUIJYMovieNodeOwner* area = panel.list->GetSelector().GetTouchScroller().GetDescriptor().area;
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->GetNode(), nullptr);
  EXPECT_EQ(area->GetNode()->GetName(), Jy::PureString("LBScrollArea"));
  EXPECT_EQ(panel.list->GetSelector().GetAnimated().GetDescriptor().stepFactor, 0.3f);
  // The social overlay stays hidden, though its panel shows.
  ASSERT_TRUE(panel.overlay.IsValid());
  EXPECT_TRUE(panel.panel.GetNode()->IsVisible());
  const cGUIJYMovieNode* overlay = panel.overlay.FindNodeByName(Jy::PureString("Overlay"));
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->IsVisible());
  EXPECT_EQ(gSyncStarts, 1);
  ASSERT_FALSE(gSkins.empty());
  EXPECT_EQ(gSkins.back(), 101);
  ASSERT_FALSE(events.reports.empty());
  // The opening report carries pane -1, while reports from the filter button later carry pane 0.
  EXPECT_EQ(events.reports.back(), (FilterReports::Report{101, 2, -1}));
  EXPECT_TRUE(ConnectButtonMade(screen));
  // The extra board stands first in the carousel, with its texture.
  const cTableSwitchComponent::tOptions& options = Carousel(screen).GetOptions();
  // Entries before GetFillerCount() are fillers. The first real option is the extra board, id -2,
  // which is also the context id used when no table is active.
  EXPECT_EQ(options[Carousel(screen).GetFillerCount()].tableId, -2);
  EXPECT_NE(options[Carousel(screen).GetFillerCount()].texture, nullptr);
}

TEST_F(LBScreenTest, OneCategoryTakesNoArrowsNoShouldersAndNeverTurnsByItself) {
  tables({100});
  gActiveTableID = 100;
  cLBScreen* screen = Open("OneLBScreen");
  ASSERT_NE(screen, nullptr);
  // Codes 28 and 29 do not start a scroll on the one-category screen.
  for (const std::int32_t code : {28, 29}) {
    GUI::sButtonEventData event = Button(code);
    screen->OnButtonEvent(event);
    EXPECT_FALSE(screen->IsScrolling()) << code;
  }
  screen->OnComponentEvent(GUI::kEventActivated, cLBScreen::kArrowRightId);
  EXPECT_FALSE(screen->IsScrolling());
  // 750 frames at 1/30 s are 25 s, longer than the 20 s auto-turn, and the dial must stay idle on
  // every frame.
  for (int i = 0; i < 30 * 25; ++i) {
    Frame();
    ASSERT_EQ(screen->GetDial()->GetState(), cDialSwitchBaseComponent::kIdle) << "frame " << i;
  }
  EXPECT_EQ(screen->GetActiveCategory(), 0);
}

TEST_F(LBScreenTest, TheDialTurnsAfter20SecondsAloneAnd120SecondsAfterTheLastAction) {
  tables({100});
  gActiveTableID = 100;
  cLBScreen* screen = Open("LBScreen");
  ASSERT_NE(screen, nullptr);
  // A few frames pass while Open waits for kActive, so the 20 s timer has already run a little
  // below 20.
  EXPECT_LE(screen->GetAutoAdvanceTimer(), 20.0f);
  EXPECT_GT(screen->GetAutoAdvanceTimer(), 18.0f);
  // The player moves a list's selection: 120 s from now.
  screen->OnComponentEvent(GUI::kEventSelectionChanged, cLBScreen::kListIdBase);
  for (int i = 0; i < 110 * 10; ++i) Frame(0.1f);
  EXPECT_EQ(screen->GetActiveCategory(), 0) << "110 s after the last action";
  // Up to 15 more seconds, stopping at the first change, so the turn comes between 110 and 125 s
  // after the selection change.
  for (int i = 0; i < 15 * 10 && screen->GetActiveCategory() == 0; ++i) Frame(0.1f);
  EXPECT_EQ(screen->GetActiveCategory(), 1);
  ASSERT_TRUE(Rests(screen));
  // A turn by itself waits 20 s for the next.
  const float left = screen->GetAutoAdvanceTimer();
  EXPECT_LE(left, 20.0f);
  EXPECT_GT(left, 15.0f);
  // Up to 25 s more, long enough for the 20 s wait that follows a turn the dial made by itself.
  for (int i = 0; i < 25 * 10 && screen->GetActiveCategory() == 1; ++i) Frame(0.1f);
  EXPECT_EQ(screen->GetActiveCategory(), 2);
}

TEST_F(LBScreenTest, QuickCarouselTurnsChangeTheBoards45UpdatesAfterTheLastOne) {
  tables({100, 101, 102});
  gActiveTableID = 100;
  cLBScreen* screen = Open("LBScreen");
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(Online(screen, 0).GetScoreboardID(), -100);
  Turn(screen, 1);
  EXPECT_EQ(screen->GetTableContextId(), 101);
  // The delay starts at kTableChangeDelay when the new table is reported. The slack of one covers
  // a frame already counted inside Turn.
  EXPECT_GE(screen->GetTableChangeDelay(), cLBScreen::kTableChangeDelay - 1);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(Online(screen, 0).GetScoreboardID(), -100) << "the carousel may still be turning";
  // Another table before the boards changed starts the wait again.
  ASSERT_TRUE(CarouselRests(screen));
  Turn(screen, 1);
  EXPECT_EQ(screen->GetTableContextId(), 102);
  int updates = 0;
  // Counts frames until board -100 is replaced, capped at 100. It must land within one frame of
  // kTableChangeDelay after the second turn.
  while (Online(screen, 0).GetScoreboardID() == -100 && updates < 100) {
    Frame();
    ++updates;
  }
  EXPECT_GE(updates, cLBScreen::kTableChangeDelay - 1);
  EXPECT_LE(updates, cLBScreen::kTableChangeDelay);
  EXPECT_EQ(Online(screen, 0).GetScoreboardID(), -102) << "101 is never read";
  ASSERT_FALSE(gSkins.empty());
  EXPECT_EQ(gSkins.back(), 102);
  // The same table reported again changes nothing.
  screen->OnComponentEvent(GUI::kEventValueSet, cLBScreen::kTableSwitchId);
  // Re-reporting the table already shown leaves the delay at zero instead of starting another
  // wait.
  EXPECT_EQ(screen->GetTableChangeDelay(), 0);
}

TEST_F(LBScreenTest, TheFootballCategoryGoesWithItsTableTurningBackOrAtOnce) {
  tables({100, cSuperLeagueData::kFootballTable});
  gActiveTableID = cSuperLeagueData::kFootballTable;
  cLBScreen* screen = Open("LBScreen");
  ASSERT_NE(screen, nullptr);
  // The football table adds a fourth category, and three right turns reach it at index 3.
  EXPECT_EQ(screen->GetDial()->GetCurrentCount(), 4);
  for (int turn = 0; turn < 3; ++turn) {
    screen->SwitchCategoryRight();
    ASSERT_TRUE(Rests(screen));
  }
  ASSERT_EQ(screen->GetActiveCategory(), 3);
  // Away from the football table the dial turns back to the last category
  // that stays, then shrinks.
  Turn(screen, -1);
  ASSERT_EQ(screen->GetTableContextId(), 100);
  ASSERT_TRUE(Until([&] { return screen->GetTableChangeDelay() == 0; }));
  // Leaving football while its category is shown makes the dial aim for three categories. It
  // enters kSizeChange and still counts four until it has turned back to category 2.
  EXPECT_EQ(screen->GetDial()->GetTargetCount(), 3);
  EXPECT_EQ(screen->GetDial()->GetState(), cDialSwitchBaseComponent::kSizeChange);
  EXPECT_EQ(screen->GetDial()->GetCurrentCount(), 4) << "still turning back";
  ASSERT_TRUE(Rests(screen));
  EXPECT_EQ(screen->GetDial()->GetCurrentCount(), 3);
  EXPECT_EQ(screen->GetActiveCategory(), 2);
  ASSERT_EQ(screen->GetVisiblePanels().count, 1);
  EXPECT_EQ(screen->GetVisiblePanels()[0].category, 2);
  // Back to football and away again from a category that stays: at once.
  ASSERT_TRUE(CarouselRests(screen));
  Turn(screen, 1);
  ASSERT_TRUE(Until([&] { return screen->GetTableChangeDelay() == 0; }));
  EXPECT_EQ(screen->GetDial()->GetCurrentCount(), 4);
  ASSERT_TRUE(CarouselRests(screen));
  // From category 2, which exists on both tables, leaving football shrinks the dial to three at
  // once, with no size-change animation.
  Turn(screen, -1);
  ASSERT_TRUE(Until([&] { return screen->GetTableChangeDelay() == 0; }));
  EXPECT_EQ(screen->GetDial()->GetCurrentCount(), 3);
  EXPECT_EQ(screen->GetDial()->GetState(), cDialSwitchBaseComponent::kIdle);
  EXPECT_EQ(screen->GetActiveCategory(), 2);
}

TEST_F(LBScreenTest, ReturningRestoresTableAndCategoryAndOpeningAfreshStartsOver) {
  tables({100, 101});
  gActiveTableID = 100;
  cLBScreen* screen = Open("LBScreen");
  ASSERT_NE(screen, nullptr);
  Turn(screen, 1);
  ASSERT_TRUE(Until([&] { return screen->GetTableChangeDelay() == 0; }));
  ASSERT_EQ(screen->GetTableContextId(), 101);
  screen->SwitchCategoryRight();
  ASSERT_TRUE(Rests(screen));
  ASSERT_EQ(screen->GetActiveCategory(), 1);
  ASSERT_NE(Open("OneLBScreen"), nullptr);
  // kReactivation keeps the table and category chosen before. A plain Open below starts again from
  // the active table, category 0 and every list at the top.
  ASSERT_EQ(Open("LBScreen", cDelayedActivationScreen::kReactivation), screen);
  EXPECT_EQ(screen->GetTableContextId(), 101);
  EXPECT_EQ(screen->GetTableSwitch()->GetSelectedTable(), 101);
  EXPECT_EQ(screen->GetActiveCategory(), 1);
  ASSERT_EQ(screen->GetVisiblePanels().count, 1);
  EXPECT_EQ(screen->GetVisiblePanels()[0].category, 1);
  ASSERT_NE(Open("OneLBScreen"), nullptr);
  ASSERT_EQ(Open("LBScreen"), screen);
  EXPECT_EQ(screen->GetTableContextId(), 100);
  EXPECT_EQ(screen->GetActiveCategory(), 0);
  for (std::int32_t c = 0; c < cLBScreen::kMaxSources; ++c)
    EXPECT_EQ(screen->GetSavedPosition(c).top, 0) << c;
}

TEST_F(LBScreenTest, TheFilterButtonAlternatesOverallAndFriendsWithItsSound) {
  tables({100, cSuperLeagueData::kFootballTable});
  gActiveTableID = cSuperLeagueData::kFootballTable;
  cLBScreen* screen = Open("LBScreen");
  ASSERT_NE(screen, nullptr);
  events.reports.clear();
  MenuTest::MenuSounds sounds({"settings_onoff"});
  // Each press toggles between 0 and 2 and plays the switch sound. Silence before each press lets
  // Playing see only that press's sound.
  for (const std::int32_t expected : {0, 2, 0}) {
    MenuTest::MenuSounds::Silence();
    screen->OnComponentEvent(GUI::kEventActivated, cLBScreen::kFilterButtonId);
    EXPECT_EQ(screen->GetFilter(), expected);
    EXPECT_EQ(Online(screen, 0).GetFilter(), expected);
    EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotSwitch)) << expected;
  }
  GUI::sButtonEventData three = Button(3);
  // Code 3 does what the filter button does: 0 becomes 2. That adds the fourth report after the
  // button's three.
  EXPECT_TRUE(screen->OnButtonEvent(three));
  EXPECT_EQ(screen->GetFilter(), 2);
  EXPECT_EQ(events.reports.size(), 4u);
  EXPECT_EQ(events.reports.back(), (FilterReports::Report{cSuperLeagueData::kFootballTable, 2, 0}));
  // The football category has no filters: code 3 is taken and does nothing.
  for (int turn = 0; turn < 3; ++turn) {
    screen->SwitchCategoryRight();
    ASSERT_TRUE(Rests(screen));
  }
  ASSERT_EQ(screen->GetActiveCategory(), 3);
  three = Button(3);
  EXPECT_TRUE(screen->OnButtonEvent(three));
  EXPECT_EQ(screen->GetFilter(), 2);
}

TEST_F(LBScreenTest, TheListCodesWaitWhileTheDialTurns) {
  tables({100});
  gActiveTableID = 100;
  cLBScreen* screen = Open("LBScreen");
  ASSERT_NE(screen, nullptr);
  screen->SwitchCategoryRight();
  ASSERT_TRUE(screen->IsScrolling());
  // Codes 30 and 31 are refused while the dial turns.
  for (const std::int32_t code : {30, 31}) {
    GUI::sButtonEventData event = Button(code);
    EXPECT_FALSE(screen->OnButtonEvent(event)) << code;
  }
  // A second turn waits for the first.
  screen->SwitchCategoryRight();
  ASSERT_TRUE(Rests(screen));
  EXPECT_EQ(screen->GetActiveCategory(), 1);
  ASSERT_EQ(screen->GetVisiblePanels().count, 1);
}

TEST_F(LBScreenTest, ATVDeviceGetsNoConnectButtons) {
  tables({100});
  cPauseScreen::sPlatform tv;
  tv.isTVDevice = [] { return true; };
  // SetPlatform returns the previous platform, which TearDown puts back. load() alone builds the
  // screens without opening one.
  previousPlatform = cPauseScreen::SetPlatform(tv);
  load();
  cLBScreen* screen = Screen("LBScreen");
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(ConnectButtonMade(screen));
}

TEST_F(LBScreenTest, TheExtraBoardTakesItsOwnBoardWithTheDefaultLook) {
  tables({100});
  // No active table: the carousel opens on its first option, the extra
  // board, which no table of the list stands for.
  gActiveTableID = -1;
  cLBScreen* screen = Open("LBScreen");
  ASSERT_NE(screen, nullptr);
  // With no active table the context is the extra board (-2) with list index -1. It reads board
  // -1000 and sends -1 to the skin activator.
  EXPECT_EQ(screen->GetTableContextId(), -2);
  EXPECT_EQ(screen->GetTableIndex(), -1);
  EXPECT_EQ(Online(screen, 0).GetScoreboardID(), -1000);
  EXPECT_EQ(Online(screen, 1).GetScoreboardID(), cOnlineHighscoreData::kSuperscoreBoard);
  ASSERT_FALSE(gSkins.empty());
  EXPECT_EQ(gSkins.back(), -1);
  // The table beside it brings its own board and look.
  Turn(screen, 1);
  ASSERT_TRUE(Until([&] { return screen->GetTableChangeDelay() == 0; }));
  EXPECT_EQ(Online(screen, 0).GetScoreboardID(), -100);
  EXPECT_EQ(gSkins.back(), 100);
}

TEST_F(LBScreenTest, WithoutACategoryOnOfferTheDialStandsStillWithNoPanel) {
  tables({100, cSuperLeagueData::kFootballTable});
  gActiveTableID = 100;
  cLBScreen* screen = Open("LeagueLBScreen");
  ASSERT_NE(screen, nullptr);
  // Table 100 offers the league screen no category, so there is no panel. Thirty more frames
  // change nothing.
  EXPECT_EQ(screen->GetDial()->GetCurrentCount(), 0);
  EXPECT_EQ(screen->GetDial()->GetState(), cDialSwitchBaseComponent::kIdle);
  EXPECT_EQ(screen->GetVisiblePanels().count, 0);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(screen->GetVisiblePanels().count, 0);
  // The football table brings the league.
  Turn(screen, 1);
  ASSERT_TRUE(Until([&] { return screen->GetTableChangeDelay() == 0; }));
  EXPECT_EQ(screen->GetDial()->GetCurrentCount(), 1);
  ASSERT_EQ(screen->GetVisiblePanels().count, 1);
  EXPECT_EQ(screen->GetVisiblePanels()[0].category, 0);
}

TEST_F(LBScreenTest, KeysFourToSevenAreTheListAndCategoryCodes) {
  tables({100});
  gActiveTableID = 100;
  cLBScreen* screen = Open("LBScreen");
  ASSERT_NE(screen, nullptr);
  // The keyboard handler is focused first; the keys below are read only while it has focus.
  screen->GetLBKeyboardHandler().OnFocused();
  ASSERT_TRUE(screen->GetLBKeyboardHandler().HasFocus());
  // Key 5 is the next category, key 6 the previous one.
  GUI::sButtonEventData key = Button(5);
  EXPECT_TRUE(screen->OnKeyEvent(key));
  ASSERT_TRUE(Rests(screen));
  EXPECT_EQ(screen->GetActiveCategory(), 1);
  key = Button(6);
  EXPECT_TRUE(screen->OnKeyEvent(key));
  ASSERT_TRUE(Rests(screen));
  EXPECT_EQ(screen->GetActiveCategory(), 0);
  // Keys 4 and 7 reach the one list as its down and up codes.
  for (const std::int32_t code : {4, 7}) {
    key = Button(code);
    screen->OnKeyEvent(key);
    EXPECT_FALSE(screen->IsScrolling()) << code;
  }
}

}  // namespace
