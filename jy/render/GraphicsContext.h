#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/render/Display.h"
#include "jy/render/FrameBuffer.h"

namespace Jy {

// The GL context's side of a display: the frame buffers drawn into besides
// the screen, and which of them is current. One per display, used on the
// main thread with its GL context current.
class GraphicsContext {
 public:
  explicit GraphicsContext(Display& display) : display_(display) {}
  // Destroys the frame buffers it made.
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  Display& display() const { return display_; }

  // A new frame buffer owned by the context; null when GL cannot make it.
  FrameBuffer* addFrameBuffer(std::int32_t width, std::int32_t height);
  // Destroys one of its frame buffers (making the screen current if it was).
  void removeFrameBuffer(FrameBuffer* frameBuffer);
  std::int32_t frameBufferCount() const { return frameBuffers_.count; }

  // Draws into the frame buffer from now on; null means the screen.
  void makeCurrent(FrameBuffer* frameBuffer);
  FrameBuffer* current() const { return current_; }
  // Lets go of the current frame buffer: the screen is bound again.
  void unbind() { makeCurrent(nullptr); }

 private:
  Display& display_;
  DynamicArray<FrameBuffer*> frameBuffers_;
  FrameBuffer* current_ = nullptr;
};

}  // namespace Jy
