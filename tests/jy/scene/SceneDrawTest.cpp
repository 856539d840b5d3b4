// Scene drawing: the 64-bit sort keys and their order, cull codes with the
// mirror bit, material groups and the material calls around each group, on
// a real (headless) GL context.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jym/EffectMaterialWriter.h"

using namespace Jy;
using namespace Jy::Fp;

namespace {

// Formats with "%#x", so 0x10010 becomes "0x10010", the same text the expected journals spell out
// for surface arguments.
std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%#x", value);
  return text;
}

// A material that writes its drawing calls into a shared journal.
class JournalMaterial : public JyTest::PlainMaterial {
 public:
  // The priority and slot go into inherited fields that the scene reads for its sort keys. Passes
  // is what begin reports, so it sets how many beginPass/endPass rounds the scene runs for the
  // group.
  JournalMaterial(const char* materialName, std::int32_t priority, std::int32_t slot, std::uint32_t hint,
                  std::int32_t passes, std::vector<std::string>& journal)
      : PlainMaterial(PureString(materialName)), hint_(hint), passes_(passes), journal_(journal) {
    renderPriority = priority;
    slotIndex = slot;
  }

  // Ignores both arguments and returns the fixed hint, so a test controls the hint part of the key
  // directly (for example hint 3 with slot 5 gives low bits 0x3'0005).
  std::uint32_t sortHint(GraphicsContext&, std::uint32_t) const override { return hint_; }
  // Per the expected journals, the value passed here is the draw code, and end later receives the
  // draw code plus the pass count: 16 and 17 for one pass, 16 and 18 for two, 16 and 16 for none.
  std::int32_t begin(GraphicsContext&, std::int32_t d) const override {
    note("begin", d);
    return passes_;
  }
  // Returns null, so every surface render in these tests receives null pass parameters.
  PassParameters_* beginPass(GraphicsContext&, std::int32_t d) const override {
    note("pass", d);
    return nullptr;
  }
  void endPass(GraphicsContext&, std::int32_t d) const override { note("endPass", d); }
  void end(GraphicsContext&, std::int32_t d) const override { note("end", d); }

 private:
  // Each entry reads "<call> <material name> <value>", for example "begin a 16", so whole journals
  // can be compared as string lists.
  void note(const char* what, std::int32_t d) const {
    const PureString text = name.view();
    journal_.push_back(std::string(what) + " " +
                       std::string(text.data, static_cast<std::size_t>(text.length)) + " " +
                       std::to_string(d));
  }

  std::uint32_t hint_;
  std::int32_t passes_;
  std::vector<std::string>& journal_;
};

class JournalSurface : public RenderableSurface {
 public:
  JournalSurface(Material& m, std::string label, std::vector<std::string>& journal)
      : material_(&m), label_(std::move(label)), journal_(journal) {}

  Material* material() const override { return material_.get(); }
  void setMaterial(Material& m) override { material_ = &m; }
  // The argument packs the node's cull code above bit 16 and the per-pass value below it: cull
  // code 1, draw code 16 and pass 0 give 0x10010, and the second pass gives 0x10011.
  void render(Graphics&, PassParameters_*, const float* matrices, std::uint32_t argument) const override {
    journal_.push_back("draw " + label_ + " " + hex(argument));
    lastMatrices = matrices;
  }

  // Mutable because render is const; it lets a test check which slot of the scene's matrix array a
  // surface was given.
  mutable const float* lastMatrices = nullptr;

 private:
  // The materials the tests create with raw new are reached only through these pointers.
  SharedPointer<Material> material_;
  std::string label_;
  std::vector<std::string>& journal_;
};

// A unit sphere at the node's origin, tested as meshes test theirs.
class SphereRenderable : public Renderable {
 public:
  std::int32_t nSurfaces() const override { return static_cast<std::int32_t>(surfaces.size()); }
  const RenderableSurface& surface(std::int32_t i) const override { return *surfaces[i]; }
  RenderableSurface& surface(std::int32_t i) override { return *surfaces[i]; }
  void removeSurface(std::int32_t) override {}
  // Every node reports a unit sphere at its own origin, whatever its scale.
  void getBoundingSphere(const Space&, BoundingSphere_float& sphere) const override {
    sphere = BoundingSphere_float{{0.0f, 0.0f, 0.0f}, 1.0f};
  }
  // This overload always reports code 1 (inside); only the frustum overload below varies.
  int bound(const Space&, const Camera&) const override { return 1; }
  // The sphere's centre is the translation column of the world-view matrix, with radius 1. A node
  // at view depth -1 therefore straddles depth 0, which the cull test expects as the crossing code
  // 3.
  int bound(const Frustum& frustum, const Matrix_float& worldView) const override {
    return frustum.boundSphere(Point3_float{worldView.m[12], worldView.m[13], worldView.m[14]}, 1.0f);
  }
  float intersectSegmentMin(const Space&, const Point3_float&, const Vector3_float&,
                            const RenderableSurface*&) const override {
    return 2.0f;
  }

