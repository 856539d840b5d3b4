#pragma once

#include <string>
#include <vector>

#include "online/UserPrompt.h"

// Boxes the test answers by hand, and the presenter that records them.

class FakePrompt : public cUserPrompt {
 public:
  enum Kind { kNotice, kWait, kChoice };

  FakePrompt(Kind k, const Jy::PureString& key, const Jy::PureString& button,
             const Jy::PureString& second = {})
      : kind(k),
        textKey(key.data != nullptr ? key.data : "", static_cast<std::size_t>(key.length)),
        buttonKey(button.data != nullptr ? button.data : "", static_cast<std::size_t>(button.length)),
        secondKey(second.data != nullptr ? second.data : "", static_cast<std::size_t>(second.length)) {}
  bool IsClosed() const override { return pressed || closedByOwner || answer != kOpen; }
  void Close() override { closedByOwner = true; }
  std::int32_t GetResult() const override {
    if (answer != kOpen) return answer;
    if (pressed) return 0;
    return closedByOwner ? kNoButton : kOpen;
  }
  void SetCancelButton(const Jy::PureString& key, const CancelDelegate& action) override {
    cancelKey.assign(key.data != nullptr ? key.data : "", static_cast<std::size_t>(key.length));
    onCancel = action;
    if (cancelAtOnce && key.length > 0) PressCancel();
  }
  void Invalidate() override {
    invalidated = true;
    onCancel = CancelDelegate();
  }
  // The player presses the wait box's cancel button.
  void PressCancel() {
    const CancelDelegate action = onCancel;
    answer = 0;
    action();
  }

  Kind kind;
  std::string textKey;
  std::string buttonKey;
  std::string secondKey;
  std::string cancelKey;
  // For a choice box: the text itself, as 8-bit units where they fit.
  std::u16string text;
  CancelDelegate onCancel;
  bool pressed = false;
  bool closedByOwner = false;
  bool invalidated = false;
  // The player presses the cancel button as soon as it is there.
  bool cancelAtOnce = false;
  std::int32_t answer = kOpen;
};

class FakePresenter : public cUserPromptPresenter {
 public:
  FakePresenter() : previous_(SetUserPromptPresenter(this)) {}
  ~FakePresenter() override { SetUserPromptPresenter(previous_); }
  PlatformLib::PPtr<cUserPrompt> Show(const Jy::PureString& textKey,
                                      const Jy::PureString& buttonKey) override {
    return Add(new FakePrompt(FakePrompt::kNotice, textKey, buttonKey));
  }
  PlatformLib::PPtr<cUserPrompt> ShowWait(const Jy::PureString& textKey) override {
    return Add(new FakePrompt(FakePrompt::kWait, textKey, Jy::PureString()));
  }
  PlatformLib::PPtr<cUserPrompt> ShowChoice(const Jy::PureUcs2& text, const Jy::PureString& firstKey,
                                            const Jy::PureString& secondKey) override {
    FakePrompt* prompt = new FakePrompt(FakePrompt::kChoice, Jy::PureString(), firstKey, secondKey);
    prompt->text.assign(reinterpret_cast<const char16_t*>(text.data), static_cast<std::size_t>(text.length));
    return Add(prompt);
  }
  std::vector<PlatformLib::PPtr<FakePrompt>> shown;
  // The player answers every box as soon as it shows.
  bool pressAtOnce = false;
  // The player presses a wait box's cancel button as soon as it shows.
  bool cancelAtOnce = false;

 private:
  PlatformLib::PPtr<cUserPrompt> Add(FakePrompt* raw) {
    PlatformLib::PPtr<FakePrompt> prompt(raw);
    prompt->pressed = pressAtOnce;
    prompt->cancelAtOnce = cancelAtOnce;
    shown.push_back(prompt);
    return PlatformLib::PPtr<cUserPrompt>(prompt.Get());
  }
  cUserPromptPresenter* previous_;
};
