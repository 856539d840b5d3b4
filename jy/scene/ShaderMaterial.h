#pragma once

// The simple material kind a model file may carry besides effect materials:
// depth settings and up to eight shaders, each one layer of flat colours,
// culling and, for texture shaders, one texture. Each shader is drawn as one
// pass with the engine's built-in program for its mode:
//   0 flat: colour 1;
//   1 the vertices' colours;
//   2 lit by a light at the viewer: colour 0 ambient, colour 1 diffuse,
//     colour 3 emitted;
//   3 as 2, with colour 2 specular and the float value its exponent;
// a texture shader multiplies by its texture. Layers blend over what is
// drawn by their alpha.

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "jy/core/Tuple.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Material.h"
#include "jy/render/Texture.h"
#include "jy/scene/Animatable.h"

namespace Jy {

class Graphics;
class InputStream;
class ModelMeta;
class Shader;

class Shader_creator {
 public:
  Shader_creator() = default;
  virtual ~Shader_creator() = default;
  // Null when the record is unusable; the root kind reads none.
  virtual Shader* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  Shader_creator(const Shader_creator&) = default;
  Shader_creator& operator=(const Shader_creator&) = default;
};

// One layer of a shader material. Animation drives its colours; it is bound
// by position in the model's animatable table only (no category or name).
class Shader : public TypeInfoableRoot<0x6000, Shader, Shader_creator>, public Animatable {
 public:
  static constexpr const char* typeInfoName = "Shader";

  Shader() = default;
  ~Shader() override;
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  virtual Shader* clone() const = 0;
  // Vertex components the layer draws from: bit 0 normals, bit 1 colours,
  // bit 2 texture coordinates.
  virtual std::int32_t neededComponents() const = 0;
  virtual void upload(GraphicsContext& context, bool freeAfterwards) const;
  // The layer's state on the graphics: shading mode, colour, blending,
  // culling and texture.
  virtual void setOn(Graphics& graphics) const = 0;
  // Takes the texture the layer names once the repository holds it; false
  // when the layer cannot be used.
  virtual bool resolveReferences();
  virtual bool equals_(const Shader& other) const = 0;
};

namespace Fp {

// Mode, culling, four colours and a value: what both concrete shaders share.
class SimpleShader : public TypeInfoableDerived<0x6001, Shader, SimpleShader> {
 public:
  static constexpr const char* typeInfoName = "Fp::SimpleShader";
  static constexpr std::int32_t modeCount = 4;

  SimpleShader() = default;

  // Reads the eight words of a shader record; false when the record is
  // short or names a mode or culling this back end does not have.
  bool load(InputStream& stream);

  std::int32_t neededComponents_() const;
  void setOn_(Graphics& graphics) const;
  bool equals_(const Shader& other) const override;
  void copyTo_(SimpleShader& other) const;

  // Slot ignored: the alpha of all four colours, clamped to 0..1.
  void animatableSet(int slot, float value) override;
  // Slot 0, 1, 2 picks colour 0, 1, 2, any other colour 3; alpha stays.
  void animatableSet(int slot, const Point3_float& value) override;
  using Animatable::animatableSet;

  std::int32_t mode = 0;
  std::uint32_t secondWord = 0;
  FaceCulling faceCulling = FaceCulling::none;
  ColorRgba4u8 colours[4] = {};
  float value = 0.0f;
};

class SolidShader_creator : public Shader_creator {
 public:
  Shader* create(InputStream& stream, ModelMeta& meta) const override;
};

class SolidShader : public TypeInfoableDerived<0x6002, SimpleShader, SolidShader, SolidShader_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::SolidShader";

  Shader* clone() const override;
  std::int32_t neededComponents() const override { return neededComponents_(); }
  void setOn(Graphics& graphics) const override;
};

class TextureShader_creator : public Shader_creator {
 public:
  Shader* create(InputStream& stream, ModelMeta& meta) const override;
};

class TextureShader : public TypeInfoableDerived<0x6003, SimpleShader, TextureShader, TextureShader_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::TextureShader";

  ~TextureShader() override;

  Shader* clone() const override;
  std::int32_t neededComponents() const override { return neededComponents_() | 4; }
  void upload(GraphicsContext& context, bool freeAfterwards) const override;
  // Gives back the upload of the texture.
  void removeFrom(GraphicsContext& context) const;
  void setOn(Graphics& graphics) const override;
  bool resolveReferences() override;
  bool equals_(const Shader& other) const override;
  // Only slot 128 sets the alphas.
  void animatableSet(int slot, float value) override;
  using SimpleShader::animatableSet;

  // The texture's repository index, and the texture once resolved (null
  // while its entry is still pending).
  std::int32_t textureIndex = -1;
  SharedPointer<Texture> texture;
};

class ShaderMaterial_creator : public Material_creator {
 public:
  Material* create(InputStream& stream, ModelMeta& meta) const override;
};

class ShaderMaterial : public TypeInfoableDerived<0x5001, Material, ShaderMaterial, ShaderMaterial_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::ShaderMaterial";
  static constexpr std::int32_t maxShaders = 8;

  ShaderMaterial() = default;
  ShaderMaterial(InputStream& stream, ModelMeta& meta) : TypeInfoableDerived(stream, meta) {}
  ~ShaderMaterial() override;

  // Reads the record after the base part; false when it cannot be used (a
  // short record, more than eight shaders, a shader kind that is unknown or
  // not a shader, a shader record that is refused).
  bool load_(InputStream& stream, ModelMeta& meta);

  Material* clone() const override;
  void upload(GraphicsContext& context, bool freeAfterwards) override;
  void removeFrom(GraphicsContext& context) override;
  void freeFromMainMemory() override {}
  std::int32_t sceneRenderPriority() const override { return sceneKeyOfPriority(renderPriority, 0); }
  std::int32_t nPasses(GraphicsContext& context) const override;
  // Sets the depth states and answers the pass count: 0 where the material
  // is not uploaded.
  std::int32_t begin(GraphicsContext& context, std::int32_t drawCode) const override;
  PassParameters_* beginPass(GraphicsContext& context, std::int32_t drawCode) const override;
  void setPass(Graphics& graphics, PassParameters_* parameters, const float* matrices,
               std::uint32_t flags) const override;
  void endPass(GraphicsContext&, std::int32_t) const override {}
  void end(GraphicsContext&, std::int32_t) const override {}
  using Material::addTo;
  void addTo(MaterialTable& table) override;
  void addTo(ModelMeta& meta);
  bool resolveReferences(ModelMeta& meta) override;
  // Texture shaders take the textures the load pass brought.
  void resolveBitmapReferences() override;
  bool equals_(const Material& other) const override;

  // The shaders that are there, in order.
  std::int32_t shaderCount() const;
  const Shader& shader(std::int32_t index) const;

  bool depthTest = false;
  bool depthWrites = false;
  // Owned; an entry may be null.
  Shader* shaders[maxShaders] = {};
  std::int32_t nShaders = 0;

 private:
  struct ContextTable;
  ContextTable* tableOn(GraphicsContext& context) const;
};

}  // namespace Fp

}  // namespace Jy
