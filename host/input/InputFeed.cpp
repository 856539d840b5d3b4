/*
 * Turns SDL events into the engine's touch and gamepad state. handle dispatches each event. Keys,
 * controllers and sensors update their own state: the keyboard's held bits and stick, and each
 * pad's held bits and analog values. publish merges all of these into one button mask and one
 * value per analog slot. Mouse and finger positions are mapped through the picture placed in the
 * window into fractions for the touch list. attach points the engine's globals at this feed, and
 * closeDevices quits only the subsystems that openDevices recorded.
 */
#include "host/input/InputFeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Host {

namespace {

std::uint64_t fingerHandle(SDL_TouchID device, SDL_FingerID finger) {
  // The device goes in the high 32 bits and is xored with the finger id.
  const std::uint64_t handle =
      (static_cast<std::uint64_t>(device) << 32) ^ static_cast<std::uint64_t>(finger);
  // The one value equal to mouseHandle is moved down by one, so a finger never shares the mouse's
  // touch.
  return handle == InputFeed::mouseHandle ? handle - 1 : handle;
}

}  // namespace

// Clamps to 0..1 and sends NaN and infinities to 0.
float viewFraction(float value) {
  if (!std::isfinite(value)) return 0.0f;
  if (value < 0.0f) return 0.0f;
  if (value > 1.0f) return 1.0f;
  return value;
}

// Bindings are filtered in setKeyBindings. Two keys can share a button (Space and Return both give
// 0), and one key can give several (Escape holds both pause and 1).
const InputFeed::KeyBinding InputFeed::defaultKeys[] = {
    {SDL_SCANCODE_SPACE, 0},
    {SDL_SCANCODE_B, 1},
    {SDL_SCANCODE_V, 2},
    {SDL_SCANCODE_N, 3},
    {SDL_SCANCODE_UP, Jy::GamepadButton::up},
    {SDL_SCANCODE_RIGHT, Jy::GamepadButton::right},
    {SDL_SCANCODE_LEFT, Jy::GamepadButton::left},
    {SDL_SCANCODE_DOWN, Jy::GamepadButton::down},
    {SDL_SCANCODE_ESCAPE, Jy::GamepadButton::pause},
    {SDL_SCANCODE_P, Jy::GamepadButton::pause},
    {SDL_SCANCODE_Z, Jy::GamepadButton::leftShoulder},
    {SDL_SCANCODE_SLASH, Jy::GamepadButton::rightShoulder},
    {SDL_SCANCODE_LSHIFT, Jy::GamepadButton::leftTrigger},
    {SDL_SCANCODE_LCTRL, Jy::GamepadButton::leftTrigger},
    {SDL_SCANCODE_RSHIFT, Jy::GamepadButton::rightTrigger},
    {SDL_SCANCODE_RCTRL, Jy::GamepadButton::rightTrigger},
    {SDL_SCANCODE_RETURN, 0},
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_BACKSPACE, 1},
};
const std::int32_t InputFeed::defaultKeyCount = sizeof defaultKeys / sizeof defaultKeys[0];

// Keys that send a single key press instead of holding a button. key() checks them before the
// bindings, so they can never be held.
const InputFeed::KeyBinding InputFeed::guiKeys[] = {
    {SDL_SCANCODE_TAB, Jy::GamepadKey::next},
};
const std::int32_t InputFeed::guiKeyCount = sizeof guiKeys / sizeof guiKeys[0];
// The arrow keys also drive the left stick. Opposite keys cancel because their values add, so Left
// plus Right gives 0. Up is +1, matching the gamepad's upward y.
const InputFeed::StickKey InputFeed::defaultStickKeys[] = {
    {SDL_SCANCODE_LEFT, Jy::GamepadAxis::leftX, -1.0f},
    {SDL_SCANCODE_RIGHT, Jy::GamepadAxis::leftX, 1.0f},
    {SDL_SCANCODE_UP, Jy::GamepadAxis::leftY, 1.0f},
    {SDL_SCANCODE_DOWN, Jy::GamepadAxis::leftY, -1.0f},
};
const std::int32_t InputFeed::defaultStickKeyCount = sizeof defaultStickKeys / sizeof defaultStickKeys[0];

