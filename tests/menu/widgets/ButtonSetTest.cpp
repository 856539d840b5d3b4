// The menu buttons on the demo menu's movie: staggered in animations, the
// confirm press with its sound, the tooltip's swallowed tap, the layout's
// measuring and rounding, the held button's repeats and the lent focus
// node of chrome buttons.
#include "menu/widgets/ButtonSet.h"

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
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "menu/GUISFX.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/MenuSounds.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Events = std::vector<std::pair<std::int32_t, std::int32_t>>;

struct Recorder {
  void On(std::int32_t event, std::int32_t id) { events.emplace_back(event, id); }
  Events events;
};

constexpr float kFrame = 1.0f / 60.0f;

// The demo menu's movie shown in a scene, with a component group whose
// events are recorded, on the GUI packages the build wrote.
class ButtonSetTest : public MenuTest::MenuGlFixture {
 protected:
  void SetUp() override {
    MenuGlFixture::SetUp();
    if (HasFatalFailure()) return;
    movie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie("gui_demo_buttons.cfg"));
    movie->Initialize(params->loads, &lib(), &scene);
    finishLoading();
    movie->PostInitialize();
    movie->Show();
    group.SetEventHandler(GUI::cGUIComponentGroup::EventHandler::create<Recorder, &Recorder::On>(recorder));
  }
  void TearDown() override {
    gGUISFX.ReleaseVoices();
    group.Deactivated();
    owned.reset();
    movie = Jy::SharedPointer<cGUIJYMovie>();
    MenuGlFixture::TearDown();
  }

  template <class B = cButtonSetButton>
  B* add(std::int32_t index, float delay) {
    const std::string path = "Root.Button" + std::to_string(index + 1);
    return new B(&group, movie, Jy::PureString(path.c_str()), index, delay);
  }
  void start() {
    group.Initialize();
    group.PostInitialize();
    group.Activate();
  }
  // One frame as the layer runs it: the components, then the movie.
  void step(float dt = kFrame) {
    group.Update(dt);
    movie->Process(dt);
  }
  // A finger over the buttons (all at the origin until a layout moves
  // them), straight down the camera's axis.
  static GUI::sTouchEventData finger(std::int32_t kind, std::int32_t id = 1) {
    GUI::sTouchEventData touch;
    touch.kind = kind;
    touch.touchId = id;
    touch.flags = GUI::sTouchEventData::kFlagRay;
    touch.rayOrigin[0] = 0.1f;
    touch.rayOrigin[1] = 0.1f;
    touch.rayOrigin[2] = 10.0f;
    touch.rayDirection[2] = -20.0f;
    return touch;
  }
  static GUI::sGestureData gesture(std::int32_t type, std::int32_t id = 1) {
    GUI::sGestureData g;
    g.type = type;
    g.touchId = id;
    return g;
  }

  Jy::Fp::Scene scene;
  Jy::SharedPointer<cGUIJYMovie> movie;
  // Its components hold the movie: they go before the GUI.
  std::unique_ptr<GUI::cGUIComponentGroup> owned = std::make_unique<GUI::cGUIComponentGroup>();
  GUI::cGUIComponentGroup& group = *owned;
  Recorder recorder;
};

TEST_F(ButtonSetTest, StartDelaysBelowHalfASecondAnimateInTurnAndLongerOnesShowAtOnce) {
  const float delays[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.45f, 0.5f, 0.8f};
  std::vector<cButtonSetButton*> buttons;
  for (std::int32_t i = 0; i < 8; ++i) buttons.push_back(add(i, delays[i]));
  start();
  for (std::int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i]->GetState(),
              i < 6 ? cButtonSetButton::kWaitingForDelay : cButtonSetButton::kAnimating);
    EXPECT_TRUE(buttons[i]->GetOwner().IsVisible());
  }
  // The time each button's in animation starts.
  std::vector<float> started(8, -1.0f);
  float t = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    step();
    t += kFrame;
    for (std::int32_t i = 0; i < 6; ++i) {
      if (started[i] < 0.0f && buttons[i]->GetState() == cButtonSetButton::kAnimating) started[i] = t;
    }
    if (frame == 0) {
      // Without an in animation: shown, then at rest after one update.
      EXPECT_EQ(buttons[6]->GetState(), cButtonSetButton::kNormal);
      EXPECT_EQ(buttons[7]->GetState(), cButtonSetButton::kNormal);
    }
  }
  for (std::int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // The first update whose countdown goes below 0.
    EXPECT_GE(started[i], delays[i]);
    EXPECT_LT(started[i], delays[i] + 1.5f * kFrame);
  }
  // Each has played its in animation to the end and rests.
  for (std::int32_t i = 0; i < 8; ++i) EXPECT_EQ(buttons[i]->GetState(), cButtonSetButton::kNormal) << i;
}

