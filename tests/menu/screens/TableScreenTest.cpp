// The table screens on a screen layer without graphics: the menu list a
// table's record asks for at every activation and after a change of the
// table list (through the change-over, only while the screen is fully up),
// a base table shown as its selected skin, the skin choice's key, the
// scripted screen's snapshot and script functions, and the two menu
// interfaces.
#include "menu/screens/TableScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/PreviewTableInfo.h"
#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/SQVM.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/screens/ScriptedTableScreen.h"
#include "menu/screens/StartupScreen.h"
#include "platformlib/process/ProcessManager.h"
#include "telemetry/AppEvents.h"
#include "tests/menu/screens/MenuScreenTestSupport.h"
#include "tests/support/FakePlatformServices.h"

namespace {

// Each frame advances the layer by one sixtieth of a second; Frames passes this to every Process
// call.
constexpr float kFrame = 1.0f / 60.0f;

using MenuTest::CountingList;

// A table screen whose activation frames last while `hold` is set.
class HeldTableScreen : public cTableScreen {
 public:
  // While hold is set this returns false before the base is called, so the activation never
  // completes and the screen stays in kActivation.
  bool OnActivate(float dt) override { return !hold && cTableScreen::OnActivate(dt); }
  bool hold = true;
};

// SetUp starts the script VM and the class registry before any screen is built, and resets the
// globals the screens read; TearDown undoes this in reverse order.
class TableScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSQVM.Init();
    EnsureMenuScreenClassesLinked();
    cClassRTIRegistry::GetInstance()->Initialize();
    // -1 means no table is active, so each test picks its table itself.
    gActiveTableID = -1;
    // Set here so a test can see the screen clear it when it is left.
    gGroupSelected = true;
    layer = std::make_unique<cLOMScreenLayer>();
    layer->SetHandler(new cTabletScreenLayerHandler);
  }
  void TearDown() override {
    // The script reference was made by gSQVM, so it is released before the layer goes and before
    // the VM shuts down.
    self = cSQRef();
    layer.reset();
    MenuTest::EndMessageBoxes();
    // Clears every record, so an id used by one test starts fresh in the next.
    gTableInfoHolder.tables.removeAll();
    gActiveTableID = -1;
    gGroupSelected = false;
    gSQVM.Shutdown();
  }

  // A table screen of class H named "TableScreen" with two counted lists,
  // after a plain "Collection" screen it is reached from.
  template <class H = cTableScreen>
  H* AddScreens() {
    // The screen the table screen is reached from and returned to by NavBack or by a table that
    // cannot be shown.
    layer->AddScreen(new GUI::cGUIScreen(new cDelayedActivationScreen, "Collection", "", layer.get()));
    auto* handler = new H;
    set = new cGUIMenuSet;
    // Lists are added in order, so the set's active index equals the state whose list is shown: 0
    // without an update, 1 with one.
    for (CountingList*& list : lists) {
      list = new CountingList;
      set->mMenu.add(list);
    }
    handler->SetMenuSet(set);
    // As the screen's initialisation does.
    set->SetMenuInterface(&handler->GetBuiltInInterface());
    screen = new GUI::cGUIScreen(handler, "TableScreen", "", layer.get());
    layer->AddScreen(screen);
    // PostInitialize runs only after every screen has been added to the layer.
    for (GUI::cGUIScreen* s : layer->mScreens) s->PostInitialize();
    // Run and Answer evaluate their snippets against this handler, seen as an object of its own
    // class.
    self = gSQVM.CreateObjectRef(cObjectPtr(handler, handler->GetClass()));
    return handler;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) layer->Process(kFrame);
  }
  // From the collection to the table screen, fully up.
  void Open() {
    layer->Activate("Collection", 0);
    Frames(3);
    layer->NavForward("TableScreen", 0, 0);
    // Waits at most 120 frames for the change-over to finish before asserting the screen is
    // active.
    for (int i = 0; i < 120 && screen->GetState() != GUI::cGUIScreen::kActive; ++i) Frames(1);
    ASSERT_EQ(screen->GetState(), GUI::cGUIScreen::kActive);
  }
  // An installed record; with an update when `update`.
  cTableInfoBase& Installed(std::int32_t id, bool update = false) {
    // The record is created on first use; a record that already exists is overwritten, so a case
    // loop can reuse an id.
    cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(id);
    record.state = cTableInfoBase::kStateInstalled;
    record.hasTableInfo = true;
    record.tableInfo.version = 1;
    // Every installed record gets a preview, even when no update is wanted.
    SetUpdate(record, update);
    return record;
  }
  void SetUpdate(cTableInfoBase& record, bool update) {
    // Each preview stays owned by the fixture for the whole test, so record.preview stays valid
    // after a later SetUpdate replaces it.
    previews.push_back(std::make_unique<cPreviewTableInfo>());
    // Installed sets version 1, so 2 means an update is offered and 1 means there is none.
    previews.back()->updateToVersion = update ? 2 : 1;
    record.preview = previews.back().get();
  }
  bool Run(const std::string& text) { return MenuTest::RunSnippet(self, text); }
  bool Answer(const std::string& text, bool& result) { return MenuTest::AskSnippet(self, text, result); }
  static bool PatchBoxOpen() {
    // Two updates let a message box started by the last call become active before the scan.
    for (int i = 0; i < 2; ++i) PlatformLib::gProcessManager.Update();
    for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
      auto* box = dynamic_cast<cGUIMsgBoxProcess*>(PlatformLib::gProcessManager.GetActive(i));
      if (box == nullptr) continue;
      // Without a string table the key stands as the box's text.
      const Jy::Ucs2& text = box->GetLiteralText();
      std::string shown;
      // Each UCS-2 unit is narrowed to a char; this is enough to compare the ASCII key.
      for (std::int32_t k = 0; k < text.length; ++k) shown += static_cast<char>(text.data[k]);
      if (box->GetTextKey() == Jy::PureString("PATCH_REQUIRED") || shown == "PATCH_REQUIRED") return true;
    }
    return false;
  }

  // The layer is declared first, so it is destroyed last among these fields; screen, set and lists
  // point into what it holds.
  std::unique_ptr<cLOMScreenLayer> layer;
  GUI::cGUIScreen* screen = nullptr;
  cGUIMenuSet* set = nullptr;
  // Indexed like the menu set: lists[0] is state 0, lists[1] is state 1.
  CountingList* lists[2] = {};
  std::vector<std::unique_ptr<cPreviewTableInfo>> previews;
  // Empty until AddScreens creates it, and reset before the VM shuts down.
  cSQRef self;
};

