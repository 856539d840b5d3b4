// The scrollable text over the kit's 6 x 6 panel with the build's font:
// whether a text overflows its clip, finger drags and flicks that coast to
// the end at most, held buttons and scroll steps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/components/ScrollableText.h"
#include "gui/font/RenderableTextObject.h"
#include "tests/gui/movie/TextMovieFixture.h"
#include "tests/gui/movie/TouchMovieFixture.h"

namespace {

// Tests a scrollable text over a panel whose text node, clip area and scroll area all share the
// rectangle "Area". The fixture builds the component in its own group, then initializes,
// post-initializes and activates the group, and registers the component's touch member with the
// layer's dispatcher so that the fixture's down, move and up reach it. Each test sets a text with
// show, steps the group in 0.033 s frames with update, and reads the offset, range, state and
// scroller.
const char* kScroll = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Camera = { Class = cGUIDummyLinkNode  DummyName = Cam_GUI }
  Text = { Class = cGUIJYDynamicTextNode  Rectangle = Area  Font = dejavu_sans.fnt  FontSize = 24 }
  ClipArea = { Class = cGUIJYClipAreaNode  Rectangle = Area }
  ScrollArea = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
}
)";

Jy::Ucs2 lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "Line " + std::to_string(i) + "\n";
  Jy::Ucs2 out;
  out.set(text.c_str(), static_cast<std::int32_t>(text.size()));
  return out;
}

class ScrollableTextTest : public MovieTest::TouchMovieFixture {
 protected:
  std::string kit() const override { return kScroll; }
  std::string initConfig() const override { return MovieTest::textInitConfig(); }
  // The kit names dejavu_sans.fnt, so the font is put among the fixture's files before the base
  // SetUp runs.
  void SetUp() override {
    MovieTest::putKitFont(files);
    TouchMovieFixture::SetUp();
    text = new cScrollableTextComponent(group.get(), movie, Jy::PureString("Root"), {}, 4);
    group->Initialize();
    group->PostInitialize();
    group->Activate();
    // The touch member joins the dispatcher only after the group is active. Without this step,
    // finger events never reach the text.
    text->GetTouchMember().AddTo(&layer->dispatcher);
  }
  void show(int lineCount) {
    const Jy::Ucs2 t = lines(lineCount);
    text->SetText(Jy::PureUcs2(t.data, t.length), 0, 0);
  }
  void update(int frames = 1) {
    for (int i = 0; i < frames; ++i) group->Update(0.033f);
  }
  // The components let go of the movie before the GUI goes.
  void TearDown() override {
    group.reset();
    TouchMovieFixture::TearDown();
  }
  // Sends a single kHeld event for one button and returns whether the text took it. Tests call it
  // once per frame to keep a button held.
  bool held(std::int32_t button) {
    GUI::sButtonEventData e;
    e.kind = GUI::sButtonEventData::kHeld;
    e.button = button;
    return text->OnButtonEvent(e);
  }

  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
  cScrollableTextComponent* text = nullptr;
};

TEST_F(ScrollableTextTest, AShortTextDoesNotScroll) {
  show(2);
  EXPECT_FALSE(text->IsReady());
  EXPECT_EQ(text->GetRange(), 0.0f);
  // With no overflow, the scroll bar reads 0.5 with a range size of 0, and a drag leaves the
  // offset at 0.
  EXPECT_FLOAT_EQ(text->ScrollBar_GetScrollPos(), 0.5f);
  EXPECT_EQ(text->ScrollBar_GetScrollRangeSize(), 0.0f);
  EXPECT_FALSE(held(GUI::eButton::down));
  down(0.5f, 0.6f);
  update();
  move(0.5f, 0.4f);
  update();
  EXPECT_EQ(text->GetOffset(), 0.0f);
  EXPECT_EQ(text->GetState(), cScrollableTextComponent::kIdle);
}

TEST_F(ScrollableTextTest, ALongTextScrollsByItsOverflow) {
  show(40);
  ASSERT_TRUE(text->IsReady());
  cGUIJYMovieNodeOwner node;
  node.Set(movie, Jy::PureString("Root.Text"));
  const cRenderableTextObject& object = MovieTest::must(node.AsText());
  // The range is the overflow, meaning the laid-out text height minus the box height.
  EXPECT_NEAR(text->GetRange(), object.GetTextInfo().height - object.GetBoxHeight(), 1e-4f);
  // Range size is (6 + range) / 6; for example, a range of 3 gives 1.5.
  EXPECT_FLOAT_EQ(text->ScrollBar_GetScrollRangeSize(), (6.0f + text->GetRange()) / 6.0f);
  text->ScrollBar_SetScrollPos(0.5f);
  EXPECT_FLOAT_EQ(text->ScrollBar_GetScrollPos(), 0.5f);
  // A position past the end clamps the offset to the range.
  text->ScrollBar_SetScrollPos(3.0f);
  EXPECT_FLOAT_EQ(text->GetOffset(), text->GetRange());
}

