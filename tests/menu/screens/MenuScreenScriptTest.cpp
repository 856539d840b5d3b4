// The menu screen's script functions called from snippets with the screen
// as "this", on a screen layer without graphics: their argument checks,
// their answers, the game types "StartGame" and its siblings accept, the
// fixed screens they navigate to, the books, the tutorial, the support
// mail and the trailer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <cstring>
#include <vector>

#include "content/DownloadTableProcess.h"
#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/SQVM.h"
#include "menu/FeedbackMail.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/MenuTableGame.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/BookScreen.h"
#include "menu/screens/BookScreenOpenParams.h"
#include "menu/screens/MenuScreen.h"
#include "menu/screens/StartupScreen.h"
#include "menu/screens/TutorialLayer.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/menu/screens/FakeTableGame.h"
#include "tests/menu/screens/MenuScreenTestSupport.h"

namespace {

class MenuScreenScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSQVM.Init();
    EnsureMenuScreenClassesLinked();
    cClassRTIRegistry::GetInstance()->Initialize();
    gActiveTableID = -1;
    layer = std::make_unique<cLOMScreenLayer>();
    // `menu` is handed to its cGUIScreen right away, and the fixture never deletes it; the pointer
    // is kept only so tests can call the menu directly and read its game type.
    menu = new cMenuScreen;
    layer->AddScreen(new GUI::cGUIScreen(menu, "Menu", "", layer.get()));
    // These three names are the screens that NavToControlScreen, NavToLegalResourcesScreen and
    // NavToCommSettingsScreen must reach in TheFixedScreensAreReachedByName.
    for (const char* name : {"ControlsScreen", "LegalResourcesScreen", "CommunicationsSettingsScreen"})
      layer->AddScreen(new GUI::cGUIScreen(new cDelayedActivationScreen, name, "", layer.get()));
    // PostInitialize runs only after every screen has been added to the layer, so each screen is
    // initialized with the whole set present.
    for (GUI::cGUIScreen* screen : layer->mScreens) screen->PostInitialize();
    // The reference pairs the menu with its runtime class. Run and Answer pass it as the snippet's
    // "this", so calls like StartGame(0) reach the menu's own functions.
    self = gSQVM.CreateObjectRef(cObjectPtr(menu, menu->GetClass()));
  }
  // The script reference is dropped first and the VM is shut down last, so nothing still points
  // into the VM when it goes; any leftover message boxes are ended in between.
  void TearDown() override {
    self = cSQRef();
    layer.reset();
    MenuTest::EndMessageBoxes();
    gSQVM.Shutdown();
  }
  // Returns true only when the snippet both compiles and runs to its end. A function called with
  // the wrong number or kind of arguments therefore reads as false.
  bool Run(const std::string& text) { return MenuTest::RunSnippet(self, text); }
  // Same as Run, and also writes the snippet's bool return value into `result`.
  bool Answer(const std::string& text, bool& result) { return MenuTest::AskSnippet(self, text, result); }

  std::unique_ptr<cLOMScreenLayer> layer;
  cMenuScreen* menu = nullptr;
  cSQRef self;
};

