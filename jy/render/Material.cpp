/*
 * Gives the material base class its record reading, its scene-key arithmetic and the defaults that
 * subclasses override: a sort hint of 0, registration by a plain add to the model's table,
 * references that always resolve, nothing to do after texture loads and an instance hash of 0.
 * copyTo_ and equals__ cover only the base's own fields, for subclasses to combine with theirs.
 */
#include "jy/render/Material.h"

#include <cstdint>
#include <limits>

#include "jy/io/InputStream.h"

namespace Jy {

Material* Material_creator::create(InputStream&, ModelMeta&) const {
  // The root kind is abstract: a file that names it cannot be used.
  return nullptr;
}

Material::Material(InputStream& stream, ModelMeta&) {
  // A cut record is the creator's to refuse: model files come from outside.
  baseRecordRead_ =
      stream.read_4ln(name) && stream.read_(&renderPriority, 4) == 4 && stream.read_(&materialFlags, 1) == 1;
  instanceHashDirty = true;
}

Material::~Material() = default;

std::int32_t Material::sceneKeyOfPriority(std::int32_t priority, std::int32_t lowBits) {
  // Computed in 64 bits so the multiply cannot overflow before the clamp: priority 5 with low bits
  // 6 gives 5*4 + (6&3) = 22, while priority 0x7FFFFFFF gives a key past the int32 maximum that is
  // clamped to that maximum.
  const std::int64_t key = std::int64_t{priority} * 4 + (lowBits & 3);
  if (key > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (key < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(key);
}

std::uint32_t Material::sortHint(GraphicsContext&, std::uint32_t) const { return 0; }

void Material::addTo(MaterialTable& table) { table.add(*this); }

bool Material::resolveReferences(ModelMeta&) { return true; }

void Material::resolveBitmapReferences() {}

void Material::changeReferences(const ModelMeta&, const ModelMeta&) {}

std::uint32_t Material::calculateInstanceHash() { return 0; }

void Material::copyTo_(Material& other) const {
  other.prototypeIndex = prototypeIndex;
  other.name = name;
  other.renderPriority = renderPriority;
  other.materialFlags = materialFlags;
  other.instanceHashDirty = true;
}

bool Material::equals__(const Material& other) const {
  return renderPriority == other.renderPriority && materialFlags == other.materialFlags;
}

}  // namespace Jy
