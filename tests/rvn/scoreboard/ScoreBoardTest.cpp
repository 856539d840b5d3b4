/*
 * Tests the score board through script-built tables: the multiplier's rounding and saturation, the
 * order of the score signals and the frame's top score, the best minute taken from the score log,
 * a Score object's text and "nothing added" signals, and reading and writing score log entries.
 * The Scoring fixture registers the types, clears the shared probe log and gives the host the
 * English words for millions. StartBoard wires the board's "score" and "scoreAdded" signals to
 * probes. Each probe appends its script name and the value to one static log, so expectations
 * compare signal order directly.
 */
#include "rvn/scoreboard/ScoreBoard.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/runtime/VXTable.h"
#include "tests/rvn/dotmatrix/MessageTestSupport.h"

using DotMatrixTest::Table;
using StockTest::Call;

namespace {

// Logs the signals it receives as "<probe> <value>".
class ScoreProbe : public VXTargetClass<ScoreProbe, VXTarget> {
 public:
  // The log is shared by every probe and cleared in SetUp.
  static inline std::vector<std::string> sLog;
  static void DescribeType(VXTypeBuilder<ScoreProbe>& type) {
    type.Name("ScoreProbe");
    type.Slot<&ScoreProbe::OnInt>("int");
    type.Slot<&ScoreProbe::OnText>("text");
    type.Slot<&ScoreProbe::OnVoid>("void");
  }
  void OnInt(const std::int64_t& n) {
    sLog.push_back(DotMatrixTest::ShortName(this) + " " + std::to_string(n));
  }
  void OnText(const VXUcs2& text) {
    std::string s;
    // Keeps the low byte of each UCS-2 unit, which is enough for the ASCII texts compared here.
    for (std::int32_t i = 0; i < text.length; ++i) s += static_cast<char>(text.data[i]);
    sLog.push_back(DotMatrixTest::ShortName(this) + " " + s);
  }
  void OnVoid() { sLog.push_back(DotMatrixTest::ShortName(this)); }
};

std::string Text(const VXUcs2& text) {
  std::string s;
  for (std::int32_t i = 0; i < text.length; ++i) s += static_cast<char>(text.data[i]);
  return s;
}

class Scoring : public DotMatrixTest::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    RegisterScoreBoardTypes();
    VXRegisterTypes<ScoreProbe>();
    ScoreProbe::sLog.clear();
    // "Million" is the singular and "Million_s" the plural; adding 2000000 reads "2 Millions".
    host.english["Million"] = "Million";
    host.english["Million_s"] = "Millions";
    host.current = host.english;
  }
  std::unique_ptr<Table> StartBoard(std::vector<std::string> lines = {}) {
    std::vector<std::string> all = {"sb.connect(\"score\", score, \"int\")",
                                    "sb.connect(\"scoreAdded\", scoreAdded, \"int\")"};
    all.insert(all.end(), lines.begin(), lines.end());
    return Start({{"sb", "ScoreBoard"},
                  {"score", "ScoreProbe"},
                  {"scoreAdded", "ScoreProbe"},
                  {"s", "Score"},
                  {"added", "ScoreProbe"},
                  {"none", "ScoreProbe"}},
                 all);
  }
};

TEST_F(Scoring, TheMultiplierMultipliesWholeFactorsExactlyAndRoundsOthersHalfUp) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    float factor;
    std::int64_t points;
    std::int64_t added;
  };
  // 1.5 times 3 is 4.5, which rounds half up to 5. NaN gives 0. The infinities, 1e30 times 2, and
  // 3 times half of either extreme clamp to the int64 limits instead of wrapping.
  const Case cases[] = {
      {2.0f, 1250, 2500},
      {1.5f, 3, 5},
      {0.0f, 1000, 0},
      {1.0f, -40, -40},
      {3.0f, kMax / 2, kMax},  // saturated, not wrapped
      {3.0f, kMin / 2, kMin},
      {std::nanf(""), 1000, 0},
      {std::numeric_limits<float>::infinity(), 1000, kMax},
      {-std::numeric_limits<float>::infinity(), 1000, kMin},
      {1.0e30f, 2, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.factor) + " x " + std::to_string(c.points));
    EXPECT_EQ(ScoreBoard::Multiplied(c.points, c.factor), c.added);
  }
}

