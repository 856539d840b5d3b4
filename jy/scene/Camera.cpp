/*
 * Gives cameras their view matrix, projection, culling and aspect changes, and loads and copies
 * the two kinds found in files. viewMatrix inverts the world matrix only when the view dirty bit
 * is set, and project, the perspective bound tests and getMirrored all read that cache. The base
 * camera stops with JY_FATAL for culling, aspect changes and cloning. The orthographic kind
 * overrides aspect changes and cloning, and the perspective kind also overrides culling. The two
 * stereo kinds share setParallax, which turns a screen distance and a parallax into the frustum's
 * shear and shift.
 */
#include "jy/scene/Camera.h"

#include <algorithm>
#include <cmath>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/Scene.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t cameras = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

// The record kind that has no class: registered so its name is known, never
// creatable.
TypeInfo_WithCreator<Space_creator> obliqueStereoPerspectiveCameraEntry{
    0, "Fp::ObliqueStereoPerspectiveCamera", Camera::m_stypeInfo, &Camera::m_screator};

[[maybe_unused]] const TypeInfo* const registered[] = {
    &OrthoCamera::staticTypeInfo(), &PerspectiveCamera::staticTypeInfo(),
    &ObliquePerspectiveCamera::staticTypeInfo(), &StereoPerspectiveCamera::staticTypeInfo(),
    &StereoMarginPerspectiveCamera::staticTypeInfo()};

}  // namespace

// ---------------------------------------------------------------- Camera

const Matrix_float& Camera::viewMatrix() const {
  const Matrix_float& world = worldMatrix();
  if ((dirtyFlags & dirtyView) != 0) {
    // The inverse goes into the mutable cache. const_cast clears the bit from inside this const
    // method, so later calls return the cache until a transform change sets the bit again.
    world.getInverse(m_viewMatrix);
    const_cast<Camera*>(this)->dirtyFlags &= ~dirtyView;
  }
  return m_viewMatrix;
}

Point3_float Camera::project(const Point3_float& world) const {
  // The view matrix takes the point into camera space, and the frustum then maps it to device
  // space. unproject runs the other way, using the world matrix, which is the view matrix's
  // inverse.
  return frustum().project(viewMatrix().transformPoint(world));
}

Point3_float Camera::unproject(const Point3_float& device) const {
  return worldMatrix().transformPoint(frustum().unproject(device));
}

int Camera::bound(const Point3_float&) const { JY_FATAL("camera kind has no point test"); }
int Camera::bound(const BoundingSphere_float&) const { JY_FATAL("camera kind has no sphere test"); }
int Camera::bound(const Matrix_float&, const BoundingSphere_float&) const {
  JY_FATAL("camera kind has no sphere test");
}
void Camera::setAspectRatio_keepHorizontal(float) { JY_FATAL("camera kind cannot change its aspect"); }
void Camera::setAspectRatio_keepVertical(float) { JY_FATAL("camera kind cannot change its aspect"); }

void Camera::addTo(Scene& scene) { scene.add(*this); }

void Camera::removeFrom(Scene& scene) { scene.remove(*this); }

Space* Camera::clone(std::uint32_t, const ModelMeta&, ModelMeta&) const {
  JY_FATAL("this camera kind cannot be copied");
}

// ---------------------------------------------------------------- OrthoCamera

void OrthoCamera::load_(InputStream& stream) {
  // The reads are not bounded here; loadOwn_ checks that 24 bytes remain first.
  float v[6];
  for (float& x : v) x = stream.fread_float();
  orthoFrustum.set(v[0], v[1], v[2], v[3], v[4], v[5]);
}

OrthoCamera* OrthoCamera::clone(std::uint32_t flags) const {
  auto* copy = new OrthoCamera;
  copyTransformTo_(*copy, flags);
  copy->orthoFrustum = orthoFrustum;
  return copy;
}

void OrthoCamera::setAspectRatio_keepHorizontal(float a) {
  OrthoFrustum& f = orthoFrustum;
  // Keeps left and right and derives the height from them. Example: left -2, right 2 and a = 2
  // give bottom -1 and top 1.
  f.set(f.left, f.right, f.left / a, f.right / a, f.nearZ, f.farZ);
}

void OrthoCamera::setAspectRatio_keepVertical(float a) {
  OrthoFrustum& f = orthoFrustum;
  // Keeps bottom and top and derives the width from them. Example: bottom -1, top 1 and a = 1.5
  // give left -1.5 and right 1.5.
  f.set(f.bottom * a, f.top * a, f.bottom, f.top, f.nearZ, f.farZ);
}

// ---------------------------------------------------------------- PerspectiveCamera

void PerspectiveCamera::load_(InputStream& stream) {
  float v[4];
  // The four floats are horizontal fov, aspect, near and far; loadOwn_ checks that 16 bytes
  // remain.
  for (float& x : v) x = stream.fread_float();
  perspectiveFrustum.set(v[0], v[1], v[2], v[3]);
}

PerspectiveCamera* PerspectiveCamera::clone(std::uint32_t flags) const {
  auto* copy = new PerspectiveCamera;
  copyTransformTo_(*copy, flags);
  copy->perspectiveFrustum.setPerspective(perspectiveFrustum);
  return copy;
}

