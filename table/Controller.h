#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/input/Gamepad.h"

class UserProfile;

// The input controller: once per simulation pass it turns the gamepad
// record's touches, buttons, sticks, acceleration and orientation into one
// record of game inputs, node 0: flippers with their strengths, a nudge, the
// plunger launch, the view change, slow motion, HUD layout steps and pause.
// The player's control settings in the profile choose which device control
// drives which game input; touches are mapped last, by screen zones, a swipe
// or a tap.
//
//     controller.process(dt);                     // each pass, before the game flow
//     const Controller::Node& in = *controller.activeNode;
//     if (in.leftFlipper) raise(in.leftFlipperStrength);
//
// Node 1 belongs to a second table on screen and is never filled: while that
// table runs its script, activeNode points at it and every reader sees
// nothing pressed. Positions are fractions of the screen (x to the right,
// y down); sticks and nudges run from -1 to 1 (stick y up), strengths from
// 0 to 1. Main thread only; the physics thread of a second table only reads.
class Controller {
 public:
  static constexpr std::int32_t nodeCount = 2;
  // The touch-id byte meaning no touch is on the pause icon.
  static constexpr std::uint8_t noPauseTouch = 0xff;
  // Bits the touch mapping adds to the node's buttons.
  static constexpr std::uint32_t launchBit = 1u << 0;
  static constexpr std::uint32_t pauseBit = Jy::GamepadButton::bit(Jy::GamepadButton::pause);

  // What drives a node: a touch screen with its on-screen controls, or a
  // TV device's remote and pads, which have no finger to follow.
  static constexpr std::uint8_t deviceTouch = 0;
  static constexpr std::uint8_t deviceTV = 1;

  struct Node {
    // Input half, filled from a gamepad record each pass.
    std::uint8_t gamepadReady = 0;
    // The device class of what drives it (deviceTouch or deviceTV), from
    // the platform each pass; the HUD lays its touch controls out again
    // when it changes.
    std::uint8_t deviceType = deviceTouch;
    std::uint32_t buttons = 0;
    // Held now and not in the previous pass (the touch mapping adds the
    // launch and pause bits).
    std::uint32_t buttonsPressed = 0;
    float axes[Jy::GamepadAxis::count] = {};
    float previousAxes[Jy::GamepadAxis::count] = {};
    float value15 = 0.0f;
    float value16 = 0.0f;
    std::uint8_t held15 = 0;
    std::uint8_t held16 = 0;
    std::uint8_t pressed15 = 0;
    std::uint8_t pressed16 = 0;
    std::uint8_t held13 = 0;
    std::uint8_t held14 = 0;
    std::uint8_t pressed13 = 0;
    std::uint8_t pressed14 = 0;
    float value13 = 0.0f;
    float value14 = 0.0f;
    // This pass only: +1 when an axis rose past 0.8, -1 when it fell past -0.8.
    std::int32_t axisFlicks[Jy::GamepadAxis::count] = {};
    std::int32_t orientation = 0;
    float acceleration[3] = {};
    float accelerationLowPass[3] = {};
    // The acceleration less its low-pass part: the shake.
    float accelerationHighPass[3] = {};

    // Output half, cleared at the start of every pass.
    std::uint8_t leftFlipper = 0;
    std::uint8_t rightFlipper = 0;
    std::uint8_t launch = 0;
    std::uint8_t viewHeld = 0;
    std::uint8_t viewPressed = 0;
    std::uint8_t slowMotion = 0;
    float leftFlipperStrength = 0.0f;
    float rightFlipperStrength = 0.0f;
    float nudge[2] = {};
    float launchStrength = 0.0f;
    std::int32_t layoutStep[2] = {};
    // 0 none, 1 a button, 2 an analog control.
    std::uint8_t launchSource = 0;

    void clearOutputs();
  };

  // The curves of the shake nudge; the tilt nudge replaces them with its own.
  struct NudgeTuning {
    float threshold1 = 0.3f;
    float base1 = 0.5f;
    float slope1 = 6.0f;
    float threshold2 = 0.45f;
    float base2 = 0.5f;
    float slope2 = 5.0f;
  };

  // A screen rectangle, bounds inclusive.
  struct Area {
    float x0 = 0.0f;
    float x1 = 0.0f;
    float y0 = 0.0f;
    float y1 = 0.0f;
    bool contains(float x, float y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }
  };

  // A screen area a HUD widget owns: touches there do not reach the game.
  struct sTouchBlankArea {
    std::int32_t id = 0;
    Area area;
  };

