// GUI quads whose material holds the kit effect's defaults draw with its
// plain technique, and with the very pixels of the whole effect; a quad the
// GUI greys, outlines or fades draws the whole effect for as long as it
// does, the choice made anew at each draw.
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "gui/graphics/GUIOpaqueQuads.h"
#include "gui/graphics/GUIPlainQuads.h"
#include "jy/scene/EffectMaterial.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/gui/graphics/FourModelsFixture.h"
#include "tests/gui/graphics/MaterialValues.h"

namespace {

// Models of the init configuration, by node index: the white backdrop, a
// quad of four colours, the same quad written with the whole technique
// only (as packages were before the plain one), a smaller quad of the same
// texture.
enum Panel { kBackdrop, kWhole, kSingle, kSmall };
constexpr std::int32_t kWholeTechnique = 0;
constexpr std::int32_t kPlainTechnique = 1;

// What the GUI sets on a quad's material; the defaults draw plain.
struct Values {
  float tint[3] = {1.0f, 1.0f, 1.0f};
  float alpha = 1.0f;
  float saturation = 1.0f;
  float textureSaturation = 1.0f;
  float outlineColor[4] = {};
  float fadeHorizontal[4] = {};
  float fadeVertical[4] = {};
};

// The last technique each material was answered.
std::map<const Jy::EffectMaterial*, std::int32_t> gAnswers;

std::int32_t recordedTechnique(const Jy::EffectMaterial& material, std::int32_t technique) {
  const std::int32_t answer = GUIQuadTechnique(material, technique);
  gAnswers[&material] = answer;
  return answer;
}

class GuiPlainQuadsGlTest : public GUITest::FourModelsFixture {
 protected:
  void SetUp() override {
    GUITest::GuiGlFixture::SetUp();
    if (HasFatalFailure()) return;
    putFourColours();
    JyTool::ModelFile single = JyTool::guiPanelModel(1.5f, 1.5f, "four.jyt");
    JyTool::EffectMaterialRecord record = JyTool::guiEffectMaterial("panel", "four.jyt");
    record.techniques.resize(1);
    single.materials = {JyTool::writeEffectMaterial(record)};
    files.put("gfx/single.jym", JyTool::writeModel(single));
    files.put("gfx/small.jym", JyTool::writeModel(JyTool::guiPanelModel(0.75f, 0.75f, "four.jyt")));
    startGui(
        "Models = [ { File = panel.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = whole.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = single.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 }\n"
        "           { File = small.jym  CopyFlags = 3  CopyMaterial = 1  NoReload = 0  Num = 1 } ]\n");
    takeModels();
    gAnswers.clear();
  }

