/*
 * Tests DotMatrixDevice and its parts. Fonts and movies created by the device are queued as
 * loadables named under its folder in the dot-matrix load repository, and they are filled only
 * when that repository loads. A damaged file makes a recoverable load fail and leaves them empty.
 * Further tests cover border-colour limits, how process advances playing movies, saving and
 * restoring every movie's state, the standard palettes, and the two intrusive node lists. Test art
 * is built with the JyTool encoders, and the fixture empties the repository before the base
 * teardown.
 */
#include "dmd/DotMatrixDevice.h"

#include <string>
#include <vector>

#include "dmd/DotMatrixFont.h"
#include "dmd/DotMatrixMovie.h"
#include "dmd/DotMatrixPalette.h"
#include "dmd/DotMatrixText.h"
#include "dmd/GameServices.h"
#include "jy/load/LoadRepository.h"
#include "tests/dmd/DotMatrixTestSupport.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/support/FatalCatcher.h"

namespace {

using DmdTest::DotMatrixTest;

class DotMatrixDeviceTest : public DotMatrixTest {
 protected:
  void TearDown() override {
    // Emptied first so no loadable queued by the test survives into the base teardown or the next
    // test.
    dotMatrixLoadRepository().removeAll();
    DotMatrixTest::TearDown();
  }

