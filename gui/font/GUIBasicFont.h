#pragma once

#include <cstdint>

#include "jy/core/Tuple.h"
#include "jy/core/Ucs2.h"

namespace Jy {
class GraphicsContext;
class Texture;
}  // namespace Jy

namespace GUI {

// The GUI root's param holder's pixels per vertex unit (the grid texts snap
// to) and font size multiplier; 100 and 1 while the root has no holder.
float VertexToPixelScale();
float FontScale();
// (int)(value x p) / p: the value on the pixel grid, toward zero; within
// a thousandth of a pixel of a grid line it is that line.
float SnapToPixels(float value, float p);

// Where one glyph lies in its font's texture and how far it moves the pen:
// the advance in texels (also the cell's width) and the cell's texture
// coordinates, top-left (u0, v0) to bottom-right (u1, v1).
struct sGlyph {
  float advance = 0.0f;
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
};

// One corner of a glyph quad: model position and texture coordinates.
struct sTextVertex {
  float x, y, z, u, v;
};

// A font the GUI draws texts with: one texture of glyph cells, all of one
// height (the font size, in texels), and a glyph record per UTF-16 code.
// The text creator lays texts out from the records alone.
class cGUIBasicFont {
 public:
  cGUIBasicFont() = default;
  cGUIBasicFont(const cGUIBasicFont&) = delete;
  cGUIBasicFont& operator=(const cGUIBasicFont&) = delete;
  virtual ~cGUIBasicFont() = default;

  virtual bool IsUploaded() const = 0;
  virtual void Upload(Jy::GraphicsContext& context, bool freePixels) = 0;
  virtual void RemoveFrom(Jy::GraphicsContext& context) = 0;
  // The GPU texture (from the context, when given and uploaded) and the
  // glyph tables go; the font then draws nothing.
  virtual void Destroy(Jy::GraphicsContext* context) = 0;
  virtual bool HasGlyph(std::uint16_t code) const = 0;
  // Never null for a font that has glyphs; null for one that has none (a
  // file that failed its load), whose texts are laid out empty.
  virtual const sGlyph* GetGlyphInfo(std::uint16_t code) const = 0;
  // Whether glyph records can be asked at all.
  virtual bool HasGlyphs() const = 0;

  // The glyph scale of a size: size / font size x pixels per 100 vertex
  // units / 100.
  float GetScaleMultiplier(std::int32_t size) const;

  // A one-line string measured and drawn by the font itself, at an absolute
  // size: the width in vertex units (a line feed ends the string; spaces
  // advance by the space glyph on the pixel grid). A font without glyphs
  // measures 0.
  virtual float GetTextWidth(const Jy::PureUcs2& text, std::int32_t size) const;
  // Appends the string's glyph quads from `position` (the pen's start and
  // the line's top, y upward) to the buffers, counts updated, the same
  // quads the text creator builds for a line. False when the buffers are
  // full before the string ends (what fitted stays) or the font has no
  // glyphs.
  virtual bool CreateRenderable(std::int32_t size, const Jy::PureUcs2& text, Jy::Point2_float position,
                                std::uint16_t* indices, sTextVertex* vertices, std::int32_t& vertexCount,
                                std::int32_t& indexCount, std::int32_t maxVertices,
                                std::int32_t maxIndices) const;

  Jy::Texture* GetTexture() const { return mTexture; }
  float GetFontSize() const { return mFontSize; }
  float GetScale() const { return mScale; }
  bool IsWholeString() const { return mWholeString; }

 protected:
  Jy::Texture* mTexture = nullptr;
  float mFontSize = 0.0f;
  float mScale = 1.0f;
  bool mWholeString = false;
};

}  // namespace GUI