// Only success or failure is checked. "StartGame(0);" runs while "StartGame();" and "StartGame(0,
// 1);" fail, so StartGame takes exactly one argument. NavToBookScreen accepts null but not an
// integer or two values.
TEST_F(MenuScreenScriptTest, FunctionsCheckTheirArgumentCounts) {
  struct Case {
    const char* call;
    bool runs;
  } cases[] = {
      {"StartGame(0);", true},
      {"StartGame();", false},
      {"StartGame(0, 1);", false},
      {"StartSingleGame();", true},
      {"StartSingleGame(1);", false},
      {"StartOfflineGame();", true},
      {"StartLocalMultiGame(2);", true},
      {"StartLocalMultiGame();", false},
      {"NavToScreen(\"Menu\");", false},
      {"TableFeatures();", false},
      {"TableFeatures(0);", true},
      {"IsSideChangeDisabled();", false},
      {"DeleteTable(1);", false},
      {"NavToControlScreen(1);", false},
      {"UpdateTable();", false},
      {"UpdateTable(0);", true},
      {"NavToBookScreen();", false},
      {"NavToBookScreen(null);", true},
      {"NavToBookScreen(1);", false},
      {"NavToBookScreen(1, 2);", false},
      {"NavToTutorialScreen(1);", false},
      {"NavToHTPScreen(1);", false},
      {"FeedbackMail(1);", false},
      {"WatchTrailer();", false},
      {"WatchTrailer(0);", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // SCOPED_TRACE tags any failure with the call text, since every case shares this one
    // assertion.
    EXPECT_EQ(Run(c.call), c.runs);
  }
}

// Four query functions give fixed answers on this layer: comm settings and the legal screen are
// enabled; side change and personal data management are not.
TEST_F(MenuScreenScriptTest, TheAnswersOfTheQuestions) {
  struct Case {
    const char* call;
    bool expected;
  } cases[] = {
      {"return IsCommSettingsEnabled();", true},
      {"return IsLegalScreenEnabled();", true},
      {"return IsSideChangeDisabled(\"left\");", false},
      {"return IsManagePersonalDataEnabled();", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // `result` starts as the opposite of the expected answer. A snippet that never writes it then
    // fails the check instead of passing by chance.
    bool result = !c.expected;
    ASSERT_TRUE(Answer(c.call, result));
    EXPECT_EQ(result, c.expected);
  }
}

// The game type persists from case to case, so the order matters. 2 is taken; 9 is refused and 2
// stays; -1 is taken; -2 is refused and -1 stays; offline sets 0; 4 is taken; 5 is refused and 4
// stays.
TEST_F(MenuScreenScriptTest, GameTypesOutsideTheTableGamesAreRefused) {
  struct Case {
    const char* call;
    std::int32_t type;
  } cases[] = {
      {"StartLocalMultiGame(2);", 2},
      {"StartGame(9);", 2},
      {"StartSingleGame();", 0},
      {"StartGame(-1);", -1},
      {"StartLocalMultiGame(-2);", -1},
      {"StartOfflineGame();", 0},
      {"StartGame(4);", 4},
      {"StartGame(5);", 4},
  };
  // No table is selected: the type is kept, nothing starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_TRUE(Run(c.call));
    EXPECT_EQ(menu->GetGameType(), c.type);
  }
  // After all eight calls no screen is current: with no table selected, none of the start
  // functions navigated anywhere.
  EXPECT_EQ(layer->mCurrent, nullptr);
}

TEST_F(MenuScreenScriptTest, TheFixedScreensAreReachedByName) {
  struct Case {
    const char* call;
    const char* screen;
  } cases[] = {
      {"NavToControlScreen();", "ControlsScreen"},
      {"NavToLegalResourcesScreen();", "LegalResourcesScreen"},
      {"NavToCommSettingsScreen();", "CommunicationsSettingsScreen"},
      {"NavToScreen(\"ControlsScreen\", 0);", "ControlsScreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_TRUE(Run(c.call));
    ASSERT_NE(layer->mCurrent, nullptr);
    // NavToScreen given a name and a second argument reaches the same screen as
    // NavToControlScreen; the comparison is by screen name.
    EXPECT_EQ(layer->mCurrent->GetName(), Jy::PureString(c.screen));
  }
}

TEST_F(MenuScreenScriptTest, UpdatingATableTooNewForTheProgramAsksForAPatch) {
  // Table 41's record claims a data version one above kTableDataVersion, so the program is too old
  // to use it.
  gTableInfoHolder.GetCreateTableInfo(41).tableInfo.appVersion =
      cDelayedActivationScreen::kTableDataVersion + 1;
  // No table selected: nothing at all, neither a box nor a download (what
  // earlier tests of the program left running may still be there).
  ASSERT_TRUE(Run("UpdateTable(0);"));
  // Three updates let anything UpdateTable queued get started. A pending count of zero afterwards
  // shows the call queued nothing.
  for (int i = 0; i < 3; ++i) PlatformLib::gProcessManager.Update();
  EXPECT_EQ(PlatformLib::gProcessManager.GetPendingCount(), 0);
  // Other processes may remain active from earlier work, so only the absence of a message box and
  // of a table download is checked.
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
    PlatformLib::Process* process = PlatformLib::gProcessManager.GetActive(i);
    EXPECT_EQ(dynamic_cast<cGUIMsgBoxProcess*>(process), nullptr);
    EXPECT_EQ(dynamic_cast<cZaruvidDownloadTableProcess*>(process), nullptr);
  }
  // With table 41 selected, the same call now has a table to check against the program's version.
  gActiveTableID = 41;
  ASSERT_TRUE(Run("UpdateTable(0);"));
  // One update is enough for the queued box process to become active.
  PlatformLib::gProcessManager.Update();
  bool patch = false;
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
    auto* box = dynamic_cast<cGUIMsgBoxProcess*>(PlatformLib::gProcessManager.GetActive(i));
    if (box == nullptr) continue;
    // Without a string table the key stands as the box's text.
    const Jy::Ucs2& text = box->GetLiteralText();
    std::string shown;
    // Each UCS-2 unit is narrowed to a char, which is enough to compare the plain-ASCII key.
    for (std::int32_t k = 0; k < text.length; ++k) shown += static_cast<char>(text.data[k]);
    // The key counts whether the box carries it as a text key or as literal text.
    patch = patch || box->GetTextKey() == Jy::PureString("PATCH_REQUIRED") || shown == "PATCH_REQUIRED";
  }
  EXPECT_TRUE(patch);
  // A table too new for the program gets the patch question only; no download process is started.
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i)
    EXPECT_EQ(dynamic_cast<cZaruvidDownloadTableProcess*>(PlatformLib::gProcessManager.GetActive(i)),
              nullptr);
  // The table records and the selection are globals, so they are cleared here for later tests.
  gTableInfoHolder.tables.removeAll();
  gActiveTableID = -1;
}

