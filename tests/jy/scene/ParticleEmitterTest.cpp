// Emitter nodes in model files: what a record holds and what it may not,
// the pre-warm at load and at reset, the model's tables, scene membership,
// the animatable switch, force-field links and copies.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectElementParticleEmitter.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/jy/scene/ParticleTestSupport.h"
#include "tools/jym/JymDump.h"
#include "tools/jym/JymWriter.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTool::Curve;
using JyTool::Emitter;
using JyTool::ModelFile;
using JyTool::Node;
using SceneTest::named;
using SceneTest::sameParticles;

namespace {

using E = ParticleEmitter;

class ParticleEmitterTest : public ::testing::Test {
 protected:
  // Loaded materials are registered in the global repository, so clearing it after each test keeps
  // one test's materials from showing up in the next.
  void TearDown() override { Jy::materialRepository.cleanup(); }
};

// Ten a second over a 1 s cycle, lives of 1 to 2 s, speeds 1 to 2.
Emitter sparks() {
  Emitter e;
  e.name = "sparks";
  // A fixed seed gives every load of this emitter the same random sequence, which the particle
  // comparisons below rely on.
  e.seed = 99;
  e.capacity = 64;
  e.shapeType = JyTool::typeShapeSphere;
  e.shapeValues = {1, 0.5f, 0, 0.3f};
  e.curves[E::curveRate] = Curve::constant(10);
  e.curves[E::curveLifeLower] = Curve::constant(1);
  e.curves[E::curveLifeUpper] = Curve::constant(2);
  e.curves[E::curveSpeedLower] = Curve::constant(1);
  e.curves[E::curveSpeedUpper] = Curve::constant(2);
  e.curves[E::curveSizeLower] = e.curves[E::curveSizeUpper] = Curve::constant(1);
  e.curves[E::curveSpeedFactor] = Curve::constant(1);
  return e;
}

// A root, a gravity field (position 1) and the emitter node (position 2),
// placed at x = 3; one material and a mesh collection of one mesh.
ModelFile withEmitter(const Emitter& emitter) {
  ModelFile file;
  // Two materials make index 1 valid and index 2 the first past the table.
  file.materials = {SceneTest::testMaterial("spark"), SceneTest::testMaterial("smoke")};
  JyTool::GeneralMesh mesh;
  // A collection of one triangle mesh makes mesh index 0 valid and index 1 the first past it.
  mesh.surfaces = {{0, true, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}};
  file.components = {JyTool::Component::meshCollection({mesh})};
  file.root = named("root");
  // The gravity field goes in at position 1, after the root at 0, so forceFields = {1} links to
  // it.
  file.root.children.push_back(named("gravity", Node::of(JyTool::typeConstantField, {0, 0, -10})));
  Node node = named("emitter", Node::particleEmitter(emitter));
  node.local[12] = 3;
  file.root.children.push_back(node);
  return file;
}

EffectElement_ParticleEmitter& emitterNode(Model& model) {
  return static_cast<EffectElement_ParticleEmitter&>(model.getSpaceByName("emitter"));
}

TEST_F(ParticleEmitterTest, RecordsOfEveryKindReadBackAsWritten) {
  std::vector<std::pair<const char*, Emitter>> cases;
  Emitter facing = sparks();
  facing.kindValues = {0.1f, 0.7f};
  facing.curves[E::curveAlpha] = Curve::through({{0, 0}, {0.2f, 1}, {1, 0}});
  // Links to the gravity node at position 1.
  facing.forceFields = {1};
  cases.emplace_back("facing quads, keyed alpha, a field", facing);
  Emitter stretched = sparks();
  stretched.flags |= E::kindStretched << E::kindShift;
  stretched.kindValues = {0.5f, 0.25f};
  stretched.name.reset();
  cases.emplace_back("stretched quads, no name", stretched);
  Emitter meshes = sparks();
  meshes.flags |= E::kindMesh << E::kindShift;
  // Lists the single mesh 0 twice.
  meshes.meshes = {0, 0};
  meshes.shapeType = JyTool::typeShapeCylinderSurface;
  meshes.shapeValues = {-1, 2, 3, 0, 0.5f};
  cases.emplace_back("meshes, a cylinder without bottom cap", meshes);
  Emitter kind3 = sparks();
  kind3.flags |= E::kindStretchedWithMeshes << E::kindShift;
  kind3.kindValues = {0.2f, 0.4f};
  cases.emplace_back("stretched quads listing meshes", kind3);
  Emitter animated = sparks();
  animated.flags |= 1u << E::textureModeShift;
  animated.tilesAcross = 4;
  animated.tilesDown = 2;
  animated.frameCount = 8;
  animated.frameRate = 12;
  animated.loopStartFrame = 2;
  animated.material = 1;
  animated.shapeType = JyTool::typeShapeDiskJetZ;
  animated.shapeValues = {1, 2, 0.1f, 0.2f};
  cases.emplace_back("texture frames, second material", animated);
  for (const auto& [what, emitter] : cases) {
    const ModelFile file = withEmitter(emitter);
    std::string text;
    // The dump of the written bytes must match the text describeModel gives for the source. On a
    // mismatch the dump is printed.
    EXPECT_TRUE(JyTool::dumpModel(JyTool::writeModel(file), text)) << what << "\n" << text;
    EXPECT_EQ(text, JyTool::describeModel(file)) << what;
  }
}

TEST_F(ParticleEmitterTest, KindBlocksSetTheAnglesAndTheStretch) {
  Emitter stretched = sparks();
  stretched.flags |= E::kindStretched << E::kindShift;
  stretched.kindValues = {0.5f, 0.25f};
  Model a;
  ASSERT_TRUE(SceneTest::loadModel(a, withEmitter(stretched)));
  const ParticleEmitter& s = *emitterNode(a).emitter();
  EXPECT_EQ(s.stretch[0], 0.5f);
  EXPECT_EQ(s.stretch[1], 0.25f);
  // The stretched kind copies both kind values into stretch and leaves the second start angle at
  // 0.
  EXPECT_EQ(s.startAngleRange[1], 0.0f);
  // A kind-3 record carries no stretch: its quads are as long as their size.
  Emitter kind3 = sparks();
  kind3.flags |= E::kindStretchedWithMeshes << E::kindShift;
  kind3.kindValues = {0.2f, 0.4f};
  kind3.meshes = {0};
  Model b;
  ASSERT_TRUE(SceneTest::loadModel(b, withEmitter(kind3)));
  const ParticleEmitter& k = *emitterNode(b).emitter();
  // Kind 3 puts its second value into the start angle range instead and leaves stretch at its
  // defaults of 1 and 0.
  EXPECT_EQ(k.stretch[0], 1.0f);
  EXPECT_EQ(k.stretch[1], 0.0f);
  EXPECT_EQ(k.startAngleRange[1], 0.4f);
  EXPECT_EQ(k.meshes.count, 1);
}

TEST_F(ParticleEmitterTest, RecordsTheStepCannotRunFailTheLoad) {
  struct Case {
    const char* what;
    std::function<void(Emitter&)> change;
  };
  // keys(n) builds n keys at rising times i/n, all with value 1, so only the key count can make a
  // case fail.
  const auto keys = [](int n) {
    std::vector<std::array<float, 2>> k;
    for (int i = 0; i < n; ++i) k.push_back({static_cast<float>(i) / static_cast<float>(n), 1.0f});
    return Curve::through(k);
  };
  const Case cases[] = {
      {"a negative capacity", [](Emitter& e) { e.capacity = -1; }},
      {"more sprites than the quad buffer", [](Emitter& e) { e.capacity = 16385; }},
      {"a material past the table", [](Emitter& e) { e.material = 2; }},
      {"a negative material", [](Emitter& e) { e.material = -1; }},
      {"the abstract shape", [](Emitter& e) { e.shapeType = 0x2000; }},
      {"no shape", [](Emitter& e) { e.shapeType = 0; }},
      {"a node id for a shape", [](Emitter& e) { e.shapeType = 0x1001; }},
      {"257 alpha keys on sprites", [&](Emitter& e) { e.curves[E::curveAlpha] = keys(257); }},
      {"257 size keys on sprites", [&](Emitter& e) { e.curves[E::curveSizeUp] = keys(257); }},
      {"keys out of order",
       [](Emitter& e) {
         // The key times go backwards, 0.5 then 0.2.
         e.curves[E::curveLifeLower] = Curve::through({{0.5f, 1}, {0.2f, 1}});
       }},
      {"a mesh past the collection",
       [](Emitter& e) {
         e.flags |= E::kindMesh << E::kindShift;
         e.meshes = {1};
       }},
      {"a pre-warm with no step",
       [](Emitter& e) {
         e.prewarmTime = 1;
         e.prewarmStep = 0;
       }},
      {"a pre-warm of 100001 steps",
       [](Emitter& e) {
         // 100001 steps is one past the 100000 in longPrewarm, which loads.
         e.prewarmTime = 100001;
         e.prewarmStep = 1;
       }},
      {"frame-rate animation without frames", [](Emitter& e) { e.flags |= 1u << E::textureModeShift; }},
      {"runs-per-life animation without frames", [](Emitter& e) { e.flags |= 2u << E::textureModeShift; }},
      {"a loop start at the frame count",
       [](Emitter& e) {
         e.flags |= 1u << E::textureModeShift;
         e.frameCount = 4;
         e.loopStartFrame = 4;
       }},
      {"a negative frame rate",
       [](Emitter& e) {
         e.flags |= 1u << E::textureModeShift;
         e.frameCount = 4;
         e.frameRate = -1;
       }},
      {"tiles across not a power of two",
       [](Emitter& e) {
         e.flags |= 3u << E::textureModeShift;
         e.tilesAcross = 3;
       }},
      {"a field past the transformables", [](Emitter& e) { e.forceFields = {3}; }},
      {"a node that is no field", [](Emitter& e) { e.forceFields = {0}; }},
      {"a negative field position", [](Emitter& e) { e.forceFields = {-1}; }},
  };
  for (const Case& c : cases) {
    Emitter e = sparks();
    c.change(e);
    Model model;
    EXPECT_FALSE(SceneTest::loadModel(model, withEmitter(e))) << c.what;
    // A failed load leaves the model with no spaces at all.
    EXPECT_EQ(model.spaces.count, 0) << c.what;
  }
  // The limits themselves load; meshes may have many keys on any curve.
  Emitter atLimits = sparks();
  atLimits.capacity = 16384;
  atLimits.curves[E::curveAlpha] = keys(256);
  Emitter meshKeys = sparks();
  meshKeys.flags |= E::kindMesh << E::kindShift;
  meshKeys.curves[E::curveAlpha] = keys(300);
  Emitter longPrewarm = sparks();
  longPrewarm.prewarmTime = 100000;
  longPrewarm.prewarmStep = 1;
  longPrewarm.capacity = 1;
  // With rate 0 and capacity 1, the 100000-step pre-warm has at most one particle to step.
  longPrewarm.curves[E::curveRate] = Curve::constant(0);
  for (const Emitter& e : {atLimits, meshKeys, longPrewarm}) {
    Model model;
    EXPECT_TRUE(SceneTest::loadModel(model, withEmitter(e)));
  }
}

TEST_F(ParticleEmitterTest, AFieldWithoutForceLawCannotBeLinked) {
  ModelFile file = withEmitter(sparks());
  // A quadratic field with one value replaces gravity at position 1, and linking the emitter to it
  // fails the load.
  file.root.children[0] = named("pull", Node::of(JyTool::typeQuadraticField, {4}));
  file.root.children[1].emitter.forceFields = {1};
  Model model;
  EXPECT_FALSE(SceneTest::loadModel(model, file));
}

TEST_F(ParticleEmitterTest, LinkedFieldsPushTheParticles) {
  Emitter e = sparks();
  e.forceFields = {1};
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, withEmitter(e)));
  EffectElement_ParticleEmitter& node = emitterNode(model);
  ASSERT_EQ(node.emitter()->forceFields.count, 1);
  for (int i = 0; i < 10; ++i) node.process(0.05f);
  Model free;
  // free is the same emitter with the same seed but no field, so the two models spawn matching
  // particles and differ only in the push.
  ASSERT_TRUE(SceneTest::loadModel(free, withEmitter(sparks())));
  for (int i = 0; i < 10; ++i) emitterNode(free).process(0.05f);
  const ParticleEmitter& pushed = *node.emitter();
  const ParticleEmitter& plain = *emitterNode(free).emitter();
  ASSERT_EQ(pushed.count, plain.count);
  ASSERT_GT(pushed.count, 0);
  for (std::int32_t i = 0; i < pushed.count; ++i) {
    const Particle& p = pushed.particles()[i];
    // age times life is the time a particle has lived. So a particle of life 2 at age 0.25 has
    // felt -10 for 0.5 s and is 5 slower along z.
    EXPECT_NEAR(p.velocity.z - plain.particles()[i].velocity.z, -10.0f * p.age * p.life, 1e-3f);
  }
}

