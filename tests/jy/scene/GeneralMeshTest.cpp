/*
 * Tests GeneralMesh loading from byte records built with RecordBytes, refusal of malformed or
 * truncated records, segment intersection, clone, equals and removeSurface, camera bounding, the
 * mesh collection loader and material reference counts. writeSurface and meshRecord fix the record
 * layout that every test relies on. The fixture adds two materials named "a" and "b" to meta at
 * indices 0 and 1, which are the indices that surfaces name. The test modifier kind 0x90F1
 * supplies modifier records for the loads.
 */
#include "jy/scene/GeneralMesh.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/scene/Camera.h"
#include "jy/scene/MeshSurfaceModifier.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Space.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jym/RecordBytes.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTool::RecordBytes;

namespace {

// A modifier kind for the tests: a record of one byte, its value telling
// whether it moves vertices into world space.
class TestModifier;
// Reads the modifier's single byte, and any non-zero value makes it a world-space modifier.
class TestModifier_creator : public MeshSurfaceModifier_creator {
 public:
  MeshSurfaceModifier* create(InputStream& stream, ModelMeta& meta) const override;
};
// Registered under 0x90F1, the id that SurfaceSpec writes by default for each modifier.
class TestModifier
    : public TypeInfoableDerived<0x90F1, MeshSurfaceModifier, TestModifier, TestModifier_creator> {
 public:
  static constexpr const char* typeInfoName = "Test::Modifier";
  bool world = false;
  // Copies carry the world flag; the ModelMeta overload below ignores both metas.
  MeshSurfaceModifier* clone() const override {
    auto* copy = new TestModifier;
    copy->world = world;
    return copy;
  }
  MeshSurfaceModifier* clone(const ModelMeta&, ModelMeta&) const override { return clone(); }
  void modify(const GeneralMeshSurface&, GeneralMeshSurface&) override {}
  bool transformsToWorldSpace() const override { return world; }
  bool areVerticesWeldable(std::int32_t, std::int32_t) const override { return true; }
  void map(const StaticArrayBase<std::int32_t>&) override {}
  void addTo(ModelMeta&) override {}
};
MeshSurfaceModifier* TestModifier_creator::create(InputStream& stream, ModelMeta&) const {
  auto* m = new TestModifier;
  m->world = stream.fread_u8() != 0;
  return m;
}

// Describes one surface record. material is an index into meta's materials, triangles are used
// only when indexed, and each byte of worldModifiers becomes one modifier entry of kind
// modifierId.
struct SurfaceSpec {
  std::uint32_t material = 0;
  bool indexed = false;
  std::vector<Point3_float> positions;
  std::vector<std::array<std::uint32_t, 3>> triangles;
  std::vector<std::uint8_t> worldModifiers;  // one modifier each
  std::uint32_t modifierId = 0x90F1;
};

// Layout in order: material and indexed flag, then counted positions, one normal, and three
// texture sets. Each set is a kind byte followed, for kinds 0 and 4, by a count and 2 or 4 floats
// per entry. Then come one colour, the counted triangle indices, and finally the modifiers as id
// and byte pairs.
void writeSurface(RecordBytes& b, const SurfaceSpec& s) {
  b.u32(s.material).u8(s.indexed ? 1 : 0);
  b.u32(static_cast<std::uint32_t>(s.positions.size()));
  for (const Point3_float& p : s.positions) b.fs({p.x, p.y, p.z});
  b.u32(1).fs({0.0f, 0.0f, 1.0f});              // normals
  b.u32(3);                                     // texture-coordinate sets
  b.u8(0).u32(1).fs({0.5f, 0.25f});             // two components
  b.u8(4).u32(1).fs({1.0f, 2.0f, 3.0f, 4.0f});  // four components
  b.u8(9);                                      // unknown kind: nothing follows
  b.u32(1).fs({1.0f, 0.5f, 0.25f, 1.0f});       // colours
  b.u32(static_cast<std::uint32_t>(s.triangles.size()));
  for (const auto& t : s.triangles) b.u32(t[0]).u32(t[1]).u32(t[2]);
  b.u32(static_cast<std::uint32_t>(s.worldModifiers.size()));
  for (std::uint8_t w : s.worldModifiers) b.u32(s.modifierId).u8(w);
}

RecordBytes meshRecord(const std::vector<SurfaceSpec>& surfaces) {
  RecordBytes b;
  // Four leading floats; the last is what getBoundingSphere later reports as the radius (2 here).
  b.fs({0.0f, 0.0f, 0.0f, 2.0f});
  b.u32(static_cast<std::uint32_t>(surfaces.size()));
  for (const SurfaceSpec& s : surfaces) writeSurface(b, s);
  return b;
}

// Two triangles in the plane z = 0 and z = -1, as one non-indexed surface.
SurfaceSpec twoLayers(float z0 = 0.0f, float z1 = -1.0f) {
  // Not indexed, so the six positions are read three at a time as two triangles, one at z0 and one
  // at z1.
  SurfaceSpec s;
  s.positions = {{-1.0f, -1.0f, z0}, {1.0f, -1.0f, z0}, {0.0f, 1.0f, z0},
                 {-1.0f, -1.0f, z1}, {1.0f, -1.0f, z1}, {0.0f, 1.0f, z1}};
  return s;
}

// Four corners split along the 0 to 2 diagonal into two triangles, winding counter-clockwise when
// seen from +z.
SurfaceSpec indexedQuad(float z, std::uint32_t material = 1) {
  SurfaceSpec s;
  s.material = material;
  s.indexed = true;
  s.positions = {{-1.0f, -1.0f, z}, {1.0f, -1.0f, z}, {1.0f, 1.0f, z}, {-1.0f, 1.0f, z}};
  s.triangles = {{0, 1, 2}, {0, 2, 3}};
  return s;
}

class GeneralMeshTest : public ::testing::Test {
 protected:
  // Runs before every load so that type lookups, including the test modifier's kind, are ready.
  // The material order sets the indices 0 and 1.
  void SetUp() override {
    TypeInfo::update();
    meta.add(*materials[0]);
    meta.add(*materials[1]);
  }

