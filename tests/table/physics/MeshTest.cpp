// The collision mesh: the block reader against the writer's blocks (good and
// damaged), the grid lookup and the triangle tests.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "table/physics/BlockReader.h"
#include "table/physics/Mesh.h"
#include "tests/table/physics/PhysicsTestSupport.h"
#include "tools/physblock/PhysicsBlockWriter.h"
#include "tools/physblock/Playfield.h"

namespace {

using PhysTool::Triangle;
using PhysTool::Vec3;

// Writes the triangles as a block with the tool's writer. A failed write fails the calling test
// with the writer's message but still returns the bytes it made. layout, when given, receives the
// field offsets and counts that the damage cases use.
std::vector<std::uint8_t> writeBlock(const std::vector<Triangle>& triangles,
                                     const PhysTool::MeshOptions& options,
                                     PhysTool::MeshLayout* layout = nullptr) {
  std::vector<std::uint8_t> block;
  std::string error;
  EXPECT_TRUE(PhysTool::writeMeshBlock(triangles, options, block, error, layout)) << error;
  return block;
}

// Loads a block; answers the reader's reason ("" when the block loaded and
// was consumed whole).
std::string loadBlock(const std::vector<std::uint8_t>& block, Physics::Mesh& mesh) {
  Physics::BlockReader reader(block.data(), static_cast<std::int64_t>(block.size()));
  // A failed load answers the reader's message, or fixed text when the reader gives none, so
  // comparisons never meet a null.
  if (!mesh.load(reader)) return reader.error() != nullptr ? reader.error() : "failed without a reason";
  // A load that succeeds but leaves bytes unread still counts as a failure here, so trailing data
  // cannot pass unnoticed.
  if (reader.left() != 0) return "not consumed whole";
  return "";
}

// Overwrites the four bytes at `at` with v, most significant byte first; e.g. 1000 becomes 00 00
// 03 E8. The damage cases use it to replace whole fields in place.
void putBe32(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t v) {
  block[at] = static_cast<std::uint8_t>(v >> 24);
  block[at + 1] = static_cast<std::uint8_t>(v >> 16);
  block[at + 2] = static_cast<std::uint8_t>(v >> 8);
  block[at + 3] = static_cast<std::uint8_t>(v);
}

std::vector<Triangle> smallField() {
  PhysTool::PlayfieldOptions options;
  options.triangles = 600;
  options.width = 0.3f;
  options.length = 0.4f;
  return PhysTool::makePlayfield(options);
}

// Round trip through writer and reader. Each triangle's first vertex and material survive, and
// each normal comes out unit length. The bounding radius is the distance of the farthest vertex
// from the mesh origin, and the contact radius squared is (farthest + 0.02)² for the ball radius
// 0.02. The grid matches the writer's layout, and each cell's list is a count word followed by
// that many triangle numbers, each below the triangle count.
TEST(MeshBlock, ReadsWhatTheWriterWrote) {
  const std::vector<Triangle> triangles = smallField();
  PhysTool::MeshOptions options;
  options.cellSize = 0.04f;
  options.ballRadius = 0.02f;
  PhysTool::MeshLayout layout;
  const std::vector<std::uint8_t> block = writeBlock(triangles, options, &layout);

  Physics::Mesh mesh;
  ASSERT_EQ(loadBlock(block, mesh), "");
  ASSERT_EQ(mesh.triangles.count, static_cast<std::int32_t>(triangles.size()));
  EXPECT_EQ(mesh.inertTriangleCount, 0);
  float farthest = 0.0f;
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const Physics::Triangle& t = mesh.triangles[static_cast<std::int32_t>(i)];
    EXPECT_EQ(t.p0, Jy::Point3_float(triangles[i].p0.x, triangles[i].p0.y, triangles[i].p0.z));
    EXPECT_EQ(t.material, triangles[i].material);
    EXPECT_NEAR(t.n.length(), 1.0f, 1e-5f);
    for (const Vec3& p : {triangles[i].p0, triangles[i].p1, triangles[i].p2}) {
      farthest = std::max(farthest, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    }
  }
  EXPECT_FLOAT_EQ(mesh.ballRadius, 0.02f);
  EXPECT_NEAR(mesh.boundingRadius, farthest, 1e-5f);
  EXPECT_NEAR(mesh.contactRadiusSq, (farthest + 0.02f) * (farthest + 0.02f), 1e-4f);
  EXPECT_NEAR(mesh.nearRadiusSq, (farthest + 0.04f) * (farthest + 0.04f), 1e-4f);
  ASSERT_EQ(mesh.grid.nx, layout.nx);
  ASSERT_EQ(mesh.grid.ny, layout.ny);
  ASSERT_EQ(mesh.grid.nz, layout.nz);
  ASSERT_EQ(mesh.cells.count, layout.nx * layout.ny * layout.nz);
  for (std::int32_t c = 0; c < mesh.cells.count; ++c) {
    const std::uint16_t* list = mesh.cells[c];
    ASSERT_EQ(list[0], layout.cellCounts[static_cast<std::size_t>(c)]) << "cell " << c;
    for (std::uint16_t j = 1; j <= list[0]; ++j) EXPECT_LT(list[j], mesh.triangles.count);
  }
  // The empty list sits after the stored words.
  EXPECT_EQ(mesh.lists.count, layout.listWords + 4);
}

// Every triangle a ball centred anywhere in a cell can touch is in that
// cell's list: sampled centres, brute force over all triangles.
TEST(MeshBlock, CellListsHoldEveryTriangleWithinReach) {
  // Fixed seeds keep the 4000 sample centres the same on every run.
  const std::vector<Triangle> triangles = smallField();
  const auto mesh = PhysicsTest::makeMesh(triangles);
  Jy::FastRandom random(7);
  const Physics::MeshGrid& g = mesh->grid;
  const float cell = mesh->cellSize;
  for (int sample = 0; sample < 4000; ++sample) {
    const Jy::Point3_float p(g.origin.x + random.getUnitFloat() * cell * static_cast<float>(g.nx),
                             g.origin.y + random.getUnitFloat() * cell * static_cast<float>(g.ny),
                             g.origin.z + random.getUnitFloat() * cell * static_cast<float>(g.nz));
    const std::uint16_t* list = g.lookup(p);
    ASSERT_NE(list, nullptr);
    for (std::int32_t t = 0; t < mesh->triangles.count; ++t) {
      // Reach is cut to 0.999 of the radius, so the list is not required to hold a triangle lying
      // exactly at the radius, where rounding could decide either way.
      if (!mesh->triangles[t].hasContact(p, mesh->ballRadius * 0.999f)) continue;
      bool listed = false;
      for (std::uint16_t j = 1; j <= list[0]; ++j) listed |= list[j] == t;
      ASSERT_TRUE(listed) << "triangle " << t << " missing from the cell of sample " << sample;
    }
  }
}

TEST(MeshBlock, HeaderFormsGiveTheBallRadius) {
  struct Case {
    int form;
    float writtenRadius;
    float readRadius;
  };
  const Case cases[] = {
      {0, 0.02f, 0.0135f},  // positive cell size: no flags word, the default radius
      {1, 0.02f, 0.0135f},  // negative cell size, flags 0: the dimensions follow at once
      {2, 0.02f, 0.02f},    // flags bit 0: the radius and its reserved word
  };
  for (const Case& c : cases) {
    PhysTool::MeshOptions options;
    options.headerForm = c.form;
    options.ballRadius = c.writtenRadius;
    Physics::Mesh mesh;
    ASSERT_EQ(loadBlock(writeBlock(PhysicsTest::floorQuad(0, 0, 0.1f, 0.1f), options), mesh), "") << c.form;
    EXPECT_FLOAT_EQ(mesh.ballRadius, c.readRadius) << c.form;
    const float r = mesh.boundingRadius + c.readRadius;
    EXPECT_FLOAT_EQ(mesh.contactRadiusSq, r * r) << c.form;
  }
}

// The explicit 2 × 1 × 2 grid of 0.5 cells from (1, −0.25, 3) covers x 1 to 2, y −0.25 to 0.25 and
// z 3 to 4. Cells are numbered ix + 2 · iz here, so (1.99, 0.24, 3.99) is cell 1 + 2 = 3. A lower
// face belongs to its cell and a far face lies outside. NaN and infinite coordinates are refused.
TEST(MeshGrid, LookupKeepsBoundariesAndRefusesWhatIsOutside) {
  PhysTool::MeshOptions options;
  options.explicitGrid = true;
  options.origin = {1.0f, -0.25f, 3.0f};
  options.cellSize = 0.5f;
  options.nx = 2;
  options.ny = 1;
  options.nz = 2;
  const auto mesh = PhysicsTest::makeMesh(PhysicsTest::floorQuad(1.0f, 3.0f, 2.0f, 4.0f), options);
  const Physics::MeshGrid& g = mesh->grid;
  // Each of the four cells holds a different part of the floor.
  for (std::int32_t a = 0; a < 4; ++a) {
    for (std::int32_t b = a + 1; b < 4; ++b) ASSERT_NE(mesh->cells[a], mesh->cells[b]);
  }
  const auto at = [&](float x, float y, float z) { return g.lookup(Jy::Point3_float(x, y, z)); };
  EXPECT_EQ(at(1.0f, -0.25f, 3.0f), mesh->cells[0]);  // the origin
  EXPECT_EQ(at(1.5f, 0.0f, 3.0f), mesh->cells[1]);    // a lower face belongs to its cell
  EXPECT_EQ(at(1.0f, 0.0f, 3.5f), mesh->cells[2]);
  EXPECT_EQ(at(1.99f, 0.24f, 3.99f), mesh->cells[3]);
  EXPECT_EQ(at(std::nextafter(1.0f, 0.0f), 0.0f, 3.2f),
            nullptr);                        // below the origin, though it truncates to 0
  EXPECT_EQ(at(2.0f, 0.0f, 3.2f), nullptr);  // the far faces are outside
  EXPECT_EQ(at(1.2f, 0.25f, 3.2f), nullptr);
  EXPECT_EQ(at(1.2f, 0.0f, 4.0f), nullptr);
  EXPECT_EQ(at(std::nanf(""), 0.0f, 3.2f), nullptr);
  EXPECT_EQ(at(1.2f, 0.0f, std::numeric_limits<float>::infinity()), nullptr);
  EXPECT_EQ(at(1.2f, -std::numeric_limits<float>::infinity(), 3.2f), nullptr);
}

// A block damaged one way at a time fails with a reason, never reads
// outside itself and leaves the mesh empty.
TEST(MeshBlock, InconsistentBlocksFail) {
  // Two triangles per square of the 2 × 2 floor.
  const std::vector<Triangle> triangles = PhysicsTest::floorQuad(0, 0, 0.2f, 0.2f, 2, 2);  // 8 triangles
  PhysTool::MeshOptions options;
  options.cellSize = 0.1f;
  PhysTool::MeshLayout layout;
  const std::vector<std::uint8_t> good = writeBlock(triangles, options, &layout);
  // The list damages write at list word 0, cell offset 1 and list word listWords − 1; more than
  // two words keeps these three apart.
  ASSERT_GT(layout.listWords, 2);
  // The block opens with a 4-byte triangle count, and each triangle then takes 37 bytes: nine
  // 4-byte numbers and a material byte at +36. The cases below write the first vertex at +0, an
  // edge at +12 and, in the second triangle, a vertex coordinate at +4.
  const std::size_t firstTriangle = 4;
  const std::size_t triangleSize = 37;

  struct Case {
    const char* what;
    const char* reason;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"triangle count beyond the bytes", "the triangle count is larger than the block",
       [&](auto& b) { putBe32(b, 0, 1000); }},
      {"negative triangle count", "the triangle count is negative",
       [&](auto& b) { putBe32(b, 0, 0xFFFFFFFFu); }},
      {"material 32", "a triangle material is 32 or above", [&](auto& b) { b[firstTriangle + 36] = 32; }},
      {"a NaN vertex", "a number is not finite",
       [&](auto& b) { putBe32(b, firstTriangle + triangleSize + 4, 0x7FC00000u); }},
      {"an infinite edge", "a number is not finite",
       [&](auto& b) { putBe32(b, firstTriangle + 12, 0x7F800000u); }},
      {"a vertex out of reach", "a triangle lies out of reach",
       [&](auto& b) { putBe32(b, firstTriangle, std::bit_cast<std::uint32_t>(2.0e4f)); }},
      {"cell size 0", "the cell size is not a usable length",
       [&](auto& b) { putBe32(b, layout.cellSizeOffset, 0); }},
      {"cell size NaN", "a number is not finite",
       [&](auto& b) { putBe32(b, layout.cellSizeOffset, 0xFFC00000u); }},
      {"ball radius 0", "the ball radius is not a usable length",
       [&](auto& b) { putBe32(b, layout.cellSizeOffset + 8, 0); }},
      {"negative dimension", "a grid dimension is negative",
       [&](auto& b) { putBe32(b, layout.dimensionsOffset + 4, 0xFFFFFFFFu); }},
      {"dimensions whose product overflows", "the grid is larger than the block",
       [&](auto& b) {
         // With all three dimensions at 2³¹ − 1, the cell count is near 2⁹³, beyond even 64-bit
         // integers, yet the reader must still report the grid as larger than the block.
         for (int k = 0; k < 3; ++k) putBe32(b, layout.dimensionsOffset + 4 * k, 0x7FFFFFFFu);
       }},
      {"grid beyond the bytes", "the grid is larger than the block",
       [&](auto& b) { putBe32(b, layout.dimensionsOffset, 1000); }},
      {"origin NaN", "a number is not finite",
       [&](auto& b) { b[layout.originOffset + 3] = 0x7F, b[layout.originOffset + 2] = 0xC0; }},
      {"negative list length", "the list length is negative",
       [&](auto& b) { putBe32(b, layout.listLengthOffset, 0x80000000u); }},
      {"list length beyond the bytes", "the list length is larger than the block",
       [&](auto& b) { putBe32(b, layout.listLengthOffset, 0x10000000u); }},
      {"a triangle number beyond the count", "a list names a triangle beyond the count",
       [&](auto& b) { b[layout.listsOffset] = 0, b[layout.listsOffset + 1] = 9; }},
      {"the last list without its end", "the last list has no end",
       [&](auto& b) {
         const std::size_t last = layout.listsOffset + 2 * static_cast<std::size_t>(layout.listWords - 1);
         b[last] = 0, b[last + 1] = 1;
       }},
      {"a cell offset beyond the lists", "a cell offset does not name the start of a list",
       [&](auto& b) {
         // listWords + 1 lies past the stored list words.
         putBe32(b, layout.cellOffsetsOffset, static_cast<std::uint32_t>(layout.listWords + 1));
       }},
      {"a negative cell offset", "a cell offset does not name the start of a list",
       [&](auto& b) { putBe32(b, layout.cellOffsetsOffset, 0xFFFFFFFEu); }},
      {"a cell offset inside a list", "a cell offset does not name the start of a list",
       [&](auto& b) { putBe32(b, layout.cellOffsetsOffset, 1); }},
  };
  // Each damage hits a fresh copy of the good block, so one case's change never carries into the
  // next. A failed load must leave the mesh with no triangles and no cells.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> block = good;
    c.damage(block);
    Physics::Mesh mesh;
    EXPECT_EQ(loadBlock(block, mesh), c.reason) << c.what;
    EXPECT_EQ(mesh.triangles.count, 0) << c.what;
    EXPECT_EQ(mesh.cells.count, 0) << c.what;
  }
  // Cut anywhere, the block fails.
  for (std::size_t size = 0; size < good.size(); size += 5) {
    Physics::Mesh mesh;
    EXPECT_NE(
        loadBlock(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)),
                  mesh),
        "")
        << size;
  }
}