// A 2 s pre-warm in 0.5 s steps must equal four process(0.5) calls on a cold load of the same
// emitter.
TEST_F(ParticleEmitterTest, ThePrewarmRunsAtLoadAndAtResetUnderTheNodesTransform) {
  Emitter warm = sparks();
  warm.prewarmTime = 2;
  warm.prewarmStep = 0.5f;
  Model warmed;
  ASSERT_TRUE(SceneTest::loadModel(warmed, withEmitter(warm)));
  Model cold;
  ASSERT_TRUE(SceneTest::loadModel(cold, withEmitter(sparks())));
  EffectElement_ParticleEmitter& node = emitterNode(cold);
  EXPECT_EQ(node.emitter()->count, 0);
  for (int i = 0; i < 4; ++i) node.process(0.5f);
  const ParticleEmitter* warmedEmitter = emitterNode(warmed).emitter();
  ASSERT_NE(warmedEmitter, nullptr);
  const ParticleEmitter& w = *warmedEmitter;
  ASSERT_GT(w.count, 10);
  EXPECT_TRUE(sameParticles(w, *node.emitter()));
  // The tolerance of 5 only checks that the pre-warmed particles spawned around the node's x = 3,
  // not at the origin.
  EXPECT_NEAR(w.particles()[0].position.x, 3.0f, 5.0f);  // around the node at x = 3

  // Reset restarts and warms again: the same particles as after the load.
  SharedPointer<ParticleEmitter> loaded(new ParticleEmitter);
  // Snapshots the emitter as loaded, before the steps and the reset below.
  w.cloneInto(false, *loaded);
  EffectElement_ParticleEmitter& warmNode = emitterNode(warmed);
  for (int i = 0; i < 7; ++i) warmNode.process(0.1f);
  warmNode.reset();
  EXPECT_TRUE(sameParticles(w, *loaded));
  // Matching random state shows the reset both restarted the sequence and repeated the pre-warm
  // exactly.
  EXPECT_EQ(w.random.state, loaded->random.state);
}

