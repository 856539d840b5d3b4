// The menu-set widgets on the menu widgets' movie: the switch's wrapping
// steps with their fade and lit side, the value event, inactive selection,
// unconsumed presses, a chooser without options, and the plain button's
// focus clips and press sound.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/scene/Model.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "menu/GUISFX.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/MenuSounds.h"
#include "tests/menu/widgets/WidgetMovieTest.h"
#include "tests/support/FatalCatcher.h"

namespace {

using MenuTest::Events;

// One frame at 60 frames per second; five of them make a fade.
constexpr float kFrame = 1.0f / 60.0f;
// The switch steps forwards with right and backwards with left.
constexpr std::int32_t kNext = GUI::eButton::right;
constexpr std::int32_t kPrev = GUI::eButton::left;

class MenuSetTest : public MenuTest::WidgetMovieTest {
 protected:
  // A switch made by class name with `options` options, stepped by the
  // right and left buttons.
  cMenuSetSwitchComponent* addSwitch(std::int32_t options) {
    auto* chooser = addByClassName<cMenuSetSwitchComponent>("Root.Switch");
    // Option 0 is "OFF" and every later one is "ON".
    for (std::int32_t i = 0; i < options; ++i) chooser->AddOption(Jy::PureString(i == 0 ? "OFF" : "ON"));
    // The class-name switch has -1 in both fields, which matches no button, so they are set here.
    chooser->mNextButton = kNext;
    chooser->mPrevButton = kPrev;
    return chooser;
  }
  static GUI::sButtonEventData press(std::int32_t button,
                                     std::int16_t kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData event;
    event.button = button;
    event.kind = kind;
    return event;
  }
  // Whether the side's space of that name shows.
  static bool Lit(const cGUIJYMovieNodeOwner& side, const char* space) {
    const Jy::Fp::Model* model = side.AsModel();
    const Jy::Fp::Space* found = model != nullptr ? model->findSpaceByName(Jy::PureString(space)) : nullptr;
    // False when the side is not a model or has no space of that name.
    return found != nullptr && found->visible;
  }
  // Which side the switch lights: 0 the previous, 1 the next; -1 for
  // anything else.
  static int LitSide(const cMenuSetSwitchComponent& chooser) {
    const bool prevOn = Lit(chooser.GetPrevButton(), "gui_choser_on");
    const bool prevOff = Lit(chooser.GetPrevButton(), "gui_choser_off");
    const bool nextOn = Lit(chooser.GetNextButton(), "gui_choser_on");
    const bool nextOff = Lit(chooser.GetNextButton(), "gui_choser_off");
    // Exactly one of on or off must show on each side, and the two sides must be opposite; any
    // other mix gives -1.
    if (prevOn && !prevOff && nextOff && !nextOn) return 0;
    if (!prevOn && prevOff && !nextOff && nextOn) return 1;
    return -1;
  }
};

// The menu sounds with real waves, loaded before the movie.
class MenuSetSoundTest : public MenuSetTest {
 protected:
  MenuTest::MenuSounds sounds{"gomb_megnyomas", "gomb_navigalas", "settings_onoff", "popup"};
};

TEST_F(MenuSetSoundTest, ASwitchSteppedPastItsEndWrapsFadesOutAndInAndLightsTheOtherSide) {
  cMenuSetSwitchComponent* chooser = addSwitch(2);
  // Initialize and PostInitialize are called instead of start, so the selection can be set before
  // the first activation.
  group.Initialize();
  group.PostInitialize();
  // Stored until the activation shows it.
  chooser->SetSelected(1);
  group.Activate();
  // Activation shows option 1 at full alpha on the next side and raises no event.
  EXPECT_EQ(chooser->GetSelected(), 1);
  EXPECT_EQ(LitSide(*chooser), 1);
  EXPECT_FLOAT_EQ(chooser->GetOptionAlpha(), 1.0f);
  EXPECT_TRUE(recorder.events.empty());
  // Not consumed, but taken into account.
  GUI::sButtonEventData next = press(kNext);
  EXPECT_FALSE(chooser->OnButtonEvent(next));
  EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotSwitch));
  // With two options, 1 plus one step wraps to 0.
  EXPECT_EQ(chooser->GetSelected(), 0);
  EXPECT_EQ(recorder.events, (Events{{4, -1}}));
  EXPECT_EQ(chooser->GetFadeState(), cMenuSetChooserBaseComponent::kFadingOut);
  // The old side stays lit while the option fades out.
  const float out[] = {0.8f, 0.6f, 0.4f, 0.2f};
  for (float alpha : out) {
    group.Update(kFrame);
    EXPECT_NEAR(chooser->GetOptionAlpha(), alpha, 1e-5f);
    EXPECT_EQ(chooser->GetFadeState(), cMenuSetChooserBaseComponent::kFadingOut);
    EXPECT_EQ(LitSide(*chooser), 1);
  }
  // The fifth update: gone, the new side lit, fading in.
  group.Update(kFrame);
  EXPECT_FLOAT_EQ(chooser->GetOptionAlpha(), 0.0f);
  EXPECT_EQ(chooser->GetFadeState(), cMenuSetChooserBaseComponent::kFadingIn);
  EXPECT_EQ(LitSide(*chooser), 0);
  // Fading in takes five more frames: after four the state is still kFadingIn, and the fifth
  // reaches alpha 1 and kSteady.
  for (int i = 0; i < 4; ++i) {
    group.Update(kFrame);
    EXPECT_EQ(chooser->GetFadeState(), cMenuSetChooserBaseComponent::kFadingIn) << i;
  }
  group.Update(kFrame);
  EXPECT_FLOAT_EQ(chooser->GetOptionAlpha(), 1.0f);
  EXPECT_EQ(chooser->GetFadeState(), cMenuSetChooserBaseComponent::kSteady);
  // The fade itself raised no event beyond the one from the step.
  EXPECT_EQ(recorder.events, (Events{{4, -1}}));
}

