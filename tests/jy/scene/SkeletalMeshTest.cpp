// Skinned meshes: the record and what loading refuses, CPU skinning of every
// weight and joint form, bounds and the model matrix from the skeleton, the
// skeleton's single listing on a scene, copies; and on a headless context the
// writer's two-joint cylinder drawn with GPU skinning, bending when its bend
// joint turns, and picked where it bent to.
#include "jy/scene/MultiStreamSkeletalMesh.h"

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/support/GlTestSupport.h"
#include "tools/jym/JymWriter.h"
#include "tools/jym/SkinnedCylinder.h"

using namespace Jy;
using JyTool::Node;
using JyTool::StaticElement;

namespace {

// Short elements name their content by a code like this, where element() below gives a usage and a
// type instead.
constexpr std::uint8_t kPosition = 0;  // short code: Float3 position

using SceneTest::translation;

// Joints 0..n-1 all under joint 0; joint j's vertex matrix moves by
// (10 j, 0, 0).
JyTool::Skeleton spread(int n) {
  JyTool::Skeleton s;
  for (int j = 0; j < n; ++j) {
    JyTool::SkeletonJoint joint;
    // With every joint under joint 0, whose translation is zero, joint 3 carries a skinned point
    // 30 further along x. Skinned points only move in x, so y and z keep their stored values.
    joint.local = translation(10.0f * static_cast<float>(j), 0, 0);
    s.joints.push_back(joint);
  }
  return s;
}

// One vertex's bytes, repeated for the three corners of one triangle.
struct Layout {
  // Matches vertex.size() in every layout here, because surfaceOf lays three copies of vertex end
  // to end with this stride.
  std::uint32_t stride = 0;
  std::vector<StaticElement> elements;
  std::vector<std::uint8_t> vertex;
};

// Appends raw vertex bytes. f copies each float in host byte order, u16 writes the low byte first,
// and every call returns *this so calls chain.
struct VertexBytes {
  std::vector<std::uint8_t> bytes;
  VertexBytes& f(std::initializer_list<float> values) {
    for (float v : values) {
      std::uint8_t b[4];
      std::memcpy(b, &v, 4);
      bytes.insert(bytes.end(), b, b + 4);
    }
    return *this;
  }
  VertexBytes& u8(std::initializer_list<std::uint8_t> values) {
    bytes.insert(bytes.end(), values);
    return *this;
  }
  VertexBytes& u16(std::initializer_list<std::uint16_t> values) {
    for (std::uint16_t v : values)
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    return *this;
  }
};

// A full element with usage and type and no short code; the third field stays 0.
StaticElement element(std::uint16_t offset, std::uint8_t usage, std::uint32_t type) {
  return StaticElement{offset, usage, 0, type, std::nullopt};
}

// Only an offset and a short code; usage and type are left 0, so the code alone says what the
// bytes hold.
StaticElement shortElement(std::uint16_t offset, std::uint8_t code) {
  return StaticElement{offset, 0, 0, 0, code};
}

// Position (1, 2, 3) Float3, Float4 weights, UByte4 joints.
Layout floatLayout(std::array<float, 4> weights, std::array<std::uint8_t, 4> joints) {
  Layout l;
  l.stride = 32;
  // Position takes bytes 0 to 11, the four float weights 12 to 27, and the four byte joints 28 to
  // 31, for a stride of 32.
  l.elements = {shortElement(0, kPosition), shortElement(12, JyTool::shortJointWeightsFloat4),
                shortElement(28, JyTool::shortJointIndicesUByte4)};
  l.vertex = VertexBytes{}
                 .f({1, 2, 3, weights[0], weights[1], weights[2], weights[3]})
                 .u8({joints[0], joints[1], joints[2], joints[3]})
                 .bytes;
  return l;
}

// Three identical vertices indexed 0, 1, 2 with 16-bit indices, so every deformed point of the
// triangle equals that one vertex's result. skeleton picks an entry of the collection.
JyTool::SkeletalSurface surfaceOf(const Layout& l, std::uint32_t skeleton = 0) {
  JyTool::SkeletalSurface s;
  s.skeleton = skeleton;
  JyTool::StaticStream stream;
  stream.stride = l.stride;
  stream.elements = l.elements;
  for (int k = 0; k < 3; ++k) stream.data.insert(stream.data.end(), l.vertex.begin(), l.vertex.end());
  s.surface.streams = {stream};
  s.surface.indexCount = 3;
  s.surface.indices = VertexBytes{}.u16({0, 1, 2}).bytes;
  return s;
}

// A model whose root hangs the skinned mesh (mesh 0) from a mesh node named
// "mesh", with the skeletons in its collection.
JyTool::ModelFile modelOf(const JyTool::SkeletalMesh& mesh, std::vector<JyTool::Skeleton> skeletons) {
  JyTool::ModelFile file;
  file.materials = {SceneTest::testMaterial(nullptr)};
  // The collection component is added only when skeletons is non-empty; the "no skeleton
  // collection" case depends on this.
  if (!skeletons.empty()) file.components.push_back(JyTool::Component::skeletonCollection(skeletons));
  JyTool::Component meshes;
  meshes.skeletalMeshes = {mesh};
  file.components.push_back(meshes);
  file.root = SceneTest::named("root");
  Node holder = Node::mesh(0);
  holder.name = "mesh";
  file.root.children.push_back(holder);
  return file;
}

JyTool::SkeletalMesh meshOf(const Layout& l) {
  JyTool::SkeletalMesh m;
  m.surfaces = {surfaceOf(l)};
  return m;
}

Fp::Space& meshNode(Fp::Model& model) { return model.getSpaceByName(PureString("mesh")); }

// The cast assumes the "mesh" node's renderable is a MultiStreamSkeletalMesh, which is true of
// every model built by modelOf.
MultiStreamSkeletalMesh& meshOf(Fp::Model& model) {
  return static_cast<MultiStreamSkeletalMesh&>(*meshNode(model).renderable);
}

class SkeletalMeshTest : public ::testing::Test {
 protected:
  // Type information is refreshed before any model loads in a test.
  void SetUp() override { TypeInfo::update(); }
};

TEST_F(SkeletalMeshTest, EveryWeightAndJointFormSkinsTheVertex) {
  using JyTool::elementFloat4;
  using JyTool::elementUByte4Reversed;
  using JyTool::usageJointIndices;
  using JyTool::usageJointWeights;
  struct Case {
    const char* name;
    Layout layout;
    Point3_float expected;
  };
  Layout bytesWeights;
  // Weights are four normalized bytes at 12 to 15, with 255 on the first; joints are bytes at 16
  // to 19, with 3 first. The result is x = 1 + 30 = 31.
  bytesWeights.stride = 20;
  bytesWeights.elements = {shortElement(0, kPosition), element(12, usageJointWeights, JyTool::elementUByte4N),
                           shortElement(16, JyTool::shortJointIndicesUByte4)};
  bytesWeights.vertex = VertexBytes{}.f({1, 2, 3}).u8({255, 0, 0, 0, 3, 0, 0, 0}).bytes;
  Layout reversed;
  reversed.stride = 32;
  reversed.elements = {shortElement(0, kPosition), shortElement(12, JyTool::shortJointWeightsFloat4),
                       element(28, usageJointIndices, elementUByte4Reversed)};
  // Half the weight sits on the first slot and half on the last.
  reversed.vertex = VertexBytes{}.f({1, 2, 3, 0.5f, 0.0f, 0.0f, 0.5f}).u8({9, 8, 7, 6}).bytes;
  Layout floatJoints;
  // Joints are four floats at 28 to 43, which loading rounds to whole indices.
  floatJoints.stride = 44;
  floatJoints.elements = {shortElement(0, kPosition), shortElement(12, JyTool::shortJointWeightsFloat4),
                          element(28, usageJointIndices, elementFloat4)};
  floatJoints.vertex = VertexBytes{}.f({1, 2, 3, 0.25f, 0.25f, 0.25f, 0.25f, 1.4f, 2.6f, 0.0f, 3.0f}).bytes;
  Layout halves;
  halves.stride = 28;
  // Position is four halves at 0 to 7 (the last one padding), weights are floats at 8 to 23, and
  // joints are bytes at 24 to 27. A weight of 1 on joint 4 gives x = 1 + 40 = 41.
  halves.elements = {element(0, JyTool::usagePosition, 0xa88046),
                     shortElement(8, JyTool::shortJointWeightsFloat4),
                     shortElement(24, JyTool::shortJointIndicesUByte4)};
  // 1, 2, 3 as halves, two bytes of padding.
  halves.vertex = VertexBytes{}.u16({0x3C00, 0x4000, 0x4200, 0}).f({1, 0, 0, 0}).u8({4, 0, 0, 0}).bytes;

  // Traces: half and half gives 0.5·(1+20) + 0.5·(1+50) = 36; reversed gives 0.5·(1+60) +
  // 0.5·(1+90) = 76; float joints give 1 + 0.25·(10+30+0+30) = 18.5.
  const Case cases[] = {
      {"half and half on joints 2 and 5", floatLayout({0.5f, 0.5f, 0, 0}, {2, 5, 0, 0}), {36, 2, 3}},
      {"byte weight 255 is one", bytesWeights, {31, 2, 3}},
      // Joints 6, 7, 8, 9 for weights 0..3: weight 0 on 6, weight 3 on 9.
      {"reversed bytes", reversed, {76, 2, 3}},
      // Joints 1, 3, 0, 3 (2.6 rounds up, 1.4 down).
      {"float joints round to the nearest", floatJoints, {18.5f, 2, 3}},
      {"half positions", halves, {41, 2, 3}},
      // Weights are used as stored: none, and the vertex collapses.
      {"no weight", floatLayout({0, 0, 0, 0}, {1, 1, 1, 1}), {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fp::Model model;
    // Ten joints keep every index used here (at most 9) inside the skeleton.
    ASSERT_TRUE(SceneTest::loadModel(model, modelOf(meshOf(c.layout), {spread(10)})));
    DynamicArray<Point3_float> points;
    // CPU skinning writes one point per vertex into points.
    meshOf(model).surface(0).getDeformedGeometry(points);
    ASSERT_EQ(points.count, 3);
    for (const Point3_float& p : points) {
      EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
      EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
      EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
  }
}

TEST_F(SkeletalMeshTest, ByteWeight255IsOneWithinAnUlp) {
  Layout l;
  l.stride = 20;
  l.elements = {shortElement(0, kPosition), element(12, JyTool::usageJointWeights, JyTool::elementUByte4N),
                shortElement(16, JyTool::shortJointIndicesUByte4)};
  // A position far from 0 keeps the rounding of the weight visible.
  l.vertex = VertexBytes{}.f({1000, 0, 0}).u8({255, 0, 0, 0, 0, 0, 0, 0}).bytes;
  Fp::Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, modelOf(meshOf(l), {spread(1)})));
  DynamicArray<Point3_float> points;
  meshOf(model).surface(0).getDeformedGeometry(points);
  ASSERT_EQ(points.count, 3);
  EXPECT_FLOAT_EQ(points.items[0].x, 1000.0f);
}

TEST_F(SkeletalMeshTest, LoadingRefusesWhatSkinningOrThePaletteCouldNotUse) {
  // Weight 1 on joint 1; each case below spoils one part of this layout, mesh or collection.
  const Layout good = floatLayout({1, 0, 0, 0}, {1, 0, 0, 0});
  struct Case {
    const char* name;
    JyTool::ModelFile file;
  };
  std::vector<Case> cases;
  const auto add = [&](const char* name, JyTool::SkeletalMesh mesh, std::vector<JyTool::Skeleton> skeletons) {
    cases.push_back({name, modelOf(mesh, std::move(skeletons))});
  };
  {
    JyTool::SkeletalMesh m = meshOf(good);
    m.surfaces.clear();
    // A mesh with no surfaces at all.
    add("no surface", m, {spread(2)});
  }
  {
    JyTool::SkeletalMesh m = meshOf(good);
    // spread(2) has joints 0 and 1 only, so 2 is one past the end.
    m.boundJoint = 2;
    add("bound joint past the skeleton", m, {spread(2)});
  }
  {
    JyTool::SkeletalMesh m = meshOf(good);
    m.surfaces[0].skeleton = 1;
    add("skeleton past the collection", m, {spread(2)});
  }
  add("no skeleton collection", meshOf(good), {});
  add("a vertex names a joint past the skeleton", meshOf(floatLayout({1, 0, 0, 0}, {0, 0, 2, 0})),
      {spread(2)});
  // 78 joints, one more than the 77 that the final load accepts.
  add("78 joints do not fit the palette", meshOf(good), {spread(78)});
  {
    Layout l = good;
    // A second joint-index element at the same offset as the first.
    l.elements.push_back(shortElement(28, JyTool::shortJointIndicesReversed));
    add("two joint-index elements", meshOf(l), {spread(2)});
  }
  {
    Layout l = good;
    // Element 1 is the weights; the position and joints remain.
    l.elements.erase(l.elements.begin() + 1);
    add("no weights", meshOf(l), {spread(2)});
  }
  {
    Layout l = good;
    // Plain UByte4 instead of the normalized UByte4N that the byte-weight case reads.
    l.elements[1] = element(12, JyTool::usageJointWeights, JyTool::elementUByte4);
    add("weights of a type skinning cannot read", meshOf(l), {spread(2)});
  }
  {
    Layout l = good;
    // Puts short code 10 in place of the joint indices; loading refuses it.
    l.elements[2] = shortElement(28, 10);
    add("short code 10", meshOf(l), {spread(2)});
  }
  {
    Layout l;
    l.stride = 44;
    l.elements = {shortElement(0, kPosition), shortElement(12, JyTool::shortJointWeightsFloat4),
                  element(28, JyTool::usageJointIndices, JyTool::elementFloat4)};
    // Joint -1 in the first float joint slot, with weight 1 on that slot.
    l.vertex = VertexBytes{}.f({1, 2, 3, 1, 0, 0, 0, -1, 0, 0, 0}).bytes;
    add("a negative float joint", meshOf(l), {spread(2)});
    l.vertex = VertexBytes{}.f({1, 2, 3, 1, 0, 0, 0, NAN, 0, 0, 0}).bytes;
    add("a float joint that is not a number", meshOf(l), {spread(2)});
  }
  {
    JyTool::SkeletalMesh m = meshOf(good);
    JyTool::StaticSurface& s = m.surfaces[0].surface;
    // indexType 2 with twelve bytes that read as the 32-bit indices 0, 1, 2.
    s.indexType = 2;
    s.indices = VertexBytes{}.u16({0, 0, 1, 0, 2, 0}).bytes;
    add("32-bit indices", m, {spread(2)});
  }
  {
    JyTool::SkeletalMesh m = meshOf(good);
    JyTool::StaticStream second;
    second.stride = 4;
    // A second stream of three 4-byte vertices that holds the joint indices, while the weights
    // stay in the first stream.
    second.elements = {shortElement(0, JyTool::shortJointIndicesUByte4)};
    second.data.assign(12, 0);
    m.surfaces[0].surface.streams.push_back(second);
    add("joints in the second stream", m, {spread(2)});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fp::Model model;
    // Each spoilt file must fail to load on its own fresh model.
    EXPECT_FALSE(SceneTest::loadModel(model, c.file));
  }
  // The good forms of the same: 77 joints is the palette's size.
  Fp::Model model;
  // The unspoilt layout loads with 77 joints, the palette's size.
  EXPECT_TRUE(SceneTest::loadModel(model, modelOf(meshOf(good), {spread(77)})));
}

TEST_F(SkeletalMeshTest, BoundsAndModelMatrixFollowTheSkeletonNotTheNode) {
  JyTool::SkeletalMesh mesh = meshOf(floatLayout({1, 0, 0, 0}, {1, 0, 0, 0}));
  mesh.boundJoint = 1;
  // A sphere in joint 1's space with centre (1, 0, 0) and radius 2.
  mesh.sphere = {1, 0, 0, 2};
  JyTool::ModelFile file = modelOf(mesh, {spread(2)});
  // The holder node is moved 100 up in y; none of the results below show that offset.
  file.root.children[0].local = translation(0, 100, 0);
  Fp::Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, file));
  MultiStreamSkeletalMesh& m = meshOf(model);
  Fp::Space& node = meshNode(model);
  Fp::Skeleton& skeleton = *m.surface(0).skeleton();

