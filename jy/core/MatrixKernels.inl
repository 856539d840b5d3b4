// The arithmetic of Matrix.cpp in which products are added to sums. Matrix.cpp
// includes this file once for every instruction set it builds the kernels
// for, each time inside its own namespace; the table at the end is what it
// dispatches through. Every product added to a sum is one fused
// multiply-add, so all builds give the same bits.
//
// Included only by Matrix.cpp, after writeRotation, readRotation and
// MatrixKernels are declared.

inline float fmadd(float a, float b, float c) { return std::fma(a, b, c); }
// a·b − c·d with one rounding less.
inline float diffOfProducts(float a, float b, float c, float d) { return std::fma(a, b, -(c * d)); }
inline float dot3(float a0, float b0, float a1, float b1, float a2, float b2) {
  return fmadd(a2, b2, fmadd(a1, b1, a0 * b0));
}
inline float groupLength(const float* g) { return std::sqrt(dot3(g[0], g[0], g[1], g[1], g[2], g[2])); }
inline void scaleGroup(float* g, float s) {
  g[0] *= s;
  g[1] *= s;
  g[2] *= s;
}

void multiply(Matrix_float* result, const Matrix_float* a, const Matrix_float* b) {
  Matrix_float out;
  for (int r = 0; r < 4; ++r) {
    const float* br = b->m + 4 * r;
    for (int c = 0; c < 4; ++c) {
      out.m[4 * r + c] =
          fmadd(br[3], a->m[12 + c], fmadd(br[2], a->m[8 + c], fmadd(br[1], a->m[4 + c], br[0] * a->m[c])));
    }
  }
  *result = out;
}

// A turn about axis k applied before the matrix: the groups of the two other
// axes (the one that turns towards the other first) mix.
void rotateAxis(float* m, int stride, int width, int axis, float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  float* A = m + stride * ((axis + 1) % 3);
  float* B = m + stride * ((axis + 2) % 3);
  for (int j = 0; j < width; ++j) {
    const float aj = A[j];
    const float bj = B[j];
    A[j] = fmadd(c, aj, s * bj);
    B[j] = fmadd(c, bj, -(s * aj));
  }
}

