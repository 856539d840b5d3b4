/*
 * Tests Jy::DynamicArray. Capacity doubles from 1, reserve and resize_tight give exact sizes, and
 * copies take exactly the source's count. Insertion shifts the tail upward, and growth copies and
 * ends general elements but moves relocatable ones without lifetime calls. Tracked and Relocated
 * elements log their lifetime events: 'v' is construction from a value, 'c' a copy, 'd' a default
 * construction and 'x' destruction. SharedPointer elements show the order in which resize and
 * destroy release what they hold.
 */
#include "jy/containers/DynamicArray.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/SharedPointer.h"
#include "tests/jy/containers/Tracked.h"
#include "tests/support/FatalCatcher.h"

namespace {

using JyTest::LifeEvent;
using JyTest::Relocated;
using JyTest::Tracked;

// Reads elements 0 to count - 1 as ints. The overload below reads the value field of Tracked.
template <class T>
std::vector<int> valuesIn(const Jy::StaticArrayBase<T>& a) {
  std::vector<int> v;
  for (std::int32_t i = 0; i < a.count; ++i) v.push_back(static_cast<int>(a.items[i]));
  return v;
}
std::vector<int> valuesIn(const Jy::StaticArrayBase<Tracked>& a) {
  std::vector<int> v;
  for (std::int32_t i = 0; i < a.count; ++i) v.push_back(a.items[i].value);
  return v;
}

class DynamicArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { JyTest::resetLife(); }
  void TearDown() override { EXPECT_EQ(Tracked::misplaced(), 0) << "a general element was moved as bytes"; }
};

TEST_F(DynamicArrayTest, DefaultArrayHasNoStorage) {
  Jy::DynamicArray<int> a;
  EXPECT_EQ(a.items, nullptr);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 0);
}

TEST_F(DynamicArrayTest, CapacityDoublesFromOne) {
  Jy::DynamicArray<int> a;
  std::vector<int> capacities;
  for (int i = 0; i < 17; ++i) {
    a.add(i);
    capacities.push_back(a.capacity);
  }
  // Each add that finds the array full doubles it, so the 1st, 2nd, 3rd, 5th, 9th and 17th adds
  // grow the capacity to 1, 2, 4, 8, 16 and 32.
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32}));
  for (int i = 0; i < 17; ++i) EXPECT_EQ(a.items[i], i);
}

