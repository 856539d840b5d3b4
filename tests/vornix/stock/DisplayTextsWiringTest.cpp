// A table's display texts wired from stock objects and run on the bench: a
// formatted ball text appended to a text variable, a score every third hit,
// award names from an array walked on each alarm, and a state array read by
// a counter's state; then the same run saved and reloaded halfway.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockHost.h"
#include "StockTestSupport.h"

using StockTest::Skeleton;

namespace {

// Built once on first use and shared by every bench. A void poke appends "Ball 2" to line, and
// line logs its whole text. An int counts a hit, and every third hit scores. A float sets the
// timer, whose alarm reads the next award. A bool reads bonus at the hit counter's state.
const std::string& DisplayScript() {
  static const std::string text = Skeleton({{"p", "Poke"},
                                            {"t", "Timer"},
                                            {"awards", "ArraySTRING8"},
                                            {"ball", "ConstINT"},
                                            {"ballText", "Cast_INT_STRING"},
                                            {"line", "String"},
                                            {"hits", "CounterFilterINT"},
                                            {"score", "Point2Str"},
                                            {"bonus", "StateArrayINT4"},
                                            {"bonusText", "Cast_INT_STRING"},
                                            {"pr", "Probe"}},
                                           {"awards.Item0 = 'AWARD_1'",
                                            "awards.Item1 = 'AWARD_2'",
                                            "awards.Item2 = 'Bonus'",
                                            "ball.Const = 2",
                                            "ballText.formating = 'Ball %d'",
                                            "hits.expression = \"Every Occurrence (mod)\"",
                                            "hits.limit = 3",
                                            "bonus.StateHolder = hits",
                                            "bonus.Item0 = 100",
                                            "bonus.Item1 = 2500",
                                            "bonusText.formating = '%05d'",
                                            "p.connect(\"void\", ball, \"get\")",
                                            "ball.connect(\"number\", ballText, \"cast\")",
                                            "ballText.connect(\"signal\", line, \"add\")",
                                            "line.connect(\"changed\", pr, \"string\")",
                                            "p.connect(\"int\", hits, \"input\")",
                                            "hits.connect(\"true\", score, \"point\")",
                                            "score.connect(\"str\", pr, \"string\")",
                                            "p.connect(\"float\", t, \"setAlarmDelta\")",
                                            "t.connect(\"alarm\", awards, \"get\")",
                                            "awards.connect(\"item\", pr, \"string\")",
                                            "awards.connect(\"noItem\", pr, \"void\")",
                                            "p.connect(\"bool\", bonus, \"get\")",
                                            "bonus.connect(\"item\", bonusText, \"cast\")",
                                            "bonusText.connect(\"signal\", pr, \"string\")"});
  return text;
}

using StockTest::PokeAt;
// Each entry is a frame, a value type and the poked text. Hits fall at frames 2, 3, 4 and 22, 23,
// 24, so the third and sixth hits are at frames 4 and 24. The seventh hit, at frame 33, brings the
// state back to 0.
const std::vector<PokeAt> kPokes = {
    {1, "void", ""},      {2, "int", "1000000"},  {3, "int", "2000000"}, {4, "int", "3000000"},
    {5, "float", "0.25"}, {10, "float", "0.25"},  {14, "bool", ""},      {15, "float", "0.25"},
    {20, "void", ""},     {22, "int", "1234567"}, {23, "int", "5"},      {24, "int", "6000000"},
    {25, "bool", ""},     {26, "float", "0.25"},  {32, "float", "0.25"}, {33, "int", "1"},
    {34, "bool", ""},
};
// Forty frames of 0.1 cover every poke, the last at frame 34, and the alarm it sets.
constexpr float kDt = 0.1f;
constexpr int kFrames = 40;

// The split test relies on running from..saveAt and then saveAt..kFrames covering the same frames
// and pokes as one run of 0..kFrames.
void RunFrames(ScriptBench& bench, int from, int to) {
  StockTest::RunPokedFrames(bench, kPokes, from, to, kDt);
}

// The logged values without the clock.
std::vector<std::string> Values(const std::vector<std::string>& log) {
  std::vector<std::string> values;
  // Keeps the text after the first space. A line with no space gives npos + 1 == 0 and is kept
  // whole.
  for (const std::string& line : log) values.push_back(line.substr(line.find(' ') + 1));
  return values;
}

// Host texts for the current language, keyed as the script names them. The expected "Freispiel"
// and "Millionen" come from this table, not the English one.
const StockTest::HostTables::Entries kCurrent = {{"AWARD_1", "Freispiel"},
                                                 {"AWARD_2", "Multiball"},
                                                 {"Million", "Million"},
                                                 {"Million_s", "Millionen"},
                                                 {"Score_Separator_Char", "."}};
// The English table lacks the separator entry.
const StockTest::HostTables::Entries kEnglish = {
    {"AWARD_1", "Extra Ball"}, {"AWARD_2", "Multiball"}, {"Million", "Million"}, {"Million_s", "Millions"}};

TEST(DisplayTexts, BallScoreAwardAndBonusTextsAsTheTableShowsThem) {
  StockTest::HostTables host(kCurrent, kEnglish);
  ScriptBench bench{host.Options()};
  ASSERT_TRUE(bench.LoadText(DisplayScript()));
  RunFrames(bench, 0, kFrames);
  // The void poke at frame 20 appends a second "Ball 2", so line logs both. The float alarms read
  // items 0, 1 and 2 in turn, and the fourth finds nothing, so noItem logs void.
  EXPECT_EQ(Values(bench.Log()), (std::vector<std::string>{
                                     "Table.pr string \"Ball 2\"",
                                     "Table.pr string \"3 Millionen\"",  // the third hit
                                     "Table.pr string \"Freispiel\"",
                                     "Table.pr string \"Multiball\"",
                                     "Table.pr string \"02500\"",  // after the third hit the state is 1
                                     "Table.pr string \"Bonus\"",
                                     "Table.pr string \"Ball 2Ball 2\"",
                                     "Table.pr string \"6 Millionen\"",  // the sixth hit
                                     "Table.pr string \"02500\"",
                                     "Table.pr void",              // the fourth award is absent
                                     "Table.pr string \"00100\"",  // after the seventh hit the state is 0
                                     "Table.pr void",
                                 }));
}

TEST(DisplayTexts, ARunSavedAndReloadedHalfwayShowsTheSameTexts) {
  StockTest::HostTables host(kCurrent, kEnglish);
  ScriptBench whole{host.Options()};
  ASSERT_TRUE(whole.LoadText(DisplayScript()));
  RunFrames(whole, 0, kFrames);
  // The save points fall before the third hit, between alarms, on the frame of the sixth hit and
  // after it. The restore must carry the hit count, the array position, line's text and any
  // pending alarm.
  for (const int saveAt : {3, 12, 21, 24, 30}) {
    ScriptBench first{host.Options()};
    ASSERT_TRUE(first.LoadText(DisplayScript()));
    RunFrames(first, 0, saveAt);
    const std::vector<std::uint8_t> state = first.Save();
    ScriptBench second{host.Options()};
    ASSERT_TRUE(second.LoadText(DisplayScript()));
    ASSERT_TRUE(second.Restore(state));
    RunFrames(second, saveAt, kFrames);
    std::vector<std::string> log = first.Log();
    log.insert(log.end(), second.Log().begin(), second.Log().end());
    // The comparison includes the clock stamps, so the restored run must also resume at the saved
    // clock.
    EXPECT_EQ(log, whole.Log()) << "saved at " << saveAt;
  }
}

}  // namespace
