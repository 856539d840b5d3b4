#include "menu/GUIUserPrompt.h"

#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUIWaitMsgBoxProcess.h"

namespace {

// A prompt keeps its process alive, so asking after the process manager has
// dropped it stays safe.
class cGUIUserPrompt : public cUserPrompt {
 public:
  explicit cGUIUserPrompt(cGUIMsgBoxProcess* process) : mProcess(process) {}

  bool IsClosed() const override {
    if (mProcess->IsCanceled()) return true;
    // Step 1 means the process has tried to open its box: a box that is not
    // open then has ended (or was refused).
    return mProcess->GetStep() >= 1 && !mProcess->GetBox()->IsOpen();
  }

  void Close() override {
    if (!IsClosed()) mProcess->Cancel();
  }

  std::int32_t GetResult() const override {
    if (!IsClosed()) return kOpen;
    const std::uint8_t result = mProcess->GetBox()->GetResult();
    return result < cGUIDefaultMsgBoxInstance::resultClosed ? result : kNoButton;
  }

  // Only wait boxes have a cancel button of their own.
  void SetCancelButton(const Jy::PureString&, const CancelDelegate&) override {}

  void Invalidate() override { mProcess->Invalidate(false); }

 protected:
  PlatformLib::PPtr<cGUIMsgBoxProcess> mProcess;
};

class cGUIUserWaitPrompt final : public cGUIUserPrompt {
 public:
  explicit cGUIUserWaitPrompt(cGUIWaitMsgBoxProcess* process) : cGUIUserPrompt(process), mWait(process) {}

  void SetCancelButton(const Jy::PureString& key, const CancelDelegate& onCancel) override {
    mOnCancel = onCancel;
    if (key.length == 0) {
      mWait->DisableCancel();
      return;
    }
    mWait->SetCancelable(
        key, cGUIWaitMsgBoxProcess::CancelCallback::create<cGUIUserWaitPrompt, &cGUIUserWaitPrompt::OnCancel>(
                 *this));
  }

  void Invalidate() override {
    mOnCancel = CancelDelegate();
    mWait->Invalidate(false);
  }

  // A wait box goes at once: its owner has what it waited for.
  void Close() override {
    mOnCancel = CancelDelegate();
    if (!IsClosed()) mWait->Invalidate(true);
  }

 private:
  void OnCancel(cGUIWaitMsgBoxProcess*) {
    // The delegate may drop the last reference to this prompt.
    PlatformLib::PPtr<cUserPrompt> keep(this);
    const CancelDelegate onCancel = mOnCancel;
    mOnCancel = CancelDelegate();
    onCancel();
  }

  cGUIWaitMsgBoxProcess* mWait;
  CancelDelegate mOnCancel;
};

}  // namespace

cGUIUserPromptPresenter gGUIUserPromptPresenter;

PlatformLib::PPtr<cUserPrompt> cGUIUserPromptPresenter::Show(const Jy::PureString& textKey,
                                                             const Jy::PureString& buttonKey) {
  auto* process = new cGUIMsgBoxProcess(textKey, 2, 1, 0, nullptr);
  process->AddFunction(buttonKey, 0, cGUIMsgBoxProcess::Callback(), 0);
  return PlatformLib::PPtr<cUserPrompt>(new cGUIUserPrompt(process));
}

PlatformLib::PPtr<cUserPrompt> cGUIUserPromptPresenter::ShowWait(const Jy::PureString& textKey) {
  auto* process = new cGUIWaitMsgBoxProcess(textKey, kWaitMinimumSeconds, 0, kWaitPriority, 0);
  return PlatformLib::PPtr<cUserPrompt>(new cGUIUserWaitPrompt(process));
}

PlatformLib::PPtr<cUserPrompt> cGUIUserPromptPresenter::ShowChoice(const Jy::PureUcs2& text,
                                                                   const Jy::PureString& firstKey,
                                                                   const Jy::PureString& secondKey) {
  auto* process = new cGUIMsgBoxProcess(text, 1, 1, 0, nullptr);
  process->AddFunction(firstKey, 0, cGUIMsgBoxProcess::Callback(), 0);
  if (secondKey.length > 0) process->AddFunction(secondKey, 1, cGUIMsgBoxProcess::Callback(), 0);
  return PlatformLib::PPtr<cUserPrompt>(new cGUIUserPrompt(process));
}
