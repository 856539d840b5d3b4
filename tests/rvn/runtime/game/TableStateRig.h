#pragma once

// The script-only running table of the ball classes' tests with the table
// system objects registered: rule tweaks, game types, on-screen buttons,
// the table guide and the debug objects on a game that runs without a host.

#include <string>
#include <utility>
#include <vector>

#include "rvn/runtime/TableSystemTypes.h"
#include "tests/rvn/balls/BallsTestTable.h"

namespace TableStateTest {

inline BallsTest::Table MakeTable(const std::vector<std::pair<std::string, std::string>>& objects,
                                  const std::vector<std::string>& lines) {
  RegisterTableSystemTypes();
  return BallsTest::Table(objects, lines);
}

// The demo game's script with more objects (name, type), each type listed
// anew, and more lines.
inline std::string WithObjects(std::string script,
                               const std::vector<std::pair<std::string, std::string>>& objects,
                               const std::vector<std::string>& lines = {}) {
  const std::size_t list = script.find("setupTypeTable([\n") + 17;
  std::size_t listEnd = script.find("])\n", list);
  std::int32_t types = 0;
  for (std::size_t at = script.find("    \"", list); at < listEnd; at = script.find("    \"", at + 1))
    ++types;
  for (const auto& [name, type] : objects) {
    const std::string entry = "    \"" + type + "\",\n";
    script.insert(listEnd, entry);
    listEnd += entry.size();
    script += name + " = obj(" + std::to_string(types++) + ", \"Table." + name + "\")\n";
  }
  for (const std::string& line : lines) script += line + "\n";
  return script;
}

// Counts the special game end.
struct EndCounter {
  explicit EndCounter(RVNTweaks& tweaks)
      : handler(tweaks, Jy::Delegate<void()>::create<EndCounter, &EndCounter::On>(*this)) {}
  void On() { ++count; }
  int count = 0;
  PlatformLib::EventHandler<void()> handler;
};

}  // namespace TableStateTest
