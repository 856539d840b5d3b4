/*
 * Tests the StaticArray view and its base: element removal and the order of its lifetime events,
 * equality, the binary search variants, quickSort and insertionSort. Searches are checked on fixed
 * cases, on empty ranges and against std::lower_bound on random sorted arrays. The sort is
 * compared element for element with writtenQuickSort, a recursive reference form kept in this
 * file, over many patterns and sizes. These include inputs from pivotAtTopInput that drive the
 * reference to deep recursion, and StackProbe measures that the engine's sort stays shallow on
 * those inputs.
 */
#include "jy/containers/StaticArray.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "tests/jy/containers/Tracked.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::LifeEvent;
using JyTest::Tracked;

// Wraps the vector's buffer without copying it, so the view changes the vector's own elements and
// must not outlive it or its reallocation.
template <class T>
Jy::StaticArray<T> viewOf(std::vector<T>& v) {
  return Jy::StaticArray<T>(v.data(), static_cast<std::int32_t>(v.size()));
}

// Collects Tracked values in iteration order; DynamicArray arguments bind to this base reference.
std::vector<int> valuesIn(const Jy::StaticArrayBase<Tracked>& a) {
  std::vector<int> v;
  for (const Tracked& t : a) v.push_back(t.value);
  return v;
}

class StaticArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { JyTest::resetLife(); }
  void TearDown() override { EXPECT_EQ(Tracked::misplaced(), 0); }
};

// ---------------------------------------------------------------- helpers

TEST_F(StaticArrayTest, DefaultFunctorOrdersByEqualityThenLess) {
  // compare returns -1, 0 or 1. Strings compare character by character, so "b" sorts after "abd".
  Jy::DefaultFunctor f;
  EXPECT_EQ(f.compare(1, 2), -1);
  EXPECT_EQ(f.compare(2, 2), 0);
  EXPECT_EQ(f.compare(3, 2), 1);
  EXPECT_EQ(f.compare(std::string("abc"), std::string("abd")), -1);
  EXPECT_EQ(f.compare(std::string("b"), std::string("abd")), 1);
}

TEST_F(StaticArrayTest, SwapCopiesAssignsAndDestroysATemporary) {
  Tracked a(1), b(2);
  JyTest::lifeLog().clear();
  // The swap goes through a temporary: copy a (1), assign b into a (2), assign the temporary into
  // b (1), then destroy the temporary.
  Jy::swap(a, b);
  EXPECT_EQ(a.value, 2);
  EXPECT_EQ(b.value, 1);
  const std::vector<LifeEvent> expected{{'c', 1}, {'a', 2}, {'a', 1}, {'x', 1}};
  EXPECT_EQ(JyTest::lifeLog(), expected);
}

TEST_F(StaticArrayTest, StdSwapOnEngineTypesIsNotAmbiguous) {
  struct Counted : Jy::SharedObject {};
  Jy::SharedPointer<Counted> p, q;
  p = new Counted;
  using std::swap;
  swap(p, q);  // Jy::swap must not compete with std::swap here
  EXPECT_EQ(p.get(), nullptr);
  ASSERT_NE(q.get(), nullptr);
  EXPECT_EQ(q->referenceCount, 1);
}

// ---------------------------------------------------------------- removal

TEST_F(StaticArrayTest, RemoveAtDestroysThenShiftsDownLowestFirst) {
  Jy::DynamicArray<Tracked> a;
  a.reserve(5);
  for (int i = 0; i < 5; ++i) a.add(Tracked(i));
  JyTest::lifeLog().clear();
  // removeAt destroys element 1 first. Each later element is then copied one slot down and its old
  // slot destroyed, lowest first.
  a.removeAt(1);
  const std::vector<LifeEvent> expected{{'x', 1}, {'c', 2}, {'x', 2}, {'c', 3}, {'x', 3}, {'c', 4}, {'x', 4}};
  EXPECT_EQ(JyTest::lifeLog(), expected);
  EXPECT_EQ(valuesIn(a), (std::vector<int>{0, 2, 3, 4}));
}

TEST_F(StaticArrayTest, RemoveAtLastRelocatesNothing) {
  Jy::DynamicArray<Tracked> a;
  for (int i = 0; i < 3; ++i) a.add(Tracked(i));
  JyTest::lifeLog().clear();
  // Nothing follows the last element, so removing it is a single destruction.
  a.removeAt(2);
  const std::vector<LifeEvent> expected{{'x', 2}};
  EXPECT_EQ(JyTest::lifeLog(), expected);
  EXPECT_EQ(a.count, 2);
}

