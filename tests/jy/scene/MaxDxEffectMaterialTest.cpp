// Exported DirectX effect materials: the pass directives in their source,
// their records and texture paths, equality, copies holding texture
// references, animation slots and model registration.
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/MaxDxEffectMaterial.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Space.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/support/TextureFixtures.h"
#include "tools/jym/ShaderMaterialWriter.h"

using namespace Jy;
using JyTool::MaxDxParameter;

namespace {

// The parameters "tint" (type 2), "alpha" (type 1) and "map" (type 8).
Array<MaxDxEffectMaterial::Parameter> sampleParameters() {
  Array<MaxDxEffectMaterial::Parameter> parameters;
  parameters.allocate(3);
  const char* names[] = {"tint", "alpha", "map"};
  const std::uint8_t types[] = {2, 1, 8};
  for (int k = 0; k < 3; ++k) {
    parameters[k].name = PureString(names[k]);
    parameters[k].type = types[k];
  }
  return parameters;
}

// Each case scans one text against the three sample parameters and expects one directive per
// recognised line, each starting from the defaults {0, 1, -1, -1, -1}. The first field is
// blendMode: add gives 2, blend gives 1. depthTest_disabled turns the second field from 1 to 0.
// The last three fields hold the index of the named colour, colour-alpha and texture parameter. A
// "// JYPASS:" with a space after the slashes is not a directive. A directive may follow other
// text on its line and end in spaces and "\r\n".
TEST(MaxDxEffectMaterial, DirectiveLinesSetTheirPasses) {
  using D = MaxDxPassDirective;
  struct Case {
    const char* what;
    const char* text;
    std::vector<D> directives;
  };
  // A colour name must match a parameter, but a colourAlpha name only counts for a type 1
  // parameter: "tint" (type 2) and "none" both leave -1 without failing. A texture of no parameter
  // also leaves -1. In "two lines" the second directive keeps none of the first line's colour or
  // texture.
  const Case cases[] = {
      {"no directive", "float4 tint;\n// JYPASS: blendFunction_add\n", {}},
      {"blending and depth", "//JYPASS: blendFunction_add depthTest_disabled\n", {D{2, 0, -1, -1, -1}}},
      {"blend", "x //JYPASS: blendFunction_blend  \r\n", {D{1, 1, -1, -1, -1}}},
      {"a colour", "//JYPASS: color \"tint\"\n", {D{0, 1, 0, -1, -1}}},
      {"a colour alpha of type 1", "//JYPASS: colorAlpha \"alpha\"\n", {D{0, 1, -1, 1, -1}}},
      {"a colour alpha of type 2", "//JYPASS: colorAlpha \"tint\"\n", {D{0, 1, -1, -1, -1}}},
      {"a colour alpha of no parameter", "//JYPASS: colorAlpha \"none\"\n", {D{0, 1, -1, -1, -1}}},
      {"a texture", "//JYPASS: texture \"map\"\n", {D{0, 1, -1, -1, 2}}},
      {"a texture of no parameter", "//JYPASS: texture \"none\"\n", {D{0, 1, -1, -1, -1}}},
      {"two lines",
       "//JYPASS: color \"tint\" texture \"map\"\nfloat4 tint;\n//JYPASS: depthTest_disabled\r\n",
       {D{0, 1, 0, -1, 2}, D{0, 0, -1, -1, -1}}},
  };
  const Array<MaxDxEffectMaterial::Parameter> parameters = sampleParameters();
  // A fresh output array per case, so the count check sees only that case's directives.
  for (const Case& c : cases) {
    DynamicArray<MaxDxPassDirective> out;
    const char* why = nullptr;
    ASSERT_TRUE(MaxDxEffectMaterial::scanPassDirectives(PureString(c.text), parameters, out, why))
        << c.what << ": " << why;
    ASSERT_EQ(out.count, static_cast<std::int32_t>(c.directives.size())) << c.what;
    for (std::int32_t i = 0; i < out.count; ++i) EXPECT_EQ(out.items[i], c.directives[i]) << c.what << i;
  }
}

TEST(MaxDxEffectMaterial, MalformedDirectivesAreRefused) {
  const char* const texts[] = {
      "//JYPASS: blendFunction_add",                                     // no line feed follows
      "//JYPASS: blendFunction_add  \r",                                 // still none
      "//JYPASS: dept",                                                  // fewer than 6 characters left
      "//JYPASS: \n",                                                    // no keyword
      "//JYPASS: blendFunction_mix\n",                                   // an unknown keyword
      "//JYPASS: color \"none\"\n",                                      // a colour of no parameter
      "//JYPASS: color tint\n",                                          // no opening quote
      "//JYPASS: colorAlpha alpha\n",                                    // no opening quote
      "//JYPASS: texture map\n",                                         // no opening quote
      "//JYPASS: color \"tint\n",                                        // no closing quote
      "//JYPASS: depthTest_disabled x\n",                                // something after a keyword
      "ok\n//JYPASS: blendFunction_blend\n//JYPASS: blendFunction_add",  // the last line ends the text
  };
  const Array<MaxDxEffectMaterial::Parameter> parameters = sampleParameters();
  // A refusal must also name its reason, so the message is checked as well as the result.
  for (const char* text : texts) {
    DynamicArray<MaxDxPassDirective> out;
    const char* why = nullptr;
    EXPECT_FALSE(MaxDxEffectMaterial::scanPassDirectives(PureString(text), parameters, out, why)) << text;
    EXPECT_NE(why, nullptr) << text;
  }
}

class MaxDxRecordTest : public ::testing::Test {
 protected:
  // The bitmap repository is global; shutting it down and initialising it again keeps textures and
  // search paths from one test out of the next.
  void TearDown() override {
    bitmapRepository.shutdown();
    bitmapRepository.initialize();
  }

