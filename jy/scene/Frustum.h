#pragma once

// View volumes of cameras, in the camera's view space: the camera at the
// origin looking down -z, x to the right, y up. Device depth runs from -1 at
// the near plane to +1 at the far plane.
//
// Culling answers: 0 outside, 1 inside, 3 intersecting. Every comparison is
// ordered so that a NaN coordinate counts as outside.

#include "jy/core/Bounding.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"

namespace Jy::Fp {

inline constexpr int boundOutside = 0;
inline constexpr int boundInside = 1;
inline constexpr int boundIntersecting = 3;

class Frustum {
 public:
  Frustum() = default;
  virtual ~Frustum() = default;

  virtual Point3_float project(const Point3_float& view) const = 0;
  virtual Point3_float unproject(const Point3_float& device) const = 0;
  virtual void load_openGl(Matrix_float& m) const = 0;
  virtual void load_d3d(Matrix_float& m) const = 0;
  virtual void load_ctr(Matrix_float& m) const = 0;
  virtual void load_iPhone(Matrix_float& m) const = 0;
  virtual void getCorners(Point3_float corners[8]) const = 0;
  virtual void getBoundingSphere(BoundingSphere_float& sphere) const = 0;
  virtual int bound(const Point3_float& view) const = 0;
  virtual int boundSphere(const Point3_float& centre, float radius) const = 0;
  virtual void getDepthInterval(float& nearZ, float& farZ) const = 0;

 protected:
  Frustum(const Frustum&) = default;
  Frustum& operator=(const Frustum&) = default;
};

class OrthoFrustum : public Frustum {
 public:
  float left = -1.0f, right = 1.0f, bottom = -1.0f, top = 1.0f, nearZ = 1.0f, farZ = 100.0f;

  OrthoFrustum() = default;
  OrthoFrustum(const OrthoFrustum&) = default;
  OrthoFrustum& operator=(const OrthoFrustum&) = default;

  void set(float l, float r, float b, float t, float n, float f);

  Point3_float project(const Point3_float& view) const override;
  Point3_float unproject(const Point3_float& device) const override;
  void load_openGl(Matrix_float& m) const override;
  void load_d3d(Matrix_float& m) const override;
  void load_ctr(Matrix_float& m) const override;
  void load_iPhone(Matrix_float& m) const override;
  void getCorners(Point3_float corners[8]) const override;
  // Not supported for this kind: fatal stop.
  void getBoundingSphere(BoundingSphere_float& sphere) const override;
  int bound(const Point3_float& view) const override;
  int boundSphere(const Point3_float& centre, float radius) const override;
  void getDepthInterval(float& n, float& f) const override;
};

// Horizontal field of view h, aspect a (width / height), near and far, and
// the derived kx = 1/tan(h/2), ky = kx·a and the side-plane normal lengths
// ex = sqrt(kx² + 1), ey = sqrt(ky² + 1), kept in step by every setter.
class PerspectiveFrustum : public Frustum {
 public:
  PerspectiveFrustum() { set(1.0f, 1.0f, 1.0f, 100.0f); }
  PerspectiveFrustum(const PerspectiveFrustum&) = default;
  PerspectiveFrustum& operator=(const PerspectiveFrustum&) = default;

  void set(float h, float a, float n, float f);
  void setHorizontalFov(float h);
  // Keeps the aspect; the horizontal angle becomes 2·atan(tan(v/2)·a).
  void setVerticalFov(float v);
  void setAspectRatio(float a);
  // Copies the four parameters and the derived values (not a derived kind's
  // own fields).
  void setPerspective(const PerspectiveFrustum& other);

  float horizontalFov() const { return m_h; }
  float aspectRatio() const { return m_a; }
  float nearZ() const { return m_n; }
  float farZ() const { return m_f; }
  float kx() const { return m_kx; }
  float ky() const { return m_ky; }
  float ex() const { return m_ex; }
  float ey() const { return m_ey; }

