#pragma once

#include <cstdint>
#include <type_traits>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/MemoryShutdown.h"
#include "vornix/VXConnector.h"
#include "vornix/VXMap.h"
#include "vornix/VXPropertyValueProvider.h"
#include "vornix/VXStr.h"
#include "vornix/VXUcs2.h"

class VXEngine;
class VXTarget;
class VXTargetDesc;
class DataBufferIOHandler;
struct VXMemStat;

// A member function of a script class bound for calling through a port: a
// trampoline that casts the object to its class and calls the member, and the
// port number that numbered ports pass on (0xFFFF for a plain port).
struct VXSetter {
  using Function = void (*)(VXTarget* object, std::uint16_t index, const void* value);
  static constexpr std::uint16_t kPlain = 0xFFFF;

  VXTarget* object = nullptr;  // set only in the copies GetSlot hands out
  Function function = nullptr;
  std::uint16_t index = kPlain;

  void Call(VXTarget* target, const void* value) const { function(target, index, value); }
};

struct VXGetter {
  using Function = void* (*)(VXTarget* object, std::uint16_t index);

  VXTarget* object = nullptr;
  Function function = nullptr;
  std::uint16_t index = VXSetter::kPlain;

  void* Call(VXTarget* target) const { return function(target, index); }
};

// One property of a type. flags bit 1 (kSaved) puts it in the saved state.
struct VXPropertyDesc {
  static constexpr std::int32_t kSaved = 2;

  std::int32_t index = -1;
  VXStr baseName;
  std::int32_t portNumber = -1;  // -1 for a single property
  VXStr name;
  VXSetter setter;
  VXGetter getter;
  VXPropertyValueProviderBase* provider = nullptr;
  std::int32_t flags = 0;
  VXStr signature;  // the provider's, taken when the descriptor is built
  std::uint32_t firstSaveVersion = 0;
  std::uint32_t lastSaveVersion = 0xFFFFFFFF;

  VXPropertyDesc() = default;
  VXPropertyDesc(std::int32_t i, const VXStr& base, std::int32_t port, const VXStr& fullName,
                 const VXSetter& set, const VXGetter& get, VXPropertyValueProviderBase* valueProvider,
                 std::int32_t propertyFlags, std::uint32_t firstVersion, std::uint32_t lastVersion);
};

// A port's value: its declared type text and the bytes of the C++ value
// behind it (0 for a port without a value). A slot's handler reads exactly
// that many bytes at the pointer a signal passes.
struct VXSlotDesc {
  std::int32_t index = -1;
  VXStr baseName;
  std::int32_t portNumber = -1;
  VXStr name;
  VXSetter setter;  // the handler, called with a pointer to the signal's value
  VXStr valueType;
  std::int32_t valueSize = 0;

  VXSlotDesc() = default;
  // A value type of "VXVoid" is stored as "void".
  VXSlotDesc(std::int32_t i, const VXStr& base, std::int32_t port, const VXStr& fullName,
             const VXSetter& handler, const VXStr& type, std::int32_t size);
};

struct VXSignalDesc {
  std::int32_t index = -1;
  VXStr baseName;
  std::int32_t portNumber = -1;
  VXStr name;
  VXStr valueType;
  std::int32_t valueSize = 0;

  VXSignalDesc() = default;
  VXSignalDesc(std::int32_t i, const VXStr& base, std::int32_t port, const VXStr& fullName, const VXStr& type,
               std::int32_t size);
};

// Two base names whose property families are interleaved (A0, B0, A1, B1...).
struct PropertyPair {
  VXStr first;
  VXStr second;
};

template <>
struct Jy::IsRelocatable<VXPropertyDesc> : std::true_type {};
template <>
struct Jy::IsRelocatable<VXSlotDesc> : std::true_type {};
template <>
struct Jy::IsRelocatable<VXSignalDesc> : std::true_type {};
template <>
struct Jy::IsRelocatable<PropertyPair> : std::true_type {};

// The interface kinds a type's objects can be cast to; ids are handed out
// from 0 the first time a kind asks. More than VXTargetDesc::kMaxInterfaceKinds
// kinds is the fatal stop.
std::int32_t VXNextInterfaceID();
template <class T>
struct Interface {
  static std::int32_t StaticGetInterfaceID() {
    static const std::int32_t id = VXNextInterfaceID();
    return id;
  }
};

// What a script type offers, described once per type: ports with their
// names, value types and order, size variants, creator and interface casts.
// One static instance per script class, set up on first use.
class VXTargetDesc {
 public:
  using Creator = VXTarget* (*)(VXEngine* engine, VXTargetDesc* desc, std::int32_t size, const VXStr& name,
                                bool run);
  using InterfaceCast = void* (*)(VXTarget* object);
  static constexpr std::int32_t kMaxInterfaceKinds = 8;
  static constexpr std::int32_t kMultiSizeCount = 15;

