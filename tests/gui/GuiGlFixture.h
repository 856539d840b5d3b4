#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "gui/GUI.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "tests/gui/GUITestParams.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jyt/JytWriter.h"

namespace GUITest {

// Headless GL with the GUI: the RTI registry, a GUI panel model in
// gfx/panel.jym (2 x 2 units, the GUI effect's material "panel" on a white
// texture) and an orthographic camera at z = 10 looking down -z. The test
// writes its init configuration to cfg/preinit.cfg and starts the GUI root.
class GuiGlFixture : public JyTest::GlFixture {
 protected:
  explicit GuiGlFixture(int pixels = 8) : JyTest::GlFixture(pixels) {}

  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    files.put("gfx/panel.jym", JyTool::writeModel(JyTool::guiPanelModel(2.0f, 2.0f, "white.jyt")));
    files.put("gfx/white.jyt", JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {255, 255, 255, 255}));
    Jy::Matrix_float at = Jy::Matrix_float::identity;
    at.m[14] = 10.0f;
    camera.setWorldMatrix(at);
    scene.explicitCamera = &camera;
    look(-1.0f, 1.0f, -1.0f, 1.0f);
  }
  void TearDown() override {
    graphics.reset();
    GUI::gGUI.Destroy();
    JyTest::GlFixture::TearDown();
  }

  // The GUI root on this context with that init configuration.
  void startGui(const std::string& initConfig) {
    files.put("cfg/preinit.cfg", initConfig);
    auto* params = new TestParams;
    params->context = context.get();
    params->initConfig = "cfg/preinit.cfg";
    GUI::gGUI.Initialize(params);
    graphics = std::make_unique<Jy::Graphics>(*context);
  }
  // What the 8 x 8 pixels show: that window of the plane z = 0.
  void look(float left, float right, float bottom, float top) {
    Jy::Fp::OrthoFrustum frustum;
    frustum.set(left, right, bottom, top, 1.0f, 100.0f);
    camera.set(frustum);
  }
  // The scene drawn over black.
  void drawScene() {
    // Depth writes on, or the clear leaves the depth buffer as it was.
    glDepthMask(GL_TRUE);
    context->depthWritesEnabled = true;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.updateOn(*context);
    scene.render(*graphics, Jy::RenderFlags{});
  }

  JyTest::FakeFileSystem files;
  std::unique_ptr<Jy::Graphics> graphics;
  Jy::Fp::OrthoCamera camera;
  Jy::Fp::Scene scene;
};

}  // namespace GUITest
