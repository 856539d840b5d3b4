// The base part of a material record (name, render priority, flags) from
// arbitrary bytes, then copied and compared: a bad length takes the stream's
// error path, never more memory than the data could hold.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzGuard.h"
#include "jy/io/InputStream.h"
#include "jy/render/Material.h"
#include "jy/scene/ModelMeta.h"
#include "tests/support/PlainMaterial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  JyFuzz::guard([&] {
    Jy::MemoryInputStream stream(data, static_cast<std::int32_t>(size));
    Jy::ModelMeta meta;
    Jy::MaterialPtr material(new JyTest::PlainMaterial(stream, meta));
    JyTest::PlainMaterial copy;
    material->copyTo_(copy);
    if (!copy.equals__(*material) || !(copy.name == material->name)) __builtin_trap();
    material->addTo(meta);
    material->addTo(meta);
    if (meta.materials.count != 1) __builtin_trap();
  });
  return 0;
}
