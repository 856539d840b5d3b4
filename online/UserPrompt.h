#pragma once

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"

// How the online processes ask the player something: a box with a text key
// and one button key, shown by whatever the menus install. Without an
// installed presenter there is nobody to ask, and the processes go on as if
// the player had answered at once.

class cUserPrompt : public PlatformLib::ReferenceCountedObject {
 public:
  // True once the player pressed the button (or the box went away).
  virtual bool IsClosed() const = 0;
  // Takes the box off the screen without an answer.
  virtual void Close() = 0;
};

class cUserPromptPresenter {
 public:
  virtual ~cUserPromptPresenter() = default;
  // Shows a box with the texts of both keys; null when it cannot.
  virtual PlatformLib::PPtr<cUserPrompt> Show(const Jy::PureString& textKey,
                                              const Jy::PureString& buttonKey) = 0;
};

// The process-wide presenter (null: none). It must outlive its installation;
// the previous one is returned.
cUserPromptPresenter* SetUserPromptPresenter(cUserPromptPresenter* presenter);
cUserPromptPresenter* GetUserPromptPresenter();
// Shows through the installed presenter; null without one.
PlatformLib::PPtr<cUserPrompt> ShowUserPrompt(const Jy::PureString& textKey, const Jy::PureString& buttonKey);
