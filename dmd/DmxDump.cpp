/*
 * Keeps the device's two kinds of intrusive lists: a singly linked one pushed at the head, and a
 * doubly linked one that also unlinks from any position. Each list can destroy all its nodes in
 * one pass.
 */
#include "dmd/DmxDump.h"

#include <utility>

#include "dmd/GameServices.h"

namespace {

// Destroys a chain taken off its list, so a destructor that runs sees the
// list empty.
template <class Node>
void destroyChain(Node* node) {
  while (node != nullptr) {
    // The next link is read first because dotMatrixDelete frees the node.
    Node* next = node->next();
    dotMatrixDelete(node);
    node = next;
  }
}

}  // namespace

void DmxSafeDump::addNode(Node* node) {
  node->next_ = head_;
  head_ = node;
}

void DmxSafeDump::liquidateNodes() { destroyChain(std::exchange(head_, nullptr)); }

void DmxProcessDump::addNode(Node* node) {
  node->previous_ = nullptr;
  node->next_ = head_;
  if (head_ != nullptr) head_->previous_ = node;
  head_ = node;
}

void DmxProcessDump::remNode(Node* node) {
  // A node with no previous link is either the head or in no list, so only the head case moves
  // head_; removing a node that is linked nowhere leaves the list alone.
  if (node->previous_ != nullptr) {
    node->previous_->next_ = node->next_;
  } else if (head_ == node) {
    head_ = node->next_;
  }
  if (node->next_ != nullptr) node->next_->previous_ = node->previous_;
  node->previous_ = nullptr;
  node->next_ = nullptr;
}

void DmxProcessDump::liquidateNodes() { destroyChain(std::exchange(head_, nullptr)); }
