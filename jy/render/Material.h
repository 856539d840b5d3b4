#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/GraphicsResource.h"
#include "jy/render/PlaneTexture.h"

namespace Jy {

// How a surface is drawn: for now its name and the registered textures it
// samples. Shared and counted; a registered material is held by the
// material registry as well.
//
// Textures are named by file; the registry resolves the names to texture
// indices after a texture load (any thread, under its lock) and takes the
// references on the main thread (updateMaterialManagers), so that no
// texture's count changes on the loader thread.
class Material : public GraphicsResource, public VSharedObject {
 public:
  Material() = default;
  explicit Material(const PureString& materialName) : name(materialName) {}
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  // Marks the material uploaded in the context's material table (which
  // must have been grown to it); an unregistered material keeps no table.
  void upload(GraphicsContext& context, bool flag) override;
  void removeFrom(GraphicsContext& context) override;
  bool isUploadedTo(GraphicsContext& context) const;

  // Names a texture file the material samples (registered with the texture
  // registry when the material is registered, or now if it already is).
  void addTexture(const PureString& textureName);

  IString name;
  std::int32_t repositoryIndex = -1;
  DynamicArray<IString> textureNames;
  // Per texture name: its registry index, -1 while unresolved.
  DynamicArray<std::int32_t> textureIndices;
  // Per texture name: the texture, once the main thread took it.
  DynamicArray<SharedPointer<PlaneTexture>> textures;
};

using MaterialPtr = SharedPointer<Material>;

}  // namespace Jy
