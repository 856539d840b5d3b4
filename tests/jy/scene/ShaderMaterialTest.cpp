// Shader materials: their records, layers, animation slots, equality and
// copies, their depth settings through the state cache, and a scene that
// draws solid and textured ones (and skips an exported effect material) on
// a headless context.
#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/ShaderMaterial.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/TextureFixtures.h"
#include "tools/jym/ShaderMaterialWriter.h"
#include "tools/jyt/JytWriter.h"

using namespace Jy;
using Jy::Fp::ShaderMaterial;
using Jy::Fp::SimpleShader;
using Jy::Fp::SolidShader;
using Jy::Fp::TextureShader;
using JyTool::ShaderRecord;

namespace {

// The material the record makes, read as a model's material table reads it;
// null when refused.
std::unique_ptr<ShaderMaterial> read(const JyTool::ShaderMaterialRecord& record, ModelMeta& meta) {
  // Only the record body goes into the stream, so the creator starts reading at the material's own
  // fields.
  const JyTool::TypedRecord typed = JyTool::writeShaderMaterial(record);
  MemoryInputStream stream(typed.body.data(), static_cast<std::int32_t>(typed.body.size()));
  // The material comes from the type registry's Material_creator, the same path a model's material
  // table uses; the static_cast relies on that creator producing a ShaderMaterial or null.
  return std::unique_ptr<ShaderMaterial>(static_cast<ShaderMaterial*>(
      ShaderMaterial::staticTypeInfo().creator<Material_creator>()->create(stream, meta)));
}

// Every field but the name and the shader list keeps its record default.
JyTool::ShaderMaterialRecord recordOf(std::vector<ShaderRecord> shaders) {
  JyTool::ShaderMaterialRecord r;
  r.name = "m";
  r.shaders = std::move(shaders);
  return r;
}

// An empty shader entry (type id 0).
ShaderRecord none() {
  ShaderRecord r;
  r.typeId = 0;
  return r;
}

TEST(ShaderMaterial, ARecordGivesDepthSettingsAndItsLayers) {
  ModelMeta meta;
  ShaderRecord textured = ShaderRecord::textured(3, {1, 2, 3, 4}, "layer.jyt");
  textured.secondWord = 9;
  textured.culling = 2;
  textured.value = 12.5f;
  textured.colours[2] = {5, 6, 7, 8};
  // Three entries, with the empty one in the middle, check that entries and layers are counted
  // apart.
  JyTool::ShaderMaterialRecord r = recordOf({ShaderRecord::solid(1, {0, 0, 0, 0}), none(), textured});
  r.depthTest = false;
  r.depthWrites = true;
  r.renderPriority = 3;
  const auto m = read(r, meta);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->depthTest);
  EXPECT_TRUE(m->depthWrites);
  EXPECT_EQ(m->nShaders, 3);
  EXPECT_EQ(m->shaders[1], nullptr);  // the empty entry stays in its place
  // nShaders counts all three entries, while shaderCount skips the null one.
  EXPECT_EQ(m->shaderCount(), 2);
  // A priority of 3 gives 12. The saturation checks below sit just past a quarter of each 32-bit
  // limit, where multiplying by four would leave the range.
  EXPECT_EQ(m->sceneRenderPriority(), 12);
  // A priority near the integer limit saturates the scene key, never wraps.
  const std::int32_t kept = m->renderPriority;
  m->renderPriority = INT32_MAX / 4 + 1;
  EXPECT_EQ(m->sceneRenderPriority(), INT32_MAX);
  m->renderPriority = INT32_MIN / 4 - 1;
  EXPECT_EQ(m->sceneRenderPriority(), INT32_MIN);
  // Restored so the later checks see the loaded material unchanged.
  m->renderPriority = kept;
  // shader(1) reaches the textured layer although shaders[1] is null, so shader(i) indexes only
  // non-empty entries.
  ASSERT_TRUE(m->shader(1).isInstanceOf(TextureShader::staticTypeInfo()));
  const auto& t = static_cast<const TextureShader&>(m->shader(1));
  EXPECT_EQ(t.mode, 3);
  EXPECT_EQ(t.secondWord, 9u);
  // Culling value 2 in the record maps to FaceCulling::front.
  EXPECT_EQ(t.faceCulling, FaceCulling::front);
  EXPECT_EQ(t.value, 12.5f);
  // colours[1] still holds the constructor's colour {1, 2, 3, 4}, while colours[2] was overwritten
  // before writing.
  EXPECT_EQ(t.colours[1].alpha, 4);
  EXPECT_EQ(t.colours[2].red, 5);
  // Reading the record registers the texture name in the global bitmap repository, and registered
  // indices start at 1.
  EXPECT_EQ(t.textureIndex, bitmapRepository.findTexture(PureString("layer.jyt")));
  EXPECT_GE(t.textureIndex, 1);
  // The repository is global, so it is reset to keep this name out of later tests.
  bitmapRepository.shutdown();
  bitmapRepository.initialize();
}

