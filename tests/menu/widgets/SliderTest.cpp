// The sliders on the demo settings page: clamped values without events,
// held step buttons stepping once per update, drags with the end margin
// and the reverse flag, wheel steps that finish 0.3 s later, the hide
// without an out clip, and the menu set's thumb on its bar.
#include "menu/widgets/Slider.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "menu/widgets/WidgetAnim.h"
#include "tests/menu/widgets/WidgetPage.h"

namespace {

using WidgetTest::kFrame;

// The rows of the sliders on the page (their areas 4 wide, 0.8 high).
constexpr float kSliderRow = -0.65f;
constexpr float kMenuSetRow = -1.5f;

// Fixture for the sliders on the demo settings page, loaded after the base setup; each test adds
// its slider to the fixture's group and drives it with step() and direct input calls.
class SliderTest : public WidgetTest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    if (HasFatalFailure()) return;
    // Skipped when the base setup failed fatally, so no test runs against a page that was never
    // loaded.
    load("gui_demo_settings.cfg");
  }

  // Builds a slider on the node at path inside the fixture's group; with no descriptor given, the
  // type's defaults apply.
  cGUISlider* add(cGUISlider::sDescriptor descriptor = {}, const char* path = "Root.Rows.Slider") {
    return new cGUISlider(&group, movie, path, descriptor, 2, -1.0f);
  }
  void idle(const cGUISlider& slider) {
    // Allows up to 200 updates for the opening animation, then fails if the slider is still not
    // idle; an ASSERT in a helper returns only from the helper, so the calling test goes on.
    for (int i = 0; i < 200 && slider.GetState() != cGUISlider::kIdle; ++i) step();
    ASSERT_EQ(slider.GetState(), cGUISlider::kIdle);
  }
  static GUI::sButtonEventData button(std::int32_t id, std::int16_t kind) {
    GUI::sButtonEventData event;
    event.button = id;
    event.kind = kind;
    return event;
  }
  // Reads what the slider shows, not its stored value: the scroll clip's time as a fraction of its
  // length. For example, a value of 0.3 leaves the clip at 0.3 of its length.
  static float shown(const cGUISlider& slider) {
    const cGameGUIJYAnim& anim = *slider.GetScrollAnim().AsAnim();
    return anim.GetTime() / WidgetAnim::Length(anim);
  }
  // A finger down on the slide area at (x, y) from its centre.
  static void touch(GUI::cGUITouchInputHandler& area, std::int32_t kind, float x, float y,
                    std::int32_t id = 1) {
    // The ray starts 10 above (x, y) and points straight down along -z, so it crosses the slide
    // area at that point.
    GUI::sTouchEventData event;
    event.kind = kind;
    event.touchId = id;
    event.flags = GUI::sTouchEventData::kFlagRay;
    event.rayOrigin[0] = x;
    event.rayOrigin[1] = y;
    event.rayOrigin[2] = 10.0f;
    event.rayDirection[2] = -20.0f;
    area.OnTouchEvent(event);
  }
  static void gesture(GUI::cGUITouchInputHandler& area, std::int32_t type, float x, float y,
                      std::int32_t id = 1) {
    // Gestures use the same straight-down ray as touches, so a touch and its gesture land on one
    // point.
    GUI::sGestureData g;
    g.type = type;
    g.touchId = id;
    g.flags = GUI::sGestureData::kFlagRay;
    g.rayOrigin[0] = x;
    g.rayOrigin[1] = y;
    g.rayOrigin[2] = 10.0f;
    g.rayDirection[2] = -20.0f;
    area.OnGesture(g);
  }
};

