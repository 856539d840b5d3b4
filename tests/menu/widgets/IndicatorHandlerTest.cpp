// The page indicators on the demo paged panel, made by class name and
// driven through their interface: the bar's slots and widths, its moves and
// its scroll following, the circle's arc and loading animation, and the
// flat scroll bar's thumb.
#include "menu/widgets/IndicatorHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "menu/widgets/WidgetAnim.h"
#include "tests/menu/widgets/WidgetPage.h"

namespace {

using WidgetTest::kFrame;

class IndicatorTest : public WidgetTest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    if (HasFatalFailure()) return;
    load("gui_demo_settings.cfg");
  }

  // Made by class name as a screen does, bound to its node, and its
  // indicator interface looked up through the run-time class.
  template <class C>
  C* make(const char* className, const char* path, cIndicatorInterface** indicator = nullptr) {
    cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(className);
    EXPECT_NE(cls, nullptr);
    if (cls == nullptr) return nullptr;
    const cObjectPtr object = cls->CreateObject();
    auto* component = static_cast<C*>(object.mObject);
    owned->AddComponent(component);
    component->SetNode(movie, path);
    if (indicator != nullptr) {
      const cObjectPtr i = cls->GetInterface(object, &cIndicatorInterface::s_ClassRTI);
      *indicator = static_cast<cIndicatorInterface*>(i.mObject);
      EXPECT_NE(*indicator, nullptr);
    }
    owned->Initialize();
    owned->PostInitialize();
    return component;
  }
  // The group of the case (a table of cases makes one each).
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      owned->Update(kFrame);
      movie->Process(kFrame);
    }
  }
  // The node's model placed, its translation from the indicator's own
  // model (the indicators stand in the page's bottom row).
  static Jy::Matrix_float placed(const cGUIJYMovieNodeOwner& owner) {
    cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(owner.GetNode());
    node->ValidateWorldMatrix();
    Jy::Matrix_float m = node->GetRootSpace()->worldMatrix();
    const cGUIJYModelNode* parent = node->GetParentModel();
    if (parent != nullptr && parent->GetRootSpace() != nullptr) {
      const Jy::Matrix_float& base = parent->GetRootSpace()->worldMatrix();
      for (int k = 0; k < 3; ++k) m.m[12 + k] -= base.m[12 + k];
    }
    return m;
  }
  // The node's own visibility flag.
  static bool shown(const cGUIJYMovieNodeOwner& owner) { return owner.GetNode()->IsVisible(); }
  static float shownWidth(const cGUIJYMovieNodeOwner& indicator) {
    cGUIJYMovieNodeOwner size;
    size.Set(indicator.GetMovie(), indicator.GetNodeByName("SizeAnim"));
    return size.AsAnim()->GetTime() * 30.0f / 100.0f;
  }
  static cGUIJYMovieNodeOwner animOf(const cGUIJYMovieNodeOwner& indicator) {
    cGUIJYMovieNodeOwner anim;
    anim.Set(indicator.GetMovie(), indicator.GetNodeByName("Anim"));
    return anim;
  }
};

TEST_F(IndicatorTest, PagesSitInTheirSlotsAndTheHighlightIsAtLeastTheSizeLimit) {
  // The strip is 2.0 wide.
  struct Case {
    int pages;
    float limit;
    float x0;
    float step;
    float width;
  } cases[] = {
      {4, 0.34f, -0.75f, 0.5f, 0.5f},   // slots 0.5 wide
      {4, 0.8f, -0.75f, 0.5f, 0.8f},    // a wider limit
      {10, 0.34f, -0.9f, 0.2f, 0.34f},  // slots narrower than the default limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    owned = std::make_unique<GUI::cGUIComponentGroup>();
    cIndicatorInterface* indicator = nullptr;
    auto* bar = make<cIndicatorHandlerComponent>("cIndicatorHandlerComponent", "Root.Rows.Pages", &indicator);
    ASSERT_NE(indicator, nullptr);
    indicator->SetSize(c.pages);
    indicator->SetSizeLimit(c.limit);
    for (int page = 0; page < c.pages; ++page) {
      owned->Deactivated();
      indicator->SetSelected(page);
      indicator->Activate();
      EXPECT_TRUE(shown(bar->GetOwner()));
      EXPECT_TRUE(shown(bar->GetIndicator()));
      EXPECT_NEAR(placed(bar->GetIndicator()).translation().x, c.x0 + c.step * page, 1e-4f) << page;
      EXPECT_NEAR(shownWidth(bar->GetIndicator()), c.width, 1e-4f);
    }
  }
}

