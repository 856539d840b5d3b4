/*
 * Keeps the registry of script object types and creates, sets up and connects their objects. Each
 * type's VXTargetDesc lists its properties, slots and signals; RegisterTarget sorts its properties
 * and adds it to a name-sorted map, and VXTypeInitializer runs every registration function and
 * then numbers the types in map order. Create finds a type through FindType, which takes a size
 * out of a numeric suffix of the name, and Setup gives the object its name and a connection table
 * in the engine's storage. Each signal of an object holds a 16-bit index into the engine's
 * connector array, 0xFFFF for none, and a connector's delivery calls the target's slot setter with
 * a per-thread nesting limit.
 */
#include "vornix/VXTarget.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "vornix/VXConnector.h"
#include "vornix/VXEngine.h"
#include "vornix/VXTargetClass.h"
#include "vornix/VXUtil.h"

Jy::Log vornixLog(Jy::log, "vornix", Jy::logNotice);

namespace {

// Stores the type name VXVoid as void, so PortsAgree has one spelling to compare.
VXStr VoidAsVoid(const VXStr& valueType) {
  return VXCompareStr(valueType, VXStr::Ref("VXVoid")) == 0 ? VXStr::Ref("void") : valueType;
}

bool SameText(const VXStr& a, const VXStr& b) { return VXCompareStr(a, b) == 0; }

// Linear search over the full port names; the first match wins and -1 means none.
template <class Port>
std::int32_t FindByName(const Jy::DynamicArray<Port>& ports, const VXStr& name) {
  for (std::int32_t i = 0; i < ports.count; ++i) {
    if (SameText(ports[i].name, name)) return i;
  }
  return -1;
}

// Depth of signal deliveries on this thread.
thread_local std::int32_t tDeliveryDepth = 0;
// Shared by all threads, so a count of dropped deliveries from every thread.
std::atomic<std::uint32_t> gDroppedDeliveries{0};

}  // namespace

// --- port descriptors ------------------------------------------------------

VXPropertyDesc::VXPropertyDesc(std::int32_t i, const VXStr& base, std::int32_t port, const VXStr& fullName,
                               const VXSetter& set, const VXGetter& get,
                               VXPropertyValueProviderBase* valueProvider, std::int32_t propertyFlags,
                               std::uint32_t firstVersion, std::uint32_t lastVersion)
    : index(i),
      baseName(base),
      portNumber(port),
      name(fullName),
      setter(set),
      getter(get),
      provider(valueProvider),
      flags(propertyFlags),
      signature(valueProvider != nullptr ? valueProvider->GetSignature() : VXStr()),
      firstSaveVersion(firstVersion),
      lastSaveVersion(lastVersion) {}

// Slot and signal descriptors keep the normalized value type, so void ports compare equal whatever
// spelling the type had.
VXSlotDesc::VXSlotDesc(std::int32_t i, const VXStr& base, std::int32_t port, const VXStr& fullName,
                       const VXSetter& handler, const VXStr& type, std::int32_t size)
    : index(i),
      baseName(base),
      portNumber(port),
      name(fullName),
      setter(handler),
      valueType(VoidAsVoid(type)),
      valueSize(size) {}

VXSignalDesc::VXSignalDesc(std::int32_t i, const VXStr& base, std::int32_t port, const VXStr& fullName,
                           const VXStr& type, std::int32_t size)
    : index(i),
      baseName(base),
      portNumber(port),
      name(fullName),
      valueType(VoidAsVoid(type)),
      valueSize(size) {}

// Example: Case and 3 give Case3. Allocating with a null source reserves base length plus digit
// count bytes in the global block allocator, which the two copies then fill; no 0 byte is added.
VXStr VXNumberedName(const char* baseName, std::int32_t number) {
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", number);
  const auto baseLength = static_cast<std::uint32_t>(std::strlen(baseName));
  VXStr name =
      VXBlockAllocator::GetGlobalAllocator().Allocate(nullptr, baseLength + static_cast<std::uint32_t>(n));
  char* bytes = const_cast<char*>(name.data);
  std::memcpy(bytes, baseName, baseLength);
  std::memcpy(bytes + baseLength, digits, static_cast<std::size_t>(n));
  return name;
}

