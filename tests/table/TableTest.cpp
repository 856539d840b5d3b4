// The model-data hook: which node records make which physics object, that
// each block is consumed exactly, and that a block that does not hold
// together fails the model's load.

#include "table/Table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Space.h"
#include "jy/scene/TransformableMesh.h"
#include "table/physics/Ball.h"
#include "table/physics/BallSpline.h"
#include "table/physics/Collidable.h"
#include "table/physics/Mesh.h"
#include "tests/table/TableTestSupport.h"
#include "tools/physblock/PhysicsBlockWriter.h"
#include "tools/physblock/Playfield.h"

namespace {

// The block between two marker bytes, so each case sees where the hook
// left the stream.
struct Framed {
  // The block with a 0xA5 marker before it and a 0x5A marker after it.
  std::vector<std::uint8_t> bytes;
  // The block's own length, without the two markers.
  int size = 0;

  explicit Framed(const std::vector<std::uint8_t>& block) : size(static_cast<int>(block.size())) {
    // Built in one pass: g++ 12 warns falsely about inserting into a
    // one-byte vector.
    bytes.reserve(block.size() + 2);
    bytes.push_back(0xA5);
    for (const std::uint8_t b : block) bytes.push_back(b);
    bytes.push_back(0x5A);
  }
};

// What one hook call left behind: its result, the node's first app slot, and the bytes read.
struct Outcome {
  bool ok;
  void* slot;
  // Bytes consumed by the hook.
  std::int64_t consumed;
};

// The size is passed separately from the framed block so that tests can claim a size that differs
// from the block's real length.
Outcome run(Table& table, Jy::Fp::Space& node, const Table::PhysicsNode& description, const Framed& framed,
            int size) {
  Jy::MemoryInputStream in(framed.bytes.data(), static_cast<std::int32_t>(framed.bytes.size()));
  // Reads the leading marker, so the hook starts at the block's first byte. The consumed count
  // subtracts this one byte.
  in.fread_u8();
  node.appSlots[0] = &table;  // anything left from before must be cleared
  const bool ok = table.loadBlock(node, description, size, in);
  return {ok, node.appSlots[0], in.getPosition() - 1};
}

// A description of a sphere record with geometry and the given radius.
Table::PhysicsNode sphereNode(float radius) {
  Table::PhysicsNode d;
  d.recordType = Table::recordSphere;
  d.hasGeometry = true;
  d.sphereRadius = radius;
  return d;
}

// The description points into the caller's vector, so that vector must outlive every use of the
// description.
Table::PhysicsNode curveNode(const std::vector<Jy::Point3_float>& points) {
  Table::PhysicsNode d;
  d.recordType = Table::recordCurve;
  d.hasGeometry = true;
  d.curvePoints = points.data();
  d.curvePointCount = static_cast<std::int32_t>(points.size());
  return d;
}

// One quad written as a mesh block. The mesh test below finds 8 triangles and a solid material in
// it.
std::vector<std::uint8_t> meshBlock() {
  std::vector<PhysTool::Triangle> triangles;
  PhysTool::appendQuad(triangles, {0, 0, 0}, {0.2f, 0, 0}, {0.2f, 0, 0.2f}, {0, 0, 0.2f}, 2, 2, 3);
  std::vector<std::uint8_t> block;
  std::string error;
  EXPECT_TRUE(PhysTool::writeMeshBlock(triangles, {}, block, error)) << error;
  return block;
}

TEST(TableLoad, MeshNodeMakesACollidableFromItsBlock) {
  TableTest::TestTable table;
  Jy::Fp::Transformable_Mesh node;
  const Framed framed(meshBlock());
  Jy::MemoryInputStream in(framed.bytes.data(), static_cast<std::int32_t>(framed.bytes.size()));
  in.fread_u8();
  // loadNode describes the node itself and then reads the block.
  ASSERT_TRUE(table.loadNode(node, framed.size, in));
  // Reading the end marker next shows that the hook consumed exactly the block.
  EXPECT_EQ(in.fread_u8(), 0x5A);
  ASSERT_EQ(table.collidables.count, 1);
  EXPECT_EQ(node.appSlots[0], table.collidables[0]);
  const auto* mesh = static_cast<const Physics::Mesh*>(table.collidables[0]);
  EXPECT_FALSE(mesh->isSphere());
  EXPECT_EQ(mesh->triangles.count, 8);
  EXPECT_TRUE(mesh->hasSolidMaterial());
}

TEST(TableLoad, EmptyBlockMakesNothingAndReadsNothing) {
  TableTest::TestTable table;
  Jy::Fp::Transformable_Mesh node;
  const Framed framed({});
  // With a size of 0, the hook reads nothing, succeeds, and clears the preset slot.
  const Outcome o = run(table, node, Table::describe(node), framed, 0);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.slot, nullptr);
  EXPECT_EQ(o.consumed, 0);
}

