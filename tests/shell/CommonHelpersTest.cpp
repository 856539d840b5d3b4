/*
 * Checks the shell's text helpers: thousands grouping of scores with an optional millions
 * abbreviation, four-digit grouping of user identifiers, the key lookup for score limits and
 * penalties and their texts in the global string table, and the default viewport taken from the
 * global display manager. Several tests change process-wide state (the number words,
 * StringTable::sInstance, displayManager's size) and put it back before they end, so later tests
 * see the start-up values.
 */
#include "shell/CommonHelpers.h"

#include <string>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/StringTable.h"
#include "tests/support/FakePlatformServices.h"

namespace {

// Copies the helper's UTF-16 units into a std::u16string for comparison; a null data pointer
// becomes a visible marker so a test can tell a null result from an empty one.
std::u16string units(const Jy::PureUcs2& s) {
  return s.data ? std::u16string(reinterpret_cast<const char16_t*>(s.data), s.length) : u"<null>";
}

// The number words of a language, as the start-up sets them.
class NumberWords {
 public:
  // Writes the separator and million word into the globals thousandsSeparator and
  // millionMeasureText for as long as the object lives; lengths are strlen byte counts, passed as
  // UTF-8.
  NumberWords(const char* separator, const char* million) {
    thousandsSeparator.setAsUtf8(separator, static_cast<std::int32_t>(std::strlen(separator)));
    millionMeasureText.setAsUtf8(million, static_cast<std::int32_t>(std::strlen(million)));
  }
  // Puts back "," and "M", the words the other score cases expect, when the object goes out of
  // scope.
  ~NumberWords() {
    thousandsSeparator.setAsUtf8(",", 1);
    millionMeasureText.setAsUtf8("M", 1);
  }
};

// Formats into a fresh buffer each call; threshold is the value from which getScoreString switches
// to whole millions, as the cases below show.
std::u16string score(std::int64_t value, std::int64_t threshold) {
  BufferedUcs2 out;
  getScoreString(value, out, threshold);
  return units(out);
}

TEST(CommonHelpers, ScoresAreGroupedByThousands) {
  // With INT64_MAX as threshold no case is abbreviated, even INT64_MAX - 1, which stays one below
  // it.
  constexpr std::int64_t kNever = INT64_MAX;
  const std::pair<std::int64_t, std::u16string> cases[] = {
      {0, u"0"},
      {999, u"999"},
      {1000, u"1,000"},
      {1001, u"1,001"},
      {1234567, u"1,234,567"},
      {100000000, u"100,000,000"},
      {INT64_MAX - 1, u"9,223,372,036,854,775,806"},
      {-1234, u"-1,234"},
      {INT64_MIN, u"-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(score(value, kNever), text) << value;
}

TEST(CommonHelpers, LargeScoresAbbreviateTheMillions) {
  EXPECT_EQ(score(1234567, 1000000000), u"1,234,567");
  // At or above the threshold the value becomes whole millions with the remainder dropped:
  // 1,234,567 gives 1M, while 999,999 one below stays in full.
  EXPECT_EQ(score(1234567, 1000000), u"1M");
  EXPECT_EQ(score(999999, 1000000), u"999,999");
  EXPECT_EQ(score(1000000, 1000000), u"1M");
  EXPECT_EQ(score(2500000000, 1000000), u"2,500M");  // the millions themselves are grouped
  // 9,223,372,036,854,775,807 / 1,000,000 = 9,223,372,036,854 with the remainder dropped, then
  // grouped as usual.
  EXPECT_EQ(score(INT64_MAX, INT64_MAX), u"9,223,372,036,854M");
  // From here to the end of the test both the suffix and the separator follow the object's words.
  NumberWords italian(".", "Mil");
  EXPECT_EQ(score(1234567, 1000000), u"1Mil");
  EXPECT_EQ(score(1234567, 1000000000), u"1.234.567");
}

// Groups of four digits from the right joined by '-', with leading zeros inside a group kept
// (1-0002-0003); UINT64_MAX's 20 digits make five groups.
TEST(CommonHelpers, UserIdentifiersAreGroupedByFourDigits) {
  const std::pair<std::uint64_t, std::u16string> cases[] = {
      {0, u"0"},
      {9999, u"9999"},
      {10000, u"1-0000"},
      {123456789, u"1-2345-6789"},
      {100020003, u"1-0002-0003"},
      {UINT64_MAX, u"1844-6744-0737-0955-1615"},
  };
  for (const auto& [id, text] : cases) {
    BufferedUcs2 out;
    getUserIDString(id, out);
    EXPECT_EQ(units(out), text) << id;
  }
}

// The helpers read whatever StringTable::sInstance points to, so a local table is put in its place
// and the previous pointer is restored before the last check.
TEST(CommonHelpers, LimitAndPenaltyTextsComeFromTheGuiTable) {
  StringTable* previous = StringTable::sInstance;
  StringTable table;
  StringTable::sInstance = &table;
  const std::string body =
      "<UTF-8>\n[MPHOSTLIST_SL_5M]{5 Million}[MPHOSTLIST_TL_1MIN]{1 Minute}[MPHOSTLIST_P_0]{None}";
  Jy::MemoryInputStream stream(body.data(), static_cast<std::int32_t>(body.size()));
  ASSERT_TRUE(table.readFile(stream, "test"));
  table.sort();
  EXPECT_EQ(units(getScoreLimitString(5000000)), u"5 Million");
  // Negative limits are time limits: -60 maps to the one-minute key, while the positive values map
  // to score-limit keys.
  EXPECT_EQ(units(getScoreLimitString(-60)), u"1 Minute");
  EXPECT_EQ(units(getPenaltyString(0)), u"None");
  // A listed value whose key the table lacks, and values that are not listed.
  EXPECT_EQ(units(getPenaltyString(5)), u"NOT_LOCALIZED_YET");
  // 7 is not a listed penalty, so no key is looked up and the result is empty rather than null.
  EXPECT_EQ(units(getPenaltyString(7)), u"");
  // 60 is listed only as -60, so as a score limit it has no key.
  EXPECT_EQ(units(getScoreLimitString(60)), u"");
  StringTable::sInstance = previous;
  EXPECT_EQ(units(getPenaltyString(7)), u"");  // no table at all
}

// Pins the exact key for each listed value; a value in neither list gives a null key, as 0 for a
// limit and -5 for a penalty show.
TEST(CommonHelpers, EveryLimitAndPenaltyHasItsKey) {
  const std::pair<std::int32_t, const char*> limits[] = {
      {1000000, "MPHOSTLIST_SL_1M"},   {5000000, "MPHOSTLIST_SL_5M"},   {10000000, "MPHOSTLIST_SL_10M"},
      {25000000, "MPHOSTLIST_SL_25M"}, {50000000, "MPHOSTLIST_SL_50M"}, {100000000, "MPHOSTLIST_SL_100M"},
      {-60, "MPHOSTLIST_TL_1MIN"},     {-300, "MPHOSTLIST_TL_5MIN"},    {-600, "MPHOSTLIST_TL_10MIN"},
  };
  for (const auto& [value, key] : limits) EXPECT_STREQ(scoreLimitKey(value), key);
  const std::pair<std::int32_t, const char*> penalties[] = {
      {0, "MPHOSTLIST_P_0"},   {5, "MPHOSTLIST_P_5"},   {10, "MPHOSTLIST_P_10"},
      {25, "MPHOSTLIST_P_25"}, {50, "MPHOSTLIST_P_50"}, {100, "MPHOSTLIST_P_100"},
  };
  for (const auto& [value, key] : penalties) EXPECT_STREQ(penaltyKey(value), key);
  EXPECT_EQ(scoreLimitKey(0), nullptr);
  EXPECT_EQ(penaltyKey(-5), nullptr);
}

TEST(CommonHelpers, SmallFacts) {
  EXPECT_TRUE(isSuperscoreLB(978836));
  EXPECT_FALSE(isSuperscoreLB(978837));
  EXPECT_FALSE(iphoneXMode());
  // openLink goes through this platform services object, which records each address it is asked to
  // open.
  AppTest::FakePlatformServices services;
  EXPECT_TRUE(openLink("https://example.com/news"));
  ASSERT_EQ(services.opened.size(), 1u);
  EXPECT_EQ(services.opened[0], "https://example.com/news");
}

// The viewport reads displayManager's width and height when constructed, so the size is set first
// and restored after; aspect is width / height as float, 1136 / 640 = 1.775.
TEST(CommonHelpers, TheDefaultViewportIsTheDisplay) {
  const std::int32_t width = displayManager.mWidth;
  const std::int32_t height = displayManager.mHeight;
  displayManager.mWidth = 1136;
  displayManager.mHeight = 640;
  const sViewportDefinition viewport;
  EXPECT_EQ(viewport.x, 0);
  EXPECT_EQ(viewport.y, 0);
  EXPECT_EQ(viewport.width, 1136);
  EXPECT_EQ(viewport.height, 640);
  EXPECT_FLOAT_EQ(viewport.aspect, 1136.0f / 640.0f);
  displayManager.mWidth = width;
  displayManager.mHeight = height;
}

}  // namespace