TEST(ShaderMaterial, RecordsThisBackEndCannotUseFailTheirLoad) {
  struct Case {
    const char* what;
    JyTool::ShaderMaterialRecord record;
  };
  ShaderRecord badMode = ShaderRecord::solid(4, {});
  ShaderRecord negativeMode = ShaderRecord::solid(-1, {});
  ShaderRecord badCulling = ShaderRecord::solid(0, {});
  // Culling 3 is just past the values 1 and 2 accepted elsewhere in this file.
  badCulling.culling = 3;
  ShaderRecord simple = ShaderRecord::solid(0, {});
  simple.typeId = JyTool::typeSimpleShader;
  ShaderRecord foreign = ShaderRecord::solid(0, {});
  foreign.typeId = 0x6FFF;
  JyTool::ShaderMaterialRecord nine = recordOf(std::vector<ShaderRecord>(9, ShaderRecord::solid(0, {})));
  JyTool::ShaderMaterialRecord cut = recordOf({ShaderRecord::solid(0, {})});
  // The written count claims two entries while only one follows.
  cut.countOverride = 2;
  const Case cases[] = {
      {"mode 4", recordOf({badMode})},
      {"mode -1", recordOf({negativeMode})},
      {"culling 3", recordOf({badCulling})},
      {"a simple shader, which reads no record", recordOf({simple})},
      {"an unknown shader kind", recordOf({foreign})},
      {"nine shaders", nine},
      {"a count beyond the shaders", cut},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh meta, so one refused read cannot leave entries for the next.
    ModelMeta meta;
    EXPECT_EQ(read(c.record, meta), nullptr) << c.what;
  }
  // Eight is the most a material takes.
  ModelMeta meta;
  // Eight identical layers load, which makes nine, above, the first refused count.
  EXPECT_NE(read(recordOf(std::vector<ShaderRecord>(8, ShaderRecord::solid(0, {}))), meta), nullptr);
}

TEST(ShaderMaterial, LayersNeedTheComponentsOfTheirMode) {
  struct Case {
    std::int32_t mode;
    std::int32_t solid;
  };
  // Expected component bits per mode: 0 needs none, 1 needs 2, 2 and 3 need 1. A texture shader
  // always adds 4, so mode 1 textured gives 6.
  const Case cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 1}};
  for (const Case& c : cases) {
    SolidShader solid;
    solid.mode = c.mode;
    TextureShader textured;
    textured.mode = c.mode;
    EXPECT_EQ(solid.neededComponents(), c.solid) << c.mode;
    EXPECT_EQ(textured.neededComponents(), c.solid | 4) << c.mode;
  }
}

