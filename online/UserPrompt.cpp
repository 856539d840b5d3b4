/*
 * Keeps one process-wide presenter pointer and forwards each Show call to it. With none installed
 * each call returns a null pointer, which callers treat as a box that could not show.
 */
#include "online/UserPrompt.h"

#include <utility>

namespace {
cUserPromptPresenter* gPresenter = nullptr;
}

cUserPromptPresenter* SetUserPromptPresenter(cUserPromptPresenter* presenter) {
  // The previous presenter is handed back so that a caller can reinstall it later.
  return std::exchange(gPresenter, presenter);
}

cUserPromptPresenter* GetUserPromptPresenter() { return gPresenter; }

PlatformLib::PPtr<cUserPrompt> ShowUserPrompt(const Jy::PureString& textKey,
                                              const Jy::PureString& buttonKey) {
  if (gPresenter == nullptr) return PlatformLib::PPtr<cUserPrompt>();
  return gPresenter->Show(textKey, buttonKey);
}

PlatformLib::PPtr<cUserPrompt> ShowUserWaitPrompt(const Jy::PureString& textKey) {
  if (gPresenter == nullptr) return PlatformLib::PPtr<cUserPrompt>();
  return gPresenter->ShowWait(textKey);
}

PlatformLib::PPtr<cUserPrompt> ShowUserChoicePrompt(const Jy::PureUcs2& text, const Jy::PureString& firstKey,
                                                    const Jy::PureString& secondKey) {
  if (gPresenter == nullptr) return PlatformLib::PPtr<cUserPrompt>();
  return gPresenter->ShowChoice(text, firstKey, secondKey);
}
