#pragma once

#include <cstdint>

#include "vornix/VXTarget.h"

// Script objects that switch off while the table is tilted. A class lists it
// with type.InterfaceName("Tiltable").Implements<Tiltable>(); the tilt
// handler finds them through their descriptor's cast. Both calls give the
// same result when repeated.
class Tiltable : public Interface<Tiltable> {
 public:
  virtual ~Tiltable() = default;
  virtual std::int32_t GetInterfaceID() { return StaticGetInterfaceID(); }
  virtual void TiltEnable() = 0;
  virtual void TiltDisable() = 0;
};
