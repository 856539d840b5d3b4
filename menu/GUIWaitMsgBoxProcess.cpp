#include "menu/GUIWaitMsgBoxProcess.h"

cGUIWaitMsgBoxProcess::cGUIWaitMsgBoxProcess(const Jy::PureString& text, float minimumDisplaySeconds,
                                             std::uint32_t flags, std::int8_t priority, std::uint8_t keep,
                                             cGUIDefaultMsgBoxInstance* box)
    : cGUIMsgBoxProcess(text, flags, priority, keep, box), mMinimumDisplaySeconds(minimumDisplaySeconds) {}

cGUIWaitMsgBoxProcess::cGUIWaitMsgBoxProcess(const Jy::PureUcs2& text, float minimumDisplaySeconds,
                                             std::uint32_t flags, std::int8_t priority, std::uint8_t keep,
                                             cGUIDefaultMsgBoxInstance* box)
    : cGUIMsgBoxProcess(text, flags, priority, keep, box), mMinimumDisplaySeconds(minimumDisplaySeconds) {}

void cGUIWaitMsgBoxProcess::SetCancelable(const Jy::PureString& textKey, Callback action) {
  RemoveFunctions();
  AddFunction(textKey, 0, action, 0);
}

void cGUIWaitMsgBoxProcess::DisableCancel() { RemoveFunctions(); }

void cGUIWaitMsgBoxProcess::Invalidate(bool stopAtOnce) {
  cGUIMsgBoxProcess::Invalidate(false);
  mInvalidated = true;
  if (stopAtOnce || mShownSeconds >= mMinimumDisplaySeconds) Cancel();
}

bool cGUIWaitMsgBoxProcess::OnWork(double dt) {
  if (GetStep() >= 1) mShownSeconds += dt;
  if (mInvalidated && mShownSeconds >= mMinimumDisplaySeconds) {
    Cancel();
    return false;
  }
  return cGUIMsgBoxProcess::OnWork(dt);
}
