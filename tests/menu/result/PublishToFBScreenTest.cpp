// The score publishing screen without its movie: the story it makes from
// the result screen's record, the variant draw, the player's name cut at a
// whole character, and Publish where the platform has no publishing.
#include "menu/screens/PublishToFBScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/TableInfoHolder.h"
#include "online/OnlinePlayer.h"
#include "shell/StringTable.h"
#include "tests/menu/result/ResultTestSupport.h"

namespace {

// Utf8 keeps only the low byte of each UTF-16 unit, so it matches only for the ASCII text these
// tests use.
std::string Utf8(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

// Text copies strlen(text) characters into the UCS-2 string, without a terminator.
Jy::Ucs2 Text(const char* text) {
  Jy::Ucs2 out;
  out.set(text, static_cast<std::int32_t>(std::strlen(text)));
  return out;
}

class PublishScreen : public ::testing::Test {
 protected:
  // SetUp puts in a string table and a signed-in player named Me. TearDown restores the player
  // first and then the table, the reverse of the order they were installed.
  void SetUp() override {
    saved = StringTable::sInstance;
    // The letters before the colon tell which key was chosen, and each %n slot shows one argument.
    // The G and B texts take three arguments and the H texts take two.
    const char* keys[][2] = {{"GENERAL_SCORE_POST01", "G:%n|%n|%n"}, {"BEST_SCORE_POST01", "B1:%n|%n|%n"},
                             {"BEST_SCORE_POST02", "B2:%n|%n|%n"},   {"BEST_SCORE_POST03", "B3:%n|%n|%n"},
                             {"BEST_SCORE_POST04", "B4:%n|%n|%n"},   {"BEST_SCORE_POST05", "B5:%n|%n|%n"},
                             {"BEST_SCORE_POST06", "B6:%n|%n|%n"},   {"HALCYON_HERO_POST01", "H1:%n|%n"},
                             {"HALCYON_HERO_POST02", "H2:%n|%n"},    {"HALCYON_HERO_POST03", "H3:%n|%n"},
                             {"EDIT_TEXT_MSG", "Add a message"}};
    for (const auto& entry : keys) table.addData(Jy::PureString(entry[0]), Text(entry[1]));
    // The table is sorted once, after every key is added and before it is installed.
    table.sort();
    StringTable::sInstance = &table;
    // Install returns the player it replaces, and TearDown puts that player back.
    previous = cOnlinePlayer::Install(&player);
    player.name = Text("Me");
  }
  void TearDown() override {
    cOnlinePlayer::Install(previous);
    StringTable::sInstance = saved;
  }

  // The screen opened with the story, its preparation over.
  void Open(const sPublishStory& story) {
    // Finished is bound to this fixture, so finished counts each time the screen reports it is
    // done.
    screen.SetStory(
        story, cPublishToFBScreen::FinishCallback::create<PublishScreen, &PublishScreen::Finished>(*this));
    screen.StartActivation();
    // One update with no elapsed time is the step that ends the preparation.
    screen.OnUpdate(0.0f);
  }
  void Finished() { ++finished; }

  StringTable table;
  StringTable* saved = nullptr;
  ResultTest::Player player;
  cOnlinePlayer* previous = nullptr;
  cPublishToFBScreen screen;
  int finished = 0;
};

TEST_F(PublishScreen, WithoutAPreparingProcessTheStoryIsMadeHereAndTheScreenWaitsIdle) {
  // The three slots take the player's name, the score 1234 grouped as "1,234", and the table name,
  // which is empty for table 77.
  Open({sPublishStory::kGeneral, 77, 1234});
  EXPECT_EQ(screen.GetState(), cPublishToFBScreen::kIdle);
  EXPECT_EQ(Utf8(screen.GetPreview()), "G:Me|1,234|") << "a table not in the list has no name";
  EXPECT_EQ(Utf8(screen.GetPosted()), "G:Me|1,234|");
  EXPECT_EQ(screen.GetMessage().length, 0);
}

TEST_F(PublishScreen, PublishWithoutAPublishingProcessStaysOpenAndIdle) {
  Open({sPublishStory::kPersonalBest, -1, 50});
  screen.OnClicked(cPublishToFBScreen::kPublish);
  // Publish moves the screen to kPublishing at once. The next update returns it to kIdle without
  // calling Finished.
  EXPECT_EQ(screen.GetState(), cPublishToFBScreen::kPublishing);
  screen.OnUpdate(0.0f);
  EXPECT_EQ(screen.GetState(), cPublishToFBScreen::kIdle);
  EXPECT_EQ(finished, 0) << "nothing was published";
}

TEST_F(PublishScreen, OnlyTheIdleScreenTakesButtons) {
  // A screen that was never activated ignores a click and stays kNotStarted. OnButtonEvent still
  // claims a button by its number, answering true for kPublish and false for 7.
  cPublishToFBScreen fresh;
  fresh.OnClicked(cPublishToFBScreen::kPublish);
  EXPECT_EQ(fresh.GetState(), cPublishToFBScreen::kNotStarted);
  GUI::sButtonEventData unknown;
  unknown.button = 7;
  EXPECT_FALSE(fresh.OnButtonEvent(unknown));
  GUI::sButtonEventData publish;
  publish.button = cPublishToFBScreen::kPublish;
  EXPECT_TRUE(fresh.OnButtonEvent(publish)) << "a button of the screen is taken even while busy";
}

TEST_F(PublishScreen, EachStoryKindTakesItsKeyAndItsArguments) {
  struct Case {
    std::int32_t kind;
    char prefix;
  };
  // 42 is no known kind, so it falls back to the general key. A two-slot H text ends ":Me|5", and
  // a three-slot text ends ":Me|5|" because the table name is empty.
  const Case cases[] = {{sPublishStory::kPersonalBest, 'B'},
                        {sPublishStory::kFirstOnSuperScore, 'H'},
                        {sPublishStory::kGeneral, 'G'},
                        {42, 'G'}};
  for (const Case& c : cases) {
    // The same screen is opened again for each case.
    Open({c.kind, -1, 5});
    const std::string preview = Utf8(screen.GetPreview());
    ASSERT_FALSE(preview.empty()) << c.kind;
    EXPECT_EQ(preview[0], c.prefix) << preview;
    EXPECT_EQ(preview.substr(preview.find(':')), c.prefix == 'H' ? ":Me|5" : ":Me|5|") << preview;
  }
}

// The expectations follow a draw masked to mask, redrawn while it is above bound, and mapped to (d
// + 1024) / 1024. For 5 variants, d in 0..1023 gives 1 and d in 4096..5119 gives 5. Only d = 5120
// gives 6, about one draw in 5121. With 20000 draws, each of 1..5 should come up near 4000 times,
// well above 2000.
TEST_F(PublishScreen, VariantsAreAlmostAlwaysInRangeAndOneAboveOnlyAtTheBound) {
  struct Case {
    std::int32_t variants;
    std::uint32_t mask;
    std::uint32_t bound;
  };
  for (const Case& c : {Case{5, 0x1FFFu, 5120u}, Case{2, 0xFFFu, 2048u}}) {
    Jy::FastRandom generator(99);
    // Index variants + 1 must fit for the extra variant. Index 0 stays unused.
    std::vector<int> seen(static_cast<std::size_t>(c.variants) + 2, 0);
    for (int i = 0; i < 20000; ++i) {
      const std::int32_t n = cPublishToFBScreen::DrawVariant(generator, c.variants);
      ASSERT_GE(n, 1);
      ASSERT_LE(n, c.variants + 1);
      ++seen[static_cast<std::size_t>(n)];
    }
    for (std::int32_t n = 1; n <= c.variants; ++n) EXPECT_GT(seen[static_cast<std::size_t>(n)], 2000) << n;
    // A state whose draw is the bound itself gives the extra variant.
    for (std::uint32_t seed = 0;; ++seed) {
      Jy::FastRandom probe(seed);
      if ((probe.step() & c.mask) != c.bound) continue;
      Jy::FastRandom generator2(seed);
      EXPECT_EQ(cPublishToFBScreen::DrawVariant(generator2, c.variants), c.variants + 1);
      break;
    }
    // One above the bound is drawn again.
    for (std::uint32_t seed = 0;; ++seed) {
      Jy::FastRandom probe(seed);
      if ((probe.step() & c.mask) != c.bound + 1) continue;
      Jy::FastRandom generator3(seed);
      // next replays the generator: it skips the rejected first draw and redraws until a value is
      // within the bound. For example, d = 3000 gives 4024 / 1024 = 3.
      Jy::FastRandom next(seed);
      next.step();
      std::uint32_t d = next.step() & c.mask;
      while (d > c.bound) d = next.step() & c.mask;
      EXPECT_EQ(cPublishToFBScreen::DrawVariant(generator3, c.variants),
                static_cast<std::int32_t>((d + 1024) / 1024));
      break;
    }
  }
}

TEST_F(PublishScreen, ALongNameIsCutAtAWholeCharacter) {
  // Units 0..255 hold 256 units, so a cut at 256 would keep the high half of the pair without its
  // low half. Dropping the whole pair leaves 255.
  std::vector<std::uint16_t> units(300, 'a');
  // A pair straddling the cut at 256 goes whole.
  units[255] = 0xD83D;
  units[256] = 0xDE00;
  player.name.set(units.data(), static_cast<std::int32_t>(units.size()));
  Open({sPublishStory::kGeneral, -1, 1});
  EXPECT_EQ(screen.GetPlayerName().length, 255);
  units[255] = 'b';
  player.name.set(units.data(), static_cast<std::int32_t>(units.size()));
  // other is only activated, with no story set, yet it still copies the name. With a plain
  // character at 255, the name fills the whole capacity.
  cPublishToFBScreen other;
  other.StartActivation();
  EXPECT_EQ(other.GetPlayerName().length, cPublishToFBScreen::kNameCapacity);

  const std::uint16_t pair[] = {'x', 0xD83D, 0xDE00};
  // A limit of 2 falls inside the pair, so only the 'x' stays. A limit of 3 takes the whole pair,
  // and 0 takes nothing.
  EXPECT_EQ(cPublishToFBScreen::CutAtCharacter(Jy::PureUcs2(pair, 3), 2).length, 1);
  EXPECT_EQ(cPublishToFBScreen::CutAtCharacter(Jy::PureUcs2(pair, 3), 3).length, 3);
  EXPECT_EQ(cPublishToFBScreen::CutAtCharacter(Jy::PureUcs2(pair, 3), 0).length, 0);
}

}  // namespace