// Numbers the interface kinds from 0 upward, one per call; a request past kMaxInterfaceKinds stops
// the program.
std::int32_t VXNextInterfaceID() {
  static std::int32_t next = 0;
  if (next >= VXTargetDesc::kMaxInterfaceKinds) JY_FATAL("VXTarget: more than 8 interface kinds");
  return next++;
}

// --- VXTargetDesc ----------------------------------------------------------

VXTargetDesc::VXTargetDesc() {
  // Every cast slot starts at NullInterfaceCastFunction, so none is ever null.
  for (InterfaceCast& cast : interfaceCasts) cast = &NullInterfaceCastFunction;
}

// SetMultiSizes passes all fifteen arguments, and each negative one adds no entry.
void VXTargetDesc::AddMultiSize(std::int32_t size) {
  if (size >= 0) sizes.add(size);
}

void VXTargetDesc::SetMultiSizes(std::int32_t s0, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                                 std::int32_t s4, std::int32_t s5, std::int32_t s6, std::int32_t s7,
                                 std::int32_t s8, std::int32_t s9, std::int32_t s10, std::int32_t s11,
                                 std::int32_t s12, std::int32_t s13, std::int32_t s14) {
  // Earlier sizes are dropped first, so the call replaces the list rather than extending it.
  sizes.removeAll();
  for (const std::int32_t size : {s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14}) {
    AddMultiSize(size);
  }
}

// Gives -1 when the type lists no sizes.
std::int32_t VXTargetDesc::GetLargestSize() const {
  std::int32_t largest = -1;
  for (const std::int32_t size : sizes) largest = std::max(largest, size);
  return largest;
}

// Only records the pair; SortProperties applies it when the type is registered.
void VXTargetDesc::GroupProperties(const VXStr& first, const VXStr& second) {
  propertyPairs.add({first, second});
}

// Each property starts with key 1001 * i; a grouped pair moves a property whose base name matches
// the second name to key 1000 * (index of the first name) + its own index, just after that
// property. Example: A, B, C at 0, 1, 2 with pair (A, C) give keys 0, 1001 and 2, so the order
// becomes A, C, B.
void VXTargetDesc::SortProperties() {
  const std::int32_t n = properties.count;
  if (propertyPairs.count == 0 || n == 0) return;
  Jy::DynamicArray<std::int64_t> keys;
  keys.resize(n);
  for (std::int32_t i = 0; i < n; ++i) keys[i] = 1001 * std::int64_t{i};
  for (const PropertyPair& pair : propertyPairs) {
    std::int64_t a = -1;
    for (std::int32_t i = 0; i < n; ++i) {
      if (SameText(properties[i].baseName, pair.first)) {
        a = 1000 * std::int64_t{i};
        break;
      }
    }
    std::int64_t k = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      if (SameText(properties[i].baseName, pair.second)) keys[i] = a + 1000 * k++ + i;
    }
  }
  // Unchanged keys mean the order stays, so the copy below is skipped.
  bool changed = false;
  for (std::int32_t i = 0; i < n && !changed; ++i) changed = keys[i] != 1001 * std::int64_t{i};
  if (!changed) return;

  Jy::DynamicArray<std::int32_t> order;
  order.resize(n);
  for (std::int32_t i = 0; i < n; ++i) order[i] = i;
  // A stable sort of positions keeps equal keys in their old order; each moved descriptor gets its
  // new position as index, so index always matches its place.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::int32_t x, std::int32_t y) { return keys[x] < keys[y]; });
  Jy::DynamicArray<VXPropertyDesc> sorted;
  sorted.reserve(n);
  for (std::int32_t i = 0; i < n; ++i) {
    sorted.add(properties[order[i]]);
    sorted[i].index = i;
  }
  properties = sorted;
}

// Clears the setup flag that RegisterTarget set and brings the casts back to their state after
// construction.
void VXTargetDesc::Deinit() {
  if (setupFlag != nullptr) *setupFlag = false;
  sizes.removeAll();
  ownAndBase.removeAll();
  slots.removeAll();
  signals.removeAll();
  properties.removeAll();
  interfaceNames.removeAll();
  propertyPairs.removeAll();
  for (InterfaceCast& cast : interfaceCasts) cast = &NullInterfaceCastFunction;
}

