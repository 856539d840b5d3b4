#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"
#include "jy/core/Random.h"
#include "jy/core/String.h"
#include "platformlib/core/HashMap.h"
#include "vornix/VXBlockAllocator.h"
#include "vornix/VXConnector.h"
#include "vornix/VXMap.h"
#include "vornix/VXSavedState.h"
#include "vornix/VXTarget.h"
#include "vornix/VXTargetClass.h"

// The per-frame processing queues and the script classes that use them.
enum VXProcessableType : std::int32_t {
  kProcessLightEffects = 0,
  kProcessDebugKeys = 1,
  kProcessResourceInterfaces = 2,  // resource interfaces, initials console
  kProcessSound = 3,
  kProcessMechanisms = 4,  // bumpers, chains, slingshots, interpolators
  kProcessController = 5,
  kProcessSensors = 6,
  kProcessTimers = 7,  // timers, challenge tasks
  kProcessToys = 8,    // animated toys
};
inline constexpr std::int32_t kProcessableTypeCount = 9;

// A map from key to value that keeps every entry: equal keys come out in the
// order they were added. Entries are appended unsorted and sorted (by key,
// then by order of adding) by the first search after a change.
template <class K, class V, class C = VXDefaultCompare<K>>
class VXMultiMap {
 public:
  struct Entry {
    std::int32_t sequence;
    K key;
    V value;
  };

  // Walks the entries of one key. Valid until the map changes.
  class VXMultiMapIterator {
   public:
    VXMultiMapIterator() = default;
    VXMultiMapIterator(const VXMultiMap* map, std::int32_t position, const K& key)
        : mMap(map), mPosition(position), mKey(key) {}
    // The next entry's value; false after the last.
    bool GetNext(V& value) {
      if (mMap == nullptr || mPosition < 0 || mPosition >= mMap->mEntries.count) return false;
      const Entry& entry = mMap->mEntries[mPosition];
      if (C::compare(entry.key, mKey) != 0) return false;
      value = entry.value;
      ++mPosition;
      return true;
    }

   private:
    const VXMultiMap* mMap = nullptr;
    std::int32_t mPosition = -1;
    K mKey{};
  };

  void Reserve(std::int32_t n) { mEntries.reserve(n); }
  void Add(const K& key, const V& value) {
    mEntries.add(Entry{mEntries.count, key, value});
    mUnsorted = true;
  }
  VXMultiMapIterator GetIterator(const K& key) {
    Sort();
    const std::int32_t first = mEntries.binarySearchFirst(key, KeyOrder());
    return VXMultiMapIterator(this, first, key);
  }
  void RemoveAll() {
    mEntries.removeAll();
    mUnsorted = false;
  }
  std::int32_t Count() const { return mEntries.count; }

 private:
  struct EntryOrder {
    std::int32_t compare(const Entry& a, const Entry& b) const {
      const std::int32_t c = C::compare(a.key, b.key);
      if (c != 0) return c;
      return a.sequence == b.sequence ? 0 : (a.sequence < b.sequence ? -1 : 1);
    }
  };
  struct KeyOrder {
    std::int32_t compare(const K& key, const Entry& entry) const { return C::compare(key, entry.key); }
  };
  void Sort() {
    if (!mUnsorted) return;
    if (mEntries.count > 1) mEntries.quickSort(0, mEntries.count - 1, EntryOrder());
    mUnsorted = false;
  }

  Jy::DynamicArray<Entry> mEntries;
  bool mUnsorted = false;
};

// The engine's index of objects by type: each object under its own type and
// every registered ancestor, so iterating a base type meets the derived ones.
class VXTypeManager : public VXMultiMap<std::int32_t, VXTarget*> {
 public:
  static constexpr std::int32_t kReserved = 1024;

  VXTypeManager() { Reserve(kReserved); }
  // Objects of unlisted types are not entered.
  void Register(VXTarget* object);
  using VXMultiMap::GetIterator;
  VXMultiMapIterator GetIterator(const VXStr& typeName);
  // The first object entered under the type, or null.
  VXTarget* GetSingleton(const VXStr& typeName, bool = false);
  static VXStr KeyToString(std::int32_t typeIndex);
  static VXStr ValueToString(VXTarget* object);
};

// The engine's index of objects by interface name.
class VXInterfaceMap : public VXMultiMap<VXStr, VXTarget*> {
 public:
  static VXStr KeyToString(const VXStr& name) { return name; }
  static VXStr ValueToString(VXTarget* object) { return VXTypeManager::ValueToString(object); }
};

