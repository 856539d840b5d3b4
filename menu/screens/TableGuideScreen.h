#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/screens/BookScreen.h"
#include "platformlib/core/PPtr.h"

class SaveTableJob;
class LoadTableJob;

// Links the table guide's registration (see EnsureMenuLayerClassesLinked).
void EnsureTableGuideScreenLinked();

// The rule sheet of the table being played: a book of the table's
// how-to-play pages over a live view of the table itself. Before the guide
// shows, the running table's whole state is saved ("SaveTable"); while it
// shows, the table runs its how-to-play mode, demonstrating the page the
// book shows, drawn into the window area "Root.Window.Area"; when it closes
// the state comes back ("LoadTable"), so the game goes on exactly where it
// was paused. A save that produced nothing restarts the table instead, and
// a guide closed before its save finished cancels the save and restores
// nothing.
//
//   TableGuide = { Handler = { Class = cTableGuideScreen  Indicator = cIndicatorComponent }
//                  Movie = "table_guide.cfg" }
//
// The opener fills the book (FillRuleSheet, or cBookScreen::SetInfo), or
// opens it with the activation code kOwnRuleSheet to have it fill itself.
// The code 255 hides and shows it again around another screen while the
// table stays in its how-to-play mode. Main thread only.
class cTableGuideScreen : public cBookScreen {
  RTI_DECLARE_CLASS(cTableGuideScreen)

 public:
  // The activation code with which the screen fills its own book.
  static constexpr std::int32_t kOwnRuleSheet = 1981;

  cTableGuideScreen();
  ~cTableGuideScreen() override;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void Deactivated() override;
  void OnPreRender() override;
  void SetupNodes() override;
  void OnDefaultBack() override;
  void OnResolutionChanged() override;
  void TriggerActivationEvent() const override;
  void OnSetActivePage(std::int32_t page) override;

  // The book of the running table's rule sheet: "HTP_" and the table's
  // short name in capitals, from the GUI texts, titled "RULESHEET".
  void FillRuleSheet(std::int32_t contextId);
  // Fits the table's viewport to the window area as the GUI layer's camera
  // shows it; (-2, -2, 1, 1) for an area that shows nothing.
  void UpdateTableViewport();

  bool IsGuideMode() const { return mGuideMode; }
  bool IsShown() const { return mShown; }
  std::int32_t GetGuidePage() const { return mCurrentPage; }
  std::int32_t GetRequestedPage() const { return mRequestedPage; }
  SaveTableJob* GetSaveJob() const { return mSaveJob.Get(); }
  LoadTableJob* GetLoadJob() const { return mLoadJob.Get(); }

 private:
  void ShowGuidePage(std::int32_t page);
  // The screen layer's backdrop ("Root.Backdrop" of its background movie).
  void ShowBackdrop(bool shown) const;

  PlatformLib::PPtr<SaveTableJob> mSaveJob;
  PlatformLib::PPtr<LoadTableJob> mLoadJob;
  cGUIJYMovieNodeOwner mWindowAnim;
  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mViewPanel;
  bool mGuideMode = false;
  bool mShown = false;
  std::int32_t mCurrentPage = -1;
  std::int32_t mRequestedPage = -1;
  std::int32_t mCode = 0;
};
