#pragma once

#include "jy/core/String.h"

namespace Jy {
class ConfigNode;
class ConfigValue;
}  // namespace Jy

class cClassRTIBase;
class cConfigSerializer;
class cRTIProperty;

// An object together with its run-time class: the handle in which generic
// code (the config serializer, the script binding, event dispatch) carries
// objects it knows nothing else about. Two words, copied freely; it never
// owns the object. Both fields are null for the empty handle.
class cObjectPtr {
 public:
  void* mObject = nullptr;
  cClassRTIBase* mClass = nullptr;

  cObjectPtr() = default;
  cObjectPtr(void* object, cClassRTIBase* cls) : mObject(object), mClass(cls) {}

  bool IsNull() const { return mObject == nullptr; }
  bool operator==(const cObjectPtr& other) const {
    return mObject == other.mObject && mClass == other.mClass;
  }
  bool operator!=(const cObjectPtr& other) const { return !(*this == other); }

  // The class's node or value form of SerializeFrom with this handle; false
  // when the handle has no class or the class refused the configuration.
  bool SerializeFrom(const Jy::ConfigNode& node, bool subPaths, cConfigSerializer* serializer) const;
  bool SerializeFrom(const Jy::ConfigValue& value, bool subPaths, cConfigSerializer* serializer) const;
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) const;

  // Null when the handle has no class or the class has no such property.
  cRTIProperty* GetProperty(const Jy::PureString& name) const;
  bool IsInstanceOf(const cClassRTIBase* cls) const;
  // The handle of the object seen through the interface `cls`; empty when the
  // class does not implement it.
  cObjectPtr GetInterface(cClassRTIBase* cls) const;
  // Destroys the object through its class and clears the handle; an empty
  // handle is left alone.
  void Delete();
};
