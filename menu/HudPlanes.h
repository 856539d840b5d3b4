#pragma once

#include <cstdint>

#include "jy/core/Tuple.h"
#include "jy/render/Graphics.h"
#include "jy/render/RenderTargetFilters.h"

namespace Jy {
class GraphicsContext;
class Texture;
}  // namespace Jy

// The flat pieces the in-game menus draw over the table, in display pixels
// (x to the right, y down from the top left): a rectangle of a texture, such
// as the dot-matrix display, and a rectangle of one colour, such as the
// pause screen's shade. Both blend by their alpha. Made on the display's
// graphics context when the menu host uploads, gone when it leaves; main
// thread only.
//
//     planes.initialize(*displayManager.mGraphicsContext);
//     planes.drawTexture(graphics, texture, 512, 128, {0, 0, 262, 70}, {10, 10, 262, 70}, 540, 960);
//     planes.fill(graphics, {0, 0, 540, 960}, {0.0f, 0.0f, 0.0f, 0.5f}, 540, 960);
class cHudPlanes {
 public:
  // Pixels from the top left, as the graphics' viewport counts them.
  using Rect = Jy::Graphics::Viewport;

  cHudPlanes() = default;
  cHudPlanes(const cHudPlanes&) = delete;
  cHudPlanes& operator=(const cHudPlanes&) = delete;

  // Builds the two programs on the context (again after destroy).
  void initialize(Jy::GraphicsContext& context);
  void destroy();
  bool ready() const { return mTextured != nullptr; }

  // The texels `texels` of a texture of textureWidth x textureHeight (rows
  // from its first, as uploaded) into the display's pixels `pixels`, on a
  // display of displayWidth x displayHeight whose whole is the viewport.
  // Sampled linearly and clamped, as the texture's owner set it.
  void drawTexture(Jy::Graphics& graphics, Jy::Texture& texture, std::int32_t textureWidth,
                   std::int32_t textureHeight, const Rect& texels, const Rect& pixels,
                   std::int32_t displayWidth, std::int32_t displayHeight);
  // The colour over the pixels.
  void fill(Jy::Graphics& graphics, const Rect& pixels, const Jy::ColorRgba4f& colour,
            std::int32_t displayWidth, std::int32_t displayHeight);

 private:
  Jy::RenderTargetFilters mPrograms;
  Jy::RenderTargetFilter* mTextured = nullptr;
  Jy::RenderTargetFilter* mSolid = nullptr;
};
