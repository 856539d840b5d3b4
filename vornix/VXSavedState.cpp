/*
 * Writes and reads the engine's object state as binary, and measures how large it is.
 * VXEngine::Save and Load frame the data as a kBytes digest slot, then the game clock as a float,
 * then each object in mObjects order through VXTarget::Save or Load. Each object writes a bit
 * field with one bit per saved property, followed only by the values that differ from their
 * defaults. Load walks the same properties, so both sides must agree on object order, object types
 * and saveVersion. VXHash hashes property signatures for GetSaveGameHash, and VXMemStat gathers
 * sizes per type and per property for GetMemStats.
 */
#include "vornix/VXSavedState.h"

#include "jy/core/Log.h"
#include "jy/core/Random.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"

extern Jy::Log vornixLog;

// --- BitField, VXHash, VXMemStat ------------------------------------------

template <std::int32_t N>
void BitField<N>::Save(DataBufferIOHandler& handler, std::int32_t nbytes) const {
  // A negative or oversized count falls back to the whole field; for BitField<1024> that is 128
  // bytes.
  const std::int32_t n = nbytes < 0 || nbytes > kBytes ? kBytes : nbytes;
  handler.WriteRaw(bytes, static_cast<std::uint32_t>(n));
}

template <std::int32_t N>
void BitField<N>::Load(DataBufferIOHandler& handler, std::int32_t nbytes) {
  std::int32_t n = nbytes < 0 || nbytes > kBytes ? kBytes : nbytes;
  // A short buffer still yields what remains, and the untouched tail of bytes keeps its earlier
  // contents, which are all zero in a fresh field.
  if (static_cast<std::uint32_t>(n) > handler.GetRemaining()) {
    handler.MarkShort();
    n = static_cast<std::int32_t>(handler.GetRemaining());
  }
  handler.ReadRaw(bytes, static_cast<std::uint32_t>(n));
}

template class BitField<1024>;

void VXHash::Add(const void* data, std::int32_t n) {
  // Once a digest has been read the hash is frozen, and zero or negative lengths add nothing;
  // anything else marks the cached digest stale.
  if (mRead || n <= 0) return;
  mSha.add(data, n);
  mStale = true;
}

