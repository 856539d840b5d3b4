// Books built from string-table keys: chapters, pages, illustrations, the
// right-to-left order and names over their capacity.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "menu/screens/BookScreen.h"
#include "shell/StringTable.h"

namespace {

void add(StringTable& table, const std::string& key) {
  const std::uint16_t text[] = {u'x'};
  table.addData(Jy::PureString(key.c_str()), Jy::PureUcs2(text, 1));
}

std::vector<std::string> textKeys(const BookInfo& book) {
  std::vector<std::string> out;
  for (const BookInfo::sPage& page : book.pages) out.emplace_back(page.textKey.data, page.textKey.length);
  return out;
}

class BookInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two chapters of two and one pages; chapter 3 has a heading but no
    // page; chapter 4 is never reached. Page 3 of chapter 1 is missing, so
    // page 4 is never read.
    for (const char* key : {"HTP_GENERAL_01_HEAD", "HTP_GENERAL_01_1", "HTP_GENERAL_01_2", "HTP_GENERAL_01_4",
                            "HTP_GENERAL_02_HEAD", "HTP_GENERAL_02_1", "HTP_GENERAL_03_HEAD",
                            "HTP_GENERAL_05_HEAD", "HTP_GENERAL_05_1", "ONE_01_HEAD", "ONE_01_1"})
      add(table, key);
    table.sort();
  }
  StringTable table;
  BookInfo book;
};

TEST_F(BookInfoTest, ChaptersAndPagesFollowTheKeysUntilOneIsMissing) {
  book.Create("gui.jyp|", "HOWTOPLAY", "HTP_GENERAL", table, 2, 2, true);
  EXPECT_EQ(textKeys(book),
            (std::vector<std::string>{"HTP_GENERAL_01_1", "HTP_GENERAL_01_2", "HTP_GENERAL_02_1"}));
  ASSERT_EQ(book.GetPageCount(), 3);
  EXPECT_EQ(book.pages[0].headingKey, Jy::PureString("HTP_GENERAL_01_HEAD"));
  EXPECT_EQ(book.pages[0].imageFile, Jy::PureString("htp_general_01.jyt"));
  EXPECT_EQ(book.pages[2].headingKey, Jy::PureString("HTP_GENERAL_02_HEAD"));
  EXPECT_EQ(book.pages[2].imageFile, Jy::PureString("htp_general_02.jyt"));
  EXPECT_EQ(book.imagePrefix, Jy::PureString("gui.jyp|"));
  EXPECT_EQ(book.titleKey, Jy::PureString("HOWTOPLAY"));
  EXPECT_EQ(book.horizontalAlignment, 2);
  EXPECT_EQ(book.currentPage, -1);

  // A book without its first heading has no pages; building again clears.
  book.Create("", "", "NONE", table, 0, 0, true);
  EXPECT_EQ(book.GetPageCount(), 0);
}

TEST_F(BookInfoTest, RightToLeftReversesBooksOfTwoOrMorePages) {
  book.Create("", "", "HTP_GENERAL", table, 0, 0, false);
  EXPECT_EQ(textKeys(book),
            (std::vector<std::string>{"HTP_GENERAL_02_1", "HTP_GENERAL_01_2", "HTP_GENERAL_01_1"}));
  book.Create("", "", "ONE", table, 0, 0, false);
  EXPECT_EQ(textKeys(book), (std::vector<std::string>{"ONE_01_1"}));
}

TEST_F(BookInfoTest, NamesOverTheirCapacityAreRefusedNotCut) {
  // A book key whose heading key would pass 64 characters gives no book,
  // even when a cut key would name an entry.
  const std::string longKey(60, 'K');
  add(table, longKey + "_01_HEAD");
  add(table, longKey + "_01_1");
  table.sort();
  book.Create(Jy::PureString(std::string(129, 'p').c_str()), Jy::PureString(std::string(65, 't').c_str()),
              Jy::PureString(longKey.c_str()), table, 0, 0, true);
  EXPECT_EQ(book.GetPageCount(), 0);
  EXPECT_EQ(book.imagePrefix.length, 0);
  EXPECT_EQ(book.titleKey.length, 0);
  const std::string fits(BookInfo::kPrefixCapacity, 'p');
  book.Create(Jy::PureString(fits.c_str()), "", "HTP_GENERAL", table, 0, 0, true);
  EXPECT_EQ(book.imagePrefix.length, BookInfo::kPrefixCapacity);
}

}  // namespace
