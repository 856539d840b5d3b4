// The texture loaders (engine files, DDS and TGA) on arbitrary bytes (0 to 3
// bytes included), from memory and through a stream that delivers them a few
// at a time. Both roads must agree, and whatever loads holds an array as long
// as its size says.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/TrickleSource.h"
#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"

namespace {

std::int64_t arrayBytes(const Jy::Texture& texture) {
  if (const auto* plane = dynamic_cast<const Jy::PlaneTexture*>(&texture)) return plane->pixelsSizeInBytes();
  return 6 * static_cast<const Jy::CubeTexture&>(texture).pixelsSizeInBytes_face();
}

const std::uint8_t* arrayOf(const Jy::Texture& texture) {
  if (const auto* plane = dynamic_cast<const Jy::PlaneTexture*>(&texture)) return plane->pixels;
  return static_cast<const Jy::CubeTexture&>(texture).pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 22)) return 0;
  JyFuzz::guard([&] {
    const auto n = static_cast<std::int32_t>(size);
    Jy::MemoryInputStream memory(data, n);
    Jy::SharedPointer<Jy::Texture> texture(Jy::BitmapLoader::sloadTexture(memory, nullptr, nullptr));
    JyFuzz::TrickleSource source(data, n, 1 + static_cast<std::int32_t>(size % 13));
    source.allocateBuffer_(16);
    Jy::SharedPointer<Jy::Texture> streamed(Jy::BitmapLoader::sloadTexture(source, nullptr, nullptr));
    // Both roads agree on what they read.
    if (static_cast<bool>(texture) != static_cast<bool>(streamed)) __builtin_trap();
    if (!texture) return;
    const std::int64_t bytes = arrayBytes(*texture);
    if (bytes != arrayBytes(*streamed) || texture->sizeInMainMemory() != bytes) __builtin_trap();
    if (bytes > 0 && std::memcmp(arrayOf(*texture), arrayOf(*streamed), static_cast<std::size_t>(bytes)) != 0)
      __builtin_trap();
    if (texture->target != streamed->target) __builtin_trap();
  });
  return 0;
}