// --- registry --------------------------------------------------------------

VXTypeInitializer& VXTypeInitializer::Get() {
  static VXTypeInitializer initializer;
  return initializer;
}

// A function already present is not added a second time; the search is linear.
bool VXTypeInitializer::AddOnce(Function function) {
  for (std::int32_t i = 0; i < mCount; ++i) {
    if (mFunctions[i] == function) return true;
  }
  return Add(function);
}

// The table holds kMaxFunctions entries; one more stops the program.
bool VXTypeInitializer::Add(Function function) {
  if (mCount >= kMaxFunctions) JY_FATAL("VXTypeInitializer: more than 1024 script types");
  mFunctions[mCount++] = function;
  return true;
}

// After all registrations the map is sorted, and each descriptor's typeIndex is its position in
// that order, so type indexes follow the order of the names.
void VXTypeInitializer::InitializeTypes() {
  for (std::int32_t i = 0; i < mCount; ++i) mFunctions[i]();
  VXMap<VXStr, VXTargetDesc*>& map = VXTarget::GetRegistry().map;
  if (map.Count() > 0) map.Find(map.At(0).key);  // sorts when marked
  for (std::int32_t i = 0; i < map.Count(); ++i) map.At(i).value->typeIndex = i;
}

// Each descriptor is brought back to its unregistered state before the map is emptied.
void VXTypeMap::Shutdown() {
  for (std::int32_t i = 0; i < map.Count(); ++i) map.At(i).value->Deinit();
  map.RemoveAll();
}

// --- VXTarget: types -------------------------------------------------------

VXTarget::~VXTarget() = default;

// The descriptor of the root type, made on first use.
VXTargetDesc* VXTarget::GetDescStatic() {
  static VXTargetDesc root;
  return &root;
}

VXTypeMap& VXTarget::GetRegistry() {
  static VXTypeMap registry;
  return registry;
}

// A type's own descriptor is part of ownAndBase, so IsInstanceOf also matches the type itself;
// properties are sorted before the type enters the map.
bool VXTarget::RegisterTarget(VXTargetDesc& desc) {
  if (desc.setupFlag != nullptr) *desc.setupFlag = true;
  desc.SortProperties();
  desc.ownAndBase.add(&desc);
  GetRegistry().map.Add(desc.typeName, &desc);
  return true;
}

// Splits a size off a type name. With a last X past the start followed by digits: CaseX8 gives
// name Case, type name CaseX, size 8; StateSwitchX4DMI_AND_Data_Ref gives type name
// StateSwitchDMI_AND_Data_RefX (a new copy in the global allocator), name without the X, size 4.
// Without such an X, trailing digits are split off: ArrayINT16 gives ArrayINT and 16. An X
// followed by no digit keeps the whole text with size 0.
bool VXTarget::ParseTypeName(const Jy::PureString& full, VXStr& name, VXStr& typeName, std::int32_t& size) {
  const char* text = full.data != nullptr ? full.data : "";
  const std::int32_t length = full.data != nullptr ? full.length : 0;
  // Except in the middle case, the names refer to the caller's text and are valid only while it
  // is.
  name = VXStr::Ref(text, length);
  typeName = name;
  size = 0;

  // The last X decides; an X at position 0 does not count.
  std::int32_t x = -1;
  for (std::int32_t i = length - 1; i >= 0; --i) {
    if (text[i] == 'X') {
      x = i;
      break;
    }
  }
  std::int32_t digitsStart = -1;
  std::int32_t digitsEnd = -1;
  if (x > 0) {
    std::int32_t end = x + 1;
    while (end < length && IsNumeric(text[end])) ++end;
    if (end == x + 1) return true;  // no digit after the X: the full text
    digitsStart = x + 1;
    digitsEnd = end;
  } else {
    std::int32_t start = length;
    while (start > 0 && IsNumeric(text[start - 1])) --start;
    if (start == length) return true;
    digitsStart = start;
    digitsEnd = length;
  }
  // Too many digits fail the parse with both names emptied, before any digit is summed.
  if (digitsEnd - digitsStart > kMaxSizeDigits) {
    name = VXStr();
    typeName = VXStr();
    return false;
  }
  for (std::int32_t i = digitsStart; i < digitsEnd; ++i) size = size * 10 + (text[i] - '0');

  if (x > 0 && digitsEnd == length) {  // CaseX8
    name = VXStr::Ref(text, x);
    typeName = VXStr::Ref(text, x + 1);
  } else if (x > 0) {  // StateSwitchX4DMI_AND_Data_Ref
    const std::int32_t tail = length - digitsEnd;
    typeName =
        VXBlockAllocator::GetGlobalAllocator().Allocate(nullptr, static_cast<std::uint32_t>(x + tail + 1));
    char* bytes = const_cast<char*>(typeName.data);
    std::memcpy(bytes, text, static_cast<std::size_t>(x));
    std::memcpy(bytes + x, text + digitsEnd, static_cast<std::size_t>(tail));
    bytes[x + tail] = 'X';
    name = VXStr::Ref(typeName.data, typeName.length - 1);
  } else {  // ArrayINT16
    name = VXStr::Ref(text, digitsStart);
    typeName = name;
  }
  return true;
}

