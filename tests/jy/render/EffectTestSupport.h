/*
 * Helpers that turn engine containers and strings into standard types so tests can compare them
 * with gtest, and a one-shot run of the effect text parser that keeps its success flag, sampler
 * and technique records, and the messages it reported.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "jy/render/EffectMaterialCompiler.h"

namespace EffectTest {

using States = std::vector<std::pair<std::int32_t, std::int32_t>>;

inline States statesOf(const Jy::StaticArrayBase<Jy::StateEntry>& states) {
  States out;
  for (const Jy::StateEntry& entry : states) out.emplace_back(entry.id, entry.value);
  return out;
}

// A null data pointer gives an empty string; otherwise exactly length bytes are copied, so
// embedded zero bytes are kept.
inline std::string textOf(const Jy::PureString& text) {
  return text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

inline std::string textOf(const Jy::IString& text) { return textOf(text.view()); }

// One run of the text form: its results and what it reported.
struct TextCompile {
  bool ok = false;
  std::string messages;
  Jy::DynamicArray<Jy::EffectRecords::Sampler> samplers;
  Jy::DynamicArray<Jy::EffectRecords::Technique> techniques;

  TextCompile(const std::string& text, Jy::EffectMaterialCompiler::ParseMode mode) {
    Jy::TextFileMessages collected;
    collected.fileName = "t.fx";
    ok = Jy::EffectMaterialCompiler::parse(
        mode, Jy::ConstString(text.data(), static_cast<std::int32_t>(text.size())), samplers, techniques,
        collected);
    messages = textOf(collected.messages);
  }
};

}  // namespace EffectTest
