// Outside binary skeletons: any bytes read without undefined behaviour, and the
// engine a skeleton builds prints every object and saves a state that loads
// back complete and saves the same bytes again.
#include <cstddef>
#include <cstdint>

#include "jy/io/InputStream.h"
#include "tests/support/SkeletonTypes.h"
#include "vornix/stock/StockObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // its state stays well inside the check's buffers
  // Skeletons may name the stock classes too (registered before any engine).
  static const bool stock = (RegisterStockTypes(), true);
  (void)stock;
  VXEngine engine(64, 10, 1);
  Jy::MemoryInputStream stream(data, static_cast<std::int32_t>(size));
  engine.ParseBin(stream);
  for (std::int32_t i = 0; i < engine.GetObjectCount(); ++i)
    engine.GetObject(static_cast<std::uint32_t>(i))->ToString();
  FuzzSkeleton::CheckStateRoundTrip(engine);
  return 0;
}
