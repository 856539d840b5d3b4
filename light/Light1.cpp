/*
 * Eases a lamp's level toward its controller's power and writes it into one or two effect-material
 * parameters, optionally hiding the node at zero. The level is saved and restored as four
 * byte-swapped float bytes.
 */
#include "light/Light1.h"

#include <bit>
#include <cmath>

#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Space.h"

namespace {

std::int32_t drivenParameter(const Jy::EffectMaterial& material) {
  // The first of these names that the material has wins; otherwise alpha is asked for.
  for (const char* name : {"additiveAmount", "amount"}) {
    const std::int32_t index = material.findParameterIndexByName(Jy::PureString(name));
    if (index >= 0) return index;
  }
  return material.getParameterIndexByName(Jy::PureString("alpha"));
}

}  // namespace

void Light1::setMaterial(Jy::EffectMaterial& first) {
  material = &first;
  parameter = drivenParameter(first);
  material2 = nullptr;
  parameter2 = -1;
}

void Light1::setMaterial(Jy::EffectMaterial& first, Jy::EffectMaterial& second) {
  setMaterial(first);
  material2 = &second;
  parameter2 = drivenParameter(second);
}

void Light1::process(float dt) {
  const float target = powerFromController();
  // The level moves at riseSpeed or fallSpeed per second without overshooting: level 0, target 1,
  // riseSpeed 4 and dt 0.1 give 0.4.
  if (level < target) {
    level += riseSpeed * dt;
    if (level > target) level = target;
  } else {
    level -= fallSpeed * dt;
    if (level < target) level = target;
  }
  if (appliedLevel != level) setPowerOnMaterial();
}

void Light1::setPowerOnMaterial() {
  appliedLevel = level;
  // Linear from offValue at level 0 to onValue at level 1.
  const float value = offValue + (onValue - offValue) * level;
  // The material writes only a changed value and then marks itself changed.
  if (material != nullptr) material->animatableSet(parameter, value);
  if (material2 != nullptr) material2->animatableSet(parameter2, value);
  if (autoHide && node != nullptr) {
    const bool show = level != 0.0f;
    if (node->visible != show) node->setVisible(show);
  }
}

void Light1::saveState(Jy::OutputStream& stream) {
  const std::uint32_t bits = __builtin_bswap32(std::bit_cast<std::uint32_t>(level));
  stream.writeSafe(&bits, 4);
}

bool Light1::loadState(Jy::InputStream& stream) {
  std::uint32_t bits = 0;
  // A short read or a non-finite value leaves the level unchanged.
  if (stream.read_(&bits, 4) != 4) return false;
  const float loaded = std::bit_cast<float>(__builtin_bswap32(bits));
  if (!std::isfinite(loaded)) return false;
  level = loaded;
  // Forces the controller to be chosen again on the next process; the material is updated at once.
  markDirty();
  setPowerOnMaterial();
  return true;
}