// A line's three points and a single point repeated three times have no area. Both are counted as
// inert and stay at indices 2 and 3, after the floor's two triangles. They touch nothing even from
// a point on them at radius 0.1, and their derived vectors stay finite.
TEST(MeshBlock, TriangleWithoutAreaIsKeptButTouchesNothing) {
  std::vector<Triangle> triangles = PhysicsTest::floorQuad(0, 0, 0.1f, 0.1f, 2, 1);
  triangles.push_back({{0.05f, 0.0f, 0.05f}, {0.06f, 0.0f, 0.05f}, {0.07f, 0.0f, 0.05f}, 2});  // a line
  triangles.push_back({{0.02f, 0.0f, 0.02f}, {0.02f, 0.0f, 0.02f}, {0.02f, 0.0f, 0.02f}, 2});  // a point
  const auto mesh = PhysicsTest::makeMesh(triangles);
  EXPECT_EQ(mesh->inertTriangleCount, 2);
  for (std::int32_t t = 2; t < 4; ++t) {
    const Physics::Triangle& tri = mesh->triangles[t];
    EXPECT_TRUE(tri.inert());
    EXPECT_FALSE(tri.hasContact(Jy::Point3_float(0.05f, 0.0f, 0.05f), 0.1f));
    EXPECT_TRUE(PhysicsTest::finite(tri.n) && PhysicsTest::finite(tri.U) && PhysicsTest::finite(tri.e12s));
  }
}

