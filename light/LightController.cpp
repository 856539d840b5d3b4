/*
 * Runs the light controllers. The base class registers itself with its lights and marks them dirty
 * whenever its enabled flag or priority really changes. SimpleLightController keeps one Data
 * record per light, sized at initialize. setFlashing and the running-light setters write a
 * record's pattern. process, stepped with the frame time, counts each start delay down and then
 * makes the record's phase changes; the lights read the result through power, power_old and
 * isActive, and a light is marked dirty each time its active flag flips. The state saves as an
 * enabled byte followed by fixed 23-byte big-endian records.
 */
#include "light/LightController.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "jy/core/Log.h"
#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Space.h"
#include "light/Light1.h"

// The warnings below go to this log, each kind at most once through the flags that guard it.
Jy::Log lightLog(Jy::log, "light", Jy::logNotice);

namespace {

// Whole on/off cycles leave the state as it is: they are taken at once, so
// that a frame makes at most a few changes whatever the phase time. Without
// any cycle time an endless pattern changes once a frame.
// False when nothing is left for the phase loop.
bool SkipWholeCycles(SimpleLightController::Data& d) {
  // Example: onTime 0.2 and offTime 0.3 give a cycle of 0.5, so a phaseTime of 1.3 with count 10
  // holds 2 whole cycles and leaves phaseTime 0.3 and count 6.
  const float cycle = d.onTime + d.offTime;
  // A NaN or infinite phase restarts at 0 rather than reaching the floor and fmod below.
  if (!std::isfinite(d.phaseTime)) d.phaseTime = 0.0f;
  // Both times 0: an endless pattern flips once and restarts, while a finite one takes only its
  // count's parity, so an odd count ends flipped and an even one unchanged, and either finishes.
  if (cycle <= 0.0f) {
    if (d.count < 0) {
      d.on = !d.on;
      d.phaseTime = 0.0f;
    } else {
      if ((d.count & 1) != 0) d.on = !d.on;
      d.count = 0;
    }
    return false;
  }
  if (d.phaseTime < cycle) return true;
  const double whole = std::floor(static_cast<double>(d.phaseTime) / cycle);
  // All whole cycles are dropped when the count covers them (an endless count keeps its value);
  // otherwise only count/2 cycles go, leaving a count of 0 or 1. Example: count 3 and phaseTime
  // 1.3 with a cycle of 0.5 leave phaseTime 0.8 and count 1, which the loop in process spends on
  // one change.
  if (d.count < 0 || whole <= static_cast<double>(d.count / 2)) {
    d.phaseTime = std::fmod(d.phaseTime, cycle);
    if (d.count > 0) d.count -= 2 * static_cast<std::int32_t>(whole);
  } else {
    d.phaseTime -= static_cast<float>(d.count / 2) * cycle;
    d.count -= 2 * (d.count / 2);
  }
  return true;
}

// A time from outside: not negative, not NaN.
float Duration(float seconds) { return seconds > 0.0f ? seconds : 0.0f; }

}  // namespace

void LightController::addLight(Light* light) {
  lights.add(light);
  light->markDirty();
}

void LightController::initialize() {
  // The index passed is the light's place in lights, the same index the subclass uses for its
  // records and for lights[i].
  for (std::int32_t i = 0; i < lights.count; ++i) lights[i]->addController(this, i);
}

void LightController::setLightsDirty() {
  for (Light* light : lights) light->markDirty();
}

void LightController::setEnabled(bool on) {
  // An unchanged value marks nothing dirty.
  if (enabled == on) return;
  setLightsDirty();
  enabled = on;
}

void LightController::setPriority(std::int32_t value) {
  if (priority == value) return;
  setLightsDirty();
  priority = value;
}

void SimpleLightController::initialize() {
  LightController::initialize();
  // Starting as running lets the first process run even while disabled, so hasControlledLights
  // decides whether to go on.
  running = true;
  // The record count is fixed here: lights added later get no record, and record() ignores their
  // indices.
  stateCount = lights.count;
  states = std::make_unique<Data[]>(static_cast<std::size_t>(stateCount));
}

SimpleLightController::Data* SimpleLightController::record(std::int32_t i) {
  if (i >= 0 && i < stateCount) return &states[i];
  // mLoggedIndex limits this warning to once per controller.
  if (!mLoggedIndex) {
    mLoggedIndex = true;
    JY_LOG(lightLog, Jy::logWarning, "a light controller of %n lights was given light %n; ignored",
           stateCount, i);
  }
  return nullptr;
}

void SimpleLightController::setFlashing(std::int32_t i, float onTime, float offTime, std::int32_t count,
                                        bool startOn, float delay, bool keep) {
  Data* d = record(i);
  if (d == nullptr) return;
  // A negative time would run the phase backwards for ever.
  d->onTime = Duration(onTime);
  d->offTime = Duration(offTime);
  d->count = count;
  // A zero delay starts the pattern now, marking the light dirty only if it was inactive; a
  // nonzero delay leaves it inactive, and process counts a positive one down.
  if (delay == 0.0f) {
    d->on = startOn;
    if (!d->active) {
      d->active = true;
      lights[i]->markDirty();
    }
    d->phaseTime = 0.0f;
  } else {
    if (d->active) {
      d->active = false;
      lights[i]->markDirty();
    }
    // The end of the delay inverts it.
    d->on = !startOn;
  }
  d->delay = delay;
  d->keep = keep;
}

