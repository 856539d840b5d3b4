#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <utility>

#include "tools/demotable/DemoTable.h"

namespace {

// The demo game's script is put together from many parts: a name given
// twice makes one object hide another, and a signal connected twice keeps
// only its last receiver, both without a word from the table.
TEST(DemoScript, EachObjectIsNamedOnceAndEachSignalConnectedOnce) {
  for (const std::int32_t balls : {1, 2, 3}) {
    for (const bool playfield : {false, true}) {
      SCOPED_TRACE(std::to_string(balls) + (playfield ? " balls, playfield" : " balls"));
      const std::string script = DemoTable::gameScript(balls, playfield);
      std::map<std::string, int> names;
      const std::regex object(R"(^(\w+) = obj\()", std::regex::multiline);
      for (auto it = std::sregex_iterator(script.begin(), script.end(), object); it != std::sregex_iterator();
           ++it)
        ++names[(*it)[1]];
      EXPECT_GT(names.size(), 10u);
      for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << name;
      std::map<std::pair<std::string, std::string>, int> connections;
      const std::regex connect(R"re(^(\w+)\.connect\("(\w+)")re", std::regex::multiline);
      for (auto it = std::sregex_iterator(script.begin(), script.end(), connect);
           it != std::sregex_iterator(); ++it)
        ++connections[{(*it)[1], (*it)[2]}];
      for (const auto& [signal, count] : connections)
        EXPECT_EQ(count, 1) << signal.first << "." << signal.second;
    }
  }
}

}  // namespace
