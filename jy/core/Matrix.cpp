/*
 * Matrix and quaternion operations for 4x4 float matrices and 3x4 column matrices. Most of the
 * heavy operations go through a table of kernel function pointers, chosen on first use or by
 * `selectMathKernels`, between a portable build and a fused multiply-add build of the same
 * kernels. Quaternion-to-rotation conversion, the camera and projection loaders and the layout
 * copy are computed here directly. The Euler loaders each pass an axis order to one kernel and can
 * be looked up by index.
 */
#include "jy/core/Matrix.h"

#include <atomic>
#include <cmath>

#include "jy/base/Fatal.h"

// Where the compiler may not assume the fused multiply-add instruction
// (x86-64 without -mfma), the kernels are built twice, once for processors
// with the instruction, and the first use picks the build; the other build
// calls the C library's fmaf, which gives the same bits far more slowly.
#if defined(__x86_64__) && !defined(__FP_FAST_FMAF)
#define JY_MATH_FMA_BUILD 1
#else
#define JY_MATH_FMA_BUILD 0
#endif

namespace Jy {

namespace {

// The nine rotation elements of a quaternion into groups of the given stride
// (4 for Matrix_float, 3 for Matrix3x4c_float); the diagonal depends on
// whether the quaternion is taken as unit length.
void writeRotation(const Quaternion_float& q, float* m, int stride, bool scaled) {
  // `stride` chooses the layout: row Y starts at m+stride and row Z at m+2*stride. Only the nine
  // rotation elements are written; translation and the fourth elements are left as they were.
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ww = q.w * q.w;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float* X = m;
  float* Y = m + stride;
  float* Z = m + 2 * stride;
  // The scaled diagonal equals the unit one when the quaternion's length is 1. Otherwise the whole
  // 3x3 part is scaled by the squared length. For example, q=(0,0,0,2) gives diagonal 4 here but 1
  // below.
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
  // For the identity, the trace is 3, s=2, w=1 and f=0.25, and all the off-diagonal differences
  // give x=y=z=0.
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
  // Taking the root of the largest diagonal term keeps s away from zero when the trace is not
  // positive. For example, a half turn about x, diag(1,-1,-1), gives i=0 and s=2, so v[0]=1 and
  // w=0. j and k follow i cyclically.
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

// Each included build defines a `table` of this type, so both builds fill the same slots.
struct MatrixKernels {
  void (*multiply)(Matrix_float*, const Matrix_float*, const Matrix_float*);
  void (*rotateAxis)(float* m, int stride, int width, int axis, float angle);
  void (*rotate)(Matrix_float&, const Vector3_float&, float);
  void (*setScale)(Matrix_float&, float, float, float);
  void (*removeScale)(Matrix_float&);
  void (*orthonormalize)(Matrix_float&);
  void (*inverse)(const Matrix_float&, Matrix_float&);
  void (*normalMatrix)(const Matrix_float&, Matrix_float&);
  void (*rigidInverse)(const Matrix_float&, Matrix_float&);
  void (*reflection)(Matrix_float&, const Vector3_float&, float);
  Vector3_float (*quaternionAxis)(const Quaternion_float&, float);
  Quaternion_float (*slerp)(const Quaternion_float&, const Quaternion_float&, float);
  Quaternion_float (*product)(const Quaternion_float&, const Quaternion_float&);
  void (*interpolateRigid)(Matrix_float&, const Matrix_float&, const Matrix_float&, float);
  void (*interpolateScaled)(Matrix_float&, const Matrix_float&, const Matrix_float&, float);
  Point3_float (*transformPoint)(const float* m, int stride, const Tuple3_float&);
  void (*transformPoints)(const Matrix_float&, const Point3_float*, Point3_float*, int);
  Vector3_float (*transformVector)(const Matrix_float&, const Tuple3_float&);
  Tuple4_float (*transform4)(const Matrix_float&, const Tuple4_float&);
  void (*orthogonalInverse)(const Matrix3x4c_float&, Matrix3x4c_float&);
  void (*euler)(Matrix_float&, int, int, int, float, float, float);
};

namespace portableBuild {
#include "jy/core/MatrixKernels.inl"
}  // namespace portableBuild

#if JY_MATH_FMA_BUILD
// Only the explicit fused multiply-adds may fuse: the compiler must not
// contract other products and sums, or this build would round differently.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("fma"))), apply_to = function)
#pragma STDC FP_CONTRACT OFF
#else
#pragma GCC push_options
#pragma GCC target("fma")
#pragma GCC optimize("fp-contract=off")
#endif
namespace fmaBuild {
#include "jy/core/MatrixKernels.inl"
}  // namespace fmaBuild
#if defined(__clang__)
#pragma STDC FP_CONTRACT DEFAULT
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

bool processorHasFma() {
#if JY_MATH_FMA_BUILD
  // Initialises the processor feature data before the query reads it.
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

std::atomic<const MatrixKernels*> activeKernels{nullptr};

const MatrixKernels& kernels() {
  // Two threads that both see null on first use make the same choice and store the same pointer.
  const MatrixKernels* k = activeKernels.load(std::memory_order_relaxed);
  if (!k) {
#if JY_MATH_FMA_BUILD
    k = processorHasFma() ? &fmaBuild::table : &portableBuild::table;
#else
    k = &portableBuild::table;
#endif
    activeKernels.store(k, std::memory_order_relaxed);
  }
  return *k;
}

void clear(Matrix_float& m) {
  for (float& v : m.m) v = 0.0f;
}

enum Axis { X = 0, Y = 1, Z = 2 };

}  // namespace

bool selectMathKernels(bool fmaInstruction) {
#if JY_MATH_FMA_BUILD
  const bool useFma = fmaInstruction && processorHasFma();
  // Asking for the instruction on a processor without it falls back to the portable table and
  // returns false. Later calls use whichever table was stored last.
  activeKernels.store(useFma ? &fmaBuild::table : &portableBuild::table, std::memory_order_relaxed);
  return useFma;
#else
  (void)fmaInstruction;
  activeKernels.store(&portableBuild::table, std::memory_order_relaxed);
  return false;
#endif
}

constinit const Matrix_float Matrix_float::identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
constinit const Matrix3x4c_float Matrix3x4c_float::identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};

// ---- Quaternion_float ----

Quaternion_float& Quaternion_float::setRotation(const Vector3_float& axis, float angle) {
  // The rotation is unit length only for a unit axis. For example, an angle of pi about z gives
  // w≈0 and z=1.
  const float s = std::sin(angle * 0.5f);
  w = std::cos(angle * 0.5f);
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
  return *this;
}

Vector3_float Quaternion_float::axis(float threshold) const {
  return kernels().quaternionAxis(*this, threshold);
}

void Quaternion_float::setRotationTo(Matrix_float& m) const { writeRotation(*this, m.m, 4, false); }

void Quaternion_float::setRotationAndScaleTo(Matrix_float& m) const { writeRotation(*this, m.m, 4, true); }

Quaternion_float Quaternion_float::getSlerp_acute(const Quaternion_float& other, float t) const {
  return kernels().slerp(*this, other, t);
}

Quaternion_float Quaternion_float::operator*(const Quaternion_float& o) const {
  return kernels().product(*this, o);
}

// ---- Matrix_float ----

void multiply(Matrix_float* result, const Matrix_float* a, const Matrix_float* b) {
  kernels().multiply(result, a, b);
}

// The kernel receives this matrix both as the result and as the left operand.
void Matrix_float::multiply(const Matrix_float& other) { kernels().multiply(this, this, &other); }

Matrix_float& Matrix_float::rotateX_float(float angle) {
  // A stride and width of 4 apply the axis rotation to the whole 4x4 array.
  kernels().rotateAxis(m, 4, 4, X, angle);
  return *this;
}

Matrix_float& Matrix_float::rotateY_float(float angle) {
  kernels().rotateAxis(m, 4, 4, Y, angle);
  return *this;
}

Matrix_float& Matrix_float::rotateZ_float(float angle) {
  kernels().rotateAxis(m, 4, 4, Z, angle);
  return *this;
}

Matrix_float& Matrix_float::rotate_float(const Vector3_float& axis, float angle) {
  kernels().rotate(*this, axis, angle);
  return *this;
}

void Matrix_float::setScale(float sx, float sy, float sz) { kernels().setScale(*this, sx, sy, sz); }

void Matrix_float::removeScale() { kernels().removeScale(*this); }

void Matrix_float::orthonormalize3x3() { kernels().orthonormalize(*this); }

void Matrix_float::setRotationTo(Quaternion_float& q) const { q = readRotation(m, 4); }

void Matrix_float::loadCamera(const Point3_float& position, const Vector3_float& direction,
                              const Vector3_float& up) {
  // The y axis is not normalised, but its length equals the length of `direction` because xAxis is
  // unit length and perpendicular to it. The direction is stored as given.
  const Vector3_float xAxis = cross(up, direction).normalized();
  const Vector3_float yAxis = cross(direction, xAxis);
  m[0] = xAxis.x, m[1] = xAxis.y, m[2] = xAxis.z, m[3] = 0.0f;
  m[4] = yAxis.x, m[5] = yAxis.y, m[6] = yAxis.z, m[7] = 0.0f;
  m[8] = direction.x, m[9] = direction.y, m[10] = direction.z, m[11] = 0.0f;
  m[12] = position.x, m[13] = position.y, m[14] = position.z, m[15] = 1.0f;
}
Matrix_float& Matrix_float::loadPerspective_openGl(float fov, float aspect, float n, float F) {
  // f is the cotangent of half the field of view, and aspect scales y. With n=1 and F=3, m[10]=-2
  // and m[14]=-3, so z=-1 maps to -1/1=-1 and z=-3 maps to 3/3=1.
  const float f = 1.0f / std::tan(fov * 0.5f);
  clear(*this);
  m[0] = f;
  m[5] = f * aspect;
  m[10] = (F + n) / (n - F);
  m[11] = -1.0f;
  m[14] = n * (F + F) / (n - F);
  return *this;
}

// With n=1 and F=3, m[10]=m[14]=-1.5, so z=-1 maps to 0 and z=-3 maps to 1.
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

// Input y feeds output x and input x feeds output y, with a sign flip. With n=1 and F=3,
// m[10]=m[14]=1.5, so z=-1 maps to 0 and z=-3 maps to -1.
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

// The x and y inputs are swapped as in the ctr loader but with the opposite signs; depth follows
// the OpenGL loader.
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
  // With l=0 and r=2, m[0]=1 and m[12]=-1, so x=0 maps to -1 and x=2 maps to 1. With n=1 and F=3,
  // z=-1 maps to -1 and z=-3 maps to 1.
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
  // With n=1 and F=3, m[10]=m[14]=-0.5, so z=-1 maps to 0 and z=-3 maps to 1.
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
  // With n=1 and F=3, m[10]=m[14]=0.5, so z=-1 maps to 0 and z=-3 maps to -1, matching the ctr
  // perspective depth.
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

void Matrix_float::getInverse(Matrix_float& out) const { kernels().inverse(*this, out); }

// Dispatches to the rigid-inverse kernel.
void Matrix_float::getCuteInverse(Matrix_float& out) const { kernels().rigidInverse(*this, out); }

void Matrix_float::getNormalMatrix(Matrix_float& out) const { kernels().normalMatrix(*this, out); }

void Matrix_float::loadReflection(const Vector3_float& n, float d) { kernels().reflection(*this, n, d); }

void Matrix_float::loadInterpolated_acute_noscale(const Matrix_float& a, const Matrix_float& b, float t) {
  kernels().interpolateRigid(*this, a, b, t);
}

void Matrix_float::loadInterpolated_acute(const Matrix_float& a, const Matrix_float& b, float t) {
  kernels().interpolateScaled(*this, a, b, t);
}

Point3_float Matrix_float::transformPoint(const Tuple3_float& p) const {
  return kernels().transformPoint(m, 4, p);
}

void Matrix_float::transformPoints(const Point3_float* in, Point3_float* out, int n) const {
  kernels().transformPoints(*this, in, out, n);
}

Vector3_float Matrix_float::transformVector(const Tuple3_float& v) const {
  return kernels().transformVector(*this, v);
}

Tuple4_float Matrix_float::transform(const Tuple4_float& p) const { return kernels().transform4(*this, p); }

// ---- Matrix3x4c_float ----

void Matrix3x4c_float::set(const Matrix_float& m) {
  // Keeps the first three floats of each group of four. For example, the translation m.m[12..14]
  // lands in c[9..11].
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j) c[3 * k + j] = m.m[4 * k + j];
}

void Matrix3x4c_float::getOrthogonalInverse(Matrix3x4c_float& out) const {
  kernels().orthogonalInverse(*this, out);
}

// A stride and width of 3 match the packed column layout.
void Matrix3x4c_float::rotateX(float angle) { kernels().rotateAxis(c, 3, 3, X, angle); }

// Uses the scaled form, unlike Matrix_float::setRotationTo. c[9..11] is left untouched.
void Matrix3x4c_float::set3x3(const Quaternion_float& q) { writeRotation(q, c, 3, true); }

void Matrix3x4c_float::get3x3(Quaternion_float& q) const { q = readRotation(c, 3); }

Point3_float Matrix3x4c_float::transformPoint(const Tuple3_float& p) const {
  return kernels().transformPoint(c, 3, p);
}

// ---- Euler loaders ----

void loadRotateXyx(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, X, Y, X, a1, a2, a3); }
void loadRotateXyz(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, X, Y, Z, a1, a2, a3); }
void loadRotateXzx(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, X, Z, X, a1, a2, a3); }
void loadRotateXzy(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, X, Z, Y, a1, a2, a3); }
void loadRotateYxy(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, Y, X, Y, a1, a2, a3); }
void loadRotateYxz(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, Y, X, Z, a1, a2, a3); }
void loadRotateYzx(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, Y, Z, X, a1, a2, a3); }
void loadRotateYzy(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, Y, Z, Y, a1, a2, a3); }
void loadRotateZxy(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, Z, X, Y, a1, a2, a3); }
void loadRotateZxz(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, Z, X, Z, a1, a2, a3); }
void loadRotateZyx(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, Z, Y, X, a1, a2, a3); }
void loadRotateZyz(Matrix_float& m, float a1, float a2, float a3) { kernels().euler(m, Z, Y, Z, a1, a2, a3); }

// Indexed in the order listed: 0 is XYX, 1 is XYZ, and so on up to 11, ZYZ.
const LoadRotateFunction loadRotate_Matrix_float[kLoadRotateCount] = {
    loadRotateXyx, loadRotateXyz, loadRotateXzx, loadRotateXzy, loadRotateYxy, loadRotateYxz,
    loadRotateYzx, loadRotateYzy, loadRotateZxy, loadRotateZxz, loadRotateZyx, loadRotateZyz};

LoadRotateFunction findLoadRotate(int index) {
  // Out-of-range indices such as -1 or 12 give null.
  return index >= 0 && index < kLoadRotateCount ? loadRotate_Matrix_float[index] : nullptr;
}

LoadRotateFunction getLoadRotate(int index) {
  const LoadRotateFunction loader = findLoadRotate(index);
  if (!loader) JY_FATAL("Euler order out of range");
  return loader;
}

}  // namespace Jy
