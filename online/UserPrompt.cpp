#include "online/UserPrompt.h"

namespace {
cUserPromptPresenter* gPresenter = nullptr;
}

cUserPromptPresenter* SetUserPromptPresenter(cUserPromptPresenter* presenter) {
  cUserPromptPresenter* previous = gPresenter;
  gPresenter = presenter;
  return previous;
}

cUserPromptPresenter* GetUserPromptPresenter() { return gPresenter; }

PlatformLib::PPtr<cUserPrompt> ShowUserPrompt(const Jy::PureString& textKey,
                                              const Jy::PureString& buttonKey) {
  if (gPresenter == nullptr) return PlatformLib::PPtr<cUserPrompt>();
  return gPresenter->Show(textKey, buttonKey);
}