struct RemoveRangeCase {
  const char* name;
  int index;
  int n;
  std::vector<int> after;
};

class RemoveArrayAtTest : public StaticArrayTest, public ::testing::WithParamInterface<RemoveRangeCase> {};

TEST_P(RemoveArrayAtTest, DestroysTheRunAndClosesTheGap) {
  const RemoveRangeCase& c = GetParam();
  Jy::DynamicArray<Tracked> tracked;
  Jy::DynamicArray<int> plain;
  for (int i = 0; i < 6; ++i) {
    tracked.add(Tracked(i));
    plain.add(i);
  }
  JyTest::lifeLog().clear();
  // Tracked and int arrays must end up with the same values. The first n destructions logged must
  // be the removed run, in ascending order, before any destruction caused by relocation.
  tracked.removeArrayAt(c.index, c.n);
  plain.removeArrayAt(c.index, c.n);
  EXPECT_EQ(valuesIn(tracked), c.after);
  EXPECT_EQ(std::vector<int>(plain.begin(), plain.end()), c.after);
  const std::vector<int> destroyed = JyTest::valuesOf('x');
  const std::vector<int> destroyedFirst(destroyed.begin(), destroyed.begin() + c.n);
  std::vector<int> expectedDestroyed;
  for (int i = c.index; i < c.index + c.n; ++i) expectedDestroyed.push_back(i);
  EXPECT_EQ(destroyedFirst, expectedDestroyed);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RemoveArrayAtTest,
                         ::testing::Values(RemoveRangeCase{"Front", 0, 2, {2, 3, 4, 5}},
                                           RemoveRangeCase{"Middle", 2, 3, {0, 1, 5}},
                                           RemoveRangeCase{"Tail", 4, 2, {0, 1, 2, 3}},
                                           RemoveRangeCase{"Everything", 0, 6, {}},
                                           RemoveRangeCase{"Nothing", 3, 0, {0, 1, 2, 3, 4, 5}}),
                         JyTest::CaseName());

TEST_F(StaticArrayTest, RemoveArrayEndsTheLastElementsAscending) {
  Jy::DynamicArray<Tracked> a;
  for (int i = 0; i < 5; ++i) a.add(Tracked(i));
  JyTest::lifeLog().clear();
  // removeArray(n) ends the last n elements. 0 does nothing, and 3 of five ends 2, 3, 4 in
  // ascending order.
  a.removeArray(0);
  EXPECT_EQ(a.count, 5);
  EXPECT_TRUE(JyTest::lifeLog().empty());
  a.removeArray(3);
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(valuesIn(a), (std::vector<int>{0, 1}));
}

TEST_F(StaticArrayTest, RemoveAllKeepsStorageAndIgnoresAViewWithoutIt) {
  Jy::DynamicArray<Tracked> a;
  for (int i = 0; i < 3; ++i) a.add(Tracked(i));
  Tracked* storage = a.items;
  JyTest::lifeLog().clear();
  // removeAll destroys in ascending order and keeps items, so the same storage can be filled
  // again.
  a.removeAll();
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.items, storage);

  // A view with null items and count 5 is left as it is, count included.
  Jy::StaticArray<Tracked> none(nullptr, 5);
  none.removeAll();
  EXPECT_EQ(none.count, 5);
}

TEST_F(StaticArrayTest, DeleteAllDeletesNonNullObjectsAndLeavesTheCount) {
  std::vector<Tracked*> pointers{new Tracked(1), nullptr, new Tracked(3)};
  Jy::StaticArray<Tracked*> view = viewOf(pointers);
  JyTest::lifeLog().clear();
  // deleteAll deletes each non-null pointee, skips the null entry, and leaves count at 3.
  view.deleteAll();
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{1, 3}));
  EXPECT_EQ(view.count, 3);
}

// Counts its == calls, so a test can see how many element comparisons equality made.
struct Probe {
  int v;
  bool operator==(const Probe& o) const {
    ++comparisons;
    return v == o.v;
  }
  static inline int comparisons = 0;
};

