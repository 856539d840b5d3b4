// Outside text skeletons: any bytes read without undefined behaviour, and the
// engine a skeleton builds prints every object and saves a state that loads
// back complete and saves the same bytes again.
#include <cstddef>
#include <cstdint>

#include "tests/support/SkeletonTypes.h"
#include "vornix/stock/StockObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // its state stays well inside the check's buffers
  // Skeletons may name the stock classes too (registered before any engine).
  static const bool stock = (RegisterStockTypes(), true);
  (void)stock;
  FuzzSkeleton::ReadSkeleton(data, size, &VXEngine::ParseTxt);
  return 0;
}
