/*
 * Tests TypeInfo entries, which form a forest of types by parent link. Entries can be built before
 * their parents and wait on an unresolved list. update() attaches every entry to its parent and
 * numbers each tree in preorder. That lets isA compare index ranges, and lets find and
 * resolveStored search one subtree for an id, following aliases. unlink() takes the trees apart
 * again, so queries belong between update and unlink. The fixture keeps that order and clears the
 * aliases it sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "jy/core/TypeInfo.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::TypeInfo;

// A family registered the way static initialisers do it, derived entries
// first: D (under B) and B and C (under A) exist before their parents.
extern TypeInfo familyA;
// Definitions in one file are initialised top to bottom. D is therefore built before B, and B and
// C before A. The extern declarations let them name parents that are defined further down.
extern TypeInfo familyB;
TypeInfo familyD(0x7003, "Test::D", familyB);
TypeInfo familyB(0x7001, "Test::B", familyA);
TypeInfo familyC(0x7002, "Test::C", familyA);
// Id 0 marks an entry that lookups by id never return.
TypeInfo familyNeverStored(0, "Test::NeverStored", familyC);
TypeInfo familyA(0x7000, "Test::A");

// A second family, root first.
TypeInfo familyE(0x7800, "Test::E");
// This family is defined root first, the opposite order to the family above.
TypeInfo familyF(0x7801, "Test::F", familyE);

// Classes registered through the templates, with creators.
struct Shape;
// Creator classes mirror the shape classes. An entry hands out its creator through creator<T>().
struct Shape_creator {
  virtual ~Shape_creator() = default;
  // The family root is abstract: nothing to build.
  virtual std::unique_ptr<Shape> create(int) const { return nullptr; }
};

// The template is given the id, the class itself and its creator type. typeInfoName supplies the
// entry's name.
struct Shape : Jy::TypeInfoableRoot<0x7100, Shape, Shape_creator> {
  static constexpr const char* typeInfoName = "Test::Shape";
  explicit Shape(int size_ = 0) : size(size_) {}
  virtual ~Shape() = default;
  int size;
};

struct Circle_creator : Shape_creator {
  std::unique_ptr<Shape> create(int size) const override;
};
// Circle lies under Shape, and Ring (below) under Circle. The parent is the second template
// argument.
struct Circle : Jy::TypeInfoableDerived<0x7101, Shape, Circle, Circle_creator> {
  static constexpr const char* typeInfoName = "Test::Circle";
  explicit Circle(int size_ = 0) : TypeInfoableDerived(size_) {}
};

struct Ring_creator : Shape_creator {
  std::unique_ptr<Shape> create(int size) const override;
};
struct Ring : Jy::TypeInfoableDerived<0x7102, Circle, Ring, Ring_creator> {
  static constexpr const char* typeInfoName = "Test::Ring";
  explicit Ring(int size_ = 0) : TypeInfoableDerived(size_) {}
};

std::unique_ptr<Shape> Circle_creator::create(int size) const { return std::make_unique<Circle>(size); }
std::unique_ptr<Shape> Ring_creator::create(int size) const { return std::make_unique<Ring>(size); }

// Registry between start-up and shutdown.
class TypeRegistry : public testing::Test {
 protected:
  // Each test runs on freshly built trees. The aliases set by the alias test are cleared so that
  // no other test follows them.
  void SetUp() override { TypeInfo::update(); }
  void TearDown() override {
    TypeInfo::unlink();
    familyC.setAliasId(0);
    familyD.setAliasId(0);
  }
};

// Collects the direct children of an entry in list order.
std::vector<const TypeInfo*> children(const TypeInfo& entry) {
  std::vector<const TypeInfo*> out;
  for (const TypeInfo* child = entry.firstChild(); child; child = child->next()) out.push_back(child);
  return out;
}

// After update nothing is left unresolved. A's children appear as B then C.
TEST_F(TypeRegistry, DerivedEntriesMadeBeforeTheirParentsAreAttached) {
  EXPECT_EQ(TypeInfo::firstUnresolved(), nullptr);
  EXPECT_EQ(familyD.parent(), &familyB);
  EXPECT_EQ(children(familyA), (std::vector<const TypeInfo*>{&familyB, &familyC}));
  EXPECT_EQ(children(familyB), (std::vector<const TypeInfo*>{&familyD}));
  EXPECT_EQ(children(familyC), (std::vector<const TypeInfo*>{&familyNeverStored}));
}

// Preorder numbering gives A, B, D, C, NeverStored the indices a to a+4. lastIndex is the highest
// index in an entry's subtree. The roots follow one another from 0 with no gaps.
TEST_F(TypeRegistry, NumbersEachFamilyInPreorder) {
  const int a = familyA.firstIndex();
  EXPECT_EQ(familyB.firstIndex(), a + 1);
  EXPECT_EQ(familyD.firstIndex(), a + 2);
  EXPECT_EQ(familyC.firstIndex(), a + 3);
  EXPECT_EQ(familyNeverStored.firstIndex(), a + 4);
  EXPECT_EQ(familyA.lastIndex(), a + 4);
  EXPECT_EQ(familyB.lastIndex(), a + 2);
  EXPECT_EQ(familyD.lastIndex(), a + 2);
  EXPECT_EQ(familyE.lastIndex(), familyF.firstIndex());

  // Every root's range is disjoint from every other root's, and together
  // they number the whole forest from 0 without gaps.
  int expectedFirst = 0;
  for (const TypeInfo* root = TypeInfo::firstRoot(); root; root = root->next()) {
    EXPECT_EQ(root->firstIndex(), expectedFirst) << root->name();
    expectedFirst = root->lastIndex() + 1;
  }
}

// isA holds when the class's index falls inside the base's range. D at a+2 lies within A's a..a+4
// but not within C's a+3..a+4. Entries in different families never match.
TEST_F(TypeRegistry, InstanceTestsAreRangeTests) {
  struct Case {
    const TypeInfo* cls;
    const TypeInfo* base;
    bool expected;
  };
  const Case cases[] = {
      {&familyA, &familyA, true},  {&familyD, &familyA, true},  {&familyD, &familyB, true},
      {&familyD, &familyC, false}, {&familyB, &familyD, false}, {&familyNeverStored, &familyC, true},
      {&familyF, &familyE, true},  {&familyF, &familyA, false}, {&familyA, &familyE, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.cls->isA(*c.base), c.expected) << c.cls->name() << " / " << c.base->name();
}

// B's subtree holds only B and D, so C's id is not found from B.
TEST_F(TypeRegistry, FindSearchesTheSubtreeOnly) {
  EXPECT_EQ(familyA.find(0x7003), &familyD);
  EXPECT_EQ(familyA.find(0x7000), &familyA);
  EXPECT_EQ(familyB.find(0x7002), nullptr);
  EXPECT_EQ(familyA.find(0x7801), nullptr);
  EXPECT_EQ(familyE.find(0x7801), &familyF);
  // A class registered with id 0 is never found.
  EXPECT_EQ(familyA.find(0), nullptr);
}

// eresolveStored reports one of three outcomes: none for id 0, found, or unknown for an id outside
// the family, and it sets the entry to null when nothing is found. resolveStored returns null for
// 0 and treats an unknown id as fatal.
TEST_F(TypeRegistry, StoredIdsResolveOrReport) {
  const TypeInfo* entry = &familyA;
  EXPECT_EQ(familyA.eresolveStored(0, entry), TypeInfo::StoredId::none);
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(familyA.eresolveStored(0x7003, entry), TypeInfo::StoredId::found);
  EXPECT_EQ(entry, &familyD);
  EXPECT_EQ(familyA.eresolveStored(0x7801, entry), TypeInfo::StoredId::unknown);
  EXPECT_EQ(entry, nullptr);

  EXPECT_EQ(familyA.resolveStored(0), nullptr);
  EXPECT_EQ(familyA.resolveStored(0x7002), &familyC);
  EXPECT_FATAL(familyA.resolveStored(0x7801));
  EXPECT_FATAL(familyA.resolveStored(0x7FFF));
}

// An alias sends a stored id on to another entry. A cycle is reported as unknown rather than
// followed forever.
TEST_F(TypeRegistry, AliasesAreFollowedAndLoopsReported) {
  familyC.setAliasId(0x7003);  // C's records are built by D
  const TypeInfo* entry = nullptr;
  EXPECT_EQ(familyA.eresolveStored(0x7002, entry), TypeInfo::StoredId::found);
  EXPECT_EQ(entry, &familyD);

  familyD.setAliasId(0x7002);  // C -> D -> C -> ...
  EXPECT_EQ(familyA.eresolveStored(0x7002, entry), TypeInfo::StoredId::unknown);
  EXPECT_FATAL(familyA.resolveStored(0x7003));

  familyD.setAliasId(0x7801);  // an alias into another family is not found here
  EXPECT_EQ(familyA.eresolveStored(0x7003, entry), TypeInfo::StoredId::unknown);
}

// The templates link Ring to Circle to Shape and give each instance its entry. A loader resolves a
// stored id under the root and then builds the object with that entry's creator. The root's
// creator returns null, and familyA has no Shape_creator, so it returns null too.
TEST_F(TypeRegistry, TemplateClassesCarryTheirEntryAndCreator) {
  const TypeInfo& shape = Shape::staticTypeInfo();
  const TypeInfo& circle = Circle::staticTypeInfo();
  const TypeInfo& ring = Ring::staticTypeInfo();
  EXPECT_STREQ(shape.name(), "Test::Shape");
  EXPECT_EQ(ring.parent(), &circle);
  EXPECT_EQ(circle.parent(), &shape);

  const Ring aRing(3);
  const Circle aCircle;
  const Shape aShape;
  EXPECT_EQ(aRing.typeInfo().id(), 0x7102u);
  EXPECT_EQ(aRing.size, 3);
  EXPECT_TRUE(aRing.isInstanceOf(circle));
  EXPECT_TRUE(aRing.isInstanceOf(shape));
  EXPECT_TRUE(aCircle.isInstanceOf(circle));
  EXPECT_FALSE(aCircle.isInstanceOf(ring));
  EXPECT_FALSE(aShape.isInstanceOf(circle));
  EXPECT_FALSE(aShape.isInstanceOf(familyA));

  // The loader's road: stored id -> entry under the family root -> creator.
  const TypeInfo* entry = shape.resolveStored(0x7102);
  ASSERT_NE(entry, nullptr);
  const Shape_creator* creator = entry->creator<Shape_creator>();
  ASSERT_NE(creator, nullptr);
  const std::unique_ptr<Shape> built = creator->create(9);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(&built->typeInfo(), &ring);
  EXPECT_EQ(built->size, 9);
  EXPECT_EQ(shape.creator<Shape_creator>()->create(1), nullptr);
  EXPECT_EQ(familyA.creator<Shape_creator>(), nullptr);
}

// unlink keeps each derived entry's parent pointer and puts the entry back on the unresolved list,
// emptying the child lists. A later update can then rebuild the same trees.
TEST(TypeRegistryLifecycle, UnlinkReturnsEveryDerivedEntryToTheUnresolvedList) {
  TypeInfo::update();
  TypeInfo::unlink();
  std::vector<const TypeInfo*> unresolved;
  for (const TypeInfo* e = TypeInfo::firstUnresolved(); e; e = e->next()) unresolved.push_back(e);
  for (const TypeInfo* derived : {&familyB, &familyC, &familyD, &familyF, &familyNeverStored}) {
    EXPECT_NE(std::find(unresolved.begin(), unresolved.end(), derived), unresolved.end()) << derived->name();
  }
  for (const TypeInfo* e : unresolved) EXPECT_NE(e->parent(), nullptr) << e->name();
  EXPECT_EQ(familyA.firstChild(), nullptr);
  EXPECT_EQ(familyB.firstChild(), nullptr);

  // Update after unlink builds the same trees again.
  TypeInfo::update();
  EXPECT_EQ(familyA.find(0x7003), &familyD);
  TypeInfo::unlink();
}

// Heap entries are destroyed here, once after unlink and once while still attached. An attached
// entry removes itself from its parent. Afterwards the root list must not contain either destroyed
// root.
TEST(TypeRegistryLifecycle, ShortLivedEntriesLeaveNoDanglingLinks) {
  // After unlink, entries are destroyed in any order, parent first here.
  {
    auto root = std::make_unique<TypeInfo>(0x7900, "Test::Local");
    auto child = std::make_unique<TypeInfo>(0x7901, "Test::LocalChild", *root);
    TypeInfo::update();
    EXPECT_EQ(root->find(0x7901), child.get());
    TypeInfo::unlink();
    root.reset();
    child.reset();
  }
  // Destroyed while still attached: the entry takes itself off its parent.
  {
    TypeInfo root(0x7A00, "Test::Local2");
    {
      TypeInfo child(0x7A01, "Test::Local2Child", root);
      TypeInfo::update();
      EXPECT_EQ(root.find(0x7A01), &child);
    }
    EXPECT_EQ(root.firstChild(), nullptr);
    EXPECT_EQ(root.find(0x7A01), nullptr);
    TypeInfo::unlink();
  }
  TypeInfo::update();
  EXPECT_EQ(familyA.find(0x7003), &familyD);
  for (const TypeInfo* root = TypeInfo::firstRoot(); root; root = root->next()) {
    EXPECT_NE(root->id(), 0x7900u);
    EXPECT_NE(root->id(), 0x7A00u);
  }
  TypeInfo::unlink();
}

}  // namespace
