#include "dmd/DotMatrixDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dmd/DotMatrixDisplay.h"
#include "dmd/DotMatrixFont.h"
#include "dmd/DotMatrixImage.h"
#include "dmd/DotMatrixMovie.h"
#include "dmd/DotMatrixPalette.h"
#include "dmd/DotMatrixText.h"
#include "dmd/GameServices.h"
#include "jy/base/Fatal.h"
#include "jy/load/LoadRepository.h"

namespace {

static_assert(std::endian::native == std::endian::little, "four dots are stored as one little-endian word");

// Per image byte: its four dots as four buffer bytes, and a mask of the
// opaque ones, so that a byte is drawn with one read and one write.
struct ByteTables {
  std::uint32_t dots[256];
  std::uint32_t opaque[256];
};

constexpr ByteTables makeByteTables() {
  ByteTables tables{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    for (std::uint32_t i = 0; i < 4; ++i) {
      const std::uint32_t value = b >> (2 * i) & 3;
      tables.dots[b] |= value << (8 * i);
      if (value != DotMatrixImage::kTransparent) tables.opaque[b] |= 0xFFu << (8 * i);
    }
  }
  return tables;
}

constexpr ByteTables kByteTables = makeByteTables();

void drawDot(const std::uint8_t* pixels, std::int64_t k, std::uint8_t* out) {
  const auto value = static_cast<std::uint8_t>(pixels[k >> 2] >> (2 * (k & 3)) & 3);
  if (value != DotMatrixImage::kTransparent) *out = value;
}

// The usable part of a clip range on a display axis of `size` dots: its
// first dot and its length (below 1 when nothing is left).
void clipAxis(std::int64_t start, std::int64_t length, std::int64_t size, std::int64_t& first,
              std::int64_t& usable) {
  first = std::max<std::int64_t>(start, 0);
  usable = start + length > size ? size - first : length + std::min<std::int64_t>(start, 0);
}

}  // namespace

DotMatrixDevice::DotMatrixDevice()
    : presentBuffer_(static_cast<std::uint8_t*>(dotMatrixAllocate(kBufferSize))) {}

DotMatrixDevice::~DotMatrixDevice() {
  dotMatrixFree(presentBuffer_);
  movies_.destroy();
  stopped_.liquidateNodes();
  playing_.liquidateNodes();
  owned_.liquidateNodes();
  // No image of this device is left to point into it.
  images_.destroy();
}

DotMatrixDisplay* DotMatrixDevice::createDisplay() {
  auto* display = dotMatrixNew<DotMatrixDisplay>();
  owned_.addNode(display);
  return display;
}

DotMatrixPalette* DotMatrixDevice::createPalette() {
  auto* palette = dotMatrixNew<DotMatrixPalette>();
  owned_.addNode(palette);
  return palette;
}

DotMatrixMovie* DotMatrixDevice::createMovie(const Jy::PureString& name, float framesPerSecond) {
  auto* movie = dotMatrixNew<DotMatrixMovie>(playing_, stopped_, framesPerSecond, images_);
  Jy::String path = folder_;
  path += name;
  dotMatrixLoadRepository().add(path, *movie);
  movies_.add(movie);
  return movie;
}

DotMatrixFont* DotMatrixDevice::createFont(const Jy::PureString& name, std::int32_t spacing,
                                           std::int32_t spaceWidth, std::uint8_t borderColour) {
  auto* font = dotMatrixNew<DotMatrixFont>(owned_, spacing, spaceWidth, borderColour, images_);
  Jy::String path = folder_;
  path += name;
  dotMatrixLoadRepository().add(path, *font);
  owned_.addNode(font);
  return font;
}

void DotMatrixDevice::clearPresentBuffer(std::uint8_t value) {
  if (value >= DotMatrixImage::kTransparent) JY_FATAL("the present buffer holds dot values 0 to 2");
  std::memset(presentBuffer_, value, kBufferSize);
}

void DotMatrixDevice::drawImage(const DotMatrixImage& image, std::int32_t x, std::int32_t y,
                                std::int32_t clipX, std::int32_t clipY, std::int32_t clipWidth,
                                std::int32_t clipHeight) {
  drawImageAt(image, x, y, clipX, clipY, clipWidth, clipHeight);
}

