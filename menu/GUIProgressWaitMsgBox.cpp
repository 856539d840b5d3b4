/*
 * Builds a wait box whose message carries a whole percentage. SetProgressState clamps the value
 * and stores it on the box instance. Whenever the box text is set up, that instance formats its
 * text with the stored value. Both constructors give the base a new cProgressMsgBoxInstance, which
 * is why GetProgressBox can cast the base's box back to that type.
 */
#include "menu/GUIProgressWaitMsgBox.h"

#include <cmath>

#include "menu/layers/GUIMsgBoxLayer.h"

Jy::Ucs2 cGUIProgressWaitMsgBox::cProgressMsgBoxInstance::GetProgressText() const {
  // The cast truncates toward zero: a progress of 0.456 shows as 45, and 1.0 shows as 100.
  const std::int32_t percent = static_cast<std::int32_t>(progress * 100.0f);
  Jy::Ucs2 shown;
  shown.format(Jy::PureUcs2(text), percent);
  return shown;
}

void cGUIProgressWaitMsgBox::cProgressMsgBoxInstance::SetupMsgBoxText(cGUIMsgBoxLayer* layer,
                                                                      const cGUIJYMovieNodeOwner&, bool) {
  if (layer != nullptr) layer->ShowMessage(GetProgressText());
}

cGUIProgressWaitMsgBox::cGUIProgressWaitMsgBox(const Jy::PureString& text, float minimumDisplaySeconds,
                                               std::int8_t priority, std::uint8_t keep)
    : cGUIWaitMsgBoxProcess(Jy::PureUcs2(), minimumDisplaySeconds, static_cast<std::uint8_t>(priority), keep,
                            new cProgressMsgBoxInstance) {
  // The base is built with an empty text, and SetText then takes the key or literal text.
  SetText(text);
}

cGUIProgressWaitMsgBox::cGUIProgressWaitMsgBox(const Jy::PureUcs2& text, float minimumDisplaySeconds,
                                               std::uint8_t priority, std::uint8_t keep)
    : cGUIWaitMsgBoxProcess(text, minimumDisplaySeconds, priority, keep, new cProgressMsgBoxInstance) {}

void cGUIProgressWaitMsgBox::SetProgressState(float progress) {
  // A caller's value outside 0 to 1 (or not a number) must not show as 700
  // or -3 percent.
  if (!(progress >= 0.0f)) progress = 0.0f;
  if (progress > 1.0f) progress = 1.0f;
  cProgressMsgBoxInstance* box = GetProgressBox();
  // Steps of 0.009 or less are dropped, so changeCount grows only on a change that shows. For
  // example, with 0.50 stored, 0.505 is ignored but 0.51 is stored.
  if (std::fabs(progress - box->progress) <= minimumProgressStep) return;
  box->progress = progress;
  ++box->changeCount;
}
