// Static multi-stream meshes: record checks, byte order, the node-tree walk
// with run merging, uploads counted per geometry, and the geometry queries
// (box, triangles, segment hits), before and after the bytes are dropped.
#include "jy/scene/MultiStreamStaticMesh.h"

#include <GLES2/gl2.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/render/Graphics.h"
#include "jy/render/PassParameters.h"
#include "jy/scene/Camera.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jym/StaticMeshWriter.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTest::GlRecorder;
using JyTool::StaticMesh;
using JyTool::StaticNode;
using JyTool::StaticSurface;

namespace {

// Appends v as four bytes, most significant first when bigEndian and least significant first
// otherwise. For example 0x11223344 gives 11 22 33 44 or 44 33 22 11.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// One stream of Float3 positions and 16-bit indices 0, 1, 2, 0, 1, 2 ...,
// little-endian, without nodes.
StaticSurface positionsSurface(const std::vector<std::array<float, 3>>& positions, std::uint32_t indexCount,
                               std::uint32_t material = 0) {
  StaticSurface s;
  s.material = material;
  JyTool::StaticStream& stream = s.streams.emplace_back();
  // Stride 12 is one Float3 position per vertex.
  stream.stride = 12;
  stream.elements.push_back({0, JyTool::usagePosition, 0, JyTool::elementFloat3, std::nullopt});
  for (const auto& p : positions)
    for (float f : p) put32(stream.data, std::bit_cast<std::uint32_t>(f), false);
  s.indexCount = indexCount;
  const auto vertices = static_cast<std::uint32_t>(positions.size());
  for (std::uint32_t i = 0; i < indexCount; ++i) {
    // With no positions every index is 0, which also avoids a modulo by zero.
    const std::uint32_t v = vertices == 0 ? 0 : i % vertices;
    // Low byte first, so the indices are little-endian 16-bit values.
    s.indices.push_back(static_cast<std::uint8_t>(v));
    s.indices.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return s;
}

// A triangle in the plane z at the corners (-1, -1), (1, -1), (0, 1).
StaticSurface triangleAt(float z, std::uint32_t material = 0) {
  return positionsSurface({{-1.0f, -1.0f, z}, {1.0f, -1.0f, z}, {0.0f, 1.0f, z}}, 3, material);
}

// The mesh the engine reads from the record; null when it refuses it.
std::unique_ptr<MultiStreamStaticMesh> loadRecord(const StaticMesh& mesh, ModelMeta& meta) {
  // The record goes through the tool's writer and back through the engine's load_, as a real file
  // would. A failed load returns null rather than a half-read mesh.
  const JyTool::RecordBytes record = JyTool::writeStaticMesh(mesh);
  MemoryInputStream stream(record.data(), record.size());
  auto loaded = std::make_unique<MultiStreamStaticMesh>();
  if (!loaded->load_(stream, meta)) return nullptr;
  return loaded;
}

class StaticMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeInfo::update();
    // Materials are added in order, so index 0 resolves to "a" and index 1 to "b". Index 2 is past
    // the table.
    meta.add(*materials[0]);
    meta.add(*materials[1]);
  }

  std::unique_ptr<MultiStreamStaticMesh> load(const StaticMesh& mesh) { return loadRecord(mesh, meta); }

  SharedPointer<Material> materials[2] = {
      SharedPointer<Material>(new JyTest::PlainMaterial(PureString("a"))),
      SharedPointer<Material>(new JyTest::PlainMaterial(PureString("b")))};
  ModelMeta meta;
  // A default node, whose world matrix leaves the mesh where it is: the segment tests below hit at
  // z 0 exactly where the untransformed triangle lies.
  Transformable node;
};