// The float is scaled to 0..255 with clamping: 1.5 becomes 255, -1 becomes 0, 0.5 becomes 128
// (127.5 rounded) and 0.25 becomes 64 (63.75 rounded).
TEST(ShaderMaterial, FloatSlotsSetEveryAlpha) {
  struct Case {
    bool textured;
    int slot;
    float value;
    std::uint8_t alpha;
  };
  const Case cases[] = {
      {false, 5, 1.5f, 255},  {false, 5, -1.0f, 0},
      {false, 0, 0.5f, 128},  {true, 0, 0.5f, 77},  // a texture shader takes only slot 128
      {true, 128, 0.5f, 128}, {true, 128, 0.25f, 64},
  };
  for (const Case& c : cases) {
    SolidShader solid;
    TextureShader textured;
    // Both concrete shaders are built every time, and the base reference picks the one under test.
    SimpleShader& shader = c.textured ? static_cast<SimpleShader&>(textured) : solid;
    for (ColorRgba4u8& colour : shader.colours) colour = {10, 20, 30, 77};
    shader.animatableSet(c.slot, c.value);
    for (const ColorRgba4u8& colour : shader.colours) {
      // Every colour's alpha must change, while red (and so the rest of the colour) stays as
      // filled.
      EXPECT_EQ(colour.alpha, c.alpha) << c.slot << " " << c.value;
      EXPECT_EQ(colour.red, 10);
    }
  }
}

TEST(ShaderMaterial, PointSlotsSetOneColour) {
  struct Case {
    int slot;
    Point3_float value;
    int colour;
    std::array<std::uint8_t, 3> rgb;
  };
  // Slots 7 and -1 both pick colour 3. Components clamp and round like alpha: 2.0 becomes 255,
  // -1.0 becomes 0 and 0.1 becomes 26 (25.5).
  const Case cases[] = {
      {7, {0.5f, 2.0f, -1.0f}, 3, {128, 255, 0}},
      {0, {1.0f, 0.0f, 0.25f}, 0, {255, 0, 64}},
      {2, {0.1f, 0.2f, 0.3f}, 2, {26, 51, 76}},
      {-1, {0.0f, 1.0f, 0.0f}, 3, {0, 255, 0}},
  };
  for (const Case& c : cases) {
    SolidShader shader;
    for (ColorRgba4u8& colour : shader.colours) colour = {9, 9, 9, 200};
    shader.animatableSet(c.slot, c.value);
    for (int k = 0; k < 4; ++k) {
      const ColorRgba4u8& colour = shader.colours[k];
      const std::array<std::uint8_t, 3> want = k == c.colour ? c.rgb : std::array<std::uint8_t, 3>{9, 9, 9};
      EXPECT_EQ((std::array<std::uint8_t, 3>{colour.red, colour.green, colour.blue}), want) << c.slot << k;
      // A point set leaves alpha alone, even on the colour it writes.
      EXPECT_EQ(colour.alpha, 200);
    }
  }
}

TEST(ShaderMaterial, LayersCompareWhatTheirModeDraws) {
  struct Case {
    const char* what;
    std::int32_t mode;
    void (*change)(SimpleShader&);
    bool equal;
  };
  // Equality follows what each mode draws. Mode 0 ignores colour 0 but not colour 1. Mode 1
  // ignores every colour. Mode 2 ignores colour 2 and the value but not colour 3. Mode 3 compares
  // colour 2 and the value. Second word, culling and mode differ in every case where they change.
  const Case cases[] = {
      {"mode 0, colour 0", 0, [](SimpleShader& s) { s.colours[0].red = 1; }, true},
      {"mode 0, colour 1", 0, [](SimpleShader& s) { s.colours[1].red = 1; }, false},
      {"mode 1, every colour", 1, [](SimpleShader& s) { s.colours[1].red = s.colours[3].blue = 1; }, true},
      {"mode 2, colour 2", 2, [](SimpleShader& s) { s.colours[2].green = 1; }, true},
      {"mode 2, colour 3", 2, [](SimpleShader& s) { s.colours[3].green = 1; }, false},
      {"mode 2, the value", 2, [](SimpleShader& s) { s.value = 1.0f; }, true},
      {"mode 3, colour 2", 3, [](SimpleShader& s) { s.colours[2].alpha = 1; }, false},
      {"mode 3, the value", 3, [](SimpleShader& s) { s.value = 1.0f; }, false},
      {"the second word", 1, [](SimpleShader& s) { s.secondWord = 1; }, false},
      {"the culling", 1, [](SimpleShader& s) { s.faceCulling = FaceCulling::back; }, false},
      {"the mode", 0, [](SimpleShader& s) { s.mode = 1; }, false},
  };
  for (const Case& c : cases) {
    SolidShader a;
    a.mode = c.mode;
    // A clone must compare equal before the change, or the later result would mean nothing.
    std::unique_ptr<Shader> b(a.clone());
    ASSERT_TRUE(a.equals_(*b)) << c.what;
    c.change(static_cast<SimpleShader&>(*b));
    EXPECT_EQ(a.equals_(*b), c.equal) << c.what;
    // Both directions are checked, so equals_ must agree whichever side holds the change.
    EXPECT_EQ(b->equals_(a), c.equal) << c.what;
  }
}

