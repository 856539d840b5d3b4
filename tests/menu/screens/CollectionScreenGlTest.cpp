// The table collection screen of the main menu ("main_menu.cfg") on the
// generated GUI packages, over a table list made here: the active table
// chosen on activation (or none for an empty list), a new focus applied on
// the fifth update with the table's skin, a press before that waiting for
// it before "TableScreen" opens, a group icon opening the group's own
// collection and chosen again on the way back, the exit question, Help
// opening the how-to-play book filled from the string table, and the pad's
// ways between the root buttons, each showing its focus frame.
#include "menu/screens/CollectionScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "menu/GUIMainMenuObject.h"
#include "menu/GUIMsgBox.h"
#include "menu/PopUpMessageBoxAtStartUpProcess.h"
#include "menu/components/TableCollectionComponent.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/BookScreen.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/PauseScreen.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/CollectionIcon.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "tests/menu/CollectionTables.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/menu/layers/PackageHolder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::vector<std::int32_t>& Skins() {
  static std::vector<std::int32_t> skins;
  return skins;
}
void RecordSkin(std::int32_t contextId) { Skins().push_back(contextId); }

class CollectionScreenGl : public MenuTest::PackageGlFixture, public MenuTest::CollectionTables {
 protected:
  CollectionScreenGl() : MenuTest::PackageGlFixture(16) {}
  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    savedActive = gActiveTableID;
    savedGroup = gActiveGroupID;
    gActiveTableID = -1;
    gActiveGroupID = -1;
    gGroupSelected = false;
    savedSkins = cLoadingScreen::GetSkinActivator();
    cLoadingScreen::SetSkinActivator(&RecordSkin);
    Skins().clear();
  }
  void TearDown() override {
    if (host) {
      host->removeFrom();
      host->destroy();
      host.reset();
    }
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    // The main menu's start-up tip waits for a signed-in player: it goes.
    PlatformLib::gProcessManager.Update();
    for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
      if (auto* tip =
              dynamic_cast<cPopUpMessageBoxAtStartUpProcess*>(PlatformLib::gProcessManager.GetActive(i)))
        tip->Cancel();
    }
    MenuTest::SettleProcesses();
    cLoadingScreen::SetSkinActivator(savedSkins);
    gTableInfoHolder.Destroy();
    gActiveTableID = savedActive;
    gActiveGroupID = savedGroup;
    gGroupSelected = false;
    MenuTest::PackageGlFixture::TearDown();
  }
  // The main menu as it comes back from a table: on the collection.
  void open() {
    host = std::make_unique<cGUIMainMenuObject>(false);
    MenuTest::LoadInto(*host, *holder, "main_menu.cfg");
    frames(90);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      PlatformLib::gProcessManager.Update();
      host->process(kFrame);
      host->prerender();
    }
  }
  GUI::cGUIScreen* current() const { return host->GetMainScreenLayer()->mCurrent; }
  cCollectionScreen* screen(const char* name = "CollectionScreen") const {
    GUI::cGUIScreen* found = host->GetMainScreenLayer()->GetScreenByName(Jy::PureString(name));
    return found != nullptr ? dynamic_cast<cCollectionScreen*>(found->GetHandler()) : nullptr;
  }
  // Focuses the icon as the grid's inner layout does on a move.
  static void focus(cTableCollectionComponent& grid, std::int32_t index) {
    grid.GetInnerLayout().SetFocused(&grid.GetIcon(index)->GetNavNode());
  }

  std::unique_ptr<cGUIMainMenuObject> host;
  std::int32_t savedActive = -1;
  std::int32_t savedGroup = -1;
  cLoadingScreen::SkinActivator savedSkins = nullptr;
};

