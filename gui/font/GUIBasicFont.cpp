/*
 * Free helpers read the pixel and font scales from the GUI root's param holder and snap values to
 * that pixel grid. The font base class measures one line and builds its quads from glyph records
 * alone. Width and quads use the same scale and the same snapped space advance, so a measured
 * width matches the pen travel of the built quads.
 */
#include "gui/font/GUIBasicFont.h"

#include <cmath>

#include "gui/GUI.h"

namespace GUI {

float VertexToPixelScale() {
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  return holder != nullptr ? holder->GetVertexToPixelScale() : 100.0f;
}

float FontScale() {
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  return holder != nullptr ? holder->GetFontScale() : 1.0f;
}

float SnapToPixels(float value, float p) {
  // A zero, negative or NaN scale leaves the value unsnapped.
  if (!(p > 0.0f)) return value;
  const float scaled = value * p;
  // Far outside any screen the grid means nothing; the cast would not fit.
  if (!(scaled > -2.0e9f && scaled < 2.0e9f)) return value;
  // Toward zero; a value a rounding error off a grid line is on it (0.05
  // at 100 pixels a unit is 4.9999 pixels in floats, not 4).
  const float nearest = std::nearbyint(scaled);
  // With p 100, 0.037 scales to 3.7 pixels and becomes 3 / 100 = 0.03.
  const float snapped = std::fabs(scaled - nearest) < 1.0e-3f ? nearest : std::trunc(scaled);
  return snapped / p;
}

float cGUIBasicFont::GetScaleMultiplier(std::int32_t size) const {
  if (!(mFontSize > 0.0f)) return 0.0f;
  // A font size of 0 (an empty or destroyed font) gives 0 and avoids the division.
  return static_cast<float>(size) / mFontSize * VertexToPixelScale() / 100.0f;
}

namespace {

// No-break space counts as a space.
bool isSpace(std::uint16_t c) { return c == 0x20 || c == 0xA0; }

// The string up to its first line feed.
std::int32_t lineLength(const Jy::PureUcs2& text) {
  for (std::int32_t i = 0; i < text.length; ++i)
    if (text.data[i] == 0x0A) return i;
  return text.length;
}

}  // namespace

float cGUIBasicFont::GetTextWidth(const Jy::PureUcs2& text, std::int32_t size) const {
  if (!HasGlyphs()) return 0.0f;
  // The extra hundredth turns texel advances into vertex units: size 16 on a 16-texel font at 100
  // pixels a unit gives multiplier 1 and s 0.01, so a 10-texel advance is 0.1.
  const float s = GetScaleMultiplier(size) * 0.01f;
  // Only the space advance is snapped to pixels; glyph advances stay fractional.
  const float space = SnapToPixels(GetGlyphInfo(0x20)->advance * s, VertexToPixelScale());
  float width = 0.0f;
  const std::int32_t n = lineLength(text);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint16_t c = text.data[i];
    width += isSpace(c) ? space : GetGlyphInfo(c)->advance * s;
  }
  return width;
}

bool cGUIBasicFont::CreateRenderable(std::int32_t size, const Jy::PureUcs2& text, Jy::Point2_float position,
                                     std::uint16_t* indices, sTextVertex* vertices, std::int32_t& vertexCount,
                                     std::int32_t& indexCount, std::int32_t maxVertices,
                                     std::int32_t maxIndices) const {
  if (!HasGlyphs()) return false;
  const float s = GetScaleMultiplier(size) * 0.01f;
  const float space = SnapToPixels(GetGlyphInfo(0x20)->advance * s, VertexToPixelScale());
  const float top = position.y;
  // y points up, so the cell's bottom lies the scaled font size below the top.
  const float bottom = top - GetFontSize() * s;
  float pen = position.x;
  const std::int32_t n = lineLength(text);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint16_t c = text.data[i];
    if (isSpace(c)) {
      pen += space;
      continue;
    }
    // 16-bit indices reach 65,536 vertices at most.
    if (vertexCount < 0 || indexCount < 0 || vertexCount + 4 > maxVertices || indexCount + 6 > maxIndices ||
        vertexCount + 4 > 65536)
      return false;
    const sGlyph* g = GetGlyphInfo(c);
    const float w = g->advance * s;
    // Quads are appended after what the buffers already hold.
    sTextVertex* v = vertices + vertexCount;
    v[0] = sTextVertex{pen, top, 0.0f, g->u0, g->v0};
    v[1] = sTextVertex{pen, bottom, 0.0f, g->u0, g->v1};
    v[2] = sTextVertex{pen + w, bottom, 0.0f, g->u1, g->v1};
    v[3] = sTextVertex{pen + w, top, 0.0f, g->u1, g->v0};
    // Two triangles per quad: bottom-left, bottom-right, top-left, then bottom-right, top-right,
    // top-left.
    const std::uint16_t order[6] = {1, 2, 0, 2, 3, 0};
    for (std::int32_t k = 0; k < 6; ++k) indices[indexCount + k] = static_cast<std::uint16_t>(vertexCount + order[k]);
    vertexCount += 4;
    indexCount += 6;
    // The advance is also the quad's width, so quads abut with no gap or overlap.
    pen += w;
  }
  return true;
}

}  // namespace GUI
