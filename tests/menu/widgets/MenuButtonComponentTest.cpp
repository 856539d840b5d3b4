// The script-driven menu button and its flat variant on the menu widgets'
// movie: staggered start delays, captions from keys before and after
// activation, the enabled look by alpha and saturation, clicks held back
// while the button animates, and the six script functions run from
// snippets with the button as "this".
#include "menu/widgets/MenuButtonComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/GUI.h"
#include "gui/SQVM.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/core/Utf8Util.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Scene.h"
#include "menu/GUISFX.h"
#include "shell/StringTable.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/MenuSounds.h"
#include "tests/menu/widgets/WidgetMovieTest.h"

namespace {

using MenuTest::Events;

constexpr float kFrame = 1.0f / 60.0f;

// Returns the first float stored in the named material parameter, copied byte by byte out of its
// raw value storage. It gives -100 when there is no material and -200 when the name is not found,
// so a failed expectation shows which lookup failed instead of a plausible alpha or saturation.
float Parameter(const Jy::EffectMaterial* material, const char* name) {
  if (material == nullptr) return -100.0f;
  const std::int32_t index = material->findParameterIndexByName(Jy::PureString(name));
  if (index < 0) return -200.0f;
  float value = 0.0f;
  std::memcpy(&value, material->parameters[index].value, sizeof value);
  return value;
}

// Shown in the shown movie and not hidden.
bool Drawn(const cGUIJYMovieNodeOwner& owner) { return owner.IsVisible() && owner.GetNode()->IsVisible(); }

// Widens each byte of the text to one 16-bit unit, which gives the right UCS-2 text for the plain
// ASCII strings used here.
Jy::Ucs2 Wide(const char* text) {
  std::vector<std::uint16_t> wide(text, text + std::strlen(text));
  return Jy::Ucs2(Jy::PureUcs2(wide.data(), static_cast<std::int32_t>(wide.size())));
}

// The widgets' movie shown in a scene, a group whose events are recorded,
// and a string table whose keys have texts of clearly different widths.
class MenuButtonTest : public MenuTest::WidgetMovieTest {
 protected:
  // The table is filled, sorted and handed over through strings before the base setup runs. "OK"
  // and the much longer "Cancel the whole thing" let the width checks tell the two captions apart
  // by more than a factor of two. The script VM and class registry are set up only when the base
  // setup did not fail fatally.
  void SetUp() override {
    table.addData(Jy::PureString("MBOK"), Wide("OK"));
    table.addData(Jy::PureString("MBCANCEL"), Wide("Cancel the whole thing"));
    table.sort();
    strings = &table;
    WidgetMovieTest::SetUp();
    if (HasFatalFailure()) return;
    gSQVM.Init();
    cClassRTIRegistry::GetInstance()->Initialize();
  }

  // Binds to the movie path numbered from one, so index 0 gives "Root.MenuButton1". It passes no
  // creator and true, unlike the button in the class-name test, which passes a creator and false
  // and is left inactive by the group.
  cMenuButtonComponent* add(std::int32_t index, float delay) {
    const std::string path = "Root.MenuButton" + std::to_string(index + 1);
    return new cMenuButtonComponent(&group, movie, Jy::PureString(path.c_str()), index, delay, nullptr, true);
  }
  // The group is updated before the movie processes the same time step.
  void step(float dt = kFrame) {
    group.Update(dt);
    movie->Process(dt);
  }
  // Steps until the button rests; false when it never does.
  bool settle(const cMenuButtonComponent& button) {
    // At most 300 frames, five seconds at kFrame, so a button that never rests fails the check
    // instead of hanging the test.
    for (int i = 0; i < 300 && button.GetAnimState() != cMenuButtonComponent::kIdle; ++i) step();
    return button.GetAnimState() == cMenuButtonComponent::kIdle;
  }
  // Reports 0 when the caption node is not a text object or no text has been set on it yet.
  static float CaptionWidth(const cMenuButtonComponent& button) {
    const cRenderableTextObject* text = button.GetCaptionNode().AsText();
    return text != nullptr && text->IsTextSet() ? text->GetTextInfo().width : 0.0f;
  }
  static float CaptionAlpha(const cMenuButtonComponent& button) {
    const cRenderableTextObject* text = button.GetCaptionNode().AsText();
    // Without a text object, Parameter's -100 comes back, which matches no expected alpha.
    return Parameter(text != nullptr ? text->GetMaterial() : nullptr, "alpha");
  }
  static float Saturation(const cMenuButtonComponent& button) {
    // The saturation value is read from the first material of the saturation node.
    return Parameter(button.GetSaturationNode().AsMaterial(0), "saturation");
  }
  // Runs a snippet with the button as "this".
  static bool Run(cMenuButtonComponent& button, const char* text) {
    cSQScript script;
    // A snippet that fails to compile is recorded as a non-fatal failure tagged with its text.
    EXPECT_TRUE(script.Create(Jy::PureString(text))) << text;
    // The button is wrapped with its runtime class, so the snippet's bare calls and "this" resolve
    // on this button; the result is whether the run succeeded.
    return script.Run(gSQVM.CreateObjectRef(cObjectPtr(&button, button.GetClass())));
  }

