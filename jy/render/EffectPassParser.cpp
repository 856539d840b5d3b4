/*
 * Reads one pass of an effect technique: its name, its shader entry points and its render states,
 * in the Direct3D or GL vocabulary the mode picks. parsePass walks the statements of the pass
 * block. Shader assignments and the GL BlendFunc, DepthFunc and AlphaFunc values have their own
 * readers, and any other statement goes through the mode's state table. Non-negative table ids are
 * stored as they are, while negative ones are presets that expand into real states. States gather
 * in a PassWork and are copied into the pass at its "}".
 */
#include <bit>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/render/EffectMaterialCompiler.h"
#include "jy/render/EffectSourceTokens.h"

// One pass of an effect technique: its render states in either vocabulary,
// the "Jy" presets that expand into several states, and the shader entry
// points.

namespace Jy {

namespace {

using namespace EffectSourceTokens;

// Source goes in the high 16 bits and destination in the low 16: source 2 and destination 3 give 2
// * 65536 + 3 = 131075. Both must stay below 65536 for the halves to be read back apart.
std::int32_t blendPair(std::int32_t source, std::int32_t destination) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(source) * 65536u +
                                   static_cast<std::uint32_t>(destination));
}

// The GL alpha test word: the reference's bit pattern with the compare index
// in its three lowest bits.
std::int32_t alphaTestWord(float reference, std::int32_t compareIndex) {
  // Clearing three bits costs the reference only its lowest mantissa bits: 0.5f is 0x3F000000, and
  // with compare index 4 the word is 0x3F000004. The index must lie in 0 to 7.
  return static_cast<std::int32_t>((std::bit_cast<std::uint32_t>(reference) & ~7u) |
                                   static_cast<std::uint32_t>(compareIndex));
}

// A pass being read: its growing state list and the GL alpha test values,
// which become one state when the pass ends.
struct PassWork {
  PassWork(EffectMaterialCompiler::ParseMode parseMode, PureString rest)
      : mode(parseMode), afterBrace(rest) {}

  EffectMaterialCompiler::ParseMode mode;
  DynamicArray<StateEntry> states;
  float alphaReference = 0.5f;
  std::int32_t alphaFunction = StateValue::cmpGreater;
  bool alphaReferenceGiven = false;
  bool alphaFunctionGiven = false;
  // The rest of the whole text from the pass's "{" on, for the premultiplied
  // marker, looked for once and only when a preset asks.
  PureString afterBrace;
  // This is -1 until the first search, then 0 or 1, so the text is scanned at most once per pass.
  std::int32_t premultiplied = -1;

  bool isPremultiplied() {
    if (premultiplied < 0) premultiplied = afterBrace.firstIndexOf("t.rgb *= t.a;") >= 0 ? 1 : 0;
    return premultiplied == 1;
  }

  void append(std::int32_t id, std::int32_t value) {
    states.add(StateEntry{id, value});
    // Direct3D passes keep the last cull mode given in front.
    if (mode == EffectMaterialCompiler::parseModeDirect3d && id == D3dState::cullMode) {
      // Swapping with entry 0 puts the newest cull mode first and moves the former first state to
      // the end: states A, B followed by cull mode C become C, B, A.
      Jy::swap(states[0], states[states.count - 1]);
    }
  }
};

// VertexShader or PixelShader = compile <profile> <function> | NULL
bool parseShaderAssignment(ConstString& text, TextFileMessages& messages, bool& terminated, IString& function,
                           IString& profile) {
  ConstString word;
  readWord(text, messages, word);
  if (wordIsIgnoreCase(word, "compile")) {
    ConstString profileWord;
    if (!readWord(text, messages, profileWord)) {
      messages.add("<profile> expected");
      return false;
    }
    ConstString functionWord;
    // The function name ends the statement, so it is read as a value word, and `terminated`
    // reports whether its ";" was taken with it.
    if (!readValueWord(text, messages, "<functionname> expected", functionWord, terminated)) return false;
    // A call-style name such as "main()" is cut to "main".
    if (functionWord.length >= 2 && functionWord.data[functionWord.length - 2] == '(' &&
        functionWord.data[functionWord.length - 1] == ')') {
      functionWord.length -= 2;
    }
    function = functionWord;
    profile = profileWord;
    return true;
  }
  // Both spellings clear entry point and profile; only "NULL;" has used up the terminator.
  const bool nullTerminated = wordIsIgnoreCase(word, "NULL;");
  if (wordIsIgnoreCase(word, "NULL") || nullTerminated) {
    function = IString();
    profile = IString();
    terminated = nullTerminated;
    return true;
  }
  messages.add("'compile' or 'NULL' expected");
  return false;
}

