#pragma once

#include <cstdint>
#include <type_traits>

#include "jy/base/Fatal.h"
#include "platformlib/core/ObjectPool.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"
#include "vornix/VXGlobalMemoryHolderManager.h"
#include "vornix/VXMap.h"
#include "vornix/VXPropertyValueProvider.h"
#include "vornix/VXTargetClass.h"

// Runtime script objects: objects a running table makes by type name while
// it plays (the display's messages and their timers), kept out of the
// engine's object table and alive as long as a VXPtr holds them.
//
//     VXPtr<Msg> msg(static_cast<Msg*>(VXTarget::Create(engine, "Msg", name, true)));
//     // ... the last VXPtr to go destroys it and gives its memory back
//
// A runtime class says in its own operator delete where the memory goes:
// VXPooledTargetClass gives a class its pool; a base made in engine memory
// declares a delete that only destroys.

// A counted handle to a runtime object. The last handle destroys the object
// through its deleting destructor.
template <class T>
class VXPtr {
 public:
  // The object's count is 8 bits wide.
  static constexpr std::int32_t kMaxReferences = 127;

  VXPtr() = default;
  explicit VXPtr(T* object) { Set(object); }
  VXPtr(const VXPtr& other) { Set(other.mObject); }
  template <class U>
  requires std::is_convertible_v<U*, T*> VXPtr(
      const VXPtr<U>& other) {  // NOLINT(google-explicit-constructor)
    Set(other.Get());
  }
  VXPtr& operator=(const VXPtr& other) {
    Set(other.mObject);
    return *this;
  }
  ~VXPtr() { Set(nullptr); }

  // Holds the new object before letting the old one go, so that setting a
  // handle to what it holds keeps the object.
  void Set(T* object) {
    if (object == mObject) return;
    if (object != nullptr) {
      if (object->GetRefCount() >= kMaxReferences) JY_FATAL("VXPtr: more references than the count holds");
      object->AddRef();
    }
    T* old = mObject;
    mObject = object;
    Release(old);
  }

  T* Get() const { return mObject; }
  T* operator->() const { return mObject; }
  T& operator*() const { return *mObject; }
  explicit operator bool() const { return mObject != nullptr; }
  friend bool operator==(const VXPtr& a, const VXPtr& b) { return a.mObject == b.mObject; }

 private:
  static void Release(T* object) {
    if (object == nullptr) return;
    if (object->GetRefCount() > 1) {
      object->RemoveRef();
      return;
    }
    delete object;
  }

  T* mObject = nullptr;
};

// The creator of a runtime class whose memory comes from its own pool.
template <class C>
VXTarget* VXCreatePooledTarget(VXEngine* engine, VXTargetDesc* desc, std::int32_t size, const VXStr& name,
                               bool run) {
  return VXTarget::InitTarget(engine, new C(), desc, size, name, run);
}

// A runtime class with its own process-wide pool (16 free blocks reserved).
// Its DescribeType calls Pooled(type) so that its creator takes its memory
// from the pool; its deleting destructor gives it back.
template <class C, class Base>
class VXPooledTargetClass : public VXTargetClass<C, Base>, public PooledObject<C> {
 public:
  using PooledObject<C>::operator new;
  using PooledObject<C>::operator delete;

 protected:
  static void Pooled(VXTypeBuilder<C>& type) { type.Desc().creator = &VXCreatePooledTarget<C>; }
};

// The provider of a property holding a runtime object of kind T (or none).
// In saved state each value is one of three records:
//
//     none       u8 0xFF
//     reference  u8 0, u32 identifier
//     object     u8 1, u32 identifier, type name, object name (u8 length and
//                bytes each), then the object's own property record
//
// Identifiers are numbered from 1 in each save or load pass: an object held
// in several places is written in full where it comes first and as a
// reference after that. A reader takes only types registered as runtime
// kinds of T; a record of any other type, a reference to an identifier the
// pass has not read, more references to one object than its 8-bit count
// holds and a cut record fail the state load (a record has no length, so
// nothing after it could be found).
//
// A concrete provider names the kind in GetSignature ("MsgBase") and
// "DynObject(<kind>)" in GetDefinition.
template <class T>
class VXDynObjectPVP : public VXPropertyValueProvider<VXPtr<T>> {
 public:
  static constexpr std::uint8_t kNoneRecord = 0xFF;
  static constexpr std::uint8_t kReferenceRecord = 0;
  static constexpr std::uint8_t kObjectRecord = 1;
  // References a state may make to one object, leaving the program room
  // for the handles it takes itself.
  static constexpr std::int32_t kMaxLoadedReferences = VXPtr<T>::kMaxReferences - 16;

  // The objects of the running pass by identifier, with the pass they
  // belong to. Identifiers resolve within that pass only.
  struct PassMap {
    VXMap<std::uint32_t, T*> objects;
    const VXEngine* engine = nullptr;
    std::uint64_t stamp = 0;
  };

