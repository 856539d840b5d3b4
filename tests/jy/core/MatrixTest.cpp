/*
 * Checks the Jy matrix and quaternion code against independent references: products against a
 * double-precision definition, Euler loaders against composed single-axis turns, and inverses and
 * normal matrices against identity and the det² relation. It also covers projections, blending,
 * the 3×4 affine form and byte records. A matrix is 16 floats in which each group of four is one
 * axis and m[12..14] is the translation. Points are row vectors, so in multiply(&r, a, b) b acts
 * first. Four shared fixtures (rigid, scaled, general, projection) feed most tests, and the last
 * test runs every kernel under both selectMathKernels settings and compares the results bit for
 * bit.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "jy/core/Matrix.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::Matrix_float;
using Jy::Point3_float;
using Jy::Quaternion_float;
using Jy::Vector3_float;

constexpr float kPi = std::numbers::pi_v<float>;

// Copies the sixteen values in storage order, so each run of four in the initializer is one axis
// group and the last run is the translation with m[15].
Matrix_float make(std::array<float, 16> v) {
  Matrix_float m;
  for (int i = 0; i < 16; ++i) m.m[i] = v[static_cast<size_t>(i)];
  return m;
}

void expectMatrixNear(const Matrix_float& actual, const Matrix_float& expected, float tolerance) {
  // A tolerance of 0 demands exact equality, element by element, and each failure names its
  // element index.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

void expectTupleNear(const Jy::Tuple3_float& a, const Jy::Tuple3_float& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The product by its definition, in double: b applied first, then a.
Matrix_float referenceProduct(const Matrix_float& a, const Matrix_float& b) {
  // Element (row, c) is row `row` of b times column c of a, which under row vectors means a point
  // passes through b first; summing in double keeps the reference's own rounding small next to the
  // tolerances used against it.
  Matrix_float r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += static_cast<double>(b.m[4 * row + k]) * a.m[4 * k + c];
      r.m[4 * row + c] = static_cast<float>(sum);
    }
  return r;
}

// A few transforms of every kind the engine uses.
const Matrix_float kRigid = [] {
  // loadRotateXyz writes all sixteen elements, as the loader test shows by filling with 99 first,
  // so only the translation needs setting afterwards.
  Matrix_float m;
  Jy::loadRotateXyz(m, 0.3f, -1.1f, 2.0f);
  m.m[12] = 4.0f, m.m[13] = -2.0f, m.m[14] = 0.5f;
  return m;
}();
// Scales X by 2 and turns Y and Z within their plane, each at length √0.34, with translation (1,
// 2, 3); the fourth elements of the groups are 0, 0, 0, 1, so it counts as affine below.
const Matrix_float kScaled = make({2, 0, 0, 0, 0, 0.5f, 0.3f, 0, 0, -0.3f, 0.5f, 0, 1, 2, 3, 1});
// m[3] is 1 and m[15] is 4, so this matrix is not affine and is left out of the point check.
const Matrix_float kGeneral = make({1, 2, 0, 1, -1, 3, 2, 0, 0.5f, 0, 1, 2, 3, -2, 1, 4});
const Matrix_float kProjection = Matrix_float().loadPerspective_openGl(1.2f, 1.5f, 0.1f, 100.0f);

TEST(MatrixProduct, IdentityOnEitherSideChangesNothing) {
  // Multiplying by identity on either side must reproduce every element exactly.
  for (const Matrix_float* m : {&kRigid, &kScaled, &kGeneral, &kProjection}) {
    Matrix_float r;
    Jy::multiply(&r, m, &Matrix_float::identity);
    expectMatrixNear(r, *m, 0.0f);
    Jy::multiply(&r, &Matrix_float::identity, m);
    expectMatrixNear(r, *m, 0.0f);
  }
}

TEST(MatrixProduct, MatchesTheDefinitionAndAppliesBFirst) {
  const Matrix_float* operands[] = {&kRigid, &kScaled, &kGeneral, &kProjection};
  const Point3_float p(0.7f, -1.3f, 2.2f);
  for (const Matrix_float* a : operands)
    for (const Matrix_float* b : operands) {
      Matrix_float r;
      Jy::multiply(&r, a, b);
      expectMatrixNear(r, referenceProduct(*a, *b), 1e-4f);
      // Affine means the fourth elements of the groups are 0, 0, 0, 1; only for such pairs do
      // chained transformPoint calls match the product, so pairs involving kGeneral or kProjection
      // skip the point check.
      const auto affine = [](const Matrix_float* m) {
        return m->m[3] == 0 && m->m[7] == 0 && m->m[11] == 0 && m->m[15] == 1;
      };
      if (affine(a) && affine(b)) {
        // Composing as a(b(p)) confirms that b acts first.
        expectTupleNear(r.transformPoint(p), a->transformPoint(b->transformPoint(p)), 1e-4f);
      }
    }
}

TEST(MatrixProduct, MemberFormAppliesItsArgumentFirstAndAliasingIsSafe) {
  Matrix_float m = kGeneral;
  // The member form m.multiply(x) must equal multiply(&m, &m, &x) exactly: the argument acts first
  // and the arithmetic is identical.
  m.multiply(kScaled);
  Matrix_float expected;
  Jy::multiply(&expected, &kGeneral, &kScaled);
  expectMatrixNear(m, expected, 0.0f);

  Matrix_float self = kRigid;
  // The result and both operands are the same object, yet the outcome must still be kRigid·kRigid
  // computed from the untouched values.
  Jy::multiply(&self, &self, &self);
  expectMatrixNear(self, referenceProduct(kRigid, kRigid), 1e-5f);
}

TEST(MatrixInverse, GeneralInverseTimesMatrixIsIdentity) {
  for (const Matrix_float* m : {&kRigid, &kScaled, &kGeneral, &kProjection}) {
    Matrix_float inverse;
    // Every fixture, the projection included, must invert so that the product is identity on both
    // sides within 1e-4.
    m->getInverse(inverse);
    Matrix_float r;
    Jy::multiply(&r, m, &inverse);
    expectMatrixNear(r, Matrix_float::identity, 1e-4f);
    Jy::multiply(&r, &inverse, m);
    expectMatrixNear(r, Matrix_float::identity, 1e-4f);
  }
  // Known determinant: diagonal 2, 4, 8, 1 inverts to 0.5, 0.25, 0.125, 1.
  Matrix_float inverse;
  // diag(2, 4, 8, 1) has determinant 64 and exactly representable reciprocals, so a tolerance of 0
  // applies.
  make({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1}).getInverse(inverse);
  expectMatrixNear(inverse, make({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1}), 0.0f);
  // In place.
  Matrix_float self = kGeneral;
  // Writing the inverse over its own source must give bit-identical results to the out-of-place
  // call.
  self.getInverse(self);
  kGeneral.getInverse(inverse);
  expectMatrixNear(self, inverse, 0.0f);
}

TEST(MatrixInverse, SingularMatrices) {
  // The second row is twice the first, so the determinant is zero.
  const Matrix_float singular = make({1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  Matrix_float inverse;
  singular.getInverse(inverse);
  bool allFinite = true;
  for (float v : inverse.m) allFinite = allFinite && std::isfinite(v);
  // Inverting a singular matrix is expected to leave at least one non-finite element.
  EXPECT_FALSE(allFinite);
  Matrix_float normal;
  singular.getNormalMatrix(normal);
  // The normal matrix carries a det² factor, so at determinant zero every element is expected to
  // be exactly 0.
  for (float v : normal.m) EXPECT_EQ(v, 0.0f);
}

TEST(MatrixInverse, RigidInverse) {
  Matrix_float inverse;
  // getCuteInverse is exercised only on a rigid transform, where it must agree with the general
  // getInverse to 1e-5.
  kRigid.getCuteInverse(inverse);
  Matrix_float r;
  Jy::multiply(&r, &kRigid, &inverse);
  expectMatrixNear(r, Matrix_float::identity, 1e-5f);
  Matrix_float general;
  kRigid.getInverse(general);
  expectMatrixNear(inverse, general, 1e-5f);
}

TEST(MatrixInverse, NormalMatrixIsTheScaledInverseTranspose) {
  for (const Matrix_float* m : {&kRigid, &kScaled, &kGeneral}) {
    Matrix_float inverse;
    Matrix_float normal;
    m->getInverse(inverse);
    m->getNormalMatrix(normal);
    // normal = transpose(inverse) · det²: take the factor from one clear
    // element and require it everywhere.
    int probe = 0;
    while (std::fabs(inverse.m[probe]) < 1e-3f) ++probe;
    // probe is the first element of the inverse with magnitude at least 1e-3, so the ratio below
    // does not divide by a near-zero value.
    const int row = probe / 4, col = probe % 4;
    // Element (row, col) of the inverse pairs with element (col, row) of the normal matrix, index
    // 4·col + row; their ratio is det², which must be positive.
    const float det2 = normal.m[4 * col + row] / inverse.m[probe];
    EXPECT_GT(det2, 0.0f);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(normal.m[4 * j + i], inverse.m[4 * i + j] * det2, 1e-3f * std::fabs(det2))
            << i << "," << j;
  }
  // A pure scale by 2: det 8, so the normal matrix is diag(1/2, 1/2, 1/2, 1) · 64.
  Matrix_float normal;
  make({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}).getNormalMatrix(normal);
  expectMatrixNear(normal, make({32, 0, 0, 0, 0, 32, 0, 0, 0, 0, 32, 0, 0, 0, 0, 64}), 0.0f);
}

// Elementary rotation about one axis, column-vector form, in double.
using Mat3 = std::array<std::array<double, 3>, 3>;
// Builds the column-vector rotation about one axis, where a and b are the other two axes in cyclic
// order: axis Y (1) gives a = Z and b = X, so -sin lands at [2][0] and sin at [0][2], as in the
// usual Y rotation.
Mat3 axisTurn(int axis, double angle) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i) r[i][i] = 1;
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  r[a][a] = std::cos(angle);
  r[a][b] = -std::sin(angle);
  r[b][a] = std::sin(angle);
  r[b][b] = std::cos(angle);
  return r;
}
Mat3 product(const Mat3& l, const Mat3& r) {
  // Plain 3×3 product l·r; with column vectors, r acts first.
  Mat3 o{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) o[i][k] += l[i][j] * r[j][k];
  return o;
}

struct EulerCase {
  // A loader paired with the axes it turns about, in the order they are applied.
  Jy::LoadRotateFunction loader;
  int first, second, third;
};

constexpr int X = 0, Y = 1, Z = 2;
// The table holds all twelve sequences that never repeat an axis twice in a row (3·2·2), in
// alphabetical order of their names; entry i here must match entry i of loadRotate_Matrix_float.
const EulerCase kEulerOrders[12] = {
    {Jy::loadRotateXyx, X, Y, X}, {Jy::loadRotateXyz, X, Y, Z}, {Jy::loadRotateXzx, X, Z, X},
    {Jy::loadRotateXzy, X, Z, Y}, {Jy::loadRotateYxy, Y, X, Y}, {Jy::loadRotateYxz, Y, X, Z},
    {Jy::loadRotateYzx, Y, Z, X}, {Jy::loadRotateYzy, Y, Z, Y}, {Jy::loadRotateZxy, Z, X, Y},
    {Jy::loadRotateZxz, Z, X, Z}, {Jy::loadRotateZyx, Z, Y, X}, {Jy::loadRotateZyz, Z, Y, Z},
};

TEST(EulerLoaders, TableOrderAndAxisSequences) {
  const float angles[][3] = {
      {0, 0, 0}, {0.3f, -0.7f, 1.9f}, {kPi / 2, kPi / 3, -kPi / 4}, {3.0f, 2.5f, -3.1f}};
  for (int index = 0; index < 12; ++index) {
    const EulerCase& c = kEulerOrders[index];
    // The raw table and getLoadRotate must give the same function for each index from 0 to 11.
    EXPECT_EQ(Jy::loadRotate_Matrix_float[index], c.loader) << index;
    EXPECT_EQ(Jy::getLoadRotate(index), c.loader);
    for (const auto& a : angles) {
      Matrix_float m;
      for (float& v : m.m) v = 99.0f;  // every element is overwritten
      c.loader(m, a[0], a[1], a[2]);
      // The first angle turns about the first axis and acts first, so it sits rightmost in the
      // column-vector product.
      const Mat3 expected =
          product(axisTurn(c.third, a[2]), product(axisTurn(c.second, a[1]), axisTurn(c.first, a[0])));
      // Group k of the matrix is the image of axis k, which is column k of the column-vector
      // matrix, hence the transposed index expected[j][k].
      for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(m.m[4 * k + j], expected[j][k], 2e-6)
              << "order " << index << " group " << k << " row " << j;
        EXPECT_EQ(m.m[4 * k + 3], 0.0f);
      }
      // The loaders must also write a zero translation and m[15] = 1.
      EXPECT_EQ(m.m[12], 0.0f);
      EXPECT_EQ(m.m[13], 0.0f);
      EXPECT_EQ(m.m[14], 0.0f);
      EXPECT_EQ(m.m[15], 1.0f);
    }
  }
}

TEST(EulerLoaders, XyzWorkedCase) {
  const float a = 0.4f, b = -1.2f, c = 2.3f;
  const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
              cc = std::cos(c);
  Matrix_float m;
  Jy::loadRotateXyz(m, a, b, c);
  // Each run of three is one group; group 0 is the X axis after Rx(a), Ry(b), Rz(c): Ry(b) takes X
  // to (cb, 0, -sb), and Rz(c) then gives (cb·cc, cb·sc, -sb).
  const float expected[9] = {cb * cc,
                             cb * sc,
                             -sb,
                             sa * sb * cc - ca * sc,
                             sa * sb * sc + ca * cc,
                             sa * cb,
                             ca * sb * cc + sa * sc,
                             ca * sb * sc - sa * cc,
                             ca * cb};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[4 * k + j], expected[3 * k + j], 1e-6f);

  // A quarter turn about Z as the last step maps X to Y.
  Jy::loadRotateXyz(m, 0, 0, kPi / 2);
  expectTupleNear(m.transformVector(Vector3_float(1, 0, 0)), Vector3_float(0, 1, 0), 1e-6f);
}

TEST(EulerLoaders, StoredOrderIndexIsChecked) {
  // findLoadRotate answers an out-of-range stored index, anything outside 0 to 11, with nullptr,
  // while getLoadRotate treats it as fatal.
  EXPECT_EQ(Jy::findLoadRotate(-1), nullptr);
  EXPECT_EQ(Jy::findLoadRotate(12), nullptr);
  EXPECT_EQ(Jy::findLoadRotate(11), Jy::loadRotateZyz);
  EXPECT_FATAL(Jy::getLoadRotate(12));
}

TEST(MatrixRotation, AxisRotationsApplyBeforeTheMatrix) {
  Matrix_float m = Matrix_float::identity;
  // A quarter turn about X applied before the matrix sends Y to Z and Z to -Y, and leaves X
  // exactly alone.
  m.rotateX_float(kPi / 2);
  expectTupleNear(m.axisY(), Vector3_float(0, 0, 1), 1e-7f);
  expectTupleNear(m.axisZ(), Vector3_float(0, -1, 0), 1e-7f);
  expectTupleNear(m.axisX(), Vector3_float(1, 0, 0), 0.0f);

  // rotateZ then rotate about the same axis through the quaternion agree,
  // and both leave the translation alone.
  Matrix_float viaZ = kRigid;
  viaZ.rotateZ_float(0.8f);
  Matrix_float viaAxis = kRigid;
  // rotate_float about the unit Z or Y axis must match the dedicated rotateZ_float and
  // rotateY_float within 1e-6.
  viaAxis.rotate_float(Vector3_float(0, 0, 1), 0.8f);
  expectMatrixNear(viaZ, viaAxis, 1e-6f);
  // A rotation applied before the matrix only mixes the three axis groups, so the translation must
  // come through exactly.
  EXPECT_EQ(viaZ.translation(), kRigid.translation());

  Matrix_float viaY = kRigid;
  viaY.rotateY_float(-0.6f);
  Matrix_float viaYAxis = kRigid;
  viaYAxis.rotate_float(Vector3_float(0, 1, 0), -0.6f);
  expectMatrixNear(viaY, viaYAxis, 1e-6f);

  // Applied before: R_x then kRigid.
  Matrix_float before = kRigid;
  before.rotateX_float(0.5f);
  Matrix_float rx;
  Jy::loadRotateXyz(rx, 0.5f, 0, 0);
  Matrix_float expected;
  // multiply(&expected, &kRigid, &rx) puts rx first, which is what rotateX_float must match.
  Jy::multiply(&expected, &kRigid, &rx);
  expectMatrixNear(before, expected, 1e-6f);
}

TEST(MatrixRotation, QuaternionRoundTripsThroughEveryBranch) {
  struct Case {
    Vector3_float axis;
    float angle;
  };
  const float s = 1.0f / std::sqrt(3.0f);
  // Angles near ±π about X, Y and Z make each diagonal element in turn the largest while the trace
  // 1 + 2cos θ is negative (about -0.98 at θ = 3.0); the small and zero angles keep the trace
  // positive, and the diagonal axes mix all components.
  const Case cases[] = {
      {{0, 0, 1}, 0.3f}, {{1, 0, 0}, 3.0f}, {{0, 1, 0}, 3.1f}, {{0, 0, 1}, -3.05f},
      {{s, s, s}, 2.5f}, {{0, 1, 0}, kPi},  {{1, 0, 0}, 0.0f}, {{s, -s, s}, -2.9f},
  };
  for (const Case& c : cases) {
    Quaternion_float q;
    q.setRotation(c.axis, c.angle);
    Matrix_float m = Matrix_float::identity;
    q.setRotationTo(m);
    Quaternion_float back;
    m.setRotationTo(back);
    // q and -q are the same rotation, so the recovered quaternion is flipped whenever its dot
    // product with q is negative before the comparison.
    const float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(back.x * sign, q.x, 2e-6f);
    EXPECT_NEAR(back.y * sign, q.y, 2e-6f);
    EXPECT_NEAR(back.z * sign, q.z, 2e-6f);
    EXPECT_NEAR(back.w * sign, q.w, 2e-6f);
  }
  // A half turn about Y has trace -1 and takes the largest-diagonal branch.
  Matrix_float halfTurn = make({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
  // diag(-1, 1, -1) is a half turn about Y with trace -1 and Y as the largest diagonal element, so
  // only the y component may be nonzero.
  Quaternion_float q;
  halfTurn.setRotationTo(q);
  EXPECT_FLOAT_EQ(std::fabs(q.y), 1.0f);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_EQ(q.w, 0.0f);
}

TEST(Quaternion, WritesOnlyTheNineRotationElements) {
  Quaternion_float q;
  q.setRotation(Vector3_float(0, 0, 1), kPi / 2);
  Matrix_float m;
  for (float& v : m.m) v = 7.0f;
  q.setRotationTo(m);
  // Elements 3, 7, 11 and 12 to 15 lie outside the 3×3 rotation block and must keep the fill
  // value.
  for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(m.m[i], 7.0f) << i;
  expectTupleNear(m.axisX(), Vector3_float(0, 1, 0), 1e-7f);  // X turns towards Y

  // Scaled form: a quaternion of length 2 gives the rotation times 4.
  const Quaternion_float big{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
  Matrix_float scaled = Matrix_float::identity;
  big.setRotationAndScaleTo(scaled);
  Matrix_float unit = Matrix_float::identity;
  q.setRotationTo(unit);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(scaled.m[i], unit.m[i] * 4.0f, 1e-6f) << i;
}

TEST(Quaternion, ProductAppliesTheRightOperandFirst) {
  Quaternion_float a, b;
  a.setRotation(Vector3_float(1, 0, 0), 0.7f);
  b.setRotation(Vector3_float(0, 0.6f, 0.8f), -1.3f);
  Matrix_float ma = Matrix_float::identity, mb = Matrix_float::identity, mab = Matrix_float::identity;
  a.setRotationTo(ma);
  b.setRotationTo(mb);
  (a * b).setRotationTo(mab);
  Matrix_float expected;
  Jy::multiply(&expected, &ma, &mb);  // mb first, then ma
  expectMatrixNear(mab, expected, 1e-6f);
}

TEST(Quaternion, AxisFallsBackBelowTheThreshold) {
  // The vector part (0, 3, 4) has length 5, so the axis is (0, 0.6, 0.8); w plays no part in the
  // direction.
  const Quaternion_float q{0, 3, 4, 0};
  expectTupleNear(q.axis(1e-6f), Vector3_float(0, 0.6f, 0.8f), 1e-7f);
  // Both small and NaN vector parts must end on exactly (1, 0, 0); with NaN this holds even at
  // threshold 0, so no NaN reaches the result.
  expectTupleNear(Quaternion_float{1e-4f, 0, 0, 1}.axis(1e-6f), Vector3_float(1, 0, 0), 0.0f);
  expectTupleNear(Quaternion_float{NAN, 0, 0, 1}.axis(0.0f), Vector3_float(1, 0, 0), 0.0f);
}

TEST(Quaternion, SlerpAlongTheShorterArc) {
  Quaternion_float q;
  q.setRotation(Vector3_float(0.6f, 0, 0.8f), 1.1f);
  // -q is the same rotation as q; the acute form takes the shorter arc, so every t must stay at q
  // instead of sweeping through other rotations.
  const Quaternion_float minusQ{-q.x, -q.y, -q.z, -q.w};
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    const Quaternion_float r = q.getSlerp_acute(minusQ, t);
    EXPECT_NEAR(r.x, q.x, 1e-6f);
    EXPECT_NEAR(r.y, q.y, 1e-6f);
    EXPECT_NEAR(r.z, q.z, 1e-6f);
    EXPECT_NEAR(r.w, q.w, 1e-6f);
  }

  Quaternion_float zero, quarter, eighth;
  zero.setRotation(Vector3_float(0, 0, 1), 0);
  quarter.setRotation(Vector3_float(0, 0, 1), kPi / 2);
  eighth.setRotation(Vector3_float(0, 0, 1), kPi / 4);
  // Halfway between the 0 and π/2 turns about Z must be the π/4 turn.
  const Quaternion_float half = zero.getSlerp_acute(quarter, 0.5f);
  EXPECT_NEAR(half.z, eighth.z, 1e-6f);
  EXPECT_NEAR(half.w, eighth.w, 1e-6f);

  // Across the hemisphere: 350° is reached as -10°, through 0°.
  Quaternion_float far;
  // 350° and 10° give w = cos 175° ≈ -0.996 and cos 5° ≈ 0.996, a negative dot product, so one end
  // is negated and the midpoint is the 0° rotation with |w| = 1.
  far.setRotation(Vector3_float(0, 0, 1), 2 * kPi * 350 / 360);
  Quaternion_float ten;
  ten.setRotation(Vector3_float(0, 0, 1), 2 * kPi * 10 / 360);
  const Quaternion_float middle = ten.getSlerp_acute(far, 0.5f);
  EXPECT_NEAR(std::fabs(middle.w), 1.0f, 1e-6f);
}

TEST(MatrixScale, SetRemoveAndOrthonormalize) {
  Matrix_float m = kScaled;
  // setScale sets the axis lengths outright rather than multiplying the current 2 and √0.34, and
  // it keeps the translation.
  m.setScale(1, 2, 3);
  EXPECT_NEAR(m.axisX().length(), 1, 1e-6f);
  EXPECT_NEAR(m.axisY().length(), 2, 1e-6f);
  EXPECT_NEAR(m.axisZ().length(), 3, 1e-6f);
  EXPECT_EQ(m.translation(), kScaled.translation());
  m.removeScale();
  for (const Vector3_float& axis : {m.axisX(), m.axisY(), m.axisZ()}) EXPECT_NEAR(axis.length(), 1, 1e-6f);

  Matrix_float skewed = make({2, 0.1f, 0, 0, 0.3f, 1, 0.2f, 0, 0.1f, 0.4f, 3, 0, 5, 6, 7, 1});
  // X keeps its direction at unit length and the three axes become mutually orthogonal, with Z at
  // unit length; m[12] and m[15] are untouched.
  skewed.orthonormalize3x3();
  expectTupleNear(skewed.axisX(), Vector3_float(2, 0.1f, 0).normalized(), 1e-6f);
  EXPECT_NEAR(Jy::dot(skewed.axisX(), skewed.axisY()), 0, 1e-6f);
  EXPECT_NEAR(Jy::dot(skewed.axisX(), skewed.axisZ()), 0, 1e-6f);
  EXPECT_NEAR(Jy::dot(skewed.axisY(), skewed.axisZ()), 0, 1e-6f);
  EXPECT_NEAR(skewed.axisZ().length(), 1, 1e-6f);
  EXPECT_EQ(skewed.m[15], 1.0f);
  EXPECT_EQ(skewed.m[12], 5.0f);
}

TEST(MatrixCamera, FrameFromDirectionAndUp) {
  const Vector3_float direction = Vector3_float(1, 0, -1).normalized();
  Matrix_float m;
  // The direction becomes axis Z exactly and X is cross(up, direction) normalized; direction (1,
  // 0, -1)/√2 gives X = (-1, 0, -1)/√2, and because it is perpendicular to up, Y comes out equal
  // to up.
  m.loadCamera(Point3_float(1, 2, 3), direction, Vector3_float(0, 1, 0));
  expectTupleNear(m.axisZ(), direction, 0.0f);
  expectTupleNear(m.axisX(), Jy::cross(Vector3_float(0, 1, 0), direction).normalized(), 1e-7f);
  expectTupleNear(m.axisY(), Vector3_float(0, 1, 0), 1e-6f);
  EXPECT_EQ(m.translation(), Point3_float(1, 2, 3));
  EXPECT_EQ(m.m[3], 0.0f);
  EXPECT_EQ(m.m[15], 1.0f);
}

// Projections: where the near and far planes land, and that the inverse
// takes clip coordinates back to the view point.
struct ProjectionCase {
  // name labels the trace; nearDepth and farDepth are the divided depths the near and far planes
  // must reach; quarterTurn marks projections whose image is turned so that view x drives clip y.
  const char* name;
  Matrix_float matrix;
  float nearDepth, farDepth;
  bool quarterTurn;
};

TEST(Projections, DepthRangesTurnsAndInverse) {
  const float n = 0.5f, F = 50.0f;
  const ProjectionCase cases[] = {
      {"perspective openGl", Matrix_float().loadPerspective_openGl(1.0f, 1.25f, n, F), -1, 1, false},
      {"perspective d3d", Matrix_float().loadPerspective_d3d(1.0f, 1.25f, n, F), 0, 1, false},
      {"perspective ctr", Matrix_float().loadPerspective_ctr(1.0f, 1.25f, n, F), 0, -1, true},
      {"perspective iPhone", Matrix_float().loadPerspective_iPhone(1.0f, 1.25f, n, F), -1, 1, true},
      {"ortho openGl", Matrix_float().loadOrtho_openGl(-4, 4, -3, 3, n, F), -1, 1, false},
      {"ortho d3d", Matrix_float().loadOrtho_d3d(-4, 4, -3, 3, n, F), 0, 1, false},
      {"ortho ctr", Matrix_float().loadOrtho_ctr(-4, 4, -3, 3, n, F), 0, -1, true},
      {"ortho iPhone", Matrix_float().loadOrtho_iPhone(-4, 4, -3, 3, n, F), -1, 1, true},
  };
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Projects a point on the view axis at depth z and returns its divided depth; the near and far
    // planes lie at z = -n and z = -F, in front of the viewer along -Z.
    const auto ndcDepth = [&](float z) {
      const Jy::Tuple4_float clip = c.matrix.transform({0, 0, z, 1});
      return clip.z / clip.w;
    };
    // The openGl forms map near and far to -1 and 1, the d3d forms to 0 and 1, and the ctr forms
    // to 0 and -1.
    EXPECT_NEAR(ndcDepth(-n), c.nearDepth, 1e-5f);
    EXPECT_NEAR(ndcDepth(-F), c.farDepth, 1e-5f);

    // A point right of the axis moves clip x, or clip y when the image is turned.
    const Jy::Tuple4_float right = c.matrix.transform({1, 0, -2, 1});
    EXPECT_NE(c.quarterTurn ? right.y : right.x, 0.0f);
    EXPECT_EQ(c.quarterTurn ? right.x : right.y, 0.0f);

    Matrix_float inverse;
    c.matrix.getInverse(inverse);
    const Jy::Tuple4_float view{0.3f, -0.2f, -7.0f, 1.0f};
    const Jy::Tuple4_float clip = c.matrix.transform(view);
    const Jy::Tuple4_float back = inverse.transform(clip);
    // Homogeneous coordinates count only up to w, so the round trip is compared after dividing by
    // back.w; depth gets a looser tolerance.
    EXPECT_NEAR(back.x / back.w, view.x, 1e-4f);
    EXPECT_NEAR(back.y / back.w, view.y, 1e-4f);
    EXPECT_NEAR(back.z / back.w, view.z, 1e-3f);
  }
}

TEST(Projections, PerspectiveFieldOfViewAndAspect) {
  Matrix_float m;
  // tan(π/4) = 1, so at z = -3 the point x = 3 lands on the right edge; the y scale is twice as
  // large, so y = 1.5 reaches 1.
  m.loadPerspective_openGl(kPi / 2, 2.0f, 1.0f, 10.0f);
  // With a 90° field of view, x = -z lands on the right edge; aspect 2 doubles y.
  const Jy::Tuple4_float edge = m.transform({3, 0, -3, 1});
  EXPECT_NEAR(edge.x / edge.w, 1.0f, 1e-6f);
  const Jy::Tuple4_float up = m.transform({0, 1.5f, -3, 1});
  EXPECT_NEAR(up.y / up.w, 1.0f, 1e-6f);
  // These must be exactly zero: there are no shear terms and no x or y translation, and with m[3],
  // m[7] and m[15] zero, clip w comes only from z.
  for (int i : {2, 3, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(m.m[i], 0.0f) << i;
}

TEST(MatrixTransform, PointsVectorsAndBatches) {
  const Point3_float p(1, 2, 3);
  // Coordinate j = x*m[j] + y*m[4+j] + z*m[8+j] + m[12+j].
  const Matrix_float m = make({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1});
  // x = 1·1 + 2·4 + 3·7 + 10 = 40; transformVector drops the m[12..14] row and gives 30, and
  // transform with w = 2 counts that row twice: 1 + 8 + 21 + 20 = 50.
  EXPECT_EQ(m.transformPoint(p), Point3_float(40, 47, 54));
  EXPECT_EQ(m.transformVector(p), Vector3_float(30, 36, 42));
  const Jy::Tuple4_float h = m.transform({1, 2, 3, 2});
  EXPECT_EQ(h.x, 50.0f);
  EXPECT_EQ(h.w, 2.0f);

  Point3_float points[3] = {{1, 2, 3}, {0, 0, 0}, {-1, 0.5f, 2}};
  Point3_float out[3];
  kRigid.transformPoints(points, out, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], kRigid.transformPoint(points[i]));
  // Source and destination may be the same array.
  kRigid.transformPoints(points, points, 3);  // in place
  for (int i = 0; i < 3; ++i) EXPECT_EQ(points[i], out[i]);
}

TEST(MatrixReflection, MirrorsAcrossThePlane) {
  Matrix_float m;
  // The plane is n·p + d = 0, so normal (0, 1, 0) with d = -2 is y = 2; (1, 5, 3), 3 above it,
  // lands at y = -1, and points on the plane stay put.
  m.loadReflection(Vector3_float(0, 1, 0), -2.0f);  // the plane y = 2
  expectTupleNear(m.transformPoint(Point3_float(1, 5, 3)), Point3_float(1, -1, 3), 1e-6f);
  expectTupleNear(m.transformPoint(Point3_float(4, 2, -1)), Point3_float(4, 2, -1), 1e-6f);
  Matrix_float twice;
  // Reflecting twice must give identity.
  Jy::multiply(&twice, &m, &m);
  expectMatrixNear(twice, Matrix_float::identity, 1e-6f);
}

TEST(MatrixBlend, RigidBlendEndsAndMiddle) {
  Matrix_float a, b;
  Jy::loadRotateXyz(a, 0, 0, 0);
  Jy::loadRotateXyz(b, 0, 0, kPi / 2);
  a.m[12] = 2, b.m[12] = 4, b.m[14] = -6;
  Matrix_float r;
  // At t = 0 and t = 1 the blend reproduces the ends; at 0.5 the 0 and π/2 turns about Z give π/4,
  // and translations (2, 0, 0) and (4, 0, -6) average to (3, 0, -3).
  r.loadInterpolated_acute_noscale(a, b, 0.0f);
  expectMatrixNear(r, a, 1e-6f);
  r.loadInterpolated_acute_noscale(a, b, 1.0f);
  expectMatrixNear(r, b, 1e-6f);
  r.loadInterpolated_acute_noscale(a, b, 0.5f);
  Matrix_float expected;
  Jy::loadRotateXyz(expected, 0, 0, kPi / 4);
  expected.m[12] = 3, expected.m[14] = -3;
  expectMatrixNear(r, expected, 1e-6f);

  // The result may be one of the operands (cameras blend into themselves).
  Matrix_float self = b;
  // The second operand is also the result, so the blend must read it before overwriting it.
  self.loadInterpolated_acute_noscale(a, self, 0.5f);
  expectMatrixNear(self, expected, 1e-6f);
}

TEST(MatrixBlend, ScaledBlendInterpolatesAxisLengths) {
  Matrix_float a, b;
  Jy::loadRotateXyz(a, 0, 0, 0);
  Jy::loadRotateXyz(b, 0, 0, kPi / 2);
  a.setScale(2, 1, 1);
  b.setScale(4, 3, 1);
  Matrix_float r;
  // Axis lengths blend linearly, X from 2 to 4 giving 3 and Y from 1 to 3 giving 2, while the
  // directions follow the halfway rotation, π/4 about Z.
  r.loadInterpolated_acute(a, b, 0.5f);
  EXPECT_NEAR(r.axisX().length(), 3, 1e-5f);
  EXPECT_NEAR(r.axisY().length(), 2, 1e-5f);
  EXPECT_NEAR(r.axisZ().length(), 1, 1e-5f);
  expectTupleNear(r.axisX().normalized(), Vector3_float(std::sqrt(0.5f), std::sqrt(0.5f), 0), 1e-6f);
  EXPECT_EQ(r.m[15], 1.0f);
}

TEST(Matrix3x4c, AffineForm) {
  Jy::Matrix3x4c_float c;
  // Matrix3x4c keeps three floats per group, c[3k + j] against m[4k + j], without the fourth
  // column.
  c.set(kRigid);
  const Point3_float p(1, -2, 0.5f);
  expectTupleNear(c.transformPoint(p), kRigid.transformPoint(p), 1e-6f);

  Jy::Matrix3x4c_float inverse;
  // Used here on a rigid transform, where mapping p forward and back must return p.
  c.getOrthogonalInverse(inverse);
  expectTupleNear(inverse.transformPoint(c.transformPoint(p)), p, 1e-5f);

  Matrix_float rotated = kRigid;
  rotated.rotateX_float(0.9f);
  // rotateX on the 3×4 form must match rotateX_float on the full matrix, so this turn also applies
  // before the transform.
  c.rotateX(0.9f);
  Jy::Matrix3x4c_float expected;
  expected.set(rotated);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(c.c[i], expected.c[i], 1e-6f) << i;

  Quaternion_float q;
  q.setRotation(Vector3_float(0, 0.6f, 0.8f), 2.0f);
  Jy::Matrix3x4c_float fromQ = Jy::Matrix3x4c_float::identity;
  // set3x3 from a quaternion fills the same nine values as setRotationAndScaleTo, and get3x3 must
  // recover what Matrix_float::setRotationTo gives.
  fromQ.set3x3(q);
  Matrix_float m = Matrix_float::identity;
  q.setRotationAndScaleTo(m);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(fromQ.c[3 * k + j], m.m[4 * k + j], 1e-7f);
  Quaternion_float back;
  fromQ.get3x3(back);
  Quaternion_float viaMatrix;
  m.setRotationTo(viaMatrix);
  EXPECT_FLOAT_EQ(back.x, viaMatrix.x);
  EXPECT_FLOAT_EQ(back.w, viaMatrix.w);
}

TEST(MatrixBytes, LittleAndBigEndianRecords) {
  unsigned char le[64];
  unsigned char be[64];
  for (int i = 0; i < 16; ++i) {
    // Element i is i - 3.5 (-3.5, -2.5, …); le stores its bits least significant byte first and be
    // the reverse.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(i) - 3.5f);
    for (int k = 0; k < 4; ++k) {
      le[4 * i + k] = static_cast<unsigned char>(bits >> (8 * k));
      be[4 * i + 3 - k] = static_cast<unsigned char>(bits >> (8 * k));
    }
  }
  Matrix_float a, b;
  a.readFromBytes_le(le);
  b.readFromBytes_be(be);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(a.m[i], static_cast<float>(i) - 3.5f);
    EXPECT_EQ(b.m[i], a.m[i]);
  }
  unsigned char out[64];
  a.writeToBytes_le(out);
  EXPECT_TRUE(std::equal(out, out + 64, le));

  Quaternion_float q;
  // A quaternion reads four floats as x, y, z, w, so from the start of be it gets -3.5 to -0.5;
  // the tuple read at byte 4 gets elements 1 to 3.
  q.readFromBytes_be(be);
  EXPECT_EQ(q.x, -3.5f);
  EXPECT_EQ(q.w, -0.5f);
  Jy::Tuple3_float t;
  t.readFromBytes_le(le + 4);
  EXPECT_EQ(t, Jy::Tuple3_float(-2.5f, -1.5f, -0.5f));
}

}  // namespace

namespace {

// Runs every kernel once and collects the raw results.
std::vector<float> kernelResults() {
  // Concatenates the matrix results, sixteen floats each, then the quaternion, point, clip and 3×4
  // results in a fixed order, so that the two runs can be compared index by index.
  std::vector<float> out;
  // Appends n consecutive floats from v; the calls that pass &x rely on x, y, z (and w) lying one
  // after another.
  const auto add = [&out](const float* v, int n) { out.insert(out.end(), v, v + n); };
  Matrix_float r;
  Jy::multiply(&r, &kGeneral, &kRigid);
  add(r.m, 16);
  kGeneral.getInverse(r);
  add(r.m, 16);
  kGeneral.getNormalMatrix(r);
  add(r.m, 16);
  kRigid.getCuteInverse(r);
  add(r.m, 16);
  for (int i = 0; i < Jy::kLoadRotateCount; ++i) {
    Jy::loadRotate_Matrix_float[i](r, 0.3f, -1.7f, 2.9f);
    add(r.m, 16);
  }
  r = kScaled;
  r.rotate_float(Vector3_float(0.6f, 0, 0.8f), 0.77f)
      .rotateX_float(0.1f)
      .rotateY_float(0.2f)
      .rotateZ_float(0.3f);
  add(r.m, 16);
  r.orthonormalize3x3();
  add(r.m, 16);
  r.loadInterpolated_acute(kScaled, kRigid, 0.37f);
  add(r.m, 16);
  r.loadReflection(Vector3_float(0, 0.6f, 0.8f), 1.5f);
  add(r.m, 16);
  Quaternion_float a, b;
  a.setRotation(Vector3_float(0, 0.6f, 0.8f), 0.9f);
  b.setRotation(Vector3_float(0.8f, 0.6f, 0), -2.1f);
  const Quaternion_float s = a.getSlerp_acute(b, 0.3f);
  const Quaternion_float p = a * b;
  add(&s.x, 4);
  add(&p.x, 4);
  const Point3_float q = kGeneral.transformPoint(Point3_float(1.1f, -2.3f, 0.7f));
  add(&q.x, 3);
  const Jy::Tuple4_float h = kProjection.transform({0.3f, 0.2f, -5, 1});
  add(&h.x, 4);
  Jy::Matrix3x4c_float c, ci;
  c.set(kRigid);
  c.rotateX(0.4f);
  c.getOrthogonalInverse(ci);
  add(ci.c, 12);
  return out;
}

TEST(MathKernels, PortableAndInstructionBuildsGiveTheSameBits) {
  // The return value of the true call tells whether the fused multiply-add path is in use.
  Jy::selectMathKernels(false);
  const std::vector<float> portable = kernelResults();
  const bool instruction = Jy::selectMathKernels(true);
  const std::vector<float> fused = kernelResults();
  ASSERT_EQ(portable.size(), fused.size());
  for (size_t i = 0; i < portable.size(); ++i) {
    // Compared as bit patterns, so a difference of one unit in the last place, or +0 against -0,
    // fails.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(portable[i]), std::bit_cast<std::uint32_t>(fused[i]))
        << "result " << i;
  }
  // The skip comes after the comparison, so without the instruction the two runs must still agree
  // and the test is only reported as skipped.
  if (!instruction) GTEST_SKIP() << "the processor has no fused multiply-add instruction";
}

}  // namespace
