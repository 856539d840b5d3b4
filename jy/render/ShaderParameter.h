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

class JenkinsHasher;

// The name's bytes (none for a null name), then w0 to w5 as 32-bit values.
void add(JenkinsHasher& hasher, const ShaderParameter& parameter);

// What makes two program parameters interchangeable: the same interned name
// and the same words 0, 1, 4 and 5 (words 2 and 3 only place the value).
inline bool sameBinding(const ShaderParameter& a, const ShaderParameter& b) {
  return a.name == b.name && a.w0 == b.w0 && a.w1 == b.w1 && a.w4 == b.w4 && a.w5 == b.w5;
}

}  // namespace Jy
