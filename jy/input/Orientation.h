#pragma once

#include <cstdint>

// The display orientation code of the whole process: 0 landscape right,
// 1 portrait, 2 landscape left, 3 portrait upside down (even codes are
// landscape). The frame tick writes it when the device turns; the gamepad
// reads it once per update. Main thread only.
extern std::int32_t iOSOrientation;

namespace Jy {

// Platform orientation values as the window system reports them.
enum PlatformOrientation : std::int32_t {
  platformOrientationPortrait = 1,
  platformOrientationPortraitUpsideDown = 2,
  platformOrientationLandscapeLeft = 3,
  platformOrientationLandscapeRight = 4,
};

// The code for a platform orientation value: 1 -> 1, 2 -> 3, 3 -> 2, 4 -> 0.
// Values without a screen orientation (face up, face down, unknown) keep
// `current`.
std::int32_t orientationCodeFromPlatform(std::int32_t platformOrientation, std::int32_t current);

// Codes 0 and 2.
inline bool isLandscapeOrientation(std::int32_t code) { return code == 0 || code == 2; }

}  // namespace Jy
