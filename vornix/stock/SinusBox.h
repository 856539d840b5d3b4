#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"

// Turns a value into output_offset + output_scale × sin or cos of
// (value × input_scale + input_offset), in single precision, at once.
class SinusBox : public VXTargetClass<SinusBox, VXTarget> {
 public:
  float inputScale = 1.0f;
  float inputOffset = 0.0f;
  float outputScale = 1.0f;
  float outputOffset = 0.0f;

  static inline std::int32_t sOutput = -1;

  static void DescribeType(VXTypeBuilder<SinusBox>& type);
  void Onsin(const float& v);
  void Oncos(const float& v);

 private:
  float Argument(float v) const;
  void Emit(float r);
};
