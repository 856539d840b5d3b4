#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "platformlib/core/PLock.h"

// A last-in-first-out stack over an engine array. Given an array it does not
// own, it is a frame on top of it: the frame begins at the array's length and
// its destruction pops back to there, leaving the elements below untouched.

namespace PlatformLib {

template <class T, class L = NoLock>
class StackBase {
 public:
  // A stack of its own.
  StackBase() : mArray(&mOwnArray) {}
  // A frame on top of array.
  explicit StackBase(Jy::DynamicArray<T>& array) : mArray(&array), mBaseCount(array.count) {}
  StackBase(const StackBase&) = delete;
  StackBase& operator=(const StackBase&) = delete;
  virtual ~StackBase() { RemoveAll(); }

  void Push(const T& value) {
    ScopeLock guard(mLock.GetLock());
    mArray->add(value);
  }

  // Takes the top element of this frame; false when the frame is empty.
  bool Pop(T& value) {
    ScopeLock guard(mLock.GetLock());
    if (mArray->count <= mBaseCount) return false;
    value = mArray->items[mArray->count - 1];
    mArray->removeArray(1);
    return true;
  }

  // Pops one element at a time down to the frame's base.
  void RemoveAll() {
    ScopeLock guard(mLock.GetLock());
    while (mArray->count > mBaseCount) mArray->removeArray(1);
  }

  // Elements of this frame.
  std::int32_t GetCount() const { return mArray->count > mBaseCount ? mArray->count - mBaseCount : 0; }
  std::int32_t GetBaseCount() const { return mBaseCount; }
  Jy::DynamicArray<T>& GetArray() { return *mArray; }
  // Element i of this frame, counted from its base.
  T& operator[](std::int32_t i) { return mArray->items[mBaseCount + i]; }

 private:
  [[no_unique_address]] L mLock;
  Jy::DynamicArray<T> mOwnArray;
  Jy::DynamicArray<T>* mArray;
  std::int32_t mBaseCount = 0;
};

template <class T>
using Stack = StackBase<T, NoLock>;

}  // namespace PlatformLib