  StringTable table;
};

TEST_F(MenuButtonTest, AMenuOfFiveShowsItsButtonsOneAfterTheOtherEachPlayingIn) {
  std::vector<cMenuButtonComponent*> buttons;
  // Delays of 0, 0.05, 0.1, 0.15 and 0.2 seconds, one step apart.
  for (std::int32_t i = 0; i < 5; ++i) buttons.push_back(add(i, 0.05f * static_cast<float>(i)));
  start();
  // The time at which each button first left kWaiting; -1 means it has not yet.
  std::vector<float> shown(5, -1.0f);
  float t = 0.0f;
  // 40 frames are about 0.67 seconds, well past the last delay of 0.2.
  for (int frame = 0; frame < 40; ++frame) {
    for (std::int32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      // Checked before each step: every button that has not yet been seen leaving kWaiting must
      // still be waiting and hidden.
      if (shown[i] < 0.0f) {
        // Hidden while it waits.
        EXPECT_EQ(buttons[i]->GetAnimState(), cMenuButtonComponent::kWaiting);
        EXPECT_FALSE(Drawn(buttons[i]->GetOwner()));
      }
    }
    step();
    t += kFrame;
    for (std::int32_t i = 0; i < 5; ++i) {
      // Each button's time is taken once, on the first step after which it is no longer waiting.
      if (shown[i] >= 0.0f || buttons[i]->GetAnimState() == cMenuButtonComponent::kWaiting) continue;
      shown[i] = t;
      EXPECT_TRUE(Drawn(buttons[i]->GetOwner())) << i;
    }
  }
  for (std::int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const float delay = 0.05f * static_cast<float>(i);
    // The first update whose time step exceeds what is left of the delay.
    EXPECT_GT(shown[i], delay);
    // The bound allows one frame past the delay plus some drift in the summed t. For example, with
    // a delay of 0.1 (six frames), the button should show on the seventh step, at t of about
    // 0.1167, inside (0.1, 0.1168].
    EXPECT_LE(shown[i], delay + kFrame + 1e-4f);
  }
  // Shown in order, then each plays "in" to its end and rests.
  for (std::int32_t i = 1; i < 5; ++i) EXPECT_GT(shown[i], shown[i - 1]);
  // Each button must then reach kIdle within settle's 300 frames.
  for (cMenuButtonComponent* button : buttons) EXPECT_TRUE(settle(*button));
}

TEST_F(MenuButtonTest, TheInClipPlaysFromItsStartWhenTheDelayRunsOut) {
  cMenuButtonComponent* button = add(0, 0.1f);
  start();
  cGUIJYMovieNodeOwner anim;
  // A second owner bound to the button's "Anim" child, so the clip can be inspected directly.
  anim.Set(movie, button->GetOwner().GetNodeByName("Anim"));
  ASSERT_NE(anim.AsAnim(), nullptr);
  const std::int32_t in = anim.AsAnim()->FindClip(Jy::PureString("in"));
  // Before the delay runs out, "in" is already the current clip but is paused.
  EXPECT_EQ(anim.AsAnim()->GetCurrentClip(), in);
  EXPECT_FALSE(anim.AsAnim()->IsPlaying());
  while (button->GetAnimState() == cMenuButtonComponent::kWaiting) step();
  EXPECT_EQ(button->GetAnimState(), cMenuButtonComponent::kPlaying);
  EXPECT_EQ(anim.AsAnim()->GetCurrentClip(), in);
  EXPECT_TRUE(anim.AsAnim()->IsPlaying());
  // The processing flag is set while "in" plays and is cleared once the button reaches kIdle.
  EXPECT_TRUE(button->HasFlags(GUI::cGUIComponent::kFlagProcessing));
  EXPECT_TRUE(settle(*button));
  EXPECT_FALSE(button->HasFlags(GUI::cGUIComponent::kFlagProcessing));
}

TEST_F(MenuButtonTest, AScriptDelayOfMinusOneShowsTheButtonAtOnceAtTheEndOfIn) {
  cMenuButtonComponent* button = add(0, 0.3f);
  // The script call replaces the 0.3 given to the constructor.
  ASSERT_TRUE(Run(*button, "SetAnimDelay(-1.0);"));
  EXPECT_FLOAT_EQ(button->GetAnimDelay(), -1.0f);
  start();
  EXPECT_TRUE(Drawn(button->GetOwner()));
  // Shown at start with the clip placed at its end time and stopped; the state stays kPlaying
  // until the next step turns it idle.
  EXPECT_EQ(button->GetAnimState(), cMenuButtonComponent::kPlaying);
  cGUIJYMovieNodeOwner anim;
  anim.Set(movie, button->GetOwner().GetNodeByName("Anim"));
  EXPECT_FALSE(anim.AsAnim()->IsPlaying());
  EXPECT_FLOAT_EQ(anim.AsAnim()->GetTime(), anim.AsAnim()->GetToTime());
  step();
  EXPECT_EQ(button->GetAnimState(), cMenuButtonComponent::kIdle);
  EXPECT_FALSE(button->HasFlags(GUI::cGUIComponent::kFlagProcessing));
}

TEST_F(MenuButtonTest, ACaptionKeySetWhileInactiveShowsOnlyAtTheNextActivation) {
  // A delay of -1 shows the button at once, so the caption can be measured right after start.
  cMenuButtonComponent* button = add(1, -1.0f);
  start();
  ASSERT_TRUE(button->SetCaption(Jy::PureString("MBOK")));
  const float ok = CaptionWidth(*button);
  EXPECT_GT(ok, 0.0f);
  group.Deactivate();
  // Deactivate followed by Deactivated takes the group fully out of its active state; the tests
  // always call the pair.
  group.Deactivated();
  // Shown again later with its old caption; the new key waits.
  ASSERT_TRUE(button->SetCaption(Jy::PureString("MBCANCEL")));
  EXPECT_EQ(button->GetCaptionKey(), Jy::PureString("MBCANCEL"));
  // The key is stored at once, but the text is not rebuilt while the button is inactive, so the
  // width is still that of "OK".
  EXPECT_FLOAT_EQ(CaptionWidth(*button), ok);
  group.Activate();
  // Activation builds the new text, which is more than twice as wide as "OK".
  EXPECT_GT(CaptionWidth(*button), ok * 2.0f);
  // On an active button the text changes at once.
  ASSERT_TRUE(button->SetCaption(Jy::PureString("MBOK")));
  EXPECT_FLOAT_EQ(CaptionWidth(*button), ok);
}

TEST_F(MenuButtonTest, ACaptionSetDuringTheDelayStaysHiddenUntilTheButtonShows) {
  cMenuButtonComponent* button = add(1, 0.1f);
  start();
  ASSERT_EQ(button->GetAnimState(), cMenuButtonComponent::kWaiting);
  ASSERT_TRUE(button->SetCaption(Jy::PureString("MBOK")));
  // The text is built during the wait, so it has a width, but it stays hidden until the button
  // itself shows.
  EXPECT_FALSE(Drawn(button->GetCaptionNode()));
  EXPECT_GT(CaptionWidth(*button), 0.0f);
  EXPECT_TRUE(settle(*button));
  EXPECT_TRUE(Drawn(button->GetOwner()));
  EXPECT_TRUE(Drawn(button->GetCaptionNode()));
}

TEST_F(MenuButtonTest, DisablingDimsTheCaptionAndGreysTheSaturationAndEnablingRestoresThem) {
  cMenuButtonComponent* button = add(1, -1.0f);
  start();
  // One step takes the button from kPlaying to kIdle before the look is read.
  step();
  EXPECT_FLOAT_EQ(CaptionAlpha(*button), 1.0f);
  EXPECT_FLOAT_EQ(Saturation(*button), 1.0f);
  struct Case {
    const char* script;
    float alpha;
    float saturation;
    bool navigable;
  };
  // Disable, then Enable to undo it, then Disable again through an explicit "this". A disabled
  // button shows alpha 0.4 and saturation 0 and loses the navigable flag.
  for (const Case& c : {Case{"Disable();", 0.4f, 0.0f, false}, Case{"Enable();", 1.0f, 1.0f, true},
                        Case{"this.Disable();", 0.4f, 0.0f, false}}) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(Run(*button, c.script));
    EXPECT_FLOAT_EQ(CaptionAlpha(*button), c.alpha);
    EXPECT_FLOAT_EQ(Saturation(*button), c.saturation);
    EXPECT_EQ(button->HasFlags(GUI::cGUIComponent::kFlagNavigable), c.navigable);
  }
  // A button disabled while inactive takes the dim look at activation.
  group.Deactivate();
  group.Deactivated();
  // Right after deactivation the saturation reads 1 even though the button is still disabled.
  EXPECT_FLOAT_EQ(Saturation(*button), 1.0f);
  movie->Show();
  group.Activate();
  EXPECT_FLOAT_EQ(CaptionAlpha(*button), 0.4f);
  // At activation the button takes the disabled look again.
  EXPECT_FLOAT_EQ(Saturation(*button), 0.0f);
}

