#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>

#include "host/input/PictureArea.h"
#include "jy/containers/DynamicArray.h"
#include "jy/input/Gamepad.h"
#include "jy/input/ViewInput.h"

namespace Host {

// Stands in for the phone's drawing view and its game controllers as a
// source of input:
// - SDL finger events, and the left mouse button as one more finger, become
//   the view's touch list (positions as fractions of the picture, 0 at its
//   left and top; the picture sits letterboxed in the window, fitPicture);
// - the mouse pointer with no button down, while over the picture, and the
//   wheel's notches (up positive) become the gamepad record's pointer;
// - the keyboard, through a table of key bindings, and SDL game controllers
//   become the buttons, sticks and analog buttons of gamepad record 0; the
//   arrow keys also push the left stick all the way, as a pad's stick does
//   (the stick nudges the table under the default control settings);
// - a controller's or the device's accelerometer becomes the acceleration;
//   without one the sample is set by hand (setAcceleration);
// - vibration drives the controllers' rumble.
// While attached, `eaglTouches` and `Jy::gamepadFeed` point at this feed.
//
//     Host::InputFeed feed;
//     feed.attach();
//     feed.openDevices();           // game controllers and sensors
//     feed.setWindowSize(w, h);
//     feed.setPictureShape(9, 16);
//     while (SDL_PollEvent(&e)) feed.handle(e);
//
// Main thread only.
class InputFeed : public Jy::GamepadFeed {
 public:
  // The handle of the mouse's touch; finger handles never take it.
  static constexpr std::uint64_t mouseHandle = ~std::uint64_t{0};
  // A trigger counts as held from this value on.
  static constexpr float triggerHeld = 0.1f;
  // Stick values closer to the centre than this read 0.
  static constexpr float stickDeadZone = 0.12f;
  // Rumble lasts this long unless changed (SDL's longest).
  static constexpr std::uint32_t rumbleMilliseconds = 0xFFFF;
  // At most this many controllers are followed at once.
  static constexpr std::int32_t maxControllers = 8;

  // A key and the gamepad button it holds.
  struct KeyBinding {
    SDL_Scancode key;
    std::int32_t button;
  };
  // Space launches (button 0), B, V and N are buttons 1 to 3 (V changes the
  // view), the arrows are the directions, Escape and P pause, the left Shift
  // and Ctrl keys are the left analog button 15 and the right ones 16,
  // Z and / are 13 and 14. For the menus Return confirms (button 0) and
  // Escape and Backspace go back (button 1).
  static const KeyBinding defaultKeys[];
  static const std::int32_t defaultKeyCount;
  // Keys that act once per press as key codes of the gamepad record: Tab is
  // the menus' "next" (8).
  static const KeyBinding guiKeys[];
  static const std::int32_t guiKeyCount;
  // The settings-store item naming the debug key (an SDL key name, such as
  // "F2" or "F12"), and the key without one. The debug key presses the
  // running table's first script debug key (which opens the operator menu
  // on the demo table): key code 9 of the gamepad record.
  static constexpr const char* kDebugKeySetting = "input.debug_key";
  static constexpr const char* kDefaultDebugKey = "F2";
  // A key and the stick axis it pushes, all the way one way; two keys on one
  // axis cancel out.
  struct StickKey {
    SDL_Scancode key;
    std::int32_t axis;  // Jy::GamepadAxis
    float value;        // -1 or 1
  };
  // The arrows push the left stick.
  static const StickKey defaultStickKeys[];
  static const std::int32_t defaultStickKeyCount;

  InputFeed();
  ~InputFeed() override;
  InputFeed(const InputFeed&) = delete;
  InputFeed& operator=(const InputFeed&) = delete;

  // Makes this feed the view's touch list and the gamepad's feed; detach (or
  // destruction) clears both.
  void attach();
  void detach();
  bool attached() const { return eaglTouches == &touches_; }

  // Starts SDL's game-controller and sensor subsystems (their events then
  // come through handle) and opens the device's accelerometer when there is
  // one; false when the controllers cannot be started. closeDevices (or
  // destruction) closes everything opened.
  bool openDevices();
  void closeDevices();

  // The key table; bindings to buttons outside 0 to 31, or of keys SDL does
  // not number, are left out.
  void setKeyBindings(const KeyBinding* bindings, std::int32_t count);

  // The debug key by its SDL name; false, keeping the key it had, for a name
  // SDL does not know.
  bool setDebugKey(const char* name);
  SDL_Scancode debugKey() const { return debugKey_; }

  // The window's size in the units of mouse positions; a size that is not
  // positive leaves mouse touches out.
  void setWindowSize(int width, int height);
  // The picture's shape (width : height), shown letterboxed in the window;
  // 0 by 0 (the default): the picture fills the window. A touch that begins
  // on a bar is left out; one that moves onto a bar stays at the edge.
  void setPictureShape(int width, int height);
  // Where the picture is in the window now.
  Rect picturePlace() const;
  // The accelerometer sample the gamepad reads next, in g.
  static void setAcceleration(float x, float y, float z);

  // True when the event changed the touches, buttons, sticks or
  // acceleration. The window's size changes are followed; losing the focus
  // ends every touch and lets go of every key.
  bool handle(const SDL_Event& event);
  // Ends every touch (the window lost focus: no end events will come).
  void clear();

  const Jy::EAGLTouchList& touches() const { return touches_; }
  std::int32_t controllerCount() const { return controllers_.count; }

  // Rumbles every open controller.
  void setVibration(std::uint16_t left, std::uint16_t right) override;

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::uint32_t held = 0;
    float analog[Jy::GamepadFeed::analogCount] = {};
  };

  bool mouseTouch(std::uint32_t type, std::int32_t x, std::int32_t y);
  // A position in window units as a fraction of the picture; false when
  // it is off the picture.
  bool pictureFraction(float x, float y, float& fx, float& fy) const;
  bool key(const SDL_KeyboardEvent& event);
  bool addController(std::int32_t deviceIndex);
  bool removeController(SDL_JoystickID id);
  Pad* findPad(SDL_JoystickID id);
  // Hands the keyboard's and the controllers' state together to the gamepad.
  void publish();

  Jy::EAGLTouchList touches_;
  int width_ = 0;
  int height_ = 0;
  int shapeWidth_ = 0;
  int shapeHeight_ = 0;
  bool mouseDown_ = false;

  Jy::DynamicArray<KeyBinding> keys_;
  SDL_Scancode debugKey_ = SDL_SCANCODE_F2;
  std::bitset<SDL_NUM_SCANCODES> keysDown_;
  std::uint32_t keyboardHeld_ = 0;
  float keyboardStick_[Jy::GamepadAxis::count] = {};
  Jy::DynamicArray<Pad> controllers_;
  SDL_Sensor* sensor_ = nullptr;
  std::uint32_t subsystems_ = 0;
};

// A fraction of the view: finite values clamped to 0..1, anything else 0.
float viewFraction(float value);

}  // namespace Host
