// A scene's draw cut leaves a backdrop out under the opaque middle of a
// panel drawn over it, and the picture stays the same to the bit; any doubt
// about the panel (a fade, alpha below 1, a turn, off the screen, behind the
// backdrop, something nearer drawn between) leaves the backdrop whole.
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/GUI.h"
#include "gui/graphics/GUIDrawCut.h"
#include "gui/graphics/GraphicsLib.h"
#include "jy/render/Texture.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Space.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/gui/GuiGlFixture.h"
#include "tests/gui/graphics/MaterialValues.h"

namespace {

constexpr int kPixels = 64;
constexpr int kRim = 16;  // the panel texture's edge

// Model indices of the init configuration.
enum Model { kBackdrop, kBetween, kPanel };

// A 16 x 16 texture of changing colours: a see-through ring, a ring at half
// alpha, an opaque middle of 12 x 12 texels.
std::vector<std::uint8_t> rimTexture() {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < kRim; ++y) {
    for (int x = 0; x < kRim; ++x) {
      const int ring = std::min(std::min(x, y), std::min(kRim - 1 - x, kRim - 1 - y));
      rgba.push_back(static_cast<std::uint8_t>(40 + 13 * x));
      rgba.push_back(static_cast<std::uint8_t>(200 - 11 * y));
      rgba.push_back(static_cast<std::uint8_t>((x * y * 7) % 256));
      rgba.push_back(ring == 0 ? 0 : ring == 1 ? 128 : 255);
    }
  }
  return rgba;
}

class GuiDrawCutGlTest : public GUITest::GuiGlFixture {
 protected:
  GuiDrawCutGlTest() : GUITest::GuiGlFixture(kPixels) {}

  void SetUp() override {
    GUITest::GuiGlFixture::SetUp();
    if (HasFatalFailure()) return;
    files.put("gfx/rim.jyt", JyTool::encodePlaneJyt(kRim, kRim, Jy::PixelFormat::R8G8B8A8, 1, rimTexture()));
    files.put("gfx/rimpanel.jym", JyTool::writeModel(JyTool::guiPanelModel(1.5f, 1.5f, "rim.jyt")));
    files.put("gfx/small.jym", JyTool::writeModel(JyTool::guiPanelModel(0.5f, 0.5f, "white.jyt")));
    startGui(
        "Models = [ { File = panel.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = small.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = rimpanel.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 } ]\n");
    for (int i = 0; i < 3; ++i) {
      const cGraphicsLib::sModelRef ref = GUI::gGUI.GetGraphicsLib().GetModel(i);
      ASSERT_NE(ref.resource, nullptr);
      ASSERT_TRUE(ref.resource->IsUploaded());
      models[i] = ref.resource->GetModel();
      // Drawn in the order of the list (the lower priority first).
      material(i).renderPriority = 2 + i;
    }
    // The backdrop fills the view behind; the small quad lies between.
    place(kBackdrop, 0.0f, 0.0f, -1.0f);
    place(kBetween, 0.6f, 0.6f, -0.5f);
    tint(kBackdrop, 0.2f, 0.4f, 0.9f);
    tint(kBetween, 0.9f, 0.3f, 0.1f);
    cut.leastCutPixels = 64;
  }
  void TearDown() override {
    cGUIDrawCut::SetEnabled(true);
    GUITest::GuiGlFixture::TearDown();
  }

  Jy::EffectMaterial& material(int i) {
    return static_cast<Jy::EffectMaterial&>(models[i]->getMaterialByName("panel"));
  }
  Jy::Fp::Transformable& quad(int i) {
    return static_cast<Jy::Fp::Transformable&>(*models[i]->findSpaceByName("quad"));
  }
  void place(int i, float x, float y, float z, float turn = 0.0f) {
    Jy::Matrix_float at = Jy::Matrix_float::identity;
    at.m[0] = at.m[5] = std::cos(turn);
    at.m[1] = std::sin(turn);
    at.m[4] = -std::sin(turn);
    at.m[12] = x;
    at.m[13] = y;
    at.m[14] = z;
    quad(i).animatableSet(0, at);
  }
  void tint(int i, float r, float g, float b) {
    Jy::EffectMaterial& m = material(i);
    m.animatableSet(m.getParameterIndexByName("color"), Jy::Point3_float{r, g, b});
  }
  void setFloat(int i, const char* name, float value) { GUITest::setFloat(material(i), name, value); }
  void setFloat4(int i, const char* name, const float (&value)[4]) {
    GUITest::setFloat4(material(i), name, value);
  }