TEST_F(IndicatorTest, OnePageHidesTheBarAndNoSelectionHidesTheHighlight) {
  cIndicatorInterface* indicator = nullptr;
  auto* bar = make<cIndicatorHandlerComponent>("cIndicatorHandlerComponent", "Root.Rows.Pages", &indicator);
  indicator->SetSize(1);
  indicator->SetSelected(0);
  indicator->Activate();
  EXPECT_FALSE(shown(bar->GetOwner()));
  indicator->SetSize(3);
  EXPECT_TRUE(shown(bar->GetOwner()));
  EXPECT_TRUE(shown(bar->GetIndicator()));
  // 256 pages keep their low 8 bits: none.
  indicator->SetSize(256);
  EXPECT_EQ(bar->GetSize(), 0);
  EXPECT_FALSE(shown(bar->GetOwner()));
  indicator->SetSize(3);
  // Updated by its group from now on.
  owned->Activate();
  indicator->SetSelected(-1);
  step(40);
  EXPECT_FALSE(shown(bar->GetIndicator()));
}

TEST_F(IndicatorTest, ANewPageDisappearsMovesAndAppearsAndIsIgnoredWhileFollowing) {
  cIndicatorInterface* indicator = nullptr;
  auto* bar = make<cIndicatorHandlerComponent>("cIndicatorHandlerComponent", "Root.Rows.Pages", &indicator);
  indicator->SetSize(4);
  indicator->SetSelected(0);
  owned->Activate();
  indicator->SetSelected(0);
  EXPECT_EQ(bar->GetState(), cIndicatorHandlerComponent::kIdle);
  indicator->SetSelected(2);
  EXPECT_EQ(bar->GetState(), cIndicatorHandlerComponent::kDisappearing);
  // Still at the old page while it disappears.
  EXPECT_NEAR(placed(bar->GetIndicator()).translation().x, -0.75f, 1e-4f);
  int frames = 0;
  while (bar->GetState() != cIndicatorHandlerComponent::kIdle && frames < 200) {
    step();
    ++frames;
  }
  EXPECT_EQ(bar->GetState(), cIndicatorHandlerComponent::kIdle);
  // Two clips of 10 frames at 30 per second.
  EXPECT_GE(frames, 40);
  EXPECT_NEAR(placed(bar->GetIndicator()).translation().x, 0.25f, 1e-4f);
  EXPECT_TRUE(animOf(bar->GetIndicator()).AsAnim()->IsLooping());

  indicator->SetPosition(0.5f, 4.0f);
  EXPECT_EQ(bar->GetState(), cIndicatorHandlerComponent::kFollowing);
  indicator->SetSelected(3);
  EXPECT_EQ(bar->GetSelected(), 2);
  EXPECT_EQ(bar->GetState(), cIndicatorHandlerComponent::kFollowing);
  indicator->OnScrollFinished();
  EXPECT_EQ(bar->GetState(), cIndicatorHandlerComponent::kIdle);
}

