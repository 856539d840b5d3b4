#pragma once

// The engine's single-precision 3-D transforms: quaternions, the 4x4
// Matrix_float and its affine 3x4 form, the twelve Euler-angle loaders, the
// projection loaders, inverses and the blending of two transforms.
//
// Conventions every user relies on:
// - Angles are radians; space is right-handed and a positive angle turns
//   counter-clockwise seen from the positive end of the axis (X turns Y
//   towards Z, Y turns Z towards X, Z turns X towards Y).
// - A Matrix_float is sixteen floats m[0..15] in four groups of four: groups
//   0, 1 and 2 are the images of the X, Y and Z axes, group 3 the translation.
//   m[3], m[7], m[11] are 0 and m[15] is 1 in an affine transform. A point p
//   maps to coordinate j = p.x*m[j] + p.y*m[4+j] + p.z*m[8+j] + m[12+j]
//   (OpenGL's column-major memory order; row-vector reading p' = p*M).
// - A matrix maps an object's own frame to the frame it is placed in; when one
//   matrix is applied before another, the first acts on the point first.
//
// Products that are added to a sum use a fused multiply-add, so results are
// the same on every platform and processor. Nothing here allocates, locks or fails;
// operations whose operands may be the result object compute into a
// temporary first, so aliasing is harmless.

#include <cstdint>

#include "jy/core/Tuple.h"

namespace Jy {

class InputStream;
struct Matrix_float;

struct Quaternion_float {
  float x, y, z, w;  // (x, y, z) the vector part, w the scalar part

  Quaternion_float() = default;
  constexpr Quaternion_float(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // w = cos(angle/2), (x, y, z) = axis * sin(angle/2); the axis is not normalised.
  Quaternion_float& setRotation(const Vector3_float& axis, float angle);
  // The normalised vector part, or (1, 0, 0) when its squared length is below
  // threshold (or NaN).
  Vector3_float axis(float threshold) const;
  // Writes the nine rotation elements of a unit quaternion; the other seven
  // elements of m are left as they were.
  void setRotationTo(Matrix_float& m) const;
  // The same nine elements for any length: the rotation scaled by x²+y²+z²+w².
  void setRotationAndScaleTo(Matrix_float& m) const;
  // Spherical interpolation towards other along the shorter arc; linear
  // weights when the two are within |dot| >= 0.99999. Not renormalised.
  Quaternion_float getSlerp_acute(const Quaternion_float& other, float t) const;
  // Hamilton product: as rotations, o is applied first.
  Quaternion_float operator*(const Quaternion_float& o) const;

  // Sixteen bytes in storage order x, y, z, w.
  void readFromBytes_le(const unsigned char* p) {
    *this = {floatFromBytes_le(p), floatFromBytes_le(p + 4), floatFromBytes_le(p + 8),
             floatFromBytes_le(p + 12)};
  }
  void readFromBytes_be(const unsigned char* p) {
    *this = {floatFromBytes_be(p), floatFromBytes_be(p + 4), floatFromBytes_be(p + 8),
             floatFromBytes_be(p + 12)};
  }
  void writeToBytes_le(unsigned char* p) const {
    floatToBytes_le(x, p);
    floatToBytes_le(y, p + 4);
    floatToBytes_le(z, p + 8);
    floatToBytes_le(w, p + 12);
  }
  // The same sixteen bytes from a stream (defined with the streams, jy/io); a
  // short read takes the stream's error path.
  void read_le(InputStream& stream);
};

struct Matrix_float {
  float m[16];

  static const Matrix_float identity;

  Matrix_float& setIdentity() { return *this = identity; }

  // this = other applied before the old this: this[4r+c] = Σk other[4r+k]·this[4k+c].
  void multiply(const Matrix_float& other);

  // Rotations applied before the matrix; the translation group is unchanged.
  Matrix_float& rotateX_float(float angle);
  Matrix_float& rotateY_float(float angle);
  Matrix_float& rotateZ_float(float angle);
  // About a unit axis.
  Matrix_float& rotate_float(const Vector3_float& axis, float angle);

  // Sets the lengths of the X, Y and Z axis images (their first three floats).
  void setScale(float sx, float sy, float sz);
  // Makes the axis images unit length.
  void removeScale();
  // Gram-Schmidt on the axis images in the order X, Y, Z.
  void orthonormalize3x3();

  // The rotation of the 3x3 part (which must be a pure rotation) as a quaternion.
  void setRotationTo(Quaternion_float& q) const;

  // X = normalise(up × direction), Y = direction × X, Z = direction,
  // translation = position. direction must be unit length.
  void loadCamera(const Point3_float& position, const Vector3_float& direction, const Vector3_float& up);

  // Perspective projections: fov is the full angle along the view's x axis,
  // aspect multiplies the scale of the view's y axis (W/H for square pixels).
  // OpenGL maps depth to [-1, 1], Direct3D to [0, 1], ctr to [0, -1]; the ctr
  // and iPhone forms also turn the image a quarter turn.
  Matrix_float& loadPerspective_openGl(float fov, float aspect, float nearZ, float farZ);
  Matrix_float& loadPerspective_d3d(float fov, float aspect, float nearZ, float farZ);
  Matrix_float& loadPerspective_ctr(float fov, float aspect, float nearZ, float farZ);
  Matrix_float& loadPerspective_iPhone(float fov, float aspect, float nearZ, float farZ);
  Matrix_float& loadOrtho_openGl(float left, float right, float bottom, float top, float nearZ, float farZ);
  Matrix_float& loadOrtho_d3d(float left, float right, float bottom, float top, float nearZ, float farZ);
  Matrix_float& loadOrtho_ctr(float left, float right, float bottom, float top, float nearZ, float farZ);
  Matrix_float& loadOrtho_iPhone(float left, float right, float bottom, float top, float nearZ, float farZ);