TEST(TableLoad, SphereAndCurveNodesGiveTheirOwnGeometry) {
  TableTest::TestTable table;
  Jy::Fp::Transformable_Sphere sphere;
  sphere.radius = 0.05f;
  const Table::PhysicsNode sphereDescription = Table::describe(sphere);
  EXPECT_TRUE(sphereDescription.hasGeometry);
  EXPECT_EQ(sphereDescription.sphereRadius, 0.05f);
  const Framed solid(PhysTool::writeMaterialBlock(4));
  EXPECT_TRUE(run(table, sphere, sphereDescription, solid, solid.size).ok);
  EXPECT_EQ(table.collidables.count, 1);

  Jy::Fp::Transformable_LineStrips3 curve;
  // Without a strip there are no points, so describe reports no geometry.
  EXPECT_FALSE(Table::describe(curve).hasGeometry);  // no strip: nothing to follow
  curve.strips.allocate(1);
  curve.strips[0].points.allocate(3);
  curve.strips[0].points[0] = {0, 0, 0};
  curve.strips[0].points[1] = {0.1f, 0, 0};
  curve.strips[0].points[2] = {0.1f, 0, 0.2f};
  const Table::PhysicsNode curveDescription = Table::describe(curve);
  ASSERT_TRUE(curveDescription.hasGeometry);
  EXPECT_EQ(curveDescription.curvePointCount, 3);
  const Framed surface(PhysTool::writeMaterialBlock(2));
  EXPECT_TRUE(run(table, curve, curveDescription, surface, surface.size).ok);
  // Material 2 on a curve makes a ball guide, not a collidable.
  EXPECT_EQ(table.ballSplines.count, 1);
}

TEST(TableLoad, SmallBlocksByRecordType) {
  const std::vector<Jy::Point3_float> path = {
      {0, 0, 0}, {0, 0, 0}, {0.1f, 0, 0}, {0.1f, 0, 0.2f}, {0.1f, 0, 0.2f}};
  struct Case {
    const char* what;
    Table::PhysicsNode description;
    std::int32_t material;
    int collidables;
    int splines;
    bool slotSet;
  };
  Table::PhysicsNode other;
  // A plain transformable's type, which matches neither the sphere nor the curve record type.
  other.recordType = Jy::Fp::Transformable::typeId;
  // Materials 4 and 1 on a sphere each make a collidable and set the slot. On a curve, 2 makes a
  // guide but 1 and 0 make nothing. Another record type reads its word and makes nothing. A curve
  // never sets the slot.
  const Case cases[] = {
      {"solid sphere", sphereNode(0.05f), 4, 1, 0, true},
      {"sensor sphere", sphereNode(0.05f), 1, 1, 0, true},
      {"curve of a surface material", curveNode(path), 2, 0, 1, false},
      {"curve of the sensor material", curveNode(path), 1, 0, 0, false},
      {"curve without physics", curveNode(path), 0, 0, 0, false},
      {"any other node", other, 7, 0, 0, false},
  };
  for (const Case& c : cases) {
    // A fresh table per case, so the counts start from zero.
    TableTest::TestTable table;
    Jy::Fp::Transformable node;
    const Framed framed(PhysTool::writeMaterialBlock(c.material));
    const Outcome o = run(table, node, c.description, framed, framed.size);
    EXPECT_TRUE(o.ok) << c.what;
    // Every small block is one four-byte material word, read whole even when it makes nothing.
    EXPECT_EQ(o.consumed, 4) << c.what;
    EXPECT_EQ(table.collidables.count, c.collidables) << c.what;
    EXPECT_EQ(table.ballSplines.count, c.splines) << c.what;
    // A guide is registered both in the table's list and in the physics scene's list.
    EXPECT_EQ(table.physicsScene.ballSplines.count, c.splines) << c.what;
    EXPECT_EQ(o.slot != nullptr, c.slotSet) << c.what;
  }
}

