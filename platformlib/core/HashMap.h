#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "jy/base/Fatal.h"
#include "jy/core/IString.h"
#include "jy/core/String.h"

// A hash map that grows one bucket at a time (linear hashing). Entries live in
// one array and are chained per bucket by index; removed slots go on a free
// list and are reused before new ones are taken. No lock: owners use a map on
// one thread or under their own lock.

namespace PlatformLib {

// Jenkins' one-at-a-time hash.
constexpr std::uint32_t OneAtATimeHash(const unsigned char* bytes, std::size_t n) {
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < n; ++i) {
    h += bytes[i];
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}

inline std::uint32_t OneAtATimeHash64(std::uint64_t value) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  return OneAtATimeHash(bytes, 8);
}

// The hash of a key type. Integers of up to 32 bits are their own hash; 64-bit
// integers and pointers hash their 8 bytes least significant first; texts hash
// their bytes. Other key types specialise this.
template <class K>
struct HashMapKey;

template <class K>
requires((std::is_integral_v<K> || std::is_enum_v<K>)&&sizeof(K) <= 4) struct HashMapKey<K> {
  static std::uint32_t Hash(K key) { return static_cast<std::uint32_t>(key); }
};

template <class K>
requires((std::is_integral_v<K> || std::is_enum_v<K>)&&sizeof(K) == 8) struct HashMapKey<K> {
  static std::uint32_t Hash(K key) { return OneAtATimeHash64(static_cast<std::uint64_t>(key)); }
};

template <class K>
requires std::is_pointer_v<K>
struct HashMapKey<K> {
  static std::uint32_t Hash(K key) { return OneAtATimeHash64(reinterpret_cast<std::uintptr_t>(key)); }
};

template <class K>
requires std::is_base_of_v<Jy::PureString, K>
struct HashMapKey<K> {
  static std::uint32_t Hash(const Jy::PureString& key) {
    if (key.data == nullptr || key.length <= 0) return OneAtATimeHash(nullptr, 0);
    return OneAtATimeHash(reinterpret_cast<const unsigned char*>(key.data),
                          static_cast<std::size_t>(key.length));
  }
};

template <>
struct HashMapKey<Jy::IString> {
  static std::uint32_t Hash(const Jy::IString& key) { return HashMapKey<Jy::PureString>::Hash(key.view()); }
};

// Text keys of any of the engine's string types compare and hash by their
// bytes, so a map keyed by owned strings can be searched with a view.
template <class K>
concept HashMapTextKey = std::is_base_of_v<Jy::PureString, K>;

template <class K, class V>
class HashMap {
 public:
  // End of a chain, empty bucket, no free slot.
  static constexpr std::uint32_t kNone = 0x7FFFFFFF;
  // Marks a free entry slot; the low bits hold the next free slot.
  static constexpr std::uint32_t kFreeBit = 0x80000000;

  HashMap() { Init(32); }
  HashMap(const HashMap& other) { CopyFrom(other); }
  HashMap& operator=(const HashMap& other) {
    if (this != &other) {
      Destroy();
      CopyFrom(other);
    }
    return *this;
  }
  virtual ~HashMap() { Destroy(); }

  // Empties the map and sizes it for about n entries: 2^level buckets with
  // level at least 5.
  void Init(std::uint32_t n) {
    Destroy();
    std::uint8_t level = 5;
    while ((std::uint64_t{1} << level) < n) ++level;
    if (level > 30) JY_FATAL("HashMap: too many buckets");
    const std::uint32_t buckets = 1u << level;
    mLevel = level;
    mMask = buckets - 1;
    mBucketCount = buckets;
    mIndexCapacity = buckets;
    mBuckets = new std::uint32_t[buckets];
    for (std::uint32_t i = 0; i < buckets; ++i) mBuckets[i] = kNone;
    mEntryCapacity = buckets;
    mEntries = AllocateEntries(buckets);
    mSize = 0;
    mUsed = 0;
    mFreeHead = kNone;
  }

  // Destroys every entry and frees the storage; the next insertion starts a
  // fresh 32-bucket table.
  void Destroy() {
    if (mEntries != nullptr) {
      for (std::uint32_t i = 0; i < mUsed; ++i) {
        if (IsLive(i)) DestroyEntry(mEntries[i]);
      }
      ::operator delete(static_cast<void*>(mEntries));
    }
    delete[] mBuckets;
    mBuckets = nullptr;
    mEntries = nullptr;
    mBucketCount = 0;
    mIndexCapacity = 0;
    mSize = 0;
    mUsed = 0;
    mEntryCapacity = 0;
    mFreeHead = kNone;
    mLevel = 0;
    mMask = 0;
  }

