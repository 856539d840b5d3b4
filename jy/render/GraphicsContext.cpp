#include "jy/render/GraphicsContext.h"

#include <GLES2/gl2.h>

#include "jy/base/Fatal.h"

namespace Jy {

namespace {

// Never destroyed: textures released by the registries' own destructors at
// exit still ask it whether their contexts live.
DynamicArray<GraphicsContext*>& liveContexts() {
  static auto* contexts = new DynamicArray<GraphicsContext*>();
  return *contexts;
}

std::uint64_t nextSerial = 1;

}  // namespace

// ---------------------------------------------------------------- resource manager

void GraphicsResourceManager::growTextures(std::int32_t n) {
  while (textures.count < n) textures.add(0u);
}

void GraphicsResourceManager::growMaterials(std::int32_t n) {
  while (materials.count < n) materials.add(std::uint8_t{0});
}

void GraphicsResourceManager::forgetAllTextures() {
  for (std::uint32_t& name : textures) name = 0;
}

void GraphicsResourceManager::cleanup() {
  if (orphanedTextures.count > 0) {
    glDeleteTextures(orphanedTextures.count, orphanedTextures.items);
  }
  orphanedTextures.removeAll();
}

// ---------------------------------------------------------------- context

GraphicsContext::GraphicsContext(Display& display) : display_(display), serial_(nextSerial++) {
  liveContexts().add(this);
}

GraphicsContext::~GraphicsContext() {
  for (FrameBuffer* frameBuffer : frameBuffers_) delete frameBuffer;
  frameBuffers_.destroy();
  DynamicArray<GraphicsContext*>& contexts = liveContexts();
  for (std::int32_t i = 0; i < contexts.count; ++i) {
    if (contexts[i] == this) {
      contexts.removeAt(i);
      break;
    }
  }
}

const DynamicArray<GraphicsContext*>& GraphicsContext::all() { return liveContexts(); }

bool GraphicsContext::isAlive(const GraphicsContext* context, std::uint64_t serial) {
  for (const GraphicsContext* live : liveContexts()) {
    if (live == context) return live->serial_ == serial;
  }
  return false;
}

FrameBuffer* GraphicsContext::addFrameBuffer(std::int32_t width, std::int32_t height) {
  auto* frameBuffer = new FrameBuffer();
  if (!frameBuffer->create(width, height)) {
    delete frameBuffer;
    return nullptr;
  }
  frameBuffers_.add(frameBuffer);
  return frameBuffer;
}

void GraphicsContext::removeFrameBuffer(FrameBuffer* frameBuffer) {
  for (std::int32_t i = 0; i < frameBuffers_.count; ++i) {
    if (frameBuffers_.items[i] != frameBuffer) continue;
    if (current_ == frameBuffer) makeCurrent(nullptr);
    frameBuffers_.removeAt(i);
    delete frameBuffer;
    return;
  }
}

void GraphicsContext::makeCurrent(FrameBuffer* frameBuffer) {
  current_ = frameBuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer != nullptr ? frameBuffer->frameBuffer()
                                                           : static_cast<GLuint>(display_.screenFrameBuffer));
}

void GraphicsContext::unbind() {
  glUseProgram(0);
  program_ = 0;
  makeCurrent(nullptr);
}

void GraphicsContext::useProgram(std::uint32_t program) {
  if (program == program_) return;
  glUseProgram(program);
  program_ = program;
}

void GraphicsContext::selectUnit(std::int32_t unit) {
  if (unit == activeUnit_) return;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  activeUnit_ = unit;
}

void GraphicsContext::bindTexture(std::int32_t unit, std::uint32_t texture) {
  if (unit < 0 || unit >= kCachedTextureUnits) JY_FATAL("texture unit out of range");
  if (textures_[unit] == texture) return;
  selectUnit(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  textures_[unit] = texture;
}

std::uint32_t GraphicsContext::boundTexture(std::int32_t unit) const {
  if (unit < 0 || unit >= kCachedTextureUnits) JY_FATAL("texture unit out of range");
  return textures_[unit];
}

void GraphicsContext::forgetTexture(std::uint32_t texture) {
  // GL unbinds a deleted texture from every unit; the cache follows.
  for (std::uint32_t& bound : textures_) {
    if (bound == texture) bound = 0;
  }
}

void GraphicsContext::syncCachedStates() {
  GLint value = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  program_ = static_cast<std::uint32_t>(value);
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  GLint units = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  for (std::int32_t unit = 0; unit < kCachedTextureUnits; ++unit) {
    if (unit >= units) {
      textures_[unit] = 0;
      continue;
    }
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    textures_[unit] = static_cast<std::uint32_t>(value);
  }
  glActiveTexture(static_cast<GLenum>(active));
  activeUnit_ = static_cast<std::int32_t>(active - GL_TEXTURE0);
}

bool GraphicsContext::swap() {
  if (presenter_ == nullptr) return false;
  presenter_(presenterArgument_);
  return true;
}

void GraphicsContext::setPresenter(Presenter presenter, void* argument) {
  presenter_ = presenter;
  presenterArgument_ = argument;
}

}  // namespace Jy
