/*
 * Implements the run-time class descriptors and the handle that points into them. A cObjectPtr
 * forwards each query to the descriptor it carries, and answers empty, false or null when it
 * carries none. Each descriptor owns a table of properties and a table of interfaces, both
 * searched linearly. The registry keeps every descriptor in a fixed slot array from the moment it
 * is constructed, and Initialize later fills each one through InitClass. Configuration loading
 * walks a structure's keys and sets matching properties, and three static callbacks let scripts
 * read, write and call those properties on a native object.
 */
#include "gui/ClassRTI.h"

#include "gui/ConfigSerializer.h"
#include "gui/RTIProperty.h"

// ---------------------------------------------------------------- cObjectPtr

bool cObjectPtr::SerializeFrom(const Jy::ConfigNode& node, bool subPaths,
                               cConfigSerializer* serializer) const {
  // A handle without a class yields false and calls nothing; otherwise the descriptor receives the
  // handle itself as the object to fill.
  return mClass != nullptr && mClass->SerializeFrom(*this, node, subPaths, serializer);
}

bool cObjectPtr::SerializeFrom(const Jy::ConfigValue& value, bool subPaths,
                               cConfigSerializer* serializer) const {
  return mClass != nullptr && mClass->SerializeFrom(*this, value, subPaths, serializer);
}

void cObjectPtr::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) const {
  if (mClass != nullptr) mClass->SerializeCustom(*this, node, serializer);
}

cRTIProperty* cObjectPtr::GetProperty(const Jy::PureString& name) const {
  return mClass != nullptr ? mClass->GetProperty(name) : nullptr;
}

bool cObjectPtr::IsInstanceOf(const cClassRTIBase* cls) const {
  return mClass != nullptr && mClass->IsInstanceOf(cls);
}

cObjectPtr cObjectPtr::GetInterface(cClassRTIBase* cls) const {
  return mClass != nullptr ? mClass->GetInterface(*this, cls) : cObjectPtr();
}

// An empty object is a no-op even without a class, but an object with no class is fatal because
// nothing else knows how to free it.
void cObjectPtr::Delete() {
  if (mObject == nullptr) return;
  if (mClass == nullptr) JY_FATAL("deleting an object without a class");
  mClass->DestroyObject(*this);
}

// ---------------------------------------------------------------- cClassRTIBase

cClassRTIBase::cClassRTIBase(const Jy::PureString& name) : mName(name) {
  // Registering in the constructor gives the descriptor its slot index during static construction,
  // long before Initialize runs its InitClass.
  cClassRTIRegistry::GetInstance()->Register(this);
}

cClassRTIBase::~cClassRTIBase() {
  // Static descriptors all go before the registry (it was complete before the
  // first of them); a descriptor that goes earlier must not leave its slot
  // pointing at freed memory.
  cClassRTIRegistry::GetInstance()->Unregister(this);
  // The owned property and interface tables are freed first, then the script class is detached
  // under the VM lock.
  Destroy();
  // Instances still in the VM must not lead back to this descriptor.
  const cSQVMLock lock;
  if (!mScriptClass.IsNull() && mScriptClass.Push()) {
    // Clears the type tag on the pushed class and pops it, so the stack ends as it began.
    sq_settypetag(mScriptClass.GetVM(), -1, nullptr);
    sq_pop(mScriptClass.GetVM(), 1);
  }
  mScriptClass.Release();
}

void cClassRTIBase::SerializeCustom(cObjectPtr, const Jy::ConfigNode&, cConfigSerializer*) {}

void cClassRTIBase::PostSerialize(cObjectPtr, cConfigSerializer*) {}

void cClassRTIBase::InitSquirrelClass() {
  mScriptClass = gSQVM.CreateClass(this, &cClassRTIBase::SQGetProperty, &cClassRTIBase::SQSetProperty,
                                   &cClassRTIBase::SQCallFunction);
}

// Returns the first matching index, or -1. A base's properties go in first through AddParent, so
// they shadow later ones of the same name. For example, a search for "Digits" rejects "Caption" on
// length alone (6 against 7) without comparing any bytes.
std::int32_t cClassRTIBase::FindProperty(const Jy::PureString& name) const {
  for (std::int32_t i = 0; i < mProperties.count; ++i) {
    const Jy::PureString& candidate = mProperties[i]->GetName();
    // Length and first byte rule out most names before the full comparison.
    if (candidate.length != name.length) continue;
    // The length check keeps an empty name from reading data[0]; two empty names go on to the full
    // comparison.
    if (name.length > 0 && candidate.data[0] != name.data[0]) continue;
    if (candidate == name) return i;
  }
  return -1;
}

