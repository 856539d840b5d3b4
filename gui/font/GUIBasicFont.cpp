#include "gui/font/GUIBasicFont.h"

#include <cmath>

#include "gui/GUI.h"

namespace GUI {

float VertexToPixelScale() {
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  return holder != nullptr ? holder->GetVertexToPixelScale() : 100.0f;
}

float FontScale() {
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  return holder != nullptr ? holder->GetFontScale() : 1.0f;
}

float SnapToPixels(float value, float p) {
  if (!(p > 0.0f)) return value;
  const float scaled = value * p;
  // Far outside any screen the grid means nothing; the cast would not fit.
  if (!(scaled > -2.0e9f && scaled < 2.0e9f)) return value;
  // Toward zero; a value a rounding error off a grid line is on it (0.05
  // at 100 pixels a unit is 4.9999 pixels in floats, not 4).
  const float nearest = std::nearbyint(scaled);
  const float snapped = std::fabs(scaled - nearest) < 1.0e-3f ? nearest : std::trunc(scaled);
  return snapped / p;
}

float cGUIBasicFont::GetScaleMultiplier(std::int32_t size) const {
  if (!(mFontSize > 0.0f)) return 0.0f;
  return static_cast<float>(size) / mFontSize * VertexToPixelScale() / 100.0f;
}

}  // namespace GUI