  // Returns an owned mesh, or nullptr after freeing it when load_ refuses the record.
  GeneralMesh* load(const RecordBytes& record) {
    MemoryInputStream stream(record.data(), record.size());
    auto* mesh = new GeneralMesh;
    if (!mesh->load_(stream, meta)) {
      delete mesh;
      return nullptr;
    }
    return mesh;
  }

  // The fixture holds one reference to each material, which the reference-count test counts.
  SharedPointer<Material> materials[2] = {
      SharedPointer<Material>(new JyTest::PlainMaterial(PureString("a"))),
      SharedPointer<Material>(new JyTest::PlainMaterial(PureString("b")))};
  ModelMeta meta;
  // Starts with the identity placement; some tests move it along z through localMatrix.m[14] and
  // then mark it dirty.
  Transformable node;
};

TEST_F(GeneralMeshTest, LoadsEveryStream) {
  SurfaceSpec s = indexedQuad(0.0f);
  s.worldModifiers = {1, 0, 1};
  GeneralMesh* mesh = load(meshRecord({twoLayers(), s}));
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->nSurfaces(), 2);
  const GeneralMeshSurface& a = mesh->surface(0);
  const GeneralMeshSurface& b = mesh->surface(1);
  EXPECT_EQ(a.owner, mesh);
  EXPECT_EQ(a.material(), materials[0].get());
  EXPECT_EQ(b.material(), materials[1].get());
  EXPECT_FALSE(a.indexed);
  EXPECT_EQ(a.positions.count, 6);
  EXPECT_EQ(a.texCoordSets.count, 3);
  EXPECT_EQ(a.texCoordSets.items[0].coords2.count, 1);
  EXPECT_EQ(a.texCoordSets.items[1].coords4.items[0].w, 4.0f);
  // Kind 9 has no data, yet it is kept as a third set with its kind.
  EXPECT_EQ(a.texCoordSets.items[2].kind, 9);
  EXPECT_EQ(a.colours.items[0].green, 0.5f);
  EXPECT_EQ(b.triangles.count, 2);
  EXPECT_EQ(b.modifiers.count, 3);
  // The flags 1, 0, 1 give two world-space modifiers, and the mesh reports the same 2 because only
  // this surface has modifiers.
  EXPECT_EQ(b.worldSpaceModifierCount, 2);
  EXPECT_EQ(mesh->worldSpaceModifierCount, 2);
  BoundingSphere_float sphere;
  mesh->getBoundingSphere(sphere);
  EXPECT_EQ(sphere.radius, 2.0f);
  delete mesh;
}