TEST_F(StaticMeshTest, RefusesRecordsThatWouldBeReadOrDrawnOutOfBounds) {
  struct Case {
    const char* what;
    void (*spoil)(StaticSurface&);
  };
  // Each case spoils one sound triangle surface. Only "sound record" must load.
  const Case cases[] = {
      {"sound record", [](StaticSurface&) {}},
      {"three streams", [](StaticSurface& s) { s.streams.resize(3, s.streams[0]); }},
      {"material past the table", [](StaticSurface& s) { s.material = 2; }},
      {"right child before its node",
       [](StaticSurface& s) {
         // Node fields as used here are the bounding sphere, first index, index count and
         // right-child position. Here the second node names itself (position 1) as its right
         // child, which does not come after it.
         s.nodes = {{{0, 0, 0, 1}, 0, 3, 1}, {{0, 0, 0, 1}, 0, 3, 1}};
       }},
      {"right child past the count",
       [](StaticSurface& s) {
         // The right child at position 2 lies past a table of only two nodes.
         s.nodes = {{{0, 0, 0, 1}, 0, 3, 2}, {}};
       }},
      {"node range past the indices",
       [](StaticSurface& s) {
         // Starting at index 1 with 3 indices runs to index 4, but the surface has only 3 indices.
         s.nodes = {{{0, 0, 0, 1}, 1, 3, 0}};
       }},
      {"element outside its stride", [](StaticSurface& s) { s.streams[0].elements[0].offset = 4; }},
      {"index past the vertices", [](StaticSurface& s) { s.indices[4] = 3; }},
      {"data size beyond the bytes", [](StaticSurface& s) { s.streams[0].data.resize(24); }},
      {"short code 7", [](StaticSurface& s) { s.streams[0].elements[0].shortCode = 7; }},
      {"platform 11", [](StaticSurface& s) { s.platform = 11; }},
      {"no indices", [](StaticSurface& s) { s.indexType = 0; }},
      {"index type 3", [](StaticSurface& s) { s.indexType = 3; }},
      {"unknown element type", [](StaticSurface& s) { s.streams[0].elements[0].type = 0x123456; }},
      {"joint weights on a static surface", [](StaticSurface& s) { s.streams[0].elements[0].usage = 2; }},
      {"texture set 8",
       [](StaticSurface& s) {
         s.streams[0].elements[0].usage = JyTool::usageTexCoord;
         s.streams[0].elements[0].usageIndex = 8;
       }},
  };
  for (const Case& c : cases) {
    StaticMesh mesh;
    mesh.surfaces.push_back(triangleAt(0.0f));
    c.spoil(mesh.surfaces[0]);
    // The truncated-record case cannot be built through load(), because the writer would emit a
    // complete record. It is cut by hand instead.
    const bool sound = std::string(c.what) == "sound record";
    if (std::string(c.what) == "data size beyond the bytes") {
      // Declares 24 bytes but the record ends after 12 of them.
      JyTool::RecordBytes record = JyTool::writeStaticMesh(mesh);
      // After the resize the writer declares 24 bytes of data. Removing the last 12 bytes of the
      // record leaves the declared size beyond what the stream holds.
      record.bytes.resize(record.bytes.size() - 12);
      MemoryInputStream stream(record.data(), record.size());
      MultiStreamStaticMesh loaded;
      EXPECT_FALSE(loaded.load_(stream, meta)) << c.what;
      continue;
    }
    // A non-null load is expected only for the sound record.
    EXPECT_EQ(load(mesh) != nullptr, sound) << c.what;
  }
}

