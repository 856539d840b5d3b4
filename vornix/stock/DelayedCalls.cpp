/*
 * Implements the end-of-frame queue for delayed calls. HandleCall stores the value through
 * SetVData and appends the object to the shared static list. ProcessDelayedCalls later removes and
 * emits one engine's entries, then resets every object flagged resetPending. The other static
 * methods drop entries without emitting.
 */
#include "vornix/stock/DelayedCalls.h"

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "vornix/VXEngine.h"
#include "vornix/VXGlobalMemoryHolderManager.h"
#include "vornix/stock/StockSupport.h"

extern Jy::Log vornixLog;

void DelayedCallBase::DescribeType(VXTypeBuilder<DelayedCallBase>& type) {
  type.Name("DelayedCallBase");
  type.Property<&DelayedCallBase::maxOncePerFrame>("maxOncePerFrame", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&DelayedCallBase::maxOncePerTime>("maxOncePerTime", VX_PROVIDER(VXBoolPVP, true));
}

void DelayedCallBase::Emit() { JY_FATAL("DelayedCallBase: a delayed call without a signal was queued"); }

void DelayedCallBase::HandleCall(const void* value) {
  if (maxOncePerFrame) {
    // A repeat call in the same frame returns before SetVData, so the first value is kept.
    if (calledThisFrame) return;
    calledThisFrame = true;
  }
  // Storing the value before the queued check is what lets later calls update a pending emission.
  SetVData(value);
  if (maxOncePerTime) {
    if (queued) return;
    queued = true;
  }
  m_DelayedCalls.add(this);
}

void DelayedCallBase::Initialize() {
  SetVData(nullptr);
  calledThisFrame = false;
  queued = false;
}

void DelayedCallBase::Reset() {
  calledThisFrame = false;
  queued = false;
  resetPending = false;
}

void DelayedCallBase::ProcessDelayedCalls(VXEngine* engine) {
  std::int32_t emitted = 0;
  std::int32_t i = 0;
  // count is re-read on each pass, so entries that Emit appends are emitted in the same walk.
  // removeAt(i) shifts the next entry into slot i, so i advances only past other engines' entries.
  while (i < m_DelayedCalls.count) {
    DelayedCallBase* call = m_DelayedCalls[i];
    if (call->GetEngine() != engine) {
      ++i;
      continue;
    }
    if (emitted == kMaxEmissionsPerWalk) {
      // The static flag limits the warning to once per process.
      static bool logged = false;
      if (!logged) {
        logged = true;
        JY_LOG(vornixLog, Jy::logWarning, "%n: delayed calls keep calling themselves; the rest waits a frame",
               call->GetName());
      }
      break;
    }
    // Objects used this frame are reset after the walk, so they accept calls again next frame.
    if (call->calledThisFrame || call->queued) call->resetPending = true;
    // queued is cleared before Emit so that a call raised by Emit can queue the object again.
    call->queued = false;
    m_DelayedCalls.removeAt(i);
    ++emitted;
    call->Emit();
  }
  auto calls = engine->GetTypeManager().GetIterator(VXStr::Ref("DelayedCallBase"));
  VXTarget* object = nullptr;
  while (calls.GetNext(object)) {
    auto* call = static_cast<DelayedCallBase*>(object);
    if (call->resetPending) call->Reset();
  }
}

void DelayedCallBase::ResetDelayedCalls(VXEngine* engine) {
  auto calls = engine->GetTypeManager().GetIterator(VXStr::Ref("DelayedCallBase"));
  VXTarget* object = nullptr;
  while (calls.GetNext(object)) static_cast<DelayedCallBase*>(object)->Reset();
  // Only this engine's entries are removed; other engines' entries stay queued.
  RemoveIf(m_DelayedCalls, [engine](const DelayedCallBase* call) { return call->GetEngine() == engine; });
}

void DelayedCallBase::UnregisterDelayedCall(DelayedCallBase* leaving) {
  RemoveIf(m_DelayedCalls, [leaving](const DelayedCallBase* entry) { return entry == leaving; });
}

void DelayedCallBase::CleanupGlobalMemory() { m_DelayedCalls.destroy(); }

void DelayedCallBase::SetUpQueue() {
  static const bool registered = [] {
    m_DelayedCalls.removeAll();
    return VXGlobalMemoryHolderManager::Get().Register(&DelayedCallBase::CleanupGlobalMemory);
  }();
  (void)registered;
}