TEST(TableLoad, SphereTakesTheNodeRadiusAndTheMaterial) {
  TableTest::TestTable table;
  Jy::Fp::Transformable node;
  const Framed framed(PhysTool::writeMaterialBlock(5));
  ASSERT_TRUE(run(table, node, sphereNode(0.04f), framed, framed.size).ok);
  const auto* sphere = static_cast<const Physics::Sphere*>(table.collidables[0]);
  ASSERT_TRUE(sphere->isSphere());
  EXPECT_EQ(sphere->material, 5);
  EXPECT_FLOAT_EQ(sphere->radius, 0.04f);
  EXPECT_FLOAT_EQ(sphere->boundingRadius, 0.04f);
  // The contact radius adds 0.0135 to the sphere radius and the near radius adds 0.027: (0.0535)²
  // ≈ 0.002862 and (0.067)² = 0.004489.
  EXPECT_FLOAT_EQ(sphere->contactRadiusSq, (0.04f + 0.0135f) * (0.04f + 0.0135f));
  EXPECT_FLOAT_EQ(sphere->nearRadiusSq, (0.04f + 0.027f) * (0.04f + 0.027f));
}

TEST(TableLoad, CurveDropsRepeatedPoints) {
  TableTest::TestTable table;
  Jy::Fp::Transformable node(Jy::PureString("guide"));
  const std::vector<Jy::Point3_float> path = {
      {0, 0, 0}, {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0}, {0.3f, 0.4f, 0}};
  const Framed framed(PhysTool::writeMaterialBlock(3));
  ASSERT_TRUE(run(table, node, curveNode(path), framed, framed.size).ok);
  const Physics::BallSpline& spline = *table.ballSplines[0];
  EXPECT_EQ(spline.node, &node);
  EXPECT_EQ(spline.material, 3);
  EXPECT_TRUE(spline.name == Jy::PureString("guide"));
  ASSERT_EQ(spline.nodes.count, 2);
  EXPECT_EQ(spline.nodes[0].start, Jy::Point3_float(0, 0, 0));
  EXPECT_EQ(spline.nodes[0].direction, Jy::Vector3_float(1, 0, 0));
  EXPECT_FLOAT_EQ(spline.nodes[0].length, 0.3f);
  EXPECT_EQ(spline.nodes[1].start, Jy::Point3_float(0.3f, 0, 0));
  EXPECT_EQ(spline.nodes[1].direction, Jy::Vector3_float(0, 1, 0));
  EXPECT_FLOAT_EQ(spline.nodes[1].length, 0.4f);
}

// A bad block fails the load, makes nothing, and still leaves the stream
// right after the block.
TEST(TableLoad, BadBlocksFail) {
  // Three copies of one point collapse to a single distinct point, too few for a segment.
  const std::vector<Jy::Point3_float> onePoint = {{0.1f, 0, 0}, {0.1f, 0, 0}, {0.1f, 0, 0}};
  const std::vector<Jy::Point3_float> farPath = {{0, 0, 0}, {3.0e4f, 0, 0}};
  const std::vector<Jy::Point3_float> noPoint;
  std::vector<std::uint8_t> longMesh = meshBlock();
  longMesh.push_back(0);
  // A valid material word with one extra byte, so the block is five bytes long.
  std::vector<std::uint8_t> longWord = PhysTool::writeMaterialBlock(2);
  longWord.push_back(0);
  Table::PhysicsNode sphereWithoutRadius;
  sphereWithoutRadius.recordType = Table::recordSphere;
  Table::PhysicsNode meshNode;
  meshNode.recordType = Table::recordCollisionMesh;
  struct Case {
    const char* what;
    Table::PhysicsNode description;
    std::vector<std::uint8_t> block;
    const char* reason;
  };
  const Case cases[] = {
      {"mesh block with a byte to spare", meshNode, longMesh, "the block is longer than its mesh"},
      {"sphere block of five bytes", sphereNode(0.05f), longWord, "the block is not one material word"},
      {"sphere block of two bytes", sphereNode(0.05f), {0, 2}, "the block is not one material word"},
      {"sphere of material 32", sphereNode(0.05f), PhysTool::writeMaterialBlock(32),
       "the material is outside the table"},
      {"sphere of a negative material", sphereNode(0.05f), PhysTool::writeMaterialBlock(-1),
       "the material is outside the table"},
      {"sphere of a negative radius", sphereNode(-0.01f), PhysTool::writeMaterialBlock(2),
       "the sphere radius is unusable"},
      {"sphere of a NaN radius", sphereNode(std::nanf("")), PhysTool::writeMaterialBlock(2),
       "the sphere radius is unusable"},
      {"sphere node without its radius", sphereWithoutRadius, PhysTool::writeMaterialBlock(2),
       "the node has no sphere radius"},
      {"curve of one distinct point", curveNode(onePoint), PhysTool::writeMaterialBlock(2),
       "the curve has fewer than two distinct points"},
      {"curve of no point", curveNode(noPoint), PhysTool::writeMaterialBlock(2),
       "the curve has fewer than two distinct points"},
      {"curve out of reach", curveNode(farPath), PhysTool::writeMaterialBlock(2),
       "a curve point lies out of reach"},
  };
  for (const Case& c : cases) {
    TableTest::TestTable table;
    Jy::Fp::Transformable node;
    const Framed framed(c.block);
    // Even when the hook fails, it must leave the stream at the end marker, clear the slot, and
    // create no object.
    const Outcome o = run(table, node, c.description, framed, framed.size);
    EXPECT_FALSE(o.ok) << c.what;
    // loadError names the reason for the last failure.
    EXPECT_STREQ(table.loadError(), c.reason) << c.what;
    EXPECT_EQ(o.slot, nullptr) << c.what;
    EXPECT_EQ(o.consumed, framed.size) << c.what;
    EXPECT_EQ(table.collidables.count + table.ballSplines.count, 0) << c.what;
  }
}

