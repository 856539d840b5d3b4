/*
 * Tests Jy::Array and Jy::FenceArray, mostly through Tracked elements whose lifetime events go
 * into a shared log. Each test clears the log first and reads it through countOf, valuesOf and
 * liveCount. The tests read 'd' as default construction, 'c' as copy and 'x' as destruction. They
 * check when storage is reused, which objects are ended or rebuilt, and the order of those steps.
 */
#include "jy/containers/Array.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/containers/Tracked.h"

namespace {

using JyTest::Tracked;

class ArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { JyTest::resetLife(); }
  // Every test must end with no Tracked element moved as raw bytes.
  void TearDown() override { EXPECT_EQ(Tracked::misplaced(), 0); }
};

TEST_F(ArrayTest, NewArrayIsEmpty) {
  Jy::Array<int> a;
  EXPECT_EQ(a.items, nullptr);
  EXPECT_EQ(a.count, 0);
}

// allocate with an unchanged count keeps the block. Plain ints keep their values, but objects are
// ended (10, 11, 12) and default-built again, so items[2] goes from 12 back to 0.
TEST_F(ArrayTest, AllocateWithTheSameCountKeepsNumbersButReinitialisesObjects) {
  Jy::Array<int> numbers;
  numbers.allocate(3);
  for (int i = 0; i < 3; ++i) numbers.items[i] = i + 10;
  int* storage = numbers.items;
  numbers.allocate(3);
  EXPECT_EQ(numbers.items, storage);
  EXPECT_EQ(numbers.items[2], 12);

  Jy::Array<Tracked> objects;
  objects.allocate(3);
  EXPECT_EQ(JyTest::countOf('d'), 3);
  for (int i = 0; i < 3; ++i) objects.items[i].value = i + 10;
  Tracked* objectStorage = objects.items;
  // Clearing here means only the second allocate's events are counted.
  JyTest::lifeLog().clear();
  objects.allocate(3);
  EXPECT_EQ(objects.items, objectStorage);
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(JyTest::countOf('d'), 3);
  EXPECT_EQ(objects.items[2].value, 0);
}

// Going from 2 to 4 elements ends both old objects before any of the 4 new ones is built.
TEST_F(ArrayTest, AllocateWithAnotherCountReplacesEverything) {
  Jy::Array<Tracked> a;
  a.allocate(2);
  JyTest::lifeLog().clear();
  a.allocate(4);
  EXPECT_EQ(a.count, 4);
  EXPECT_EQ(JyTest::countOf('x'), 2);
  EXPECT_EQ(JyTest::countOf('d'), 4);
  // Destruction of the old ones comes first.
  EXPECT_EQ(JyTest::lifeLog().front().what, 'x');
}

// Copying 3 ints over 3 reuses the block and overwrites it with 2, 3, 4. Copying 4 over 3 takes a
// block of the new size.
TEST_F(ArrayTest, CopyFromKeepsNumberStorageOnlyWhenTheCountMatches) {
  const int source[4] = {1, 2, 3, 4};
  Jy::Array<int> a;
  a.copyFrom(source, 3);
  int* storage = a.items;
  a.copyFrom(source + 1, 3);
  EXPECT_EQ(a.items, storage);
  EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{2, 3, 4}));
  a.copyFrom(source, 4);
  EXPECT_EQ(a.count, 4);
  EXPECT_EQ(a.items[3], 4);
}

// Even with an equal count, the old objects 5 and 6 are ended and the new ones are copy-built from
// the source.
TEST_F(ArrayTest, CopyFromOfObjectsAlwaysTakesNewStorage) {
  Tracked source[2] = {5, 6};
  Jy::Array<Tracked> a;
  a.copyFrom(source, 2);
  const std::vector<int> before = JyTest::valuesOf('x');
  JyTest::lifeLog().clear();
  a.copyFrom(source, 2);
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{5, 6}));
  EXPECT_EQ(JyTest::valuesOf('c'), (std::vector<int>{5, 6}));
  EXPECT_EQ(a.items[1].value, 6);
}