TEST_F(GeneralMeshTest, BadRecordsFailTheLoad) {
  struct Case {
    const char* what;
    RecordBytes record;
  };
  SurfaceSpec badMaterial = twoLayers();
  badMaterial.material = 2;
  SurfaceSpec badIndex = indexedQuad(0.0f);
  // Index 4 is one past the quad's four positions.
  badIndex.triangles[1][2] = 4;
  SurfaceSpec partial = twoLayers();
  // Five positions cannot form whole triangles when not indexed.
  partial.positions.pop_back();
  SurfaceSpec emptyModifier = twoLayers();
  emptyModifier.worldModifiers = {0};
  emptyModifier.modifierId = 0;
  RecordBytes hugeSurfaces;
  hugeSurfaces.fs({0.0f, 0.0f, 0.0f, 1.0f}).u32(0x7FFFFFFF);
  RecordBytes hugePositions;
  // One surface with material 0, not indexed, and 0x40000000 positions but no data after them.
  hugePositions.fs({0.0f, 0.0f, 0.0f, 1.0f}).u32(1).u32(0).u8(0).u32(0x40000000);
  Case cases[] = {
      {"material past the table", meshRecord({badMaterial})},
      {"triangle index past the positions", meshRecord({badIndex})},
      {"incomplete non-indexed triangle", meshRecord({partial})},
      {"empty modifier position", meshRecord({emptyModifier})},
      {"surface count beyond the data", hugeSurfaces},
      {"position count beyond the data", hugePositions},
  };
  for (Case& c : cases) {
    MemoryInputStream stream(c.record.data(), c.record.size());
    // Goes through the creator registered for GeneralMesh, which must return nullptr for each
    // case.
    EXPECT_EQ(GeneralMesh::staticTypeInfo().creator<Mesh_creator>()->create(stream, meta), nullptr) << c.what;
  }
  // Every cut of a good record fails the load.
  RecordBytes good = meshRecord({twoLayers()});
  // Every length from 0 up to one byte short of the full record must be refused.
  for (std::int32_t size = 0; size < good.size(); ++size) {
    MemoryInputStream cut(good.data(), size);
    GeneralMesh mesh;
    EXPECT_FALSE(mesh.load_(cut, meta)) << size;
  }
  // An unregistered modifier kind is refused.
  SurfaceSpec unknown = twoLayers();
  unknown.worldModifiers = {0};
  // No modifier kind is registered under 0x9abc.
  unknown.modifierId = 0x9abc;
  RecordBytes unknownRecord = meshRecord({unknown});
  MemoryInputStream unknownStream(unknownRecord.data(), unknownRecord.size());
  GeneralMesh other;
  EXPECT_FALSE(other.load_(unknownStream, meta));
}

TEST_F(GeneralMeshTest, SegmentHitsNearestTriangle) {
  GeneralMesh* mesh = load(meshRecord({twoLayers(0.0f, -1.0f)}));
  ASSERT_NE(mesh, nullptr);
  const RenderableSurface* hit = nullptr;
  // From z = 1 down to z = -3: the first layer at t = 0.25.
  EXPECT_FLOAT_EQ(mesh->intersectSegmentMin(node, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -4.0f}, hit), 0.25f);
  EXPECT_EQ(hit, &mesh->surface(0));
  // From below, upwards: the second layer (positions 3 to 5) first.
  EXPECT_FLOAT_EQ(mesh->intersectSegmentMin(node, {0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 4.0f}, hit), 0.25f);
  // Starting between the layers, only the lower one lies ahead.
  EXPECT_FLOAT_EQ(mesh->intersectSegmentMin(node, {0.0f, 0.0f, -0.5f}, {0.0f, 0.0f, -1.0f}, hit), 0.5f);
  // Missing: 2, and the hit surface stays as it was.
  const RenderableSurface* untouched = reinterpret_cast<const RenderableSurface*>(&node);
  EXPECT_EQ(mesh->intersectSegmentMin(node, {5.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -4.0f}, untouched), kNoHit);
  EXPECT_EQ(untouched, reinterpret_cast<const RenderableSurface*>(&node));
  // The node's placement: moved up by 2, the first layer sits at z = 2.
  node.localMatrix.m[14] = 2.0f;
  node.setDirty(Space::dirtyTransform);
  // With the first layer moved to z = 2, the segment from 3 with offset -4 reaches it at t = 0.25.
  EXPECT_FLOAT_EQ(mesh->intersectSegmentMin(node, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, -4.0f}, hit), 0.25f);
  delete mesh;
}

