#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace BvxTool {

// A synthetic text skeleton over registered script types, for benchmarks and
// fuzz corpora: a type table of the given types, objects of them in turn,
// property lines with values of each property's kind (numbers, words,
// texts, enumeration labels, number arrays, references to earlier objects of
// the referenced type or None) and connections of random signals to random
// slots that take their values. Properties whose kind it cannot write are left at their defaults.
// The same options give the same text.
struct GeneratorOptions {
  std::vector<std::string> types;
  std::int32_t objects = 8000;
  std::int32_t properties = 30000;
  std::int32_t connections = 6000;
  std::uint32_t seed = 1;
};

// False, with the reason, for an unregistered type or no types at all.
bool GenerateSkeleton(const GeneratorOptions& options, std::string& text, std::string& error);

}  // namespace BvxTool
