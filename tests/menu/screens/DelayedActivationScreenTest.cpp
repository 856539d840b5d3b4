// The menu screen base on a screen layer without graphics: the spots that
// hold an activation back, the chrome calls (recorded by a chrome of the
// test), the default focus, Back and Home with the exit boxes, keys and
// shortcut buttons, the table viewport and version check, and the jobs
// that store and restore the running table.
#include "menu/screens/DelayedActivationScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/input/GUIButtonEvent.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/GUIStarterObject.h"
#include "menu/MenuTableGame.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/TableStateJobs.h"
#include "online/OnlinePlayer.h"
#include "online/ZaruvidAVCHandler.h"
#include "platformlib/process/JobManager.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/CommonHelpers.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/menu/screens/FakeTableGame.h"
#include "vornix/DataBufferIOHandler.h"

DEFINE_MSGBOX_TEST_PRESENTER()

namespace {

using MenuTest::FakeTableGame;

// A chrome that records what the screens ask of it.
class RecordingChrome : public cTabletScreenLayerHandler {
 public:
  // Narrows each UCS-2 unit to one char, so only ASCII titles compare exactly; the entry reads
  // title:<text>:<style>, e.g. title:COLLECTION:0.
  void SetTitle(const Jy::PureUcs2& text, std::int32_t style) override {
    std::string utf8;
    for (std::int32_t i = 0; i < text.length; ++i) utf8 += static_cast<char>(text.data[i]);
    calls.push_back("title:" + utf8 + ":" + std::to_string(style));
  }
  // Two distinct entries, so a test can tell a forced hide from a plain one.
  void HideTitle(bool force) override { calls.push_back(force ? "hidetitle:force" : "hidetitle"); }
  // Keeps the node so a test can compare it by address with the screen's GetBackNode.
  void ShowBackButton(cGUIMultiScreenButton::cScreenNavNode* node) override {
    calls.push_back("showback");
    back = node;
  }
  void HideBackButton() override { calls.push_back("hideback"); }
  void ShowHomeButton(cGUIMultiScreenButton::cScreenNavNode* node) override {
    calls.push_back("showhome");
    home = node;
  }
  void HideHomeButton() override { calls.push_back("hidehome"); }
  // Records the call and still forwards it to the base, so the layer's real background change
  // happens as usual.
  void ChangeBGState(std::int32_t state) override {
    calls.push_back("bg:" + std::to_string(state));
    cTabletScreenLayerHandler::ChangeBGState(state);
  }
  // Linear search over everything recorded; order and repeats are ignored.
  bool Has(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }

  std::vector<std::string> calls;
  cGUIMultiScreenButton::cScreenNavNode* back = nullptr;
  cGUIMultiScreenButton::cScreenNavNode* home = nullptr;
};

// A screen whose out-animation lasts while `holdOut` is set; it counts its
// frames of activity.
class TestScreen : public cDelayedActivationScreen {
 public:
  // Returning false keeps the out-animation running, so the screen does not finish leaving while
  // holdOut is set; it finishes on the first frame after holdOut is cleared.
  bool OnDeactivate(float) override { return !holdOut; }
  // Chains to the base first, so its leaving work still runs; the counter shows how many exits
  // completed.
  void Deactivated() override {
    cDelayedActivationScreen::Deactivated();
    ++deactivations;
  }
  // Records the frame in which the base let activation begin; -1 means it never began. frame is
  // dereferenced, so add() must have set it.
  void StartActivation() override { startedAtFrame = *frame; }
  // Takes every button code the layer delivers and records it, so tests can read the translated
  // codes.
  bool OnButtonEvent(GUI::sButtonEventData& event) override {
    buttons.push_back(event.button);
    return true;
  }