// The nearest point is on the triangle and no sampled point of the triangle
// is nearer: random triangles and points all round them.
TEST(Triangle, NearestPointIsTheClosestPointOfTheTriangle) {
  // draw gives (u − 0.5) · 0.2, and test points use twice that. Triangles that calculate rejects
  // are skipped. The nearest point's coordinates along U and V must lie in the triangle within
  // 1e-4. None of the 325 grid samples with i + j ≤ 24 may be nearer by more than 1e-7 in squared
  // distance.
  Jy::FastRandom random(11);
  const auto draw = [&] { return (random.getUnitFloat() - 0.5f) * 0.2f; };
  for (int trial = 0; trial < 300; ++trial) {
    Physics::Triangle t{};
    t.p0 = Jy::Point3_float(draw(), draw(), draw());
    t.e1 = Jy::Vector3_float(draw(), draw(), draw());
    t.e2 = Jy::Vector3_float(draw(), draw(), draw());
    if (!t.calculate(0.0135f)) continue;
    for (int k = 0; k < 20; ++k) {
      const Jy::Point3_float P(draw() * 2.0f, draw() * 2.0f, draw() * 2.0f);
      const Jy::Point3_float Q = t.nearestPoint(P);
      const float best = (Q - P).lengthSquared();
      const Jy::Vector3_float q = Q - t.p0;
      const float u = Jy::dot(q, t.U), v = Jy::dot(q, t.V);
      ASSERT_GE(u, -1e-4f);
      ASSERT_GE(v, -1e-4f);
      ASSERT_LE(u + v, 1.0f + 1e-4f);
      for (int i = 0; i <= 24; ++i) {
        for (int j = 0; i + j <= 24; ++j) {
          const Jy::Point3_float S =
              t.p0 + t.e1 * (static_cast<float>(i) / 24.0f) + t.e2 * (static_cast<float>(j) / 24.0f);
          ASSERT_LE(best, (S - P).lengthSquared() + 1e-7f) << "trial " << trial << " point " << k;
        }
      }
    }
  }
}