TEST_F(StaticArrayTest, EqualityComparesCountThenElementsInOrder) {
  std::vector<Probe> a{{1}, {2}, {3}}, b{{1}, {2}, {3}}, c{{1}, {9}, {3}}, shorter{{1}, {2}};
  EXPECT_TRUE(viewOf(a) == viewOf(b));
  Probe::comparisons = 0;
  // Different counts return false before any element is compared. Equal counts compare elements in
  // order and stop at the first mismatch, after 2 comparisons for {1, 9, 3}. Two empty arrays are
  // equal.
  EXPECT_FALSE(viewOf(a) == viewOf(shorter));
  EXPECT_EQ(Probe::comparisons, 0);
  EXPECT_FALSE(viewOf(a) == viewOf(c));
  EXPECT_EQ(Probe::comparisons, 2);  // stops at the first difference
  EXPECT_TRUE(Jy::StaticArray<Probe>() == Jy::StaticArray<Probe>());
}

// ---------------------------------------------------------------- searches

// Counts its calls; orders ints.
struct CountingFunctor {
  // Counts its compare calls, which lets a test prove that empty ranges are answered without
  // comparing.
  int calls = 0;
  std::int32_t compare(int a, int b) {
    ++calls;
    return a < b ? -1 : (a > b ? 1 : 0);
  }
};

// lazy is lazyBinarySearch's answer: an index holding key, or -1. first is binarySearchFirst's
// answer, which on a miss is -1 or an index not holding key, as the cases below fix.
struct SearchCase {
  const char* name;
  std::vector<int> items;
  int key;
  int lazy;
  int first;
};

class SearchTest : public StaticArrayTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, LazyAndFirstFormsAnswer) {
  SearchCase c = GetParam();
  Jy::StaticArray<int> view = viewOf(c.items);
  CountingFunctor f;
  // The whole-array overloads, the explicit [0, count-1] forms and the functor-less _nf form must
  // all give the same answers.
  EXPECT_EQ(view.lazyBinarySearch(c.key, f), c.lazy);
  EXPECT_EQ(view.binarySearchFirst(c.key, f), c.first);
  if (!c.items.empty()) {
    const std::int32_t hi = view.count - 1;
    EXPECT_EQ(view.lazyBinarySearch(c.key, 0, hi, f), c.lazy);
    EXPECT_EQ(view.lazyBinarySearch_nf(c.key, 0, hi), c.lazy);
    EXPECT_EQ(view.binarySearchFirst(c.key, 0, hi, f), c.first);
  }
}

// With five equal keys, the lazy search returns the middle of 0 to 4, index 2, while
// binarySearchFirst goes down to 0.
INSTANTIATE_TEST_SUITE_P(Cases, SearchTest,
                         ::testing::Values(SearchCase{"AllEqualLazyMeetsMiddle", {5, 5, 5, 5, 5}, 5, 2, 0},
                                           SearchCase{"FirstOfRun", {1, 2, 2, 2, 3, 4}, 2, 2, 1},
                                           SearchCase{"GapBetween", {1, 3}, 2, -1, 1},
                                           SearchCase{"AboveAll", {1, 3}, 4, -1, 1},
                                           SearchCase{"BelowAll", {1, 3}, 0, -1, -1},
                                           SearchCase{"SingleMissAbove", {5}, 7, -1, -1},
                                           SearchCase{"SinglePresent", {5}, 5, 0, 0},
                                           SearchCase{"Empty", {}, 1, -1, -1},
                                           SearchCase{"Last", {1, 2, 3, 4, 5, 6, 7}, 7, 6, 6},
                                           SearchCase{"First", {1, 2, 3, 4, 5, 6, 7}, 1, 0, 0}),
                         JyTest::CaseName());

TEST_F(StaticArrayTest, EmptyRangesAnswerMissWithoutComparing) {
  Jy::StaticArray<int> none(nullptr, 0);  // reading items would fault
  CountingFunctor f;
  EXPECT_EQ(none.lazyBinarySearch(3, f), -1);
  EXPECT_EQ(none.binarySearchFirst(3, f), -1);
  std::vector<int> items{1, 2, 3};
  Jy::StaticArray<int> view = viewOf(items);
  // lo 2 above hi 1 is an empty range: every form answers -1, and f.calls stays 0.
  EXPECT_EQ(view.lazyBinarySearch(2, 2, 1, f), -1);
  EXPECT_EQ(view.lazyBinarySearch_nf(2, 2, 1), -1);
  EXPECT_EQ(view.binarySearchFirst(2, 2, 1, f), -1);
  EXPECT_EQ(f.calls, 0);
}

