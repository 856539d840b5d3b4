// The splash layer on the generated GUI package: its three clips play in
// order once each on the virtual clock, taps skip them only once the main
// menu is loaded and the server allows it, and a turn swaps the model
// without losing the clip's time.
#include "menu/layers/SplashLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "jy/base/Fatal.h"
#include "jy/scene/Animation.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/support/FatalCatcher.h"

namespace {

using PlatformLib::GameServerTelemetryParameters::ParameterLogoSkippable;

constexpr float kFrame = 1.0f / 60.0f;

class SplashLayerGlTest : public MenuTest::MenuGlFixture {
 protected:
  void SetUp() override {
    MenuTest::MenuGlFixture::SetUp();
    if (HasFatalFailure()) return;
    skippable = ParameterLogoSkippable().Get();
    layer = Jy::SharedPointer<cSplashLayer>(new cSplashLayer());
    layer->Initialize(params->loads, &lib());
    finishLoading();
    layer->PostInitialize();
    layer->Activate(0);
  }
  void TearDown() override {
    ParameterLogoSkippable().Set(skippable);
    if (layer.get() != nullptr) layer->Destroy();
    layer = Jy::SharedPointer<cSplashLayer>();
    MenuTest::MenuGlFixture::TearDown();
  }
  // Frames until the splash no longer plays (at most `limit`); the clip
  // counter of every frame.
  std::vector<int> run(int limit) {
    std::vector<int> clips;
    for (int i = 0; i < limit && layer->IsPlaying(); ++i) {
      layer->Process(kFrame);
      clips.push_back(layer->GetClipCounter());
    }
    return clips;
  }
  static GUI::sButtonEventData confirm() {
    GUI::sButtonEventData event;
    event.button = 0;
    return event;
  }

  Jy::SharedPointer<cSplashLayer> layer;
  bool skippable = true;
};

TEST_F(SplashLayerGlTest, TheClipsPlayInOrderOnceEachAndTheLastFrameStays) {
  ASSERT_EQ(layer->GetClipCount(), 3);
  ASSERT_NE(layer->GetLandscapeModel(), nullptr);
  ASSERT_NE(layer->GetPortraitModel(), nullptr);
  EXPECT_EQ(layer->GetCurrentModel(), layer->GetLandscapeModel());
  // The main menu is still loading: the splash plays on after its clips.
  std::vector<int> clips = run(400);
  EXPECT_EQ(clips.size(), 400u);
  EXPECT_EQ(layer->GetClipCounter(), 2);
  EXPECT_FALSE(layer->GetPlayer().IsPlaying()) << "the last frame of the last clip stays";
  // Each clip was shown for its second, in order.
  int changes = 0;
  for (std::size_t i = 1; i < clips.size(); ++i) {
    if (clips[i] != clips[i - 1]) {
      EXPECT_EQ(clips[i], clips[i - 1] + 1);
      ++changes;
    }
  }
  EXPECT_EQ(changes, 2);
  layer->SetMainMenuLoaded(true);
  EXPECT_FALSE(layer->IsPlaying());
}

TEST_F(SplashLayerGlTest, WithoutLogoSkippingTapsDoNothingAndEveryClipPlays) {
  ParameterLogoSkippable().Set(false);
  layer->SetMainMenuLoaded(true);
  int frames = 0;
  while (layer->IsPlaying() && frames < 400) {
    GUI::sButtonEventData event = confirm();
    EXPECT_FALSE(layer->OnButtonEvent(event));
    GUI::sGestureData tap;
    tap.type = GUI::sGestureData::kTap;
    layer->OnGestureEvent(tap);
    EXPECT_TRUE(tap.IsTaken());
    layer->Process(kFrame);
    ++frames;
  }
  // Three clips of one second each.
  EXPECT_GE(frames, 175);
  EXPECT_LE(frames, 185);
}

TEST_F(SplashLayerGlTest, SkippingEndsTheCurrentClipOnlyOnceTheMainMenuIsLoaded) {
  ParameterLogoSkippable().Set(true);
  layer->Process(kFrame);
  GUI::sButtonEventData press = confirm();
  layer->OnButtonEvent(press);
  layer->Process(kFrame);
  EXPECT_EQ(layer->GetClipCounter(), 0) << "the main menu is not loaded yet";
  layer->SetMainMenuLoaded(true);
  for (int expected = 1; expected <= 2; ++expected) {
    GUI::sButtonEventData skip = confirm();
    layer->OnButtonEvent(skip);
    layer->Process(kFrame);
    EXPECT_EQ(layer->GetClipCounter(), expected);
  }
  GUI::sGestureData drag;
  drag.type = GUI::sGestureData::kDragEnd;
  layer->OnGestureEvent(drag);
  layer->Process(kFrame);
  EXPECT_FALSE(layer->IsPlaying()) << "after the last clip the main menu may start";
}

TEST_F(SplashLayerGlTest, ATurnInTheMiddleOfTheSecondClipKeepsItsTime) {
  // Into the second clip, half a second in.
  for (int i = 0; i < 90; ++i) layer->Process(kFrame);
  ASSERT_EQ(layer->GetClipCounter(), 1);
  ASSERT_TRUE(layer->GetPlayer().IsPlaying());
  const float time = layer->GetPlayer().GetTime();
  layer->ChangeOrientation(1);
  EXPECT_EQ(layer->GetOrientation(), 1);
  EXPECT_EQ(layer->GetCurrentModel(), layer->GetPortraitModel());
  EXPECT_TRUE(layer->GetPlayer().IsPlaying());
  EXPECT_EQ(layer->GetPlayer().GetCurrentClip(), 1);
  EXPECT_FLOAT_EQ(layer->GetPlayer().GetTime(), time);
  layer->Process(kFrame);
  EXPECT_GT(layer->GetPlayer().GetTime(), time);
  // The same orientation again changes nothing; beyond 3 is a broken
  // precondition.
  layer->ChangeOrientation(1);
  EXPECT_EQ(layer->GetCurrentModel(), layer->GetPortraitModel());
  layer->ChangeOrientation(2);
  EXPECT_EQ(layer->GetCurrentModel(), layer->GetLandscapeModel());
  EXPECT_FATAL(layer->ChangeOrientation(4));
}

}  // namespace
