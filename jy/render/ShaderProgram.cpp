/*
 * Compiles the built-in shader sources, links them with fixed attribute locations, and keeps
 * uniform values in fixed-size slot tables keyed by GL uniform location. The setters record a
 * value and, only while the program is active between begin() and end(), also send it to GL.
 * begin() makes the program current and replays every stored float, matrix and texture slot,
 * texture slot i going to unit i. A compile or link failure logs GL's info and is fatal.
 */
#include "jy/render/ShaderProgram.h"

#include "jy/base/Fatal.h"
#include "jy/render/GlApi.h"
#include "jy/render/GlslManager.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Texture.h"

namespace Jy {

// The explicit length lets GL read exactly that many bytes, so the sources need no terminating
// zero; ok starts as GL_FALSE so a status that is never written counts as failure.
void GlShaderObject::compile(GraphicsContext& context, std::uint32_t kind, const void* source, int length) {
  context_ = &context;
  name_ = glCreateShader(kind);
  const GLchar* text = static_cast<const GLchar*>(source);
  const GLint n = length;
  glShaderSource(name_, 1, &text, &n);
  glCompileShader(name_);
  GLint ok = GL_FALSE;
  glGetShaderiv(name_, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    logShaderInfo(name_, false, "Built-in shader compile");
    JY_FATAL("a built-in shader does not compile");
  }
}

void GlShaderObject::destroy() {
  if (name_ != 0) glDeleteShader(name_);
  name_ = 0;
  context_ = nullptr;
}

void VertexShaderProgram::create(GraphicsContext& context, const void* source, int length, const char*) {
  compile(context, GL_VERTEX_SHADER, source, length);
}

void FragmentShaderProgram::create(GraphicsContext& context, const void* source, int length, const char*) {
  compile(context, GL_FRAGMENT_SHADER, source, length);
}

void ShaderProgram::create(VertexShaderProgram& vertex, FragmentShaderProgram& fragment) {
  context_ = vertex.context();
  vertex_ = &vertex;
  fragment_ = &fragment;
  program_ = glCreateProgram();
  glAttachShader(program_, vertex.name());
  glAttachShader(program_, fragment.name());
  // Attribute locations take effect only when bound before glLinkProgram; GL accepts a name the
  // shaders do not declare, so one binding list serves every program.
  glBindAttribLocation(program_, 0, "pos");
  glBindAttribLocation(program_, 1, "color");
  glBindAttribLocation(program_, 2, "tex");
  glLinkProgram(program_);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    logShaderInfo(program_, true, "Built-in program link");
    JY_FATAL("a built-in program does not link");
  }
}

void ShaderProgram::destroy() {
  if (program_ == 0) return;
  // A program still current on the context is first replaced by 0, so the context's record of the
  // current program never names a deleted one.
  if (context_ != nullptr && context_->program == program_) context_->useProgram(0);
  glDeleteProgram(program_);
  program_ = 0;
  if (vertex_ != nullptr) vertex_->destroy();
  if (fragment_ != nullptr) fragment_->destroy();
  vertex_ = nullptr;
  fragment_ = nullptr;
  context_ = nullptr;
  active_ = false;
}

bool ShaderProgram::setFloats(const char* name, float x, float y, float z, float w, std::int32_t count) {
  // Looked up on every call; a name the program lacks, or one the linker dropped as unused, gives
  // -1 and leaves the tables untouched.
  const GLint location = glGetUniformLocation(program_, name);
  if (location < 0) return false;
  setFloatParameter(location, x, y, z, w, count);
  return true;
}

bool ShaderProgram::setParameterw(const char* name, float x) {
  return setFloats(name, x, 0.0f, 0.0f, 0.0f, 1);
}

bool ShaderProgram::setParameterw(const char* name, float x, float y, float z) {
  return setFloats(name, x, y, z, 0.0f, 3);
}

bool ShaderProgram::setParameterw(const char* name, float x, float y, float z, float w) {
  return setFloats(name, x, y, z, w, 4);
}

bool ShaderProgram::setParameterw(const char* name, Texture& texture) {
  // Uses the GL name the texture has on this program's context, held in that context's bitmap
  // manager at the texture's index, together with the texture's own target.
  return setTextureParameterw(name, texture.target, context_->bitmapManager().glName(texture.index));
}

void ShaderProgram::sendFloat(const FloatSlot& slot) {
  switch (slot.count) {
    case 1:
      glUniform1fv(slot.location, 1, slot.values);
      break;
    case 2:
      glUniform2fv(slot.location, 1, slot.values);
      break;
    case 3:
      glUniform3fv(slot.location, 1, slot.values);
      break;
    case 4:
      glUniform4fv(slot.location, 1, slot.values);
      break;
    default:
      JY_FATAL("a float uniform has 1 to 4 components");
  }
}

