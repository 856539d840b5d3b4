/*
 * Tests the intrusive reference counting of Jy::SharedPointer over objects derived from
 * SharedObject or VSharedObject. The count lives in the object's referenceCount, starts at zero,
 * and rises by one for each pointer holding the object; the last release deletes it. Destructors
 * append a name to a shared list that SetUp clears before each test, so the assertions read which
 * objects died and in what order.
 */
#include "jy/core/SharedPointer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/containers/DynamicArray.h"

namespace {

std::vector<std::string>& destroyed() {
  static std::vector<std::string> names;
  return names;
}

struct Plain : Jy::SharedObject {
  explicit Plain(std::string n) : name(std::move(n)) {}
  ~Plain() { destroyed().push_back(name); }
  std::string name;
};

struct Base : Jy::VSharedObject {
  ~Base() override { destroyed().push_back("Base"); }
};

struct Derived : Base {
  ~Derived() override { destroyed().push_back("Derived"); }
};

class SharedPointerTest : public ::testing::Test {
 protected:
  void SetUp() override { destroyed().clear(); }
};

// A pointer is one raw pointer wide and is marked relocatable, so DynamicArray may move it without
// touching the count.
static_assert(sizeof(Jy::SharedPointer<Plain>) == sizeof(void*));
static_assert(Jy::elementKindOf<Jy::SharedPointer<Plain>> == Jy::elementRelocatable);

TEST_F(SharedPointerTest, NewPointerIsNullAndNewObjectUncounted) {
  Jy::SharedPointer<Plain> p;
  EXPECT_EQ(p.get(), nullptr);
  EXPECT_FALSE(p);
  Plain onStack("stack");
  // An object that no pointer holds has a count of zero.
  EXPECT_EQ(onStack.referenceCount, 0);
}

TEST_F(SharedPointerTest, LastReleaseDestroys) {
  Plain* object = new Plain("a");
  {
    Jy::SharedPointer<Plain> first;
    first = object;
    EXPECT_EQ(object->referenceCount, 1);
    {
      Jy::SharedPointer<Plain> second(first);
      EXPECT_EQ(object->referenceCount, 2);
    }
    EXPECT_EQ(object->referenceCount, 1);
    EXPECT_TRUE(destroyed().empty());
  }
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"a"}));
}

TEST_F(SharedPointerTest, SelfAssignmentAndReassigningTheSameObjectKeepIt) {
  Jy::SharedPointer<Plain> p;
  p = new Plain("kept");
  Jy::SharedPointer<Plain>& same = p;
  // Assigning a pointer to itself, or to its own raw object, keeps the count at 1 and the object
  // alive.
  p = same;
  EXPECT_EQ(p->referenceCount, 1);
  p = p.get();
  EXPECT_EQ(p->referenceCount, 1);
  EXPECT_TRUE(destroyed().empty());
}

TEST_F(SharedPointerTest, AssigningNullDestroysTheOnlyHolder) {
  Jy::SharedPointer<Plain> p;
  p = new Plain("gone");
  p = nullptr;
  EXPECT_EQ(p.get(), nullptr);
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"gone"}));
}

TEST_F(SharedPointerTest, ReassignmentCountsTheNewBeforeReleasingTheOld) {
  Jy::SharedPointer<Plain> a, b;
  a = new Plain("old");
  b = new Plain("new");
  // a releases the old object, which dies, while b's object is now counted twice.
  a = b;
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"old"}));
  EXPECT_EQ(b->referenceCount, 2);
}

TEST_F(SharedPointerTest, BasePointerDestroysTheWholeDerivedObject) {
  {
    Jy::SharedPointer<Base> p;
    // Deleting through Base runs Derived's destructor and then Base's, because the destructors
    // override a virtual one.
    p = new Derived;
    Jy::SharedPointer<Derived> d;
    d = new Derived;
    Jy::SharedPointer<Base> fromDerived(d);
    EXPECT_EQ(d->referenceCount, 2);
  }
  // Two Derived objects, each destroyed as Derived and then Base.
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"Derived", "Base", "Derived", "Base"}));
}

TEST_F(SharedPointerTest, CopyingASharedObjectStartsTheCopyUncounted) {
  Jy::SharedPointer<Plain> p;
  p = new Plain("original");
  // Copy construction and copy assignment both leave the copy's count at zero and do not change
  // the source's count.
  Plain copy(*p);
  EXPECT_EQ(copy.referenceCount, 0);
  copy = *p;
  EXPECT_EQ(copy.referenceCount, 0);
  EXPECT_EQ(p->referenceCount, 1);
}

TEST_F(SharedPointerTest, ArraysOfPointersRelocateWithoutCountingAndReleaseOnce) {
  Jy::SharedPointer<Plain> held;
  held = new Plain("shared");
  {
    Jy::DynamicArray<Jy::SharedPointer<Plain>> a;
    // Nine copies plus held make ten; each time the array grows, its elements must move without
    // gaining or losing counts.
    for (int i = 0; i < 9; ++i) a.add(held);  // grows and relocates several times
    EXPECT_EQ(held->referenceCount, 10);
    a.removeAt(0);
    EXPECT_EQ(held->referenceCount, 9);
  }
  // Leaving the block released the eight remaining copies once each, so only held is left.
  EXPECT_EQ(held->referenceCount, 1);
  EXPECT_TRUE(destroyed().empty());
}

}  // namespace
