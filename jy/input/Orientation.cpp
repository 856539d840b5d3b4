/*
 * Holds the process orientation code, which starts at 1 (portrait), and maps the window system's
 * orientation values onto those codes.
 */
#include "jy/input/Orientation.h"

std::int32_t iOSOrientation = 1;

namespace Jy {

std::int32_t orientationCodeFromPlatform(std::int32_t platformOrientation, std::int32_t current) {
  switch (platformOrientation) {
    case platformOrientationPortrait:
      return 1;
    case platformOrientationPortraitUpsideDown:
      return 3;
    case platformOrientationLandscapeLeft:
      return 2;
    case platformOrientationLandscapeRight:
      return 0;
    default:
      return current;
  }
}

}  // namespace Jy
