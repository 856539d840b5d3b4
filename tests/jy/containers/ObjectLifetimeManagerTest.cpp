/*
 * Tests ObjectLifetimeManager, which constructs, destroys and moves runs of elements in raw
 * storage according to the kind elementKindOf gives a type: plain, relocatable or general. The
 * static_asserts fix which kind each test type gets. Raw supplies unconstructed storage that the
 * tests fill with construct and end with destructArray. Lifetime calls are observed through
 * Tracked's log, OwnedText's free counter and SharedPointer reference counts. OverlapTest runs
 * moveArray_overlap over parameterised source and target slots.
 */
#include "jy/containers/ObjectLifetimeManager.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/SharedPointer.h"
#include "tests/jy/containers/Tracked.h"

// Owns heap text and keeps no pointer into itself: the relocatable case, as
// the engine's own strings are.
struct OwnedText {
  // Heap block allocated with new[] in the constructor and released with delete[] in the
  // destructor.
  char* text;
  // Allocates strlen + 1 bytes to hold the terminator. The copy constructor delegates here, so
  // each copy gets its own block.
  explicit OwnedText(const char* source) : text(new char[std::strlen(source) + 1]) {
    std::strcpy(text, source);
  }
  OwnedText(const OwnedText& other) : OwnedText(other.text) {}
  OwnedText& operator=(const OwnedText&) = delete;
  ~OwnedText() {
    ++frees();
    delete[] text;
  }
  // A single counter of destructor runs, shared by every OwnedText. Tests reset it by assigning
  // through the returned reference.
  static int& frees() {
    static int n = 0;
    return n;
  }
};
// This specialisation marks OwnedText as relocatable, and the static_assert below shows
// elementKindOf then reports elementRelocatable for it.
template <>
struct Jy::IsRelocatable<OwnedText> : std::true_type {};

namespace {

using JyTest::LifeEvent;
using JyTest::Relocated;
using JyTest::Tracked;

struct PlainRecord {
  int a;
  float b;
};
enum class Colour { red, green };

// Scalars, pointers, enums and trivial records are plain. Relocated, OwnedText and SharedPointer
// are relocatable. Tracked and std::string are general.
static_assert(Jy::elementKindOf<int> == Jy::elementPlain);
static_assert(Jy::elementKindOf<char*> == Jy::elementPlain);
static_assert(Jy::elementKindOf<Colour> == Jy::elementPlain);
static_assert(Jy::elementKindOf<PlainRecord> == Jy::elementPlain);
static_assert(Jy::elementKindOf<Relocated> == Jy::elementRelocatable);
static_assert(Jy::elementKindOf<OwnedText> == Jy::elementRelocatable);
static_assert(Jy::elementKindOf<Jy::SharedPointer<Jy::VSharedObject>> == Jy::elementRelocatable);
static_assert(Jy::elementKindOf<Tracked> == Jy::elementGeneral);
static_assert(Jy::elementKindOf<std::string> == Jy::elementGeneral);
// Int2Type<N>::value gives back N, and the manager's Kind for Tracked is Int2Type<elementGeneral>.
static_assert(Jy::Int2Type<7>::value == 7);
static_assert(std::is_same_v<Jy::ObjectLifetimeManager<Tracked>::Kind, Jy::Int2Type<Jy::elementGeneral>>);

// Raw storage for n elements of T that the test constructs into by hand.
template <class T>
struct Raw {
  // Allocates sizeof(T) * n bytes and runs no constructors. The destructor frees only the bytes,
  // so a test must end every object it built.
  explicit Raw(int n) : bytes(new unsigned char[sizeof(T) * n]) {}
  ~Raw() { delete[] bytes; }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;
  // Pointer to slot i, whether or not an object lives there.
  T* at(int i) { return reinterpret_cast<T*>(bytes) + i; }
  unsigned char* bytes;
};

// Constructs slots 0 to n-1 with base, base+1 and so on. For example, fill(raw, 3, 10) gives 10,
// 11, 12.
template <class T>
void fill(Raw<T>& raw, int n, int base) {
  for (int i = 0; i < n; ++i) Jy::ObjectLifetimeManager<T>::construct(raw.at(i), base + i);
}

class LifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override { JyTest::resetLife(); }
  void TearDown() override { EXPECT_EQ(Tracked::misplaced(), 0); }
};