TEST_F(GeneralMeshTest, EqualHitsReportTheFirstSurface) {
  GeneralMesh* mesh = load(meshRecord({indexedQuad(0.0f, 0), indexedQuad(0.0f, 1), indexedQuad(0.5f, 1)}));
  ASSERT_NE(mesh, nullptr);
  const RenderableSurface* hit = nullptr;
  // From z = -1 with offset 2, both z = 0 quads are hit at t = 0.5, and the lower-numbered surface
  // 0 is kept.
  EXPECT_FLOAT_EQ(mesh->intersectSegmentMin(node, {0.2f, 0.3f, -1.0f}, {0.0f, 0.0f, 2.0f}, hit), 0.5f);
  EXPECT_EQ(hit, &mesh->surface(0));
  // Both faces count: from the other side the z = 0.5 quad comes first.
  EXPECT_FLOAT_EQ(mesh->intersectSegmentMin(node, {0.2f, 0.3f, 1.0f}, {0.0f, 0.0f, -2.0f}, hit), 0.25f);
  EXPECT_EQ(hit, &mesh->surface(2));
  delete mesh;
}

TEST_F(GeneralMeshTest, CloneEqualsAndRemove) {
  GeneralMesh* mesh = load(meshRecord({twoLayers(), indexedQuad(0.0f)}));
  ASSERT_NE(mesh, nullptr);
  SharedPointer<Material> otherMaterials[2] = {SharedPointer<Material>(new JyTest::PlainMaterial),
                                               SharedPointer<Material>(new JyTest::PlainMaterial)};
  ModelMeta target;
  target.add(*otherMaterials[0]);
  target.add(*otherMaterials[1]);
  // Clones map each surface's material index into target, so surface 1 takes target's second
  // material.
  GeneralMesh* copy = mesh->clone(0, meta, target);
  EXPECT_EQ(copy->surface(1).material(), otherMaterials[1].get());
  EXPECT_EQ(copy->surface(1).owner, copy);
  EXPECT_FALSE(copy->equals(*mesh));  // other materials
  GeneralMesh* same = mesh->clone(0, meta, meta);
  EXPECT_TRUE(same->equals(*mesh));
  // Moving one position is enough to break equality with the original.
  same->surface(0).positions.items[2].x = 0.5f;
  EXPECT_FALSE(same->equals(*mesh));

  // Removing surface 0 moves the indexed quad down to index 0, and index 1 then ends in a fatal
  // error.
  mesh->removeSurface(0);
  EXPECT_EQ(mesh->nSurfaces(), 1);
  EXPECT_TRUE(mesh->surface(0).indexed);
  EXPECT_FATAL(mesh->surface(1));
  delete same;
  delete copy;
  delete mesh;
}

TEST_F(GeneralMeshTest, SurfaceWithModifierNeverEqual) {
  SurfaceSpec s = indexedQuad(0.0f);
  s.worldModifiers = {0};
  GeneralMesh* mesh = load(meshRecord({s}));
  ASSERT_NE(mesh, nullptr);
  // A surface with any modifier makes the mesh unequal even to itself, and a clone gets its own
  // modifier object.
  EXPECT_FALSE(mesh->equals(*mesh));
  GeneralMesh* copy = mesh->clone(0, meta, meta);
  EXPECT_EQ(copy->surface(0).modifiers.count, 1);
  EXPECT_NE(copy->surface(0).modifiers.items[0], mesh->surface(0).modifiers.items[0]);
  delete copy;
  delete mesh;
}

TEST_F(GeneralMeshTest, BoundUsesNodePlacement) {
  GeneralMesh* mesh = load(meshRecord({twoLayers()}));
  ASSERT_NE(mesh, nullptr);
  PerspectiveCamera camera;
  // Near at 1 and far at 100: layers moved to z = -20 and -21 lie well inside, while those moved
  // to +20 are behind the camera.
  camera.perspectiveFrustum.set(1.0f, 1.0f, 1.0f, 100.0f);
  node.localMatrix.m[14] = -20.0f;
  node.setDirty(Space::dirtyTransform);
  EXPECT_EQ(mesh->bound(node, camera), boundInside);
  node.localMatrix.m[14] = 20.0f;
  node.setDirty(Space::dirtyTransform);
  EXPECT_EQ(mesh->bound(node, camera), boundOutside);
  delete mesh;
}