cRTIProperty* cClassRTIBase::GetProperty(const Jy::PureString& name) const {
  const std::int32_t index = FindProperty(name);
  return index >= 0 ? mProperties[index] : nullptr;
}

cRTIProperty* cClassRTIBase::GetPropertyAt(std::int32_t index) const {
  return index >= 0 && index < mProperties.count ? mProperties[index] : nullptr;
}

// With replace, the new property takes the old index, so the indices that script methods are bound
// by stay valid. Without replace, a second property of the same name is appended but can never be
// found by name.
void cClassRTIBase::AddProperty(cRTIProperty* property, bool replace) {
  if (property == nullptr) return;
  if (replace) {
    const std::int32_t index = FindProperty(property->GetName());
    if (index >= 0) {
      delete mProperties[index];
      mProperties[index] = property;
      return;
    }
  }
  mProperties.add(property);
}

void cClassRTIBase::AddInterface(cInterfaceDefinitionBase* definition, bool) {
  if (definition == nullptr) return;
  // Walking from the end means a removal at i leaves every unvisited entry, all below i, where it
  // was.
  for (std::int32_t i = mInterfaces.count - 1; i >= 0; --i) {
    if (mInterfaces[i]->Conflict(definition)) {
      delete mInterfaces[i];
      mInterfaces.removeAt(i);
    }
  }
  mInterfaces.add(definition);
}

// Needs an exact pointer match, whereas GetInterface and HasInterface also accept an entry whose
// class is an instance of the one asked for.
cInterfaceDefinitionBase* cClassRTIBase::FindInterfaceDefinition(cClassRTIBase* interfaceClass) const {
  for (cInterfaceDefinitionBase* definition : mInterfaces) {
    if (definition->GetInterfaceClass() == interfaceClass) return definition;
  }
  return nullptr;
}

cObjectPtr cClassRTIBase::GetInterface(cObjectPtr object, cClassRTIBase* interfaceClass) const {
  for (const cInterfaceDefinitionBase* definition : mInterfaces) {
    // The first entry that qualifies decides the result, even if a later entry would also qualify.
    if (definition->GetInterfaceClass()->IsInstanceOf(interfaceClass)) return definition->Get(object);
  }
  return cObjectPtr();
}

bool cClassRTIBase::HasInterface(const cClassRTIBase* interfaceClass) const {
  for (const cInterfaceDefinitionBase* definition : mInterfaces) {
    if (definition->GetInterfaceClass()->IsInstanceOf(interfaceClass)) return true;
  }
  return false;
}

bool cClassRTIBase::IsUsableAs(const cClassRTIBase* required) const {
  return required == nullptr || IsInstanceOf(required) || HasInterface(required);
}

void cClassRTIBase::Destroy() {
  for (cRTIProperty* property : mProperties) delete property;
  mProperties.destroy();
  for (cInterfaceDefinitionBase* definition : mInterfaces) delete definition;
  mInterfaces.destroy();
}

bool cClassRTIBase::SerializeProperties(cObjectPtr object, const Jy::ConfigValue& value, bool subPaths,
                                        cConfigSerializer* serializer) {
  // Anything but a structure with a body returns false and sets no property.
  if (!value.isStruct() || value.structure == nullptr) return false;
  for (const Jy::ConfigNode& child : value.structure->nodes) {
    cObjectPtr target = object;
    Jy::PureString key = child.name;
    if (subPaths && serializer != nullptr) {
      // Searches for the last colon, so "a:b:Key" splits into the path "a:b" and the key "Key".
      // With the current path "screen", the key "label:Caption" looks up "screen:label" and, if
      // that lookup finds an object, sets its Caption. If the lookup finds no class, the whole
      // key, colon included, is applied to the original object.
      std::int32_t colon = key.length - 1;
      while (colon >= 0 && key[colon] != ':') --colon;
      if (colon >= 0) {
        Jy::EmbeddedString<1024> path;
        path.format("%n:%n", Jy::fstring(serializer->GetCurrentPath()),
                    Jy::fstring(Jy::PureString(key.data, colon)));
        const cObjectPtr child_ = serializer->GetObject(path.view());
        if (child_.mClass != nullptr) {
          target = child_;
          key = Jy::PureString(key.data + colon + 1, key.length - colon - 1);
        }
      }
    }
    // Skips the key when the target handle lacks either its object or its class.
    if (target.mObject == nullptr || target.mClass == nullptr) continue;
    cRTIProperty* property = target.mClass->GetProperty(key);
    if (property != nullptr) {
      property->SerializeFrom(target, child, serializer);
    } else {
      // Unmatched keys go to the target's own descriptor, which may be the child found above
      // rather than the object passed in.
      target.mClass->SerializeCustom(target, child, serializer);
    }
  }
  return true;
}

