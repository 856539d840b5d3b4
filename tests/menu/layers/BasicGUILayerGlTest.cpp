// The basic GUI layer on real movies of the GUI packages: the orientation's
// movie is shown, and the flagged pass draws it.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "gui/GUI.h"
#include "menu/layers/BasicGUILayer.h"
#include "tests/menu/MenuGlFixture.h"

namespace {

class BasicGUILayerGlTest : public MenuTest::MenuGlFixture {
 protected:
  // The layer leaves the GUI's list before it is destroyed; dropping the shared reference
  // afterwards means no layer is left when the base teardown runs.
  void TearDown() override {
    if (layer != nullptr) {
      GUI::gGUI.RemoveGUILayer(layer);
      layer->Destroy();
    }
    reference = Jy::SharedPointer<GUI::cGUILayer>();
    MenuGlFixture::TearDown();
  }

  // A layer of the kit's panel (landscape) and the two-button menu
  // (portrait), loaded as a menu host loads its layers.
  void build(bool followOrientation) {
    layer = new cBasicGUILayer;
    // reference shares ownership of the new layer, and layer is kept for direct calls.
    reference = Jy::SharedPointer<GUI::cGUILayer>(layer);
    layer->SetLayerName("Test");
    layer->mSupportOrientationChange = followOrientation;
    layer->SetHandlerClass("cBasicGUILayerHandler");
    layer->SetLandscapeMovie("gui_kit.cfg");
    layer->SetPortraitMovie("gui_menu.cfg");
    layer->SetBackgroundMovie("gui_text.cfg");
    // Loading runs in this order: initialize against the load queue, upload, finish the fixture's
    // loads and post-initialize. Only then does the layer join the GUI, so frames reach it.
    layer->Initialize(params->loads, &lib());
    layer->Upload(params->uploads);
    finishLoading();
    layer->PostInitialize();
    GUI::gGUI.AddGUILayer(layer);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      // Each frame is a process step of 1/60 s followed by the pre-render pass.
      GUI::gGUI.Process(1.0f / 60.0f);
      GUI::gGUI.PreRender();
    }
  }
  // The centre pixel after a flagged pass over black.
  std::uint32_t draw(std::int32_t flags) {
    // Depth writes are turned on both in GL and in the fixture's context record, so the two agree
    // before the clear.
    glDepthMask(GL_TRUE);
    context->depthWritesEnabled = true;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GUI::gGUI.RenderSpecific<cLOMGUIFlaggedRenderableLayerInterface>(flags);
    unsigned char rgba[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Packs the read pixel as 0xRRGGBB and drops alpha; for example, (30, 40, 140) becomes
    // 0x1E288C.
    return std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
  }

  cBasicGUILayer* layer = nullptr;
  Jy::SharedPointer<GUI::cGUILayer> reference;
};

TEST_F(BasicGUILayerGlTest, ARotationReplacesTheLandscapeMovieWithThePortraitOne) {
  build(true);
  // Not shown before it activates.
  EXPECT_FALSE(layer->GetMovieRoot().IsValid());
  layer->Activate(0);
  frames(3);
  ASSERT_EQ(layer->GetState(), cBasicGUILayer::kActive);
  EXPECT_EQ(layer->GetCurrentMovie().get(), layer->GetLandscapeMovie().get());
  EXPECT_TRUE(layer->GetLandscapeMovie()->IsShown());
  EXPECT_TRUE(layer->GetMovieRoot().IsValid());
  ASSERT_NE(layer->GetCameraInUse(), nullptr);
  // Switches the orientation to 1; six frames let the layer play out the change and come back
  // active showing the portrait movie.
  params->orientation = 1;
  frames(6);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActive);
  EXPECT_EQ(layer->GetOrientation(), 1);
  EXPECT_EQ(layer->GetCurrentMovie().get(), layer->GetPortraitMovie().get());
  EXPECT_TRUE(layer->GetPortraitMovie()->IsShown());
  EXPECT_FALSE(layer->GetLandscapeMovie()->IsShown());
  layer->Deactivate(0);
  frames(2);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kInactive);
  EXPECT_FALSE(layer->GetPortraitMovie()->IsShown());
}

TEST_F(BasicGUILayerGlTest, WithoutOrientationChangesTheBackgroundMovieStaysThroughRotations) {
  build(false);
  layer->Activate(0);
  frames(3);
  // With orientation changes off, the current movie is the background one, not the landscape
  // movie.
  cGUIJYMovie* background = layer->GetCurrentMovie().get();
  ASSERT_NE(background, nullptr);
  EXPECT_NE(background, layer->GetLandscapeMovie().get());
  EXPECT_TRUE(background->IsShown());
  params->orientation = 1;
  frames(6);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActive);
  EXPECT_EQ(layer->GetCurrentMovie().get(), background);
  EXPECT_TRUE(background->IsShown());
}

TEST_F(BasicGUILayerGlTest, TheFlaggedPassDrawsThePanelOnlyInTheMenusPrimaryPass) {
  build(true);
  layer->Activate(0);
  frames(3);
  // The kit's panel (30, 40, 140) covers the middle of the view.
  EXPECT_EQ(draw(0x84), 0x1E288Cu);
  // Of these flag sets, only 0x84 and 0x184 draw the panel; 0x80 and 0x04 alone leave the pixel
  // black.
  EXPECT_EQ(draw(0x80), 0u);
  EXPECT_EQ(draw(0x04), 0u);
  EXPECT_EQ(draw(0x184), 0x1E288Cu);
  // The four passes left no GL error behind.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