// Starts with the default bindings, which also publishes an all-released state.
InputFeed::InputFeed() { setKeyBindings(defaultKeys, defaultKeyCount); }

InputFeed::~InputFeed() {
  detach();
  closeDevices();
}

void InputFeed::attach() {
  eaglTouches = &touches_;
  Jy::gamepadFeed = this;
}

void InputFeed::detach() {
  // Each global is cleared only if it still points here, so detaching this feed does not unhook
  // another feed attached later.
  if (eaglTouches == &touches_) eaglTouches = nullptr;
  if (Jy::gamepadFeed == this) Jy::gamepadFeed = nullptr;
}

bool InputFeed::openDevices() {
  // Each subsystem's bit is recorded once it starts, so repeated calls do not start it twice and
  // closeDevices quits exactly these.
  if ((subsystems_ & SDL_INIT_GAMECONTROLLER) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    subsystems_ |= SDL_INIT_GAMECONTROLLER;
  }
  // A device without sensors still plays with its controllers.
  if ((subsystems_ & SDL_INIT_SENSOR) == 0 && SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    subsystems_ |= SDL_INIT_SENSOR;
    // Takes the first accelerometer that opens; when SDL_SensorOpen gives null, the loop goes on
    // to the next sensor.
    for (int i = 0; sensor_ == nullptr && i < SDL_NumSensors(); ++i) {
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor_ = SDL_SensorOpen(i);
    }
  }
  return true;
}

void InputFeed::closeDevices() {
  // All pads are closed and dropped, and publish then runs so no button stays held from a closed
  // pad.
  for (std::int32_t i = 0; i < controllers_.count; ++i) SDL_GameControllerClose(controllers_[i].controller);
  controllers_.resize(0);
  if (sensor_ != nullptr) SDL_SensorClose(sensor_);
  sensor_ = nullptr;
  if (subsystems_ != 0) SDL_QuitSubSystem(subsystems_);
  subsystems_ = 0;
  publish();
}

void InputFeed::setKeyBindings(const KeyBinding* bindings, std::int32_t count) {
  // Old bindings and all held state are dropped, so a key still down counts only when it is
  // pressed again.
  keys_.resize(0);
  for (std::int32_t i = 0; bindings != nullptr && i < count; ++i) {
    const KeyBinding& binding = bindings[i];
    // The button must be below 32 because held buttons are bits of a 32-bit mask.
    if (binding.button >= 0 && binding.button < 32 && binding.key >= 0 && binding.key < SDL_NUM_SCANCODES)
      keys_.add(binding);
  }
  keysDown_.reset();
  keyboardHeld_ = 0;
  std::fill(std::begin(keyboardStick_), std::end(keyboardStick_), 0.0f);
  publish();
}

bool InputFeed::setDebugKey(const char* name) {
  // A null or unknown name fails and keeps the previous debug key.
  const SDL_Scancode code = name != nullptr ? SDL_GetScancodeFromName(name) : SDL_SCANCODE_UNKNOWN;
  if (code == SDL_SCANCODE_UNKNOWN) return false;
  debugKey_ = code;
  return true;
}

void InputFeed::setWindowSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void InputFeed::setPictureShape(int width, int height) {
  shapeWidth_ = width;
  shapeHeight_ = height;
}

Rect InputFeed::picturePlace() const {
  return fitPicture(Rect{0, 0, width_, height_}, shapeWidth_, shapeHeight_);
}

