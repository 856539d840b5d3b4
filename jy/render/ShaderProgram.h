#pragma once

#include <cstdint>

namespace Jy {

class GraphicsContext;
class Texture;

// A single-owner GL shader of the engine's built-in programs (the
// full-screen filters). Their sources are the engine's own: a source that
// does not compile stops the program.
class GlShaderObject {
 public:
  GraphicsContext* context() const { return context_; }
  std::uint32_t name() const { return name_; }
  // Deletes the GL shader, if any, and empties the object.
  void destroy();

 protected:
  GlShaderObject() = default;
  ~GlShaderObject() = default;
  GlShaderObject(const GlShaderObject&) = delete;
  GlShaderObject& operator=(const GlShaderObject&) = delete;
  void compile(GraphicsContext& context, std::uint32_t kind, const void* source, int length);

 private:
  GraphicsContext* context_ = nullptr;
  std::uint32_t name_ = 0;
};

class VertexShaderProgram : public GlShaderObject {
 public:
  // The entry name means nothing to GL ES; it is kept in the signature for
  // the callers that name one.
  void create(GraphicsContext& context, const void* source, int length, const char* entry);
};

class FragmentShaderProgram : public GlShaderObject {
 public:
  void create(GraphicsContext& context, const void* source, int length, const char* entry);
};

// A built-in program with the values of its uniforms, which begin() sends
// again each time: "pos", "color" and "tex" are bound to attributes 0, 1
// and 2. Values set while the program is active go to GL at once. The
// tables hold 12 float, 8 matrix and 8 texture uniforms; more stops the
// program (the callers are the engine's own filters).
class ShaderProgram {
 public:
  static constexpr int kFloatSlots = 12;
  static constexpr int kMatrixSlots = 8;
  static constexpr int kTextureSlots = 8;

  struct FloatSlot {
    std::int32_t location;
    float values[4];
    std::int32_t count;
  };
  struct MatrixSlot {
    std::int32_t location;
    float values[16];
  };
  struct TextureSlot {
    std::int32_t location;
    std::uint32_t target;
    std::uint32_t name;
    std::uint32_t filter;
    std::uint32_t wrap;
  };

  ShaderProgram() = default;
  ~ShaderProgram() = default;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Links the two compiled shaders; a link failure stops the program.
  void create(VertexShaderProgram& vertex, FragmentShaderProgram& fragment);
  // Deletes the program and both shaders.
  void destroy();

  // False, changing nothing, when the program has no such uniform.
  bool setParameterw(const char* name, float x);
  bool setParameterw(const char* name, float x, float y, float z);
  bool setParameterw(const char* name, float x, float y, float z, float w);
  bool setParameterw(const char* name, Texture& texture);
  void setFloatParameter(std::int32_t location, float x, float y, float z, float w, std::int32_t count);
  bool setTextureParameterw(const char* name, std::uint32_t target, std::uint32_t glName);
  // GL_LINEAR filtering, GL_CLAMP_TO_EDGE wrapping of a texture uniform.
  bool setLinearFilterw(const char* name);
  bool setClampWrapw(const char* name);

  // Makes the program current and sends every stored value.
  void begin();
  void end() { active_ = false; }

  std::uint32_t program() const { return program_; }
  bool active() const { return active_; }
  std::int32_t floatCount() const { return floatCount_; }
  const FloatSlot& floatSlot(std::int32_t i) const { return floats_[i]; }
  std::int32_t textureCount() const { return textureCount_; }
  const TextureSlot& textureSlot(std::int32_t i) const { return textures_[i]; }

 private:
  // The float slot of a named uniform; false when there is none.
  bool setFloats(const char* name, float x, float y, float z, float w, std::int32_t count);
  std::int32_t textureSlotOf(std::int32_t location);
  static void sendFloat(const FloatSlot& slot);
  void applyTextureSampling(const TextureSlot& slot);
  // Sets one sampling field of a texture uniform's slot (and, while active,
  // the two GL parameters it stands for).
  bool setSampling(const char* name, std::uint32_t TextureSlot::*field, std::uint32_t value,
                   std::uint32_t first, std::uint32_t second);

  GraphicsContext* context_ = nullptr;
  VertexShaderProgram* vertex_ = nullptr;
  FragmentShaderProgram* fragment_ = nullptr;
  FloatSlot floats_[kFloatSlots] = {};
  std::int32_t floatCount_ = 0;
  MatrixSlot matrices_[kMatrixSlots] = {};
  std::int32_t matrixCount_ = 0;
  TextureSlot textures_[kTextureSlots] = {};
  std::int32_t textureCount_ = 0;
  std::uint32_t program_ = 0;
  bool active_ = false;
};

}  // namespace Jy
