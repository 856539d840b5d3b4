#pragma once

#include "online/UserPrompt.h"

// Shows the online processes' questions as standard message boxes: the text
// key and the button key go to a message-box process (channel 1, priority 1)
// whose box the player ends.
class cGUIUserPromptPresenter final : public cUserPromptPresenter {
 public:
  PlatformLib::PPtr<cUserPrompt> Show(const Jy::PureString& textKey,
                                      const Jy::PureString& buttonKey) override;
};

// The game's presenter, installed at start-up.
extern cGUIUserPromptPresenter gGUIUserPromptPresenter;