  void setFloat(int panel, const char* name, float value) { GUITest::setFloat(material(panel), name, value); }
  void setFloat4(int panel, const char* name, const float (&value)[4]) {
    GUITest::setFloat4(material(panel), name, value);
  }
  void tint(int panel, float r, float g, float b, float alpha) {
    Jy::EffectMaterial& m = material(panel);
    m.animatableSet(m.getParameterIndexByName("color"), Jy::Point3_float{r, g, b});
    setFloat(panel, "alpha", alpha);
  }
  void set(int panel, const Values& v) {
    tint(panel, v.tint[0], v.tint[1], v.tint[2], v.alpha);
    setFloat(panel, "saturation", v.saturation);
    setFloat(panel, "textureSaturation", v.textureSaturation);
    setFloat4(panel, "outlineColor", v.outlineColor);
    setFloat4(panel, "fadeHorizontal", v.fadeHorizontal);
    setFloat4(panel, "fadeVertical", v.fadeVertical);
  }
  // The panels drawn over black; the 8 x 8 pixels.
  std::vector<std::uint8_t> picture(std::initializer_list<Panel> panels) {
    for (const Panel p : panels) scene.add(*models[p]);
    drawScene();
    for (const Panel p : panels) scene.remove(*models[p]);
    std::vector<std::uint8_t> rgba(8 * 8 * 4);
    glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  // The program the last draw used.
  static GLint currentProgram() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
  }
  static void choose(bool plain) {
    Jy::EffectMaterial::techniqueChoice = plain ? &recordedTechnique : nullptr;
  }
  std::int32_t answered(int panel) {
    const auto found = gAnswers.find(&material(panel));
    return found != gAnswers.end() ? found->second : -1;
  }
};

TEST_F(GuiPlainQuadsGlTest, OnlyTheKitsTwoTechniquesAtTheWholeEffectsDefaultsChooseThePlainOne) {
  Jy::EffectMaterial& whole = material(kWhole);
  EXPECT_EQ(GUIQuadTechnique(whole, kWholeTechnique), kPlainTechnique);
  struct Case {
    const char* name;
    Values values;
    std::int32_t technique;
  };
  const Case cases[] = {
      {"tinted and see-through", {.tint = {0.2f, 0.9f, 0.4f}, .alpha = 0.3f}, kPlainTechnique},
      {"an outline colour at alpha 0", {.outlineColor = {1, 0, 0, 0}}, kPlainTechnique},
      {"greyed", {.saturation = 0.0f}, kWholeTechnique},
      {"nearly full saturation", {.saturation = 0.999f}, kWholeTechnique},
      {"more than full saturation", {.saturation = 1.5f}, kWholeTechnique},
      {"the texture greyed", {.textureSaturation = 0.5f}, kWholeTechnique},
      {"outlined", {.outlineColor = {0, 0, 0, 0.25f}}, kWholeTechnique},
      {"faded across", {.fadeHorizontal = {0, 0.5f, 0, 0}}, kWholeTechnique},
      {"faded by the second ramp", {.fadeHorizontal = {0, 0, 0, 0.25f}}, kWholeTechnique},
      {"faded down", {.fadeVertical = {0.5f, 0, 0, 0}}, kWholeTechnique},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(kWhole, c.values);
    EXPECT_EQ(GUIQuadTechnique(whole, kWholeTechnique), c.technique);
  }
  set(kWhole, Values{});

  // Asked for another technique than the whole effect, it keeps it.
  EXPECT_EQ(GUIQuadTechnique(whole, kPlainTechnique), kPlainTechnique);
  // An effect of the whole technique alone, or with another beside it, is
  // not the kit's.
  EXPECT_EQ(GUIQuadTechnique(material(kSingle), kWholeTechnique), kWholeTechnique);
  const Jy::IString plainName = whole.techniques[kPlainTechnique].name;
  whole.techniques[kPlainTechnique].name = Jy::IString(Jy::PureString("Other"));
  EXPECT_EQ(GUIQuadTechnique(whole, kWholeTechnique), kWholeTechnique);
  whole.techniques[kPlainTechnique].name = plainName;
  // A material without the parameter cannot be known at its default.
  const std::int32_t saturation = whole.getParameterIndexByName("saturation");
  const Jy::IString saturationName = whole.parameters[saturation].name;
  whole.parameters[saturation].name = Jy::IString(Jy::PureString("other"));
  EXPECT_EQ(GUIQuadTechnique(whole, kWholeTechnique), kWholeTechnique);
  whole.parameters[saturation].name = saturationName;
  EXPECT_EQ(GUIQuadTechnique(whole, kWholeTechnique), kPlainTechnique);
}

TEST_F(GuiPlainQuadsGlTest, AQuadAtTheDefaultsDrawsThePlainProgramWithTheSamePixels) {
  tint(kBackdrop, 0.1f, 0.3f, 0.6f, 1.0f);
  choose(false);
  const std::vector<std::uint8_t> backdrop = picture({kBackdrop});
  const struct {
    float r, g, b, alpha;
  } tints[] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.9f, 0.45f, 0.2f, 1.0f}, {0.7f, 0.8f, 1.0f, 0.6f}};
  for (const auto& t : tints) {
    SCOPED_TRACE(::testing::Message() << t.r << " " << t.g << " " << t.b << " alpha " << t.alpha);
    tint(kWhole, t.r, t.g, t.b, t.alpha);
    tint(kSingle, t.r, t.g, t.b, t.alpha);
    choose(false);
    const std::vector<std::uint8_t> whole = picture({kBackdrop, kWhole});
    EXPECT_NE(whole, backdrop) << "the quad shows";
    picture({kWhole});
    const GLint wholeProgram = currentProgram();

    choose(true);
    EXPECT_EQ(picture({kBackdrop, kWhole}), whole);
    EXPECT_EQ(answered(kBackdrop), kPlainTechnique);
    EXPECT_EQ(answered(kWhole), kPlainTechnique);
    picture({kWhole});
    EXPECT_NE(currentProgram(), wholeProgram) << "the quad drew another program";

    // Written with the whole technique only, it draws as it always did.
    EXPECT_EQ(picture({kBackdrop, kSingle}), whole);
    EXPECT_EQ(answered(kSingle), kWholeTechnique);
    picture({kSingle});
    EXPECT_EQ(currentProgram(), wholeProgram);
  }

  // Beside the opaque quads: the white backdrop drawn plain is still drawn
  // unblended, and the picture is the one of the whole effect blended.
  choose(false);
  const std::vector<std::uint8_t> blended = picture({kBackdrop, kWhole, kSmall});
  UseOpaqueGUIQuads(true);
  EXPECT_TRUE(GUIQuadDrawsOpaque(material(kBackdrop)));
  choose(true);
  EXPECT_EQ(picture({kBackdrop, kWhole, kSmall}), blended);
  EXPECT_EQ(answered(kBackdrop), kPlainTechnique);
  EXPECT_TRUE(context->blendingEnabled) << "blending given back after the backdrop";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GuiPlainQuadsGlTest, AGreyedOutlinedOrFadedQuadDrawsTheWholeEffectWhileItIs) {
  tint(kBackdrop, 0.1f, 0.3f, 0.6f, 1.0f);
  const Values tinted{.tint = {0.9f, 0.8f, 0.7f}, .alpha = 0.9f};
  set(kWhole, tinted);
  choose(true);
  const std::vector<std::uint8_t> plain = picture({kBackdrop, kWhole, kSmall});
  const struct {
    const char* name;
    Values values;
  } cases[] = {
      {"greyed", {.tint = {0.9f, 0.8f, 0.7f}, .alpha = 0.9f, .saturation = 0.0f}},
      {"half greyed", {.tint = {0.9f, 0.8f, 0.7f}, .alpha = 0.9f, .saturation = 0.5f}},
      {"the texture greyed", {.tint = {0.9f, 0.8f, 0.7f}, .alpha = 0.9f, .textureSaturation = 0.0f}},
      {"outlined in red", {.tint = {0.9f, 0.8f, 0.7f}, .alpha = 0.9f, .outlineColor = {1, 0, 0, 1}}},
      {"faded across", {.tint = {0.9f, 0.8f, 0.7f}, .alpha = 0.9f, .fadeHorizontal = {0.5f, 0.5f, 0, 0}}},
      {"faded down", {.tint = {0.9f, 0.8f, 0.7f}, .alpha = 0.9f, .fadeVertical = {0, 0, -1.0f, 0.5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set(kWhole, c.values);
    choose(false);
    const std::vector<std::uint8_t> whole = picture({kBackdrop, kWhole, kSmall});
    EXPECT_NE(whole, plain) << "the whole effect's extra changes the quad";
    gAnswers.clear();
    choose(true);
    EXPECT_EQ(picture({kBackdrop, kWhole, kSmall}), whole);
    EXPECT_EQ(answered(kWhole), kWholeTechnique);
    // The other quad, at its defaults, still draws plain.
    EXPECT_EQ(answered(kSmall), kPlainTechnique);

    // Back at the defaults it draws plain again.
    set(kWhole, tinted);
    EXPECT_EQ(picture({kBackdrop, kWhole, kSmall}), plain);
    EXPECT_EQ(answered(kWhole), kPlainTechnique);
  }
}

}  // namespace