// The menu sounds with a real press wave.
class ButtonSoundTest : public ButtonSetTest {
 protected:
  bool pressSounding() const { return MenuTest::MenuSounds::Playing(cGUISFX::SlotPress); }

  MenuTest::MenuSounds sounds{"gomb_megnyomas"};
};

TEST_F(ButtonSoundTest, AConfirmPressPlaysThePressSoundAndClicksInTheSameCallOrAfterTheSound) {
  ASSERT_GE(gGUISFX.GetSlot(cGUISFX::SlotPress), 0);
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    group.Deactivated();
    gGUISFX.ReleaseVoices();
    recorder.events.clear();
    cButtonSetButton* button =
        group.GetCount() == 0 ? add(0, 0.5f) : static_cast<cButtonSetButton*>(group.GetComponentByIndex(0));
    button->mWaitForSound = wait;
    if (!wait) {
      start();
    } else {
      group.Activate();
    }
    // Shown at once, at rest in the next update, idle in the one after.
    step();
    step();
    ASSERT_EQ(button->GetState(), cButtonSetButton::kNormal);
    GUI::sButtonEventData confirm;
    confirm.button = GUI::eButton::confirm;
    EXPECT_TRUE(button->OnButtonEvent(confirm));
    EXPECT_TRUE(pressSounding());
    if (!wait) {
      EXPECT_EQ(recorder.events, (Events{{0, 0}}));
      continue;
    }
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(button->GetState(), cButtonSetButton::kWaitingForSound);
    step();
    step();
    EXPECT_TRUE(recorder.events.empty());
    // The sound ends: the held click goes out in the next update.
    gGUISFX.ReleaseVoices();
    step();
    EXPECT_EQ(recorder.events, (Events{{0, 0}}));
    EXPECT_EQ(button->GetState(), cButtonSetButton::kNormal);
  }
}

TEST_F(ButtonSetTest, OtherButtonsAndRepeatsAreNotClicks) {
  cButtonSetButton* button = add(0, 0.5f);
  start();
  step();
  step();
  GUI::sButtonEventData held;
  held.kind = GUI::sButtonEventData::kHeld;
  EXPECT_FALSE(button->OnButtonEvent(held));
  for (std::int32_t id : {GUI::eButton::back, GUI::eButton::down, GUI::eButton::up}) {
    GUI::sButtonEventData event;
    event.button = id;
    EXPECT_FALSE(button->OnButtonEvent(event)) << id;
  }
  GUI::sButtonEventData repeated;
  repeated.kind = GUI::sButtonEventData::kRepeated;
  EXPECT_FALSE(button->OnButtonEvent(repeated));
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ButtonSetTest, ATapWhileTheTooltipShowsIsSwallowedAndOneBeforeItClicks) {
  cButtonSetButton* button = add(0, 0.5f);
  button->ClearFlags(cButtonSetButton::kFlagPressSound);
  start();
  step();
  GUI::sTouchEventData down = finger(GUI::sTouchEventData::kBegan);
  button->GetTouch().OnTouchEvent(down);
  ASSERT_TRUE(button->GetTouch().IsTouchOver(1));
  EXPECT_EQ(button->GetTooltipState(), 1);
  // Before the tooltip: a click.
  GUI::sGestureData early = gesture(GUI::sGestureData::kTap);
  button->GetTouch().OnGesture(early);
  EXPECT_TRUE(early.IsTaken());
  EXPECT_EQ(recorder.events, (Events{{1, 0}, {2, 0}, {0, 0}}));
  recorder.events.clear();
  // Half a second on: it appears, then shows.
  for (int frame = 0; frame < 31; ++frame) step();
  EXPECT_EQ(button->GetTooltipState(), 2);
  EXPECT_TRUE(button->GetTooltipNode().GetNode()->IsVisible());
  for (int frame = 0; frame < 40; ++frame) step();
  EXPECT_EQ(button->GetTooltipState(), 3);
  GUI::sGestureData late = gesture(GUI::sGestureData::kTap);
  button->GetTouch().OnGesture(late);
  EXPECT_TRUE(late.IsTaken());
  EXPECT_TRUE(recorder.events.empty());
  // Leaving hides it.
  button->GetTouch().OnTouchLeave(1);
  EXPECT_EQ(button->GetTooltipState(), 4);
  for (int frame = 0; frame < 40; ++frame) step();
  EXPECT_EQ(button->GetTooltipState(), 0);
  EXPECT_FALSE(button->GetTooltipNode().GetNode()->IsVisible());
}

