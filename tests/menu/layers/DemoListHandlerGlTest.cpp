// The GUI viewer's list demo drawn headless on a 64 x 64 surface through
// the list screen's camera (8 pixels a unit over -4..4), its layer built
// from the demo's layers file as the viewer builds it: a list box of 20
// rows with its scroll bar, a scrolling text, a titled area layout and a
// dial. A recorded drag and wheel steps (the input recording's format 2)
// scroll the list; the picture shows the rows the list rests on, faded at
// the clip's edges; a flick turns the dial, which settles on an option.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "gui/GUI.h"
#include "gui/components/ListBox.h"
#include "gui/components/ScrollBar.h"
#include "gui/components/ScrollableText.h"
#include "host/input/InputRecording.h"
#include "host/input/RecordedDevices.h"
#include "jy/core/EngineClock.h"
#include "jy/input/Gamepad.h"
#include "jy/input/ViewInput.h"
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"
#include "menu/layers/BasicGUILayer.h"
#include "menu/layers/DemoListHandler.h"
#include "menu/layers/DemoListTitle.h"
#include "menu/layers/DemoOptionDial.h"
#include "tests/menu/MenuGlFixture.h"
#include "tools/guipack/GuiListKit.h"

namespace {

constexpr std::int32_t kItems = cDemoListHandler::kItems;
constexpr int kPixels = 64;
constexpr float kPixelsPerUnit = kPixels / (2.0f * GuiPack::kCameraExtent);

// A drag up the list by a row and a bit over 8 frames, let go, then wheel
// notches down (toward the end) over the list: one, one, two at once and one.
const char* kRecording = R"(pinball-input 2
0 0 0 0 0 0 0 0 0 0 0 0 0 0
10 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.6
11 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.58
12 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.56
13 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.54
14 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.52
15 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.50
16 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.48
19 0 0 0 0 0 0 0 0 0 0 0 0 0
60 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
61 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5 W -1
62 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
90 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5 W -1
91 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
120 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5 W -2
121 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
150 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5 W -1
151 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
180 0 0 0 0 0 0 0 0 0 0 0 0 0
)";

class DemoListHandlerGlTest : public MenuTest::MenuGlFixture {
 protected:
  // A square display, so the layer's camera keeps its 8 units each way; its
  // pixels are finer than the surface's, as a player's touches are.
  DemoListHandlerGlTest() : MenuGlFixture(kPixels, 640, 640) {}
  void SetUp() override {
    MenuGlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::gamepads[0] = Jy::Gamepad();
    Jy::gamepadFeed = &feed;
    eaglTouches = &touches;
    // As the viewer builds them.
    EnsureMenuLayerClassesLinked();
    Jy::String path;
    path.format("%n%n", params->GetConfigPath(), Jy::PureString("gui_demo_list_layers.cfg"));
    GUI::cGUILayer::CreateLayersFrom(path, layers);
    ASSERT_EQ(layers.count, 1);
    ASSERT_TRUE(layers[0]->GetClass()->IsInstanceOf(&cBasicGUILayer::s_ClassRTI));
    layer = static_cast<cBasicGUILayer*>(layers[0].get());
    layer->Initialize(params->loads, &lib());
    finishLoading();
    layer->Upload(params->uploads);
    layer->PostInitialize();
    GUI::gGUI.AddGUILayer(layer);
    layer->Activate(0);
    ASSERT_TRUE(layer->GetHandler()->GetClass()->IsInstanceOf(&cDemoListHandler::s_ClassRTI));
    handler = static_cast<cDemoListHandler*>(layer->GetHandler());
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_EQ(layer->GetState(), cBasicGUILayer::kActive);
  }
  void TearDown() override {
    eaglTouches = nullptr;
    Jy::gamepadFeed = nullptr;
    Jy::gamepads[0] = Jy::Gamepad();
    if (layer != nullptr) {
      GUI::gGUI.RemoveGUILayer(layer);
      layer->Destroy();
    }
    layers.removeAll();
    MenuGlFixture::TearDown();
  }
  // One frame of 1/30 s as the viewer runs it: the GUI with its input,
  // the movies, and the menu's primary pass.
  void frame() {
    clock.advanceMilliseconds(33);
    Jy::Gamepad::processAll(1.0f / 30.0f);
    GUI::gGUI.Process(1.0f / 30.0f);
    GUI::gGUI.PreRender();
    glDepthMask(GL_TRUE);
    context->depthWritesEnabled = true;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GUI::gGUI.RenderSpecific<cLOMGUIFlaggedRenderableLayerInterface>(0x84);
  }
  void play(const char* recording, std::uint64_t frames) {
    Host::InputRecording input;
    std::string error;
    ASSERT_TRUE(input.parse(recording, std::strlen(recording), error)) << error;
    for (std::uint64_t f = 0; f < frames; ++f) {
      // As the program's replay gives it.
      Host::playSample(input.at(f), feed, touches);
      frame();
    }
  }
  // The colour at a point of the movie (units).
  static std::array<int, 3> at(float x, float y) {
    unsigned char rgba[4] = {};
    const int px = static_cast<int>((x + GuiPack::kCameraExtent) * kPixelsPerUnit);
    const int py = static_cast<int>((y + GuiPack::kCameraExtent) * kPixelsPerUnit);
    glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }
  static bool near(const std::array<int, 3>& got, const char* texture) {
    for (const GuiPack::KitTexture& kit : GuiPack::kKitTextures) {
      if (std::string(kit.file) != texture) continue;
      return std::abs(got[0] - kit.rgba[0]) <= 6 && std::abs(got[1] - kit.rgba[1]) <= 6 &&
             std::abs(got[2] - kit.rgba[2]) <= 6;
    }
    return false;
  }

