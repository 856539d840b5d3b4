#include "rvn/dotmatrix/PropertySnapshot.h"

#include <cstring>

#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXTarget.h"

namespace {

// No single value a property writes is this long (a text is at most 255
// units and its count byte): a save that leaves this much room unused has
// had none of its writes dropped.
constexpr std::uint32_t kLargestWrite = 1024;

}  // namespace

void PropertySnapshot::Take(VXTarget& object) {
  // Written into scratch room first, so that the snapshot holds the whole
  // record whatever the object saves; snapshots are taken at
  // initialisation, never while the table plays.
  static PlatformLib::PPtr<PlatformLib::DataBuffer> scratch(new PlatformLib::DataBuffer(64 * 1024));
  for (;;) {
    DataBufferIOHandler out(scratch);
    object.Save(out, kEveryVersion);
    if (out.GetRemaining() >= kLargestWrite) {
      mLength = static_cast<std::int32_t>(out.GetPosition());
      break;
    }
    scratch = new PlatformLib::DataBuffer(scratch->GetLength() * 2);
  }
  if (mBuffer.Get() == nullptr) mBuffer = new PlatformLib::DataBuffer(kInitialBytes);
  if (mBuffer->GetLength() < mLength) mBuffer->SetLength(mLength);
  if (mLength > 0) std::memcpy(mBuffer->GetData(), scratch->GetData(), static_cast<std::size_t>(mLength));
}

void PropertySnapshot::Restore(VXTarget& object) const {
  if (mBuffer.Get() == nullptr) return;
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(mBuffer->GetData(), static_cast<std::uint32_t>(mLength));
  object.Load(in, kEveryVersion);
}