TEST_F(StaticMeshTest, ElementFormsAndGeometryFields) {
  StaticMesh mesh;
  mesh.sphere = {1, 2, 3, 4};
  StaticSurface s = triangleAt(0.0f, 1);
  JyTool::StaticStream& second = s.streams.emplace_back();
  second.stride = 12;
  // The second stream holds a short-form element at offset 0 and a long-form Half2 at offset 8,
  // which together fill the 12-byte stride.
  second.elements.push_back({0, 0, 1, 0, std::uint8_t{2}});  // short: Float2 tex1
  second.elements.push_back({8, JyTool::usageTexCoord, 2, JyTool::elementHalf2, std::nullopt});  // long: tex2
  // 36 bytes is three vertices at stride 12, matching the three positions of the first stream.
  second.data.resize(36);
  // A single root node covering indices 0 to 2, with no right child.
  s.nodes = {{{0, 0, 0, 5}, 0, 3, 0}};
  mesh.surfaces.push_back(s);
  auto loaded = load(mesh);
  ASSERT_NE(loaded, nullptr);
  // The radius is the fourth value of the mesh's sphere.
  EXPECT_EQ(loaded->boundingSphere().radius, 4.0f);
  const MultiStreamStaticMeshSurface& surface = loaded->surface(0);
  EXPECT_EQ(surface.material(), materials[1].get());
  EXPECT_EQ(surface.platform, JyTool::platformLittleEndian);
  EXPECT_EQ(surface.streamPresent[0], 1);
  EXPECT_EQ(surface.streamPresent[1], 1);
  const MultiStreamStaticMeshSurface::Geometry& g = *surface.geometry();
  EXPECT_EQ(g.streamCount, 2);
  EXPECT_EQ(g.vertexCount, 3);
  EXPECT_EQ(g.indexCount, 3);
  EXPECT_EQ(g.indexType, MultiStreamStaticMeshSurface::index16);
  EXPECT_EQ(g.nodes.count, 1);
  const VertexElement& shortForm = g.streams[1].elements.items[0];
  EXPECT_EQ(shortForm.usage, static_cast<std::uint32_t>(VertexElementUsage::TexCoord));
  EXPECT_EQ(shortForm.type, static_cast<std::uint32_t>(VertexElementType::Float2));
  EXPECT_EQ(shortForm.usageIndex, 1u);
  const VertexElement& longForm = g.streams[1].elements.items[1];
  EXPECT_EQ(longForm.usageIndex, 2u);
  EXPECT_EQ(longForm.offset, 8u);
}

TEST(VertexElementCodes, SizesAndShortForms) {
  struct Size {
    VertexElementType type;
    std::uint32_t bytes;
  };
  const Size sizes[] = {{VertexElementType::Float2, 8},          {VertexElementType::Float3, 12},
                        {VertexElementType::Float4, 16},         {VertexElementType::Half2, 4},
                        {VertexElementType::Half3, 6},           {VertexElementType::Half4, 8},
                        {VertexElementType::Byte4N, 4},          {VertexElementType::UByte4N, 4},
                        {VertexElementType::UByte4N_Rotated, 4}, {VertexElementType::UByte4_Reversed, 4}};
  // Each type's byte size must come out of vertexElementBytes; a failure prints the type code in
  // hex.
  for (const Size& s : sizes)
    EXPECT_EQ(vertexElementBytes(static_cast<std::uint32_t>(s.type)), s.bytes)
        << std::hex << static_cast<std::uint32_t>(s.type);
  EXPECT_FALSE(vertexElementGl(static_cast<std::uint32_t>(VertexElementType::UByte4), false).bound);
  // vertexElementGl reports UByte4 as bindable only when its flag is true, while UByte4N_Rotated
  // stays unbindable even with the flag set.
  EXPECT_TRUE(vertexElementGl(static_cast<std::uint32_t>(VertexElementType::UByte4), true).bound);
  EXPECT_FALSE(vertexElementGl(static_cast<std::uint32_t>(VertexElementType::UByte4N_Rotated), true).bound);
  VertexElement e;
  // Short code 6 must expand to a colour element of type UByte4N_Rotated, and code 7 has no
  // expansion.
  ASSERT_TRUE(expandStaticShortElement(6, e));
  EXPECT_EQ(e.usage, static_cast<std::uint32_t>(VertexElementUsage::Color));
  EXPECT_EQ(e.type, static_cast<std::uint32_t>(VertexElementType::UByte4N_Rotated));
  EXPECT_FALSE(expandStaticShortElement(7, e));
}

