/*
 * Tests PageArray, which hands out elements from pages so that an element's address never changes.
 * The first page holds 64 elements, next and pageEnd bound the free part of the current page, and
 * pages is a table of page pointers that grows when a new page is needed. destroy ends all
 * elements in index order and nulls every field, after which the array can be used again.
 */
#include "jy/containers/PageArray.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/containers/Tracked.h"

namespace {

using JyTest::Tracked;

class PageArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { JyTest::resetLife(); }
  void TearDown() override { EXPECT_EQ(Tracked::misplaced(), 0); }
};

TEST_F(PageArrayTest, AddressesNeverMoveAcrossPages) {
  Jy::PageArray<Tracked> a;
  std::vector<Tracked*> addresses;
  for (int i = 0; i < 64; ++i) {
    Tracked* t = a.add();
    t->value = i;
    addresses.push_back(t);
  }
  // The table is saved so the test can show that it is reallocated, while the pages themselves
  // stay in place, when the 65th element opens a second page.
  Tracked** table = a.pages;
  EXPECT_EQ(a.next, a.pageEnd);  // the 64th add filled the first page without a new one
  Tracked* sixtyFifth = a.add();
  EXPECT_NE(a.pages, table);  // the table grew to two entries
  EXPECT_EQ(sixtyFifth, a.pages[1]);
  EXPECT_EQ(a.pages[0], addresses[0]);
  for (int i = 0; i < 64; ++i) {
    // Earlier elements keep both their address and value after the table grows. 65 default
    // constructions and no copies confirm that no element was moved.
    EXPECT_EQ(&a[i], addresses[i]);
    EXPECT_EQ(a[i].value, i);
  }
  EXPECT_EQ(JyTest::countOf('d'), 65);
  EXPECT_EQ(JyTest::countOf('c'), 0);  // never copied or moved
}

TEST_F(PageArrayTest, AddIGivesIndexes) {
  Jy::PageArray<int> a;
  // addI returns the new element's index: 0 for the first, and 64 for the first element on the
  // second page.
  EXPECT_EQ(a.addI(), 0);
  for (int i = 1; i < 64; ++i) a.addI();
  EXPECT_EQ(a.addI(), 64);
  EXPECT_EQ(a.count, 65);
}

struct DestroyCase {
  const char* name;
  int count;
};

class PageArrayDestroyTest : public PageArrayTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(PageArrayDestroyTest, EndsEveryElementInOrderAndRestartsEmpty) {
  Jy::PageArray<Tracked> a;
  // The counts cover an array never used, one element, exactly one page, one past a full page, and
  // 200 elements, which reach a fourth page.
  for (int i = 0; i < GetParam().count; ++i) a.add()->value = i;
  JyTest::lifeLog().clear();
  a.destroy();
  std::vector<int> expected;
  for (int i = 0; i < GetParam().count; ++i) expected.push_back(i);
  EXPECT_EQ(JyTest::valuesOf('x'), expected);
  // After destroy every pointer is null and count is 0, so the next addI starts again at index 0.
  EXPECT_EQ(a.pages, nullptr);
  EXPECT_EQ(a.next, nullptr);
  EXPECT_EQ(a.pageEnd, nullptr);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.addI(), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, PageArrayDestroyTest,
                         ::testing::Values(DestroyCase{"Never", 0}, DestroyCase{"One", 1},
                                           DestroyCase{"FullPage", 64}, DestroyCase{"FullPagePlusOne", 65},
                                           DestroyCase{"ThreePagesAndSome", 200}),
                         JyTest::CaseName());

TEST_F(PageArrayTest, DestructionEndsEverything) {
  {
    Jy::PageArray<Tracked> a;
    // 130 elements fill three pages, and the array's destructor must end all of them, so the live
    // count reads 0 afterwards.
    for (int i = 0; i < 130; ++i) a.add();
  }
  EXPECT_EQ(JyTest::liveCount(), 0);
}

}  // namespace