  BoundingSphere_float world;
  m.getBoundingSphere(node, world);
  // Joint 1's vertex matrix moves by (10, 0, 0), so the centre (1, 0, 0) lands at (11, 0, 0).
  EXPECT_EQ(world.centre, (Point3_float{11, 0, 0}));
  EXPECT_FLOAT_EQ(world.radius, 2.0f);
  // Scaling joint 1 by 3 along y grows the sphere by the largest axis.
  Matrix_float scaled = Matrix_float::identity;
  scaled.m[5] = 3.0f;
  scaled.m[12] = 10.0f;
  // Slot 4 is joint 1. The matrix keeps x at 10 and scales y by 3, so the radius becomes 2 · 3 =
  // 6.
  skeleton.animatableSet(4, scaled);
  m.getBoundingSphere(node, world);
  EXPECT_FLOAT_EQ(world.radius, 6.0f);

  // Never culled by the node, whatever the camera.
  Fp::OrthoCamera camera;
  // A default camera and then one moved 1e6 along x both give intersecting; setDirty makes the
  // moved camera recompute its matrices.
  EXPECT_EQ(m.bound(node, camera), Fp::boundIntersecting);
  camera.localMatrix.m[12] = 1e6f;
  camera.setDirty(Fp::Space::dirtyAll);
  EXPECT_EQ(m.bound(node, camera), Fp::boundIntersecting);

