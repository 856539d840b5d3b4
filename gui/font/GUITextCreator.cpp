/*
 * Turns UTF-16 text into laid-out lines and then into textured glyph quads. WrapText fills mLines
 * with views into the text (a start pointer and a count), measures advances through the font and
 * breaks lines with FindBreakPos, either at spaces or by the Japanese tables below. SetAlign then
 * places the lines in the box and GetTextInfo measures the block. BuildQuads turns the current
 * lines into vertices and indices in fixed scratch buffers, and Commit copies those into the
 * target's GPU buffers, growing them through Reserve. WrapText sets the scales, spacings and font
 * that every later step reads, so it must run first; list texts repeat the steps at falling sizes.
 */
#include "gui/font/GUITextCreator.h"

#include <algorithm>
#include <cstring>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/font/GUIBasicFont.h"
#include "jy/render/GraphicsContext.h"
#include "jy/scene/SimpleDynamicRenderable.h"

namespace GUI {

namespace {

// Japanese line breaking: characters that never start a line, never end
// one, and pairs of wide characters that never part.
constexpr std::uint16_t kNoLineStart[] = {
    0x0029, 0x005D, 0xFF5D, 0x3015, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3019, 0x3017, 0x301F,
    0x2019, 0x201D, 0xFF60, 0x00BB, 0x30FD, 0x30FE, 0x30FC, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063,
    0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x31F0, 0x31F1, 0x31F2, 0x31F3, 0x31F4, 0x31F5,
    0x31F6, 0x31F7, 0x31F8, 0x31F9, 0x31FA, 0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF, 0x3005, 0x2010,
    0x30A0, 0x2013, 0x301C, 0x003F, 0x0021, 0x203C, 0x2047, 0x2048, 0x2049, 0x30FB, 0x3001, 0x003A,
    0x003B, 0x002C, 0x3002, 0x002E, 0x30C3, 0xFF01, 0xFF09};
constexpr std::uint16_t kNoLineEnd[] = {0x0028, 0x005B, 0xFF5B, 0x3014, 0x3008, 0x300A,
                                        0x300C, 0x300E, 0x3010, 0x3018, 0x3016, 0x301D,
                                        0x2018, 0x201C, 0xFF5F, 0x00AB, 0xFF08};
constexpr std::uint16_t kInseparable[] = {0x2014, 0x2026, 0x2025, 0x3033, 0x3034, 0x3035};
static_assert(std::size(kNoLineStart) == 79 && std::size(kNoLineEnd) == 17 && std::size(kInseparable) == 6);

// Linear search. The tables are short: 79, 17 and 6 entries, as the assertion above checks.
template <std::size_t N>
bool contains(const std::uint16_t (&table)[N], std::uint16_t code) {
  return std::find(std::begin(table), std::end(table), code) != std::end(table);
}

// Both the ordinary and the no-break space count as spaces for width, trimming and drawing. Only
// 0x20 is a break point in FindBreakPos and IsKinsokuBreakRefused.
bool isSpace(std::uint16_t c) { return c == 0x20 || c == 0xA0; }

// Compares raw 16-bit units, length × 2 bytes. An empty prefix never matches, and neither does a
// text shorter than the prefix.
bool startsWith(const std::uint16_t* text, std::int32_t length, const Jy::PureUcs2& prefix) {
  return prefix.length > 0 && length >= prefix.length &&
         std::memcmp(text, prefix.data, static_cast<std::size_t>(prefix.length) * 2) == 0;
}

}  // namespace

// The scratch buffers are sized once to the layout bounds, so later layouts and builds don't
// allocate them again.
cGUITextCreator::cGUITextCreator()
    : mVertices(std::make_unique<sVertex[]>(kMaxVertices)),
      mIndices(std::make_unique<std::uint16_t[]>(kMaxIndices)),
      mListCopy(std::make_unique<std::uint16_t[]>(kMaxListCharacters)) {}

cGUITextCreator::~cGUITextCreator() { mLines.destroy(); }

// Advance of one character at the current layout's scale. Spaces use the snapped space width, and
// a character with no glyph, or no font, counts 0. Letter spacing is not included: callers add it
// per gap.
float cGUITextCreator::Advance(std::uint16_t code) const {
  if (isSpace(code)) return mSpaceWidth;
  const sGlyph* glyph = mFont != nullptr ? mFont->GetGlyphInfo(code) : nullptr;
  return glyph != nullptr ? glyph->advance * mGlyphScale : 0.0f;
}

// ---------------------------------------------------------------- wrapping

void cGUITextCreator::WrapText(const Jy::PureUcs2& text, const cGUIBasicFont& font, std::int32_t size,
                               float maxWidth, float boxHeight, float letterSpacingFactor, bool trim,
                               float lineSpacingFactor, bool absolute) {
  (void)boxHeight;
  mTrim = trim;
  mLines.removeAll();
  mFont = &font;
  // Example: size 20 with a font scale of 1.5 gives 30, while with absolute set it stays 20. The
  // result is clamped into the 16-bit field.
  const std::int32_t effective =
      absolute ? size : static_cast<std::int32_t>(static_cast<float>(size) * FontScale());
  mEffectiveSize = static_cast<std::int16_t>(std::clamp(effective, -32768, 32767));
  // A font without glyphs (its file failed) lays every text out empty.
  if (!font.HasGlyphs()) return;
  // s turns the font's glyph units into vertex units at this size. It also scales both spacing
  // factors, and every later step reads it from mGlyphScale.
  const float s = font.GetScaleMultiplier(mEffectiveSize) * 0.01f;
  mGlyphScale = s;
  const float p = VertexToPixelScale();
  mLineSpacing = SnapToPixels(s * lineSpacingFactor, p);
  mLetterSpacing = SnapToPixels(s * mLetterSpacingBase * letterSpacingFactor, p);
  // Relies on the font having an entry for 0x20, because that entry is dereferenced without a
  // check.
  mSpaceWidth = SnapToPixels(font.GetGlyphInfo(0x20)->advance * s, p);

  // The first line starts at the text start even when the text is empty. An empty last line is
  // dropped below.
  NewLine(text.data);
  for (std::int32_t i = 0; i < text.length; ++i) {
    const std::uint16_t c = text.data[i];
    // A line feed closes the current line and opens the next one just after it. The feed itself is
    // never counted in a line.
    if (c == 0x0A) {
      CloseLine(mLines[mLines.count - 1]);
      NewLine(text.data + i + 1);
      continue;
    }
    sTextLine& line = mLines[mLines.count - 1];
    // Width accumulates without letter spacing. The test below adds one spacing per gap (count −
    // 1), and CloseLine adds the spacing for good.
    line.width += Advance(c);
    line.count += 1;
    // Example: width 98 after 3 characters with spacing 1 tests 98 + 2 = 100. The line breaks only
    // when maxWidth is below 100, and the moved tail keeps growing on the new line.
    if (maxWidth < line.width + mLetterSpacing * static_cast<float>(line.count - 1))
      BreakLine(mLines.count - 1);
  }
  // An empty last line, from an empty text or a text ending in a line feed, is removed rather than
  // closed. Empty lines between two feeds stay.
  if (mLines[mLines.count - 1].count == 0) {
    mLines.removeAt(mLines.count - 1);
  } else {
    CloseLine(mLines[mLines.count - 1]);
  }
  // No spacing below the last line.
  if (mLines.count > 0) mLines[mLines.count - 1].height -= mLineSpacing;
}

// Each line's height is the line spacing plus the font size at the current scale, with the font
// size truncated to a whole number first. WrapText or BreakLine then fill in the width and count.
void cGUITextCreator::NewLine(const std::uint16_t* start) {
  sTextLine& line = mLines.add();
  line.start = start;
  const float fontSize =
      mFont != nullptr ? static_cast<float>(static_cast<std::int32_t>(mFont->GetFontSize())) : 0.0f;
  line.height = mLineSpacing + mGlyphScale * fontSize;
}

// Drops trailing line feeds and, with trim on, trailing spaces, taking one space width off for
// each. It then adds the letter spacing for the gaps between the characters left.
void cGUITextCreator::CloseLine(sTextLine& line) {
  while (line.count > 0) {
    const std::uint16_t last = line.start[line.count - 1];
    if (last == 0x0A) {
      line.count -= 1;
    } else if (mTrim && isSpace(last)) {
      line.count -= 1;
      line.width -= mSpaceWidth;
    } else {
      break;
    }
  }
  line.width += mLetterSpacing * static_cast<float>(line.count - 1);
  // With no characters left, count − 1 is −1 and the step above subtracts one spacing, so the
  // width is set back to 0.
  if (line.count == 0) line.width = 0.0f;
}

// Splits the last line at FindBreakPos and moves the tail to a new line, carrying its width along.
// Example: "ab cd" without Japanese rules breaks at index 3, after the space, so "cd" moves with
// its two advances. CloseLine then trims the space off "ab " when trim is on.
void cGUITextCreator::BreakLine(std::int32_t lineIndex) {
  sTextLine& line = mLines[lineIndex];
  // A single character wider than the box stays: moving it would leave an
  // empty line behind and the character as wide as before.
  if (line.count <= 1) {
    line.forced = true;
    return;
  }
  float moved = 0.0f;
  std::int32_t keep = FindBreakPos(line, moved);
  // No break is allowed, so the line is cut inside a word: only its last character moves on.
  if (keep < 0) {
    keep = line.count - 1;
    moved = Advance(line.start[keep]);
    line.forced = true;
  }
  const std::int32_t movedCount = line.count - keep;
  line.count = keep;
  line.width -= moved;
  const std::uint16_t* next = line.start + keep;
  CloseLine(line);
  NewLine(next);
  // The array may have grown: no reference to `line` from here on.
  sTextLine& opened = mLines[mLines.count - 1];
  opened.count = movedCount;
  opened.width = moved;
}

// A break is refused when n may not start a line or e may not end one. Between two characters
// below 0x3000, a break is refused unless one of them is 0x20. Between two at or above 0x3000, it
// is allowed unless either is in the inseparable table. A mix of the two ranges may always break.
// Example: 0x3042 then 0x3044 may break, while 'a' then 'b' may not.
bool cGUITextCreator::IsKinsokuBreakRefused(std::uint16_t e, std::uint16_t n) {
  if (contains(kNoLineStart, n) || contains(kNoLineEnd, e)) return true;
  if (e < 0x3000 && n < 0x3000) return e != 0x20 && n != 0x20;
  if (e >= 0x3000 && n >= 0x3000) return contains(kInseparable, e) || contains(kInseparable, n);
  return false;
}

std::int32_t cGUITextCreator::FindBreakPos(const sTextLine& line, float& moved) const {
  moved = 0.0f;
  if (!mJapanese) {
    // Without Japanese rules the break goes after the last space. The space stays on the old line,
    // where CloseLine may trim it, and is not counted in moved.
    for (std::int32_t i = line.count - 1; i >= 0; --i) {
      const std::uint16_t c = line.start[i];
      if (c == 0x20) return i + 1;
      moved += Advance(c);
    }
    return -1;
  }
  // Each pair (e, n) is tested from the end, and the first allowed pair breaks before n. A pair
  // needs two characters, so i starts at count − 2, and every n passed is added to moved.
  for (std::int32_t i = line.count - 2; i >= 0; --i) {
    const std::uint16_t e = line.start[i];
    const std::uint16_t n = line.start[i + 1];
    if (!IsKinsokuBreakRefused(e, n)) {
      if (n != 0x20) moved += Advance(n);
      return i + 1;
    }
    moved += Advance(n);
  }
  return -1;
}

// ---------------------------------------------------------------- aligning

void cGUITextCreator::SetAlign(std::int32_t vertical, std::int32_t horizontal, float width, float height,
                               const Jy::PureUcs2& listPrefix, float listIndent) {
  // Horizontal 1 and 3 are not valid codes, and neither is any value above 7.
  const bool verticalValid = vertical >= vNone && vertical <= vBottom;
  const bool horizontalValid =
      horizontal == hNone || horizontal == hCentre || (horizontal >= hLeft && horizontal <= hList);
  // Logged only once for the creator's whole life.
  if ((!verticalValid || !horizontalValid) && !mLoggedAlign) {
    JY_LOG(log_gui, Jy::logError, "text alignment %n, %n is not valid: that axis is left as it is", vertical,
           horizontal);
    mLoggedAlign = true;
  }
  if (verticalValid && vertical != vNone) {
    float total = 0.0f;
    for (const sTextLine& line : mLines) total += line.height;
    // Example: lines totalling 60 in a box 100 high start at y 0 for top, 20 for centre and 40 for
    // bottom. A block taller than the box gets a negative start for centre and bottom.
    float y = vertical == vTop ? 0.0f : vertical == vCentre ? (height - total) / 2.0f : height - total;
    for (sTextLine& line : mLines) {
      line.y = y;
      y += line.height;
    }
  }
  if (!horizontalValid) return;
  float widest = 0.0f;
  // Only hBlock uses widest. It shifts every line by the same amount, so the lines keep a common
  // left edge.
  for (const sTextLine& line : mLines) widest = std::max(widest, line.width);
  bool withinItem = false;
  for (sTextLine& line : mLines) {
    switch (horizontal) {
      case hCentre:
        line.x = (width - line.width) / 2.0f;
        break;
      case hLeft:
        line.x = 0.0f;
        break;
      case hRight:
        line.x = width - line.width;
        break;
      case hBlock:
        line.x = (width - widest) / 2.0f;
        break;
      case hList:
        // A line is an item when it begins with the prefix, and every line is one when the prefix
        // is empty. An item starts at 0 and its width grows by the indent. The lines after it are
        // indented until an empty line ends the item, and lines before any item start at 0.
        if (listPrefix.length == 0 || startsWith(line.start, line.count, listPrefix)) {
          line.x = 0.0f;
          line.width += listIndent;
          withinItem = true;
        } else {
          if (line.count == 0) withinItem = false;
          line.x = withinItem ? listIndent : 0.0f;
        }
        break;
      default:
        break;
    }
  }
}

// Measures the block: x is the leftmost line start, width runs from there to the rightmost line
// end, height sums all lines, and y is the first line's. forced is set if any line was forced.
// With no lines the info is all zero.
void cGUITextCreator::GetTextInfo(sTextInfo& info) const {
  info = sTextInfo{};
  info.lineCount = mLines.count;
  if (mLines.count == 0) return;
  info.y = mLines[0].y;
  info.x = mLines[0].x;
  for (const sTextLine& line : mLines) info.x = std::min(info.x, line.x);
  for (const sTextLine& line : mLines) {
    info.width = std::max(info.width, line.x + line.width - info.x);
    info.height += line.height;
    info.forced = info.forced || line.forced;
  }
}

cGUITextCreator::sTextInfo cGUITextCreator::GetTextInfo(const Jy::PureUcs2& text, const cGUIBasicFont& font,
                                                        std::int32_t size, float width, float height,
                                                        std::int32_t vertical, std::int32_t horizontal,
                                                        float letterSpacingFactor, bool trim,
                                                        float lineSpacingFactor, bool absolute) {
  WrapText(text, font, size, width, height, letterSpacingFactor, trim, lineSpacingFactor, absolute);
  // No list prefix is passed here, so hList would treat every line as an item.
  SetAlign(vertical, horizontal, width, height, Jy::PureUcs2(), 0.0f);
  sTextInfo info;
  GetTextInfo(info);
  return info;
}

// ---------------------------------------------------------------- quads

void cGUITextCreator::CreateRenderableFromLine(const sTextLine& line, const cGUIBasicFont& font) {
  const float p = VertexToPixelScale();
  const float s = mGlyphScale;
  float pen = SnapToPixels(line.x, p);
  // Layout y grows downward but vertex y grows upward, so the line's top is its negated y.
  const float top = -SnapToPixels(line.y, p);
  // A font that draws whole strings builds its line itself.
  if (font.IsWholeString()) {
    // The font's own builder writes into the same scratch buffers and counts. Its false return is
    // logged as the quad bound.
    if (!font.CreateRenderable(mEffectiveSize, Jy::PureUcs2(line.start, line.count), Jy::Point2_float{pen, top},
                               mIndices.get(), mVertices.get(), mVertexCount, mIndexCount, kMaxVertices,
                               kMaxIndices))
      LogQuadBound();
    return;
  }
  const float bottom = top - font.GetFontSize() * s;
  for (std::int32_t i = 0; i < line.count; ++i) {
    const std::uint16_t c = line.start[i];
    // Spaces draw nothing and only move the pen.
    if (isSpace(c)) {
      pen += mSpaceWidth + mLetterSpacing;
      continue;
    }
    const sGlyph* g = font.GetGlyphInfo(c);
    // A character with no glyph ends this line's quads, so the rest of the line draws nothing.
    if (g == nullptr) return;
    // The bound covers the whole text. Once it is reached, the rest of this line is dropped and
    // the later lines stop at this same check.
    if (mVertexCount + 4 > kMaxVertices) {
      LogQuadBound();
      return;
    }
    // The quad is as wide as the advance. Texture corners u0/v0 sit at the top-left and u1/v1 at
    // the bottom-right.
    const float w = g->advance * s;
    // Indices fit in 16 bits because the vertex bound, 6400, is below 65536.
    const auto b = static_cast<std::uint16_t>(mVertexCount);
    sVertex* v = mVertices.get() + mVertexCount;
    v[0] = sVertex{pen, top, 0.0f, g->u0, g->v0};
    v[1] = sVertex{pen, bottom, 0.0f, g->u0, g->v1};
    v[2] = sVertex{pen + w, bottom, 0.0f, g->u1, g->v1};
    v[3] = sVertex{pen + w, top, 0.0f, g->u1, g->v0};
    std::uint16_t* index = mIndices.get() + mIndexCount;
    // The vertices run top-left, bottom-left, bottom-right, top-right. The two triangles (1,2,0)
    // and (2,3,0) share the diagonal from vertex 0 to vertex 2.
    const std::uint16_t order[6] = {1, 2, 0, 2, 3, 0};
    for (std::int32_t k = 0; k < 6; ++k) index[k] = static_cast<std::uint16_t>(b + order[k]);
    mVertexCount += 4;
    mIndexCount += 6;
    pen += w + mLetterSpacing;
  }
}

// The flag is set either way, so the warning appears once for the creator's life.
void cGUITextCreator::LogQuadBound() {
  if (!mLoggedQuadBound)
    JY_LOG(log_gui, Jy::logWarning, "a GUI text needs more than %n glyphs: the rest is cut", kMaxQuads);
  mLoggedQuadBound = true;
}

// Builds from mLines as they stand, so it must follow a layout. A font without glyphs gives zero
// quads.
void cGUITextCreator::BuildQuads(const cGUIBasicFont& font) {
  mVertexCount = 0;
  mIndexCount = 0;
  if (!font.HasGlyphs()) return;
  for (const sTextLine& line : mLines) CreateRenderableFromLine(line, font);
}

// The quads are built even without a context or a renderable. In that case they stay in the
// scratch buffers only.
void cGUITextCreator::CreateRenderable(cRenderable& target, const cGUIBasicFont& font) {
  BuildQuads(font);
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  Jy::GraphicsContext* context = holder != nullptr ? holder->GetGraphicsContext() : nullptr;
  if (context != nullptr && target.renderable != nullptr) Commit(target, *context);
}

// Capacities only grow. Old buffers are removed and the renderable is uploaded again at the larger
// of the need and the old capacity. Example: capacities 400/600 and a need of 480 vertices and 300
// indices give buffers of 480/600.
void cGUITextCreator::Reserve(cRenderable& target, std::int32_t vertices, std::int32_t indices,
                              Jy::GraphicsContext& context) {
  if (target.renderable == nullptr || (vertices <= target.vertexCapacity && indices <= target.indexCapacity))
    return;
  Jy::SimpleDynamicRenderable& r = *target.renderable;
  // Zero capacities mean no buffers were made yet, so there is nothing to remove.
  if (target.vertexCapacity > 0 || target.indexCapacity > 0) r.removeFrom(context);
  target.vertexCapacity = std::max(vertices, target.vertexCapacity);
  target.indexCapacity = std::max(indices, target.indexCapacity);
  r.vertexCount = target.vertexCapacity;
  r.indexCount = target.indexCapacity;
  r.upload(context, false);
}

void cGUITextCreator::Commit(cRenderable& target, Jy::GraphicsContext& context) {
  Jy::SimpleDynamicRenderable& r = *target.renderable;
  Reserve(target, mVertexCount, mIndexCount, context);
  target.vertexCount = mVertexCount;
  target.indexCount = mIndexCount;
  // Moves on to the next buffer set before writing this build into it.
  r.currentSet = (r.currentSet + 1) % Jy::SimpleDynamicRenderable::bufferSets;
  r.drawCount = 1;
  // The draw record is written fresh before any lock. An empty text, or a failed lock or unlock,
  // therefore leaves it without this build's index count.
  r.draws[0] = Jy::SimpleDynamicRenderable::DrawRecord{Jy::SimpleDynamicRenderable::triangles, 0, 0};
  if (mVertexCount == 0) return;
  void* vertices = r.lockVertexStream(context, 0);
  if (vertices == nullptr) return;
  std::memcpy(vertices, mVertices.get(), sizeof(sVertex) * static_cast<std::size_t>(mVertexCount));
  const bool verticesKept = r.unlockVertexStream(context, 0);
  void* indices = r.lockIndexStream(context);
  if (indices == nullptr) return;
  std::memcpy(indices, mIndices.get(), sizeof(std::uint16_t) * static_cast<std::size_t>(mIndexCount));
  const bool indicesKept = r.unlockIndexStream(context);
  // The index count is set only when both unlocks report success.
  if (verticesKept && indicesKept) r.draws[0].count = static_cast<std::uint32_t>(mIndexCount);
}

// ---------------------------------------------------------------- lists

void cGUITextCreator::CreateListText(const Jy::PureUcs2& text, const Jy::PureUcs2& itemPrefix,
                                     cRenderable& target, const cGUIBasicFont& font, std::int32_t size,
                                     std::int32_t minimumSize, float width, float height,
                                     std::int32_t vertical, std::int32_t horizontal, bool trim,
                                     float lineSpacingFactor) {
  LayoutListText(text, itemPrefix, font, size, minimumSize, width, height, vertical, horizontal, trim,
                 lineSpacingFactor);
  CreateRenderable(target, font);
}

// Works in the four numbered steps below, all writing to the creator's lines and fields. The final
// SetAlign uses the prefix and the indent of the last size tried.
void cGUITextCreator::LayoutListText(const Jy::PureUcs2& text, const Jy::PureUcs2& itemPrefix,
                                     const cGUIBasicFont& font, std::int32_t size, std::int32_t minimumSize,
                                     float width, float height, std::int32_t vertical,
                                     std::int32_t horizontal, bool trim, float lineSpacingFactor) {
  const std::int32_t n = itemPrefix.length;
  // 1. The copy keeps each prefix's last character only; items are
  //    recorded by where that character lies in the given text.
  std::int32_t items[kMaxListItems];
  std::int32_t itemCount = 0;
  std::int32_t copied = 0;
  bool cut = false;
  for (std::int32_t i = 0; i < text.length; ++i) {
    // The copy bound stops the scan: everything after it is dropped, and this is logged below.
    if (copied == kMaxListCharacters) {
      cut = true;
      break;
    }
    // Example: a 3-unit prefix at position 10 sets i to 12, records 12 and copies only text[12].
    // Past 100 items, prefixes are copied whole as plain characters.
    if (n > 0 && startsWith(text.data + i, text.length - i, itemPrefix)) {
      if (itemCount < kMaxListItems) {
        i += n - 1;
        items[itemCount++] = i;
      } else {
        cut = true;
      }
    }
    mListCopy[copied++] = text.data[i];
  }
  if (cut && !mLoggedListBound) {
    JY_LOG(log_gui, Jy::logWarning,
           "a GUI list text is longer than %n characters (the rest is cut) or has more than %n items (the "
           "others are plain lines)",
           kMaxListCharacters, kMaxListItems);
    mLoggedListBound = true;
  }
  // Lines laid out from this copy point into mListCopy, which the next list layout overwrites.
  const Jy::PureUcs2 copy(mListCopy.get(), copied);

  // 2. The largest size from the scaled one down by 2 that fits; a start
  //    below the minimum is laid out at the minimum.
  std::int32_t tried = static_cast<std::int32_t>(FontScale() * static_cast<float>(size));
  if (tried < minimumSize) tried = minimumSize;
  float indent = 0.0f;
  while (tried >= minimumSize) {
    const float s = font.GetScaleMultiplier(tried) * 0.01f;
    indent = 0.0f;
    // The indent is the prefix width at this size: each prefix character's advance plus s times
    // the font's scale.
    for (std::int32_t k = 0; k < n; ++k) {
      const sGlyph* g = font.GetGlyphInfo(itemPrefix.data[k]);
      indent += (g != nullptr ? g->advance * s : 0.0f) + s * font.GetScale();
    }
    // Wrapped in the width less the indent, with no letter spacing. It is absolute because tried
    // is already scaled.
    WrapText(copy, font, tried, width - indent, height, 0.0f, trim, lineSpacingFactor, true);
    SetAlign(vTop, hLeft, width, height, Jy::PureUcs2(), 0.0f);
    sTextInfo info;
    GetTextInfo(info);
    // Fits when the block starts inside the box and ends within it, with 0.01 of slack on the far
    // edges.
    if (info.x >= 0.0f && info.y >= 0.0f && info.x + info.width - 0.01f < width &&
        info.y + info.height - 0.01f < height)
      break;
    tried -= 2;
  }

  // 3. Item lines show the whole prefix from the given text.
  std::int32_t from = 0;
  // Items are in text order and from only moves forward. Each item therefore claims the first
  // later line whose characters equal the given text from its recorded position on.
  for (std::int32_t k = 0; k < itemCount; ++k) {
    const std::int32_t q = items[k];
    for (std::int32_t l = from; l < mLines.count; ++l) {
      sTextLine& line = mLines[l];
      // Empty lines are skipped, and so are lines that would run past the given text's end.
      if (line.count < 1 || q + line.count > text.length) continue;
      if (std::memcmp(line.start, text.data + q, static_cast<std::size_t>(line.count) * 2) != 0) continue;
      // The line is re-pointed into the given text, n − 1 units earlier, so it shows the whole
      // prefix.
      line.start = text.data + q - (n - 1);
      line.count += n - 1;
      from = l + 1;
      break;
    }
  }

  // 4. Items at 0, their continuations after the bullet.
  SetAlign(vertical, horizontal, width, height, itemPrefix, indent);
}

// ---------------------------------------------------------------- upper case

void cGUITextCreator::MakeUpper(const Jy::PureUcs2& text, Jy::StaticUcs2& output) {
  // Converts at most the output's capacity, so a longer text is cut without a message.
  const std::int32_t n = std::min(text.length, output.capacity);
  for (std::int32_t i = 0; i < n; ++i) {
    std::uint16_t c = text.data[i];
    // Latin-1 0xE0–0xF6 and 0xF8–0xFD move down 0x20, as ASCII letters do; for example, 0xE9
    // becomes 0xC9. 0xF7, which lies between the ranges, and 0xFE–0xFF stay unchanged.
    if ((c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFD)) {
      c = static_cast<std::uint16_t>(c - 0x20);
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<std::uint16_t>(c - 0x20);
    }
    output.data[i] = c;
  }
  output.length = n;
}

}  // namespace GUI
