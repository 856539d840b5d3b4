#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/sensor/Ramp.h"
#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using Strings = std::vector<std::string>;

constexpr float kR = 0.0135f;

// A ball sent up the demo table's ramp lane through its head and tail
// sensors, with the ramp's threshold in seconds.
Strings Shot(const std::string& threshold, float speed) {
  std::vector<std::pair<std::string, std::string>> objects = {{"mode", "ResourceOwner"},
                                                              {"head", "PolySensor"},
                                                              {"tail", "PolySensor"},
                                                              {"off", "PolySensor"},
                                                              {"ramp", "Ramp"}};
  std::vector<std::string> lines = {"head.Geometry = \"ramp_head\"",
                                    "tail.Geometry = \"ramp_tail\"",
                                    "off.Geometry = \"ramp_off\"",
                                    "ramp.head = head",
                                    "ramp.tail = tail",
                                    "ramp.off = off",
                                    "ramp.Owner = mode",
                                    "ramp.AutoOn = True",
                                    "ramp.threshold = " + threshold};
  MechanismsTest::Watch("ramp", {{"hit", "v"}}, objects, lines);
  Table t(objects, lines);
  EXPECT_TRUE(t.Ok()) << t.error;
  if (!t.Ok()) return {"refused"};
  t.StartGame();
  t.Call("mode", "activate");
  t.Put(0, {0.33f, kR, 0.68f}, {0.0f, 0.0f, -speed});
  t.Frames(2);
  MechanismsTest::TakeLog();
  // Up the lane until the ball passed the tail or turned back.
  for (int i = 0; i < 120 && t.Ball().position.z > 0.5f && t.Ball().velocity.z < 0.0f; ++i) t.Frame();
  EXPECT_LT(t.Ball().position.z, 0.52f) << "the ball did not reach the tail";
  return MechanismsTest::TakeLog();
}

TEST(RampTableTest, ABallUpTheLaneScoresWithinTheThreshold) {
  EXPECT_EQ(Shot("3.0", 1.5f), Strings{"ramp_hit"});
  // The same shot takes longer than a hundredth of a second from head to tail.
  EXPECT_EQ(Shot("0.01", 1.5f), Strings{});
}

}  // namespace

namespace {

TEST(RampTableTest, AListenerWithoutItsSensorsOrOwnerRefusesTheTable) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"l.Owner = mode"}, "\"sensor\""},
      {{"l.sensor = head"}, "\"Owner\""},
      {{"l.sensor = head", "l.Owner = mode", "r.Owner = mode", "r.head = head"}, "\"tail\""},
  };
  for (const auto& [lines, named] : cases) {
    std::vector<std::string> all = {"head.Geometry = \"ramp_head\"", "r.head = head", "r.tail = head",
                                    "r.Owner = mode"};
    all.insert(all.end(), lines.begin(), lines.end());
    // The last assignment wins: the third case takes the ramp's tail away.
    if (named == "\"tail\"") all.push_back("r.tail = None");
    Table t({{"mode", "ResourceOwner"}, {"head", "PolySensor"}, {"l", "SensorInterface"}, {"r", "Ramp"}},
            all);
    EXPECT_FALSE(t.Ok()) << named;
    EXPECT_NE(t.error.find(named), std::string::npos) << t.error;
  }
}

}  // namespace
