/*
 * Tests the two mesh surface modifiers, first alone and then inside loaded models. A morph adds
 * weight-scaled position and normal deltas to the surface it is given and renormalises the
 * normals. A skin blends joint vertex matrices per vertex, reading each vertex's weights from a
 * ranges array, and rebuilds positions from the source surface. Skins also decide which vertices
 * may be welded and remap their weights when vertices are renumbered. The model tests build a file
 * with a morph followed by a skin and check load order, animatable registration, refusal of
 * out-of-range records, and copies that deform apart from their source.
 */
#include "jy/scene/MeshSurfaceModifier.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/MaterialRepository.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Skeleton.h"
#include "jy/scene/TransformableMesh.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jym/JymWriter.h"

namespace {

using Jy::Matrix_float;
using Jy::Point3_float;
using Jy::Vector3_float;
using Jy::Fp::GeneralMeshSurface;
using Jy::Fp::MeshSurfaceModifier_Morph;
using Jy::Fp::MeshSurfaceModifier_Skin;
using Jy::Fp::Skeleton;
using JyTool::SkinWeight;

// Each component may differ by 1e-6, enough for the normalised and matrix-blended values below.
void expectNear(const Jy::Tuple3_float& got, const std::array<float, 3>& want) {
  EXPECT_NEAR(got.x, want[0], 1e-6f);
  EXPECT_NEAR(got.y, want[1], 1e-6f);
  EXPECT_NEAR(got.z, want[2], 1e-6f);
}

// Builds one morph target; it needs one position delta and one normal delta per vertex of the
// surface it morphs.
MeshSurfaceModifier_Morph::Node target(float weight, std::vector<Vector3_float> positions,
                                       std::vector<Vector3_float> normals) {
  MeshSurfaceModifier_Morph::Node t;
  t.weight = weight;
  for (const Vector3_float& p : positions) t.positionDeltas.add(p);
  for (const Vector3_float& n : normals) t.normalDeltas.add(n);
  return t;
}

// Worked through: (1, 1, 1) + 0.5 × (2, 0, 0) + 0 × (100, 100, 100) = (2, 1, 1). The normal is (0,
// 0, 1) + 0.5 × (0, 2, 0) = (0, 1, 1), then normalised. A zero weight cancels even a large delta.
TEST(MorphModifier, AddsWeightedDeltasToTheSourceOrToAnEarlierResult) {
  GeneralMeshSurface source;
  source.positions.add(Point3_float{1, 1, 1});
  source.normals.add(Vector3_float{0, 0, 1});
  MeshSurfaceModifier_Morph first;
  first.targets.add(target(0.5f, {{2, 0, 0}}, {{0, 2, 0}}));
  first.targets.add(target(0.0f, {{100, 100, 100}}, {{5, 5, 5}}));
  GeneralMeshSurface working;
  first.modify(source, working);
  expectNear(working.positions.items[0], {2, 1, 1});
  // (0, 1, 1) normalised.
  expectNear(working.normals.items[0], {0, 0.70710678f, 0.70710678f});

  // A later morph adds to what is there, not to the source.
  MeshSurfaceModifier_Morph second;
  // The second morph starts from working: (2, 1, 1) + 2 × (0, 0, 1) = (2, 1, 3). A zero normal
  // delta leaves the unit normal as it was.
  second.targets.add(target(2.0f, {{0, 0, 1}}, {{0, 0, 0}}));
  second.modify(source, working);
  expectNear(working.positions.items[0], {2, 1, 3});
  expectNear(working.normals.items[0], {0, 0.70710678f, 0.70710678f});

  // Slots are target numbers.
  EXPECT_TRUE(first.animatableAccepts(1));
  // With two targets only slots 0 and 1 exist. A morph has no name, cannot weld vertices, and
  // fails fatally on a slot past its targets. The clone keeps the weight just set as well as the
  // deltas.
  EXPECT_FALSE(first.animatableAccepts(2));
  first.animatableSet(1, 0.25f);
  EXPECT_EQ(first.targets.items[1].weight, 0.25f);
  EXPECT_FATAL(first.animatableSet(2, 1.0f));
  EXPECT_FATAL(first.animatableName());
  const std::unique_ptr<Jy::Fp::MeshSurfaceModifier> copy(first.clone());
  auto& copied = static_cast<MeshSurfaceModifier_Morph&>(*copy);
  ASSERT_EQ(copied.targets.count, 2);
  EXPECT_EQ(copied.targets.items[1].weight, 0.25f);
  EXPECT_EQ(copied.targets.items[0].positionDeltas.items[0].x, 2.0f);
  EXPECT_FATAL(first.areVerticesWeldable(0, 0));
}

// Vertex matrices planted directly: joint 1 scales by 2 and moves by
// (0, 0, 1), joint 4 turns a quarter about z; the others are the identity.
struct PlantedSkeleton {
  // The matrices take row vectors with the translation in the last row. Joint 1 maps (1, 0, 0) to
  // (2, 0, 1), and joint 4 maps it to (0, 1, 0).
  Jy::SharedPointer<Skeleton> skeleton{new Skeleton};
  PlantedSkeleton() {
    skeleton->setNJoints(5);
    skeleton->vertexMatrices.items[1] = Matrix_float{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 1, 1}};
    skeleton->vertexMatrices.items[4] = Matrix_float{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    skeleton->staleness = 0;
  }
};

// ranges starts at 0 and gains the running weight count after each vertex, so vertex i uses
// weights ranges[i] up to ranges[i + 1]. For the first skin test ranges is {0, 2, 4, 4, 6}.
std::unique_ptr<MeshSurfaceModifier_Skin> skinOf(Skeleton* skeleton,
                                                 const std::vector<std::vector<SkinWeight>>& perVertex) {
  auto skin = std::make_unique<MeshSurfaceModifier_Skin>();
  skin->setSkeleton(skeleton);
  skin->ranges.add(0);
  for (const auto& v : perVertex) {
    for (const SkinWeight& w : v) skin->weights.add({w.weight, w.joint});
    skin->ranges.add(skin->weights.count);
  }
  return skin;
}

TEST(SkinModifier, BlendsJointsAndTakesTheNormalFromTheFirstLargestWeight) {
  PlantedSkeleton planted;
  GeneralMeshSurface source;
  for (int i = 0; i < 4; ++i) {
    source.positions.add(Point3_float{1, 0, 0});
    source.normals.add(Vector3_float{1, 0, 0});
  }
  const auto owned = skinOf(planted.skeleton.get(), {
                                                        {{0.25f, 1}, {0.75f, 4}},
                                                        {{0.5f, 4}, {0.5f, 1}},
                                                        {},
                                                        {{0.5f, 1}, {0.5f, 4}},
                                                    });
  MeshSurfaceModifier_Skin& skin = *owned;
  GeneralMeshSurface working;
  skin.modify(source, working);
  struct Case {
    const char* what;
    std::array<float, 3> position;
    std::array<float, 3> normal;
  };
  // Vertex 0 is 0.25 × (2, 0, 1) + 0.75 × (0, 1, 0) = (0.5, 0.75, 0.25). Its normal goes through
  // joint 4's matrix alone, with no translation. Vertex 3 takes joint 1's normal, which is scaled
  // to (2, 0, 0) and not renormalised.
  const Case cases[] = {
      {"0.25 on joint 1, 0.75 on joint 4: normal of joint 4", {0.5f, 0.75f, 0.25f}, {0, 1, 0}},
      {"equal weights: normal of the first listed joint", {1.0f, 0.5f, 0.5f}, {0, 1, 0}},
      {"no weights: the origin, the previous vertex's normal matrix", {0, 0, 0}, {0, 1, 0}},
      {"equal weights listed the other way", {1.0f, 0.5f, 0.5f}, {2, 0, 0}},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].what);
    expectNear(working.positions.items[i], cases[i].position);
    expectNear(working.normals.items[i], cases[i].normal);
  }
  EXPECT_TRUE(skin.transformsToWorldSpace());
}

