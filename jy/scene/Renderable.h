#pragma once

// What a node draws through: a renderable made of surfaces, each drawing one
// part of it with one material. Meshes, particle emitters, sprites and
// application-filled geometry implement it; a node holds its renderable
// through a counted pointer.

#include <cstdint>

#include "jy/core/Bounding.h"
#include "jy/core/Matrix.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/core/Tuple.h"
#include "jy/render/GraphicsResource.h"

namespace Jy {
class Graphics;
class Material;
class PassParameters_;

// How a scene or a mesh is asked to draw.
struct RenderFlags {
  // 0: draw normally; 1: draw only nodes whose nodeFlags bit 0 is set;
  // above 1: fill mode 1.
  std::uint32_t mode = 0;
  std::uint32_t reserved[2] = {0, 0};
  // Handed to the materials' begin, beginPass, endPass, end and sortHint,
  // the pass number added.
  std::uint32_t drawCode = 0;
};

// The pass argument of a surface's render: the draw code plus the pass
// number, or-ed with the node's cull code in bits 16-23 (16-17 the
// visibility code, 18 the mirror bit).
constexpr std::uint32_t passArgument(std::uint32_t drawCodeAndPass, std::uint32_t cullCode) {
  return drawCodeAndPass | ((cullCode & 0xFFu) << 16);
}

// A renderable surface as scenes and meshes draw it: one drawable part of a
// renderable with its own material. As a graphics resource it grows the
// context's tables and uploads its material; surfaces that own GPU data of
// their own add theirs.
class RenderableSurfaceBase : public GraphicsResource {
 public:
  RenderableSurfaceBase() = default;
  RenderableSurfaceBase(const RenderableSurfaceBase&) = delete;
  RenderableSurfaceBase& operator=(const RenderableSurfaceBase&) = delete;

  void upload(GraphicsContext& context, bool flag) override;
  void removeFrom(GraphicsContext& context) override;

  virtual Material* material() const = 0;
  // Takes a reference on the new material before releasing the old one.
  virtual void setMaterial(Material& material) = 0;
  // Draws the surface for one pass of its material, whose beginPass has
  // run and answered the parameters. matrices points at the node's world,
  // world x view and world x view x projection matrices; passArgument is
  // as passArgument() builds it.
  virtual void render(Graphics& graphics, PassParameters_* parameters, const float* matrices,
                      std::uint32_t passArgument) const = 0;
};

}  // namespace Jy

namespace Jy::Fp {

class Camera;
class Frustum;
class Scene;
class Space;

// The surfaces the scene's renderables hold.
class RenderableSurface : public RenderableSurfaceBase {
 public:
  RenderableSurface() = default;
};

class Renderable : public VSharedObject {
 public:
  // getModelMatrix's answer for a world matrix that mirrors (negative
  // determinant of its upper-left 3 x 3).
  static constexpr int modelMirrored = 4;

  Renderable() = default;
  Renderable(const Renderable&) = delete;
  Renderable& operator=(const Renderable&) = delete;

  virtual std::int32_t nSurfaces() const = 0;
  virtual const RenderableSurface& surface(std::int32_t index) const = 0;
  virtual RenderableSurface& surface(std::int32_t index) = 0;
  virtual void removeSurface(std::int32_t index) = 0;
  // The first surface whose material's name is the text (a material without
  // a name matches only an empty text); none is a fatal stop.
  virtual const RenderableSurface& getSurfaceByMaterialName(const PureString& materialName) const;
  virtual RenderableSurface& getSurfaceByMaterialName(const PureString& materialName);
  // The renderable's bounding sphere in world space when placed by the node.
  virtual void getBoundingSphere(const Space& node, BoundingSphere_float& sphere) const = 0;
  // The camera's visibility code for the renderable placed by the node:
  // 0 outside, 1 wholly inside, 3 crossing.
  virtual int bound(const Space& node, const Camera& camera) const = 0;
  // The same against a view-space frustum, placed by world x view.
  virtual int bound(const Frustum& frustum, const Matrix_float& worldView) const = 0;
  // The nearest hit t in [0, 1] of start + t·vector (world space), or 2;
  // hitSurface is set only on a hit.
  virtual float intersectSegmentMin(const Space& node, const Point3_float& start, const Vector3_float& vector,
                                    const RenderableSurface*& hitSurface) const = 0;
  // Scene membership of the node that carries this renderable.
  virtual void addTo(Space& node, Scene& scene);
  virtual void removeFrom(Space& node, Scene& scene);
  // Copies the node's world matrix; modelMirrored when it mirrors, else 0.
  virtual int getModelMatrix(const Space& node, Matrix_float& out) const;
};

// Determinant of the upper-left 3 x 3 of a matrix.
float determinant3x3(const Matrix_float& m);

}  // namespace Jy::Fp