// reserve(10) gives exactly 10, and the 11th add doubles that to 20. reserve(5) is below capacity
// and does nothing. reserve(33) gives 33 exactly rather than a doubled size.
TEST_F(DynamicArrayTest, ReserveIsExactAndGrowthDoublesFromThere) {
  Jy::DynamicArray<int> a;
  a.reserve(10);
  EXPECT_EQ(a.capacity, 10);
  EXPECT_EQ(a.count, 0);
  for (int i = 0; i < 10; ++i) a.add(i);
  EXPECT_EQ(a.capacity, 10);
  a.add(10);
  EXPECT_EQ(a.capacity, 20);
  int* storage = a.items;
  a.reserve(5);
  EXPECT_EQ(a.capacity, 20);
  EXPECT_EQ(a.items, storage);
  a.reserve(33);
  EXPECT_EQ(a.capacity, 33);
  EXPECT_EQ(valuesIn(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(DynamicArrayTest, CopyOfArrayWithoutStorageHasNone) {
  Jy::DynamicArray<int> empty;
  Jy::DynamicArray<int> copy(empty);
  EXPECT_EQ(copy.items, nullptr);
  EXPECT_EQ(copy.capacity, 0);
}

// The view has storage but no elements. Assigning it still gives a block, with capacity 0, and the
// first add then grows that block to 1.
TEST_F(DynamicArrayTest, CopyOfStorageWithoutElementsIsAZeroCapacityBlock) {
  int storage[1] = {0};
  Jy::StaticArray<int> view(storage, 0);
  Jy::DynamicArray<int> a;
  a = view;
  EXPECT_NE(a.items, nullptr);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 0);
  a.add(7);
  EXPECT_EQ(a.capacity, 1);
  EXPECT_EQ(a.items[0], 7);
}

// The source has capacity 8 after 5 adds, but the copy gets capacity 5, with one copy construction
// per element.
TEST_F(DynamicArrayTest, CopyConstructorCopiesEachElementIntoExactCapacity) {
  Jy::DynamicArray<Tracked> a;
  for (int i = 0; i < 5; ++i) a.add(Tracked(i));
  JyTest::lifeLog().clear();
  Jy::DynamicArray<Tracked> b(a);
  EXPECT_EQ(b.capacity, 5);
  EXPECT_EQ(JyTest::valuesOf('c'), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_NE(b.items, a.items);
  EXPECT_TRUE(b == a);
}

// All 10 old elements are ended, logged at 0 to 9, before the 3 copies, logged at 10 to 12. The
// capacity becomes 3, not the old 16.
TEST_F(DynamicArrayTest, AssignmentDestroysReleasesThenCopiesExactly) {
  Jy::DynamicArray<Tracked> target;
  target.reserve(16);
  for (int i = 0; i < 10; ++i) target.add(Tracked(100 + i));
  Tracked source[3] = {1, 2, 3};
  JyTest::lifeLog().clear();
  target = Jy::StaticArray<Tracked>(source, 3);
  EXPECT_EQ(target.count, 3);
  EXPECT_EQ(target.capacity, 3);
  std::vector<int> destroyed = JyTest::valuesOf('x');
  EXPECT_EQ(destroyed, (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
  EXPECT_EQ(JyTest::valuesOf('c'), (std::vector<int>{1, 2, 3}));
  // Destruction comes before the copies.
  EXPECT_EQ(JyTest::lifeLog()[9].what, 'x');
  EXPECT_EQ(JyTest::lifeLog()[10].what, 'c');
}

// Self-assignment is tried both as a DynamicArray and through a StaticArrayBase view of the same
// array.
TEST_F(DynamicArrayTest, AssigningAnArrayToItselfKeepsIt) {
  Jy::DynamicArray<Tracked> a;
  for (int i = 0; i < 4; ++i) a.add(Tracked(i));
  Jy::DynamicArray<Tracked>& same = a;
  a = same;
  EXPECT_EQ(valuesIn(a), (std::vector<int>{0, 1, 2, 3}));
  const Jy::StaticArrayBase<Tracked>& view = a;
  a = view;
  EXPECT_EQ(valuesIn(a), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(DynamicArrayTest, AddFromOtherTypesConstructsTheElement) {
  Jy::DynamicArray<std::string> a;
  a.add("literal");
  a.add(std::string("copy"));
  EXPECT_EQ(a.addI("third"), 2);
  EXPECT_EQ(a.items[0], "literal");
  EXPECT_EQ(a.items[2], "third");

  Jy::DynamicArray<Tracked> t;
  // The int builds the element directly ('v'), with no copy constructor call ('c').
  t.add(5);  // converts
  EXPECT_EQ(JyTest::countOf('v'), 1);
  EXPECT_EQ(JyTest::countOf('c'), 0);
}

TEST_F(DynamicArrayTest, AddWithoutValueDefaultConstructs) {
  Jy::DynamicArray<Tracked> a;
  a.add();
  a.add();
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(JyTest::countOf('d'), 2);
}

TEST_F(DynamicArrayTest, AddIReturnsTheCountBeforeTheCall) {
  Jy::DynamicArray<int> a;
  for (int i = 0; i < 4; ++i) a.add(i);
  EXPECT_EQ(a.addI(9), 4);
  EXPECT_EQ(a.items[4], 9);
}

struct AddAtCase {
  const char* name;
  std::vector<int> before;
  int index;
  std::vector<int> after;
};

class AddAtTest : public DynamicArrayTest, public ::testing::WithParamInterface<AddAtCase> {};

// Each case runs on Tracked and on int elements, which can take different paths. addAt returns the
// inserted element.
TEST_P(AddAtTest, ShiftsTheTailUpAndInserts) {
  const AddAtCase& c = GetParam();
  Jy::DynamicArray<Tracked> tracked;
  Jy::DynamicArray<int> plain;
  for (int v : c.before) {
    tracked.add(Tracked(v));
    plain.add(v);
  }
  EXPECT_EQ(tracked.addAt(c.index, Tracked(99)).value, 99);
  EXPECT_EQ(plain.addAt(c.index, 99), 99);
  EXPECT_EQ(valuesIn(tracked), c.after);
  EXPECT_EQ(valuesIn(plain), c.after);
}

// An index equal to count appends. A full array of 4 grows before it shifts.
INSTANTIATE_TEST_SUITE_P(Positions, AddAtTest,
                         ::testing::Values(AddAtCase{"Front", {1, 2, 3}, 0, {99, 1, 2, 3}},
                                           AddAtCase{"Middle", {1, 2, 3}, 1, {1, 99, 2, 3}},
                                           AddAtCase{"AtCountAppends", {1, 2, 3}, 3, {1, 2, 3, 99}},
                                           AddAtCase{"FullGrowsFirst", {1, 2, 3, 4}, 2, {1, 2, 99, 3, 4}},
                                           AddAtCase{"Empty", {}, 0, {99}}),
                         JyTest::CaseName());

// reserve(8) rules out growth. The tail is copied one slot up starting from the highest element,
// so no element is overwritten before it has moved.
TEST_F(DynamicArrayTest, AddAtRelocatesGeneralElementsHighestFirst) {
  Jy::DynamicArray<Tracked> a;
  a.reserve(8);
  for (int i = 0; i < 4; ++i) a.add(Tracked(i));
  JyTest::lifeLog().clear();
  a.addAt(1, Tracked(50));
  // The temporary (50), then the shift: 3, 2, 1, then the copy of 50.
  std::vector<int> copies = JyTest::valuesOf('c');
  EXPECT_EQ(copies, (std::vector<int>{3, 2, 1, 50}));
}

TEST_F(DynamicArrayTest, AddAtSlotFormLeavesTheSlotToTheCaller) {
  Jy::DynamicArray<int> a;
  for (int v : {1, 2, 3}) a.add(v);
  // addAt without a value makes room at index 1 and returns the slot to be filled.
  a.addAt(1) = 7;
  EXPECT_EQ(valuesIn(a), (std::vector<int>{1, 7, 2, 3}));
}

TEST_F(DynamicArrayTest, AddArrayAppendsInSourceOrderAndReturnsOldCount) {
  Jy::DynamicArray<int> a;
  a.add(1);
  a.add(2);
  int source[3] = {7, 8, 9};
  EXPECT_EQ(a.addArray(Jy::StaticArray<int>(source, 3)), 2);
  EXPECT_EQ(valuesIn(a), (std::vector<int>{1, 2, 7, 8, 9}));
  // From count 2 and capacity 2, the three adds grow the capacity to 4 and then to 8.
  EXPECT_EQ(a.capacity, 8);  // one doubling at a time, no reservation
}

// Growth 1 → 2 → 4 → 8 → 16 adds no copies or destructions, so nine adds log exactly nine of each.
TEST_F(DynamicArrayTest, GrowthRelocatesRelocatableElementsWithoutLifetimeCalls) {
  Jy::DynamicArray<Relocated> a;
  for (int i = 0; i < 9; ++i) a.add(Relocated(i));
  // Per add: the temporary's construction and destruction and one copy in.
  EXPECT_EQ(JyTest::countOf('c'), 9);
  EXPECT_EQ(JyTest::countOf('x'), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a.items[i].value, i);
}

// 'v' 4 is the temporary. Each old element is then copied into the new block and ended, in index
// order. Last come the copy of 4 into its slot and the temporary's end.
TEST_F(DynamicArrayTest, GrowthRelocatesGeneralElementsByCopyAndDestroy) {
  Jy::DynamicArray<Tracked> a;
  for (int i = 0; i < 4; ++i) a.add(Tracked(i));
  JyTest::lifeLog().clear();
  a.add(Tracked(4));  // capacity 4 -> 8 relocates 0..3
  const std::vector<LifeEvent> expected{{'v', 4}, {'c', 0}, {'x', 0}, {'c', 1}, {'x', 1}, {'c', 2},
                                        {'x', 2}, {'c', 3}, {'x', 3}, {'c', 4}, {'x', 4}};
  EXPECT_EQ(JyTest::lifeLog(), expected);
}

// Records its id in released() when destroyed, so a test can see which pointers let go of their
// nodes and in what order.
struct Node : Jy::SharedObject {
  explicit Node(int i) : id(i) {}
  ~Node() { released().push_back(id); }
  int id;
  static std::vector<int>& released() {
    static std::vector<int> r;
    return r;
  }
};

TEST_F(DynamicArrayTest, ResizeDownReleasesSurplusInOrderAndUpAppendsNulls) {
  Node::released().clear();
  Jy::DynamicArray<Jy::SharedPointer<Node>> a;
  // add() with no value gives a null pointer slot, which is then given a new node.
  for (int i = 0; i < 5; ++i) a.add().operator=(new Node(i));
  const std::int32_t capacity = a.capacity;
  // Shrinking releases nodes 2, 3 and 4 in index order and keeps the capacity. Growing back
  // appends null pointers.
  a.resize(2);
  EXPECT_EQ(Node::released(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.capacity, capacity);
  a.resize(4);
  EXPECT_EQ(a.count, 4);
  EXPECT_EQ(a.items[2].get(), nullptr);
  EXPECT_EQ(a.items[3].get(), nullptr);
  EXPECT_EQ(a.items[1]->id, 1);
  a.destroy();
  EXPECT_EQ(Node::released(), (std::vector<int>{2, 3, 4, 0, 1}));
}

// resize(100) from empty doubles up to 128, while resize_tight gives exactly 100. resize_tight
// reallocates only past the capacity, and then to the exact size, 101.
TEST_F(DynamicArrayTest, ResizeTightReallocatesOnceToExactSize) {
  Jy::DynamicArray<int> tight, doubled;
  tight.resize_tight(100);
  doubled.resize(100);
  EXPECT_EQ(tight.count, 100);
  EXPECT_EQ(tight.capacity, 100);
  EXPECT_EQ(doubled.count, 100);
  EXPECT_EQ(doubled.capacity, 128);

  tight.resize_tight(40);  // shrinking is resize
  EXPECT_EQ(tight.count, 40);
  EXPECT_EQ(tight.capacity, 100);
  tight.resize_tight(90);  // fits: no reallocation
  EXPECT_EQ(tight.capacity, 100);
  tight.resize_tight(101);
  EXPECT_EQ(tight.capacity, 101);
}

TEST_F(DynamicArrayTest, ResizeTightKeepsTheElements) {
  Jy::DynamicArray<Tracked> a;
  for (int i = 0; i < 3; ++i) a.add(Tracked(i));
  a.resize_tight(5);
  EXPECT_EQ(a.capacity, 5);
  EXPECT_EQ(a.items[2].value, 2);
  // The new tail elements are default-built, so their value is 0.
  EXPECT_EQ(a.items[4].value, 0);
}

TEST_F(DynamicArrayTest, DestroyEmptiesAndTheArrayRefills) {
  Jy::DynamicArray<Tracked> a;
  for (int i = 0; i < 3; ++i) a.add(Tracked(i));
  JyTest::lifeLog().clear();
  // destroy ends the elements in index order and frees the block. The next add grows from capacity
  // 1 again.
  a.destroy();
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(a.items, nullptr);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 0);
  a.add(Tracked(8));
  EXPECT_EQ(a.capacity, 1);
  EXPECT_EQ(a.items[0].value, 8);
}

TEST_F(DynamicArrayTest, DestructorEndsEveryElementOnce) {
  {
    Jy::DynamicArray<Tracked> a;
    for (int i = 0; i < 20; ++i) a.add(Tracked(i));
    // removeAt, an insert at the front and growth past 16 must still end every one of the 21
    // objects once.
    a.removeAt(3);
    a.addAt(0, Tracked(-1));
  }
  EXPECT_EQ(JyTest::liveCount(), 0);
}

TEST_F(DynamicArrayTest, RemovalKeepsCapacity) {
  Jy::DynamicArray<int> a;
  for (int i = 0; i < 6; ++i) a.add(i);
  // removeAll sets count to 0 but keeps the block of 8 that six adds grew to.
  a.removeAll();
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 8);
  EXPECT_NE(a.items, nullptr);
}

}  // namespace
