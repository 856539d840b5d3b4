#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Deterministic sample contents for package entries: text, model-like binary
// records and incompressible noise. Used by the jyz tests and benchmarks.

namespace JyTool {

using Bytes = std::vector<std::uint8_t>;

enum class DataKind { text, binary, noise };

inline const char* dataKindName(DataKind kind) {
  switch (kind) {
    case DataKind::text:
      return "text";
    case DataKind::binary:
      return "binary";
    default:
      return "noise";
  }
}

// English-like words with punctuation and line breaks.
inline Bytes sampleText(std::size_t n, unsigned seed = 1) {
  static const char* const words[] = {"the",    "ball",  "flipper", "ramp",   "bumper", "score",   "light",
                                      "target", "multi", "jackpot", "orbit",  "drain",  "plunger", "table",
                                      "extra",  "bonus", "mode",    "switch", "lamp",   "spinner", "a",
                                      "of",     "and",   "to",      "in",     "is",     "with",    "when"};
  std::mt19937 random(seed);
  Bytes out;
  out.reserve(n);
  while (out.size() < n) {
    const std::string word = words[random() % (sizeof words / sizeof *words)];
    out.insert(out.end(), word.begin(), word.end());
    const unsigned r = random() % 16;
    out.push_back(r == 0 ? '\n' : r == 1 ? ',' : r == 2 ? '.' : ' ');
  }
  out.resize(n);
  return out;
}

// Records of slowly changing little-endian numbers with runs of zeros, like
// the vertex and index data of a model.
inline Bytes sampleBinary(std::size_t n, unsigned seed = 2) {
  std::mt19937 random(seed);
  Bytes out;
  out.reserve(n + 32);
  float x = 0.0f;
  std::uint16_t index = 0;
  while (out.size() < n) {
    if (random() % 64 == 0) {
      out.insert(out.end(), random() % 200, 0);
      continue;
    }
    x += static_cast<float>(random() % 100) * 0.01f;
    const float coords[3] = {x, x * 0.5f, 1.0f};
    const auto* c = reinterpret_cast<const std::uint8_t*>(coords);
    out.insert(out.end(), c, c + sizeof coords);
    index = static_cast<std::uint16_t>(index + random() % 3);
    out.push_back(static_cast<std::uint8_t>(index));
    out.push_back(static_cast<std::uint8_t>(index >> 8));
    out.push_back(static_cast<std::uint8_t>(random() % 4));
  }
  out.resize(n);
  return out;
}

// Incompressible bytes.
inline Bytes sampleNoise(std::size_t n, unsigned seed = 3) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

inline Bytes sampleData(DataKind kind, std::size_t n) {
  switch (kind) {
    case DataKind::text:
      return sampleText(n);
    case DataKind::binary:
      return sampleBinary(n);
    default:
      return sampleNoise(n);
  }
}

}  // namespace JyTool
