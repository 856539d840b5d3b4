#pragma once

#include <cstdint>

namespace Jy {

class Graphics;

namespace Fp {
class RenderableSurface;
class Space;
}  // namespace Fp

// A rectangle of the render target in pixels, as glScissor takes it: x and y
// from the bottom left.
struct ScissorBox {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool operator==(const ScissorBox&) const = default;
};

// Leaves out what later surfaces of the same frame hide: installed on a scene
// by the layer that knows its surfaces' materials, it is told the frame's
// draws once they are sorted, before any is drawn, and answers for each one
// whether it is drawn whole or only within some boxes (none: not at all).
// The scene draws a cut surface once per box with the scissor test on.
class SceneDrawCut {
 public:
  // One surface to draw, in drawing order.
  struct Draw {
    const Fp::Space* node = nullptr;
    const Fp::RenderableSurface* surface = nullptr;
    // The node's world, world x view and world x view x projection.
    const float* matrices = nullptr;
  };

  virtual ~SceneDrawCut() = default;

  virtual void plan(Graphics& graphics, const Draw* draws, std::int32_t count, std::uint32_t drawCode) = 0;
  // False: draw i of the last plan is drawn whole. True: only within the
  // `count` boxes at `boxes`.
  virtual bool boxesOf(std::int32_t i, const ScissorBox*& boxes, std::int32_t& count) const = 0;
};

}  // namespace Jy
