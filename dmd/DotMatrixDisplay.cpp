/*
 * Renders the device's 128 × 32 dot values into a 512 × 128 RGBA 4444 image and uploads it into
 * one of two textures that take turns. setSizeClass paints the border and ring and sets the block
 * size. compose rebuilds the blocks for each dot value from the palette on every call and copies
 * one block per dot. refresh switches the current texture, composes, and uploads once initialize
 * has stored a graphics context. After removeFrom drops the GL textures and the context, refresh
 * only composes.
 */
#include "dmd/DotMatrixDisplay.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstring>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixPalette.h"
#include "dmd/GameServices.h"
#include "jy/core/String.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/GraphicsContext.h"

namespace {

constexpr std::uint16_t kOpaqueBlack = 0x000F;
constexpr std::uint16_t kRing = 0x000A;

// The shades of a block's texels, row by row, per block size.
constexpr std::int32_t kShades1[1] = {3};
// Each entry is added to four times the dot's level to pick a palette colour: a 2 × 2 block of
// level 1 uses colours 4, 5, 5 and 6.
constexpr std::int32_t kShades2[4] = {0, 1, 1, 2};
constexpr std::int32_t kShades3[9] = {2, 1, 2, 1, 0, 1, 2, 1, 2};

// The top four bits of each of red, green, blue and alpha.
std::uint16_t texelOf(const DotMatrixColour& colour) {
  // The low four bits of each channel are dropped: r 0xFF, g 0x80, b 0x10, a 0xFF gives 0xF81F.
  return static_cast<std::uint16_t>((colour.r >> 4) << 12 | (colour.g >> 4) << 8 | (colour.b >> 4) << 4 |
                                    colour.a >> 4);
}

// The texels of every dot value's block, row by row.
template <std::int32_t K>
struct Blocks {
  // Indexed by dot value 0 to 3, so a buffer byte masked with 3 always finds a block.
  std::uint16_t texels[4][K * K];
};

template <std::int32_t K>
Blocks<K> makeBlocks(const DotMatrixPalette& palette, const std::int32_t (&shades)[K * K]) {
  Blocks<K> blocks{};
  for (std::int32_t value = 0; value < 4; ++value) {
    // A buffer only holds 0 to 2; a stray 3 is drawn unlit.
    const std::int32_t level = value < kDotMatrixLevels ? value : 0;
    for (std::int32_t i = 0; i < K * K; ++i) {
      // With 3 × 3 blocks, value 2 gives its centre texel (i 4, shade 0) palette colour 8.
      blocks.texels[value][i] = texelOf(palette.colours[static_cast<std::size_t>(4 * level + shades[i])]);
    }
  }
  return blocks;
}

template <std::int32_t K>
void drawDots(const std::uint8_t* buffer, const Blocks<K>& blocks, std::uint16_t* image) {
  constexpr std::int32_t frame = DotMatrixDisplay::kFrame;
  for (std::int32_t r = 0; r < DotMatrixDevice::kHeight; ++r) {
    const std::uint8_t* dots = buffer + r * DotMatrixDevice::kWidth;
    for (std::int32_t by = 0; by < K; ++by) {
      // With K 3, row 31's last texel row is 3 + 93 + 2 = 98 and column 127's last texel column is
      // 3 + 381 + 2 = 386, both inside the texture.
      std::uint16_t* out = image + (frame + K * r + by) * DotMatrixDisplay::kTextureWidth + frame;
      for (std::int32_t c = 0; c < DotMatrixDevice::kWidth; ++c, out += K) {
        const std::uint16_t* block = blocks.texels[dots[c] & 3] + by * K;
        for (std::int32_t bx = 0; bx < K; ++bx) out[bx] = block[bx];
      }
    }
  }
}

// Gives each display a distinct serial for its texture names.
std::atomic<std::int32_t> displaysMade{0};

}  // namespace

