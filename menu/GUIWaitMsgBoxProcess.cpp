/*
 * Runs a message box that waits on its owner. OnWork opens the box on step 0. After that, on each
 * frame the box is open and not pushed aside, it counts the minimum display time down, and it
 * closes the box once Invalidate(false) has set mFinished and the count is below zero. A box that
 * ends by itself with a result of 0 or noResult runs the cancel delegate and cancels the process.
 * SetCancelable and DisableCancel rebuild the box's buttons, and SetInstanceText fills the box's
 * text with the texts stored by AddParam.
 */
#include "menu/GUIWaitMsgBoxProcess.h"

cGUIWaitMsgBoxProcess::cGUIWaitMsgBoxProcess(const Jy::PureString& text, float minimumDisplaySeconds,
                                             std::uint32_t flags, std::int8_t priority, std::uint8_t keep)
    : cGUIMsgBoxProcess(Jy::PureString("cGUIWaitMsgBoxProcess"), nullptr),
      mMinimumTimeLeft(minimumDisplaySeconds) {
  mBox->flags = flags;
  mBox->priority = priority;
  mBox->keep = keep;
  SetText(text);
}

cGUIWaitMsgBoxProcess::cGUIWaitMsgBoxProcess(const Jy::PureUcs2& text, std::uint8_t priority,
                                             std::uint8_t keep, cGUIDefaultMsgBoxInstance* box)
    : cGUIWaitMsgBoxProcess(text, 0.0f, priority, keep, box) {}

cGUIWaitMsgBoxProcess::cGUIWaitMsgBoxProcess(const Jy::PureUcs2& text, float minimumDisplaySeconds,
                                             std::uint8_t priority, std::uint8_t keep,
                                             cGUIDefaultMsgBoxInstance* box)
    : cGUIMsgBoxProcess(Jy::PureString("cGUIWaitMsgBoxProcess"), box),
      mMinimumTimeLeft(minimumDisplaySeconds) {
  mBox->priority = static_cast<std::int8_t>(priority);
  mBox->keep = keep;
  SetText(text);
}

void cGUIWaitMsgBoxProcess::SetCancelable(const Jy::PureString& textKey, CancelCallback action) {
  // Earlier buttons are removed first, so repeated calls leave exactly one button, and changeCount
  // is raised to count the change to the box.
  mBox->RemoveButtons();
  cGUIDefaultMsgBoxInstance::sButton button;
  button.textKey = Jy::String(textKey);
  button.id = cancelButtonId;
  mBox->AddButton(button);
  ++mBox->changeCount;
  mCancel = action;
}

void cGUIWaitMsgBoxProcess::DisableCancel() {
  mBox->RemoveButtons();
  ++mBox->changeCount;
  mCancel = CancelCallback();
}

void cGUIWaitMsgBoxProcess::AddParam(const Jy::FormatParameter_Ucs2& parameter) {
  if (mParamCount >= maxParams) return;
  // The value is formatted into its own stored string now, through the pattern "%n", and that
  // string is what SetInstanceText later applies.
  Jy::Private::formatUcs2(mParams[mParamCount++], Jy::PureString("%n"), 1, &parameter);
}

void cGUIWaitMsgBoxProcess::Invalidate(bool now) {
  // Without a box nothing can count down, so the process cancels at once; otherwise OnWork closes
  // the box after mMinimumTimeLeft drops below zero.
  if (now || mBox.IsNull()) {
    Cancel();
    return;
  }
  mFinished = true;
}

void cGUIWaitMsgBoxProcess::ForgetDelegates() {
  cGUIMsgBoxProcess::ForgetDelegates();
  mCancel = CancelCallback();
}

void cGUIWaitMsgBoxProcess::Cancel() {
  if (IsCanceled()) return;
  cGUIMsgBoxProcess::Cancel();
}

void cGUIWaitMsgBoxProcess::SetInstanceText() {
  const Jy::Ucs2 pattern = GetInstanceText();
  if (mParamCount == 0) {
    mBox->text = pattern;
  } else {
    // All three slots are copied, but formatUcs2 is given mParamCount and reads only that many.
    const Jy::FormatParameter_Ucs2 parameters[maxParams] = {mParams[0], mParams[1], mParams[2]};
    Jy::Private::formatUcs2(mBox->text, pattern, mParamCount, parameters);
  }
  ++mBox->changeCount;
}

bool cGUIWaitMsgBoxProcess::OnWork(double dt) {
  if (mStep == 0) {
    OpenBox();
    return false;
  }
  if (mBox->IsOpen()) {
    if (mBox->GetResult() != cGUIMsgBoxInstance::resultPushedAside) {
      // For example, with a minimum of 0.25 seconds and dt of 0.1, the time left goes 0.15, 0.05
      // and then -0.05, so a finished box closes on the third counted frame.
      mMinimumTimeLeft -= static_cast<float>(dt);
      if (mMinimumTimeLeft < 0.0f && mFinished) {
        cGUIMsgBoxHandler::Get()->CloseMsgBox(mBox.Get());
        return true;
      }
    }
    return false;
  }
  const std::uint8_t result = mBox->GetResult();
  // Any other result ends the work with true, and the delegate is not run.
  if (result == 0 || result == cGUIMsgBoxInstance::noResult) {
    if (result == cGUIMsgBoxInstance::noResult) SetError(-1);
    // The delegate may drop the caller's last reference to this process.
    PlatformLib::PPtr<cGUIWaitMsgBoxProcess> keep(this);
    // The copy keeps the call valid even if the delegate clears mCancel, as ForgetDelegates does.
    const CancelCallback cancel = mCancel;
    cancel(this);
    Cancel();
    return false;
  }
  return true;
}