class MenuButtonSoundTest : public MenuButtonTest {
 protected:
  // Built with the fixture, and so before SetUp creates the movie.
  MenuTest::MenuSounds sounds{"gomb_megnyomas", "gomb_navigalas", "settings_onoff", "popup"};
};

TEST_F(MenuButtonSoundTest, AConfirmPressWhileTheButtonAnimatesIsIgnored) {
  // With a delay of 0, the button is playing "in" right after start.
  cMenuButtonComponent* button = add(0, 0.0f);
  start();
  GUI::sButtonEventData confirm;
  confirm.button = GUI::eButton::confirm;
  // During the first three frames of "in", the processing flag is still set and every confirm
  // press is refused.
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(button->HasFlags(GUI::cGUIComponent::kFlagProcessing));
    EXPECT_FALSE(button->OnButtonEvent(confirm));
    step();
  }
  // The refused presses raise no event and play no press sound.
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  ASSERT_TRUE(settle(*button));
  struct Case {
    std::int16_t kind;
    std::int32_t buttonId;
    bool taken;
    Events events;
  };
  // Once the button rests, repeated and held confirms are taken but raise nothing, and a back
  // press is not taken. Only a pressed confirm raises its single event.
  for (const Case& c : {Case{GUI::sButtonEventData::kRepeated, GUI::eButton::confirm, true, {}},
                        Case{GUI::sButtonEventData::kHeld, GUI::eButton::confirm, true, {}},
                        Case{GUI::sButtonEventData::kPressed, GUI::eButton::back, false, {}},
                        Case{GUI::sButtonEventData::kPressed, GUI::eButton::confirm, true, {{0, 0}}}}) {
    // Kind and button are folded into one number so the trace names the case.
    SCOPED_TRACE(c.kind * 100 + c.buttonId);
    // Cleared per case, so each case is checked only against its own events.
    recorder.events.clear();
    GUI::sButtonEventData event;
    event.kind = c.kind;
    event.button = c.buttonId;
    EXPECT_EQ(button->OnButtonEvent(event), c.taken);
    EXPECT_EQ(recorder.events, c.events);
  }
  // The press sound, silent while the button animated, plays after the accepted confirm.
  EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
}

