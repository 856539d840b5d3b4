// Outside settings blobs, loaded into registered groups: any bytes load
// without undefined behaviour, either wholly or not at all, and what was
// loaded saves a blob that loads back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vornix/PermanentStorage.h"

namespace {

// Four groups of mixed sizes with fixed layout digests. The first input
// byte picks which digests are zero, and whether the blob gets a matching
// header so that the values are read.
void Register(PermanentStorage& storage, std::uint8_t zeroDigests) {
  const char* names[] = {"settings", "booking", "perm_booking", "camera"};
  const std::int32_t sizes[] = {5, 3, 2, 1};
  for (int g = 0; g < 4; ++g) {
    PermanentStorageGroup& group = storage.GetSettings(VXStr::Ref(names[g]));
    group.Grow(sizes[g]);
    if ((zeroDigests >> g) & 1) continue;
    group.hash.Add(names[g]);
    group.legacyHash.Add("legacy");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  PermanentStorage storage;
  Register(storage, data[0]);
  PlatformLib::PPtr<PlatformLib::DataBuffer> blob(new PlatformLib::DataBuffer(0));
  std::int32_t at = 0;
  if ((data[0] & 0x10) != 0) {
    blob->WriteUInt8(at, 44);
    blob->WriteUInt8(at, 0);
    blob->Write(at, VXHash::kBytes, storage.GetHash().Digest());
  }
  blob->Write(at, static_cast<std::int32_t>(size - 1), data + 1);
  storage.Load(blob);
  PlatformLib::PPtr<PlatformLib::DataBuffer> saved;
  storage.Save(44, saved);
  PermanentStorage again;
  Register(again, data[0]);
  if (!again.Load(saved)) std::abort();
  const char* names[] = {"settings", "booking", "perm_booking", "camera"};
  for (const char* name : names) {
    const PermanentStorageGroup& a = storage.GetSettings(VXStr::Ref(name));
    const PermanentStorageGroup& b = again.GetSettings(VXStr::Ref(name));
    if (a.values.count != b.values.count) std::abort();
    for (std::int32_t i = 0; i < a.values.count; ++i) {
      const BookingValue& x = a.values[i];
      const BookingValue& y = b.values[i];
      if (x.kind != y.kind || x.integer != y.integer || std::memcmp(&x.real, &y.real, 4) != 0 ||
          !VXValueEquals(x.text, y.text)) {
        std::abort();
      }
    }
  }
  return 0;
}