// A right triangle with legs of 1 along x and z in the y = 0 plane. A point above the inside drops
// straight onto it, and points beyond a corner go to that corner. (0.5, 0, −1), beyond the x edge
// only, goes to (0.5, 0, 0) on that edge.
TEST(Triangle, NearestPointProjectsInsideAndSnapsToCorners) {
  Physics::Triangle t{};
  t.p0 = Jy::Point3_float(0, 0, 0);
  t.e1 = Jy::Vector3_float(1, 0, 0);
  t.e2 = Jy::Vector3_float(0, 0, 1);
  ASSERT_TRUE(t.calculate(0.0135f));
  EXPECT_EQ(t.nearestPoint(Jy::Point3_float(0.25f, 0.7f, 0.25f)), Jy::Point3_float(0.25f, 0, 0.25f));
  EXPECT_EQ(t.nearestPoint(Jy::Point3_float(-1, 0.3f, -1)), Jy::Point3_float(0, 0, 0));
  EXPECT_EQ(t.nearestPoint(Jy::Point3_float(2, -0.3f, -0.5f)), Jy::Point3_float(1, 0, 0));
  EXPECT_EQ(t.nearestPoint(Jy::Point3_float(-0.5f, 0.1f, 3)), Jy::Point3_float(0, 0, 1));
  EXPECT_EQ(t.nearestPoint(Jy::Point3_float(0.5f, 0.0f, -1)), Jy::Point3_float(0.5f, 0, 0));
}

