// The controls screens: the fixed screen's widgets on a test movie of the
// generated packages (the flipper value's scale, the reset, the warning and
// its Japanese exception, the nudge chooser's title, the running table
// getting the flipper value), and the menu screen's properties and
// functions as its menu set and scripts reach them, with the function
// properties refusing a wrong argument count or kind without calling.
#include "menu/screens/ControlsScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/UserProfile.h"
#include "gui/RTIProperty.h"
#include "gui/SQVM.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/scene/Scene.h"
#include "menu/GUIMsgBox.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/MobileControlsScreen.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/Slider.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/Applet.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/screens/FakeTableGame.h"

namespace {

namespace CS = ControlSettings;

// Builds a controls screen from a test movie config inside a screen layer, loads it, and installs
// a fake table game so the handler's value changes are recorded in the fake's arm list. The
// helpers drive sliders and choosers as the player does: they set the value, then send the
// component event. SetUp saves the applet language and forces English, and TearDown restores it,
// so language changes inside a test stay local. The second fixture wraps a mobile controls screen
// as a script object, so its properties can be read through their runtime type info and its
// functions called from scripts.
class ControlsScreenGl : public MenuTest::MenuGlFixture {
 protected:
  void SetUp() override {
    MenuGlFixture::SetUp();
    // The rest of SetUp relies on what the base fixture made, so it stops here if that failed
    // fatally.
    if (HasFatalFailure()) return;
    // Each test starts from the profile defaults, which the reset tests compare against.
    userProfile.ResetToDefault();
    // The language comes back as data plus length, so it is copied into a string that TearDown can
    // restore.
    savedLanguage =
        std::string(gApplet.GetLanguage().data, static_cast<std::size_t>(gApplet.GetLanguage().length));
    // English is forced here, and the warning test sets its own language only after calling SetUp.
    gApplet.SetLanguage("eng");
    layer = std::make_unique<cLOMScreenLayer>();
    handler = new cControlsScreen;
    screen = new GUI::cGUIScreen(handler, "ControlsScreen", "controls_fixed_test.cfg", layer.get());
    layer->AddScreen(screen);
    screen->Initialize(params->loads, &lib(), &scene);
    finishLoading();
    // PostInitialize runs only after finishLoading, so it sees the loaded movie.
    screen->PostInitialize();
    game.host = nullptr;
    // From here on, each arm sensitivity the handler passes to the running table is appended to
    // game.arm.
    cMenuTableGame::Install(&game);
  }
  void TearDown() override {
    // The fake is uninstalled first, so nothing reaches it while the layer and its screens are
    // destroyed.
    cMenuTableGame::Install(nullptr);
    layer.reset();
    userProfile.ResetToDefault();
    gApplet.SetLanguage(savedLanguage.c_str());
    MenuGlFixture::TearDown();
  }
  // The widgets read the profile when the screen activates, so tests set profile values before
  // calling this (the reset test sees its stored 0.4 in the slider).
  void Open() {
    screen->GetMovie()->Show();
    screen->GetComponentGroup().Activate();
    handler->Activate(0);
    handler->StartActivation();
  }
  // These lookups are not checked here; the first test checks that each id resolves.
  cGUISlider& Slider(std::int32_t id) { return *handler->GetSlider(id); }
  cGUIChooser& Chooser(std::int32_t id) { return *handler->GetChooser(id); }
  // The slider set as the player does: the value, then its event.
  void Slide(std::int32_t id, float value) {
    Slider(id).SetValue(value);
    // Event 4 is what the tests send for slider and chooser changes; the reset button is sent 0.
    handler->OnComponentEvent(4, id);
  }
  void Choose(std::int32_t id, std::int32_t index) {
    Chooser(id).SetSelected(index);
    handler->OnComponentEvent(4, id);
  }
  // The title as the chooser's next frame shows it.
  bool TitleShown() {
    cGUIChooser& chooser = Chooser(cControlsScreen::kNudgeType);
    // An update with zero time applies the latest state to the title node without advancing any
    // animation.
    chooser.Update(0.0f);
    return chooser.GetTopText().GetNode()->IsVisible();
  }
  std::string savedLanguage;
  Jy::Fp::Scene scene;
  std::unique_ptr<cLOMScreenLayer> layer;
  GUI::cGUIScreen* screen = nullptr;
  cControlsScreen* handler = nullptr;
  MenuTest::FakeTableGame game;
};

TEST_F(ControlsScreenGl, EveryWidgetTheMovieHasIsMadeWithItsId) {
  for (const std::int32_t id : {cControlsScreen::kNudge, cControlsScreen::kRumble, cControlsScreen::kArm})
    EXPECT_NE(handler->GetSlider(id), nullptr) << id;
  for (const std::int32_t id : {cControlsScreen::kRumbleChooser, cControlsScreen::kNudgeType})
    EXPECT_NE(handler->GetChooser(id), nullptr) << id;
  EXPECT_GE(screen->GetComponentGroup().FindComponent(cControlsScreen::kDefault), 0);
  // This config has no arrow nodes, so the lookup gives a negative index.
  EXPECT_LT(screen->GetComponentGroup().FindComponent(cControlsScreen::kArrowLeft), 0) << "no arrow nodes";
  const cGUIChooser& type = Chooser(cControlsScreen::kNudgeType);
  // The option order (swipe, touch, gyro and touch) fixes the indexes the later tests choose and
  // expect.
  ASSERT_EQ(type.mOptions.count, 3);
  EXPECT_EQ(type.mOptions[0].data, CS::kNudgeSwipe);
  EXPECT_EQ(type.mOptions[1].data, CS::kNudgeTouch);
  EXPECT_EQ(type.mOptions[2].data, CS::kNudgeGyroAndTouch);
  // Navigation starts on the nudge slider.
  EXPECT_EQ(screen->GetNavigationLayout().mFirst, &Slider(cControlsScreen::kNudge).GetNavNode());
}

// The flipper slider is upside down and scaled: 1 stores 0, 0 stores 0.45;
// the running table gets each stored value.
TEST_F(ControlsScreenGl, TheFlipperSliderStoresItsScaledValueAndTheTableGetsIt) {
  Open();
  const struct {
    float slider;
    float stored;
  } cases[] = {{1.0f, 0.0f}, {0.0f, 0.45f}, {0.5f, 0.225f}};
  for (const auto& c : cases) {
    Slide(cControlsScreen::kArm, c.slider);
    EXPECT_FLOAT_EQ(userProfile.control_armSensitivity(), c.stored) << c.slider;
    ASSERT_FALSE(game.arm.empty());
    EXPECT_FLOAT_EQ(game.arm.back(), c.stored);
  }
  Slide(cControlsScreen::kNudge, 0.3f);
  EXPECT_FLOAT_EQ(userProfile.control_nudgeSensitivity(), 0.3f);
  Slide(cControlsScreen::kRumble, 0.7f);
  EXPECT_FLOAT_EQ(userProfile.control_rumbleSensitivity(), 0.7f);
  // Without a running table only the profile changes.
  cMenuTableGame::Install(nullptr);
  // The list is emptied so that staying empty proves the table was not called.
  game.arm.clear();
  Slide(cControlsScreen::kArm, 1.0f);
  EXPECT_FLOAT_EQ(userProfile.control_armSensitivity(), 0.0f);
  EXPECT_TRUE(game.arm.empty());
}

TEST_F(ControlsScreenGl, TheResetRestoresTheDefaultsAndTheWidgetsFollow) {
  userProfile.SetControl_nudgeSensitivity(0.1f);
  userProfile.setUseRumble(true);
  userProfile.SetControl_rumbleSensitivity(0.9f);
  userProfile.setControl_nudge(CS::kNudgeGyroAndTouch);
  userProfile.SetControl_armSensitivity(0.4f);
  Open();
  // The stored 0.4 shows as 1 − 0.4 / 0.45 ≈ 0.111.
  EXPECT_FLOAT_EQ(Slider(cControlsScreen::kArm).GetValue(), 1.0f - 0.4f / 0.45f);
  EXPECT_EQ(Chooser(cControlsScreen::kNudgeType).GetSelected(), 2);
  // Event 0 on the default button performs the reset.
  handler->OnComponentEvent(0, cControlsScreen::kDefault);
  EXPECT_FLOAT_EQ(userProfile.control_nudgeSensitivity(), 0.6f);
  EXPECT_FALSE(userProfile.useRumble());
  EXPECT_FLOAT_EQ(userProfile.control_rumbleSensitivity(), 0.05f);
  EXPECT_EQ(userProfile.control_nudge(), CS::kNudgeSwipe);
  EXPECT_FLOAT_EQ(userProfile.control_armSensitivity(), 0.05f);
  // The default 0.05 shows as 1 − 0.05 / 0.45 ≈ 0.889.
  EXPECT_NEAR(Slider(cControlsScreen::kArm).GetValue(), 0.889f, 0.001f);
  EXPECT_FLOAT_EQ(Slider(cControlsScreen::kNudge).GetValue(), 0.6f);
  EXPECT_EQ(Chooser(cControlsScreen::kRumbleChooser).GetSelected(), 0);
  EXPECT_EQ(Chooser(cControlsScreen::kNudgeType).GetSelected(), 0);
  ASSERT_FALSE(game.arm.empty());
  EXPECT_FLOAT_EQ(game.arm.back(), 0.05f);
  // The default type is swipe, so the title stays hidden.
  EXPECT_FALSE(TitleShown());
}

// Rumble with the gyroscope nudge (18, or 14) plays the warning's clip 0;
// switching rumble off plays clip 1. In Japanese it never changes.
TEST_F(ControlsScreenGl, RumbleWithAGyroscopeNudgeShowsTheWarningExceptInJapanese) {
  const struct {
    const char* language;
    std::int32_t type;
    bool shown;
  } cases[] = {{"eng", CS::kNudgeGyroAndTouch, true},
               {"eng", CS::kNudgeGyro, true},
               {"eng", CS::kNudgeTouch, false},
               {"eng", CS::kNudgeSwipe, false},
               {"jap", CS::kNudgeGyroAndTouch, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.type));
    // Each case rebuilds the whole fixture, so it starts from a fresh screen and default profile;
    // the language is set after SetUp because SetUp forces English.
    TearDown();
    SetUp();
    gApplet.SetLanguage(c.language);
    userProfile.setControl_nudge(c.type);
    userProfile.setUseRumble(true);
    Open();
    EXPECT_EQ(handler->GetWarning().IsShown(), c.shown);
    // Choosing index 0 turns rumble off, and index 1 turns it back on.
    Choose(cControlsScreen::kRumbleChooser, 0);
    EXPECT_FALSE(userProfile.useRumble());
    EXPECT_FALSE(handler->GetWarning().IsShown());
    Choose(cControlsScreen::kRumbleChooser, 1);
    EXPECT_TRUE(userProfile.useRumble());
    EXPECT_EQ(handler->GetWarning().IsShown(), c.shown);
    // Deactivating hides the warning whatever its state was.
    handler->Deactivate(0);
    EXPECT_FALSE(handler->GetWarning().IsShown()) << "leaving hides it";
  }
}

