#pragma once

#include <cstdint>

#include "dmd/DmxDump.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/containers/StaticArray.h"
#include "jy/core/Ucs2.h"
#include "jy/load/Loadable.h"

class DotMatrixImage;
class DotMatrixText;

// A dot-matrix font: glyph images by character code (a UTF-16 unit), read
// from the table's font file, and the layout of texts with them.
//
// The file: u16 glyph count, then per glyph its u16 code, u16 advance in
// dots and a glyph image record (DotMatrixImage), in any code order.
class DotMatrixFont : public DmxSafeDump::Node, public Jy::Loadable {
 public:
  struct Glyph {
    std::uint32_t code;
    DotMatrixImage* image;
    std::int32_t advance;
  };

  // Glyph images go to the owner's list, their pixel blocks to the store;
  // `spacing` follows every glyph's advance, `spaceAdvance` is the advance
  // of a space and `borderColour` the dot value of the glyphs' frames (above
  // 3: transparent).
  DotMatrixFont(DmxSafeDump& owned, std::int32_t spacing, std::int32_t spaceAdvance,
                std::uint8_t borderColour, DotMatrixImageRepository& store = dotMatrixImageRepository);

  bool loadableLoad(const Jy::PureString& path, Jy::InputStream& stream, Jy::LoadEvents* events) override;
  // Back to a font without glyphs (its images stay in the owner's list).
  void loadableDestroy() override;

  // Reads a font file from the stream's position; false, with no glyphs and
  // `why` saying what was wrong, for a file the stream does not hold whole.
  bool read(Jy::InputStream& stream, const char*& why);

  // Lays the units out from x = 0: a space (0x20 or 0xA0) advances by the
  // space advance, every other unit places its glyph, or the lowest-code
  // glyph when the font lacks it, and advances by the glyph's advance and the
  // spacing. The text's width is the last pen position less the spacing, its
  // height the font's. A font without glyphs places nothing.
  void getText(DotMatrixText& text, const Jy::PureUcs2& units) const;

  // The glyph of a code, or null.
  const Glyph* findGlyph(std::uint32_t code) const;
  std::int32_t glyphCount() const { return glyphs_.count; }
  // Sorted by code.
  const Glyph& glyph(std::int32_t index) const { return glyphs_[index]; }
  // The image height of the lowest-code glyph, frame included; 0 without glyphs.
  std::int32_t height() const { return height_; }
  std::int32_t spacing() const { return spacing_; }
  std::int32_t spaceAdvance() const { return spaceAdvance_; }
  std::uint8_t borderColour() const { return borderColour_; }

 private:
  void clearGlyphs();

  DmxSafeDump& owned_;
  DotMatrixImageRepository& store_;
  Jy::StaticArrayBase<Glyph> glyphs_;
  std::int32_t height_ = 0;
  std::int32_t spacing_;
  std::uint8_t borderColour_;
  std::int32_t spaceAdvance_;
};
