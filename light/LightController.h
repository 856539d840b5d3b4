#pragma once

// Native light controllers: an ordered set of lights switched together at
// one priority. SimpleLightController runs an on/off pattern per light (a
// start delay, then a number of phase changes), after which the light holds
// its last state or is released to lower controllers. Running lights give
// every light its own start delay.
//
// Whoever switches a controller or changes its priority marks its lights
// dirty first (setLightsDirty, or the setters below, which do both).

#include <cstdint>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/core/Tuple.h"
#include "shell/Processable.h"

class Light;
class Light1;

class LightController {
 public:
  LightController() = default;
  LightController(const LightController&) = delete;
  LightController& operator=(const LightController&) = delete;
  virtual ~LightController() = default;

  std::int32_t priority = 0;
  bool enabled = true;
  Jy::DynamicArray<Light*> lights;

  virtual bool power_old(std::int32_t i, float& value) = 0;
  virtual float power(std::int32_t i) = 0;
  virtual bool isActive(std::int32_t i) = 0;
  virtual void setActive(std::int32_t i) = 0;
  virtual void setActive() = 0;
  virtual bool isFinished(std::int32_t i) = 0;
  virtual bool isFinished() = 0;
  virtual bool hasControlledLights() = 0;

  // Appends the light and marks it dirty; the light learns of the
  // controller only at initialize.
  void addLight(Light* light);
  // Registers the controller with each light: light i gets (this, i).
  void initialize();
  void setLightsDirty();
  // Switches on or off, marking the lights dirty on a real change.
  void setEnabled(bool on);
  void setPriority(std::int32_t value);
};

class SimpleLightController : public LightController, public Processable {
 public:
  // One light's pattern; 23 bytes in the saved state.
  struct Data {
    float onTime = 0.0f;
    float offTime = 0.0f;
    // Phase changes still to make; 0 finished, negative never finishes.
    std::int32_t count = 0;
    float phaseTime = 0.0f;
    float delay = 0.0f;
    bool on = false;
    bool active = false;
    bool keep = false;
  };
  static constexpr std::int32_t kRecordBytes = 23;

  std::unique_ptr<Data[]> states;
  std::int32_t stateCount = 0;
  // Still has work after being switched off.
  bool running = false;

  // Registers with the lights and zeroes one record per light.
  void initialize();

  // Out-of-range indices are ignored (logged once).
  void setFlashing(std::int32_t i, float onTime, float offTime, std::int32_t count, bool startOn, float delay,
                   bool keep);
  void setRunningLight_idx(float onTime, float offTime, std::int32_t count, bool startOn, float delta,
                           bool keep);
  // Delays by distance from the centre; a negative speed runs inwards.
  void setRunningLight_radial(float onTime, float offTime, std::int32_t count, bool startOn,
                              const Jy::Point3_float& center, float speed, bool keep);
  // Delays by position along the direction (not normalised).
  void setRunningLight_linear(float onTime, float offTime, std::int32_t count, bool startOn,
                              const Jy::Vector3_float& direction, float speed, bool keep);

  bool power_old(std::int32_t i, float& value) override;
  float power(std::int32_t i) override;
  bool isActive(std::int32_t i) override;
  void setActive(std::int32_t i) override;
  void setActive() override;
  bool isFinished(std::int32_t i) override;
  // No light has a count of 1 or more.
  bool isFinished() override;
  // Some light is active or still waiting on its delay.
  bool hasControlledLights() override;

  void process(float dt) override;
  // The enabled byte, then (when enabled) one big-endian record per light.
  void saveState(Jy::OutputStream& stream) override;
  bool loadState(Jy::InputStream& stream) override;

 private:
  Data* record(std::int32_t i);
  // The world position of light i's node (the origin without a node).
  Jy::Point3_float position(std::int32_t i) const;
  bool mLoggedIndex = false;
};

// The factories of the script layer; the name is not used.
Light1* CreateLight(const Jy::PureString& name);
SimpleLightController* CreateLightController(const Jy::PureString& name);