// An array kept in the order of C::compare; equal elements keep the order in
// which they were added.
template <class T, class C>
class VXSortedArray {
 public:
  void Reserve(std::int32_t n) { mItems.reserve(n); }
  // Inserts after every element that does not order after it; answers its index.
  std::int32_t Add(const T& value) {
    std::int32_t low = 0;
    std::int32_t high = mItems.count;
    while (low < high) {
      const std::int32_t middle = low + (high - low) / 2;
      if (C::compare(mItems[middle], value) <= 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    mItems.addAt(low, value);
    return low;
  }
  // The index of the element equal (==) to the value, or -1.
  std::int32_t IndexOf(const T& value) const {
    for (std::int32_t i = 0; i < mItems.count; ++i) {
      if (mItems[i] == value) return i;
    }
    return -1;
  }
  bool Remove(const T& value) {
    const std::int32_t index = IndexOf(value);
    if (index < 0) return false;
    mItems.removeAt(index);
    return true;
  }
  // Inserts where a bisection over the whole array (middle (low + high) / 2)
  // first meets an equal element, before it; else before the first element
  // that does not order before the value. Answers its index.
  std::int32_t AddBeforeEqual(const T& value) {
    std::int32_t low = 0;
    std::int32_t high = mItems.count - 1;
    while (low <= high) {
      const std::int32_t middle = (low + high) / 2;
      const std::int32_t c = C::compare(mItems[middle], value);
      if (c == 0) {
        low = middle;
        break;
      }
      if (c < 0) {
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    mItems.addAt(low, value);
    return low;
  }
  void RemoveAll() { mItems.removeAll(); }
  std::int32_t Count() const { return mItems.count; }
  const T& operator[](std::int32_t index) const { return mItems[index]; }
  // Orders the array again after elements' keys changed; equal elements
  // keep their order. An insertion sort: the array is short and nearly sorted.
  void Resort() {
    for (std::int32_t i = 1; i < mItems.count; ++i) {
      T moving = mItems[i];
      std::int32_t j = i;
      while (j > 0 && C::compare(mItems[j - 1], moving) > 0) {
        mItems[j] = mItems[j - 1];
        --j;
      }
      mItems[j] = moving;
    }
  }

 private:
  Jy::DynamicArray<T> mItems;
};

class VXEngine;
class VXTextInputStream;
class VXResourceOwner;

// The engine's owners, ascending by priority.
struct VXResourceOwnerOrder {
  static std::int32_t compare(VXResourceOwner* a, VXResourceOwner* b);
};
using VXResourceOwnerList = VXSortedArray<VXResourceOwner*, VXResourceOwnerOrder>;
class DataBufferIOHandler;
namespace Jy {
class InputStream;
}

// An object processed every frame while enabled: it enters its engine's
// queue of its type when enabled and leaves it at the first pass that finds
// it disabled.
class VXProcessableBase {
 public:
  VXProcessableBase() = default;
  VXProcessableBase(const VXProcessableBase&) = delete;
  VXProcessableBase& operator=(const VXProcessableBase&) = delete;

  // Disabled, then enabled again when it was enabled at registration.
  virtual void ResetProcess();
  virtual VXEngine* GetProcessEngine() = 0;
  // The enabled state recorded at registration.
  virtual bool& GetOriginalProcessEnabledRef() = 0;
  // The enabled state (a script property).
  virtual bool& GetProcessEnabledRef() = 0;
  virtual ~VXProcessableBase();
  virtual VXProcessableType GetProcessableType() const = 0;
  virtual VXTarget* GetProcessableTarget() = 0;
  virtual void EnableProcess() { EnableProcessInternal(); }
  virtual void DisableProcess() { DisableProcessInternal(); }
  virtual void Process(float dt) = 0;

  // Records the enabled state and joins the engine's post-load calls; once,
  // when the object is set up.
  void RegisterProcessable();
  // After a state load: back into the queue exactly when the loaded state
  // is enabled.
  void SpecPostLoad();
  void EnableProcessInternal();
  void DisableProcessInternal();

  bool IsActive() const { return mActive; }
  std::int32_t GetQueuePosition() const { return mQueuePosition; }

 private:
  friend class ProcessableQueue;

  bool mResetGuard = false;
  bool mActive = false;
  std::int32_t mQueuePosition = -1;
};

template <VXProcessableType N>
class VXProcessable : public VXProcessableBase {
 public:
  VXProcessableType GetProcessableType() const override { return N; }
};

// A script object processed in queue N, with the script properties
// "originalProcessEnabled" and "processEnabled" (saved). Reset restores the
// enabled state recorded at registration.
template <VXProcessableType N>
class VXProcessableTarget : public VXTargetClass<VXProcessableTarget<N>, VXTarget>, public VXProcessable<N> {
 public:
  bool originalProcessEnabled = false;
  bool processEnabled = false;

  static void DescribeType(VXTypeBuilder<VXProcessableTarget>& type) {
    type.template Property<&VXProcessableTarget::originalProcessEnabled>("originalProcessEnabled",
                                                                         VX_PROVIDER(VXBoolPVP, false), 3);
    type.template Property<&VXProcessableTarget::processEnabled>("processEnabled",
                                                                 VX_PROVIDER(VXBoolPVP, false));
    type.template Slot<&VXProcessableTarget::OnEnableProcess>("enableProcess");
    type.template Slot<&VXProcessableTarget::OnDisableProcess>("disableProcess");
  }
  // The slots go through the virtual operations, so a class's own enable
  // and disable see them.
  void OnEnableProcess() { this->EnableProcess(); }
  void OnDisableProcess() { this->DisableProcess(); }

  VXEngine* GetProcessEngine() override { return VXTarget::GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetProcessableTarget() override { return this; }
  void EnableProcess() override { VXProcessableBase::EnableProcessInternal(); }
  void DisableProcess() override { VXProcessableBase::DisableProcessInternal(); }
  void Reset() override { VXProcessableBase::ResetProcess(); }
};

// One processing queue: its entries in the order they entered.
class ProcessableQueue {
 public:
  // Appends an object that is neither active nor queued.
  void Add(VXProcessableBase* object);
  // One pass: every active entry's Process, including those appended during
  // the pass; entries found inactive leave at its end unless enabled again.
  void Process(float dt);
  void Dump() {}
  // Every entry leaves, inactive.
  void Clear();
  void Reserve(std::int32_t n) { mActive.reserve(n); }
  std::int32_t Count() const { return mActive.count; }
  VXProcessableBase* At(std::int32_t i) const { return mActive[i]; }

 private:
  Jy::DynamicArray<VXProcessableBase*> mActive;
  Jy::DynamicArray<VXProcessableBase*> mDrop;
};

// All objects of one running table script: made by type name, kept in
// creation order, by short name and by type, with the connector table, the
// life cycle, the reset order and the processing queues. The engine is the
// block memory of its objects, their names and connection entries.
//
//     VXEngine engine(10000, vornixVersion, debugVersion);
//     VXTarget* timer = engine.AddObject("Timer", VXStr::Ref("t1"), VXStr::Ref("Table.t1"), false);
//     engine.PreInitialize(); ... engine.PostInitialize();
//     engine.ProcessQueue(kProcessTimers, dt);
class VXEngine : public VXBlockAllocator {
 public:
  using PostLoadCall = Jy::Delegate<void()>;
  // Object indices are 16-bit, 0xFFFF meaning none.
  static constexpr std::int32_t kMaxObjects = 0xFFFF;

  // Reserves for capacity objects, names and connectors; runs the type
  // initializer.
  VXEngine(std::int32_t capacity, std::int32_t engineVersion, std::int32_t debugVersion,
           const Jy::PureString& unused = Jy::PureString());
  // Destroys every object's geometry, then every object in creation order,
  // then frees the memory.
  ~VXEngine() override;

  virtual VXStr GetID() { return mID; }
  void SetID(const VXStr& id) { mID = Allocate(id.data, static_cast<std::uint32_t>(id.length)); }
  // Game clock to 0, then every object's Reset in reset order.
  virtual void Reset();
  virtual void AddToLoadRepository(const Jy::PureString&, const Jy::PureString&);
  virtual void PreInitialize();
  virtual void InitializeGeometry();
  virtual void DestroyGeometry();
  virtual void Initialize();
  // Also builds the reset list.
  virtual void PostInitialize();
  // AutoDump of every object by its type's dump order, then type index; then Dump.
  virtual void DumpState();
  virtual void PreProcess(float) {}
  virtual void Process(float) {}
  virtual void PostProcess(float) {}
  virtual bool CheckUserFlag(const VXStr&) { return false; }
  virtual void Dump() {}

  // Gives the object its index and enters it by short ID (a later object
  // with the same ID takes its place there), type and interface names.
  // False, with nothing entered, once kMaxObjects objects are in.
  bool AddObject(VXTarget* object, const VXStr& shortID);
  // Creates an object of the type and adds it; null for an unknown type or
  // a full engine.
  VXTarget* AddObject(const Jy::PureString& typeName, const VXStr& shortID, const VXStr& fullName, bool run);
  VXTarget* FindObjectByShortID(const VXStr& shortID);
  VXTarget* FindObjectByID(const VXStr& fullName);
  VXTarget* GetObject(std::uint32_t index);
  std::int32_t GetObjectCount() const { return mObjects.count; }
  // Every name may be taken.
  bool SetItemOwner(VXTarget*, const VXStr&, bool) { return true; }

  // Skeleton readers, on a fresh engine before its life cycle. Both answer
  // false when the skeleton is refused for a structural fault (an unknown
  // type, an index past the objects or the dictionary, a property the type
  // lacks in a binary skeleton, a truncated binary skeleton). Values that do
  // not parse and text lines that cannot be acted on are logged, counted and
  // skipped.
  bool ParseTxt(Jy::InputStream& stream, bool = true);
  bool ParseBin(Jy::InputStream& stream, bool = true);
  // Appends each line's first token (an owned copy) until the line "])".
  static void ParseTypes(VXTextInputStream& in, Jy::DynamicArray<VXStr>& types);
  std::int32_t GetSkeletonIssueCount() const { return mSkeletonIssues; }

  // Saved state: a 32-byte block of zeros, the game clock, then each
  // object's record at the save version.
  void Save(DataBufferIOHandler& handler);
  // Restores a state saved by an engine built from the same skeleton; the
  // clock bytes are read either way. False when the state ended early.
  bool Load(DataBufferIOHandler& handler, bool restoreClock);
  // SHA-256 over "NextObject" per saving object and its saved properties'
  // signatures: a state of another layout has another hash.
  VXHash GetSaveGameHash(std::uint32_t saveVersion);
  std::uint64_t GetSaveStamp() const { return mSaveStamp; }

  void SetRandomSeed(std::int32_t seed);
  std::int32_t GetRandomSeed() const { return mRandomSeed; }
  Jy::GoodRandom& GetRandom() { return mRandom; }

  ProcessableQueue& GetProcessableQueue(VXProcessableType type);
  void EnableProcessable(VXProcessableBase* object);
  void ProcessQueue(VXProcessableType type, float dt);
  void AddPostLoadCall(const PostLoadCall& call) { mPostLoadCalls.add(call); }
  // After a state load: every queue empties, then the processables re-enter
  // in registration order when their loaded state is enabled.
  void RebuildProcessQueues();

  // Every resource owner of the engine, ascending by priority.
  VXResourceOwnerList& GetResourceOwners() { return mResourceOwners; }
  // CRC-32 over the two low bytes of each owner's priority, low byte first,
  // in list order; 0 without owners.
  std::uint32_t GetResourceOwnerCRC() const;
  // Bit i (least significant first) set when the list's i-th owner has been
  // activated at least once; (count + 7) / 8 bytes, at most 128.
  Jy::DynamicArray<std::uint8_t> GetResourceOwnerUsageReport() const;

  Jy::DynamicArray<VXConnector>& GetConnectors() { return mConnectors; }
  const Jy::DynamicArray<VXConnector>& GetConnectors() const { return mConnectors; }
  VXTypeManager& GetTypeManager() { return mTypeManager; }
  VXInterfaceMap& GetInterfaceMap() { return mInterfaces; }
  const Jy::DynamicArray<std::uint16_t>& GetResetList() const { return mResetList; }

  std::int32_t GetEngineVersion() const { return mEngineVersion; }
  std::int32_t GetDebugVersion() const { return mDebugVersion; }
  std::int32_t GetSaveVersion() const { return mSaveVersion; }
  void SetSaveVersion(std::int32_t version) { mSaveVersion = version; }
  float GetGameClock() const { return mGameClock; }
  void AdvanceGameClock(float dt) { mGameClock += dt; }
  bool GetLocalizationFlag() const { return mLocalization; }
  void SetLocalizationFlag(bool localised) { mLocalization = localised; }

 private:
  void CreateResetList();
  void DrawSaveStamp();
  static constexpr std::int32_t kSkeletonObjects = 8192;
  // Room for a skeleton's objects; unit names the places issues refer to.
  void PrepareForSkeleton(const char* unit);
  void SkeletonIssue(std::int32_t where, const char* what, const Jy::PureString& detail);
  // Parses the text with the property's provider and calls the setter.
  void SetPropertyText(VXTarget* object, std::int32_t property, const Jy::PureString& text,
                       std::int32_t where);

  VXStr mID;
  std::int32_t mEngineVersion;
  std::int32_t mDebugVersion;
  std::int32_t mSaveVersion = -1;
  VXTypeManager mTypeManager;
  Jy::DynamicArray<VXTarget*> mObjects;
  Jy::DynamicArray<std::uint16_t> mResetList;
  PlatformLib::HashMap<Jy::PureString, VXTarget*> mNames;
  Jy::DynamicArray<VXConnector> mConnectors;
  VXInterfaceMap mInterfaces;
  VXResourceOwnerList mResourceOwners;
  ProcessableQueue mQueues[kProcessableTypeCount];
  std::int32_t mQueueCount = 0;
  Jy::DynamicArray<PostLoadCall> mPostLoadCalls;
  float mGameClock = 0.0f;
  bool mLocalization = true;
  Jy::GoodRandom mRandom;
  std::int32_t mRandomSeed = 0;
  std::int32_t mSkeletonIssues = 0;
  std::uint64_t mSaveStamp = 0;
  const char* mSkeletonSource = "line";
};