TEST_F(StaticMeshTest, PlatformZeroSwapsFloatsAndIndicesButNotHalves) {
  for (const std::uint8_t platform : {std::uint8_t{0}, std::uint8_t{1}, JyTool::platformLittleEndian}) {
    // Platforms 0 and 1 are both written big-endian here and must load the same as the
    // little-endian platform.
    const bool bigEndian = platform != JyTool::platformLittleEndian;
    StaticMesh mesh;
    StaticSurface s;
    s.platform = platform;
    JyTool::StaticStream& stream = s.streams.emplace_back();
    // Stride 16 holds a Float3 position at 0 and a Half2 texture coordinate at 12.
    stream.stride = 16;
    stream.elements.push_back({0, JyTool::usagePosition, 0, JyTool::elementFloat3, std::nullopt});
    stream.elements.push_back({12, JyTool::usageTexCoord, 0, JyTool::elementHalf2, std::nullopt});
    for (int v = 0; v < 2; ++v) {
      // The second vertex's z is 3 + 1 = 4.
      for (float f : {1.5f, -2.0f, 3.0f + static_cast<float>(v)})
        put32(stream.data, std::bit_cast<std::uint32_t>(f), bigEndian);
      // Halves are stored as the exporter laid them out: never reordered.
      stream.data.insert(stream.data.end(), {0x11, 0x22, 0x33, 0x44});
    }
    s.indexCount = 3;
    for (std::uint16_t i : {1, 0, 1}) {
      // Big-endian indices put the high byte first.
      s.indices.push_back(static_cast<std::uint8_t>(bigEndian ? i >> 8 : i));
      s.indices.push_back(static_cast<std::uint8_t>(bigEndian ? i : i >> 8));
    }
    mesh.surfaces.push_back(s);
    auto loaded = load(mesh);
    ASSERT_NE(loaded, nullptr) << int{platform};
    const MultiStreamStaticMeshSurface::Geometry& g = *loaded->surface(0).geometry();
    float second[3];
    // The second vertex starts at byte 16 (one stride), so its floats are read in host order after
    // the load.
    std::memcpy(second, g.streams[0].data.items + 16, sizeof second);
    EXPECT_EQ(second[0], 1.5f) << int{platform};
    EXPECT_EQ(second[2], 4.0f) << int{platform};
    // Bytes 28 and 29 are the second vertex's half at 16 + 12. They must keep their stored order
    // whatever the platform.
    EXPECT_EQ(g.streams[0].data.items[28], 0x11) << int{platform};
    EXPECT_EQ(g.streams[0].data.items[29], 0x22) << int{platform};
    std::uint16_t first = 0;
    std::memcpy(&first, g.indices.items, 2);
    // The first index was written as 1 and must read as 1 after any swap.
    EXPECT_EQ(first, 1) << int{platform};
  }
}

