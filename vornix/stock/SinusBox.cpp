/*
 * Registers SinusBox's four float properties, its two slots and its output. Each slot maps the
 * input through Argument, takes sin or cos, and lets Emit scale and offset the result before
 * raising "output".
 */
#include "vornix/stock/SinusBox.h"

#include <cmath>

void SinusBox::DescribeType(VXTypeBuilder<SinusBox>& type) {
  type.Name("SinusBox");
  type.Property<&SinusBox::inputScale>("input_scale", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&SinusBox::inputOffset>("input_offset", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&SinusBox::outputScale>("output_scale", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&SinusBox::outputOffset>("output_offset", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Slot<&SinusBox::Onsin>("sin");
  type.Slot<&SinusBox::Oncos>("cos");
  sOutput = type.Signal<float>("output");
}

float SinusBox::Argument(float v) const {
  // Example: input_scale 2, input_offset 0.5 and v 1 give 2.5.
  float a = v * inputScale;
  a = a + inputOffset;
  return a;
}

void SinusBox::Emit(float r) {
  r = outputScale * r;
  r = outputOffset + r;
  Raise(sOutput, r);
}

void SinusBox::Onsin(const float& v) { Emit(std::sin(Argument(v))); }
void SinusBox::Oncos(const float& v) { Emit(std::cos(Argument(v))); }
