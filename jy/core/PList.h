#pragma once

#include <type_traits>

namespace Jy {

class PListBase;

// An element of an owning list. Its destructor unlinks it, so deleting an
// element through any pointer keeps the list whole.
class PListElement {
 public:
  PListElement() = default;
  virtual ~PListElement() { unlink(); }
  PListElement(const PListElement&) = delete;
  PListElement& operator=(const PListElement&) = delete;

  PListElement* nextElement() const { return next_; }
  bool isLinked() const { return link_ != nullptr; }

  void unlink() {
    if (link_ == nullptr) return;
    *link_ = next_;
    if (next_ != nullptr) next_->link_ = link_;
    link_ = nullptr;
    next_ = nullptr;
  }

 private:
  friend class PListBase;
  PListElement* next_ = nullptr;
  PListElement** link_ = nullptr;  // the pointer that points at this element
};

// An owning list of objects of polymorphic classes; destroying the list
// deletes the elements still in it.
class PListBase {
 public:
  PListElement* first = nullptr;

  PListBase() = default;
  ~PListBase() {
    while (first != nullptr) delete first;
  }
  PListBase(const PListBase&) = delete;
  PListBase& operator=(const PListBase&) = delete;

  // Puts the element in front; an element in another list leaves it first.
  void addFront(PListElement* element) {
    element->unlink();
    element->next_ = first;
    element->link_ = &first;
    if (first != nullptr) first->link_ = &element->next_;
    first = element;
  }
};

template <class T>
class PList : public PListBase {
 public:
  // Takes ownership.
  void add(T* element) {
    static_assert(std::is_base_of_v<PListElement, T>, "list elements derive from PListElement");
    addFront(element);
  }
  T* head() const { return static_cast<T*>(first); }
  static T* next(const T* element) { return static_cast<T*>(element->nextElement()); }
};

}  // namespace Jy