  // For maps whose values are owned pointers: deletes every value, then
  // starts over with 32 buckets.
  void DeleteAll() requires std::is_pointer_v<V> {
    for (std::uint32_t i = 0; i < mUsed; ++i) {
      if (IsLive(i)) delete mEntries[i].value;
    }
    Destroy();
    Init(32);
  }

  // The value new entries get from here on (instead of a value-initialised one).
  void SetDefaultValue(const V& value) {
    mDefaultValue = value;
    mHasDefault = true;
  }

  // The key's value, inserting an entry first when there is none.
  V& operator[](const K& key) {
    const std::uint32_t hash = HashMapKey<K>::Hash(key);
    const std::uint32_t position = LocateHashed(key, hash);
    if (position != kNone) return mEntries[position].value;
    return InsertHashed(key, hash);
  }

  // Text-keyed maps are also searched with another text type (a view).
  template <class Q>
  requires(HashMapTextKey<K>&& HashMapTextKey<Q> && !std::is_same_v<K, Q>) V& operator[](const Q& key) {
    const std::uint32_t hash = HashMapKey<Q>::Hash(key);
    const std::uint32_t position = LocateHashed(key, hash);
    if (position != kNone) return mEntries[position].value;
    return InsertHashed(K(key), hash);
  }

  // The key's entry index, or kNone.
  std::uint32_t FindPosition(const K& key) const { return Locate(key); }
  template <class Q>
  requires(HashMapTextKey<K>&& HashMapTextKey<Q> && !std::is_same_v<K, Q>) std::uint32_t
      FindPosition(const Q& key)
  const { return Locate(key); }

  bool Find(const K& key, V& value) const { return CopyOut(Locate(key), value); }
  template <class Q>
  requires(HashMapTextKey<K>&& HashMapTextKey<Q> && !std::is_same_v<K, Q>) bool Find(const Q& key,
                                                                                     V& value) const {
    return CopyOut(Locate(key), value);
  }

  // The key's value or null.
  V* FindValue(const K& key) {
    const std::uint32_t position = Locate(key);
    return position == kNone ? nullptr : &mEntries[position].value;
  }

  bool Contains(const K& key) const { return Locate(key) != kNone; }

  // The bucket a key belongs to among the buckets in use.
  std::uint32_t FindBlock(const K& key) const { return BlockOfHash(HashMapKey<K>::Hash(key)); }

  // Adds an entry without looking the key up; the caller knows it is absent.
  V& InsertElement(const K& key) { return InsertHashed(key, HashMapKey<K>::Hash(key)); }

  bool Remove(const K& key, V& value) {
    Entry* entry = Unlink(key);
    if (entry == nullptr) return false;
    value = std::move(entry->value);
    Free(entry);
    return true;
  }

  bool Remove(const K& key) {
    Entry* entry = Unlink(key);
    if (entry == nullptr) return false;
    Free(entry);
    return true;
  }

  // Adds the other map's entries; a key present in both takes the other map's
  // value and stays one entry.
  void Union(const HashMap& other) {
    for (Iterator it(other); it.IsValid(); it.Next()) (*this)[it.GetKey()] = it.GetValue();
  }

  std::uint32_t GetSize() const { return mSize; }
  bool IsEmpty() const { return mSize == 0; }

  // The table's shape, for diagnostics and tests.
  std::uint32_t GetBucketCount() const { return mBucketCount; }
  std::uint32_t GetIndexCapacity() const { return mIndexCapacity; }
  std::uint32_t GetEntryCapacity() const { return mEntryCapacity; }
  std::uint32_t GetUsed() const { return mUsed; }
  std::uint8_t GetLevel() const { return mLevel; }
  std::uint32_t GetBucketHead(std::uint32_t bucket) const { return mBuckets[bucket]; }
  std::uint32_t GetEntryNext(std::uint32_t position) const { return mEntries[position].next; }
  const K& GetEntryKey(std::uint32_t position) const { return mEntries[position].key; }

  // Visits every live entry once: bucket by bucket, each chain in order.
  //   for (Map::Iterator it(map); it.IsValid(); it.Next()) use(it.GetKey(), it.GetValue());
  class Iterator {
   public:
    explicit Iterator(const HashMap& map) : mMap(&map) { SeekBucket(0); }

