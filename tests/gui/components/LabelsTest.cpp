// Labels, the fading dynamic text, the area layout in hundredths of a unit
// and the on-screen stick over the kit's panel.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/components/Labels.h"
#include "gui/components/OnScreenStick.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/GuideShapes.h"
#include "tests/gui/movie/TextMovieFixture.h"
#include "tests/gui/movie/TouchMovieFixture.h"

namespace {

// The Caption and Framed nodes both hold dynamic text over the panel's Area. Framed adds a button
// model as the text's Background, which the background test looks up.
const char* kLabels = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Camera = { Class = cGUIDummyLinkNode  DummyName = Cam_GUI }
  Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
  Caption = { Class = cGUIJYDynamicTextNode  Rectangle = Area  Font = dejavu_sans.fnt }
  Framed = {
    Class = cGUIJYGroupNode
    Text = { Class = cGUIJYDynamicTextNode  Rectangle = Area  Font = dejavu_sans.fnt }
    Background = { Class = cGUIJYModelNode  File = gui_button.jym  PosDummy = Dummy01 }
  }
}
)";

// The length is taken without the terminating NUL, so "First" gives five characters.
Jy::Ucs2 ucs2(const char* text) {
  Jy::Ucs2 out;
  out.set(text, static_cast<std::int32_t>(std::char_traits<char>::length(text)));
  return out;
}
// A view over `t`'s characters; `t` must outlive it, which is why the tests keep `first` and
// `second` alive as named values.
Jy::PureUcs2 view(const Jy::Ucs2& t) { return Jy::PureUcs2(t.data, t.length); }

class LabelsTest : public MovieTest::TouchMovieFixture {
 protected:
  std::string kit() const override { return kLabels; }
  std::string initConfig() const override { return MovieTest::textInitConfig(); }
  void SetUp() override {
    MovieTest::putKitFont(files);
    TouchMovieFixture::SetUp();
  }
  void TearDown() override {
    group.reset();
    TouchMovieFixture::TearDown();
  }
  void start() {
    group->Initialize();
    group->PostInitialize();
    group->Activate();
  }
  void update(int frames = 1) {
    for (int i = 0; i < frames; ++i) group->Update(0.033f);
  }

  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
};

TEST_F(LabelsTest, ADynamicTextFadesOutAndTheNewOneInByATenthAFrame) {
  auto* text = new cDynamicTextComponent(group.get(), movie, Jy::PureString("Root.Caption"), 1);
  // Set while inactive: only stored, shown at once at the node's alpha.
  const Jy::Ucs2 first = ucs2("First");
  // The component is not yet active here, so SetText must not start a fade; the test checks the
  // fade state stays idle.
  text->SetText(view(first));
  EXPECT_EQ(text->GetFade(), cDynamicTextComponent::kIdle);
  start();
  EXPECT_FLOAT_EQ(text->GetAlpha(), 0.5f);
  EXPECT_EQ(text->GetFade(), cDynamicTextComponent::kIdle);
  EXPECT_TRUE(MovieTest::must(text->GetOwner().GetNode()).HasFlag(cGUIJYMovieNode::kFlagHiddenByConfig));

  // The same text again starts no fade.
  text->SetText(view(first));
  EXPECT_EQ(text->GetFade(), cDynamicTextComponent::kIdle);

  const Jy::Ucs2 second = ucs2("Second");
  text->SetText(view(second));
  std::vector<float> alphas;
  // The cap of 20 frames stops a fade that never ends from looping forever. The assertion then
  // expects exactly 10.
  while (text->GetFade() != cDynamicTextComponent::kIdle && alphas.size() < 20) {
    update();
    alphas.push_back(text->GetAlpha());
  }
  ASSERT_EQ(alphas.size(), 10u);
  for (std::size_t i = 0; i < alphas.size(); ++i) {
    // Frames 0 to 4 fall 0.4, 0.3, 0.2, 0.1, 0.0 and frames 5 to 9 rise 0.1 up to 0.5: a tenth per
    // frame from the node's alpha of 0.5, down and back up.
    const float expected = i < 5 ? 0.4f - 0.1f * static_cast<float>(i) : 0.1f * static_cast<float>(i - 4);
    EXPECT_NEAR(alphas[i], expected, 1e-4f) << i;
  }
  EXPECT_FLOAT_EQ(text->GetAlpha(), 0.5f);
  EXPECT_TRUE(text->GetText() == view(second));
}

TEST_F(LabelsTest, ADeactivatedDynamicTextFadesOutAndStops) {
  auto* text = new cDynamicTextComponent(group.get(), movie, Jy::PureString("Root.Caption"), 1);
  start();
  // Deactivate keeps the component processing until its fade-out is done. Five updates of a tenth
  // take alpha from 0.5 to 0.
  text->Deactivate();
  EXPECT_TRUE(text->HasFlags(GUI::cGUIComponent::kFlagProcessing));
  for (int i = 0; i < 5; ++i) text->Update(0.033f);
  EXPECT_EQ(text->GetAlpha(), 0.0f);
  EXPECT_FALSE(text->HasFlags(GUI::cGUIComponent::kFlagProcessing));
  text->Deactivated();
  EXPECT_EQ(text->GetFade(), cDynamicTextComponent::kIdle);
}

