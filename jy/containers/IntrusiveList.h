#pragma once

// A doubly linked list threaded through its elements: each element carries
// the links of its place (a ListLinks member), so one object can sit in
// several lists through several members. The list owns nothing.

namespace Jy {

template <class T>
struct ListLinks {
  T* previous = nullptr;
  T* next = nullptr;
};

template <class T, ListLinks<T> T::*Links>
class IntrusiveList {
 public:
  T* first = nullptr;
  T* last = nullptr;

  bool isEmpty() const { return first == nullptr; }
  static T* next(const T& element) { return (element.*Links).next; }

  // The element must be in no list of this member.
  void append(T& element) {
    ListLinks<T>& links = element.*Links;
    links.previous = last;
    links.next = nullptr;
    if (last != nullptr) {
      (last->*Links).next = &element;
    } else {
      first = &element;
    }
    last = &element;
  }

  // The element must be in this list.
  void remove(T& element) {
    ListLinks<T>& links = element.*Links;
    if (links.previous != nullptr) {
      (links.previous->*Links).next = links.next;
    } else {
      first = links.next;
    }
    if (links.next != nullptr) {
      (links.next->*Links).previous = links.previous;
    } else {
      last = links.previous;
    }
    links.previous = nullptr;
    links.next = nullptr;
  }

  bool contains(const T& element) const {
    for (const T* e = first; e != nullptr; e = next(*e)) {
      if (e == &element) return true;
    }
    return false;
  }
};

}  // namespace Jy
