/*
 * Runs the on-screen keyboard as a process. OnStart builds and shows the text-entry screen, OnWork
 * polls it once per frame until it is no longer presented and then copies out its text or the
 * cancel, and OnFinished drops the screen.
 */
#include "app/views/KeyboardDialog.h"

#include "jy/core/Ucs2.h"

cAppleOSKDialogProcess::cAppleOSKDialogProcess(const Jy::PureUcs2& initial)
    : cZaruvidOSKDialogProcess(kProcessName, initial) {}

PlatformLib::PPtr<cZaruvidOSKDialogProcess> cAppleOSKDialogProcess::Make(const Jy::PureUcs2& initial) {
  PlatformLib::PPtr<cZaruvidOSKDialogProcess> dialog(new cAppleOSKDialogProcess(initial));
  dialog->Start();
  return dialog;
}

bool cAppleOSKDialogProcess::OnStart(double) {
  mController = std::make_unique<CustomKeyboardViewController>();
  const Jy::String initial = Jy::toUtf8(mInitial.data(), static_cast<std::int32_t>(mInitial.size()));
  mController->SetText(initial);
  mController->Show();
  return true;
}

bool cAppleOSKDialogProcess::OnWork(double) {
  // While the screen is still presented, false keeps the process polling; a null controller does
  // the same.
  if (mController == nullptr || mController->IsPresented()) return false;
  mCancelled = mController->IsCancelled();
  mText.clear();
  if (mCancelled) {
    // A cancel keeps what the player started with and says so.
    mText = mInitial;
    SetError(kCancelledError);
  } else {
    const Jy::String& text = mController->GetText();
    // The buffer is sized to the UTF-8 byte count first because no UTF-8 text decodes to more
    // UTF-16 units than it has bytes; it is then shrunk to the count the decoder returns.
    mText.resize(static_cast<std::size_t>(text.length));
    const std::int32_t units = Jy::Private::decodeUtf8Cut(text.data, text.length, mText.data(), text.length);
    mText.resize(static_cast<std::size_t>(units));
  }
  return true;
}

void cAppleOSKDialogProcess::OnFinished() { mController.reset(); }
