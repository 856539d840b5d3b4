#pragma once

// A DirectX effect material as the modelling tool exports it: its effect
// source text, technique entries, typed parameters and per-pass directives
// written as "//JYPASS: " comment lines into the source. This back end
// loads, registers, copies, compares and animates it and resolves its
// texture and node references, but cannot draw it: its upload says so once
// in the log and it draws no pass, so the rest of its model still draws.

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/Material.h"
#include "jy/render/Texture.h"
#include "jy/scene/Animatable.h"

namespace Jy {

class InputStream;
class ModelMeta;

namespace Fp {
class Space;
}  // namespace Fp

// What one pass directive line sets; nothing reads them after loading.
struct MaxDxPassDirective {
  std::uint32_t blendMode = 0;  // 0 default, 1 blend, 2 add
  std::uint32_t depthTest = 1;  // 1 default, 0 disabled
  std::int32_t colorParameter = -1;
  std::int32_t colorAlphaParameter = -1;
  std::int32_t textureParameter = -1;

  bool operator==(const MaxDxPassDirective&) const = default;
};

class MaxDxEffectMaterial_creator : public Material_creator {
 public:
  Material* create(InputStream& stream, ModelMeta& meta) const override;
};

class MaxDxEffectMaterial
    : public TypeInfoableDerived<0x5010, Material, MaxDxEffectMaterial, MaxDxEffectMaterial_creator>,
      public Animatable {
 public:
  static constexpr const char* typeInfoName = "MaxDxEffectMaterial";

  // The effect material's parameter types.
  enum ParameterType : std::uint8_t {
    typeInteger = 0,
    typeFloat = 1,
    typeFloat4 = 2,
    typeMatrix4x4 = 5,
    typeBool = 7,
    typeTexture = 8,
    typeNodeDirection = 9,
    typeLightColour = 10,
    typeNodePosition = 11,
    typeLightTimesColour = 12,
    typeFloat2 = 13,
    typeFloat3 = 14,
  };

  struct TechniqueNode {
    IString name;
    std::uint32_t word = 0;
    std::uint8_t bytes[16] = {};
  };

  struct Parameter {
    IString name;
    std::uint8_t type = 0;
    // Texture and node types keep their stored index in word 0.
    std::uint32_t value[16] = {};
    // Texture parameters once resolved (null: no texture).
    SharedPointer<Texture> texture;
    bool textureResolved = false;
    // Node parameters once resolved (null: none).
    Fp::Space* node = nullptr;

    // Same name and type, and by type the same value: floats as numbers,
    // references by identity.
    bool operator==(const Parameter& other) const;
  };

  MaxDxEffectMaterial() = default;
  MaxDxEffectMaterial(InputStream& stream, ModelMeta& meta) : TypeInfoableDerived(stream, meta) {}
  ~MaxDxEffectMaterial() override;

  // Reads the record after the base part, then the pass directives; false
  // when it cannot be used (a short record, a parameter of type 12, a
  // texture that is neither at its path nor under a search path, a
  // malformed directive).
  bool load_(InputStream& stream, ModelMeta& meta);
  // The directives of the "//JYPASS: " lines of the text, appended to
  // `out`; false (with the reason) when a line is malformed or the text
  // ends on one.
  static bool scanPassDirectives(PureString text, const Array<Parameter>& parameters,
                                 DynamicArray<MaxDxPassDirective>& out, const char*& why);

  Material* clone() const override;
  void copyTo_(MaxDxEffectMaterial& other) const;
  // The first parameter of that name, or -1.
  std::int32_t findParameterIndexByName(PureString name) const;

  // ---- animation: slots are parameter indices
  std::uint32_t animatableCategory() const override { return categoryEffectMaterial; }
  const IString* animatableName() const override { return &name; }
  void animatableSet(int slot, float value) override;
  void animatableSet(int slot, const Point3_float& value) override;
  using Animatable::animatableSet;

  // ---- model
  using Animatable::addTo;
  void addTo(MaterialTable& table) override;
  // Registers as an animatable and a material and lists its textures.
  void addTo(ModelMeta& meta);
  bool resolveReferences(ModelMeta& meta) override;
  void resolveBitmapReferences() override;
  bool equals_(const Material& other) const override;

  // ---- drawing: none on this back end
  void upload(GraphicsContext& context, bool freeAfterwards) override;
  void removeFrom(GraphicsContext&) override {}
  void freeFromMainMemory() override {}
  std::int32_t sceneRenderPriority() const override { return sceneKeyOfPriority(renderPriority, 0); }
  std::int32_t nPasses(GraphicsContext&) const override { return 0; }
  std::int32_t begin(GraphicsContext&, std::int32_t) const override { return 0; }
  PassParameters_* beginPass(GraphicsContext& context, std::int32_t drawCode) const override;
  void setPass(Graphics& graphics, PassParameters_* parameters, const float* matrices,
               std::uint32_t flags) const override;
  void endPass(GraphicsContext&, std::int32_t) const override {}
  void end(GraphicsContext&, std::int32_t) const override {}

  String sourceText;
  Array<TechniqueNode> techniqueNodes;
  std::uint32_t recordWord = 0;
  Array<Parameter> parameters;
  DynamicArray<MaxDxPassDirective> passDirectives;
};

template <>
struct IsRelocatable<MaxDxEffectMaterial::Parameter> : std::true_type {};

}  // namespace Jy