TEST_F(MenuScreenScriptTest, TheStartupScreenAddsItsOwnFunctions) {
  auto* startup = new cStartupScreen;
  layer->AddScreen(new GUI::cGUIScreen(startup, "StartupScreen", "", layer.get()));
  // `self` is rebound so that the snippets below run with the startup screen as "this".
  self = gSQVM.CreateObjectRef(cObjectPtr(startup, startup->GetClass()));
  bool result = true;
  // `result` starts true, so a false answer proves CanPlay actually wrote it.
  ASSERT_TRUE(Answer("return CanPlay();", result));
  EXPECT_FALSE(result) << "no table";
  // CanPlay follows gActiveTableID alone: table 3 has no record in gTableInfoHolder, yet the
  // answer becomes true.
  gActiveTableID = 3;
  ASSERT_TRUE(Answer("return CanPlay();", result));
  EXPECT_TRUE(result);
  // The selection is reset before StartGame, so the table id below can only come from the record.
  gActiveTableID = -1;
  // PLAY takes the first startable table, which the menus then show when
  // they come back from it.
  cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(6);
  // An installed state together with hasTableInfo is what makes table 6 startable for StartGame.
  record.state = cTableInfoBase::kStateInstalled;
  record.hasTableInfo = true;
  ASSERT_TRUE(Run("StartGame(0);"));
  EXPECT_EQ(gActiveTableID, 6);
  gTableInfoHolder.tables.removeAll();
  gActiveTableID = -1;
  // The base's functions are there too.
  ASSERT_TRUE(Answer("return IsCommSettingsEnabled();", result));
  EXPECT_TRUE(result);
}