// Activates the screen directly, without the layer, and checks which list each activation lays
// out.
TEST_F(TableScreenTest, EveryActivationLaysOutTheListOfTheTablesState) {
  cTableScreen* table = AddScreens();
  Installed(1);
  Installed(2, true);
  gTableInfoHolder.GetCreateTableInfo(3).state = 3;  // downloadable, not installed
  struct Case {
    std::int32_t id;
    std::int32_t state;
  } cases[] = {{1, 0}, {2, 1}, {1, 0}, {1, 0}, {3, -1}, {99, -1}};
  int shown[2] = {0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    gActiveTableID = c.id;
    // Activate then StartActivation is the order the layer uses; the state is read from the record
    // at that point.
    table->Activate(0);
    table->StartActivation();
    EXPECT_EQ(table->GetStateNumber(), c.state);
    EXPECT_EQ(table->GetTableState(), c.state);
    EXPECT_FALSE(table->IsChangingMenu()) << "at once, without the change-over";
    // Laid out again even when the state is the one of the last showing.
    if (c.state >= 0) ++shown[c.state];
    EXPECT_EQ(lists[0]->activations, shown[0]);
    EXPECT_EQ(lists[1]->activations, shown[1]);
    // A state of -1 shows no list, so the set's index is not checked then.
    if (c.state >= 0) {
      EXPECT_EQ(set->GetActiveIndex(), c.state);
    }
    // Both deactivation steps run, so the next case starts from a closed screen.
    table->Deactivate(0);
    table->Deactivated();
  }
}

