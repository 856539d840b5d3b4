/*
 * Checks EffectMaterial without drawing: reading writer records, refusing bad ones, the scene key,
 * parameter lookup and animation, reference resolution, instance hashing and whole-model loading.
 * Records are built as EffectMaterialRecord values and read back through read, which wraps the
 * result in a SharedPointer; an empty pointer means the record was refused. Resolution needs a
 * ModelMeta whose tables the record's indices point into, which Tables builds. The model tests
 * load the writer's sample model and clean the global material repository before they end.
 */
#include <GLES2/gl2.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/JenkinsHash.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Light.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/ShaderProgramCollection.h"
#include "jy/scene/Space.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/support/EffectMaterialFixtures.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/TextureFixtures.h"
#include "tools/jym/EffectMaterialWriter.h"

namespace {

using Jy::EffectMaterial;
using JyTool::EffectMaterialRecord;
using JyTool::EffectParameter;
using JyTool::EffectTechnique;

// Takes ownership of what readEffectMaterial returns; a refused record gives an empty pointer,
// which tests treat as false.
Jy::SharedPointer<EffectMaterial> read(const EffectMaterialRecord& record, Jy::ModelMeta& meta) {
  return Jy::SharedPointer<EffectMaterial>(JyTest::readEffectMaterial(record, meta));
}

// Builds a technique with the given name and flags and passes named P0, P1 and so on. Each pass
// names vertex program 0, pixel program 0 and state blob 0.
EffectTechnique technique(const char* name, std::uint32_t passes = 1, std::uint32_t flags = 0) {
  EffectTechnique t;
  t.name = name;
  t.flags = flags;
  for (std::uint32_t p = 0; p < passes; ++p) t.passes.push_back({"P" + std::to_string(p), 0, 0, 0});
  return t;
}

// A record with one technique T of one pass and no parameters, which the tests then vary.
EffectMaterialRecord oneTechnique() {
  EffectMaterialRecord r;
  r.name = "m";
  r.techniques.push_back(technique("T"));
  return r;
}

// Reads word i of a parameter's value as the float its bits hold.
float floatWord(const EffectMaterial::Parameter& p, int i) { return std::bit_cast<float>(p.value[i]); }

TEST(EffectMaterialRecord, ReadsEachParameterTypeAndTechniqueForm) {
  EffectMaterialRecord r = oneTechnique();
  EffectTechnique nameless;
  r.techniques.push_back(nameless);
  EffectTechnique levels = technique("L");
  for (int i = 0; i < 16; ++i) levels.levels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 3);
  levels.levels[15] = 200;  // read and dropped
  r.techniques.push_back(levels);
  r.techniqueIndex = 2;
  EffectParameter boolOff = EffectParameter::bare("b0", 7, false);
  EffectParameter boolOn = EffectParameter::bare("b1", 7, true);
  EffectParameter lightTimes = EffectParameter::bare("l", 12, false);
  // This light parameter's colourParameter names parameter 4. The read value holds 0xFFFFFFFF in
  // word 0 and that index in word 1.
  lightTimes.colourParameter = 4;
  r.parameters = {boolOff,
                  boolOn,
                  EffectParameter::floats("alpha", {0.5f}),
                  lightTimes,
                  EffectParameter::floats("colour", {1, 2, 3, 4}),
                  EffectParameter::floats("alpha", {0.25f}),
                  EffectParameter::bare("i", 0, false)};
  r.effectSourceIndex = 7;
  Jy::ModelMeta meta;
  const auto m = read(r, meta);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->parameters.count, 7);
  EXPECT_EQ(m->parameters[0].value[0], 0u);
  EXPECT_EQ(m->parameters[1].value[0], 1u);
  EXPECT_EQ(m->parameters[3].value[0], 0xFFFFFFFFu);
  EXPECT_EQ(m->parameters[3].value[1], 4u);
  // Parameter 4's dependents hold its own bit plus bit 3, for the light parameter that names it;
  // parameter 3's hold only its own bit.
  EXPECT_EQ(m->parameters[4].dependents, (1u << 4) | (1u << 3));
  EXPECT_EQ(m->parameters[3].dependents, 1u << 3);
  EXPECT_EQ(floatWord(m->parameters[4], 2), 3.0f);
  EXPECT_EQ(m->alphaParameterIndex, 5);  // the later of two
  EXPECT_EQ(m->parameters[6].value[0], 0u);
  EXPECT_EQ(m->effectSourceIndex, 7);
  EXPECT_EQ(m->techniqueIndex, 2);
  ASSERT_EQ(m->techniques.count, 3);
  // The nameless technique reads with no passes, a null name and every lod entry 1.
  for (std::uint8_t level : m->techniques[1].lod) EXPECT_EQ(level, 1);
  EXPECT_EQ(m->techniques[1].passes.count, 0);
  EXPECT_TRUE(m->techniques[1].name.isNull());
  // lod[0] is the technique's own index, 2, and each later lod[i] is levels[i - 1], so levels[15]
  // has no slot.
  EXPECT_EQ(m->techniques[2].lod[0], 2);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(m->techniques[2].lod[i], (i - 1) % 3) << i;
}