// Shown, the start-up screen makes the table PLAY would start the active
// one, so that the info pane beside it shows that table; a table already
// chosen stays.
TEST_F(MenuScreenScriptTest, TheStartupScreenShowsTheTablePlayWouldStart) {
  auto* startup = new cStartupScreen;
  layer->AddScreen(new GUI::cGUIScreen(startup, "StartupScreen", "", layer.get()));
  // Activating with no table record leaves the selection at -1.
  startup->Activate(0);
  EXPECT_EQ(gActiveTableID, -1) << "no table to show";
  cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(6);
  record.state = cTableInfoBase::kStateInstalled;
  record.hasTableInfo = true;
  // Once table 6 is startable, activation selects it.
  startup->Activate(0);
  EXPECT_EQ(gActiveTableID, 6);
  // A selection already made (table 4) survives activation, even though table 6 is startable.
  gActiveTableID = 4;
  startup->Activate(0);
  EXPECT_EQ(gActiveTableID, 4);
  gTableInfoHolder.tables.removeAll();
  gActiveTableID = -1;
}

}  // namespace

namespace {

// A book screen without a movie: it keeps what it is filled with and
// counts its showings.
class ProbeBook : public cBookScreen {
 public:
  // Only the showings are counted. The other transition hooks do nothing, so opening a book
  // completes at once and keeps what it was filled with.
  void Activate(std::int32_t) override { ++shown; }
  void StartActivation() override {}
  void Deactivate(std::int32_t) override {}
  void Deactivated() override {}
  int shown = 0;
};

// Books, the tutorial, the support mail and the trailer, with the screens
// and services they reach.
class MenuScreenBookTest : public MenuScreenScriptTest {
 protected:
  // The global string table is swapped for the fixture's own and the old one is saved. The two
  // books are books[0] "BookScreen" and books[1] "TableGuide", in that order.
  void SetUp() override {
    MenuScreenScriptTest::SetUp();
    savedTable = StringTable::sInstance;
    StringTable::sInstance = &strings;
    for (const char* name : {"BookScreen", "TableGuide"}) {
      auto* book = new ProbeBook;
      books.push_back(book);
      layer->AddScreen(new GUI::cGUIScreen(book, name, "", layer.get()));
    }
  }
  void TearDown() override {
    // The table game and the trailer hook are globals and are cleared before the base teardown;
    // the saved string table is restored last.
    cMenuTableGame::Install(nullptr);
    cDelayedActivationScreen::SetTrailerHook(nullptr);
    MenuScreenScriptTest::TearDown();
    StringTable::sInstance = savedTable;
  }
  void AddText(const char* key) {
    Jy::Ucs2 text;
    // The key becomes its own text, so books and boxes show their keys.
    text.set(key, static_cast<std::int32_t>(std::strlen(key)));
    strings.addData(key, text);
    // The table is re-sorted after every addition, so it is in order whenever a book is opened.
    strings.sort();
  }
  void Open(cBookScreenOpenParams& params) {
    // This calls the menu directly from C++, wrapping the parameters with their class info, the
    // form a script argument would take.
    menu->NavToBookScreen(cObjectPtr(&params, &cBookScreenOpenParams::s_ClassRTI));
  }
  Jy::PureString Current() const {
    // Returns an empty name when no screen is current, so a failed open compares unequal to any
    // screen name.
    return layer->mCurrent != nullptr ? layer->mCurrent->GetName() : Jy::PureString();
  }