void SimpleLightController::setRunningLight_idx(float onTime, float offTime, std::int32_t count, bool startOn,
                                                float delta, bool keep) {
  for (std::int32_t i = 0; i < stateCount; ++i) {
    // Example: delta 0.1 delays light 3 by 0.3 seconds, and light 0 starts at once.
    setFlashing(i, onTime, offTime, count, startOn, static_cast<float>(i) * delta, keep);
  }
}

Jy::Point3_float SimpleLightController::position(std::int32_t i) const {
  const Jy::Fp::Transformable* node = lights[i]->node;
  return node != nullptr ? node->worldMatrix().translation() : Jy::Point3_float(0.0f, 0.0f, 0.0f);
}

namespace {

void logZeroSpeed(bool& logged, const char* kind) {
  if (logged) return;
  logged = true;
  JY_LOG(lightLog, Jy::logWarning, "a %n running light of speed 0 starts every lamp at once", kind);
}

}  // namespace

void SimpleLightController::setRunningLight_radial(float onTime, float offTime, std::int32_t count,
                                                   bool startOn, const Jy::Point3_float& center, float speed,
                                                   bool keep) {
  // Static, so the zero-speed warning appears once per run for each kind, whichever controller
  // gives it.
  static bool loggedZero = false;
  if (speed == 0.0f) logZeroSpeed(loggedZero, "radial");
  // The first pass finds the farthest light, which a negative speed starts first.
  float farthest = 0.0f;
  for (std::int32_t i = 0; i < stateCount; ++i) {
    const Jy::Tuple3_float d = position(i) - center;
    farthest = std::max(farthest, std::sqrt(dot(d, d)));
  }
  for (std::int32_t i = 0; i < stateCount; ++i) {
    const Jy::Tuple3_float d = position(i) - center;
    const float distance = std::sqrt(dot(d, d));
    float delay = 0.0f;
    if (speed > 0.0f) {
      delay = distance / speed;
    } else if (speed < 0.0f) {
      // Example: farthest 10, distance 4 and speed -2 give (4 - 10) / -2 = 3 seconds, and the
      // farthest light gets 0; the max keeps rounding from going below 0.
      delay = std::max((distance - farthest) / speed, 0.0f);
    }
    setFlashing(i, onTime, offTime, count, startOn, delay, keep);
  }
}

void SimpleLightController::setRunningLight_linear(float onTime, float offTime, std::int32_t count,
                                                   bool startOn, const Jy::Vector3_float& direction,
                                                   float speed, bool keep) {
  static bool loggedZero = false;
  if (speed == 0.0f) logZeroSpeed(loggedZero, "linear");
  // lowest becomes the smallest projection, so the light lowest along the direction starts at
  // once.
  float lowest = 0.0f;
  for (std::int32_t i = 0; i < stateCount; ++i) {
    const float p = dot(position(i), direction);
    lowest = i == 0 ? p : std::min(lowest, p);
  }
  for (std::int32_t i = 0; i < stateCount; ++i) {
    const float p = dot(position(i), direction);
    // Example: direction (1,0,0), lights at x 2 and 5 and speed 3 give delays 0 and 1; a direction
    // of length 2 doubles them.
    const float delay = speed == 0.0f ? 0.0f : std::max((p - lowest) / speed, 0.0f);
    setFlashing(i, onTime, offTime, count, startOn, delay, keep);
  }
}

bool SimpleLightController::power_old(std::int32_t i, float& value) {
  const Data* d = record(i);
  // An out-of-range or inactive light reports nothing and leaves value untouched.
  if (d == nullptr || !d->active) return false;
  value = d->on ? 1.0f : 0.0f;
  return true;
}

float SimpleLightController::power(std::int32_t i) {
  const Data* d = record(i);
  // An out-of-range light reads as off.
  return d != nullptr && d->on ? 1.0f : 0.0f;
}

bool SimpleLightController::isActive(std::int32_t i) {
  const Data* d = record(i);
  return d != nullptr && d->active;
}

void SimpleLightController::setActive(std::int32_t i) {
  Data* d = record(i);
  if (d == nullptr) return;
  d->active = true;
  // keep is set as well, so the light stays active once its pattern finishes.
  d->keep = true;
}

void SimpleLightController::setActive() {
  for (std::int32_t i = 0; i < stateCount; ++i) setActive(i);
}

bool SimpleLightController::isFinished(std::int32_t i) {
  const Data* d = record(i);
  // An out-of-range light counts as finished.
  return d == nullptr || d->count == 0;
}

bool SimpleLightController::isFinished() {
  for (std::int32_t i = 0; i < stateCount; ++i) {
    if (states[i].count > 0) return false;
  }
  return true;
}

bool SimpleLightController::hasControlledLights() {
  for (std::int32_t i = 0; i < stateCount; ++i) {
    if (states[i].active || states[i].delay != 0.0f) return true;
  }
  return false;
}