  bool holdOut = false;
  int deactivations = 0;
  int startedAtFrame = -1;
  const int* frame = nullptr;
  std::vector<std::int32_t> buttons;
};

class DelayedActivationScreenTest : public ::testing::Test {
 protected:
  // Each key maps to its own name as text, so a message box or title shows the key, e.g.
  // PATCH_REQUIRED; the global table is saved here and put back in TearDown.
  void SetUp() override {
    savedTable = StringTable::sInstance;
    for (const char* key : {"REALLYWANTEXITTOMAINMENU", "EXITGAME_PROGRESSLOST",
                            "EXITGAME_PROGRESSLOST_W_BOOSTER", "PATCH_REQUIRED", "GO_ONLINE", "COLLECTION"}) {
      Jy::Ucs2 text;
      text.set(key, static_cast<std::int32_t>(std::strlen(key)));
      strings.addData(key, text);
    }
    strings.sort();
    StringTable::sInstance = &strings;
    layer = std::make_unique<cLOMScreenLayer>();
    chrome = new RecordingChrome;
    layer->SetHandler(chrome);
    // -1 stands for no selected table throughout these tests; avcBase lets later checks compare
    // the AVC disable count relative to the start.
    gActiveTableID = -1;
    gGroupSelected = false;
    avcBase = gAVCHandler.GetDisableCount();
  }
  void TearDown() override {
    // The layer goes first, then the game and any box, and leftover processes are run out before
    // the test's string table is swapped back.
    layer.reset();
    cMenuTableGame::Install(nullptr);
    closeBoxes();
    settle();
    StringTable::sInstance = savedTable;
  }
  // Runs the process manager until nothing is active or pending, capped at 20 passes so a process
  // that keeps queueing work cannot hang a test.
  static void settle() {
    for (int i = 0;
         i < 20 &&
         PlatformLib::gProcessManager.GetActiveCount() + PlatformLib::gProcessManager.GetPendingCount() > 0;
         ++i)
      PlatformLib::gProcessManager.Update();
  }

  template <class H = TestScreen>
  H* add(const char* name) {
    // Returns the handler, not the screen; only a TestScreen gets the frame counter, while other
    // handlers such as cLoadingScreen are added untouched.
    auto* handler = new H;
    if constexpr (std::is_same_v<H, TestScreen>) handler->frame = &frameNo;
    auto* screen = new GUI::cGUIScreen(handler, name, "", layer.get());
    layer->AddScreen(screen);
    return handler;
  }
  void postInitialize() {
    // Tests call this after every add and before the first Activate.
    for (GUI::cGUIScreen* screen : layer->mScreens) screen->PostInitialize();
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      // frameNo rises before Process, so a StartActivation inside that pass records the new frame
      // number; each pass is one 60 Hz step.
      ++frameNo;
      layer->Process(1.0f / 60.0f);
    }
  }
  // Ends every box the service holds.
  static void closeBoxes() {
    // Destroy is only called when a handler exists.
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
  }
  // The text of the one box the service holds (shown, or waiting for a
  // presenter), opened by the process manager.
  std::string openBoxText() {
    // Five updates give the process manager time to open a queued box.
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    const cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
    // Any count but one gives "<n>", e.g. "<0>" when no box was opened, which tests use to assert
    // that none appeared.
    if (MsgBoxTest::HeldCount() != 1 || box == nullptr)
      return "<" + std::to_string(MsgBoxTest::HeldCount()) + ">";
    const Jy::Ucs2& text = box->text;
    std::string utf8;
    for (std::int32_t i = 0; i < text.length; ++i) utf8 += static_cast<char>(text.data[i]);
    return utf8;
  }

  StringTable strings;
  StringTable* savedTable = nullptr;
  std::unique_ptr<cLOMScreenLayer> layer;
  RecordingChrome* chrome = nullptr;
  int frameNo = 0;
  std::int32_t avcBase = 0;
};

// The second screen needs the right menu spot the first still holds while its out-animation is
// held.
TEST_F(DelayedActivationScreenTest, AScreenThatNeedsTheMenuSpotWaitsForThePreviousScreenToLeave) {
  TestScreen* first = add("First");
  TestScreen* second = add("Second");
  postInitialize();
  layer->Activate("First", 0);
  frames(1);
  EXPECT_TRUE(first->HoldsRightMenuSpot());
  EXPECT_EQ(layer->GetRightMenuSpotHolder(), first);

  // Keeps the first screen leaving, and so holding the spot, across the NavForward.
  first->holdOut = true;
  layer->NavForward("Second", 0, 0);
  frames(5);
  EXPECT_EQ(second->startedAtFrame, -1) << "the spot is still the first screen's";
  EXPECT_FALSE(second->HoldsRightMenuSpot());

  first->holdOut = false;
  frames(1);
  // The frame in which the first screen finished leaving and gave the spot up.
  const int released = frameNo;
  EXPECT_EQ(first->deactivations, 1);
  EXPECT_FALSE(first->HoldsRightMenuSpot());
  frames(1);
  ASSERT_NE(second->startedAtFrame, -1);
  // Deactivating screens step before the current one, so the spot is free
  // in the same pass.
  EXPECT_EQ(second->startedAtFrame, released);
  EXPECT_EQ(layer->GetRightMenuSpotHolder(), second);
}