bool InputFeed::pictureFraction(float x, float y, float& fx, float& fy) const {
  const Rect place = picturePlace();
  // Until the window size and picture shape give a non-empty place, no point maps.
  if (place.width <= 0 || place.height <= 0) return false;
  const float px = (x - static_cast<float>(place.x)) / static_cast<float>(place.width);
  const float py = (y - static_cast<float>(place.y)) / static_cast<float>(place.height);
  // Clamped fractions are returned even off the picture, and the result says whether the point was
  // inside. For example, 10 px left of a 400-px-wide picture gives px = -0.025, fx = 0 and false.
  fx = viewFraction(px);
  fy = viewFraction(py);
  return std::isfinite(px) && std::isfinite(py) && px >= 0.0f && px <= 1.0f && py >= 0.0f && py <= 1.0f;
}

void InputFeed::setAcceleration(float x, float y, float z) {
  // Static: this writes the shared eaglAcceleration, whichever feed is attached.
  eaglAcceleration.x = x;
  eaglAcceleration.y = y;
  eaglAcceleration.z = z;
}

void InputFeed::clear() {
  // Drops every touch at once rather than ending each one, then hides the pointer.
  touches_.resize(0);
  mouseDown_ = false;
  setPointer(false, 0.0f, 0.0f);
}

bool InputFeed::mouseTouch(std::uint32_t type, std::int32_t x, std::int32_t y) {
  // No mouse event counts until the window size is known.
  if (width_ <= 0 || height_ <= 0) return false;
  float fx = 0.0f, fy = 0.0f;
  const bool onPicture = pictureFraction(static_cast<float>(x), static_cast<float>(y), fx, fy);
  switch (type) {
    case SDL_MOUSEBUTTONDOWN:
      // A press on the bars around the picture begins no touch.
      if (!onPicture) return false;
      mouseDown_ = true;
      // A pressed pointer is a finger, no longer the probing pointer.
      setPointer(false, 0.0f, 0.0f);
      // Counts only when viewTouchBegan gives a non-negative result.
      return Jy::viewTouchBegan(touches_, mouseHandle, fx, fy) >= 0;
    case SDL_MOUSEMOTION:
      // While the button is pressed, motion moves the mouse touch even off the picture, clamped to
      // its edge.
      if (mouseDown_) return Jy::viewTouchMoved(touches_, mouseHandle, fx, fy);
      setPointer(onPicture, fx, fy);
      return onPicture;
    case SDL_MOUSEBUTTONUP:
      // Released even off the picture, so the touch always ends; the pointer then shows where the
      // mouse is.
      mouseDown_ = false;
      setPointer(onPicture, fx, fy);
      return Jy::viewTouchEnded(touches_, mouseHandle);
    default:
      return false;
  }
}

InputFeed::Pad* InputFeed::findPad(SDL_JoystickID id) {
  for (std::int32_t i = 0; i < controllers_.count; ++i) {
    if (controllers_[i].id == id) return &controllers_[i];
  }
  return nullptr;
}

bool InputFeed::addController(std::int32_t deviceIndex) {
  // At most maxControllers pads are followed; further ones are not opened.
  if (controllers_.count >= maxControllers) return false;
  SDL_GameController* opened = SDL_GameControllerOpen(deviceIndex);
  if (opened == nullptr) return false;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
  if (findPad(id) != nullptr) {
    // Already followed: SDL counts opens, so this one is given back.
    SDL_GameControllerClose(opened);
    return false;
  }
  Pad& pad = controllers_.add();
  pad.controller = opened;
  pad.id = id;
  // Turns on accelerometer reports, so SDL_CONTROLLERSENSORUPDATE events arrive for this pad.
  if (SDL_GameControllerHasSensor(opened, SDL_SENSOR_ACCEL))
    SDL_GameControllerSetSensorEnabled(opened, SDL_SENSOR_ACCEL, SDL_TRUE);
  return true;
}

bool InputFeed::removeController(SDL_JoystickID id) {
  for (std::int32_t i = 0; i < controllers_.count; ++i) {
    if (controllers_[i].id != id) continue;
    SDL_GameControllerClose(controllers_[i].controller);
    // publish runs so the removed pad's buttons and sticks stop counting.
    controllers_.removeAt(i);
    publish();
    return true;
  }
  return false;
}