TEST(ShaderMaterial, MaterialsCompareSettingsAndLayersKindByKind) {
  ModelMeta meta;
  const auto a = read(recordOf({ShaderRecord::solid(0, {1, 2, 3, 4}), none()}), meta);
  ASSERT_NE(a, nullptr);
  // The clone also carries the material name.
  std::unique_ptr<Material> copy(a->clone());
  EXPECT_TRUE(a->equals_(*copy));
  EXPECT_EQ(copy->name, a->name);

  auto& other = static_cast<ShaderMaterial&>(*copy);
  other.depthWrites = !other.depthWrites;
  EXPECT_FALSE(a->equals_(other));
  other.depthWrites = a->depthWrites;
  other.renderPriority = 7;
  EXPECT_FALSE(a->equals_(other));
  // Each setting is put back after its check, so only one difference is in play at a time.
  other.renderPriority = a->renderPriority;

  // The same fields in a texture shader: another kind.
  auto* textured = new TextureShader;
  // copyTo_ fills the texture shader with the solid layer's fields, leaving the shader kind as the
  // only difference.
  static_cast<const SimpleShader&>(*a->shaders[0]).copyTo_(*textured);
  // The material owns its layer pointers, so the replaced solid layer is deleted before the
  // texture shader takes its slot.
  delete other.shaders[0];
  other.shaders[0] = textured;
  EXPECT_FALSE(a->equals_(other));
  // An empty entry against a layer.
  const auto b = read(recordOf({ShaderRecord::solid(0, {1, 2, 3, 4}), ShaderRecord::solid(1, {})}), meta);
  EXPECT_FALSE(a->equals_(*b));
}

TEST(ShaderMaterial, CopiesShareTheTextureAndRegisterTheirLayers) {
  SharedPointer<PlaneTexture> texture(new PlaneTexture);
  // addNamed registers the texture under the name the record uses and returns its repository
  // index.
  const std::int32_t index = JyTest::addNamed("copy.jyt", *texture);
  ModelMeta meta;
  // The meta will hold it too.
  const SharedPointer<ShaderMaterial> m(
      read(recordOf({ShaderRecord::textured(0, {}, "copy.jyt"), ShaderRecord::solid(2, {})}), meta)
          .release());
  ASSERT_NE(m, nullptr);
  // At read time only the index is resolved; the texture object comes from resolveReferences.
  EXPECT_EQ(static_cast<const TextureShader&>(m->shader(0)).textureIndex, index);
  EXPECT_TRUE(m->resolveReferences(meta));
  const auto& original = static_cast<const TextureShader&>(m->shader(0));
  EXPECT_EQ(original.texture.get(), texture.get());
  // This is the baseline count, with the original material's layer already holding a reference.
  const std::int32_t held = texture->referenceCount;
  {
    std::unique_ptr<Material> copy(m->clone());
    const auto& copied = static_cast<const TextureShader&>(static_cast<ShaderMaterial&>(*copy).shader(0));
    EXPECT_EQ(copied.texture.get(), texture.get());
    // A clone shares the same texture object and adds one reference, which is dropped when the
    // copy leaves the scope.
    EXPECT_EQ(texture->referenceCount, held + 1);
    EXPECT_TRUE(m->equals_(*copy));
  }
  EXPECT_EQ(texture->referenceCount, held);

  // addTo registers the material once and each of its two layers as an animatable, in layer order.
  m->addTo(static_cast<MaterialTable&>(meta));
  ASSERT_EQ(meta.materials.count, 1);
  ASSERT_EQ(meta.animatables.count, 2);
  EXPECT_EQ(meta.animatables.items[0], static_cast<const Animatable*>(&m->shader(0)));
  EXPECT_EQ(meta.animatables.items[1], static_cast<const Animatable*>(&m->shader(1)));
  bitmapRepository.shutdown();
  bitmapRepository.initialize();
}