TEST_F(ControlsScreenGl, TheNudgeChoosersTitleFollowsTypeAndRumble) {
  userProfile.setUseRumble(false);
  Open();
  Choose(cControlsScreen::kNudgeType, 1);
  EXPECT_EQ(userProfile.control_nudge(), CS::kNudgeTouch);
  EXPECT_FALSE(TitleShown());
  Choose(cControlsScreen::kNudgeType, 2);
  EXPECT_EQ(userProfile.control_nudge(), CS::kNudgeGyroAndTouch);
  // A gyroscope type alone is not enough: the title also needs rumble on.
  EXPECT_FALSE(TitleShown()) << "gyroscope without rumble";
  Choose(cControlsScreen::kRumbleChooser, 1);
  EXPECT_TRUE(TitleShown());
  Choose(cControlsScreen::kNudgeType, 0);
  EXPECT_FALSE(TitleShown());
  // A profile refresh shows it whenever the type is neither touch nor swipe.
  userProfile.setUseRumble(false);
  userProfile.setControl_nudge(CS::kNudgeGyro);
  // kNudgeGyro has no option of its own; after the refresh the chooser shows it at index 2, the
  // gyro and touch entry.
  handler->OnProfileChanged();
  EXPECT_TRUE(TitleShown());
  EXPECT_EQ(Chooser(cControlsScreen::kNudgeType).GetSelected(), 2);
  EXPECT_EQ(Chooser(cControlsScreen::kRumbleChooser).GetSelected(), 0);
}

