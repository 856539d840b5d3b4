// GUI quads that cover what lies beneath them are drawn without blending:
// which quads count (an opaque texture as uploaded, alpha 1 or more, no
// fade, the GUI effect itself), and that a scene of quads drawn so gives
// the very pixels it gives with every quad blended.
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <vector>

#include "gui/GUI.h"
#include "gui/graphics/GUIOpaqueQuads.h"
#include "gui/graphics/GraphicsLib.h"
#include "jy/scene/EffectMaterial.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/gui/GuiGlFixture.h"
#include "tests/gui/graphics/FourModelsFixture.h"
#include "tests/gui/graphics/MaterialValues.h"

namespace {

// Models of the init configuration, by node index.
enum Panel { kBackdrop, kMiddle, kHoley, kTop };

int gOpaqueAnswers = 0;

bool countedOpaque(const Jy::EffectMaterial& material) {
  const bool opaque = GUIQuadDrawsOpaque(material);
  if (opaque) ++gOpaqueAnswers;
  return opaque;
}

using GUITest::FourModelsFixture;

class GuiOpaqueQuadsGlTest : public FourModelsFixture {
 protected:
  void SetUp() override {
    GUITest::GuiGlFixture::SetUp();
    if (HasFatalFailure()) return;
    // Squares of 2, 1.5, 1 and 0.5 units around the origin; the third on a
    // texture with one half-transparent texel.
    files.put("gfx/middle.jym", JyTool::writeModel(JyTool::guiPanelModel(1.5f, 1.5f, "white.jyt")));
    files.put("gfx/holey.jym", JyTool::writeModel(JyTool::guiPanelModel(1.0f, 1.0f, "holey.jyt")));
    files.put("gfx/top.jym", JyTool::writeModel(JyTool::guiPanelModel(0.5f, 0.5f, "white.jyt")));
    files.put("gfx/holey.jyt", JyTool::encodePlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, 1,
                                                      {200, 220, 240, 255, 200, 220, 240, 255, 200, 220, 240,
                                                       128, 200, 220, 240, 255}));
    startGui(
        "Models = [ { File = panel.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = middle.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = holey.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = top.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 } ]\n");
    takeModels();
  }