// Each element of int2(source, destination) is looked up as a GL blend factor, and the pair is
// stored packed. `terminated` is not touched, so a ";" must follow the ")".
bool parseGlBlendFunc(ConstString& text, TextFileMessages& messages, PassWork& work) {
  PureString elements[2];
  if (!EffectMaterialCompiler::parseGlArray(text, "int2", elements, messages)) return false;
  std::int32_t factors[2];
  for (std::int32_t i = 0; i < 2; ++i) {
    factors[i] = getGlBlendFunc(elements[i]);
    if (factors[i] < 0) {
      report(messages, "invalid BlendFunc '%n'\n", elements[i]);
      return false;
    }
  }
  work.append(GlState::blendFunc, blendPair(factors[0], factors[1]));
  return true;
}

bool parseGlDepthFunc(ConstString& text, TextFileMessages& messages, bool& terminated, PassWork& work) {
  ConstString word;
  if (!readValueWord(text, messages, "DepthFunc expected\n", word, terminated)) return false;
  const std::int32_t compare = getGlCmpFuncIdx(word);
  if (compare < 0) {
    report(messages, "invalid DepthFunc '%n'\n", word);
    return false;
  }
  work.append(GlState::depthFunc, compare);
  return true;
}

// The compare index from the lookup goes straight into the alpha test word; `stateName` only feeds
// the error text.
bool parseGlAlphaFunc(ConstString& text, TextFileMessages& messages, const PureString& stateName,
                      PassWork& work) {
  PureString elements[2];
  if (!EffectMaterialCompiler::parseGlArray(text, "float2", elements, messages)) return false;
  const std::int32_t compare = getGlCmpFuncIdx(elements[0]);
  if (compare < 0) {
    report(messages, "invalid %n '%n'\n", stateName, elements[0]);
    return false;
  }
  if (!elements[1].isFloat()) {
    report(messages, "float expected instead of '%n'\n", elements[1]);
    return false;
  }
  work.append(GlState::alphaFunc, alphaTestWord(elements[1].asFloat(), compare));
  return true;
}

// The blend presets "blend" to "padd" in both vocabularies. "mul" of a
// premultiplied pass takes the other destination.
struct BlendPreset {
  std::int32_t glSource;
  std::int32_t glDestination;
  // This differs from the plain destination only in the "mul" row.
  std::int32_t glPremultipliedDestination;
  std::int32_t d3dSource;
  std::int32_t d3dDestination;
  std::int32_t d3dPremultipliedDestination;
  std::int32_t d3dOperation;
};

constexpr BlendPreset kBlendPresets[] = {
    // blend
    {GlEnum::srcAlpha, GlEnum::oneMinusSrcAlpha, GlEnum::oneMinusSrcAlpha, StateValue::blendSrcAlpha,
     StateValue::blendInvSrcAlpha, StateValue::blendInvSrcAlpha, StateValue::blendOpAdd},
    // add
    {GlEnum::srcAlpha, GlEnum::one, GlEnum::one, StateValue::blendSrcAlpha, StateValue::blendOne,
     StateValue::blendOne, StateValue::blendOpAdd},
    // sub: GL passes have no blend equation, so it draws as "add" there.
    {GlEnum::srcAlpha, GlEnum::one, GlEnum::one, StateValue::blendSrcAlpha, StateValue::blendOne,
     StateValue::blendOne, StateValue::blendOpRevSubtract},
    // mul
    {GlEnum::dstColor, GlEnum::zero, GlEnum::oneMinusSrcAlpha, StateValue::blendDestColor,
     StateValue::blendZero, StateValue::blendInvSrcAlpha, StateValue::blendOpAdd},
    // pblend
    {GlEnum::one, GlEnum::oneMinusSrcAlpha, GlEnum::oneMinusSrcAlpha, StateValue::blendOne,
     StateValue::blendInvSrcAlpha, StateValue::blendInvSrcAlpha, StateValue::blendOpAdd},
    // padd
    {GlEnum::one, GlEnum::one, GlEnum::one, StateValue::blendOne, StateValue::blendOne, StateValue::blendOne,
     StateValue::blendOpAdd},
};
// This ties the row count to jyBlendPadd; rows are indexed by code minus jyBlendBlend, so they
// must follow the code order.
static_assert(sizeof(kBlendPresets) / sizeof(kBlendPresets[0]) == StateValue::jyBlendPadd);

