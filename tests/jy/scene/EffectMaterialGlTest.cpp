/*
 * Draws effect materials on a headless GL context and checks the pixels, pass counts and GL state
 * they leave. EffectMaterialGlTest builds a model meta holding one empty shader program, the
 * writer's sample effect source, a directional light and a plain node. Its make reads a material
 * from a writer record, then registers, resolves, binds a white texture and uploads it. Its draw
 * runs begin, beginPass, setPass, endPass and end over a full-surface quad, and screenPixel reads
 * the centre. EffectPassRecordTest instead fills an EffectMaterial field by field from a
 * hand-written header and state lists, so each pass record can be checked against what it was
 * given.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Light.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/ShaderProgramCollection.h"
#include "jy/scene/Space.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/EffectMaterialFixtures.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/TextureFixtures.h"
#include "tools/jym/EffectMaterialWriter.h"

namespace {

using Jy::EffectMaterial;
using JyTest::GlRecorder;
using JyTool::EffectParameter;

// The values double as technique indices: make adds the four techniques in this order and stores
// the chosen value as techniqueIndex, so unlit is 0 and restored is 3.
enum Technique { unlit, lit, blended, restored };

// The writer's effect materials on a headless context, drawing a quad over
// the whole 8 x 8 surface.
class EffectMaterialGlTest : public JyTest::GlFixture {
 protected:
  // Builds the tables the sample record names by index: shader program 0 (empty), the raw blob at
  // sourceIndex holding the effect source, and spaces 0 and 1 for the light and the node.
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    // A fatal failure in the base fixture leaves no context to build on, so set-up stops there.
    if (HasFatalFailure()) return;
    auto* programs = static_cast<Jy::ModelComponentCollection_ShaderProgram*>(
        &meta.addModelComponent(Jy::ModelComponentCollection_ShaderProgram::typeId));
    programs->add(Jy::StaticArray<const unsigned char>(), Jy::Array<Jy::ShaderParameter>());
    auto* raw = static_cast<Jy::ModelComponentRawCollection*>(&meta.addModelComponent(0xB0FF));
    // An empty blob takes the first raw slot, so the effect source lands at a later index. That
    // index is kept in sourceIndex for every record.
    raw->add(nullptr, 0);
    const std::string& source = JyTool::sampleEffectSource();
    sourceIndex = raw->add(reinterpret_cast<const std::uint8_t*>(source.data()),
                           static_cast<std::int32_t>(source.size()));
    // Spaces are numbered in the order they are added. lightColor names space 0 and lightDir space
    // 1, so swapping these lines would swap what those parameters bind.
    meta.addSpace(light);
    meta.addSpace(direction);

    white = new Jy::PlaneTexture();
    // An all-ones 1x1 texel: sampling it multiplies the colour by 1, so the screen shows the
    // material colour unchanged.
    const std::uint32_t pixel = 0xFFFFFFFFu;
    ASSERT_TRUE(JyTest::fillPixels(*white, 1, 1, Jy::PixelFormat::R8G8B8A8, &pixel));
    Jy::bitmapRepository.add(*white, true);
    white->upload(*context, false);
    graphics = std::make_unique<Jy::Graphics>(*context);
  }
  void TearDown() override {
    // Each material leaves the context while the context still exists, before the base TearDown;
    // clearing the vector then drops the shared holds.
    for (auto& m : materials) m->removeFrom(*context);
    materials.clear();
    graphics.reset();
    white = nullptr;
    JyTest::GlFixture::TearDown();
  }

  // A registered, resolved and uploaded material of the sample effect.
  EffectMaterial& make(Technique technique, float alpha,
                       std::vector<float> colour = {1.0f, 0.5f, 0.0f, 1.0f}) {
    JyTool::EffectMaterialRecord r;
    r.name = "m";
    // All four techniques are written whatever is drawn, so every material has the same technique
    // list and only techniqueIndex differs.
    const char* names[] = {"Unlit", "Lit", "Blended", "Restored"};
    // The blended technique has flags 2 and the restoring one 3. The tests below show 2 making the
    // material blend and adding 1 to its scene key, and the extra Restore pass running only at
    // end.
    const std::uint32_t flags[] = {0, 0, 2, 3};
    for (int t = 0; t < 4; ++t) {
      JyTool::EffectTechnique& tech = r.techniques.emplace_back();
      tech.name = names[t];
      tech.flags = flags[t];
      // Each technique's levels all name the technique itself.
      tech.levels.fill(static_cast<std::uint8_t>(t));
      tech.passes.push_back({"P0", 0, 0, 0});
      if (t == restored) tech.passes.push_back({"Restore", 0, 0, 0});
    }
    r.techniqueIndex = technique;
    // Parameter order fixes the indices used later: 0 is diffuseColor, 1 the texture, 2 alpha, 3
    // lightColor on space 0 and 4 lightDir on space 1.
    r.parameters = {EffectParameter::floats("diffuseColor", colour),
                    EffectParameter::bare("diffuseTexture", 8, false),
                    EffectParameter::floats("alpha", {alpha}), EffectParameter::node("lightColor", 10, 0),
                    EffectParameter::node("lightDir", 9, 1)};
    r.effectSourceIndex = sourceIndex;
    // The order is read, register, resolve table references, resolve bitmaps, bind the white
    // texture to parameter 1, then upload. The SharedPointer in materials keeps the material alive
    // until TearDown.
    EffectMaterial* m = JyTest::readEffectMaterial(r, meta);
    EXPECT_NE(m, nullptr);
    materials.emplace_back(m);
    Jy::materialRepository.add(*m, true);
    EXPECT_TRUE(m->resolveReferences(meta));
    m->resolveBitmapReferences();
    m->setParameterValue(1, white.get());
    m->upload(*context, false);
    return *m;
  }

  // Draws the quad with the material (begin ... end) and answers how many
  // passes begin asked for.
  int draw(const EffectMaterial& m) {
    // begin answers how many passes to draw. With 0 the loop is skipped, but end is still called
    // with that count.
    const int passes = m.begin(*context, 0);
    static const float corners[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
    static const float tex[] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Three 4x4 identity matrices: indices i*16 + d*5 are 0, 5, 10 and 15 in each, the diagonal.
    // The quad's clip-space corners therefore land unchanged on the whole surface.
    float matrices[48] = {};
    for (int i = 0; i < 3; ++i) {
      for (int d = 0; d < 4; ++d) matrices[i * 16 + d * 5] = 1.0f;
    }
    for (int k = 0; k < passes; ++k) {
      Jy::PassParameters_* p = m.beginPass(*context, k);
      // With no array buffer bound, the attribute pointers below read from the static client
      // arrays.
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      // An attribute slot is -1 where the pass's program lacks that attribute. Only slots at 0 or
      // above join the enable mask, e.g. pos 0 and uv 1 give mask 3.
      std::uint32_t mask = 0;
      const std::int16_t pos = p->attributes[Jy::PassParameters_::attributePos];
      const std::int16_t uv = p->attributes[Jy::PassParameters_::attributeTex0];
      const std::int16_t normal = p->attributes[Jy::PassParameters_::attributeNormal];
      if (pos >= 0) mask |= 1u << pos;
      if (uv >= 0) mask |= 1u << uv;
      context->setVertexAttribArrayEnable(mask);
      if (pos >= 0) glVertexAttribPointer(static_cast<GLuint>(pos), 4, GL_FLOAT, GL_FALSE, 0, corners);
      if (uv >= 0) glVertexAttribPointer(static_cast<GLuint>(uv), 2, GL_FLOAT, GL_FALSE, 0, tex);
      // The normal is not enabled as an array, so a constant attribute points it along negative z
      // for every vertex.
      if (normal >= 0) glVertexAttrib3f(static_cast<GLuint>(normal), 0.0f, 0.0f, -1.0f);
      // Flags 0 leave the cull face as the pass record sets it.
      m.setPass(*graphics, p, matrices, 0);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      m.endPass(*context, k);
    }
    m.end(*context, passes);
    return passes;
  }

  void clear(float r, float g, float b) {
    // Depth testing is turned off through the context's tracked state, so no earlier depth value
    // can reject the quad.
    context->setDepthTest(false);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  static std::uint32_t screenPixel() {
    unsigned char rgba[4] = {};
    // The centre texel of the 8 x 8 surface.
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Packs red, green and blue as 0xRRGGBB and drops alpha, e.g. bytes 255, 128 and 0 give
    // 0xFF8000.
    return std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
  }

  Jy::ModelMeta meta;
  std::int32_t sourceIndex = 0;
  Jy::Fp::DirectionalLight light;
  Jy::Fp::Transformable direction;
  Jy::SharedPointer<Jy::PlaneTexture> white;
  std::unique_ptr<Jy::Graphics> graphics;
  // Every material made is held here, so TearDown can remove them all from the context in one
  // place.
  std::vector<Jy::SharedPointer<EffectMaterial>> materials;
};

TEST_F(EffectMaterialGlTest, ATexturedTintedQuadFollowsItsColour) {
  EffectMaterial& m = make(unlit, 1.0f);
  clear(0, 0, 0);
  EXPECT_EQ(draw(m), 1);
  // The colour {1, 0.5, 0} times the white texel: half of 255 rounds to 128, hence 0xFF8000.
  EXPECT_EQ(screenPixel(), 0xFF8000u);
  // Slot 0 animates diffuseColor, and the new colour reaches the next draw without another upload.
  m.animatableSet(0, Jy::Point3_float{0.0f, 1.0f, 1.0f});
  draw(m);
  EXPECT_EQ(screenPixel(), 0x00FFFFu);
}

TEST_F(EffectMaterialGlTest, AnAlphaNearZeroDrawsNothing) {
  struct Case {
    float alpha;
    int passes;
  };
  // Alphas whose size is below 0.001 draw nothing: 0.0005 and 0 give no passes, while 0.001 and
  // the negative -0.002 still give one.
  for (const Case c : {Case{0.0005f, 0}, Case{0.001f, 1}, Case{-0.002f, 1}, Case{0.0f, 0}}) {
    EffectMaterial& m = make(unlit, c.alpha);
    clear(0, 0, 0);
    EXPECT_EQ(draw(m), c.passes) << c.alpha;
    // With no pass, the black clear, 0, remains.
    EXPECT_EQ(screenPixel(), c.passes > 0 ? 0xFF8000u : 0u) << c.alpha;
  }
}

TEST_F(EffectMaterialGlTest, ALightAndANodeDirectionLightTheQuad) {
  // Halving the light's multiplier gives a grey near 128. Red equal to blue shows that the orange
  // diffuse colour does not tint the lit result.
  light.multiplier = 0.5f;
  EffectMaterial& m = make(lit, 1.0f);
  clear(0, 0, 0);
  EXPECT_EQ(draw(m), 1);
  const std::uint32_t grey = screenPixel();
  EXPECT_NEAR(static_cast<int>(grey >> 16), 128, 1);
  EXPECT_EQ(grey & 0xFF, grey >> 16);
  // The light pointing away leaves the quad dark.
  light.multiplier = 1.0f;
  Jy::Matrix_float away = Jy::Matrix_float::identity;
  // Negating the node's z scale turns lightDir round, so the quad faces away from the light and
  // reads black.
  away.m[10] = -1.0f;
  direction.setWorldMatrix(away);
  draw(m);
  EXPECT_EQ(screenPixel(), 0u);
}

TEST_F(EffectMaterialGlTest, BlendingBlendsAndTheRestorePassRunsAtTheEnd) {
  EffectMaterial& plain = make(blended, 1.0f, {0.0f, 0.0f, 1.0f, 0.5f});
  // Flags 2 add 1 to the scene key: priority 0 times 4, plus 1.
  EXPECT_EQ(plain.sceneRenderPriority(), 1);
  clear(1, 0, 0);
  EXPECT_EQ(draw(plain), 1);
  const std::uint32_t mixed = screenPixel();
  // Blue at half alpha over the red clear: red and blue both end near 128.
  EXPECT_NEAR(static_cast<int>(mixed >> 16), 128, 1);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 1);
  // Blending stays on after the plain blended technique ends.
  EXPECT_TRUE(context->blendingEnabled);

  EffectMaterial& restoring = make(restored, 1.0f, {0.0f, 0.0f, 1.0f, 0.5f});
  clear(1, 0, 0);
  EXPECT_EQ(draw(restoring), 1);  // the restore pass is not drawn
  // The result is still mixed, so the restore pass runs only after the drawn one.
  EXPECT_NEAR(static_cast<int>(screenPixel() >> 16), 128, 1);
  // After end, blending is off and culling on, both in the context's tracked state and in GL
  // itself.
  EXPECT_FALSE(context->blendingEnabled);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
  EXPECT_TRUE(context->cullingEnabled);
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
}

TEST_F(EffectMaterialGlTest, EqualSourcesShareProgramsAndTheLastRemovalReleasesThem) {
  EffectMaterial& a = make(unlit, 1.0f);
  EffectMaterial& b = make(unlit, 1.0f, {0, 1, 0, 1});
  // The sort hint is non-zero, and equal for materials whose sources match and whose colours alone
  // differ; such materials also share one prototype.
  EXPECT_NE(a.sortHint(*context, 0), 0u);
  EXPECT_EQ(a.sortHint(*context, 0), b.sortHint(*context, 0));
  EXPECT_EQ(a.prototypeIndex, b.prototypeIndex);
  const Jy::GlslManager& glsl = context->glslManager();
  // Two programs: the unlit one, which the blended techniques share, and
  // the lit one.
  EXPECT_EQ(glsl.programs().count, 2);
  a.upload(*context, false);  // a second upload builds nothing
  EXPECT_EQ(glsl.programs().count, 2);
  // Removing a twice is accepted. Only after a, b and the vector's holds are all gone does cleanup
  // empty the program and vertex shader lists.
  a.removeFrom(*context);
  a.removeFrom(*context);
  b.removeFrom(*context);
  materials.clear();
  context->glslManager().cleanup();
  EXPECT_EQ(glsl.programs().count, 0);
  EXPECT_EQ(glsl.vertexShaders().count, 0);
}

// State for the technique-choice hook: the technique it answers and how many times it was asked.
std::int32_t gChosenTechnique = -1;
int gChoiceQuestions = 0;

// Fits the techniqueChoice hook's signature; it ignores both arguments and answers
// gChosenTechnique.
std::int32_t chosenTechnique(const EffectMaterial&, std::int32_t) {
  ++gChoiceQuestions;
  return gChosenTechnique;
}

TEST_F(EffectMaterialGlTest, ATechniqueChoiceDrawsInPlaceOfTheDrawCodesTechniqueFromBeginToEnd) {
  // A blue of half alpha over red: the unlit technique writes it whole,
  // the blended ones mix it; the restoring one turns blending and culling
  // off at its end.
  EffectMaterial& m = make(unlit, 1.0f, {0.0f, 0.0f, 1.0f, 0.5f});
  EffectMaterial& other = make(lit, 1.0f);
  const std::uint32_t unlitHint = m.sortHint(*context, 0);
  struct Case {
    const char* name;
    std::int32_t answer;
    bool mixed;
    bool restored;
  };
  const Case cases[] = {
      {"the draw code's own", unlit, false, false},
      {"blended", blended, true, false},
      {"blended, restored at the end", restored, true, true},
      {"below the techniques", -1, false, false},
      {"beyond the techniques", 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gChosenTechnique = c.answer;
    gChoiceQuestions = 0;
    // The hook is installed only around draw and cleared right after, so draws outside this loop
    // do not go through it.
    EffectMaterial::techniqueChoice = &chosenTechnique;
    clear(1, 0, 0);
    // Blending and culling are turned off before each case, so the state left afterwards comes
    // from the chosen technique alone.
    context->setBlending(false);
    context->setFaceCulling_(Jy::FaceCulling::none);
    // The restore pass is never drawn: one pass whichever is chosen.
    EXPECT_EQ(draw(m), 1);
    EffectMaterial::techniqueChoice = nullptr;
    EXPECT_GE(gChoiceQuestions, 3) << "begin, beginPass and end each ask";
    const std::uint32_t pixel = screenPixel();
    if (c.mixed) {
      EXPECT_NEAR(static_cast<int>(pixel >> 16), 128, 1);
      EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 128, 1);
    } else {
      // Out-of-range answers, -1 and 4, fall back to the draw code's unlit technique: opaque blue,
      // written whole.
      EXPECT_EQ(pixel, 0x0000FFu);
    }
    // Blending stays on after a plain blended technique; the restoring one ends with blending off
    // and culling on.
    EXPECT_EQ(context->blendingEnabled, c.mixed && !c.restored);
    EXPECT_EQ(context->cullingEnabled, c.restored);
  }

  // The scene's order follows the draw code's technique, not the choice.
  gChosenTechnique = lit;
  EffectMaterial::techniqueChoice = &chosenTechnique;
  // With the hook answering lit, the hint and priority still follow unlit, the record's own
  // technique, and differ from a lit material's hint.
  EXPECT_EQ(m.sortHint(*context, 0), unlitHint);
  EXPECT_NE(m.sortHint(*context, 0), other.sortHint(*context, 0));
  EXPECT_EQ(m.sceneRenderPriority(), 0);
  EffectMaterial::techniqueChoice = nullptr;
}

TEST_F(EffectMaterialGlTest, TheFilteredSourcesCarryOnlyTheirSections) {
  EffectMaterial& m = make(unlit, 1.0f);
  Jy::String vertex;
  // Extracts the vsMain section: its code without the JYBEGIN markers and without the pixel
  // sections.
  EffectMaterial::getFilteredShaderCode(m.effectHeader.view(), "vsMain", false, vertex);
  const std::string text(vertex.data, static_cast<std::size_t>(vertex.length));
  EXPECT_NE(text.find("attribute vec4 pos;"), std::string::npos) << text;
  EXPECT_EQ(text.find("gl_FragColor"), std::string::npos) << text;
  EXPECT_EQ(text.find("JYBEGIN"), std::string::npos) << text;
  // The writer's source has nothing the constructor rewrites touch, so the
  // flag changes none of its shaders.
  for (const char* section : {"vsMain", "psUnlit", "psLit"}) {
    Jy::String plain;
    Jy::String rewritten;
    EffectMaterial::getFilteredShaderCode(m.effectHeader.view(), section, false, plain);
    // The static flag is set only around this one call and then put back, so other materials
    // filter without it.
    EffectMaterial::siOS8HackEnabled = true;
    EffectMaterial::getFilteredShaderCode(m.effectHeader.view(), section, false, rewritten);
    EffectMaterial::siOS8HackEnabled = false;
    EXPECT_TRUE(plain == rewritten) << section;
  }
}

}  // namespace

namespace {

// A material built in place: one technique over a hand-written header, its
// passes' compiled states and parameters given directly.
class EffectPassRecordTest : public JyTest::GlFixture {
 protected:
  void TearDown() override {
    for (auto& m : materials) m->removeFrom(*context);
    materials.clear();
    JyTest::GlFixture::TearDown();
  }

  // Builds an EffectMaterial directly: the header text and one technique T with the given flags.
  // Each state list becomes a pass using the header's vs and ps sections, and the parameters get
  // the given names and types. The material is registered and uploaded but not resolved against
  // any tables.
  EffectMaterial& make(const char* header, std::uint32_t flags,
                       std::vector<std::vector<Jy::StateEntry>> passes,
                       std::vector<std::pair<const char*, std::int32_t>> parameters = {}) {
    auto* m = new EffectMaterial;
    materials.emplace_back(m);
    m->effectHeader = Jy::PureString(header);
    m->techniques.allocate(1);
    Jy::EffectRecords::Technique& t = m->techniques[0];
    t.name = Jy::PureString("T");
    t.flags = flags;
    t.passes.allocate(static_cast<std::int32_t>(passes.size()));
    for (std::int32_t p = 0; p < t.passes.count; ++p) {
      t.passes[p].name = Jy::PureString("P");
      t.passes[p].vertexFunction = Jy::PureString("vs");
      t.passes[p].pixelFunction = Jy::PureString("ps");
      const auto& states = passes[static_cast<std::size_t>(p)];
      t.passes[p].compiledStates.copyFrom(states.data(), static_cast<std::int32_t>(states.size()));
    }
    m->parameters.allocate(static_cast<std::int32_t>(parameters.size()));
    for (std::int32_t k = 0; k < m->parameters.count; ++k) {
      m->parameters[k].name = Jy::PureString(parameters[static_cast<std::size_t>(k)].first);
      m->parameters[k].type = parameters[static_cast<std::size_t>(k)].second;
    }
    Jy::materialRepository.add(*m, true);
    m->upload(*context, false);
    return *m;
  }

  // beginPass returns the pass's record, which for these materials is a full PassParameters.
  const Jy::PassParameters& record(const EffectMaterial& m, int pass) {
    return *static_cast<Jy::PassParameters*>(m.beginPass(*context, pass));
  }

  std::vector<Jy::SharedPointer<EffectMaterial>> materials;
};

// One vertex and one pixel section; the vertex section reads a vcolor attribute and no color
// attribute.
constexpr const char* kPlainHeader =
    "precision mediump float;\n"
    "// JYBEGIN vs\nattribute vec4 pos;\nattribute vec4 vcolor;\nvarying vec4 c;\n"
    "void main() { c = vcolor; gl_Position = pos; }\n// JYEND\n"
    "// JYBEGIN ps\nvarying vec4 c;\nvoid main() { gl_FragColor = c; }\n// JYEND\n";

TEST_F(EffectPassRecordTest, CompiledStatesFillTheRecordTheLaterOnesWinning) {
  using S = Jy::StateEntry;
  EffectMaterial& m =
      make(kPlainHeader, 1,
           {{S{1, 0}, S{1, 2}, S{2, 0x101}, S{3, 1}, S{4, 1}, S{6, 0x03020303}, S{5, 9}, S{7, 9}, S{8, 9}},
            {},
            {S{4, 0}, S{1, 0}}});
  EXPECT_EQ(m.begin(*context, 0), 2);  // the third pass only restores
  const Jy::PassParameters& first = record(m, 0);
  EXPECT_EQ(first.cullMode, 2);
  EXPECT_EQ(first.depthTestEnable, 1);
  EXPECT_EQ(first.depthWriteEnable, 1);
  EXPECT_EQ(first.blendEnable, 1);
  // Key 6's value is stored whole as the blend function.
  EXPECT_EQ(first.blendFunction, 0x03020303u);
  EXPECT_NE(first.program, 0);
  // No "color" in the program: the colour slot is "vcolor"'s.
  EXPECT_GE(first.attributes[Jy::PassParameters_::attributeColor], 0);
  const Jy::PassParameters& second = record(m, 1);
  EXPECT_EQ(second.cullMode, 1);
  // An empty pass leaves its record at defaults: cullMode 1, blendEnable -1 and a blend function
  // of all ones. Blending therefore stays as the previous pass set it.
  EXPECT_EQ(second.blendEnable, -1);
  EXPECT_EQ(second.blendFunction, 0xFFFFFFFFu);
  EXPECT_EQ(context->blendingEnabled, true);  // the second pass leaves it

  // The recorder sees only GL calls made from here on, so it counts what end issues.
  GlRecorder recorder;
  m.end(*context, 2);
  // end applies the restore pass, whose zeroed keys 4 and 1 turn blending and culling off, without
  // switching program.
  EXPECT_FALSE(context->blendingEnabled);
  EXPECT_FALSE(context->cullingEnabled);
  EXPECT_EQ(recorder.count("glUseProgram"), 0);
}

TEST_F(EffectPassRecordTest, TheCullFaceFollowsTheRecordAndFlagBit18) {
  Jy::Graphics graphics(*context);
  float matrices[48] = {};
  struct Case {
    std::int32_t cullMode;
    std::uint32_t flags;
    std::uint32_t face;
  };
  for (const Case c :
       {Case{1, 0, GL_BACK}, Case{2, 0, GL_FRONT}, Case{1, 0x40000, GL_FRONT}, Case{2, 0x40000, GL_BACK}}) {
    EffectMaterial& m = make(kPlainHeader, 0, {{Jy::StateEntry{1, c.cullMode}}});
    ASSERT_EQ(m.begin(*context, 0), 1);
    Jy::PassParameters_* p = m.beginPass(*context, 0);
    m.setPass(graphics, p, matrices, c.flags);
    EXPECT_EQ(context->cullFace, c.face) << c.cullMode << " " << c.flags;
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(static_cast<std::uint32_t>(face), c.face);
  }
}

TEST_F(EffectPassRecordTest, TextureUnitsGoOnlyToTexturesTheProgramUses) {
  const char* header =
      "precision mediump float;\n// JYBEGIN vs\nattribute vec4 pos;\nvoid main() { gl_Position = pos; }\n// "
      "JYEND\n"
      "// JYBEGIN ps\nuniform sampler2D second;\nvoid main() { gl_FragColor = texture2D(second, vec2(0.5)); "
      "}\n"
      "// JYEND\n";
  // There are two texture parameters, but the pixel section samples only second.
  EffectMaterial& m = make(header, 0, {{}}, {{"first", 8}, {"second", 8}});
  Jy::SharedPointer<Jy::PlaneTexture> a(new Jy::PlaneTexture());
  Jy::SharedPointer<Jy::PlaneTexture> b(new Jy::PlaneTexture());
  const std::uint32_t pixel = 0xFF00FF00u;
  ASSERT_TRUE(JyTest::fillPixels(*a, 1, 1, Jy::PixelFormat::R8G8B8A8, &pixel));
  ASSERT_TRUE(JyTest::fillPixels(*b, 1, 1, Jy::PixelFormat::R8G8B8A8, &pixel));
  Jy::bitmapRepository.add(*a, true);
  Jy::bitmapRepository.add(*b, true);
  // Only b is uploaded; a is bound to the unused first.
  b->upload(*context, false);
  m.resolveBitmapReferences();
  m.setParameterValue(0, a.get());
  m.setParameterValue(1, b.get());
  GlRecorder recorder;
  const Jy::PassParameters& p = record(m, 0);
  // first has no location in the program, so it is given no unit.
  EXPECT_EQ(p.parameterLocations[0], -1);
  const auto uniforms = recorder.named("glUniform1i");
  ASSERT_EQ(uniforms.size(), 1u);
  // Exactly one sampler uniform is set: second gets unit 0, and unit 0 holds b's GL texture.
  EXPECT_EQ(uniforms[0], GlRecorder::call("glUniform1i", p.parameterLocations[1], 0));
  EXPECT_EQ(context->boundTexture(0), context->bitmapManager().glName(b->index));
  // The material is removed and the vector emptied while a and b are still held, so TearDown finds
  // nothing left to remove.
  m.removeFrom(*context);
  materials.clear();
}

TEST_F(EffectPassRecordTest, WhatGlCannotTakeLeavesTheMaterialUndrawn) {
  const char* withUniform =
      "precision mediump float;\nuniform float count;\n"
      "// JYBEGIN vs\nattribute vec4 pos;\nvoid main() { gl_Position = pos * count; }\n// JYEND\n"
      "// JYBEGIN ps\nvoid main() { gl_FragColor = vec4(1.0); }\n// JYEND\n";
  const char* withStandard =
      "precision mediump float;\nuniform mat4 worldView;\n"
      "// JYBEGIN vs\nattribute vec4 pos;\nvoid main() { gl_Position = worldView * pos; }\n// JYEND\n"
      "// JYBEGIN ps\nvoid main() { gl_FragColor = vec4(1.0); }\n// JYEND\n";
  const char* broken =
      "// JYBEGIN vs\nvoid main() { nothing; }\n// JYEND\n// JYBEGIN ps\nvoid main() {}\n// JYEND\n";
  struct Case {
    const char* what;
    const char* header;
    std::int32_t type;
    int passes;
  };
  // A float uniform named count matches a float parameter and draws one pass. begin answers 0 when
  // that uniform gets an integer, matrix or bool parameter, when the header declares worldView
  // itself, or when the source fails to compile.
  const Case cases[] = {
      {"float uniform", withUniform, EffectMaterial::typeFloat, 1},
      {"integer parameter", withUniform, EffectMaterial::typeInteger, 0},
      {"matrix parameter", withUniform, EffectMaterial::typeMatrix4x4, 0},
      {"bool parameter", withUniform, EffectMaterial::typeBool, 0},
      {"worldView", withStandard, EffectMaterial::typeFloat, 0},
      {"a program that does not compile", broken, EffectMaterial::typeFloat, 0},
  };
  for (const Case& c : cases) {
    EffectMaterial& m = make(c.header, 0, {{}}, {{"count", c.type}});
    EXPECT_EQ(m.begin(*context, 0), c.passes) << c.what;
  }
}

}  // namespace