TEST_F(StaticMeshTest, BoxTrianglesAndHitsReadThePositionsUntilTheyAreDropped) {
  StaticMesh mesh;
  // The extremes are (-1, 0, 0) and (3, 2, 0), so the box centre is (1, 1, 0) and the half extent
  // is (2, 1, 0).
  mesh.surfaces.push_back(positionsSurface({{-1.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, 3));
  auto loaded = load(mesh);
  ASSERT_NE(loaded, nullptr);
  Aabb_float box;
  loaded->calculateAabb(box);
  EXPECT_EQ(box.centre.x, 1.0f);
  EXPECT_EQ(box.centre.y, 1.0f);
  EXPECT_EQ(box.centre.z, 0.0f);
  EXPECT_EQ(box.halfExtent.x, 2.0f);
  EXPECT_EQ(box.halfExtent.y, 1.0f);
  EXPECT_EQ(box.halfExtent.z, 0.0f);
  DynamicArray<Point3_float> points;
  loaded->surface(0).getGeometry(points);
  EXPECT_EQ(points.count, 3);

  // Once the vertex bytes are dropped, every geometry query sees no positions: the box is empty,
  // no points come back, the segment misses and the hit pointer stays null.
  loaded->surface(0).freeFromMainMemory();
  loaded->calculateAabb(box);
  EXPECT_TRUE(box.isEmpty());
  // Cleared first so the count reflects only the call made after the drop.
  points.removeAll();
  loaded->surface(0).getGeometry(points);
  EXPECT_EQ(points.count, 0);
  const RenderableSurface* hit = nullptr;
  EXPECT_EQ(loaded->intersectSegmentMin(node, {0.0f, 0.5f, 5.0f}, {0.0f, 0.0f, -10.0f}, hit), kNoHit);
  EXPECT_EQ(hit, nullptr);
}

TEST_F(StaticMeshTest, SegmentsReportTheNearestSurfaceAndMissesLeaveTheHitAlone) {
  StaticMesh mesh;
  // Surface 0 lies in the plane z = -1 and surface 1 in z = 0.
  mesh.surfaces.push_back(triangleAt(-1.0f, 0));
  mesh.surfaces.push_back(triangleAt(0.0f, 1));
  auto loaded = load(mesh);
  ASSERT_NE(loaded, nullptr);
  const RenderableSurface* hit = nullptr;
  // From z = 5 along -10 the segment reaches z = 0 at t = 0.5 and z = -1 at t = 0.6. The nearer
  // one, surface 1, wins at 0.5.
  EXPECT_FLOAT_EQ(loaded->intersectSegmentMin(node, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -10.0f}, hit), 0.5f);
  EXPECT_EQ(hit, &loaded->surface(1));
  // (5, 5) lies outside both triangles. The miss returns kNoHit and keeps the hit from the
  // previous query.
  EXPECT_EQ(loaded->intersectSegmentMin(node, {5.0f, 5.0f, 5.0f}, {0.0f, 0.0f, -10.0f}, hit), kNoHit);
  EXPECT_EQ(hit, &loaded->surface(1));
  // The node's world matrix places the mesh: moved up by 10 the segment
  // passes under both.
  Transformable moved;
  // Element 13 moves the node by 10 in y, lifting the triangles' y range from -1..1 to 9..11.
  moved.localMatrix.m[13] = 10.0f;
  const RenderableSurface* none = nullptr;
  EXPECT_EQ(loaded->intersectSegmentMin(moved, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -10.0f}, none), kNoHit);
}

TEST_F(StaticMeshTest, ClonesShareTheGeometryAndRemovingASurfaceKeepsTheOrder) {
  StaticMesh mesh;
  mesh.surfaces.push_back(triangleAt(0.0f, 0));
  mesh.surfaces.push_back(triangleAt(1.0f, 1));
  mesh.surfaces.push_back(triangleAt(2.0f, 0));
  auto loaded = load(mesh);
  ASSERT_NE(loaded, nullptr);
  // clone(false, false) shares both the geometry and the material. Each sharing clone raises the
  // geometry's use count by one.
  std::unique_ptr<MultiStreamStaticMesh> shared(loaded->clone(false, false));
  EXPECT_EQ(shared->surface(1).geometry(), loaded->surface(1).geometry());
  EXPECT_EQ(shared->surface(1).material(), materials[1].get());
  EXPECT_EQ(loaded->surface(1).geometry()->useCount, 2);
  std::unique_ptr<MultiStreamStaticMesh> ownMaterials(loaded->clone(true, false));
  // clone(true, false) gives the surface its own material carrying the same name, while the
  // geometry stays shared (count 3).
  EXPECT_NE(ownMaterials->surface(1).material(), materials[1].get());
  EXPECT_EQ(ownMaterials->surface(1).material()->name, materials[1]->name);
  EXPECT_EQ(loaded->surface(1).geometry()->useCount, 3);

  const auto* last = loaded->surface(2).geometry();
  // Removing surface 1 shifts the later surface down, so the old surface 2 becomes surface 1.
  loaded->removeSurface(1);
  ASSERT_EQ(loaded->nSurfaces(), 2);
  EXPECT_EQ(loaded->surface(1).geometry(), last);
  // The clones keep the removed surface's geometry alive.
  EXPECT_EQ(shared->surface(1).geometry()->useCount, 2);

  // cloneInto with these flags, into a surface of another mesh, must fail fatally.
  EXPECT_FATAL(loaded->surface(0).cloneInto(false, true, shared->surface(0)));
}