// A button of a given natural size whose placement is recorded.
class SizedButton : public cButtonSetButton {
 public:
  SizedButton(float width, float height) : mWidth(width), mHeight(height) {}
  float GetWidth() const override { return mWidth; }
  float GetHeight() const override { return mHeight; }
  void SetLayoutPosition(Jy::Fp::Transformable* space, const Jy::Matrix_float& matrix) override {
    placedIn = space;
    placed = matrix;
  }
  float mWidth;
  float mHeight;
  Jy::Fp::Transformable* placedIn = nullptr;
  Jy::Matrix_float placed = Jy::Matrix_float::identity;
};

TEST(LayoutButton, TheSmallerScaleOfTheTwoAxesWins) {
  using P = GUI::sGUILayoutMeasureParam;
  struct Case {
    P::sAxis x, y;
    std::int32_t width, height;
    bool scaled;
    float scale;
  };
  const Case cases[] = {
      {{P::kExactly, 100}, {P::kAtMost, 80}, 100, 50, true, 0.5f},
      {{P::kAtMost, 300}, {P::kAtMost, 50}, 100, 50, true, 0.5f},
      {{P::kUnspecified, 0}, {P::kUnspecified, 0}, 200, 100, false, 1.0f},
      {{P::kAtMost, 300}, {P::kExactly, 100}, 200, 100, false, 1.0f},
      {{P::kExactly, 400}, {P::kUnspecified, 0}, 400, 200, true, 2.0f},
      {{P::kExactly, 400}, {P::kAtMost, 150}, 400, 200, true, 2.0f},
      {{P::kExactly, 400}, {P::kExactly, 150}, 300, 150, true, 1.5f},
  };
  SizedButton button(2.0f, 1.0f);
  for (const Case& c : cases) {
    P spec;
    spec.x = c.x;
    spec.y = c.y;
    ASSERT_TRUE(button.GetLayoutObject().OnMeasure(spec));
    EXPECT_EQ(button.GetLayoutObject().GetMeasuredSize().width, c.width);
    EXPECT_EQ(button.GetLayoutObject().GetMeasuredSize().height, c.height);
    EXPECT_EQ(button.GetLayoutObject().IsScaled(), c.scaled);
    EXPECT_FLOAT_EQ(button.GetLayoutObject().GetScale(), c.scale);
  }
  P bad;
  bad.y.mode = 3;
  EXPECT_FATAL(button.GetLayoutObject().OnMeasure(bad));
}

TEST(LayoutButton, TranslationsRoundToHundredthsAndTinyOnesVanish) {
  const std::pair<float, float> cases[] = {{0.00005f, 0.0f},  {-0.0001f, 0.0f}, {0.123f, 0.12f},
                                           {-0.127f, -0.13f}, {0.125f, 0.13f},  {-0.125f, -0.13f},
                                           {2.0f, 2.0f},      {0.0002f, 0.0f}};
  for (const auto& [in, out] : cases) EXPECT_FLOAT_EQ(cLayoutButton::RoundTranslation(in), out) << in;
}