TEST(ShaderMaterial, ATextureStillPendingIsTakenAfterTheLoadPass) {
  JyTest::FakeFileSystem files;
  ModelMeta meta;
  // The name is not registered yet and the file does not exist yet.
  const auto m = read(recordOf({ShaderRecord::textured(0, {}, "late.jyt")}), meta);
  ASSERT_NE(m, nullptr);
  // An unresolved texture does not fail reference resolution; the layer just stays without one.
  EXPECT_TRUE(m->resolveReferences(meta));
  const auto& shader = static_cast<const TextureShader&>(m->shader(0));
  EXPECT_EQ(shader.texture.get(), nullptr);  // still pending
  files.put("late.jyt", JyTool::solidPlaneJyt(1, 1, PixelFormat::R8G8B8A8, {1, 2, 3, 4}));
  // The load pass reads the file written after the read.
  EXPECT_TRUE(bitmapRepository.loadTextures_(nullptr, false));
  // This second pass fills in the layer's texture from the index recorded at read time.
  m->resolveBitmapReferences();
  ASSERT_NE(shader.texture.get(), nullptr);
  EXPECT_EQ(shader.texture.get(), bitmapRepository.texture(shader.textureIndex));
  bitmapRepository.shutdown();
  bitmapRepository.initialize();
}

// ---- on a context -----------------------------------------------------------

using ShaderMaterialGlTest = JyTest::GlFixture;