  Matrix_float out;
  // The model matrix is the identity with flags 0; the node's own transform does not enter it.
  EXPECT_EQ(m.getModelMatrix(node, out), 0);
  EXPECT_EQ(std::memcmp(out.m, Matrix_float::identity.m, sizeof out.m), 0);
  Matrix_float mirror = Matrix_float::identity;
  mirror.m[0] = -1.0f;
  // Slot 0 is joint 0. Mirroring its x makes getModelMatrix report modelMirrored while the matrix
  // stays the identity.
  skeleton.animatableSet(0, mirror);
  EXPECT_EQ(m.getModelMatrix(node, out), Fp::Renderable::modelMirrored);
  EXPECT_EQ(std::memcmp(out.m, Matrix_float::identity.m, sizeof out.m), 0);
}

TEST_F(SkeletalMeshTest, ASceneListsASharedSkeletonOnce) {
  JyTool::ModelFile file = modelOf(meshOf(floatLayout({1, 0, 0, 0}, {0, 0, 0, 0})), {spread(1)});
  // A second node hangs the same mesh 0, giving two renderables over one skeleton.
  Node second = Node::mesh(0);
  second.name = "second";
  file.root.children.push_back(second);
  Fp::Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, file));
  Fp::Skeleton* skeleton = meshOf(model).surface(0).skeleton();
  Fp::Scene scene;
  scene.add(model);
  // Two renderables, but the shared skeleton is listed for per-frame work once.
  ASSERT_EQ(scene.perFrameResources.count, 1);
  EXPECT_EQ(scene.perFrameResources.items[0], skeleton);
  EXPECT_EQ(scene.renderables.count, 2);
  // Taking only the "mesh" node out leaves no listing, even though "second" remains; removing the
  // model afterwards keeps the count at 0.
  meshNode(model).removeFrom(scene);
  EXPECT_EQ(scene.perFrameResources.count, 0);
  scene.remove(model);
  EXPECT_EQ(scene.perFrameResources.count, 0);
}