TEST_F(StaticArrayTest, NearestGreaterOrEqualGivesTheInsertionPoint) {
  std::vector<int> items{1, 3, 5};
  Jy::StaticArray<int> view = viewOf(items);
  // Each pair is a key and the first index holding a value at least as large, or 3 (count) when
  // the key exceeds all values. For example, key 4 gives 2, the index of 5.
  const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}};
  for (auto [key, index] : expected) {
    EXPECT_EQ(view.binarySearch_nearestGreaterOrEqual(key, 0, 2, Jy::DefaultFunctor()), index)
        << "key " << key;
  }
}

TEST_F(StaticArrayTest, NearestGreaterOrEqualScansForwardPastHiUpToCount) {
  // The range [0, 1] holds only smaller keys; the scan is bounded by count.
  std::vector<int> items{1, 2, 8, 9};
  Jy::StaticArray<int> view = viewOf(items);
  // Key 5 exceeds both elements of [0, 1], so the answer comes from scanning past hi to index 2,
  // which holds 8. Key 10 exceeds everything and gives count, 4.
  EXPECT_EQ(view.binarySearch_nearestGreaterOrEqual(5, 0, 1, Jy::DefaultFunctor()), 2);
  EXPECT_EQ(view.binarySearch_nearestGreaterOrEqual(10, 0, 1, Jy::DefaultFunctor()), 4);
}

// ById compares an int key with an Entry, so a search key need not have the element type.
TEST_F(StaticArrayTest, SearchesTakeKeysOfAnotherType) {
  struct Entry {
    int id;
    const char* name;
  };
  struct ById {
    std::int32_t compare(int key, const Entry& e) const { return key < e.id ? -1 : (key > e.id ? 1 : 0); }
  };
  std::vector<Entry> entries{{2, "two"}, {4, "four"}, {8, "eight"}};
  Jy::StaticArray<Entry> view = viewOf(entries);
  EXPECT_STREQ(entries[view.lazyBinarySearch(8, ById())].name, "eight");
  EXPECT_EQ(view.binarySearch(4, ById()), 1);
  EXPECT_EQ(view.binarySearch_nearestGreaterOrEqual(5, 0, 2, ById()), 2);
}

TEST_F(StaticArrayTest, BinarySearchFindsPresentKeysAndStopsFatallyOnAMissing) {
  std::vector<int> items{1, 3, 5, 7, 9, 11};
  Jy::StaticArray<int> view = viewOf(items);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(view.binarySearch(items[i], Jy::DefaultFunctor()), i);
  // binarySearch expects the key to be present, so any absent key, including any search of an
  // empty view, must stop fatally.
  for (int missing : {0, 4, 12}) EXPECT_FATAL(view.binarySearch(missing, Jy::DefaultFunctor()));
  Jy::StaticArray<int> none(nullptr, 0);
  EXPECT_FATAL(none.binarySearch(1, Jy::DefaultFunctor()));
}

TEST_F(StaticArrayTest, SearchesAgreeWithLowerBoundOnRandomSortedArrays) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    // 300 rounds of 1 to 40 keys, each in 0 to 29. The searches use -1 to 31, so keys fall below,
    // between and above the elements.
    const int n = static_cast<int>(random() % 40) + 1;
    std::vector<int> items(n);
    for (int& v : items) v = static_cast<int>(random() % 30);
    std::sort(items.begin(), items.end());
    Jy::StaticArray<int> view = viewOf(items);
    for (int key = -1; key <= 31; ++key) {
      // lower is std::lower_bound's index; the key is present exactly when that slot holds it.
      const int lower = static_cast<int>(std::lower_bound(items.begin(), items.end(), key) - items.begin());
      const bool present = lower < n && items[lower] == key;
      const std::int32_t lazy = view.lazyBinarySearch(key, Jy::DefaultFunctor());
      const std::int32_t first = view.binarySearchFirst(key, Jy::DefaultFunctor());
      const std::int32_t nearest =
          view.binarySearch_nearestGreaterOrEqual(key, 0, n - 1, Jy::DefaultFunctor());
      if (present) {
        ASSERT_GE(lazy, 0);
        EXPECT_EQ(items[lazy], key);
        EXPECT_EQ(first, lower);
        ASSERT_GE(nearest, 0);
        EXPECT_EQ(items[nearest], key);
      } else {
        EXPECT_EQ(lazy, -1);
        // On a miss, binarySearchFirst may give -1 or an index whose element differs from the key,
        // while nearestGreaterOrEqual must equal lower.
        EXPECT_TRUE(first == -1 || (first < n && items[first] != key));
        EXPECT_EQ(nearest, lower);
      }
    }
  }
}