TEST(EffectMaterialRecord, RefusesIndicesOutsideTheirTablesAndCountsBeyondTheBytes) {
  struct Case {
    const char* what;
    EffectMaterialRecord record;
  };
  std::vector<Case> cases;
  {
    EffectMaterialRecord r = oneTechnique();
    // Each case breaks one rule: type 15, a colour index equal to the parameter count, a technique
    // index past or below the one technique, a level naming technique 1, 129 parameters, or no
    // technique at all.
    r.parameters = {EffectParameter::bare("x", 15, false)};
    cases.push_back({"type 15", r});
  }
  {
    EffectMaterialRecord r = oneTechnique();
    EffectParameter p = EffectParameter::bare("l", 12, false);
    p.colourParameter = 1;
    r.parameters = {p};
    cases.push_back({"colour index past the parameters", r});
  }
  {
    EffectMaterialRecord r = oneTechnique();
    r.techniqueIndex = 1;
    cases.push_back({"technique index", r});
  }
  {
    EffectMaterialRecord r = oneTechnique();
    r.techniqueIndex = -1;
    cases.push_back({"negative technique index", r});
  }
  {
    EffectMaterialRecord r = oneTechnique();
    r.techniques[0].levels[3] = 1;
    cases.push_back({"level past the techniques", r});
  }
  {
    EffectMaterialRecord r = oneTechnique();
    for (int k = 0; k < 129; ++k) r.parameters.push_back(EffectParameter::floats("p", {1.0f}));
    cases.push_back({"129 parameters", r});
  }
  {
    EffectMaterialRecord r;
    r.name = "none";
    cases.push_back({"no technique", r});
  }
  Jy::ModelMeta meta;
  // One meta serves every case, since none of them is resolved.
  for (const Case& c : cases) EXPECT_FALSE(read(c.record, meta)) << c.what;

  // Every cut of a good record, inside its base part (name, priority,
  // flags) too, is refused, never read past and never a stop.
  EffectMaterialRecord good = oneTechnique();
  good.samplers.push_back({"s", {{1, 2}}});
  good.parameters = {EffectParameter::floats("c", {1, 2, 3}), EffectParameter::node("n", 9, 0)};
  const JyTool::TypedRecord typed = JyTool::writeEffectMaterial(good);
  // Each cut keeps the first cut bytes, from none up to one short of the whole body, and the
  // creator must answer null every time; only the whole body reads.
  for (std::size_t cut = 0; cut < typed.body.size(); ++cut) {
    Jy::MemoryInputStream stream(typed.body.data(), static_cast<std::int32_t>(cut));
    Jy::Material* m = EffectMaterial::staticTypeInfo().creator<Jy::Material_creator>()->create(stream, meta);
    EXPECT_EQ(m, nullptr) << cut;
    delete m;
  }
  Jy::MemoryInputStream whole(typed.body.data(), static_cast<std::int32_t>(typed.body.size()));
  Jy::Material* m = EffectMaterial::staticTypeInfo().creator<Jy::Material_creator>()->create(whole, meta);
  EXPECT_NE(m, nullptr);
  delete m;
}