// ---------------------------------------------------------------- the menu screen

class MobileControlsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The VM must exist before the registry initializes and before any script object is made.
    gSQVM.Init();
    EnsureControlsScreensLinked();
    cClassRTIRegistry::GetInstance()->Initialize();
    userProfile.ResetToDefault();
    layer = std::make_unique<cLOMScreenLayer>();
    menu = new cMobileControlsScreen;
    // The screen gets no config file, so only its properties and functions are tested, not its
    // widgets.
    layer->AddScreen(new GUI::cGUIScreen(menu, "ControlsScreen", "", layer.get()));
    for (GUI::cGUIScreen* screen : layer->mScreens) screen->PostInitialize();
    // Scripts run with this reference as their object, so bare names such as OnResetToDefault
    // resolve to the menu's functions.
    self = gSQVM.CreateObjectRef(cObjectPtr(menu, menu->GetClass()));
    cMenuTableGame::Install(&game);
  }
  void TearDown() override {
    cMenuTableGame::Install(nullptr);
    self = cSQRef();
    layer.reset();
    // A message box left open by a test is destroyed before the VM shuts down.
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    // The process manager is pumped a few times before the VM shuts down.
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    gSQVM.Shutdown();
    userProfile.ResetToDefault();
  }
  // This returns false if the text fails to compile or the run fails.
  bool Run(const std::string& text) {
    cSQScript script;
    if (!script.Create(Jy::PureString(text.c_str()))) return false;
    return script.Run(self);
  }
  // Like Run, but it also passes out the script's returned boolean.
  bool Answer(const std::string& text, bool& result) {
    cSQScript script;
    if (!script.Create(Jy::PureString(text.c_str()))) return false;
    return script.Run(self, result);
  }
  // The property as the menu set's options read and write it.
  template <class T>
  T Read(const char* property) {
    const cObjectPtr object(menu, menu->GetClass());
    // The lookup gives null unless the property holds a value of type T, so a wrong type is caught
    // the same way as a missing name.
    tRTIPropertyBase<T>* found = AsRTIValueProperty<T>(object.GetProperty(Jy::PureString(property)));
    EXPECT_NE(found, nullptr) << property;
    // On a missing property, the failure is recorded and T{} is returned, so the test continues.
    return found != nullptr ? found->GetProperty(object) : T{};
  }
  template <class T>
  void Write(const char* property, T value) {
    const cObjectPtr object(menu, menu->GetClass());
    tRTIPropertyBase<T>* found = AsRTIValueProperty<T>(object.GetProperty(Jy::PureString(property)));
    // ASSERT only returns from this helper, so the test continues without the write.
    ASSERT_NE(found, nullptr) << property;
    found->SetProperty(object, value);
  }

  std::unique_ptr<cLOMScreenLayer> layer;
  cMobileControlsScreen* menu = nullptr;
  cSQRef self;
  MenuTest::FakeTableGame game;
};