  // Read as a model's material table reads it; null when refused.
  MaxDxEffectMaterial* read(const JyTool::MaxDxEffectMaterialRecord& record) {
    const JyTool::TypedRecord typed = JyTool::writeMaxDxEffectMaterial(record);
    MemoryInputStream stream(typed.body.data(), static_cast<std::int32_t>(typed.body.size()));
    Material* m = MaxDxEffectMaterial::staticTypeInfo().creator<Material_creator>()->create(stream, meta);
    // held shares ownership of each material read, so the raw pointer returned stays valid until
    // the fixture is destroyed.
    if (m != nullptr) held.emplace_back(m);
    return static_cast<MaxDxEffectMaterial*>(m);
  }

  // Tests reach parameters by index: 0 is the float4 "tint", 1 is the float "k", 2 is the type 7
  // flag, 3 is the type 9 node with index 0, 4 is the type 5 matrix with no words, 5 is the float2
  // "uv" and 6 is a texture with an empty file name.
  static JyTool::MaxDxEffectMaterialRecord sample() {
    JyTool::MaxDxEffectMaterialRecord r;
    r.name = "exported";
    r.renderPriority = 2;
    r.source = "//JYPASS: color \"tint\" blendFunction_add\nfloat4 tint;\n";
    r.techniques = {JyTool::MaxDxTechnique{"Default", 7, {1, 2, 3}}};
    r.recordWord = 0x1234;
    MaxDxParameter flag;
    flag.name = "on";
    flag.type = 7;
    flag.words = {1};
    MaxDxParameter node;
    node.name = "lightDir";
    node.type = 9;
    node.words = {0};
    MaxDxParameter matrix;
    matrix.name = "m";
    matrix.type = 5;
    r.parameters = {MaxDxParameter::floats("tint", {1.0f, 0.5f, 0.25f, 1.0f}),
                    MaxDxParameter::floats("k", {0.0f}),
                    flag,
                    node,
                    matrix,
                    MaxDxParameter::floats("uv", {2.0f, 3.0f}),
                    MaxDxParameter::textureFile("map", "")};
    return r;
  }

