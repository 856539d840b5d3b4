#pragma once

#include <cstdint>
#include <vector>

#include "dmd/DmxDump.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/load/Loadable.h"

// A dot-matrix picture: dot values 0 to 2 and 3 for transparent, packed four
// to a byte (the first dot of a byte in its lowest two bits), row after row
// with no gap at row ends. The pixel block belongs to the store the image
// was made with: the device's of the table that shows it.
//
// On file an image is a record of width and height (u16 each) and its packed
// dots. A plain image (a movie frame) stores the whole bytes of w × h dots;
// a glyph stores w × h dots rounded up to a byte and gains a one-dot frame
// all round: every transparent dot next to an opaque one along a row or
// column takes the border colour, and the image is 2 dots wider and higher.
class DotMatrixImage : public DmxSafeDump::Node, public Jy::Loadable {
 public:
  static constexpr std::int32_t kPlain = -1;
  static constexpr std::uint8_t kTransparent = 3;

  DotMatrixImage() = default;
  // kPlain, or a glyph's border colour (a dot value 0 to 3); the store that
  // keeps the pixel blocks it reads.
  explicit DotMatrixImage(std::int32_t borderColour,
                          DotMatrixImageRepository& store = dotMatrixImageRepository)
      : borderColour_(borderColour), store_(&store) {}

  // Reads one image record, in the form the border colour says.
  bool loadableLoad(const Jy::PureString& path, Jy::InputStream& stream, Jy::LoadEvents* events) override;
  // Back to an empty image; the store keeps the block.
  void loadableDestroy() override;

  // Reads a record from the stream's position; `scratch` is working memory
  // the caller may reuse between records. False, with the image empty and
  // `why` saying what was wrong, for a record the stream does not hold whole.
  bool readRecord(Jy::InputStream& stream, std::vector<std::uint8_t>& scratch, const char*& why);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t borderColour() const { return borderColour_; }
  void setBorderColour(std::int32_t colour) { borderColour_ = colour; }
  // Null while the image is empty.
  const std::uint8_t* pixels() const { return pixels_; }
  // The dot value at (x, y), which must lie inside the image.
  std::uint8_t dot(std::int32_t x, std::int32_t y) const;

  // Bytes of the block of an image of that many dots: every dot has its two
  // bits (a plain image's file holds only the whole bytes; the rest of its
  // block is transparent).
  static std::int64_t blockBytes(std::int64_t dots) { return (dots + 3) / 4; }

 private:
  void clear();

  const std::uint8_t* pixels_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t borderColour_ = kPlain;
  DotMatrixImageRepository* store_ = &dotMatrixImageRepository;
};