TEST_F(MenuButtonTest, ScriptCallsWithTheWrongArgumentsAreErrorsAndChangeNothing) {
  cMenuButtonComponent* button = add(1, 0.2f);
  start();
  // Each call has too few or too many arguments, and each run must fail.
  const char* wrong[] = {
      "SetIcon();",    "SetCaption();",   "SetCaption(\"MBOK\", 1);",
      "SetTooltip();", "SetAnimDelay();", "SetAnimDelay(1.0, 2.0);",
      "Enable(1);",    "Disable(true);",
  };
  for (const char* text : wrong) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Run(*button, text));
  }
  // None of the refused calls changed anything: both keys are empty, the constructor's 0.2 delay
  // stands and the button is still navigable.
  EXPECT_EQ(button->GetCaptionKey().length, 0);
  EXPECT_EQ(button->GetTooltipKey().length, 0);
  EXPECT_FLOAT_EQ(button->GetAnimDelay(), 0.2f);
  EXPECT_TRUE(button->HasFlags(GUI::cGUIComponent::kFlagNavigable));
}

TEST_F(MenuButtonTest, AKeyLongerThanTheButtonHoldsIsRefusedWhole) {
  cMenuButtonComponent* button = add(1, -1.0f);
  start();
  // 64 characters is the longest key accepted; 65 is one too many.
  const std::string longest(64, 'K');
  const std::string tooLong(65, 'K');
  for (const char* function : {"SetCaption", "SetTooltip"}) {
    SCOPED_TRACE(function);
    const std::string fits = std::string(function) + "(\"" + longest + "\");";
    const std::string over = std::string(function) + "(\"" + tooLong + "\");";
    // The fitting key is set first, so the checks below show that the refused one left it in
    // place.
    ASSERT_TRUE(Run(*button, fits.c_str()));
    EXPECT_FALSE(Run(*button, over.c_str()));
  }
  EXPECT_EQ(button->GetCaptionKey(), Jy::PureString(longest.c_str()));
  EXPECT_EQ(button->GetTooltipKey(), Jy::PureString(longest.c_str()));
  // The code's own setter refuses the same way.
  EXPECT_FALSE(button->SetCaption(Jy::PureString(tooLong.c_str())));
  EXPECT_EQ(button->GetCaptionKey(), Jy::PureString(longest.c_str()));
}

