// The frame's biggest score floating up on the demo table's running game:
// above the node it was made at, or shared above every ball on the table,
// by the profile's two thresholds.

#include <bit>
#include <string>
#include <vector>

#include "content/UserProfile.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/VXBall.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "table/PlayTable.h"
#include "tests/rvn/balls/DemoGameTable.h"
#include "tests/rvn/balls/TextHost.h"

namespace {

using BallsTest::DemoGame;

// One floating score copied out of the host's score nodes before the list is emptied: its text,
// whether the node was marked big (a major popup) and where it was placed.
struct Popup {
  std::string text;
  bool major = false;
  Jy::Point3_float at;
};

class ScorePopups : public ::testing::Test {
 protected:
  // The global interface instance is swapped for the text host, and the profile's two thresholds
  // are kept, because the cases overwrite both; TearDown puts all three back so later tests see
  // the old values.
  void SetUp() override {
    saved_ = VXInterface::m_Instance;
    VXInterface::m_Instance = &host_;
    popup_ = userProfile.popupScore();
    major_ = userProfile.majorPopupScore();
  }
  void TearDown() override {
    VXInterface::m_Instance = saved_;
    userProfile.setPopupScore(popup_);
    userProfile.setMajorPopupScore(major_);
  }

  // Balls 0 .. n-1 on the table, the others captured.
  static void OnTable(DemoGame& g, std::int32_t n) {
    // Balls with an index below n stay uncaptured and every other ball is captured, so n of 0
    // leaves the table empty; the popcount check in the test relies on this count.
    for (std::int64_t i = 0; i < g.table->GetBallCount(); ++i) {
      VXBall* ball = g.table->GetBall(i);
      ASSERT_NE(ball, nullptr);
      ball->Captured = i >= n;
    }
  }
  // A node's text has an explicit length and no terminator, so it is copied by length; removeAll
  // then empties the host's list so the next case starts with no popups.
  static std::vector<Popup> Popups(DemoGame& g) {
    std::vector<Popup> popups;
    for (const Table::Score3dNode& score : g.table->GetHost()->scores)
      popups.push_back(
          {std::string(score.text, static_cast<std::size_t>(score.length)), score.big, score.position});
    g.table->GetHost()->scores.removeAll();
    return popups;
  }