TEST(SkinModifier, WeldsEqualListsInAnyOrderAndMapsVertexBlocks) {
  const auto owned = skinOf(nullptr, {
                                         {{0.5f, 2}, {0.5f, 7}},
                                         {{0.5f, 7}, {0.5f, 2}},
                                         {{0.5f, 7}, {0.50001f, 2}},
                                         {{0.5f, 7}, {0.5f, 3}},
                                         {},
                                         {},
                                     });
  MeshSurfaceModifier_Skin& skin = *owned;
  EXPECT_TRUE(skin.areVerticesWeldable(0, 1));
  EXPECT_FALSE(skin.areVerticesWeldable(0, 2));
  EXPECT_FALSE(skin.areVerticesWeldable(0, 3));
  EXPECT_FALSE(skin.areVerticesWeldable(0, 4));
  EXPECT_TRUE(skin.areVerticesWeldable(4, 5));

  // New vertex 0 takes old vertex 2's weights (joint 7, then joint 2 at 0.50001) and new vertex 1
  // takes old vertex 0's (joints 2 and 7). The ranges become {0, 2, 4}.
  Jy::DynamicArray<std::int32_t> newToOld;
  newToOld.add(2);
  newToOld.add(0);
  skin.map(newToOld);
  ASSERT_EQ(skin.vertexCount(), 2);
  ASSERT_EQ(skin.weights.count, 4);
  EXPECT_EQ(skin.ranges.items[1], 2);
  EXPECT_EQ(skin.ranges.items[2], 4);
  EXPECT_EQ(skin.weights.items[1].weight, 0.50001f);
  EXPECT_EQ(skin.weights.items[2].joint, 2);
  EXPECT_EQ(skin.weights.items[3].joint, 7);
  EXPECT_FATAL(skin.map(newToOld));  // old vertex 2 is gone now
}

