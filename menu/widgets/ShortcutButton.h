#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/MenuTextKey.h"

// A button prompt of the screen chrome: a pad-button icon followed by its
// caption ("Select", "Back"), as wide as what it shows, placed in a row by
// a layout container. Its owner sets it up and activates it; the group
// never does. A tap on the caption (or, where allowed, the icon) clicks it.
class cGUIShortcutButton : public cGUIButtonComponent {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIShortcutButton)

 public:
  // The caption starts this far right of the icon's half-width.
  static constexpr float kIconGap = 0.05f;
  // With an icon, the node sits this much left of the layout's place.
  static constexpr float kIconShift = -0.16f;
  // The caption's copy holds this many characters.
  static constexpr std::int32_t kCaptionCapacity = 64;

  cGUIShortcutButton(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                     const Jy::PureString& path, std::int32_t id);
  ~cGUIShortcutButton() override;

  void PostInitialize() override;
  void Activate() override;
  void Update(float) override {}
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  float GetWidth() const override { return mWidth; }
  float GetHeight() const override { return mHeight; }
  void SetLayoutPosition(Jy::Fp::Transformable* space, const Jy::Matrix_float& matrix) override;
  bool NeedPivotCorrection() const override { return false; }

  // The icon (none: null), the caption's key, the icon's width in scene
  // units and whether a touch on the icon counts. An active button is laid
  // out again at once. False, with the key unchanged, for a key longer
  // than 64 characters.
  bool Setup(cGUIJYTexture* texture, const Jy::PureString& key, float iconWidth, bool touchIcon);

  void ShowButton();
  void HideButton();

  bool HasIcon() const { return mHasIcon; }
  bool IsIconTouchable() const { return mTouchIcon; }
  Jy::PureString GetCaptionKey() const { return mCaptionKey.View(); }
  // The caption's laid-out width (without the icon).
  float GetCaptionWidth() const { return mCaptionWidth; }
  const cGUIJYMovieNodeOwner& GetIconNode() const { return mIcon; }
  const cGUIJYMovieNodeOwner& GetCaptionNode() const { return mCaption; }

 private:
  cGUIJYMovieNodeOwner mIcon;
  cGUIJYMovieNodeOwner mCaption;
  cGUIJYTexture mIconTexture;
  bool mHasIcon = false;
  cMenuTextKey mCaptionKey;
  float mWidth = 0.0f;
  float mHeight = 0.0f;
  float mCaptionWidth = 0.0f;
  float mIconWidth = 0.0f;
  bool mTouchIconRequested = false;
  bool mTouchIcon = false;
};