    bool IsValid() const { return mEntry != kNone; }
    const K& GetKey() const { return mMap->mEntries[mEntry].key; }
    V& GetValue() const { return mMap->mEntries[mEntry].value; }

    // Moves to the next entry; false when none is left.
    bool Next() {
      if (mEntry == kNone) return false;
      mEntry = mMap->mEntries[mEntry].next;
      if (mEntry == kNone) SeekBucket(mBucket + 1);
      return mEntry != kNone;
    }

   private:
    void SeekBucket(std::uint32_t from) {
      mEntry = kNone;
      for (mBucket = from; mBucket < mMap->mBucketCount; ++mBucket) {
        mEntry = mMap->mBuckets[mBucket];
        if (mEntry != kNone) return;
      }
    }

    const HashMap* mMap;
    std::uint32_t mBucket = 0;
    std::uint32_t mEntry = kNone;
  };

 private:
  // Key and value are constructed only while the slot is live.
  struct Entry {
    union {
      K key;
    };
    union {
      V value;
    };
    std::uint32_t next;
    // The key's hash, kept so that splitting a bucket need not hash again.
    std::uint32_t hash;
    Entry() {}
    ~Entry() {}
  };

  static_assert(alignof(K) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                    alignof(V) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                "entry storage is not aligned enough");

  static Entry* AllocateEntries(std::uint32_t n) {
    Entry* entries = static_cast<Entry*>(::operator new (sizeof(Entry) * std::size_t{n}));
    for (std::uint32_t i = 0; i < n; ++i) ::new (static_cast<void*>(entries + i)) Entry;
    return entries;
  }

  std::uint32_t BlockOfHash(std::uint32_t hash) const {
    std::uint32_t bucket = hash & mMask;
    if (bucket >= mBucketCount) bucket -= 1u << (mLevel - 1);
    return bucket;
  }

  template <class Q>
  std::uint32_t Locate(const Q& key) const {
    return LocateHashed(key, HashMapKey<Q>::Hash(key));
  }

  template <class Q>
  std::uint32_t LocateHashed(const Q& key, std::uint32_t hash) const {
    if (mBucketCount == 0) return kNone;
    for (std::uint32_t i = mBuckets[BlockOfHash(hash)]; i != kNone; i = mEntries[i].next) {
      if (mEntries[i].hash == hash && mEntries[i].key == key) return i;
    }
    return kNone;
  }

  // InsertElement with the key's hash already known.
  V& InsertHashed(const K& key, std::uint32_t hash) {
    if (mBuckets == nullptr) Init(32);
    const std::uint32_t bucket = BlockOfHash(hash);
    std::uint32_t slot = 0;
    if (mFreeHead != kNone) {
      slot = mFreeHead;
      mFreeHead = mEntries[slot].next & ~kFreeBit;
    } else {
      ExpandTable();
      slot = mUsed++;
    }
    Entry& entry = mEntries[slot];
    ::new (static_cast<void*>(&entry.key)) K(key);
    if (mHasDefault) {
      ::new (static_cast<void*>(&entry.value)) V(mDefaultValue);
    } else {
      ::new (static_cast<void*>(&entry.value)) V();
    }
    entry.hash = hash;
    entry.next = mBuckets[bucket];
    mBuckets[bucket] = slot;
    // Split while the used slots exceed 0.8 per bucket; freed slots still
    // count until they are reused.
    while (std::uint64_t{mBucketCount} * 4 < std::uint64_t{mUsed} * 5) InsertBlock();
    ++mSize;
    return entry.value;
  }

  bool CopyOut(std::uint32_t position, V& value) const {
    if (position == kNone) return false;
    value = mEntries[position].value;
    return true;
  }

  bool IsLive(std::uint32_t i) const { return (mEntries[i].next & kFreeBit) == 0; }

  static void DestroyEntry(Entry& entry) {
    entry.key.~K();
    entry.value.~V();
  }

  // Unlinks the key's entry from its chain; null when absent.
  Entry* Unlink(const K& key) {
    if (mBucketCount == 0) return nullptr;
    std::uint32_t* link = &mBuckets[FindBlock(key)];
    while (*link != kNone) {
      Entry& entry = mEntries[*link];
      if (entry.key == key) {
        *link = entry.next;
        return &entry;
      }
      link = &entry.next;
    }
    return nullptr;
  }

