// The data-driven menu screen on the generated GUI packages: the widgets it
// makes from its movie's "Root.Buttons" nodes, the change-over between menu
// lists, the main menu's start-up screen, whose PLAY is a scripted option
// enabled by its snippet and whose QUIT asks before the run ends, and the
// main menu's table screen, whose PLAY a confirm presses.
#include "menu/screens/MenuScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/PreviewTableInfo.h"
#include "content/ProfileSections.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "gui/SQVM.h"
#include "gui/components/GUIComponent.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/Scene.h"
#include "menu/GUIMsgBox.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/StartupScreen.h"
#include "menu/screens/TableScreen.h"
#include "menu/screens/TutorialProcess.h"
#include "menu/sets/GUIMenuOptions.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "platformlib/process/ProcessManager.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/menu/screens/MenuScreenTestSupport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

using MenuTest::CountingList;

// Fixture for menu screens built on the generated GUI packages. SetUp readies the script VM and
// class registry. TearDown removes the test's own layer before unloading any host, closes a
// leftover message box, pumps the process manager and clears the table records, so no test
// inherits another's state.
class MenuScreenGl : public MenuTest::PackageGlFixture {
 protected:
  MenuScreenGl() : MenuTest::PackageGlFixture(16) {}
  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    // If the package fixture failed fatally, the VM and class registry are left alone, and the
    // test body is expected to stop on the same failure.
    if (HasFatalFailure()) return;
    gSQVM.Init();
    // The menu screen classes have to be linked before the registry initializes, so that configs
    // can create them by class name.
    EnsureMenuScreenClassesLinked();
    cClassRTIRegistry::GetInstance()->Initialize();
    gActiveTableID = -1;
  }
  // The layer is reset before the host is unloaded, so its screens go away while the GUI system
  // they were set up on still exists.
  void TearDown() override {
    layer.reset();
    if (host) MenuTest::UnloadHost(host);
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    gTableInfoHolder.tables.removeAll();
    MenuTest::PackageGlFixture::TearDown();
  }

  // A menu screen on the test movie, loaded like the menus load theirs.
  cMenuScreen* LoadScreen(cGUIMenuSet* set) {
    layer = std::make_unique<cLOMScreenLayer>();
    auto* handler = new cMenuScreen;
    handler->SetMenuSet(set);
    screen = new GUI::cGUIScreen(handler, "Menu", "menu_screen_test.cfg", layer.get());
    layer->AddScreen(screen);
    screen->Initialize(holder->loads, &GUI::gGUI.GetGraphicsLib(), &scene);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    screen->Upload(holder->uploads);
    screen->PostInitialize();
    return handler;
  }

  Jy::Fp::Scene scene;
  std::unique_ptr<cLOMScreenLayer> layer;
  GUI::cGUIScreen* screen = nullptr;
  std::unique_ptr<cLOMMenuObject> host;
};

// Builds a plain menu option of the given size whose command does nothing, so pressing it can't
// start anything during a test.
cGUIMenuButton* Button(std::int8_t size) {
  auto* button = new cGUIMenuButton;
  button->mSize = size;
  button->mCommand = cGUIMenuButton::kNothing;
  return button;
}

TEST_F(MenuScreenGl, TheMovieNodesGiveTheWidgetsTheirIdsAndDelays) {
  cMenuScreen* handler = LoadScreen(nullptr);
  const Jy::DynamicArray<cBasicGUIComponent*>& widgets = handler->GetComponentList();
  ASSERT_EQ(widgets.count, 4) << "three buttons (none numbered 04) and one chooser";
  for (int i = 0; i < 3; ++i) {
    auto* button = dynamic_cast<cMenuButtonComponent*>(widgets[i]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetId(), i);
    // Each button waits 0.05 s more than the one before it, so button 2 waits 0.1 s.
    EXPECT_FLOAT_EQ(button->GetAnimDelay(), 0.05f * static_cast<float>(i));
    EXPECT_TRUE(button->HasFlags(GUI::cGUIComponent::kFlagAutoActivate));
  }
  auto* chooser = dynamic_cast<cGUIChooser*>(widgets[3]);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->GetId(), 3);
  EXPECT_FLOAT_EQ(chooser->GetDelay(), 0.0f);
  EXPECT_FALSE(chooser->HasFlags(GUI::cGUIComponent::kFlagAutoActivate)) << "only the set activates it";
}