TEST(LayoutButton, ThePlacedCentreIsTheTopLeftPositionMovedByHalfTheScaledSize) {
  SizedButton button(2.0f, 1.0f);
  GUI::sGUILayoutMeasureParam spec;
  spec.x = {GUI::sGUILayoutMeasureParam::kExactly, 100};
  ASSERT_TRUE(button.GetLayoutObject().OnMeasure(spec));
  Jy::Fp::Transformable space;
  GUI::sGUILayoutRefPosition at;
  at.x = 150;
  at.y = 40;
  at.reference = &space;
  ASSERT_TRUE(button.GetLayoutObject().OnLayout(at, button.GetLayoutObject().GetMeasuredSize()));
  EXPECT_EQ(button.placedIn, &space);
  EXPECT_FLOAT_EQ(button.placed.m[0], 0.5f);
  EXPECT_FLOAT_EQ(button.placed.m[5], 0.5f);
  // x 1.5 + 2 / 2 · 0.5; y −0.4 − 1 / 2 · 0.5.
  EXPECT_FLOAT_EQ(button.placed.m[12], 2.0f);
  EXPECT_FLOAT_EQ(button.placed.m[13], -0.65f);
  EXPECT_FLOAT_EQ(button.placed.m[14], 0.0f);
}

TEST_F(ButtonSetTest, AHeldButtonRepeatsFasterAndFaster) {
  auto* button = add<cPressableGUIButton>(0, 0.5f);
  start();
  step();
  GUI::sTouchEventData down = finger(GUI::sTouchEventData::kBegan);
  button->GetTouch().OnTouchEvent(down);
  recorder.events.clear();
  std::vector<float> clicks;
  GUI::sGestureData press = gesture(GUI::sGestureData::kDown);
  button->GetTouch().OnGesture(press);
  if (!recorder.events.empty()) clicks.push_back(0.0f);
  // A second finger-down while held starts nothing.
  GUI::sGestureData again = gesture(GUI::sGestureData::kDown);
  button->GetTouch().OnGesture(again);
  // Exact in binary: the countdown's steps add no error of their own.
  const float dt = 1.0f / 256.0f;
  for (int i = 1; i * dt <= 1.5f + 1e-4f; ++i) {
    const std::size_t before = recorder.events.size();
    step(dt);
    if (recorder.events.size() > before) clicks.push_back(static_cast<float>(i) * dt);
  }
  const float expected[] = {0.0f, 0.5f, 1.0f, 1.3f, 1.48f};
  ASSERT_EQ(clicks.size(), std::size(expected));
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    EXPECT_GE(clicks[i], expected[i] - 1e-3f) << i;
    EXPECT_LT(clicks[i], expected[i] + dt + 1e-3f) << i;
  }
  // The finger goes: no more repeats; a tap is no click.
  button->GetTouch().OnTouchLeave(1);
  EXPECT_FALSE(button->IsHeld());
  recorder.events.clear();
  for (int i = 0; i < 100; ++i) step(dt);
  GUI::sGestureData tap = gesture(GUI::sGestureData::kTap);
  button->GetTouch().OnGesture(tap);
  for (const auto& event : recorder.events) EXPECT_NE(event.first, 0);
}

TEST_F(ButtonSetTest, AChromeButtonFocusesThroughItsLentNodeOrDirectlyWithoutOne) {
  auto* chrome = add<cGUIMultiScreenButton>(0, 0.5f);
  start();
  step();
  // Without a lent node: like a plain menu button.
  chrome->OnTouchEnter(1);
  EXPECT_TRUE(chrome->IsFocused());
  EXPECT_EQ(recorder.events, (Events{{1, 0}}));
  chrome->OnTouchLeave(1);
  EXPECT_FALSE(chrome->IsFocused());
  recorder.events.clear();
  // Lent by a screen whose layout holds another node: the layout moves its
  // focus to the lent node, which focuses the button.
  GUI::cGUINavigationLayout layout;
  cGUIMultiScreenButton::cScreenNavNode lent;
  cButtonSetButton* other = add(1, 0.5f);
  other->Activate();
  step();
  layout.SetVLink(&other->GetNavNode(), &lent);
  layout.mFirst = &other->GetNavNode();
  layout.OnActivate();
  layout.Enable();
  chrome->SetScreenNavNode(&lent);
  EXPECT_EQ(lent.GetButton(), chrome);
  recorder.events.clear();
  chrome->OnTouchEnter(1);
  EXPECT_EQ(layout.GetFocused(), &lent);
  EXPECT_TRUE(chrome->IsFocused());
  // Leaving keeps the layout's focus where it is.
  chrome->OnTouchLeave(1);
  EXPECT_TRUE(chrome->IsFocused());
  chrome->ClearScreenNavNode();
  EXPECT_EQ(chrome->GetScreenNavNode(), nullptr);
}

