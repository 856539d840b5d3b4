#pragma once

#include <cstdint>

#include "jy/render/GraphicsContext.h"

namespace Jy {

// The per-frame drawing interface of one graphics context. lock() makes it
// the active graphics object and sets the viewport to its rectangle (the
// whole display); unlock() does nothing. Neither takes a thread lock: all
// drawing happens on the main thread.
class Graphics {
 public:
  explicit Graphics(GraphicsContext& context) : context_(context) {}
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  void lock();
  void unlock() {}
  // Clears colour and depth; the colour is 0xAARRGGBB.
  void clear(std::uint32_t colour);

  GraphicsContext& context() const { return context_; }
  static Graphics* active() { return active_; }

 private:
  GraphicsContext& context_;
  static inline Graphics* active_ = nullptr;
};

}  // namespace Jy