void DotMatrixDevice::drawImageAt(const DotMatrixImage& image, std::int64_t x, std::int64_t y,
                                  std::int64_t clipX, std::int64_t clipY, std::int64_t clipWidth,
                                  std::int64_t clipHeight) {
  const std::uint8_t* pixels = image.pixels();
  if (pixels == nullptr) return;
  std::int64_t left = 0;
  std::int64_t width = 0;
  std::int64_t top = 0;
  std::int64_t height = 0;
  clipAxis(clipX, clipWidth, kWidth, left, width);
  clipAxis(clipY, clipHeight, kHeight, top, height);
  if (width < 1 || height < 1) return;

  // The drawn dots, bounds inclusive; a part one dot wide or high is drawn.
  const std::int64_t w = image.width();
  const std::int64_t firstColumn = std::max(left, x);
  const std::int64_t lastColumn = std::min(left + width - 1, x + w - 1);
  const std::int64_t firstRow = std::max(top, y);
  const std::int64_t lastRow = std::min(top + height - 1, y + std::int64_t{image.height()} - 1);
  if (lastColumn < firstColumn || lastRow < firstRow) return;

  const std::int64_t columns = lastColumn - firstColumn + 1;
  for (std::int64_t row = firstRow; row <= lastRow; ++row) {
    std::uint8_t* out = presentBuffer_ + row * kWidth + firstColumn;
    std::int64_t k = (firstColumn - x) + (row - y) * w;
    std::int64_t n = columns;
    // Single dots up to the next whole image byte, ...
    for (; n > 0 && (k & 3) != 0; --n, ++k, ++out) drawDot(pixels, k, out);
    // ... then four dots a byte: all transparent skipped, all opaque stored
    // as they are, the rest merged under the opaque mask, ...
    for (const std::uint8_t* source = pixels + (k >> 2); n >= 4; n -= 4, k += 4, out += 4) {
      const std::uint8_t b = *source++;
      if (b == 0xFF) continue;
      const std::uint32_t opaque = kByteTables.opaque[b];
      std::uint32_t word = kByteTables.dots[b];
      if (opaque != 0xFFFFFFFFu) {
        std::uint32_t held;
        std::memcpy(&held, out, 4);
        word = (held & ~opaque) | (word & opaque);
      }
      std::memcpy(out, &word, 4);
    }
    // ... and the row's last dots one by one.
    for (; n > 0; --n, ++k, ++out) drawDot(pixels, k, out);
  }
}

void DotMatrixDevice::drawText(const DotMatrixText& text, std::int32_t x, std::int32_t y, std::int32_t clipX,
                               std::int32_t clipY, std::int32_t clipWidth, std::int32_t clipHeight) {
  // The glyph images carry a one-dot frame: their own dots start one in.
  for (const DotMatrixText::Entry& entry : text) {
    drawImageAt(*entry.image, std::int64_t{x} + entry.x - 1, std::int64_t{y} + entry.y - 1, clipX, clipY,
                clipWidth, clipHeight);
  }
}

void DotMatrixDevice::process(float dt) {
  // The next one is taken first: an update may move its movie to the stopped list.
  for (DmxProcessDump::Node* node = playing_.head(); node != nullptr;) {
    DmxProcessDump::Node* next = node->next();
    static_cast<DmxProcessable*>(node)->update(dt);
    node = next;
  }
}

void DotMatrixDevice::saveState(Jy::OutputStream& stream) const {
  for (const DotMatrixMovie* movie : movies_) movie->saveState(stream);
}

bool DotMatrixDevice::loadState(Jy::InputStream& stream) {
  // Every record is read before any movie changes.
  Jy::DynamicArray<DotMatrixMovie::State> states;
  for (std::int32_t i = 0; i < movies_.count; ++i) {
    if (!DotMatrixMovie::readState(stream, states.add())) return false;
  }
  for (std::int32_t i = 0; i < movies_.count; ++i) movies_[i]->applyState(states[i]);
  return true;
}