  StringTable strings;
  StringTable* savedTable = nullptr;
  std::vector<ProbeBook*> books;
};

TEST_F(MenuScreenBookTest, AGeneralBookTakesItsPrefixAsItStands) {
  AddText("MY_BOOK_01_HEAD");
  AddText("MY_BOOK_01_1");
  cBookScreenOpenParams params;
  params.SetPrefix("MY_BOOK");
  params.SetTitle("HOWTOPLAY");
  params.mHAlign = 3;
  Open(params);
  EXPECT_EQ(Current(), Jy::PureString("BookScreen"));
  const BookInfo& book = books[0]->GetInfo();
  // One page: MY_BOOK_01_HEAD together with MY_BOOK_01_1 makes page 1, and there is no _01_2.
  EXPECT_EQ(book.GetPageCount(), 1);
  EXPECT_EQ(book.titleKey, Jy::PureString("HOWTOPLAY"));
  EXPECT_EQ(book.horizontalAlignment, 3);
  EXPECT_EQ(book.verticalAlignment, 1) << "the default";
}

TEST_F(MenuScreenBookTest, TheRuleSheetNamesTheRunningTableInCapitals) {
  MenuTest::FakeTableGame game;  // plays table 7
  cMenuTableGame::Install(&game);
  gTableInfoHolder.GetCreateTableInfo(7).hasTableInfo = true;
  // The record was created just above by GetCreateTableInfo, so the lookup by id 7 finds it.
  gTableInfoHolder.FindTableInfoPtrByContextID(7)->tableInfo.shortName = Jy::String("abc");
  cBookScreenOpenParams params;
  params.mTableGuide = true;
  // "%n" stands for the running table's short name in capitals: "abc" makes "ABC_RULES".
  params.SetPrefix("%n_rules");
  params.SetTitle("RULESHEET");
  // Without a page the rule sheet is not opened.
  Open(params);
  // mTableGuide sends the rule sheet to books[1], "TableGuide". With no ABC_RULES texts yet it
  // gets no pages and no screen becomes current.
  EXPECT_EQ(books[1]->GetPageCount(), 0);
  EXPECT_EQ(layer->mCurrent, nullptr);
  AddText("ABC_RULES_01_HEAD");
  AddText("ABC_RULES_01_1");
  AddText("ABC_RULES_01_2");
  Open(params);
  // HEAD plus _01_1 and _01_2 gives two pages.
  EXPECT_EQ(books[1]->GetPageCount(), 2) << "ABC_RULES";
  EXPECT_EQ(Current(), Jy::PureString("TableGuide"));
  EXPECT_EQ(books[0]->GetPageCount(), 0) << "the general book is left alone";
  gTableInfoHolder.tables.removeAll();
}

TEST_F(MenuScreenBookTest, ThePrefixAndTitleAreCutOnACharacterBoundary) {
  // A two-byte UTF-8 character, used to test cuts that would fall inside it.
  const std::string e = "\xC3\xA9";  // two bytes
  struct Case {
    std::string given, kept;
  } cases[] = {
      {std::string(32, 'a'), std::string(32, 'a')},
      {std::string(33, 'a'), std::string(32, 'a')},
      {std::string(31, 'a') + e, std::string(31, 'a')},
      {std::string(30, 'a') + e + "b", std::string(30, 'a') + e},
  };
  // The limit is 32 bytes. With 31 'a' plus é (33 bytes), é would be split, so it is dropped and
  // 31 bytes remain. With 30 'a', é and 'b' (33 bytes), cutting 'b' leaves exactly 32 bytes ending
  // in é.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    cBookScreenOpenParams params;
    params.SetPrefix(Jy::PureString(c.given.c_str()));
    params.SetTitle(Jy::PureString(c.given.c_str()));
    EXPECT_EQ(std::string(params.GetPrefix().data, static_cast<std::size_t>(params.GetPrefix().length)),
              c.kept);
    EXPECT_EQ(std::string(params.GetTitle().data, static_cast<std::size_t>(params.GetTitle().length)),
              c.kept);
  }
}