TEST_F(LabelsTest, ATextWithNoLineHidesItsBackground) {
  // The component sits on the Framed group, whose Background child it finds. With no text yet, and
  // again after an empty text, the background stays hidden.
  auto* text = new cDynamicTextComponent(group.get(), movie, Jy::PureString("Root.Framed"), 1);
  start();
  ASSERT_TRUE(text->GetBackground().IsValid());
  EXPECT_FALSE(MovieTest::must(text->GetBackground().GetNode()).IsVisible());
  const Jy::Ucs2 none;
  text->ForceText(view(none));
  EXPECT_FALSE(MovieTest::must(text->GetBackground().GetNode()).IsVisible());
}

TEST_F(LabelsTest, ABlinkingLabelPulsesBetweenItsAlphas) {
  // The third value is the phase speed, a quarter turn (π/2) per second.
  const cBlinkingLabelComponent::sDescriptor d{0.2f, 0.8f, 3.14159265f / 2.0f};
  auto* label = new cBlinkingLabelComponent(group.get(), movie, Jy::PureString("Root.Caption"), d, 1);
  start();
  EXPECT_FLOAT_EQ(label->GetAlpha(), 0.2f);
  EXPECT_TRUE(MovieTest::must(label->GetOwner().GetNode()).IsVisible());
  // A quarter turn a second: the top after one, the bottom after two.
  for (const float expected : {0.8f, 0.2f, 0.8f}) {
    label->Update(1.0f);
    EXPECT_NEAR(label->GetAlpha(), expected, 1e-5f);
  }
  label->Update(0.5f);
  // The phase is now 7π/4, where the sine's size is √0.5.
  EXPECT_NEAR(label->GetAlpha(), 0.2f + 0.6f * std::sqrt(0.5f), 1e-5f);
  label->Deactivated();
  EXPECT_FALSE(MovieTest::must(label->GetOwner().GetNode()).IsVisible());
}

TEST_F(LabelsTest, ASimpleLabelMarksItsNodeOnlyWhenAskedAndShowsWhileActive) {
  for (const bool mark : {true, false}) {
    // The last argument chooses whether SetupNodes marks the node with kFlagHiddenByConfig.
    auto* label = new cSimpleLabelComponent(group.get(), movie, Jy::PureString("Root.Caption"), 1, mark);
    label->SetupNodes();
    cGUIJYMovieNode& node = MovieTest::must(label->GetOwner().GetNode());
    EXPECT_FALSE(node.IsVisible()) << mark;
    EXPECT_EQ(node.HasFlag(cGUIJYMovieNode::kFlagHiddenByConfig), mark);
    // Shown while active, marked or not: its containers skip a marked one.
    label->Activate();
    EXPECT_TRUE(node.IsVisible()) << mark;
    label->Deactivated();
    EXPECT_FALSE(node.IsVisible()) << mark;
    // The next case starts from an unmarked node.
    node.SetFlag(cGUIJYMovieNode::kFlagHiddenByConfig, false);
    group = std::make_unique<GUI::cGUIComponentGroup>();
  }
}

// ---------------------------------------------------------------- area layout

class Recorder : public GUI::cGUILayoutContainer {
 public:
  // Records what the area asks of its container and reports success, so the test can read back the
  // measure spec and the layout.
  bool OnMeasure(const GUI::sGUILayoutMeasureParam& s) override {
    spec = s;
    return true;
  }
  bool OnLayout(const GUI::sGUILayoutRefPosition& p, const GUI::sGUILayoutSize& s) override {
    position = p;
    size = s;
    return true;
  }
  // No layout parameters, so the area's own defaults apply.
  const GUI::cGUILayoutParam* GetParams() const override { return nullptr; }
  GUI::sGUILayoutMeasureParam spec;
  GUI::sGUILayoutRefPosition position;
  GUI::sGUILayoutSize size;
};

