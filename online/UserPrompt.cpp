#include "online/UserPrompt.h"

#include <utility>

namespace {
cUserPromptPresenter* gPresenter = nullptr;
}

cUserPromptPresenter* SetUserPromptPresenter(cUserPromptPresenter* presenter) {
  return std::exchange(gPresenter, presenter);
}

cUserPromptPresenter* GetUserPromptPresenter() { return gPresenter; }

PlatformLib::PPtr<cUserPrompt> ShowUserPrompt(const Jy::PureString& textKey,
                                              const Jy::PureString& buttonKey) {
  if (gPresenter == nullptr) return PlatformLib::PPtr<cUserPrompt>();
  return gPresenter->Show(textKey, buttonKey);
}
