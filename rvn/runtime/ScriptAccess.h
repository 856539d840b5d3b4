#pragma once

#include "vornix/VXTarget.h"

namespace RvnScript {

// Sets a script object's property by name through its setter, as a script
// line would; false (nothing set) for a null object or a name it lacks. T
// must be the property's value type.
template <class T>
bool SetProperty(VXTarget* object, const char* name, const T& value) {
  if (object == nullptr) return false;
  const std::int32_t i = object->FindProperty(VXStr::Ref(name));
  if (i < 0) return false;
  object->GetProperty(static_cast<std::uint32_t>(i)).setter.Call(object, &value);
  return true;
}

}  // namespace RvnScript