// Codes outside jyBlendBlend..jyBlendPadd switch blending off with one state. GL passes get blend
// on plus one packed BlendFunc, and Direct3D passes get enable, source, destination and operation.
void expandJyBlend(std::int32_t preset, PassWork& work) {
  const bool gl = work.mode == EffectMaterialCompiler::parseModeGl;
  if (preset < StateValue::jyBlendBlend || preset > StateValue::jyBlendPadd) {
    work.append(gl ? GlState::blend : D3dState::alphaBlendEnable, 0);
    return;
  }
  const BlendPreset& blend = kBlendPresets[preset - StateValue::jyBlendBlend];
  // Only "mul" triggers the premultiplied search.
  const bool premultiplied = preset == StateValue::jyBlendMul && work.isPremultiplied();
  if (gl) {
    work.append(GlState::blend, 1);
    work.append(GlState::blendFunc, blendPair(blend.glSource, premultiplied ? blend.glPremultipliedDestination
                                                                            : blend.glDestination));
    return;
  }
  work.append(D3dState::alphaBlendEnable, 1);
  work.append(D3dState::srcBlend, blend.d3dSource);
  work.append(D3dState::destBlend, premultiplied ? blend.d3dPremultipliedDestination : blend.d3dDestination);
  work.append(D3dState::blendOp, blend.d3dOperation);
}

// The alpha reference and function are only remembered here and become one state when the pass
// ends; an id with no branch for the current mode adds nothing.
void expand(std::int32_t id, std::int32_t value, PassWork& work) {
  const bool gl = work.mode == EffectMaterialCompiler::parseModeGl;
  if (id == kExpandJyBlend) {
    expandJyBlend(value, work);
  } else if (gl && id == kExpandGlAlphaRef) {
    // The value holds the float's bit pattern, as StateEntry keeps floats.
    work.alphaReference = std::bit_cast<float>(static_cast<std::uint32_t>(value));
    work.alphaReferenceGiven = true;
  } else if (gl && id == kExpandGlAlphaFunc) {
    work.alphaFunction = value;
    work.alphaFunctionGiven = true;
  } else if (!gl && id == kExpandD3dDepthTest) {
    // Any nonzero depth test maps to LessEqual, and zero maps to Always.
    work.append(D3dState::zFunc, value != 0 ? StateValue::cmpLessEqual : StateValue::cmpAlways);
  } else if (!gl && id == kExpandD3dCullFace) {
    // Back-face culling becomes clockwise culling, front-face culling becomes counterclockwise,
    // and any other code becomes none.
    const std::int32_t cull = value == StateValue::jyCullFaceBack    ? StateValue::cullCw
                              : value == StateValue::jyCullFaceFront ? StateValue::cullCcw
                                                                     : StateValue::cullNone;
    work.append(D3dState::cullMode, cull);
  }
}

}  // namespace