// A saved ball names its guide in a byte (255 for none): a table with more
// guides than that is refused when its model loads, with the reason, which
// the blocks after it do not hide.
TEST(TableLoad, GuidesBeyondWhatASavedBallCanNameFailTheLoad) {
  TableTest::TestTable table;
  // Starts a model load, which clears any earlier load error (shown at the end of this test).
  table.beginModelLoad();
  // Kept alive for the whole test, since each guide holds a pointer to its node.
  std::vector<std::unique_ptr<Jy::Fp::Transformable>> nodes;
  const auto loadCurve = [&](std::int32_t i) {
    // Offsetting each curve by 0.001 × i keeps the curves distinct.
    const std::vector<Jy::Point3_float> path = {{0.001f * static_cast<float>(i), 0, 0},
                                                {0.001f * static_cast<float>(i), 0, 0.1f}};
    nodes.push_back(std::make_unique<Jy::Fp::Transformable>());
    const Framed framed(PhysTool::writeMaterialBlock(2));
    return run(table, *nodes.back(), curveNode(path), framed, framed.size);
  };
  for (std::int32_t i = 0; i < Physics::Ball::maxSplines; ++i) ASSERT_TRUE(loadCurve(i).ok) << i;
  // The loop runs maxSplines times, and this check shows that limit is 255.
  EXPECT_EQ(table.ballSplines.count, 255);
  EXPECT_EQ(table.loadError(), nullptr);
  // The 256th guide is refused without being added, so the count stays at 255.
  const Outcome beyond = loadCurve(255);
  EXPECT_FALSE(beyond.ok);
  EXPECT_EQ(beyond.slot, nullptr);
  EXPECT_EQ(table.ballSplines.count, 255);
  EXPECT_STREQ(table.loadError(), "the table has more ball guides than a saved ball can name (255)");
  // A good block after it keeps the reason.
  Jy::Fp::Transformable_Mesh meshNode;
  const Framed mesh(meshBlock());
  Table::PhysicsNode meshDescription;
  meshDescription.recordType = Table::recordCollisionMesh;
  EXPECT_TRUE(run(table, meshNode, meshDescription, mesh, mesh.size).ok);
  EXPECT_STREQ(table.loadError(), "the table has more ball guides than a saved ball can name (255)");
  // The next model load starts afresh.
  table.beginModelLoad();
  EXPECT_EQ(table.loadError(), nullptr);
}

TEST(TableLoad, BlockLongerThanTheModelFails) {
  TableTest::TestTable table;
  Jy::Fp::Transformable node;
  const Framed framed(PhysTool::writeMaterialBlock(2));
  // Framed.size + 2 claims six bytes while only the block and the end marker, five bytes in all,
  // follow. A size of -1 is negative. Both fail and clear the slot.
  for (int size : {framed.size + 2, -1}) {
    const Outcome o = run(table, node, sphereNode(0.05f), framed, size);
    EXPECT_FALSE(o.ok) << size;
    EXPECT_EQ(o.slot, nullptr) << size;
  }
}

}  // namespace