  BallsTest::TextHost host_;
  VXInterface* saved_ = nullptr;
  std::int32_t popup_ = 0;
  std::int32_t major_ = 0;
};

TEST_F(ScorePopups, TheFramesBiggestScoreFloatsUpByTheThresholds) {
  DemoGame g;
  ASSERT_TRUE(g.Ok()) << g.error;
  g.Frame();
  auto* score = g.Get<ScoreBoard>("score");
  auto* bm = g.Get<BallManager>("bm");
  // The bumper node ties a score to a place on the table, while a null node gives a score with no
  // place of its own.
  Jy::Fp::Space* bumper = g.table->FindScoreNode(Jy::PureString("bumper"), true);
  const Jy::Point3_float atBumper = g.NodePosition("bumper");
  struct Score {
    std::int64_t points;
    bool atBumper;
  };
  // Each case gives its thresholds, the balls left in play, the frame's scores and the expected
  // popups, plus whether they sit above the balls or at the bumper. For example, 500 at the bumper
  // and 2000 with no node on two balls give a top score of 2000, shared as "1,000" above each
  // ball. With 2000 shared by two balls under a threshold of 1500, each share of 1000 is too small
  // and nothing shows. A share of exactly the major threshold still counts as major.
  struct Case {
    const char* what;
    std::int32_t popup, major, balls;
    std::vector<Score> scores;
    std::vector<std::string> texts;  // per popup, "!" marking a major one
    bool onBalls;
  } cases[] = {
      {"a node's score", 1, 1000000, 2, {{700, true}}, {"700"}, false},
      {"the biggest of the frame, shared by two balls",
       1,
       1000000,
       2,
       {{500, true}, {2000, false}},
       {"1,000", "1,000"},
       true},
      {"one ball takes it all", 1, 1000000, 1, {{2000, false}}, {"2,000"}, true},
      {"below the popup threshold", 5000, 1000000, 2, {{3000, true}}, {}, false},
      {"a share below the threshold", 1500, 1000000, 2, {{2000, false}}, {}, true},
      {"not above the number of balls", 1, 1000000, 3, {{2, false}}, {}, true},
      {"no ball on the table", 1, 1000000, 0, {{2000, false}}, {}, true},
      {"exactly the major threshold", 1, 1000000, 2, {{1000000, true}}, {"!1,000,000"}, false},
      {"a major share", 1, 1000, 2, {{4000, false}}, {"!2,000", "!2,000"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    userProfile.setPopupScore(c.popup);
    userProfile.setMajorPopupScore(c.major);
    OnTable(g, c.balls);
    ASSERT_EQ(std::popcount(bm->BallsInTable()), c.balls) << "no ball waits in the ball house";
    // top is the largest of the frame's points, which LaunchScore must return; it stays 0 when a
    // case adds nothing.
    std::int64_t top = 0;
    for (const Score& s : c.scores) {
      score->AddScore(s.points, s.atBumper ? bumper : nullptr, false);
      top = std::max(top, s.points);
    }
    // LaunchScore returns the frame's top score once and clears frameTopScore whether or not a
    // popup was made, so a second call in the same frame returns 0.
    EXPECT_EQ(score->LaunchScore(), top);
    EXPECT_EQ(g.table->frameTopScore, 0) << "cleared, shown or not";
    EXPECT_EQ(score->LaunchScore(), 0) << "once a frame";
    const std::vector<Popup> popups = Popups(g);
    ASSERT_EQ(popups.size(), c.texts.size());
    for (std::size_t i = 0; i < popups.size(); ++i) {
      // The "!" prefix folds the major flag into the text, so one comparison checks both; the
      // shown numbers use comma thousands separators.
      EXPECT_EQ((popups[i].major ? "!" : "") + popups[i].text, c.texts[i]);
      // Shared popup i is expected above ball i, and an unshared one at the bumper node. Only x
      // and z are compared, so a popup's height is not checked.
      const Jy::Point3_float expected =
          c.onBalls ? g.Ball(static_cast<std::int64_t>(i)).ballNode->worldMatrix().translation() : atBumper;
      EXPECT_FLOAT_EQ(popups[i].at.x, expected.x);
      EXPECT_FLOAT_EQ(popups[i].at.z, expected.z);
    }
  }
  // Popups switched off by the arcade effects: the score is still taken.
  OnTable(g, 2);
  // With the arcade effects set to 0, the score is still taken but no popup is made; restoring
  // kScorePopups brings the popup back for the same 800 points.
  score->SetArcadeFXs(0);
  score->AddScore(800, bumper, false);
  EXPECT_EQ(score->LaunchScore(), 800);
  EXPECT_TRUE(Popups(g).empty());
  score->SetArcadeFXs(ScoreBoard::kScorePopups);
  score->AddScore(800, bumper, false);
  score->LaunchScore();
  EXPECT_EQ(Popups(g).size(), 1u);
}

// A popup score of 0 in the profile clears kScorePopups from the profile's arcade effects before
// the table is built, so the table starts with popups off. Setting the score back to 1 restores
// the bit, and TearDown restores the saved value.
TEST_F(ScorePopups, AProfileWithoutPopupsStartsTheTableWithoutThem) {
  userProfile.setPopupScore(0);
  EXPECT_EQ(VXTable::ProfileArcadeFXs() & ArcadeFX::kScorePopups, 0u);
  DemoGame g;
  ASSERT_TRUE(g.Ok()) << g.error;
  g.Frame();
  auto* score = g.Get<ScoreBoard>("score");
  score->AddScore(900, g.table->FindScoreNode(Jy::PureString("bumper"), true), false);
  EXPECT_EQ(score->LaunchScore(), 900);
  EXPECT_TRUE(Popups(g).empty());
  userProfile.setPopupScore(1);
  EXPECT_NE(VXTable::ProfileArcadeFXs() & ArcadeFX::kScorePopups, 0u);
}

}  // namespace
