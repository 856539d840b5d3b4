#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "jy/core/Ucs2.h"

// A text shown through one text node; the caller decides when the node is
// visible.
class cSimpleLabelComponent : public cBasicGUIComponent {
 public:
  // With markNode the node is skipped by its containers' visibility changes.
  cSimpleLabelComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                        const Jy::PureString& path, std::int32_t id, bool markNode);

  // Shown while active: a node marked by SetupNodes is skipped by its
  // containers, so nothing else would show it.
  void Activate() override;
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override;
  void SetupNodes() override;
  // Texts shown in capitals are cut to 256 characters.
  void SetText(const Jy::PureUcs2& text);

 private:
  bool mMarkNode;
};

// A label whose text pulses between two alphas.
class cBlinkingLabelComponent : public cBasicGUIComponent {
 public:
  struct sDescriptor {
    float minAlpha = 0.0f;
    float maxAlpha = 1.0f;
    // Radians per second.
    float frequency = 1.0f;
  };

  cBlinkingLabelComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                          const Jy::PureString& path, const sDescriptor& descriptor, std::int32_t id);

  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override;
  void SetupNodes() override {}

  float GetAlpha() const { return mAlpha; }

 private:
  void ApplyAlpha(float alpha);

  sDescriptor mDescriptor;
  float mElapsed = 0.0f;
  float mAlpha = 0.0f;
};

// A text that fades out and the new one in whenever it changes (0.1 of
// alpha per update each way), optionally framed by a "Background" and
// brought in and out by an "InOutAnim".
class cDynamicTextComponent : public cBasicGUIComponent {
 public:
  enum eFade : std::int32_t { kIdle = 0, kFadingOut = 1, kFadingIn = 2 };
  static constexpr float kFadeStep = 0.1f;

  cDynamicTextComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                        const Jy::PureString& path, std::int32_t id);

  void Activate() override;
  // Once a frame: the fade does not depend on the time step.
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;

  // A new text fades the old one out first; the same text does nothing.
  void SetText(const Jy::PureUcs2& text);
  // Shown at once.
  void ForceText(const Jy::PureUcs2& text);
  // Lays the current text out.
  void SetText();

  eFade GetFade() const { return mFade; }
  float GetAlpha() const { return mAlpha; }
  float GetTargetAlpha() const { return mTargetAlpha; }
  Jy::PureUcs2 GetText() const { return Jy::PureUcs2(mText.data, mText.length); }
  const cGUIJYMovieNodeOwner& GetBackground() const { return mBackground; }

 private:
  void ApplyAlpha() const;

  Jy::Ucs2 mText;
  eFade mFade = kIdle;
  float mAlpha = 0.0f;
  float mTargetAlpha = 0.0f;
  cGUIJYMovieNodeOwner mBackground;
  cGUIJYMovieNodeOwner mTextNode;
  cGUIJYMovieNodeOwner mInOutAnim;
};

namespace GUI::detail {
// What labels do to show a text: capitals when the node asks for them (cut
// to 256 characters), then scaled into the node's box from its own size
// down to 12.
void ShowLabelText(const cGUIJYMovieNodeOwner& node, const Jy::PureUcs2& text);
}  // namespace GUI::detail