TEST_F(CollectionScreenGl, ANewFocusIsAppliedOnTheFifthUpdateAndAPressWaitsForIt) {
  tables(3);
  open();
  ASSERT_EQ(current()->GetName(), Jy::PureString("CollectionScreen"));
  cCollectionScreen* collection = screen();
  ASSERT_NE(collection, nullptr);
  cTableCollectionComponent* grid = collection->GetGrid();
  ASSERT_NE(grid, nullptr);
  // Activation chose the first table and showed its skin.
  EXPECT_EQ(gActiveTableID, 100);
  ASSERT_FALSE(Skins().empty());
  EXPECT_EQ(Skins().back(), 100);
  focus(*grid, 2);
  EXPECT_EQ(collection->GetCountdown(), cCollectionScreen::kSelectionCountdown);
  EXPECT_EQ(collection->GetAnnounced(), -1);
  // The press comes before the countdown has run out: it waits.
  grid->OnComponentEvent(GUI::kEventActivated, 2);
  EXPECT_TRUE(collection->IsTableRequested());
  for (int i = 0; i < 3; ++i) {
    frames(1);
    EXPECT_EQ(current()->GetName(), Jy::PureString("CollectionScreen")) << i;
  }
  // The press made the table active at once; the countdown still runs.
  EXPECT_EQ(gActiveTableID, 102);
  Skins().clear();
  frames(1);
  EXPECT_EQ(collection->GetCountdown(), 1);
  frames(1);
  EXPECT_EQ(collection->GetCountdown(), 0);
  EXPECT_EQ(collection->GetAnnounced(), 102);
  EXPECT_EQ(Skins(), (std::vector<std::int32_t>{102}));
  EXPECT_FALSE(gGroupSelected);
  frames(60);
  EXPECT_EQ(current()->GetName(), Jy::PureString("TableScreen"));
}

TEST_F(CollectionScreenGl, AnEmptyListLeavesNoActiveTable) {
  open();
  ASSERT_EQ(current()->GetName(), Jy::PureString("CollectionScreen"));
  EXPECT_EQ(gActiveTableID, -1);
  cCollectionScreen* collection = screen();
  ASSERT_NE(collection, nullptr);
  ASSERT_NE(collection->GetGrid(), nullptr);
  EXPECT_EQ(collection->GetGrid()->GetSelected(), -1);
}

TEST_F(CollectionScreenGl, AGroupOpensItsCollectionAndIsChosenAgainOnTheWayBack) {
  tables(1);
  groupOf(500, 4, 2);
  open();
  cCollectionScreen* collection = screen();
  ASSERT_NE(collection, nullptr);
  cTableCollectionComponent* grid = collection->GetGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetTablesPlaced(), 2);
  focus(*grid, 1);
  frames(5);
  EXPECT_TRUE(gGroupSelected);
  EXPECT_EQ(gActiveTableID, 500);
  EXPECT_EQ(collection->GetRememberedGroup(), 500);
  grid->OnComponentEvent(GUI::kEventActivated, 1);
  EXPECT_EQ(gActiveGroupID, 4);
  frames(90);
  ASSERT_EQ(current()->GetName(), Jy::PureString("CollectionGroupScreen"));
  // The group's own collection starts on its first table.
  EXPECT_EQ(gActiveTableID, 501);
  cCollectionScreen* inside = screen("CollectionGroupScreen");
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(inside->GetGrid(), nullptr);
  EXPECT_EQ(inside->GetGrid()->GetTablesPlaced(), 2);
  EXPECT_EQ(inside->GetGrid()->GetIcon(1)->GetTableID(), 502);
  // Back: the collection lists the top level and chooses the group again.
  host->GetMainScreenLayer()->NavBack(1, 0, 0);
  frames(90);
  ASSERT_EQ(current()->GetName(), Jy::PureString("CollectionScreen"));
  EXPECT_EQ(gActiveGroupID, -1);
  EXPECT_TRUE(gGroupSelected);
  EXPECT_EQ(gActiveTableID, 500);
  EXPECT_EQ(grid->GetTablesPlaced(), 2);
}

