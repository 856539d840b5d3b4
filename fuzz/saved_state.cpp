// Outside saved states, loaded into an engine built from a fixture skeleton:
// any bytes load without undefined behaviour, the resource owners then start
// and stop without it, and what was loaded saves a state that loads back
// complete and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "jy/io/InputStream.h"
#include "tests/support/SkeletonTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  VXEngine engine(64, 10, 2);
  Jy::MemoryInputStream stream(FuzzSkeleton::kFixture,
                               static_cast<std::int32_t>(sizeof FuzzSkeleton::kFixture - 1));
  if (!engine.ParseTxt(stream)) std::abort();
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();
  engine.SetSaveVersion(44);
  DataBufferIOHandler outside = DataBufferIOHandler::ForReading(data, static_cast<std::uint32_t>(size));
  engine.Load(outside, true);
  // Owners whose flags came from outside still start and stop soundly.
  VXResourceOwnerList& owners = engine.GetResourceOwners();
  for (std::int32_t i = 0; i < owners.Count(); ++i) owners[i]->Onactivate();
  for (std::int32_t i = owners.Count() - 1; i >= 0; --i) owners[i]->Ondeactivate();
  FuzzSkeleton::CheckStateRoundTrip(engine);
  return 0;
}
