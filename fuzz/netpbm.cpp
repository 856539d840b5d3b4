// The texture tool's PPM/PGM reader on arbitrary bytes; every image it
// accepts must come back whole through the engine's texture file reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "jy/render/PlaneTexture.h"
#include "jy/render/RawTextureFile.h"
#include "tools/rawtex/RawTextureWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 22)) return 0;
  JyFuzz::guard([&] {
    const std::vector<std::uint8_t> bytes(data, data + size);
    JyTool::RawTextureImage image;
    std::string error;
    if (!JyTool::readNetpbm(bytes, image, error)) {
      if (error.empty()) __builtin_trap();
      return;
    }
    const std::size_t channels = image.format == 2 ? 3 : 1;
    if (image.format != 2 && image.format != 3) __builtin_trap();
    if (image.pixels.size() !=
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * channels)
      __builtin_trap();
    const std::vector<std::uint8_t> file = JyTool::encodeRawTexture(image);
    Jy::PlaneTexture texture;
    if (!Jy::RawTextureFile::read(file.data(), static_cast<std::int32_t>(file.size()), texture))
      __builtin_trap();
    if (std::memcmp(texture.pixels(), image.pixels.data(), image.pixels.size()) != 0) __builtin_trap();
  });
  return 0;
}
