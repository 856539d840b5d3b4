/*
 * Turns font, movie and present-buffer files into DotMatrixPicture values using the device's
 * loaders, and draws a list of pictures into a PNG. Each file reader checks the byte size first,
 * feeds the bytes to the loader through a memory stream and passes the loader's reason back on
 * failure. Loaded images are copied dot by dot through pictureOfImage, while a present buffer is
 * copied straight into a device-sized picture. writePicturesPng measures the whole layout in a
 * first pass, then fills a transparent frame with one 4 × 4 pixel block per visible dot.
 */
#include "tools/dmd/DotMatrixDump.h"

#include <algorithm>

#include "dmd/DmxDump.h"
#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixFont.h"
#include "dmd/DotMatrixImage.h"
#include "dmd/DotMatrixMovie.h"
#include "dmd/DotMatrixPalette.h"
#include "dmd/GameServices.h"
#include "host/FrameImage.h"
#include "host/Screenshot.h"
#include "jy/io/InputStream.h"

namespace JyTool {

namespace {

// Each dot becomes a 4 × 4 block of PNG pixels.
constexpr std::int32_t kPixelsPerDot = 4;

// The memory stream takes an int32 size, so larger files are refused before that cast.
bool fitsStream(const std::vector<std::uint8_t>& bytes, std::string& error) {
  if (bytes.size() > 0x7FFFFFFF) {
    error = "the file is too large";
    return false;
  }
  return true;
}

}  // namespace

// `inset` dots are cut from each side, e.g. a 7 × 9 image with inset 1 gives 5 × 7; an image
// smaller than twice the inset gives 0 × 0.
DotMatrixPicture pictureOfImage(const DotMatrixImage& image, std::int32_t inset) {
  DotMatrixPicture picture;
  picture.width = std::max(image.width() - 2 * inset, 0);
  picture.height = std::max(image.height() - 2 * inset, 0);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) picture.dots.push_back(image.dot(x + inset, y + inset));
  }
  return picture;
}

// The caller must pass at least kBufferSize bytes, all of which are copied.
DotMatrixPicture pictureOfBuffer(const std::uint8_t* presentBuffer) {
  DotMatrixPicture picture{DotMatrixDevice::kWidth, DotMatrixDevice::kHeight, {}};
  picture.dots.assign(presentBuffer, presentBuffer + DotMatrixDevice::kBufferSize);
  return picture;
}

bool readFontFile(const std::vector<std::uint8_t>& bytes, DotMatrixFontArt& font, std::string& error) {
  if (!fitsStream(bytes, error)) return false;
  // A transparent frame leaves every stored dot as it is, one dot in.
  DmxSafeDump owned;
  DotMatrixFont loaded(owned, 0, 0, DotMatrixImage::kTransparent);
  // The cast is in range because fitsStream passed.
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  const char* why = nullptr;
  if (!loaded.read(stream, why)) {
    error = why;
    return false;
  }
  font = DotMatrixFontArt{};
  for (std::int32_t i = 0; i < loaded.glyphCount(); ++i) {
    const DotMatrixFont::Glyph& glyph = loaded.glyph(i);
    // Code and advance are narrowed to the art's u16 fields, and the image is cut by one dot on
    // each side to drop the glyph's frame.
    font.glyphs.push_back(DotMatrixGlyphArt{static_cast<std::uint16_t>(glyph.code),
                                            static_cast<std::uint16_t>(glyph.advance),
                                            pictureOfImage(*glyph.image, 1)});
  }
  return true;
}

bool readMovieFile(const std::vector<std::uint8_t>& bytes, DotMatrixMovieArt& movie, std::string& error) {
  if (!fitsStream(bytes, error)) return false;
  DmxProcessDump playing;
  DmxProcessDump stopped;
  auto* loaded = dotMatrixNew<DotMatrixMovie>(playing, stopped, 0.0f);
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  const char* why = nullptr;
  if (!loaded->read(stream, why)) {
    error = why;
    return false;
  }
  movie = DotMatrixMovieArt{};
  for (std::int32_t i = 0; i < loaded->frameCount(); ++i)
    movie.frames.push_back(pictureOfImage(loaded->frame(i)));
  return true;
}

bool readPresentBuffer(const std::vector<std::uint8_t>& bytes, DotMatrixPicture& picture,
                       std::string& error) {
  // The size must match exactly before any value is looked at.
  if (bytes.size() != static_cast<std::size_t>(DotMatrixDevice::kBufferSize)) {
    error = "a present buffer holds 4096 bytes";
    return false;
  }
  // Values above 2 are refused, so a buffer never holds the transparent value 3.
  if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t value) { return value > 2; })) {
    error = "a present buffer holds dot values 0 to 2";
    return false;
  }
  picture = pictureOfBuffer(bytes.data());
  return true;
}

bool writePicturesPng(const std::vector<DotMatrixPicture>& pictures, bool sideBySide, const std::string& path,
                      std::string& error) {
  std::int64_t width = 0;
  std::int64_t height = 0;
  for (const DotMatrixPicture& picture : pictures) {
    // The gap is 1 only once something lies along the layout axis; e.g. widths 5 and 3 side by
    // side give 5, then 5 + 1 + 3 = 9.
    const std::int64_t gap = (sideBySide ? width : height) > 0 ? 1 : 0;
    if (sideBySide) {
      width += gap + picture.width;
      height = std::max<std::int64_t>(height, picture.height);
    } else {
      height += gap + picture.height;
      width = std::max<std::int64_t>(width, picture.width);
    }
  }
  Host::FrameImage frame;
  // The pixel size is checked against the int32 range before the casts to int.
  if (width * kPixelsPerDot > 0x7FFFFFFF || height * kPixelsPerDot > 0x7FFFFFFF ||
      !frame.resizeTo(static_cast<int>(width * kPixelsPerDot), static_cast<int>(height * kPixelsPerDot))) {
    error = "nothing to draw, or too much";
    return false;
  }
  // All bytes start at 0, so undrawn pixels stay fully transparent.
  std::fill(frame.rgba.begin(), frame.rgba.end(), 0);
  const DotMatrixColourSet& colours = DotMatrixColors[0];
  std::int64_t originX = 0;
  std::int64_t originY = 0;
  for (const DotMatrixPicture& picture : pictures) {
    for (std::int32_t y = 0; y < picture.height; ++y) {
      for (std::int32_t x = 0; x < picture.width; ++x) {
        const std::uint8_t value = picture.at(x, y);
        if (value == DotMatrixImage::kTransparent) continue;
        // The level's own colour.
        const DotMatrixColour& colour = colours[static_cast<std::size_t>(4 * value)];
        for (std::int32_t py = 0; py < kPixelsPerDot; ++py) {
          // The frame's rows run from the bottom.
          const std::int64_t row = frame.height - 1 - ((originY + y) * kPixelsPerDot + py);
          for (std::int32_t px = 0; px < kPixelsPerDot; ++px) {
            const std::int64_t column = (originX + x) * kPixelsPerDot + px;
            // Four bytes per pixel, rows of frame.width pixels.
            std::uint8_t* pixel = frame.rgba.data() + (row * frame.width + column) * 4;
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
            pixel[3] = colour.a;
          }
        }
      }
    }
    // The origin must advance by the same one-dot gap the first pass counted.
    if (sideBySide) {
      originX += picture.width + 1;
    } else {
      originY += picture.height + 1;
    }
  }
  return Host::writePng(frame, path, error);
}

}  // namespace JyTool