// ---------------------------------------------------------------- sorting

struct Keyed {
  // key decides the order. id records the input position, so comparing whole Keyed values shows
  // where equal keys ended up.
  int key;
  int id;
  bool operator==(const Keyed& o) const { return key == o.key && id == o.id; }
};

// Orders by key alone, leaving the arrangement of equal keys to the sort.
struct ByKey {
  std::int32_t compare(const Keyed& a, const Keyed& b) const {
    return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
  }
};

// The sort as first written: the left part always by recursion, the right part
// by the loop. Kept here to prove that the engine's sort, which recurses into
// the smaller part, leaves the elements in exactly the same order. It reports
// its deepest recursion.
template <class T, class F>
void writtenQuickSort(std::vector<T>& a, int first, int last, F& f, int depth, int& deepest) {
  // depth counts recursion levels, starting from 1 at the top call.
  deepest = std::max(deepest, depth);
  auto lt = [&](int x, int y) { return f.compare(a[x], a[y]) < 0; };
  auto exchange = [&](int x, int y) {
    T t = a[x];
    a[x] = a[y];
    a[y] = t;
  };
  // Ranges of eight or more elements are partitioned; seven or fewer go to the selection sort
  // below.
  while (last - first > 6) {
    // Quarter points, rounded. For first 0 and last 10, q1 is (0+10+1)>>2 = 2 and q3 is
    // (0+30+3)>>2 = 8.
    const int q1 = (3 * first + last + 1) >> 2;
    const int q3 = (first + 3 * last + 3) >> 2;
    // An end below both quarter samples trades places with the smaller of them; an end above both
    // trades with the larger.
    for (int end : {first, last}) {
      if (lt(end, q1) && lt(end, q3)) {
        exchange(end, lt(q1, q3) ? q1 : q3);
      } else if (lt(q1, end) && lt(q3, end)) {
        exchange(end, lt(q3, q1) ? q1 : q3);
      }
    }
    // m is the middle, rounded up. The three conditional exchanges leave a[m] <= a[first] <=
    // a[last], so a[first] is the median and becomes the pivot. The smallest of the three then
    // moves to first+1.
    const int m = (first + last + 1) >> 1;
    if (lt(last, m)) exchange(m, last);
    if (lt(last, first)) exchange(first, last);
    if (lt(first, m)) exchange(m, first);
    exchange(first + 1, m);
    int i = first + 1;
    int j = last;
    // a[first+1] is no greater than the pivot and a[last] no smaller, so they stop the scans of j
    // and i inside the range.
    for (;;) {
      do ++i;
      while (lt(i, first));
      do --j;
      while (lt(first, j));
      if (j < i) break;
      exchange(i, j);
    }
    // The pivot moves to j, its final place. The left part recurses and the loop carries on with
    // the right part, so the depth follows the left parts.
    exchange(first, j);
    writtenQuickSort(a, first, j - 1, f, depth + 1, deepest);
    first = j + 1;
  }
  // Selection sort: the least remaining element is exchanged into k even when it is already there,
  // so n elements always cost n - 1 exchanges.
  if (last - first < 1) return;
  for (int k = first; k < last; ++k) {
    int s = k;
    for (int t = k + 1; t <= last; ++t) {
      if (lt(t, s)) s = t;
    }
    exchange(s, k);
  }
}

// Sorts a copy and returns only the deepest recursion level reached.
template <class T, class F>
int writtenDepth(std::vector<T> a, F f) {
  int deepest = 0;
  writtenQuickSort(a, 0, static_cast<int>(a.size()) - 1, f, 1, deepest);
  return deepest;
}

