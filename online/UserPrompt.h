#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"

// How the online processes ask the player something: boxes shown by whatever
// the menus install. Three kinds: a notice (a text key and one button key), a
// "please wait" box with an optional cancel button, and a box with a ready
// text and one or two buttons (an error with Retry and Cancel, or OK).
// Without an installed presenter there is nobody to ask, and the processes go
// on as if the player had answered at once.

class cUserPrompt : public PlatformLib::ReferenceCountedObject {
 public:
  // The answer while the box shows, or waits to be shown.
  static constexpr std::int32_t kOpen = 255;
  // The answer of a box that ended without a button.
  static constexpr std::int32_t kNoButton = -1;
  using CancelDelegate = Jy::Delegate<void()>;

  // True once the player pressed a button (or the box went away).
  virtual bool IsClosed() const = 0;
  // Takes the box off the screen without an answer.
  virtual void Close() = 0;
  // kOpen, the id of the pressed button, or kNoButton.
  virtual std::int32_t GetResult() const = 0;
  // A wait box's cancel button with the text of that key; pressing it calls
  // onCancel. An empty key removes the button.
  virtual void SetCancelButton(const Jy::PureString& key, const CancelDelegate& onCancel) = 0;
  // Forgets what the buttons do: no delegate runs any more.
  virtual void Invalidate() = 0;
};

class cUserPromptPresenter {
 public:
  virtual ~cUserPromptPresenter() = default;
  // Shows a box with the texts of both keys; null when it cannot.
  virtual PlatformLib::PPtr<cUserPrompt> Show(const Jy::PureString& textKey,
                                              const Jy::PureString& buttonKey) = 0;
  // A wait box with the text of the key and no button yet; null when it
  // cannot.
  virtual PlatformLib::PPtr<cUserPrompt> ShowWait(const Jy::PureString& textKey) = 0;
  // A box with that text and the buttons of the keys, ids 0 and 1 (an empty
  // second key: one button); null when it cannot.
  virtual PlatformLib::PPtr<cUserPrompt> ShowChoice(const Jy::PureUcs2& text, const Jy::PureString& firstKey,
                                                    const Jy::PureString& secondKey) = 0;
};

// The process-wide presenter (null: none). It must outlive its installation;
// the previous one is returned.
cUserPromptPresenter* SetUserPromptPresenter(cUserPromptPresenter* presenter);
cUserPromptPresenter* GetUserPromptPresenter();
// Show through the installed presenter; null without one.
PlatformLib::PPtr<cUserPrompt> ShowUserPrompt(const Jy::PureString& textKey, const Jy::PureString& buttonKey);
PlatformLib::PPtr<cUserPrompt> ShowUserWaitPrompt(const Jy::PureString& textKey);
PlatformLib::PPtr<cUserPrompt> ShowUserChoicePrompt(const Jy::PureUcs2& text, const Jy::PureString& firstKey,
                                                    const Jy::PureString& secondKey);