TEST_F(ButtonSetTest, TheNavigationInterfaceOffersTheAreaAndPicksTheNeighbourInTheDirection) {
  std::vector<cButtonSetButton*> buttons;
  for (std::int32_t i = 0; i < 3; ++i) buttons.push_back(add(i, 0.5f));
  start();
  // A column: 0 on top, 2 at the bottom; the layout places them.
  Jy::Fp::Transformable space;
  for (std::int32_t i = 0; i < 3; ++i) {
    GUI::sGUILayoutRefPosition at;
    at.y = 300 * i;
    at.reference = &space;
    buttons[i]->GetLayoutObject().OnMeasure(GUI::sGUILayoutMeasureParam{});
    buttons[i]->GetLayoutObject().OnLayout(at, buttons[i]->GetLayoutObject().GetMeasuredSize());
  }
  tLOMAutoNavList list;
  for (cButtonSetButton* button : buttons) {
    const cObjectPtr nav =
        cObjectPtr(button, button->GetClass()).GetInterface(&cLOMAutoNavInterfaceBase::s_ClassRTI);
    ASSERT_NE(nav.mObject, nullptr);
    static_cast<cLOMAutoNavInterfaceBase*>(nav.mObject)->AddTo(list);
  }
  ASSERT_EQ(list.count, 3);
  EXPECT_FLOAT_EQ(list[0]->GetSize().x, 2.0f);
  EXPECT_FLOAT_EQ(list[1]->GetCentre().y - list[0]->GetCentre().y, -3.0f);
  EXPECT_EQ(list[0]->DoNavigation(list, Jy::Point2_float(0.0f, -1.0f)), &buttons[1]->GetNavNode());
  EXPECT_EQ(list[2]->DoNavigation(list, Jy::Point2_float(0.0f, 1.0f)), &buttons[1]->GetNavNode());
  // Up from the top wraps to the bottom unless vertical wraps are off.
  EXPECT_EQ(list[0]->DoNavigation(list, Jy::Point2_float(0.0f, 1.0f)), &buttons[2]->GetNavNode());
  list[0]->mNoVerticalWrap = true;
  EXPECT_EQ(list[0]->DoNavigation(list, Jy::Point2_float(0.0f, 1.0f)), nullptr);
  EXPECT_EQ(list[0]->DoNavigation(list, Jy::Point2_float(1.0f, 0.0f)), nullptr);
  EXPECT_FALSE(list[0]->IsGroup());
  EXPECT_FATAL(list[0]->SetFocused(nullptr));
}

}  // namespace

namespace {

// The three looks of a button: normal (neither the selection nor the
// pressed look), focused (the selection alone) and held down (the pressed
// look over the face), and back to focused when the finger leaves.
TEST_F(ButtonSetTest, APressedButtonShowsItsPressedLookApartFromNormalAndFocused) {
  cButtonSetButton* button = add(0, 0.5f);
  start();
  step();
  step();
  ASSERT_EQ(button->GetState(), cButtonSetButton::kNormal);
  ASSERT_TRUE(button->GetPressed().IsValid());
  const auto shown = [](const cGUIJYMovieNodeOwner& node) { return node.GetNode()->IsVisible(); };
  EXPECT_FALSE(shown(button->GetPressed())) << "normal";
  EXPECT_FALSE(shown(button->GetSelection()));

  button->OnTouchEnter(1);
  // The selection's lift plays out (a third of a second).
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(button->GetState(), cButtonSetButton::kSelected);
  EXPECT_FALSE(shown(button->GetPressed())) << "focused";
  EXPECT_TRUE(shown(button->GetSelection()));

  GUI::sButtonEventData confirm;
  confirm.button = GUI::eButton::confirm;
  ASSERT_TRUE(button->OnButtonEvent(confirm));
  EXPECT_EQ(button->GetState(), cButtonSetButton::kPressedByButton);
  EXPECT_TRUE(shown(button->GetPressed())) << "held down";
  step();
  EXPECT_TRUE(shown(button->GetPressed())) << "still held down in the next frame";

  button->OnTouchLeave(1);
  step();
  EXPECT_NE(button->GetState(), cButtonSetButton::kPressedByButton);
  EXPECT_FALSE(shown(button->GetPressed())) << "let go";
}

}  // namespace
