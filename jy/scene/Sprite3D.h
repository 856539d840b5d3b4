#pragma once

// A 3-D sprite: a textured rectangle in its node's xy plane, centred on the
// node's origin with its normal along -z, drawn through the immediate-mode
// calls. The node carries its sprite as a member, so a sprite lives and dies
// with its node; copies of the node share the sprite's material.

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "jy/render/Material.h"
#include "jy/scene/ForceField.h"
#include "jy/scene/Renderable.h"

namespace Jy {
class InputStream;
class ModelMeta;
}  // namespace Jy

namespace Jy::Fp {

class Sprite3D : public RenderableSurface, public Renderable {
 public:
  // The immediate-mode layout of a sprite's vertices: position, normal and
  // one texture coordinate.
  static constexpr std::uint32_t vertexFormat = 0x1E3;

  // Extents along the node's x and y axes.
  float width = 0.0f;
  float height = 0.0f;

  Sprite3D() = default;

  // The material index (s32, into the model's material table) and the
  // width and height (f32). False when the record is short or the index
  // names no material.
  bool load(InputStream& stream, ModelMeta& meta);

  // Surface: the quad, sized by the world matrix's first-row length
  // (matrices' first 16 floats), in the pass's attributes.
  Material* material() const override { return material_.get(); }
  void setMaterial(Material& m) override { material_ = &m; }
  void render(Graphics& graphics, PassParameters_* pass, const float* matrices,
              std::uint32_t passArgument) const override;

  // Renderable: one surface, the sprite itself, never culled nor hit.
  std::int32_t nSurfaces() const override { return 1; }
  const RenderableSurface& surface(std::int32_t) const override { return *this; }
  RenderableSurface& surface(std::int32_t) override { return *this; }
  // Not supported: a fatal stop.
  void removeSurface(std::int32_t index) override;
  // The sphere round the quad as the node places it.
  void getBoundingSphere(const Space& node, BoundingSphere_float& sphere) const override;
  // Always drawn whole: 1 and 3.
  int bound(const Space&, const Camera&) const override { return 1; }
  int bound(const Frustum&, const Matrix_float&) const override { return 3; }
  float intersectSegmentMin(const Space&, const Point3_float&, const Vector3_float&,
                            const RenderableSurface*&) const override {
    return 2.0f;
  }
  using Renderable::removeFrom;
  using RenderableSurface::removeFrom;

 private:
  SharedPointer<Material> material_;
};

class EffectElement_Sprite3D : public TypeInfoableDerived<0x4002, EffectElement, EffectElement_Sprite3D,
                                                          Node_creator<EffectElement_Sprite3D>> {
 public:
  static constexpr const char* typeInfoName = "Fp::EffectElement_Sprite3D";

  // The node's renderable is its own sprite, counted once more so that no
  // pointer ever frees the member.
  EffectElement_Sprite3D();
  ~EffectElement_Sprite3D() override;

  Sprite3D& sprite() { return sprite_; }
  const Sprite3D& sprite() const { return sprite_; }

  bool loadOwn_(InputStream& stream, ModelMeta& meta) { return sprite_.load(stream, meta); }
  // The transform node's copy with a sprite of the same size sharing this
  // one's material.
  Space* clone(std::uint32_t flags, const ModelMeta& source, ModelMeta& target) const override;
  // The transform node's registration, then the material's.
  void addTo(ModelMeta& meta) override;
  using Transformable::addTo;

 private:
  Sprite3D sprite_;
};

}  // namespace Jy::Fp