  Jy::VirtualClock clock;
  Jy::ScopedClockSource clockSource{clock};
  Jy::GamepadFeed feed;
  Jy::EAGLTouchList touches;
  GUI::tGUILayerList layers;
  cBasicGUILayer* layer = nullptr;
  cDemoListHandler* handler = nullptr;
};

TEST_F(DemoListHandlerGlTest, ShowsItsPartsAtRest) {
  EXPECT_EQ(handler->GetList()->GetVisibleRows(), GuiPack::kListRows);
  EXPECT_EQ(handler->GetList()->GetTop(), 0);
  EXPECT_TRUE(handler->GetBar()->IsEnabled());
  EXPECT_TRUE(handler->GetText()->IsReady());
  // The title is laid out in hundredths from the area's top-left corner,
  // centred in the column of its height 60.
  EXPECT_EQ(handler->GetTitle()->GetPlacedAt()[0], static_cast<std::int32_t>(-GuiPack::kBoxWidth * 50.0f));
  EXPECT_EQ(handler->GetTitle()->GetPlacedAt()[1],
            static_cast<std::int32_t>(-GuiPack::kBoxHeight * 50.0f) +
                (static_cast<std::int32_t>(GuiPack::kBoxHeight * 100.0f) - 60) / 2);
  // Rows 1 to 4: white, yellow, green, white from the top.
  for (int r = 0; r < GuiPack::kListRows; ++r) {
    const float y = GuiPack::kListCentre[1] + 1.5f - static_cast<float>(r);
    EXPECT_TRUE(
        near(at(GuiPack::kListCentre[0], y), GuiPack::kSwatchTextures[static_cast<std::size_t>(r % 3)]))
        << "row " << r + 1;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DemoListHandlerGlTest, ADragAndWheelStepsScrollTheRowsThroughTheClip) {
  play(kRecording, 181);
  const cGUIListBox& list = *handler->GetList();
  EXPECT_EQ(list.GetSelector().GetState(), cAbstractSelector::kIdle);
  // It rests a little past row 5, between items.
  ASSERT_EQ(list.GetTop(), 4);
  const float fraction = list.GetSelector().GetFraction();
  EXPECT_GT(fraction, 0.05f);
  EXPECT_LT(fraction, 0.3f);
  // Rows 5 to 8 in the window, moved up by the fraction.
  for (int r = 0; r < GuiPack::kListRows; ++r) {
    const float y = GuiPack::kListCentre[1] + 1.5f - static_cast<float>(r) + fraction;
    EXPECT_TRUE(
        near(at(GuiPack::kListCentre[0], y), GuiPack::kSwatchTextures[static_cast<std::size_t>((4 + r) % 3)]))
        << "row " << 5 + r;
  }
  // Row 9 peeks in below the window and fades out in the clip's ramp: its
  // green shows there, weaker than on the row itself.
  const std::array<int, 3> ramp = at(GuiPack::kListCentre[0], GuiPack::kListCentre[1] - 2.2f);
  EXPECT_FALSE(near(ramp, "gui_table_icon.jyt")) << ramp[0] << "," << ramp[1] << "," << ramp[2];
  EXPECT_FALSE(near(ramp, "gui_panel.jyt"));
  EXPECT_GT(ramp[1], 40);
  EXPECT_LT(ramp[1], 180);
  // Row 4 has left above the window's top edge: faded out, the panel shows.
  EXPECT_TRUE(near(at(GuiPack::kListCentre[0], GuiPack::kListCentre[1] + 2.45f), "gui_panel.jyt"));
  // The scroll bar's thumb follows: a quarter of the way down the bar.
  const float p = (4.0f + fraction) / static_cast<float>(kItems - GuiPack::kListRows);
  const float thumb = GuiPack::kBarCentre[1] + 2.0f - p * 4.0f;
  EXPECT_TRUE(near(at(GuiPack::kBarCentre[0], thumb), "gui_white.jyt")) << thumb;
  EXPECT_TRUE(near(at(GuiPack::kBarCentre[0], thumb + 0.8f), "gui_panel.jyt"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A quick swipe left over the dial, let go while moving.
const char* kFlick = R"(pinball-input 2
0 0 0 0 0 0 0 0 0 0 0 0 0 0
5 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.85 0.75
6 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.80 0.75
7 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.74 0.75
8 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.68 0.75
9 0 0 0 0 0 0 0 0 0 0 0 0 0
)";

TEST_F(DemoListHandlerGlTest, TheDialSettlesOnAnOptionAfterAFlick) {
  cDemoOptionDial& dial = *handler->GetDial();
  EXPECT_FLOAT_EQ(dial.GetPosition(), 0.5f);
  play(kFlick, 10);
  EXPECT_NE(dial.GetState(), cDialSwitchBaseComponent::kIdle);
  for (int i = 0; i < 90 && dial.GetState() != cDialSwitchBaseComponent::kIdle; ++i) frame();
  EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kIdle);
  const float position = dial.GetPosition();
  // Moved on, and centred on an option.
  EXPECT_GT(std::fabs(position - 0.5f), 0.9f);
  EXPECT_NEAR(position - std::floor(position), 0.5f, 0.002f);
  // The option under the dial's centre is drawn there.
  EXPECT_TRUE(near(at(GuiPack::kDialAt[0], GuiPack::kDialAt[1]), "gui_highlight.jyt"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