// Within 0.0135 of the face, on either side, is a contact and just beyond is not; the same holds
// beside an edge. (0.06, 0, 0.06) lies in the plane past the long edge x + z = 0.1 by (0.12 −
// 0.1)/√2 ≈ 0.0141, more than the radius.
TEST(Triangle, ContactWithinTheRadiusOnly) {
  Physics::Triangle t{};
  t.p0 = Jy::Point3_float(0, 0, 0);
  t.e1 = Jy::Vector3_float(0.1f, 0, 0);
  t.e2 = Jy::Vector3_float(0, 0, 0.1f);
  ASSERT_TRUE(t.calculate(0.0135f));
  const float r = 0.0135f;
  EXPECT_TRUE(t.hasContact(Jy::Point3_float(0.02f, 0.0134f, 0.02f), r));  // above the face
  EXPECT_FALSE(t.hasContact(Jy::Point3_float(0.02f, 0.0136f, 0.02f), r));
  EXPECT_TRUE(t.hasContact(Jy::Point3_float(0.02f, -0.0134f, 0.02f), r));  // both sides
  EXPECT_TRUE(t.hasContact(Jy::Point3_float(-0.0134f, 0.0f, 0.05f), r));   // beside an edge
  EXPECT_FALSE(t.hasContact(Jy::Point3_float(-0.0136f, 0.0f, 0.05f), r));
  EXPECT_FALSE(t.hasContact(Jy::Point3_float(0.06f, 0.0f, 0.06f), r));  // past the long edge, in the plane
}

}  // namespace
