#include "jy/core/Matrix.h"

#include <cmath>

#include "jy/core/Fatal.h"

// Products added to sums are fused, so results match on every platform.
// Where the compiler may not assume the instruction (x86-64 without -mfma),
// each kernel is built twice and the loader picks the FMA build on processors
// that have it, rather than calling the C library's software fmaf.
#if defined(__x86_64__) && defined(__ELF__) && !defined(__FP_FAST_FMAF)
#define JY_FMA_KERNEL __attribute__((target_clones("fma", "default")))
#else
#define JY_FMA_KERNEL
#endif

namespace Jy {

namespace {

inline float fmadd(float a, float b, float c) { return std::fma(a, b, c); }
// a·b − c·d with one rounding less.
inline float diffOfProducts(float a, float b, float c, float d) { return std::fma(a, b, -(c * d)); }
inline float dot3(float a0, float b0, float a1, float b1, float a2, float b2) {
  return fmadd(a2, b2, fmadd(a1, b1, a0 * b0));
}

inline float groupLength(const float* g) { return std::sqrt(dot3(g[0], g[0], g[1], g[1], g[2], g[2])); }

void scaleGroup(float* g, float s) {
  g[0] *= s;
  g[1] *= s;
  g[2] *= s;
}

// The nine rotation elements of a quaternion into groups of the given stride
// (4 for Matrix_float, 3 for Matrix3x4c_float); the diagonal depends on
// whether the quaternion is taken as unit length.
void writeRotation(const Quaternion_float& q, float* m, int stride, bool scaled) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ww = q.w * q.w;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float* X = m;
  float* Y = m + stride;
  float* Z = m + 2 * stride;
  if (scaled) {
    X[0] = ((xx - yy) - zz) + ww;
    Y[1] = ((yy - xx) - zz) + ww;
    Z[2] = ((zz - xx) - yy) + ww;
  } else {
    X[0] = 1.0f - 2.0f * (yy + zz);
    Y[1] = 1.0f - 2.0f * (xx + zz);
    Z[2] = 1.0f - 2.0f * (xx + yy);
  }
  X[1] = 2.0f * (xy + wz);
  X[2] = 2.0f * (xz - wy);
  Y[0] = 2.0f * (xy - wz);
  Y[2] = 2.0f * (yz + wx);
  Z[0] = 2.0f * (xz + wy);
  Z[1] = 2.0f * (yz - wx);
}

// The rotation of a 3x3 part whose element (row i, column k) is at
// m[stride*i + k], as a quaternion.
Quaternion_float readRotation(const float* m, int stride) {
  const auto e = [m, stride](int i, int k) { return m[stride * i + k]; };
  Quaternion_float q{};
  const float trace = (e(1, 1) + e(0, 0)) + e(2, 2);
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f);
    const float f = 0.5f / s;
    q.w = s * 0.5f;
    q.x = (e(1, 2) - e(2, 1)) * f;
    q.y = (e(2, 0) - e(0, 2)) * f;
    q.z = (e(0, 1) - e(1, 0)) * f;
    return q;
  }
  // Largest diagonal element; strict comparisons keep the lower index on ties.
  int i = e(1, 1) > e(0, 0) ? 1 : 0;
  if (e(2, 2) > e(i, i)) i = 2;
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  float v[3];
  const float s = std::sqrt(((e(i, i) + 1.0f) - e(j, j)) - e(k, k));
  const float f = 0.5f / s;
  v[i] = s * 0.5f;
  q.w = (e(j, k) - e(k, j)) * f;
  v[j] = (e(j, i) + e(i, j)) * f;
  v[k] = (e(k, i) + e(i, k)) * f;
  q.x = v[0];
  q.y = v[1];
  q.z = v[2];
  return q;
}

// Elementary turn about one axis in column-vector form: r[row][column].
void axisRotation(int axis, float s, float c, float r[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i][k] = i == k ? 1.0f : 0.0f;
  const int a = (axis + 1) % 3;  // the axis that turns towards b
  const int b = (axis + 2) % 3;
  r[a][a] = c;
  r[a][b] = -s;
  r[b][a] = s;
  r[b][b] = c;
}

JY_FMA_KERNEL void product3(const float l[3][3], const float r[3][3], float out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) out[i][k] = dot3(l[i][0], r[0][k], l[i][1], r[1][k], l[i][2], r[2][k]);
}

enum Axis { X = 0, Y = 1, Z = 2 };

