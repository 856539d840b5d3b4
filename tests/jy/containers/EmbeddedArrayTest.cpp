/*
 * Checks the embedded fixed-capacity arrays against the lifetime log that Tracked keeps.
 * EmbeddedArray creates all of its slots when it is built ('d' events). EmbeddedFenceArray creates
 * only what is added and keeps the live number in count. Each test clears the log once setup is
 * done, so its assertions see only the events of the call under test.
 */
#include "jy/containers/EmbeddedArray.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/containers/Tracked.h"

namespace {

using JyTest::LifeEvent;
using JyTest::Tracked;

// Every test starts from JyTest::resetLife and must end with Tracked::misplaced() at zero.
class EmbeddedArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { JyTest::resetLife(); }
  void TearDown() override { EXPECT_EQ(Tracked::misplaced(), 0); }
};

TEST_F(EmbeddedArrayTest, ConstructsFirstToLastAndDestroysLastToFirst) {
  {
    // All three slots are built with the array. The log is cleared after that, so only the
    // destructions at scope exit remain, and they must run from index 2 down to 0.
    Jy::EmbeddedArray<Tracked, 3> a;
    for (int i = 0; i < 3; ++i) a[i].value = i;
    EXPECT_EQ(JyTest::countOf('d'), 3);
    JyTest::lifeLog().clear();
  }
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{2, 1, 0}));
}

TEST_F(EmbeddedArrayTest, FenceArrayStartsEmptyWithoutConstructing) {
  Jy::EmbeddedFenceArray<Tracked, 8> a;
  EXPECT_EQ(a.count, 0);
  EXPECT_TRUE(JyTest::lifeLog().empty());
}

TEST_F(EmbeddedArrayTest, FenceArrayAddArrayAppendsAndReturnsTheOldCount) {
  Jy::EmbeddedFenceArray<int, 16> a;
  const int first[3] = {1, 2, 3};
  const int second[2] = {4, 5};
  // addArray returns the count before the append: 0, then 3, then 5. The zero-length append
  // returns 5 and adds nothing.
  EXPECT_EQ(a.addArray(first, 3), 0);
  EXPECT_EQ(a.addArray(second, 2), 3);
  EXPECT_EQ(a.addArray(second, 0), 5);
  EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(EmbeddedArrayTest, FenceArrayRemoveArrayAtClosesTheGap) {
  Jy::EmbeddedFenceArray<Tracked, 8> a;
  for (int i = 0; i < 6; ++i) a.add(Tracked(i));
  JyTest::lifeLog().clear();
  // Removing slots 1 and 2 of six destroys both first. Each later element is then copied two
  // places down and its old slot destroyed, lowest first (3 into slot 1, 4 into 2, 5 into 3),
  // which leaves count at 4.
  a.removeArrayAt(1, 2);
  const std::vector<LifeEvent> expected{{'x', 1}, {'x', 2}, {'c', 3}, {'x', 3},
                                        {'c', 4}, {'x', 4}, {'c', 5}, {'x', 5}};
  EXPECT_EQ(JyTest::lifeLog(), expected);
  EXPECT_EQ(a.count, 4);
  EXPECT_EQ(a[1].value, 3);
  EXPECT_EQ(a[3].value, 5);
}

TEST_F(EmbeddedArrayTest, FenceArrayRemovingTheWholeTailRelocatesNothing) {
  Jy::EmbeddedFenceArray<Tracked, 8> a;
  for (int i = 0; i < 5; ++i) a.add(Tracked(i));
  JyTest::lifeLog().clear();
  // Indexes 2 to 4 are the last three of five, so nothing follows the gap: there are no copies,
  // only destructions in ascending order.
  a.removeArrayAt(2, 3);
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(JyTest::countOf('c'), 0);
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{2, 3, 4}));
}

TEST_F(EmbeddedArrayTest, FenceArrayRemoveAllAndDestructionEndLiveElementsAscending) {
  {
    Jy::EmbeddedFenceArray<Tracked, 4> a;
    for (int i = 0; i < 3; ++i) a.add(Tracked(i));
    JyTest::lifeLog().clear();
    // removeAll ends 0, 1, 2 in ascending order, and the array can then be reused. The destructor
    // also ends 7 then 8, in the opposite order to EmbeddedArray's destructor.
    a.removeAll();
    EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(a.count, 0);
    a.add(Tracked(7));
    a.add(Tracked(8));
    JyTest::lifeLog().clear();
  }
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{7, 8}));
}

TEST_F(EmbeddedArrayTest, FenceArrayAssignmentAndCopyAreElementWise) {
  Jy::EmbeddedFenceArray<std::string, 4> a, b;
  a.add("one");
  a.add("two");
  b.add("old");
  // Assigning a to b replaces b's single "old" with a's two strings. The copy constructor and a
  // self-assignment through a reference must also keep the elements intact.
  b = a;
  EXPECT_EQ(b.count, 2);
  EXPECT_EQ(b[1], "two");
  Jy::EmbeddedFenceArray<std::string, 4> c(a);
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(c[0], "one");
  Jy::EmbeddedFenceArray<std::string, 4>& same = a;
  a = same;
  EXPECT_EQ(a[0], "one");
}

TEST_F(EmbeddedArrayTest, FenceArraySortsThroughATemporaryView) {
  Jy::EmbeddedFenceArray<int, 8> a;
  for (int v : {5, 1, 4, 2, 3}) a.add(v);
  // view() yields a StaticArray over the same storage, so sorting the view reorders a itself. In
  // the sorted 1 to 5, a lazyBinarySearch for 4 then finds index 3.
  Jy::StaticArray<int> view = a.view();
  view.quickSort(0, view.count - 1, Jy::DefaultFunctor());
  EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(a.view().lazyBinarySearch(4, Jy::DefaultFunctor()), 3);
}

}  // namespace