// Going through the layer: record 3 cannot be played, so the screen returns to Collection instead
// of coming up.
TEST_F(TableScreenTest, ATableThatCannotBePlayedSendsTheScreenBack) {
  AddScreens();
  gTableInfoHolder.GetCreateTableInfo(3).state = 3;
  gActiveTableID = 3;
  layer->Activate("Collection", 0);
  Frames(3);
  layer->NavForward("TableScreen", 0, 0);
  // Sixty frames cover both the move forward and the return.
  Frames(60);
  ASSERT_NE(layer->mCurrent, nullptr);
  EXPECT_EQ(layer->mCurrent->GetName(), Jy::PureString("Collection"));
  // Neither list was laid out, because the screen gave up before showing one.
  EXPECT_EQ(lists[0]->activations + lists[1]->activations, 0);
}

TEST_F(TableScreenTest, AnUpdateArrivingWhileTheScreenIsUpChangesTheListOnce) {
  cTableScreen* table = AddScreens();
  cTableInfoBase& record = Installed(4);
  gActiveTableID = 4;
  Open();
  // The screen listens to the table list only while it is open.
  EXPECT_TRUE(table->IsDataStampRegistered());
  EXPECT_EQ(set->GetActiveIndex(), 0);
  // A change that leaves the state alone changes nothing.
  gTableInfoHolder.tablesChanged.Trigger();
  EXPECT_FALSE(table->IsChangingMenu());

  SetUpdate(record, true);
  // The record now offers an update, so the state moves from 0 to 1.
  gTableInfoHolder.tablesChanged.Trigger();
  EXPECT_TRUE(table->IsChangingMenu()) << "through the change-over";
  EXPECT_EQ(table->GetStateNumber(), 1);
  // The change-over runs over frames; waits at most 120 for it.
  for (int i = 0; i < 120 && table->IsChangingMenu(); ++i) Frames(1);
  EXPECT_FALSE(table->IsChangingMenu());
  EXPECT_EQ(set->GetActiveIndex(), 1);
  // The second list is laid out once, by the change-over alone.
  EXPECT_EQ(lists[1]->activations, 1);

  // Leaving: gone from the table list's listeners, the group choice cleared.
  layer->NavBack(1, 0, 0);
  Frames(60);
  EXPECT_FALSE(table->IsDataStampRegistered());
  EXPECT_FALSE(gGroupSelected);
  // The screen no longer listens, so it keeps state 1 although the record has no update any more.
  SetUpdate(record, false);
  gTableInfoHolder.tablesChanged.Trigger();
  EXPECT_EQ(table->GetStateNumber(), 1);
}

// The screens entered, by the event class that tells of them.
struct EnteredScreens {
  std::vector<std::string> plain, withTable;
  void OnPlain(cObjectPtr event) { plain.push_back(Name(event)); }
  void OnWithTable(cObjectPtr event) { withTable.push_back(Name(event)); }
  static std::string Name(cObjectPtr event) {
    // Both handlers read the screen name through the plain event class.
    const Jy::PureString name = static_cast<cZaruvidOnEnterScreenEvent*>(event.mObject)->GetScreenName();
    return std::string(name.data, static_cast<std::size_t>(name.length));
  }
};

TEST_F(TableScreenTest, EnteringTheScreenNamesItWithItsTable) {
  EnteredScreens entered;
  tEventEmitterRTIClass::EventType& plain = cZaruvidOnEnterScreenEvent::s_ClassRTI.mEvent;
  tEventEmitterRTIClass::EventType& withTable = cZaruvidOnEnterScreenWithTableNameEvent::s_ClassRTI.mEvent;
  // Handlers are registered before the screens are built, so the entries made during Open are
  // recorded.
  plain.RegisterEventHandler(
      Jy::Delegate<void(cObjectPtr)>::create<EnteredScreens, &EnteredScreens::OnPlain>(entered));
  withTable.RegisterEventHandler(
      Jy::Delegate<void(cObjectPtr)>::create<EnteredScreens, &EnteredScreens::OnWithTable>(entered));
  AddScreens();
  Installed(6);
  gActiveTableID = 6;
  Open();
  // Unregistered before `entered` goes out of scope, so no later event reaches it.
  plain.UnregisterAndDeleteEventHandlerByObject(&entered);
  withTable.UnregisterAndDeleteEventHandlerByObject(&entered);
  // The collection is entered as a plain screen, and the table screen with its table name.
  EXPECT_EQ(entered.plain, std::vector<std::string>{"Collection"});
  EXPECT_EQ(entered.withTable, std::vector<std::string>{"TableScreen"});
}

