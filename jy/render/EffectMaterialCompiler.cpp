/*
 * Turns effect source text into sampler and technique records and caches them by source. compile
 * returns the cached node when the source's key matches. Otherwise it runs the C preprocessor over
 * the text with each platform macro defined or undefined, parses the result in GL mode and stores
 * the records along with the text before the first "technique". The parser walks top-level words
 * and hands sampler and technique declarations to parseSampler and parseTechnique, which both read
 * state assignments through handleStateValue. eparse reports failure through messages, while the
 * header-returning parse ends the program with the collected messages.
 */
#include "jy/render/EffectMaterialCompiler.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/System.h"
#include "jy/render/CppTree.h"
#include "jy/render/EffectSourceTokens.h"

namespace Jy {

EffectMaterialCompiler effectMaterialCompiler;

namespace {

// Evaluated during static initialization, this registers the compiler's initialize and shutdown
// wrappers at priority 200; the comma expression yields a bool only so the registration can sit in
// an initializer.
[[maybe_unused]] const bool registeredHooks =
    (addAtStart(&wrapper_initialize<EffectMaterialCompiler>, &effectMaterialCompiler, 200),
     addAtExit(&wrapper_shutdown<EffectMaterialCompiler>, &effectMaterialCompiler, 200), true);

using namespace EffectSourceTokens;

// Technique indices live in the bytes of each technique's level table.
constexpr std::int32_t kMaxTechniques = 256;

// Matched case-insensitively: any of the four sampler type words starts a sampler declaration.
bool isSamplerKeyword(const PureString& word) {
  return wordIsIgnoreCase(word, "sampler") || wordIsIgnoreCase(word, "sampler2D") ||
         wordIsIgnoreCase(word, "sampler3D") || wordIsIgnoreCase(word, "samplerCUBE");
}

// A case-sensitive byte comparison of the word's start.
bool startsWith(const PureString& word, const char* prefix) {
  const auto n = static_cast<std::int32_t>(std::strlen(prefix));
  return word.length >= n && std::memcmp(word.data, prefix, static_cast<std::size_t>(n)) == 0;
}

// An integer state: the whole word as strtol with base 0 reads it, within 32
// bits (signed, or unsigned for masks written in hexadecimal).
bool readInteger(const PureString& word, std::int32_t& value) {
  // For example, 0xFFFFFFFF reads as 4294967295 and is stored as the bit pattern of −1, while
  // 4294967296 and −2147483649 are refused.
  if (!word.isS64()) return false;
  const std::int64_t v = word.asS64();
  if (v < INT32_MIN || v > std::int64_t{UINT32_MAX}) return false;
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

bool readFloatByte(const PureString& word, std::int32_t& value) {
  if (!word.isFloat()) return false;
  // For example, 0.5 gives 127.5, which rounds to 128.
  const float scaled = std::nearbyint(word.asFloat() * 255.0f);
  // Only values a 32-bit integer holds convert; the rest are no byte at all.
  if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) return false;
  value = static_cast<std::int32_t>(scaled);
  return true;
}

bool parseSampler(ConstString& text, DynamicArray<EffectRecords::Sampler>& samplers,
                  TextFileMessages& messages) {
  // The entry is added first so it can be filled in place; the duplicate check at the end finds it
  // as the last element.
  EffectRecords::Sampler& sampler = samplers.add();
  ConstString word;
  if (!readWord(text, messages, word)) {
    messages.add("sampler name expected");
    return false;
  }

  bool complete = false;
  // Accepted forms are 'name;', 'name ;' and 'name = sampler_state {…}'. The name may carry a
  // trailing ':', and one word longer than seven characters that starts with 'register' may sit
  // before the '='.
  if (endsWith(word, ';')) {
    sampler.name = chopped(word);
    complete = true;
  } else {
    sampler.name = endsWith(word, ':') ? chopped(word) : word;
    readWord(text, messages, word);
    if (wordIs(word, ";")) {
      complete = true;
    } else {
      if (word.length > 7) {
        if (!startsWith(word, "register")) {
          report(messages, "'=' expected, got '%n'", word);
          return false;
        }
        readWord(text, messages, word);
      }
      if (!wordIs(word, "=")) {
        report(messages, "'=' expected, got '%n'", word);
        return false;
      }
    }
  }

  if (!complete) {
    readWord(text, messages, word);
    if (!wordIs(word, "sampler_state")) {
      messages.add("sampler_state expected");
      return false;
    }
    readWord(text, messages, word);
    if (!wordIs(word, "{")) {
      messages.add("'{' expected");
      return false;
    }
    DynamicArray<StateEntry> states;
    for (;;) {
      ConstString stateName;
      const StatementStart start = readStatementStart(text, messages, stateName);
      if (start == StatementStart::blockEnd) break;
      if (start == StatementStart::failed) return false;
      bool terminated = false;
      // The texture value is read and dropped, so no state entry is stored for it.
      if (wordIsIgnoreCase(stateName, "Texture")) {
        // The texture is bound by the sampler's name at run time.
        ConstString texture;
        if (!readWord(text, messages, texture)) {
          messages.add("texture expected");
          return false;
        }
        terminated = endsWith(texture, ';');
      } else {
        StateEntry entry{};
        if (!EffectMaterialCompiler::handleStateValue(text, messages, terminated, stateName, samplerStates,
                                                      entry.id, entry.value)) {
          return false;
        }
        states.add(entry);
      }
      // A value word ending in ';' has already closed the statement; otherwise a separate
      // terminator must follow.
      if (!terminated && !expectTerminator(text, messages)) return false;
    }
    // sampler.states stays empty when the block has no states other than Texture.
    if (states.count > 0) sampler.states.copyFrom(states.items, states.count);
  }

  // The first declaration of a name wins.
  for (std::int32_t i = 0; i + 1 < samplers.count; ++i) {
    if (samplers[i].name == sampler.name) {
      samplers.removeAt(samplers.count - 1);
      break;
    }
  }
  return true;
}

bool parseTechnique(EffectMaterialCompiler::ParseMode mode, ConstString& text,
                    DynamicArray<EffectRecords::Technique>& techniques, TextFileMessages& messages) {
  // The technique's position becomes its index, written into every byte of its level table.
  const std::int32_t index = techniques.count;
  if (index >= kMaxTechniques) {
    messages.add("too many techniques");
    return false;
  }
  EffectRecords::Technique& technique = techniques.add();
  ConstString word;
  if (!readWord(text, messages, word)) {
    messages.add("technique name expected");
    return false;
  }
  technique.name = word;

  skipBlanks(text, messages);
  if (peek(text) == '<') {
    // Annotations are passed over, without nesting.
    std::int32_t i = 0;
    // Newlines inside the annotation still advance the message line count, so later errors point
    // at the right line.
    while (i < text.length && text.data[i] != '>') {
      if (text.data[i] == '\n') messages.nextLine();
      ++i;
    }
    if (i == text.length) {
      messages.add("annotation parse error");
      return false;
    }
    consume(text, i + 1);
  }
  readWord(text, messages, word);
  if (!wordIs(word, "{")) {
    messages.add("'{' expected");
    return false;
  }

  DynamicArray<EffectRecords::Pass> passes;
  for (;;) {
    skipBlanks(text, messages);
    // Matched on the four raw bytes, case-sensitively.
    if (text.length >= 4 && std::memcmp(text.data, "pass", 4) == 0) {
      consume(text, 4);
      if (!EffectMaterialCompiler::parsePass(mode, text, passes.add(), messages)) return false;
      continue;
    }
    if (peek(text) == '}') {
      consume(text, 1);
      break;
    }
    messages.add("pass or '}' expected");
    return false;
  }
  if (passes.count == 0) {
    messages.add("no passes found");
    return false;
  }
  technique.flags = 0;
  // Every level code selects this technique itself, and index < 256 fits in each byte.
  std::memset(technique.lod, index, sizeof(technique.lod));
  technique.passes.copyFrom(passes.items, passes.count);
  return true;
}

}  // namespace

// Thirteen entries. JY_OPENGL_ES, JY_GLSL and JY_CgJyMaterial are defined and every other one is
// undefined, so conditional blocks for the other platforms drop out.
const EffectMaterialCompiler::PlatformMacro EffectMaterialCompiler::kPlatformMacros[13] = {
    {"JY_XBOX360", false}, {"JY_WIIU", false},        {"JY_D3D11", false},        {"JY_OPENGL_ES", true},
    {"JY_GLSL", true},     {"JY_CgJyMaterial", true}, {"JY_PS3", false},          {"JY_PSP2", false},
    {"JY_CTR", false},     {"JY_PS4", false},         {"JY_D3D11_FL10_0", false}, {"JY_D3D11_FL11_0", false},
    {"__XBOX_ONE", false},
};

// ---------------------------------------------------------------- cached form

EffectMaterialCompiler::ParserNode* EffectMaterialCompiler::compile(ConstString source, ConstString fileName,
                                                                    TextFileMessages& messages) {
  // Null data or a negative length is treated as empty text, for the key and the parse alike.
  if (source.data == nullptr || source.length < 0) source = ConstString("", 0);
  const SourceKey key = SourceKey::of(source);
  // A linear search over every compiled source; a hit returns at once without reparsing or adding
  // messages.
  for (std::int32_t i = 0; i < parserNodes.count; ++i) {
    if (parserNodes[i].key == key) return &parserNodes[i];
  }

  messages.fileName = fileName;
  messages.line = 0;
  String preprocessed;
  {
    // The tree is scoped so it is released before parsing starts.
    CppTree tree;
    if (!tree.parse(source, messages)) return nullptr;
    for (const PlatformMacro& macro : kPlatformMacros) {
      if (!tree.resolve_asDefUndef(macro.name, macro.defined, false, messages)) return nullptr;
    }
    tree.simplify();
    tree.get(preprocessed);
  }

  // The compile counts lines of the preprocessed text, from the file's own
  // name again whatever a "#line" set.
  messages.fileName = fileName;
  messages.line = 0;
  ParserNode& node = parserNodes.add();
  node.key = key;
  if (!parse(parseModeGl, preprocessed, node.samplers, node.techniques, messages)) {
    // A failed source is not cached, so a later compile of the same text parses it again and
    // reports its messages again.
    parserNodes.removeAt(parserNodes.count - 1);
    return nullptr;
  }
  // The header is the preprocessed text up to the first occurrence of 'technique', or all of it if
  // there is none.
  const std::int32_t technique = preprocessed.firstIndexOf("technique");
  node.header = PureString(preprocessed.data, technique >= 0 ? technique : preprocessed.length);
  return &node;
}

bool EffectMaterialCompiler::eparse(ConstString source, ConstString fileName, ConstString& header,
                                    StaticArray<EffectRecords::Sampler>& samplers,
                                    StaticArray<EffectRecords::Technique>& techniques,
                                    TextFileMessages& messages) {
  ParserNode* node = compile(source, fileName, messages);
  if (node == nullptr) return false;
  header = node->header.view();
  // The arrays are built from the cached node's records, not from a fresh parse.
  samplers = StaticArray<EffectRecords::Sampler>(node->samplers.items, node->samplers.count);
  techniques = StaticArray<EffectRecords::Technique>(node->techniques.items, node->techniques.count);
  return true;
}

void EffectMaterialCompiler::parse(ConstString source, ConstString fileName, ConstString& header,
                                   StaticArray<EffectRecords::Sampler>& samplers,
                                   StaticArray<EffectRecords::Technique>& techniques) {
  TextFileMessages messages;
  if (eparse(source, fileName, header, samplers, techniques, messages)) return;
  String text;
  // On failure every collected message goes into the fatal report, so this overload returns only
  // when the records are filled.
  text.format("effect source does not compile:\n%n", messages.messages);
  String reason;
  reason.setTerminated(text);
  JY_FATAL(reason.data);
}

void EffectMaterialCompiler::destroy() { parserNodes.destroy(); }

// ---------------------------------------------------------------- text form

bool EffectMaterialCompiler::parse(ParseMode mode, ConstString text,
                                   DynamicArray<EffectRecords::Sampler>& samplers,
                                   DynamicArray<EffectRecords::Technique>& techniques,
                                   TextFileMessages& messages) {
  // Only the two known modes are accepted; any other value ends the program.
  if (mode != parseModeDirect3d && mode != parseModeGl) JY_FATAL("unknown effect parse mode");
  if (text.data == nullptr || text.length < 0) text = ConstString("", 0);
  for (;;) {
    skipBlanks(text, messages);
    if (text.length == 0) break;
    // A line directive is consumed and the loop restarts, so directives may sit between
    // declarations.
    const LineDirective directive = readLineDirective(text, messages);
    if (directive == LineDirective::failed) return false;
    if (directive == LineDirective::read) continue;
    ConstString word;
    // Any other top-level word is read and ignored, so declarations the records do not hold are
    // passed over word by word.
    readWord(text, messages, word);
    if (isSamplerKeyword(word)) {
      if (!parseSampler(text, samplers, messages)) return false;
    } else if (wordIsIgnoreCase(word, "technique")) {
      if (!parseTechnique(mode, text, techniques, messages)) return false;
    }
  }
  // Samplers are optional, but an effect needs at least one technique.
  if (techniques.count == 0) {
    messages.add("no techniques found");
    return false;
  }
  return true;
}

bool EffectMaterialCompiler::handleStateValue(ConstString& text, TextFileMessages& messages, bool& terminated,
                                              PureString stateName, const StateTable& table, std::int32_t& id,
                                              std::int32_t& value) {
  const StateDef* def = nullptr;
  // The lookup is case-insensitive, and the first matching definition wins.
  for (std::int32_t i = 0; i < table.count; ++i) {
    if (equalsIgnoreCase(stateName, PureString(table.defs[i].name))) {
      def = &table.defs[i];
      break;
    }
  }
  if (def == nullptr) {
    report(messages, "unknown state '%n'", stateName);
    return false;
  }
  // id is written before the value is read, so it is set even when the value then fails.
  id = def->id;

  ConstString word;
  if (!readValueWord(text, messages, "<value> expected", word, terminated)) return false;

  switch (def->values->kind) {
    case StateValueKind::integer:
      if (!readInteger(word, value)) {
        messages.add("<integer> expected");
        return false;
      }
      return true;
    case StateValueKind::floatBits:
      if (!word.isFloat()) {
        messages.add("<float> expected");
        return false;
      }
      // The float's bits are stored unchanged, so 1.0 becomes 0x3F800000.
      value = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(word.asFloat()));
      return true;
    case StateValueKind::floatByte:
      if (!readFloatByte(word, value)) {
        messages.add("<float> expected");
        return false;
      }
      return true;
    case StateValueKind::names:
      // Value names are matched case-insensitively, in table order.
      for (std::int32_t i = 0; i < def->values->count; ++i) {
        if (equalsIgnoreCase(word, PureString(def->values->names[i].name))) {
          value = def->values->names[i].value;
          return true;
        }
      }
      report(messages, "unknown value '%n'", word);
      return false;
  }
  // Reached only for a value kind outside the four cases handled above.
  return false;
}

}  // namespace Jy
