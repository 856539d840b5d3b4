/*
 * Holds the one installed PlatformServices object and gives two helpers built on plain arithmetic
 * and text checks: the screen's diagonal and the canonical UUID test.
 */
#include "platformlib/system/PlatformServices.h"

#include <cmath>
#include <utility>

#include "jy/base/Fatal.h"

namespace PlatformLib {

namespace {
PlatformServices* gInstalled = nullptr;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

PlatformServices& platformServices() {
  if (gInstalled == nullptr) JY_FATAL("No platform services are installed");
  return *gInstalled;
}

PlatformServices* installPlatformServices(PlatformServices* services) {
  return std::exchange(gInstalled, services);
}

float screenDiagonalInches(const ScreenMetrics& screen) {
  // Example: 320 by 480 points at scale 2 on a phone gives density 326, so 1.96 by 2.94 inches and
  // a diagonal of about 3.54.
  const float density = (screen.tablet ? 132.0f : 163.0f) * screen.scale;
  const float width = screen.widthPoints * screen.scale / density;
  const float height = screen.heightPoints * screen.scale / density;
  return std::sqrt(width * width + height * height);
}

bool isUuidText(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Dashes at 8, 13, 18 and 23 make the groups 8-4-4-4-12.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !isHexDigit(text[i])) return false;
  }
  return true;
}

}  // namespace PlatformLib
