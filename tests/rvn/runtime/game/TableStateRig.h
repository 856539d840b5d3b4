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

// Counts the special game end.
struct EndCounter {
  explicit EndCounter(RVNTweaks& tweaks)
      : handler(tweaks, Jy::Delegate<void()>::create<EndCounter, &EndCounter::On>(*this)) {}
  void On() { ++count; }
  int count = 0;
  PlatformLib::EventHandler<void()> handler;
};

}  // namespace TableStateTest
