/*
 * Both lookups index fixed tables of kCount entries in matching order; neither checks the index,
 * so callers keep it below kCount.
 */
#include "rvn/button/DebugColorList.h"

VXStr DebugColorList::GetLabel(std::uint32_t index) {
  // Positions pair label with value: index 1 is "RED" and (255, 0, 0).
  static const char* const kLabels[kCount] = {"NONE",   "RED",  "GREEN", "BLUE", "YELLOW",
                                              "PURPLE", "CYAN", "WHITE", "BLACK"};
  return VXStr::Ref(kLabels[index]);
}

Jy::ColorRgb3f DebugColorList::GetValue(std::uint32_t index) {
  static const Jy::ColorRgb3f kValues[kCount] = {{0, 0, 0},     {255, 0, 0},     {0, 255, 0},
                                                 {0, 0, 255},   {255, 255, 0},   {255, 0, 255},
                                                 {0, 255, 255}, {255, 255, 255}, {0, 0, 0}};
  return kValues[index];
}