TEST_F(CollectionScreenGl, ExitAsksAndYesQuits) {
  tables(1);
  open();
  MsgBoxTest::ScopedPresenter presenter;
  cCollectionScreen* collection = screen();
  ASSERT_NE(collection, nullptr);
  collection->OnComponentEvent(GUI::kEventActivated, cCollectionScreen::kExit);
  MsgBoxTest::ScopedPresenter::Run(5);
  const std::vector<cGUIMsgBoxInstance*> held = MsgBoxTest::HeldBoxes();
  ASSERT_EQ(held.size(), 1u);
  auto* box = dynamic_cast<cGUIDefaultMsgBoxInstance*>(held[0]);
  ASSERT_NE(box, nullptr);
  std::string text;
  for (std::int32_t i = 0; i < box->text.length; ++i) text += static_cast<char>(box->text.data[i]);
  EXPECT_NE(text.find("AYS_EXIT"), std::string::npos) << text;
  EXPECT_FALSE(gameFlow.isQuitting());
  presenter.layer->Answer(0);
  MsgBoxTest::ScopedPresenter::Run(5);
  EXPECT_TRUE(gameFlow.isQuitting());
  gameFlow.initialize();
}

}  // namespace

namespace {

TEST_F(CollectionScreenGl, RootButtonsStartOneAfterAnotherWithoutGapsAndTheDeviceDecidesTwo) {
  const struct {
    const char* config;
    double systemVersion;
    bool layout;
    std::vector<std::pair<std::int32_t, float>> delays;
  } cases[] = {
      {"main_menu.cfg",
       6.0,
       true,
       {{1, 0.05f},
        {2, 0.1f},
        {3, 0.15f},
        {4, 0.2f},
        {6, 0.25f},
        {7, 0.3f},
        {5, 0.35f},
        {9, 0.05f},
        {10, 0.1f},
        {11, 0.15f}}},
      // No help node: the next button follows 0.05 s after the one before.
      {"collection_test_menu.cfg",
       5.1,
       false,
       {{1, 0.05f},
        {2, 0.1f},
        {3, 0.15f},
        {6, 0.2f},
        {7, 0.25f},
        {5, 0.3f},
        {9, 0.05f},
        {10, 0.1f},
        {11, 0.15f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    cPauseScreen::sPlatform platform;
    static double version = 0.0;
    version = c.systemVersion;
    platform.systemVersion = [] { return version; };
    const cPauseScreen::sPlatform saved = cPauseScreen::SetPlatform(platform);
    host = std::make_unique<cGUIMainMenuObject>(false);
    MenuTest::LoadInto(*host, *holder, c.config);
    frames(90);
    cCollectionScreen* collection = screen();
    ASSERT_NE(collection, nullptr);
    GUI::cGUIComponentGroup* group = collection->GetComponentGroup();
    EXPECT_EQ(group->FindComponent(cCollectionScreen::kHelp) >= 0, c.layout);
    for (const auto& [id, delay] : c.delays) {
      auto* button = dynamic_cast<cButtonSetButton*>(group->GetComponent(id));
      ASSERT_NE(button, nullptr) << id;
      EXPECT_FLOAT_EQ(button->GetStartDelay(), delay) << id;
    }
    // Below 6.0 the dashboard is never shown; without mail no feedback.
    EXPECT_EQ(group->GetComponent(cCollectionScreen::kDashBoard)->HasFlags(GUI::cGUIComponent::kFlagActive),
              c.systemVersion >= 6.0);
    EXPECT_FALSE(
        group->GetComponent(cCollectionScreen::kFeedback)->HasFlags(GUI::cGUIComponent::kFlagActive));
    // Laid out in a row, or where the movie's dummies put them.
    EXPECT_EQ(collection->GetButtonLayout() != nullptr, c.layout);
    auto* node = cGUIJYModelNode::AsModelNode(
        static_cast<cButtonSetButton*>(group->GetComponent(cCollectionScreen::kOptions))
            ->GetOwner()
            .GetNode());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetOffsetMatrix().m[12] != 0.0f, c.layout);
    host->removeFrom();
    host->destroy();
    host.reset();
    cPauseScreen::SetPlatform(saved);
  }
}

TEST_F(CollectionScreenGl, TheGroupScreenIgnoresTheQuietFocus) {
  tables(1);
  groupOf(500, 4, 2);
  gActiveGroupID = 4;
  open();
  host->GetMainScreenLayer()->NavForward(Jy::PureString("CollectionGroupScreen"), 0, 0);
  frames(90);
  cCollectionScreen* inside = screen("CollectionGroupScreen");
  ASSERT_NE(inside, nullptr);
  inside->OnComponentEvent(cTableCollectionComponent::kEventFocusedFrom1005,
                           cCollectionGroupScreen::kGroupGrid);
  EXPECT_EQ(inside->GetCountdown(), 0);
  inside->OnComponentEvent(cTableCollectionComponent::kEventFocusedIcon, cCollectionGroupScreen::kGroupGrid);
  EXPECT_EQ(inside->GetCountdown(), cCollectionScreen::kSelectionCountdown);
  // The collection treats it as a focus.
  cCollectionScreen* collection = screen();
  ASSERT_NE(collection, nullptr);
  collection->OnComponentEvent(cTableCollectionComponent::kEventFocusedFrom1005, cCollectionScreen::kGrid);
  EXPECT_EQ(collection->GetCountdown(), cCollectionScreen::kSelectionCountdown);
  EXPECT_EQ(collection->GetAnnounced(), -1);
}

// The pad's ways from each root and social button: where each direction
// leads, as the recorded roads through the collection walk them (from the
// grid's bottom row down to the root row, along it and back up). The focus
// frame each button carries is its look only: every way stays as it was,
// and the frame shows on the focused button alone.
TEST_F(CollectionScreenGl, ThePadsWaysBetweenTheRootButtonsStayAndTheFocusedOneShowsItsFrame) {
  tables(3);
  open();
  cCollectionScreen* collection = screen();
  ASSERT_NE(collection, nullptr);
  GUI::cGUIComponentGroup* group = collection->GetComponentGroup();
  GUI::cGUINavigationLayout* nav = collection->GetNavigationLayout();
  cTableCollectionComponent* grid = collection->GetGrid();
  ASSERT_TRUE(nav != nullptr && grid != nullptr);
  using C = cCollectionScreen;
  // Without mail here, the feedback button is not in the pad's way.
  const std::int32_t buttons[] = {C::kOptions,    C::kTrophy, C::kLeaderboards, C::kHelp,   C::kDashBoard,
                                  C::kTournament, C::kExit,   C::kFacebook,     C::kTwitter};
  auto button = [&](std::int32_t id) { return dynamic_cast<cButtonSetButton*>(group->GetComponent(id)); };
  // A focused node by name: a button's id, "grid" or "iconN" (the grid's
  // Nth icon), "none" (none of these: the chrome's, or no move).
  auto focusedName = [&]() -> std::string {
    const GUI::cGUINavigationNode* focused = nav->GetFocused();
    for (const std::int32_t id : buttons)
      if (cButtonSetButton* b = button(id); b != nullptr && &b->GetNavNode() == focused)
        return std::to_string(id);
    if (focused == &grid->GetNavNode()) return "grid";
    for (std::int32_t i = 0; i < grid->GetIconCount(); ++i)
      if (grid->GetIcon(i) != nullptr && &grid->GetIcon(i)->GetNavNode() == focused)
        return "icon" + std::to_string(i);
    return "none";
  };
  constexpr std::int32_t kDown = 4, kRight = 5, kLeft = 6, kUp = 7;
  // From each button, down, right, left and up.
  const struct {
    std::int32_t from;
    const char* down;
    const char* right;
    const char* left;
    const char* up;
  } ways[] = {
      // clang-format off
      {C::kOptions,      "none", "2",    "5",    "grid"},
      {C::kTrophy,       "none", "3",    "1",    "grid"},
      {C::kLeaderboards, "9",    "4",    "2",    "grid"},
      {C::kHelp,         "9",    "6",    "3",    "grid"},
      {C::kDashBoard,    "10",   "7",    "4",    "grid"},
      {C::kTournament,   "10",   "5",    "6",    "grid"},
      {C::kExit,         "grid", "1",    "7",    "grid"},
      {C::kFacebook,     "grid", "10",   "none", "3"},
      {C::kTwitter,      "grid", "none", "9",    "6"},
      // clang-format on
  };
  std::ostringstream seen;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.from);
    cButtonSetButton* from = button(way.from);
    ASSERT_NE(from, nullptr);
    const std::pair<std::int32_t, const char*> presses[] = {
        {kDown, way.down}, {kRight, way.right}, {kLeft, way.left}, {kUp, way.up}};
    seen << "{" << way.from;
    for (const auto& [press, expected] : presses) {
      nav->Enable();
      nav->SetFocused(&from->GetNavNode());
      ASSERT_EQ(focusedName(), std::to_string(way.from));
      GUI::sButtonEventData event;
      event.button = press;
      nav->OnButtonEvent(event);
      const std::string landed = focusedName();
      seen << ", \"" << landed << "\"";
      EXPECT_EQ(landed, expected) << "press " << press;
    }
    seen << "},\n";
  }
  // The ways as found, to compare at a glance.
  if (HasFailure()) ADD_FAILURE() << seen.str();

  // Every root button carries a focus frame; it shows on the focused one.
  nav->Enable();
  nav->SetFocused(&button(C::kTrophy)->GetNavNode());
  frames(30);
  for (const std::int32_t id : buttons) {
    SCOPED_TRACE(id);
    cButtonSetButton* b = button(id);
    ASSERT_NE(b, nullptr);
    if (id == C::kFacebook || id == C::kTwitter) continue;
    ASSERT_TRUE(b->GetSelection().IsValid()) << "a root button without a focus frame";
    const cGUIJYMovieNode* frame = b->GetSelection().GetNode();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->IsShown() && frame->IsVisible(), id == C::kTrophy);
  }
}