void InputFeed::publish() {
  // The keyboard's held bits and stick values seed the merge; each pad then ORs in its own
  // buttons.
  std::uint32_t held = keyboardHeld_;
  float analog[analogCount] = {};
  // Axes fill slots 0 to GamepadAxis::count - 1; shoulders and triggers use the slot of their
  // button number.
  for (std::int32_t axis = 0; axis < Jy::GamepadAxis::count; ++axis) analog[axis] = keyboardStick_[axis];
  // A key on an analog button presses it all the way.
  for (std::int32_t slot = Jy::GamepadButton::leftShoulder; slot <= Jy::GamepadButton::rightTrigger; ++slot) {
    if ((keyboardHeld_ & Jy::GamepadButton::bit(slot)) != 0) analog[slot] = 1.0f;
  }
  for (std::int32_t i = 0; i < controllers_.count; ++i) {
    const Pad& pad = controllers_[i];
    held |= pad.held;
    // Ties keep the earlier value, so a pad pushed only as far as the keyboard leaves the
    // keyboard's value.
    for (std::int32_t slot = 0; slot < analogCount; ++slot) {
      // The control pushed furthest wins.
      if (std::fabs(pad.analog[slot]) > std::fabs(analog[slot])) analog[slot] = pad.analog[slot];
    }
  }
  // The whole gamepad state is set at once, from all sources together.
  setButtons(held);
  for (std::int32_t slot = 0; slot < analogCount; ++slot) setAnalog(slot, analog[slot]);
}

bool InputFeed::key(const SDL_KeyboardEvent& event) {
  // Held keys repeat; the first press is all that counts.
  // The scancode is read as the number it holds: a pushed event may hold one
  // SDL never names.
  std::int32_t code = 0;
  static_assert(sizeof event.keysym.scancode == sizeof code);
  std::memcpy(&code, &event.keysym.scancode, sizeof code);
  // Out-of-range codes are rejected before they can index keysDown_.
  if (event.repeat != 0 || code < 0 || code >= SDL_NUM_SCANCODES) return false;
  // The debug key and GUI keys act only on key down and return before keysDown_ is touched, so
  // binding them as buttons as well has no effect.
  if (code == debugKey_) {
    if (event.type == SDL_KEYDOWN) pressKey(Jy::GamepadKey::debug);
    return event.type == SDL_KEYDOWN;
  }
  for (std::int32_t i = 0; i < guiKeyCount; ++i) {
    if (guiKeys[i].key != code) continue;
    if (event.type == SDL_KEYDOWN) pressKey(guiKeys[i].button);
    return event.type == SDL_KEYDOWN;
  }
  // keysDown_ tracks every valid key, bound or not, so the held mask can be rebuilt from scratch
  // below.
  keysDown_.set(static_cast<std::size_t>(code), event.type == SDL_KEYDOWN);
  // Two keys on one button: it stays held while either is down.
  std::uint32_t held = 0;
  bool bound = false;
  for (std::int32_t i = 0; i < keys_.count; ++i) {
    // bound records whether this key matters at all.
    bound = bound || keys_[i].key == code;
    if (keysDown_.test(static_cast<std::size_t>(keys_[i].key)))
      held |= Jy::GamepadButton::bit(keys_[i].button);
  }
  // Opposite keys cancel. Left with Right gives 0 on leftX, and Up with Left gives leftX -1 and
  // leftY 1.
  float stick[Jy::GamepadAxis::count] = {};
  for (const StickKey& stickKey : defaultStickKeys) {
    bound = bound || stickKey.key == code;
    if (keysDown_.test(static_cast<std::size_t>(stickKey.key))) stick[stickKey.axis] += stickKey.value;
  }
  // An unbound key changes nothing that is published and is reported as not consumed.
  if (!bound) return false;
  keyboardHeld_ = held;
  std::copy(std::begin(stick), std::end(stick), std::begin(keyboardStick_));
  publish();
  return true;
}