  void Free(Entry* entry) {
    DestroyEntry(*entry);
    const std::uint32_t slot = static_cast<std::uint32_t>(entry - mEntries);
    entry->next = mFreeHead | kFreeBit;
    mFreeHead = slot;
    --mSize;
  }

  // Makes room for one more slot: the entry array grows by half when full.
  void ExpandTable() {
    if (mUsed < mEntryCapacity) return;
    const std::uint64_t grown = std::uint64_t{mEntryCapacity} * 3 / 2;
    if (grown >= kNone) JY_FATAL("HashMap: too many entries");
    Entry* entries = AllocateEntries(static_cast<std::uint32_t>(grown));
    for (std::uint32_t i = 0; i < mUsed; ++i) {
      Entry& from = mEntries[i];
      Entry& to = entries[i];
      to.next = from.next;
      to.hash = from.hash;
      if (IsLive(i)) {
        ::new (static_cast<void*>(&to.key)) K(std::move(from.key));
        ::new (static_cast<void*>(&to.value)) V(std::move(from.value));
        DestroyEntry(from);
      }
    }
    ::operator delete(static_cast<void*>(mEntries));
    mEntries = entries;
    mEntryCapacity = static_cast<std::uint32_t>(grown);
  }

  // Splits the next bucket in line: its entries that now hash to the new
  // bucket move there.
  void InsertBlock() {
    const std::uint32_t newBucket = mBucketCount;
    if (mBucketCount >= mIndexCapacity) ExpandIndex();
    ++mBucketCount;
    mBuckets[newBucket] = kNone;
    const std::uint32_t sibling = newBucket & ((1u << (mLevel - 1)) - 1);
    std::uint32_t* link = &mBuckets[sibling];
    while (*link != kNone) {
      const std::uint32_t position = *link;
      Entry& entry = mEntries[position];
      if (BlockOfHash(entry.hash) == newBucket) {
        *link = entry.next;
        entry.next = mBuckets[newBucket];
        mBuckets[newBucket] = position;
      } else {
        link = &entry.next;
      }
    }
  }

  void ExpandIndex() {
    if (mLevel >= 31) JY_FATAL("HashMap: too many buckets");
    const std::uint32_t capacity = mIndexCapacity * 2;
    std::uint32_t* buckets = new std::uint32_t[capacity];
    for (std::uint32_t i = 0; i < mIndexCapacity; ++i) buckets[i] = mBuckets[i];
    delete[] mBuckets;
    mBuckets = buckets;
    mIndexCapacity = capacity;
    ++mLevel;
    mMask = capacity - 1;
  }

  void CopyFrom(const HashMap& other) {
    mBucketCount = other.mBucketCount;
    mIndexCapacity = other.mIndexCapacity;
    mSize = other.mSize;
    mUsed = other.mUsed;
    mEntryCapacity = other.mEntryCapacity;
    mFreeHead = other.mFreeHead;
    mLevel = other.mLevel;
    mMask = other.mMask;
    mDefaultValue = other.mDefaultValue;
    mHasDefault = other.mHasDefault;
    if (other.mBuckets == nullptr) {
      mBuckets = nullptr;
      mEntries = nullptr;
      return;
    }
    mBuckets = new std::uint32_t[mIndexCapacity];
    for (std::uint32_t i = 0; i < mIndexCapacity; ++i) mBuckets[i] = other.mBuckets[i];
    mEntries = AllocateEntries(mEntryCapacity);
    for (std::uint32_t i = 0; i < mUsed; ++i) {
      const Entry& from = other.mEntries[i];
      Entry& to = mEntries[i];
      to.next = from.next;
      to.hash = from.hash;
      if (other.IsLive(i)) {
        ::new (static_cast<void*>(&to.key)) K(from.key);
        ::new (static_cast<void*>(&to.value)) V(from.value);
      }
    }
  }

  std::uint32_t* mBuckets = nullptr;
  std::uint32_t mBucketCount = 0;
  std::uint32_t mIndexCapacity = 0;
  Entry* mEntries = nullptr;
  std::uint32_t mSize = 0;
  std::uint32_t mUsed = 0;
  std::uint32_t mEntryCapacity = 0;
  std::uint32_t mFreeHead = kNone;
  std::uint8_t mLevel = 0;
  std::uint32_t mMask = 0;
  V mDefaultValue{};
  bool mHasDefault = false;
};

}  // namespace PlatformLib
