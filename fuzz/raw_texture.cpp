// The uncompressed texture file reader on arbitrary bytes, from memory and
// through a stream that delivers them a few at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/TrickleSource.h"
#include "jy/render/PlaneTexture.h"
#include "jy/render/RawTextureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 24)) return 0;
  JyFuzz::guard([&] {
    const auto n = static_cast<std::int32_t>(size);
    Jy::PlaneTexture texture;
    const bool fromMemory = Jy::RawTextureFile::read(data, n, texture);
    JyFuzz::TrickleSource source(data, n, 1 + static_cast<std::int32_t>(size % 13));
    source.allocateBuffer_(16);
    Jy::PlaneTexture streamed;
    const bool fromStream = Jy::RawTextureFile::read(source, streamed);
    // Both roads agree, and a texture read holds exactly the file's pixels.
    if (fromMemory != fromStream) __builtin_trap();
    if (!fromMemory) return;
    const std::int32_t bytes = texture.sizeInMainMemory();
    if (bytes != n - Jy::RawTextureFile::kHeaderSize || streamed.sizeInMainMemory() != bytes)
      __builtin_trap();
    if (std::memcmp(texture.pixels(), streamed.pixels(), static_cast<std::size_t>(bytes)) != 0)
      __builtin_trap();
  });
  return 0;
}