TEST_F(MenuButtonTest, ASnippetSetsTheCaptionAndDisablesItsOwnButton) {
  // Both buttons have a delay of -1, so one step after start leaves them at rest with their
  // initial captions.
  std::vector<cMenuButtonComponent*> buttons = {add(1, -1.0f), add(2, -1.0f)};
  start();
  step();
  const float before = CaptionWidth(*buttons[0]);
  // Only the button the snippet runs on changes.
  ASSERT_TRUE(Run(*buttons[1], "SetCaption(\"MBCANCEL\"); if (this != null) Disable();"));
  // The snippet ran on the second button only: it has the new key, a built text and the disabled
  // look.
  EXPECT_EQ(buttons[1]->GetCaptionKey(), Jy::PureString("MBCANCEL"));
  EXPECT_GT(CaptionWidth(*buttons[1]), 0.0f);
  EXPECT_FLOAT_EQ(CaptionAlpha(*buttons[1]), 0.4f);
  EXPECT_FLOAT_EQ(Saturation(*buttons[1]), 0.0f);
  EXPECT_FALSE(buttons[1]->HasFlags(GUI::cGUIComponent::kFlagNavigable));
  // The first button kept its empty key, its width, full alpha and the navigable flag.
  EXPECT_EQ(buttons[0]->GetCaptionKey().length, 0);
  EXPECT_FLOAT_EQ(CaptionWidth(*buttons[0]), before);
  EXPECT_FLOAT_EQ(CaptionAlpha(*buttons[0]), 1.0f);
  EXPECT_TRUE(buttons[0]->HasFlags(GUI::cGUIComponent::kFlagNavigable));
}

