#pragma once

#include <cstdint>

#include "dmd/DmxDump.h"
#include "dmd/DotMatrixImageRepository.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

class DotMatrixDisplay;
class DotMatrixFont;
class DotMatrixImage;
class DotMatrixMovie;
class DotMatrixPalette;
class DotMatrixText;

namespace Jy {
class InputStream;
class OutputStream;
}  // namespace Jy

// The native 128 × 32 dot-matrix display of one table: the present buffer of
// one dot value (0 unlit, 1 half, 2 fully lit) per dot, row by row, the
// palette the displays draw with, the fonts and movies read from the table's
// dotmatrix/ folder and the rendered displays. It knows nothing of scripts;
// the table host owns it and drives it on the main thread. Its objects live
// in the game's block arena.
class DotMatrixDevice {
 public:
  static constexpr std::int32_t kWidth = 128;
  static constexpr std::int32_t kHeight = 32;
  static constexpr std::int32_t kBufferSize = kWidth * kHeight;

  // The present buffer is not cleared (the host clears it); empty folder.
  DotMatrixDevice();
  DotMatrixDevice(const DotMatrixDevice&) = delete;
  DotMatrixDevice& operator=(const DotMatrixDevice&) = delete;
  // Destroys the stopped movies, the playing ones, everything owned, then
  // the store of their pixel blocks.
  ~DotMatrixDevice();

  // What every font and movie file name is put behind: the table's directory
  // and "dotmatrix/".
  void setFolder(const Jy::PureString& folder) { folder_ = folder; }
  const Jy::String& folder() const { return folder_; }

  DotMatrixDisplay* createDisplay();
  DotMatrixPalette* createPalette();
  // A stopped movie at that speed, its file (folder + name) queued with the
  // game's load repository.
  DotMatrixMovie* createMovie(const Jy::PureString& name, float framesPerSecond);
  // A font, its file queued like a movie's.
  DotMatrixFont* createFont(const Jy::PureString& name, std::int32_t spacing, std::int32_t spaceWidth,
                            std::uint8_t borderColour);

  // Fills the buffer with a dot value, 0 to 2; any other stops the program
  // (the displays draw only those).
  void clearPresentBuffer(std::uint8_t value);
  // Copies the image with its top-left dot at (x, y) into the buffer, inside
  // the clip rectangle and the display; transparent dots leave the buffer as
  // it is. Any position and clip are safe.
  void drawImage(const DotMatrixImage& image, std::int32_t x, std::int32_t y, std::int32_t clipX,
                 std::int32_t clipY, std::int32_t clipWidth, std::int32_t clipHeight);
  // Draws a laid-out text with its glyphs' own dots from (x, y) (the glyph
  // frames lie one dot outside); later glyphs win where they overlap.
  void drawText(const DotMatrixText& text, std::int32_t x, std::int32_t y, std::int32_t clipX,
                std::int32_t clipY, std::int32_t clipWidth, std::int32_t clipHeight);
  // Advances the playing movies by dt seconds.
  void process(float dt);

  // Every movie's state record, in creation order.
  void saveState(Jy::OutputStream& stream) const;
  // Reads the records back into the same movies; false, with no movie
  // changed, when a record is missing or damaged.
  bool loadState(Jy::InputStream& stream);

  std::uint8_t* presentBuffer() { return presentBuffer_; }
  const std::uint8_t* presentBuffer() const { return presentBuffer_; }
  DotMatrixPalette* palette() const { return palette_; }
  void setPalette(DotMatrixPalette* palette) { palette_ = palette; }
  std::int32_t movieCount() const { return movies_.count; }
  // The pixel blocks of this device's fonts and movies.
  const DotMatrixImageRepository& imageStore() const { return images_; }
  DotMatrixMovie& movie(std::int32_t index) const { return *movies_[index]; }

 private:
  void drawImageAt(const DotMatrixImage& image, std::int64_t x, std::int64_t y, std::int64_t clipX,
                   std::int64_t clipY, std::int64_t clipWidth, std::int64_t clipHeight);

  Jy::String folder_;
  std::uint8_t* presentBuffer_;
  DmxSafeDump owned_;
  DmxProcessDump playing_;
  DmxProcessDump stopped_;
  DotMatrixPalette* palette_ = nullptr;
  Jy::DynamicArray<DotMatrixMovie*> movies_;
  DotMatrixImageRepository images_;
};