TEST_F(MenuScreenBookTest, TheHowToPlayBookAndTheGeneralOnesShareTheBookScreen) {
  AddText("HTP_GENERAL_01_HEAD");
  AddText("HTP_GENERAL_01_1");
  // NavToHTPScreen fills the general book from the HTP_GENERAL texts with title HOWTOPLAY and
  // horizontal alignment 2, then shows it once.
  ASSERT_TRUE(Run("NavToHTPScreen();"));
  EXPECT_EQ(Current(), Jy::PureString("BookScreen"));
  EXPECT_EQ(books[0]->GetPageCount(), 1);
  EXPECT_EQ(books[0]->GetInfo().titleKey, Jy::PureString("HOWTOPLAY"));
  EXPECT_EQ(books[0]->GetInfo().horizontalAlignment, 2);
  EXPECT_EQ(books[0]->shown, 1);
  // Anything but the parameters opens nothing.
  ASSERT_TRUE(Run("NavToBookScreen(this);"));
  EXPECT_EQ(books[0]->shown, 1);
  EXPECT_EQ(books[1]->shown, 0);
}

TEST_F(MenuScreenBookTest, TheTutorialRunsOverTheMenus) {
  auto* tutorial = new cTutorialLayer;
  tutorial->SetLayerName(cTutorialLayer::kLayerName);
  // `held` keeps a reference to the layer for the whole test, across its adding to and removal
  // from gGUI.
  const Jy::SharedPointer<GUI::cGUILayer> held(tutorial);
  GUI::gGUI.AddGUILayer(tutorial);
  ASSERT_TRUE(Run("NavToTutorialScreen();"));
  EXPECT_TRUE(tutorial->IsActive());
  EXPECT_EQ(tutorial->GetActivationName(), Jy::PureString("Button"));
  // The layer is deactivated and removed before the second call, which must then run without
  // finding it.
  tutorial->Deactivate();
  GUI::gGUI.RemoveGUILayer(tutorial);
  // Without the layer nothing runs.
  EXPECT_TRUE(Run("NavToTutorialScreen();"));
}

TEST_F(MenuScreenBookTest, TheSupportMailAndTheTrailerStartTheirWork) {
  ASSERT_TRUE(Run("FeedbackMail();"));
  PlatformLib::gProcessManager.Update();
  // The handle keeps the mail process reachable after the loop, for the state checks below.
  PlatformLib::PPtr<cSendFeedbackMailProcess> mail;
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
    if (auto* found = dynamic_cast<cSendFeedbackMailProcess*>(PlatformLib::gProcessManager.GetActive(i)))
      mail = PlatformLib::PPtr<cSendFeedbackMailProcess>(found);
  }
  ASSERT_FALSE(mail.IsNull());
  // Its question is asked; taken away unanswered, the mail ends there.
  PlatformLib::gProcessManager.Update();
  ASSERT_NE(mail->GetMsgBoxProcess(), nullptr);
  mail->GetMsgBoxProcess()->Invalidate(true);
  // Ten updates at most, so a mail that never finishes fails the check instead of hanging.
  for (int i = 0; i < 10 && mail->GetState() != PlatformLib::eProcessState::Finished; ++i)
    PlatformLib::gProcessManager.Update();
  EXPECT_EQ(mail->GetState(), PlatformLib::eProcessState::Finished);
  // Removes the box service the mail brought up, so no later test finds it.
  if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();

  // Static so the hook lambda below can reach it without capturing anything.
  static std::vector<std::int32_t> trailers;
  trailers.clear();
  // Without a player nothing is shown.
  ASSERT_TRUE(Run("WatchTrailer(3);"));
  // From here every trailer the menu plays is recorded by id.
  cDelayedActivationScreen::SetTrailerHook([](std::int32_t id) { trailers.push_back(id); });
  ASSERT_TRUE(Run("WatchTrailer(3);"));
  // The argument 3 is not what is played: with gActiveTableID at -1 the selected table's id, -1,
  // is passed to the hook.
  EXPECT_EQ(trailers, std::vector<std::int32_t>{-1}) << "the selected table's";
}

}  // namespace