// Turn about A by a1, then B by a2, then C by a3, about the fixed axes.
JY_FMA_KERNEL void loadEuler(Matrix_float& m, int axisA, int axisB, int axisC, float a1, float a2, float a3) {
  float ra[3][3], rb[3][3], rc[3][3], ba[3][3], cba[3][3];
  axisRotation(axisA, std::sin(a1), std::cos(a1), ra);
  axisRotation(axisB, std::sin(a2), std::cos(a2), rb);
  axisRotation(axisC, std::sin(a3), std::cos(a3), rc);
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

void clear(Matrix_float& m) {
  for (float& v : m.m) v = 0.0f;
}

// Every cofactor of m, laid out as the adjugate: adj[4r+c] is the cofactor of
// element (c, r), reading element (r, c) at m[4r+c]. Returns the determinant,
// expanded along the first group.
JY_FMA_KERNEL float adjugate(const float* m, float* adj) {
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

}  // namespace

constinit const Matrix_float Matrix_float::identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
constinit const Matrix3x4c_float Matrix3x4c_float::identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};

// ---- Quaternion_float ----

Quaternion_float& Quaternion_float::setRotation(const Vector3_float& axis, float angle) {
  const float s = std::sin(angle * 0.5f);
  w = std::cos(angle * 0.5f);
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
  return *this;
}

JY_FMA_KERNEL Vector3_float Quaternion_float::axis(float threshold) const {
  const float lengthSquared = dot3(x, x, y, y, z, z);
  if (lengthSquared >= threshold) {
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    return {x * inverse, y * inverse, z * inverse};
  }
  return {1.0f, 0.0f, 0.0f};
}

void Quaternion_float::setRotationTo(Matrix_float& m) const { writeRotation(*this, m.m, 4, false); }

void Quaternion_float::setRotationAndScaleTo(Matrix_float& m) const { writeRotation(*this, m.m, 4, true); }

JY_FMA_KERNEL Quaternion_float Quaternion_float::getSlerp_acute(const Quaternion_float& other,
                                                                float t) const {
  const float d = fmadd(w, other.w, dot3(x, other.x, y, other.y, z, other.z));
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
  return {fmadd(other.x, k1, x * k0), fmadd(other.y, k1, y * k0), fmadd(other.z, k1, z * k0),
          fmadd(other.w, k1, w * k0)};
}

JY_FMA_KERNEL Quaternion_float Quaternion_float::operator*(const Quaternion_float& o) const {
  return {fmadd(w, o.x, fmadd(x, o.w, diffOfProducts(y, o.z, z, o.y))),
          fmadd(w, o.y, fmadd(y, o.w, diffOfProducts(z, o.x, x, o.z))),
          fmadd(w, o.z, fmadd(z, o.w, diffOfProducts(x, o.y, y, o.x))),
          diffOfProducts(w, o.w, x, o.x) - fmadd(y, o.y, z * o.z)};
}

// ---- Matrix_float ----

JY_FMA_KERNEL void multiply(Matrix_float* result, const Matrix_float* a, const Matrix_float* b) {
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

void Matrix_float::multiply(const Matrix_float& other) { Jy::multiply(this, this, &other); }

JY_FMA_KERNEL Matrix_float& Matrix_float::rotateX_float(float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  for (int j = 0; j < 4; ++j) {
    const float yj = m[4 + j];
    const float zj = m[8 + j];
    m[4 + j] = fmadd(c, yj, s * zj);
    m[8 + j] = fmadd(c, zj, -(s * yj));
  }
  return *this;
}

JY_FMA_KERNEL Matrix_float& Matrix_float::rotateY_float(float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  for (int j = 0; j < 4; ++j) {
    const float zj = m[8 + j];
    const float xj = m[j];
    m[8 + j] = fmadd(c, zj, s * xj);
    m[j] = fmadd(c, xj, -(s * zj));
  }
  return *this;
}

JY_FMA_KERNEL Matrix_float& Matrix_float::rotateZ_float(float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  for (int j = 0; j < 4; ++j) {
    const float xj = m[j];
    const float yj = m[4 + j];
    m[j] = fmadd(c, xj, s * yj);
    m[4 + j] = fmadd(c, yj, -(s * xj));
  }
  return *this;
}

JY_FMA_KERNEL Matrix_float& Matrix_float::rotate_float(const Vector3_float& axis, float angle) {
  Matrix_float r;
  Quaternion_float q;
  q.setRotation(axis, angle).setRotationTo(r);
  float old[12];
  for (int i = 0; i < 12; ++i) old[i] = m[i];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      m[4 * i + j] = dot3(r.m[4 * i], old[j], r.m[4 * i + 1], old[4 + j], r.m[4 * i + 2], old[8 + j]);
    }
  }
  return *this;
}

