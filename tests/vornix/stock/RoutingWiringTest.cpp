// A table's mode selector wired from routing objects: mode buttons into a
// collector that sets a number, a state case and a state switch routing the
// ball events by that number, and reporters spread over the script feeding
// one report box. Assert boxes on every spare output change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/StateHolder.h"

using StockTest::Skeleton;

namespace {

std::string ModeSelector(bool withAsserts) {
  std::vector<std::string> lines = {
      "p1.connect(\"void\", col, \"Select_01\")",
      "p2.connect(\"void\", col, \"Select_02\")",
      "p3.connect(\"void\", col, \"Select_05\")",
      "n.Number = 0",
      "col.connect(\"Output\", n, \"set\")",
      "sc.StateHolder = n",
      "sc.RangeCheck = True",
      "ss.StateHolder = n",
      "ss.limit_1 = 0",
      "ss.limit_2 = 2",
      "ss.limit_3 = 5",
      "pi.connect(\"int\", sc, \"input\")",
      "pj.connect(\"int\", ss, \"input\")",
      "sc.connect(\"Signal1\", r1, \"report\")",
      "sc.connect(\"Signal2\", r2, \"report\")",
      "sc.connect(\"Signal5\", pr, \"int\")",
      "ss.connect(\"Signal1\", pr, \"int\")",
      "ss.connect(\"Signal2\", r3, \"report\")",
      "ss.connect(\"Signal3\", pr, \"int\")",
      "r1.ReportBox = box",
      "r2.ReportBox = box",
      "r3.ReportBox = box",
      "box.connect(\"Report\", pr, \"int\")",
  };
  if (withAsserts) {
    lines.insert(lines.end(),
                 {"sc.connect(\"outOfRange\", a0, \"input\")", "ss.connect(\"Else\", a1, \"input\")",
                  "pi.connect(\"float\", a2, \"input\")", "sc.connect(\"Signal0\", a1, \"input\")",
                  "pj.connect(\"string\", a3, \"input\")", "a1.haFalse_akkor_megall = 'mode'"});
  }
  return Skeleton({{"p1", "Poke"},
                   {"p2", "Poke"},
                   {"p3", "Poke"},
                   {"pi", "Poke"},
                   {"pj", "Poke"},
                   {"col", "Collector8"},
                   {"n", "IntNumber"},
                   {"sc", "StateCaseINT8"},
                   {"ss", "StateSwitchINT3"},
                   {"r1", "ReporterINT"},
                   {"r2", "ReporterINT"},
                   {"r3", "ReporterINT"},
                   {"box", "ReportBoxINT"},
                   {"pr", "Probe"},
                   {"a0", "AssertBoxVOID"},
                   {"a1", "AssertBoxINT"},
                   {"a2", "AssertBoxFLOAT"},
                   {"a3", "AssertBoxSTRING"}},
                  lines);
}

// Before any mode (number 0), then modes 1, 2 and 5: one event of each
// kind per mode.
std::vector<std::string> Play(bool withAsserts) {
  ScriptBench bench{ScriptBench::Options{}};
  EXPECT_TRUE(bench.LoadText(ModeSelector(withAsserts))) << bench.Error();
  const char* const modes[] = {nullptr, "p1", "p2", "p3"};
  std::int32_t round = 0;
  for (const char* mode : modes) {
    if (mode != nullptr) {
      EXPECT_TRUE(bench.Poke(mode, "void", ""));
    }
    EXPECT_TRUE(bench.Poke("pi", "int", std::to_string(10 + round)));
    EXPECT_TRUE(bench.Poke("pj", "int", std::to_string(20 + round)));
    EXPECT_TRUE(bench.Poke("pi", "float", "1"));
    EXPECT_TRUE(bench.Poke("pj", "string", "x"));
    ++round;
    bench.Frame(0.5f);
  }
  // The number holds the last mode.
  EXPECT_EQ(StockTest::Find<StateHolder>(bench, "n")->GetState(), 5);
  return bench.Log();
}

TEST(RoutingWiring, TheModeNumberRoutesEveryEventAndTheReportsMeetInOrder) {
  const std::vector<std::string> expected = {
      // mode 0: the state case's Signal0 is free, the switch's first port reached
      "0.0000 Table.pr int 20",
      // mode 1: r1 through the box, then the switch's first port
      "0.5000 Table.pr int 11", "0.5000 Table.pr int 21",
      // mode 2: r2 and r3 through the box
      "1.0000 Table.pr int 12", "1.0000 Table.pr int 22",
      // mode 5: the direct outputs
      "1.5000 Table.pr int 13", "1.5000 Table.pr int 23"};
  EXPECT_EQ(Play(false), expected);
}

TEST(RoutingWiring, AssertBoxesEverywhereChangeNothing) { EXPECT_EQ(Play(true), Play(false)); }

}  // namespace