// The scene's key is four steps a priority plus the technique's bit; a
// priority from a file near the ends of the integer range saturates the key
// instead of wrapping it past the others.
TEST(EffectMaterialParameters, SceneKeysKeepThePrioritiesInOrder) {
  const std::int32_t priorities[] = {INT32_MIN,     INT32_MIN / 4 - 1, INT32_MIN / 4, -3,       0, 5,
                                     INT32_MAX / 4, INT32_MAX / 4 + 1, INT32_MAX - 1, INT32_MAX};
  for (const std::uint32_t flags : {0u, 2u}) {
    // Flags 2 give a technique bit of 1; flags 0 give 0.
    const std::int64_t bit = flags >> 1;
    std::int64_t previous = INT64_MIN;
    for (const std::int32_t priority : priorities) {
      EffectMaterialRecord r = oneTechnique();
      r.techniques[0].flags = flags;
      r.renderPriority = priority;
      Jy::ModelMeta meta;
      const auto m = read(r, meta);
      ASSERT_TRUE(m);
      const std::int64_t key = m->sceneRenderPriority();
      // The key worked out in 64 bits. INT32_MAX / 4 = 536870911 gives 2147483644 plus the bit.
      // INT32_MAX / 4 + 1 gives 2147483648, past INT32_MAX, so the key stops at INT32_MAX.
      const std::int64_t exact = std::int64_t{priority} * 4 + bit;
      if (exact >= INT32_MIN && exact <= INT32_MAX) {
        EXPECT_EQ(key, exact) << priority;
      } else {
        EXPECT_EQ(key, exact > 0 ? INT32_MAX : INT32_MIN) << priority;
      }
      // The priorities are listed in rising order, so the keys must never fall, saturated ones
      // included.
      EXPECT_GE(key, previous) << priority;
      previous = key;
    }
  }
}

