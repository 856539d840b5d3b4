#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/containers/StaticArray.h"
#include "jy/core/IString.h"
#include "jy/core/Log.h"
#include "jy/core/String.h"
#include "jy/render/EffectRecords.h"
#include "jy/render/EffectStateTables.h"
#include "jy/render/SourceKey.h"

namespace Jy {

// Compiles effect source text: GLSL shader code followed by sampler
// declarations and techniques with passes in an effect-file syntax. The result
// is the shader-code header (the preprocessed text before the first
// "technique"), the samplers with their states and the techniques with their
// passes. Shader code is not interpreted: the text is read as blank-separated
// words, and only the compiler's own keywords are acted on.
//
// The cache keeps every distinct text compiled so far; calls must not overlap.
class EffectMaterialCompiler {
 public:
  // The render-state vocabulary of passes.
  enum ParseMode : std::int32_t {
    parseModeDirect3d = 0,
    parseModeGl = 1,
  };

  // One cached text: its key and its results.
  struct ParserNode {
    SourceKey key;
    IString header;
    DynamicArray<EffectRecords::Sampler> samplers;
    DynamicArray<EffectRecords::Technique> techniques;
  };

  // The macros the preprocessor decides before compiling, in this order.
  struct PlatformMacro {
    const char* name;
    bool defined;
  };
  static const PlatformMacro kPlatformMacros[13];

  DynamicArray<ParserNode> parserNodes;

  EffectMaterialCompiler() = default;
  EffectMaterialCompiler(const EffectMaterialCompiler&) = delete;
  EffectMaterialCompiler& operator=(const EffectMaterialCompiler&) = delete;

  // Compiles through the cache, for effect text built into the program: the
  // outputs are views into the cache, valid until the next call. Text that
  // does not compile stops the program with the collected messages.
  void parse(ConstString source, ConstString fileName, ConstString& header,
             StaticArray<EffectRecords::Sampler>& samplers,
             StaticArray<EffectRecords::Technique>& techniques);

  // The same for outside text (model files, downloaded tables): false with
  // the messages (each naming file and line) added to `messages`, whose file
  // name and line the compiler sets. A failed text leaves no cache entry.
  bool eparse(ConstString source, ConstString fileName, ConstString& header,
              StaticArray<EffectRecords::Sampler>& samplers,
              StaticArray<EffectRecords::Technique>& techniques, TextFileMessages& messages);

  // Compiles preprocessed text, appending to the arrays. False after one
  // message; what was appended before the error is then unfit for use. A mode
  // other than the two is a program error and stops.
  static bool parse(ParseMode mode, ConstString text, DynamicArray<EffectRecords::Sampler>& samplers,
                    DynamicArray<EffectRecords::Technique>& techniques, TextFileMessages& messages);

  // Reads "value" or "value;" for the state named by the word, from the
  // table. `terminated` tells whether the ";" was part of the value word.
  static bool handleStateValue(ConstString& text, TextFileMessages& messages, bool& terminated,
                               PureString stateName, const StateTable& table, std::int32_t& id,
                               std::int32_t& value);

  // Reads one pass from just after its "pass" keyword through its "}".
  static bool parsePass(ParseMode mode, ConstString& text, EffectRecords::Pass& pass,
                        TextFileMessages& messages);

  // Reads keyword "(" first "," second ")" (the GL two-element values).
  static bool parseGlArray(ConstString& text, const char* keyword, PureString (&elements)[2],
                           TextFileMessages& messages);

  // Frees every cached result; the compiler stays usable.
  void destroy();

  // Start and exit hooks.
  void initialize() {}
  void shutdown() { destroy(); }

 private:
  // The cache entry of a text, compiled now when missing; null on failure.
  ParserNode* compile(ConstString source, ConstString fileName, TextFileMessages& messages);
};

template <>
struct IsRelocatable<EffectMaterialCompiler::ParserNode> : std::true_type {};

extern EffectMaterialCompiler effectMaterialCompiler;

}  // namespace Jy
