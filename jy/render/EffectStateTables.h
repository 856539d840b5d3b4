#pragma once

#include <cstdint>

#include "jy/core/String.h"

namespace Jy {

// The vocabulary of effect states: for each state its name, its id and how
// its value is written. Names are compared ignoring ASCII letter case.

struct StateValueName {
  const char* name;
  std::int32_t value;
};

enum class StateValueKind : std::int32_t {
  // One of the table's names.
  names,
  // A whole integer (decimal, "0x" hexadecimal or leading-zero octal).
  integer,
  // A float, kept as its bit pattern.
  floatBits,
  // A float times 255, rounded to the nearest integer (ties to even).
  floatByte,
};

struct StateValueTable {
  StateValueKind kind;
  std::int32_t count;
  const StateValueName* names;
};

// A negative id asks the reader's caller to expand the statement into other
// states instead of appending it.
struct StateDef {
  const char* name;
  std::int32_t id;
  const StateValueTable* values;
};

struct StateTable {
  const StateDef* defs;
  std::int32_t count;
};

// Sampler states (AddressU 1 ... MaxAnisotropy 9).
extern const StateTable samplerStates;
// Pass states of the GL vocabulary and of the Direct3D vocabulary.
extern const StateTable glPassStates;
extern const StateTable d3dPassStates;

// Expansion ids of the pass tables.
inline constexpr std::int32_t kExpandJyBlend = -1;
inline constexpr std::int32_t kExpandGlAlphaRef = -2;
inline constexpr std::int32_t kExpandD3dDepthTest = -2;
inline constexpr std::int32_t kExpandGlAlphaFunc = -3;
inline constexpr std::int32_t kExpandD3dCullFace = -4;

// The Direct3D ids that expansions write.
namespace D3dState {
inline constexpr std::int32_t zFunc = 2;
inline constexpr std::int32_t cullMode = 4;
inline constexpr std::int32_t alphaBlendEnable = 5;
inline constexpr std::int32_t srcBlend = 7;
inline constexpr std::int32_t destBlend = 8;
inline constexpr std::int32_t blendOp = 9;
}  // namespace D3dState

// The GL vocabulary's ids.
namespace GlState {
inline constexpr std::int32_t cullFace = 1;
inline constexpr std::int32_t depthTest = 2;
inline constexpr std::int32_t depthMask = 3;
inline constexpr std::int32_t blend = 4;
inline constexpr std::int32_t alphaTest = 5;
inline constexpr std::int32_t blendFunc = 6;
inline constexpr std::int32_t depthFunc = 7;
inline constexpr std::int32_t alphaFunc = 8;
}  // namespace GlState

// Value numbers of the Jy presets and of the Direct3D tables that expansions use.
namespace StateValue {
inline constexpr std::int32_t jyBlendNone = 0;
inline constexpr std::int32_t jyBlendBlend = 1;
inline constexpr std::int32_t jyBlendAdd = 2;
inline constexpr std::int32_t jyBlendSub = 3;
inline constexpr std::int32_t jyBlendMul = 4;
inline constexpr std::int32_t jyBlendPblend = 5;
inline constexpr std::int32_t jyBlendPadd = 6;

inline constexpr std::int32_t jyCullFaceNone = 0;
inline constexpr std::int32_t jyCullFaceBack = 1;
inline constexpr std::int32_t jyCullFaceFront = 2;

inline constexpr std::int32_t cmpLessEqual = 4;
inline constexpr std::int32_t cmpGreater = 5;
inline constexpr std::int32_t cmpAlways = 8;

inline constexpr std::int32_t cullNone = 1;
inline constexpr std::int32_t cullCw = 2;
inline constexpr std::int32_t cullCcw = 3;

inline constexpr std::int32_t blendZero = 1;
inline constexpr std::int32_t blendOne = 2;
inline constexpr std::int32_t blendSrcAlpha = 5;
inline constexpr std::int32_t blendInvSrcAlpha = 6;
inline constexpr std::int32_t blendDestColor = 9;

inline constexpr std::int32_t blendOpAdd = 1;
inline constexpr std::int32_t blendOpRevSubtract = 5;
}  // namespace StateValue

// GL blend factor and compare names.
namespace GlEnum {
inline constexpr std::int32_t zero = 0;
inline constexpr std::int32_t one = 1;
inline constexpr std::int32_t srcAlpha = 0x302;
inline constexpr std::int32_t oneMinusSrcAlpha = 0x303;
inline constexpr std::int32_t dstColor = 0x306;
inline constexpr std::int32_t never = 0x200;
}  // namespace GlEnum

// The GL blend factor for a name ("SrcAlpha", "OneMinusSrcAlpha" ...), or -1.
std::int32_t getGlBlendFunc(PureString name);
// The GL compare index (enum minus 0x200) for a name ("LEqual", "GEqual" ...),
// or -1 for an unknown or empty name.
std::int32_t getGlCmpFuncIdx(PureString name);

}  // namespace Jy
