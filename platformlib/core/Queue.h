#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "jy/base/Fatal.h"
#include "platformlib/core/PLock.h"

// A growable first-in-first-out ring. Head and tail count upwards; an
// element's slot is its index modulo the capacity. With the PLock policy,
// Push, Pop and destruction take the queue's lock, so producers and consumers
// on different threads may use it at once.

namespace PlatformLib {

template <class T, class L = NoLock>
class QueueBase {
 public:
  explicit QueueBase(std::uint32_t capacity = 16) { Create(capacity); }

  // The copy holds the same elements in the same slots. Copied while nobody
  // else uses the source.
  QueueBase(const QueueBase& other)
      : mCapacity(other.mCapacity), mCount(other.mCount), mHead(other.mHead), mTail(other.mTail) {
    mElements = Allocate(mCapacity);
    for (std::int32_t i = 0; i < mCount; ++i) {
      const std::uint32_t slot = SlotOf(mHead + i);
      ::new (static_cast<void*>(mElements + slot)) T(other.mElements[slot]);
    }
  }
  QueueBase& operator=(const QueueBase&) = delete;

  virtual ~QueueBase() {
    ScopeLock guard(mLock.GetLock());
    DropAll();
    ::operator delete(static_cast<void*>(mElements));
  }

  // Empties the queue and gives it room for capacity elements (at least 1).
  void Create(std::uint32_t capacity) {
    if (capacity < 1 || capacity > kMaxCapacity) JY_FATAL("Queue: capacity out of range");
    DropAll();
    ::operator delete(static_cast<void*>(mElements));
    mElements = Allocate(capacity);
    mCapacity = capacity;
    mCount = 0;
    mHead = 0;
    mTail = -1;
  }

  void Push(const T& value) {
    ScopeLock guard(mLock.GetLock());
    AdvanceTail();
    ::new (static_cast<void*>(mElements + SlotOf(mTail))) T(value);
  }

  // Copies the first element out and drops it; false (value untouched) when
  // the queue is empty.
  bool Pop(T& value) {
    ScopeLock guard(mLock.GetLock());
    if (mCount == 0) return false;
    value = mElements[SlotOf(mHead)];
    PopNoLock();
    return true;
  }

  // Drops the first element, if any.
  bool Pop() {
    ScopeLock guard(mLock.GetLock());
    if (mCount == 0) return false;
    PopNoLock();
    return true;
  }

  // Drops the first element of a non-empty queue; the caller holds the lock.
  void PopNoLock() {
    if (mCount == 0) return;
    const std::int32_t oldHead = mHead;
    mElements[SlotOf(oldHead)].~T();
    --mCount;
    ++mHead;
    // Keep the indices small.
    if (oldHead >= static_cast<std::int64_t>(mCapacity) && mTail > static_cast<std::int64_t>(mCapacity)) {
      mHead -= static_cast<std::int32_t>(mCapacity);
      mTail -= static_cast<std::int32_t>(mCapacity);
    }
  }

  // The first element of a non-empty queue (the caller holds the lock).
  T& Front() { return mElements[SlotOf(mHead)]; }

  // Visits the elements head to tail without removing any (the caller holds
  // the lock).
  template <class F>
  void ForEachNoLock(F&& visit) const {
    for (std::int32_t i = 0; i < mCount; ++i)
      visit(static_cast<const T&>(mElements[SlotOf(std::int64_t{mHead} + i)]));
  }

  std::int32_t GetCount() const { return mCount; }
  bool IsEmpty() const { return mCount == 0; }
  std::uint32_t GetCapacity() const { return mCapacity; }
  // The queue's lock for callers that combine several steps (NoLock: null).
  PLock* GetLock() { return mLock.GetLock(); }

 private:
  static constexpr std::uint32_t kMaxCapacity = 0x40000000;

  static T* Allocate(std::uint32_t capacity) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "queue storage is not aligned enough");
    return static_cast<T*>(::operator new (sizeof(T) * std::size_t{capacity}));
  }

  std::uint32_t SlotOf(std::int64_t index) const { return static_cast<std::uint32_t>(index % mCapacity); }

  void AdvanceTail() {
    if (static_cast<std::uint32_t>(mCount) >= mCapacity) Grow();
    ++mCount;
    ++mTail;
  }

  // Doubles the capacity; each element keeps its index and moves to that
  // index's slot in the larger ring.
  void Grow() {
    if (mCapacity >= kMaxCapacity) JY_FATAL("Queue: too many elements");
    const std::uint32_t capacity = mCapacity * 2;
    T* elements = Allocate(capacity);
    for (std::int32_t i = 0; i < mCount; ++i) {
      const std::int64_t index = std::int64_t{mHead} + i;
      T& from = mElements[index % mCapacity];
      ::new (static_cast<void*>(elements + index % capacity)) T(std::move(from));
      from.~T();
    }
    ::operator delete(static_cast<void*>(mElements));
    mElements = elements;
    mCapacity = capacity;
  }

  void DropAll() {
    while (mCount > 0) PopNoLock();
  }

  [[no_unique_address]] L mLock;
  T* mElements = nullptr;
  std::uint32_t mCapacity = 0;
  std::int32_t mCount = 0;
  std::int32_t mHead = 0;
  std::int32_t mTail = -1;
};

template <class T>
using Queue = QueueBase<T, NoLock>;

}  // namespace PlatformLib