namespace {

// A stick or trigger reading of SDL (-32768 to 32767) as -1 to 1.
float axisValue(std::int16_t raw) {
  // Dividing by 32767 maps 32767 to 1 but -32768 just below -1, hence the clamp.
  const float value = static_cast<float>(raw) / 32767.0f;
  return value < -1.0f ? -1.0f : value;
}

// SDL's game-controller buttons as gamepad buttons; -1 for those not used.
std::int32_t controllerButton(std::uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return 0;
    case SDL_CONTROLLER_BUTTON_B:
      return 1;
    case SDL_CONTROLLER_BUTTON_X:
      return 2;
    case SDL_CONTROLLER_BUTTON_Y:
      return 3;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Jy::GamepadButton::up;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Jy::GamepadButton::right;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Jy::GamepadButton::left;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Jy::GamepadButton::down;
    case SDL_CONTROLLER_BUTTON_START:
      return Jy::GamepadButton::pause;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return Jy::GamepadButton::leftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return Jy::GamepadButton::rightShoulder;
    default:
      return -1;
  }
}

// The accelerometer in the phone's terms: in g, pointing where the device is
// pushed (SDL reports the reaction, in metres per second squared).
void setAccelerationFromSensor(const float* data) {
  // For example, SDL's reading of 9.80665 m/s² becomes -1 g.
  InputFeed::setAcceleration(-data[0] / SDL_STANDARD_GRAVITY, -data[1] / SDL_STANDARD_GRAVITY,
                             -data[2] / SDL_STANDARD_GRAVITY);
}

}  // namespace

bool InputFeed::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return key(event.key);
    case SDL_CONTROLLERDEVICEADDED:
      return addController(event.cdevice.which);
    case SDL_CONTROLLERDEVICEREMOVED:
      return removeController(event.cdevice.which);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // Ignored when the event comes from a pad that is not followed or from a button without a
      // mapping.
      Pad* pad = findPad(event.cbutton.which);
      const std::int32_t button = controllerButton(event.cbutton.button);
      if (pad == nullptr || button < 0) return false;
      const std::uint32_t bit = Jy::GamepadButton::bit(button);
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      // Set or cleared in this pad's own mask; publish merges all the pads.
      pad->held = down ? pad->held | bit : pad->held & ~bit;
      // The shoulders are analog buttons that only know all or nothing.
      if (button == Jy::GamepadButton::leftShoulder || button == Jy::GamepadButton::rightShoulder)
        pad->analog[button] = down ? 1.0f : 0.0f;
      publish();
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = findPad(event.caxis.which);
      if (pad == nullptr) return false;
      const float value = axisValue(event.caxis.value);
      // Stick readings below stickDeadZone in magnitude count as 0, so a resting stick does not
      // drift.
      const float stick = std::fabs(value) < stickDeadZone ? 0.0f : value;
      switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          pad->analog[Jy::GamepadAxis::leftX] = stick;
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          // SDL's y grows downward; the gamepad's upward.
          pad->analog[Jy::GamepadAxis::leftY] = -stick;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          pad->analog[Jy::GamepadAxis::rightX] = stick;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          pad->analog[Jy::GamepadAxis::rightY] = -stick;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
          const std::int32_t button = event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                          ? Jy::GamepadButton::leftTrigger
                                          : Jy::GamepadButton::rightTrigger;
          // Triggers are read without the dead zone, and negative readings become 0.
          const float pull = value < 0.0f ? 0.0f : value;
          pad->analog[button] = pull;
          const std::uint32_t bit = Jy::GamepadButton::bit(button);
          // The trigger also holds its button once pulled to triggerHeld and lets it go below
          // that.
          pad->held = pull >= triggerHeld ? pad->held | bit : pad->held & ~bit;
          break;
        }
        default:
          // Other axes change nothing and skip publish.
          return false;
      }
      publish();
      return true;
    }
    case SDL_CONTROLLERSENSORUPDATE:
      // Any followed pad's accelerometer sets the one shared acceleration, so the latest report
      // wins.
      if (event.csensor.sensor != SDL_SENSOR_ACCEL || findPad(event.csensor.which) == nullptr) return false;
      setAccelerationFromSensor(event.csensor.data);
      return true;
    case SDL_SENSORUPDATE:
      // Only the standalone sensor opened in openDevices counts.
      if (sensor_ == nullptr || event.sensor.which != SDL_SensorGetInstanceID(sensor_)) return false;
      setAccelerationFromSensor(event.sensor.data);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