// Inputs that make a quick sort of this kind partition as badly as possible:
// an adversary answers comparisons lazily, freezing each pivot candidate at
// the highest value still free, so every pivot lands near the top of its
// range and the left part, which the written form recurses into, stays large.
std::vector<int> pivotAtTopInput(int n) {
  // gas marks an index whose value is not yet fixed; comparisons fix values only as they need
  // them.
  constexpr int gas = -1;
  std::vector<int> value(n, gas);
  int nextHigh = n;
  int candidate = -1;
  // Holds value, nextHigh and candidate by reference, so the values fixed during the sort remain
  // after it.
  struct Adversary {
    std::vector<int>& value;
    int& nextHigh;
    int& candidate;
    std::int32_t compare(int x, int y) {
      // When both are unfixed, the candidate (or else y) gets the highest free value. Whichever is
      // still unfixed becomes the next candidate.
      if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = nextHigh--;
      if (value[x] == gas) {
        candidate = x;
      } else if (value[y] == gas) {
        candidate = y;
      }
      return value[x] < value[y] ? -1 : (value[x] > value[y] ? 1 : 0);
    }
  };
  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) ids[i] = i;
  Adversary adversary{value, nextHigh, candidate};
  int deepest = 0;
  // The ids are sorted only to drive comparisons through the adversary. Indexes never compared
  // then take the remaining values in descending order.
  writtenQuickSort(ids, 0, n - 1, adversary, 1, deepest);
  for (int& v : value) {
    if (v == gas) v = nextHigh--;
  }
  return value;
}

enum class Pattern {
  randomFew,
  randomMany,
  ascending,
  descending,
  allEqual,
  organPipe,
  sawtooth,
  pivotAtTop
};

// Keys follow pattern p, and id is each element's position. The seed matters only to the random
// patterns. For example, organPipe with n 6 gives 0 1 2 3 2 1.
std::vector<Keyed> makeInput(Pattern p, int n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> keys(n);
  std::vector<int> adversarial = p == Pattern::pivotAtTop ? pivotAtTopInput(n) : std::vector<int>();
  for (int i = 0; i < n; ++i) {
    switch (p) {
      case Pattern::randomFew:
        keys[i] = static_cast<int>(random() % 8);
        break;
      case Pattern::randomMany:
        keys[i] = static_cast<int>(random() % 1000000);
        break;
      case Pattern::ascending:
        keys[i] = i;
        break;
      case Pattern::descending:
        keys[i] = n - i;
        break;
      case Pattern::allEqual:
        keys[i] = 3;
        break;
      case Pattern::organPipe:
        keys[i] = std::min(i, n - i);
        break;
      case Pattern::sawtooth:
        keys[i] = i % 17;
        break;
      case Pattern::pivotAtTop:
        keys[i] = adversarial[i];
        break;
    }
  }
  std::vector<Keyed> items(n);
  for (int i = 0; i < n; ++i) items[i] = {keys[i], i};
  return items;
}

TEST_F(StaticArrayTest, SortLeavesTheSameOrderAsTheWrittenFormIncludingEqualKeys) {
  const Pattern patterns[] = {Pattern::randomFew,  Pattern::randomMany, Pattern::ascending,
                              Pattern::descending, Pattern::allEqual,   Pattern::organPipe,
                              Pattern::sawtooth,   Pattern::pivotAtTop};
  std::vector<int> sizes;
  for (int n = 0; n <= 40; ++n) sizes.push_back(n);
  // Sizes 0 to 40 cover the seven-element threshold and small partitions; the larger sizes reach
  // deep recursion.
  for (int n : {63, 64, 65, 100, 257, 1000, 4099, 20000}) sizes.push_back(n);
  for (Pattern p : patterns) {
    for (int n : sizes) {
      if (p == Pattern::pivotAtTop && n > 4099) continue;  // the adversary is quadratic
      // The seed depends on the size and the pattern, so each case can be reproduced.
      std::vector<Keyed> input = makeInput(p, n, static_cast<unsigned>(n) * 31u + static_cast<unsigned>(p));
      std::vector<Keyed> expected = input;
      ByKey byKey;
      int deepest = 0;
      writtenQuickSort(expected, 0, n - 1, byKey, 1, deepest);
      std::vector<Keyed> actual = input;
      // Whole Keyed values are compared, ids included, so the engine must place equal keys exactly
      // where the reference places them, not merely produce sorted keys.
      viewOf(actual).quickSort(0, n - 1, ByKey());
      ASSERT_EQ(actual, expected) << "pattern " << static_cast<int>(p) << " n " << n;
      ASSERT_TRUE(std::is_sorted(actual.begin(), actual.end(),
                                 [](const Keyed& a, const Keyed& b) { return a.key < b.key; }));
    }
  }
}

