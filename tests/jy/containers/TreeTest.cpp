#include "jy/containers/Tree.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Node : Jy::Tree<Node> {
  explicit Node(const char* n) : name(n) {}
  std::string name;

  void attach(Node& child) {
    child.parent = this;
    if (firstChild == nullptr) {
      firstChild = &child;
      return;
    }
    Node* last = firstChild;
    while (last->nextSibling != nullptr) last = last->nextSibling;
    last->nextSibling = &child;
  }
};

std::vector<std::string> walkFrom(const Node& start) {
  std::vector<std::string> names;
  for (const Node* n = start.depthWalkNext(); n != nullptr; n = n->depthWalkNext()) names.push_back(n->name);
  return names;
}

TEST(Tree, LoneRootEndsAtOnce) {
  Node root("root");
  EXPECT_EQ(root.depthWalkNext(), nullptr);
}

TEST(Tree, WalksInPreorderAndStopsAtTheRoot) {
  // root: A (A1 (A1a), A2), B, C (C1); root has a sibling that is never visited.
  Node root("root"), rootSibling("rootSibling"), a("A"), a1("A1"), a1a("A1a"), a2("A2"), b("B"), c("C"),
      c1("C1");
  root.nextSibling = &rootSibling;
  root.attach(a);
  root.attach(b);
  root.attach(c);
  a.attach(a1);
  a.attach(a2);
  a1.attach(a1a);
  c.attach(c1);
  EXPECT_EQ(walkFrom(root), (std::vector<std::string>{"A", "A1", "A1a", "A2", "B", "C", "C1"}));
  EXPECT_EQ(c1.depthWalkNext(), nullptr);
  // Started inside, the walk runs on past the start's own subtree.
  EXPECT_EQ(walkFrom(a1), (std::vector<std::string>{"A1a", "A2", "B", "C", "C1"}));
  EXPECT_EQ(a1a.depthWalkNext(), &a2);
}

TEST(Tree, SmallHierarchyOfTheRecord) {
  Node root("root"), a("A"), a1("A1"), b("B");
  root.attach(a);
  root.attach(b);
  a.attach(a1);
  EXPECT_EQ(walkFrom(root), (std::vector<std::string>{"A", "A1", "B"}));
}

}  // namespace