TEST_F(IndicatorTest, FollowingAScrollHoldsTheHighlightAtTheEndsAndFadesItWithTheOverscroll) {
  cIndicatorInterface* indicator = nullptr;
  auto* bar = make<cIndicatorHandlerComponent>("cIndicatorHandlerComponent", "Root.Rows.Pages", &indicator);
  indicator->SetSize(4);
  indicator->SetSelected(0);
  indicator->Activate();
  // Strip 2.0, slot 0.5, half slot 0.25: position / range of the strip.
  struct Case {
    float position;
    float x;
    std::int32_t clip;  // -1: not held
    float fraction;
  } cases[] = {
      {0.5f, 0.0f, -1, 0.0f},      // in the middle
      {0.125f, -0.75f, -1, 0.0f},  // exactly the first slot's centre
      {0.0f, -0.75f, 0, 0.5f},     // half a slot before it
      {-1.0f, -0.75f, 0, 0.0f},    // far past: fully faded
      {0.9375f, 0.75f, 2, 0.25f},  // an eighth past the last centre
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    indicator->SetPosition(c.position, 1.0f);
    EXPECT_NEAR(placed(bar->GetIndicator()).translation().x, c.x, 1e-4f);
    EXPECT_NEAR(shownWidth(bar->GetIndicator()), 0.5f, 1e-4f);
    const cGUIJYMovieNodeOwner owner = animOf(bar->GetIndicator());
    const cGameGUIJYAnim& anim = *owner.AsAnim();
    if (c.clip < 0) {
      EXPECT_TRUE(anim.IsPlaying());
      EXPECT_EQ(anim.GetCurrentClip(), 1);
    } else {
      EXPECT_FALSE(anim.IsPlaying());
      EXPECT_EQ(anim.GetCurrentClip(), c.clip);
      const float t = anim.GetFromTime() + (anim.GetToTime() - anim.GetFromTime()) * c.fraction;
      EXPECT_NEAR(anim.GetTime(), t, 1e-4f);
    }
  }
}

TEST_F(IndicatorTest, TheCircleTurnsItsArcToThePageAndCoversOnePagesShare) {
  cIndicatorInterface* indicator = nullptr;
  auto* circle = make<cCircleIndicatorHandlerComponent>("cCircleIndicatorHandlerComponent",
                                                        "Root.Rows.Circle", &indicator);
  ASSERT_NE(indicator, nullptr);
  indicator->SetSize(8);
  indicator->SetSelected(2);
  indicator->Activate();
  EXPECT_TRUE(shown(circle->GetIndicator()));
  EXPECT_FALSE(shown(circle->GetLoading()));
  // -pi/2 about z: x turns to -y.
  const Jy::Matrix_float m = placed(circle->GetIndicator());
  EXPECT_NEAR(m.m[0], 0.0f, 1e-5f);
  EXPECT_NEAR(m.m[1], -1.0f, 1e-5f);
  EXPECT_NEAR(m.m[4], 1.0f, 1e-5f);
  const cGameGUIJYAnim& arc = *circle->GetIndicatorAnim().AsAnim();
  EXPECT_NEAR(arc.GetTime(), WidgetAnim::Length(arc) / 8.0f, 1e-5f);
  // A scroll turns it continuously: a quarter of the range is 90 degrees.
  indicator->SetPosition(1.0f, 4.0f);
  EXPECT_NEAR(placed(circle->GetIndicator()).m[1], -1.0f, 1e-5f);
  indicator->SetPosition(0.5f, 4.0f);
  EXPECT_NEAR(placed(circle->GetIndicator()).m[1], -std::sin(std::numbers::pi_v<float> / 4.0f), 1e-5f);
}