TEST_F(MobileControlsScreenTest, ThePropertiesReadAndWriteTheProfile) {
  Write<std::int32_t>("NudgeType", CS::kNudgeTouch);
  EXPECT_EQ(userProfile.control_nudge(), CS::kNudgeTouch);
  EXPECT_EQ(Read<std::int32_t>("NudgeType"), CS::kNudgeTouch);
  Write<float>("NudgeSensitivity", 0.25f);
  EXPECT_FLOAT_EQ(userProfile.control_nudgeSensitivity(), 0.25f);
  Write<float>("ArmSensitivity", 1.0f);
  // The script value uses the same inverted scale: 1 stores 0, and 0 stores 0.45, which reads back
  // as 0.
  EXPECT_FLOAT_EQ(userProfile.control_armSensitivity(), 0.0f);
  ASSERT_FALSE(game.arm.empty());
  EXPECT_FLOAT_EQ(game.arm.back(), 0.0f);
  Write<float>("ArmSensitivity", 0.0f);
  EXPECT_FLOAT_EQ(userProfile.control_armSensitivity(), 0.45f);
  EXPECT_FLOAT_EQ(Read<float>("ArmSensitivity"), 0.0f);
  Write<std::int32_t>("RumbleState", 1);
  EXPECT_TRUE(userProfile.useRumble());
  EXPECT_EQ(Read<std::int32_t>("RumbleState"), 1);
  // Any value other than 1 stores rumble as off.
  Write<std::int32_t>("RumbleState", 2);
  EXPECT_FALSE(userProfile.useRumble()) << "on exactly for 1";
  Write<float>("RumbleSensitivity", 0.8f);
  EXPECT_FLOAT_EQ(Read<float>("RumbleSensitivity"), 0.8f);
}

