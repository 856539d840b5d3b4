// Outside saved states, loaded into an engine built from a fixture skeleton:
// any bytes load without undefined behaviour, and what was loaded saves a
// state that loads back complete and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/support/SkeletonTypes.h"
#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "vornix/DataBufferIOHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  VXEngine engine(64, 10, 2);
  Jy::MemoryInputStream stream(FuzzSkeleton::kFixture, static_cast<std::int32_t>(sizeof FuzzSkeleton::kFixture - 1));
  if (!engine.ParseTxt(stream)) std::abort();
  engine.SetSaveVersion(44);
  DataBufferIOHandler outside = DataBufferIOHandler::ForReading(data, static_cast<std::uint32_t>(size));
  engine.Load(outside, true);

  // Made once: fresh buffers per input would cost more than the input.
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> first(new PlatformLib::DataBuffer(1 << 16));
  DataBufferIOHandler out(first);
  engine.Save(out);
  DataBufferIOHandler in = DataBufferIOHandler(first).Sub(out.GetPosition());
  if (!engine.Load(in, true)) std::abort();
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> second(new PlatformLib::DataBuffer(1 << 16));
  DataBufferIOHandler again(second);
  engine.Save(again);
  if (again.GetPosition() != out.GetPosition() ||
      std::memcmp(first->GetData(), second->GetData(), out.GetPosition()) != 0) {
    std::abort();
  }
  return 0;
}