// ---------------------------------------------------------------- in models

class ModifierModelTest : public ::testing::Test {
 protected:
  // Builds the model file shared by these tests: one test material and a two-joint skeleton where
  // joint 1 is the child of joint 0. Its mesh has one three-vertex triangle with a zero-weight
  // morph, then a skin tying vertex 0 to joint 0, vertex 1 to joint 1 and vertex 2 to half of
  // each. The root's children give spaces in the order root, mesh, joint 0, joint 1, which
  // surfaceOf and the copy test index into.
  void SetUp() override {
    Jy::TypeInfo::update();
    file.materials = {SceneTest::testMaterial(nullptr)};
    JyTool::Skeleton two;
    two.joints.resize(2);
    two.joints[1].parent = 0;
    file.components.push_back(JyTool::Component::skeletonCollection({two}));
    JyTool::GeneralMesh mesh;
    JyTool::MeshSurface& s = mesh.surfaces.emplace_back();
    s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s.triangles = {{0, 1, 2}};
    JyTool::SurfaceDeformation& d = mesh.deformations.emplace_back();
    d.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    d.modifiers.push_back(JyTool::writeMorph({{0.0f, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {}}}));
    d.modifiers.push_back(JyTool::writeSkin(0, {{{1.0f, 0}}, {{1.0f, 1}}, {{0.5f, 0}, {0.5f, 1}}}));
    file.components.push_back(JyTool::Component::meshCollection({mesh}));
    file.root = SceneTest::named("root");
    file.root.children.push_back(JyTool::Node::mesh(0));
    file.root.children.push_back(JyTool::Node::joint(0, 0));
    file.root.children.back().children.push_back(JyTool::Node::joint(0, 1));
  }
  void TearDown() override { Jy::materialRepository.cleanup(); }

  GeneralMeshSurface& surfaceOf(Jy::Fp::Model& model) {
    auto* node = static_cast<Jy::Fp::Transformable_Mesh*>(model.spaces.items[1]);
    return static_cast<Jy::Fp::GeneralMesh*>(node->mesh())->surface(0);
  }

  JyTool::ModelFile file;
};

TEST_F(ModifierModelTest, ModifiersRunInRecordOrderAndFollowTheirAnimatables) {
  Jy::Fp::Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, file));
  GeneralMeshSurface& surface = surfaceOf(model);
  ASSERT_EQ(surface.modifiers.count, 2);
  auto& morph = static_cast<MeshSurfaceModifier_Morph&>(*surface.modifiers.items[0]);
  auto& skin = static_cast<MeshSurfaceModifier_Skin&>(*surface.modifiers.items[1]);
  // Only the skin counts as a world-space modifier here.
  EXPECT_EQ(surface.worldSpaceModifierCount, 1);
  // The morph and the skeleton are animatables of the model.
  int found = 0;
  for (Jy::Animatable* a : model.animatables) found += a == &morph || a == skin.skeleton;
  EXPECT_EQ(found, 2);

  // Move joint 1 up by 2: the skin starts again from the loaded surface, so
  // the morph before it has no effect on the positions.
  morph.animatableSet(0, 1.0f);
  skin.skeleton->animatableSet(5, 2.0f);
  GeneralMeshSurface working;
  surface.applyModifiers(working);
  expectNear(working.positions.items[0], {0, 0, 0});
  // Vertex 2 is 0.5 × (0, 1, 0) from joint 0 plus 0.5 × (0, 3, 0) from the moved joint 1, giving
  // (0, 2, 0). Vertex 0 follows joint 0 alone and stays at the origin.
  expectNear(working.positions.items[1], {1, 2, 0});
  expectNear(working.positions.items[2], {0, 2, 0});
}