// Two menu requests are made before the first change-over finishes. The test expects list 1 never
// to be activated, list 2 to be activated exactly once, and the old widgets to play out before the
// new list is laid out.
TEST_F(MenuScreenGl, TwoRequestsInOneChangeOverLayOutOnlyTheSecondOnce) {
  auto* set = new cGUIMenuSet;
  set->mDummyNum = 1;
  set->mFirstDummy = 1;
  set->mDummyNameFormat.set(Jy::PureString("Dummy%n"));
  CountingList* lists[3];
  for (CountingList*& list : lists) {
    list = new CountingList;
    list->mOptions.add(Button(1));
    set->mMenu.add(list);
  }
  cMenuScreen* handler = LoadScreen(set);
  EXPECT_EQ(set->GetMenuInterface(), &handler->GetBuiltInInterface());
  // As the screen does once its pre-activation is done.
  screen->GetMovie()->Show();
  handler->GetComponentGroup()->Activate();
  handler->StartActivation();
  EXPECT_EQ(lists[0]->activations, 1) << "list 0 at once";
  EXPECT_EQ(handler->GetPendingMenu(), -1);
  GUI::cGUIComponentGroup& group = *handler->GetComponentGroup();
  // Thirty frames let list 0's widgets finish coming in, so the later change-over starts from a
  // settled group.
  for (int i = 0; i < 30; ++i) group.Update(kFrame);

  handler->ActivateMenu(1);
  handler->ActivateMenu(2);
  EXPECT_TRUE(handler->IsChangingMenu());
  int frames = 0;
  bool waited = false;
  // The loop stops after 300 frames at most, so a change-over that never ends makes the test fail
  // instead of hang.
  while (handler->IsChangingMenu() && frames < 300) {
    // This records whether the group was still playing its old widgets at any point during the
    // change.
    waited = waited || group.IsProcessing();
    handler->OnUpdate(kFrame);
    group.Update(kFrame);
    screen->GetMovie()->Process(kFrame);
    ++frames;
  }
  EXPECT_FALSE(handler->IsChangingMenu());
  EXPECT_TRUE(waited) << "the old widgets played out first";
  EXPECT_EQ(lists[1]->activations, 0);
  EXPECT_EQ(lists[2]->activations, 1);
  EXPECT_EQ(set->GetActiveIndex(), 2);
  // The only option in list 2 gets widget 0, which shows the new list was laid out onto the first
  // widget slot.
  EXPECT_EQ(lists[2]->mOptions[0]->GetWidgetId(), 0);
}

TEST_F(MenuScreenGl, TheCaptionStyleRuleSkipsButtonsThatDoNotMatch) {
  // The second button's caption is upper-cased, the others' are not.
  auto* set = new cGUIMenuSet;
  set->mDummyNum = 5;
  set->mFirstDummy = 1;
  set->mDummyNameFormat.set(Jy::PureString("Dummy%n"));
  auto* list = new cGUIMenuList;
  // The three options use the styles any case, not upper case, and style 1. The expected ids below
  // show that style 1 was matched to widget 1, and the not-upper-case option to widget 2.
  const std::int8_t styles[] = {cGUIMenuButtonBase::kAnyCase, cGUIMenuButtonBase::kNotUpperCase, 1};
  for (const std::int8_t style : styles) {
    cGUIMenuButton* button = Button(1);
    button->mUpperCase = style;
    list->mOptions.add(button);
  }
  set->mMenu.add(list);
  cMenuScreen* handler = LoadScreen(set);
  screen->GetMovie()->Show();
  handler->StartActivation();
  EXPECT_EQ(list->mOptions[0]->GetWidgetId(), 0);
  EXPECT_EQ(list->mOptions[1]->GetWidgetId(), 2) << "the upper-cased second button is skipped";
  EXPECT_EQ(list->mOptions[2]->GetWidgetId(), 1) << "only the upper-cased one fits";
}