TEST_F(MenuSetTest, StepsWrapBothWaysAndTheConfirmButtonStepsForwards) {
  cMenuSetSwitchComponent* chooser = addSwitch(3);
  start();
  ASSERT_EQ(chooser->GetSelected(), 0);
  struct Case {
    std::int32_t button;
    std::int16_t kind;
    std::int32_t selected;
  };
  // From 0 with three options: back wraps to 2, a repeated back gives 1, confirm steps forwards to
  // 2, and next wraps to 0. A held next and the up button change nothing.
  const Case cases[] = {
      {kPrev, GUI::sButtonEventData::kPressed, 2},
      {kPrev, GUI::sButtonEventData::kRepeated, 1},
      {GUI::eButton::confirm, GUI::sButtonEventData::kPressed, 2},
      {kNext, GUI::sButtonEventData::kPressed, 0},
      {kNext, GUI::sButtonEventData::kHeld, 0},
      {GUI::eButton::up, GUI::sButtonEventData::kPressed, 0},
  };
  for (const Case& c : cases) {
    GUI::sButtonEventData event = press(c.button, c.kind);
    // The switch never consumes these events, whether or not they change the selection.
    EXPECT_FALSE(chooser->OnButtonEvent(event));
    EXPECT_EQ(chooser->GetSelected(), c.selected) << c.button << " " << c.kind;
  }
  // Four changes, four events; the held and the other button none.
  EXPECT_EQ(recorder.events.size(), 4u);
}