TEST_F(StaticMeshTest, OnlyEmptyMeshesCompareAndOnlyMeshesWithSurfacesJoinScenes) {
  auto empty = load(StaticMesh{});
  auto otherEmpty = load(StaticMesh{});
  StaticMesh one;
  one.surfaces.push_back(triangleAt(0.0f));
  auto full = load(one);
  ASSERT_TRUE(empty && otherEmpty && full);
  // Two meshes without surfaces compare equal. A mesh with surfaces compares unequal to an empty
  // one and fails fatally when compared at all.
  EXPECT_TRUE(empty->equals(*otherEmpty));
  EXPECT_FALSE(empty->equals(*full));
  EXPECT_FATAL((void)full->equals(*full));

  Scene scene;
  Transformable a;
  Transformable b;
  // The empty mesh adds nothing, so b is the scene's only renderable.
  empty->addTo(a, scene);
  full->addTo(b, scene);
  ASSERT_EQ(scene.renderables.count, 1);
  EXPECT_EQ(scene.renderables.items[0], &b);
  full->removeFrom(b, scene);
  // removeFrom leaves a null entry in b's slot rather than closing the gap.
  EXPECT_EQ(scene.renderables.items[0], nullptr);
}

// ---------------------------------------------------------------- drawing

constexpr std::array<float, 4> kInside = {0.0f, 0.0f, -10.0f, 0.5f};
// Spheres as x, y, z, radius. kInside is small and in front of the camera, kCrossing's radius of
// 50 reaches across the view's bounds, and kOutside sits at z 10 behind the camera.
constexpr std::array<float, 4> kCrossing = {0.0f, 0.0f, -10.0f, 50.0f};
constexpr std::array<float, 4> kOutside = {0.0f, 0.0f, 10.0f, 1.0f};

class StaticMeshDrawTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    TypeInfo::update();
    meta.add(*material);
    graphics = std::make_unique<Graphics>(*context);
    graphics->lock();
    graphics->setCamera(camera);
    // -1 marks every attribute and uniform as absent in the program; each test then sets only the
    // ones it needs.
    for (std::int16_t& a : parameters.attributes) a = -1;
    for (std::int16_t& u : parameters.uniforms) u = -1;
  }
  void TearDown() override {
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  // One surface of 72 16-bit indices over three vertices with the given
  // tree.
  std::unique_ptr<MultiStreamStaticMesh> treeMesh(std::vector<StaticNode> nodes) {
    StaticMesh mesh;
    mesh.sphere = kCrossing;
    // The 72 indices cycle over three vertices at z -10, which gives the node ranges something to
    // cover.
    StaticSurface s = positionsSurface({{0, 0, -10}, {1, 0, -10}, {0, 1, -10}}, 72);
    s.nodes = std::move(nodes);
    mesh.surfaces.push_back(s);
    auto loaded = loadRecord(mesh, meta);
    // Uploaded only when the record loads. Callers must call removeFrom to release the buffers.
    if (loaded) loaded->surface(0).upload(*context, false);
    return loaded;
  }

  // The glDrawElements calls of one pass drawn with the visibility code.
  std::vector<std::string> draws(const MultiStreamStaticMesh& mesh, std::uint32_t visibility) {
    float matrices[48];
    std::uint32_t unused = 0;
    mesh.calculateRenderMatrices(unused, matrices, *graphics, Matrix_float::identity, 0);
    GlRecorder recorder;
    // The visibility code goes into the bits from 16 upwards of the render flags.
    mesh.surface(0).render(*graphics, &parameters, matrices, visibility << 16);
    return recorder.named("glDrawElements");
  }

  // The expected text of one draw of count 16-bit indices. The only choice made here is whether
  // the offset is null, for a run starting at index 0, or not.
  static std::string draw(int count, bool atZero) {
    return GlRecorder::call("glDrawElements", GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                            atZero ? static_cast<const void*>(nullptr) : static_cast<const void*>(&count));
  }

  SharedPointer<Material> material{new JyTest::PlainMaterial(PureString("m"))};
  ModelMeta meta;
  PerspectiveCamera camera;
  std::unique_ptr<Graphics> graphics;
  PassParameters_ parameters;
};

