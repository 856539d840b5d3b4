/*
 * Stands in for the content box presenter so tests can see every box the code opens and answer it
 * by hand. Constructing FakeContentBoxes installs it through SetContentBoxPresenter, and
 * destroying it hands back the presenter that call returned. Each Ask, Wait, Progress or
 * TexturedInform call builds a FakeContentBox, copies its arguments onto the box's public fields,
 * appends it to `shown` and returns it. A test closes a box by writing a button id into `result`
 * or by setting `cancelPressed`, and IsShowingBox reports whether any recorded box is still open.
 */
#pragma once

#include <string>
#include <vector>

#include "content/ContentBoxes.h"
#include "tests/content/ContentTestSupport.h"

namespace ContentTest {

// A box the test answers by hand.
class FakeContentBox : public cContentBox {
 public:
  enum Kind { kAsk, kWait, kProgress, kPopup };
  FakeContentBox(Kind k, std::string t) : kind(k), text(std::move(t)) {}

  // A box counts as closed once the test stores any result other than kOpen or once Invalidate is
  // called, and either one keeps IsShowingBox from counting it.
  bool IsClosed() const override { return result != kOpen || invalidated; }
  std::int32_t GetResult() const override { return result; }
  // Only flags are set and the box stays in `shown`, so a test can check whether the close was
  // asked to happen at once through invalidatedAtOnce.
  void Invalidate(bool now) override {
    invalidated = true;
    invalidatedAtOnce = now;
  }
  // Each call is counted so a test can tell a repeated value from no call at all, since progress
  // starts at -1 before the first call.
  void SetProgress(float value) override {
    progress = value;
    ++progressUpdates;
  }
  bool IsCancelPressed() const override { return cancelPressed; }

  Kind kind;
  std::string text;
  std::vector<std::pair<std::string, std::int32_t>> buttons;
  std::string cancelKey;
  std::uint32_t flags = 0;
  std::int32_t priority = 0;
  float minimumSeconds = 0.0f;
  std::string recordId;
  std::int32_t dialogType = 0;
  // Starts open; a test answers an Ask by writing one of the recorded button ids here.
  std::int32_t result = kOpen;
  bool invalidated = false;
  bool invalidatedAtOnce = false;
  bool cancelPressed = false;
  float progress = -1.0f;
  int progressUpdates = 0;
};

class FakeContentBoxes : public cContentBoxPresenter {
 public:
  // Nested fakes must be destroyed in the reverse order of construction, or an outer one would
  // reinstall a presenter that is already gone.
  FakeContentBoxes() : previous_(SetContentBoxPresenter(this)) {}
  ~FakeContentBoxes() override { SetContentBoxPresenter(previous_); }

  PlatformLib::PPtr<cContentBox> Ask(const Jy::PureString& text, std::uint32_t flags, std::int8_t priority,
                                     std::initializer_list<sContentBoxButton> list) override {
    // `shown` holds the FakeContentBox type so tests can reach the fake fields, while the caller
    // gets a cContentBox pointer to the same object.
    PlatformLib::PPtr<FakeContentBox> box(new FakeContentBox(FakeContentBox::kAsk, str(text)));
    for (const sContentBoxButton& button : list) box->buttons.emplace_back(button.key, button.id);
    box->flags = flags;
    box->priority = priority;
    shown.push_back(box);
    return PlatformLib::PPtr<cContentBox>(box.Get());
  }
  PlatformLib::PPtr<cContentBox> Wait(const Jy::PureString& textKey, float minimumSeconds,
                                      std::uint32_t flags, std::int8_t priority,
                                      const Jy::PureString& cancelKey) override {
    PlatformLib::PPtr<FakeContentBox> box(new FakeContentBox(FakeContentBox::kWait, str(textKey)));
    box->minimumSeconds = minimumSeconds;
    box->flags = flags;
    box->priority = priority;
    box->cancelKey = str(cancelKey);
    shown.push_back(box);
    return PlatformLib::PPtr<cContentBox>(box.Get());
  }
  PlatformLib::PPtr<cContentBox> Progress(const Jy::PureUcs2& text, float minimumSeconds,
                                          std::int8_t priority, const Jy::PureString& cancelKey) override {
    std::string narrow;
    // Each UCS-2 unit is cast to char and keeps only its low byte, so ASCII text reads back
    // exactly and a unit such as 0x4E2D becomes 0x2D.
    for (std::int32_t i = 0; i < text.length; ++i) narrow.push_back(static_cast<char>(text.data[i]));
    PlatformLib::PPtr<FakeContentBox> box(new FakeContentBox(FakeContentBox::kProgress, narrow));
    box->minimumSeconds = minimumSeconds;
    box->priority = priority;
    box->cancelKey = str(cancelKey);
    shown.push_back(box);
    return PlatformLib::PPtr<cContentBox>(box.Get());
  }

  PlatformLib::PPtr<cContentBox> TexturedInform(const Jy::PureString& recordId, std::int32_t dialogType,
                                                const Jy::PureString& textKey) override {
    // Popups record the record id and dialog type but take no flags, priority or cancel key.
    PlatformLib::PPtr<FakeContentBox> box(new FakeContentBox(FakeContentBox::kPopup, str(textKey)));
    box->recordId = str(recordId);
    box->dialogType = dialogType;
    shown.push_back(box);
    return PlatformLib::PPtr<cContentBox>(box.Get());
  }
  // A box of the test's or of the menus' own shows.
  bool IsShowingBox() const override {
    // Lets a test pretend that a box opened outside this fake is on screen.
    if (otherBoxShowing) return true;
    for (const auto& box : shown)
      if (!box->IsClosed()) return true;
    return false;
  }

  std::vector<PlatformLib::PPtr<FakeContentBox>> shown;
  bool otherBoxShowing = false;

 private:
  cContentBoxPresenter* previous_;
};

}  // namespace ContentTest