TEST_F(StaticArrayTest, SortOfASubrangeTouchesNothingOutsideIt) {
  std::vector<Keyed> input = makeInput(Pattern::randomFew, 300, 5);
  std::vector<Keyed> expected = input;
  ByKey byKey;
  int deepest = 0;
  // Sorting only [20, 250] of 300 must match the reference there and leave indexes 0 to 19 and 251
  // to 299 unchanged.
  writtenQuickSort(expected, 20, 250, byKey, 1, deepest);
  std::vector<Keyed> actual = input;
  viewOf(actual).quickSort(20, 250, byKey);
  EXPECT_EQ(actual, expected);
  EXPECT_TRUE(std::equal(actual.begin(), actual.begin() + 20, input.begin()));
  EXPECT_TRUE(std::equal(actual.begin() + 251, actual.end(), input.begin() + 251));
}

TEST_F(StaticArrayTest, InsertionSortKeepsEqualElementsInTheirOrder) {
  for (Pattern p : {Pattern::randomFew, Pattern::allEqual, Pattern::descending, Pattern::sawtooth}) {
    for (int n : {0, 1, 2, 7, 64, 301}) {
      const std::vector<Keyed> input = makeInput(p, n, static_cast<unsigned>(n) + 7u);
      std::vector<Keyed> expected = input;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
      std::vector<Keyed> actual = input;
      // Stability is required: the result, ids included, must equal std::stable_sort by key.
      viewOf(actual).insertionSort(0, n - 1, ByKey());
      ASSERT_EQ(actual, expected) << "pattern " << static_cast<int>(p) << " n " << n;
    }
  }
  // A subrange leaves the rest alone.
  const std::vector<Keyed> input = makeInput(Pattern::randomFew, 50, 3);
  std::vector<Keyed> actual = input;
  viewOf(actual).insertionSort(10, 39, ByKey());
  EXPECT_TRUE(std::equal(actual.begin(), actual.begin() + 10, input.begin()));
  EXPECT_TRUE(std::equal(actual.begin() + 40, actual.end(), input.begin() + 40));
  EXPECT_TRUE(std::is_sorted(actual.begin() + 10, actual.begin() + 40,
                             [](const Keyed& a, const Keyed& b) { return a.key < b.key; }));
}

// Fails the test when the sort compares an element outside [first, last].
struct RangeWatcher {
  // Operands arrive by reference, so subtracting base from their addresses gives their indexes;
  // each one outside [first, last] adds a stray.
  const int* base;
  int first;
  int last;
  int* strays;
  std::int32_t compare(const int& a, const int& b) const {
    for (const int* p : {&a, &b}) {
      const long index = p - base;
      if (index < first || index > last) ++*strays;
    }
    return a < b ? -1 : (a > b ? 1 : 0);
  }
};

TEST_F(StaticArrayTest, ScansNeverLeaveTheRange) {
  for (Pattern p : {Pattern::allEqual, Pattern::ascending, Pattern::descending, Pattern::randomFew}) {
    std::vector<Keyed> keyed = makeInput(p, 1000, 11);
    // Guards of either extreme around the range.
    std::vector<int> values(1010);
    // Five guards on each side alternate between a value far above and one far below every key.
    for (int i = 0; i < 5; ++i) values[i] = (i % 2) ? -1000000 : 1000000;
    for (int i = 0; i < 1000; ++i) values[5 + i] = keyed[i].key;
    for (int i = 1005; i < 1010; ++i) values[i] = (i % 2) ? -1000000 : 1000000;
    int strays = 0;
    viewOf(values).quickSort(5, 1004, RangeWatcher{values.data(), 5, 1004, &strays});
    EXPECT_EQ(strays, 0) << "pattern " << static_cast<int>(p);
    EXPECT_TRUE(std::is_sorted(values.begin() + 5, values.begin() + 1005));
  }
}

TEST_F(StaticArrayTest, TinyRangesAreLeftAlone) {
  std::vector<Tracked> one;
  one.reserve(1);
  one.emplace_back(4);
  JyTest::lifeLog().clear();
  // A single element and an empty range (last -1, below first 0) return without any exchange, so
  // no copy or assignment is logged.
  viewOf(one).quickSort(0, 0, Jy::DefaultFunctor());
  Jy::StaticArray<Tracked>(nullptr, 0).quickSort(0, -1, Jy::DefaultFunctor());
  EXPECT_TRUE(JyTest::lifeLog().empty());
}

TEST_F(StaticArrayTest, SelectionExchangesAnElementWithItselfToo) {
  std::vector<Tracked> items;
  items.reserve(3);
  for (int v : {1, 2, 3}) items.emplace_back(v);
  JyTest::lifeLog().clear();
  viewOf(items).quickSort(0, 2, Jy::DefaultFunctor());
  // Two positions, two exchanges, each one copy, two assignments, one destruction.
  EXPECT_EQ(JyTest::countOf('c'), 2);
  EXPECT_EQ(JyTest::countOf('a'), 4);
  EXPECT_EQ(JyTest::countOf('x'), 2);
}

