// A GUI panel written by the model writer with the GUI effect, pooled by
// the graphics library from the GUI init configuration, drawn headless
// through a scene with an orthographic camera: its pixels follow the
// clone's "color" and "fadeHorizontal".
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <cstring>

#include "gui/GUI.h"
#include "gui/graphics/GraphicsLib.h"
#include "jy/render/RenderableRegister.h"
#include "jy/scene/EffectMaterial.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/gui/GuiGlFixture.h"

namespace {

struct Rgb {
  int r, g, b;
};

class GuiPanelGlTest : public GUITest::GuiGlFixture {
 protected:
  void SetUp() override {
    GUITest::GuiGlFixture::SetUp();
    if (HasFatalFailure()) return;
    startGui("Models = [ { File = panel.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 3 } ]\n");
  }

  cGraphicsLib& lib() { return GUI::gGUI.GetGraphicsLib(); }

  // The model alone in the scene, drawn over black.
  void draw(Jy::Fp::Model& model) {
    scene.add(model);
    drawScene();
    scene.remove(model);
  }
  static Rgb pixel(int x, int y) {
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
  }
  static Jy::EffectMaterial& material(Jy::Fp::Model& model) {
    return static_cast<Jy::EffectMaterial&>(model.getMaterialByName("panel"));
  }
  static void setFloat4(Jy::EffectMaterial& m, const char* name, const float (&value)[4]) {
    Jy::EffectMaterial::Parameter& parameter = m.parameters[m.getParameterIndexByName(name)];
    std::memcpy(parameter.value, value, sizeof value);
    m.instanceHashDirty = true;
  }
};

void expectNear(const Rgb& got, const Rgb& want, const char* where) {
  EXPECT_NEAR(got.r, want.r, 3) << where;
  EXPECT_NEAR(got.g, want.g, 3) << where;
  EXPECT_NEAR(got.b, want.b, 3) << where;
}

TEST_F(GuiPanelGlTest, AClonesColourTintsItAndARampFadesItAcross) {
  const cGraphicsLib::sModelRef ref = lib().GetModel(0);
  ASSERT_NE(ref.resource, nullptr);
  ASSERT_TRUE(ref.resource->IsUploaded());
  Jy::Fp::Model& clone = *ref.resource->GetModel();
  Jy::EffectMaterial& m = material(clone);
  m.animatableSet(m.getParameterIndexByName("color"), Jy::Point3_float{1.0f, 0.5f, 0.25f});
  draw(clone);
  expectNear(pixel(4, 4), Rgb{255, 128, 64}, "tinted");

  // Alpha from 0 at x = -1 to 1 at x = 1: (1 - 0.5) + 0.5 x; the second
  // ramp stays 1. Columns 1 and 6 sit at x = -0.625 and 0.625.
  const float ramp[4] = {0.5f, 0.5f, 0.0f, 0.0f};
  setFloat4(m, "fadeHorizontal", ramp);
  draw(clone);
  expectNear(pixel(1, 4), Rgb{48, 24, 12}, "faded left");
  expectNear(pixel(6, 4), Rgb{207, 104, 52}, "faded right");
  // Clamped: a steep ramp is fully gone on the left and whole on the right.
  const float steep[4] = {1.0f, 4.0f, 0.0f, 0.0f};
  setFloat4(m, "fadeHorizontal", steep);
  draw(clone);
  expectNear(pixel(1, 4), Rgb{0, 0, 0}, "cut left");
  expectNear(pixel(6, 4), Rgb{255, 128, 64}, "whole right");
  // The vertical ramp fades the top down to nothing at y = 0.5.
  const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const float top[4] = {0.0f, 0.0f, -2.0f, 0.0f};
  setFloat4(m, "fadeHorizontal", none);
  setFloat4(m, "fadeVertical", top);
  draw(clone);
  expectNear(pixel(4, 1), Rgb{255, 128, 64}, "bottom");
  expectNear(pixel(4, 6), Rgb{0, 0, 0}, "top");

  // The other clones kept their own material: white and whole.
  const cGraphicsLib::sModelRef other = lib().GetModel(0);
  draw(*other.resource->GetModel());
  expectNear(pixel(4, 4), Rgb{255, 255, 255}, "another clone");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GuiPanelGlTest, AFourthModelIsClonedAndUploadedOnDemand) {
  for (int i = 0; i < 3; ++i) lib().GetModel(0);
  const cGraphicsLib::sModelRef fourth = lib().GetModel(0);
  ASSERT_NE(fourth.resource, nullptr);
  EXPECT_TRUE(fourth.resource->IsUploaded());
  EXPECT_FALSE(fourth.resource->IsTemplate());
  EXPECT_EQ(lib().GetModelNode(0).resources.count, 4);
  Jy::EffectMaterial& m = material(*fourth.resource->GetModel());
  m.animatableSet(m.getParameterIndexByName("color"), Jy::Point3_float{0.0f, 1.0f, 0.0f});
  m.animatableSet(m.getParameterIndexByName("alpha"), 0.5f);
  draw(*fourth.resource->GetModel());
  expectNear(pixel(4, 4), Rgb{0, 128, 0}, "half a green panel");
  // Saturation takes the colour to its grey.
  m.animatableSet(m.getParameterIndexByName("alpha"), 1.0f);
  m.animatableSet(m.getParameterIndexByName("saturation"), 0.0f);
  draw(*fourth.resource->GetModel());
  expectNear(pixel(4, 4), Rgb{150, 150, 150}, "grey");
}

}  // namespace