TEST_F(TableScreenTest, AChangeWhileTheScreenIsStillComingChangesNothing) {
  // The held screen registers its listener but cannot finish activating until hold is cleared.
  auto* table = AddScreens<HeldTableScreen>();
  cTableInfoBase& record = Installed(5);
  gActiveTableID = 5;
  layer->Activate("Collection", 0);
  Frames(3);
  layer->NavForward("TableScreen", 0, 0);
  // Step until the screen has started its activation but is not up yet.
  for (int i = 0; i < 120 && !table->IsDataStampRegistered(); ++i) Frames(1);
  ASSERT_TRUE(table->IsDataStampRegistered());
  // Three more frames while held, to show the screen is still coming.
  Frames(3);
  ASSERT_EQ(screen->GetState(), GUI::cGUIScreen::kActivation);
  SetUpdate(record, true);
  gTableInfoHolder.tablesChanged.Trigger();
  // A change before the screen is fully up is ignored, so the state stays at 0.
  EXPECT_EQ(table->GetStateNumber(), 0);
  EXPECT_FALSE(table->IsChangingMenu());
  // Once up, the next change is seen.
  table->hold = false;
  Frames(2);
  ASSERT_EQ(screen->GetState(), GUI::cGUIScreen::kActive);
  // The update was set while the screen was held; this trigger sees it, so the state becomes 1.
  gTableInfoHolder.tablesChanged.Trigger();
  EXPECT_EQ(table->GetStateNumber(), 1);
}

TEST_F(TableScreenTest, ABaseTableIsShownAsItsSelectedSkinAndChosenByItsOwnName) {
  cScriptedTableScreen* table = AddScreens<cScriptedTableScreen>();
  cTableInfoBase& base = Installed(10);
  // Record 10 is a base table whose selected skin is 11, so the screen works on 11.
  base.tableInfo.baseTable = true;
  base.tableInfo.shortName = Jy::String("abc");
  cTableInfoBase& skin = Installed(11);
  skin.parent = &base;
  // One above the supported data version, so the skin needs a newer program than this one.
  skin.tableInfo.appVersion = cDelayedActivationScreen::kTableDataVersion + 1;
  base.skins.add(&skin);
  base.activeSkin = 11;
  gActiveTableID = 10;
  table->Activate(0);
  table->StartActivation();
  EXPECT_EQ(table->GetContextId(), 11);
  EXPECT_TRUE(table->IsSkinnedTable(Jy::PureString()));
  EXPECT_TRUE(table->IsSkinned()) << "the skin belongs to a base table";
  // The base table's short name followed by "_SELECT_SKIN".
  EXPECT_EQ(table->GetSkinSelectKey(), Jy::PureString("abc_SELECT_SKIN"));
  EXPECT_EQ(table->GetSkinSelectTooltipKey().length, 0);
  // The skin is what is checked: it needs a newer program.
  bool playable = true;
  ASSERT_TRUE(Answer("return CheckTableVersion();", playable));
  EXPECT_FALSE(playable);
  // The failed version check also opens the patch message.
  EXPECT_TRUE(PatchBoxOpen());
  bool same = false;
  ASSERT_TRUE(
      Answer("return GetSkinSelectKey() == \"abc_SELECT_SKIN\" && GetSkinSelectTooltipKey() == \"\";", same));
  EXPECT_TRUE(same);

  // Another table at the next showing: not skinned.
  Installed(12);
  gActiveTableID = 12;
  // Activate alone re-reads the active table, and record 12 has no skin.
  table->Activate(0);
  EXPECT_EQ(table->GetContextId(), 12);
  EXPECT_FALSE(table->IsSkinnedTable(Jy::PureString()));
}

