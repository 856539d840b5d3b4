/*
 * Fills a material library from its record, sharing the materials of a model's table.
 */
#include "jy/render/MaterialLib.h"

#include "jy/io/InputStream.h"

namespace Jy {

bool MaterialLib::load(InputStream& stream, const DynamicArray<SharedPointer<Material>>& table) {
  // A stream too short for the count yields 0xFFFFFFFF, which the check below rejects.
  const std::uint32_t n = stream.mayHold_(4) ? stream.fread_u32() : 0xFFFFFFFFu;
  if (n > 0x7FFFFFFFu / 4 || !stream.mayHold_(std::int64_t{n} * 4)) {
    materials.destroy();
    return false;
  }
  const auto count = static_cast<std::int32_t>(n);
  // Entries beyond the new count release their references here.
  materials.resize_tight(count);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t position = stream.fread_s32();
    // A bad position empties the library, so no half-filled list survives.
    if (position < 0 || position >= table.count || !table.items[position]) {
      materials.destroy();
      return false;
    }
    materials.items[i] = table.items[position];
  }
  return true;
}

}  // namespace Jy
