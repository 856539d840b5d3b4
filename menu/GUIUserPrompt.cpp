#include "menu/GUIUserPrompt.h"

#include "menu/GUIMsgBoxProcess.h"

namespace {

// A prompt keeps its process alive, so asking after the process manager has
// dropped it stays safe.
class cGUIUserPrompt final : public cUserPrompt {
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

 private:
  PlatformLib::PPtr<cGUIMsgBoxProcess> mProcess;
};

}  // namespace

cGUIUserPromptPresenter gGUIUserPromptPresenter;

PlatformLib::PPtr<cUserPrompt> cGUIUserPromptPresenter::Show(const Jy::PureString& textKey,
                                                             const Jy::PureString& buttonKey) {
  auto* process = new cGUIMsgBoxProcess(textKey, 2, 1, 0, nullptr);
  process->AddFunction(buttonKey, 0, cGUIMsgBoxProcess::Callback(), 0);
  return PlatformLib::PPtr<cUserPrompt>(new cGUIUserPrompt(process));
}
