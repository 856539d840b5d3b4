#pragma once

// Sensors report which balls are inside them as 32-bit ball masks: the
// world empties the current mask every frame after keeping it as the
// previous one, and its passes set the bits of the balls found, so entered,
// leaved and inside compare consecutive frames.

#include <cstdint>

namespace Jy::Fp {
class Transformable;
}

namespace Physics {

class Collidable;
class StateReader;
class StateWriter;

class SensorBase {
 public:
  std::uint32_t previousMask = 0;
  std::uint32_t currentMask = 0;

  virtual ~SensorBase() = default;
  virtual std::uint32_t entered() const { return currentMask & ~previousMask; }
  virtual std::uint32_t leaved() const { return previousMask & ~currentMask; }
  virtual std::uint32_t inside() const { return currentMask; }

 protected:
  SensorBase() = default;
  SensorBase(const SensorBase&) = default;
  SensorBase& operator=(const SensorBase&) = default;
};

// A volume sensor: a sphere or mesh shape placed by its node.
class Sensor : public SensorBase {
 public:
  Collidable* shape = nullptr;
  Jy::Fp::Transformable* node = nullptr;

  Sensor() = default;
  Sensor(Jy::Fp::Transformable& sensorNode, Collidable& sensorShape)
      : shape(&sensorShape), node(&sensorNode) {}

  // The shape's state, then the previous and the current mask.
  void saveState(StateWriter& out) const;
  bool loadState(StateReader& in);
};

}  // namespace Physics
