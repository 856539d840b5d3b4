/*
 * Tests the intrusive list, whose Item nodes derive from PublicListNode and are linked in place.
 * append and remove return whether they succeeded. A node already in one list is refused by
 * another, and clearing or destroying the list, or destroying a node, leaves the node unlinked.
 */
#include "jy/containers/List.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct Item : Jy::PublicListNode {
  explicit Item(int v) : value(v) {}
  int value;
};

// Follows nextNode() from first() until it reaches null, casting each node back to Item to read
// its value.
std::vector<int> walk(const Jy::List& list) {
  std::vector<int> values;
  for (Jy::PublicListNode* n = list.first(); n != nullptr; n = n->nextNode())
    values.push_back(static_cast<Item*>(n)->value);
  return values;
}

TEST(ListTest, AppendsAtTheEndAndUnlinksAnywhere) {
  Jy::List list;
  Item a(1), b(2), c(3);
  EXPECT_TRUE(list.isEmpty());
  for (Item* item : {&a, &b, &c}) EXPECT_TRUE(list.append(*item));
  EXPECT_EQ(walk(list), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(list.remove(b));
  EXPECT_EQ(walk(list), (std::vector<int>{1, 3}));
  EXPECT_TRUE(list.remove(a));
  EXPECT_TRUE(list.remove(c));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.last(), nullptr);
  // Removed nodes can go in again.
  EXPECT_TRUE(list.append(b));
  EXPECT_EQ(walk(list), (std::vector<int>{2}));
}

TEST(ListTest, ANodeOfAnotherListOrOfNoneIsRefused) {
  Jy::List one;
  Jy::List other;
  Item a(1), b(2), loose(3);
  one.append(a);
  one.append(b);
  // a already belongs to one, so other refuses it. Removing a node from a list it is not in, or
  // one linked to no list, returns false and changes neither list.
  EXPECT_FALSE(other.append(a));
  EXPECT_FALSE(other.remove(b));
  EXPECT_FALSE(one.remove(loose));
  EXPECT_EQ(walk(one), (std::vector<int>{1, 2}));
  EXPECT_TRUE(other.isEmpty());
  EXPECT_TRUE(one.contains(a));
  EXPECT_FALSE(other.contains(a));
}

TEST(ListTest, ClearingOrDestroyingTheListFreesItsNodes) {
  Item a(1), b(2);
  {
    Jy::List list;
    list.append(a);
    list.append(b);
    list.clear();
    EXPECT_FALSE(a.isLinked());
    // a is linked again just before the list goes out of scope, so only the list's destructor can
    // unlink it before the checks below.
    list.append(a);
  }
  EXPECT_FALSE(a.isLinked());
  Jy::List again;
  EXPECT_TRUE(again.append(a));
  // A copy of a linked node is in no list.
  Item copy = a;
  EXPECT_FALSE(copy.isLinked());
  again.clear();
  // A node destroyed while in a list leaves it.
  {
    Item gone(9);
    again.append(a);
    again.append(gone);
    again.append(b);
  }
  // gone's destructor took it out of again, which leaves only a and b to walk.
  EXPECT_EQ(walk(again), (std::vector<int>{1, 2}));
  again.clear();
}

}  // namespace