  JyTest::FakeFileSystem files;
  ModelMeta meta;
  std::vector<SharedPointer<Material>> held;
};

TEST_F(MaxDxRecordTest, ARecordGivesItsTextTechniquesParametersAndDirectives) {
  const MaxDxEffectMaterial* m = read(sample());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, IString(PureString("exported")));
  // The record's render priority of 2 is read back as a scene render priority of 8.
  EXPECT_EQ(m->sceneRenderPriority(), 8);
  EXPECT_EQ(m->sourceText, PureString("//JYPASS: color \"tint\" blendFunction_add\nfloat4 tint;\n"));
  ASSERT_EQ(m->techniqueNodes.count, 1);
  EXPECT_EQ(m->techniqueNodes[0].word, 7u);
  EXPECT_EQ(m->techniqueNodes[0].bytes[2], 3);
  EXPECT_EQ(m->recordWord, 0x1234u);
  ASSERT_EQ(m->parameters.count, 7);
  // Parameter values are kept as raw 32-bit words, so floats are compared by their bit patterns.
  EXPECT_EQ(m->parameters[0].value[1], std::bit_cast<std::uint32_t>(0.5f));
  EXPECT_EQ(m->parameters[2].value[0], 1u);
  EXPECT_EQ(m->parameters[3].value[0], 0u);
  EXPECT_EQ(m->parameters[5].value[1], std::bit_cast<std::uint32_t>(3.0f));
  EXPECT_EQ(m->parameters[6].value[0], 0xFFFFFFFFu);  // no file name: no texture
  ASSERT_EQ(m->passDirectives.count, 1);
  // From the source's first line, color "tint" sets slot 0 and blendFunction_add sets blend mode
  // 2, while depth keeps its default of 1.
  EXPECT_EQ(m->passDirectives.items[0], (MaxDxPassDirective{2, 1, 0, -1, -1}));
}

TEST_F(MaxDxRecordTest, RecordsThatCannotBeUsedFailTheirLoad) {
  struct Case {
    const char* what;
    void (*change)(JyTool::MaxDxEffectMaterialRecord&);
  };
  // Each case spoils one part of an otherwise loadable sample. A parameter type it cannot use, a
  // bad directive, or a texture file that is not in the fake file system each make the creator
  // return null.
  const Case cases[] = {
      {"a parameter of type 12", [](JyTool::MaxDxEffectMaterialRecord& r) { r.parameters[1].type = 12; }},
      {"the text ending on a directive",
       [](JyTool::MaxDxEffectMaterialRecord& r) { r.source = "//JYPASS: blendFunction_add"; }},
      {"a colour of no parameter",
       [](JyTool::MaxDxEffectMaterialRecord& r) { r.source = "//JYPASS: color \"x\"\n"; }},
      {"a texture nowhere",
       [](JyTool::MaxDxEffectMaterialRecord& r) { r.parameters.back().texture = "gone.jyt"; }},
  };
  for (const Case& c : cases) {
    JyTool::MaxDxEffectMaterialRecord r = sample();
    c.change(r);
    EXPECT_EQ(read(r), nullptr) << c.what;
  }
  // Every cut of a good record is refused.
  const JyTool::TypedRecord typed = JyTool::writeMaxDxEffectMaterial(sample());
  // Every prefix from 0 bytes up to one short of the full body must be refused, so a read never
  // runs past the record's end.
  for (std::size_t n = 0; n < typed.body.size(); ++n) {
    MemoryInputStream stream(typed.body.data(), static_cast<std::int32_t>(n));
    EXPECT_EQ(MaxDxEffectMaterial::staticTypeInfo().creator<Material_creator>()->create(stream, meta),
              nullptr)
        << n;
  }
}