void rotate(Matrix_float& m, const Vector3_float& axis, float angle) {
  Matrix_float r;
  Quaternion_float q;
  q.setRotation(axis, angle).setRotationTo(r);
  float old[12];
  for (int i = 0; i < 12; ++i) old[i] = m.m[i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      m.m[4 * i + j] = dot3(r.m[4 * i], old[j], r.m[4 * i + 1], old[4 + j], r.m[4 * i + 2], old[8 + j]);
}

void setScale(Matrix_float& m, float sx, float sy, float sz) {
  const float scale[3] = {sx, sy, sz};
  for (int g = 0; g < 3; ++g) scaleGroup(m.m + 4 * g, scale[g] / groupLength(m.m + 4 * g));
}

void removeScale(Matrix_float& m) {
  for (int g = 0; g < 3; ++g) scaleGroup(m.m + 4 * g, 1.0f / groupLength(m.m + 4 * g));
}

void orthonormalize(Matrix_float& m) {
  float* X = m.m;
  float* Y = m.m + 4;
  float* Z = m.m + 8;
  scaleGroup(X, 1.0f / groupLength(X));
  const float xy = dot3(X[0], Y[0], X[1], Y[1], X[2], Y[2]);
  for (int j = 0; j < 3; ++j) Y[j] = fmadd(-xy, X[j], Y[j]);
  scaleGroup(Y, 1.0f / groupLength(Y));
  const float xz = dot3(X[0], Z[0], X[1], Z[1], X[2], Z[2]);
  const float yz = dot3(Y[0], Z[0], Y[1], Z[1], Y[2], Z[2]);
  for (int j = 0; j < 3; ++j) Z[j] = fmadd(-yz, Y[j], fmadd(-xz, X[j], Z[j]));
  scaleGroup(Z, 1.0f / groupLength(Z));
}

// Every cofactor of m, laid out as the adjugate: adj[4r+c] is the cofactor of
// element (c, r), reading element (r, c) at m[4r+c]. Returns the determinant,
// expanded along the first group.
float adjugate(const float* m, float* adj) {
  const float a00 = m[0], a01 = m[1], a02 = m[2], a03 = m[3];
  const float a10 = m[4], a11 = m[5], a12 = m[6], a13 = m[7];
  const float a20 = m[8], a21 = m[9], a22 = m[10], a23 = m[11];
  const float a30 = m[12], a31 = m[13], a32 = m[14], a33 = m[15];

  const float s0 = diffOfProducts(a00, a11, a10, a01);
  const float s1 = diffOfProducts(a00, a12, a10, a02);
  const float s2 = diffOfProducts(a00, a13, a10, a03);
  const float s3 = diffOfProducts(a01, a12, a11, a02);
  const float s4 = diffOfProducts(a01, a13, a11, a03);
  const float s5 = diffOfProducts(a02, a13, a12, a03);
  const float c5 = diffOfProducts(a22, a33, a32, a23);
  const float c4 = diffOfProducts(a21, a33, a31, a23);
  const float c3 = diffOfProducts(a21, a32, a31, a22);
  const float c2 = diffOfProducts(a20, a33, a30, a23);
  const float c1 = diffOfProducts(a20, a32, a30, a22);
  const float c0 = diffOfProducts(a20, a31, a30, a21);

  const auto sum3 = [](float p0, float q0, float p1, float q1, float p2, float q2) {
    return fmadd(p2, q2, fmadd(p1, q1, p0 * q0));
  };
  adj[0] = sum3(a11, c5, -a12, c4, a13, c3);
  adj[1] = sum3(-a01, c5, a02, c4, -a03, c3);
  adj[2] = sum3(a31, s5, -a32, s4, a33, s3);
  adj[3] = sum3(-a21, s5, a22, s4, -a23, s3);
  adj[4] = sum3(-a10, c5, a12, c2, -a13, c1);
  adj[5] = sum3(a00, c5, -a02, c2, a03, c1);
  adj[6] = sum3(-a30, s5, a32, s2, -a33, s1);
  adj[7] = sum3(a20, s5, -a22, s2, a23, s1);
  adj[8] = sum3(a10, c4, -a11, c2, a13, c0);
  adj[9] = sum3(-a00, c4, a01, c2, -a03, c0);
  adj[10] = sum3(a30, s4, -a31, s2, a33, s0);
  adj[11] = sum3(-a20, s4, a21, s2, -a23, s0);
  adj[12] = sum3(-a10, c3, a11, c1, -a12, c0);
  adj[13] = sum3(a00, c3, -a01, c1, a02, c0);
  adj[14] = sum3(-a30, s3, a31, s1, -a32, s0);
  adj[15] = sum3(a20, s3, -a21, s1, a22, s0);

  // m[k] times the cofactor of element (0, k), which adj holds at 4k.
  return fmadd(a03, adj[12], fmadd(a02, adj[8], fmadd(a01, adj[4], a00 * adj[0])));
}

void inverse(const Matrix_float& m, Matrix_float& out) {
  float adj[16];
  const float det = adjugate(m.m, adj);
  for (int i = 0; i < 16; ++i) out.m[i] = adj[i] / det;
}

void normalMatrix(const Matrix_float& m, Matrix_float& out) {
  float adj[16];
  const float det = adjugate(m.m, adj);
  Matrix_float r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[4 * j + i] = adj[4 * i + j] * det;
  out = r;
}

void rigidInverse(const Matrix_float& m, Matrix_float& out) {
  Matrix_float r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = m.m[4 * j + i];
    r.m[4 * i + 3] = 0.0f;
    r.m[12 + i] = -dot3(m.m[4 * i], m.m[12], m.m[4 * i + 1], m.m[13], m.m[4 * i + 2], m.m[14]);
  }
  r.m[15] = 1.0f;
  out = r;
}