TEST_F(SkeletalMeshTest, APaletteHoldsThreeColumnsOfEachVertexMatrix) {
  Matrix_float m[2];
  for (int k = 0; k < 16; ++k) {
    m[0].m[k] = static_cast<float>(k);
    m[1].m[k] = static_cast<float>(100 + k);
  }
  float palette[24] = {};
  // Vec4 k of a matrix gathers m[k], m[k+4], m[k+8] and m[k+12] for k = 0 to 2, so m[3], m[7],
  // m[11] and m[15] never reach the palette. The second matrix starts at float 12.
  MultiStreamSkeletalMeshSurface::fillPalette(m, 2, palette);
  const float expected[24] = {0,   4,   8,   12,  1,   5,   9,   13,  2,   6,   10,  14,
                              100, 104, 108, 112, 101, 105, 109, 113, 102, 106, 110, 114};
  for (int k = 0; k < 24; ++k) EXPECT_EQ(palette[k], expected[k]) << k;
}

TEST_F(SkeletalMeshTest, ACopiedModelSkinsByItsOwnSkeleton) {
  Fp::Model model;
  ASSERT_TRUE(
      SceneTest::loadModel(model, modelOf(meshOf(floatLayout({1, 0, 0, 0}, {1, 0, 0, 0})), {spread(2)})));
  Fp::Model copy;
  // Names shared; the copy's mesh node gets a mesh of its own.
  model.copyTo(copy, 3, false);
  MultiStreamSkeletalMesh& original = meshOf(model);
  MultiStreamSkeletalMesh& copied = meshOf(copy);
  ASSERT_NE(&original, &copied);
  ASSERT_NE(copied.surface(0).skeleton(), nullptr);
  EXPECT_NE(copied.surface(0).skeleton(), original.surface(0).skeleton());
  // Geometry and material pointers are shared with the original; only the skeleton differs.
  EXPECT_EQ(copied.surface(0).geometry(), original.surface(0).geometry());
  EXPECT_EQ(copied.surface(0).material(), original.surface(0).material());

  // Moving the original's joint moves only the original.
  original.surface(0).skeleton()->animatableSet(4, 50.0f);
  DynamicArray<Point3_float> a;
  DynamicArray<Point3_float> b;
  original.surface(0).getDeformedGeometry(a);
  copied.surface(0).getDeformedGeometry(b);
  ASSERT_EQ(a.count, 3);
  ASSERT_EQ(b.count, 3);
  // The original gives 1 + 50 = 51; the copy still gives 1 + 10 = 11.
  EXPECT_FLOAT_EQ(a.items[0].x, 51.0f);
  EXPECT_FLOAT_EQ(b.items[0].x, 11.0f);
}

