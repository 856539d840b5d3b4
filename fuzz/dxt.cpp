// The DXT codec and the texture tools on arbitrary blocks and odd sizes:
// the block decoders and encoders on raw bytes, then a plane texture of a
// chosen format and shape through decompress, the platform conversions and
// the alpha tools. Fatal stops are designed answers; memory errors are not.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/support/FuzzGuard.h"
#include "jy/render/Dxt.h"
#include "jy/render/Texture.h"

namespace {

// The formats the tools know, by the value the input picks.
constexpr Jy::PixelFormat kFormats[] = {
    Jy::PixelFormat::L8A8,          Jy::PixelFormat::R8G8B8,       Jy::PixelFormat::X8R8G8B8,
    Jy::PixelFormat::A8R8G8B8,      Jy::PixelFormat::R8G8B8A8,     Jy::PixelFormat::Dxt1,
    Jy::PixelFormat::Dxt3,          Jy::PixelFormat::Dxt5,         Jy::PixelFormat::Ati2,
    Jy::PixelFormat::Etc1,          Jy::PixelFormat::Dxt1_Xbox360, Jy::PixelFormat::Dxt5_Xbox360,
    Jy::PixelFormat::R8G8B8A8_Psp2, Jy::PixelFormat::Dxt1_Psp2,    Jy::PixelFormat::Dxt5_Psp2,
    Jy::PixelFormat::R8G8B8A8_Ctr,  Jy::PixelFormat::Etc1_Ctr,     Jy::PixelFormat::Etc1A4_Ctr,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6 || size > 4096) return 0;
  Jy::Dxt::initialize();
  // The decoders and encoders on the first 16 bytes (repeated as pixels).
  std::uint8_t block[16] = {};
  std::memcpy(block, data, std::min<std::size_t>(size, 16));
  std::uint8_t rgb[48];
  std::uint8_t alpha[16];
  Jy::Dxt::decompressDxt1(block, rgb);
  Jy::Dxt::decompressDxt3(block, rgb, alpha);
  Jy::Dxt::decompressDxt5(block, rgb, alpha);
  std::uint8_t out[16];
  Jy::Dxt::compressDxt1_YCbCr(rgb, out, 0.5f);
  Jy::Dxt::compressDxt5_YCbCr(rgb, alpha, out, 0.5f);
  // A DXT5 block of opaque pixels keeps them opaque.
  std::uint8_t opaque[16];
  std::memset(opaque, 255, sizeof opaque);
  Jy::Dxt::compressDxt5_YCbCr(rgb, opaque, out, 0.5f);
  Jy::Dxt::decompressDxt5(out, rgb, alpha);
  for (const std::uint8_t a : alpha) {
    if (a != 255) __builtin_trap();
  }

  const Jy::PixelFormat format = kFormats[data[0] % std::size(kFormats)];
  const std::int32_t width = 1 + data[1] % 40;
  const std::int32_t height = 1 + data[2] % 40;
  const std::int32_t levels = 1 + data[3] % Jy::fullMipChainLength(width, height);
  const std::uint8_t tool = data[4];
  JyFuzz::guard([&] {
    auto texture = std::make_unique<Jy::PlaneTexture>();
    if (texture->createPixels(width, height, format, levels) == nullptr) return;
    const std::int64_t bytes = texture->pixelsSizeInBytes();
    for (std::int64_t i = 0; i < bytes; ++i)
      texture->pixels[i] = data[5 + i % static_cast<std::int64_t>(size - 5)];
    Jy::ExporterMessages messages;
    Jy::Texture::ConvertParameters parameters;
    switch (tool % 6) {
      case 0:
        texture->decompress();
        break;
      case 1:
        parameters.platform = tool / 6 % 10;
        parameters.dxtFirst = (tool & 0x40) != 0;
        parameters.invertRed = (tool & 0x80) != 0;
        texture->convertTo(parameters, messages);
        break;
      case 2:
        texture->compressToDxt();
        break;
      case 3:
        texture->tintMipmaps();
        break;
      case 4:
        if (texture->hasAlphaChannel() && !texture->isAlphaChannelFullyOpaque())
          texture->removeAlphaChannel();
        break;
      default:
        texture->generateMissingMipmaps(messages);
        texture->dropTopMipmapIfPossible(tool / 6);
        break;
    }
    // Whatever a tool did, the array is as long as the texture says.
    if (texture->pixels != nullptr && texture->pixelsSizeInBytes() > 0) {
      volatile std::uint8_t last = texture->pixels[texture->pixelsSizeInBytes() - 1];
      (void)last;
    }
  });
  return 0;
}