// Tries the full text, then the type name, then the bare name: for CaseX8 it looks up CaseX8,
// CaseX and Case. A name without a size takes the type's first listed size; a size above 0xFFFF,
// or above the type's largest listed size, fails.
bool VXTarget::FindType(const Jy::PureString& full, VXTargetDesc*& desc, std::int32_t& size) {
  desc = nullptr;
  size = 0;
  VXStr name;
  VXStr typeName;
  std::int32_t parsed = 0;
  if (!ParseTypeName(full, name, typeName, parsed)) return false;
  VXMap<VXStr, VXTargetDesc*>& map = GetRegistry().map;
  std::int32_t found = map.Find(VXStr::Ref(full));
  if (found < 0) found = map.Find(typeName);
  if (found < 0) found = map.Find(name);
  if (found < 0) return false;
  VXTargetDesc* candidate = map.At(found).value;
  if (parsed == 0 && candidate->sizes.count > 0) parsed = candidate->sizes[0];
  // Objects walk their fixed arrays up to their size.
  if (parsed > 0xFFFF) return false;
  if (candidate->sizes.count > 0 && parsed > candidate->GetLargestSize()) return false;
  desc = candidate;
  size = parsed;
  return true;
}

// Gives -1 for an unregistered name.
std::int32_t VXTarget::FindTypeIndex(const VXStr& typeName) {
  VXMap<VXStr, VXTargetDesc*>& map = GetRegistry().map;
  const std::int32_t found = map.Find(typeName);
  return found < 0 ? -1 : map.At(found).value->typeIndex;
}

// No engine, an unknown type or a type without a creator gives null.
VXTarget* VXTarget::Create(VXEngine* engine, const Jy::PureString& typeName, const VXStr& name, bool run) {
  if (engine == nullptr) return nullptr;
  VXTargetDesc* desc = nullptr;
  std::int32_t size = 0;
  if (!FindType(typeName, desc, size) || desc->creator == nullptr) return nullptr;
  return desc->creator(engine, desc, size, name, run);
}

// ownAndBase holds the type's own descriptor and those of its base types; any of their names
// matches.
bool VXTarget::IsInstanceOf(const VXTargetDesc* desc, const VXStr& typeName) {
  if (desc == nullptr) return false;
  for (const VXTargetDesc* own : desc->ownAndBase) {
    if (SameText(own->typeName, typeName)) return true;
  }
  return false;
}

// Reads a header such as [Timer]t1 = {: the type lies between [ and the first ], the name from
// after ] to two characters before the first =. There close is at 6 and equals at 10, so the name
// is 2 characters, t1. An = before the ] fails.
VXTarget* VXTarget::Parse(VXEngine* engine, const Jy::PureString& text) {
  if (text.data == nullptr || text.length < 1 || text.data[0] != '[') return nullptr;
  const char* close =
      static_cast<const char*>(std::memchr(text.data, ']', static_cast<std::size_t>(text.length)));
  const char* equals =
      static_cast<const char*>(std::memchr(text.data, '=', static_cast<std::size_t>(text.length)));
  if (close == nullptr || equals == nullptr || equals < close) return nullptr;
  const Jy::PureString typeName(text.data + 1, static_cast<std::int32_t>(close - text.data - 1));
  // The name ends one character before "=" (the blank in front of it).
  const std::int32_t nameLength = static_cast<std::int32_t>(equals - close - 2);
  const VXStr name = VXStr::Ref(close + 1, nameLength > 0 ? nameLength : 0);
  return Create(engine, typeName, name, true);
}