TEST_F(SliderTest, SetValueClampsAndReportsNothing) {
  cGUISlider& slider = *add();
  start();
  idle(slider);
  // Above 1 clamps to 1, below 0 clamps to 0, and 0.3 is kept as it is.
  const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}};
  for (const auto& [value, stored] : cases) {
    slider.SetValue(value);
    EXPECT_FLOAT_EQ(slider.GetValue(), stored);
    // The idle update shows it.
    step();
    EXPECT_NEAR(shown(slider), stored, 1e-5f);
  }
  // SetValue changes the value without reporting to the group's handler.
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(SliderTest, AHeldStepButtonStepsEachUpdateAndFinishesOnRelease) {
  cGUISlider& slider = *add();
  start();
  idle(slider);
  // Set 0.02 below the top so that the held step reaches 1.0 on the second update and then clamps
  // there.
  slider.SetValue(0.98f);
  for (int frame = 0; frame < 4; ++frame) {
    GUI::sButtonEventData held = button(5, GUI::sButtonEventData::kHeld);
    EXPECT_TRUE(slider.OnButtonEvent(held));
    step();
  }
  // 0.99, 1.0, then held at 1.0: an event each frame all the same.
  EXPECT_FLOAT_EQ(slider.GetValue(), 1.0f);
  // Code 4 is reported on every held update, even once the clamped value stops changing.
  EXPECT_EQ(recorder.codes(), (std::vector<std::int32_t>{4, 4, 4, 4}));
  // The first update with no held event reports code 5, which ends the change.
  step();
  EXPECT_EQ(recorder.codes().back(), 5);
  step(3);
  // Further updates after that report nothing more.
  EXPECT_EQ(recorder.events.size(), 5u);
  // Down steps back.
  GUI::sButtonEventData down = button(6, GUI::sButtonEventData::kHeld);
  // Button 6 steps down by the same step: 1.0 goes to 0.99.
  slider.OnButtonEvent(down);
  step();
  EXPECT_NEAR(slider.GetValue(), 0.99f, 1e-5f);
}

TEST_F(SliderTest, PressesAndRepeatsAreTakenButMoveNothing) {
  cGUISlider& slider = *add();
  start();
  idle(slider);
  slider.SetValue(0.5f);
  for (const std::int16_t kind : {GUI::sButtonEventData::kPressed, GUI::sButtonEventData::kRepeated}) {
    for (const std::int32_t id : {5, 6}) {
      GUI::sButtonEventData event = button(id, kind);
      // Presses and repeats of the step buttons are still taken, so they are not passed on to
      // other handlers.
      EXPECT_TRUE(slider.OnButtonEvent(event));
    }
  }
  GUI::sButtonEventData other = button(4, GUI::sButtonEventData::kHeld);
  // Any other button is refused, even when held.
  EXPECT_FALSE(slider.OnButtonEvent(other));
  step(3);
  EXPECT_FLOAT_EQ(slider.GetValue(), 0.5f);
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(SliderTest, TheEndMarginMapsNearEndsToTheEnds) {
  const std::pair<float, float> cases[] = {{0.05f, 0.0f}, {0.95f, 1.0f}, {0.5f, 0.5f},
                                           {0.07f, 0.0f}, {0.93f, 1.0f}, {0.285f, 0.25f}};
  // With a margin of 0.07, all the cases fit (place − margin) / (1 − 2·margin) clamped to 0..1.
  // For example, 0.285 gives 0.215 / 0.86 = 0.25.
  for (const auto& [place, value] : cases)
    EXPECT_NEAR(cSliderSlide::FromPlace(place, 0.07f), value, 1e-3f) << place;
  // No margin: the place itself.
  EXPECT_FLOAT_EQ(cSliderSlide::FromPlace(0.3f, 0.0f), 0.3f);
}

TEST_F(SliderTest, ADragSetsTheValueFromTheAreaAndReverseTurnsItAround) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    // The fixture's group is replaced each pass, so that every slider is built with its own
    // reverse flag and a cleared recorder.
    owned->Deactivated();
    owned = nullptr;
    owned = std::make_unique<GUI::cGUIComponentGroup>();
    GUI::cGUIComponentGroup& g = *owned;
    g.SetEventHandler(
        GUI::cGUIComponentGroup::EventHandler::create<WidgetTest::Recorder, &WidgetTest::Recorder::On>(
            recorder));
    recorder.events.clear();
    cGUISlider::sDescriptor descriptor;
    descriptor.reverse = reverse ? 1 : 0;
    auto* slider = new cGUISlider(&g, movie, "Root.Rows.Slider", descriptor, 2, -1.0f);
    g.Initialize();
    g.PostInitialize();
    g.Activate();
    // The group and the movie are updated by hand here, until the new slider has finished its
    // opening animation.
    for (int i = 0; i < 200 && slider->GetState() != cGUISlider::kIdle; ++i) {
      g.Update(kFrame);
      movie->Process(kFrame);
    }
    // A quarter of the area's height (0.8) above its centre (its row at
    // -0.65): 0.75 across.
    GUI::cGUITouchInputHandler& area = slider->GetTouchMember();
    touch(area, GUI::sTouchEventData::kBegan, 0.0f, kSliderRow + 0.2f);
    gesture(area, GUI::sGestureData::kDown, 0.0f, kSliderRow + 0.2f);
    g.Update(kFrame);
    EXPECT_EQ(slider->GetState(), cGUISlider::kDragging);
    // Reverse gives 1 − value: 0.25 becomes 0.75.
    EXPECT_NEAR(slider->GetValue(), reverse ? 0.75f : 0.25f, 1e-3f);
    gesture(area, GUI::sGestureData::kDragEnd, 0.0f, kSliderRow + 0.2f);
    g.Update(kFrame);
    EXPECT_EQ(slider->GetState(), cGUISlider::kIdle);
    // The finger focused it first.
    EXPECT_EQ(recorder.codes(), (std::vector<std::int32_t>{1, 4, 5}));
    g.Deactivated();
  }
  // Leaves a fresh, empty group in owned, as every pass of the loop did.
  owned.reset();
  owned = std::make_unique<GUI::cGUIComponentGroup>();
}

