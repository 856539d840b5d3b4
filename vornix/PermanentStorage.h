#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "vornix/BookingValue.h"
#include "vornix/VXMap.h"
#include "vornix/VXSavedState.h"
#include "vornix/VXStr.h"

class DataBufferIOHandler;
class VXEngine;

// One owner's entries of a table's permanent settings ("settings", "booking",
// "perm_booking", "camera"), addressed by index. The owner sets both digests
// over its entry layout after registering its entries, so a blob saved with
// another layout is not read into them.
class PermanentStorageGroup {
 public:
  VXStr name;
  VXHash legacyHash;
  VXHash hash;
  Jy::DynamicArray<BookingValue> values;

  explicit PermanentStorageGroup(const VXStr& groupName);

  // Appends integer zeros up to n entries; never shrinks.
  void Grow(std::int32_t n);
  void Save(DataBufferIOHandler& handler, std::uint32_t version) const;
  // One value into every entry, in order; false (nothing changed) at a value
  // of unknown kind.
  bool Load(DataBufferIOHandler& handler, std::uint32_t version);
  // Load's reading: the values as they would be after it.
  bool Read(DataBufferIOHandler& handler, Jy::DynamicArray<BookingValue>& out) const;
};

// A table's settings groups by name, saved as one blob: a 16-bit version,
// the 32-byte digest of every group's layout, then every group's values in
// ascending name order. A blob whose digest does not match the groups is
// ignored as a whole.
class PermanentStorage {
 public:
  static constexpr std::int32_t kBufferSize = 65536;
  // Versions up to this one carry the digest over the groups' legacy layouts.
  static constexpr std::uint32_t kLastLegacyVersion = 26;
  // Where a versionless legacy blob's values begin.
  static constexpr std::uint32_t kLegacyValuesOffset = VXHash::kBytes;

  PermanentStorage() = default;
  ~PermanentStorage();
  PermanentStorage(const PermanentStorage&) = delete;
  PermanentStorage& operator=(const PermanentStorage&) = delete;

  // The group of that name, made empty on first request.
  PermanentStorageGroup& GetSettings(const VXStr& name);
  VXHash GetHash();
  VXHash GetLegacyHash();
  // Writes the blob from offset 0 into the buffer (a new one of kBufferSize
  // bytes when the reference is empty) and sets its length to what was
  // written; what does not fit is left out.
  void Save(std::uint32_t version, PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer);
  // True when the blob matched and its values were taken; otherwise every
  // group keeps its values.
  bool Load(const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer);

 private:
  template <class F>
  VXHash Combined(F digestOf);

  VXMap<VXStr, PermanentStorageGroup*> mGroups;
};

// A storage group as a property value (the settings handler's "Settings"):
// the text "[name]{v, ...}", and in saved table state the name (a length
// byte and its bytes, none for no group) then the group's values without a
// count, as many as the group holds when read.
namespace PermanentStorageGroupForm {

// The values' texts live in the engine's storage (the global one without
// an engine).
Jy::String Text(const PermanentStorageGroup& group, VXEngine* engine);
// The group named between the first character and the first "]", found or
// made, with its values replaced by the rest; null without a "]".
PermanentStorageGroup* Parse(PermanentStorage& storage, const Jy::PureString& text);
void Save(DataBufferIOHandler& handler, const PermanentStorageGroup* group);
// Null for no group; a short or damaged record is null too, marks the
// handler short and leaves the group as it was.
PermanentStorageGroup* Load(PermanentStorage& storage, DataBufferIOHandler& handler);

}  // namespace PermanentStorageGroupForm