TEST_F(ParticleEmitterTest, TheNodeIsAProcessableAndTheEmitterAnAnimatable) {
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, withEmitter(sparks())));
  EffectElement_ParticleEmitter& node = emitterNode(model);
  ASSERT_EQ(model.processables.count, 1);
  EXPECT_EQ(model.processables.items[0], static_cast<Processable*>(&node));
  model.processables.items[0]->process(0.5f);
  // 0.5 s at ten a second gives 5 particles.
  EXPECT_EQ(node.emitter()->count, 5);

  ParticleEmitter& e = *node.emitter();
  Animatable* slot = nullptr;
  for (Animatable* a : model.animatables) {
    // Picks the animatable in the emitter category, which must be the emitter itself.
    if (a->animatableCategory() == Animatable::categoryParticleEmitter) slot = a;
  }
  ASSERT_EQ(slot, static_cast<Animatable*>(&e));
  EXPECT_EQ(*slot->animatableName(), PureString("sparks"));
  struct Set {
    bool useFloat;
    float value;
    bool stopped;
  };
  for (const Set s :
       {Set{false, 1, true}, Set{false, 0, false}, Set{true, 0.7f, true}, Set{true, 0.5f, false}}) {
    // Property 3 switches emission: bool true stops it and false resumes it. As a float, 0.7 stops
    // it and 0.5 resumes it.
    if (s.useFloat)
      slot->animatableSet(3, s.value);
    else
      slot->animatableSet(3, s.value != 0);
    EXPECT_EQ((e.flags & E::flagEmissionStopped) != 0, s.stopped) << s.value;
  }
}