  // The full inverse (adjugate over determinant); a singular matrix gives
  // infinities or NaNs.
  void getInverse(Matrix_float& out) const;
  // The inverse of a rigid transform (rotation and translation only).
  void getCuteInverse(Matrix_float& out) const;
  // The inverse transpose scaled by the square of the determinant: it turns
  // normals the right way without keeping their length; zero when singular.
  void getNormalMatrix(Matrix_float& out) const;

  // Reflection about the plane n·p + d = 0, n a unit vector.
  void loadReflection(const Vector3_float& n, float d);

  // Blend of two rigid transforms: slerped rotation, linear translation.
  void loadInterpolated_acute_noscale(const Matrix_float& a, const Matrix_float& b, float t);
  // Blend of two transforms with a scale on each axis (no skew).
  void loadInterpolated_acute(const Matrix_float& a, const Matrix_float& b, float t);

  // 64 bytes: m[0] to m[15], each float little- or big-endian.
  void readFromBytes_le(const unsigned char* p) { floatsFromBytes_le(p, m, 16); }
  void readFromBytes_be(const unsigned char* p) { floatsFromBytes_be(p, m, 16); }
  void writeToBytes_le(unsigned char* p) const { floatsToBytes_le(m, p, 16); }
  // The same 64 bytes from a stream (jy/io); a short read takes the stream's
  // error path.
  void read_le(InputStream& stream);
  void read_be(InputStream& stream);

  Point3_float transformPoint(const Tuple3_float& p) const;
  Vector3_float transformVector(const Tuple3_float& v) const;
  // transformPoint over n points; out may be in.
  void transformPoints(const Point3_float* in, Point3_float* out, int n) const;
  // All sixteen elements: clip coordinates of a projection.
  Tuple4_float transform(const Tuple4_float& p) const;

  Vector3_float axisX() const { return {m[0], m[1], m[2]}; }
  Vector3_float axisY() const { return {m[4], m[5], m[6]}; }
  Vector3_float axisZ() const { return {m[8], m[9], m[10]}; }
  Point3_float translation() const { return {m[12], m[13], m[14]}; }
};

// result = b applied first, then a: result[4r+c] = Σk b[4r+k]·a[4k+c]. The
// result may be one of the operands.
void multiply(Matrix_float* result, const Matrix_float* a, const Matrix_float* b);

// The affine part of a Matrix_float: X axis image c[0..2], Y c[3..5], Z c[6..8],
// translation c[9..11].
struct Matrix3x4c_float {
  float c[12];

  static const Matrix3x4c_float identity;

  void set(const Matrix_float& m);
  // Inverse of a rotation plus translation.
  void getOrthogonalInverse(Matrix3x4c_float& out) const;
  void rotateX(float angle);
  // The nine values of Quaternion_float::setRotationAndScaleTo.
  void set3x3(const Quaternion_float& q);
  // The rotation of the 3x3 part as a quaternion.
  void get3x3(Quaternion_float& q) const;

  Point3_float transformPoint(const Tuple3_float& p) const;
};

// The Euler loaders: the loader named by axes A, B, C overwrites the whole
// matrix with a turn about the fixed A axis by a1, then about B by a2, then
// about C by a3 (column-vector form R_C(a3)·R_B(a2)·R_A(a1)); no translation.
void loadRotateXyx(Matrix_float& m, float a1, float a2, float a3);
void loadRotateXyz(Matrix_float& m, float a1, float a2, float a3);
void loadRotateXzx(Matrix_float& m, float a1, float a2, float a3);
void loadRotateXzy(Matrix_float& m, float a1, float a2, float a3);
void loadRotateYxy(Matrix_float& m, float a1, float a2, float a3);
void loadRotateYxz(Matrix_float& m, float a1, float a2, float a3);
void loadRotateYzx(Matrix_float& m, float a1, float a2, float a3);
void loadRotateYzy(Matrix_float& m, float a1, float a2, float a3);
void loadRotateZxy(Matrix_float& m, float a1, float a2, float a3);
void loadRotateZxz(Matrix_float& m, float a1, float a2, float a3);
void loadRotateZyx(Matrix_float& m, float a1, float a2, float a3);
void loadRotateZyz(Matrix_float& m, float a1, float a2, float a3);

using LoadRotateFunction = void (*)(Matrix_float&, float, float, float);
inline constexpr int kLoadRotateCount = 12;
// Indexed by the Euler order that animation files store: Xyx, Xyz, Xzx, Xzy,
// Yxy, Yxz, Yzx, Yzy, Zxy, Zxz, Zyx, Zyz.
extern const LoadRotateFunction loadRotate_Matrix_float[kLoadRotateCount];
// The loader of a stored order index: null (find) or a fatal stop (get) when
// the index is outside 0-11.
LoadRotateFunction findLoadRotate(int index);
LoadRotateFunction getLoadRotate(int index);

// Chooses the build of the math kernels: true asks for the one that uses the
// processor's fused multiply-add instruction (taken only when the processor
// has it), false for the portable one. Both give the same bits; the choice is
// made automatically on first use, and tests call this to compare the two.
// Returns whether the instruction build is now in use.
bool selectMathKernels(bool fmaInstruction);

}  // namespace Jy
