/*
 * Names the 8-bit text port type VXStr to the script port system.
 */
#pragma once

#include "vornix/VXStr.h"
#include "vornix/VXTargetClass.h"

// 8-bit text ports.
template <>
struct VXPortType<VXStr> {
  static constexpr const char* kName = "VXStr";
};