int PerspectiveCamera::bound(const Point3_float& world) const {
  return perspectiveFrustum.bound(viewMatrix().transformPoint(world));
}

int PerspectiveCamera::bound(const BoundingSphere_float& s) const {
  return perspectiveFrustum.boundSphere(viewMatrix().transformPoint(s.centre), s.radius);
}

int PerspectiveCamera::bound(const Matrix_float& m, const BoundingSphere_float& s) const {
  const float* e = m.m;
  // These are the squared lengths of the matrix's three axes. Example: a uniform scale of 2 gives
  // 4 for each, so the radius doubles; under an uneven scale the largest axis keeps the sphere
  // enclosing.
  const float sx = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  const float sy = e[4] * e[4] + e[5] * e[5] + e[6] * e[6];
  const float sz = e[8] * e[8] + e[9] * e[9] + e[10] * e[10];
  const BoundingSphere_float world{m.transformPoint(s.centre), s.radius * std::sqrt(std::max({sx, sy, sz}))};
  return bound(world);
}

void PerspectiveCamera::setAspectRatio_keepHorizontal(float a) { perspectiveFrustum.setAspectRatio(a); }

void PerspectiveCamera::setAspectRatio_keepVertical(float a) {
  PerspectiveFrustum& f = perspectiveFrustum;
  // The current vertical fov is taken from the old aspect, so it must be computed before
  // setAspectRatio changes the aspect. Example: a horizontal fov of 90° and aspect 2 give tan 45°
  // / 2 = 0.5, so v ≈ 53.13°, which is then restored.
  const float v = 2.0f * std::atan(std::tan(f.horizontalFov() * 0.5f) / f.aspectRatio());
  f.setAspectRatio(a);
  f.setVerticalFov(v);
}

void PerspectiveCamera::animatableSet(int slot, float value) {
  if (slot == slotHorizontalFov) {
    perspectiveFrustum.setHorizontalFov(value);
    return;
  }
  Transformable::animatableSet(slot, value);
}

void PerspectiveCamera::getMirrored(ObliquePerspectiveCamera& mirror, const Vector3_float& n, float d,
                                    float offset) const {
  Matrix_float reflection;
  // This is the same plane as n·p + d = 0, written with its normal and constant negated.
  reflection.loadReflection(Vector3_float{-n.x, -n.y, -n.z}, -d);
  // This camera's transform first, then the reflection.
  multiply(&mirror.localMatrix, &reflection, &worldMatrix());
  // Marks the new local matrix so the mirror's world and view matrices are derived again before
  // viewMatrix reads them below.
  mirror.setDirty(dirtyTransform);
  mirror.obliqueFrustum.perspective.setPerspective(perspectiveFrustum);

  Matrix_float normal;
  mirror.viewMatrix().getNormalMatrix(normal);
  // The plane is -n·p + offset - d = 0, that is n·p + d = offset, carried into the mirror's view
  // space by the normal matrix. Example: n = (0, 1, 0), d = 0 and offset 0.01 clip at y = 0.01.
  const Tuple4_float plane = normal.transform(Tuple4_float{-n.x, -n.y, -n.z, offset - d});
  mirror.obliqueFrustum.clipPlane[0] = plane.x;
  mirror.obliqueFrustum.clipPlane[1] = plane.y;
  mirror.obliqueFrustum.clipPlane[2] = plane.z;
  mirror.obliqueFrustum.clipPlane[3] = plane.w;
}

// ---------------------------------------------------------------- stereo cameras

namespace {

void setParallax(float farZ, float screenDistance, float parallax, float& shear, float& shift) {
  // At or behind the far plane the shear would be infinite or flip sign.
  if (!(screenDistance < farZ)) JY_FATAL("stereo screen plane must lie before the far plane");
  // Example: far 100, screen 20 and parallax 0.5 give c = 100 / 80 × 0.5 = 0.625 and shift 12.5.
  const float c = farZ / (farZ - screenDistance) * parallax;
  shear = c;
  shift = c * screenDistance;
}

}  // namespace

// Copies the world placement and the perspective values, leaving shear and shift as they were.
void StereoPerspectiveCamera::set(const PerspectiveCamera& camera) {
  setWorldMatrix(camera.worldMatrix());
  stereoFrustum.setPerspective(camera.perspective());
}

void StereoPerspectiveCamera::setStereo_parallaxAtFarPlane(float screenDistance, float parallax) {
  setParallax(stereoFrustum.farZ(), screenDistance, parallax, stereoFrustum.shear, stereoFrustum.shift);
}

void StereoMarginPerspectiveCamera::set(const PerspectiveCamera& camera) {
  setWorldMatrix(camera.worldMatrix());
  stereoFrustum.setPerspective(camera.perspective());
}

void StereoMarginPerspectiveCamera::setStereo_parallaxAtFarPlane(float screenDistance, float parallax) {
  setParallax(stereoFrustum.farZ(), screenDistance, parallax, stereoFrustum.shear, stereoFrustum.shift);
}

}  // namespace Jy::Fp