// ---------------------------------------------------------------- drawing

constexpr int kSize = 64;
// The orthographic view: x from -3 to 3 across, z from -1 to 5 up, looking
// along +y from y = -10.
constexpr float kViewHalf = 3.0f;
// With kViewHalf, the view spans z from 2 - 3 = -1 up to 2 + 3 = 5.
constexpr float kViewCentreZ = 2.0f;

// Draws the writer's two-joint cylinder, plus an orthographic camera, on a 64 by 64 headless GL
// surface; the scene owns the cylinder model between SetUp and TearDown.
class SkinnedCylinderGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeInfo::update();
    surface = HostTest::makeCurrentHeadless(kSize, kSize);
    ASSERT_TRUE(surface);
    // Stops here if making the surface current recorded any failure, before the context is built
    // on it.
    ASSERT_FALSE(HasFailure());
    gWindow = surface.get();
    context = std::make_unique<GraphicsContext>(display);
    graphics = std::make_unique<Graphics>(*context);
    // The graphics object stays locked for the whole test.
    graphics->lock();

    JyTool::ModelFile file = JyTool::SkinnedCylinder::model();
    Node camera =
        Node::of(JyTool::typeOrthoCamera, {-kViewHalf, kViewHalf, -kViewHalf, kViewHalf, 1.0f, 100.0f});
    camera.name = "camera";
    // Axes x, z, -y: the camera's -z looks along +y.
    camera.local = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, -10, kViewCentreZ, 1};
    file.root.children.push_back(camera);
    ASSERT_TRUE(SceneTest::loadModel(model, file));
    // The model is uploaded to the context before the scene takes it, so draws find its GPU data.
    model.upload(*context, false);
    scene.add(model);
    scene.cameraIndex = 0;
    // The camera node added above is the only camera, and it becomes index 0.
    ASSERT_EQ(scene.cameras.count, 1);
  }
  void TearDown() override {
    // Release runs the reverse of SetUp: the scene lets go of the model, its GPU data is freed,
    // and then graphics and context go. The bitmap repository is left initialized afterwards.
    scene.remove(model);
    model.removeFrom(*context);
    graphics.reset();
    materialRepository.shutdown();
    bitmapRepository.shutdown();
    bitmapRepository.initialize();
    context.reset();
    gWindow = nullptr;
  }

  void draw() {
    // Scene updates run before every render, which is where stale skeletons recompute.
    scene.updateOn(*context);
    ::glViewport(0, 0, kSize, kSize);
    // The scene leaves clearing to its owner: depth writes must be on for it.
    ::glDepthMask(GL_TRUE);
    ::glClearColor(0, 0, 0, 1);
    ::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.render(*graphics, RenderFlags{});
    // Any GL error raised by the render fails the draw.
    ASSERT_EQ(::glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // Whether the pixel showing world point (x, ·, z) has the cylinder's
  // colour.
  static bool covered(float x, float z) {
    // Example: x = 1.6 gives (4.6 / 6) · 64 ≈ 49.07, so the pixel column is 49. Rows map z the
    // same way, with z = 2 at row 32.
    const int px = static_cast<int>((x + kViewHalf) / (2 * kViewHalf) * kSize);
    const int py = static_cast<int>((z - kViewCentreZ + kViewHalf) / (2 * kViewHalf) * kSize);
    unsigned char rgba[4] = {};
    ::glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Only the cylinder's colour passes this test; the cleared black background fails it.
    return rgba[0] > 200 && rgba[1] > 150 && rgba[2] < 80;
  }

  // The "jointMatrices" the last draw left in its program: the vertex
  // matrices' first three columns.
  void expectPalette() {
    Fp::Skeleton& s = skeleton();
    std::vector<float> expected(static_cast<std::size_t>(12 * s.nJoints()));
    // The expected palette is built by the same fillPalette from the skeleton's current vertex
    // matrices, 12 floats per joint.
    MultiStreamSkeletalMeshSurface::fillPalette(s.vertexMatrices.items, s.nJoints(), expected.data());
    GLint program = 0;
    ::glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    ASSERT_NE(program, 0);
    // Every one of the 3 · nJoints vec4 uniforms must exist in the current program and match
    // exactly, element by element.
    for (int k = 0; k < 3 * s.nJoints(); ++k) {
      const std::string name = "jointMatrices[" + std::to_string(k) + "]";
      const GLint at = ::glGetUniformLocation(static_cast<GLuint>(program), name.c_str());
      ASSERT_GE(at, 0) << name;
      float v[4] = {};
      ::glGetUniformfv(static_cast<GLuint>(program), at, v);
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(v[c], expected[static_cast<std::size_t>(4 * k + c)]) << name << " " << c;
    }
  }

  Fp::Skeleton& skeleton() {
    // The static cast assumes the writer's mesh node holds a MultiStreamSkeletalMesh.
    auto& mesh = static_cast<MultiStreamSkeletalMesh&>(
        *model.getSpaceByName(PureString(JyTool::SkinnedCylinder::meshNode)).renderable);
    return *mesh.surface(0).skeleton();
  }

  std::unique_ptr<Host::HeadlessSurface> surface;
  Display display{DisplayConfig{kSize, kSize}};
  std::unique_ptr<GraphicsContext> context;
  std::unique_ptr<Graphics> graphics;
  Fp::Model model;
  Fp::Scene scene;
};

TEST_F(SkinnedCylinderGlTest, TheCylinderBendsOnScreenAndIsPickedWhereItBent) {
  using namespace JyTool::SkinnedCylinder;
  Fp::Space& node = model.getSpaceByName(PureString(JyTool::SkinnedCylinder::meshNode));
  const Fp::Renderable& renderable = *node.renderable;
  const Fp::RenderableSurface* hit = nullptr;
  // A segment along +y through where the bent tip will be.
  const Point3_float across{1.6f, -5.0f, height * 0.5f};
  const Vector3_float along{0.0f, 10.0f, 0.0f};

  draw();
  // Upright, the cylinder covers x = 0 both low and high, and x = 1.6 is empty. The segment
  // misses, returning kNoHit and leaving hit null.
  EXPECT_TRUE(covered(0.0f, height * 0.9f));
  EXPECT_TRUE(covered(0.0f, height * 0.1f));
  EXPECT_FALSE(covered(1.6f, height * 0.5f));
  EXPECT_EQ(renderable.intersectSegmentMin(node, across, along, hit), kNoHit);
  EXPECT_EQ(hit, nullptr);

  // The bend joint (its node's slot 0 forwards to skeleton slot 4) turns a
  // quarter about y: the upper half now points along +x.
  Quaternion_float turn;
  // A quarter turn (π/2) about y takes +z to +x.
  turn.setRotation(Vector3_float{0.0f, 1.0f, 0.0f}, 1.5707963f);
  int slot = 0;
  // animatableForward rewrites slot to the skeleton's slot and returns the skeleton as the target.
  Animatable* target = model.getSpaceByName(PureString(bendJoint)).animatableForward(slot);
  ASSERT_EQ(target, &skeleton());
  target->animatableSet(slot, turn);
  const Point3_float tip =
      skeleton().currentVertexMatrices().items[1].transformPoint(Point3_float{0, 0, height});
  ASSERT_GT(tip.x, 1.8f) << "the turn points the tip along +x";

  draw();
  // Only the upper half moved: x = 0 is empty high up but still covered low down, and x = 1.6 now
  // shows the bent part.
  EXPECT_FALSE(covered(0.0f, height * 0.9f));
  EXPECT_TRUE(covered(0.0f, height * 0.1f));
  EXPECT_TRUE(covered(1.6f, height * 0.5f));
  const float t = renderable.intersectSegmentMin(node, across, along, hit);
  // Starting at y = -5, the segment reaches the surface at y = -radius after 5 - radius of its 10
  // units, so t = (5 - radius) / 10.
  EXPECT_NEAR(t, (5.0f - radius) / 10.0f, 0.01f);
  EXPECT_EQ(hit, &renderable.surface(0));

  // The program holds the bent skeleton's palette, three columns per joint.
  expectPalette();

  // Drawing again without a write leaves the picture and the palette as
  // they were.
  draw();
  // Both the palette and the picture still match the bent skeleton.
  expectPalette();
  EXPECT_TRUE(covered(1.6f, height * 0.5f));
  EXPECT_FALSE(covered(0.0f, height * 0.9f));
}

}  // namespace
