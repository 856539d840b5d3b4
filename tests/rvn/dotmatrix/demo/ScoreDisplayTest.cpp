// The demo game's score display, headless on the virtual clock: a whole
// game played by launching each ball and letting it find its way down, the
// present buffer read after every frame and compared dot for dot with the
// score display drawn from the fonts' art (DemoDisplayPictures.h) for what
// the ball manager and the score board held when the frame began.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/RVNInterface.h"
#include "rvn/TableScriptTypes.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "tests/rvn/balls/DemoGameTable.h"
#include "tests/rvn/dotmatrix/demo/DemoDisplayPictures.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "tools/demotable/DemoTable.h"
#include "tools/dmd/DotMatrixDump.h"
#include "vornix/VXInterface.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A ball launched this long after it came to rest in the ball house.
constexpr std::int32_t kRestFrames = 30;
// Long enough for a three-ball game whose balls nobody flips back.
constexpr std::int32_t kMaxFrames = 4000;
// How long the game-over picture is watched: as long as the recorded demo
// game runs on after its end.
constexpr std::int32_t kOverFrames = 1400;

std::filesystem::path Root() {
  return std::filesystem::path(::testing::TempDir()) / ("demo_score_display_" + std::to_string(getpid()));
}

std::string PlayfieldGame(std::string) { return DemoTable::gameScript(1, true); }

// What the game held at the end of a frame: what the display shows in the
// next one.
struct Held {
  std::uint64_t score = 0;
  std::string ball;
  std::string player;
  bool over = false;
};

// A whole game, frame by frame: each ball launched once it rests in the
// ball house, every frame's present buffer sorted into what it shows.
struct Watched {
  // The ball and player lines shown, each change once, in order.
  std::vector<std::string> ballLines;
  std::vector<std::string> playerLines;
  std::uint64_t topScoreShown = 0;
  std::int32_t scoreFrames = 0;
  std::int32_t movieFrames = 0;
  std::int32_t overFrames = 0;
  // The frames that showed neither: the first of them, as art.
  std::int32_t otherFrames = 0;
  std::string firstOther;
};

class ScoreDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTableScriptTypes();
    // Scores are written as the program's host interface writes them, and
    // its texts come from the table's string tables.
    VXInterface::CreateInterface<RVNInterface>();
  }
  void TearDown() override {
    game.reset();
    VXInterface::DestroyInterface();
  }

  Held Now() {
    auto* bm = game->Get<BallManager>("bm");
    Held held;
    held.score = static_cast<std::uint64_t>(game->Get<ScoreBoard>("score")->Score);
    held.ball = "BALL " + std::to_string(bm->noBalls - bm->BallsLeft + 1);
    if (bm->Players > 1) held.player = "PLAYER " + std::to_string(bm->Player + 1);
    held.over = game->table->IsGameOver();
    return held;
  }

  JyTool::DotMatrixPicture Buffer() {
    return JyTool::pictureOfBuffer(game->table->GetHost()->dotMatrixDevice.presentBuffer());
  }

  Watched Play(RVNMultiplayerMode mode = kMultiplayerSingle) {
    Watched watched;
    game = std::make_unique<BallsTest::DemoGameRig>(Root(), &PlayfieldGame, nullptr, mode);
    if (!game->Ok()) {
      ADD_FAILURE() << game->error;
      return watched;
    }
    auto* house = game->Get<VXSensor>("house");
    Held held = Now();
    std::int32_t resting = 0;
    std::int32_t overFor = 0;
    // The first frame starts the game; from the second on the display
    // shows it.
    game->Frame(kFrame);
    held = Now();
    for (std::int32_t frame = 1; frame < kMaxFrames && overFor < kOverFrames; ++frame) {
      resting = house->Inside() == 1 ? resting + 1 : 0;
      if (resting == kRestFrames && !held.over) {
        EXPECT_TRUE(StockTest::Call(game->Get<LauncherBase>("launcher"), "launchManual"));
      }
      game->Frame(kFrame);
      const JyTool::DotMatrixPicture shown = Buffer();
      const std::string score = DemoDisplay::ScoreText(held.score);
      bool known = true;
      if (held.over) {
        ++overFor;
        known = shown == DemoDisplay::GameOver();
        watched.overFrames += known ? 1 : 0;
      } else if (DemoDisplay::MovieFrameOn(shown) >= 0) {
        ++watched.movieFrames;
      } else if (shown == DemoDisplay::ScoreDisplay(score, held.ball, held.player) ||
                 // A player's lines are written afresh as the turn
                 // begins, a score of 0 as none until the next frame.
                 (held.score == 0 && shown == DemoDisplay::ScoreDisplay("", held.ball, held.player))) {
        ++watched.scoreFrames;
        if (watched.ballLines.empty() || watched.ballLines.back() != held.ball)
          watched.ballLines.push_back(held.ball);
        if (watched.playerLines.empty() || watched.playerLines.back() != held.player)
          watched.playerLines.push_back(held.player);
        if (held.score > watched.topScoreShown) watched.topScoreShown = held.score;
      } else {
        known = false;
      }
      if (!known && watched.otherFrames++ == 0) {
        watched.firstOther = "frame " + std::to_string(frame) + " (score " + score + ", " + held.ball +
                             ", '" + held.player + "'" + (held.over ? ", over" : "") + "):\n" +
                             JyTool::formatArtRows(shown);
      }
      held = Now();
    }
    return watched;
  }

  std::unique_ptr<BallsTest::DemoGameRig> game;
};