#ifdef SDL_MOUSE_TOUCHID
      // Fingers SDL makes up from the mouse: the mouse speaks for itself.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
#endif
      const std::uint64_t handle = fingerHandle(event.tfinger.touchId, event.tfinger.fingerId);
      // SDL gives fractions of the window.
      float x = viewFraction(event.tfinger.x);
      float y = viewFraction(event.tfinger.y);
      // Without a known window size, the window fractions are used as they are.
      if (width_ > 0 && height_ > 0) {
        // Converted to pixels and back through the picture. For example, x = 0.5 in an 800-px
        // window, with the picture at x 100 and 600 wide, gives (400 - 100) / 600 = 0.5.
        const bool onPicture =
            pictureFraction(x * static_cast<float>(width_), y * static_cast<float>(height_), x, y);
        // Only a finger going down must start on the picture; moving and lifting fingers pass,
        // clamped to its edge.
        if (event.type == SDL_FINGERDOWN && !onPicture) return false;
      }
      if (event.type == SDL_FINGERDOWN) return Jy::viewTouchBegan(touches_, handle, x, y) >= 0;
      if (event.type == SDL_FINGERMOTION) return Jy::viewTouchMoved(touches_, handle, x, y);
      return Jy::viewTouchEnded(touches_, handle);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Mouse events SDL makes up from fingers were counted as fingers.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      return mouseTouch(event.type, event.button.x, event.button.y);
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      return mouseTouch(event.type, event.motion.x, event.motion.y);
    case SDL_MOUSEWHEEL: {
      // A wheel event with no vertical step is ignored.
      if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0) return false;
      // Up is positive, whichever way the system turns the wheel; a pushed
      // event may hold any count.
      const std::int64_t y = event.wheel.y;
      const std::int64_t turned = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y;
      // The 64-bit copy lets even the lowest int be negated without overflow before the clamp to
      // plus or minus kMaxWheelSteps.
      const auto steps =
          static_cast<std::int32_t>(std::clamp<std::int64_t>(turned, -kMaxWheelSteps, kMaxWheelSteps));
      addWheelSteps(steps);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        // Hides the pointer but reports the event as not consumed.
        setPointer(false, 0.0f, 0.0f);
        return false;
      }
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The new size is used for picture mapping from the next mouse or finger event on.
        setWindowSize(event.window.data1, event.window.data2);
        return false;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // No key-up events come to a window without the focus.
        bool changed = touches_.count > 0 || keyboardHeld_ != 0;
        for (float value : keyboardStick_) changed = changed || value != 0.0f;
        // Pads keep their state; only touches and the keyboard are released.
        clear();
        keysDown_.reset();
        keyboardHeld_ = 0;
        std::fill(std::begin(keyboardStick_), std::end(keyboardStick_), 0.0f);
        if (changed) publish();
        return changed;
      }
      return false;
    default:
      return false;
  }
}

void InputFeed::setVibration(std::uint16_t left, std::uint16_t right) {
  // Every followed pad gets the same strengths for rumbleMilliseconds.
  for (std::int32_t i = 0; i < controllers_.count; ++i)
    SDL_GameControllerRumble(controllers_[i].controller, left, right, rumbleMilliseconds);
}

}  // namespace Host
