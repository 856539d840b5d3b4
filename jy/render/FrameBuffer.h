#pragma once

#include <cstdint>

#include "jy/render/Texture.h"

namespace Jy {

class GraphicsContext;

// The colour and depth formats the engine's own targets ask for: RGBA8
// colour, a 16-bit depth buffer.
inline constexpr std::int32_t kFrameBufferColorFormat = 32;
inline constexpr std::int32_t kFrameBufferDepthFormat = 89;

// What a frame buffer is made of; -1 leaves that attachment out.
struct FrameBufferConfig {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t reserved = 0;
  std::int32_t colorFormat = -1;
  std::int32_t depthFormat = -1;
};

// An off-screen drawing target: a GL frame buffer object with an optional
// colour texture and an optional 16-bit depth render buffer. Both textures
// sit in the texture repository from construction on, so other code samples
// the colour texture like any texture; the depth texture holds no pixels, it
// records the depth buffer's size and format, and its bitmap-manager slot
// holds the render buffer's GL name. Made, resized and destroyed on the main
// thread with the context current, through GraphicsContext::addFrameBuffer
// and removeFrameBuffer.
class FrameBuffer {
 public:
  FrameBuffer();
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  // Builds the target and leaves it bound to GL_FRAMEBUFFER (the context's
  // current target is not changed: the caller binds the one it wants next).
  // False, with nothing kept, when the size is outside 1..kMaxTextureEdge, a
  // format is neither -1 nor one the target can take, or GL cannot complete
  // a target with an attachment, or the texture repository was shut down
  // since the buffer was made.
  bool initialize(GraphicsContext& context, const FrameBufferConfig& config);
  // Rebuilds the GL objects at another size with the same formats and
  // filtering. A size outside the range changes nothing and gives false; a
  // rebuild that GL refuses leaves the buffer uninitialised.
  bool resize(std::int32_t width, std::int32_t height);
  // Linear or nearest minification and magnification of the colour texture;
  // kept across resize.
  void setLinearFiltering(bool linear);

  bool isInitialized() const { return context_ != nullptr; }
  GraphicsContext* context() const { return context_; }
  std::uint32_t frameBuffer() const { return frameBuffer_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  bool linearFiltering() const { return linear_; }
  PlaneTexture& colorTexture() { return color_; }
  const PlaneTexture& colorTexture() const { return color_; }
  const PlaneTexture& depthTexture() const { return depth_; }
  bool hasColor() const { return color_.format != PixelFormat::None; }
  bool hasDepth() const { return depth_.format != PixelFormat::None; }
  // GL names on the context: the colour texture, the depth render buffer (0
  // when absent or not initialised).
  std::uint32_t colorGlName() const;
  std::uint32_t depthRenderBuffer() const;

 private:
  // Deletes the GL objects and forgets the context; the formats stay.
  void release_();

  GraphicsContext* context_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::uint32_t frameBuffer_ = 0;
  PlaneTexture color_;
  PlaneTexture depth_;
  bool linear_ = false;
};

}  // namespace Jy
