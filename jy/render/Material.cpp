#include "jy/render/Material.h"

#include "jy/base/Fatal.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/GraphicsContext.h"

namespace Jy {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&Material::staticTypeInfo()};

}  // namespace

Material* Material_creator::create(InputStream&, ModelMeta&) const {
  // The root kind has no record of its own.
  return nullptr;
}

Material* Material::clone() const {
  auto* copy = new Material(name.view());
  for (const IString& textureName : textureNames) copy->addTexture(textureName.view());
  return copy;
}

void Material::upload(GraphicsContext& context, bool) {
  if (repositoryIndex < 0) return;
  GraphicsResourceManager& manager = context.resourceManager();
  if (repositoryIndex >= manager.materials.count) JY_FATAL("material table of the context not grown");
  manager.materials[repositoryIndex] = 1;
}

void Material::removeFrom(GraphicsContext& context) {
  GraphicsResourceManager& manager = context.resourceManager();
  if (repositoryIndex >= 0 && repositoryIndex < manager.materials.count)
    manager.materials[repositoryIndex] = 0;
}

bool Material::isUploadedTo(GraphicsContext& context) const {
  const GraphicsResourceManager& manager = context.resourceManager();
  return repositoryIndex >= 0 && repositoryIndex < manager.materials.count &&
         manager.materials[repositoryIndex] != 0;
}

void Material::addTexture(const PureString& textureName) {
  textureNames.add(IString(textureName));
  textureIndices.add(-1);
  textures.add();
  if (repositoryIndex >= 0) bitmapRepository.add(textureName);
}

}  // namespace Jy