TEST_F(TableScreenTest, TheSkinSelectorIsOfferedForTheMenusTableWhenItHasSkins) {
  cTableScreen* table = AddScreens();
  auto* selector = new GUI::cGUIScreen(new cDelayedActivationScreen, "SkinSelectorScreen", "", layer.get());
  layer->AddScreen(selector);
  selector->PostInitialize();
  // Base table 10 with skin 11, in group 5 (the group's record is 20); a
  // base table 30 without skins; a plain table 40.
  cTableInfoBase& base = Installed(10);
  base.tableInfo.baseTable = true;
  base.groupId = 5;
  cTableInfoBase& skin = Installed(11);
  skin.parent = &base;
  base.skins.add(&skin);
  // Record 20 is the group's record: not installed, its preview marked as a group, in the same
  // group 5 as base 10.
  cTableInfoBase& group = gTableInfoHolder.GetCreateTableInfo(20);
  group.state = 3;
  group.groupId = 5;
  previews.push_back(std::make_unique<cPreviewTableInfo>());
  previews.back()->isGroup = true;
  group.preview = previews.back().get();
  Installed(30).tableInfo.baseTable = true;
  Installed(40);
  struct Case {
    std::int32_t active;
    // The table whose skins are offered, -1 none.
    std::int32_t offered;
  };
  // 10 offers its own skins; skin 11 and group record 20 lead to base 10; base 30 has no skins, 40
  // is plain, and -1 and 99 have no record.
  const Case cases[] = {{10, 10}, {11, 10}, {20, 10}, {30, -1}, {40, -1}, {-1, -1}, {99, -1}};
  for (const Case& c : cases) {
    gActiveTableID = c.active;
    bool enabled = false;
    // The script function and the native call must agree in every case.
    ASSERT_TRUE(Answer("return IsSkinSelectorEnabled();", enabled)) << c.active;
    EXPECT_EQ(enabled, c.offered != -1) << c.active;
    EXPECT_EQ(table->IsSkinSelectorEnabled(), c.offered != -1) << c.active;
  }
  // Without skins to offer nothing happens.
  gActiveTableID = 40;
  Open();
  ASSERT_TRUE(Run("NavToSkinSelector();"));
  Frames(60);
  EXPECT_EQ(screen->GetState(), GUI::cGUIScreen::kActive);
  // The selector was never entered.
  EXPECT_NE(selector->GetState(), GUI::cGUIScreen::kActive);
  EXPECT_EQ(gActiveTableID, 40);
  // From a skin: its base table becomes the menus' table, whose skins the
  // selector lists.
  gActiveTableID = 11;
  ASSERT_TRUE(Run("NavToSkinSelector();"));
  Frames(60);
  EXPECT_EQ(selector->GetState(), GUI::cGUIScreen::kActive);
  // The menus' table moved from skin 11 to its base 10.
  EXPECT_EQ(gActiveTableID, 10);
}

// "_SELECT_SKIN" is 12 bytes: 52 + 12 = 64 fits whole, while 53 + 12 = 65 is cut to 64, dropping
// the final N.
TEST_F(TableScreenTest, TheSkinKeyIsCutToSixtyFourBytesOnACharacterBoundary) {
  cTableScreen* table = AddScreens();
  const std::string e = "\xC3\xA9";  // é, two bytes
  struct Case {
    std::string shortName;
    std::string key;
  } cases[] = {
      {std::string(52, 'a'), std::string(52, 'a') + "_SELECT_SKIN"},
      {std::string(53, 'a'), std::string(53, 'a') + "_SELECT_SKI"},
      // The é would take bytes 64 and 65: it goes whole.
      {std::string(63, 'a') + e, std::string(63, 'a')},
      {std::string(62, 'a') + e, std::string(62, 'a') + e},
  };
  // A base table, as in the skinned case, so the screen builds a skin key from its short name.
  cTableInfoBase& base = Installed(20);
  base.tableInfo.baseTable = true;
  gActiveTableID = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortName);
    base.tableInfo.shortName = Jy::String(Jy::PureString(c.shortName.c_str()));
    // Each activation rebuilds the key from the current short name.
    table->Activate(0);
    const Jy::PureString key = table->GetSkinSelectKey();
    EXPECT_EQ(std::string(key.data, static_cast<std::size_t>(key.length)), c.key);
  }
}

