// Outside text skeletons: any bytes read without undefined behaviour, and an
// engine a skeleton builds saves a state that loads back complete and saves
// the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/support/SkeletonTypes.h"
#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

void CheckState(VXEngine& engine) {
  engine.SetSaveVersion(44);
  for (std::int32_t i = 0; i < engine.GetObjectCount(); ++i) engine.GetObject(static_cast<std::uint32_t>(i))->ToString();
  // Made once: fresh buffers per input would cost more than the input.
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> first(new PlatformLib::DataBuffer(1 << 18));
  DataBufferIOHandler out(first);
  engine.Save(out);
  DataBufferIOHandler in(first);
  in = in.Sub(out.GetPosition());
  if (!engine.Load(in, true)) std::abort();
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> second(new PlatformLib::DataBuffer(1 << 18));
  DataBufferIOHandler again(second);
  engine.Save(again);
  if (again.GetPosition() != out.GetPosition() ||
      std::memcmp(first->GetData(), second->GetData(), out.GetPosition()) != 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // its state stays well inside the buffers
  VXEngine engine(64, 10, 1);
  Jy::MemoryInputStream stream(data, static_cast<std::int32_t>(size));
  engine.ParseTxt(stream);
  CheckState(engine);
  return 0;
}
