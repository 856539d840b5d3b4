// Emitter shapes and curves: where particles start and leave, how many draws
// each kind takes, and the piecewise-linear curves with their integrals.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/scene/ParticleEmitterShape.h"
#include "jy/scene/ParticleParameter.h"
#include "tools/jym/RecordBytes.h"

using namespace Jy;
using namespace Jy::Fp;

namespace {

constexpr float pi = 3.14159265f;

float angleBetween(const Vector3_float& a, const Vector3_float& b) {
  const float c = dot(a, b) / (a.length() * b.length());
  // Rounding can push the cosine just past ±1, and clamping keeps acos from returning NaN.
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
}

std::unique_ptr<ParticleEmitterShape> read(std::uint32_t typeId, const std::vector<float>& values) {
  // The record is the type id followed by the float fields, in the form the shape loader reads.
  JyTool::RecordBytes record;
  record.u32(typeId).fs(values.data(), values.size());
  MemoryInputStream stream(record.data(), record.size());
  ParticleEmitterShape* shape = nullptr;
  // A refused record yields null; a loaded shape is then owned by the returned pointer.
  if (!ParticleEmitterShape::ecreateStored(stream, shape)) return nullptr;
  return std::unique_ptr<ParticleEmitterShape>(shape);
}

// Steps of the generator between two states.
int stepsBetween(std::uint32_t from, std::uint32_t to) {
  // Steps a copy of the generator from `from` towards `to`. Only 0 to 15 steps can be measured;
  // anything more returns -1.
  FastRandom r(from);
  for (int n = 0; n < 16; ++n) {
    if (r.state == to) return n;
    r.step();
  }
  return -1;
}

// ---------------------------------------------------------------- shapes

TEST(ParticleShapeTest, RecordsOfTheFiveKindsLoadAndOthersAreRefused) {
  struct Case {
    std::uint32_t id;
    std::vector<float> values;
    bool loads;
  };
  // Loading records carry two fields for 0x2001, four for 0x2002, 0x2003 and 0x2005, and five for
  // 0x2004. Neighbouring ids, another id range and an empty record are refused, as is a cylinder
  // one field short.
  const Case cases[] = {
      {0x2001, {0, 1}, true},          {0x2002, {1, 2, 0, 1}, true},  {0x2003, {1, 2, 0, 1}, true},
      {0x2004, {1, 1, 2, 0, 1}, true}, {0x2005, {2, 1, 0, 1}, true},  {0x2000, {0, 1}, false},
      {0x1001, {0, 1}, false},         {0x2006, {0, 1, 2, 3}, false}, {0, {}, false},
      {0x2004, {1, 1, 2, 0}, false},  // one field short
  };
  for (const Case& c : cases) {
    JyTool::RecordBytes record;
    record.u32(c.id).fs(c.values.data(), c.values.size());
    MemoryInputStream stream(record.data(), record.size());
    ParticleEmitterShape* shape = nullptr;
    EXPECT_EQ(ParticleEmitterShape::ecreateStored(stream, shape), c.loads) << std::hex << c.id;
    if (shape != nullptr) {
      // A loaded shape reports the id it was stored under.
      EXPECT_EQ(shape->typeInfo().id(), c.id);
    }
    // Deleting null does nothing, so refused cases need no branch.
    delete shape;
  }
}

TEST(ParticleShapeTest, EachKindTakesItsNumberOfDraws) {
  struct Case {
    std::uint32_t id;
    std::vector<float> values;
    int draws;
  };
  // The cylinder without caps always starts on the mantle.
  const Case cases[] = {{0x2001, {0, pi}, 2},
                        {0x2002, {1, 1, 0, pi}, 4},
                        {0x2003, {1, 1, 0, 1}, 3},
                        {0x2004, {-1, -1, 2, 0, 1}, 5},
                        {0x2005, {2, 1, 0, 1}, 5}};
  for (const Case& c : cases) {
    const auto shape = read(c.id, c.values);
    ASSERT_TRUE(shape) << c.id;
    FastRandom r(77);
    Point3_float p;
    Vector3_float d;
    shape->emit(r, p, d);
    // The steps the generator moved during one emit are the draws it took. A count above 15 would
    // read as -1 here.
    EXPECT_EQ(stepsBetween(77, r.state), c.draws) << std::hex << c.id;
  }
  // A cylinder that is all cap (no height) takes four.
  const auto cap = read(0x2004, {1, 1, 0, 0, 1});
  FastRandom r(5);
  Point3_float p;
  Vector3_float d;
  cap->emit(r, p, d);
  // A cylinder of height 0 with both caps takes four draws, against five for the capless one
  // above.
  EXPECT_EQ(stepsBetween(5, r.state), 4);
}

TEST(ParticleShapeTest, OmniZEmitsWithinItsZoneFromTheOrigin) {
  // A zone of 0 to 0 sends every particle straight along +z, and pi/2 to pi/2 keeps it in the xy
  // plane.
  const auto straight = read(0x2001, {0, 0});
  const auto flat = read(0x2001, {pi / 2, pi / 2});
  FastRandom r(1);
  for (int i = 0; i < 50; ++i) {
    Point3_float p;
    Vector3_float d;
    straight->emit(r, p, d);
    // OmniZ starts at the origin; only x is checked.
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_NEAR(d.z, 1.0f, 1e-6f);
    EXPECT_NEAR(std::hypot(d.x, d.y), 0.0f, 1e-6f);
    flat->emit(r, p, d);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
    EXPECT_NEAR(d.length(), 1.0f, 1e-5f);
  }
}

TEST(ParticleShapeTest, PlaneZOfNoHeightPlacesParticlesOnASegment) {
  // Width 2 and no height put x in [-1, 1) with y and z zero. 200 draws must come within 0.1 of
  // each end.
  const auto plane = read(0x2002, {2, 0, 0, 0});
  FastRandom r(3);
  float lowest = 1, highest = -1;
  for (int i = 0; i < 200; ++i) {
    Point3_float p;
    Vector3_float d;
    plane->emit(r, p, d);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_GE(p.x, -1.0f);
    EXPECT_LT(p.x, 1.0f);
    lowest = std::fmin(lowest, p.x);
    highest = std::fmax(highest, p.x);
  }
  EXPECT_LT(lowest, -0.9f);
  EXPECT_GT(highest, 0.9f);
}

TEST(ParticleShapeTest, DiskJetZTiltsWithTheDistanceFromTheCentre) {
  // Sizes 2 and 4 give semi-axes 1 and 2, so rho is the normalised distance from the centre. The
  // tilt from +z is expected to be 0.5 x rho.
  const auto disk = read(0x2003, {2, 4, 0.5f, 0.5f});
  FastRandom r(11);
  for (int i = 0; i < 200; ++i) {
    Point3_float p;
    Vector3_float d;
    disk->emit(r, p, d);
    const float rho = std::hypot(p.x / 1.0f, p.y / 2.0f);
    EXPECT_LE(rho, 1.0f + 1e-6f);
    EXPECT_NEAR(std::acos(std::fmin(1.0f, d.z)), 0.5f * rho, 2e-3f);
    EXPECT_NEAR(d.length(), 1.0f, 1e-5f);
  }
  // No extent: no outward direction, so straight up.
  const auto point = read(0x2003, {0, 0, 0.5f, 0.5f});
  Point3_float p;
  Vector3_float d;
  point->emit(r, p, d);
  EXPECT_EQ(d.x, 0.0f);
  EXPECT_EQ(d.y, 0.0f);
  EXPECT_EQ(d.z, 1.0f);
}

TEST(ParticleShapeTest, CylinderRadiusSignsSwitchTheCaps) {
  struct Case {
    float rx, ry;
    bool bottom, top;
  };
  // A negative x radius drops the bottom cap and a negative y radius drops the top. Either way the
  // stored radius is its absolute value.
  const Case cases[] = {
      {1, 1, true, true}, {-1, 1, false, true}, {1, -1, true, false}, {-1, -1, false, false}};
  for (const Case& c : cases) {
    const auto shape = read(0x2004, {c.rx, c.ry, 0.5f, 0, 0});
    const auto& cylinder = static_cast<const ParticleEmitterShape_CylinderSurface&>(*shape);
    EXPECT_EQ(cylinder.radiusX, 1.0f);
    EXPECT_EQ(cylinder.radiusY, 1.0f);
    bool sawBottom = false, sawTop = false;
    FastRandom r(9);
    // 400 draws from seed 9 are expected to reach every cap that is on.
    for (int i = 0; i < 400; ++i) {
      Point3_float p;
      Vector3_float d;
      shape->emit(r, p, d);
      const float radius = std::hypot(p.x, p.y);
      if (std::fabs(radius - 1.0f) < 1e-5f && std::fabs(d.z) < 1e-5f) continue;  // the mantle, straight out
      // Otherwise a cap: straight down on the bottom, up on the top.
      if (p.z == 0.0f && d.z == -1.0f)
        sawBottom = true;
      else if (p.z == 0.5f && d.z == 1.0f)
        sawTop = true;
      else
        ADD_FAILURE() << "neither mantle nor cap: " << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_EQ(sawBottom, c.bottom) << c.rx << " " << c.ry;
    EXPECT_EQ(sawTop, c.top) << c.rx << " " << c.ry;
  }
  // No radius: no outward normal, so along +z.
  const auto line = read(0x2004, {0, 0, 1, 0, 0});
  FastRandom r(2);
  Point3_float p;
  Vector3_float d;
  line->emit(r, p, d);
  EXPECT_EQ(d.z, 1.0f);
}

TEST(ParticleShapeTest, SphereStartsBetweenItsRadiiAndSpreadsByTheRange) {
  // Radii 2 and 1 with a zero spread range: starts lie between the radii, and each direction
  // points along its start.
  const auto shell = read(0x2005, {2, 1, 0, 0});
  FastRandom r(4);
  for (int i = 0; i < 200; ++i) {
    Point3_float p;
    Vector3_float d;
    shell->emit(r, p, d);
    const float distance = Vector3_float(p).length();
    EXPECT_GE(distance, 1.0f - 1e-5f);
    EXPECT_LE(distance, 2.0f + 1e-5f);
    EXPECT_NEAR(angleBetween(d, p), 0.0f, 1e-3f);
    EXPECT_NEAR(d.length(), 1.0f, 1e-5f);
  }
}

TEST(ParticleShapeTest, RandomRotateTurnsAnAxisByTheDrawnAngle) {
  // For an axis the perpendicular is of unit length, so the turn is exact
  // (other directions get a shorter perpendicular and a smaller turn).
  const Vector3_float axes[] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}};
  FastRandom r(31);
  for (const Vector3_float& v : axes) {
    for (int i = 0; i < 20; ++i) {
      // A copy of the generator predicts the unit float that randomRotate draws for the angle,
      // without moving r.
      FastRandom peek = r;
      // alpha = 0.2 + u x (0.6 - 0.2).
      const float alpha = 0.2f + peek.getUnitFloat() * 0.4f;
      const Vector3_float turned = randomRotate(v, r, 0.2f, 0.6f);
      EXPECT_NEAR(angleBetween(turned, v), alpha, 1e-3f);
      EXPECT_NEAR(turned.length(), 1.0f, 1e-5f);
    }
  }
}

