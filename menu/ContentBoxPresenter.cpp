/*
 * Adapts the menus' message boxes to the cContentBox interface that the content code polls. Ask,
 * Wait and Progress wrap a box process in cGUIContentBox. TexturedInform opens a popup instance
 * straight with the message-box handler and wraps it in cGUIContentPopup. Both wrappers report
 * kOpen while the box is open, then the chosen button id, or kNoButton for anything outside the
 * button range. For wait and progress boxes the cancel button's callback only sets a flag, which
 * IsCancelPressed reports.
 */
#include "menu/ContentBoxPresenter.h"

#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUIProgressWaitMsgBox.h"
#include "menu/GUIWaitMsgBoxProcess.h"
#include "menu/TexturedInformMsgBox.h"

namespace {

// Keeps its process alive, so asking after the process manager has dropped
// it stays safe.
class cGUIContentBox final : public cContentBox {
 public:
  // Wait and progress boxes arrive here as both process and wait; Ask passes neither a wait nor a
  // progress box.
  cGUIContentBox(cGUIMsgBoxProcess* process, cGUIWaitMsgBoxProcess* wait, cGUIProgressWaitMsgBox* progress)
      : mProcess(process), mWait(wait), mProgress(progress) {}
  // The cancel delegate points here: the process forgets it (and no more).
  ~cGUIContentBox() override { mProcess->ForgetDelegates(); }

  bool IsClosed() const override {
    // A cancelled process counts as closed at once.
    if (mProcess->IsCanceled()) return true;
    // Step 1: the process has tried to open its box, which has ended when
    // it is no longer open.
    return mProcess->GetStep() >= 1 && !mProcess->GetBox()->IsOpen();
  }
  std::int32_t GetResult() const override {
    if (!IsClosed()) return kOpen;
    const std::int32_t result = mProcess->GetBox()->GetResult();
    // Results below 0 or at resultClosed and above become kNoButton.
    return result >= 0 && result < cGUIDefaultMsgBoxInstance::resultClosed ? result : kNoButton;
  }
  // Wait boxes always forward; a question box forwards unless an immediate invalidate finds it
  // already closed.
  void Invalidate(bool atOnce) override {
    if (mWait != nullptr) {
      mWait->Invalidate(atOnce);
    } else if (!IsClosed() || !atOnce) {
      mProcess->Invalidate(atOnce);
    }
  }
  void SetProgress(float progress) override {
    // Only Progress boxes have a bar; for the others the value is dropped.
    if (mProgress != nullptr) mProgress->SetProgressState(progress);
  }
  bool IsCancelPressed() const override { return mCancelPressed; }

  // Bound as the wait box's cancel callback in withCancel.
  void OnCancel(cGUIWaitMsgBoxProcess*) { mCancelPressed = true; }

 private:
  PlatformLib::PPtr<cGUIMsgBoxProcess> mProcess;
  cGUIWaitMsgBoxProcess* mWait;
  cGUIProgressWaitMsgBox* mProgress;
  bool mCancelPressed = false;
};

// A popup opened straight with the service: closed once it is no longer open.
class cGUIContentPopup final : public cContentBox {
 public:
  explicit cGUIContentPopup(cGUIMsgBoxInstance* instance) : mInstance(instance) {}
  bool IsClosed() const override { return !mInstance->IsOpen(); }
  std::int32_t GetResult() const override {
    if (!IsClosed()) return kOpen;
    const std::int32_t result = mInstance->GetResult();
    return result >= 0 && result < cGUIDefaultMsgBoxInstance::resultClosed ? result : kNoButton;
  }
  void Invalidate(bool atOnce) override {
    // Only an immediate invalidate closes the popup, and only while it is open; a deferred one
    // does nothing.
    if (atOnce && mInstance->IsOpen()) cGUIMsgBoxHandler::Get()->CloseMsgBox(mInstance.Get());
  }

 private:
  PlatformLib::PPtr<cGUIMsgBoxInstance> mInstance;
};

PlatformLib::PPtr<cContentBox> withCancel(cGUIWaitMsgBoxProcess* wait, cGUIProgressWaitMsgBox* progress,
                                          const Jy::PureString& cancelKey) {
  PlatformLib::PPtr<cGUIContentBox> box(new cGUIContentBox(wait, wait, progress));
  // An empty cancel key gives a box without a cancel button, so IsCancelPressed stays false.
  if (cancelKey.length > 0)
    wait->SetCancelable(
        cancelKey,
        cGUIWaitMsgBoxProcess::CancelCallback::create<cGUIContentBox, &cGUIContentBox::OnCancel>(*box.Get()));
  return PlatformLib::PPtr<cContentBox>(box.Get());
}

}  // namespace

cGUIContentBoxPresenter gGUIContentBoxPresenter;

PlatformLib::PPtr<cContentBox> cGUIContentBoxPresenter::Ask(
    const Jy::PureString& text, std::uint32_t flags, std::int8_t priority,
    std::initializer_list<sContentBoxButton> buttons) {
  auto* process = new cGUIMsgBoxProcess(text, flags, priority, 0, nullptr);
  // The buttons get empty callbacks: the caller learns the choice through GetResult, as the
  // button's id.
  for (const sContentBoxButton& button : buttons)
    process->AddFunction(Jy::PureString(button.key), button.id, cGUIMsgBoxProcess::Callback(), 0);
  return PlatformLib::PPtr<cContentBox>(new cGUIContentBox(process, nullptr, nullptr));
}

PlatformLib::PPtr<cContentBox> cGUIContentBoxPresenter::Wait(const Jy::PureString& textKey,
                                                             float minimumSeconds, std::uint32_t flags,
                                                             std::int8_t priority,
                                                             const Jy::PureString& cancelKey) {
  auto* wait = new cGUIWaitMsgBoxProcess(textKey, minimumSeconds, flags, priority, 0);
  return withCancel(wait, nullptr, cancelKey);
}

PlatformLib::PPtr<cContentBox> cGUIContentBoxPresenter::Progress(const Jy::PureUcs2& text,
                                                                 float minimumSeconds, std::int8_t priority,
                                                                 const Jy::PureString& cancelKey) {
  auto* progress = new cGUIProgressWaitMsgBox(text, minimumSeconds, static_cast<std::uint8_t>(priority), 0);
  return withCancel(progress, progress, cancelKey);
}

PlatformLib::PPtr<cContentBox> cGUIContentBoxPresenter::TexturedInform(const Jy::PureString& recordId,
                                                                       std::int32_t dialogType,
                                                                       const Jy::PureString& textKey) {
  PlatformLib::PPtr<cGUIMsgBoxInstance> popup(
      new cTexturedInformMsgBoxInstance(recordId, dialogType, textKey));
  cGUIMsgBoxHandler::Get()->OpenMsgBox(popup.Get(), popup->channel);
  // Refused: the service's channel does not work.
  if (!popup->IsOpen()) return PlatformLib::PPtr<cContentBox>();
  return PlatformLib::PPtr<cContentBox>(new cGUIContentPopup(popup.Get()));
}

// True while the handler has any box active, whichever code opened it.
bool cGUIContentBoxPresenter::IsShowingBox() const { return cGUIMsgBoxHandler::IsAnyActive(); }