TEST_F(LifetimeTest, NonPositiveCountsTouchNothing) {
  // Null pointers would fault on any access.
  for (int n : {0, -1, -100}) {
    // Each entry point and kind is tried with counts 0, -1 and -100. The empty log afterwards
    // shows that no Tracked constructor or destructor ran.
    Jy::ObjectLifetimeManager<Tracked>::constructArray(nullptr, nullptr, n);
    Jy::ObjectLifetimeManager<Tracked>::destructArray(nullptr, n);
    Jy::ObjectLifetimeManager<Tracked>::moveArray(nullptr, nullptr, n);
    Jy::ObjectLifetimeManager<Tracked>::moveArray_overlap(nullptr, nullptr, n);
    Jy::ObjectLifetimeManager<Relocated>::moveArray_overlap(nullptr, nullptr, n);
    Jy::ObjectLifetimeManager<int>::constructArray(nullptr, nullptr, n);
    Jy::ObjectLifetimeManager<int>::moveArray(nullptr, nullptr, n);
    Jy::ObjectLifetimeManager<int>::moveArray_overlap(nullptr, nullptr, n);
  }
  EXPECT_TRUE(JyTest::lifeLog().empty());
}

TEST_F(LifetimeTest, ConstructConvertsFromAnotherType) {
  Raw<std::string> raw(1);
  // construct passes the const char* on to std::string's constructor, so the argument need not
  // have the element type.
  Jy::ObjectLifetimeManager<std::string>::construct(raw.at(0), "text");
  EXPECT_EQ(*raw.at(0), "text");
  Jy::ObjectLifetimeManager<std::string>::destructArray(raw.at(0), 1);
}

TEST_F(LifetimeTest, ConstructArrayCopiesAscendingAndDestructArrayEndsAscending) {
  Raw<Tracked> source(3), copy(3);
  fill(source, 3, 10);
  JyTest::lifeLog().clear();
  // Copies are made in ascending order (10, 11, 12) and the sources stay alive. destructArray also
  // ends elements in ascending order, first the copies and then the sources.
  Jy::ObjectLifetimeManager<Tracked>::constructArray(copy.at(0), source.at(0), 3);
  EXPECT_EQ(JyTest::valuesOf('c'), (std::vector<int>{10, 11, 12}));
  JyTest::lifeLog().clear();
  Jy::ObjectLifetimeManager<Tracked>::destructArray(copy.at(0), 3);
  Jy::ObjectLifetimeManager<Tracked>::destructArray(source.at(0), 3);
  EXPECT_EQ(JyTest::valuesOf('x'), (std::vector<int>{10, 11, 12, 10, 11, 12}));
}

TEST_F(LifetimeTest, GeneralElementsMoveByCopyThenDestroyOneAtATime) {
  Raw<Tracked> from(3), to(3);
  fill(from, 3, 1);
  JyTest::lifeLog().clear();
  // For a general type, each element is copy-constructed at its target and its source destroyed
  // before the next element starts, giving c1 x1 c2 x2 c3 x3.
  Jy::ObjectLifetimeManager<Tracked>::moveArray(from.at(0), to.at(0), 3);
  const std::vector<LifeEvent> expected{{'c', 1}, {'x', 1}, {'c', 2}, {'x', 2}, {'c', 3}, {'x', 3}};
  EXPECT_EQ(JyTest::lifeLog(), expected);
  EXPECT_EQ(to.at(2)->value, 3);
  Jy::ObjectLifetimeManager<Tracked>::destructArray(to.at(0), 3);
}

