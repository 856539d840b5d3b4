#pragma once

// Camera nodes. A camera is a transform node carrying one frustum; its view
// matrix (the inverse of its world matrix) is cached under its own dirty bit,
// which every transform change sets with the world-matrix bit.
//
// Orthographic and perspective cameras come from model files; the oblique
// (mirror) and stereo cameras are built only at run time and filled each
// frame through getMirrored and set.

#include <cstdint>

#include "jy/core/Bounding.h"
#include "jy/io/InputStream.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/Space.h"

namespace Jy {
class InputStream;
class ModelMeta;
}  // namespace Jy

namespace Jy::Fp {

class Camera : public TypeInfoableDerived<0x1200, Transformable, Camera>, public GraphicsCamera {
 public:
  static constexpr const char* typeInfoName = "Fp::Camera";
  static constexpr std::uint32_t dirtyView = 1u << 2;

  Camera() = default;

  virtual Frustum& frustum() = 0;
  virtual const Frustum& frustum() const = 0;

  // World point to normalised device point and back.
  virtual Point3_float project(const Point3_float& world) const;
  virtual Point3_float unproject(const Point3_float& device) const;
  // Culling: 1 inside or 0 outside for a point; 0, 1 or 3 for a sphere. Only
  // the perspective camera supports them; the others stop.
  virtual int bound(const Point3_float& world) const;
  virtual int bound(const BoundingSphere_float& world) const;
  // The sphere in model space under the model matrix m; its radius grows by
  // the largest axis scale of m.
  virtual int bound(const Matrix_float& m, const BoundingSphere_float& model) const;
  virtual void setAspectRatio_keepHorizontal(float aspect);
  virtual void setAspectRatio_keepVertical(float aspect);

  // The inverse of the world matrix, recomputed when stale.
  const Matrix_float& viewMatrix() const;

  // What the graphics draws with.
  const Matrix_float& cameraWorldMatrix() const override { return worldMatrix(); }
  const Matrix_float& cameraViewMatrix() const override { return viewMatrix(); }
  const Frustum& cameraFrustum() const override { return frustum(); }
  void loadProjection(Matrix_float& out) const override { frustum().load_openGl(out); }

  // Cameras join and leave the scene's camera list.
  void addTo(Scene& scene) override;
  void removeFrom(Scene& scene) override;
  using Transformable::addTo;

  // Only the orthographic and perspective kinds can be copied.
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;

 private:
  mutable Matrix_float m_viewMatrix = Matrix_float::identity;
};

class OrthoCamera;
class PerspectiveCamera;

class OrthoCamera : public TypeInfoableDerived<0x1201, Camera, OrthoCamera, Node_creator<OrthoCamera>> {
 public:
  static constexpr const char* typeInfoName = "Fp::OrthoCamera";

  OrthoFrustum orthoFrustum;

  OrthoCamera() = default;

  Frustum& frustum() override { return orthoFrustum; }
  const Frustum& frustum() const override { return orthoFrustum; }
  void set(const OrthoFrustum& f) { orthoFrustum = f; }

  // Reads the camera's own fields: left, right, bottom, top, near, far.
  void load_(InputStream& stream);
  // The kind's fields; false when the record is shorter.
  bool loadOwn_(InputStream& stream, ModelMeta&) {
    if (!stream.mayHold_(24)) return false;
    load_(stream);
    return true;
  }
  // A new camera with the node part (as the flags say) and the frustum.
  OrthoCamera* clone(std::uint32_t flags = cloneShareName) const;
  Space* clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const override { return clone(flags); }

