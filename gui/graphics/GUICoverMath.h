#pragma once

#include <cstdint>

#include "jy/render/OpaqueMiddle.h"

// The arithmetic of where a quad is opaque on the screen: which texture
// coordinates sample alpha 1 whatever level and filter GL reads there, and
// which pixels have their centres safely inside a span of the screen.
namespace GUICoverMath {

// A span of continuous coordinates in level-0 texels (texel i covers i..i+1)
// on both axes. Empty when x1 <= x0 or y1 <= y0.
struct TexelArea {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;

  bool empty() const { return !(x1 > x0) || !(y1 > y0); }
};

// Where every sample of a texture reads only texels of its levels' opaque
// middles: `middles` holds one rectangle per level GL may sample (`levels`
// of them), `width` x `height` is the first level's size and
// `texelsPerPixel` the largest number of first-level texels one pixel spans
// on either axis where the texture is drawn. Each level that can be read at
// that scale gives its middle inset by one texel of that level per side (the
// bilinear filter's reach and more); the anisotropic filter's spread, up to
// a pixel's footprint, is taken off every side as well. Empty when any level
// read has no opaque texel, or without levels.
TexelArea SafeTexelArea(const Jy::TexelRect* middles, std::int32_t levels, std::int32_t width, std::int32_t height,
                        float texelsPerPixel);

// The pixels first..last whose centres (i + 0.5) lie inside from..to by at
// least kPixelMargin; none when last < first.
struct PixelSpan {
  std::int32_t first = 0;
  std::int32_t last = -1;

  bool empty() const { return last < first; }
};
inline constexpr float kPixelMargin = 1.0f / 16.0f;
PixelSpan PixelsInside(float from, float to);

// Where on one axis a quad's texture coordinate runs inside a texel span:
// the quad's edges lie at window coordinates a and b (a != b) with texel
// coordinates ta and tb there (linear between); the part of a..b whose
// texel coordinate lies in lo..hi, as from..to. False when none.
bool WindowSpanOf(float a, float b, float ta, float tb, float lo, float hi, float& from, float& to);

}  // namespace GUICoverMath