  // Answers whether a table runs and its launcher has a launch pending (a
  // swipe then gives no nudge). The table runtime installs it; without it no
  // table runs.
  using LaunchPendingQuery = bool (*)();

  Node* activeNode = &nodes[0];
  Node nodes[nodeCount];
  // The gamepad record that feeds node 0; one that does not exist feeds
  // nothing.
  std::int32_t gamepadIndex = 0;
  float swipeStart[2] = {};
  float swipeCurrent[2] = {};
  // While set, touches are ignored (the swipe neither advances nor ends).
  std::uint8_t touchDisabled = 0;
  // A new tap launches the ball.
  std::uint8_t tapToLaunch = 0;
  // While non-zero node 0 gets no button, stick or touch input.
  std::uint8_t inputBlock = 0;
  // The table guides holding the running table for their pages: while
  // non-zero node 0 gives the table no flipper, nudge or launch (its
  // buttons still reach the menus).
  std::uint8_t tableGuide = 0;
  // Low byte of the id of the touch that went onto the pause icon.
  std::uint8_t pauseTouchId = noPauseTouch;
  NudgeTuning nudgeTuning;
  // The HUD's view-change and pause icons.
  Area viewButtonArea{-1.0f, 0.0f, 0.0f, 0.0f};
  Area pauseButtonArea;
  Jy::DynamicArray<sTouchBlankArea> blankAreas;
  Jy::DynamicArray<std::int32_t> lockedTouches;
  LaunchPendingQuery launchPending = nullptr;
  // Stands in for the devices (the host's recorded input): called with node
  // 0 at the end of each pass that maps input, after the devices' mapping,
  // whose outputs it may replace.
  using NodeSource = void (*)(Node& node, void* context);
  NodeSource nodeSource = nullptr;
  void* nodeSourceContext = nullptr;

  Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // The profile whose control settings apply; the global one unless set.
  void useProfile(UserProfile& profile) { mProfile = &profile; }

  // One pass: updates every gamepad record, then rebuilds node 0.
  void process(float dt);

  // Drives the gamepad's motors (0 to 65535 each) when the profile allows
  // vibration; zeroVibration stops them whatever it says.
  void setVibration(std::uint16_t left, std::uint16_t right);
  void zeroVibration();
  // The pause menu comes from the pause bit, never from here.
  bool isPauseMenuPressed() const { return false; }
  bool isControllerDeviceConnected() const { return true; }

  // Touch areas and locks of the HUD's widgets.
  void enableTouch() { touchDisabled = 0; }
  // Replaces the rectangle of the area with this id, or appends a new one.
  void addTouchBlankArea(std::int32_t id, float x0, float x1, float y0, float y1);
  // Removes the first area with this id; nothing when there is none.
  void removeTouchBlankArea(std::int32_t id);
  // Touches a widget has taken over: the game never sees them.
  void lockTouch(std::int32_t id);
  void releaseTouch(std::int32_t id);
  void resetIgnorList() { lockedTouches.resize(0); }

  // The steps of a pass, in their order.
  void ResetNodeInput(Node& node, const Jy::Gamepad& pad);
  void SetNodeInput(Node& node, const Jy::Gamepad& pad);
  void FinalizeNodeInput(Node& node);
  void SetNodeOutput(Node& node);
  // The mappings SetNodeOutput is built of; each takes a control code.
  void SetArms(Node& node, std::int32_t code);
  void SetNudge(Node& node, std::int32_t code);
  void SetGyroNudge(Node& node);
  void SetAnalogLaunch(Node& node, std::int32_t code);
  // A single control's pressed and held state; either may be null.
  void SetUniControl(const Node& node, std::int32_t code, std::uint8_t* pressed, std::uint8_t* held);
  void SetScreenLayout(Node& node, std::int32_t code);
  // The touches of record 0, after every other mapping.
  void SetTouch(Node& node, UserProfile& profile);

 private:
  // Maps one touch; the swipe state learns whether it may start a swipe.
  void handleTouch(Node& node, const Jy::Gamepad& pad, const Jy::Gamepad::Touch& touch,
                   std::int32_t nudgeCode);
  void resetSwipe();
  bool isLocked(std::int32_t id) const;

  UserProfile* mProfile;
  // Swipe tracking: the touch just mapped may start a swipe; a swipe is
  // tracked; the id of its touch (-1 none).
  bool mUpTouch = false;
  bool mFirstTouch = false;
  std::int32_t mReleasedTouchId = -1;
};

extern Controller controller;