// --- VXTarget: objects -----------------------------------------------------

void VXTarget::Setup(VXEngine* engine, VXTargetDesc* desc, std::int32_t size, const VXStr& name) {
  mEngine = engine;
  mDesc = desc;
  // A size above the type's port limit is clamped, with a warning, to that limit.
  if (size > desc->sizeLimit) {
    JY_LOG(vornixLog, Jy::logWarning, "%n: size %n is above the %n ports of %n; clamped", name, size,
           static_cast<std::int32_t>(desc->sizeLimit), desc->typeName);
    size = desc->sizeLimit;
  }
  mSize = static_cast<std::uint16_t>(size);
  VXBlockAllocator& storage = VXStorageOf(engine);
  // The name is kept in the engine's storage, so the object does not rely on the caller's text.
  mName = storage.Allocate(name.data, static_cast<std::uint32_t>(name.length));
  mSignalCount = desc->signals.count;
  mConnections = nullptr;
  if (mSignalCount > 0) {
    mConnections =
        static_cast<std::uint16_t*>(storage.AllocateMemory(static_cast<std::uint32_t>(mSignalCount) * 2));
    // Every byte 0xFF makes each entry 0xFFFF, which Connect never stores and GetConnection reads
    // as no connection.
    std::memset(mConnections, 0xFF, static_cast<std::size_t>(mSignalCount) * 2);
  }
  // Each property that has a value provider starts at its default value, set through its setter.
  for (const VXPropertyDesc& property : desc->properties) {
    if (property.provider != nullptr) property.setter.Call(this, property.provider->GetDefaultValue());
  }
}

// With run, the three phases happen in order pre, main, post; geometry is not set up here.
VXTarget* VXTarget::InitTarget(VXEngine* engine, VXTarget* object, VXTargetDesc* desc, std::int32_t size,
                               const VXStr& name, bool run) {
  object->Setup(engine, desc, size, name);
  if (run) {
    object->CheckPreInitialized();
    object->CheckInitialized();
    object->CheckPostInitialized();
  }
  return object;
}

// A flag bit per phase makes each Check call run its phase at most once per object.
void VXTarget::CheckPreInitialized() {
  if ((mLifeFlags & kPreInitialized) != 0) return;
  PreInitialize();
  mLifeFlags |= kPreInitialized;
}

void VXTarget::CheckGeometryInitialized() {
  if ((mLifeFlags & kGeometryInitialized) != 0) return;
  InitializeGeometry();
  mLifeFlags |= kGeometryInitialized;
}

void VXTarget::CheckInitialized() {
  if ((mLifeFlags & kInitialized) != 0) return;
  Initialize();
  mLifeFlags |= kInitialized;
}

void VXTarget::CheckPostInitialized() {
  if ((mLifeFlags & kPostInitialized) != 0) return;
  PostInitialize();
  mLifeFlags |= kPostInitialized;
}

// Geometry is destroyed only if it was set up, and the flag is cleared either way, so it can be
// set up again.
void VXTarget::CheckGeometryDestroyed() {
  if ((mLifeFlags & kGeometryInitialized) != 0) DestroyGeometry();
  mLifeFlags = static_cast<std::uint8_t>(mLifeFlags & ~kGeometryInitialized);
}

// At zero the destructor runs in place; no memory is freed here.
std::int32_t VXTarget::RemoveRef() {
  const std::int32_t count = --mRefCount;
  if (count == 0) this->~VXTarget();
  return count;
}

// The index must be below the property count; GetPropertyPointer checks it and gives null instead.
const VXPropertyDesc& VXTarget::GetProperty(std::uint32_t i) const {
  return mDesc->properties[static_cast<std::int32_t>(i)];
}

void* VXTarget::GetPropertyPointer(std::uint32_t i) {
  if (i >= static_cast<std::uint32_t>(mDesc->properties.count)) return nullptr;
  return mDesc->properties[static_cast<std::int32_t>(i)].getter.Call(this);
}