void SimpleLightController::process(float dt) {
  // A disabled controller goes on stepping while some light is active or delayed; once none is,
  // running drops and the controller idles until it is enabled again.
  if (enabled) {
    running = true;
  } else {
    if (!running) return;
    running = hasControlledLights();
    if (!running) return;
  }
  for (std::int32_t i = 0; i < stateCount; ++i) {
    Data& d = states[i];
    if (d.delay > 0.0f) {
      // Example: delay 0.01 and dt 0.016 leave delay -0.006 and phaseTime -0.01, which the += dt
      // below turns into 0.006.
      d.delay -= dt;
      if (d.delay > 0.0f) continue;
      // The overshoot counts toward the first phase, which adds dt below.
      d.phaseTime = -d.delay - dt;
      d.delay = 0.0f;
      // Undoes the inversion made by setFlashing, so the light starts in startOn.
      d.on = !d.on;
      if (!d.active) {
        d.active = true;
        lights[i]->markDirty();
      }
    }
    // Records left with a negative delay are not stepped.
    if (d.delay < 0.0f) continue;
    if (d.count != 0) {
      d.phaseTime += dt;
      // False when both times are 0; the loop is then skipped.
      if (SkipWholeCycles(d)) {
        while (d.count != 0) {
          if (d.on && d.phaseTime >= d.onTime) {
            d.on = false;
            d.phaseTime -= d.onTime;
          } else if (!d.on && d.phaseTime >= d.offTime) {
            d.on = true;
            d.phaseTime -= d.offTime;
          } else {
            break;
          }
          // A negative count never ends (and never wraps round).
          if (d.count > 0) --d.count;
        }
      }
    }
    // A finished pattern sets active to keep: kept lights hold their last state and the others are
    // released, with one dirty mark on the change.
    if (d.count == 0 && d.active != d.keep) {
      d.active = d.keep;
      lights[i]->markDirty();
    }
  }
}

namespace {

void putFloat(unsigned char*& p, float v) {
  // Swapping the bytes gives the big-endian order of the saved state on a little-endian host;
  // takeFloat swaps them back.
  const std::uint32_t bits = __builtin_bswap32(std::bit_cast<std::uint32_t>(v));
  std::memcpy(p, &bits, 4);
  p += 4;
}
float takeFloat(const unsigned char*& p) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, p, 4);
  p += 4;
  return std::bit_cast<float>(__builtin_bswap32(bits));
}

}  // namespace

void SimpleLightController::saveState(Jy::OutputStream& stream) {
  // A disabled controller saves only its zero byte.
  const std::uint8_t on = enabled ? 1 : 0;
  stream.writeSafe(&on, 1);
  if (!enabled) return;
  for (std::int32_t i = 0; i < stateCount; ++i) {
    const Data& d = states[i];
    unsigned char bytes[kRecordBytes];
    unsigned char* p = bytes;
    putFloat(p, d.onTime);
    putFloat(p, d.offTime);
    // The count travels as its raw bits through the float writer and comes back bit for bit in
    // loadState.
    putFloat(p, std::bit_cast<float>(d.count));
    putFloat(p, d.phaseTime);
    putFloat(p, d.delay);
    *p++ = d.on ? 1 : 0;
    *p++ = d.active ? 1 : 0;
    *p++ = d.keep ? 1 : 0;
    // Five 4-byte floats and three flag bytes make the 23 bytes of kRecordBytes.
    stream.writeSafe(bytes, kRecordBytes);
  }
}

bool SimpleLightController::loadState(Jy::InputStream& stream) {
  std::uint8_t on = 0;
  if (stream.read_(&on, 1) != 1) return false;
  if (on != 0) {
    // Read whole before taking any, so that a short state changes nothing.
    const std::size_t size = static_cast<std::size_t>(stateCount) * kRecordBytes;
    std::unique_ptr<unsigned char[]> bytes = std::make_unique<unsigned char[]>(size);
    // With no lights there is nothing to read.
    if (size != 0 &&
        stream.read_(bytes.get(), static_cast<std::int32_t>(size)) != static_cast<std::int32_t>(size))
      return false;
    const unsigned char* p = bytes.get();
    for (std::int32_t i = 0; i < stateCount; ++i) {
      Data d;
      // Loaded times are clamped like setFlashing's; phase and delay are taken as stored.
      d.onTime = Duration(takeFloat(p));
      d.offTime = Duration(takeFloat(p));
      d.count = std::bit_cast<std::int32_t>(takeFloat(p));
      d.phaseTime = takeFloat(p);
      d.delay = takeFloat(p);
      d.on = *p++ != 0;
      d.active = *p++ != 0;
      d.keep = *p++ != 0;
      states[i] = d;
    }
  }
  // A zero byte leaves the records as they were and only switches the controller off, marking its
  // lights dirty if it was on.
  setEnabled(on != 0);
  return true;
}

Light1* CreateLight(const Jy::PureString&) { return new Light1(); }

SimpleLightController* CreateLightController(const Jy::PureString&) { return new SimpleLightController(); }