// Help opens the how-to-play book with the pages of the string table of
// the moment, opened again after the language changed.
TEST_F(CollectionScreenGl, HelpOpensTheHowToPlayBookWithTheStringTablesPages) {
  const auto wide = [](const char* text) {
    Jy::Ucs2 out;
    out.set(text, static_cast<std::int32_t>(std::strlen(text)));
    return out;
  };
  StringTable first, second;
  for (const char* key : {"HTP_GENERAL_01_HEAD", "HTP_GENERAL_01_1", "HTP_GENERAL_01_2"})
    first.addData(Jy::PureString(key), wide(key));
  for (const char* key : {"HTP_GENERAL_01_HEAD", "HTP_GENERAL_01_1", "HTP_GENERAL_02_HEAD",
                          "HTP_GENERAL_02_1", "HTP_GENERAL_02_2"})
    second.addData(Jy::PureString(key), wide(key));
  first.sort();
  second.sort();
  // The program's table comes back however the test ends.
  struct Restore {
    StringTable* saved = StringTable::sInstance;
    ~Restore() { StringTable::sInstance = saved; }
  } restore;
  tables(1);
  open();
  cCollectionScreen* collection = screen();
  ASSERT_NE(collection, nullptr);
  GUI::cGUIScreen* help = host->GetMainScreenLayer()->GetScreenByName(Jy::PureString("HelpScreen"));
  ASSERT_NE(help, nullptr);
  auto* book = dynamic_cast<cBookScreen*>(help->GetHandler());
  ASSERT_NE(book, nullptr);
  const struct {
    StringTable* table;
    std::int32_t pages;
  } cases[] = {{&first, 2}, {&second, 3}};
  for (const auto& c : cases) {
    StringTable::sInstance = c.table;
    collection->OnComponentEvent(GUI::kEventActivated, cCollectionScreen::kHelp);
    frames(90);
    EXPECT_EQ(current()->GetName(), Jy::PureString("HelpScreen")) << c.pages;
    EXPECT_EQ(book->GetPageCount(), c.pages);
    EXPECT_EQ(book->GetCurrentPage(), 0) << c.pages;
    host->GetMainScreenLayer()->NavBack(1, 0, 0);
    frames(90);
    ASSERT_EQ(current()->GetName(), Jy::PureString("CollectionScreen"));
  }
}

}  // namespace
