#include "menu/GUIProgressWaitMsgBox.h"

cGUIProgressWaitMsgBox::cGUIProgressWaitMsgBox(const Jy::PureUcs2& text, float minimumDisplaySeconds,
                                               std::int8_t priority)
    : cGUIWaitMsgBoxProcess(text, minimumDisplaySeconds, 0, priority, 0, new cGUIProgressMsgBoxInstance),
      mInstance(static_cast<cGUIProgressMsgBoxInstance*>(GetBox())) {}

void cGUIProgressWaitMsgBox::SetProgress(float progress) {
  const float clamped = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
  if (clamped == mInstance->progress) return;
  mInstance->progress = clamped;
  ++mInstance->changeCount;
}
