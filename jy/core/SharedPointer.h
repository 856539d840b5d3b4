#pragma once

#include <cstdint>
#include <type_traits>

#include "jy/containers/ObjectLifetimeManager.h"

namespace Jy {

// Base of every object shared through SharedPointer: the count of pointers
// that hold it lives inside the object.
//
// The count is deliberately a plain integer, neither atomic nor locked: all
// shared pointers to one object are used on one thread at a time (in practice
// the main thread). Code that hands a shared object to another thread hands
// over every pointer to it as well.
//
// A copy starts uncounted, so a derived class that writes its own copy
// constructor initialises this base explicitly (`: Jy::SharedObject()`).
class SharedObject {
 public:
  std::int32_t referenceCount = 0;

  SharedObject() = default;
  // A copy is a new object: no pointer holds it yet.
  SharedObject(const SharedObject&) {}
  // Assigning an object's contents does not change who holds it.
  SharedObject& operator=(const SharedObject&) { return *this; }
};

// A shared base with a virtual destructor: a pointer to it destroys the whole
// derived object.
class VSharedObject : public SharedObject {
 public:
  VSharedObject() = default;
  VSharedObject(const VSharedObject&) = default;
  VSharedObject& operator=(const VSharedObject&) = default;
  virtual ~VSharedObject() = default;
};

// The counted pointer: adds a reference while it holds an object and destroys
// the object when the last one goes. One pointer wide; the count is not
// atomic (see SharedObject).
template <class T>
class SharedPointer {
 public:
  SharedPointer() = default;
  explicit SharedPointer(T* object) { assign(object); }
  SharedPointer(const SharedPointer& other) { assign(other.object_); }

  // From a pointer to a derived class; the base must then destroy virtually.
  template <class U>
  requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
      SharedPointer(const SharedPointer<U>& other) {
    static_assert(std::has_virtual_destructor_v<T>,
                  "a shared base held for a derived object needs a virtual destructor");
    assign(other.get());
  }

  ~SharedPointer() { release(object_); }

  SharedPointer& operator=(T* object) {
    assign(object);
    return *this;
  }
  SharedPointer& operator=(const SharedPointer& other) {
    assign(other.object_);
    return *this;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  friend bool operator==(const SharedPointer& a, const SharedPointer& b) { return a.object_ == b.object_; }
  friend bool operator==(const SharedPointer& a, const T* b) { return a.object_ == b; }

 private:
  // The new object is counted before the old one is released, so assigning a
  // pointer the object it already holds never destroys it.
  void assign(T* object) {
    if (object != nullptr) ++object->referenceCount;
    T* old = object_;
    release(old);
    object_ = object;
  }

  static void release(T* object) {
    static_assert(std::is_base_of_v<SharedObject, T>, "shared objects derive from Jy::SharedObject");
    if (object == nullptr) return;
    if (--object->referenceCount == 0) delete object;
  }

  T* object_ = nullptr;
};

// Relocated as bytes: the count does not change when the pointer moves.
template <class T>
struct IsRelocatable<SharedPointer<T>> : std::true_type {};

}  // namespace Jy