namespace {

// Stack position 1 of a member access or method call: an instance that
// carries a native object and whose class is tagged with its descriptor.
bool ReadScriptThis(HSQUIRRELVM vm, cObjectPtr& out) {
  out = PopObjectFromSQStack(vm, 1);
  return out.mObject != nullptr;
}

// The value property named by the string at stack position 2.
cRTIProperty* ReadScriptMember(HSQUIRRELVM vm, const cObjectPtr& self) {
  const SQChar* name = nullptr;
  // Needs at least two stack entries, with a string at position 2. Function properties are refused
  // here, so _get and _set only reach value properties.
  if (sq_gettop(vm) < 2 || SQ_FAILED(sq_getstring(vm, 2, &name)) || name == nullptr) return nullptr;
  cRTIProperty* property = self.mClass->GetProperty(Jy::PureString(name));
  return property != nullptr && !property->IsFunction() ? property : nullptr;
}

}  // namespace

SQInteger cClassRTIBase::SQGetProperty(HSQUIRRELVM vm) {
  cObjectPtr self;
  if (!ReadScriptThis(vm, self)) return SQ_ERROR;
  cRTIProperty* property = ReadScriptMember(vm, self);
  return property != nullptr ? property->PushToSQStack(vm, self) : SQ_ERROR;
}

SQInteger cClassRTIBase::SQSetProperty(HSQUIRRELVM vm) {
  cObjectPtr self;
  if (!ReadScriptThis(vm, self)) return SQ_ERROR;
  cRTIProperty* property = ReadScriptMember(vm, self);
  // The new value must sit at position 3, above the instance and the member name.
  if (property == nullptr || sq_gettop(vm) < 3) return SQ_ERROR;
  return property->PopFromSQStack(vm, self);
}

SQInteger cClassRTIBase::SQCallFunction(HSQUIRRELVM vm) {
  cObjectPtr self;
  if (!ReadScriptThis(vm, self)) return SQ_ERROR;
  // The free variable, the method's index in the property table, lies on top.
  SQInteger index = -1;
  // The index is range-checked against the current property count and must name a function
  // property before anything is called.
  if (sq_gettop(vm) < 2 || SQ_FAILED(sq_getinteger(vm, -1, &index))) return SQ_ERROR;
  if (index < 0 || index >= self.mClass->GetPropertyCount()) return SQ_ERROR;
  cRTIFunctionProperty* function = self.mClass->mProperties[static_cast<std::int32_t>(index)]->AsFunction();
  if (function == nullptr) return SQ_ERROR;
  // Popping the index first leaves only the instance and the call's own arguments for
  // CallFromSQStack.
  sq_pop(vm, 1);
  return function->CallFromSQStack(vm, self);
}

// ---------------------------------------------------------------- tChildRTIClass