TEST_F(DelayedActivationScreenTest, TheScreenLockAndTheInfoPaneSpotAreTakenOnlyWhenAsked) {
  TestScreen* locker = add("Locker");
  TestScreen* other = add("Other");
  // Both flags make the screen wait for the screen lock and the info-pane spot as well as the menu
  // spot.
  locker->mLockScreen = true;
  locker->mLockInfoPaneSpot = true;
  postInitialize();
  // Someone else holds the screen lock: the activation waits.
  int stranger = 0;
  // Any address serves as the lock owner; the same address must be passed to UnlockScreen.
  ASSERT_TRUE(layer->LockScreen(&stranger));
  layer->Activate("Locker", 0);
  frames(3);
  EXPECT_EQ(locker->startedAtFrame, -1);
  EXPECT_TRUE(locker->HoldsRightMenuSpot()) << "each spot is remembered as it is taken";
  layer->UnlockScreen(&stranger);
  frames(1);
  EXPECT_NE(locker->startedAtFrame, -1);
  EXPECT_EQ(layer->GetScreenLockHolder(), locker);
  EXPECT_EQ(layer->GetInfoPaneSpotHolder(), locker);
  // Without the flags only the menu spot is taken.
  layer->NavForward("Other", 0, 0);
  frames(2);
  EXPECT_EQ(layer->GetScreenLockHolder(), nullptr);
  EXPECT_EQ(layer->GetInfoPaneSpotHolder(), nullptr);
  EXPECT_TRUE(other->HoldsInfoPaneSpot()) << "a spot it does not lock counts as held";
}

TEST_F(DelayedActivationScreenTest, ChromeTitleButtonsBackgroundAndTheEnterEventFollowTheProperties) {
  std::vector<std::string> entered;
  struct Listener {
    std::vector<std::string>* names;
    // The handler is registered only for the enter-screen event, which is what makes the
    // static_cast hold.
    void On(cObjectPtr event) {
      const auto* e = static_cast<const cZaruvidOnEnterScreenEvent*>(event.mObject);
      names->emplace_back(e->GetScreenName().data, static_cast<std::size_t>(e->GetScreenName().length));
    }
  } listener{&entered};
  using Handler = PlatformLib::EventHandler<void(cObjectPtr)>;
  // Registered for this test's scope only; each screen entry appends its name to entered.
  Handler handler(cZaruvidOnEnterScreenEvent::s_ClassRTI.mEvent,
                  Jy::Delegate<void(cObjectPtr)>::create<Listener, &Listener::On>(listener));

  TestScreen* keyed = add("Keyed");
  keyed->SetTitleKey("COLLECTION");
  keyed->mTableNameToTitle = true;
  // A non-zero state is used so its bg:3 call stands out from a default one.
  keyed->mBGState = 3;
  TestScreen* plain = add("Plain");
  plain->mUseHomeButton = false;
  postInitialize();
  gActiveTableID = 5;  // no record: the key wins anyway

  layer->Activate("Keyed", 0);
  // Checked before any frame: activation hides the title at once and the keyed title is set on the
  // first frame.
  EXPECT_TRUE(chrome->Has("hidetitle")) << "a key: the title is not forced away";
  frames(1);
  EXPECT_TRUE(chrome->Has("title:COLLECTION:0"));
  EXPECT_TRUE(chrome->Has("bg:3"));
  EXPECT_EQ(chrome->back, &keyed->GetBackNode());
  EXPECT_EQ(chrome->home, &keyed->GetHomeNode());
  // One hold over the start count while a screen is shown.
  EXPECT_EQ(gAVCHandler.GetDisableCount(), avcBase + 1) << "the AVC display is held off while shown";
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0], "Keyed");

  // Cleared so the following checks see only the Plain screen's calls.
  chrome->calls.clear();
  gActiveTableID = -1;
  layer->NavForward("Plain", 0, 0);
  frames(3);
  EXPECT_TRUE(chrome->Has("hidetitle:force")) << "no key: the title is hidden";
  EXPECT_TRUE(chrome->Has("hidehome"));
  EXPECT_FALSE(chrome->Has("showhome"));
  EXPECT_TRUE(chrome->Has("showback"));
  // Still base + 1: Keyed gave its hold back and Plain took its own.
  EXPECT_EQ(gAVCHandler.GetDisableCount(), avcBase + 1) << "the first screen gave its hold back";
  EXPECT_EQ(entered.size(), 2u);

  // Taken down and up around a turn: no event, no background change.
  chrome->calls.clear();
  // A kReactivation pair is a takedown and rebuild of the same screen, so it raises no enter event
  // and sets no background.
  layer->mCurrent->Deactivate(cDelayedActivationScreen::kReactivation);
  layer->mCurrent->Activate(cDelayedActivationScreen::kReactivation);
  frames(1);
  EXPECT_EQ(entered.size(), 2u);
  EXPECT_FALSE(chrome->Has("bg:0"));
}