void reflection(Matrix_float& m, const Vector3_float& n, float d) {
  const float nv[3] = {n.x, n.y, n.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = fmadd(-2.0f * nv[i], nv[j], i == j ? 1.0f : 0.0f);
    m.m[4 * i + 3] = 0.0f;
    m.m[12 + i] = -2.0f * d * nv[i];
  }
  m.m[15] = 1.0f;
}

Vector3_float quaternionAxis(const Quaternion_float& q, float threshold) {
  const float lengthSquared = dot3(q.x, q.x, q.y, q.y, q.z, q.z);
  if (lengthSquared >= threshold) {
    const float inverseLength = 1.0f / std::sqrt(lengthSquared);
    return {q.x * inverseLength, q.y * inverseLength, q.z * inverseLength};
  }
  return {1.0f, 0.0f, 0.0f};
}

Quaternion_float slerp(const Quaternion_float& a, const Quaternion_float& b, float t) {
  const float d = fmadd(a.w, b.w, dot3(a.x, b.x, a.y, b.y, a.z, b.z));
  float k0 = 1.0f - t;
  float k1 = d >= 0.0f ? t : -t;
  const float absD = std::fabs(d);
  if (absD < 0.99999f) {
    // The angle is at least acos(0.99999), so its sine is never 0.
    const float theta = std::acos(absD);
    const float inverseSin = 1.0f / std::sin(theta);
    k0 = std::sin(theta * (1.0f - t)) * inverseSin;
    k1 = std::sin(theta * k1) * inverseSin;
  }
  return {fmadd(b.x, k1, a.x * k0), fmadd(b.y, k1, a.y * k0), fmadd(b.z, k1, a.z * k0),
          fmadd(b.w, k1, a.w * k0)};
}

Quaternion_float product(const Quaternion_float& a, const Quaternion_float& o) {
  return {fmadd(a.w, o.x, fmadd(a.x, o.w, diffOfProducts(a.y, o.z, a.z, o.y))),
          fmadd(a.w, o.y, fmadd(a.y, o.w, diffOfProducts(a.z, o.x, a.x, o.z))),
          fmadd(a.w, o.z, fmadd(a.z, o.w, diffOfProducts(a.x, o.y, a.y, o.x))),
          diffOfProducts(a.w, o.w, a.x, o.x) - fmadd(a.y, o.y, a.z * o.z)};
}

void interpolateRigid(Matrix_float& m, const Matrix_float& a, const Matrix_float& b, float t) {
  const Quaternion_float qa = readRotation(a.m, 4);
  const Quaternion_float qb = readRotation(b.m, 4);
  const Quaternion_float q = slerp(qa, qb, t);
  const float s = 1.0f - t;
  const float tx = fmadd(b.m[12], t, a.m[12] * s);
  const float ty = fmadd(b.m[13], t, a.m[13] * s);
  const float tz = fmadd(b.m[14], t, a.m[14] * s);
  writeRotation(q, m.m, 4, false);
  m.m[3] = m.m[7] = m.m[11] = 0.0f;
  m.m[12] = tx;
  m.m[13] = ty;
  m.m[14] = tz;
  m.m[15] = 1.0f;
}

void interpolateScaled(Matrix_float& m, const Matrix_float& a, const Matrix_float& b, float t) {
  float scale[3];
  for (int g = 0; g < 3; ++g)
    scale[g] = fmadd(groupLength(b.m + 4 * g), t, groupLength(a.m + 4 * g) * (1.0f - t));
  Matrix_float unitA = a;
  Matrix_float unitB = b;
  removeScale(unitA);
  removeScale(unitB);
  interpolateRigid(m, unitA, unitB, t);
  for (int g = 0; g < 3; ++g)
    for (int j = 0; j < 4; ++j) m.m[4 * g + j] *= scale[g];
}