  cGraphicsLib& lib() { return GUI::gGUI.GetGraphicsLib(); }
  void setFloat(int panel, const char* name, float value) { GUITest::setFloat(material(panel), name, value); }
  void setFloat4(int panel, const char* name, const float (&value)[4]) {
    GUITest::setFloat4(material(panel), name, value);
  }
  void tint(int panel, float r, float g, float b) {
    Jy::EffectMaterial& m = material(panel);
    m.animatableSet(m.getParameterIndexByName("color"), Jy::Point3_float{r, g, b});
  }
  // Every panel drawn over black; the 8 x 8 pixels.
  std::vector<std::uint8_t> picture() {
    for (Jy::Fp::Model* model : models) scene.add(*model);
    drawScene();
    for (Jy::Fp::Model* model : models) scene.remove(*model);
    std::vector<std::uint8_t> rgba(8 * 8 * 4);
    glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
};

TEST_F(GuiOpaqueQuadsGlTest, OnlyAWholeQuadOfTheGuiEffectOnAnOpaqueTextureIsOpaque) {
  // The upload tells the textures apart.
  const auto textureOf = [this](int panel) {
    Jy::EffectMaterial& m = material(panel);
    return m.parameters[m.getParameterIndexByName("textureSampler")].texture.get();
  };
  ASSERT_NE(textureOf(kBackdrop), nullptr);
  ASSERT_NE(textureOf(kHoley), nullptr);
  EXPECT_TRUE(textureOf(kBackdrop)->opaqueTexels);
  EXPECT_FALSE(textureOf(kHoley)->opaqueTexels);

  EXPECT_TRUE(GUIQuadDrawsOpaque(material(kBackdrop)));
  EXPECT_FALSE(GUIQuadDrawsOpaque(material(kHoley))) << "one texel of alpha 128";

  struct Case {
    const char* name;
    float alpha;
    float fadeHorizontal[4];
    float fadeVertical[4];
    bool opaque;
  };
  const Case cases[] = {
      {"whole", 1.0f, {0, 0, 0, 0}, {0, 0, 0, 0}, true},
      {"above 1 (clamped)", 1.5f, {0, 0, 0, 0}, {0, 0, 0, 0}, true},
      {"nearly whole", 0.999f, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
      {"half", 0.5f, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
      {"horizontal fade", 1.0f, {0.5f, 0.5f, 0, 0}, {0, 0, 0, 0}, false},
      {"vertical fade", 1.0f, {0, 0, 0, 0}, {0, 0, -2.0f, 0}, false},
      {"fade by its second ramp only", 1.0f, {0, 0, 0, 0.25f}, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setFloat(kMiddle, "alpha", c.alpha);
    setFloat4(kMiddle, "fadeHorizontal", c.fadeHorizontal);
    setFloat4(kMiddle, "fadeVertical", c.fadeVertical);
    EXPECT_EQ(GUIQuadDrawsOpaque(material(kMiddle)), c.opaque);
  }

  // Another effect, though its names match, is not known.
  Jy::EffectMaterial& top = material(kTop);
  EXPECT_TRUE(GUIQuadDrawsOpaque(top));
  const Jy::IString source = top.effectHeader;
  top.effectHeader = Jy::IString(Jy::PureString("technique Gui { pass P0 { } }"));
  EXPECT_FALSE(GUIQuadDrawsOpaque(top)) << "an effect whose alpha is not the GUI's";
  top.effectHeader = source;
  const Jy::IString name = top.techniques[0].name;
  top.techniques[0].name = Jy::IString(Jy::PureString("Other"));
  EXPECT_FALSE(GUIQuadDrawsOpaque(top));
  top.techniques[0].name = name;
  EXPECT_TRUE(GUIQuadDrawsOpaque(top));
  // Beside the whole effect only the plain technique is known.
  ASSERT_EQ(top.techniques.count, 2);
  const Jy::IString second = top.techniques[1].name;
  top.techniques[1].name = Jy::IString(Jy::PureString("Other"));
  EXPECT_FALSE(GUIQuadDrawsOpaque(top));
  top.techniques[1].name = second;
  EXPECT_TRUE(GUIQuadDrawsOpaque(top));
}

TEST_F(GuiOpaqueQuadsGlTest, OpaqueQuadsDrawnUnblendedGiveTheSamePixelsAndGiveBlendingBack) {
  // A blue backdrop, a red square at half alpha, the holey square and a
  // whole green square on top, drawn last.
  tint(kBackdrop, 0.1f, 0.2f, 0.9f);
  tint(kMiddle, 0.9f, 0.1f, 0.1f);
  setFloat(kMiddle, "alpha", 0.5f);
  tint(kTop, 0.2f, 0.8f, 0.3f);

  UseOpaqueGUIQuads(false);
  const std::vector<std::uint8_t> blended = picture();
  EXPECT_TRUE(context->blendingEnabled);

  gOpaqueAnswers = 0;
  Jy::EffectMaterial::opaqueDrawTest = &countedOpaque;
  const std::vector<std::uint8_t> fast = picture();
  // The backdrop and the top square went without blending...
  EXPECT_EQ(gOpaqueAnswers, 2);
  // ...and the top square, drawn last, left blending as its pass set it.
  EXPECT_TRUE(context->blendingEnabled);
  GLboolean blending = GL_FALSE;
  glGetBooleanv(GL_BLEND, &blending);
  EXPECT_EQ(blending, GL_TRUE);
  EXPECT_EQ(fast, blended);

  // The picture is the layered one: the blue corner, the ring of red at
  // half alpha, the green middle.
  const auto at = [&](int x, int y, int channel) {
    return static_cast<int>(fast[(y * 8 + x) * 4 + channel]);
  };
  EXPECT_GT(at(0, 0, 2), 200);
  EXPECT_GT(at(1, 4, 0), 100);
  EXPECT_LT(at(1, 4, 0), 140);
  EXPECT_GT(at(4, 4, 1), 190);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

// The plain GUI effect (the menus' backdrop): at the parameters the GUI
// leaves at their defaults it draws the very pixels of the whole effect,
// tinted and see-through alike, and on an opaque texture it is drawn
// unblended as the whole effect is.
class GuiPlainEffectGlTest : public FourModelsFixture {
 protected:
  static std::vector<std::uint8_t> plainModel(float size, const char* texture) {
    JyTool::ModelFile model = JyTool::guiPanelModel(size, size, texture);
    const std::string& source = JyTool::guiPlainEffectSource();
    model.components.back() =
        JyTool::Component::rawCollection({JyTool::Bytes{}, JyTool::Bytes(source.begin(), source.end())});
    return JyTool::writeModel(model);
  }
  void SetUp() override {
    GUITest::GuiGlFixture::SetUp();
    if (HasFatalFailure()) return;
    putFourColours();
    files.put("gfx/plain.jym", plainModel(1.5f, "four.jyt"));
    files.put("gfx/plainwhite.jym", plainModel(1.5f, "white.jyt"));
    startGui(
        "Models = [ { File = panel.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = whole.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = plain.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = plainwhite.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 } ]\n");
    takeModels();
  }
  void tint(int i, float r, float g, float b, float alpha) {
    Jy::EffectMaterial& m = material(i);
    m.animatableSet(m.getParameterIndexByName("color"), Jy::Point3_float{r, g, b});
    m.animatableSet(m.getParameterIndexByName("alpha"), alpha);
  }
  // The backdrop (model 0) with model `over` on it.
  std::vector<std::uint8_t> picture(int over) {
    scene.add(*models[0]);
    scene.add(*models[over]);
    drawScene();
    scene.remove(*models[over]);
    scene.remove(*models[0]);
    std::vector<std::uint8_t> rgba(8 * 8 * 4);
    glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
};

TEST_F(GuiPlainEffectGlTest, DrawsTheWholeEffectsPixelsAtItsDefaults) {
  tint(0, 0.1f, 0.3f, 0.6f, 1.0f);
  const struct {
    float r, g, b, alpha;
  } tints[] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.9f, 0.45f, 0.2f, 1.0f}, {0.7f, 0.8f, 1.0f, 0.6f}};
  for (const auto& t : tints) {
    SCOPED_TRACE(::testing::Message() << t.r << " " << t.g << " " << t.b << " alpha " << t.alpha);
    tint(1, t.r, t.g, t.b, t.alpha);
    tint(2, t.r, t.g, t.b, t.alpha);
    const std::vector<std::uint8_t> whole = picture(1);
    EXPECT_EQ(picture(2), whole);
    // Not the backdrop alone: the quad shows.
    tint(1, t.r, t.g, t.b, 0.0f);
    EXPECT_NE(picture(1), whole);
  }
}

TEST_F(GuiPlainEffectGlTest, OnAnOpaqueTextureItIsDrawnUnblended) {
  EXPECT_TRUE(GUIQuadDrawsOpaque(material(3)));
  EXPECT_FALSE(GUIQuadDrawsOpaque(material(2))) << "one texel of alpha 128";
  tint(3, 1.0f, 1.0f, 1.0f, 0.5f);
  EXPECT_FALSE(GUIQuadDrawsOpaque(material(3)));
}