TEST_F(MenuScreenGl, ACustomInterfaceOfNoInterfaceClassMakesNothing) {
  auto* set = new cGUIMenuSet;
  cMenuScreen probe;
  // A class name that doesn't exist and a class that isn't an interface both leave the custom
  // interface empty. Only an interface class creates one.
  probe.SetCustomInterface(Jy::PureString("cNoSuchInterface"));
  probe.SetCustomInterface(Jy::PureString("cGUIMenuSet"));
  EXPECT_EQ(probe.GetCustomInterface(), nullptr);
  probe.SetCustomInterface(Jy::PureString("cMenuScreenInterface"));
  ASSERT_NE(probe.GetCustomInterface(), nullptr);
  cMenuScreen* handler = LoadScreen(set);
  // Even after the probe has made a custom interface, a newly loaded screen still gives its set
  // the built-in interface.
  EXPECT_EQ(set->GetMenuInterface(), &handler->GetBuiltInInterface());
  // "ForceSide" is only stored.
  handler->SetForceSide(3);
  EXPECT_EQ(handler->GetForceSide(), 3);
}

TEST_F(MenuScreenGl, TheStartupScreenShowsPlayByItsSnippetAndQuit) {
  // The loop runs once without an active table and once with one. Each pass loads and unloads its
  // own host and resets the table id, so the passes don't affect each other.
  for (const bool tables : {false, true}) {
    SCOPED_TRACE(tables ? "a table can be played" : "no table");
    host = MenuTest::LoadHost(*holder, "main_menu.cfg");
    cLOMScreenLayer* screens = nullptr;
    for (const Jy::SharedPointer<GUI::cGUILayer>& l : GUI::gGUI.GetLayers())
      if (auto* found = dynamic_cast<cLOMScreenLayer*>(l.get())) screens = found;
    ASSERT_NE(screens, nullptr);
    GUI::cGUIScreen* found = screens->GetScreenByName(Jy::PureString("StartupScreen"));
    ASSERT_NE(found, nullptr);
    auto* startup = dynamic_cast<cStartupScreen*>(found->GetHandler());
    ASSERT_NE(startup, nullptr);
    ASSERT_EQ(startup->GetComponentList().count, 2);
    // The table id is set before StartActivation so that PLAY's snippet sees it when it decides
    // whether to enable the button.
    if (tables) gActiveTableID = 5;
    startup->StartActivation();
    auto* play = dynamic_cast<cMenuButtonComponent*>(startup->GetComponentList()[0]);
    auto* quit = dynamic_cast<cMenuButtonComponent*>(startup->GetComponentList()[1]);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(play->GetCaptionKey(), Jy::PureString("PLAY")) << "set by the snippet";
    EXPECT_EQ(play->HasFlags(GUI::cGUIComponent::kFlagNavigable), tables) << "enabled by the snippet";
    EXPECT_EQ(quit->GetCaptionKey(), Jy::PureString("QUIT"));
    EXPECT_FLOAT_EQ(quit->GetAnimDelay(), 0.05f);
    // QUIT asks first.
    startup->OnComponentEvent(0, 1);
    // A single process manager update is enough for the confirm box to open.
    PlatformLib::gProcessManager.Update();
    EXPECT_NE(cGUIMsgBoxHandler::Peek(), nullptr);
    // The box is destroyed so the next pass and TearDown start without one.
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    MenuTest::UnloadHost(host);
    gActiveTableID = -1;
  }
}

