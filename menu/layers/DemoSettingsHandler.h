#pragma once

#include <cstdint>

#include "gui/components/ScrollBar.h"
#include "gui/screens/GUINavigationLayout.h"
#include "menu/layers/BasicGUILayer.h"

class cGUIChooser;
class cGUIChooserBase;
class cMETROChooser;
class cGUITextureChooser;
class cMETROTextSwitch;
class cGUISlider;
class cMenuSetSliderComponent;
class cIndicatorInterface;
class cMETROScrollBarComponent;

// Links the demo pages' handlers (see EnsureMenuLayerClassesLinked).
void EnsureDemoPageHandlersLinked();

// The GUI viewer's settings page (gui_demo_settings.cfg): a difficulty
// chooser whose step function passes over the unavailable "Expert" (data
// -1), a balls chooser, a texture chooser, two linked bands of page names,
// a volume slider and a menu-set sensitivity slider, linked top to bottom
// for the arrow keys; the difficulty chooses the band's page, and the page
// bar, the circle and the scroll bar follow the band. Components 0 to 9 in
// that order; every component event is logged as
// "gui demo: event E component C".
class cDemoSettingsHandler : public cBasicGUILayerHandler {
  RTI_DECLARE_CLASS(cDemoSettingsHandler)

 public:
  static constexpr std::int32_t kPages = 4;

  cDemoSettingsHandler() = default;

  void CreateComponents(GUI::cGUIComponentGroup& group, Jy::SharedPointer<cGUIJYMovie> movie) override;
  void StartActivation() override;
  void Update(float dt) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  void Deactivated() override { mNavigation.OnDeactivate(); }

  // Steps to the next option that is available (data 0 or more).
  std::int32_t StepAvailable(std::int32_t selected, std::int32_t step, cGUIChooserBase* chooser);

  cGUIChooser* GetChooser() const { return mChooser; }
  cMETROTextSwitch* GetBand() const { return mBand; }
  cGUISlider* GetSlider() const { return mSlider; }
  GUI::cGUINavigationLayout& GetNavigation() { return mNavigation; }

 private:
  // The band's pages seen as a scrollable list of kPages over one view.
  class cPagesTarget : public cGUIScrollBar::cScrollableInterface {
   public:
    void SetScrollPos(float position) override { mPosition = position; }
    float GetScrollPos() const override { return mPosition; }
    float GetScrollRangeSize() const override { return static_cast<float>(kPages); }
    bool IsEnabled() const override { return true; }
    void OnNext() override {}
    void OnPrev() override {}
    float mPosition = 0.0f;
  };

  cGUIChooser* mChooser = nullptr;
  cMETROChooser* mMetro = nullptr;
  cGUITextureChooser* mTexture = nullptr;
  cMETROTextSwitch* mBand = nullptr;
  cMETROTextSwitch* mLinkedBand = nullptr;
  cGUISlider* mSlider = nullptr;
  cMenuSetSliderComponent* mMenuSetSlider = nullptr;
  cIndicatorInterface* mPageBar = nullptr;
  cIndicatorInterface* mCircle = nullptr;
  cMETROScrollBarComponent* mScrollBar = nullptr;
  cPagesTarget mPagesTarget;
  std::int32_t mShownPage = -1;
  std::int32_t mWantedPage = -1;
  GUI::cGUINavigationLayout mNavigation;
};

class cCTRTableCollectionComponent;
class cAnimatedPlaneComponent;

// The GUI viewer's collection page (gui_demo_collection.cfg): the table grid
// over the table list (component 0) and the focused table's picture
// (component 1), which swaps as the focus moves. Component events are
// logged as on the settings page; each focus move also logs the band's
// first visible column, the focus cell and its table ("gui demo grid:").
class cDemoCollectionHandler : public cBasicGUILayerHandler {
  RTI_DECLARE_CLASS(cDemoCollectionHandler)

 public:
  cDemoCollectionHandler() = default;

  void CreateComponents(GUI::cGUIComponentGroup& group, Jy::SharedPointer<cGUIJYMovie> movie) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;

  cCTRTableCollectionComponent* GetGrid() const { return mGrid; }
  cAnimatedPlaneComponent* GetPicture() const { return mPicture; }

 private:
  cCTRTableCollectionComponent* mGrid = nullptr;
  cAnimatedPlaneComponent* mPicture = nullptr;
};