TEST_F(StaticArrayTest, SevenElementsSortBySelectionAloneEightPartitionFirst) {
  // Selection sort does exactly n - 1 exchanges; a partition step does more.
  auto exchangesFor = [](std::vector<int> keys) {
    std::vector<Tracked> items;
    items.reserve(keys.size());
    for (int k : keys) items.emplace_back(k);
    JyTest::lifeLog().clear();
    viewOf(items).quickSort(0, static_cast<std::int32_t>(items.size()) - 1, Jy::DefaultFunctor());
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_LE(items[i - 1].value, items[i].value);
    return JyTest::countOf('c');
  };
  // Seven reversed keys take six selection exchanges of one copy each. Eight go through
  // partitioning first, which copies more than seven times.
  EXPECT_EQ(exchangesFor({7, 6, 5, 4, 3, 2, 1}), 6);
  EXPECT_GT(exchangesFor({8, 7, 6, 5, 4, 3, 2, 1}), 7);
}

TEST_F(StaticArrayTest, WrittenFormIsShallowOnSortedAndEqualInputsButLinearOnAdversarialOnes) {
  // Measured: 14 ascending, 38 descending, 18 all equal.
  const int n = 1000000;
  // logN is 20 for 10^6, so sorted and all-equal inputs must stay within 40 levels.
  const int logN = static_cast<int>(std::ceil(std::log2(n)));
  for (Pattern p : {Pattern::ascending, Pattern::descending, Pattern::allEqual}) {
    std::vector<int> keys(n);
    for (int i = 0; i < n; ++i)
      keys[i] = p == Pattern::ascending ? i : (p == Pattern::descending ? n - i : 0);
    const int depth = writtenDepth(keys, Jy::DefaultFunctor());
    // Stores the measured depth in the test report.
    RecordProperty("writtenDepth" + std::to_string(static_cast<int>(p)), depth);
    EXPECT_LE(depth, 2 * logN) << "pattern " << static_cast<int>(p);
  }
  // On crafted input the left part shrinks by three elements per level: the
  // depth is about n / 3 (64 bytes a frame: some 21 MB for 10^6 elements),
  // which overflows the stack.
  const int small = 3000;
  std::vector<int> crafted = pivotAtTopInput(small);
  const int depth = writtenDepth(crafted, Jy::DefaultFunctor());
  RecordProperty("writtenDepthCrafted3000", depth);
  // The bound, 3000 / 8 = 375, lies far above 2 * logN, so a shallow depth on the crafted input
  // fails the test.
  EXPECT_GT(depth, small / 8);
}

// Records how deep the stack is at each comparison.
struct StackProbe {
  // Each compare takes the address of a local and keeps the lowest one seen; the code treats a
  // lower address as a deeper stack.
  std::uintptr_t* lowest;
  std::int32_t compare(const int& a, const int& b) const {
    volatile char here = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(&here);
    if (address < *lowest) *lowest = address;
    return a < b ? -1 : (a > b ? 1 : 0);
  }
};

// The stack used is the gap between a local in this frame and the lowest address seen during the
// sort of the copied keys.
std::uintptr_t stackUsedBySort(std::vector<int> keys) {
  volatile char top = 0;
  std::uintptr_t lowest = reinterpret_cast<std::uintptr_t>(&top);
  viewOf(keys).quickSort(0, static_cast<std::int32_t>(keys.size()) - 1, StackProbe{&lowest});
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  return reinterpret_cast<std::uintptr_t>(&top) - lowest;
}

TEST_F(StaticArrayTest, StackStaysShallowOnInputsThatDefeatThePivot) {
  const int n = 3000;
  std::vector<int> sorted(n);
  for (int i = 0; i < n; ++i) sorted[i] = i;
  const std::uintptr_t onSorted = stackUsedBySort(sorted);
  // The crafted input may use at most twice the stack used on the sorted one, plus 512 bytes of
  // slack.
  const std::uintptr_t onCrafted = stackUsedBySort(pivotAtTopInput(n));
  // The written form needs hundreds of frames here; bounded recursion needs
  // no more than on a well-behaved input.
  EXPECT_LE(onCrafted, 2 * onSorted + 512) << "sorted " << onSorted << " crafted " << onCrafted;
}

}  // namespace