  bool* setupFlag = nullptr;
  std::int32_t typeIndex = -1;
  std::uint32_t firstSaveVersion = 0;
  std::uint32_t lastSaveVersion = 0xFFFFFFFF;
  VXStr typeName;
  VXStr sizedTypeName;  // "%n" pattern, e.g. "StateSwitchX%nDMI_AND_Data_Ref"
  Creator creator = nullptr;
  std::uint8_t baseType = 1;
  std::uint8_t dumpOrder = 0;
  // Keeps the type's objects out of the engine's type index.
  std::uint8_t unlisted = 0;
  // The largest size an object can use, for types whose numbered ports are
  // fixed arrays but whose size comes from the type name alone; a larger
  // size is clamped at creation. Derived types keep their base's.
  std::uint16_t sizeLimit = 0xFFFF;
  Jy::DynamicArray<std::int32_t> sizes;        // the first is the default size
  Jy::DynamicArray<VXTargetDesc*> ownAndBase;  // oldest registered ancestor first
  Jy::DynamicArray<VXSlotDesc> slots;
  Jy::DynamicArray<VXSignalDesc> signals;
  Jy::DynamicArray<VXPropertyDesc> properties;
  Jy::DynamicArray<VXStr> interfaceNames;
  Jy::DynamicArray<PropertyPair> propertyPairs;
  InterfaceCast interfaceCasts[kMaxInterfaceKinds];

  VXTargetDesc();

  static void* NullInterfaceCastFunction(VXTarget*) { return nullptr; }

  // Negative sizes are ignored.
  void AddMultiSize(std::int32_t size);
  // The sizes in order, -1 for unused places.
  void SetMultiSizes(std::int32_t s0, std::int32_t s1 = -1, std::int32_t s2 = -1, std::int32_t s3 = -1,
                     std::int32_t s4 = -1, std::int32_t s5 = -1, std::int32_t s6 = -1, std::int32_t s7 = -1,
                     std::int32_t s8 = -1, std::int32_t s9 = -1, std::int32_t s10 = -1, std::int32_t s11 = -1,
                     std::int32_t s12 = -1, std::int32_t s13 = -1, std::int32_t s14 = -1);
  std::int32_t GetLargestSize() const;
  void GroupProperties(const VXStr& first, const VXStr& second);
  // Interleaves the paired families and renumbers the properties.
  void SortProperties();
  // Back to not set up: a later GetDescStatic sets it up again.
  void Deinit();
};

// The list of every script class's registration function, filled by static
// initialisers and run by every engine's construction.
class VXTypeInitializer {
 public:
  using Function = VXTargetDesc* (*)();
  static constexpr std::int32_t kMaxFunctions = 1024;

  static VXTypeInitializer& Get();
  // Appends; past kMaxFunctions is the fatal stop. Answers true for the
  // static initialiser to keep.
  bool Add(Function function);
  // Appends a function not listed yet, so a registration function may run
  // more than once.
  bool AddOnce(Function function);
  // Sets every type up (once per process), sorts the registry and numbers
  // the types by their place in it.
  void InitializeTypes();
  std::int32_t GetCount() const { return mCount; }

 private:
  Function mFunctions[kMaxFunctions] = {};
  std::int32_t mCount = 0;
};

// The registry of every set-up type, by type name.
class VXTypeMap : public Shutdownable {
 public:
  VXMap<VXStr, VXTargetDesc*> map;

  VXTypeMap() { map.entries.reserve(256); }
  ~VXTypeMap() override = default;
  // Deinit of every descriptor; the registry empties.
  void Shutdown() override;
};

// The base of every script object: its engine, type descriptor, name, size
// variant, life-cycle flags and signal connections. Objects are carved from
// their engine's block memory; deleting one runs its destructor only.
class VXTarget {
 public:
  // Objects are reset in ascending reset order; this is everyone's unless a
  // class sets another (ties keep creation order).
  static constexpr std::uint8_t kDefaultResetOrder = 128;
  static constexpr std::uint16_t kNotConnected = 0xFFFF;
  static constexpr std::uint16_t kNoObjectIndex = 0xFFFF;
  // Life-cycle flag bits.
  static constexpr std::uint8_t kPreInitialized = 1;
  static constexpr std::uint8_t kGeometryInitialized = 2;
  static constexpr std::uint8_t kInitialized = 4;
  static constexpr std::uint8_t kPostInitialized = 8;
  // The longest run of size digits a type name may carry.
  static constexpr std::int32_t kMaxSizeDigits = 5;

  VXTarget() = default;
  virtual ~VXTarget();
  VXTarget(const VXTarget&) = delete;
  VXTarget& operator=(const VXTarget&) = delete;