  // Builds `count` identical one-row frames.
  static JyTool::DotMatrixMovieArt frames(std::int32_t count) {
    JyTool::DotMatrixMovieArt art;
    for (std::int32_t i = 0; i < count; ++i) art.frames.push_back(DmdTest::picture({"#+.#"}));
    return art;
  }
  static std::vector<std::uint8_t> fontFile() {
    // A font file holding one glyph for 'A'.
    return JyTool::encodeFont({{JyTool::DotMatrixGlyphArt{'A', 5, DmdTest::picture({"#"})}}});
  }
};

TEST_F(DotMatrixDeviceTest, FontsAndMoviesAreQueuedUnderTheFolderAndReadWhenTheRepositoryLoads) {
  JyTest::FakeFileSystem files;
  files.put("tables/t1/dotmatrix/a.dmf", fontFile());
  files.put("tables/t1/dotmatrix/b.dmm", JyTool::encodeMovie(frames(3)));
  DotMatrixDevice device;
  device.setFolder("tables/t1/dotmatrix/");
  DotMatrixFont* font = device.createFont("a.dmf", 1, 3, 0);
  DotMatrixMovie* movie = device.createMovie("b.dmm", 30.0f);
  Jy::LoadRepository& repository = dotMatrixLoadRepository();
  // Creating queues one loadable each, named folder plus file, in creation order. Nothing is read
  // yet, so the counts are 0, while the speed is already set.
  ASSERT_EQ(repository.count(), 2);
  EXPECT_EQ(repository[0].name(), Jy::IString("tables/t1/dotmatrix/a.dmf"));
  EXPECT_EQ(repository[1].name(), Jy::IString("tables/t1/dotmatrix/b.dmm"));
  EXPECT_EQ(font->glyphCount(), 0);
  EXPECT_EQ(movie->frameCount(), 0);
  EXPECT_FALSE(movie->isPlaying());
  EXPECT_EQ(movie->speed(), 30.0f);
  // Loading reads both from the fake files. Afterwards the movie is also listed by the device.
  ASSERT_TRUE(repository.load_(nullptr, false));
  EXPECT_EQ(font->glyphCount(), 1);
  EXPECT_EQ(movie->frameCount(), 3);
  ASSERT_EQ(device.movieCount(), 1);
  EXPECT_EQ(&device.movie(0), movie);
}

TEST_F(DotMatrixDeviceTest, ADamagedDownloadFailsItsRecoverableLoadAndLeavesEmptyFontsAndMovies) {
  JyTest::FakeFileSystem files;
  files.put("t/dotmatrix/a.dmf", fontFile());
  std::vector<std::uint8_t> damaged = JyTool::encodeMovie(frames(3));
  // Dropping the last byte leaves the movie file short.
  damaged.pop_back();
  files.put("t/dotmatrix/b.dmm", damaged);
  DotMatrixDevice device;
  device.setFolder("t/dotmatrix/");
  DotMatrixFont* font = device.createFont("a.dmf", 1, 3, 0);
  DotMatrixMovie* movie = device.createMovie("b.dmm", 30.0f);
  // The set is undone: every loadable of it destroyed, none of them fatal.
  EXPECT_FALSE(dotMatrixLoadRepository().load_(nullptr, true));
  EXPECT_EQ(font->glyphCount(), 0);
  EXPECT_EQ(movie->frameCount(), 0);
  DotMatrixText text;
  // An empty font yields empty text. A movie with no frames shows no image and is not playing
  // after a step.
  font->getText(text, Jy::Ucs2());
  EXPECT_EQ(text.count(), 0u);
  movie->playForward(0);
  device.process(0.1f);
  EXPECT_EQ(movie->imageOnShow(), nullptr);
  EXPECT_FALSE(movie->isPlaying());
}

TEST_F(DotMatrixDeviceTest, ABorderColourOutsideTheDotValuesIsTransparent) {
  DotMatrixDevice device;
  // Colours 2 and 3 are kept, and anything past 3 (here 200) is stored as 3, the value the test's
  // name calls transparent.
  EXPECT_EQ(device.createFont("a", 1, 3, 2)->borderColour(), 2);
  EXPECT_EQ(device.createFont("b", 1, 3, 3)->borderColour(), 3);
  EXPECT_EQ(device.createFont("c", 1, 3, 200)->borderColour(), 3);
}

TEST_F(DotMatrixDeviceTest, ProcessAdvancesOnlyPlayingMoviesAndSurvivesOnesThatStop) {
  DotMatrixDevice device;
  std::vector<DotMatrixMovie*> movies;
  // Four movies at speed 10, each filled with 5 frames read from memory rather than the
  // repository.
  for (std::int32_t i = 0; i < 4; ++i) movies.push_back(device.createMovie("m", 10.0f));
  for (DotMatrixMovie* m : movies) {
    const std::vector<std::uint8_t> bytes = JyTool::encodeMovie(frames(5));
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const char* why = nullptr;
    ASSERT_TRUE(m->read(stream, why));
  }
  // 0 and 2 finish in the first step, in the middle of the walk; 1 plays on; 3 is stopped.
  movies[0]->playForward(5);
  movies[1]->playForward(0);
  movies[2]->playForward(5);
  // At speed 10 a 0.1 s step moves one frame. Movies 0 and 2 go from 5 to 6, past their 5 frames,
  // and stop there. Movie 1 goes to 1, and movie 3 never plays.
  device.process(0.1f);
  EXPECT_FALSE(movies[0]->isPlaying());
  EXPECT_TRUE(movies[1]->isPlaying());
  EXPECT_FALSE(movies[2]->isPlaying());
  EXPECT_EQ(movies[1]->position(), 1.0f);
  EXPECT_EQ(movies[0]->position(), 6.0f);
  EXPECT_EQ(movies[3]->position(), 0.0f);
  // Stopped movies no longer move; movie 1 goes on to 2.
  device.process(0.1f);
  EXPECT_EQ(movies[0]->position(), 6.0f);
  EXPECT_EQ(movies[1]->position(), 2.0f);
  EXPECT_EQ(movies[3]->position(), 0.0f);
}

TEST_F(DotMatrixDeviceTest, TheStateOfEveryMovieRoundTripsAndADamagedOneChangesNone) {
  DotMatrixDevice device;
  DotMatrixMovie* a = device.createMovie("a", 10.0f);
  DotMatrixMovie* b = device.createMovie("b", 25.0f);
  DotMatrixMovie* c = device.createMovie("c", 0.0f);
  a->applyState({2.5f, 10.0f, 1, 3, -1, true});
  b->applyState({7.0f, 25.0f, 0, 0, 0, false});
  JyTest::RecordingOutputStream saved;
  device.saveState(saved);
  // The expected length is 21 + 9 + 1 = 31 bytes for a, b and c in creation order; each record's
  // length depends on that movie's state.
  EXPECT_EQ(saved.bytes.size(), (1u + 4 + 4 + 12) + (1 + 4 + 4) + 1);

  // Same names in the same order but other speeds, and rc playing, so a match shows the loaded
  // state replaced all of them.
  DotMatrixDevice restored;
  DotMatrixMovie* ra = restored.createMovie("a", 1.0f);
  DotMatrixMovie* rb = restored.createMovie("b", 1.0f);
  DotMatrixMovie* rc = restored.createMovie("c", 1.0f);
  rc->playForward(4);
  Jy::MemoryInputStream stream(saved.bytes.data(), static_cast<std::int32_t>(saved.bytes.size()));
  ASSERT_TRUE(restored.loadState(stream));
  EXPECT_EQ(ra->state(), a->state());
  EXPECT_EQ(rb->state(), b->state());
  EXPECT_EQ(rc->state(), c->state());
  // ra moves on by 1.0 to 3.5 in a 0.1 s step, so its restored state includes playing; rb stays at
  // 7.0.
  restored.process(0.1f);
  EXPECT_EQ(ra->position(), 3.5f);
  EXPECT_EQ(rb->position(), 7.0f);

  // A record short of its last byte: no movie takes any of the records.
  DotMatrixDevice other;
  DotMatrixMovie* oa = other.createMovie("a", 1.0f);
  DotMatrixMovie* ob = other.createMovie("b", 1.0f);
  DotMatrixMovie* oc = other.createMovie("c", 1.0f);
  const DotMatrixMovie::State before = oa->state();
  // Cutting 2 bytes loses c's one-byte record and the last byte of b's. Loading is all or nothing,
  // so a and b keep their prior state too.
  Jy::MemoryInputStream cut(saved.bytes.data(), static_cast<std::int32_t>(saved.bytes.size()) - 2);
  EXPECT_FALSE(other.loadState(cut));
  EXPECT_EQ(oa->state(), before);
  EXPECT_EQ(ob->state(), before);
  EXPECT_EQ(oc->state(), before);
  // An empty stream fails as well.
  Jy::MemoryInputStream none(saved.bytes.data(), 0);
  EXPECT_FALSE(other.loadState(none));
}

TEST_F(DotMatrixDeviceTest, TheStandardPalettesFollowFromTheirLevelColours) {
  // Flattens a colour set to r, g, b, a bytes per colour.
  const auto bytes = [](const DotMatrixColourSet& set) {
    std::vector<std::uint8_t> out;
    for (const DotMatrixColour& c : set) out.insert(out.end(), {c.r, c.g, c.b, c.a});
    return out;
  };
  EXPECT_EQ(bytes(DotMatrixColors[0]),
            DmdTest::bytesOf({0x33, 0x33, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xD0, 0x00, 0x00, 0x00, 0xC8,
                              0x00, 0x00, 0x00, 0xC8, 0x99, 0x99, 0x00, 0xFF, 0x33, 0x33, 0x00, 0xD0,
                              0x00, 0x00, 0x00, 0xC8, 0x33, 0x33, 0x00, 0xC8, 0xFF, 0xFF, 0x00, 0xFF,
                              0x99, 0x99, 0x00, 0xD0, 0x33, 0x33, 0x00, 0xC8, 0x99, 0x99, 0x00, 0xC8}));
  // Level 2 of palette 7 and shade 2 of its level 2 (level 0's colour).
  EXPECT_EQ(DotMatrixColors[7][8], (DotMatrixColour{0xFF, 0x66, 0x66, 0xFF}));
  EXPECT_EQ(DotMatrixColors[7][10], (DotMatrixColour{0x33, 0x11, 0x11, 0xC8}));
  DotMatrixDevice device;
  DotMatrixPalette* palette = device.createPalette();
  device.setPalette(palette);
  EXPECT_EQ(device.palette(), palette);
  // Requests map as shown: 3 stays 3, 9 gives palette 7 and -1 gives palette 0.
  for (const auto& [asked, chosen] : {std::pair{3, 3}, {9, 7}, {-1, 0}}) {
    palette->selectStandard(asked);
    EXPECT_EQ(palette->colours, DotMatrixColors[static_cast<std::size_t>(chosen)]) << asked;
  }
}

// Counts its destructions into a journal.
class Journaled : public DmxSafeDump::Node {
 public:
  // Records its id on destruction, so the journal's order is the destruction order.
  Journaled(std::vector<int>& journal, int id) : journal_(journal), id_(id) {}
  ~Journaled() override { journal_.push_back(id_); }

