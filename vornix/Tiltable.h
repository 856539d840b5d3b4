#pragma once

// Script objects that switch off while the table is tilted. A class lists it
// with type.Implements<Tiltable>().
class Tiltable {
 public:
  virtual ~Tiltable() = default;
  virtual void TiltEnable() = 0;
  virtual void TiltDisable() = 0;
};
