#pragma once

namespace Jy {

// The links a node type carries for its place in a hierarchy. The tree owns
// nothing through them: creating and destroying nodes belong to the node
// type, which also decides what attaching and detaching mean beyond the links
// (the scene's nodes mark themselves stale). T is the node type, Link the
// type the links point to.
template <class T, class Link = T>
class Tree {
 public:
  Link* previousSibling = nullptr;
  Link* nextSibling = nullptr;
  Link* parent = nullptr;
  Link* firstChild = nullptr;
  Link* lastChild = nullptr;

  // The next node in depth-first preorder, or null. A walk started below the
  // top of a hierarchy runs on past the start node's subtree into the
  // following siblings of it and its ancestors; it stops at the root, whose
  // own siblings are never visited.
  T* depthWalkNext() const {
    if (firstChild != nullptr) return node(firstChild);
    if (parent == nullptr) return nullptr;
    if (nextSibling != nullptr) return node(nextSibling);
    const Tree* ancestor = parent;
    while (ancestor->parent != nullptr) {
      if (ancestor->nextSibling != nullptr) return node(ancestor->nextSibling);
      ancestor = ancestor->parent;
    }
    return nullptr;
  }

  // True when this node is the other one or lies below it.
  bool isSelfOrDescendantOf(const Tree& other) const {
    for (const Tree* n = this; n != nullptr; n = n->parent) {
      if (n == &other) return true;
    }
    return false;
  }

  // Links a node without a parent as the last child. The caller makes sure
  // no cycle results (the child is not this node or one of its ancestors).
  void linkLastChild(Link& child) {
    Tree& c = child;
    c.parent = self();
    c.previousSibling = lastChild;
    c.nextSibling = nullptr;
    if (lastChild != nullptr) {
      static_cast<Tree*>(lastChild)->nextSibling = &child;
    } else {
      firstChild = &child;
    }
    lastChild = &child;
  }

  // Takes the node out of its parent's children (its own subtree stays with
  // it); a root is left as it is.
  void unlinkFromParent() {
    if (parent == nullptr) return;
    Tree& p = *parent;
    if (previousSibling != nullptr) {
      static_cast<Tree*>(previousSibling)->nextSibling = nextSibling;
    } else {
      p.firstChild = nextSibling;
    }
    if (nextSibling != nullptr) {
      static_cast<Tree*>(nextSibling)->previousSibling = previousSibling;
    } else {
      p.lastChild = previousSibling;
    }
    previousSibling = nullptr;
    nextSibling = nullptr;
    parent = nullptr;
  }

 private:
  static T* node(Link* link) { return static_cast<T*>(link); }
  Link* self() { return static_cast<Link*>(static_cast<T*>(this)); }
};

}  // namespace Jy
