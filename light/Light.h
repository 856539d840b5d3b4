#pragma once

// The brightness of one lamp. Several controllers may claim a light at once;
// it shows the enabled one of the highest priority that currently drives it
// (the first registered among equals). The choice is cached until a
// controller marks the light dirty.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "shell/Processable.h"

namespace Jy::Fp {
class Transformable;
}

class LightController;

class Light : public Processable {
 public:
  // One registration of the light with a controller.
  struct Data {
    LightController* controller = nullptr;
    std::int32_t index = -1;
  };

  // The lamp's scene node, set when the table host binds the light.
  Jy::Fp::Transformable* node = nullptr;
  Jy::DynamicArray<Data> controllers;
  // The last power read from a controller; a light no controller drives
  // keeps it.
  float power = 0.0f;
  // The driving registration; a negative index marks the light dirty.
  Data current;

  // Appends the pair unless it is already registered.
  void addController(LightController* controller, std::int32_t index);
  void markDirty() { current.index = -1; }
  bool isDirty() const { return current.index < 0; }
  void updateCurrentController();
  float powerFromController();
};