TEST_F(MenuButtonTest, TooltipsAndClipsComeFromTheKeyOrTheDataNode) {
  cMenuButtonComponent* button = add(1, -1.0f);
  start();
  // Before any script runs, the second button's tooltip equals the table text for "MBCANCEL".
  const Jy::PureUcs2 fromData = button->GetTooltip();
  EXPECT_EQ(Jy::Ucs2(fromData), table.getData(Jy::PureString("MBCANCEL")));
  ASSERT_TRUE(Run(*button, "SetTooltip(\"MBOK\");"));
  EXPECT_EQ(Jy::Ucs2(button->GetTooltip()), table.getData(Jy::PureString("MBOK")));
  // The clip name comes back as "menu_button_2" without any script setting it.
  EXPECT_EQ(button->GetDMDClip(), Jy::PureString("menu_button_2"));
}

TEST_F(MenuButtonTest, TheIconCaptionStandsInForTheCaptionWhenTheIconShows) {
  cMenuButtonComponent* button = add(0, -1.0f);
  start();
  step();
  cGUIJYMovieNodeOwner captionForIcon;
  captionForIcon.Set(movie, button->GetOwner().GetNodeByName("CaptionForIcon"));
  cGUIJYMovieNodeOwner icon;
  icon.Set(movie, button->GetOwner().GetNodeByName("Icon"));
  // Before SetIcon, the icon caption is hidden.
  EXPECT_FALSE(Drawn(captionForIcon));
  // Showing the icon swaps the two captions; hiding it swaps them back.
  ASSERT_TRUE(Run(*button, "SetIcon(true);"));
  EXPECT_TRUE(Drawn(icon));
  EXPECT_TRUE(Drawn(captionForIcon));
  EXPECT_FALSE(Drawn(button->GetCaptionNode()));
  ASSERT_TRUE(Run(*button, "SetIcon(false);"));
  EXPECT_FALSE(Drawn(icon));
  EXPECT_FALSE(Drawn(captionForIcon));
  EXPECT_TRUE(Drawn(button->GetCaptionNode()));
}

TEST_F(MenuButtonTest, ADeactivatedButtonLeavesWithOutAfterItsDelayAndThenHides) {
  // A delay of 0.05 is applied again on the way out, so deactivation first sends the button back
  // to kWaiting.
  cMenuButtonComponent* button = add(1, 0.05f);
  start();
  ASSERT_TRUE(settle(*button));
  group.Deactivate();
  EXPECT_EQ(button->GetAnimState(), cMenuButtonComponent::kWaiting);
  // The button stays drawn while it waits and while "out" plays, and it is hidden only once
  // Deactivated runs.
  EXPECT_TRUE(Drawn(button->GetOwner()));
  EXPECT_TRUE(settle(*button));
  group.Deactivated();
  EXPECT_FALSE(Drawn(button->GetOwner()));
  EXPECT_FALSE(button->HasFlags(GUI::cGUIComponent::kFlagActive));
}

TEST_F(MenuButtonTest, AButtonMadeByClassNameShowsAtOnceAndCanBeActivatedOnlyByItsOwner) {
  cMenuButtonComponent byName;
  // The default constructor leaves a delay of -1 and an empty caption key.
  EXPECT_FLOAT_EQ(byName.GetAnimDelay(), -1.0f);
  EXPECT_EQ(byName.GetCaptionKey().length, 0);
  cGUIJYMovieNodeOwner creator;
  // Index 7, with a creator and false, unlike add's null creator and true.
  auto* manual =
      new cMenuButtonComponent(&group, movie, Jy::PureString("Root.MenuButton3"), 7, 0.0f, &creator, false);
  EXPECT_EQ(manual->GetCreatorOwner(), &creator);
  start();
  // The group's start leaves this button inactive; only its own Activate call makes it active.
  EXPECT_FALSE(manual->HasFlags(GUI::cGUIComponent::kFlagActive));
  manual->Activate();
  EXPECT_TRUE(manual->HasFlags(GUI::cGUIComponent::kFlagActive));
}