TEST(EffectMaterialParameters, LookupsAndAnimationSlots) {
  EffectMaterialRecord r = oneTechnique();
  r.parameters = {EffectParameter::floats("a", {1.0f}), EffectParameter::floats("v", {0, 0, 0})};
  Jy::ModelMeta meta;
  const auto m = read(r, meta);
  ASSERT_TRUE(m);
  // find answers -1 for an unknown name, while get treats it as fatal.
  EXPECT_EQ(m->findParameterIndexByName("v"), 1);
  EXPECT_EQ(m->findParameterIndexByName("w"), -1);
  EXPECT_EQ(m->getParameterIndexByName("a"), 0);
  EXPECT_FATAL(m->getParameterIndexByName("w"));
  EXPECT_EQ(m->findTechnique("T"), 0);
  EXPECT_EQ(m->findTechnique("U"), -1);

  struct Case {
    float value;
    std::int32_t priority;
  };
  // Values beyond the integer range stop at its ends; one that is no number
  // leaves the priority as it was.
  for (const Case c :
       {Case{2.5f, 2}, Case{3.5f, 4}, Case{-1.5f, -2}, Case{0.49f, 0}, Case{3.0e9f, INT32_MAX},
        Case{-3.0e9f, INT32_MIN}, Case{2147483648.0f, INT32_MAX}, Case{-2147483648.0f, INT32_MIN},
        Case{std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
        Case{std::numeric_limits<float>::infinity(), INT32_MAX}, Case{-7.0f, -7}}) {
    // Slot -1 sets the render priority, rounding halves to even: 2.5 to 2, 3.5 to 4 and -1.5 to
    // -2. The NaN case follows -2147483648, so INT32_MIN there shows the priority left as it was.
    m->animatableSet(-1, c.value);
    EXPECT_EQ(m->renderPriority, c.priority) << c.value;
  }
  // The hash is computed first, so instanceHashDirty starts false. Writing the same value 1.0
  // keeps it false; a new value sets it.
  m->calculateInstanceHash();
  m->animatableSet(0, 1.0f);  // unchanged
  EXPECT_FALSE(m->instanceHashDirty);
  m->animatableSet(0, 2.0f);
  EXPECT_TRUE(m->instanceHashDirty);
  EXPECT_EQ(floatWord(m->parameters[0], 0), 2.0f);
  // A bool written to a float parameter stores 0.0f for false.
  m->animatableSet(0, false);
  EXPECT_EQ(floatWord(m->parameters[0], 0), 0.0f);
  m->animatableSet(1, Jy::Point3_float{1, 2, 3});
  EXPECT_EQ(floatWord(m->parameters[1], 2), 3.0f);
  // Slots from an animation file outside the table write nothing.
  m->animatableSet(2, 9.0f);
  m->animatableSet(99, Jy::Point3_float{1, 2, 3});
  EXPECT_EQ(m->animatableCategory(), 0x201000u);
}

// A model's tables as the loader leaves them: the shader-program and raw
// collections the record names, and the material read.
struct Tables {
  Jy::ModelMeta meta;
  Jy::ModelComponentCollection_ShaderProgram* programs = nullptr;
  Jy::ModelComponentRawCollection* raw = nullptr;

  // The shader-program collection and a raw collection under id 0xB0FF start empty. addProgram and
  // addBlob append entries whose indices the records then name.
  Tables() {
    programs = static_cast<Jy::ModelComponentCollection_ShaderProgram*>(
        &meta.addModelComponent(Jy::ModelComponentCollection_ShaderProgram::typeId));
    raw = static_cast<Jy::ModelComponentRawCollection*>(&meta.addModelComponent(0xB0FF));
  }
  void addProgram(const std::string& code) {
    Jy::Array<Jy::ShaderParameter> none;
    programs->add(Jy::StaticArray<const unsigned char>(reinterpret_cast<const unsigned char*>(code.data()),
                                                       static_cast<std::int32_t>(code.size())),
                  none);
  }
  // Returns the blob's index in the raw collection.
  std::int32_t addBlob(const std::vector<std::uint8_t>& bytes) {
    return raw->add(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
};

TEST(EffectMaterialReferences, PassesTakePooledProgramsAndTheirStatesAndPrototypesFollowThem) {
  Tables tables;
  tables.addProgram("vertex code");
  tables.addProgram("pixel code");
  tables.addProgram("other code");
  // A state blob of two entries, keys 4 and 6, whose index the pass names.
  const std::int32_t states = tables.addBlob(JyTool::stateBlob({{4, 1}, {6, 0x03020303}}));
  EffectMaterialRecord r = oneTechnique();
  // The pass names vertex program 0, pixel program 1 and the blob's index.
  r.techniques[0].passes[0] = {"P0", 0, 1, static_cast<std::uint32_t>(states)};
  const std::int32_t before = EffectMaterial::poolNodeCount();
  const auto a = read(r, tables.meta);
  const auto b = read(r, tables.meta);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->resolveReferences(tables.meta));
  ASSERT_TRUE(b->resolveReferences(tables.meta));
  const EffectMaterial::Pass& pass = a->techniques[0].passes[0];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pass.vertexProgram.items), 11), "vertex code");
  // Equal program bytes in two materials share one pooled block.
  EXPECT_EQ(pass.vertexProgram.items, b->techniques[0].passes[0].vertexProgram.items);  // pooled once
  ASSERT_EQ(pass.states.count, 2);
  EXPECT_EQ(pass.states[1].value, 0x03020303);
  EXPECT_EQ(a->prototypeHash(), b->prototypeHash());
  EXPECT_TRUE(a->prototypeEquals(*b));

  EffectMaterialRecord other = r;
  // Only the pixel program differs, which is enough to make the prototypes unequal and their
  // hashes differ.
  other.techniques[0].passes[0].pixelProgram = 2;
  const auto c = read(other, tables.meta);
  ASSERT_TRUE(c->resolveReferences(tables.meta));
  EXPECT_FALSE(a->prototypeEquals(*c));
  EXPECT_NE(a->prototypeHash(), c->prototypeHash());

  // A clone shares the pooled blocks and counts them.
  {
    std::unique_ptr<Jy::Material> copy(a->clone());
    EXPECT_TRUE(static_cast<EffectMaterial&>(*copy).prototypeEquals(*a));
  }
  // After the clone is destroyed, the pool holds at least as many nodes as before, since a and b
  // still hold theirs.
  EXPECT_GE(EffectMaterial::poolNodeCount(), before);

  EffectMaterialRecord bad = r;
  // Each bad case fails to resolve: program 3 with only three programs, blob 5 past the raw table,
  // a node parameter with no spaces, and effect source 9.
  bad.techniques[0].passes[0].vertexProgram = 3;
  EXPECT_FALSE(read(bad, tables.meta)->resolveReferences(tables.meta));
  bad = r;
  bad.techniques[0].passes[0].stateBlob = 5;
  EXPECT_FALSE(read(bad, tables.meta)->resolveReferences(tables.meta));
  bad = r;
  bad.parameters = {EffectParameter::node("n", 9, 0)};  // the meta has no spaces
  EXPECT_FALSE(read(bad, tables.meta)->resolveReferences(tables.meta));
  bad = r;
  bad.effectSourceIndex = 9;
  EXPECT_FALSE(read(bad, tables.meta)->resolveReferences(tables.meta));
}

