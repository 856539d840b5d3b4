#pragma once

namespace Jy {

// The links a node type carries for its place in a hierarchy. The tree owns
// nothing through them: creating, attaching and destroying nodes belong to the
// node type. T is the node type, Link the type the links point to.
template <class T, class Link = T>
class Tree {
 public:
  Link* nextSibling = nullptr;
  Link* parent = nullptr;
  Link* firstChild = nullptr;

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

 private:
  static T* node(Link* link) { return static_cast<T*>(link); }
};

}  // namespace Jy
