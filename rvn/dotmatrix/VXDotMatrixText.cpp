/*
 * Counts the handles on each prepared text, and recycles a text whose count drops to zero through
 * a process-wide pool that hands the most recently released text out first.
 */
#include "rvn/dotmatrix/VXDotMatrixText.h"

std::int32_t VXDotMatrixText::RemoveRef() {
  --mRefCount;
  if (mRefCount == 0) VXDotMatrixTextPool::Get().Release(this);
  return mRefCount;
}

void VXDotMatrixTextRef::Set(VXDotMatrixText* text) {
  if (text == mText) return;
  if (text != nullptr) text->AddRef();
  VXDotMatrixText* old = mText;
  mText = text;
  if (old != nullptr) old->RemoveRef();
}

VXDotMatrixTextPool& VXDotMatrixTextPool::Get() {
  static VXDotMatrixTextPool pool;
  return pool;
}

void VXDotMatrixTextPool::CleanupGlobalMemory() { Get().Shutdown(); }

VXDotMatrixText* VXDotMatrixTextPool::Acquire() {
  // With an empty free list the pool allocates a fresh text, so Acquire never fails for lack of
  // waiting texts.
  if (mFree.count == 0) return new VXDotMatrixText();
  VXDotMatrixText* text = mFree[mFree.count - 1];
  mFree.removeAt(mFree.count - 1);
  return text;
}

void VXDotMatrixTextPool::Release(VXDotMatrixText* text) { mFree.add(text); }

void VXDotMatrixTextPool::Shutdown() {
  mFree.deleteAll();
  mFree.destroy();
}

VXDotMatrixTextPool::~VXDotMatrixTextPool() { Shutdown(); }