TEST_F(TableScreenTest, TheScriptedScreenOffersASnapshotOfTheRecord) {
  cScriptedTableScreen* table = AddScreens<cScriptedTableScreen>();
  cTableInfoBase& record = Installed(30, true);
  // A second installed record shares group 2 with record 30.
  record.groupId = 2;
  Installed(31).groupId = 2;
  // Read through the record's preview and reported by the snapshot.
  record.preview->trailerDisabled = true;
  gActiveTableID = 30;
  Open();
  const cScriptedTableScreen::sTableState& s = table->GetSnapshot();
  EXPECT_EQ(s.recordState, cTableInfoBase::kStateInstalled);
  EXPECT_TRUE(s.package);
  EXPECT_TRUE(s.startable);
  EXPECT_TRUE(s.updateAvailable);
  EXPECT_TRUE(s.trailerDisabled);
  EXPECT_FALSE(s.skinned);
  EXPECT_EQ(set->GetActiveIndex(), 0) << "one list, whatever the state";
  struct Case {
    const char* call;
    bool expected;
  } answers[] = {
      {"return IsPackage();", true},
      {"return IsStartable();", true},
      {"return IsUpdateAvailable();", true},
      {"return IsTrailerDisabled();", true},
      {"return IsSkinned();", false},
      {"return IsSkillzAvailable();", false},
      {"return IsDeleteTableEnabled();", true},
      {"return IsSkinnedTable(\"x\");", false},
      {"return CheckTableVersion();", true},
  };
  for (const Case& c : answers) {
    SCOPED_TRACE(c.call);
    // Starts at the opposite of the expected value, so a snippet that never sets it cannot pass.
    bool result = !c.expected;
    ASSERT_TRUE(Answer(c.call, result));
    EXPECT_EQ(result, c.expected);
  }

  // The update installed while the screen is up: list 0 again, so that the
  // options ask anew.
  const int before = lists[0]->activations;
  SetUpdate(record, false);
  gTableInfoHolder.tablesChanged.Trigger();
  // The snapshot changes as soon as the trigger fires, before the change-over finishes.
  EXPECT_FALSE(table->GetSnapshot().updateAvailable);
  for (int i = 0; i < 120 && table->IsChangingMenu(); ++i) Frames(1);
  EXPECT_EQ(lists[0]->activations, before + 1);
  // The scripted screen uses only the first list, so the second one stays untouched.
  EXPECT_EQ(lists[1]->activations, 0);
}

// The processes the process manager holds, started or not.
int HeldProcesses() {
  return PlatformLib::gProcessManager.GetPendingCount() + PlatformLib::gProcessManager.GetActiveCount();
}

