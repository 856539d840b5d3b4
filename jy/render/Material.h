#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/GraphicsResource.h"
#include "jy/render/PlaneTexture.h"

namespace Jy {

class InputStream;
class Material;
class ModelMeta;

// The creator interface of the material family: builds a material of one
// kind from its record in a model's materials table (positions in the
// record refer to the model's tables), or answers null when the record
// cannot be used. The base serves the abstract root, which no record may name.
class Material_creator {
 public:
  Material_creator() = default;
  virtual ~Material_creator() = default;
  virtual Material* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  Material_creator(const Material_creator&) = default;
  Material_creator& operator=(const Material_creator&) = default;
};

// How a surface is drawn: for now its name and the registered textures it
// samples. Shared and counted; a registered material is held by the
// material registry as well.
//
// Textures are named by file; the registry resolves the names to texture
// indices after a texture load (any thread, under its lock) and takes the
// references on the main thread (updateMaterialManagers), so that no
// texture's count changes on the loader thread.
class Material : public GraphicsResource,
                 public TypeInfoableRoot<0x5000, Material, Material_creator>,
                 public VSharedObject {
 public:
  static constexpr const char* typeInfoName = "Material";

  Material() = default;
  explicit Material(const PureString& materialName) : name(materialName) {}
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  // Marks the material uploaded in the context's material table (which
  // must have been grown to it); an unregistered material keeps no table.
  void upload(GraphicsContext& context, bool flag) override;
  void removeFrom(GraphicsContext& context) override;
  bool isUploadedTo(GraphicsContext& context) const;

  // A new material with the same content (name and texture names), not
  // registered anywhere.
  virtual Material* clone() const;
  // Turns positions stored in the record into references through the
  // model's tables, once the whole model is read.
  virtual void resolveReferences(ModelMeta&) {}
  // In a copy of a model: re-points what the material refers to from the
  // source model's objects to the copy's (same positions in both tables).
  virtual void changeReferences(const ModelMeta&, const ModelMeta&) {}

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