TEST_F(MenuScreenGl, TheTableScreenOffersPlayAndAConfirmPressesIt) {
  namespace Parameters = PlatformLib::GameServerTelemetryParameters;
  // The tutorial parameter and the seen flag are saved here and restored at the end, because they
  // are global state that other tests read.
  const bool wasEnabled = Parameters::ParameterTutorialEnabled().Get();
  Parameters::ParameterTutorialEnabled().UpdateCache("True", 60001);
  const std::uint8_t wasSeen = userProfile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag];
  // Clearing the seen flag means the first PLAY is treated as a first start, which is the path
  // that creates a tutorial process.
  userProfile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag] = 0;
  cPreviewTableInfo preview;
  // Record 8 is installed with version 1 and carries a preview. The preview's updateToVersion
  // picks the fifth button: 1 gives TABLE_FEATURES and 2 gives TABLE_UPDATE.
  cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(8);
  record.state = cTableInfoBase::kStateInstalled;
  record.hasTableInfo = true;
  record.tableInfo.version = 1;
  record.preview = &preview;
  gActiveTableID = 8;

  host = MenuTest::LoadHost(*holder, "main_menu.cfg");
  cLOMScreenLayer* screens = nullptr;
  for (const Jy::SharedPointer<GUI::cGUILayer>& l : GUI::gGUI.GetLayers())
    if (auto* found = dynamic_cast<cLOMScreenLayer*>(l.get())) screens = found;
  ASSERT_NE(screens, nullptr);
  GUI::cGUIScreen* found = screens->GetScreenByName(Jy::PureString("TableScreen"));
  ASSERT_NE(found, nullptr);
  auto* table = dynamic_cast<cTableScreen*>(found->GetHandler());
  ASSERT_NE(table, nullptr);
  // Play, the three hot-seat games and the features or the update.
  ASSERT_EQ(table->GetComponentList().count, 5);
  auto caption = [&](int i) {
    auto* button = dynamic_cast<cMenuButtonComponent*>(table->GetComponentList()[i]);
    return button != nullptr ? std::string(button->GetCaptionKey().data,
                                           static_cast<std::size_t>(button->GetCaptionKey().length))
                             : std::string();
  };
  struct Case {
    std::int32_t update;
    const char* second;
  } cases[] = {{1, "TABLE_FEATURES"}, {2, "TABLE_UPDATE"}};
  // Each case activates the screen again, so its buttons are built from the preview value that
  // case sets.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    preview.updateToVersion = c.update;
    table->Activate(0);
    table->StartActivation();
    EXPECT_EQ(caption(0), "PLAY");
    EXPECT_EQ(caption(1), "HOT_SEAT_2");
    EXPECT_EQ(caption(2), "HOT_SEAT_3");
    EXPECT_EQ(caption(3), "HOT_SEAT_4");
    EXPECT_EQ(caption(4), c.second);
  }

  // Shown for real, PLAY under the focus: the pad's or keyboard's confirm
  // starts the game through the first-start question.
  screens->Activate("TableScreen", 0);
  // This waits up to 300 frames for the screen to become active. Pressing confirm earlier could
  // reach a screen that is still coming in.
  ASSERT_TRUE(
      MenuTest::FramesUntil([&] { return found->GetState() == GUI::cGUIScreen::kActive; }, kFrame, 300));
  auto* play = dynamic_cast<cMenuButtonComponent*>(table->GetComponentList()[0]);
  ASSERT_NE(play, nullptr);
  // Once the buttons have come in.
  ASSERT_TRUE(MenuTest::FramesUntil([&] { return !play->HasFlags(GUI::cGUIComponent::kFlagProcessing); },
                                    kFrame, 300));
  // The first press shows the focus (on PLAY), the second presses it.
  for (int press = 0; press < 2; ++press) {
    // No tutorial process exists before either press. That shows the first press only moved the
    // focus, and only the second press started PLAY.
    EXPECT_EQ(table->GetTutorialProcess(), nullptr) << press;
    GUI::sButtonEventData event;
    event.button = GUI::eButton::confirm;
    EXPECT_TRUE(screens->OnButtonEvent(event));
    MenuTest::ProgramFrame(kFrame);
  }
  EXPECT_NE(table->GetTutorialProcess(), nullptr);
  // PLAY starts game type 0, which is the single-player type and not one of the hot-seat games.
  EXPECT_EQ(table->GetGameType(), 0);

  // The host is unloaded before the preview is detached, because the preview is a local that goes
  // out of scope when the test ends.
  MenuTest::UnloadHost(host);
  record.preview = nullptr;
  gActiveTableID = -1;
  userProfile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag] = wasSeen;
  Parameters::ParameterTutorialEnabled().UpdateCache(wasEnabled ? "True" : "False", 60002);
}

}  // namespace