TEST_F(DelayedActivationScreenTest, BackIsTheDefaultFocusWhenBothChromeButtonsAreUsed) {
  TestScreen* both = add("Both");
  TestScreen* homeOnly = add("HomeOnly");
  homeOnly->mUseBackButton = false;
  TestScreen* none = add("None");
  none->mUseBackButton = false;
  none->mUseHomeButton = false;
  postInitialize();
  // With both chrome buttons, Back is first in the navigation layout and Home stays active; with
  // Home only, Home is first and Back inactive; with neither, there is no first node.
  EXPECT_EQ(both->GetScreen()->GetNavigationLayout().mFirst, &both->GetBackNode());
  EXPECT_TRUE(both->GetHomeNode().IsActive());
  EXPECT_EQ(homeOnly->GetScreen()->GetNavigationLayout().mFirst, &homeOnly->GetHomeNode());
  EXPECT_FALSE(homeOnly->GetBackNode().IsActive());
  EXPECT_EQ(none->GetScreen()->GetNavigationLayout().mFirst, nullptr);
}

TEST_F(DelayedActivationScreenTest, BackWithOneScreenDoesNothingAndWithTwoGoesBack) {
  TestScreen* first = add("First");
  TestScreen* second = add("Second");
  postInitialize();
  layer->Activate("First", 0);
  frames(1);
  // With one screen on the stack there is nothing to go back to.
  first->OnDefaultBack();
  EXPECT_EQ(layer->mStack.count, 1);
  EXPECT_EQ(layer->mCurrent->GetHandler(), first);
  layer->NavForward("Second", 0, 0);
  frames(2);
  second->OnDefaultBack();
  frames(2);
  EXPECT_EQ(layer->mStack.count, 1);
  EXPECT_EQ(layer->mCurrent->GetHandler(), first);
}

// type, booster, running, over and guideData feed the fake game's answers; box is the string key
// the expected box shows.
struct HomeCase {
  std::int32_t type;
  bool booster, running, over, guideData;
  const char* box;  // null: leaves at once
};