  Point3_float project(const Point3_float& view) const override;
  Point3_float unproject(const Point3_float& device) const override;
  void load_openGl(Matrix_float& m) const override;
  void load_d3d(Matrix_float& m) const override;
  void load_ctr(Matrix_float& m) const override;
  void load_iPhone(Matrix_float& m) const override;
  void getCorners(Point3_float corners[8]) const override;
  void getBoundingSphere(BoundingSphere_float& sphere) const override;
  int bound(const Point3_float& view) const override;
  int boundSphere(const Point3_float& centre, float radius) const override;
  void getDepthInterval(float& n, float& f) const override;

 protected:
  // The perspective sphere test with a radius r (the margin kinds pass r + m).
  int boundSphere_(const Point3_float& c, float r) const;

 private:
  void derive_();

  float m_h = 1.0f, m_a = 1.0f, m_n = 1.0f, m_f = 100.0f;
  float m_kx = 1.0f, m_ky = 1.0f, m_ex = 1.0f, m_ey = 1.0f;
};

// A perspective frustum whose near plane is replaced, in the loaded matrix,
// by the clip plane c0·x + c1·y + c2·z + c3 = 0 (view space). Used to render
// mirror images; it is never used for culling by plane, projection or picking.
class ObliquePerspectiveFrustum : public Frustum {
 public:
  PerspectiveFrustum perspective;
  float clipPlane[4] = {0.0f, 0.0f, -1.0f, -1.0f};

  ObliquePerspectiveFrustum() = default;
  ObliquePerspectiveFrustum(const ObliquePerspectiveFrustum&) = default;
  ObliquePerspectiveFrustum& operator=(const ObliquePerspectiveFrustum&) = default;

  // Fatal stop: the oblique volume has no projection of its own.
  Point3_float project(const Point3_float& view) const override;
  Point3_float unproject(const Point3_float& device) const override;
  void load_openGl(Matrix_float& m) const override;
  void load_d3d(Matrix_float& m) const override;
  // Fatal stop (not used on this platform).
  void load_ctr(Matrix_float& m) const override;
  void load_iPhone(Matrix_float& m) const override;
  // Fatal stop.
  void getCorners(Point3_float corners[8]) const override;
  void getBoundingSphere(BoundingSphere_float& sphere) const override;
  int bound(const Point3_float& view) const override;
  // The perspective test of the embedded parameters; the clip plane is not
  // consulted.
  int boundSphere(const Point3_float& centre, float radius) const override;
  void getDepthInterval(float& n, float& f) const override;

 private:
  void applyClipPlane_(Matrix_float& m, bool openGl) const;
};

// One eye of a stereo pair: the loaded matrix gains shear·z + shift in x.
// Shear and shift are unset (NaN) until the camera sets them.
class StereoPerspectiveFrustum : public PerspectiveFrustum {
 public:
  float shear;
  float shift;

  StereoPerspectiveFrustum();
  StereoPerspectiveFrustum(const StereoPerspectiveFrustum&) = default;
  StereoPerspectiveFrustum& operator=(const StereoPerspectiveFrustum&) = default;

  void load_openGl(Matrix_float& m) const override;
  void load_d3d(Matrix_float& m) const override;
  void load_ctr(Matrix_float& m) const override;
  void load_iPhone(Matrix_float& m) const override;
};

// A perspective frustum whose culling volume is grown by margin in every
// direction.
class MarginPerspectiveFrustum : public PerspectiveFrustum {
 public:
  float margin = 0.0f;

  MarginPerspectiveFrustum() = default;
  MarginPerspectiveFrustum(const MarginPerspectiveFrustum&) = default;
  MarginPerspectiveFrustum& operator=(const MarginPerspectiveFrustum&) = default;

  int bound(const Point3_float& view) const override;
  int boundSphere(const Point3_float& centre, float radius) const override;
};

class StereoMarginPerspectiveFrustum : public MarginPerspectiveFrustum {
 public:
  float shear;
  float shift;

  StereoMarginPerspectiveFrustum();
  StereoMarginPerspectiveFrustum(const StereoMarginPerspectiveFrustum&) = default;
  StereoMarginPerspectiveFrustum& operator=(const StereoMarginPerspectiveFrustum&) = default;

  void load_openGl(Matrix_float& m) const override;
  void load_d3d(Matrix_float& m) const override;
  void load_ctr(Matrix_float& m) const override;
  void load_iPhone(Matrix_float& m) const override;
};

}  // namespace Jy::Fp