TEST_F(ShaderMaterialGlTest, BeginSetsTheDepthStatesThroughTheCache) {
  ModelMeta meta;
  JyTool::ShaderMaterialRecord r = recordOf({ShaderRecord::solid(0, {}), ShaderRecord::solid(2, {})});
  r.depthTest = false;
  r.depthWrites = true;
  SharedPointer<Material> m(read(r, meta).release());
  // The cache is set to the opposite of the record, so begin must change both states.
  context->setDepthTest(true);
  context->setDepthWrites(false);
  // Not uploaded here: no passes.
  EXPECT_EQ(m->begin(*context, 0), 0);
  materialRepository.add(*m, true);
  m->upload(*context, false);
  // With the material uploaded, begin answers one pass for each of the two layers.
  EXPECT_EQ(m->begin(*context, 0), 2);
  EXPECT_FALSE(::glIsEnabled(GL_DEPTH_TEST));
  GLboolean writes = GL_FALSE;
  ::glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(writes, GL_TRUE);
  EXPECT_FALSE(context->depthTestEnabled);
  EXPECT_TRUE(context->depthWritesEnabled);
  {
    JyTest::GlRecorder recorder;
    // The cache already matches the record, so a repeated begin issues no GL calls at all.
    EXPECT_EQ(m->begin(*context, 0), 2);
    EXPECT_TRUE(recorder.calls().empty()) << recorder.calls().front();
  }
  m->removeFrom(*context);
  // After removal the material has no passes again.
  EXPECT_EQ(m->begin(*context, 0), 0);
  EXPECT_EQ(::glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Draws a quad over the whole 8 x 8 surface with each pass of the material,
// seen from a camera at (0, 0, 4); answers the centre pixel (0xRRGGBB).
std::uint32_t drawQuad(Graphics& graphics, const Material& m, std::uint32_t flags = 0) {
  GraphicsContext& context = graphics.context();
  Fp::PerspectiveCamera camera;
  // Element 14 is the z translation, putting the camera 4 units out along z.
  camera.localMatrix.m[14] = 4.0f;
  graphics.lock();
  graphics.setCamera(camera);
  graphics.setViewport(0, 0, 8, 8);
  graphics.setClearColor({0, 0, 255, 255});
  graphics.clear(3);
  // Four corners with w = 1, in triangle-strip order, span -1..1 in x and y.
  static const float corners[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
  // Every vertex is opaque red, so mode 1 (vertex colours) draws red.
  static const float colours[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
  float matrices[48] = {};
  for (int i = 0; i < 3; ++i) {
    // Indices 0, 5, 10 and 15 of each 16-float block form the diagonal, so all three matrices are
    // identity.
    for (int d = 0; d < 4; ++d) matrices[i * 16 + d * 5] = 1.0f;
  }
  const int passes = m.begin(context, 0);
  for (int k = 0; k < passes; ++k) {
    PassParameters_* p = m.beginPass(context, k);
    ::glBindBuffer(GL_ARRAY_BUFFER, 0);
    std::uint32_t mask = 0;
    const std::int16_t pos = p->attributes[PassParameters_::attributePos];
    const std::int16_t colour = p->attributes[PassParameters_::attributeColor];
    // A location of -1 means the pass has no such attribute, so its bit stays clear and no pointer
    // is set.
    if (pos >= 0) mask |= 1u << pos;
    if (colour >= 0) mask |= 1u << colour;
    context.setVertexAttribArrayEnable(mask);
    if (pos >= 0) ::glVertexAttribPointer(static_cast<GLuint>(pos), 4, GL_FLOAT, GL_FALSE, 0, corners);
    if (colour >= 0) ::glVertexAttribPointer(static_cast<GLuint>(colour), 4, GL_FLOAT, GL_FALSE, 0, colours);
    m.setPass(graphics, p, matrices, flags);
    ::glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m.endPass(context, k);
  }
  m.end(context, passes);
  unsigned char rgba[4] = {};
  ::glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
}

TEST_F(ShaderMaterialGlTest, EachModeDrawsItsColoursAndLayersBlendByAlpha) {
  struct Case {
    const char* what;
    std::vector<ShaderRecord> shaders;
    std::uint32_t pixel;
  };
  ShaderRecord lit = ShaderRecord::solid(2, {128, 0, 0, 255});
  lit.colours[0] = {0, 0, 64, 255};
  lit.colours[2] = {0, 0, 100, 255};  // not drawn in mode 2
  lit.colours[3] = {0, 64, 0, 255};
  ShaderRecord shiny = lit;
  shiny.mode = 3;
  shiny.value = 4.0f;
  const Case cases[] = {
      {"flat", {ShaderRecord::solid(0, {0, 255, 0, 255})}, 0x00FF00},
      {"half covering", {ShaderRecord::solid(0, {0, 255, 0, 128})}, 0x00807F},
      {"vertex colours", {ShaderRecord::solid(1, {0, 255, 0, 255})}, 0xFF0000},
      {"lit", {lit}, 0x804040},
      {"lit and shiny", {shiny}, 0x8040A4},
      {"two layers",
       {ShaderRecord::solid(0, {255, 0, 0, 255}), ShaderRecord::solid(0, {0, 255, 0, 128})},
       0x7F8000},
  };
  Graphics graphics(*context);
  for (const Case& c : cases) {
    ModelMeta meta;
    SharedPointer<Material> m(read(recordOf(c.shaders), meta).release());
    ASSERT_TRUE(m) << c.what;
    materialRepository.add(*m, true);
    m->upload(*context, false);
    const std::uint32_t got = drawQuad(graphics, *m);
    // The channels are compared one by one with a tolerance of 2, which absorbs rounding in
    // blending.
    for (int shift = 0; shift < 24; shift += 8) {
      const int have = static_cast<int>((got >> shift) & 0xFF);
      const int want = static_cast<int>((c.pixel >> shift) & 0xFF);
      EXPECT_NEAR(have, want, 2) << c.what << " " << std::hex << got;
    }
    // Each case's material is removed before the next one is loaded and uploaded.
    m->removeFrom(*context);
  }
  EXPECT_EQ(::glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderMaterialGlTest, AMirroringNodeTurnsTheCulledFaceAround) {
  ShaderRecord back = ShaderRecord::solid(0, {0, 255, 0, 255});
  // Culling 1 keeps the quad facing the camera, which is the state the first draw checks.
  back.culling = 1;
  ModelMeta meta;
  SharedPointer<Material> m(read(recordOf({back}), meta).release());
  materialRepository.add(*m, true);
  m->upload(*context, false);
  Graphics graphics(*context);
  // The quad faces the camera: culling back faces keeps it, culling front
  // faces (a mirroring node) drops it.
  EXPECT_EQ(drawQuad(graphics, *m), 0x00FF00u);
  EXPECT_EQ(context->cullFace, static_cast<std::uint32_t>(GL_BACK));
  // With flags 0x40000 the cache's cull face becomes GL_FRONT and the quad is dropped, so only the
  // blue clear remains.
  EXPECT_EQ(drawQuad(graphics, *m, 0x40000u), 0x0000FFu);
  EXPECT_EQ(context->cullFace, static_cast<std::uint32_t>(GL_FRONT));
  m->removeFrom(*context);
}

// A 64 x 64 headless surface looking at the writer's sample: three quads
// side by side, drawn with a flat red layer, a layer textured green, and an
// exported effect material, which draws nothing.
class ShaderMaterialSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = HostTest::makeCurrentHeadless(kSize, kSize);
    ASSERT_TRUE(surface);
    // gWindow is the global pointer to the surface; TearDown clears it after the context is gone.
    gWindow = surface.get();
    context = std::make_unique<GraphicsContext>(display);
  }
  void TearDown() override {
    // Both repositories are shut down while the context still exists; the context is reset only
    // afterwards.
    materialRepository.shutdown();
    bitmapRepository.shutdown();
    bitmapRepository.initialize();
    context.reset();
    gWindow = nullptr;
  }

  static std::uint32_t pixel(int x, int y) {
    unsigned char rgba[4] = {};
    ::glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
  }

  static constexpr int kSize = 64;
  std::unique_ptr<Host::HeadlessSurface> surface;
  Display display{DisplayConfig{kSize, kSize}};
  std::unique_ptr<GraphicsContext> context;
};

TEST_F(ShaderMaterialSceneTest, ASceneDrawsSolidAndTexturedLayers) {
  SharedPointer<PlaneTexture> green(new PlaneTexture);
  const std::uint8_t texel[4] = {0, 255, 0, 255};
  ASSERT_TRUE(JyTest::fillPixels(*green, 1, 1, PixelFormat::R8G8B8A8, texel));
  // The sample model refers to its texture by this name, so it must be registered before the model
  // loads.
  JyTest::addNamed("green.jyt", *green);

  Fp::Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, JyTool::sampleShaderMaterialModel("green.jyt")));
  // What the game-state switch does before uploading a model.
  materialRepository.updateMaterialManagers();
  // Texture references are resolved before the upload, so the textured layer has its texture when
  // it is sent.
  materialRepository.resolveBitmapReferences();
  context->updateManagers();
  model.upload(*context, false);

  Fp::Scene scene;
  scene.add(model);
  Fp::PerspectiveCamera camera;
  camera.localMatrix.m[14] = 4.0f;
  // explicitCamera makes the scene render through this camera instead of one from the model.
  scene.explicitCamera = &camera;
  Graphics graphics(*context);
  graphics.lock();
  graphics.setViewport(0, 0, kSize, kSize);
  graphics.setClearColor({0, 0, 255, 255});
  graphics.clear(3);
  scene.render(graphics, RenderFlags{});
  EXPECT_EQ(::glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The third quad uses the effect material and draws nothing, so the blue clear is expected
  // there.
  const std::uint32_t expected[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int k = 0; k < 3; ++k) {
    // Quad centres sit at x = -1.5, 0 and 1.5. The projection answers device coordinates, and the
    // assertion keeps x inside -1..1.
    const Point3_float device = camera.project({-1.5f + 1.5f * static_cast<float>(k), 0.0f, 0.0f});
    ASSERT_LT(device.x * device.x, 1.0f) << k;
    // Device coordinates -1..1 map to pixels 0..64, so a centre at device x 0 reads column 32.
    const int x = static_cast<int>((device.x + 1.0f) * 0.5f * kSize);
    const int y = static_cast<int>((device.y + 1.0f) * 0.5f * kSize);
    EXPECT_EQ(pixel(x, y), expected[k]) << k;
  }
  // Between the quads the background stays.
  EXPECT_EQ(pixel(kSize / 2, 2), 0x0000FFu);
  model.removeFrom(*context);
}

}  // namespace