TEST_F(MaxDxRecordTest, TexturesComeFromTheirPathElseFromASearchPath) {
  // wood.jyt exists only under the model's base path and grain.jyt only under the search path, so
  // each parameter shows one way of finding a file.
  files.put("models/wood.jyt", "w");
  files.put("search/grain.jyt", "g");
  bitmapRepository.addSearchPath(PureString("search/"));
  meta.basePath = PureString("models/");
  JyTool::MaxDxEffectMaterialRecord r = sample();
  r.parameters.push_back(MaxDxParameter::textureFile("wood", "wood.jyt"));
  r.parameters.push_back(MaxDxParameter::textureFile("grain", "grain.jyt"));
  const MaxDxEffectMaterial* m = read(r);
  ASSERT_NE(m, nullptr);
  // A texture parameter's first word holds the bitmap repository's index for the file it found.
  EXPECT_EQ(static_cast<std::int32_t>(m->parameters[7].value[0]),
            bitmapRepository.findTexture(PureString("models/wood.jyt")));
  EXPECT_EQ(static_cast<std::int32_t>(m->parameters[8].value[0]),
            bitmapRepository.findTexture(PureString("search/grain.jyt")));
  EXPECT_GE(bitmapRepository.findTexture(PureString("search/grain.jyt")), 1);
}

TEST_F(MaxDxRecordTest, EqualityComparesValuesAsNumbersAndReferencesByIdentity) {
  struct Case {
    const char* what;
    void (*change)(MaxDxEffectMaterial&);
    bool equal;
  };
  // Floats compare as numbers, so -0.0 equals 0.0. The word after a float2's two is ignored, and
  // pass directives are not compared at all. The node compares by pointer identity. Setting slot 0
  // to (1, 0.5, 0.3) changes tint's third component from 0.25.
  const Case cases[] = {
      {"-0.0 against 0.0", [](MaxDxEffectMaterial& m) { m.animatableSet(1, -0.0f); }, true},
      {"a float", [](MaxDxEffectMaterial& m) { m.animatableSet(1, 0.5f); }, false},
      {"a colour",
       [](MaxDxEffectMaterial& m) {
         m.animatableSet(0, Point3_float{1.0f, 0.5f, 0.3f});
       },
       false},
      {"the bool", [](MaxDxEffectMaterial& m) { m.parameters[2].value[0] = 0; }, false},
      {"a word past the float2", [](MaxDxEffectMaterial& m) { m.parameters[5].value[2] = 1; }, true},
      {"the matrix", [](MaxDxEffectMaterial& m) { m.parameters[4].value[15] = 0x3F800000u; }, false},
      {"the node", [](MaxDxEffectMaterial& m) { m.parameters[3].node = reinterpret_cast<Fp::Space*>(&m); },
       false},
      {"the record word", [](MaxDxEffectMaterial& m) { m.recordWord = 1; }, false},
      {"the source", [](MaxDxEffectMaterial& m) { m.sourceText = PureString("other"); }, false},
      {"a parameter name", [](MaxDxEffectMaterial& m) { m.parameters[1].name = PureString("j"); }, false},
      {"the render priority", [](MaxDxEffectMaterial& m) { m.renderPriority = 5; }, false},
      {"a directive", [](MaxDxEffectMaterial& m) { m.passDirectives.items[0].blendMode = 0; }, true},
  };
  // Each case clones a fresh read, checks the untouched copy is equal, then changes only the copy.
  // Equality is checked both ways, so it must be symmetric.
  for (const Case& c : cases) {
    MaxDxEffectMaterial* a = read(sample());
    ASSERT_NE(a, nullptr);
    SharedPointer<Material> b(a->clone());
    ASSERT_TRUE(a->equals_(*b)) << c.what;
    c.change(static_cast<MaxDxEffectMaterial&>(*b));
    EXPECT_EQ(a->equals_(*b), c.equal) << c.what;
    EXPECT_EQ(b->equals_(*a), c.equal) << c.what;
  }
  // Kinds that store no value compare the words they were given.
  MaxDxEffectMaterial* a = read(sample());
  MaxDxEffectMaterial* b = read(sample());
  // Both materials are given the same kind first, so value[4] is the only difference between them.
  a->parameters[6].type = b->parameters[6].type = 3;
  EXPECT_TRUE(a->equals_(*b));
  b->parameters[6].value[4] = 1;
  EXPECT_FALSE(a->equals_(*b));
}

