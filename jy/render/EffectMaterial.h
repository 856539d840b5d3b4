#pragma once

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/containers/StaticArray.h"
#include "jy/core/IString.h"
#include "jy/core/String.h"
#include "jy/render/ShaderParameter.h"

namespace Jy {

// One render or sampler state of a compiled effect: what `value` means
// depends on the state; floats are kept as their bit pattern.
struct StateEntry {
  std::int32_t id;
  std::int32_t value;
};

// A material drawn by an effect. The effect compiler fills these records from
// effect source text.
class EffectMaterial {
 public:
  struct Sampler {
    IString name;
    // In source order; empty when the declaration has no state block.
    Array<StateEntry> states;
  };

  struct Pass {
    IString name;
    // The program bytes and parameters the runtime pools per pass.
    StaticArray<const unsigned char> vertexProgram;
    Array<ShaderParameter> vertexParameters;
    StaticArray<const unsigned char> pixelProgram;
    Array<ShaderParameter> pixelParameters;
    // Render states in statement order.
    Array<StateEntry> states;
    // Shader entry functions and profiles; null when not given or "NULL".
    IString vertexFunction;
    IString vertexProfile;
    IString pixelFunction;
    IString pixelProfile;
    // The runtime's copy of `states`.
    Array<StateEntry> compiledStates;
    Array<String> auxStrings1;
    Array<String> auxStrings2;
  };

  struct Technique {
    IString name;
    // Bit 0: the last pass is not drawn, its states are restored at the end;
    // bit 1: render priority.
    std::uint32_t flags = 0;
    // The technique drawn for each level code ((code >> 4) & 15).
    std::uint8_t lod[16] = {};
    Array<Pass> passes;
  };
};

// Each record owns its heap parts through pointers only.
template <>
struct IsRelocatable<EffectMaterial::Sampler> : std::true_type {};
template <>
struct IsRelocatable<EffectMaterial::Pass> : std::true_type {};
template <>
struct IsRelocatable<EffectMaterial::Technique> : std::true_type {};

}  // namespace Jy