TEST(EffectMaterialInstances, EqualValuesAreEqualInstancesAndTexturesCountByIdentity) {
  EffectMaterialRecord r = oneTechnique();
  r.parameters = {EffectParameter::floats("c", {1, 2, 3}), EffectParameter::textureFile("t", "")};
  // The texture parameter carries no value, so both materials start without a texture.
  r.parameters[1].hasValue = false;
  Jy::ModelMeta meta;
  const auto a = read(r, meta);
  const auto b = read(r, meta);
  a->resolveBitmapReferences();
  b->resolveBitmapReferences();
  // Equal values give equal hashes and equal instances.
  EXPECT_EQ(a->calculateInstanceHash(), b->calculateInstanceHash());
  EXPECT_TRUE(a->instanceEquals_hashSame(*b));

  Jy::SharedPointer<Jy::PlaneTexture> one(new Jy::PlaneTexture());
  Jy::SharedPointer<Jy::PlaneTexture> two(new Jy::PlaneTexture());
  // Textures compare by identity: two distinct textures, even both empty, make the instances
  // differ, and binding the same one makes them equal.
  a->setParameterValue(1, one.get());
  b->setParameterValue(1, two.get());
  EXPECT_NE(a->calculateInstanceHash(), b->calculateInstanceHash());
  EXPECT_FALSE(a->instanceEquals_hashSame(*b));
  b->setParameterValue(1, one.get());
  EXPECT_TRUE(a->instanceEquals_hashSame(*b));
  // Binding the same texture again changes nothing.
  a->calculateInstanceHash();
  a->setParameterValue(1, one.get());
  EXPECT_FALSE(a->instanceHashDirty);
  // -0.0 and 0.0 are different values.
  a->animatableSet(0, Jy::Point3_float{0.0f, 0.0f, 0.0f});
  b->animatableSet(0, Jy::Point3_float{-0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(a->instanceEquals_hashSame(*b));
}

}  // namespace

namespace {

TEST(EffectMaterialModel, TheWritersModelLoadsWithItsMaterialsResolved) {
  Jy::Fp::Model model;
  // loadModel reads the writer's sample model, resolving each material against it.
  ASSERT_TRUE(SceneTest::loadModel(model, JyTool::sampleEffectModel()));
  auto* lit = static_cast<EffectMaterial*>(model.findMaterialByName("lit"));
  ASSERT_NE(lit, nullptr);
  EXPECT_FALSE(lit->effectHeader.isNull());
  // Parameters 3 and 4 bind to the model's sun and sunDir nodes.
  EXPECT_EQ(lit->parameters[3].node, model.findSpaceByName("sun"));
  EXPECT_EQ(lit->parameters[4].node, model.findSpaceByName("sunDir"));
  EXPECT_EQ(std::string(lit->techniques[1].passes[0].pixelFunction.view().data, 5), "psLit");
  auto* unlit = static_cast<EffectMaterial*>(model.findMaterialByName("unlit"));
  ASSERT_NE(unlit, nullptr);
  // The techniques differ only in the one drawn: one prototype.
  EXPECT_EQ(unlit->prototypeIndex, lit->prototypeIndex);
  // The global repository is cleaned before the test ends, so later tests start with it empty.
  Jy::materialRepository.cleanup();
}

TEST(EffectMaterialModel, AModelWhoseMaterialCannotBeBuiltFailsItsLoad) {
  struct Case {
    const char* what;
    JyTool::ModelFile file;
  };
  std::vector<Case> cases;
  // Each case changes one part of the sample model: a vertex program index past the table, a light
  // parameter naming sunDir at space 2, an effect source blob that is not code, or the
  // shader-program table removed.
  JyTool::ModelFile file = JyTool::sampleEffectModel();
  file.materials[0] = JyTool::writeEffectMaterial([] {
    JyTool::EffectMaterialRecord r = JyTool::sampleEffectMaterial("x", 0);
    r.techniques[0].passes[0].vertexProgram = 1;
    return r;
  }());
  cases.push_back({"program block past the table", file});
  file = JyTool::sampleEffectModel();
  file.materials[0] = JyTool::writeEffectMaterial([] {
    JyTool::EffectMaterialRecord r = JyTool::sampleEffectMaterial("x", 0);
    r.parameters[3] = EffectParameter::node("lightColor", 10, 2);  // sunDir is no light
    return r;
  }());
  cases.push_back({"light parameter on a plain node", file});
  file = JyTool::sampleEffectModel();
  file.components[1] = JyTool::Component::rawCollection({JyTool::Bytes{}, JyTool::Bytes{'n', 'o', 't'}});
  cases.push_back({"effect source that does not compile", file});
  file = JyTool::sampleEffectModel();
  file.components.erase(file.components.begin());
  cases.push_back({"no shader-program table", file});
  for (const Case& c : cases) {
    Jy::Fp::Model model;
    // One material that cannot be built fails the whole model load.
    EXPECT_FALSE(SceneTest::loadModel(model, c.file)) << c.what;
  }
  Jy::materialRepository.cleanup();
}

}  // namespace

namespace {

TEST(EffectMaterialModel, LightParametersMoveToTheNodesOfTheSameNameElsewhere) {
  Jy::Fp::Model shown;
  Jy::Fp::Model table;
  ASSERT_TRUE(SceneTest::loadModel(shown, JyTool::sampleEffectModel()));
  ASSERT_TRUE(SceneTest::loadModel(table, JyTool::sampleEffectModel()));
  // The light parameters rebind to the nodes of the same name in table.
  shown.updateMaterialLightParametersFrom(table);
  auto* lit = static_cast<EffectMaterial*>(shown.findMaterialByName("lit"));
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->parameters[3].node, table.findSpaceByName("sun"));
  EXPECT_EQ(lit->parameters[4].node, table.findSpaceByName("sunDir"));
  // A model without such nodes changes nothing.
  Jy::Fp::Model bare;
  JyTool::ModelFile empty;
  empty.root.name = "bare";
  ASSERT_TRUE(SceneTest::loadModel(bare, empty));
  // bare has no sun or sunDir, so the bindings stay on table's nodes.
  shown.updateMaterialLightParametersFrom(bare);
  EXPECT_EQ(lit->parameters[3].node, table.findSpaceByName("sun"));
  Jy::materialRepository.cleanup();
}

// A ball model lit by its table's light is copied for the next ball: the
// copy's materials keep the table's light, and its own nodes move to the
// copy.
TEST(EffectMaterialModel, ACopyKeepsALightTakenFromAnotherModel) {
  Jy::Fp::Model shown;
  Jy::Fp::Model table;
  ASSERT_TRUE(SceneTest::loadModel(shown, JyTool::sampleEffectModel()));
  ASSERT_TRUE(SceneTest::loadModel(table, JyTool::sampleEffectModel()));
  auto* lit = static_cast<EffectMaterial*>(shown.findMaterialByName("lit"));
  ASSERT_NE(lit, nullptr);
  // Bound by hand to the other model's sun.
  lit->parameters[3].node = table.findSpaceByName("sun");
  Jy::Fp::Model copy;
  // copyTo gives copy its own materials and nodes.
  shown.copyTo(copy, 7, true);
  auto* copied = static_cast<EffectMaterial*>(copy.findMaterialByName("lit"));
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied, lit);
  // A node outside shown stays as it was, while sunDir, shown's own node, moves to copy's node of
  // that name.
  EXPECT_EQ(copied->parameters[3].node, table.findSpaceByName("sun"));
  EXPECT_EQ(copied->parameters[4].node, copy.findSpaceByName("sunDir"));
  Jy::materialRepository.cleanup();
}

}  // namespace

