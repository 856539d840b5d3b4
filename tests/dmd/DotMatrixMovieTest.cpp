/*
 * Exercises DotMatrixMovie in four areas: frames read from a movie encoded by JyTool::encodeMovie,
 * mapping a fractional position to the frame on show, time-driven playing with loops, and a state
 * record that is saved and loaded. The fixture owns the playing and stopped DmxProcessDump lists.
 * Every movie is made into them with dotMatrixNew and moves between them as it starts and stops,
 * which inList checks by walking the nodes. The lists destroy their movies, so TearDown liquidates
 * both before the base fixture tears down. movie() creates and reads a movie in one call.
 */
#include "dmd/DotMatrixMovie.h"

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "dmd/DotMatrixImage.h"
#include "dmd/GameServices.h"
#include "tests/dmd/DotMatrixTestSupport.h"
#include "tests/jy/core/RecordingOutputStream.h"

namespace {

using DmdTest::DotMatrixTest;

class DotMatrixMovieTest : public DotMatrixTest {
 protected:
  // The movies go before the arena they live in.
  void TearDown() override {
    playing.liquidateNodes();
    stopped.liquidateNodes();
    DotMatrixTest::TearDown();
  }

  // A movie of the lists (which destroy it), with the frames' art loaded.
  DotMatrixMovie& movie(float fps, const JyTool::DotMatrixMovieArt& art = {}) {
    // A new movie starts in the stopped list, with fps as its speed.
    auto* made = dotMatrixNew<DotMatrixMovie>(playing, stopped, fps);
    const std::vector<std::uint8_t> bytes = JyTool::encodeMovie(art);
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const char* why = nullptr;
    // EXPECT rather than ASSERT is used so that the reference is still returned when the read
    // fails.
    EXPECT_TRUE(made->read(stream, why)) << why;
    return *made;
  }
  static JyTool::DotMatrixMovieArt frames(std::int32_t count) {
    JyTool::DotMatrixMovieArt art;
    for (std::int32_t i = 0; i < count; ++i) {
      std::string row = "....";
      // Frame i lights column i % 4, so frames 0 and 4 look alike but each frame differs from its
      // neighbours.
      row[static_cast<std::size_t>(i % 4)] = '#';
      art.frames.push_back(DmdTest::picture({row}));
    }
    return art;
  }
  bool inList(const DmxProcessDump& list, const DotMatrixMovie& m) const {
    for (DmxProcessDump::Node* node = list.head(); node != nullptr; node = node->next()) {
      // A movie is its own list node, so the node's address is compared with the movie's.
      if (node == &m) return true;
    }
    return false;
  }

