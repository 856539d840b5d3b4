#include "jy/containers/Tree.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Node : Jy::Tree<Node> {
  explicit Node(const char* n) : name(n) {}
  std::string name;

  void attach(Node& child) { linkLastChild(child); }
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

// The children of a node, first to last and last to first.
std::vector<std::string> children(const Node& n) {
  std::vector<std::string> names;
  for (const Node* c = n.firstChild; c != nullptr; c = c->nextSibling) names.push_back(c->name);
  names.push_back("|");
  for (const Node* c = n.lastChild; c != nullptr; c = c->previousSibling) names.push_back(c->name);
  return names;
}

TEST(Tree, UnlinkingKeepsBothDirectionsWhole) {
  Node root("root"), a("A"), b("B"), c("C"), b1("B1");
  root.attach(a);
  root.attach(b);
  root.attach(c);
  b.attach(b1);
  EXPECT_EQ(children(root), (std::vector<std::string>{"A", "B", "C", "|", "C", "B", "A"}));

  struct Case {
    Node* taken;
    std::vector<std::string> left;
  };
  // Middle, then last, then first: each position's links are repaired.
  const Case cases[] = {{&b, {"A", "C", "|", "C", "A"}}, {&c, {"A", "|", "A"}}, {&a, {"|"}}};
  for (const Case& k : cases) {
    k.taken->unlinkFromParent();
    EXPECT_EQ(children(root), k.left) << k.taken->name;
    EXPECT_EQ(k.taken->parent, nullptr);
    EXPECT_EQ(k.taken->previousSibling, nullptr);
    EXPECT_EQ(k.taken->nextSibling, nullptr);
  }
  // The subtree stays with the unlinked node, now a root of its own.
  EXPECT_EQ(b.firstChild, &b1);
  EXPECT_EQ(b1.parent, &b);
  EXPECT_TRUE(b1.isSelfOrDescendantOf(b));
  EXPECT_FALSE(b1.isSelfOrDescendantOf(root));
  // A root stays as it is.
  root.unlinkFromParent();
  EXPECT_EQ(root.parent, nullptr);
}

}  // namespace