JY_FMA_KERNEL void Matrix_float::setScale(float sx, float sy, float sz) {
  const float scale[3] = {sx, sy, sz};
  for (int g = 0; g < 3; ++g) scaleGroup(m + 4 * g, scale[g] / groupLength(m + 4 * g));
}

JY_FMA_KERNEL void Matrix_float::removeScale() {
  for (int g = 0; g < 3; ++g) scaleGroup(m + 4 * g, 1.0f / groupLength(m + 4 * g));
}

JY_FMA_KERNEL void Matrix_float::orthonormalize3x3() {
  float* X = m;
  float* Y = m + 4;
  float* Z = m + 8;
  scaleGroup(X, 1.0f / groupLength(X));
  const float xy = dot3(X[0], Y[0], X[1], Y[1], X[2], Y[2]);
  for (int j = 0; j < 3; ++j) Y[j] = fmadd(-xy, X[j], Y[j]);
  scaleGroup(Y, 1.0f / groupLength(Y));
  const float xz = dot3(X[0], Z[0], X[1], Z[1], X[2], Z[2]);
  const float yz = dot3(Y[0], Z[0], Y[1], Z[1], Y[2], Z[2]);
  for (int j = 0; j < 3; ++j) Z[j] = fmadd(-yz, Y[j], fmadd(-xz, X[j], Z[j]));
  scaleGroup(Z, 1.0f / groupLength(Z));
}

void Matrix_float::setRotationTo(Quaternion_float& q) const { q = readRotation(m, 4); }

void Matrix_float::loadCamera(const Point3_float& position, const Vector3_float& direction,
                              const Vector3_float& up) {
  const Vector3_float xAxis = cross(up, direction).normalized();
  const Vector3_float yAxis = cross(direction, xAxis);
  m[0] = xAxis.x, m[1] = xAxis.y, m[2] = xAxis.z, m[3] = 0.0f;
  m[4] = yAxis.x, m[5] = yAxis.y, m[6] = yAxis.z, m[7] = 0.0f;
  m[8] = direction.x, m[9] = direction.y, m[10] = direction.z, m[11] = 0.0f;
  m[12] = position.x, m[13] = position.y, m[14] = position.z, m[15] = 1.0f;
}

Matrix_float& Matrix_float::loadPerspective_openGl(float fov, float aspect, float n, float F) {
  const float f = 1.0f / std::tan(fov * 0.5f);
  clear(*this);
  m[0] = f;
  m[5] = f * aspect;
  m[10] = (F + n) / (n - F);
  m[11] = -1.0f;
  m[14] = n * (F + F) / (n - F);
  return *this;
}

Matrix_float& Matrix_float::loadPerspective_d3d(float fov, float aspect, float n, float F) {
  const float f = 1.0f / std::tan(fov * 0.5f);
  clear(*this);
  m[0] = f;
  m[5] = f * aspect;
  m[10] = F / (n - F);
  m[11] = -1.0f;
  m[14] = F * n / (n - F);
  return *this;
}

Matrix_float& Matrix_float::loadPerspective_ctr(float fov, float aspect, float n, float F) {
  const float f = 1.0f / std::tan(fov * 0.5f);
  clear(*this);
  m[1] = -f;
  m[4] = f * aspect;
  m[10] = F / (F - n);
  m[11] = -1.0f;
  m[14] = F * n / (F - n);
  return *this;
}

Matrix_float& Matrix_float::loadPerspective_iPhone(float fov, float aspect, float n, float F) {
  const float f = 1.0f / std::tan(fov * 0.5f);
  clear(*this);
  m[1] = f;
  m[4] = -f * aspect;
  m[10] = (F + n) / (n - F);
  m[11] = -1.0f;
  m[14] = n * (F + F) / (n - F);
  return *this;
}

Matrix_float& Matrix_float::loadOrtho_openGl(float l, float r, float b, float t, float n, float F) {
  clear(*this);
  m[0] = 2.0f / (r - l);
  m[5] = -2.0f / (b - t);
  m[10] = -2.0f / (F - n);
  m[12] = -(l + r) / (r - l);
  m[13] = (t + b) / (b - t);
  m[14] = -(n + F) / (F - n);
  m[15] = 1.0f;
  return *this;
}

Matrix_float& Matrix_float::loadOrtho_d3d(float l, float r, float b, float t, float n, float F) {
  clear(*this);
  m[0] = 2.0f / (r - l);
  m[5] = -2.0f / (b - t);
  m[10] = -1.0f / (F - n);
  m[12] = -(l + r) / (r - l);
  m[13] = (t + b) / (b - t);
  m[14] = n / (n - F);
  m[15] = 1.0f;
  return *this;
}

