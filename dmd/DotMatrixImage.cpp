/*
 * Reads image records into blocks of 2-bit dots and hands each finished block to the repository,
 * keeping the shared copy it returns. For glyphs, frameGlyph adds a one-dot frame. The scratch
 * buffer holds the stored bytes, followed by the framed block for a glyph. dotAt and setDot find
 * dot k in byte k >> 2 at bit 2 × (k & 3).
 */
#include "dmd/DotMatrixImage.h"

#include <algorithm>

#include "dmd/DotMatrixFileReads.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/io/InputStream.h"

namespace {

// Dot 6, for example, is bits 4 and 5 of byte 1.
std::uint8_t dotAt(const std::uint8_t* block, std::int64_t k) {
  return static_cast<std::uint8_t>(block[k >> 2] >> (2 * (k & 3)) & 3);
}

void setDot(std::uint8_t* block, std::int64_t k, std::uint8_t value) {
  const std::int32_t shift = static_cast<std::int32_t>(2 * (k & 3));
  // The two bits are cleared before the value is ORed in; a value above 3 would set bits of the
  // next dot.
  block[k >> 2] = static_cast<std::uint8_t>((block[k >> 2] & ~(3 << shift)) | value << shift);
}

// The glyph's block: the stored w × h dots moved in by one dot, and the
// border colour on every still transparent dot beside an opaque one.
void frameGlyph(const std::uint8_t* stored, std::int32_t w, std::int32_t h, std::uint8_t border,
                std::uint8_t* block) {
  // Framed rows are w + 2 dots wide; stored rows are w dots with no padding.
  const std::int64_t width = std::int64_t{w} + 2;
  for (std::int64_t r = 0; r < h; ++r) {
    for (std::int64_t c = 0; c < w; ++c) {
      const std::uint8_t value = dotAt(stored, r * w + c);
      if (value == DotMatrixImage::kTransparent) continue;
      // The stored dot moves down one row and right one column in the framed block.
      const std::int64_t at = (r + 1) * width + (c + 1);
      setDot(block, at, value);
      // Every neighbour lies inside the frame ring, so none falls outside the block. Only
      // transparent dots take the border, and an opaque dot reached later overwrites a border dot
      // placed before it, so the frame never covers the glyph.
      for (const std::int64_t neighbour : {at + 1, at - 1, at + width, at - width}) {
        if (dotAt(block, neighbour) == DotMatrixImage::kTransparent) setDot(block, neighbour, border);
      }
    }
  }
}

}  // namespace

bool DotMatrixImage::loadableLoad(const Jy::PureString& path, Jy::InputStream& stream, Jy::LoadEvents*) {
  std::vector<std::uint8_t> scratch;
  const char* why = nullptr;
  if (!readRecord(stream, scratch, why)) return failDotMatrixLoad("image", path, why);
  return true;
}

void DotMatrixImage::loadableDestroy() { clear(); }

void DotMatrixImage::clear() {
  pixels_ = nullptr;
  width_ = 0;
  height_ = 0;
}

bool DotMatrixImage::readRecord(Jy::InputStream& stream, std::vector<std::uint8_t>& scratch,
                                const char*& why) {
  clear();
  std::uint16_t w = 0;
  std::uint16_t h = 0;
  if (!readDotMatrixU16(stream, w) || !readDotMatrixU16(stream, h)) {
    why = "an image record is cut short";
    return false;
  }
  const bool plain = borderColour_ == kPlain;
  const std::int64_t dots = std::int64_t{w} * h;
  // A plain image stores only its whole bytes.
  const std::int64_t stored = plain ? dots / 4 : blockBytes(dots);
  if (!stream.mayHold_(stored)) {
    why = "an image claims more dots than the file holds";
    return false;
  }
  const std::int64_t outerDots = plain ? dots : (std::int64_t{w} + 2) * (std::int64_t{h} + 2);
  const std::int64_t length = blockBytes(outerDots);
  // At most 65537² dots: both fit a 32-bit count of bytes.
  scratch.assign(static_cast<std::size_t>(plain ? length : stored + length), 0xFF);
  std::uint8_t* const storedBytes = scratch.data();
  if (stream.read_(storedBytes, static_cast<std::int32_t>(stored)) != stored) {
    why = "an image record is cut short";
    return false;
  }
  const std::uint8_t* block = storedBytes;
  if (!plain) {
    // A border outside the dot values would spill into the neighbouring dots.
    const auto border = static_cast<std::uint8_t>(std::clamp(borderColour_, 0, 3));
    std::uint8_t* framed = storedBytes + stored;
    frameGlyph(storedBytes, w, h, border, framed);
    block = framed;
  }
  // The store may return a block that other images share, so the pixels are never written through
  // this pointer.
  pixels_ = store_->add(block, static_cast<std::int32_t>(length));
  width_ = plain ? w : w + 2;
  height_ = plain ? h : h + 2;
  return true;
}

std::uint8_t DotMatrixImage::dot(std::int32_t x, std::int32_t y) const {
  // Row-major, matching the packing; no bounds check is made.
  return dotAt(pixels_, std::int64_t{y} * width_ + x);
}