TEST_F(SliderTest, AWheelStepMovesThreeStepsAPieceAndFinishesAFractionOfASecondLater) {
  cGUISlider& slider = *add();
  start();
  idle(slider);
  slider.SetValue(0.5f);
  // The wheel's pointer (touch -2) over the slider.
  touch(slider.GetTouchMember(), GUI::sTouchEventData::kProbe, 0.0f, kSliderRow, -2);
  EXPECT_EQ(recorder.codes(), (std::vector<std::int32_t>{1}));
  recorder.events.clear();
  GUI::sGestureData wheel;
  wheel.type = GUI::sGestureData::kStep;
  wheel.touchId = -2;
  wheel.dy = 2.0f;
  slider.OnGesture(wheel);
  EXPECT_TRUE(wheel.IsTaken());
  // dy 2 moves three steps per unit: 0.5 + 2 × 3 × 0.01 = 0.56.
  EXPECT_NEAR(slider.GetValue(), 0.56f, 1e-5f);
  ASSERT_EQ(recorder.codes(), (std::vector<std::int32_t>{4}));
  int frames = 0;
  // Counts updates until the finish event arrives, capped at 120, so the test cannot hang; the
  // count should come to about 0.3 s of frames, within 2.5 frames.
  while (recorder.events.size() == 1 && frames < 120) {
    step();
    ++frames;
  }
  EXPECT_EQ(recorder.codes().back(), 5);
  EXPECT_NEAR(static_cast<float>(frames) * kFrame, 0.3f, 2.5f * kFrame);
}