 private:
  std::vector<int>& journal_;
  int id_;
};

class JournaledProcess : public DmxProcessDump::Node {
 public:
  // Carries an id so a test can read the list's order.
  explicit JournaledProcess(int number) : id(number) {}
  int id;
};

TEST_F(DotMatrixDeviceTest, TheOwnedListDiesNewestFirstAndTheProcessListUnlinksAnywhere) {
  std::vector<int> journal;
  {
    DmxSafeDump owned;
    // liquidateNodes destroys the nodes newest first (3, 2, 1) and leaves the head null.
    for (int i = 1; i <= 3; ++i) owned.addNode(dotMatrixNew<Journaled>(journal, i));
    owned.liquidateNodes();
    EXPECT_EQ(owned.head(), nullptr);
    EXPECT_EQ(journal, (std::vector<int>{3, 2, 1}));
  }
  DmxProcessDump list;
  std::vector<JournaledProcess*> nodes;
  for (int i = 1; i <= 4; ++i) {
    nodes.push_back(dotMatrixNew<JournaledProcess>(i));
    // addNode puts each node at the head, so the walk reads 4, 3, 2, 1.
    list.addNode(nodes.back());
  }
  // Walks from the head and checks every forward link against its back link.
  const auto ids = [&list] {
    std::vector<int> out;
    for (DmxProcessDump::Node* n = list.head(); n != nullptr; n = n->next()) {
      out.push_back(static_cast<JournaledProcess*>(n)->id);
      if (n->next() != nullptr) {
        EXPECT_EQ(n->next()->previous(), n);
      }
    }
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<int>{4, 3, 2, 1}));
  // Removing the middle, the head and the tail leaves only id 2. The removed node's own links are
  // cleared.
  list.remNode(nodes[2]);  // middle
  list.remNode(nodes[3]);  // head
  list.remNode(nodes[0]);  // tail
  EXPECT_EQ(ids(), (std::vector<int>{2}));
  EXPECT_EQ(list.head()->previous(), nullptr);
  EXPECT_EQ(nodes[2]->next(), nullptr);
  EXPECT_EQ(nodes[2]->previous(), nullptr);
  // A re-added node goes to the head again.
  list.addNode(nodes[0]);
  EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
  list.liquidateNodes();
  EXPECT_EQ(list.head(), nullptr);
  // These two were unlinked, so the list no longer reaches them and they are freed by hand.
  dotMatrixDelete(nodes[2]);
  dotMatrixDelete(nodes[3]);
}

}  // namespace
