/*
 * Follows one named phase at a time on the host interface's clock; a Stop with the matching name
 * turns it into the last phase.
 */
#include "vornix/VXProfiler.h"

#include "vornix/VXInterface.h"

float VXProfiler::Now() {
  return VXInterface::m_Instance != nullptr ? VXInterface::m_Instance->GetTime() : 0.0f;
}

void VXProfiler::Start(const VXStr& name, bool timed) {
  mName = name;
  mTimed = timed;
  mStart = timed ? Now() : 0.0f;
  mRunning = true;
}

void VXProfiler::Stop(const VXStr& name, std::int32_t count) {
  if (!mRunning || VXCompareStr(name, mName) != 0) return;
  mLast.name = mName;
  mLast.seconds = mTimed ? Now() - mStart : 0.0f;
  mLast.count = count;
  // Clearing the flag makes a second Stop with the same name do nothing.
  mRunning = false;
}