TEST_F(MaxDxRecordTest, CopiesHoldTheTexturesTheirOriginalResolved) {
  SharedPointer<PlaneTexture> texture(new PlaneTexture);
  // addNamed registers the texture under "held.jyt" and returns its index. Reading the record then
  // finds that index rather than adding a second entry.
  const std::int32_t index = JyTest::addNamed("held.jyt", *texture);
  files.put("held.jyt", "h");
  JyTool::MaxDxEffectMaterialRecord r = sample();
  r.parameters.push_back(MaxDxParameter::textureFile("held", "held.jyt"));
  MaxDxEffectMaterial* m = read(r);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(static_cast<std::int32_t>(m->parameters[7].value[0]), index);
  // Resolving turns each texture parameter's index into a shared texture pointer. The empty name
  // is marked resolved with no texture.
  m->resolveBitmapReferences();
  EXPECT_TRUE(m->parameters[6].textureResolved);
  EXPECT_EQ(m->parameters[6].texture.get(), nullptr);  // the empty name
  ASSERT_EQ(m->parameters[7].texture.get(), texture.get());
  // Cloning must take one more reference on each held texture and give it back when the copy is
  // destroyed; the count before is the baseline for both checks.
  const std::int32_t before = texture->referenceCount;
  {
    SharedPointer<Material> copy(m->clone());
    const auto& c = static_cast<const MaxDxEffectMaterial&>(*copy);
    EXPECT_EQ(c.parameters[7].texture.get(), texture.get());
    EXPECT_EQ(texture->referenceCount, before + 1);
    EXPECT_EQ(c.passDirectives.count, 1);
    EXPECT_TRUE(m->equals_(c));
  }
  EXPECT_EQ(texture->referenceCount, before);
}

TEST_F(MaxDxRecordTest, ItRegistersWithTheModelAndTakesItsNodes) {
  files.put("t.jyt", "t");
  JyTool::MaxDxEffectMaterialRecord r = sample();
  r.parameters.push_back(MaxDxParameter::textureFile("t", "t.jyt"));
  MaxDxEffectMaterial* m = read(r);
  ASSERT_NE(m, nullptr);
  Fp::Transformable node;
  meta.addSpace(node);
  // addTo lists the material once as an animatable and once as a material. It lists the repository
  // index of each named texture, so only t.jyt appears.
  m->addTo(static_cast<MaterialTable&>(meta));
  ASSERT_EQ(meta.animatables.count, 1);
  EXPECT_EQ(meta.animatables.items[0], static_cast<Animatable*>(m));
  EXPECT_EQ(meta.materials.count, 1);
  ASSERT_EQ(meta.textures.count, 1);  // the empty name lists nothing
  EXPECT_EQ(meta.textures.items[0], bitmapRepository.findTexture(PureString("t.jyt")));
  // resolveReferences turns the node parameter's index 0 into a pointer to the model's space 0,
  // the single node added above.
  EXPECT_TRUE(m->resolveReferences(meta));
  EXPECT_EQ(m->parameters[3].node, &node);
  EXPECT_EQ(m->animatableCategory(), Animatable::categoryEffectMaterial);
  EXPECT_EQ(m->animatableName(), &m->name);

  // A node index past the model's nodes fails the load.
  m->parameters[3].value[0] = 1;
  EXPECT_FALSE(m->resolveReferences(meta));
}

// Slots are parameter indices 0 to 6. Slot 7 and slot -1 leave the material equal to its clone
// taken beforehand.
TEST_F(MaxDxRecordTest, SlotsOutsideTheParametersWriteNothing) {
  MaxDxEffectMaterial* m = read(sample());
  ASSERT_NE(m, nullptr);
  SharedPointer<Material> before(m->clone());
  m->animatableSet(7, 1.0f);
  m->animatableSet(-1, Point3_float{1.0f, 1.0f, 1.0f});
  EXPECT_TRUE(m->equals_(*before));
  // Slot 5 is the float2 "uv", yet a Point3 writes all three words, so value[2] takes 6.0.
  // Equality ignores that word, as the equality test shows.
  m->animatableSet(5, Point3_float{4.0f, 5.0f, 6.0f});
  EXPECT_EQ(m->parameters[5].value[2], std::bit_cast<std::uint32_t>(6.0f));
}

}  // namespace
