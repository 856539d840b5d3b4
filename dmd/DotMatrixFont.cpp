/*
 * Reads a font file into an arena array of glyphs, each holding a framed glyph image whose node
 * joins the owner's list and whose pixel block goes to the store. The array is sorted by code once
 * all entries are read, so findGlyph can binary-search it. getText then walks UTF-16 units through
 * findGlyph and places the found images into a DotMatrixText. clearGlyphs only drops the array
 * pointer, so a read can follow another without freeing anything here.
 */
#include "dmd/DotMatrixFont.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "dmd/DotMatrixFileReads.h"
#include "dmd/DotMatrixImage.h"
#include "dmd/DotMatrixText.h"
#include "dmd/GameServices.h"

namespace {

// Code, advance, width and height: the least a glyph entry takes.
constexpr std::int64_t kSmallestGlyphEntry = 8;

// Orders glyphs for quickSort, and with its second overload lets lazyBinarySearch compare a bare
// code against a glyph.
struct ByCode {
  std::int32_t compare(const DotMatrixFont::Glyph& a, const DotMatrixFont::Glyph& b) const {
    return compare(a.code, b);
  }
  std::int32_t compare(std::uint32_t code, const DotMatrixFont::Glyph& b) const {
    return code < b.code ? -1 : code > b.code ? 1 : 0;
  }
};

// Clamps a 64-bit pen position to 32 bits: 3000000000 gives 2147483647.
std::int32_t saturated(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

DotMatrixFont::DotMatrixFont(DmxSafeDump& owned, std::int32_t spacing, std::int32_t spaceAdvance,
                             std::uint8_t borderColour, DotMatrixImageRepository& store)
    : owned_(owned),
      store_(store),
      spacing_(spacing),
      borderColour_(std::min(borderColour, DotMatrixImage::kTransparent)),
      spaceAdvance_(spaceAdvance) {}

bool DotMatrixFont::loadableLoad(const Jy::PureString& path, Jy::InputStream& stream, Jy::LoadEvents*) {
  const char* why = nullptr;
  if (!read(stream, why)) return failDotMatrixLoad("font", path, why);
  return true;
}

void DotMatrixFont::loadableDestroy() { clearGlyphs(); }

void DotMatrixFont::clearGlyphs() {
  // The array is the arena's: it goes with it.
  glyphs_.items = nullptr;
  glyphs_.count = 0;
  height_ = 0;
}

bool DotMatrixFont::read(Jy::InputStream& stream, const char*& why) {
  // Done first so that any failure below leaves the font with no glyphs.
  clearGlyphs();
  std::uint16_t count = 0;
  if (!readDotMatrixU16(stream, count)) {
    why = "the glyph count is missing";
    return false;
  }
  // Rejects an impossible count before allocating: at most 65535 × 8 = 524280 bytes are asked of
  // the stream.
  if (!stream.mayHold_(count * kSmallestGlyphEntry)) {
    why = "the font claims more glyphs than the file holds";
    return false;
  }
  auto* glyphs = static_cast<Glyph*>(dotMatrixAllocate(std::int64_t{count} * std::int64_t{sizeof(Glyph)}));
  // One buffer shared by every record, so its memory is reused from glyph to glyph.
  std::vector<std::uint8_t> scratch;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint16_t code = 0;
    std::uint16_t advance = 0;
    if (!readDotMatrixU16(stream, code) || !readDotMatrixU16(stream, advance)) {
      why = "a glyph entry is cut short";
      return false;
    }
    auto* image = dotMatrixNew<DotMatrixImage>(static_cast<std::int32_t>(borderColour_), store_);
    // Handed to the owner before reading, so the image is owned even when its record fails.
    owned_.addNode(image);
    if (!image->readRecord(stream, scratch, why)) return false;
    new (glyphs + i) Glyph{code, image, advance};
  }
  glyphs_.items = glyphs;
  glyphs_.count = count;
  // Sorting after the loop is needed because the file may list codes in any order; the search and
  // the fallback to entry 0 both rely on it.
  glyphs_.quickSort(0, glyphs_.count - 1, ByCode{});
  // After sorting, entry 0 is the lowest-code glyph, so the height includes its frame.
  height_ = count > 0 ? glyphs_[0].image->height() : 0;
  return true;
}

const DotMatrixFont::Glyph* DotMatrixFont::findGlyph(std::uint32_t code) const {
  const std::int32_t index = glyphs_.lazyBinarySearch(code, ByCode{});
  return index >= 0 ? &glyphs_[index] : nullptr;
}

void DotMatrixFont::getText(DotMatrixText& text, const Jy::PureUcs2& units) const {
  const auto n = static_cast<std::uint32_t>(units.length);
  // At most one entry per unit, since spaces add none; the buffer only grows here.
  if (n > text.capacity()) text.setBufferSize(n);
  text.clear();
  // Wide enough for any text; positions beyond 32 bits are clamped.
  std::int64_t pen = 0;
  for (std::int32_t i = 0; i < units.length; ++i) {
    const std::uint16_t unit = units[i];
    // Both kinds of space only move the pen, even when the font has a glyph for them.
    if (unit == 0x20 || unit == 0xA0) {
      pen += spaceAdvance_;
      continue;
    }
    const Glyph* glyph = findGlyph(unit);
    if (glyph == nullptr) {
      // An unknown unit in an empty font is skipped without advancing; otherwise it shows the
      // lowest-code glyph.
      if (glyphs_.count == 0) continue;
      glyph = &glyphs_[0];
    }
    text.append(*glyph->image, saturated(pen), 0);
    pen += std::int64_t{glyph->advance} + spacing_;
  }
  // The last glyph's trailing spacing is taken off: advances 5 and spacing 1 put "AB" at 0 and 6,
  // pen ends at 12, width 11.
  text.setSize(saturated(pen - spacing_), height_);
}
