#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/TexturedInformMsgBox.h"
#include "menu/screens/PopupScreenBase.h"
#include "platformlib/core/PPtr.h"

// Links the popup into a program that names it only in data.
void EnsureTexturedInformScreenLinked();

// The popup of cTexturedInformMsgBoxInstance ("TexturedInformScreen"): the
// notification's picture on "Root.Panel.Icon" (kept as it was when the
// notification manager has none), its text in "Root.Panel.Text", a
// darkening ("Root.DarkenPlane.Anim") that fades in and out with it. A tap
// beside the panel ("Root.Panel.Area") closes it with 0.
class cTexturedInformScreen : public cPopupScreenBase {
  RTI_DECLARE_CLASS(cTexturedInformScreen)

 public:
  static constexpr float kSmallestText = 12.0f;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void SetupNodes() override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void OnComponentEvent(std::int32_t, std::int32_t) override {}
  bool OnTouchEvent(GUI::sTouchEventData& touch) override;

  cTexturedInformMsgBoxInstance* GetBox() const { return mBox.Get(); }
  const cGUIJYMovieNodeOwner& GetPanelArea() const { return mArea; }
  const cGUIJYMovieNodeOwner& GetIcon() const { return mIcon; }
  const cGUIJYMovieNodeOwner& GetText() const { return mText; }
  const cGUIJYMovieNodeOwner& GetDarkenAnim() const { return mDarkenPlane; }

 private:
  void PlayDarkening(const char* clip) const;

  cGUIJYMovieNodeOwner mPanel;
  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mIcon;
  cGUIJYMovieNodeOwner mText;
  cGUIJYMovieNodeOwner mDarkenPlane;
  cGUIJYTexture mPicture;
  PlatformLib::PPtr<cTexturedInformMsgBoxInstance> mBox;
};
