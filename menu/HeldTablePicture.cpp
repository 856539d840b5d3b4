#include "menu/HeldTablePicture.h"

#include <GLES2/gl2.h>

#include "jy/render/FrameBuffer.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Texture.h"

namespace {

// The copy's texel under each pixel: nearest sampling at the texel's centre
// gives it back unchanged, so the coordinate is kept at full precision
// where the GPU has it (a large target needs more than half floats).
constexpr unsigned char kCopySource[] = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
varying highp vec2 o_tex;
#else
precision mediump float;
varying mediump vec2 o_tex;
#endif
uniform sampler2D TextureSampler;
void main() {
  gl_FragColor = texture2D(TextureSampler, o_tex);
}
)";
constexpr const char* kTextureSampler = "TextureSampler";

// Whether the bound target stores 8 bits in each of its four channels: the
// copy is then RGBA8 like it and gives back exactly what it held.
bool targetIsRgba8() {
  GLint bits[4] = {0, 0, 0, 0};
  Jy::glGetIntegerv(GL_RED_BITS, &bits[0]);
  Jy::glGetIntegerv(GL_GREEN_BITS, &bits[1]);
  Jy::glGetIntegerv(GL_BLUE_BITS, &bits[2]);
  Jy::glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
  return bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8;
}

// The context's target bound again (making or resizing a frame buffer
// leaves that one bound).
void bindTarget(Jy::GraphicsContext& context, Jy::FrameBuffer* target) {
  if (target != nullptr) {
    context.setFrameBuffer(*target);
  } else {
    context.setBackFrameBuffer();
  }
}

}  // namespace

void cHeldTablePicture::initialize(Jy::GraphicsContext& context) {
  destroy();
  mPrograms.initialize(context);
  mCopy = &mPrograms.add(kCopySource, static_cast<int>(sizeof kCopySource - 1), "main");
  mCopy->program.setClampWrapw(kTextureSampler);
}

void cHeldTablePicture::destroy() {
  forget();
  for (Slot& slot : mSlots) {
    if (slot.buffer != nullptr && mPrograms.context() != nullptr)
      mPrograms.context()->removeFrameBuffer(slot.buffer);
    slot.buffer = nullptr;
  }
  mPrograms.destroy();
  mCopy = nullptr;
}

void cHeldTablePicture::forget() {
  for (Slot& slot : mSlots) {
    slot.valid = false;
    slot.key.clear();
  }
}

bool cHeldTablePicture::kept() const {
  for (const Slot& slot : mSlots) {
    if (slot.valid) return true;
  }
  return false;
}

bool cHeldTablePicture::show(Jy::Graphics& graphics, const std::vector<std::uint8_t>& key, std::int32_t width,
                             std::int32_t height) {
  if (!ready()) return false;
  for (Slot& slot : mSlots) {
    if (!slot.valid || slot.buffer == nullptr || slot.buffer->width() != width ||
        slot.buffer->height() != height || slot.key != key)
      continue;
    slot.used = ++mUses;
    graphics.setViewport(0, 0, width, height);
    mCopy->program.setTextureParameterw(kTextureSampler, GL_TEXTURE_2D, slot.buffer->colorGlName());
    mCopy->filter(graphics, 0.0f, 0.0f, 1.0f, 1.0f);
    return true;
  }
  return false;
}

void cHeldTablePicture::keep(Jy::Graphics&, const std::vector<std::uint8_t>& key, std::int32_t width,
                             std::int32_t height) {
  // A frame whose draws were left out holds no picture of the table; the
  // pictures kept from drawn frames still stand for their views.
  if (Jy::glDrawsLeftOut) return;
  Jy::GraphicsContext* context = mPrograms.context();
  if (!ready() || context == nullptr || width < 1 || height < 1 || width > Jy::kMaxTextureEdge ||
      height > Jy::kMaxTextureEdge || !targetIsRgba8()) {
    forget();
    return;
  }
  // A free slot, else the one shown longest ago; one of another size is
  // no use any more.
  Slot* slot = &mSlots[0];
  for (Slot& candidate : mSlots) {
    if (candidate.valid && (candidate.buffer == nullptr || candidate.buffer->width() != width ||
                            candidate.buffer->height() != height))
      candidate.valid = false;
  }
  for (Slot& candidate : mSlots) {
    if (!candidate.valid) {
      slot = &candidate;
      break;
    }
    if (candidate.used < slot->used) slot = &candidate;
  }
  slot->valid = false;
  slot->key.clear();
  Jy::FrameBuffer* target = context->currentFrameBuffer();
  if (slot->buffer == nullptr) {
    slot->buffer =
        context->addFrameBuffer(Jy::FrameBufferConfig{width, height, 0, Jy::kFrameBufferColorFormat, -1});
    bindTarget(*context, target);
    if (slot->buffer == nullptr) return;
  } else if (slot->buffer->width() != width || slot->buffer->height() != height) {
    const bool resized = slot->buffer->resize(width, height);
    bindTarget(*context, target);
    if (!resized) {
      context->removeFrameBuffer(slot->buffer);
      slot->buffer = nullptr;
      return;
    }
  }
  // The copy reads the target that is bound; its texture is bound through
  // the context's cache, which stays in step.
  context->bindTextureOnActiveUnit(slot->buffer->colorGlName());
  Jy::glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  slot->key = key;
  slot->used = ++mUses;
  slot->valid = true;
}
