// Effect source from model files and downloaded tables. The preprocessor
// parses or reports; a parsed text prints back as it came, except that
// directive lines end in a bare line feed; deciding blocks while keeping lines
// keeps the line count. The compiler's text form, in both vocabularies, and
// the cached form compile or report, and what they hand out is well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jy/render/CppTree.h"
#include "jy/render/EffectMaterialCompiler.h"

namespace {

std::string printed(const Jy::CppTree& tree) {
  Jy::String text;
  tree.get(text);
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// Drops carriage returns before a line feed or the end, and one final line
// feed: what printing may change.
std::string lineEndsNormalised(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      std::size_t j = i;
      while (j < text.size() && text[j] == '\r') ++j;
      if (j == text.size() || text[j] == '\n') {
        i = j - 1;
        continue;
      }
    }
    out += text[i];
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::size_t lineFeeds(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

void checkPreprocessor(const Jy::ConstString& source, const std::string& input) {
  Jy::CppTree tree;
  Jy::TextFileMessages messages;
  if (!tree.parse(source, messages)) {
    if (messages.messages.length <= 0) std::abort();
    return;
  }
  const std::string once = printed(tree);
  if (lineEndsNormalised(once) != lineEndsNormalised(input)) std::abort();

  Jy::CppTree kept;
  kept = tree;
  if (printed(kept) != once) std::abort();
  bool decided = true;
  for (const char* name : {"A", "JY_GLSL"}) {
    decided = decided && kept.resolve_asDefUndef(name, name[0] == 'A', true, messages);
  }
  if (decided && lineFeeds(printed(kept)) != lineFeeds(once)) std::abort();

  for (const Jy::EffectMaterialCompiler::PlatformMacro& macro : Jy::EffectMaterialCompiler::kPlatformMacros) {
    if (!tree.resolve_asDefUndef(macro.name, macro.defined, false, messages)) return;
  }
  tree.simplify();
  const std::string simplified = printed(tree);
  tree.simplify();
  if (printed(tree) != simplified) std::abort();
}

void checkTechniques(const Jy::StaticArrayBase<Jy::EffectRecords::Technique>& techniques) {
  if (techniques.count <= 0) std::abort();
  for (std::int32_t i = 0; i < techniques.count; ++i) {
    const Jy::EffectRecords::Technique& technique = techniques[i];
    if (technique.passes.count <= 0) std::abort();
    for (const std::uint8_t level : technique.lod) {
      if (level != i) std::abort();
    }
  }
}

void checkCompiler(const Jy::ConstString& source) {
  for (const auto mode :
       {Jy::EffectMaterialCompiler::parseModeDirect3d, Jy::EffectMaterialCompiler::parseModeGl}) {
    Jy::DynamicArray<Jy::EffectRecords::Sampler> samplers;
    Jy::DynamicArray<Jy::EffectRecords::Technique> techniques;
    Jy::TextFileMessages messages;
    if (Jy::EffectMaterialCompiler::parse(mode, source, samplers, techniques, messages)) {
      checkTechniques(techniques);
    } else if (messages.messages.length <= 0) {
      std::abort();
    }
  }

  Jy::EffectMaterialCompiler compiler;
  Jy::ConstString header;
  Jy::StaticArray<Jy::EffectRecords::Sampler> samplers;
  Jy::StaticArray<Jy::EffectRecords::Technique> techniques;
  Jy::TextFileMessages messages;
  if (!compiler.eparse(source, "fuzz.fx", header, samplers, techniques, messages)) {
    if (messages.messages.length <= 0 || compiler.parserNodes.count != 0) std::abort();
    return;
  }
  checkTechniques(techniques);
  const Jy::SourceKey key = Jy::SourceKey::of(source);
  if (compiler.parserNodes.count != 1 || compiler.parserNodes[0].key != key) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Jy::ConstString source(input.data(), static_cast<std::int32_t>(input.size()));
  // Outside text never reaches the fatal stop: the default handler prints
  // its reason and aborts, a finding.
  checkPreprocessor(source, input);
  checkCompiler(source);
  return 0;
}
