// Configuration text from outside (download headers, server data): loading
// either succeeds or reports, lookups stay inside the tree, and copies compare
// equal to their originals. A 0xFF byte splits the input into two texts that
// are loaded into the same tree, so merging is exercised too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Config.h"

namespace {

void walk(const Jy::ConfigValue& value, int depth) {
  if (depth > 2 * Jy::Config::kMaxDepth + 4) std::abort();
  const std::int32_t n = value.nElements();
  if (value.isArray()) {
    for (std::int32_t i = 0; i < n; ++i) walk(value[i], depth + 1);
  } else if (value.isStruct()) {
    for (const Jy::ConfigNode& node : value.structure->nodes) walk(node.value, depth + 1);
  } else if (value.isText()) {
    (void)value.isS32();
    (void)value.isS64();
    (void)value.isFloat();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const void* split = std::memchr(data, 0xFF, size);
  const std::size_t firstSize =
      split != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(split) - data) : size;
  JyFuzz::guard([&] {
    Jy::Config config;
    Jy::TextFileMessages messages;
    messages.fileName = "fuzz.cfg";
    const bool first = config.load(Jy::ConstString(text, static_cast<std::int32_t>(firstSize)), messages);
    if (!first && config.nodes.count != 0) std::abort();
    if (split != nullptr) {
      const bool second = config.load(
          Jy::ConstString(text + firstSize + 1, static_cast<std::int32_t>(size - firstSize - 1)), messages);
      if (!second && config.nodes.count != 0) std::abort();
    }

    for (const Jy::ConfigNode& node : config.nodes) {
      walk(node.value, 1);
      const Jy::ConfigValue* found = config.findConfigValue(node.name);
      if (found != &node.value) std::abort();
      std::int32_t i = 0;
      float f = 0;
      (void)config.egetl(node.name, i);
      (void)config.egetl(node.name, f);
      if (node.value.isStruct()) {
        for (const Jy::ConfigNode& inner : node.value.structure->nodes) {
          Jy::String dotted;
          dotted.format("%n.%n", node.name, inner.name);
          if (config.findConfigValue(dotted) != &inner.value) std::abort();
        }
      }
    }
    // The fatal forms: either a value or the fatal stop.
    if (config.nodes.count > 0) {
      JyFuzz::guard([&] {
        std::int32_t i = 0;
        config.getl(config.nodes[0].name, i);
      });
    }

    Jy::ConfigValue whole;
    whole.makeStruct() = config;
    const Jy::ConfigValue copy = whole;
    if (!(copy == whole)) std::abort();
  });
  return 0;
}