TEST_F(ParticleEmitterTest, OnlyEmittersWithAPoolJoinTheScene) {
  // A capacity of 0 keeps the node out of the scene's renderables, and 8 lists it once.
  for (const std::int32_t capacity : {0, 8}) {
    Emitter e = sparks();
    e.capacity = capacity;
    Model model;
    ASSERT_TRUE(SceneTest::loadModel(model, withEmitter(e)));
    Scene scene;
    scene.add(model);
    std::int32_t listed = 0;
    for (Space* s : scene.renderables) listed += s == &emitterNode(model) ? 1 : 0;
    EXPECT_EQ(listed, capacity != 0 ? 1 : 0) << capacity;
    scene.remove(model);
  }
}

TEST_F(ParticleEmitterTest, CopiesShareOrOwnTheEmitterByTheFlags) {
  Emitter e = sparks();
  // The mesh kind gives the copies meshes to compare, telling shared meshes from owned ones.
  e.flags |= E::kindMesh << E::kindShift;
  e.meshes = {0};
  Model source;
  ASSERT_TRUE(SceneTest::loadModel(source, withEmitter(e)));
  EffectElement_ParticleEmitter& original = emitterNode(source);
  // Stepping the source first gives the copies state to match.
  for (int i = 0; i < 5; ++i) original.process(0.1f);
  const ParticleEmitter& mine = *original.emitter();

  struct Case {
    std::uint32_t flags;
    bool cloneMaterials;
    bool shared, ownMeshes;
  };
  // Bit 0 keeps the names; 4 gives the copy its own emitter, 2 its own
  // meshes.
  const Case cases[] = {{1, false, true, false},
                        {4 | 1, false, false, false},
                        {4 | 2 | 1, true, false, true},
                        {0xFFFFFFFFu, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags);
    Model copy;
    source.copyTo(copy, c.flags, c.cloneMaterials);
    EffectElement_ParticleEmitter& node = emitterNode(copy);
    ParticleEmitter& theirs = *node.emitter();
    EXPECT_EQ(&theirs == &mine, c.shared);
    ASSERT_EQ(copy.processables.count, 1);
    // A shared emitter is the same object, so the state checks would prove nothing.
    if (c.shared) continue;
    EXPECT_TRUE(sameParticles(theirs, mine));
    EXPECT_EQ(theirs.random.state, mine.random.state);
    EXPECT_EQ(theirs.cyclePosition, mine.cyclePosition);
    // An emitter of its own takes its own repository slot.
    EXPECT_NE(theirs.repositorySlot, mine.repositorySlot);
    EXPECT_EQ(theirs.meshes.items[0].get() != mine.meshes.items[0].get(), c.ownMeshes);
    // The material is the copy's own entry at the same position, or a clone.
    ModelMeta meta;
    copy.getModelMeta(meta);
    // The copied emitter's material sits at index 0 of the copy's own meta.
    EXPECT_EQ(meta.index(*theirs.material()), 0);
    EXPECT_EQ(theirs.material() != mine.material(), c.cloneMaterials || c.flags == 0xFFFFFFFFu);
    // Stepped alike, the two go on alike.
    SharedPointer<ParticleEmitter> twin(new ParticleEmitter);
    // twin starts from the source's state and is stepped with the source node's world matrix
    // alongside the copy's node. So the copy must step exactly as an independent clone would.
    mine.cloneInto(false, *twin);
    for (int i = 0; i < 5; ++i) {
      node.process(0.1f);
      twin->process(0.1f, original.worldMatrix());
    }
    EXPECT_TRUE(sameParticles(theirs, *twin));
  }
}

}  // namespace
