// Scene lists: renderables with their holes and parallel arrays, cameras and
// lights joining and leaving through the nodes, whole models.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jy/scene/Camera.h"
#include "jy/scene/Light.h"
#include "jy/scene/Model.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/Scene.h"
#include "tests/support/FatalCatcher.h"

using namespace Jy;
using namespace Jy::Fp;

namespace {

// A surface with no material that draws nothing, so these tests only exercise the scene's lists.
class TestSurface : public RenderableSurface {
 public:
  Material* material() const override { return nullptr; }
  void setMaterial(Material&) override {}
  void render(Graphics&, PassParameters_*, const float*, std::uint32_t) const override {}
};

// A renderable of a given number of surfaces; it joins a scene only when it
// has surfaces, as drawable meshes do.
class TestRenderable : public Renderable {
 public:
  explicit TestRenderable(std::int32_t surfaces) : surfaceCount(surfaces) {}

  // Every index maps to the one shared surface, and removing a surface only lowers the count.
  std::int32_t nSurfaces() const override { return surfaceCount; }
  const RenderableSurface& surface(std::int32_t) const override { return theSurface; }
  RenderableSurface& surface(std::int32_t) override { return theSurface; }
  void removeSurface(std::int32_t) override { --surfaceCount; }
  void getBoundingSphere(const Space&, BoundingSphere_float& sphere) const override {
    sphere = BoundingSphere_float{{0.0f, 0.0f, 0.0f}, 1.0f};
  }
  int bound(const Space&, const Camera&) const override { return 1; }
  int bound(const Frustum&, const Matrix_float&) const override { return 1; }
  float intersectSegmentMin(const Space&, const Point3_float&, const Vector3_float&,
                            const RenderableSurface*&) const override {
    return 2.0f;
  }
  // Withholding the base call is what keeps the zero-surface node "empty" out of the model test's
  // lists.
  void addTo(Space& node, Scene& scene) override {
    if (surfaceCount > 0) Renderable::addTo(node, scene);
  }