TEST_F(ScrollableTextTest, AFlickUpCoastsAndStopsAtTheEndAtTheLatest) {
  show(40);
  ASSERT_TRUE(text->IsReady());
  down(0.5f, 0.7f);
  update();
  float previous = 0.0f;
  // Each move lifts the finger by 0.08 of the surface, and every move must push the offset further
  // toward the end.
  for (int i = 1; i <= 4; ++i) {
    move(0.5f, 0.7f - 0.08f * static_cast<float>(i));
    update();
    EXPECT_GT(text->GetOffset(), previous) << i;
    previous = text->GetOffset();
  }
  EXPECT_EQ(text->GetState(), cScrollableTextComponent::kDragging);
  up();
  update();
  EXPECT_EQ(text->GetState(), cScrollableTextComponent::kCoasting);
  EXPECT_GT(text->GetScroller().velocity, 0.0f);
  int frames = 0;
  // The loop is capped at 120 frames so that a coast that never settles fails instead of hanging.
  // The offset is checked against the range on every frame.
  while (text->GetState() != cScrollableTextComponent::kIdle && frames < 120) {
    update();
    ASSERT_LE(text->GetOffset(), text->GetRange());
    ++frames;
  }
  EXPECT_EQ(text->GetState(), cScrollableTextComponent::kIdle);
  EXPECT_GT(text->GetOffset(), previous);
}

TEST_F(ScrollableTextTest, AHeldButtonScrollsAtItsSpeedAndCoastsOutWhenLetGo) {
  show(40);
  ASSERT_TRUE(text->IsReady());
  // Another button while one is held is not taken.
  EXPECT_TRUE(held(GUI::eButton::down));
  EXPECT_FALSE(held(GUI::eButton::up));
  for (int i = 0; i < 30; ++i) {
    held(GUI::eButton::down);
    update();
    // While held, the scroll speed never exceeds the button speed of 3.
    ASSERT_LE(text->GetScroller().velocity, 3.0f + 1e-4f);
  }
  EXPECT_EQ(text->GetState(), cScrollableTextComponent::kButtonScrolling);
  const float reached = text->GetOffset();
  EXPECT_GT(reached, 1.0f);
  // A frame without a held event ends button scrolling and leaves the scroller coasting.
  update();
  EXPECT_EQ(text->GetState(), cScrollableTextComponent::kCoasting);
  update(60);
  EXPECT_EQ(text->GetState(), cScrollableTextComponent::kIdle);
  EXPECT_GT(text->GetOffset(), reached);
  // Up goes back toward the start and stops there.
  for (int i = 0; i < 200; ++i) {
    held(GUI::eButton::up);
    update();
  }
  // 200 frames of up are enough to reach the start, and the offset clamps to exactly 0 there.
  EXPECT_EQ(text->GetOffset(), 0.0f);
}

TEST_F(ScrollableTextTest, AScrollStepOfTheFollowedTouchCoasts) {
  show(40);
  down(0.5f, 0.5f);
  GUI::sGestureData step;
  step.type = GUI::sGestureData::kStep;
  step.dy = -1.0f;
  // A touch the area does not follow is left alone.
  step.touchId = 7;
  text->OnGesture(step);
  EXPECT_FALSE(step.IsTaken());
  EXPECT_EQ(text->GetState(), cScrollableTextComponent::kIdle);
  // This is the touch id the component took from the down at (0.5, 0.5); -1 would mean it follows
  // none.
  step.touchId = text->GetTouch().GetTouchId();
  ASSERT_NE(step.touchId, -1);
  text->OnGesture(step);
  EXPECT_TRUE(step.IsTaken());
  EXPECT_EQ(text->GetState(), cScrollableTextComponent::kCoasting);
  // One step down: 3 x the button speed toward the end.
  EXPECT_FLOAT_EQ(text->GetScroller().velocity, 9.0f);
  // The coast's target is the end of the range.
  EXPECT_FLOAT_EQ(text->GetScroller().target, text->GetRange());
}

TEST_F(ScrollableTextTest, ATextLongerThanTheWorkingCopyIsCut) {
  std::vector<std::uint16_t> long_(cScrollableTextComponent::kMaxCharacters + 500, 'x');
  // Puts a newline every 41st character, so the text is lines of 40 x's that overflow the clip.
  for (std::size_t i = 40; i < long_.size(); i += 41) long_[i] = '\n';
  text->SetText(Jy::PureUcs2(long_.data(), static_cast<std::int32_t>(long_.size())), 0, 0);
  EXPECT_TRUE(text->IsReady());
  const float cut = text->GetRange();
  std::vector<std::uint16_t> exact(long_.begin(), long_.begin() + cScrollableTextComponent::kMaxCharacters);
  text->SetText(Jy::PureUcs2(exact.data(), static_cast<std::int32_t>(exact.size())), 0, 0);
  // The over-long text is cut to kMaxCharacters, so its range matches that of its first
  // kMaxCharacters characters.
  EXPECT_FLOAT_EQ(text->GetRange(), cut);
}

}  // namespace