DotMatrixDisplay::DotMatrixDisplay()
    : image_(static_cast<std::uint16_t*>(dotMatrixAllocate(std::int64_t{kTextureWidth} * kTextureHeight *
                                                           std::int64_t{sizeof(std::uint16_t)}))) {
  std::memset(image_, 0, std::size_t{kTextureWidth} * kTextureHeight * sizeof(std::uint16_t));
  const std::int32_t serial = displaysMade++;
  for (std::int32_t i = 0; i < 2; ++i) {
    auto* texture = new Jy::PlaneTexture();
    // Filled on the GPU frame by frame: it never has pixels in main memory.
    texture->width = kTextureWidth;
    texture->height = kTextureHeight;
    texture->format = Jy::PixelFormat::R4G4B4A4;
    texture->nMipmaps = 1;
    texture->name.format("dotmatrix display %n texture %n", serial, i);
    textures_[i] = texture;
    Jy::bitmapRepository.add(*texture, false);
  }
}

DotMatrixDisplay::~DotMatrixDisplay() { dotMatrixFree(image_); }

// Any class other than 1 or 2, including -1 before initialize, gives 3, which is the block size
// compose's default case draws.
std::int32_t DotMatrixDisplay::blockSize() const { return sizeClass_ == 1 ? 1 : sizeClass_ == 2 ? 2 : 3; }

void DotMatrixDisplay::initialize(Jy::GraphicsContext& context, std::int32_t sizeClass) {
  context_ = &context;
  for (const Jy::SharedPointer<Jy::PlaneTexture>& texture : textures_) {
    // Created with linear filters; the frame's edge must not wrap round.
    texture->createOn(context);
    // Binding to unit 0 makes the two glTexParameteri calls below apply to this texture.
    context.bindTexture(0, context.bitmapManager().glName(texture->index));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // The frame exists only in the image until the next refresh uploads it.
  setSizeClass(sizeClass);
  current_ = 0;
}

void DotMatrixDisplay::removeFrom() {
  // Before initialize, or after an earlier removeFrom, there is nothing to delete.
  if (context_ == nullptr) return;
  for (const Jy::SharedPointer<Jy::PlaneTexture>& texture : textures_) texture->removeFrom(*context_);
  context_ = nullptr;
}

void DotMatrixDisplay::setSizeClass(std::int32_t sizeClass) {
  sizeClass_ = sizeClass;
  const std::int32_t k = blockSize();
  const std::int32_t w = DotMatrixDevice::kWidth * k;
  const std::int32_t h = DotMatrixDevice::kHeight * k;
  // Two texels of border and one of ring on each side of the dots (kFrame).
  std::memset(image_, 0, std::size_t{kTextureWidth} * kTextureHeight * sizeof(std::uint16_t));
  for (std::int32_t y = 0; y < h + 6; ++y) {
    std::uint16_t* row = image_ + y * kTextureWidth;
    const bool edge = y < 2 || y >= h + 4;
    for (std::int32_t x = 0; x < w + 6; ++x) {
      const bool border = edge || x < 2 || x >= w + 4;
      row[x] = border ? kOpaqueBlack : kRing;
    }
  }
}

void DotMatrixDisplay::compose(const std::uint8_t* presentBuffer, const DotMatrixPalette& palette) {
  // The block size is read on every call, so a new size class takes effect at the next compose.
  switch (blockSize()) {
    case 1:
      drawDots<1>(presentBuffer, makeBlocks<1>(palette, kShades1), image_);
      break;
    case 2:
      drawDots<2>(presentBuffer, makeBlocks<2>(palette, kShades2), image_);
      break;
    default:
      drawDots<3>(presentBuffer, makeBlocks<3>(palette, kShades3), image_);
      break;
  }
}

void DotMatrixDisplay::refresh(const std::uint8_t* presentBuffer, const DotMatrixPalette& palette) {
  // From 0 it goes to 1, so the first refresh after initialize writes texture 1 and leaves texture
  // 0 as it was.
  current_ = current_ <= 0 ? 1 : 0;
  compose(presentBuffer, palette);
  if (context_ != nullptr) {
    // The whole image, frame included, is uploaded.
    currentTexture().setMipmap(*context_, 0, reinterpret_cast<const std::uint8_t*>(image_));
  }
}