TEST_F(GeneralMeshTest, CollectionLoadsAndRefusesEmptyAndUnknownEntries) {
  RecordBytes good;
  good.u32(2);
  for (int i = 0; i < 2; ++i) {
    // Each collection entry is a type id, where 0xC001 is accepted for this mesh, followed by a
    // full mesh record.
    good.u32(0xC001);
    RecordBytes m = meshRecord({indexedQuad(0.0f)});
    good.bytes.insert(good.bytes.end(), m.bytes.begin(), m.bytes.end());
  }
  ModelComponentCollection_Mesh collection;
  MemoryInputStream stream(good.data(), good.size());
  ASSERT_TRUE(collection.load(stream, meta));
  ASSERT_EQ(collection.entries.count, 2);
  EXPECT_TRUE(collection.entries.items[0]->equals(*collection.entries.items[1]));

  RecordBytes empty;
  // A type id of 0 fails the load, and entries are emptied, even those from the earlier good load.
  empty.u32(1).u32(0);
  MemoryInputStream emptyStream(empty.data(), empty.size());
  EXPECT_FALSE(collection.load(emptyStream, meta));
  EXPECT_EQ(collection.entries.count, 0);

  // An unknown kind, or the abstract root, fails the load too.
  for (std::uint32_t id : {0xC0FFu, 0xC000u}) {
    RecordBytes unknown;
    unknown.u32(1).u32(id);
    MemoryInputStream unknownStream(unknown.data(), unknown.size());
    EXPECT_FALSE(collection.load(unknownStream, meta)) << std::hex << id;
    // A failed load of an unknown or abstract kind also leaves no entries behind.
    EXPECT_EQ(collection.entries.count, 0);
  }
}

}  // namespace

namespace {

TEST_F(GeneralMeshTest, SurfacesHoldTheirMaterialsAndAreFoundByMaterialName) {
  GeneralMesh* mesh = load(meshRecord({indexedQuad(0.0f, 0), indexedQuad(1.0f, 1), indexedQuad(2.0f, 1)}));
  ASSERT_NE(mesh, nullptr);
  // The fixture's reference, the meta's and one per surface.
  EXPECT_EQ(materials[0]->referenceCount, 3);
  // Each count holds the fixture's reference, meta's, and one for each surface using the material:
  // one surface for "a" and two for "b".
  EXPECT_EQ(materials[1]->referenceCount, 4);

  struct Case {
    const char* name;
    int surface;
  };
  // A name two surfaces share finds the lower-numbered one.
  for (const Case& c : {Case{"a", 0}, Case{"b", 1}}) {
    // "b" is shared by surfaces 1 and 2, and lookup gives surface 1; the const overload through
    // Renderable must give the same surface.
    EXPECT_EQ(&mesh->getSurfaceByMaterialName(PureString(c.name)), &mesh->surface(c.surface)) << c.name;
    const Renderable& constant = *mesh;
    EXPECT_EQ(&constant.getSurfaceByMaterialName(PureString(c.name)), &mesh->surface(c.surface)) << c.name;
  }
  for (const char* missing : {"", "ab", "B"})
    EXPECT_FATAL(mesh->getSurfaceByMaterialName(PureString(missing)));

  // A material without a name answers only the empty text.
  GeneralMeshSurface& last = mesh->surface(2);
  // The surface holds the only reference to the new material, and "b" drops to 3 as surface 2 lets
  // it go.
  last.setMaterial(*new JyTest::PlainMaterial);
  EXPECT_EQ(last.material()->referenceCount, 1);
  EXPECT_EQ(&mesh->getSurfaceByMaterialName(PureString("")), &last);
  EXPECT_EQ(materials[1]->referenceCount, 3);
  // Setting the material a surface alone holds keeps it alive.
  last.setMaterial(*last.material());
  // Setting the same sole-held material keeps its count at 1. Releasing the old reference before
  // taking the new one would first drop it to zero.
  EXPECT_EQ(last.material()->referenceCount, 1);

  delete mesh;
  // Deleting the mesh releases each surface's reference, leaving the fixture's and meta's.
  EXPECT_EQ(materials[0]->referenceCount, 2);
  EXPECT_EQ(materials[1]->referenceCount, 2);
}

}  // namespace
