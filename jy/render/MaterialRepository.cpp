#include "jy/render/MaterialRepository.h"

#include "jy/base/Fatal.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/GraphicsContext.h"

namespace Jy {

MaterialRepository materialRepository;

MaterialRepository::~MaterialRepository() = default;

std::int32_t MaterialRepository::add(Material& material) {
  if (material.repositoryIndex >= 0) JY_FATAL("material registered twice");
  if (!material.name.isNull() && find(material.name.view()) != nullptr)
    JY_FATAL("material name registered twice");
  std::int32_t index;
  {
    MutexLock lock(mutex);
    index = slots_.count;
    slots_.add(SharedPointer<Material>(&material));
    material.repositoryIndex = index;
    chains_[bucketOf(material.name.hash())].add(index);
  }
  for (const IString& textureName : material.textureNames) bitmapRepository.add(textureName.view());
  return index;
}

Material* MaterialRepository::find(const PureString& name) const {
  if (name.isNull()) return nullptr;
  const std::uint32_t hash = djbHash(name.data, name.length);
  MutexLock lock(mutex);
  for (const std::int32_t index : chains_[bucketOf(hash)]) {
    Material* material = slots_[index].get();
    if (material != nullptr && material->name == name) return material;
  }
  return nullptr;
}

Material* MaterialRepository::material(std::int32_t index) const {
  MutexLock lock(mutex);
  if (index < 0 || index >= slots_.count) JY_FATAL("material index out of range");
  return slots_[index].get();
}

std::int32_t MaterialRepository::count() const {
  MutexLock lock(mutex);
  return slots_.count;
}

void MaterialRepository::resolveTextureReferences() {
  MutexLock lock(mutex);
  for (const SharedPointer<Material>& material : slots_) {
    if (!material) continue;
    for (std::int32_t i = 0; i < material->textureNames.count; ++i) {
      if (material->textureIndices[i] < 0) {
        material->textureIndices[i] = bitmapRepository.findTexture(material->textureNames[i].view());
      }
    }
  }
}

void MaterialRepository::updateMaterialManagers() {
  const std::int32_t n = count();
  for (GraphicsContext* context : GraphicsContext::all()) context->resourceManager().growMaterials(n);
  MutexLock lock(mutex);
  for (const SharedPointer<Material>& material : slots_) {
    if (!material) continue;
    for (std::int32_t i = 0; i < material->textureNames.count; ++i) {
      const std::int32_t index = material->textureIndices[i];
      if (index < 0 || material->textures[i]) continue;
      PlaneTexture* texture = bitmapRepository.texture(index);
      if (texture != nullptr) material->textures[i] = texture;
    }
  }
}

void MaterialRepository::unchain(std::int32_t index) {
  for (DynamicArray<std::int32_t>& chain : chains_) {
    for (std::int32_t i = 0; i < chain.count; ++i) {
      if (chain[i] == index) {
        chain.removeAt(i);
        return;
      }
    }
  }
}

void MaterialRepository::cleanup() {
  MutexLock lock(mutex);
  for (std::int32_t i = 0; i < slots_.count; ++i) {
    if (!slots_[i] || slots_[i]->referenceCount != 1) continue;
    unchain(i);
    slots_[i] = nullptr;
  }
}

void MaterialRepository::shutdown() {
  MutexLock lock(mutex);
  if (slots_.items == nullptr) return;
  for (SharedPointer<Material>& slot : slots_) slot = nullptr;
  slots_.destroy();
  for (DynamicArray<std::int32_t>& chain : chains_) chain.destroy();
}

}  // namespace Jy