TEST_F(StaticMeshDrawTest, TheTreeDrawsVisibleRangesMergingAdjacentOnes) {
  struct Case {
    const char* what;
    std::vector<StaticNode> nodes;
    std::uint32_t visibility;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"adjacent leaves merge",
       {{kCrossing, 0, 42, 2}, {kCrossing, 0, 30, 0}, {kCrossing, 30, 12, 0}},
       3,
       {draw(42, true)}},
      {"a gap splits the run",
       {{kCrossing, 0, 72, 2}, {kCrossing, 0, 30, 0}, {kCrossing, 60, 12, 0}},
       3,
       {draw(30, true), draw(12, false)}},
      {"wholly inside draws everything",
       {{kCrossing, 0, 72, 2}, {kOutside, 0, 30, 0}, {kOutside, 60, 12, 0}},
       1,
       {draw(72, true)}},
      {"an outside leaf is skipped",
       {{kCrossing, 0, 42, 2}, {kCrossing, 0, 30, 0}, {kOutside, 30, 12, 0}},
       3,
       {draw(30, true)}},
      {"an inside node is taken without its children",
       {{kCrossing, 0, 48, 4},
        {kInside, 0, 42, 3},
        {kOutside, 0, 30, 0},
        {kOutside, 30, 12, 0},
        {kOutside, 42, 6, 0}},
       3,
       {draw(42, true)}},
      {"just a root draws whole", {{kOutside, 0, 72, 0}}, 3, {draw(72, true)}},
      {"no tree draws whole", {}, 3, {draw(72, true)}},
  };
  for (const Case& c : cases) {
    auto mesh = treeMesh(c.nodes);
    ASSERT_NE(mesh, nullptr) << c.what;
    EXPECT_EQ(draws(*mesh, c.visibility), c.expected) << c.what;
    // Buffers are released before the next case builds its mesh.
    mesh->surface(0).removeFrom(*context);
  }
}

TEST_F(StaticMeshDrawTest, ElementsFeedTheirPassAttributesAndAbsentOnesAreSkipped) {
  StaticMesh mesh;
  mesh.sphere = kCrossing;
  StaticSurface s = positionsSurface({{0, 0, -10}, {1, 0, -10}, {0, 1, -10}}, 3);
  // Stride 24 fits a position at 0 and a normal at 12. 72 bytes is three vertices at that stride.
  s.streams[0].stride = 24;
  s.streams[0].data.resize(72);
  s.streams[0].elements.push_back({12, JyTool::usageNormal, 0, JyTool::elementFloat3, std::nullopt});
  JyTool::StaticStream& second = s.streams.emplace_back();
  second.stride = 8;
  second.elements.push_back({0, JyTool::usageTexCoord, 2, JyTool::elementFloat2, std::nullopt});
  // 24 bytes is three Float2 texture coordinates at stride 8.
  second.data.resize(24);
  mesh.surfaces.push_back(s);
  auto owned = loadRecord(mesh, meta);
  ASSERT_NE(owned, nullptr);
  MultiStreamStaticMesh& loaded = *owned;
  loaded.surface(0).upload(*context, false);

  // "pos" at 0, "tex2" at 3; the program has no "normal".
  parameters.attributes[PassParameters_::attributePos] = 0;
  // Texture set 2 maps to attribute location 3 through attributeTex0 + 2, while the normal is left
  // at -1.
  parameters.attributes[PassParameters_::attributeTex0 + 2] = 3;
  const std::vector<std::string> pointers = [&] {
    float matrices[48];
    std::uint32_t visibility = 0;
    loaded.calculateRenderMatrices(visibility, matrices, *graphics, Matrix_float::identity, 0);
    GlRecorder recorder;
    loaded.surface(0).render(*graphics, &parameters, matrices, visibility << 16);
    return recorder.named("glVertexAttribPointer");
  }();
  // Each pointer carries its own stream's stride and a null offset, since each bound element sits
  // at offset 0 of its stream. The normal has no pointer.
  const std::vector<std::string> expected = {
      GlRecorder::call("glVertexAttribPointer", 0, 3, GL_FLOAT, 0, 24, static_cast<const void*>(nullptr)),
      GlRecorder::call("glVertexAttribPointer", 3, 2, GL_FLOAT, 0, 8, static_cast<const void*>(nullptr))};
  EXPECT_EQ(pointers, expected);
  // Exactly locations 0 and 3 are left enabled, one bit per location.
  EXPECT_EQ(context->vertexAttribArrays, (1u << 0) | (1u << 3));
  loaded.surface(0).removeFrom(*context);
}

