#pragma once

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/core/IString.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/EffectRecords.h"
#include "jy/render/Material.h"
#include "jy/render/PassParameters.h"
#include "jy/render/Texture.h"
#include "jy/scene/Animatable.h"

namespace Jy {

class InputStream;
class ModelMeta;

namespace Fp {
class Model;
class Space;
}  // namespace Fp

class EffectMaterial_creator : public Material_creator {
 public:
  Material* create(InputStream& stream, ModelMeta& meta) const override;
};

// The material almost every model surface is drawn with: the techniques and
// passes of an effect, compiled to one GLSL program per pass and context,
// and named, typed parameters (colours, factors, textures, light and node
// references) that the application and animations change while it draws.
// Materials with equal programs share a prototype; of those, materials with
// equal parameter values are interchangeable for drawing.
class EffectMaterial
    : public TypeInfoableDerived<0x5048, PrototypedMaterial, EffectMaterial, EffectMaterial_creator>,
      public Animatable,
      public EffectRecords {
 public:
  static constexpr const char* typeInfoName = "EffectMaterial";

  enum ParameterType : std::int32_t {
    typeInteger = 0,
    typeFloat = 1,
    typeFloat4 = 2,
    typeMatrix3x4 = 3,
    typeMatrix3x4b = 4,
    typeMatrix4x4 = 5,
    typeMatrix4x4b = 6,
    typeBool = 7,
    typeTexture = 8,
    typeNodeDirection = 9,
    typeLightColour = 10,
    typeNodePosition = 11,
    typeLightTimesColour = 12,
    typeFloat2 = 13,
    typeFloat3 = 14,
    typeLast = typeFloat3
  };

  struct Parameter {
    IString name;
    std::int32_t type = 0;
    // Laid out by type. Texture and node types keep their stored index in
    // word 0 until resolved; a light-times-colour parameter names its
    // colour parameter in word 1.
    std::uint32_t value[16] = {};
    float factor = 1.0f;
    // Bit (k mod 64) for the parameter itself and for every parameter k
    // that takes its colour from it.
    std::uint64_t dependents = 0;
    // Texture parameters once resolved (null: no texture).
    SharedPointer<Texture> texture;
    bool textureResolved = false;
    // Node and light parameters once resolved (null: none).
    Fp::Space* node = nullptr;
  };

  EffectMaterial() = default;
  // Reads the base part of the record.
  EffectMaterial(InputStream& stream, ModelMeta& meta) : TypeInfoableDerived(stream, meta) {}
  ~EffectMaterial() override;

  // Reads the record after the base part; false when it cannot be used (a
  // count beyond the bytes left, an index outside its table, a type above
  // 14, more parameters than a pass can place).
  bool load_(InputStream& stream, ModelMeta& meta);

  Material* clone() const override;
  void copyTo_(EffectMaterial& other) const;

  // ---- lookups
  std::int32_t findParameterIndexByName(const PureString& name) const;
  // A missing name stops the program.
  std::int32_t getParameterIndexByName(const PureString& name) const;
  std::int32_t findTechnique(const PureString& name) const;
  // Binds another texture to a resolved texture parameter.
  void setParameterValue(std::int32_t index, Texture* texture);

  // ---- animation: slots are parameter indices; a negative float slot
  // sets the render priority
  std::uint32_t animatableCategory() const override { return categoryEffectMaterial; }
  const IString* animatableName() const override { return &name; }
  void animatableSet(int slot, bool value) override;
  void animatableSet(int slot, float value) override;
  void animatableSet(int slot, const Point3_float& value) override;
  using Animatable::animatableSet;

  // ---- model
  using Animatable::addTo;
  void addTo(MaterialTable& table) override;
  // Registers as an animatable and a material, and puts its program blocks,
  // state lists, effect source and textures into the model's tables.
  void addTo(ModelMeta& meta);
  bool resolveReferences(ModelMeta& meta) override;
  void resolveBitmapReferences() override;
  void changeReferences(const ModelMeta& from, const ModelMeta& to) override;
  void updateLightParametersFrom(Fp::Model& model);
  bool equals_(const Material& other) const override;

  // ---- prototypes and instances
  std::uint32_t calculatePrototypeHash();
  std::uint32_t prototypeHash() const override { return prototypeHash_; }
  bool prototypeEquals(const PrototypedMaterial& other) const override;
  std::uint32_t calculateInstanceHash() override;
  // Equal parameter values, bit for bit; the other must share the prototype.
  bool instanceEquals_hashSame(const EffectMaterial& other) const;

  // ---- drawing
  void upload(GraphicsContext& context, bool) override;
  void removeFrom(GraphicsContext& context) override;
  void freeFromMainMemory() override {}
  std::int32_t sceneRenderPriority() const override;
  std::uint32_t sortHint(GraphicsContext& context, std::uint32_t drawCode) const override;
  // Callers use the count begin answers.
  std::int32_t nPasses(GraphicsContext& context) const override;
  std::int32_t begin(GraphicsContext& context, std::int32_t drawCode) const override;
  PassParameters_* beginPass(GraphicsContext& context, std::int32_t drawCode) const override;
  void setPass(Graphics& graphics, PassParameters_* parameters, const float* matrices,
               std::uint32_t flags) const override;
  // Gives back the blending a pass drawn opaque left off.
  void endPass(GraphicsContext& context, std::int32_t drawCode) const override;
  void end(GraphicsContext& context, std::int32_t drawCode) const override;

  // Whether every pixel a draw of the material gives has alpha 1, answered
  // by whoever knows the material's effect; null: never known. A pass that
  // blends by the source alpha then draws with blending off: the same
  // pixels, and the rasterizer need not read what lies beneath.
  using OpaqueDrawTest = bool (*)(const EffectMaterial& material);
  static OpaqueDrawTest opaqueDrawTest;

  // The technique a draw of the material uses in place of the one its draw
  // code names (`technique`), answered by whoever knows the material's
  // effect from its current values; null, or an answer naming no technique
  // this context built, keeps the draw code's. begin, beginPass, endPass and
  // end each ask, so the answer must follow from the values alone. The
  // scene's order of draws (sortHint, sceneRenderPriority) never asks: it
  // stays the draw code's technique's.
  using TechniqueChoice = std::int32_t (*)(const EffectMaterial& material, std::int32_t technique);
  static TechniqueChoice techniqueChoice;

  std::int32_t storedByte = 0;
  Array<Sampler> samplers;
  Array<Technique> techniques;
  Array<Parameter> parameters;
  std::int32_t techniqueIndex = 0;
  std::int32_t alphaParameterIndex = -1;
  IString effectSource;
  IString effectHeader;
  std::int32_t effectSourceIndex = -1;
  Array<Sampler> compiledSamplers;

 private:
  struct ContextTable;

  // Whether techniqueIndex names a technique (a record read always does).
  bool hasTechnique() const;
  // The technique a draw code addresses, through the level table.
  std::int32_t techniqueIndexOf(std::int32_t drawCode) const;
  // The technique a draw with this code uses: the draw code's, or the one
  // techniqueChoice answers where this context built it.
  std::int32_t drawnTechniqueIndex(const ContextTable& table, std::int32_t drawCode) const;
  // The pass record of a draw code on an uploaded context; null when none.
  PassParameters* passRecord(GraphicsContext& context, std::int32_t drawCode) const;
  ContextTable* tableOn(GraphicsContext& context) const;
  ContextTable* buildTable(GraphicsContext& context) const;
  void releasePoolBlocks();
  // The parameter at a slot an animation names; null outside the table.
  Parameter* slot(int index);

  std::uint32_t prototypeHash_ = 0;
};

template <>
struct IsRelocatable<EffectMaterial::Parameter> : std::true_type {};

}  // namespace Jy