TEST_F(SliderTest, WithoutAnOutClipAHideTakesTwoUpdates) {
  cGUISlider& slider = *add({}, "Root.Rows.StillSlider");
  start();
  idle(slider);
  // The hide leaves the slider processing, still in kAnimatingIn; with no out clip, the next
  // update passes through kAnimatingOut and the one after ends in kHidden.
  slider.Deactivate();
  EXPECT_EQ(slider.GetState(), cGUISlider::kAnimatingIn);
  EXPECT_TRUE(slider.HasFlags(GUI::cGUIComponent::kFlagProcessing));
  slider.Update(kFrame);
  EXPECT_EQ(slider.GetState(), cGUISlider::kAnimatingOut);
  slider.Update(kFrame);
  EXPECT_EQ(slider.GetState(), cGUISlider::kHidden);
  EXPECT_FALSE(slider.HasFlags(GUI::cGUIComponent::kFlagProcessing));
}

TEST_F(SliderTest, TheMenuSetSliderKeepsThePlainDefaultsAndMovesItsThumbAlongTheBar) {
  // Created through the class registry by name, then bound to its node, in the same way a screen
  // would create it.
  cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass("cMenuSetSliderComponent");
  ASSERT_NE(cls, nullptr);
  auto* slider = static_cast<cMenuSetSliderComponent*>(cls->CreateObject().mObject);
  group.AddComponent(slider);
  slider->SetNode(movie, "Root.Rows.MenuSetSlider");
  EXPECT_EQ(slider->mDescriptor.stepUpButton, 5);
  EXPECT_EQ(slider->mDescriptor.stepDownButton, 6);
  EXPECT_FLOAT_EQ(slider->mDescriptor.step, 0.01f);
  EXPECT_FLOAT_EQ(slider->mDescriptor.endMargin, 0.0f);
  EXPECT_EQ(slider->mDescriptor.touchFilter, 1);
  start();
  const auto thumbX = [&] {
    // m[12] is the x translation of the thumb's world matrix.
    cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(slider->GetThumb().GetNode());
    return node->GetRootSpace()->worldMatrix().m[12];
  };
  // The bar is 4 wide around the origin.
  EXPECT_NEAR(thumbX(), -2.0f, 1e-4f);
  slider->SetValue_(0.25f);
  EXPECT_NEAR(thumbX(), -1.0f, 1e-4f);
  // Unlike SetValue, SetValue_ reports a change with code 4.
  EXPECT_EQ(recorder.codes(), (std::vector<std::int32_t>{4}));
  // Held steps only: a press is not taken.
  GUI::sButtonEventData press = button(5, GUI::sButtonEventData::kPressed);
  // This slider refuses the press that the plain slider takes, and steps only on held events.
  EXPECT_FALSE(slider->OnButtonEvent(press));
  GUI::sButtonEventData held = button(5, GUI::sButtonEventData::kHeld);
  EXPECT_TRUE(slider->OnButtonEvent(held));
  step();
  // 0.25 + 0.01 = 0.26.
  EXPECT_NEAR(slider->GetValue(), 0.26f, 1e-5f);
  step();
  EXPECT_EQ(recorder.codes().back(), 5);
  // A drag across the area: its first component.
  GUI::cGUITouchInputHandler& area = slider->GetSlideArea();
  // x = 1 on a bar from -2 to 2 gives (1 + 2) / 4 = 0.75; with no end margin, no rescaling is
  // applied.
  touch(area, GUI::sTouchEventData::kBegan, 1.0f, kMenuSetRow);
  gesture(area, GUI::sGestureData::kDown, 1.0f, kMenuSetRow);
  // The area is updated by the slider: a finger stays while it reports.
  step();
  touch(area, GUI::sTouchEventData::kMoved, 1.0f, kMenuSetRow);
  step();
  EXPECT_NEAR(slider->GetValue(), 0.75f, 1e-3f);
  EXPECT_NEAR(thumbX(), 1.0f, 1e-3f);
  gesture(area, GUI::sGestureData::kDragEnd, 1.0f, kMenuSetRow);
  step();
  EXPECT_EQ(slider->GetState(), 0);
  // Ending the drag reports code 5, as a finished step does.
  EXPECT_EQ(recorder.codes().back(), 5);
}

}  // namespace
