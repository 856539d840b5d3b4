#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/vxrun/ScriptBench.h"
#include "vornix/VXEngine.h"

namespace StockTest {

// A text skeleton of the objects (short name, type) in order, then the
// lines (properties and connections) as given.
inline std::string Skeleton(const std::vector<std::pair<std::string, std::string>>& objects,
                            const std::vector<std::string>& lines) {
  std::vector<std::string> types;
  std::string build;
  for (const auto& [name, type] : objects) {
    std::size_t index = 0;
    while (index < types.size() && types[index] != type) ++index;
    if (index == types.size()) types.push_back(type);
    build += name + " = obj(" + std::to_string(index) + ", \"Table." + name + "\")\n";
  }
  std::string text = "setupTypeTable([\n";
  for (const std::string& type : types) text += "    \"" + type + "\",\n";
  text += "])\nbd = \"Bench\"\ndef build():\n" + build;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

template <class T>
T* Find(ScriptBench& bench, const char* name) {
  return static_cast<T*>(bench.Engine().FindObjectByShortID(VXStr::Ref(name)));
}

inline std::string Text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

inline std::u16string Units(const VXUcs2& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.data), static_cast<std::size_t>(s.length));
}

}  // namespace StockTest