// Every frame of the game shows the score and the ball as they stood, or
// the launch movie while it plays over them; the three balls' lines follow
// each other, points scored show as their digits, and "GAME OVER" stays
// once the game has ended.
TEST_F(ScoreDisplay, ShowsTheScoreAndTheBallInPlayThenGameOver) {
  const Watched watched = Play();
  EXPECT_EQ(watched.otherFrames, 0) << watched.firstOther;
  EXPECT_EQ(watched.ballLines, (std::vector<std::string>{"BALL 1", "BALL 2", "BALL 3"}));
  EXPECT_EQ(watched.playerLines, std::vector<std::string>{""});
  EXPECT_GT(watched.topScoreShown, 0u) << "no points were scored";
  // Each launch's movie, every picture for its four frames (the step that
  // reaches the movie's end still shows its last picture).
  EXPECT_EQ(watched.movieFrames, 3 * (DemoTable::launchFrames * 4 + 1));
  EXPECT_GT(watched.scoreFrames, 300);
  EXPECT_EQ(watched.overFrames, kOverFrames);

  // A new game on the same table: its first ball and no points, the game
  // over gone.
  game->table->Restart();
  game->Frame(kFrame);
  game->Frame(kFrame);
  EXPECT_EQ(Buffer(), DemoDisplay::ScoreDisplay("0", "BALL 1")) << JyTool::formatArtRows(Buffer());
}

// On a hot-seat table of two players the player line names the player at
// the display's foot, in the table's own word for the ball manager's key
// "pLayer"; the players take turns with each ball.
TEST_F(ScoreDisplay, NamesThePlayerInAGameOfTwo) {
  const Watched watched = Play(kMultiplayerHotseat2);
  EXPECT_EQ(watched.otherFrames, 0) << watched.firstOther;
  EXPECT_EQ(watched.playerLines, (std::vector<std::string>{"PLAYER 1", "PLAYER 2", "PLAYER 1", "PLAYER 2",
                                                           "PLAYER 1", "PLAYER 2"}));
  EXPECT_EQ(watched.ballLines, (std::vector<std::string>{"BALL 1", "BALL 2", "BALL 3"}));
  EXPECT_EQ(watched.overFrames, kOverFrames);
}

// The fonts the table carries load through the device's own loader as
// they were drawn, and hold a glyph of their own for every character the
// display's texts use (one the font lacks would show as its first glyph);
// the score's digits are twice the small font's, its separator narrow.
TEST(ScoreDisplayFonts, HoldEveryCharacterOfTheTextsAndLoadAsDrawn) {
  const std::vector<DemoTable::ContentFile> files = DemoTable::scoreDisplayFiles();
  const auto fileOf = [&files](const std::string& path) {
    for (const DemoTable::ContentFile& file : files) {
      if (file.path == path) return file.bytes;
    }
    ADD_FAILURE() << "no " << path;
    return std::vector<std::uint8_t>();
  };
  const std::string characters = "0123456789,ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (const auto& [path, drawn] : {std::pair{std::string("dotmatrix/line.dmf"), DemoTable::lineFont()},
                                    std::pair{std::string("dotmatrix/score.dmf"), DemoTable::scoreFont()}}) {
    SCOPED_TRACE(path);
    JyTool::DotMatrixFontArt loaded;
    std::string error;
    ASSERT_TRUE(JyTool::readFontFile(fileOf(path), loaded, error)) << error;
    EXPECT_EQ(loaded.glyphs, drawn.glyphs);
    for (const char c : characters) {
      bool found = false;
      for (const JyTool::DotMatrixGlyphArt& glyph : loaded.glyphs) found = found || glyph.code == c;
      EXPECT_TRUE(found) << c;
    }
  }
  const JyTool::DotMatrixFontArt small = DemoTable::lineFont();
  const JyTool::DotMatrixFontArt big = DemoTable::scoreFont();
  ASSERT_EQ(big.glyphs.size(), small.glyphs.size());
  for (std::size_t i = 0; i < big.glyphs.size(); ++i) {
    const JyTool::DotMatrixGlyphArt& glyph = big.glyphs[i];
    const JyTool::DotMatrixGlyphArt& from = small.glyphs[i];
    ASSERT_EQ(glyph.code, from.code);
    EXPECT_EQ(glyph.picture.height, 2 * from.picture.height) << glyph.code;
    if (glyph.code == ',') {
      EXPECT_LE(glyph.picture.width, 4);
      EXPECT_EQ(glyph.advance, glyph.picture.width);
    } else if (glyph.code >= '0' && glyph.code <= '9') {
      EXPECT_EQ(glyph.advance, 2 * from.advance);
      ASSERT_EQ(glyph.picture.width, 2 * from.picture.width);
      for (std::int32_t y = 0; y < glyph.picture.height; ++y) {
        for (std::int32_t x = 0; x < glyph.picture.width; ++x)
          ASSERT_EQ(glyph.picture.at(x, y), from.picture.at(x / 2, y / 2)) << glyph.code;
      }
    }
  }
}

}  // namespace
