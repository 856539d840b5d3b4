// The texture tool's PPM/PGM reader on arbitrary bytes; every image it
// accepts must come back whole through the engine's texture file loader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tools/jyt/JytWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs over 4 MiB (1 << 22 bytes) are skipped, which bounds each run's time and memory.
  if (size > (1u << 22)) return 0;
  JyFuzz::guard([&] {
    const std::vector<std::uint8_t> bytes(data, data + size);
    JyTool::NetpbmImage image;
    std::string error;
    if (!JyTool::readNetpbm(bytes, image, error)) {
      // A refused input must come with a reason, so an empty error text traps.
      if (error.empty()) __builtin_trap();
      return;
    }
    // Widening both sides to size_t before multiplying keeps width times height from overflowing
    // the int range.
    const std::size_t texels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    // The pixel store must be exactly one byte per texel for grey and three for RGB, so a 2x3 RGB
    // image holds 18 bytes.
    if (image.pixels.size() != texels * (image.rgb ? 3 : 1)) __builtin_trap();
    const std::vector<std::uint8_t> file = JyTool::netpbmToJyt(image);
    Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    Jy::SharedPointer<Jy::Texture> loaded(Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr));
    const auto* texture = dynamic_cast<const Jy::PlaneTexture*>(loaded.get());
    // Whatever the source kind, the loaded texture must be a plane texture in R8G8B8.
    if (texture == nullptr || texture->format != Jy::PixelFormat::R8G8B8) __builtin_trap();
    for (std::size_t i = 0; i < texels; ++i) {
      for (std::size_t c = 0; c < 3; ++c) {
        // A grey texel is expected in all three channels, so grey input must come back expanded to
        // RGB.
        const std::uint8_t expected = image.rgb ? image.pixels[3 * i + c] : image.pixels[i];
        if (texture->pixels[3 * i + c] != expected) __builtin_trap();
      }
    }
  });
  return 0;
}
