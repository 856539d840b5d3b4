// Lights, force fields and Bezier splines.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/scene/BezierSpline.h"
#include "jy/scene/ForceField.h"
#include "jy/scene/Light.h"
#include "jy/scene/ModelMeta.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jym/RecordBytes.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTool::RecordBytes;

namespace {

void expectNear(const Tuple3_float& a, const Tuple3_float& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// ---------------------------------------------------------------- lights

TEST(LightTest, RecordSlotsAndSetOn) {
  RecordBytes record;
  // Thirteen floats: the first four land in unused, then colour (four), secondColour (four) and
  // multiplier. So colour[3] is the eighth value, 0.25, and secondColour[0] is the ninth, 0.4.
  record.fs({9.0f, 9.0f, 9.0f, 9.0f, 0.1f, 0.2f, 0.3f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 2.5f});
  MemoryInputStream stream(record.data(), record.size());
  DirectionalLight light;
  light.load_(stream);
  EXPECT_EQ(light.colour[3], 0.25f);
  EXPECT_EQ(light.secondColour[0], 0.4f);
  EXPECT_EQ(light.multiplier, 2.5f);
  // flag is not part of the record, yet it reads back as 1.
  EXPECT_EQ(light.flag, 1);

  Animatable& a = light;
  // A point on the colour slot replaces the red, green and blue of both colours and keeps each
  // alpha, so 0.25 and 0.75 survive.
  a.animatableSet(DirectionalLight::slotColour, Point3_float{1.0f, 0.5f, 0.0f});
  const float colour[4] = {1.0f, 0.5f, 0.0f, 0.25f};
  const float second[4] = {1.0f, 0.5f, 0.0f, 0.75f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(light.colour[i], colour[i]);
    EXPECT_EQ(light.secondColour[i], second[i]);
  }
  a.animatableSet(DirectionalLight::slotMultiplier, 0.5f);
  EXPECT_EQ(light.multiplier, 0.5f);
  a.animatableSet(Transformable::slotTranslationY, 4.0f);
  EXPECT_EQ(light.localMatrix.m[13], 4.0f);
  a.animatableSet(7, Point3_float{1.0f, 2.0f, 3.0f});  // other point slots move the node
  // Slot 7 took the point as a translation, giving m[14] = 3, and left the colour as it was set.
  EXPECT_EQ(light.localMatrix.m[14], 3.0f);
  EXPECT_EQ(light.colour[0], 1.0f);

  int counter = 3;
  // A directional light bumps the counter from 3 to 4; an ambient light leaves it at 4.
  light.setOn(counter, nullptr);
  EXPECT_EQ(counter, 4);
  AmbientLight ambient;
  ambient.setOn(counter, nullptr);
  EXPECT_EQ(counter, 4);

  // The copy carries the slot values set above, the four unused floats and the moved matrix.
  DirectionalLight* copy = light.clone();
  EXPECT_EQ(copy->multiplier, 0.5f);
  EXPECT_EQ(copy->unused[0], 9.0f);
  EXPECT_EQ(copy->localMatrix.m[14], 3.0f);
  delete copy;

  RecordBytes ambientRecord;
  // An ambient light's record is one u32, kept in value and carried over by clone.
  ambientRecord.u32(0xDEADBEEF);
  MemoryInputStream ambientStream(ambientRecord.data(), ambientRecord.size());
  ambient.load_(ambientStream);
  AmbientLight* ambientCopy = ambient.clone();
  EXPECT_EQ(ambientCopy->value, 0xDEADBEEFu);
  EXPECT_EQ(&ambientCopy->typeInfo(), &AmbientLight::staticTypeInfo());
  delete ambientCopy;
}

// ---------------------------------------------------------------- force fields

TEST(ForceFieldTest, ConstantFieldFollowsOrientationNotPosition) {
  ForceField_Constant field;
  field.vector = {0.0f, 0.0f, -9.8f};
  Particle particles[3];
  particles[1].position = {5.0f, 5.0f, 5.0f};
  // The constant vector reaches each particle unchanged, whatever its position, including the one
  // at (5, 5, 5).
  field.affect(particles, 3);
  for (const Particle& p : particles) expectNear(p.force, {0.0f, 0.0f, -9.8f});

  field.localMatrix.m[12] = 100.0f;  // moving changes nothing
  // Marking the transform dirty makes worldMatrix recompute from the edited local matrix before
  // affect reads it.
  field.setDirty(Space::dirtyTransform);
  Particle moved;
  field.affect(moved);
  expectNear(moved.force, {0.0f, 0.0f, -9.8f});

  field.localMatrix.setIdentity();
  // A quarter turn about x carries (0, 0, -9.8) onto the y axis, so the force's y is ±9.8.
  field.localMatrix.rotateX_float(static_cast<float>(M_PI / 2));  // turning turns the force
  field.setDirty(Space::dirtyTransform);
  Particle turned;
  field.affect(turned);
  expectNear(turned.force, field.worldMatrix().transformVector(Vector3_float{0.0f, 0.0f, -9.8f}));
  EXPECT_NEAR(std::fabs(turned.force.y), 9.8f, 1e-4f);
  field.affect(turned);  // fields only add
  EXPECT_NEAR(std::fabs(turned.force.y), 19.6f, 1e-4f);

  // Emitter space: the world force through B.
  Matrix_float a = Matrix_float::identity;
  a.rotateZ_float(0.5f);
  Matrix_float b;
  a.getInverse(b);
  Particle local;
  // turned holds 19.6 after two passes, so half of it is one world force; the emitter form must
  // give that force mapped through B.
  field.affect(a, b, local);
  expectNear(local.force, b.transformVector(turned.force * 0.5f), 1e-4f);

  ForceField_Constant* copy = field.clone();
  EXPECT_EQ(copy->vector.z, -9.8f);
  delete copy;
}

TEST(ForceFieldTest, ExponentialFieldPullsTowardsItsCentre) {
  ForceField_PointExponentialDecay field;
  field.strength = 2.0f;
  // With decay 0 the factor exp(-decay · distance) is 1, so only the unit direction times the
  // strength remains.
  field.decay = 0.0f;
  field.localMatrix.m[12] = 1.0f;
  field.setDirty(Space::dirtyTransform);
  Particle p;
  p.position = {1.0f, 10.0f, 0.0f};
  field.affect(p);
  expectNear(p.force, {0.0f, -2.0f, 0.0f});  // unit direction times s, at any distance

  field.decay = 0.5f;
  Particle q;
  q.position = {1.0f, 0.0f, -4.0f};
  field.affect(q);
  // q lies 4 from the centre (1, 0, 0) along -z, so the direction is (0, 0, 1) and the size is 2 ·
  // exp(-0.5 · 4) = 2e⁻².
  expectNear(q.force, {0.0f, 0.0f, 2.0f * std::exp(-2.0f)});

  // Emitter-space forms with A = B = identity give the world-space result.
  Particle r;
  r.position = q.position;
  field.affect(Matrix_float::identity, Matrix_float::identity, r);
  expectNear(r.force, q.force);
  // With the emitter moved by A, positions are emitter-local.
  Matrix_float a = Matrix_float::identity;
  a.m[14] = -4.0f;
  Matrix_float b;
  a.getInverse(b);
  Particle s;
  s.position = {1.0f, 0.0f, 0.0f};
  // A moves z by -4, so the local (1, 0, 0) is q's world position (1, 0, -4) and the force matches
  // q's.
  field.affect(a, b, s);
  expectNear(s.force, q.force);
}

TEST(ForceFieldTest, ParticleAtCentreEndsTheArrayPass) {
  ForceField_PointExponentialDecay field;
  field.strength = 1.0f;
  Particle single;
  field.affect(single);  // at the centre: nothing
  expectNear(single.force, {0.0f, 0.0f, 0.0f});

  Particle particles[4];
  particles[0].position = {1.0f, 0.0f, 0.0f};
  particles[1].position = {0.0f, 1.0f, 0.0f};
  particles[2].position = {0.0f, 0.0f, 0.0f};  // the centre
  particles[3].position = {0.0f, 0.0f, 1.0f};
  // The third particle sits at the centre; it and every particle after it keep a zero force, while
  // the two before it are pulled with strength 1.
  field.affect(particles, 4);
  expectNear(particles[0].force, {-1.0f, 0.0f, 0.0f});
  expectNear(particles[1].force, {0.0f, -1.0f, 0.0f});
  expectNear(particles[2].force, {0.0f, 0.0f, 0.0f});
  expectNear(particles[3].force, {0.0f, 0.0f, 0.0f});

  Particle nan;
  nan.position = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
  Particle after;
  after.position = {0.0f, 0.0f, 1.0f};
  Particle pair[2] = {nan, after};
  // In the emitter-space array form, a NaN position stops the pass as well, so the particle after
  // it gets no force.
  field.affect(Matrix_float::identity, Matrix_float::identity, pair, 2);
  expectNear(pair[1].force, {0.0f, 0.0f, 0.0f});
}

TEST(ForceFieldTest, QuadraticFieldLoadsButNeverRuns) {
  RecordBytes record;
  record.f(3.5f);
  MemoryInputStream stream(record.data(), record.size());
  ForceField_PointQuadraticDecay field;
  field.load_(stream);
  EXPECT_EQ(field.strength, 3.5f);
  Particle p;
  // Each of the three affect forms ends in a fatal error for this kind.
  EXPECT_FATAL(field.affect(p));
  EXPECT_FATAL(field.affect(&p, 1));
  EXPECT_FATAL(field.affect(Matrix_float::identity, Matrix_float::identity, p));
}

TEST(ForceFieldTest, RegisteredKinds) {
  // update builds the kind tree before find walks it; each id must resolve under the Space root to
  // that exact entry.
  TypeInfo::update();
  const TypeInfo& root = Space::staticTypeInfo();
  const struct {
    unsigned int id;
    const TypeInfo* entry;
  } kinds[] = {
      {0xA001, &ForceField_Constant::staticTypeInfo()},
      {0xA002, &ForceField_PointQuadraticDecay::staticTypeInfo()},
      {0xA003, &ForceField_PointExponentialDecay::staticTypeInfo()},
      {0x4000, &EffectElement::staticTypeInfo()},
      {0x1101, &DirectionalLight::staticTypeInfo()},
      {0x1102, &AmbientLight::staticTypeInfo()},
  };
  for (const auto& k : kinds) EXPECT_EQ(root.find(k.id), k.entry) << k.id;
}

// ---------------------------------------------------------------- Bezier splines

BezierSpline3_float* loadSpline(const RecordBytes& record) {
  ModelMeta meta;
  MemoryInputStream stream(record.data(), record.size());
  Spline3_float* spline = nullptr;
  // The result is true when a spline comes out, and also for a lone id of 0, which makes no
  // spline; the check spots that case by the 4-byte size.
  const bool read = Spline3_float::ecreateStored(stream, meta, spline);
  EXPECT_EQ(read, spline != nullptr || record.bytes.size() == 4);
  return static_cast<BezierSpline3_float*>(spline);
}

// Segment i: x = i + u (a0 = i, a1 = 1), y = u² · (i + 1), z = 10·i + u³.
RecordBytes fourSegments() {
  RecordBytes r;
  // Kind 0x10001, then the segment count. Each segment is twelve floats: four coefficients per
  // axis, in x, y, z order, lowest power first.
  r.u32(0x10001).u32(4);
  for (int i = 0; i < 4; ++i) {
    const float fi = static_cast<float>(i);
    r.fs({fi, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, fi + 1.0f, 0.0f, 10.0f * fi, 0.0f, 0.0f, 1.0f});
  }
  return r;
}

TEST(BezierSplineTest, SegmentBoundaries) {
  TypeInfo::update();
  BezierSpline3_float* spline = loadSpline(fourSegments());
  ASSERT_NE(spline, nullptr);
  ASSERT_EQ(spline->segments.count, 4);
  expectNear(spline->getByT_float(0.0f), {0.0f, 0.0f, 0.0f});
  expectNear(spline->getByT_float(0.5f), {2.0f, 0.0f, 20.0f});  // segment 2 at u = 0
  // 0.375 · 4 = 1.5 picks segment 1 at u = 0.5, giving x = 1.5, y = 0.25 · 2 = 0.5 and z = 10 +
  // 0.125.
  expectNear(spline->getByT_float(0.375f), {1.5f, 0.5f, 10.125f});
  expectNear(spline->getByT_float(1.0f), {4.0f, 4.0f, 31.0f});  // sum of the last coefficients
  const Point3_float nearEnd = spline->getByT_float(0.99999f);
  expectNear(nearEnd, {4.0f, 4.0f, 31.0f}, 1e-3f);
  // Outside the range: clamped to the ends.
  expectNear(spline->getByT_float(-3.0f), {0.0f, 0.0f, 0.0f});
  expectNear(spline->getByT_float(7.0f), {4.0f, 4.0f, 31.0f});
  // A NaN parameter falls to the start of the spline.
  expectNear(spline->getByT_float(std::numeric_limits<float>::quiet_NaN()), {0.0f, 0.0f, 0.0f});

  BezierSpline3_float* copy = spline->clone();
  expectNear(copy->getByT_float(0.375f), {1.5f, 0.5f, 10.125f});
  delete copy;
  delete spline;
}

TEST(BezierSplineTest, RecordsThatCannotBeRight) {
  TypeInfo::update();
  RecordBytes huge;
  // A segment count far beyond the bytes that follow is refused.
  huge.u32(0x10001).u32(0x10000000);
  EXPECT_EQ(loadSpline(huge), nullptr);
  RecordBytes none;
  none.u32(0);
  // Id 0 yields no spline.
  EXPECT_EQ(loadSpline(none), nullptr);
  RecordBytes empty;
  empty.u32(0x10001).u32(0);
  BezierSpline3_float* spline = loadSpline(empty);
  ASSERT_NE(spline, nullptr);
  // A spline with zero segments still evaluates, to the origin.
  expectNear(spline->getByT_float(0.5f), {0.0f, 0.0f, 0.0f});
  delete spline;
  // An unknown kind, or the abstract root, is refused.
  for (std::uint32_t id : {0x10005u, 0x10000u}) {
    RecordBytes unknown;
    unknown.u32(id).u32(0);
    EXPECT_EQ(loadSpline(unknown), nullptr);
  }
  RecordBytes cut = fourSegments();
  cut.bytes.pop_back();
  EXPECT_EQ(loadSpline(cut), nullptr);  // the count promises more than is left
}

}  // namespace