TEST_F(IndicatorTest, LoadingTwiceStartsOnceAndItsEndBringsTheArcBack) {
  cIndicatorInterface* indicator = nullptr;
  auto* circle = make<cCircleIndicatorHandlerComponent>("cCircleIndicatorHandlerComponent",
                                                        "Root.Rows.Circle", &indicator);
  indicator->SetSize(4);
  indicator->SetSelected(1);
  owned->Activate();
  indicator->SetLoading(true);
  EXPECT_EQ(circle->GetState(), cCircleIndicatorHandlerComponent::kLoadingStarts);
  EXPECT_FALSE(shown(circle->GetIndicator()));
  EXPECT_TRUE(shown(circle->GetLoading()));
  step(5);
  const float t = circle->GetLoadingAnim().AsAnim()->GetTime();
  indicator->SetLoading(true);
  EXPECT_EQ(circle->GetLoadingAnim().AsAnim()->GetTime(), t);
  step(40);
  EXPECT_EQ(circle->GetState(), cCircleIndicatorHandlerComponent::kLoading);
  EXPECT_TRUE(circle->GetLoadingAnim().AsAnim()->IsLooping());
  // While loading, a new page is only stored.
  indicator->SetSelected(3);
  indicator->SetLoading(false);
  EXPECT_EQ(circle->GetState(), cCircleIndicatorHandlerComponent::kLoadingEnds);
  step(40);
  EXPECT_EQ(circle->GetState(), cCircleIndicatorHandlerComponent::kIdle);
  EXPECT_FALSE(shown(circle->GetLoading()));
  EXPECT_TRUE(shown(circle->GetIndicator()));
  // Page 3 of 4: 270 degrees, x turns to +y.
  EXPECT_NEAR(placed(circle->GetIndicator()).m[1], 1.0f, 1e-5f);
}

// A target with a given content size over its view.
struct Scrollable : cGUIScrollBar::cScrollableInterface {
  void SetScrollPos(float p) override { position = p; }
  float GetScrollPos() const override { return position; }
  float GetScrollRangeSize() const override { return range; }
  bool IsEnabled() const override { return range > 1.0f; }
  void OnNext() override {}
  void OnPrev() override {}
  float position = 0.0f;
  float range = 1.0f;
};

TEST_F(IndicatorTest, TheFlatScrollBarsThumbShowsTheVisibleShareWithinItsLimits) {
  // The bar is 2.0 high.
  struct Case {
    float range;
    bool shown;
    float length;
  } cases[] = {{0.8f, false, 0.0f}, {20.0f, true, 0.5f}, {2.0f, true, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    owned = std::make_unique<GUI::cGUIComponentGroup>();
    auto* bar = make<cMETROScrollBarComponent>("cMETROScrollBarComponent", "Root.Rows.ScrollBar");
    Scrollable target;
    target.range = c.range;
    bar->SetTarget(&target);
    owned->Activate();
    bar->SetPosition(0.0f, 1.0f);
    EXPECT_EQ(shown(bar->GetIndicator()), c.shown);
    if (!c.shown) continue;
    EXPECT_NEAR(bar->GetThumbLength(), c.length, 1e-5f);
    // Top at 0, bottom at the end of the range.
    EXPECT_NEAR(placed(bar->GetIndicator()).translation().y, 1.0f - c.length / 2.0f, 1e-4f);
    bar->SetPosition(1.0f, 1.0f);
    EXPECT_NEAR(placed(bar->GetIndicator()).translation().y, -1.0f + c.length / 2.0f, 1e-4f);
    // Following the target moves it only beyond a thousandth.
    target.position = 0.5f;
    step();
    EXPECT_NEAR(placed(bar->GetIndicator()).translation().y, 0.0f, 1e-4f);
  }
}

TEST_F(IndicatorTest, TheFlatScrollBarDisablesWithoutATarget) {
  auto* bar = make<cMETROScrollBarComponent>("cMETROScrollBarComponent", "Root.Rows.ScrollBar");
  Scrollable target;
  target.range = 3.0f;
  owned->Activate();
  EXPECT_FALSE(bar->IsEnabled());
  EXPECT_FALSE(shown(bar->GetIndicator()));
  bar->SetTarget(&target);
  EXPECT_TRUE(bar->IsEnabled());
  EXPECT_TRUE(shown(bar->GetIndicator()));
  bar->SetTarget(nullptr);
  EXPECT_FALSE(bar->IsEnabled());
  EXPECT_FALSE(shown(bar->GetIndicator()));
}

}  // namespace