// The lookups compare full port names; the bool argument plays no part.
std::int32_t VXTarget::FindProperty(const VXStr& name, bool) const {
  return FindByName(mDesc->properties, name);
}
std::int32_t VXTarget::FindSignal(const VXStr& name, bool) const { return FindByName(mDesc->signals, name); }
std::int32_t VXTarget::FindSlot(const VXStr& name, bool) const { return FindByName(mDesc->slots, name); }

// With savedOnly, properties that are not serializable keep their present values.
void VXTarget::SetPropertiesToDefault(bool savedOnly) {
  for (const VXPropertyDesc& property : mDesc->properties) {
    if (property.provider == nullptr) continue;
    if (savedOnly && !IsPropertySerializable(property)) continue;
    property.setter.Call(this, property.provider->GetDefaultValue());
  }
}

// Builds [type]name = , a line break and {, then one name = value line per property and a closing
// }; a property without a provider gets an empty value. The text is copied into the engine's
// storage.
VXStr VXTarget::ToString() {
  Jy::DynamicArray<char> text;
  const auto append = [&text](const VXStr& part) {
    for (std::int32_t i = 0; i < part.length; ++i) text.add(part.data[i]);
  };
  append(VXStr::Ref("["));
  append(mDesc->typeName);
  append(VXStr::Ref("]"));
  append(mName);
  append(VXStr::Ref(" = \n{\n"));
  for (std::int32_t i = 0; i < mDesc->properties.count; ++i) {
    const VXPropertyDesc& property = mDesc->properties[i];
    // Ports numbered at or past the object's size are not shown, so only the ports the object has
    // are listed.
    if (property.portNumber >= static_cast<std::int32_t>(mSize)) continue;
    append(property.name);
    append(VXStr::Ref(" = "));
    if (property.provider != nullptr) {
      append(property.provider->ToString(mEngine, GetPropertyPointer(static_cast<std::uint32_t>(i))));
    }
    append(VXStr::Ref("\n"));
  }
  append(VXStr::Ref("}\n"));
  return VXStorageOf(mEngine).Allocate(text.items, static_cast<std::uint32_t>(text.count));
}

// False without an engine; otherwise the engine decides, with the last argument true for engine
// versions below 7.
bool VXTarget::DuplicateCheck(const VXStr& name) {
  return mEngine != nullptr && mEngine->SetItemOwner(this, name, mEngine->GetEngineVersion() < 7);
}

// --- ports and connections -------------------------------------------------

VXSignalDesc VXTarget::GetSignal(std::uint32_t i) const {
  // An unknown index, such as FindSignal's -1 turned unsigned, gives a default descriptor.
  if (i >= static_cast<std::uint32_t>(mDesc->signals.count)) return VXSignalDesc();
  return mDesc->signals[static_cast<std::int32_t>(i)];
}

VXSlotDesc VXTarget::GetSlot(std::uint32_t i) {
  if (i >= static_cast<std::uint32_t>(mDesc->slots.count)) return VXSlotDesc();
  VXSlotDesc slot = mDesc->slots[static_cast<std::int32_t>(i)];
  // The copy's setter is bound to this object, so it can be called without naming the target.
  slot.setter.object = this;
  return slot;
}

const VXConnector& VXTarget::GetConnection(std::uint32_t i) const {
  // Both a signal out of range and an index past the engine's connector array give the null
  // connector; 0xFFFF entries end up there too.
  if (i >= static_cast<std::uint32_t>(mSignalCount)) return VXConnector::Null();
  const std::uint16_t index = mConnections[i];
  const Jy::DynamicArray<VXConnector>& connectors = mEngine->GetConnectors();
  return index < connectors.count ? connectors[index] : VXConnector::Null();
}

namespace {

bool IsPlainValue(const VXStr& type) {
  for (const char* plain : {"bool", "Jy::s64", "float", "VXUcs2"}) {
    if (VXCompareStr(type, VXStr::Ref(plain)) == 0) return true;
  }
  return false;
}

}  // namespace