TEST_F(DelayedActivationScreenTest, HomeInThePauseMenuAsksWhenProgressIsLost) {
  // By the cases: any non-zero type asks REALLYWANTEXITTOMAINMENU; with type 0, a booster asks
  // EXITGAME_PROGRESSLOST_W_BOOSTER, a running game or guide save data asks EXITGAME_PROGRESSLOST,
  // and an over game with neither leaves at once.
  const HomeCase cases[] = {
      {1, false, false, true, false, "REALLYWANTEXITTOMAINMENU"},
      {-1, false, false, true, false, "REALLYWANTEXITTOMAINMENU"},
      {1, true, true, false, false, "REALLYWANTEXITTOMAINMENU"},
      {0, true, false, true, false, "EXITGAME_PROGRESSLOST_W_BOOSTER"},
      {0, false, true, false, false, "EXITGAME_PROGRESSLOST"},
      {0, false, false, true, true, "EXITGAME_PROGRESSLOST"},
      {0, false, false, true, false, nullptr},
  };
  for (const HomeCase& c : cases) {
    // Each case gets a fresh layer and chrome, since a case that leaves makes LoadingScreen
    // current.
    layer = std::make_unique<cLOMScreenLayer>();
    chrome = new RecordingChrome;
    layer->SetHandler(chrome);
    layer->mPauseMenu = true;
    TestScreen* pause = add("Pause");
    // Leaving goes to the screen named LoadingScreen, so it must be on the layer.
    add<cLoadingScreen>("LoadingScreen");
    postInitialize();
    layer->Activate("Pause", 0);
    frames(1);
    FakeTableGame game;
    game.type = c.type;
    game.booster = c.booster;
    game.running = c.running;
    game.over = c.over;
    game.guideData = c.guideData;
    // Installed after the pause screen is showing and uninstalled at the end of each pass, because
    // game is local to the pass.
    cMenuTableGame::Install(&game);
    pause->OnDefaultHome();
    const std::string label = std::to_string(c.type) + (c.booster ? " booster" : "");
    if (c.box != nullptr) {
      EXPECT_EQ(openBoxText(), c.box) << label;
      EXPECT_EQ(layer->mCurrent->GetHandler(), pause) << label;
      closeBoxes();
      settle();
    } else {
      EXPECT_EQ(openBoxText(), "<0>") << label;
      EXPECT_EQ(layer->mCurrent->GetName(), Jy::PureString("LoadingScreen")) << label << ": leaves at once";
      auto* loading = static_cast<cLoadingScreen*>(layer->mCurrent->GetHandler());
      // Leaving hands the loading screen a flow object to run.
      EXPECT_NE(loading->GetGFObject(), nullptr);
    }
    // The pointer must go before the local game does.
    cMenuTableGame::Install(nullptr);
  }
}

TEST_F(DelayedActivationScreenTest, TheExitBoxConfirmsIntoTheLoadingScreen) {
  layer->mPauseMenu = true;
  TestScreen* pause = add("Pause");
  add<cLoadingScreen>("LoadingScreen");
  postInitialize();
  layer->Activate("Pause", 0);
  frames(1);
  // The player in front of the message-box layer.
  MsgBoxTest::ScopedPresenter presenter;
  FakeTableGame game;
  cMenuTableGame::Install(&game);
  pause->OnDefaultHome();
  // The default fake game (type 0, running) gives the progress-lost box.
  ASSERT_EQ(openBoxText(), "EXITGAME_PROGRESSLOST");
  cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
  ASSERT_EQ(box->GetButtonCount(), 2);
  EXPECT_EQ(box->GetButton(0).textKey, Jy::PureString("CONTINUE"));
  EXPECT_EQ(box->GetButton(1).textKey, Jy::PureString("MBCANCEL"));
  EXPECT_EQ(box->flags, 4u);
  // Ends the box with button 0, CONTINUE, which confirms the exit.
  EXPECT_TRUE(MsgBoxTest::End(box, 0));
  settle();
  EXPECT_EQ(layer->mCurrent->GetName(), Jy::PureString("LoadingScreen"));
}

TEST_F(DelayedActivationScreenTest, HomeOutsideThePauseMenuGoesToTheEntryPointOnlyFromDeeper) {
  TestScreen* first = add("First");
  add("Second");
  TestScreen* third = add("Third");
  postInitialize();
  layer->Activate("First", 0);
  frames(1);
  // From the entry screen Home has nothing to unwind.
  first->OnDefaultHome();
  EXPECT_EQ(layer->mStack.count, 1);
  layer->NavForward("Second", 0, 0);
  frames(1);
  layer->NavForward("Third", 0, 0);
  frames(2);
  // From two screens deeper Home pops straight back to the first screen, with no box outside the
  // pause menu.
  third->OnDefaultHome();
  frames(2);
  EXPECT_EQ(layer->mStack.count, 1);
  EXPECT_EQ(layer->mCurrent->GetHandler(), first);
  EXPECT_EQ(openBoxText(), "<0>");
}

