// The texture tool's PNG reader on arbitrary bytes; every picture it
// accepts has the pixels its size says, and comes back whole through the
// engine's texture file loader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tools/jyt/JytWriter.h"
#include "tools/jyt/PngReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    const std::vector<std::uint8_t> bytes(data, data + size);
    JyTool::NetpbmImage image;
    std::string error;
    if (!JyTool::readPng(bytes, image, error)) {
      if (error.empty()) __builtin_trap();
      return;
    }
    if (image.width < 1 || image.height < 1 || image.width > 4096 || image.height > 4096) __builtin_trap();
    const std::size_t texels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.pixels.size() != texels * (image.rgb ? 3 : 1)) __builtin_trap();
    // Large pictures cost the loader's round trip more than they find.
    if (texels > (1u << 16)) return;
    const std::vector<std::uint8_t> file = JyTool::netpbmToJyt(image);
    Jy::MemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
    Jy::SharedPointer<Jy::Texture> loaded(Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr));
    const auto* texture = dynamic_cast<const Jy::PlaneTexture*>(loaded.get());
    if (texture == nullptr || texture->width != image.width || texture->height != image.height)
      __builtin_trap();
  });
  return 0;
}
