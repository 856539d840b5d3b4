/*
 * Gives light nodes their scene membership, their loading, cloning, per-frame setup and animation.
 * Loading and cloning both set flag to 1. Animation writes handle the light's own slots and pass
 * every other slot on to Transformable.
 */
#include "jy/scene/Light.h"

#include "jy/io/InputStream.h"
#include "jy/render/Graphics.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/Scene.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t lights = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy::Fp {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&DirectionalLight::staticTypeInfo(),
                                                       &AmbientLight::staticTypeInfo()};

}  // namespace

void Light::addTo(Scene& scene) { scene.add(*this); }

void Light::removeFrom(Scene& scene) { scene.remove(*this); }

void DirectionalLight::load_(InputStream& stream) {
  // The order here must match the record: four unused, four colour, four secondColour, then the
  // multiplier.
  for (float& v : unused) v = stream.fread_float();
  for (float& v : colour) v = stream.fread_float();
  for (float& v : secondColour) v = stream.fread_float();
  multiplier = stream.fread_float();
  flag = 1;
}

DirectionalLight* DirectionalLight::clone(std::uint32_t flags) const {
  auto* copy = new DirectionalLight;
  copyTransformTo_(*copy, flags);
  for (int i = 0; i < 4; ++i) {
    copy->unused[i] = unused[i];
    copy->colour[i] = colour[i];
    copy->secondColour[i] = secondColour[i];
  }
  copy->multiplier = multiplier;
  copy->flag = 1;
  return copy;
}

// The counter goes up even when graphics is null.
void DirectionalLight::setOn(int& counter, Graphics* graphics) {
  const Matrix_float& world = worldMatrix();
  if (graphics != nullptr) graphics->setModelMatrix(world);
  ++counter;
}

void DirectionalLight::animatableSet(int slot, float v) {
  if (slot == slotMultiplier) {
    multiplier = v;
    return;
  }
  Transformable::animatableSet(slot, v);
}

// Red, green and blue go into both colour arrays and the fourth components stay as they were. For
// example, (0.5, 0.2, 0) leaves colour at (0.5, 0.2, 0, its old alpha).
void DirectionalLight::animatableSet(int slot, const Point3_float& v) {
  if (slot == slotColour) {
    colour[0] = secondColour[0] = v.x;
    colour[1] = secondColour[1] = v.y;
    colour[2] = secondColour[2] = v.z;
    return;
  }
  Transformable::animatableSet(slot, v);
}

void AmbientLight::load_(InputStream& stream) {
  // The u32 is stored as read, with no interpretation.
  value = stream.fread_u32();
  flag = 1;
}

AmbientLight* AmbientLight::clone(std::uint32_t flags) const {
  auto* copy = new AmbientLight;
  copyTransformTo_(*copy, flags);
  copy->value = value;
  copy->flag = 1;
  return copy;
}

void AmbientLight::setOn(int&, Graphics*) {}

}  // namespace Jy::Fp