TEST_F(DelayedActivationScreenTest, KeysAndShortcutButtonsBecomeTheLayersButtonCodes) {
  TestScreen* screen = add("Screen");
  postInitialize();
  layer->Activate("Screen", 0);
  frames(1);
  // Indexed by key kind: kind 0 becomes layer code 6, kind 3 code 4, kinds 6 and 7 both code 1; -1
  // means the key is not taken and nothing reaches OnButtonEvent.
  const std::int32_t expected[] = {6, 5, 7, 4, -1, 0, 1, 1, -1};
  for (std::int32_t kind = 0; kind <= 8; ++kind) {
    screen->buttons.clear();
    GUI::sButtonEventData key;
    key.button = kind;
    const bool taken = screen->OnKeyEvent(key);
    if (expected[kind] < 0) {
      EXPECT_FALSE(taken) << kind;
      EXPECT_TRUE(screen->buttons.empty()) << kind;
    } else {
      EXPECT_TRUE(taken) << kind;
      ASSERT_EQ(screen->buttons.size(), 1u) << kind;
      EXPECT_EQ(screen->buttons[0], expected[kind]) << kind;
    }
  }
  // Shortcut slots 0 to 3 give codes 0, 1, 3, 2: the last two slots are swapped.
  const std::int32_t shortcut[] = {0, 1, 3, 2};
  for (std::int32_t slot = 0; slot < 4; ++slot) {
    screen->buttons.clear();
    screen->GetButtonSet().GetDelegate()(0, slot);
    ASSERT_EQ(screen->buttons.size(), 1u);
    EXPECT_EQ(screen->buttons[0], shortcut[slot]);
  }
  screen->buttons.clear();
  // Neither a non-zero first argument nor slot 4 delivers a button.
  screen->OnShortcutButtonEven(1, 0);
  screen->OnShortcutButtonEven(0, 4);
  EXPECT_TRUE(screen->buttons.empty());
}

TEST_F(DelayedActivationScreenTest, TheTableViewportAndTheTableGuideReachTheRunningTable) {
  TestScreen* screen = add("Screen");
  postInitialize();
  // Without a table game nothing happens.
  screen->SetTableViewport(0, 0, 100, 50);
  // With no table game the screen reports -1 for the play table.
  EXPECT_EQ(screen->GetPlayTableID(), -1);

  FakeTableGame game;
  cMenuTableGame::Install(&game);
  EXPECT_EQ(screen->GetPlayTableID(), 7);
  screen->SetTableViewport(0, 0, 100, 50);
  // 100 by 50 gives aspect 100 / 50 = 2.0, marked custom.
  EXPECT_FLOAT_EQ(game.viewport.aspect, 2.0f);
  EXPECT_TRUE(game.viewport.custom);
  EXPECT_EQ(game.viewport.width, 100);
  EXPECT_EQ(game.viewport.orientation, 0);

  // The display size is saved and restored around the guide, since stopping it takes the viewport
  // back to the display's size.
  const std::int32_t width = displayManager.mWidth, height = displayManager.mHeight;
  displayManager.mWidth = 800;
  displayManager.mHeight = 600;
  screen->StartTableGuide();
  EXPECT_TRUE(game.pause.IsTableGUIHidden());
  EXPECT_TRUE(game.pause.IsTableGuideRunning());
  screen->SetActiveGuidePage(3);
  screen->StopTableGuide();
  EXPECT_FALSE(game.pause.IsTableGUIHidden());
  EXPECT_FALSE(game.viewport.custom);
  EXPECT_EQ(game.viewport.width, 800);
  // After the guide the viewport is the 800 by 600 display again: aspect 4/3 and the fake's input
  // orientation 1.
  EXPECT_FLOAT_EQ(game.viewport.aspect, 800.0f / 600.0f);
  EXPECT_EQ(game.viewport.orientation, 1);
  displayManager.mWidth = width;
  displayManager.mHeight = height;

  // Pausing first lets the last check show that the later calls leave the pause menu inactive.
  game.pause.OnPause();
  screen->RestartTable(true);
  screen->StartOpMenu();
  // The guide's start, page and finish come first; RestartTable(true) gives resetboosters before
  // restart.
  EXPECT_EQ(game.calls, (std::vector<std::string>{"guide:start", "guide:3", "guide:finish", "resetboosters",
                                                  "restart", "opmenu"}));
  EXPECT_FALSE(game.pause.IsPauseMenuActive());

  // Starts true so the call is seen writing false.
  bool boosterLost = true;
  game.running = false;
  EXPECT_FALSE(screen->NeedRestartWarning(boosterLost));
  EXPECT_FALSE(boosterLost);
  game.booster = true;
  EXPECT_TRUE(screen->NeedRestartWarning(boosterLost));
  EXPECT_TRUE(boosterLost);
}

