/*
 * Tests watchTrailer against a table-info store built in SetUp, where table 4 has a trailer URL,
 * table 5 a coming-soon message key, table 6 neither, and table 4 is the active table. TearDown
 * destroys the store and clears the active table so later tests start without them.
 */
#include "app/shell/Trailer.h"

#include <string>

#include <gtest/gtest.h>

#include "content/TableInfoHolder.h"
#include "tests/app/support/FakePlatformServices.h"

namespace {

std::string str(const Jy::PureString& text) {
  return text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

class Trailer : public ::testing::Test {
 protected:
  void SetUp() override {
    gTableInfoHolder.Destroy();
    cTableInfoBase& withTrailer = gTableInfoHolder.GetCreateTableInfo(4);
    withTrailer.trailer = "https://video.invalid/four";
    cTableInfoBase& soon = gTableInfoHolder.GetCreateTableInfo(5);
    soon.comingSoonMessageKey = "SOON_FIVE";
    gTableInfoHolder.GetCreateTableInfo(6);
    gActiveTableID = 4;
  }
  void TearDown() override {
    gTableInfoHolder.Destroy();
    gActiveTableID = -1;
  }

  AppTest::FakePlatformServices services_;
};

TEST_F(Trailer, ATrailerIsPlayedOtherwiseTheComingSoonMessageIsShown) {
  struct Case {
    std::int32_t asked;
    std::int32_t table;
    bool played;
    const char* message;
  };
  // -1 asks for the active table, 4; a table without a key, or with no record at all, falls back
  // to COMING_SOON_MESSAGE, and only a played trailer opens a URL.
  const Case cases[] = {
      {4, 4, true, ""},
      {-1, 4, true, ""},  // the active table
      {5, 5, false, "SOON_FIVE"},
      {6, 6, false, "COMING_SOON_MESSAGE"},
      {99, 99, false, "COMING_SOON_MESSAGE"},  // no record
  };
  for (const Case& c : cases) {
    services_.opened.clear();
    const sTrailerOutcome outcome = watchTrailer(c.asked);
    EXPECT_EQ(outcome.tableId, c.table) << c.asked;
    EXPECT_EQ(outcome.played, c.played) << c.asked;
    EXPECT_EQ(str(outcome.messageKey), c.message) << c.asked;
    EXPECT_EQ(services_.opened.size(), c.played ? 1u : 0u) << c.asked;
    if (c.played) {
      EXPECT_EQ(services_.opened[0], "https://video.invalid/four");
    }
  }
}

TEST_F(Trailer, APlayerThatRefusesShowsNoComingSoonText) {
  // When the trailer cannot be opened, neither a play nor a message key is reported.
  services_.openAnswer = false;
  const sTrailerOutcome outcome = watchTrailer(4);
  EXPECT_FALSE(outcome.played);
  EXPECT_EQ(str(outcome.messageKey), "");
}

}  // namespace
