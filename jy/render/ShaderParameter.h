#pragma once

#include <cstdint>

#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/core/IString.h"

namespace Jy {

// One parameter of an effect program: its uniform name and six words whose
// meaning belongs to the effect material's parameter model.
struct ShaderParameter {
  IString name;
  std::uint32_t w0 = 0;
  std::uint32_t w1 = 0;
  std::uint32_t w2 = 0;
  std::uint32_t w3 = 0;
  std::uint32_t w4 = 0;
  std::uint32_t w5 = 0;
};

template <>
struct IsRelocatable<ShaderParameter> : std::true_type {};

}  // namespace Jy