TEST_F(DelayedActivationScreenTest, ANewerTableAsksForAnUpdateAndDoesNotStart) {
  TestScreen* screen = add("Screen");
  postInitialize();
  // Versions up to 75 pass silently; 76 is refused and opens the update box.
  EXPECT_TRUE(screen->CheckTableVersion(75));
  EXPECT_TRUE(screen->CheckTableVersion(1));
  EXPECT_EQ(openBoxText(), "<0>");
  EXPECT_FALSE(screen->CheckTableVersion(76));
  EXPECT_EQ(openBoxText(), "PATCH_REQUIRED");
  // An unknown table does nothing, and clears the group selection.
  gGroupSelected = true;
  // No record has this id: nothing starts and the group selection is cleared.
  screen->ChangeToGame(123456, 0, 0, false);
  EXPECT_FALSE(gGroupSelected);
  // Null because this test never activated a screen.
  EXPECT_EQ(layer->mCurrent, nullptr);
}

// A table record the holder lists, installed (state 6) unless told.
cTableInfoBase& addRecord(std::int32_t contextId, const char* name, std::int32_t appVersion,
                          std::int8_t state = 6) {
  // Creates the record or returns the existing one; tests call gTableInfoHolder.Destroy at their
  // end so records do not outlive them.
  cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(contextId);
  record.hasTableInfo = true;
  record.state = state;
  record.tableInfo.contextId = contextId;
  record.tableInfo.name = Jy::String(name);
  record.tableInfo.appVersion = appVersion;
  return record;
}

// The factory the program installs, as a test: it notes what it was asked.
struct MadeGame {
  // Static so the plain factory function can report what it was asked; -1 and -99 mark "never
  // called".
  static inline std::int32_t contextId = -1;
  static inline std::int32_t type = -99;
  static GameFlowObject* Make(const TableInfo& info, std::int32_t gameType) {
    contextId = info.contextId;
    type = gameType;
    // Hands back a real flow object so the loading screen has something to run.
    return MakeMainMenuFlowObject();
  }
};

TEST_F(DelayedActivationScreenTest, ChangeToGameStartsTheRecordThroughTheLoadingScreenUnlessItIsTooNew) {
  TestScreen* screen = add("Screen");
  add<cLoadingScreen>("LoadingScreen");
  postInitialize();
  layer->Activate("Screen", 0);
  frames(1);
  addRecord(700, "Fresh", 75);
  addRecord(701, "Future", 76);
  // The previous factory is kept and put back at the end of the test.
  const cMenuTableGame::Factory previous = cMenuTableGame::SetFactory(&MadeGame::Make);
  MadeGame::contextId = -1;

  // The too-new record is stopped by the version check before the factory is reached.
  screen->ChangeToGame(701, 0, cTableInfoBase::kStateInstalled, false);
  EXPECT_EQ(openBoxText(), "PATCH_REQUIRED");
  EXPECT_EQ(MadeGame::contextId, -1) << "a table for a newer program does not start";
  EXPECT_EQ(layer->mCurrent->GetHandler(), screen);
  closeBoxes();
  settle();

  // Type 3 and the record's context id are what the factory receives.
  screen->ChangeToGame(700, 3, cTableInfoBase::kStateInstalled, false);
  EXPECT_EQ(MadeGame::contextId, 700);
  EXPECT_EQ(MadeGame::type, 3);
  EXPECT_EQ(layer->mCurrent->GetName(), Jy::PureString("LoadingScreen"));
  EXPECT_NE(static_cast<cLoadingScreen*>(layer->mCurrent->GetHandler())->GetGFObject(), nullptr);

  cMenuTableGame::SetFactory(previous);
  gTableInfoHolder.Destroy();
}