TEST(ParticleShapeTest, RandomRotateWithoutSpreadKeepsTheDirection) {
  FastRandom r(21);
  for (int i = 0; i < 50; ++i) {
    Vector3_float v;
    v.setToRandom_unit(r);
    // A range of 0 to 0 gives no turn, so the direction comes back unchanged.
    const Vector3_float same = randomRotate(v, r, 0.0f, 0.0f);
    EXPECT_NEAR(same.x, v.x, 1e-6f);
    EXPECT_NEAR(same.y, v.y, 1e-6f);
    EXPECT_NEAR(same.z, v.z, 1e-6f);
  }
}

TEST(ParticleShapeTest, AMatrixMovesTheStartAndScalesTheDirection) {
  const auto plane = read(0x2002, {1, 1, 0, 1});
  Matrix_float m = Matrix_float::identity;
  // Scale 2 on every axis, then a translation of 5 in x through m[12].
  m.setScale(2, 2, 2);
  m.m[12] = 5;
  // Two generators from seed 8 make both emits draw the same numbers, so the matrix is the only
  // difference.
  FastRandom a(8), b(8);
  Point3_float local, moved;
  Vector3_float plain, scaled;
  plane->emit(a, local, plain);
  plane->emit(b, m, moved, scaled);
  // x = 2 x local + 5 and y = 2 x local, and the unit direction comes out with length 2.
  EXPECT_FLOAT_EQ(moved.x, 2 * local.x + 5);
  EXPECT_FLOAT_EQ(moved.y, 2 * local.y);
  EXPECT_NEAR(scaled.length(), 2.0f, 1e-5f);
  // OmniZ starts at the matrix's translation.
  const auto omni = read(0x2001, {0, pi});
  // a has already moved on, which does not matter here: OmniZ starts at its local origin, so the
  // start is the translation itself.
  omni->emit(a, m, moved, scaled);
  EXPECT_EQ(moved.x, 5.0f);
  EXPECT_NEAR(scaled.length(), 2.0f, 1e-5f);
}