Matrix_float& Matrix_float::loadOrtho_ctr(float l, float r, float b, float t, float n, float F) {
  clear(*this);
  m[1] = 2.0f / (l - r);
  m[4] = 2.0f / (t - b);
  m[10] = -1.0f / (n - F);
  m[12] = (l + r) / (l - r);
  m[13] = (t + b) / (b - t);
  m[14] = n / (F - n);
  m[15] = 1.0f;
  return *this;
}

Matrix_float& Matrix_float::loadOrtho_iPhone(float l, float r, float b, float t, float n, float F) {
  clear(*this);
  m[1] = 2.0f / (r - l);
  m[4] = 2.0f / (b - t);
  m[10] = -2.0f / (F - n);
  m[12] = -(l + r) / (r - l);
  m[13] = (t + b) / (b - t);
  m[14] = -(n + F) / (F - n);
  m[15] = 1.0f;
  return *this;
}

JY_FMA_KERNEL void Matrix_float::getInverse(Matrix_float& out) const {
  float adj[16];
  const float det = adjugate(m, adj);
  for (int i = 0; i < 16; ++i) out.m[i] = adj[i] / det;
}

JY_FMA_KERNEL void Matrix_float::getCuteInverse(Matrix_float& out) const {
  Matrix_float r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = m[4 * j + i];
    r.m[4 * i + 3] = 0.0f;
    r.m[12 + i] = -dot3(m[4 * i], m[12], m[4 * i + 1], m[13], m[4 * i + 2], m[14]);
  }
  r.m[15] = 1.0f;
  out = r;
}

JY_FMA_KERNEL void Matrix_float::getNormalMatrix(Matrix_float& out) const {
  float adj[16];
  const float det = adjugate(m, adj);
  Matrix_float r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[4 * j + i] = adj[4 * i + j] * det;
  out = r;
}

JY_FMA_KERNEL void Matrix_float::loadReflection(const Vector3_float& n, float d) {
  const float nv[3] = {n.x, n.y, n.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[4 * i + j] = fmadd(-2.0f * nv[i], nv[j], i == j ? 1.0f : 0.0f);
    m[4 * i + 3] = 0.0f;
    m[12 + i] = -2.0f * d * nv[i];
  }
  m[15] = 1.0f;
}

JY_FMA_KERNEL void Matrix_float::loadInterpolated_acute_noscale(const Matrix_float& a, const Matrix_float& b,
                                                                float t) {
  Quaternion_float qa;
  Quaternion_float qb;
  a.setRotationTo(qa);
  b.setRotationTo(qb);
  const Quaternion_float q = qa.getSlerp_acute(qb, t);
  const float s = 1.0f - t;
  const float tx = fmadd(b.m[12], t, a.m[12] * s);
  const float ty = fmadd(b.m[13], t, a.m[13] * s);
  const float tz = fmadd(b.m[14], t, a.m[14] * s);
  q.setRotationTo(*this);
  m[3] = m[7] = m[11] = 0.0f;
  m[12] = tx;
  m[13] = ty;
  m[14] = tz;
  m[15] = 1.0f;
}

JY_FMA_KERNEL void Matrix_float::loadInterpolated_acute(const Matrix_float& a, const Matrix_float& b,
                                                        float t) {
  float scale[3];
  for (int g = 0; g < 3; ++g)
    scale[g] = fmadd(groupLength(b.m + 4 * g), t, groupLength(a.m + 4 * g) * (1.0f - t));
  Matrix_float unitA = a;
  Matrix_float unitB = b;
  unitA.removeScale();
  unitB.removeScale();
  loadInterpolated_acute_noscale(unitA, unitB, t);
  for (int g = 0; g < 3; ++g)
    for (int j = 0; j < 4; ++j) m[4 * g + j] *= scale[g];
}

JY_FMA_KERNEL Point3_float Matrix_float::transformPoint(const Tuple3_float& p) const {
  return {fmadd(p.x, m[0], fmadd(p.y, m[4], fmadd(p.z, m[8], m[12]))),
          fmadd(p.x, m[1], fmadd(p.y, m[5], fmadd(p.z, m[9], m[13]))),
          fmadd(p.x, m[2], fmadd(p.y, m[6], fmadd(p.z, m[10], m[14])))};
}