  std::vector<std::unique_ptr<JournalSurface>> surfaces;
};

class SceneDrawTest : public JyTest::GlFixture {
 protected:
  // Stops if the base fixture failed, because there would be no context to build Graphics on. The
  // camera is added and selected as index 0 before any test draws.
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    graphics = std::make_unique<Graphics>(*context);
    graphics->lock();
    scene.add(camera);
    scene.cameraIndex = 0;
  }
  // Nodes are detached from any parent before the vector frees them. Graphics is released before
  // the base fixture tears down the context.
  void TearDown() override {
    for (auto& n : nodes) n->remove();
    nodes.clear();
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  // A node at view depth z (x and y 0) whose renderable has one surface per
  // material, labelled with the node's label.
  Transformable& node(const std::string& label, float z, std::vector<Material*> materials,
                      float scaleX = 1.0f) {
    // Column-major layout: m[14] is the z translation, and a negative m[0] mirrors the node, which
    // the cull test turns into cull code 5.
    auto owned = std::make_unique<Transformable>(PureString("n"));
    owned->localMatrix.m[0] = scaleX;
    owned->localMatrix.m[14] = z;
    auto* renderable = new SphereRenderable;
    for (Material* m : materials)
      renderable->surfaces.push_back(std::make_unique<JournalSurface>(*m, label, journal));
    // The node takes the heap renderable; the node itself stays owned by nodes, which
    // SceneDrawTest keeps until TearDown.
    owned->renderable = renderable;
    scene.addRenderable(*owned);
    nodes.push_back(std::move(owned));
    return *nodes.back();
  }

  // Mode 1 is the setting under which the hidden-node test expects only the node with nodeFlags 1
  // to be drawn.
  void draw(std::uint32_t drawCode = 0, std::uint32_t mode = 0) {
    RenderFlags flags;
    flags.drawCode = drawCode;
    flags.mode = mode;
    scene.render(*graphics, flags);
  }

  std::vector<std::string> draws() const {
    std::vector<std::string> out;
    for (const std::string& entry : journal) {
      // rfind with position 0 only matches at the start, so this keeps "draw " entries and strips
      // the prefix, for example "draw b 0x10010" becomes "b 0x10010".
      if (entry.rfind("draw ", 0) == 0) out.push_back(entry.substr(5));
    }
    return out;
  }

  std::unique_ptr<Graphics> graphics;
  PerspectiveCamera camera;
  Scene scene;
  std::vector<std::unique_ptr<Transformable>> nodes;
  std::vector<std::string> journal;
};