TEST(ParticleShapeTest, CopiesEmitTheSameAndScaleSizeMultipliesLengths) {
  const auto cylinder = read(0x2004, {-1, 2, 3, 0.1f, 0.2f});
  // The clone, driven from the same seed, must emit the same sequence as the original.
  const std::unique_ptr<ParticleEmitterShape> copy(cylinder->clone());
  FastRandom a(6), b(6);
  for (int i = 0; i < 20; ++i) {
    Point3_float p, q;
    Vector3_float d, e;
    cylinder->emit(a, p, d);
    copy->emit(b, q, e);
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(d.z, e.z);
  }
  // Radii 1 and 2 (the -1 is stored as 1) and height 3 double to 2, 4 and 6. The negative x radius
  // left the bottom cap off.
  copy->scaleSize(2);
  const auto& c = static_cast<const ParticleEmitterShape_CylinderSurface&>(*copy);
  EXPECT_EQ(c.radiusX, 2.0f);
  EXPECT_EQ(c.radiusY, 4.0f);
  EXPECT_EQ(c.height, 6.0f);
  EXPECT_EQ(c.bottomCap, 0);
}

// ---------------------------------------------------------------- curves

ParticleParameter keyed(std::vector<ParticleParameter::Key> keys) {
  // Appends keys in the order given; the cases below list times in ascending or equal order.
  ParticleParameter p;
  for (const auto& k : keys) p.keys.add(k);
  return p;
}