TEST_F(LifetimeTest, RelocatableElementsMoveAsBytesWithoutLifetimeCalls) {
  Raw<Relocated> from(3), to(3);
  fill(from, 3, 1);
  JyTest::lifeLog().clear();
  // Relocated elements move as bytes: the log stays empty and the values arrive unchanged. Only
  // the targets are destroyed afterwards.
  Jy::ObjectLifetimeManager<Relocated>::moveArray(from.at(0), to.at(0), 3);
  EXPECT_TRUE(JyTest::lifeLog().empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(to.at(i)->value, i + 1);
  Jy::ObjectLifetimeManager<Relocated>::destructArray(to.at(0), 3);
}

TEST_F(LifetimeTest, RelocatingOwnedTextKeepsItsHeapTextAndFreesNothing) {
  Raw<OwnedText> from(3), to(3);
  const char* words[3] = {"abc", "def", "ghi"};
  for (int i = 0; i < 3; ++i) Jy::ObjectLifetimeManager<OwnedText>::construct(from.at(i), words[i]);
  const char* texts[3] = {from.at(0)->text, from.at(1)->text, from.at(2)->text};
  OwnedText::frees() = 0;
  // Relocation carries the pointer bytes, so each target points at the same heap block and no
  // destructor runs. The three frees happen only in destructArray on the targets.
  Jy::ObjectLifetimeManager<OwnedText>::moveArray(from.at(0), to.at(0), 3);
  EXPECT_EQ(OwnedText::frees(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(to.at(i)->text, texts[i]);
    EXPECT_STREQ(to.at(i)->text, words[i]);
  }
  Jy::ObjectLifetimeManager<OwnedText>::destructArray(to.at(0), 3);
  EXPECT_EQ(OwnedText::frees(), 3);
}

TEST_F(LifetimeTest, SharedPointersRelocateWithoutTouchingCounts) {
  struct Counted : Jy::SharedObject {};
  Jy::SharedPointer<Counted> holders[3];
  Raw<Jy::SharedPointer<Counted>> from(3), to(3);
  for (int i = 0; i < 3; ++i) {
    // The holder takes one reference and the copy built in from takes a second, so the count is 2.
    // The move must keep it at 2, and ending the moved copies brings each count back to 1.
    holders[i] = new Counted;
    Jy::ObjectLifetimeManager<Jy::SharedPointer<Counted>>::construct(from.at(i), holders[i]);
  }
  Jy::ObjectLifetimeManager<Jy::SharedPointer<Counted>>::moveArray(from.at(0), to.at(0), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(holders[i]->referenceCount, 2);
    EXPECT_EQ(to.at(i)->get(), holders[i].get());
  }
  Jy::ObjectLifetimeManager<Jy::SharedPointer<Counted>>::destructArray(to.at(0), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(holders[i]->referenceCount, 1);
}

// One move of three Tracked elements within a six-slot buffer; name labels the case in test
// output.
struct OverlapCase {
  const char* name;
  int from;
  int to;
  std::vector<int> copiedInOrder;  // values copied, in the order of the copies
  std::vector<int> after;          // live values of slots 0..5 afterwards (-1: raw)
};

class OverlapTest : public LifetimeTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapTest, WalksInTheDirectionThatNeverOverwritesALiveElement) {
  const OverlapCase& c = GetParam();
  // Slots 0..5; the three elements of the run start at c.from.
  Raw<Tracked> raw(6);
  // Each element holds ten times its slot index, so a value shows where it started; slot 2 holds
  // 20.
  for (int i = 0; i < 3; ++i)
    Jy::ObjectLifetimeManager<Tracked>::construct(raw.at(c.from + i), 10 * (c.from + i));
  JyTest::lifeLog().clear();
  // Source and target may overlap, so each element has to be read before anything is written over
  // it.
  Jy::ObjectLifetimeManager<Tracked>::moveArray_overlap(raw.at(c.from), raw.at(c.to), 3);
  EXPECT_EQ(JyTest::valuesOf('c'), c.copiedInOrder);
  for (int i = 0; i < 6; ++i) {
    if (c.after[i] >= 0) {
      EXPECT_EQ(raw.at(i)->value, c.after[i]) << "slot " << i;
    }
  }
  // After the move, only the target run holds live elements.
  Jy::ObjectLifetimeManager<Tracked>::destructArray(raw.at(c.to), 3);
}

// Disjoint runs still pick their direction by comparing from with to: DisjointUp copies 20, 10, 0
// and DisjointDown copies 30, 40, 50.
INSTANTIATE_TEST_SUITE_P(Directions, OverlapTest,
                         ::testing::Values(
                             // Up by one: the highest element goes first.
                             OverlapCase{"UpByOne", 2, 3, {40, 30, 20}, {-1, -1, -1, 20, 30, 40}},
                             // Down by one: the lowest element goes first.
                             OverlapCase{"DownByOne", 3, 2, {30, 40, 50}, {-1, -1, 30, 40, 50, -1}},
                             // Disjoint in either direction.
                             OverlapCase{"DisjointUp", 0, 3, {20, 10, 0}, {-1, -1, -1, 0, 10, 20}},
                             OverlapCase{"DisjointDown", 3, 0, {30, 40, 50}, {30, 40, 50, -1, -1, -1}}),
                         JyTest::CaseName());

TEST_F(LifetimeTest, PlainAndRelocatableOverlapMovesMatchElementWiseResult) {
  int plain[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // ints move as memory. Shifting slots 2 to 5 up by one gives 0 1 2 2 3 4 5 7, with slot 2
  // keeping its old value. Moving slots 3 to 6 down to 1 to 4 then gives 0 2 3 4 5 4 5 7.
  Jy::ObjectLifetimeManager<int>::moveArray_overlap(plain + 2, plain + 3, 4);
  EXPECT_EQ((std::vector<int>(plain, plain + 8)), (std::vector<int>{0, 1, 2, 2, 3, 4, 5, 7}));
  Jy::ObjectLifetimeManager<int>::moveArray_overlap(plain + 3, plain + 1, 4);
  EXPECT_EQ((std::vector<int>(plain, plain + 8)), (std::vector<int>{0, 2, 3, 4, 5, 4, 5, 7}));

  Raw<Relocated> raw(6);
  fill(raw, 4, 1);
  JyTest::lifeLog().clear();
  // Elements 1 to 4 in slots 0 to 3 move up two slots to 2 to 5, overlapping in slots 2 and 3,
  // still with no lifetime calls.
  Jy::ObjectLifetimeManager<Relocated>::moveArray_overlap(raw.at(0), raw.at(2), 4);
  EXPECT_TRUE(JyTest::lifeLog().empty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(raw.at(2 + i)->value, i + 1);
  Jy::ObjectLifetimeManager<Relocated>::destructArray(raw.at(2), 4);
}

TEST_F(LifetimeTest, DefaultConstructionLeavesTypesWithoutConstructorUnsetButRunsConstructors) {
  Raw<Tracked> raw(2);
  // Tracked's default constructor runs once for each of the two slots.
  Jy::ObjectLifetimeManager<Tracked>::constructDefaultArray(raw.at(0), 2);
  EXPECT_EQ(JyTest::countOf('d'), 2);
  Jy::ObjectLifetimeManager<Tracked>::destructArray(raw.at(0), 2);

  struct WithDefault {
    int a = 42;
  };
  Raw<WithDefault> plain(1);
  // The default member initialiser shows that constructDefault runs the implicit constructor, so a
  // reads 42.
  Jy::ObjectLifetimeManager<WithDefault>::constructDefault(plain.at(0));
  EXPECT_EQ(plain.at(0)->a, 42);
}

}  // namespace