namespace {

TEST(EffectMaterialInstances, TheHashTakesEachTypesWordsAndReferences) {
  EffectMaterial m;
  const std::int32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  // The words each type adds to the hash: types 0, 1 and 7 add one, 2 adds four, 3 and 4 twelve, 5
  // and 6 sixteen, 13 two and 14 three. -1 marks types 8 to 12, which hash an address instead.
  const std::int32_t words[] = {1, 1, 4, 12, 12, 16, 16, 1, -1, -1, -1, -1, -1, 2, 3};
  m.parameters.allocate(15);
  Jy::SharedPointer<Jy::PlaneTexture> texture(new Jy::PlaneTexture());
  Jy::Fp::Transformable node;
  Jy::JenkinsHasher reference;
  for (int k = 0; k < 15; ++k) {
    EffectMaterial::Parameter& p = m.parameters[k];
    p.type = types[k];
    // Each word differs, e.g. k = 2 gives 0x02020202, 0x02020203 and so on, so taking the wrong
    // word count changes the hash.
    for (int w = 0; w < 16; ++w) p.value[w] = static_cast<std::uint32_t>(k * 0x01010101 + w);
    if (p.type == EffectMaterial::typeTexture) p.texture = texture.get();
    if (p.type > EffectMaterial::typeTexture && p.type < EffectMaterial::typeFloat2) p.node = &node;
    // Type 8 hashes its texture's address and types 9 to 12 their node's, each as 64 bits. The
    // other types hash their first words in order.
    if (words[k] < 0) {
      const void* object =
          p.type == 8 ? static_cast<const void*>(texture.get()) : static_cast<const void*>(&node);
      reference.add_u64(reinterpret_cast<std::uintptr_t>(object));
    } else {
      for (int w = 0; w < words[k]; ++w) reference.add_u32(p.value[w]);
    }
  }
  // The material hash must equal the same inputs run through one JenkinsHasher in parameter order.
  EXPECT_EQ(m.calculateInstanceHash(), reference.getValue().c);
  EXPECT_FALSE(m.instanceHashDirty);
  // Type 15 is no parameter type, and hashing it is fatal.
  m.parameters[2].type = 15;
  EXPECT_FATAL(m.calculateInstanceHash());
}

}  // namespace