TEST(ParticleCurveTest, CurvesEvaluateAndIntegrateExactly) {
  const ParticleParameter bend = keyed({{0, 0}, {0.5f, 1}, {1, 1}});
  // 0.25 lies halfway along the first segment, which rises from 0 to 1, so the value is 0.5. 0.75
  // lies on the flat segment.
  EXPECT_FLOAT_EQ(bend.evaluate(0.25f), 0.5f);
  EXPECT_FLOAT_EQ(bend.evaluate(0.75f), 1.0f);
  // Over 0 to 1 the rise adds 0.5 x 1 / 2 = 0.25 and the flat half adds 0.5, giving 0.75. Over
  // 0.25 to 0.75 the rise adds 0.25 x (0.5 + 1) / 2 = 0.1875 and the flat part adds 0.25.
  EXPECT_FLOAT_EQ(bend.integrate_(0, 1), 0.75f);
  EXPECT_FLOAT_EQ(bend.integrate_(0.25f, 0.75f), 0.125f * 1.5f + 0.25f);
  // Below the first key the first segment's line goes on.
  EXPECT_FLOAT_EQ(keyed({{0.5f, 1}, {1, 2}}).evaluate(0.0f), 0.0f);

  ParticleParameter line;
  // Without keys, the curve is the line from start to end over 0 to 1. At 0.5 it is 3, and 0.25 to
  // 0.75 averages 3 over a width of 0.5, giving 1.5.
  line.start = 2;
  line.end = 4;
  EXPECT_FLOAT_EQ(line.evaluate(0.5f), 3.0f);
  EXPECT_FLOAT_EQ(line.integrate_(0.25f, 0.75f), 1.5f);
  EXPECT_EQ(line.integrate_(0.3f, 0.3f), 0.0f);

  // One key is a constant; two keys at one time give the later value.
  const ParticleParameter one = keyed({{0.5f, 7}});
  // A single key holds its value at every time, so its integral over 0 to 1 equals that value.
  EXPECT_EQ(one.evaluate(0.1f), 7.0f);
  EXPECT_FLOAT_EQ(one.integrate_(0, 1), 7.0f);
  const ParticleParameter step = keyed({{0, 0}, {0.5f, 0}, {0.5f, 2}, {1, 2}});
  // At the shared time 0.5, the value before the jump, 0, is expected; after it the curve is flat
  // at 2. The integral is 0 x 0.5 + 2 x 0.5 = 1.
  EXPECT_EQ(step.evaluate(0.5f), 0.0f);
  EXPECT_EQ(step.evaluate(0.75f), 2.0f);
  EXPECT_FLOAT_EQ(step.integrate_(0, 1), 1.0f);
  // Two keys at one time with nothing around them must still evaluate to a finite number, despite
  // the zero width between them.
  EXPECT_TRUE(std::isfinite(keyed({{0.5f, 1}, {0.5f, 3}}).evaluate(0.5f)));
}

