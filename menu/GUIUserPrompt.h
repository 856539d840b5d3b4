#pragma once

#include "online/UserPrompt.h"

// Shows the online processes' questions as standard message boxes: notices
// (channel 1, priority 1), wait boxes (priority 90, shown at least
// kWaitMinimumSeconds) and error boxes with one or two buttons (flags 1,
// priority 1).
class cGUIUserPromptPresenter final : public cUserPromptPresenter {
 public:
  static constexpr float kWaitMinimumSeconds = 0.0f;
  static constexpr std::int8_t kWaitPriority = 90;

  PlatformLib::PPtr<cUserPrompt> Show(const Jy::PureString& textKey,
                                      const Jy::PureString& buttonKey) override;
  PlatformLib::PPtr<cUserPrompt> ShowWait(const Jy::PureString& textKey) override;
  PlatformLib::PPtr<cUserPrompt> ShowChoice(const Jy::PureUcs2& text, const Jy::PureString& firstKey,
                                            const Jy::PureString& secondKey) override;
};

// The game's presenter, installed at start-up.
extern cGUIUserPromptPresenter gGUIUserPromptPresenter;
