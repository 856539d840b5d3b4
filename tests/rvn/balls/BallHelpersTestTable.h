#pragma once

// The demo game with extra objects for the ball helpers: the demo game's
// script with the given objects and lines appended, and the sounds "hit"
// and "clack" on disk.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rvn/balls/BallTypes.h"
#include "tests/rvn/balls/DemoGameTable.h"
#include "tools/sfx/WavWriter.h"

namespace BallsTest {

struct Extras {
  std::vector<std::pair<std::string, std::string>> objects;
  std::vector<std::string> lines;
};

inline Extras& PendingExtras() {
  static Extras extras;
  return extras;
}

// Appends the pending objects (new types at the end of the type table) and
// lines to a skeleton in the demo game's text form.
inline std::string AppendExtras(std::string script) {
  const std::string open = "setupTypeTable([\n";
  const std::size_t begin = script.find(open) + open.size();
  const std::size_t end = script.find("])\n", begin);
  std::vector<std::string> types;
  for (std::size_t at = begin; at < end;) {
    const std::size_t first = script.find('"', at);
    const std::size_t last = script.find('"', first + 1);
    types.push_back(script.substr(first + 1, last - first - 1));
    at = script.find('\n', last) + 1;
  }
  std::string added;
  std::string build;
  for (const auto& [name, type] : PendingExtras().objects) {
    std::size_t index = 0;
    while (index < types.size() && types[index] != type) ++index;
    if (index == types.size()) {
      types.push_back(type);
      added += "    \"" + type + "\",\n";
    }
    build += name + " = obj(" + std::to_string(index) + ", \"Table." + name + "\")\n";
  }
  script.insert(end, added);
  script += build;
  for (const std::string& line : PendingExtras().lines) script += line + "\n";
  return script;
}

inline void AddSounds(JyTest::FakeFileSystem& files) {
  for (const char* name : {"hit.wav", "clack.wav"})
    files.put(name, JyTool::encodeWav(JyTool::signalOf(1, 22050, {0, 800, -800, 0})));
}

inline std::unique_ptr<DemoGame> HelperGame(const std::vector<std::pair<std::string, std::string>>& objects,
                                            const std::vector<std::string>& lines) {
  RegisterAll();  // the demo game's classes and the tests' own ("Rec")
  RegisterBallHelperTypes();
  PendingExtras() = {objects, lines};
  return std::make_unique<DemoGame>(&AppendExtras, &AddSounds);
}

}  // namespace BallsTest