// Assigning an empty array ends all 3 elements and leaves items null. Assigning empty to empty
// stays null.
TEST_F(ArrayTest, AssigningAnEmptyArrayReleasesTheTarget) {
  Jy::Array<Tracked> target, empty;
  target.allocate(3);
  JyTest::lifeLog().clear();
  target = empty;
  EXPECT_EQ(target.items, nullptr);
  EXPECT_EQ(target.count, 0);
  EXPECT_EQ(JyTest::countOf('x'), 3);
  Jy::Array<int> none, alsoNone;
  none = alsoNone;
  EXPECT_EQ(none.items, nullptr);
}

// A copy owns a separate block with equal content. Self-assignment through a reference must not
// lose the 3 elements.
TEST_F(ArrayTest, CopiesAreDeepAndSelfAssignmentKeepsTheContent) {
  Jy::Array<Tracked> a;
  a.allocate(3);
  for (int i = 0; i < 3; ++i) a.items[i].value = i;
  Jy::Array<Tracked> b(a);
  EXPECT_NE(b.items, a.items);
  EXPECT_TRUE(b == a);
  Jy::Array<Tracked> c;
  c = a;
  EXPECT_TRUE(c == a);
  Jy::Array<Tracked>& same = a;
  a = same;
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.items[2].value, 2);

  Jy::Array<int> empty;
  Jy::Array<int> copy(empty);
  EXPECT_EQ(copy.items, nullptr);
}

// Both the original and its copy end all 5 of their objects at scope exit.
TEST_F(ArrayTest, DestructionEndsEveryObject) {
  {
    Jy::Array<Tracked> a;
    a.allocate(5);
    Jy::Array<Tracked> b(a);
  }
  EXPECT_EQ(JyTest::liveCount(), 0);
}

// quickSort takes inclusive bounds, 0 to count - 1. The sorted order is 1, 3, 5, 7, 9, so 7 is
// found at index 3.
TEST_F(ArrayTest, SortAndSearchApply) {
  Jy::Array<int> a;
  const int source[5] = {9, 3, 7, 1, 5};
  a.copyFrom(source, 5);
  a.quickSort(0, a.count - 1, Jy::DefaultFunctor());
  EXPECT_EQ(a.lazyBinarySearch(7, Jy::DefaultFunctor()), 3);
}

// allocate(0) still gives a non-null block of capacity 0. A later allocate resets count to 0 and
// sets the new capacity. removeAll empties the array but keeps the capacity.
TEST_F(ArrayTest, FenceArrayFillsUpToItsCapacityAndRestartsOnAllocate) {
  Jy::FenceArray<int> f;
  f.allocate(0);
  EXPECT_NE(f.items, nullptr);
  EXPECT_EQ(f.count, 0);
  EXPECT_EQ(f.capacity, 0);
  f.allocate(4);
  for (int i = 0; i < 4; ++i) f.add(i * i);
  EXPECT_EQ(f.count, 4);
  EXPECT_EQ(f[3], 9);
  f.allocate(2);
  EXPECT_EQ(f.count, 0);
  EXPECT_EQ(f.capacity, 2);
  f.add(1);
  f.removeAll();
  EXPECT_EQ(f.count, 0);
  EXPECT_EQ(f.capacity, 2);
}

// Elements still live when allocate is called again, and those left at destruction, are all ended.
TEST_F(ArrayTest, FenceArrayEndsLiveElementsOnReallocateAndDestruction) {
  {
    Jy::FenceArray<Tracked> f;
    f.allocate(3);
    f.add(Tracked(1));
    f.add(Tracked(2));
    f.allocate(3);
    f.add(Tracked(3));
  }
  EXPECT_EQ(JyTest::liveCount(), 0);
}

}  // namespace
