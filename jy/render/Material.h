#pragma once

#include <cstdint>

#include "jy/core/IString.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/GraphicsResource.h"
#include "jy/render/PassParameters.h"

namespace Jy {

class Graphics;
class InputStream;
class Material;
class ModelMeta;
class PassParameters_;

// The creator of a material record's class. The family's root is abstract:
// a record that names it cannot be used.
class Material_creator {
 public:
  Material_creator() = default;
  virtual ~Material_creator() = default;
  // Null when the record is unusable.
  virtual Material* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  Material_creator(const Material_creator&) = default;
  Material_creator& operator=(const Material_creator&) = default;
};

// Where a material registers with a model: the model's index tables (above
// this library) implement it.
class MaterialTable {
 public:
  // Appends (and counts) the material unless the table holds it already;
  // its position either way.
  virtual std::int32_t add(Material& material) = 0;
  // The model's full index tables behind this one, when there are any.
  virtual ModelMeta* modelMeta() { return nullptr; }

 protected:
  MaterialTable() = default;
  MaterialTable(const MaterialTable&) = default;
  MaterialTable& operator=(const MaterialTable&) = default;
  ~MaterialTable() = default;
};

// How a surface is drawn: the base of every material class. A graphics
// resource (uploaded to and removed from contexts), created from model
// files by type id, counted and shared. Registered materials have a slot in
// materialRepository, and every context's material manager an entry there.
class Material : public GraphicsResource,
                 public TypeInfoableRoot<0x5000, Material, Material_creator>,
                 public VSharedObject {
 public:
  static constexpr const char* typeInfoName = "Material";

  Material() = default;
  explicit Material(const PureString& materialName) : name(materialName) {}
  // Reads the base part of a material record: the name (u32 length, then
  // the bytes; 0xFFFFFFFF for none), the render priority (s32) and the flags
  // byte, all little-endian. A creator refuses the material when
  // baseRecordRead() is false.
  Material(InputStream& stream, ModelMeta& meta);
  ~Material() override;
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  // A new material with the same content, not registered.
  virtual Material* clone() const = 0;
  virtual std::int32_t sceneRenderPriority() const = 0;
  // The scene key of a render priority: four steps a priority, plus the
  // low bits (0 to 3) a material adds. Priorities come from model and
  // animation files: near the ends of the integer range the key saturates
  // rather than wrapping, so a larger priority never sorts before a smaller.
  static std::int32_t sceneKeyOfPriority(std::int32_t priority, std::int32_t lowBits);
  virtual std::uint32_t sortHint(GraphicsContext& context, std::uint32_t flags) const;
  virtual std::int32_t nPasses(GraphicsContext& context) const = 0;
  // How many passes to draw with this draw code (0: draw nothing).
  virtual std::int32_t begin(GraphicsContext& context, std::int32_t drawCode) const = 0;
  // Applies the pass; the locations its renderables bind their data to.
  virtual PassParameters_* beginPass(GraphicsContext& context, std::int32_t drawCode) const = 0;
  virtual void setPass(Graphics& graphics, PassParameters_* parameters, const float* matrices,
                       std::uint32_t flags) const = 0;
  virtual void endPass(GraphicsContext& context, std::int32_t pass) const = 0;
  virtual void end(GraphicsContext& context, std::int32_t technique) const = 0;
  // Adds the material to a model's material table.
  virtual void addTo(MaterialTable& table);
  // False when the material names what the model does not have, or its
  // effect does not compile: the model's load fails.
  virtual bool resolveReferences(ModelMeta& meta);
  // After a texture load: takes the textures the material names (nothing
  // for a material that samples none).
  virtual void resolveBitmapReferences();
  virtual void changeReferences(const ModelMeta& from, const ModelMeta& to);
  virtual std::uint32_t calculateInstanceHash();
  virtual bool equals_(const Material& other) const = 0;

  // Copies the prototype index, name, render priority and flags into
  // `other` and marks its instance hash dirty; not the slot or the hash.
  void copyTo_(Material& other) const;
  // The base's part of equality: render priority and flags.
  bool equals__(const Material& other) const;

  std::int32_t slotIndex = -1;
  std::int32_t prototypeIndex = -1;
  IString name;
  std::int32_t renderPriority = 0;
  std::uint32_t instanceHash = 0;
  std::uint8_t materialFlags = 0;
  // A parameter may have changed: instanceHash must be recomputed before
  // two materials are compared.
  bool instanceHashDirty = false;

  // False when the record ended inside its base part (name, priority, flags).
  bool baseRecordRead() const { return baseRecordRead_; }

 private:
  bool baseRecordRead_ = true;
};

// A material that joins a prototype: materials whose prototype hashes are
// equal and that compare prototype-equal compile to the same GL programs,
// and share one prototype index (MaterialRepository::setPrototypeIndexOn).
class PrototypedMaterial : public Material {
 public:
  using Material::Material;

  virtual std::uint32_t prototypeHash() const = 0;
  virtual bool prototypeEquals(const PrototypedMaterial& other) const = 0;
};

using MaterialPtr = SharedPointer<Material>;

}  // namespace Jy
