#pragma once

#include "jy/containers/IntrusiveList.h"

namespace Jy {

class List;

// The node a class derives from to sit in one Jy::List. A node knows the
// list it is in, so that unlinking a node of another list, or one in none,
// is refused instead of breaking both lists, and a node destroyed while in
// a list leaves it.
class PublicListNode {
 public:
  PublicListNode() = default;
  // A copy is a new node, in no list.
  PublicListNode(const PublicListNode&) {}
  PublicListNode& operator=(const PublicListNode&) { return *this; }
  ~PublicListNode();

  bool isLinked() const { return list_ != nullptr; }
  PublicListNode* nextNode() const { return links_.next; }
  // Leaves the list it is in, if any.
  void unlink();

 private:
  friend class List;
  ListLinks<PublicListNode> links_;
  List* list_ = nullptr;
};

// A doubly linked list of PublicListNodes, walked from first to last. It
// owns nothing; a node leaves it by remove, or by the list's clear.
//
//     for (PublicListNode* n = list.first(); n != nullptr; n = n->nextNode()) ...
class List {
 public:
  List() = default;
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  ~List() { clear(); }

  // Appends a node that is in no list; false (nothing changed) for a node
  // already in one.
  bool append(PublicListNode& node) {
    if (node.list_ != nullptr) return false;
    nodes_.append(node);
    node.list_ = this;
    return true;
  }
  // Unlinks a node of this list; false for a node of another list or none.
  bool remove(PublicListNode& node) {
    if (node.list_ != this) return false;
    nodes_.remove(node);
    node.list_ = nullptr;
    return true;
  }
  // Unlinks every node.
  void clear() {
    while (nodes_.first != nullptr) remove(*nodes_.first);
  }

  PublicListNode* first() const { return nodes_.first; }
  PublicListNode* last() const { return nodes_.last; }
  bool isEmpty() const { return nodes_.isEmpty(); }
  bool contains(const PublicListNode& node) const { return node.list_ == this; }

 private:
  IntrusiveList<PublicListNode, &PublicListNode::links_> nodes_;
};

inline void PublicListNode::unlink() {
  if (list_ != nullptr) list_->remove(*this);
}

inline PublicListNode::~PublicListNode() { unlink(); }

}  // namespace Jy
