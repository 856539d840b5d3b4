#include "vornix/PermanentStorage.h"

#include "vornix/DataBufferIOHandler.h"

PermanentStorageGroup::PermanentStorageGroup(const VXStr& groupName) { name.Set(groupName); }

void PermanentStorageGroup::Grow(std::int32_t n) {
  if (n > values.count) values.reserve(n);
  while (values.count < n) values.add(BookingValue());
}

void PermanentStorageGroup::Save(DataBufferIOHandler& handler, std::uint32_t) const {
  for (const BookingValue& value : values) value.Save(handler);
}

bool PermanentStorageGroup::Read(DataBufferIOHandler& handler, Jy::DynamicArray<BookingValue>& out) const {
  out = values;
  for (BookingValue& value : out) {
    if (!value.Load(handler)) return false;
  }
  return true;
}

bool PermanentStorageGroup::Load(DataBufferIOHandler& handler, std::uint32_t) {
  Jy::DynamicArray<BookingValue> read;
  if (!Read(handler, read)) return false;
  values = read;
  return true;
}

PermanentStorage::~PermanentStorage() {
  for (std::int32_t i = 0; i < mGroups.Count(); ++i) delete mGroups.At(i).value;
}

PermanentStorageGroup& PermanentStorage::GetSettings(const VXStr& name) {
  const std::int32_t found = mGroups.Find(name);
  if (found >= 0) return *mGroups.At(found).value;
  auto* group = new PermanentStorageGroup(name);
  mGroups.Add(group->name, group);
  return *group;
}

template <class F>
VXHash PermanentStorage::Combined(F digestOf) {
  mGroups.Sort();
  VXHash combined;
  for (std::int32_t i = 0; i < mGroups.Count(); ++i)
    combined.Add(digestOf(*mGroups.At(i).value).Digest(), VXHash::kBytes);
  return combined;
}

VXHash PermanentStorage::GetHash() {
  return Combined([](const PermanentStorageGroup& group) -> const VXHash& { return group.hash; });
}

VXHash PermanentStorage::GetLegacyHash() {
  return Combined([](const PermanentStorageGroup& group) -> const VXHash& { return group.legacyHash; });
}

void PermanentStorage::Save(std::uint32_t version, PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer) {
  if (buffer.Get() == nullptr)
    buffer = PlatformLib::PPtr<PlatformLib::DataBuffer>(new PlatformLib::DataBuffer(kBufferSize));
  // A buffer cut by an earlier save offers its whole storage again.
  buffer->SetLength(buffer->GetMaxLength());
  DataBufferIOHandler out(buffer);
  out.se_write<std::uint16_t>(static_cast<std::uint16_t>(version));
  GetHash().Write(out);
  mGroups.Sort();
  for (std::int32_t i = 0; i < mGroups.Count(); ++i) mGroups.At(i).value->Save(out, version);
  buffer->SetLength(static_cast<std::int32_t>(out.GetPosition()));
}

bool PermanentStorage::Load(const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer) {
  DataBufferIOHandler in(buffer);
  const std::uint32_t version = in.se_read<std::uint16_t>();
  VXHash stored;
  stored.Read(in);
  if (VXHash::Compare(stored, version > kLastLegacyVersion ? GetHash() : GetLegacyHash()) != 0) {
    // The older form: no version, the legacy digest at offset 0.
    in.SetPosition(0);
    VXHash legacy;
    legacy.Read(in);
    if (VXHash::Compare(legacy, GetLegacyHash()) != 0) return false;
  }
  // Read into copies and take them only whole: a value of unknown kind
  // leaves every group as it was.
  mGroups.Sort();
  Jy::DynamicArray<Jy::DynamicArray<BookingValue>> read;
  read.resize(mGroups.Count());
  for (std::int32_t i = 0; i < mGroups.Count(); ++i) {
    if (!mGroups.At(i).value->Read(in, read[i])) return false;
  }
  for (std::int32_t i = 0; i < mGroups.Count(); ++i) mGroups.At(i).value->values = read[i];
  return true;
}
