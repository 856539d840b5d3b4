#include "dmd/DmxDump.h"

#include "dmd/GameServices.h"

void DmxSafeDump::addNode(Node* node) {
  node->next_ = head_;
  head_ = node;
}

void DmxSafeDump::liquidateNodes() {
  // Detached first: a destructor that runs sees the list empty.
  Node* node = head_;
  head_ = nullptr;
  while (node != nullptr) {
    Node* next = node->next_;
    dotMatrixDelete(node);
    node = next;
  }
}

void DmxProcessDump::addNode(Node* node) {
  node->previous_ = nullptr;
  node->next_ = head_;
  if (head_ != nullptr) head_->previous_ = node;
  head_ = node;
}

void DmxProcessDump::remNode(Node* node) {
  if (node->previous_ != nullptr) {
    node->previous_->next_ = node->next_;
  } else if (head_ == node) {
    head_ = node->next_;
  }
  if (node->next_ != nullptr) node->next_->previous_ = node->previous_;
  node->previous_ = nullptr;
  node->next_ = nullptr;
}

void DmxProcessDump::liquidateNodes() {
  Node* node = head_;
  head_ = nullptr;
  while (node != nullptr) {
    Node* next = node->next_;
    dotMatrixDelete(node);
    node = next;
  }
}