// ---------------------------------------------------------------- flat menu button

class METROMenuButtonTest : public MenuButtonTest {
 protected:
  cMETROMenuButtonComponent* addMetro(float delay) {
    // Made by class name, so the delay is set afterwards through the setter.
    auto* button = addByClassName<cMETROMenuButtonComponent>("Root.MetroMenuButton");
    button->SetAnimDelay(delay);
    return button;
  }
  void stepUntil(const cMETROMenuButtonComponent& button, std::int32_t state) {
    // Bounded like settle, then the state must match.
    for (int i = 0; i < 300 && button.GetAnimState() != state; ++i) step();
    ASSERT_EQ(button.GetAnimState(), state);
  }
};

TEST_F(METROMenuButtonTest, ItsStatesRunInOutAndHideAndTheDeviceOfThePressIsKept) {
  cMETROMenuButtonComponent* button = addMetro(0.05f);
  start();
  EXPECT_EQ(button->GetAnimState(), cMETROMenuButtonComponent::kWaiting);
  EXPECT_FALSE(Drawn(button->GetOwner()));
  // The button is drawn from kIn on, once the 0.05 delay has run out.
  stepUntil(*button, cMETROMenuButtonComponent::kIn);
  EXPECT_TRUE(Drawn(button->GetOwner()));
  stepUntil(*button, cMETROMenuButtonComponent::kIdle);
  // At rest the countdown reads -1.
  EXPECT_FLOAT_EQ(button->GetDelayCountdown(), -1.0f);
  struct Case {
    std::int16_t device;
    std::int32_t kept;
  };
  // Device 2 is kept as 2, -2 as -1 and 0 as 0.
  for (const Case& c : {Case{2, 2}, Case{-2, -1}, Case{0, 0}}) {
    GUI::sButtonEventData confirm;
    confirm.button = GUI::eButton::confirm;
    confirm.device = c.device;
    EXPECT_TRUE(button->OnButtonEvent(confirm));
    EXPECT_EQ(button->GetPressingDevice(), c.kept) << c.device;
  }
  // Each of the three accepted confirms raised the same event.
  EXPECT_EQ(recorder.events, (Events{{0, -1}, {0, -1}, {0, -1}}));
  // The in animation has finished: out plays, then the button hides.
  group.Deactivate();
  // Deactivated after "in" ended, the button goes straight to kOut, with no second wait.
  EXPECT_EQ(button->GetAnimState(), cMETROMenuButtonComponent::kOut);
  stepUntil(*button, cMETROMenuButtonComponent::kOutDone);
  EXPECT_FALSE(Drawn(button->GetOwner()));
}

TEST_F(METROMenuButtonTest, LeavingBeforeTheInAnimationEndsHidesWhenTheDelayIsOver) {
  cMETROMenuButtonComponent* button = addMetro(0.1f);
  start();
  // One step into a 0.1 delay, the button is still waiting when the group deactivates.
  step();
  group.Deactivate();
  // Leaving before it ever showed, the button waits out the delay and ends in kHidden without
  // playing "out".
  EXPECT_EQ(button->GetAnimState(), cMETROMenuButtonComponent::kWaitingToHide);
  stepUntil(*button, cMETROMenuButtonComponent::kHidden);
  EXPECT_FALSE(Drawn(button->GetOwner()));
  // Without a delay: shown at once at the end of "in".
  group.Deactivated();
  button->SetAnimDelay(-1.0f);
  movie->Show();
  group.Activate();
  // With a delay of -1, activation puts the button in kIn and draws it at once.
  EXPECT_EQ(button->GetAnimState(), cMETROMenuButtonComponent::kIn);
  EXPECT_TRUE(Drawn(button->GetOwner()));
}

}  // namespace