// A void slot of size 0 takes any signal. Equal types must also have equal sizes. A void signal of
// size 0 may drive a slot of a plain value type of at most kZeroValueSize bytes.
bool VXTarget::PortsAgree(const VXSignalDesc& signal, const VXSlotDesc& slot) {
  const VXStr kVoid = VXStr::Ref("void");
  if (VXCompareStr(slot.valueType, kVoid) == 0 && slot.valueSize == 0) return true;
  if (VXCompareStr(signal.valueType, slot.valueType) == 0) return signal.valueSize == slot.valueSize;
  return VXCompareStr(signal.valueType, kVoid) == 0 && signal.valueSize == 0 &&
         IsPlainValue(slot.valueType) && slot.valueSize <= kZeroValueSize;
}

bool VXTarget::Connect(VXTarget* source, const VXSignalDesc& signal, VXTarget* target, const VXSlotDesc& slot,
                       std::uint32_t connectorIndex) {
  // connectorIndex must stay below kNotConnected, since that value stands for no connection.
  if (signal.index < 0 || slot.index < 0 || source == nullptr || target == nullptr) return false;
  if (signal.index >= source->mSignalCount || connectorIndex >= kNotConnected) return false;
  // The slot's handler reads its own type at the signal's pointer: a value
  // of another type or size would be read as garbage or past its end.
  if (!PortsAgree(signal, slot)) {
    JY_LOG(vornixLog, Jy::logWarning, "not connected: signal %n.%n (%n) cannot drive slot %n.%n (%n)",
           source->GetName(), signal.name, signal.valueType, target->GetName(), slot.name, slot.valueType);
    return false;
  }
  // A connector to the target's slot is appended to the engine's array, and the caller's
  // connectorIndex is stored for the signal; GetConnection and Deliver use that index as the
  // position in the array.
  source->mEngine->GetConnectors().add(
      VXConnector(target, static_cast<std::uint16_t>(signal.index), static_cast<std::uint16_t>(slot.index)));
  source->mConnections[signal.index] = static_cast<std::uint16_t>(connectorIndex);
  return true;
}

// A name that is not found gives -1, which GetSignal and GetSlot turn into default descriptors.
bool VXTarget::Connect(VXTarget* source, const VXStr& signal, VXTarget* target, const VXStr& slot,
                       std::uint32_t connectorIndex) {
  if (source == nullptr || target == nullptr) return false;
  const std::int32_t signalIndex = source->FindSignal(signal);
  const std::int32_t slotIndex = target->FindSlot(slot);
  return Connect(source, source->GetSignal(static_cast<std::uint32_t>(signalIndex)), target,
                 target->GetSlot(static_cast<std::uint32_t>(slotIndex)), connectorIndex);
}

bool VXTarget::Connect(VXTarget* source, std::int32_t signal, VXTarget* target, std::int32_t slot,
                       std::uint32_t connectorIndex) {
  if (source == nullptr || target == nullptr) return false;
  return Connect(source, source->GetSignal(static_cast<std::uint32_t>(signal)), target,
                 target->GetSlot(static_cast<std::uint32_t>(slot)), connectorIndex);
}

// An index past the connector array delivers nothing.
void VXTarget::Deliver(std::uint16_t connector, const void* value) {
  const Jy::DynamicArray<VXConnector>& connectors = mEngine->GetConnectors();
  if (connector < connectors.count) connectors[connector]._Call(this, value);
}

// --- VXConnector -----------------------------------------------------------

const VXConnector& VXConnector::Null() {
  static const VXConnector none;
  return none;
}

// The drops counted across all threads since start.
std::uint32_t VXConnector::GetDroppedDeliveries() { return gDroppedDeliveries; }

// The depth counts nested deliveries on this thread, since a slot handler may itself emit signals.
// At kMaxDeliveryDepth the delivery is dropped and counted; only the first drop ever logs, as the
// post-increment gives 0 just once.
void VXConnector::_Call(VXTarget*, const void* value) const {
  if (target == nullptr) return;
  if (tDeliveryDepth >= kMaxDeliveryDepth) {
    if (gDroppedDeliveries++ == 0) {
      JY_LOG(vornixLog, Jy::logWarning,
             "signal deliveries nested deeper than %n are dropped (looping connections)", kMaxDeliveryDepth);
    }
    return;
  }
  // The depth is lowered again after the setter returns, so only deliveries still under way count.
  ++tDeliveryDepth;
  target->GetDesc()->slots[slotIndex].setter.Call(target, value);
  --tDeliveryDepth;
}
