// Outside settings blobs, loaded into registered groups: any bytes load
// without undefined behaviour, either wholly or not at all, and what was
// loaded saves a blob that loads back to the same values. The first byte's
// two high bits also feed the rest to the forms a saved table state and a
// script give a storage group ("[name]{...}", the named group's values) and
// a value array: any input reads safely, and what read saves and reads back
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vornix/DataBufferIOHandler.h"
#include "vornix/PermanentStorage.h"
#include "vornix/VXEngine.h"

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

bool Same(const BookingValue& x, const BookingValue& y) {
  return x.kind == y.kind && x.integer == y.integer && std::memcmp(&x.real, &y.real, 4) == 0 &&
         VXValueEquals(x.text, y.text);
}

bool Same(const Jy::DynamicArray<BookingValue>& a, const Jy::DynamicArray<BookingValue>& b) {
  if (a.count != b.count) return false;
  for (std::int32_t i = 0; i < a.count; ++i) {
    if (!Same(a[i], b[i])) return false;
  }
  return true;
}

// The group and array forms of the rest of the input.
void Forms(std::uint8_t mode, const std::uint8_t* data, std::size_t size) {
  PermanentStorage storage;
  Register(storage, 0);
  VXEngine engine(16, 44, 0);
  const auto n = static_cast<std::uint32_t>(size);
  if (mode == 1) {
    const Jy::PureString text(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
    PermanentStorageGroup* group = PermanentStorageGroupForm::Parse(storage, text);
    if (group != nullptr) {
      const Jy::String shown = PermanentStorageGroupForm::Text(*group, &engine);
      if (shown.length < 2 || shown.data[0] != '[') std::abort();
    }
    return;
  }
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(data, n);
  PlatformLib::PPtr<PlatformLib::DataBuffer> saved(
      new PlatformLib::DataBuffer(static_cast<std::int32_t>(4 * n + 64)));
  DataBufferIOHandler out(saved);
  if (mode == 2) {
    PermanentStorageGroup* group = PermanentStorageGroupForm::Load(storage, in);
    if (group == nullptr) return;
    PermanentStorageGroupForm::Save(out, group);
    PermanentStorage again;
    Register(again, 0);
    DataBufferIOHandler back = DataBufferIOHandler::ForReading(saved->GetData(), out.GetPosition());
    PermanentStorageGroup* reread = PermanentStorageGroupForm::Load(again, back);
    if (reread == nullptr || !Same(reread->values, group->values)) std::abort();
    return;
  }
  VXBookingValueArrayPVP array;
  Jy::DynamicArray<BookingValue> values = array.LoadValueCopy(&engine, in, 44);
  if (in.WasShort()) return;
  array.SaveTyped(out, values, 44);
  DataBufferIOHandler back = DataBufferIOHandler::ForReading(saved->GetData(), out.GetPosition());
  const Jy::DynamicArray<BookingValue> reread = array.LoadValueCopy(&engine, back, 44);
  if (back.WasShort() || !Same(reread, values)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  if ((data[0] >> 6) != 0) {
    Forms(static_cast<std::uint8_t>(data[0] >> 6), data + 1, size - 1);
    return 0;
  }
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
    if (!Same(a.values, b.values)) std::abort();
  }
  return 0;
}