  virtual void AddToLoadRepository() {}
  virtual void PreInitialize() {}
  virtual void InitializeGeometry() {}
  virtual void DestroyGeometry() {}
  virtual void Initialize() {}
  virtual void PostInitialize() {}
  virtual void PreSave() {}
  // Adds the object's record to root's child of its type name: the bit field,
  // then each saved property's bytes under the property's name.
  virtual void GetMemStats(VXMemStat& root, std::uint32_t saveVersion);
  // The bit field of the saved properties that differ from their defaults,
  // then their values.
  virtual void Save(DataBufferIOHandler& handler, std::uint32_t saveVersion);
  virtual void PostSave() {}
  virtual void PreLoad() {}
  // A property whose bit is clear returns to its default.
  virtual void Load(DataBufferIOHandler& handler, std::uint32_t saveVersion);
  virtual bool PostLoad() { return false; }
  virtual void PostPostLoad() {}
  virtual bool IsPropertySerializable(const VXPropertyDesc& property) {
    return (property.flags & VXPropertyDesc::kSaved) != 0;
  }
  virtual void Reset() {}
  virtual void AutoDump() {}

  // At most this many properties of an object are saved.
  static constexpr std::int32_t kMaxSerializable = 1024;
  // The type-level tests: the saved flag and both version ranges.
  static bool IsPropertySerializableStatic(const VXTargetDesc* desc, const VXPropertyDesc& property,
                                           std::uint32_t saveVersion);
  // Also the object's own test and its size for numbered families.
  bool IsPropertySaved(const VXPropertyDesc& property, std::uint32_t saveVersion);
  std::int32_t GetSerializableProprtyNum(std::uint32_t saveVersion);
  bool SavesAt(std::uint32_t saveVersion) const;

  // The root descriptor: never registered, no ports.
  static VXTargetDesc* GetDescStatic();
  static VXTypeMap& GetRegistry();
  // Marks the descriptor set up, orders its properties, lists it as its own
  // and enters it in the registry.
  static bool RegisterTarget(VXTargetDesc& desc);

  // Splits a skeleton type name into the name, the type name and the size
  // (CaseX8 -> Case, CaseX, 8). False, with nothing found, for a run of more
  // than kMaxSizeDigits size digits. The names refer to the text, or for a
  // size inside the name (StateSwitchX4Ref -> StateSwitchRefX) to a buffer of
  // this thread that the next call reuses.
  static bool ParseTypeName(const Jy::PureString& full, VXStr& name, VXStr& typeName, std::int32_t& size);
  // The type of a skeleton type name: the full text, then the type name, then
  // the name; size 0 becomes the first size variant. A size above the type's
  // largest variant (or above 65535) finds nothing.
  static bool FindType(const Jy::PureString& full, VXTargetDesc*& desc, std::int32_t& size);
  static std::int32_t FindTypeIndex(const VXStr& typeName);
  static VXTarget* Create(VXEngine* engine, const Jy::PureString& typeName, const VXStr& name, bool run);
  static bool IsInstanceOf(const VXTargetDesc* desc, const VXStr& typeName);
  // A new object from the head of its text form "[Type]name = ...", life
  // cycle run; null for a null or malformed text or an unknown type.
  static VXTarget* Parse(VXEngine* engine, const Jy::PureString& text);
  // Stores the four, takes the connection entries, sets every property to
  // its default.
  void Setup(VXEngine* engine, VXTargetDesc* desc, std::int32_t size, const VXStr& name);
  static VXTarget* InitTarget(VXEngine* engine, VXTarget* object, VXTargetDesc* desc, std::int32_t size,
                              const VXStr& name, bool run);

  void CheckPreInitialized();
  void CheckGeometryInitialized();
  void CheckInitialized();
  void CheckPostInitialized();
  void CheckGeometryDestroyed();

  void AddRef() { ++mRefCount; }
  // At 0 the destructor runs (the memory stays with the engine).
  std::int32_t RemoveRef();

  const VXPropertyDesc& GetProperty(std::uint32_t i) const;
  void* GetPropertyPointer(std::uint32_t i);
  std::int32_t FindProperty(const VXStr& name, bool = false) const;
  std::int32_t FindSignal(const VXStr& name, bool = false) const;
  std::int32_t FindSlot(const VXStr& name, bool = false) const;
  void SetPropertiesToDefault(bool savedOnly);
  // "[Type]name = \n{\n" and one "property = value\n" per property within
  // the object's size, then "}\n"; in engine storage.
  VXStr ToString();
  bool DuplicateCheck(const VXStr& name);