TEST_F(MenuSetTest, SelectingTheShownOptionDoesNothingAndAnInactiveChooserOnlyStores) {
  cMenuSetSwitchComponent* chooser = addSwitch(2);
  start();
  // Selecting the option already shown raises no event and starts no fade.
  chooser->SetSelected(0);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(chooser->GetFadeState(), cMenuSetChooserBaseComponent::kSteady);
  group.Deactivate();
  group.Deactivated();
  chooser->SetSelected(3);  // wraps to 0: out of range forwards
  EXPECT_EQ(chooser->GetSelected(), 0);
  // While inactive the selection is only stored, with no event and no fade.
  chooser->SetSelected(1);
  EXPECT_EQ(chooser->GetSelected(), 1);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(chooser->GetFadeState(), cMenuSetChooserBaseComponent::kSteady);
  // The stored option shows at the next activation.
  group.Activate();
  // The stored option 1 lights the next side, and activation raises no event.
  EXPECT_EQ(LitSide(*chooser), 1);
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(MenuSetTest, AChooserWithoutOptionsShowsAnEmptyOptionAndIgnoresSteps) {
  cMenuSetSwitchComponent* chooser = addSwitch(0);
  start();
  // With no options the selection stays 0 and the option text is empty.
  EXPECT_EQ(chooser->GetSelected(), 0);
  EXPECT_EQ(chooser->GetSelectedOption().length, 0);
  for (std::int32_t button : {kPrev, kNext, GUI::eButton::confirm}) {
    GUI::sButtonEventData event = press(button);
    EXPECT_FALSE(chooser->OnButtonEvent(event));
    EXPECT_EQ(chooser->GetSelected(), 0) << button;
  }
  // A negative selection also stays at 0.
  chooser->SetSelected(-1);
  EXPECT_EQ(chooser->GetSelected(), 0);
  EXPECT_EQ(chooser->GetSelectedOption().length, 0);
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(MenuSetTest, MadeByClassNameItsStepButtonsMatchNoButtonAndAStrayTouchIdStops) {
  auto* chooser = addByClassName<cMenuSetSwitchComponent>("Root.Switch");
  // Made by class name, both step fields are -1, so left and right match no button.
  EXPECT_EQ(chooser->mNextButton, -1);
  EXPECT_EQ(chooser->mPrevButton, -1);
  EXPECT_EQ(chooser->GetOptionCount(), 0);
  chooser->AddOption(Jy::PureString("A"));
  chooser->AddOption(Jy::PureString("B"));
  start();
  for (std::int32_t button : {kPrev, kNext}) {
    GUI::sButtonEventData event = press(button);
    chooser->OnButtonEvent(event);
  }
  // Neither press stepped the two-option switch or raised an event.
  EXPECT_EQ(chooser->GetSelected(), 0);
  EXPECT_TRUE(recorder.events.empty());
  // OnClicked with id 3 must end in a fatal error, which EXPECT_FATAL catches.
  EXPECT_FATAL(chooser->OnClicked(3));
}

TEST_F(MenuSetTest, TheSwitchFocusClipsRaiseOneFocusEvent) {
  cMenuSetSwitchComponent* chooser = addSwitch(2);
  start();
  chooser->OnFocused();
  // A second OnFocused on a focused switch raises no second event.
  chooser->OnFocused();
  EXPECT_EQ(recorder.events, (Events{{1, -1}}));
  cGUIJYMovieNodeOwner anim;
  anim.Set(movie, chooser->GetOwner().GetNodeByName("Anim"));
  // Clip 0 plays on focus and clip 1 on focus lost.
  EXPECT_EQ(anim.AsAnim()->GetCurrentClip(), 0);
  chooser->OnFocusLost();
  EXPECT_EQ(anim.AsAnim()->GetCurrentClip(), 1);
  EXPECT_FALSE(chooser->IsFocused());
}

TEST_F(MenuSetSoundTest, ThePlainButtonPlaysItsFocusClipsAndItsPressSound) {
  auto* button = addByClassName<cMenuSetButtonComponent>("Root.MenuSetButton");
  start();
  cGUIJYMovieNodeOwner anim;
  anim.Set(movie, button->GetOwner().GetNodeByName("Anim"));
  // The plain button starts on clip 1, paused, before it gains focus.
  EXPECT_EQ(anim.AsAnim()->GetCurrentClip(), 1);
  EXPECT_FALSE(anim.AsAnim()->IsPlaying());
  button->OnFocused();
  EXPECT_EQ(anim.AsAnim()->GetCurrentClip(), 0);
  EXPECT_TRUE(anim.AsAnim()->IsPlaying());
  // No sound id yet: a click is silent.
  GUI::sButtonEventData confirm = press(GUI::eButton::confirm);
  // The confirm is taken even with no press sound set, and stays silent.
  EXPECT_TRUE(button->OnButtonEvent(confirm));
  EXPECT_FALSE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  // The press slot from gGUISFX gives the button its sound, and the next confirm plays it.
  button->mPressSound = gGUISFX.GetSlot(cGUISFX::SlotPress);
  EXPECT_TRUE(button->OnButtonEvent(confirm));
  EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  GUI::sButtonEventData back = press(GUI::eButton::back);
  EXPECT_FALSE(button->OnButtonEvent(back));
  // One event from the focus and one from each taken confirm; the refused back press raised none.
  EXPECT_EQ(recorder.events, (Events{{1, -1}, {0, -1}, {0, -1}}));
  // Deactivation drops the focus and puts clip 1 back.
  group.Deactivate();
  EXPECT_FALSE(button->IsFocused());
  EXPECT_EQ(anim.AsAnim()->GetCurrentClip(), 1);
}

}  // namespace