void ShaderProgram::setFloatParameter(std::int32_t location, float x, float y, float z, float w,
                                      std::int32_t count) {
  if (count < 1 || count > 4) JY_FATAL("a float uniform has 1 to 4 components");
  // A linear search by location: setting a uniform again overwrites its slot, so repeated sets use
  // no extra slot; only a 13th distinct location is fatal.
  std::int32_t i = 0;
  while (i < floatCount_ && floats_[i].location != location) ++i;
  if (i == floatCount_) {
    if (floatCount_ == kFloatSlots) JY_FATAL("a built-in program has more than 12 float uniforms");
    ++floatCount_;
  }
  floats_[i] = FloatSlot{location, {x, y, z, w}, count};
  if (active_) sendFloat(floats_[i]);
}

std::int32_t ShaderProgram::textureSlotOf(std::int32_t location) {
  for (std::int32_t i = 0; i < textureCount_; ++i) {
    if (textures_[i].location == location) return i;
  }
  if (textureCount_ == kTextureSlots) JY_FATAL("a built-in program has more than 8 texture uniforms");
  // A new slot starts with target GL_TEXTURE_2D, no texture, GL_NEAREST and GL_REPEAT, which
  // begin() applies unless setLinearFilterw or setClampWrapw changed them.
  textures_[textureCount_] = TextureSlot{location, GL_TEXTURE_2D, 0, GL_NEAREST, GL_REPEAT};
  return textureCount_++;
}

bool ShaderProgram::setTextureParameterw(const char* name, std::uint32_t target, std::uint32_t glName) {
  const GLint location = glGetUniformLocation(program_, name);
  if (location < 0) return false;
  const std::int32_t i = textureSlotOf(location);
  textures_[i].target = target;
  textures_[i].name = glName;
  // While inactive the binding waits for begin(); while active the texture goes to unit i and the
  // sampler uniform is pointed at i at once.
  if (active_) {
    context_->bindTexture(i, target, glName);
    glUniform1i(location, i);
  }
  return true;
}

namespace {

// The slot's texture on whichever unit is active.
void bindOnActiveUnit(GraphicsContext& context, std::uint32_t target, std::uint32_t name) {
  // 2D bindings go through the context so its cache of bound textures stays right; any other
  // target is bound directly and the context then forgets its recorded bindings rather than keep
  // stale ones.
  if (target == GL_TEXTURE_2D) {
    context.bindTextureOnActiveUnit(name);
    return;
  }
  glBindTexture(target, name);
  context.forgetTextureBindings();
}

}  // namespace

void ShaderProgram::applyTextureSampling(const TextureSlot& slot) {
  // glTexParameteri acts on the texture bound to the target on the active unit, so begin() calls
  // this right after binding the slot's texture.
  glTexParameteri(slot.target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(slot.filter));
  glTexParameteri(slot.target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(slot.filter));
  glTexParameteri(slot.target, GL_TEXTURE_WRAP_S, static_cast<GLint>(slot.wrap));
  glTexParameteri(slot.target, GL_TEXTURE_WRAP_T, static_cast<GLint>(slot.wrap));
}

bool ShaderProgram::setSampling(const char* name, std::uint32_t TextureSlot::*field, std::uint32_t value,
                                std::uint32_t first, std::uint32_t second) {
  const GLint location = glGetUniformLocation(program_, name);
  if (location < 0) return false;
  TextureSlot& slot = textures_[textureSlotOf(location)];
  slot.*field = value;
  if (active_) {
    // The slot's texture is bound first because glTexParameteri changes whichever texture is
    // bound, on whichever unit is active now; that unit is not chosen here.
    bindOnActiveUnit(*context_, slot.target, slot.name);
    glTexParameteri(slot.target, first, static_cast<GLint>(value));
    glTexParameteri(slot.target, second, static_cast<GLint>(value));
  }
  return true;
}

bool ShaderProgram::setLinearFilterw(const char* name) {
  return setSampling(name, &TextureSlot::filter, GL_LINEAR, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER);
}

bool ShaderProgram::setClampWrapw(const char* name) {
  return setSampling(name, &TextureSlot::wrap, GL_CLAMP_TO_EDGE, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T);
}

void ShaderProgram::begin() {
  // The program is made current before the glUniform calls, which write to the current program.
  context_->useProgram(program_);
  for (std::int32_t i = 0; i < floatCount_; ++i) sendFloat(floats_[i]);
  for (std::int32_t i = 0; i < matrixCount_; ++i) {
    glUniformMatrix4fv(matrices_[i].location, 1, GL_FALSE, matrices_[i].values);
  }
  for (std::int32_t i = 0; i < textureCount_; ++i) {
    const TextureSlot& slot = textures_[i];
    context_->bindTexture(i, slot.target, slot.name);
    applyTextureSampling(slot);
    glUniform1i(slot.location, i);
  }
  active_ = true;
}

}  // namespace Jy
