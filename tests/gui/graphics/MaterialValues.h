#pragma once

#include <cstring>

#include "jy/scene/EffectMaterial.h"

namespace GUITest {

// Sets a material's float parameter as an animation does.
inline void setFloat(Jy::EffectMaterial& material, const char* name, float value) {
  material.animatableSet(material.getParameterIndexByName(name), value);
}

// Writes a four-float parameter (a fade ramp, the outline) as the GUI's
// clipping does, and marks the material's instance as changed.
inline void setFloat4(Jy::EffectMaterial& material, const char* name, const float (&value)[4]) {
  std::memcpy(material.parameters[material.getParameterIndexByName(name)].value, value, sizeof value);
  material.instanceHashDirty = true;
}

}  // namespace GUITest
