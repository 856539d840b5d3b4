#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

// Calls the object's slot of that name as a connection would; false for an
// unknown slot.
template <class T>
bool Call(VXTarget* object, const char* slot, const T& value) {
  const std::int32_t i = object->FindSlot(VXStr::Ref(slot));
  if (i < 0) return false;
  object->GetSlot(static_cast<std::uint32_t>(i)).setter.Call(object, &value);
  return true;
}
inline bool Call(VXTarget* object, const char* slot) { return Call(object, slot, std::int64_t{0}); }

// One probe per signal of the object, named after the signal, receiving it on
// the slot of its value type ("void", "int", "float", "string", "bool"): the
// skeleton's objects and connection lines to add.
struct SignalProbes {
  std::vector<std::pair<std::string, std::string>> objects;
  std::vector<std::string> lines;
  // Probe names may carry a prefix, to tell two objects' signals apart.
  SignalProbes(const std::string& object, const std::vector<std::pair<std::string, std::string>>& signals,
               const std::string& prefix = "") {
    for (const auto& [signal, slot] : signals) {
      objects.emplace_back(prefix + signal, "Probe");
      lines.push_back(object + ".connect(\"" + signal + "\", " + prefix + signal + ", \"" + slot + "\")");
    }
  }
};

inline VXUcs2 Ucs2(const char* utf8) {
  VXUcs2 text;
  text.Set(utf8);
  return text;
}

// The bench's log without the clock and the "Table." of the probe names:
// "setted int 5".
inline std::vector<std::string> Events(const ScriptBench& bench) {
  std::vector<std::string> events;
  for (const std::string& line : bench.Log()) {
    std::string event = line.substr(line.find(' ') + 1);
    if (event.rfind("Table.", 0) == 0) event = event.substr(6);
    events.push_back(event);
  }
  return events;
}

inline std::u16string Units(const VXUcs2& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.data), static_cast<std::size_t>(s.length));
}

// The bench's options for an engine version.
inline ScriptBench::Options AtVersion(std::int32_t version) {
  ScriptBench::Options options;
  options.engineVersion = version;
  return options;
}

// A poke of the script's "Table.p" before the frame of that number.
struct PokeAt {
  int frame;
  const char* signal;
  const char* value;
};

// Runs frames from..to - 1 of dt each, poking first what is due at each.
inline void RunPokedFrames(ScriptBench& bench, const std::vector<PokeAt>& pokes, int from, int to, float dt) {
  for (int frame = from; frame < to; ++frame) {
    for (const PokeAt& poke : pokes) {
      if (poke.frame == frame) {
        ASSERT_TRUE(bench.Poke("Table.p", poke.signal, poke.value));
      }
    }
    bench.Frame(dt);
  }
}

}  // namespace StockTest