// The first button plays an installed table and downloads one the
// catalogue offers; Update and Delete show for what the record allows:
// only a package in the player's library can be deleted.
TEST_F(TableScreenTest, TheOptionsFollowWhetherTheTableIsInstalledOfferedOrDownloaded) {
  // The fake services supply the player's library folder that data paths are built on.
  AppTest::FakePlatformServices services;
  const std::string library = services.library;
  struct Case {
    const char* name;
    std::int8_t state;
    const char* dataPath;
    bool update;
    // The first row.
    const char* first;
    bool deletable;
  } cases[] = {
      {"offered for download", 3, "", false, "DOWNLOAD", false},
      {"coming soon", 2, "", false, "PLAY", false},
      {"the game's own", cTableInfoBase::kStateInstalled, "./data/Demo.jyp|", false, "PLAY", false},
      {"downloaded", cTableInfoBase::kStateInstalled, "/NightShift.jyp|", false, "PLAY", true},
      {"downloaded, a newer one offered", cTableInfoBase::kStateInstalled, "/NightShift.jyp", true, "PLAY",
       true},
      {"in a folder below the library", cTableInfoBase::kStateInstalled, "/sub/NightShift.jyp", false, "PLAY",
       false},
  };
  cScriptedTableScreen* table = AddScreens<cScriptedTableScreen>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cTableInfoBase& record = Installed(40, c.update);
    record.state = c.state;
    record.hasTableInfo = c.state == cTableInfoBase::kStateInstalled;
    // A path starting with "/" is placed under the library; any other path is used as written.
    const std::string path = c.dataPath[0] == '/' ? library + c.dataPath : std::string(c.dataPath);
    record.tableInfo.dataPath.set(path.c_str(), static_cast<std::int32_t>(path.size()));
    gActiveTableID = 40;
    table->Activate(0);
    table->StartActivation();
    const bool download = std::string(c.first) == "DOWNLOAD";
    EXPECT_EQ(table->IsDownloadOffered(Jy::PureString()), download);
    EXPECT_EQ(table->IsPlayOffered(Jy::PureString()), !download);
    EXPECT_EQ(table->IsDeletable(Jy::PureString()), c.deletable);
    EXPECT_EQ(table->IsUpdateOffered(Jy::PureString()), c.update);
    table->Deactivate(0);
    table->Deactivated();
    // Records are cleared between cases, so Installed(40) starts the next case from a fresh
    // record.
    gTableInfoHolder.tables.removeAll();
  }
}

TEST_F(TableScreenTest, PressingDownloadTwiceStartsOneDownloadAndNothingForATableNotYetOut) {
  cScriptedTableScreen* table = AddScreens<cScriptedTableScreen>();
  // Counted before the presses, so processes left from earlier are not counted as a download.
  const int before = HeldProcesses();
  cTableInfoBase& soon = gTableInfoHolder.GetCreateTableInfo(41);
  soon.state = 2;
  gActiveTableID = 41;
  table->Activate(0);
  table->StartActivation();
  // State 2 is coming soon, and the press starts nothing.
  ASSERT_TRUE(Run("DownloadOffered(0);"));
  EXPECT_EQ(HeldProcesses(), before) << "coming soon: nothing to fetch";
  table->Deactivate(0);
  table->Deactivated();

  cTableInfoBase& offered = gTableInfoHolder.GetCreateTableInfo(42);
  offered.state = 3;
  gActiveTableID = 42;
  table->Activate(0);
  table->StartActivation();
  ASSERT_TRUE(Run("DownloadOffered(0);"));
  ASSERT_TRUE(Run("DownloadOffered(0);"));
  // The second press found the first download still held, so only one was added.
  EXPECT_EQ(HeldProcesses(), before + 1);
  // Without a connection the download ends at its start; a press after
  // that tries again.
  for (int frame = 0; frame < 5; ++frame) PlatformLib::gProcessManager.Update();
  const int ended = HeldProcesses();
  ASSERT_TRUE(Run("DownloadOffered(0);"));
  EXPECT_EQ(HeldProcesses(), ended + 1);
  // Lets the retried download end before teardown.
  for (int frame = 0; frame < 5; ++frame) PlatformLib::gProcessManager.Update();
}

TEST_F(TableScreenTest, WithoutARecordTheSnapshotIsEmptyAndNothingIsChecked) {
  cScriptedTableScreen* table = AddScreens<cScriptedTableScreen>();
  // Record 77 does not exist.
  gActiveTableID = 77;
  table->Activate(0);
  table->StartActivation();
  // Equal to a default-built snapshot: every field at its initial value.
  EXPECT_EQ(table->GetSnapshot(), cScriptedTableScreen::sTableState());
  EXPECT_FALSE(table->IsSkinnedTable(Jy::PureString()));
  bool playable = true;
  ASSERT_TRUE(Answer("return CheckTableVersion();", playable));
  EXPECT_FALSE(playable);
  // The check fails, but no patch message opens without a table.
  EXPECT_FALSE(PatchBoxOpen()) << "no message without a table";
}