TEST_F(StaticMeshDrawTest, SharedGeometryIsUploadedOnceAndDeletedWithItsLastUser) {
  StaticMesh mesh;
  mesh.surfaces.push_back(triangleAt(-10.0f));
  auto owned = loadRecord(mesh, meta);
  ASSERT_NE(owned, nullptr);
  MultiStreamStaticMesh& loaded = *owned;
  std::unique_ptr<MultiStreamStaticMesh> clone(loaded.clone(false, false));

  GlRecorder recorder;
  loaded.surface(0).upload(*context, false);
  clone->surface(0).upload(*context, true);
  // Shared geometry allocates its buffers once: one glGenBuffers call, and one glBufferData each
  // for the indices and the single stream.
  EXPECT_EQ(recorder.count("glGenBuffers"), 1);
  EXPECT_EQ(recorder.count("glBufferData"), 2);
  const std::uint32_t* words = context->simpleMeshNodes().items[loaded.surface(0).geometry()->slot].words;
  // After both users have uploaded, the slot's first word reads 2. Its index and stream-0 words
  // hold non-zero buffer names.
  EXPECT_EQ(words[0], 2u);
  EXPECT_NE(words[MultiStreamStaticMeshSurface::wordIndices], 0u);
  EXPECT_NE(words[MultiStreamStaticMeshSurface::wordStream0], 0u);
  // The second upload dropped the shared bytes.
  EXPECT_TRUE(loaded.surface(0).geometry()->freed);

  loaded.surface(0).removeFrom(*context);
  // Removing the first user deletes nothing. Only the last removal deletes the buffers, with one
  // call, and zeroes the index word.
  EXPECT_EQ(recorder.count("glDeleteBuffers"), 0);
  clone->surface(0).removeFrom(*context);
  EXPECT_EQ(recorder.count("glDeleteBuffers"), 1);
  EXPECT_EQ(words[MultiStreamStaticMeshSurface::wordIndices], 0u);
}

TEST_F(StaticMeshDrawTest, TheWholeMeshDrawsEachSurfacePassByPassUnlessCulled) {
  StaticMesh mesh;
  // The unit sphere at the origin is what the culling tests against the world matrix.
  mesh.sphere = {0, 0, 0, 1};
  mesh.surfaces.push_back(triangleAt(0.0f));
  mesh.surfaces.push_back(triangleAt(0.5f));
  auto owned = loadRecord(mesh, meta);
  ASSERT_NE(owned, nullptr);
  MultiStreamStaticMesh& loaded = *owned;
  for (std::int32_t i = 0; i < loaded.nSurfaces(); ++i) loaded.surface(i).upload(*context, false);

  Matrix_float world = Matrix_float::identity;
  world.m[14] = -10.0f;
  {
    GlRecorder recorder;
    // Moved to z -10, in front of the camera, each of the two surfaces issues one draw.
    loaded.render(*graphics, world, RenderFlags{});
    EXPECT_EQ(recorder.count("glDrawElements"), 2);
  }
  world.m[14] = 10.0f;  // behind the camera
  {
    GlRecorder recorder;
    loaded.render(*graphics, world, RenderFlags{});
    // Culled as a whole mesh, so no surface draws.
    EXPECT_EQ(recorder.count("glDrawElements"), 0);
  }
  for (std::int32_t i = 0; i < loaded.nSurfaces(); ++i) loaded.surface(i).removeFrom(*context);
}

}  // namespace
