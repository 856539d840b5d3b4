/*
 * Runs a short platform sign-in flow as a process. With prompt, OnWork first shows the
 * "SIGNIN_GAMECENTER" notice and waits for it to close. It then sets kErrorNotSignedIn, so the
 * work always ends with an error and OnStop reports false to the callback. Without prompt and
 * without noWaitBox, a cancelable wait box shows from OnStart until the boxes close. Pressing its
 * button, or the box closing, cancels the process, and OnCancel drops the callback so it is never
 * called.
 */
#include "online/ThirdpartySignInProcess.h"

PlatformLib::PPtr<cThirdpartySignInProcess> cThirdpartySignInProcess::Create(const Callback& callback,
                                                                             bool noWaitBox, bool prompt) {
  return PlatformLib::PPtr<cThirdpartySignInProcess>(
      new cThirdpartySignInProcess(callback, noWaitBox, prompt));
}

// Step 1 skips the notice, so with prompt false the first OnWork goes straight to the error.
cThirdpartySignInProcess::cThirdpartySignInProcess(const Callback& callback, bool noWaitBox, bool prompt)
    : Process(kProcessName, true),
      mCallback(callback),
      mNoWaitBox(noWaitBox),
      mPrompt(prompt),
      mStep(prompt ? 0 : 1) {}

cThirdpartySignInProcess::~cThirdpartySignInProcess() { CloseBoxes(); }

void cThirdpartySignInProcess::CloseBoxes() {
  // Invalidate comes before Close so that closing the wait box runs no delegate, and
  // OnMsgBoxCancel cannot cancel a process that is already stopping.
  if (mWaitBox) {
    mWaitBox->Invalidate();
    mWaitBox->Close();
  }
  if (mPromptBox) mPromptBox->Close();
  mWaitBox.Set(nullptr);
  mPromptBox.Set(nullptr);
}

bool cThirdpartySignInProcess::OnStart(double) {
  if (!mPrompt && !mNoWaitBox && mWaitBox.IsNull()) {
    // A wait box, with a cancel button that calls the sign-in off.
    mWaitBox = ShowUserWaitPrompt("PLEASEWAIT");
    if (mWaitBox)
      mWaitBox->SetCancelButton(
          "MBCANCEL",
          cUserPrompt::CancelDelegate::create<cThirdpartySignInProcess, &cThirdpartySignInProcess::OnMsgBoxCancel>(
              *this));
  }
  return true;
}

void cThirdpartySignInProcess::OnMsgBoxCancel() { Cancel(); }

bool cThirdpartySignInProcess::OnWork(double) {
  // The wait box's button cancels the whole sign-in.
  if (mWaitBox && mWaitBox->IsClosed()) {
    Cancel();
    return false;
  }
  switch (mStep) {
    case 0:
      if (mPromptBox.IsNull()) {
        mPromptBox = ShowUserPrompt("SIGNIN_GAMECENTER", "MBOK");
        // With no presenter installed no box can show, so the flow goes on as if the player had
        // pressed OK at once.
        if (mPromptBox.IsNull()) mStep = 1;
        return false;
      }
      if (mPromptBox->IsClosed()) {
        mPromptBox.Set(nullptr);
        mStep = 1;
      }
      return false;
    case 1:
      SetError(kErrorNotSignedIn);
      break;
    default:
      SetError(kErrorBadStep);
      break;
  }
  return HasError();
}

bool cThirdpartySignInProcess::OnStop(double) {
  CloseBoxes();
  // The member is emptied before the call, so a callback that reaches this process again cannot
  // run it a second time.
  Callback callback = mCallback;
  mCallback = Callback();
  callback(!HasError());
  return true;
}

bool cThirdpartySignInProcess::OnCancel(double) {
  mCallback = Callback();
  CloseBoxes();
  return true;
}
