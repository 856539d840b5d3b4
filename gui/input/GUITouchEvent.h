#pragma once

#include <cstdint>

namespace Jy::Fp {
class Camera;
}

namespace GUI {

// What converted an event's position into its ray: the camera and the
// display size (set by cGUIInput::ConvertTouchTo).
struct sRaySource {
  const Jy::Fp::Camera* camera = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A raw touch event: a finger began, moved or ended, or (kind 3) a probe of
// the desktop pointer with no button down. Positions in display pixels; the
// ray is set by the screen collection that converts it for its camera.
struct sTouchEventData {
  static constexpr std::int16_t kFlagRay = 1;
  // The finger began while another, primary, finger was down.
  static constexpr std::int16_t kFlagNotPrimary = 2;
  static constexpr std::int32_t kBegan = 0;
  static constexpr std::int32_t kEnded = 1;
  static constexpr std::int32_t kMoved = 2;
  static constexpr std::int32_t kProbe = 3;

  std::int16_t flags = 0;
  std::int32_t touchId = -1;
  std::int32_t kind = kBegan;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // The world point under the finger on the camera's near plane, and from
  // there to the far-plane point (not normalised).
  float rayOrigin[3] = {};
  float rayDirection[3] = {};
  sRaySource source;

  bool IsPrimary() const { return (flags & kFlagNotPrimary) == 0; }
};

// A gesture of one finger. Types: 0 down, 1 lifted without a drag or flick,
// 2 moved without a dominant axis, 3 horizontally, 4 vertically, 5/6/7
// lifted during an undecided / horizontal / vertical flick, 8 one step of a
// scroll (the desktop wheel), 9 lifted at the end of a drag, 10 held still.
struct sGestureData {
  static constexpr std::int32_t kFlagRay = 1;
  static constexpr std::int32_t kFlagTaken = 2;
  static constexpr std::int32_t kFlagLifted = 4;

  enum eType : std::int32_t {
    kDown = 0,
    kTap = 1,
    kMove = 2,
    kHorizontal = 3,
    kVertical = 4,
    kFlickEnd = 5,
    kFlickEndHorizontal = 6,
    kFlickEndVertical = 7,
    kStep = 8,
    kDragEnd = 9,
    kHold = 10,
  };

  std::int32_t touchId = -1;
  std::int32_t type = kDown;
  std::int32_t reserved = 0;
  std::int32_t flags = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // Previous position minus current, in fractions of the display.
  float dx = 0.0f;
  float dy = 0.0f;
  float rayOrigin[3] = {};
  float rayDirection[3] = {};
  sRaySource source;

  bool IsTaken() const { return (flags & kFlagTaken) != 0; }
  void SetTaken() { flags |= kFlagTaken; }
};

// The gesture thresholds, fractions of the display, set from its height by
// cGUIInput::Initialize.
extern float gScrollStartTreshold;
extern float gScrollTreshold;
extern float gFlickStartTreshold;
extern float gFlickTreshold;

// The thresholds for a display of that many pixels high: the drag ones and
// the flick one 0.001 x s, the flick start 0.007 x s, where s grows by 10
// for each time 768 exceeds the height.
void SetGestureThresholds(std::int32_t displayHeight);

}  // namespace GUI
