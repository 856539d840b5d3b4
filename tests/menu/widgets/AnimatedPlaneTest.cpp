// The animated picture on the demo pictures' movie: a swap through the out
// and in clips, the same picture asked for twice, two changes in one frame,
// a change while hidden and the swap without clips.
#include "menu/widgets/AnimatedPlane.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/GUIJYTexture.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/Scene.h"
#include "tests/menu/widgets/WidgetPage.h"

namespace {

using WidgetTest::kFrame;

class AnimatedPlaneTest : public WidgetTest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    if (HasFatalFailure()) return;
    load("gui_demo_pictures.cfg");
    ASSERT_TRUE(red.Create("gui_button.jyt", true));
    ASSERT_TRUE(yellow.Create("gui_highlight.jyt", true));
  }
  void TearDown() override {
    owned.reset();
    red.Destroy();
    yellow.Destroy();
    PageFixture::TearDown();
  }

  cAnimatedPlaneComponent* add(const char* path) {
    auto* plane = new cAnimatedPlaneComponent(owned.get(), movie, path, 0);
    owned->Initialize();
    owned->PostInitialize();
    return plane;
  }
  // Frames until the component rests again; -1 when it does not within 5 s.
  int framesToRest(cAnimatedPlaneComponent& plane) {
    for (int frame = 1; frame <= 300; ++frame) {
      step();
      if (plane.GetState() == cAnimatedPlaneComponent::kShown) return frame;
    }
    return -1;
  }
  static Jy::Texture* onPlane(const cAnimatedPlaneComponent& plane) {
    const cGUIJYTexture* current = plane.GetPlane().AsPlane()->GetCurrentTexture();
    return current != nullptr ? current->texture() : nullptr;
  }

  cGUIJYTexture red;
  cGUIJYTexture yellow;
};

TEST_F(AnimatedPlaneTest, ASwapLeavesWithOutWaitsBlankAndArrivesWithIn) {
  cAnimatedPlaneComponent& plane = *add("Root.Picture");
  owned->Activate();
  plane.ChangeTexture(red.texture());
  ASSERT_EQ(plane.GetState(), cAnimatedPlaneComponent::kLeaving);
  // The out clip (10 frames at 30 per second, 20 updates) plays before the
  // plane blanks; the component sees the stop at its next update.
  int frames = 0;
  while (plane.GetState() == cAnimatedPlaneComponent::kLeaving && frames < 100) {
    step();
    ++frames;
  }
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 22);
  // The texture was loaded: the same update put it on and started "in".
  EXPECT_EQ(plane.GetState(), cAnimatedPlaneComponent::kArriving);
  EXPECT_EQ(onPlane(plane), red.texture());
  const int arriving = framesToRest(plane);
  EXPECT_GE(arriving, 20);
  EXPECT_LE(arriving, 22);
  EXPECT_EQ(onPlane(plane), red.texture());
}

TEST_F(AnimatedPlaneTest, ThePictureInEffectAskedForAgainStartsNoAnimation) {
  cAnimatedPlaneComponent& plane = *add("Root.Picture");
  owned->Activate();
  plane.ChangeTexture(red.texture());
  ASSERT_GT(framesToRest(plane), 0);
  plane.ChangeTexture(red.texture());
  EXPECT_EQ(plane.GetState(), cAnimatedPlaneComponent::kShown);
  // While it leaves, the picture in effect is the next one.
  plane.ChangeTexture(yellow.texture());
  ASSERT_EQ(plane.GetState(), cAnimatedPlaneComponent::kLeaving);
  step();
  plane.ChangeTexture(yellow.texture());
  EXPECT_EQ(plane.GetNextTexture().texture(), yellow.texture());
  ASSERT_GT(framesToRest(plane), 0);
  EXPECT_EQ(onPlane(plane), yellow.texture());
  // Null is the plane's default picture, which is then in effect.
  plane.ChangeTexture(nullptr);
  ASSERT_GT(framesToRest(plane), 0);
  const cGUIJYTexture* fallback = plane.GetPlane().AsPlane()->GetDefaultTexture();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(plane.GetShownTexture().texture(), fallback->texture());
  plane.ChangeTexture(nullptr);
  EXPECT_EQ(plane.GetState(), cAnimatedPlaneComponent::kShown);
}

TEST_F(AnimatedPlaneTest, TwoChangesInOneFrameShowTheSecondAfterOneOutAndOneIn) {
  cAnimatedPlaneComponent& plane = *add("Root.Picture");
  owned->Activate();
  plane.ChangeTexture(red.texture());
  plane.ChangeTexture(yellow.texture());
  int leaving = 0;
  int arriving = 0;
  bool sawRed = false;
  for (int frame = 0; frame < 200 && !(frame > 0 && plane.GetState() == cAnimatedPlaneComponent::kShown);
       ++frame) {
    step();
    if (plane.GetState() == cAnimatedPlaneComponent::kLeaving) ++leaving;
    if (plane.GetState() == cAnimatedPlaneComponent::kArriving) ++arriving;
    if (onPlane(plane) == red.texture()) sawRed = true;
  }
  EXPECT_FALSE(sawRed);
  EXPECT_EQ(onPlane(plane), yellow.texture());
  // One clip of each: 10 frames at 30 per second is about 20 updates.
  EXPECT_LE(leaving, 22);
  EXPECT_LE(arriving, 22);
  EXPECT_GT(arriving, 0);
}

TEST_F(AnimatedPlaneTest, AChangeWhileHiddenShowsAtTheNextActivationWithoutAnimation) {
  cAnimatedPlaneComponent& plane = *add("Root.Picture");
  plane.ChangeTexture(red.texture());
  EXPECT_EQ(plane.GetState(), cAnimatedPlaneComponent::kShown);
  EXPECT_NE(onPlane(plane), red.texture());
  owned->Activate();
  EXPECT_EQ(plane.GetState(), cAnimatedPlaneComponent::kShown);
  EXPECT_EQ(onPlane(plane), red.texture());
  // Gone: the plane has its default back and nothing is held.
  owned->Deactivate();
  owned->Deactivated();
  EXPECT_EQ(plane.GetShownTexture().texture(), nullptr);
  EXPECT_EQ(plane.GetNextTexture().texture(), nullptr);
  EXPECT_EQ(plane.GetPlane().AsPlane()->GetTextureState(), cGUIJYPlaneNode::kStateDefault);
}

TEST_F(AnimatedPlaneTest, WithoutClipsTheSwapTakesTwoUpdates) {
  cAnimatedPlaneComponent& plane = *add("Root.StillPicture");
  owned->Activate();
  plane.ChangeTexture(red.texture());
  step();
  EXPECT_EQ(plane.GetState(), cAnimatedPlaneComponent::kArriving);
  EXPECT_EQ(onPlane(plane), red.texture());
  step();
  EXPECT_EQ(plane.GetState(), cAnimatedPlaneComponent::kShown);
}

}  // namespace
