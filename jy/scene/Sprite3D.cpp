/*
 * Loads, draws and bounds a sprite: a single quad in its node's xy plane, sized by width and
 * height and scaled by the node's world matrix. load fills the material and size from a model
 * record, render turns them into four immediate-mode vertices, and getBoundingSphere gives the
 * sphere used for culling. EffectElement_Sprite3D embeds one Sprite3D as its renderable; it clones
 * the sprite's size and material and registers that material alongside its transform.
 */
#include "jy/scene/Sprite3D.h"

#include <cmath>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/render/Graphics.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Space.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
// The value itself is never read here; the symbol's existence is what the link aggregators name.
const std::uint8_t sprites = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

// Referencing staticTypeInfo at namespace scope makes the node type's info part of this file's
// static initialisation.
[[maybe_unused]] const TypeInfo* const registered[] = {&EffectElement_Sprite3D::staticTypeInfo()};

}  // namespace

bool Sprite3D::load(InputStream& stream, ModelMeta& meta) {
  // The record is 12 bytes: one s32 and two f32, so this single check covers all three reads.
  if (!stream.mayHold_(12)) return false;
  const std::int32_t materialIndex = stream.fread_s32();
  const float w = stream.fread_float();
  const float h = stream.fread_float();
  // The index is read before it is validated, so a bad index still consumes the full record before
  // returning false.
  if (materialIndex < 0 || materialIndex >= meta.materials.count) return false;
  Material* named = meta.materials.items[materialIndex].get();
  if (named == nullptr) return false;
  setMaterial(*named);
  width = w;
  height = h;
  return true;
}

void Sprite3D::render(Graphics& graphics, PassParameters_* pass, const float* matrices,
                      std::uint32_t passArgument) const {
  // The scene hands the node's world matrix over first in the block.
  const float s =
      std::sqrt(matrices[0] * matrices[0] + matrices[1] * matrices[1] + matrices[2] * matrices[2]);
  // Half extents in world units: width 2 under a world scale of 3 gives w = 3.
  const float w = width * s / 2.0f;
  const float h = height * s / 2.0f;
  // The material sets up the pass first; a sprite without a material is drawn in whatever state
  // the pass already holds.
  if (Material* m = material()) m->setPass(graphics, pass, matrices, passArgument);
  graphics.setImmediatePass(pass);
  graphics.streamer.begin(true, vertexFormat);
  // Each corner is u, v, x, y. v is 1 on the -h edge and 0 on the +h edge.
  const float corners[4][4] = {{0, 1, -w, -h}, {1, 1, w, -h}, {0, 0, -w, h}, {1, 0, w, h}};
  for (const auto& c : corners) {
    graphics.texCoord0_float(c[0], c[1]);
    graphics.normal_float(0.0f, 0.0f, -1.0f);
    graphics.position_float(c[2], c[3], 0.0f);
  }
  graphics.end();
  // Clearing the immediate pass keeps later immediate calls from reusing this sprite's pass.
  graphics.setImmediatePass(nullptr);
}

void Sprite3D::removeSurface(std::int32_t) { JY_FATAL("a sprite's surface cannot be removed"); }

void Sprite3D::getBoundingSphere(const Space& node, BoundingSphere_float& sphere) const {
  const Matrix_float& world = node.worldMatrix();
  float scale = 0.0f;
  for (int r = 0; r < 2; ++r) {
    const float* a = world.m + 4 * r;
    scale = std::fmax(scale, std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]));
  }
  // The radius is half the quad's diagonal times the scale: width 3 and height 4 give 2.5 × scale.
  sphere =
      BoundingSphere_float{world.translation(), std::sqrt(width * width + height * height) / 2.0f * scale};
}

EffectElement_Sprite3D::EffectElement_Sprite3D() {
  // Starting at 1, the count never drops to zero through the node's own pointer, because sprite_
  // is a member and must not be deleted.
  sprite_.referenceCount = 1;
  renderable = &sprite_;
}

// Members are destroyed before the base, so the base would otherwise still point at the destroyed
// sprite_.
EffectElement_Sprite3D::~EffectElement_Sprite3D() { renderable = nullptr; }

Space* EffectElement_Sprite3D::clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new EffectElement_Sprite3D;
  copyTransformTo_(*copy, flags);
  // The material is shared rather than copied, so edits to it affect both nodes.
  if (Material* m = sprite_.material()) copy->sprite_.setMaterial(*m);
  copy->sprite_.width = sprite_.width;
  copy->sprite_.height = sprite_.height;
  return copy;
}

void EffectElement_Sprite3D::addTo(ModelMeta& meta) {
  Transformable::addTo(meta);
  if (Material* m = sprite_.material()) m->addTo(meta);
}

}  // namespace Jy::Fp