bool tChildRTIClass::IsInstanceOf(const cClassRTIBase* other) const {
  // Every class is an instance of itself. The search then recurses depth-first through the
  // ancestors in the order they were added.
  if (other == this) return true;
  for (const cClassRTIBase* parent : mParents) {
    if (parent->IsInstanceOf(other)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- tClassRTI

tClassRTI::tClassRTI(const Jy::PureString& name, InitClassRTIFunction initClassRTI,
                     CreateObjectFunction createObject, DestroyObjectFunction destroyObject)
    : tChildRTIClass(name),
      mInitClassRTI(initClassRTI),
      mCreateObject(createObject),
      mDestroyObject(destroyObject) {}

void tClassRTI::InitClass() {
  // Running the registration twice would append every ancestor and property
  // a second time.
  if (mInitialized == 0 && mInitClassRTI != nullptr) mInitClassRTI(this);
  InitSquirrelClass();
  mInitialized = 1;
}

cObjectPtr tClassRTI::CreateObject() const {
  // Without a create function, the result is an empty handle rather than a fatal stop.
  return mCreateObject != nullptr ? mCreateObject() : cObjectPtr();
}

void tClassRTI::DestroyObject(cObjectPtr& object) const {
  if (mDestroyObject != nullptr) {
    mDestroyObject(object);
  } else {
    // Without a destroy function, the handle is only cleared and the object is not freed.
    object = cObjectPtr();
  }
}

bool tClassRTI::SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, bool subPaths,
                              cConfigSerializer* serializer) {
  return SerializeFrom(object, node.value, subPaths, serializer);
}

bool tClassRTI::SerializeFrom(cObjectPtr object, const Jy::ConfigValue& value, bool subPaths,
                              cConfigSerializer* serializer) {
  return SerializeProperties(object, value, subPaths, serializer);
}

// ---------------------------------------------------------------- tAbstractClassRTI

void tAbstractClassRTI::InitClass() { mInitialized = 1; }

cObjectPtr tAbstractClassRTI::CreateObject() const { JY_FATAL("creating an object of an abstract class"); }

void tAbstractClassRTI::DestroyObject(cObjectPtr&) const {
  JY_FATAL("destroying an object as an abstract class");
}

bool tAbstractClassRTI::SerializeFrom(cObjectPtr, const Jy::ConfigNode&, bool, cConfigSerializer*) {
  JY_FATAL("serialising an object as an abstract class");
}

bool tAbstractClassRTI::SerializeFrom(cObjectPtr, const Jy::ConfigValue&, bool, cConfigSerializer*) {
  JY_FATAL("serialising an object as an abstract class");
}

void tAbstractClassRTI::SerializeCustom(cObjectPtr, const Jy::ConfigNode&, cConfigSerializer*) {
  JY_FATAL("serialising an object as an abstract class");
}

void tAbstractClassRTI::PostSerialize(cObjectPtr, cConfigSerializer*) {
  JY_FATAL("serialising an object as an abstract class");
}

// ---------------------------------------------------------------- cClassRTIRegistry

cClassRTIRegistry* cClassRTIRegistry::GetInstance() {
  // Function-local, so it exists before the first descriptor registers.
  static cClassRTIRegistry instance;
  return &instance;
}

void cClassRTIRegistry::Register(cClassRTIBase* cls) {
  // The check runs before the store, so slot kMaxClasses - 1 is the last one used; every index
  // fits in the int16 field.
  if (mCount >= kMaxClasses) JY_FATAL("too many run-time classes");
  cls->mClassIndex = static_cast<std::int16_t>(mCount);
  mClasses[mCount] = cls;
  ++mCount;
}

// Clears the slot only while it still holds this descriptor, and never lowers the count. Later
// descriptors keep their indices, and GetClassAt returns null for the freed slot. Because the
// index becomes -1, a repeated Unregister changes nothing.
void cClassRTIRegistry::Unregister(cClassRTIBase* cls) {
  const std::int32_t index = cls->mClassIndex;
  if (index >= 0 && index < mCount && mClasses[index] == cls) mClasses[index] = nullptr;
  cls->mClassIndex = -1;
}

void cClassRTIRegistry::Initialize() {
  for (std::int32_t i = 0; i < mCount; ++i) {
    // Empty slots, left by descriptors destroyed earlier, are skipped.
    if (mClasses[i] != nullptr) mClasses[i]->InitClass();
  }
  mInitialized = 1;
}

cClassRTIBase* cClassRTIRegistry::GetClass(const Jy::PureString& name) const {
  for (std::int32_t i = 0; i < mCount; ++i) {
    // A linear scan in slot order, so a duplicate name resolves to the earlier-registered
    // descriptor.
    if (mClasses[i] != nullptr && mClasses[i]->GetName() == name) return mClasses[i];
  }
  return nullptr;
}

cClassRTIBase* cClassRTIRegistry::GetClassAt(std::int32_t index) const {
  return index >= 0 && index < mCount ? mClasses[index] : nullptr;
}

// ---------------------------------------------------------------- cInterfaceDefinitionBase

bool cInterfaceDefinitionBase::Implements(const cClassRTIBase* cls) const {
  // An entry without an interface class implements nothing.
  return mInterfaceClass != nullptr && mInterfaceClass->IsInstanceOf(cls);
}

bool cInterfaceDefinitionBase::Conflict(const cInterfaceDefinitionBase* other) const {
  // Tests both directions, so two entries conflict when either interface class is an instance of
  // the other.
  return Implements(other->mInterfaceClass) || other->Implements(mInterfaceClass);
}
