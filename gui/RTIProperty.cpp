/*
 * Gives the property kinds of the run-time class system their configuration and script behaviour.
 * The base property refuses script reads and writes with an error that names the property. String
 * properties read text from configuration and from scripts in place. Object-pointer and
 * object-array properties either create inline objects through the config serializer or queue a
 * reference, which the serializer resolves later through ResolveReference. Function properties
 * refuse configuration.
 */
#include "gui/RTIProperty.h"

#include "gui/ClassRTI.h"
#include "gui/ConfigSerializer.h"

SQInteger cRTIProperty::PushToSQStack(HSQUIRRELVM vm, cObjectPtr) {
  return RefuseScriptUse(vm, "scripts cannot read this kind of property");
}

SQInteger cRTIProperty::PopFromSQStack(HSQUIRRELVM vm, cObjectPtr) {
  return RefuseScriptUse(vm, "scripts cannot write this kind of property");
}

// The message is formatted into a 256-character buffer and then zero-terminated in a 257-character
// one, the extra slot holding the terminator.
SQInteger cRTIProperty::RefuseScriptUse(HSQUIRRELVM vm, const char* why) const {
  Jy::EmbeddedString<256> message;
  message.format("%n: %n", mName, Jy::PureString(why));
  const Jy::StringZeroTerminator<257> terminated(message.view());
  return SQScriptError(vm, terminated.result);
}

Jy::PureString RTIConfigText(const Jy::ConfigNode& node, cConfigSerializer* serializer, bool& isText) {
  // With a serializer, the value is resolved through GetValue; without one, the node's own value
  // is read.
  const Jy::ConfigValue& value = serializer != nullptr ? serializer->GetValue(node.value) : node.value;
  isText = value.isText();
  return value.text();
}

// ---------------------------------------------------------------- texts in place

bool tComplexRTIProperty<void*, Jy::String>::SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node,
                                                           cConfigSerializer* serializer) {
  if (object.mObject == nullptr) return false;
  bool isText = false;
  const Jy::PureString text = RTIConfigText(node, serializer, isText);
  // A value that is not text leaves the string unchanged and reports failure.
  if (!isText) return false;
  mPlace(object.mObject).set(text.data, text.length);
  return true;
}

SQInteger tComplexRTIProperty<void*, Jy::String>::PushToSQStack(HSQUIRRELVM vm, cObjectPtr object) {
  return ::PushToSQStack(vm, static_cast<const Jy::PureString&>(mPlace(object.mObject)));
}

SQInteger tComplexRTIProperty<void*, Jy::String>::PopFromSQStack(HSQUIRRELVM vm, cObjectPtr object) {
  // The new value is taken from stack slot 3.
  const Jy::PureString text = PopStringFromSQStack(vm, 3);
  mPlace(object.mObject).set(text.data, text.length);
  return 0;
}

// ---------------------------------------------------------------- object pointers

bool cObjPtrBaseRTIProperty::SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node,
                                           cConfigSerializer* serializer) {
  if (object.mObject == nullptr) return false;
  if (serializer == nullptr) {
    RTIDataError(nullptr, node.name, "an object property is read only by the config serializer");
    return false;
  }
  // A struct value builds a new object inline; any other value must be a text path that is
  // resolved later.
  if (node.value.isStruct()) {
    const cObjectPtr created = serializer->CreateObject(node, GetReferenceClass());
    if (created.mObject == nullptr) return false;
    SetObjPtrProperty(object, created);
    return true;
  }
  bool isText = false;
  const Jy::PureString path = RTIConfigText(node, serializer, isText);
  if (!isText) return false;
  // An owned pointer cannot refer to an object defined elsewhere; only an inline definition is
  // accepted.
  if ((mFlags & kFlagOwned) != 0) {
    RTIDataError(serializer, node.name,
                 "the object is owned here: it must be given inline, not by reference");
    return false;
  }
  // The pointer is set only once the serializer resolves the path and calls ResolveReference.
  serializer->AddReference(object, this, path);
  return true;
}

void cObjPtrBaseRTIProperty::ResolveReference(cObjectPtr owner, cObjectPtr target) {
  if (owner.mObject == nullptr) return;
  // A target that cannot be used as the reference class clears the pointer, just as a null target
  // does.
  if (target.mObject != nullptr &&
      (target.mClass == nullptr || !target.mClass->IsUsableAs(GetReferenceClass()))) {
    target = cObjectPtr();
  }
  SetObjPtrProperty(owner, target);
}

SQInteger cObjPtrBaseRTIProperty::PopFromSQStack(HSQUIRRELVM vm, cObjectPtr) {
  return RefuseScriptUse(vm, "scripts cannot write object pointers");
}

// ---------------------------------------------------------------- object arrays

bool cObjectArrayRTIPropertyBase::SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node,
                                                cConfigSerializer* serializer) {
  if (object.mObject == nullptr) return false;
  if (serializer == nullptr) {
    RTIDataError(nullptr, node.name, "an object array is read only by the config serializer");
    return false;
  }
  const std::int32_t n = node.value.nElements();
  // Reserved once up front, so appending n elements does not grow the array step by step.
  if (n > 0) Reserve(object, n);
  for (std::int32_t i = 0; i < n; ++i) {
    const Jy::ConfigValue& element = node.value[i];
    if (element.isStruct()) {
      // Longer than a name may be: the serializer refuses it by name.
      Jy::EmbeddedString<cConfigSerializer::kPathCapacity> name;
      // Each inline element is named after the array and its index, for example "Items:2".
      name.format("%n:%n", node.name, i);
      const cObjectPtr created = serializer->CreateObject(name.view(), element, GetReferenceClass());
      if (created.mObject != nullptr) Append(object, created);
    } else {
      // The null placeholder holds the element's place; ResolveReference later fills the first
      // null slot with the target.
      Append(object, cObjectPtr());
      serializer->AddReference(object, this, element.text());
    }
  }
  return true;
}

void cObjectArrayRTIPropertyBase::ResolveReference(cObjectPtr owner, cObjectPtr target) {
  // An unresolved target, or one of the wrong class, leaves its placeholder null.
  if (owner.mObject == nullptr || target.mObject == nullptr) return;
  if (target.mClass == nullptr || !target.mClass->IsUsableAs(GetReferenceClass())) return;
  // When no null slot is left, the target is appended at the end.
  if (!FillFirstNull(owner, target)) Append(owner, target);
}

// ---------------------------------------------------------------- methods

bool cRTIFunctionProperty::SerializeFrom(cObjectPtr, const Jy::ConfigNode& node,
                                         cConfigSerializer* serializer) {
  // Always fails and reports the key.
  RTIDataError(serializer, node.name, "a script method cannot be set from configuration");
  return false;
}

SQInteger cRTIFunctionProperty::CallFromSQStack(HSQUIRRELVM vm, cObjectPtr) {
  return RefuseScriptUse(vm, "a script method without a function");
}