  VXDynObjectPVP() {
    VXGlobalMemoryHolderManager& holders = VXGlobalMemoryHolderManager::Get();
    if (!holders.Contains(&CleanupGlobalMemory)) holders.Register(&CleanupGlobalMemory);
  }

  static PassMap& GetMap() {
    static PassMap map;
    return map;
  }
  // Frees the pass map's storage.
  static void CleanupGlobalMemory() {
    PassMap& map = GetMap();
    map.objects.entries.destroy();
    map.objects.unsorted = false;
    map.engine = nullptr;
  }

  VXStr ToStringValue(VXEngine*, const VXPtr<T>& value) override {
    return value ? value->ToString() : VXStr::Ref("None");
  }
  // A new object from its text form; none for another kind.
  VXPtr<T> ParseValue(VXEngine* engine, const Jy::PureString& text) override {
    VXTarget* object = VXTarget::Parse(engine, text);
    if (object == nullptr) return VXPtr<T>();
    if (!IsRuntimeKind(object->GetDesc())) {
      // Not a runtime object: it lives in engine memory and only goes.
      object->AddRef();
      object->RemoveRef();
      return VXPtr<T>();
    }
    return VXPtr<T>(static_cast<T*>(object));
  }

  void SaveTyped(DataBufferIOHandler& handler, const VXPtr<T>& value, std::uint32_t version) override {
    if (!value) {
      handler.WriteByte(kNoneRecord);
      return;
    }
    PassMap& map = BeginPass(value->GetEngine());
    T* object = value.Get();
    for (const auto& entry : map.objects.entries) {
      if (entry.value != object) continue;
      handler.WriteByte(kReferenceRecord);
      handler.se_write<std::uint32_t>(entry.key);
      return;
    }
    const auto id = static_cast<std::uint32_t>(map.objects.Count() + 1);
    object->PreSave();
    handler.WriteByte(kObjectRecord);
    handler.se_write<std::uint32_t>(id);
    handler.Write_str(object->GetDesc()->typeName.view());
    handler.Write_str(object->GetName().view());
    object->Save(handler, version);
    map.objects.Add(id, object);
  }

  void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, VXPtr<T>& value,
                 std::uint32_t version) override {
    if (!handler.Fits(1)) return Fail(handler, value);
    const auto record = static_cast<std::int8_t>(handler.ReadByte());
    if (record < 0) {
      value.Set(nullptr);
      return;
    }
    PassMap& map = BeginPass(engine);
    if (!handler.Fits(4)) return Fail(handler, value);
    const auto id = handler.se_read<std::uint32_t>();
    const std::int32_t known = map.objects.Find(id);
    if (record == kReferenceRecord) {
      if (known < 0) return Fail(handler, value);
      T* object = map.objects.At(known).value;
      if (object->GetRefCount() >= kMaxLoadedReferences) return Fail(handler, value);
      value.Set(object);
      return;
    }
    if (known >= 0) return Fail(handler, value);  // a second object under one identifier
    const Jy::String typeName = handler.Read_str();
    const Jy::String name = handler.Read_str();
    if (handler.WasShort()) return Fail(handler, value);
    VXTargetDesc* desc = nullptr;
    std::int32_t size = 0;
    if (!VXTarget::FindType(typeName, desc, size) || !IsRuntimeKind(desc)) return Fail(handler, value);
    VXTarget* made = VXTarget::Create(engine, typeName, VXStr::Ref(name), true);
    if (made == nullptr) return Fail(handler, value);
    value.Set(static_cast<T*>(made));
    made->PreLoad();
    made->Load(handler, version);
    if (made->PostLoad()) made->PostPostLoad();
    map.objects.Add(id, static_cast<T*>(made));
  }

  // The same object is equal; none sorts after every object; objects by name.
  std::int32_t CompareValues(const VXPtr<T>& a, const VXPtr<T>& b) override {
    if (a == b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    const std::int32_t c = VXCompareStr(a->GetName(), b->GetName());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }

  // A registered runtime type (unlisted, with a creator) of kind T.
  bool IsRuntimeKind(const VXTargetDesc* desc) {
    return desc != nullptr && desc->unlisted != 0 && desc->creator != nullptr &&
           VXTarget::IsInstanceOf(desc, this->GetSignature());
  }

 private:
  // A new pass (another engine, or the engine's next save or load) empties
  // the map and keeps its storage.
  static PassMap& BeginPass(const VXEngine* engine) {
    PassMap& map = GetMap();
    const std::uint64_t stamp = engine != nullptr ? engine->GetSaveStamp() : 0;
    if (map.engine != engine || map.stamp != stamp) {
      map.objects.RemoveAll();
      map.engine = engine;
      map.stamp = stamp;
    }
    return map;
  }
  // Nothing after a damaged record can be read: the rest of the state is
  // skipped and the load reports it.
  static void Fail(DataBufferIOHandler& handler, VXPtr<T>& value) {
    handler.MarkShort();
    handler.SetPosition(handler.GetSize());
    value.Set(nullptr);
  }
};