TEST(ParticleCurveTest, RecordsLoadAndBrokenOnesAreRefused) {
  struct Case {
    JyTool::RecordBytes record;
    std::int32_t maxKeys;
    bool loads;
    const char* what;
  };
  // Each record is a key count followed by floats. A count of 0 means a line of start and end;
  // otherwise the floats are time and value pairs. Equal times load and falling times do not. Too
  // few floats, a count above maxKeys, or a huge count with no data behind it are all refused.
  const Case cases[] = {
      {JyTool::RecordBytes().u32(0).fs({2, 4}), 256, true, "a line"},
      {JyTool::RecordBytes().u32(2).fs({0, 1, 1, 3}), 256, true, "keys"},
      {JyTool::RecordBytes().u32(2).fs({0.5f, 1, 0.5f, 3}), 256, true, "keys sharing a time"},
      {JyTool::RecordBytes().u32(2).fs({1, 1, 0, 3}), 256, false, "keys out of order"},
      {JyTool::RecordBytes().u32(3).fs({0, 1, 1, 3}), 256, false, "fewer keys than counted"},
      {JyTool::RecordBytes().u32(3).fs({0, 1, 0.5f, 2, 1, 3}), 2, false, "more keys than allowed"},
      {JyTool::RecordBytes().u32(0).fs({2}), 256, false, "a line cut short"},
      {JyTool::RecordBytes().u32(0xFFFFFFFFu), 0x7FFFFFFF, false, "a count past the data"},
  };
  for (const Case& c : cases) {
    MemoryInputStream stream(c.record.data(), c.record.size());
    ParticleParameter p;
    EXPECT_EQ(p.load(stream, c.maxKeys), c.loads) << c.what;
  }
  // A line record drops the keys; a keyed record keeps the line values.
  ParticleParameter p = keyed({{0, 1}, {1, 1}});
  const auto line = JyTool::RecordBytes().u32(0).fs({2, 4});
  MemoryInputStream a(line.data(), line.size());
  // Loading a line over a keyed curve leaves it without keys.
  ASSERT_TRUE(p.load(a, 256));
  EXPECT_FALSE(p.hasKeys());
  const auto keys = JyTool::RecordBytes().u32(1).fs({0, 9});
  MemoryInputStream b(keys.data(), keys.size());
  // The one-key record leaves start at 2 from the line load, and its single key makes the curve 9
  // at any time.
  ASSERT_TRUE(p.load(b, 256));
  EXPECT_EQ(p.start, 2.0f);
  EXPECT_EQ(p.evaluate(0.3f), 9.0f);
}

}  // namespace