JY_FMA_KERNEL void Matrix_float::transformPoints(const Point3_float* in, Point3_float* out, int n) const {
  for (int i = 0; i < n; ++i) {
    const Point3_float p = in[i];
    out[i] = Point3_float(fmadd(p.x, m[0], fmadd(p.y, m[4], fmadd(p.z, m[8], m[12]))),
                          fmadd(p.x, m[1], fmadd(p.y, m[5], fmadd(p.z, m[9], m[13]))),
                          fmadd(p.x, m[2], fmadd(p.y, m[6], fmadd(p.z, m[10], m[14]))));
  }
}

JY_FMA_KERNEL Vector3_float Matrix_float::transformVector(const Tuple3_float& v) const {
  return {dot3(v.x, m[0], v.y, m[4], v.z, m[8]), dot3(v.x, m[1], v.y, m[5], v.z, m[9]),
          dot3(v.x, m[2], v.y, m[6], v.z, m[10])};
}

JY_FMA_KERNEL Tuple4_float Matrix_float::transform(const Tuple4_float& p) const {
  float out[4];
  for (int j = 0; j < 4; ++j)
    out[j] = fmadd(p.x, m[j], fmadd(p.y, m[4 + j], fmadd(p.z, m[8 + j], p.w * m[12 + j])));
  return {out[0], out[1], out[2], out[3]};
}

// ---- Matrix3x4c_float ----

void Matrix3x4c_float::set(const Matrix_float& m) {
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j) c[3 * k + j] = m.m[4 * k + j];
}

JY_FMA_KERNEL void Matrix3x4c_float::getOrthogonalInverse(Matrix3x4c_float& out) const {
  Matrix3x4c_float r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.c[3 * i + j] = c[3 * j + i];
    r.c[9 + i] = -dot3(c[3 * i], c[9], c[3 * i + 1], c[10], c[3 * i + 2], c[11]);
  }
  out = r;
}

JY_FMA_KERNEL void Matrix3x4c_float::rotateX(float angle) {
  const float s = std::sin(angle);
  const float co = std::cos(angle);
  for (int j = 0; j < 3; ++j) {
    const float yj = c[3 + j];
    const float zj = c[6 + j];
    c[3 + j] = fmadd(co, yj, s * zj);
    c[6 + j] = fmadd(co, zj, -(s * yj));
  }
}

void Matrix3x4c_float::set3x3(const Quaternion_float& q) { writeRotation(q, c, 3, true); }

void Matrix3x4c_float::get3x3(Quaternion_float& q) const { q = readRotation(c, 3); }

JY_FMA_KERNEL Point3_float Matrix3x4c_float::transformPoint(const Tuple3_float& p) const {
  return {fmadd(p.x, c[0], fmadd(p.y, c[3], fmadd(p.z, c[6], c[9]))),
          fmadd(p.x, c[1], fmadd(p.y, c[4], fmadd(p.z, c[7], c[10]))),
          fmadd(p.x, c[2], fmadd(p.y, c[5], fmadd(p.z, c[8], c[11])))};
}

// ---- Euler loaders ----

void loadRotateXyx(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, X, Y, X, a1, a2, a3); }
void loadRotateXyz(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, X, Y, Z, a1, a2, a3); }
void loadRotateXzx(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, X, Z, X, a1, a2, a3); }
void loadRotateXzy(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, X, Z, Y, a1, a2, a3); }
void loadRotateYxy(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, Y, X, Y, a1, a2, a3); }
void loadRotateYxz(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, Y, X, Z, a1, a2, a3); }
void loadRotateYzx(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, Y, Z, X, a1, a2, a3); }
void loadRotateYzy(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, Y, Z, Y, a1, a2, a3); }
void loadRotateZxy(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, Z, X, Y, a1, a2, a3); }
void loadRotateZxz(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, Z, X, Z, a1, a2, a3); }
void loadRotateZyx(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, Z, Y, X, a1, a2, a3); }
void loadRotateZyz(Matrix_float& m, float a1, float a2, float a3) { loadEuler(m, Z, Y, Z, a1, a2, a3); }

const LoadRotateFunction loadRotate_Matrix_float[kLoadRotateCount] = {
    loadRotateXyx, loadRotateXyz, loadRotateXzx, loadRotateXzy, loadRotateYxy, loadRotateYxz,
    loadRotateYzx, loadRotateYzy, loadRotateZxy, loadRotateZxz, loadRotateZyx, loadRotateZyz};

LoadRotateFunction findLoadRotate(int index) {
  return index >= 0 && index < kLoadRotateCount ? loadRotate_Matrix_float[index] : nullptr;
}

LoadRotateFunction getLoadRotate(int index) {
  const LoadRotateFunction loader = findLoadRotate(index);
  if (!loader) JY_FATAL("Euler order out of range");
  return loader;
}

}  // namespace Jy
