#include "jy/render/Graphics.h"

#include <GLES2/gl2.h>

namespace Jy {

Graphics::~Graphics() {
  if (active_ == this) active_ = nullptr;
}

void Graphics::lock() {
  active_ = this;
  const Display& display = context_.display();
  setViewport(0, 0, display.width(), display.height());
}

void Graphics::clear(std::uint32_t colour) {
  const auto channel = [colour](int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; };
  glClearColor(channel(16), channel(8), channel(0), channel(24));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Graphics::setViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  viewport_ = Viewport{x, y, width, height};
  glViewport(x, y, width, height);
}

}  // namespace Jy