// Point through axis groups of the given stride (4: Matrix_float, 3: Matrix3x4c_float).
inline Point3_float applyToPoint(const float* m, int stride, const Tuple3_float& p) {
  const float* X = m;
  const float* Y = m + stride;
  const float* Z = m + 2 * stride;
  const float* T = m + 3 * stride;
  return {fmadd(p.x, X[0], fmadd(p.y, Y[0], fmadd(p.z, Z[0], T[0]))),
          fmadd(p.x, X[1], fmadd(p.y, Y[1], fmadd(p.z, Z[1], T[1]))),
          fmadd(p.x, X[2], fmadd(p.y, Y[2], fmadd(p.z, Z[2], T[2])))};
}

Point3_float transformPoint(const float* m, int stride, const Tuple3_float& p) {
  return applyToPoint(m, stride, p);
}

void transformPoints(const Matrix_float& m, const Point3_float* in, Point3_float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = applyToPoint(m.m, 4, in[i]);
}

Vector3_float transformVector(const Matrix_float& m, const Tuple3_float& v) {
  return {dot3(v.x, m.m[0], v.y, m.m[4], v.z, m.m[8]), dot3(v.x, m.m[1], v.y, m.m[5], v.z, m.m[9]),
          dot3(v.x, m.m[2], v.y, m.m[6], v.z, m.m[10])};
}

Tuple4_float transform4(const Matrix_float& m, const Tuple4_float& p) {
  float out[4];
  for (int j = 0; j < 4; ++j)
    out[j] = fmadd(p.x, m.m[j], fmadd(p.y, m.m[4 + j], fmadd(p.z, m.m[8 + j], p.w * m.m[12 + j])));
  return {out[0], out[1], out[2], out[3]};
}

void orthogonalInverse(const Matrix3x4c_float& m, Matrix3x4c_float& out) {
  Matrix3x4c_float r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.c[3 * i + j] = m.c[3 * j + i];
    r.c[9 + i] = -dot3(m.c[3 * i], m.c[9], m.c[3 * i + 1], m.c[10], m.c[3 * i + 2], m.c[11]);
  }
  out = r;
}

// Turn about A by a1, then B by a2, then C by a3, about the fixed axes:
// R_C(a3)·R_B(a2)·R_A(a1) in column-vector form. r[row][column].
inline void axisTurn(int axis, float s, float c, float r[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i][k] = i == k ? 1.0f : 0.0f;
  const int a = (axis + 1) % 3;  // the axis that turns towards b
  const int b = (axis + 2) % 3;
  r[a][a] = c;
  r[a][b] = -s;
  r[b][a] = s;
  r[b][b] = c;
}

inline void product3(const float l[3][3], const float r[3][3], float out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) out[i][k] = dot3(l[i][0], r[0][k], l[i][1], r[1][k], l[i][2], r[2][k]);
}

void euler(Matrix_float& m, int axisA, int axisB, int axisC, float a1, float a2, float a3) {
  float ra[3][3], rb[3][3], rc[3][3], ba[3][3], cba[3][3];
  axisTurn(axisA, std::sin(a1), std::cos(a1), ra);
  axisTurn(axisB, std::sin(a2), std::cos(a2), rb);
  axisTurn(axisC, std::sin(a3), std::cos(a3), rc);
  product3(rb, ra, ba);
  product3(rc, ba, cba);
  // Group k is the image of axis k: column k of the column-vector matrix.
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) m.m[4 * k + j] = cba[j][k];
    m.m[4 * k + 3] = 0.0f;
  }
  m.m[12] = m.m[13] = m.m[14] = 0.0f;
  m.m[15] = 1.0f;
}

constexpr MatrixKernels table = {
    multiply,       rotateAxis,      rotate,          setScale,         removeScale,
    orthonormalize, inverse,         normalMatrix,    rigidInverse,     reflection,
    quaternionAxis, slerp,           product,         interpolateRigid, interpolateScaled,
    transformPoint, transformPoints, transformVector, transform4,       orthogonalInverse,
    euler,
};
