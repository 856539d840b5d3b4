/*
 * Implements the orthographic, perspective, oblique and stereo view volumes: mapping between view
 * and device space, loading each platform's projection matrix, corners, bounding spheres, and
 * point and sphere culling. PerspectiveFrustum keeps kx, ky, ex and ey derived from its four
 * parameters through derive_, and its culling compares scaled coordinates against z instead of
 * building planes. The oblique kind loads its embedded perspective matrix and then rewrites four
 * entries for the clip plane. The stereo kinds load the base perspective matrix and overwrite two
 * entries, and the margin kinds widen the culling tests.
 */
#include "jy/scene/Frustum.h"

#include <cmath>
#include <limits>

#include "jy/base/Fatal.h"

namespace Jy::Fp {

namespace {

// Returns 1, -1 or 0; a NaN fails both comparisons and also gives 0.
float signOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

}  // namespace

// ---------------------------------------------------------------- OrthoFrustum

void OrthoFrustum::set(float l, float r, float b, float t, float n, float f) {
  left = l;
  right = r;
  bottom = b;
  top = t;
  nearZ = n;
  farZ = f;
}

Point3_float OrthoFrustum::project(const Point3_float& p) const {
  // Linear map of the box to [-1, 1] on each axis; z = -nearZ gives -1 and z = -farZ gives +1, so
  // with the defaults z = -1 maps to -1 and z = -100 to +1.
  return {2.0f * (p.x - left) / (right - left) - 1.0f, 2.0f * (p.y - bottom) / (top - bottom) - 1.0f,
          2.0f * (p.z + nearZ) / (nearZ - farZ) - 1.0f};
}

Point3_float OrthoFrustum::unproject(const Point3_float& d) const {
  // Inverse of project: device z = -1 returns -nearZ and +1 returns -farZ.
  return {left + (right - left) * (d.x * 0.5f + 0.5f), bottom + (top - bottom) * (d.y * 0.5f + 0.5f),
          (nearZ - farZ) * (d.z * 0.5f + 0.5f) - nearZ};
}

void OrthoFrustum::load_openGl(Matrix_float& m) const {
  m.loadOrtho_openGl(left, right, bottom, top, nearZ, farZ);
}
void OrthoFrustum::load_d3d(Matrix_float& m) const { m.loadOrtho_d3d(left, right, bottom, top, nearZ, farZ); }
void OrthoFrustum::load_ctr(Matrix_float& m) const { m.loadOrtho_ctr(left, right, bottom, top, nearZ, farZ); }
void OrthoFrustum::load_iPhone(Matrix_float& m) const {
  m.loadOrtho_iPhone(left, right, bottom, top, nearZ, farZ);
}

void OrthoFrustum::getCorners(Point3_float c[8]) const {
  // Near rectangle first (indices 0 to 3), then far, each in the order left-top, right-top,
  // right-bottom, left-bottom; z is negated because the view looks down -z.
  const float z[2] = {-nearZ, -farZ};
  for (int i = 0; i < 2; ++i) {
    c[4 * i + 0] = {left, top, z[i]};
    c[4 * i + 1] = {right, top, z[i]};
    c[4 * i + 2] = {right, bottom, z[i]};
    c[4 * i + 3] = {left, bottom, z[i]};
  }
}

void OrthoFrustum::getBoundingSphere(BoundingSphere_float&) const {
  JY_FATAL("orthographic frustum has no bounding sphere");
}

int OrthoFrustum::bound(const Point3_float& p) const {
  // Bounds are inclusive, so a point on a face counts as inside.
  const bool inside =
      left <= p.x && p.x <= right && bottom <= p.y && p.y <= top && -farZ <= p.z && p.z <= -nearZ;
  return inside ? boundInside : boundOutside;
}

int OrthoFrustum::boundSphere(const Point3_float& c, float r) const {
  // Written as negated "not outside" tests so a NaN lands outside.
  if (!(c.x + r >= left) || !(c.x - r <= right) || !(c.y + r >= bottom) || !(c.y - r <= top) ||
      !(c.z - r <= -nearZ) || !(c.z + r >= -farZ)) {
    return boundOutside;
  }
  // Reached only when the sphere touches the box; it is inside when it fits within every face, so
  // with left = -1 and right = 1 a sphere at x = 0.5 with r = 1 crosses the right face and is
  // intersecting.
  if (c.x - r >= left && c.x + r <= right && c.y - r >= bottom && c.y + r <= top && c.z - r >= -farZ &&
      c.z + r <= -nearZ) {
    return boundInside;
  }
  return boundIntersecting;
}

void OrthoFrustum::getDepthInterval(float& n, float& f) const {
  // Gives the positive distances, not the view-space z values -nearZ and -farZ.
  n = nearZ;
  f = farZ;
}

// ---------------------------------------------------------------- PerspectiveFrustum

void PerspectiveFrustum::derive_() {
  // For h = π/2 and a = 2: kx = 1, ky = 2, ex = √2 ≈ 1.41, ey = √5 ≈ 2.24. Every setter ends here,
  // so the cached values never lag the parameters.
  m_kx = 1.0f / std::tan(m_h * 0.5f);
  m_ky = m_kx * m_a;
  m_ex = std::sqrt(m_kx * m_kx + 1.0f);
  m_ey = std::sqrt(m_ky * m_ky + 1.0f);
}

void PerspectiveFrustum::set(float h, float a, float n, float f) {
  m_h = h;
  m_a = a;
  m_n = n;
  m_f = f;
  derive_();
}

void PerspectiveFrustum::setHorizontalFov(float h) {
  m_h = h;
  derive_();
}

void PerspectiveFrustum::setVerticalFov(float v) {
  // Reads the current aspect, so set the aspect before the vertical angle; with a = 1 the
  // horizontal angle equals v.
  m_h = 2.0f * std::atan(std::tan(v * 0.5f) * m_a);
  derive_();
}

void PerspectiveFrustum::setAspectRatio(float a) {
  // The horizontal angle is kept, so the vertical extent changes with the aspect.
  m_a = a;
  derive_();
}

void PerspectiveFrustum::setPerspective(const PerspectiveFrustum& o) {
  m_h = o.m_h;
  m_a = o.m_a;
  m_n = o.m_n;
  m_f = o.m_f;
  // The derived values are copied rather than recomputed; they are what derive_ gives for the same
  // parameters.
  m_kx = o.m_kx;
  m_ky = o.m_ky;
  m_ex = o.m_ex;
  m_ey = o.m_ey;
}

Point3_float PerspectiveFrustum::project(const Point3_float& p) const {
  // w = -1/p.z is positive for points in front (p.z < 0). Depth maps -n to -1 and -f to +1; with
  // kx = 1 the point (2, 0, -4) gets device x 0.5.
  const float w = -1.0f / p.z;
  return {w * p.x * m_kx, w * p.y * m_ky, -w * ((m_n + m_f) * p.z + 2.0f * m_f * m_n) / (m_f - m_n)};
}

Point3_float PerspectiveFrustum::unproject(const Point3_float& d) const {
  // Inverts project's depth map: device z = -1 gives depth n and +1 gives f; x and y are scaled
  // back by depth/kx and depth/ky.
  const float depth = 2.0f * m_n * m_f / ((m_n - m_f) * d.z + m_f + m_n);
  return {depth * d.x / m_kx, depth * d.y / m_ky, -depth};
}

void PerspectiveFrustum::load_openGl(Matrix_float& m) const { m.loadPerspective_openGl(m_h, m_a, m_n, m_f); }
void PerspectiveFrustum::load_d3d(Matrix_float& m) const { m.loadPerspective_d3d(m_h, m_a, m_n, m_f); }
void PerspectiveFrustum::load_ctr(Matrix_float& m) const { m.loadPerspective_ctr(m_h, m_a, m_n, m_f); }
void PerspectiveFrustum::load_iPhone(Matrix_float& m) const { m.loadPerspective_iPhone(m_h, m_a, m_n, m_f); }

void PerspectiveFrustum::getCorners(Point3_float c[8]) const {
  const float d[2] = {m_n, m_f};
  for (int i = 0; i < 2; ++i) {
    // The half-width at distance d is d/kx, that is d·tan(h/2). Unlike the orthographic kind, each
    // rectangle runs bottom-left, bottom-right, top-right, top-left.
    const float x = d[i] / m_kx;
    const float y = d[i] / m_ky;
    c[4 * i + 0] = {-x, -y, -d[i]};
    c[4 * i + 1] = {x, -y, -d[i]};
    c[4 * i + 2] = {x, y, -d[i]};
    c[4 * i + 3] = {-x, y, -d[i]};
  }
}

void PerspectiveFrustum::getBoundingSphere(BoundingSphere_float& s) const {
  // t·d² is the squared distance of a corner at depth d from the view axis. With the defaults h =
  // 1, a = 1, n = 1, f = 100, t ≈ 0.60, the first branch is taken and the sphere has centre z ≈
  // -80.6 and radius ≈ 79.7.
  const float t = 1.0f / (m_kx * m_kx) + 1.0f / (m_ky * m_ky);
  const float n = m_n;
  const float f = m_f;
  s.centre.x = 0.0f;
  s.centre.y = 0.0f;
  if (t * n * n + (n - f) * (n - f) >= t * f * f) {
    // The sphere through the near and far corners holds the volume.
    const float z = -(t + 1.0f) * (n + f) * 0.5f;
    s.centre.z = z;
    s.radius = std::sqrt((z + f) * (z + f) + t * f * f);
  } else {
    // That centre would lie beyond the far plane: the circle around the far
    // rectangle already holds the near corners.
    s.centre.z = -f;
    s.radius = std::sqrt(t) * std::fabs(f);
  }
}

int PerspectiveFrustum::bound(const Point3_float& p) const {
  // Inside means between the planes with |kx·x| <= -z and |ky·y| <= -z: with kx = 1 the point (3,
  // 0, -2) is outside since 3 > 2.
  const bool inside =
      -m_f <= p.z && p.z <= -m_n && p.z <= -std::fabs(m_kx * p.x) && p.z <= -std::fabs(m_ky * p.y);
  return inside ? boundInside : boundOutside;
}

int PerspectiveFrustum::boundSphere_(const Point3_float& c, float r) const {
  // The side planes are z = ±kx·x and z = ±ky·y, whose normals (±kx, 0, 1) and (0, ±ky, 1) have
  // lengths ex and ey; shifting c.z by ex·r or ey·r measures the radius in those unnormalised
  // units.
  const float x = m_kx * c.x;
  const float y = m_ky * c.y;
  const float zx = c.z - m_ex * r;
  const float zy = c.z - m_ey * r;
  // Each test evaluated without short-circuit: the result is a few flags
  // combined, not a chain of unpredictable branches.
  const bool notOutside =
      (c.z <= r - m_n) & (c.z >= -r - m_f) & (x >= zx) & (zx <= -x) & (y >= zy) & (zy <= -y);
  const float ix = c.z + m_ex * r;
  const float iy = c.z + m_ey * r;
  const bool inside = (c.z <= -r - m_n) & (c.z >= r - m_f) & (x >= ix) & (ix <= -x) & (y >= iy) & (iy <= -y);
  // inside is consulted only when notOutside holds, so a sphere that fails any plane is outside
  // whatever inside says.
  return notOutside ? (inside ? boundInside : boundIntersecting) : boundOutside;
}

int PerspectiveFrustum::boundSphere(const Point3_float& c, float r) const { return boundSphere_(c, r); }

void PerspectiveFrustum::getDepthInterval(float& n, float& f) const {
  n = m_n;
  f = m_f;
}

// ---------------------------------------------------------------- ObliquePerspectiveFrustum

Point3_float ObliquePerspectiveFrustum::project(const Point3_float&) const {
  JY_FATAL("oblique frustum cannot project");
}
Point3_float ObliquePerspectiveFrustum::unproject(const Point3_float&) const {
  JY_FATAL("oblique frustum cannot unproject");
}

void ObliquePerspectiveFrustum::applyClipPlane_(Matrix_float& matrix, bool openGl) const {
  float* m = matrix.m;
  const float c0 = clipPlane[0], c1 = clipPlane[1], c2 = clipPlane[2], c3 = clipPlane[3];
  // Must run on a freshly loaded perspective matrix, since q reads its entries 0, 5, 8, 9, 10 and
  // 14 before entries 2, 6, 10 and 14 are replaced. The OpenGL form scales by 2 and adds 1 to
  // entry 10; the Direct3D form does neither.
  const float q =
      (signOf(c0) + m[8]) * c0 / m[0] - c2 + (signOf(c1) + m[9]) * c1 / m[5] + (m[10] * c3 + c3) / m[14];
  const float s = (openGl ? 2.0f : 1.0f) / q;
  m[2] = s * c0;
  m[6] = s * c1;
  m[10] = s * c2 + (openGl ? 1.0f : 0.0f);
  m[14] = s * c3;
}

void ObliquePerspectiveFrustum::load_openGl(Matrix_float& m) const {
  perspective.load_openGl(m);
  applyClipPlane_(m, true);
}

void ObliquePerspectiveFrustum::load_d3d(Matrix_float& m) const {
  perspective.load_d3d(m);
  applyClipPlane_(m, false);
}

void ObliquePerspectiveFrustum::load_ctr(Matrix_float&) const {
  JY_FATAL("oblique frustum has no ctr loader");
}
void ObliquePerspectiveFrustum::load_iPhone(Matrix_float&) const {
  JY_FATAL("oblique frustum has no iPhone loader");
}
void ObliquePerspectiveFrustum::getCorners(Point3_float*) const {
  JY_FATAL("oblique frustum has no corners");
}
void ObliquePerspectiveFrustum::getBoundingSphere(BoundingSphere_float&) const {
  JY_FATAL("oblique frustum has no bounding sphere");
}
int ObliquePerspectiveFrustum::bound(const Point3_float&) const {
  JY_FATAL("oblique frustum has no point test");
}

int ObliquePerspectiveFrustum::boundSphere(const Point3_float& c, float r) const {
  return perspective.boundSphere(c, r);
}

void ObliquePerspectiveFrustum::getDepthInterval(float& n, float& f) const {
  perspective.getDepthInterval(n, f);
}

// ---------------------------------------------------------------- stereo kinds

namespace {

void applyStereo(Matrix_float& m, float shear, float shift) {
  // Overwrites entries 8 and 12 rather than adding to them, so whatever the base loader put there
  // is replaced.
  m.m[8] = shear;
  m.m[12] = shift;
}

// NaN until the camera sets it, so a matrix loaded earlier carries NaN entries.
constexpr float unset = std::numeric_limits<float>::quiet_NaN();

}  // namespace

StereoPerspectiveFrustum::StereoPerspectiveFrustum() : shear(unset), shift(unset) {}

void StereoPerspectiveFrustum::load_openGl(Matrix_float& m) const {
  PerspectiveFrustum::load_openGl(m);
  applyStereo(m, shear, shift);
}
void StereoPerspectiveFrustum::load_d3d(Matrix_float& m) const {
  PerspectiveFrustum::load_d3d(m);
  applyStereo(m, shear, shift);
}
void StereoPerspectiveFrustum::load_ctr(Matrix_float& m) const {
  PerspectiveFrustum::load_ctr(m);
  applyStereo(m, shear, shift);
}
void StereoPerspectiveFrustum::load_iPhone(Matrix_float& m) const {
  PerspectiveFrustum::load_iPhone(m);
  applyStereo(m, shear, shift);
}

int MarginPerspectiveFrustum::bound(const Point3_float& p) const {
  // The same inequalities as the not-outside half of boundSphere_ with radius margin; a point gets
  // only inside or outside, never intersecting.
  const float mg = margin;
  const float x = kx() * p.x;
  const float y = ky() * p.y;
  const float zx = p.z - ex() * mg;
  const float zy = p.z - ey() * mg;
  const bool outside = !(p.z <= mg - nearZ()) || !(p.z >= -mg - farZ()) || !(x >= zx) || !(zx <= -x) ||
                       !(y >= zy) || !(zy <= -y);
  return outside ? boundOutside : boundInside;
}

int MarginPerspectiveFrustum::boundSphere(const Point3_float& c, float r) const {
  // Widening the radius by margin tests the sphere against every plane moved outward by margin.
  return boundSphere_(c, r + margin);
}

StereoMarginPerspectiveFrustum::StereoMarginPerspectiveFrustum() : shear(unset), shift(unset) {
  margin = 0.0f;
}

void StereoMarginPerspectiveFrustum::load_openGl(Matrix_float& m) const {
  // The margin changes culling only, so the matrix comes from the plain perspective loader.
  PerspectiveFrustum::load_openGl(m);
  applyStereo(m, shear, shift);
}
void StereoMarginPerspectiveFrustum::load_d3d(Matrix_float& m) const {
  PerspectiveFrustum::load_d3d(m);
  applyStereo(m, shear, shift);
}
void StereoMarginPerspectiveFrustum::load_ctr(Matrix_float& m) const {
  PerspectiveFrustum::load_ctr(m);
  applyStereo(m, shear, shift);
}
void StereoMarginPerspectiveFrustum::load_iPhone(Matrix_float& m) const {
  PerspectiveFrustum::load_iPhone(m);
  applyStereo(m, shear, shift);
}

}  // namespace Jy::Fp