  DmxProcessDump playing;
  DmxProcessDump stopped;
};

TEST_F(DotMatrixMovieTest, FramesLoadInPlayingOrderAndTheFrameOnShowStaysInRange) {
  DotMatrixMovie& m = movie(25.0f, frames(10));
  ASSERT_EQ(m.frameCount(), 10);
  for (std::int32_t i = 0; i < 10; ++i)
    EXPECT_EQ(DmdTest::rowsOf(m.frame(i))[0][static_cast<std::size_t>(i % 4)], '#');
  // The frame on show is the position rounded down and held within 0..9: -3 gives 0, 3.7 gives 3,
  // and both 10 and 1e30 give 9.
  const std::pair<float, std::int32_t> cases[] = {{-3.0f, 0}, {0.0f, 0},  {0.99f, 0}, {3.7f, 3},
                                                  {9.99f, 9}, {10.0f, 9}, {1e30f, 9}};
  for (const auto& [position, shown] : cases) {
    DotMatrixMovie::State state = m.state();
    state.position = position;
    m.applyState(state);
    EXPECT_EQ(m.frameOnShow(), shown) << position;
    EXPECT_EQ(m.imageOnShow(), &m.frame(shown));
  }
}

TEST_F(DotMatrixMovieTest, TenFramesAt25FramesASecondStopInTheStepThatPassesTheLastFrame) {
  DotMatrixMovie& m = movie(25.0f, frames(10));
  EXPECT_FALSE(m.isPlaying());
  EXPECT_TRUE(inList(stopped, m));
  m.playForward(0);
  EXPECT_TRUE(inList(playing, m));
  EXPECT_FALSE(inList(stopped, m));
  // At 25 frames a second each 0.04 s step adds one frame. After ten steps the position is 10,
  // past frame 9, yet the movie still plays.
  for (std::int32_t step = 1; step <= 10; ++step) {
    m.update(0.04f);
    ASSERT_TRUE(m.isPlaying()) << step;
  }
  EXPECT_EQ(m.position(), 10.0f);
  // The eleventh step stops the movie and moves it to the stopped list.
  m.update(0.04f);
  EXPECT_FALSE(m.isPlaying());
  EXPECT_TRUE(inList(stopped, m));
  EXPECT_FALSE(inList(playing, m));
  // The last frame stays on show.
  EXPECT_EQ(m.position(), 11.0f);
  EXPECT_EQ(m.frameOnShow(), 9);
  // Reset keeps the playing state; playForward replays.
  m.reset();
  EXPECT_EQ(m.position(), 0.0f);
  EXPECT_FALSE(m.isPlaying());
  m.playForward(3);
  EXPECT_TRUE(m.isPlaying());
  EXPECT_EQ(m.frameOnShow(), 3);
}

TEST_F(DotMatrixMovieTest, ANegativeSpeedIsMadePositiveWhenPlayed) {
  DotMatrixMovie& m = movie(-25.0f, frames(4));
  // A negative fps is stored as its magnitude, and playForward and reset do the same with a
  // negative speed from setSpeed.
  EXPECT_EQ(m.speed(), 25.0f);
  m.setSpeed(-10.0f);
  m.playForward(0);
  EXPECT_EQ(m.speed(), 10.0f);
  m.setSpeed(-10.0f);
  m.reset();
  EXPECT_EQ(m.speed(), 10.0f);
}

TEST_F(DotMatrixMovieTest, LoopsWrapBackToTheirFirstFrameWhileLoopsAreLeft) {
  struct Case {
    const char* what;
    std::int32_t first, last, loops;
    float advance;  // from frame 6
    float position;
    std::int32_t loopsLeft;
  };
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // At speed 1 the advance is counted in frames. A loop spans last - first + 1 frames and wraps
  // once the position reaches last + 1. For "three wraps at once", 6 + 8.5 = 14.5, less 3 x 4,
  // gives 2.5. For "far ahead", 10000006 - 4 x 2500001 = 2.0, and the endless count falls from -1
  // by 2500001. For "the count stays negative", six wraps would take kMin + 1 below kMin, so the
  // count stops at kMin.
  const Case cases[] = {
      {"one wrap", 2, 5, 1, 0.5f, 2.5f, 0},
      {"no loop", 2, 5, 0, 0.5f, 6.5f, 0},
      {"before the end", 2, 5, 1, -0.5f, 5.5f, 1},
      {"three wraps at once", 2, 5, 3, 8.5f, 2.5f, 0},
      {"only the loops left", 2, 5, 2, 8.5f, 6.5f, 0},
      {"more loops than needed", 2, 5, 9, 8.5f, 2.5f, 6},
      {"endless loops count down", 2, 5, -1, 8.5f, 2.5f, -4},
      {"endless loops, far ahead", 2, 5, -1, 1e7f, 2.0f, -2500002},
      {"many loops, far ahead", 2, 5, kMax, 1e7f, 2.0f, kMax - 2500001},
      {"the count stays negative", 2, 5, kMin + 1, 20.5f, 2.5f, kMin},
      {"a one-frame loop", 5, 5, 2, 0.5f, 5.5f, 1},
      {"last frame at the top of the range", 2, kMax, -1, 100.0f, 106.0f, -1},
      // A loop whose first frame is not before its end: no wrap, loops gone.
      {"first frame at the end", 6, 5, -1, 0.5f, 6.5f, 0},
      {"first frame past the end", 9, 5, 4, 0.5f, 6.5f, 0},
      {"first frame past the end, endless", kMax, kMin, -1, 0.5f, 6.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DotMatrixMovie& m = movie(1.0f);
    m.playForward(6);
    m.setLoop(c.first, c.last, c.loops);
    m.update(c.advance);
    EXPECT_FLOAT_EQ(m.position(), c.position);
    EXPECT_EQ(m.loopsLeft(), c.loopsLeft);
  }
  // The next step after the last loop does not wrap.
  DotMatrixMovie& m = movie(25.0f, frames(10));
  m.playForward(6);
  m.setLoop(2, 5, 1);
  // 0.02 s is half a frame, so 6.5 wraps to 2.5 and uses up the single loop. The next 0.16 s, four
  // frames, carries the position past 5 to 6.5 with no wrap.
  m.update(0.02f);
  EXPECT_EQ(m.position(), 2.5f);
  m.update(0.16f);
  EXPECT_EQ(m.position(), 6.5f);
  EXPECT_EQ(m.loopsLeft(), 0);
}

TEST_F(DotMatrixMovieTest, AMovieWithoutFramesShowsNothingAndStopsAtOnce) {
  DotMatrixMovie& m = movie(25.0f, {});
  EXPECT_EQ(m.frameCount(), 0);
  EXPECT_EQ(m.frameOnShow(), -1);
  EXPECT_EQ(m.imageOnShow(), nullptr);
  m.playForward(0);
  m.update(0.04f);
  EXPECT_FALSE(m.isPlaying());
  EXPECT_EQ(m.imageOnShow(), nullptr);
}

TEST_F(DotMatrixMovieTest, TheStateRecordHoldsOnlyWhatIsNotZero) {
  JyTest::RecordingOutputStream out;
  DotMatrixMovie& m = movie(25.0f, frames(4));
  m.saveState(out);
  EXPECT_EQ(out.bytes, std::string("\x04\x41\xC8\x00\x00", 5));
  Jy::MemoryInputStream in(out.bytes.data(), static_cast<std::int32_t>(out.bytes.size()));
  DotMatrixMovie& back = movie(7.0f, frames(4));
  back.playForward(2);
  // Loading sets to zero every field the record leaves out and stops the movie, even though back
  // was playing from frame 2 at speed 7.
  ASSERT_TRUE(back.loadState(in));
  // The State fields in order are position, speed, three integers, and whether the movie plays.
  EXPECT_EQ(back.state(), (DotMatrixMovie::State{0.0f, 25.0f, 0, 0, 0, false}));
  EXPECT_TRUE(inList(stopped, back));

  const DotMatrixMovie::State states[] = {
      {0.0f, 0.0f, 0, 0, 0, false},
      {3.25f, 0.0f, 0, 0, 0, true},
      {-1.5f, 12.0f, 7, 9, -3, true},
      {0.0f, 0.0f, -5, 2147483647, 1, false},
  };
  for (const DotMatrixMovie::State& state : states) {
    DotMatrixMovie& from = movie(0.0f, frames(4));
    from.applyState(state);
    JyTest::RecordingOutputStream record;
    from.saveState(record);
    DotMatrixMovie& to = movie(99.0f, frames(4));
    // The target is given other values first so that the record has to overwrite every field.
    to.playForward(1);
    to.setLoop(1, 2, 3);
    Jy::MemoryInputStream stream(record.bytes.data(), static_cast<std::int32_t>(record.bytes.size()));
    ASSERT_TRUE(to.loadState(stream));
    EXPECT_EQ(to.state(), state);
    EXPECT_EQ(inList(playing, to), state.playing);
    EXPECT_EQ(inList(stopped, to), !state.playing);
    // Loading reads the whole record and no more.
    EXPECT_EQ(stream.getPosition(), static_cast<std::int64_t>(record.bytes.size()));
  }
}

TEST_F(DotMatrixMovieTest, ADamagedStateRecordChangesNothing) {
  DotMatrixMovie& full = movie(0.0f);
  full.applyState({1.5f, 2.0f, 3, 4, 5, true});
  JyTest::RecordingOutputStream record;
  full.saveState(record);
  // With every field nonzero, the record is 21 bytes long.
  ASSERT_EQ(record.bytes.size(), 21u);
  std::vector<std::string> bad;
  // Every shorter prefix, from 0 to 20 bytes, must be rejected.
  for (std::size_t n = 0; n < record.bytes.size(); ++n) bad.push_back(record.bytes.substr(0, n));
  bad.push_back(std::string("\x10", 1));
  const float notFinite[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (const float value : notFinite) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // Each non-finite float is written big-endian after a lead byte of 0x02 or 0x04, as built
    // here.
    const std::string be = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                            static_cast<char>(bits >> 8), static_cast<char>(bits)};
    bad.push_back("\x02" + be);
    bad.push_back("\x04" + be);
  }
  for (const std::string& bytes : bad) {
    DotMatrixMovie& m = movie(25.0f, frames(4));
    m.playForward(2);
    const DotMatrixMovie::State before = m.state();
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_FALSE(m.loadState(stream)) << bytes.size();
    // A failed load leaves every field as it was, including playing from frame 2 at 25.
    EXPECT_EQ(m.state(), before);
  }
}

TEST_F(DotMatrixMovieTest, AMovieFileClaimingMoreThanItHoldsFailsWithoutFrames) {
  const std::vector<std::uint8_t> good = JyTool::encodeMovie(frames(3));
  // Each file is empty or one byte long, has bytes overwritten at offset 0 or at the first width,
  // or lacks its last byte.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {3},
      DmdTest::withBytes(good, 0, {4}),
      DmdTest::withBytes(good, 0, {0xFF, 0xFF}),
      DmdTest::withBytes(good, 2, {0xFF, 0xFF}),  // the first width
      std::vector<std::uint8_t>(good.begin(), good.end() - 1)};
  for (const std::vector<std::uint8_t>& bytes : bad) {
    auto* m = dotMatrixNew<DotMatrixMovie>(playing, stopped, 25.0f);
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const char* why = nullptr;
    EXPECT_FALSE(m->read(stream, why)) << bytes.size();
    EXPECT_NE(why, nullptr);
    EXPECT_EQ(m->frameCount(), 0);
    EXPECT_EQ(m->imageOnShow(), nullptr);
  }
  // Destroying a loaded movie's frames (a failed set of downloads) leaves a
  // movie that plays nothing.
  DotMatrixMovie& m = movie(25.0f, frames(3));
  m.loadableDestroy();
  EXPECT_EQ(m.frameCount(), 0);
  // Destroying again still leaves the movie with no frames and no image on show.
  m.loadableDestroy();
  EXPECT_EQ(m.imageOnShow(), nullptr);
}

}  // namespace
