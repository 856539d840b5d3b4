/*
 * Keeps a table's named groups of booking values, owns them on the heap, and saves and loads them
 * as one blob guarded by a combined digest. The groups are sorted by name before both the digest
 * and the values are processed, so the order in which groups were requested does not matter.
 * Loading first matches the digest, falling back to the versionless legacy form. It then reads
 * every group into copies and assigns them only when all the reads succeed.
 * PermanentStorageGroupForm gives one group a text form and a byte form for saved table state, and
 * both replace the group's values only when the whole record is read.
 */
#include "vornix/PermanentStorage.h"

#include "vornix/DataBufferIOHandler.h"

// The name is copied: a group outlives the text it was asked for by (a
// script's or a saved state's).
PermanentStorageGroup::PermanentStorageGroup(const VXStr& groupName) {
  name.Set(groupName.data, static_cast<std::uint32_t>(groupName.length));
}

void PermanentStorageGroup::Grow(std::int32_t n) {
  // Reserving once before the loop avoids growing the array step by step; an n at or below the
  // count adds nothing.
  if (n > values.count) values.reserve(n);
  while (values.count < n) values.add(BookingValue());
}

void PermanentStorageGroup::Save(DataBufferIOHandler& handler, std::uint32_t) const {
  // No count is written: the reader takes as many values as its group holds, so both sides need
  // the same number of entries.
  for (const BookingValue& value : values) value.Save(handler);
}

bool PermanentStorageGroup::Read(DataBufferIOHandler& handler, Jy::DynamicArray<BookingValue>& out) const {
  // Starting from a copy gives out the group's entry count, and each Load overwrites one entry.
  // After a failure, out is partly overwritten but the group itself is untouched.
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
  // The map holds raw pointers; each group was made by GetSettings and is freed here.
  for (std::int32_t i = 0; i < mGroups.Count(); ++i) delete mGroups.At(i).value;
}

PermanentStorageGroup& PermanentStorage::GetSettings(const VXStr& name) {
  const std::int32_t found = mGroups.Find(name);
  if (found >= 0) return *mGroups.At(found).value;
  auto* group = new PermanentStorageGroup(name);
  // The key is the group's own copy of the name, so it lives as long as the group.
  mGroups.Add(group->name, group);
  return *group;
}

template <class F>
VXHash PermanentStorage::Combined(F digestOf) {
  // Sorting by name makes the combined digest independent of the order in which groups were
  // requested.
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
  // The version is stored in 16 bits, so a larger number is truncated.
  out.se_write<std::uint16_t>(static_cast<std::uint16_t>(version));
  GetHash().Write(out);
  mGroups.Sort();
  for (std::int32_t i = 0; i < mGroups.Count(); ++i) mGroups.At(i).value->Save(out, version);
  // The length is cut to the bytes actually written, which is what a later Load reads.
  buffer->SetLength(static_cast<std::int32_t>(out.GetPosition()));
}

bool PermanentStorage::Load(const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer) {
  DataBufferIOHandler in(buffer);
  // A version of 26 or below selects the legacy digest for the comparison.
  const std::uint32_t version = in.se_read<std::uint16_t>();
  VXHash stored;
  stored.Read(in);
  if (VXHash::Compare(stored, version > kLastLegacyVersion ? GetHash() : GetLegacyHash()) != 0) {
    // The older form: no version, the legacy digest at offset 0.
    in.SetPosition(0);
    VXHash legacy;
    legacy.Read(in);
    // If neither form matches, nothing is read and every group keeps its values.
    if (VXHash::Compare(legacy, GetLegacyHash()) != 0) return false;
  }
  // Read into copies and take them only whole: a value of unknown kind
  // leaves every group as it was.
  mGroups.Sort();
  Jy::DynamicArray<Jy::DynamicArray<BookingValue>> read;
  // One copy per group, in the same sorted order that Save writes.
  read.resize(mGroups.Count());
  for (std::int32_t i = 0; i < mGroups.Count(); ++i) {
    if (!mGroups.At(i).value->Read(in, read[i])) return false;
  }
  for (std::int32_t i = 0; i < mGroups.Count(); ++i) mGroups.At(i).value->values = read[i];
  return true;
}

namespace PermanentStorageGroupForm {

Jy::String Text(const PermanentStorageGroup& group, VXEngine* engine) {
  VXBookingValueArrayPVP values;
  const VXStr list = values.ToStringValue(engine, group.values);
  Jy::String text;
  // A group "camera" whose values print as "{1, 2}" gives "[camera]{1, 2}".
  text.format("[%n]%n", group.name, list);
  return text;
}

PermanentStorageGroup* Parse(PermanentStorage& storage, const Jy::PureString& text) {
  if (text.data == nullptr || text.length < 1) return nullptr;
  // The search starts at 1, so the first character is skipped whatever it is; for "[camera]{1}",
  // close is 7 and the name is "camera".
  std::int32_t close = 1;
  while (close < text.length && text.data[close] != ']') ++close;
  if (close >= text.length) return nullptr;
  // GetSettings copies the name into a new group, so the view into text need not outlive this
  // call.
  PermanentStorageGroup& group = storage.GetSettings(VXStr::Ref(Jy::PureString(text.data + 1, close - 1)));
  VXBookingValueArrayPVP values;
  // The whole array is replaced, so the entry count follows the text rather than the group's
  // layout.
  group.values = values.ParseValue(nullptr, Jy::PureString(text.data + close + 1, text.length - close - 1));
  return &group;
}

void Save(DataBufferIOHandler& handler, const PermanentStorageGroup* group) {
  if (group == nullptr) {
    // A zero length byte stands for no group; Load reads it as an empty name and returns null,
    // which it also does for a group whose name is empty.
    handler.WriteByte(0);
    return;
  }
  // Write_str cuts a name longer than 255 bytes.
  handler.Write_str(group->name.view());
  for (const BookingValue& value : group->values) value.Save(handler);
}

PermanentStorageGroup* Load(PermanentStorage& storage, DataBufferIOHandler& handler) {
  const Jy::String name = handler.Read_str();
  // An empty name or a short read returns null without touching the storage.
  if (name.length == 0 || handler.WasShort()) return nullptr;
  // An unknown name makes a new, empty group, which then reads no values.
  PermanentStorageGroup& group = storage.GetSettings(VXStr::Ref(Jy::PureString(name.data, name.length)));
  // All or nothing: a damaged value leaves the group as it was.
  Jy::DynamicArray<BookingValue> values = group.values;
  for (BookingValue& value : values) {
    if (!value.Load(handler)) {
      handler.MarkShort();
      return nullptr;
    }
  }
  // A value cut short at the end reads zeros without failing Load, so the handler's short flag
  // catches it here.
  if (handler.WasShort()) return nullptr;
  group.values = values;
  return &group;
}

}  // namespace PermanentStorageGroupForm