TEST_F(ModifierModelTest, RecordsThatWouldReadOutsideTheirDataFailTheLoad) {
  struct Case {
    const char* what;
    void (*spoil)(JyTool::SurfaceDeformation&);
  };
  const Case cases[] = {
      {"morph deltas fewer than the vertices",
       [](JyTool::SurfaceDeformation& s) {
         s.modifiers[0] = JyTool::writeMorph({{1.0f, {{0, 0, 1}, {0, 0, 1}}, {}}});
       }},
      {"skin joint beyond the skeleton",
       [](JyTool::SurfaceDeformation& s) {
         s.modifiers[1] = JyTool::writeSkin(0, {{{1.0f, 0}}, {{1.0f, 2}}, {}});
       }},
      {"negative skin joint",
       [](JyTool::SurfaceDeformation& s) {
         s.modifiers[1] = JyTool::writeSkin(0, {{{1.0f, -1}}, {}, {}});
       }},
      {"skeleton index outside the collection",
       [](JyTool::SurfaceDeformation& s) {
         s.modifiers[1] = JyTool::writeSkin(1, {{{1.0f, 0}}, {}, {}});
       }},
      {"skin ranges for fewer vertices than the surface has",
       [](JyTool::SurfaceDeformation& s) {
         s.modifiers[1] = JyTool::writeSkin(0, {{{1.0f, 0}}, {}});
       }},
      {"skin ranges not ascending",
       [](JyTool::SurfaceDeformation& s) {
         JyTool::RecordBytes b;
         b.u32(JyTool::typeSkinModifier).u32(0).u32(2).f(1).s32(0).f(1).s32(0).u32(3).u32(2).u32(1);
         s.modifiers[1] = b;
       }},
      {"skin ranges past the weight count",
       [](JyTool::SurfaceDeformation& s) {
         JyTool::RecordBytes b;
         b.u32(JyTool::typeSkinModifier).u32(0).u32(2).f(1).s32(0).f(1).s32(0).u32(3).u32(1).u32(3);
         s.modifiers[1] = b;
       }},
  };
  // Each case spoils a copy of the file, so the fixture's file stays loadable for the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JyTool::ModelFile spoilt = file;
    c.spoil(spoilt.components[1].meshes[0].deformations[0]);
    Jy::Fp::Model model;
    EXPECT_FALSE(SceneTest::loadModel(model, spoilt));
  }
}

TEST_F(ModifierModelTest, ACopiedMeshDeformsWithTheCopysSkeletonAndMorph) {
  Jy::Fp::Model source;
  ASSERT_TRUE(SceneTest::loadModel(source, file));
  Jy::Fp::Model copy;
  // Copying with cloneCopyMesh gives the copy its own mesh, whose skin must point at the copy's
  // skeleton, not the source's.
  source.copyTo(copy, Jy::Fp::Transformable_Mesh::cloneCopyMesh, false);
  auto& sourceSkin = static_cast<MeshSurfaceModifier_Skin&>(*surfaceOf(source).modifiers.items[1]);
  auto& copySkin = static_cast<MeshSurfaceModifier_Skin&>(*surfaceOf(copy).modifiers.items[1]);
  ASSERT_NE(copySkin.skeleton, nullptr);
  EXPECT_NE(copySkin.skeleton, sourceSkin.skeleton);
  // The copy's joints drive the copy's skin.
  EXPECT_EQ(static_cast<Jy::Fp::Joint*>(copy.spaces.items[3])->skeleton().get(), copySkin.skeleton);
  copySkin.skeleton->animatableSet(5, 2.0f);
  // The morphs differ too, so the copy's modifiers are objects of their own and not shared with
  // the source.
  EXPECT_NE(surfaceOf(copy).modifiers.items[0], surfaceOf(source).modifiers.items[0]);
  GeneralMeshSurface moved;
  surfaceOf(copy).applyModifiers(moved);
  // Moving the copy's joint 1 moves only the copy's vertex 1; the source's vertex keeps its loaded
  // (1, 0, 0).
  expectNear(moved.positions.items[1], {1, 2, 0});
  GeneralMeshSurface still;
  surfaceOf(source).applyModifiers(still);
  expectNear(still.positions.items[1], {1, 0, 0});
}

}  // namespace

namespace {

TEST_F(ModifierModelTest, WhatNoNodeHoldsIsNotListed) {
  // No mesh node and no joints: the mesh, its morph and skin and the
  // skeleton go with the load, so none of them may stay an animatable.
  file.root.children.clear();
  Jy::Fp::Model model;
  // The load still succeeds with only the root as a node.
  ASSERT_TRUE(SceneTest::loadModel(model, file));
  // The root and the test material's two.
  ASSERT_EQ(model.animatables.count, 3);
  // Checks every remaining animatable, so neither a morph nor a skeleton from the dropped mesh can
  // be among the three.
  for (Jy::Animatable* a : model.animatables) {
    EXPECT_EQ(dynamic_cast<MeshSurfaceModifier_Morph*>(a), nullptr);
    EXPECT_EQ(dynamic_cast<Skeleton*>(a), nullptr);
  }
}

}  // namespace