TEST_F(MobileControlsScreenTest, TheQueryFunctionsAnswerFromTheProfile) {
  const struct {
    std::int32_t type;
    bool rumble;
    bool nudgeDisabled;
    bool rumbleDisabled;
  } cases[] = {{CS::kNudgeTouch, false, true, true},
               {CS::kNudgeSwipe, true, false, false},
               {CS::kNudgeGyroAndTouch, false, false, true}};
  for (const auto& c : cases) {
    userProfile.setControl_nudge(c.type);
    userProfile.setUseRumble(c.rumble);
    // The answer starts as the opposite of the expected value, so a call that never writes it
    // fails the check.
    bool answer = !c.nudgeDisabled;
    ASSERT_TRUE(Answer("return IsNudgeSensitivityDisabled(\"Slider\");", answer));
    EXPECT_EQ(answer, c.nudgeDisabled) << c.type;
    ASSERT_TRUE(Answer("return IsRumbleDisabled(\"Slider\");", answer));
    EXPECT_EQ(answer, c.rumbleDisabled) << c.type;
    ASSERT_TRUE(Answer("return IsArmSensitivityDisabled(\"x\");", answer));
    EXPECT_FALSE(answer);
    ASSERT_TRUE(Answer("return IsVibratorNotAvailable(\"x\");", answer));
    EXPECT_FALSE(answer);
  }
}

TEST_F(MobileControlsScreenTest, ResetFromAScriptStoresEveryDefault) {
  userProfile.SetControl_nudgeSensitivity(0.1f);
  userProfile.setUseRumble(true);
  userProfile.setControl_nudge(CS::kNudgeTouch);
  // The single int argument is what the function property accepts.
  ASSERT_TRUE(Run("OnResetToDefault(0);"));
  EXPECT_FLOAT_EQ(userProfile.control_nudgeSensitivity(), 0.6f);
  EXPECT_FALSE(userProfile.useRumble());
  EXPECT_EQ(userProfile.control_nudge(), CS::kNudgeSwipe);
  EXPECT_FLOAT_EQ(userProfile.control_armSensitivity(), 0.05f);
  ASSERT_FALSE(game.arm.empty());
  EXPECT_FLOAT_EQ(game.arm.back(), 0.05f);
}

// A function property called with no argument, two, or one of the wrong
// kind fails with the VM's error result and calls nothing.
TEST_F(MobileControlsScreenTest, AFunctionPropertyRefusesAWrongCallWithoutCallingIt) {
  const cObjectPtr object(menu, menu->GetClass());
  cRTIFunctionProperty* reset = object.GetProperty(Jy::PureString("OnResetToDefault"))->AsFunction();
  cRTIFunctionProperty* query = object.GetProperty(Jy::PureString("IsRumbleDisabled"))->AsFunction();
  ASSERT_NE(reset, nullptr);
  ASSERT_NE(query, nullptr);
  // A VM of its own: the stack holds exactly the call's values.
  HSQUIRRELVM vm = sq_open(64);
  ASSERT_NE(vm, nullptr);
  const struct {
    cRTIFunctionProperty* function;
    int arguments;  // pushed after "this": 0 none, 1 an int, 2 two ints, 3 a text, 4 an int for the text
    SQInteger result;
  } cases[] = {
      {reset, 0, -1}, {reset, 2, -1}, {reset, 3, -1}, {reset, 1, 0},
      {query, 0, -1}, {query, 2, -1}, {query, 4, -1}, {query, 3, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    userProfile.SetControl_nudgeSensitivity(0.1f);
    // The stack top is restored after each call, so each case starts with only its own values.
    const SQInteger top = sq_gettop(vm);
    // The null stands in the "this" slot, which the call skips over to reach the arguments.
    sq_pushnull(vm);
    if (c.arguments == 1 || c.arguments == 2 || c.arguments == 4) sq_pushinteger(vm, 0);
    if (c.arguments == 2) sq_pushinteger(vm, 1);
    if (c.arguments == 3) sq_pushstring(vm, "Slider", -1);
    EXPECT_EQ(c.function->CallFromSQStack(vm, object), c.result);
    sq_settop(vm, top);
    if (c.function == reset) {
      // Only the accepted reset changes the profile, setting nudge sensitivity to its default of
      // 0.6; a refused call leaves the 0.1 set above.
      EXPECT_FLOAT_EQ(userProfile.control_nudgeSensitivity(), c.result == 0 ? 0.6f : 0.1f);
    }
  }
  sq_close(vm);
  // The same from scripts: the call fails and nothing is reset.
  for (const char* call : {"OnResetToDefault();", "OnResetToDefault(1, 2);", "OnResetToDefault(\"now\");"}) {
    userProfile.SetControl_nudgeSensitivity(0.1f);
    EXPECT_FALSE(Run(call)) << call;
    EXPECT_FLOAT_EQ(userProfile.control_nudgeSensitivity(), 0.1f) << call;
  }
}

}  // namespace