TEST_F(TableScreenTest, TheFunctionsCheckTheirArgumentCounts) {
  AddScreens<cScriptedTableScreen>();
  // A target for NavToSkinSelection, so that call can run.
  layer->AddScreen(new GUI::cGUIScreen(new cDelayedActivationScreen, "SkinSelectorScreen", "", layer.get()));
  struct Case {
    const char* call;
    bool runs;
  } cases[] = {
      {"IsSkinnedTable(\"a\");", true},
      {"IsSkinnedTable();", false},
      {"NavToSkinSelection();", true},
      {"NavToSkinSelection(1);", false},
      {"IsPackage(1);", false},
      {"CheckTableVersion(1);", false},
      {"OpenTeamManagement();", true},
      {"OpenTeamManagement(0);", false},
      {"GetSkinSelectTooltipKey();", true},
      {"StartSkillzGame(1);", false},
      // The menu screen's own functions are there too.
      {"StartGame();", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A call with the wrong number of arguments fails as a script error, so Run returns false.
    EXPECT_EQ(Run(c.call), c.runs);
  }
  // Options read the caption natively; scripts cannot take UTF-16 text.
  EXPECT_FALSE(Run("GetSkinSelectorCaption(\"a\");"));
  ASSERT_NE(layer->mCurrent, nullptr);
  // The accepted NavToSkinSelection call left the layer on the selector.
  EXPECT_EQ(layer->mCurrent->GetName(), Jy::PureString("SkinSelectorScreen"));
}

TEST_F(TableScreenTest, TheTournamentGameRunsUntilStopped) {
  AddScreens<cScriptedTableScreen>();
  // The game runs as a process that is not started at once.
  ASSERT_TRUE(Run("StartSkillzGame();"));
  PlatformLib::Process* found = nullptr;
  // Ten updates let the process start and reach its working state.
  for (int frame = 0; frame < 10; ++frame) PlatformLib::gProcessManager.Update();
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
    PlatformLib::Process* process = PlatformLib::gProcessManager.GetActive(i);
    if (dynamic_cast<cJXSkillzGameProcess*>(process) != nullptr) found = process;
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), Jy::PureString("cSkillzGameProcess"));
  EXPECT_EQ(found->GetState(), PlatformLib::eProcessState::Work);
  // Stopped, then updated, so the process ends before teardown.
  found->Stop();
  for (int frame = 0; frame < 5; ++frame) PlatformLib::gProcessManager.Update();
}

TEST_F(TableScreenTest, EachInterfaceServesOnlyItsOwnScreenKind) {
  cTableScreen plain;
  // The scripted interface name is refused by a plain table screen.
  plain.SetCustomInterface(Jy::PureString("cScriptedTableScreenMenuInterface"));
  EXPECT_EQ(plain.GetCustomInterface(), nullptr) << "a table screen is no scripted one";
  // A plain menu screen refuses the table screen's interface as well.
  cMenuScreen menu;
  menu.SetCustomInterface(Jy::PureString("cTableScreenMenuInterface"));
  EXPECT_EQ(menu.GetCustomInterface(), nullptr);

  cScriptedTableScreen scripted;
  // A scripted screen accepts both names, because it is a table screen too.
  for (const char* name : {"cTableScreenMenuInterface", "cScriptedTableScreenMenuInterface"}) {
    SCOPED_TRACE(name);
    scripted.SetCustomInterface(Jy::PureString(name));
    cGUIMenuInterface* custom = scripted.GetCustomInterface();
    ASSERT_NE(custom, nullptr);
    // Options naming the screen's class or its bases reach the screen, as
    // an object of its own class.
    for (const cClassRTIBase* target : {static_cast<const cClassRTIBase*>(&cTableScreen::s_ClassRTI),
                                        static_cast<const cClassRTIBase*>(&cMenuScreen::s_ClassRTI)}) {
      // Asking for either base class gives the same object, carrying the scripted class.
      const cObjectPtr reached = custom->TargetOf(target);
      EXPECT_EQ(reached.mObject, static_cast<void*>(&scripted));
      EXPECT_EQ(reached.mClass, &cScriptedTableScreen::s_ClassRTI);
    }
  }
}

}  // namespace