  // The three models drawn over black, with the cut or without.
  std::vector<std::uint8_t> picture(bool withCut) {
    for (Jy::Fp::Model* model : models) scene.add(*model);
    scene.drawCut = withCut ? &cut : nullptr;
    drawScene();
    scene.drawCut = nullptr;
    for (Jy::Fp::Model* model : models) scene.remove(*model);
    std::vector<std::uint8_t> rgba(kPixels * kPixels * 4);
    glReadPixels(0, 0, kPixels, kPixels, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  // The part of the view the backdrop was left out of (none when drawn whole).
  int hiddenPixels() const {
    const Jy::ScissorBox* boxes = nullptr;
    std::int32_t count = 0;
    if (!cut.boxesOf(0, boxes, count)) return 0;
    int drawn = 0;
    for (std::int32_t b = 0; b < count; ++b) drawn += boxes[b].width * boxes[b].height;
    return kPixels * kPixels - drawn;
  }

  Jy::Fp::Model* models[3] = {};
  cGUIDrawCut cut;
};

TEST_F(GuiDrawCutGlTest, TheUploadRecordsThePanelTexturesOpaqueMiddle) {
  Jy::EffectMaterial& m = material(kPanel);
  const auto* texture =
      dynamic_cast<const Jy::PlaneTexture*>(m.parameters[m.getParameterIndexByName("textureSampler")].texture.get());
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->opaqueMiddles.count, 1) << "one level, no mip filter";
  EXPECT_EQ(texture->opaqueMiddles[0], (Jy::TexelRect{2, 2, 14, 14}));
}

TEST_F(GuiDrawCutGlTest, TheBackdropIsLeftOutUnderTheOpaqueMiddleAndThePictureIsTheSame) {
  const std::vector<std::uint8_t> whole = picture(false);
  const std::vector<std::uint8_t> cutPicture = picture(true);
  // 1.5 units of 2 on 64 pixels: 48 pixels, 3 a texel; the 12 opaque texels
  // less one on each side are 30 pixels a side.
  EXPECT_GE(hiddenPixels(), 28 * 28);
  EXPECT_LE(hiddenPixels(), 30 * 30);
  EXPECT_EQ(cutPicture, whole);
  // Not a picture of the backdrop alone: the panel's middle shows.
  const int middle = (kPixels / 2 * kPixels + kPixels / 2) * 4;
  EXPECT_NE(whole[middle + 2], whole[2]);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLboolean scissor = GL_TRUE;
  glGetBooleanv(GL_SCISSOR_TEST, &scissor);
  EXPECT_EQ(scissor, GL_FALSE) << "the scissor test is left off";

  // Switched off, the backdrop is drawn whole.
  cGUIDrawCut::SetEnabled(false);
  EXPECT_EQ(picture(true), whole);
  EXPECT_EQ(hiddenPixels(), 0);
}

TEST_F(GuiDrawCutGlTest, AnyDoubtAboutThePanelLeavesTheBackdropWhole) {
  struct Case {
    const char* name;
    float alpha;
    float fade[4];
    float x, y, z, turn;
    float betweenZ;
  };
  const Case cases[] = {
      {"faded", 1.0f, {0.5f, 0.5f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f},
      {"see-through", 0.99f, {0, 0, 0, 0}, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f},
      {"turned", 1.0f, {0, 0, 0, 0}, 0.0f, 0.0f, 0.0f, 0.05f, -0.5f},
      {"moved off", 1.0f, {0, 0, 0, 0}, 3.0f, 0.0f, 0.0f, 0.0f, -0.5f},
      {"behind the backdrop", 1.0f, {0, 0, 0, 0}, 0.0f, 0.0f, -2.0f, 0.0f, -0.5f},
      {"a quad in front of it drawn before it", 1.0f, {0, 0, 0, 0}, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setFloat(kPanel, "alpha", c.alpha);
    setFloat4(kPanel, "fadeHorizontal", c.fade);
    place(kPanel, c.x, c.y, c.z, c.turn);
    place(kBetween, 0.6f, 0.6f, c.betweenZ);
    const std::vector<std::uint8_t> whole = picture(false);
    EXPECT_EQ(picture(true), whole);
    EXPECT_EQ(hiddenPixels(), 0);
  }
  // Back as it was, the cut is taken again.
  const float none[4] = {0, 0, 0, 0};
  setFloat(kPanel, "alpha", 1.0f);
  setFloat4(kPanel, "fadeHorizontal", none);
  place(kPanel, 0.0f, 0.0f, 0.0f);
  place(kBetween, 0.6f, 0.6f, -0.5f);
  const std::vector<std::uint8_t> whole = picture(false);
  EXPECT_EQ(picture(true), whole);
  EXPECT_GT(hiddenPixels(), 0);
}

}  // namespace
