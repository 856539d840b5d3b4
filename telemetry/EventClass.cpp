/*
 * Keeps a global singly linked registry of event class records: each record's constructor appends
 * it, its destructor unlinks it, and a count is kept in step with both. Records point to their
 * parents, and the property queries flatten that chain so inherited properties come first under
 * one zero-based index. Raise pairs an object with this record and triggers only this record's own
 * event. Each static lookup calls EnsureAppEventClassesLinked before walking the list from gFirst.
 */
#include "telemetry/EventClass.h"

#include "telemetry/AppEvents.h"

namespace {

// Records are statics of many files: the list is built from constant-
// initialised pointers so that it exists before any of them.
constinit cEventClass* gFirst = nullptr;
// The tail, kept so that appending in the constructor needs no walk.
constinit cEventClass* gLast = nullptr;
constinit std::int32_t gCount = 0;

}  // namespace

// Each factory sets kind and only its matching field; every other field keeps its default.
cEventValue cEventValue::FromBool(bool value) {
  cEventValue result;
  result.kind = Bool;
  result.boolValue = value;
  return result;
}

cEventValue cEventValue::FromInt(std::int32_t value) {
  cEventValue result;
  result.kind = Int;
  result.intValue = value;
  return result;
}

cEventValue cEventValue::FromInt64(std::int64_t value) {
  cEventValue result;
  result.kind = Int64;
  // Int64 shares intValue with Int; only kind tells them apart.
  result.intValue = value;
  return result;
}

cEventValue cEventValue::FromFloat(float value) {
  cEventValue result;
  result.kind = Float;
  result.floatValue = value;
  return result;
}

cEventValue cEventValue::FromText(const Jy::PureString& value) {
  cEventValue result;
  result.kind = Text;
  result.text = value;
  return result;
}

// A null name becomes empty, and a count is kept only with a non-null table, so (name, parent,
// nullptr, 3) gives a class with no own properties.
cEventClass::cEventClass(const char* name, const cEventClass* parent, const sProperty* properties,
                         std::int32_t count)
    : mName(name != nullptr ? name : ""),
      mParent(parent),
      mProperties(properties),
      mPropertyCount(properties != nullptr && count > 0 ? count : 0) {
  if (gLast == nullptr) {
    gFirst = this;
  } else {
    gLast->mNext = this;
  }
  gLast = this;
  ++gCount;
}

// Searches the list for this record; for A→B→C, destroying C sets B's next to C's (null) and moves
// gLast back to B.
cEventClass::~cEventClass() {
  cEventClass* previous = nullptr;
  for (cEventClass* record = gFirst; record != nullptr; previous = record, record = record->mNext) {
    if (record != this) continue;
    if (previous == nullptr) {
      gFirst = mNext;
    } else {
      previous->mNext = mNext;
    }
    if (gLast == this) gLast = previous;
    --gCount;
    break;
  }
}

// Starts at this record, so a class is an instance of itself; a null `other` is never compared and
// gives false.
bool cEventClass::IsInstanceOf(const cEventClass* other) const {
  for (const cEventClass* record = this; record != nullptr; record = record->mParent)
    if (record == other) return true;
  return false;
}

// Sums down the parent chain: grandparent 2, parent 1, own 3 gives 6.
std::int32_t cEventClass::GetPropertyCount() const {
  return (mParent != nullptr ? mParent->GetPropertyCount() : 0) + mPropertyCount;
}

const cEventClass::sProperty* cEventClass::GetPropertyAt(std::int32_t index) const {
  if (index < 0) return nullptr;
  const std::int32_t inherited = mParent != nullptr ? mParent->GetPropertyCount() : 0;
  // With a parent holding 2 properties and 3 own ones, index 3 maps to own index 1, and index 5
  // becomes 3, which is out of range and gives null.
  if (index < inherited) return mParent->GetPropertyAt(index);
  index -= inherited;
  return index < mPropertyCount ? &mProperties[index] : nullptr;
}

// Searches parent properties first, so a parent's property wins over a same-named one in the
// child.
const cEventClass::sProperty* cEventClass::FindProperty(const Jy::PureString& name) const {
  const std::int32_t count = GetPropertyCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const sProperty* property = GetPropertyAt(i);
    if (name == property->name) return property;
  }
  return nullptr;
}

void cEventClass::Raise(cAppEvent& object) const {
  cEventHandle handle;
  handle.object = &object;
  handle.cls = this;
  mEvent.Trigger(handle);
}

// Returns the first match in registration order when names repeat.
cEventClass* cEventClass::Find(const Jy::PureString& name) {
  EnsureAppEventClassesLinked();
  for (cEventClass* record = gFirst; record != nullptr; record = record->mNext)
    if (name == record->mName) return record;
  return nullptr;
}

std::int32_t cEventClass::GetRegisteredCount() {
  EnsureAppEventClassesLinked();
  return gCount;
}

cEventClass* cEventClass::GetRegistered(std::int32_t index) {
  EnsureAppEventClassesLinked();
  if (index < 0) return nullptr;
  cEventClass* record = gFirst;
  // Past the end the walk reaches null, which is returned.
  for (; record != nullptr && index > 0; --index) record = record->mNext;
  return record;
}