  // Ports and connections.
  VXSignalDesc GetSignal(std::uint32_t i) const;
  VXSlotDesc GetSlot(std::uint32_t i);
  const VXConnector& GetConnection(std::uint32_t i) const;
  // True when the slot can take what the signal passes: a slot without a
  // value takes any signal; otherwise both declare the same value type of
  // the same size, or the signal has no value (it passes ZeroValue) and the
  // slot reads a plain value (bool, integer, float or text).
  static bool PortsAgree(const VXSignalDesc& signal, const VXSlotDesc& slot);
  // True when the connection was made. None is made, and nothing counts,
  // for a port the objects lack, a connector index out of range or ports
  // that do not agree (logged with both ports' names and types).
  static bool Connect(VXTarget* source, const VXSignalDesc& signal, VXTarget* target, const VXSlotDesc& slot,
                      std::uint32_t connectorIndex);
  static bool Connect(VXTarget* source, const VXStr& signal, VXTarget* target, const VXStr& slot,
                      std::uint32_t connectorIndex);
  static bool Connect(VXTarget* source, std::int32_t signal, VXTarget* target, std::int32_t slot,
                      std::uint32_t connectorIndex);
  // Delivers the value to the slot connected to signal i (nothing when none;
  // that case is decided here, without a call).
  void RaiseSignal(std::int32_t i, const void* value) {
    if (static_cast<std::uint32_t>(i) < static_cast<std::uint32_t>(mSignalCount) &&
        mConnections[i] != kNotConnected) {
      Deliver(mConnections[i], value);
    }
  }
  template <class T>
  void Raise(std::int32_t i, const T& value) {
    RaiseSignal(i, &value);
  }
  // What a port without a value passes: a slot of any value type reads
  // zeros (a 0 number, false, an empty text) within bounds.
  static constexpr std::int32_t kZeroValueSize = 32;
  static const void* ZeroValue() {
    alignas(16) static constexpr unsigned char kZeros[kZeroValueSize] = {};
    static_assert(sizeof kZeros >= sizeof(VXUcs2) && sizeof kZeros >= sizeof(std::int64_t));
    return kZeros;
  }
  // A signal without a value may drive a slot of a plain value type.
  void Raise(std::int32_t i) { RaiseSignal(i, ZeroValue()); }

  // Raises the signal of that name with the value; nothing for an unknown
  // name. An int goes out widened, as the 64-bit integer ports carry it.
  template <class T>
  void TriggerSignal(const VXStr& name, const T& value, bool = false) {
    const std::int32_t i = FindSignal(name);
    if (i >= 0) RaiseSignal(i, &value);
  }
  void TriggerSignal(const VXStr& name, const int& value, bool report = false) {
    TriggerSignal<std::int64_t>(name, value, report);
  }
  // The value of the named property (of type T), or a value-initialised T
  // for a name the object lacks.
  template <class T>
  const T& GetProperty(const VXStr& name, const VXStr& = VXStr()) {
    const std::int32_t i = FindProperty(name);
    if (i < 0) {
      static const T none{};
      return none;
    }
    return *static_cast<const T*>(GetPropertyPointer(static_cast<std::uint32_t>(i)));
  }

  // The part of the object implementing interface kind T, or null.
  template <class T>
  T* GetInterface() {
    return static_cast<T*>(mDesc->interfaceCasts[Interface<T>::StaticGetInterfaceID()](this));
  }

  VXEngine* GetEngine() const { return mEngine; }
  VXTargetDesc* GetDesc() const { return mDesc; }
  const VXStr& GetName() const { return mName; }
  std::uint16_t GetSize() const { return mSize; }
  std::uint16_t GetObjectIndex() const { return mObjectIndex; }
  void SetObjectIndex(std::uint16_t index) { mObjectIndex = index; }
  std::uint8_t GetLifeFlags() const { return mLifeFlags; }
  std::int8_t GetRefCount() const { return mRefCount; }
  std::uint8_t GetResetOrder() const { return mResetOrder; }
  void SetResetOrder(std::uint8_t order) { mResetOrder = order; }
  std::uint8_t GetPostLoadOrder() const { return mPostLoadOrder; }
  void SetPostLoadOrder(std::uint8_t order) { mPostLoadOrder = order; }
  std::int32_t GetSignalCount() const { return mSignalCount; }

 private:
  // The connected case of RaiseSignal.
  void Deliver(std::uint16_t connector, const void* value);

  VXEngine* mEngine = nullptr;
  VXTargetDesc* mDesc = nullptr;
  std::uint8_t mLifeFlags = 0;
  std::int8_t mRefCount = 0;
  std::uint8_t mPostLoadOrder = 0;
  std::uint8_t mResetOrder = kDefaultResetOrder;
  std::uint16_t mSize = 0;
  std::uint16_t mObjectIndex = kNoObjectIndex;
  VXStr mName;
  std::uint16_t* mConnections = nullptr;
  std::int32_t mSignalCount = 0;
};
