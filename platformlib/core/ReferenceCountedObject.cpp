/*
 * Implements the locked count and the self-deleting release of counted objects.
 */
#include "platformlib/core/ReferenceCountedObject.h"

#include "jy/base/Fatal.h"

namespace PlatformLib {

void StaticReferenceCountedObject::AddRef() {
  Jy::MutexLock lock(mCountMutex);
  ++mReferenceCount;
}

std::int32_t StaticReferenceCountedObject::RemoveRef() {
  std::int32_t before = 0;
  {
    Jy::MutexLock lock(mCountMutex);
    before = mReferenceCount;
    mReferenceCount = before - 1;
  }
  if (before == 1) OnFree();
  // Returns from the local copy, since OnFree may have deleted the object.
  return before - 1;
}

std::int32_t StaticReferenceCountedObject::GetReferenceCount() {
  Jy::MutexLock lock(mCountMutex);
  return mReferenceCount;
}

// Needs an object made with new; nothing may touch it after its last RemoveRef.
void ReferenceCountedObject::OnFree() { delete this; }

void NullPtrAssert(const void* pointer, const char* typeName) {
  (void)typeName;
  if (pointer == nullptr) JY_FATAL("dereferenced a null counted pointer");
}

}  // namespace PlatformLib