TEST_F(Scoring, AddScoreTellsTheAddedPointsBeforeTheNewScoreAndKeepsTheFrameTop) {
  auto t = StartBoard();
  auto* board = t->Find<ScoreBoard>("sb");
  board->Score = 1000;
  // The log shows the added 300 signalled before the new total of 1300.
  EXPECT_EQ(Text(board->AddScore(300, nullptr, true)), "300");
  EXPECT_EQ(ScoreProbe::sLog, (std::vector<std::string>{"scoreAdded 300", "score 1300"}));
  EXPECT_EQ(t->table->frameTopScore, 300);
  board->AddScore(200, nullptr, true);
  EXPECT_EQ(t->table->frameTopScore, 300) << "the frame keeps its biggest score";
  EXPECT_EQ(Text(board->AddScore(2000000, nullptr, true)), "2 Millions");
  EXPECT_EQ(Text(board->AddScore(-5, nullptr, true)), "-5");
  EXPECT_EQ(board->Score, 2001495);
  t->table->ProcessCoreVX(0.01f);
  // Processing one frame of 0.01 s ends it and clears the top score.
  EXPECT_EQ(t->table->frameTopScore, 0) << "the frame's end clears it";

  board->ScoreMultiplyer = 0.0f;
  ScoreProbe::sLog.clear();
  // A zero multiplier and a disabled board both return empty text and send no signal.
  EXPECT_EQ(board->AddScore(100, nullptr, true).length, 0);
  board->ScoreMultiplyer = 1.0f;
  board->Enabled = false;
  EXPECT_EQ(board->AddScore(100, nullptr, true).length, 0);
  EXPECT_TRUE(ScoreProbe::sLog.empty());
  board->Score = std::numeric_limits<std::int64_t>::max() - 1;
  board->Enabled = true;
  board->AddScore(100, nullptr, true);
  EXPECT_EQ(board->Score, std::numeric_limits<std::int64_t>::max()) << "the score saturates";
}

TEST_F(Scoring, TheBestMinuteCountsTheLastSixtySecondsOfGameTime) {
  auto t = StartBoard();
  auto* board = t->Find<ScoreBoard>("sb");
  board->StartScoreLog();
  EXPECT_EQ(board->GetScoreSpeed(), 0.0f);
  struct Step {
    float at;
    std::int64_t best;
    std::int32_t logged;
  };
  // At 75 s the entry from 10 s is 65 s old and outside the minute. The window then holds 50 s and
  // 75 s, so the best stays 200 and the log holds 2 entries.
  const Step steps[] = {{10, 100, 1}, {50, 200, 2}, {75, 200, 2}};
  float now = 0;
  for (const Step& s : steps) {
    t->table->AdvanceGameClock(s.at - now);
    now = s.at;
    board->AddScore(100, nullptr, true);
    EXPECT_EQ(board->BestOneMinute, s.best) << s.at;
    EXPECT_EQ(board->ScoreList.count, s.logged) << s.at;
  }
  // The speed is all 300 points over the 75 s of game time.
  EXPECT_FLOAT_EQ(board->GetScoreSpeed(), 300.0f / 75.0f);
  board->Reset();
  EXPECT_EQ(board->Score, 0);
  EXPECT_EQ(board->BestOneMinute, 200) << "a reset keeps the log";
  EXPECT_EQ(board->ScoreList.count, 2);
}

TEST_F(Scoring, AScoreObjectReportsItsTextOrThatNothingWasAdded) {
  auto t = StartBoard({"s.connect(\"addedScore\", added, \"text\")", "s.connect(\"noScore\", none, \"void\")",
                       "s.Score = 2000000", "s.upperCase = True"});
  auto* score = t->Find<Score>("s");
  Call(score, "point");
  Call(score, "setScore", std::int64_t{500});
  t->Find<ScoreBoard>("sb")->Enabled = false;
  Call(score, "point");
  // "point" adds the script's 2000000 upper-cased. After setScore(500) the board is disabled, so
  // the second "point" only signals "none".
  EXPECT_EQ(ScoreProbe::sLog,
            (std::vector<std::string>{"scoreAdded 2000000", "score 2000000", "added 2 MILLIONS", "none"}));
  score->Reset();
  // Reset brings back the script's 2000000, undoing setScore's 500.
  EXPECT_EQ(score->ScoreValue, 2000000);
}

TEST_F(Scoring, ScoreLogEntriesReadTheirTextAndRefuseMalformedOnes) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t points;
    float time;
  };
  // An entry needs braces, digits, a colon and a time. A 20-digit count beyond int64 is refused.
  const Case cases[] = {
      {"{1500:12.250}", true, 1500, 12.25f},
      {"{-3:0.5}", true, -3, 0.5f},
      {"{1500}", false, 0, 0},
      {"{1500:}", false, 0, 0},
      {"{:1.0}", false, 0, 0},
      {"1500:12.25", false, 0, 0},
      {"{12x:1.0}", false, 0, 0},
      {"{", false, 0, 0},
      {"", false, 0, 0},
      {"{99999999999999999999:1}", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScoreboardEntry entry;
    EXPECT_EQ(VXSEPVP::ReadEntry(Jy::PureString(c.text), entry), c.ok);
    if (c.ok) {
      EXPECT_EQ(entry.points, c.points);
      EXPECT_FLOAT_EQ(entry.time, c.time);
    }
  }
  VXSEPVP provider;
  const ScoreboardEntry entry{1500, 12.25f};
  // The time is written with three decimals, so 12.25 becomes "12.250".
  EXPECT_EQ(StockTest::Text(provider.ToString(nullptr, &entry)), "{1500:12.250}");
}

}  // namespace