const std::uint8_t* VXHash::Digest() const {
  if (mStale) {
    unsigned int words[8];
    mSha.getValue(words);
    // The words H0..H7 each least significant byte first, as stored states
    // and settings blobs carry them; Compare reads them back as words.
    for (int i = 0; i < 8; ++i) {
      mDigest[4 * i] = static_cast<std::uint8_t>(words[i]);
      mDigest[4 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
      mDigest[4 * i + 2] = static_cast<std::uint8_t>(words[i] >> 16);
      mDigest[4 * i + 3] = static_cast<std::uint8_t>(words[i] >> 24);
    }
    mStale = false;
  }
  return mDigest;
}

void VXHash::Read(DataBufferIOHandler& handler) {
  // Reading freezes the hash and replaces the digest; zeroing first means a buffer holding only 20
  // bytes leaves the last 12 digest bytes zero and marks the cursor short.
  mRead = true;
  mStale = false;
  std::memset(mDigest, 0, sizeof(mDigest));
  std::uint32_t n = handler.GetRemaining();
  if (n < kBytes) {
    handler.MarkShort();
  } else {
    n = kBytes;
  }
  handler.ReadRaw(mDigest, n);
}

void VXHash::Write(DataBufferIOHandler& handler) const { handler.WriteRaw(Digest(), kBytes); }

std::int32_t VXHash::Compare(const VXHash& a, const VXHash& b) {
  const std::uint8_t* da = a.Digest();
  const std::uint8_t* db = b.Digest();
  // Each four bytes are copied into a word in host byte order and compared unsigned, so the first
  // differing word decides.
  for (int i = 0; i < kBytes; i += 4) {
    std::uint32_t wa;
    std::uint32_t wb;
    std::memcpy(&wa, da + i, 4);
    std::memcpy(&wb, db + i, 4);
    if (wa != wb) return wa > wb ? 1 : -1;
  }
  return 0;
}

std::int32_t VXHash::AsInt() const {
  const std::uint8_t* d = Digest();
  std::int32_t sum = 0;
  // Each byte adds 0 to 255, so the result lies between 0 and 32 * 255 = 8160.
  for (int i = 0; i < kBytes; ++i) sum += d[i];
  return sum;
}

VXMemStat::~VXMemStat() {
  for (std::int32_t i = 0; i < children.Count(); ++i) delete children.At(i).value;
}

VXMemStat& VXMemStat::Child(const VXStr& name) {
  // A repeated name returns the same record; a new record gets this one as parent so AddBytes can
  // climb to the root.
  const std::int32_t found = children.Find(name);
  if (found >= 0) return *children.At(found).value;
  auto* child = new VXMemStat();
  child->parent = this;
  VXStr key;
  key.Set(name);  // an owned copy: the record outlives engine texts
  children.Add(key, child);
  return *child;
}

void VXMemStat::AddBytes(std::int32_t n) {
  // count and bytes change only on this record, while total changes here and on every ancestor: 5
  // bytes added to a property record raise the totals of the property, its type and the root by 5.
  ++count;
  bytes += n;
  for (VXMemStat* record = this; record != nullptr; record = record->parent) record->total += n;
}

// --- VXTarget --------------------------------------------------------------

namespace {

bool InRange(std::uint32_t v, std::uint32_t first, std::uint32_t last) { return first <= v && v <= last; }

}  // namespace

bool VXTarget::SavesAt(std::uint32_t saveVersion) const {
  return InRange(saveVersion, mDesc->firstSaveVersion, mDesc->lastSaveVersion);
}

bool VXTarget::IsPropertySerializableStatic(const VXTargetDesc* desc, const VXPropertyDesc& property,
                                            std::uint32_t saveVersion) {
  // Needs no instance: the kSaved flag and both the type's and the property's inclusive version
  // ranges must admit saveVersion.
  return (property.flags & VXPropertyDesc::kSaved) != 0 &&
         InRange(saveVersion, desc->firstSaveVersion, desc->lastSaveVersion) &&
         InRange(saveVersion, property.firstSaveVersion, property.lastSaveVersion);
}

bool VXTarget::IsPropertySaved(const VXPropertyDesc& property, std::uint32_t saveVersion) {
  return IsPropertySerializable(property) && property.portNumber < static_cast<std::int32_t>(mSize) &&
         IsPropertySerializableStatic(mDesc, property, saveVersion);
}

std::int32_t VXTarget::GetSerializableProprtyNum(std::uint32_t saveVersion) {
  std::int32_t n = 0;
  // Counts in declaration order and stops at kMaxSerializable, so the bit field cannot overflow
  // and Save, Load and GetMemStats all map bit k to the same k-th saved property.
  for (const VXPropertyDesc& property : mDesc->properties) {
    if (n == kMaxSerializable) break;
    if (IsPropertySaved(property, saveVersion)) ++n;
  }
  return n;
}

void VXTarget::Save(DataBufferIOHandler& handler, std::uint32_t saveVersion) {
  if (!SavesAt(saveVersion)) return;
  BitField<kMaxSerializable> bits;
  const std::int32_t n = GetSerializableProprtyNum(saveVersion);
  const std::int32_t fieldBytes = (n + 7) / 8;
  const std::uint32_t fieldAt = handler.GetPosition();
  // Room for the bit field is skipped first and filled once the values are known: with n = 10,
  // fieldBytes is 2, and if saved properties 0 and 9 differ from their defaults the field holds
  // bytes 0x01 and 0x02, followed by those two values.
  handler.SetPosition(fieldAt + static_cast<std::uint32_t>(fieldBytes));
  std::int32_t k = 0;
  for (std::int32_t i = 0; i < mDesc->properties.count && k < n; ++i) {
    const VXPropertyDesc& property = mDesc->properties[i];
    if (!IsPropertySaved(property, saveVersion)) continue;
    const void* value = property.getter.Call(this);
    if (property.provider->Compare(value, property.provider->GetDefaultValue()) != 0) {
      bits.Set(k);
      property.provider->SaveValue(handler, value, saveVersion);
    }
    ++k;
  }
  const std::uint32_t end = handler.GetPosition();
  // Go back to the reserved bytes for the field, then return to the end so the next object follows
  // the values.
  handler.SetPosition(fieldAt);
  bits.Save(handler, fieldBytes);
  handler.SetPosition(end);
}

void VXTarget::Load(DataBufferIOHandler& handler, std::uint32_t saveVersion) {
  // Must see the same type and saveVersion that Save saw, or n and the field width differ and
  // every later read is misaligned.
  if (!SavesAt(saveVersion)) return;
  BitField<kMaxSerializable> bits;
  const std::int32_t n = GetSerializableProprtyNum(saveVersion);
  bits.Load(handler, (n + 7) / 8);
  std::int32_t k = 0;
  for (std::int32_t i = 0; i < mDesc->properties.count && k < n; ++i) {
    const VXPropertyDesc& property = mDesc->properties[i];
    if (!IsPropertySaved(property, saveVersion)) continue;
    // A set bit loads the value in place through the getter's pointer; a clear bit sets the
    // default, so a property that was default when saved does not keep its current value.
    if (bits.Get(k)) {
      // A value the state cannot hold (a reference of another type, an
      // enumeration index past the list) loads as invalid; it is logged.
      VXPropertyValueProviderBase* provider = property.provider;
      provider->LoadValue(mEngine, handler, property.getter.Call(this), saveVersion);
      if (provider->HasError()) {
        JY_LOG(vornixLog, Jy::logWarning, "saved state of %n.%n: %n", mName, property.name,
               provider->GetErrorText());
        provider->ResetError();
      }
    } else {
      property.setter.Call(this, property.provider->GetDefaultValue());
    }
    ++k;
  }
}

void VXTarget::GetMemStats(VXMemStat& root, std::uint32_t saveVersion) {
  VXMemStat& type = root.Child(mDesc->typeName);
  const std::int32_t n = GetSerializableProprtyNum(saveVersion);
  type.AddBytes((n + 7) / 8);
  // Values are measured by writing them into scratch room.
  static const PlatformLib::PPtr<PlatformLib::DataBuffer> scratch(new PlatformLib::DataBuffer(64 * 1024));
  std::int32_t k = 0;
  for (std::int32_t i = 0; i < mDesc->properties.count && k < n; ++i) {
    const VXPropertyDesc& property = mDesc->properties[i];
    if (!IsPropertySaved(property, saveVersion)) continue;
    ++k;
    const void* value = property.getter.Call(this);
    if (property.provider->Compare(value, property.provider->GetDefaultValue()) == 0) continue;
    // A fresh handler on the shared scratch buffer is used for each value, and the position it
    // reaches after writing is taken as that value's size.
    DataBufferIOHandler measure(scratch);
    property.provider->SaveValue(measure, value, saveVersion);
    type.Child(property.name).AddBytes(static_cast<std::int32_t>(measure.GetPosition()));
  }
}

// --- VXEngine --------------------------------------------------------------

void VXEngine::DrawSaveStamp() {
  mSaveStamp = (std::uint64_t{Jy::goodRandom.getU32()} << 32) | Jy::goodRandom.getU32();
}

void VXEngine::Save(DataBufferIOHandler& handler) {
  DrawSaveStamp();
  // All PreSave calls finish before any object writes, and PostSave runs only after every object
  // is written.
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->PreSave();
  VXHash().Write(handler);
  handler.WriteFloat(mGameClock);
  const auto version = static_cast<std::uint32_t>(mSaveVersion);
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->Save(handler, version);
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->PostSave();
}

bool VXEngine::Load(DataBufferIOHandler& handler, bool restoreClock) {
  DrawSaveStamp();
  for (ProcessableQueue& queue : mQueues) queue.Clear();
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->PreLoad();
  VXHash digest;
  digest.Read(handler);
  // The clock is always read so the cursor stays aligned, even when it is not restored.
  const float clock = handler.ReadFloat();
  if (restoreClock) mGameClock = clock;
  const auto version = static_cast<std::uint32_t>(mSaveVersion);
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->Load(handler, version);
  // A call may register another: the count is read again each time.
  for (std::int32_t i = 0; i < mPostLoadCalls.count; ++i) mPostLoadCalls[i]();
  Jy::DynamicArray<VXTarget*> later;
  for (std::int32_t i = 0; i < mObjects.count; ++i) {
    VXTarget* object = mObjects[i];
    if (!object->PostLoad()) continue;
    // Binary search for the first entry whose order is not smaller, so later stays ascending and
    // an object goes before earlier ones of equal order: orders A = 2, B = 1, C = 2 in mObjects
    // give B, C, A.
    std::int32_t low = 0;
    std::int32_t high = later.count;
    while (low < high) {
      const std::int32_t middle = low + (high - low) / 2;
      if (later[middle]->GetPostLoadOrder() < object->GetPostLoadOrder()) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    later.addAt(low, object);
  }
  for (VXTarget* object : later) object->PostPostLoad();
  // Every step runs even after a short read; the result only reports whether any read ran short.
  return !handler.WasShort();
}

VXHash VXEngine::GetSaveGameHash(std::uint32_t saveVersion) {
  VXHash hash;
  // The hash depends only on which objects save at saveVersion and the signatures of their
  // statically saved properties, never on values; the marker makes object boundaries part of the
  // hash.
  for (VXTarget* object : mObjects) {
    if (!object->SavesAt(saveVersion)) continue;
    hash.Add("NextObject");
    const VXTargetDesc* desc = object->GetDesc();
    for (const VXPropertyDesc& property : desc->properties) {
      if (!VXTarget::IsPropertySerializableStatic(desc, property, saveVersion)) continue;
      hash.Add(property.signature.data, property.signature.length);
    }
  }
  return hash;
}