TEST_F(DelayedActivationScreenTest, TheSelectedTablesNameBecomesTheTitleWithoutAKey) {
  TestScreen* named = add("Named");
  named->mTableNameToTitle = true;
  postInitialize();
  addRecord(710, "Night Shift", 1);
  gActiveTableID = 710;
  layer->Activate("Named", 0);
  frames(1);
  EXPECT_TRUE(chrome->Has("title:Night Shift:0"));
  // A table the list does not know sets no title.
  chrome->calls.clear();
  gActiveTableID = 999;
  // A plain deactivate and activate, not kReactivation, so the title is worked out afresh for
  // table 999.
  layer->mCurrent->Deactivate(0);
  frames(1);
  layer->mCurrent->Activate(0);
  frames(1);
  // rfind with position 0 is a starts-with test: no call may begin with title:.
  for (const std::string& call : chrome->calls) EXPECT_NE(call.rfind("title:", 0), 0u) << call;
  gActiveTableID = -1;
  gTableInfoHolder.Destroy();
}

// ---- the table-state jobs (run inline: the queue only moves bytes)

class InlineSave : public SaveTableJob {
 public:
  // Inline jobs run on the calling thread, so GetData and the error are ready when Start returns.
  InlineSave() { SetRunInline(true); }
};

class InlineLoad : public LoadTableJob {
 public:
  using LoadTableJob::LoadTableJob;
  // The inline flag is set before Start so the load is applied before Run returns.
  void Run() {
    SetRunInline(true);
    Start();
  }
};

TEST_F(DelayedActivationScreenTest, SaveAndLoadTheRunningTable) {
  PlatformLib::PPtr<InlineSave> empty(new InlineSave);
  empty->Start();
  // With no game installed the save yields no buffer and no error.
  EXPECT_TRUE(empty->GetData().IsNull()) << "no game runs";
  EXPECT_FALSE(empty->HasError());

  FakeTableGame game;
  cMenuTableGame::Install(&game);
  game.running = false;
  PlatformLib::PPtr<InlineSave> idle(new InlineSave);
  idle->Start();
  EXPECT_TRUE(idle->GetData().IsNull()) << "the game is not running";

  game.running = true;
  game.stateSize = 300;
  PlatformLib::PPtr<InlineSave> save(new InlineSave);
  save->Start();
  ASSERT_FALSE(save->GetData().IsNull());
  EXPECT_EQ(save->GetData()->GetLength(), 300);
  // The fake writes byte i as static_cast<uint8_t>(i), so index 299 holds 299 mod 256 = 43 on both
  // sides.
  EXPECT_EQ(save->GetData()->GetData()[299], static_cast<std::uint8_t>(299));

  PlatformLib::PPtr<InlineLoad> load(new InlineLoad(save->GetData()));
  load->Run();
  EXPECT_TRUE(load->IsApplied());
  // All 300 saved bytes come back to the game in order.
  ASSERT_EQ(game.restored.size(), 300u);
  EXPECT_EQ(game.restored[10], 10);

  // The game reads the bytes but refuses them: the load is not applied and reports kErrorRefused.
  game.acceptState = false;
  PlatformLib::PPtr<InlineLoad> refused(new InlineLoad(save->GetData()));
  refused->Run();
  EXPECT_FALSE(refused->IsApplied());
  EXPECT_EQ(refused->GetErrorCode(), LoadTableJob::kErrorRefused);
}

TEST_F(DelayedActivationScreenTest, AStateOverTheBufferFailsTheSaveAndKeepsNoBuffer) {
  FakeTableGame game;
  cMenuTableGame::Install(&game);
  // Exactly kMaxStateSize bytes are kept in full; one byte more fails with kErrorTooLarge and
  // leaves no buffer.
  for (const std::int32_t size : {SaveTableJob::kMaxStateSize, SaveTableJob::kMaxStateSize + 1}) {
    game.stateSize = size;
    PlatformLib::PPtr<InlineSave> save(new InlineSave);
    save->Start();
    if (size <= SaveTableJob::kMaxStateSize) {
      ASSERT_FALSE(save->GetData().IsNull());
      EXPECT_EQ(save->GetData()->GetLength(), size);
      EXPECT_FALSE(save->HasError());
    } else {
      EXPECT_TRUE(save->GetData().IsNull());
      EXPECT_EQ(save->GetErrorCode(), SaveTableJob::kErrorTooLarge);
    }
  }
}

}  // namespace