TEST_F(LabelsTest, TheAreaLayoutWorksInHundredthsFromTheTopLeftCorner) {
  auto* recorder = new Recorder;
  // A 3.2 × 1.5 rectangle in hundredths is 320 × 150, offered as "at most" in both directions.
  auto* area = new cGUIAreaLayoutComponent(group.get(), movie, Jy::PureString("Root.Area"), 2, recorder);
  auto& rectangle = MovieTest::must(MovieTest::must(area->GetOwner().AsArea()).GetRectangle());
  rectangle.width = 3.2f;
  rectangle.length = 1.5f;
  start();
  EXPECT_EQ(recorder->spec.x.mode, GUI::sGUILayoutMeasureParam::kAtMost);
  EXPECT_EQ(recorder->spec.y.mode, GUI::sGUILayoutMeasureParam::kAtMost);
  EXPECT_EQ(recorder->spec.x.size, 320);
  EXPECT_EQ(recorder->spec.y.size, 150);
  // The container is placed at minus half the size, (-160, -75), against the rectangle as
  // reference.
  EXPECT_EQ(recorder->position.x, -160);
  EXPECT_EQ(recorder->position.y, -75);
  EXPECT_EQ(recorder->position.reference, &rectangle);
  EXPECT_EQ(recorder->size.width, 320);
  EXPECT_EQ(recorder->size.height, 150);
  // Without a container there is nothing to lay out.
  area->SetLayout(nullptr);
  EXPECT_FALSE(area->UpdateLayout());
}

// ---------------------------------------------------------------- stick

class Stick : public cOnScreenStickBaseComponent {
 public:
  // The stick attaches itself to "Root" and to the group. An outer radius of 2 and a knob of 0.5
  // leave kTravel = 1.5 units for the knob.
  Stick(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie) {
    SetNode(movie, Jy::PureString("Root"));
    group->AddComponent(this);
    mOuterRadius = 2.0f;
    mKnobRadius = 0.5f;
  }
  // Counts position changes, which the tests compare before and after a release.
  void OnStickPositionChanged() override { ++changes; }
  // Counts moves, which the driven-mode test totals at the end.
  void MoveStickToPosition() override { ++moves; }
  int changes = 0;
  int moves = 0;
};

constexpr float kUnit = 1.0f / 8.0f;
constexpr float kTravel = 1.5f;

TEST_F(LabelsTest, TheStickFollowsTheFingerWithinItsTravel) {
  auto* stick = new Stick(group.get(), movie);
  start();
  stick->AddTo(&layer->dispatcher);
  // The stick's length is distance over travel, capped at 1. 2.25 units clamps to 1.0, and 0.75
  // units gives 0.75 / 1.5 = 0.5.
  for (const auto& [distance, length] : {std::pair{1.5f * kTravel, 1.0f}, std::pair{0.5f * kTravel, 0.5f}}) {
    // Up and to the right at 45 degrees.
    const float d = distance / std::sqrt(2.0f) * kUnit;
    // The finger lands a little short and moves onto the point along the
    // diagonal (the stick follows moves without a dominant axis).
    down(0.5f + d - 0.01f, 0.5f - d + 0.01f);
    update();
    move(0.5f + d, 0.5f - d);
    // The moved touch starts the stick from where the finger landed; the
    // next update follows the finger.
    update(2);
    ASSERT_EQ(stick->GetMode(), cOnScreenStickBaseComponent::kTouchDriven) << distance;
    const Jy::Point2_float s = stick->GetStickPosition();
    EXPECT_NEAR(std::sqrt(s.x * s.x + s.y * s.y), length, 0.01f) << distance;
    // The finger went up and to the right on a screen whose y grows downward. Equal, positive x
    // and y show that the stick's y axis points up.
    EXPECT_NEAR(s.x, s.y, 0.01f) << distance;
    EXPECT_GT(s.x, 0.0f);
    const int changes = stick->changes;
    up();
    update(2);
    EXPECT_EQ(stick->GetMode(), cOnScreenStickBaseComponent::kIdle);
    EXPECT_EQ(stick->GetStickPosition().x, 0.0f);
    EXPECT_EQ(stick->GetStickPosition().y, 0.0f);
    // Release recentres the stick with exactly one change.
    EXPECT_EQ(stick->changes, changes + 1) << distance;
  }
}

TEST_F(LabelsTest, ADrivenStickIgnoresTouchesAndIsCentredAfterwards) {
  auto* stick = new Stick(group.get(), movie);
  start();
  stick->AddTo(&layer->dispatcher);
  stick->StartDrivenMode();
  stick->SetDrivenStickPos({0.3f, -0.2f}, {0.1f, 0.1f});
  down(0.6f, 0.5f);
  update();
  move(0.62f, 0.5f);
  update();
  // In driven mode the finger's down and move leave the mode, position and change count as the
  // driven call set them.
  EXPECT_EQ(stick->GetMode(), cOnScreenStickBaseComponent::kDriven);
  EXPECT_FLOAT_EQ(stick->GetStickPosition().x, 0.3f);
  EXPECT_EQ(stick->changes, 0);
  up();
  stick->FinishDrivenMode();
  EXPECT_EQ(stick->GetMode(), cOnScreenStickBaseComponent::kIdle);
  EXPECT_EQ(stick->GetStickPosition().x, 0.0f);
  EXPECT_EQ(stick->GetDrivenPosition().y, 0.0f);
  // MoveStickToPosition ran twice over the whole sequence, while no touch called
  // OnStickPositionChanged.
  EXPECT_EQ(stick->moves, 2);
}

}  // namespace