// The keyword must match case-sensitively at the next non-blank character; each element is then
// the raw text up to the next "," or ")". Blanks before an element are skipped, but those after it
// stay: "int2( ONE , ZERO )" gives "ONE " and "ZERO ". On success the text resumes after ")".
bool EffectMaterialCompiler::parseGlArray(ConstString& text, const char* keyword, PureString (&elements)[2],
                                          TextFileMessages& messages) {
  skipBlanks(text, messages);
  const auto keywordLength = static_cast<std::int32_t>(std::strlen(keyword));
  if (text.length < keywordLength ||
      std::memcmp(text.data, keyword, static_cast<std::size_t>(keywordLength)) != 0) {
    report(messages, "'%n' expected", PureString(keyword));
    return false;
  }
  consume(text, keywordLength);
  skipBlanks(text, messages);
  if (peek(text) != '(') {
    messages.add("'(' expected");
    return false;
  }
  consume(text, 1);
  skipBlanks(text, messages);
  const std::int32_t comma = text.firstIndexOf(",");
  if (comma < 0) {
    messages.add("',' expected");
    return false;
  }
  elements[0] = PureString(text.data, comma);
  consume(text, comma + 1);
  skipBlanks(text, messages);
  const std::int32_t close = text.firstIndexOf(")");
  if (close < 0) {
    messages.add("')' expected");
    return false;
  }
  elements[1] = PureString(text.data, close);
  consume(text, close + 1);
  return true;
}

// Any failure returns at once with one message and leaves `pass` partly filled. A statement whose
// value did not take the ";" must be followed by one.
bool EffectMaterialCompiler::parsePass(ParseMode mode, ConstString& text, EffectRecords::Pass& pass,
                                       TextFileMessages& messages) {
  // Any other value would fall through to the Direct3D table, so it stops the program here.
  if (mode != parseModeDirect3d && mode != parseModeGl) JY_FATAL("unknown effect parse mode");
  ConstString word;
  if (!readWord(text, messages, word)) {
    messages.add("pass name expected");
    return false;
  }
  pass.name = word;
  readWord(text, messages, word);
  if (!wordIs(word, "{")) {
    messages.add("'{' expected");
    return false;
  }

  // This is built after "{" is consumed, so the premultiplied search starts in the pass body and
  // runs on through the rest of the source.
  PassWork work(mode, text);
  const bool gl = mode == parseModeGl;
  for (;;) {
    ConstString stateName;
    const StatementStart start = readStatementStart(text, messages, stateName);
    if (start == StatementStart::blockEnd) break;
    if (start == StatementStart::failed) return false;

    bool terminated = false;
    bool ok = true;
    if (wordIsIgnoreCase(stateName, "VertexShader")) {
      ok = parseShaderAssignment(text, messages, terminated, pass.vertexFunction, pass.vertexProfile);
    } else if (wordIsIgnoreCase(stateName, "PixelShader")) {
      ok = parseShaderAssignment(text, messages, terminated, pass.pixelFunction, pass.pixelProfile);
    } else if (gl && wordIsIgnoreCase(stateName, "BlendFunc")) {
      ok = parseGlBlendFunc(text, messages, work);
    } else if (gl && wordIsIgnoreCase(stateName, "DepthFunc")) {
      ok = parseGlDepthFunc(text, messages, terminated, work);
    } else if (gl && wordIsIgnoreCase(stateName, "AlphaFunc")) {
      ok = parseGlAlphaFunc(text, messages, stateName, work);
    } else {
      std::int32_t id = 0;
      std::int32_t value = 0;
      ok = handleStateValue(text, messages, terminated, stateName, gl ? glPassStates : d3dPassStates, id,
                            value);
      if (ok && id >= 0) work.append(id, value);
      if (ok && id < 0) expand(id, value, work);
    }
    if (!ok) return false;
    if (!terminated && !expectTerminator(text, messages)) return false;
  }

  // This is written once after all statements, so AlphaRef and AlphaFunc may come in any order. A
  // missing half takes its default (0.5, cmpGreater), and the function is turned into a compare
  // index by subtracting one.
  if (gl && (work.alphaReferenceGiven || work.alphaFunctionGiven)) {
    work.append(GlState::alphaFunc, alphaTestWord(work.alphaReference, work.alphaFunction - 1));
  }
  // A pass without states leaves pass.states untouched.
  if (work.states.count > 0) pass.states.copyFrom(work.states.items, work.states.count);
  return true;
}

}  // namespace Jy