  void setAspectRatio_keepHorizontal(float aspect) override;
  void setAspectRatio_keepVertical(float aspect) override;
};

class ObliquePerspectiveCamera;

class PerspectiveCamera
    : public TypeInfoableDerived<0x1202, Camera, PerspectiveCamera, Node_creator<PerspectiveCamera>> {
 public:
  static constexpr const char* typeInfoName = "Fp::PerspectiveCamera";
  // Float slot of the horizontal field of view.
  static constexpr int slotHorizontalFov = 1024;

  PerspectiveFrustum perspectiveFrustum;

  PerspectiveCamera() = default;

  Frustum& frustum() override { return perspectiveFrustum; }
  const Frustum& frustum() const override { return perspectiveFrustum; }
  const PerspectiveFrustum& perspective() const { return perspectiveFrustum; }
  // Its clip distances, as the glow post effect takes them.
  ClipPlanes clipPlanes() const { return {perspectiveFrustum.nearZ(), perspectiveFrustum.farZ()}; }
  void set(const PerspectiveFrustum& f) { perspectiveFrustum.setPerspective(f); }

  // Reads horizontal field of view, aspect, near, far.
  void load_(InputStream& stream);
  // The kind's fields; false when the record is shorter.
  bool loadOwn_(InputStream& stream, ModelMeta&) {
    if (!stream.mayHold_(16)) return false;
    load_(stream);
    return true;
  }
  PerspectiveCamera* clone(std::uint32_t flags = cloneShareName) const;
  Space* clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const override { return clone(flags); }

  int bound(const Point3_float& world) const override;
  int bound(const BoundingSphere_float& world) const override;
  int bound(const Matrix_float& m, const BoundingSphere_float& model) const override;
  void setAspectRatio_keepHorizontal(float aspect) override;
  void setAspectRatio_keepVertical(float aspect) override;

  // Slot 1024 sets the horizontal field of view; the others are the
  // transform node's.
  void animatableSet(int slot, float value) override;
  using Transformable::animatableSet;

  // Fills mirror as this camera reflected in the plane n·p + d = 0 (n unit
  // length), clipping at that plane moved by offset along its normal.
  void getMirrored(ObliquePerspectiveCamera& mirror, const Vector3_float& n, float d, float offset) const;
};

// The run-time kinds: aspect changes, culling and cloning stop.
class ObliquePerspectiveCamera : public TypeInfoableDerived<0, Camera, ObliquePerspectiveCamera> {
 public:
  static constexpr const char* typeInfoName = "Fp::ObliquePerspectiveCamera";

  ObliquePerspectiveFrustum obliqueFrustum;

  ObliquePerspectiveCamera() = default;

  Frustum& frustum() override { return obliqueFrustum; }
  const Frustum& frustum() const override { return obliqueFrustum; }
};

class StereoPerspectiveCamera : public TypeInfoableDerived<0, Camera, StereoPerspectiveCamera> {
 public:
  static constexpr const char* typeInfoName = "Fp::StereoPerspectiveCamera";

  StereoPerspectiveFrustum stereoFrustum;

  StereoPerspectiveCamera() = default;

  Frustum& frustum() override { return stereoFrustum; }
  const Frustum& frustum() const override { return stereoFrustum; }

  // Copies the eight perspective values; shear and shift stay.
  void set(const PerspectiveFrustum& f) { stereoFrustum.setPerspective(f); }
  // Takes the camera's world placement as well.
  void set(const PerspectiveCamera& camera);
  // Zero parallax at depth screenDistance, -parallax at the far plane.
  // screenDistance must lie before the far plane.
  void setStereo_parallaxAtFarPlane(float screenDistance, float parallax);
};

class StereoMarginPerspectiveCamera : public TypeInfoableDerived<0, Camera, StereoMarginPerspectiveCamera> {
 public:
  static constexpr const char* typeInfoName = "Fp::StereoMarginPerspectiveCamera";

  StereoMarginPerspectiveFrustum stereoFrustum;

  StereoMarginPerspectiveCamera() = default;

  Frustum& frustum() override { return stereoFrustum; }
  const Frustum& frustum() const override { return stereoFrustum; }

  void set(const PerspectiveFrustum& f) { stereoFrustum.setPerspective(f); }
  void set(const PerspectiveCamera& camera);
  void setStereo_parallaxAtFarPlane(float screenDistance, float parallax);
};

}  // namespace Jy::Fp
