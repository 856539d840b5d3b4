#pragma once

#include "vornix/VXTargetClass.h"

// Text ports of 8-bit texts ("VXStr").
template <>
struct VXPortType<VXStr> {
  static constexpr const char* kName = "VXStr";
};
