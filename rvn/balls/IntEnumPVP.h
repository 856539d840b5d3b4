#pragma once

#include <cstdint>

#include "vornix/VXPropertyValueProvider.h"

// A state number without labels: written as its decimal number, one signed
// byte in binary skeletons and saved state (0 when the saved data ends).
class VXIntEnumPVP : public VXIntPVP {
 public:
  void ParseStream(VXEngine*, VXStreamReader& reader, std::int32_t& value) override;
  void SaveTyped(DataBufferIOHandler& handler, const std::int32_t& value, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler& handler, std::int32_t& value, std::uint32_t) override;
  // The second minus the first.
  std::int32_t CompareValues(const std::int32_t& a, const std::int32_t& b) override;
};