// In these cases the top 16 bits are the priority offset by 0x8000: 0 gives 0x8000, 5 gives
// 0x8005, -1 gives 0x7FFF. The lower 48 bits hold either hint<<16 | slot, or a depth code in bits
// 32-47 above the index. For example, z -10 gives far-first 0x3EE0 and near-first 0xC120.
TEST(SceneKeys, KeysFollowPriorityHintSlotAndDepth) {
  struct Case {
    std::int32_t priority;
    std::uint32_t depthSort;
    float z;
    std::int32_t index;
    std::uint32_t hint;
    std::int32_t slot;
    std::uint64_t key;
  };
  const Case cases[] = {
      {0, 0, -3.0f, 9, 3, 7, 0x8000'0000'0003'0007ull},   // opaque: program and slot, depth unused
      {5, 0, -10.0f, 0, 3, 7, 0x8005'3EE0'0000'0000ull},  // blended: far-first code and index
      {5, 0, -2.0f, 1, 3, 7, 0x8005'4000'0000'0001ull},
      {-1, 0, 0.0f, 0, 0, 0, 0x7FFF'8000'0000'0000ull},  // priority -1 sorts below 0, back to front
      {-4, 0, 0.0f, 0, 2, 1, 0x7FFC'0000'0002'0001ull},
      {4, 0, -1.0f, 0, 0xFFFF'FFFFu, -1, 0x8004'FFFF'FFFF'FFFFull},  // hint and slot held to 48 bits
      {0, 1, -10.0f, 2, 3, 7, 0x8000'C120'0000'0002ull},             // depth sort, opaque: near-first code
      {1, 1, -10.0f, 3, 3, 7, 0x8001'3EE0'0000'0003ull},             // depth sort, blended: far-first code
      {2, 0, -10.0f, 0x12345, 0, 0, 0x8002'3EE0'0000'2345ull},       // blended keeps 16 bits of the index
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sceneSortKey(c.priority, c.depthSort, c.z, c.index, c.hint, c.slot), c.key)
        << c.priority << " " << c.z << " " << c.index;
  }
}

// The values span huge magnitudes, both signed zeros and fractions. Far-first codes must rise with
// z, so more negative (farther) depths sort first; near-first codes must fall.
TEST(SceneKeys, DepthCodesOrderFarFirstAndNearFirst) {
  const float ascendingZ[] = {-1e30f, -100.0f, -10.0f, -1.0f, -0.5f, -0.0f, 0.5f, 2.0f, 1e30f};
  for (std::size_t i = 1; i < std::size(ascendingZ); ++i) {
    const float lower = ascendingZ[i - 1];
    const float higher = ascendingZ[i];
    EXPECT_LT(farFirstDepthCode(lower), farFirstDepthCode(higher)) << lower << " " << higher;
    EXPECT_GT(nearFirstDepthCode(lower), nearFirstDepthCode(higher)) << lower << " " << higher;
  }
}

// sceneKeyBefore orders by the sign of a - b taken as a signed 64-bit value. For example,
// 0xFFFF... - 0x0001... is 0xFFFE..., which is negative, so a comes first even though it is larger
// unsigned.
TEST(SceneKeys, OrderIsTheSignedDifference) {
  struct Case {
    std::uint64_t a, b;
    bool before;
  };
  const Case cases[] = {
      {0x7FFF'0000'0000'0000ull, 0x8000'0000'0000'0000ull, true},
      {0x8000'0000'0000'0001ull, 0x8000'0000'0000'0002ull, true},
      {0x8000'0000'0000'0002ull, 0x8000'0000'0000'0002ull, false},
      // Priorities 0x8000 or more apart wrap: the unsigned order would differ.
      {0xFFFF'0000'0000'0000ull, 0x0001'0000'0000'0000ull, true},
      {0x0001'0000'0000'0000ull, 0xFFFF'0000'0000'0000ull, false},
  };
  for (const Case& c : cases) EXPECT_EQ(sceneKeyBefore(c.a, c.b), c.before) << std::hex << c.a << " " << c.b;
}

// Expected order: "first" (priority -4) leads. Then come the priority-0 groups by hint<<16 | slot:
// a 0x3'0005, b 0x3'0007, c 0x9'0001. The node labelled b at -30 has a second surface with
// material a, so a draws "b". Blended glass draws far before near, finishing all members in pass
// 16 before pass 17.
TEST_F(SceneDrawTest, GroupsDrawInKeyOrderPassByPass) {
  auto* first = new JournalMaterial("first", -4, 99, 0, 1, journal);
  auto* a = new JournalMaterial("a", 0, 5, 3, 1, journal);
  auto* b = new JournalMaterial("b", 0, 7, 3, 1, journal);
  auto* c = new JournalMaterial("c", 0, 1, 9, 1, journal);
  auto* glass = new JournalMaterial("glass", 5, 2, 0, 2, journal);
  node("near", -5.0f, {glass});
  node("c", -12.0f, {c});
  node("b", -20.0f, {b});
  node("b", -30.0f, {b, a});
  node("far", -50.0f, {glass});
  node("first", -15.0f, {first});

  // Draw code 16 shows up in every material call and in the low bits of every surface argument.
  draw(16);
  const std::vector<std::string> expected = {
      "begin first 16",   "pass first 16",  "draw first 0x10010", "endPass first 16",  "end first 17",
      "begin a 16",       "pass a 16",      "draw b 0x10010",     "endPass a 16",      "end a 17",
      "begin b 16",       "pass b 16",      "draw b 0x10010",     "draw b 0x10010",    "endPass b 16",
      "end b 17",         "begin c 16",     "pass c 16",          "draw c 0x10010",    "endPass c 16",
      "end c 17",         "begin glass 16", "pass glass 16",      "draw far 0x10010",  "draw near 0x10010",
      "endPass glass 16", "pass glass 17",  "draw far 0x10011",   "draw near 0x10011", "endPass glass 17",
      "end glass 18"};
  EXPECT_EQ(journal, expected);
}

// Each renderable owns 48 floats: world, then world-view at +16, then world-view-projection at
// +32. This node is the second one added, so it holds slot 1.
TEST_F(SceneDrawTest, SurfacesGetTheirNodesMatrices) {
  auto* m = new JournalMaterial("m", 0, 0, 0, 1, journal);
  node("x", -10.0f, {m});
  Transformable& placed = node("y", -20.0f, {m});
  // Moved after node() and before draw(), so the test shows that world matrices are computed at
  // draw time.
  placed.localMatrix.m[12] = 2.0f;
  draw();
  const auto& drawn = static_cast<const JournalSurface&>(placed.renderable->surface(0));
  ASSERT_EQ(drawn.lastMatrices, scene.renderMatricesOf(1));
  const float* world = drawn.lastMatrices;
  const float* worldView = world + 16;
  EXPECT_EQ(world[12], 2.0f);
  EXPECT_EQ(world[14], -20.0f);
  // The camera sits at the origin unturned: the view matrix is the identity.
  EXPECT_EQ(worldView[14], -20.0f);
  // The projection maps the node's depth into the clip range.
  Matrix_float projection;
  camera.loadProjection(projection);
  const float* wvp = world + 32;
  // The expected value assumes the projection reaches clip z only through m[10] and m[14].
  EXPECT_FLOAT_EQ(wvp[14], -20.0f * projection.m[10] + projection.m[14]);
}

// Code 1 means inside, 0 outside, 3 crossing, and 4 is the mirror bit. The mirror bit is set for a
// mirrored node and flipped by a mirrored view, so the mirrored node gets 1 there. Without
// culling, the outside node still draws with code 1.
TEST_F(SceneDrawTest, CullCodesCarryTheFrustumResultAndTheMirrorBit) {
  struct Case {
    const char* what;
    bool culling;
    bool mirroredView;
    std::uint8_t codes[4];  // inside, outside, crossing, mirrored node
    std::vector<std::string> drawn;
  };
  const Case cases[] = {
      {"culling", true, false, {1, 0, 3, 5}, {"in 0x10000", "cross 0x30000", "mirror 0x50000"}},
      {"no culling",
       false,
       false,
       {1, 1, 1, 5},
       {"in 0x10000", "out 0x10000", "cross 0x10000", "mirror 0x50000"}},
      {"mirrored view",
       false,
       true,
       {5, 5, 5, 1},
       {"in 0x50000", "out 0x50000", "cross 0x50000", "mirror 0x10000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal.clear();
    // Removing the previous round's renderables leaves holes, which the next additions fill from
    // the lowest index. That keeps the four nodes at cull-code slots 0 to 3.
    for (auto& n : nodes) scene.removeRenderable(*n);
    nodes.clear();
    scene.frustumCulling = c.culling;
    camera.localMatrix = Matrix_float::identity;
    if (c.mirroredView) camera.localMatrix.m[0] = -1.0f;
    // Marks the camera dirty so that the changed local matrix is picked up by this draw.
    camera.setDirty(0xFFFFFFFFu);
    // One material for all, so that the order is the renderables order.
    auto* m = new JournalMaterial("m", 1, 0, 0, 1, journal);
    node("in", -10.0f, {m});
    node("out", 10.0f, {m});
    node("cross", -1.0f, {m});
    node("mirror", -20.0f, {m}, -1.0f);
    draw();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.cullCodes.items[i], c.codes[i]) << i;
    std::vector<std::string> drawn = draws();
    // Both lists are sorted so that only the set of drawn entries is compared, not their order.
    std::sort(drawn.begin(), drawn.end());
    std::vector<std::string> expected = c.drawn;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
  }
}

// The hidden node is invisible through its parent, the disabled node has renderEnabled off, and
// "gone" is no longer in the scene. Mode 0 also draws the unflagged node; mode 1 keeps only
// nodeFlags 1.
TEST_F(SceneDrawTest, HiddenDisabledAndUnflaggedNodesAreSkipped) {
  auto* m = new JournalMaterial("m", 0, 0, 0, 1, journal);
  Transformable parent;
  parent.setVisible(false);
  node("shown", -10.0f, {m}).nodeFlags = 1;
  node("disabled", -10.0f, {m}).renderEnabled = false;
  Transformable& hidden = node("hidden", -10.0f, {m});
  parent.appendChild(hidden);
  Transformable& gone = node("gone", -10.0f, {m});
  node("unflagged", -10.0f, {m});
  scene.removeRenderable(gone);

  draw();
  EXPECT_EQ(draws(), (std::vector<std::string>{"shown 0x10000", "unflagged 0x10000"}));
  journal.clear();
  draw(0, 1);
  EXPECT_EQ(draws(), std::vector<std::string>{"shown 0x10000"});
  // Detaches the node, still owned by nodes, from the stack parent, which is destroyed when the
  // test ends.
  hidden.remove();
}

// A material that reports zero passes gets begin and end and nothing in between. No surface of the
// group is drawn, and end receives 16 + 0.
TEST_F(SceneDrawTest, AGroupWithoutPassesStillEnds) {
  auto* m = new JournalMaterial("m", 0, 0, 0, 0, journal);
  node("x", -10.0f, {m});
  draw(16);
  EXPECT_EQ(journal, (std::vector<std::string>{"begin m 16", "end m 16"}));
}

// The states are cleared first so that the draw is seen setting them. The recorder exists before
// the draw, so its last two calls are the buffer unbinds, element array first.
TEST_F(SceneDrawTest, AnEmptySceneSetsTheStatesAndUnbindsTheBuffers) {
  context->depthTestEnabled = false;
  context->depthWritesEnabled = false;
  JyTest::GlRecorder recorder;
  draw();
  EXPECT_TRUE(context->depthTestEnabled);
  EXPECT_TRUE(context->depthWritesEnabled);
  EXPECT_EQ(graphics->faceCulling(), FaceCulling::back);
  ASSERT_GE(recorder.calls().size(), 2u);
  const auto& calls = recorder.calls();
  EXPECT_EQ(calls[calls.size() - 2], JyTest::GlRecorder::call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 0));
  EXPECT_EQ(calls.back(), JyTest::GlRecorder::call("glBindBuffer", GL_ARRAY_BUFFER, 0));
  GLboolean depthTest = GL_FALSE;
  // The state is queried from the real context, not only from the cached flag.
  Jy::glGetBooleanv(GL_DEPTH_TEST, &depthTest);
  EXPECT_EQ(depthTest, GL_TRUE);
}

// Effect materials read from records, the way a model reads them.
SharedPointer<EffectMaterial> effectMaterial(const JyTool::EffectMaterialRecord& record, ModelMeta& meta) {
  const JyTool::TypedRecord typed = JyTool::writeEffectMaterial(record);
  JyTool::RecordBytes bytes;
  bytes.raw(typed.body);
  MemoryInputStream stream(bytes.data(), bytes.size());
  Material* material = EffectMaterial::staticTypeInfo().creator<Material_creator>()->create(stream, meta);
  return SharedPointer<EffectMaterial>(static_cast<EffectMaterial*>(material));
}

// Materials sharing a group need the same prototype index and equal parameter values. Checking the
// group recomputes a dirty instance hash, which clears b's flag.
TEST(SceneGroups, EffectMaterialsWithEqualPrototypeAndValuesShareAGroup) {
  JyTool::EffectMaterialRecord record;
  record.name = "m";
  JyTool::EffectTechnique technique;
  technique.name = "T";
  technique.passes.push_back({"P", 0, 0, 0});
  record.techniques.push_back(technique);
  record.parameters = {JyTool::EffectParameter::floats("c", {1, 2, 3})};
  ModelMeta meta;
  const auto a = effectMaterial(record, meta);
  const auto b = effectMaterial(record, meta);
  ASSERT_TRUE(a && b);
  a->prototypeIndex = 3;
  b->prototypeIndex = 3;
  a->instanceHashDirty = true;
  b->instanceHashDirty = true;
  EXPECT_TRUE(sameMaterialGroup(*a, *b));
  EXPECT_FALSE(b->instanceHashDirty);

  // Parameter 0 goes from (1,2,3) to (1,2,4), which splits the group; restoring it rejoins them.
  b->animatableSet(0, Point3_float{1.0f, 2.0f, 4.0f});
  EXPECT_FALSE(sameMaterialGroup(*a, *b));
  b->animatableSet(0, Point3_float{1.0f, 2.0f, 3.0f});
  EXPECT_TRUE(sameMaterialGroup(*a, *b));
  b->prototypeIndex = 4;
  EXPECT_FALSE(sameMaterialGroup(*a, *b));

  // Other materials group only with themselves.
  JyTest::PlainMaterial plain;
  EXPECT_TRUE(sameMaterialGroup(plain, plain));
  EXPECT_FALSE(sameMaterialGroup(*a, plain));
}

}  // namespace
