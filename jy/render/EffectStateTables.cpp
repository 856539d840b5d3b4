/*
 * Maps effect state names to numeric ids and records, for each state, how its value word is
 * parsed: by a name table, as an integer, as a float bit pattern or as a float scaled to a byte.
 * Three StateTable lists, for samplers, GL passes and Direct3D passes, point into StateDef arrays
 * whose entries share StateValueTable objects. Two lookups translate GL blend factor and compare
 * names with the same case-insensitive first-match search.
 */
#include "jy/render/EffectStateTables.h"

#include "jy/render/EffectSourceTokens.h"

namespace Jy {

namespace {

// N is deduced from the array, so each name table's count matches its length; the table keeps a
// pointer to that static array.
template <std::int32_t N>
constexpr StateValueTable namesTable(const StateValueName (&names)[N]) {
  return StateValueTable{StateValueKind::names, N, names};
}

constexpr StateValueName kTextureAddress[] = {
    {"Wrap", 1},
    {"Mirror", 2},
    {"Clamp", 3},
    {"Border", 4},
    {"MirrorOnce", 5},
    {"BorderHalf", 6},
    {"MirrorOnceBorderHalf", 7},
    {"MirrorOnceBorder", 8},
};
constexpr StateValueName kTextureFilterType[] = {
    {"None", 1}, {"Point", 2}, {"Linear", 3}, {"Anisotropic", 4}};
constexpr StateValueName kBool[] = {{"false", 0}, {"true", 1}};
constexpr StateValueName kCmpFunc[] = {
    {"Never", 1},   {"Less", 2},     {"Equal", 3},        {"LessEqual", 4},
    {"Greater", 5}, {"NotEqual", 6}, {"GreaterEqual", 7}, {"Always", 8},
};
// "<CullMode>" is matched as a word like the others and yields 2, the same number as "Cw".
constexpr StateValueName kCull[] = {{"None", 1}, {"Cw", 2}, {"Ccw", 3}, {"<CullMode>", 2}};
constexpr StateValueName kBlend[] = {
    {"Zero", 1},
    {"One", 2},
    {"SrcColor", 3},
    {"InvSrcColor", 4},
    {"SrcAlpha", 5},
    {"InvSrcAlpha", 6},
    {"DestAlpha", 7},
    {"InvDestAlpha", 8},
    {"DestColor", 9},
    {"InvDestColor", 10},
    {"SrcAlphaSat", 11},
    {"BothSrcAlpha", 12},
    {"BothInvSrcAlpha", 13},
    {"BlendFactor", 14},
    {"InvBlendFactor", 15},
    {"SrcColor2", 16},
    {"InvSrcColor2", 17},
    {"ConstantAlpha", 18},
    {"InvConstantAlpha", 19},
};
constexpr StateValueName kBlendOp[] = {
    {"Add", 1}, {"Subtract", 2}, {"Min", 3}, {"Max", 4}, {"RevSubtract", 5}};
constexpr StateValueName kStencilOp[] = {
    {"Keep", 1},    {"Zero", 2},   {"Replace", 3}, {"IncrSat", 4},
    {"DecrSat", 5}, {"Invert", 6}, {"Incr", 7},    {"Decr", 8},
};
// These numbers equal StateValue::cullNone and cullCw, so under JyCullFaceEnable, whose id is
// D3dState::cullMode, "false" writes CullMode None and "true" CullMode Cw.
constexpr StateValueName kJyCull[] = {{"false", 1}, {"true", 2}};
// Both pass vocabularies use this table under kExpandJyBlend, so a preset is handed to the caller
// for expansion instead of being stored as a state.
constexpr StateValueName kJyBlend[] = {
    {"none", StateValue::jyBlendNone}, {"blend", StateValue::jyBlendBlend},
    {"add", StateValue::jyBlendAdd},   {"sub", StateValue::jyBlendSub},
    {"mul", StateValue::jyBlendMul},   {"pblend", StateValue::jyBlendPblend},
    {"padd", StateValue::jyBlendPadd},
};
constexpr StateValueName kJyCullFace[] = {{"none", StateValue::jyCullFaceNone},
                                          {"back", StateValue::jyCullFaceBack},
                                          {"front", StateValue::jyCullFaceFront}};

constexpr StateValueTable stateValues_textureAddress = namesTable(kTextureAddress);
constexpr StateValueTable stateValues_textureFilterType = namesTable(kTextureFilterType);
constexpr StateValueTable stateValues_bool = namesTable(kBool);
constexpr StateValueTable stateValues_cmpFunc = namesTable(kCmpFunc);
constexpr StateValueTable stateValues_cull = namesTable(kCull);
constexpr StateValueTable stateValues_blend = namesTable(kBlend);
constexpr StateValueTable stateValues_blendOp = namesTable(kBlendOp);
constexpr StateValueTable stateValues_stencilOp = namesTable(kStencilOp);
constexpr StateValueTable stateValues_jyCull = namesTable(kJyCull);
constexpr StateValueTable stateValues_jyBlend = namesTable(kJyBlend);
constexpr StateValueTable stateValues_jyCullFace = namesTable(kJyCullFace);
// The other kinds carry no names and a count of 0; the kind alone selects how the value word is
// parsed.
constexpr StateValueTable stateValues_integer{StateValueKind::integer, 0, nullptr};
constexpr StateValueTable stateValues_float{StateValueKind::floatBits, 0, nullptr};
constexpr StateValueTable stateValues_floatByte{StateValueKind::floatByte, 0, nullptr};

// Ids 1 to 9 follow list order; MipMapLodBias alone is a float, kept as its bit pattern.
constexpr StateDef kSamplerStates[] = {
    {"AddressU", 1, &stateValues_textureAddress},     {"AddressV", 2, &stateValues_textureAddress},
    {"AddressW", 3, &stateValues_textureAddress},     {"MagFilter", 4, &stateValues_textureFilterType},
    {"MinFilter", 5, &stateValues_textureFilterType}, {"MipFilter", 6, &stateValues_textureFilterType},
    {"MipMapLodBias", 7, &stateValues_float},         {"MaxMipLevel", 8, &stateValues_integer},
    {"MaxAnisotropy", 9, &stateValues_integer},
};

// The Jy aliases reuse the ids of plain states, so "JyDepthWriteEnable" and "DepthMask" set the
// same state; JyBlend, JyAlphaRef and JyAlphaFunc carry negative ids and are expanded by the
// caller.
constexpr StateDef kGlPassStates[] = {
    {"CullFaceEnable", GlState::cullFace, &stateValues_bool},
    {"DepthTestEnable", GlState::depthTest, &stateValues_bool},
    {"DepthMask", GlState::depthMask, &stateValues_bool},
    {"BlendEnable", GlState::blend, &stateValues_bool},
    {"AlphaTestEnable", GlState::alphaTest, &stateValues_bool},
    {"JyCullFaceEnable", GlState::cullFace, &stateValues_bool},
    {"JyDepthWriteEnable", GlState::depthMask, &stateValues_bool},
    {"JyDepthTestEnable", GlState::depthTest, &stateValues_bool},
    {"JyBlend", kExpandJyBlend, &stateValues_jyBlend},
    {"JyAlphaRef", kExpandGlAlphaRef, &stateValues_float},
    {"JyAlphaFunc", kExpandGlAlphaFunc, &stateValues_cmpFunc},
    {"JyCullFace", GlState::cullFace, &stateValues_jyCullFace},
};

// Plain states carry ids 1 to 33 in list order. JyDepthTestEnable, JyBlend and JyCullFace use
// negative expansion ids; the other aliases reuse a plain id, as JyAlphaRef writes AlphaRef (15)
// from a float: 0.5 times 255 is 127.5, which rounds to even 128.
constexpr StateDef kD3dPassStates[] = {
    {"ZEnable", 1, &stateValues_bool},
    {"ZFunc", D3dState::zFunc, &stateValues_cmpFunc},
    {"ZWriteEnable", 3, &stateValues_bool},
    {"CullMode", D3dState::cullMode, &stateValues_cull},
    {"AlphaBlendEnable", D3dState::alphaBlendEnable, &stateValues_bool},
    {"BlendFactor", 6, &stateValues_integer},
    {"SrcBlend", D3dState::srcBlend, &stateValues_blend},
    {"DestBlend", D3dState::destBlend, &stateValues_blend},
    {"BlendOp", D3dState::blendOp, &stateValues_blendOp},
    {"SeparateAlphaBlendEnable", 10, &stateValues_bool},
    {"SrcBlendAlpha", 11, &stateValues_blend},
    {"DestBlendAlpha", 12, &stateValues_blend},
    {"BlendOpAlpha", 13, &stateValues_blendOp},
    {"AlphaTestEnable", 14, &stateValues_bool},
    {"AlphaRef", 15, &stateValues_integer},
    {"AlphaFunc", 16, &stateValues_cmpFunc},
    {"StencilEnable", 17, &stateValues_bool},
    {"TwoSidedStencilMode", 18, &stateValues_bool},
    {"StencilFail", 19, &stateValues_stencilOp},
    {"StencilZFail", 20, &stateValues_stencilOp},
    {"StencilPass", 21, &stateValues_stencilOp},
    {"StencilFunc", 22, &stateValues_cmpFunc},
    {"StencilRef", 23, &stateValues_integer},
    {"StencilMask", 24, &stateValues_integer},
    {"StencilWriteMask", 25, &stateValues_integer},
    {"CcwStencilFail", 26, &stateValues_stencilOp},
    {"CcwStencilZFail", 27, &stateValues_stencilOp},
    {"CcwStencilPass", 28, &stateValues_stencilOp},
    {"CcwStencilFunc", 29, &stateValues_cmpFunc},
    {"CcwStencilRef", 30, &stateValues_integer},
    {"CcwStencilMask", 31, &stateValues_integer},
    {"CcwStencilWriteMask", 32, &stateValues_integer},
    {"ColorWriteEnable", 33, &stateValues_bool},
    {"JyDepthWriteEnable", 3, &stateValues_bool},
    {"JyDepthTestEnable", kExpandD3dDepthTest, &stateValues_bool},
    {"JyCullFaceEnable", D3dState::cullMode, &stateValues_jyCull},
    {"JyBlend", kExpandJyBlend, &stateValues_jyBlend},
    {"JyAlphaRef", 15, &stateValues_floatByte},
    {"JyAlphaFunc", 16, &stateValues_cmpFunc},
    {"JyCullFace", kExpandD3dCullFace, &stateValues_jyCullFace},
};

// Searched in this order, so the first of two spellings wins.
constexpr StateValueName kGlBlendFactors[] = {
    {"Zero", 0},
    {"One", 1},
    {"DstColor", 0x306},
    {"OneMinusDestColor", 0x307},
    {"SrcAlpha", 0x302},
    {"OneMinusSrcAlpha", 0x303},
    {"DstAlpha", 0x304},
    {"OneMinusDstAlpha", 0x305},
    {"SrcAlphaSaturate", 0x308},
    {"SrcColor", 0x300},
    {"OneMinusSrcColor", 0x301},
    {"ConstantColor", 0x8001},
    {"OneMinusConstantColor", 0x8002},
    {"ConstantAlpha", 0x8003},
    {"OneMinusConstantAlpha", 0x8004},
};

// LEqual comes before Equal here; getGlCmpFuncIdx uses the value, not the position, so order only
// decides which name matches first.
constexpr StateValueName kGlCompares[] = {
    {"Never", 0x200},   {"Less", 0x201},     {"LEqual", 0x203}, {"Equal", 0x202},
    {"Greater", 0x204}, {"NotEqual", 0x205}, {"GEqual", 0x206}, {"Always", 0x207},
};

// Returns the value of the first entry whose name equals `name` ignoring ASCII case, or -1 for an
// empty or unknown name; every value in the two tables searched here is at least 0, so -1 never
// collides with a real value.
template <std::int32_t N>
std::int32_t lookUp(const StateValueName (&pairs)[N], PureString name) {
  if (name.length <= 0) return -1;
  for (const StateValueName& pair : pairs) {
    if (EffectSourceTokens::equalsIgnoreCase(name, PureString(pair.name))) return pair.value;
  }
  return -1;
}

}  // namespace

// Counts come from the array sizes; the static_asserts below pin them, so adding or removing an
// entry breaks the build until the expected count changes too.
const StateTable samplerStates{kSamplerStates, sizeof(kSamplerStates) / sizeof(kSamplerStates[0])};
const StateTable glPassStates{kGlPassStates, sizeof(kGlPassStates) / sizeof(kGlPassStates[0])};
const StateTable d3dPassStates{kD3dPassStates, sizeof(kD3dPassStates) / sizeof(kD3dPassStates[0])};

static_assert(sizeof(kSamplerStates) / sizeof(kSamplerStates[0]) == 9);
static_assert(sizeof(kGlPassStates) / sizeof(kGlPassStates[0]) == 12);
static_assert(sizeof(kD3dPassStates) / sizeof(kD3dPassStates[0]) == 40);
static_assert(sizeof(kBlend) / sizeof(kBlend[0]) == 19);

// For example "srcalpha" gives 0x302 and "Blend" gives -1.
std::int32_t getGlBlendFunc(PureString name) { return lookUp(kGlBlendFactors, name); }

// For "LEqual" lookUp gives 0x203, minus GlEnum::never (0x200) is 3; "GEqual" gives 6 and "Always"
// 7. Only a failed lookup returns -1, since every compare value is at least 0x200.
std::int32_t getGlCmpFuncIdx(PureString name) {
  const std::int32_t glEnum = lookUp(kGlCompares, name);
  return glEnum < 0 ? -1 : glEnum - GlEnum::never;
}

}  // namespace Jy
