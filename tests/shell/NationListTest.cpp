/*
 * Checks cLOMNationList as a list of nation codes with name keys, holding each code once, with one
 * selection index that starts and resets at -1.
 */
#include "shell/NationList.h"

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"

namespace {

TEST(NationList, StartsEmptyAndKeepsEachCodeOnce) {
  cLOMNationList list;
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetSelectedIndex(), -1);
  EXPECT_EQ(list.GetSelected(), nullptr);
  EXPECT_EQ(list.Add("de", "NATION_DE"), 0);
  EXPECT_EQ(list.Add("us", "NATION_US"), 1);
  // A code already present returns its index and keeps its first name key; "OTHER" is dropped.
  EXPECT_EQ(list.Add("de", "OTHER"), 0);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Get(1).nameKey, Jy::PureString("NATION_US"));
  EXPECT_EQ(list.Get(0).nameKey, Jy::PureString("NATION_DE"));
  EXPECT_EQ(list.Find("us"), 1);
  // Find matches whole codes only: "u" does not find "us".
  EXPECT_EQ(list.Find("u"), -1);
}

TEST(NationList, OnlyListedNationsCanBeSelected) {
  cLOMNationList list;
  list.Add("de", "NATION_DE");
  list.Add("us", "NATION_US");
  // A refused index keeps the previous selection: after 1 is taken, 2 and -1 leave 1, and 0 then
  // replaces it.
  const std::pair<std::int32_t, bool> cases[] = {{1, true}, {2, false}, {-1, false}, {0, true}};
  std::int32_t selected = -1;
  for (const auto& [index, taken] : cases) {
    EXPECT_EQ(list.Select(index), taken) << index;
    if (taken) selected = index;
    EXPECT_EQ(list.GetSelectedIndex(), selected) << index;
  }
  ASSERT_NE(list.GetSelected(), nullptr);
  EXPECT_EQ(list.GetSelected()->code, Jy::PureString("de"));
  // Clear also resets the selection to -1.
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetSelectedIndex(), -1);
}

TEST(NationList, AnIndexOutsideTheListStops) {
  cLOMNationList list;
  // An index outside the list, on an empty list or on either side of a filled one, is a fatal stop
  // rather than a returned value.
  EXPECT_FATAL(list.Get(0));
  list.Add("de", "NATION_DE");
  EXPECT_FATAL(list.Get(1));
  EXPECT_FATAL(list.Get(-1));
}

}  // namespace
