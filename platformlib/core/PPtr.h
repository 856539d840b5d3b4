#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platformlib/core/ReferenceCountedObject.h"

// Counted pointers to objects derived from StaticReferenceCountedObject. Each
// non-null pointer owns one reference. PPtr serves members and locals;
// RCOReference is the same pointer used where a reference is passed on (queue
// elements, process and job arguments). The pointer variable itself is not
// synchronised: one variable is written by one thread at a time.

namespace PlatformLib {

template <class T>
class PPtr {
 public:
  PPtr() = default;
  PPtr(T* pointer) : mPointer(pointer) { AddRef(pointer); }  // NOLINT(google-explicit-constructor)
  PPtr(const PPtr& other) : PPtr(other.mPointer) {}
  PPtr(PPtr&& other) noexcept : mPointer(other.mPointer) { other.mPointer = nullptr; }
  template <class U>
  requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) PPtr(const PPtr<U>& other)
      : PPtr(static_cast<T*>(other.Get())) {}  // NOLINT(google-explicit-constructor)
  ~PPtr() { RemoveRef(mPointer); }

  PPtr& operator=(const PPtr& other) {
    Set(other.mPointer);
    return *this;
  }
  PPtr& operator=(PPtr&& other) noexcept {
    if (this != &other) {
      T* old = mPointer;
      mPointer = other.mPointer;
      other.mPointer = nullptr;
      RemoveRef(old);
    }
    return *this;
  }
  PPtr& operator=(T* pointer) {
    Set(pointer);
    return *this;
  }

  // The new pointee is counted and stored before the old one is released, so
  // Set may be given a pointer that only the old pointee kept alive, and
  // setting the held pointer again changes no count.
  void Set(T* pointer) {
    if (pointer == mPointer) return;
    AddRef(pointer);
    T* old = mPointer;
    mPointer = pointer;
    RemoveRef(old);
  }

  T* Get() const { return mPointer; }
  T* operator->() const {
    NullPtrAssert(mPointer, typeid(T).name());
    return mPointer;
  }
  T& operator*() const {
    NullPtrAssert(mPointer, typeid(T).name());
    return *mPointer;
  }
  bool IsNull() const { return mPointer == nullptr; }
  explicit operator bool() const { return mPointer != nullptr; }

  friend bool operator==(const PPtr& a, const PPtr& b) { return a.mPointer == b.mPointer; }
  friend bool operator==(const PPtr& a, const T* b) { return a.mPointer == b; }

  // Null is ignored by both.
  static void AddRef(T* pointer) {
    if (pointer != nullptr) static_cast<StaticReferenceCountedObject*>(pointer)->AddRef();
  }
  static std::int32_t RemoveRef(T* pointer) {
    if (pointer == nullptr) return 0;
    return static_cast<StaticReferenceCountedObject*>(pointer)->RemoveRef();
  }

 private:
  T* mPointer = nullptr;
};

template <class T>
class RCOReference : public PPtr<T> {
 public:
  using PPtr<T>::PPtr;
  RCOReference() = default;
  RCOReference(const RCOReference&) = default;
  RCOReference(RCOReference&&) noexcept = default;
  RCOReference(const PPtr<T>& other) : PPtr<T>(other) {}  // NOLINT(google-explicit-constructor)
  template <class U>
  requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) RCOReference(const PPtr<U>& other)
      : PPtr<T>(static_cast<T*>(other.Get())) {}  // NOLINT

  RCOReference& operator=(const RCOReference& other) {
    PPtr<T>::operator=(other);
    return *this;
  }
  RCOReference& operator=(RCOReference&& other) noexcept {
    PPtr<T>::operator=(static_cast<PPtr<T>&&>(other));
    return *this;
  }
  RCOReference& operator=(T* pointer) {
    PPtr<T>::Set(pointer);
    return *this;
  }
};

}  // namespace PlatformLib