  std::int32_t surfaceCount;
  TestSurface theSurface;
};

// The heap node and renderable are handed to a model by the caller.
Transformable* drawing(const char* name, std::int32_t surfaces, std::uint32_t userFlags = 0) {
  auto* node = new Transformable(PureString(name));
  node->renderable = new TestRenderable(surfaces);
  node->userFlags = userFlags;
  return node;
}

// Nodes join through the Space base interface. Adding a camera that is already listed returns its
// index and changes nothing. explicitCamera takes precedence over cameraIndex.
TEST(SceneTest, CamerasJoinOnceAndLeaveMovingLaterOnesDown) {
  Scene scene;
  PerspectiveCamera a;
  OrthoCamera b;
  PerspectiveCamera c;
  Space& na = a;
  Space& nb = b;
  Space& nc = c;
  na.addTo(scene);
  nb.addTo(scene);
  nc.addTo(scene);
  EXPECT_EQ(scene.add(b), 1);  // already listed: its position
  ASSERT_EQ(scene.cameras.count, 3);
  scene.cameraIndex = 1;
  EXPECT_EQ(scene.currentCamera(), &b);
  scene.explicitCamera = &c;
  EXPECT_EQ(scene.currentCamera(), &c);
  // Removing b shifts c from index 2 down to 1. Removing it a second time is fatal.
  nb.removeFrom(scene);
  ASSERT_EQ(scene.cameras.count, 2);
  EXPECT_EQ(scene.cameras.items[0], &a);
  EXPECT_EQ(scene.cameras.items[1], &c);
  EXPECT_TRUE(scene.renderables.count == 0 && scene.lights.count == 0);
  EXPECT_FATAL(nb.removeFrom(scene));
}

// The list becomes d, ambient, d. Removing d drops the first match, leaving ambient, d. Removing
// an absent light is fatal, and lights never enter the camera list.
TEST(SceneTest, LightsJoinEveryTimeAndLeaveFirstMatchFirst) {
  Scene scene;
  DirectionalLight d;
  AmbientLight ambient;
  Space& nd = d;
  Space& na = ambient;
  nd.addTo(scene);
  na.addTo(scene);
  nd.addTo(scene);  // no duplicate check
  ASSERT_EQ(scene.lights.count, 3);
  nd.removeFrom(scene);
  ASSERT_EQ(scene.lights.count, 2);
  EXPECT_EQ(scene.lights.items[0], &ambient);
  EXPECT_EQ(scene.lights.items[1], &d);
  na.removeFrom(scene);
  nd.removeFrom(scene);
  EXPECT_EQ(scene.lights.count, 0);
  EXPECT_FATAL(na.removeFrom(scene));
  EXPECT_EQ(scene.cameras.count, 0);
}

// Each slot has 48 matrix floats and one cull code. A removed slot becomes a null hole that keeps
// its matrices, and removing an absent node changes nothing.
TEST(SceneTest, RemovedRenderablesLeaveHolesThatTheNextAdditionFills) {
  Scene scene;
  Transformable a;
  Transformable b;
  Transformable c;
  EXPECT_EQ(scene.addRenderable(a), 0);
  EXPECT_EQ(scene.addRenderable(b), 1);
  EXPECT_EQ(scene.renderMatrices.count, 2 * 48);
  EXPECT_EQ(scene.cullCodes.count, 2);
  scene.removeRenderable(a);
  scene.removeRenderable(a);  // absent now: nothing changes
  EXPECT_EQ(scene.renderables.items[0], nullptr);
  EXPECT_EQ(scene.holeCount(), 1);
  EXPECT_EQ(scene.addRenderable(c), 0);  // takes the hole and its matrices
  EXPECT_EQ(scene.renderables.count, 2);
  EXPECT_EQ(scene.renderMatrices.count, 2 * 48);
  EXPECT_EQ(scene.renderMatricesOf(1), scene.renderMatrices.items + 48);

  // Reserving counts the holes first.
  scene.removeRenderable(b);
  const std::int32_t before = scene.renderables.capacity;
  // Reserving counts holes before growing. With 2 entries and 1 hole, asking for 4 adds 3 entries
  // for a capacity of 5, and the cull-code and matrix arrays grow with it.
  scene.reserveRenderables(1);  // the hole is room enough
  EXPECT_EQ(scene.renderables.capacity, before);
  scene.reserveRenderables(4);  // one hole, three more entries
  EXPECT_EQ(scene.renderables.capacity, 5);
  EXPECT_EQ(scene.cullCodes.capacity, 5);
  EXPECT_EQ(scene.renderMatrices.capacity, 5 * 48);
}

// Additions take the lowest hole and append once none are left. With {1,0} removed, they land at
// 0, 1, then 4. nodes[4] is added twice and takes a separate slot each time.
TEST(SceneTest, AdditionsTakeTheFirstHoleWhateverTheOrderOfRemoval) {
  Transformable nodes[6];
  struct Case {
    std::vector<int> removed;   // positions, in order of removal
    std::vector<int> expected;  // where three additions land
  };
  const Case cases[] = {
      {{1, 0}, {0, 1, 4}},
      {{0, 2}, {0, 2, 4}},
      {{3, 1, 2}, {1, 2, 3}},
      {{}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    Scene scene;
    for (int i = 0; i < 4; ++i) scene.addRenderable(nodes[i]);
    for (int position : c.removed) scene.removeRenderable(nodes[position]);
    std::vector<int> landed;
    for (int i = 0; i < 3; ++i) landed.push_back(scene.addRenderable(nodes[4 + (i % 2)]));
    EXPECT_EQ(landed, c.expected);
    EXPECT_EQ(scene.holeCount(), 0);
    EXPECT_EQ(scene.renderMatrices.count, scene.renderables.count * 48);
  }
}

// The three nodes with renderables reserve three slots, but "empty" has no surfaces and never
// joins. Removing the model leaves two holes and empties the camera and light lists.
TEST(SceneTest, ModelsJoinNodeByNode) {
  Model model;
  Space& root = model.addSpace(new Transformable(PureString("root")));
  auto* camera = new PerspectiveCamera;
  auto* light = new DirectionalLight;
  Transformable* shown = drawing("shown", 2, 1);
  Transformable* empty = drawing("empty", 0, 1);
  Transformable* other = drawing("other", 1, 2);
  model.addSpace(camera, &root);
  model.addSpace(light, &root);
  model.addSpace(shown, &root);
  model.addSpace(empty, &root);
  model.addSpace(other, &root);

  Scene scene;
  scene.add(model);
  ASSERT_EQ(scene.renderables.count, 2);
  EXPECT_EQ(scene.renderables.items[0], shown);
  EXPECT_EQ(scene.renderables.items[1], other);
  EXPECT_EQ(scene.renderables.capacity, 3);  // reserved for every node with a renderable
  ASSERT_EQ(scene.cameras.count, 1);
  EXPECT_EQ(scene.cameras.items[0], camera);
  ASSERT_EQ(scene.lights.count, 1);
  scene.remove(model);
  EXPECT_EQ(scene.holeCount(), 2);
  EXPECT_EQ(scene.cameras.count, 0);
  EXPECT_EQ(scene.lights.count, 0);

  Scene reflection;
  // Only nodes whose user flags contain bit 1 join. "other" (2) is left out, and "empty" still has
  // no surfaces.
  reflection.add_userFlagContains(model, 1);
  ASSERT_EQ(reflection.renderables.count, 1);
  EXPECT_EQ(reflection.renderables.items[0], shown);
  EXPECT_EQ(reflection.cameras.count, 0);  // the camera's user flags are 0
}

// The result is 4 when an odd number of axes are negated, which is the bit that the mirrored cull
// code 5 carries. Either way, the matrix, including its translation, is copied out.
TEST(SceneTest, ModelMatrixReportsMirroring) {
  struct Case {
    float sx, sy, sz;
    int expected;
  };
  const Case cases[] = {{1, 1, 1, 0}, {-1, 1, 1, 4}, {1, -2, 1, 4}, {-1, -1, 1, 0}, {-1, -1, -1, 4}};
  TestRenderable renderable(1);
  for (const Case& c : cases) {
    Transformable node;
    node.localMatrix.m[0] = c.sx;
    node.localMatrix.m[5] = c.sy;
    node.localMatrix.m[10] = c.sz;
    node.localMatrix.m[12] = 7.0f;
    Matrix_float out;
    EXPECT_EQ(renderable.getModelMatrix(node, out), c.expected) << c.sx << c.sy << c.sz;
    EXPECT_EQ(out.m[12], 7.0f);
    EXPECT_EQ(out.m[0], c.sx);
  }
}

}  // namespace
