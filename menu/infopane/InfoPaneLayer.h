#pragma once

#include <cstdint>

#include "gui/components/GUIComponent.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/screens/GUIScreen.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/LOMGUILayer.h"
#include "menu/LOMInfoPaneInterface.h"

namespace Jy {
class Texture;
namespace Fp {
class Scene;
class Transformable;
}  // namespace Fp
}  // namespace Jy

class cGUIScrollBar;
class cIndicatorInterface;
class cInfoPane;
class cInfoPaneDialSwitchBase;

// Links the info-pane classes' registrations into a program that names
// them only in data.
void EnsureInfoPaneLinked();

// The side panel beside the menu screens that turns, like a carousel,
// between small panes about the table the player looks at. Each pane is a
// screen whose handler is a cInfoPane; only panes with something to show
// stand on the layer's dial, which the player turns by dragging, arrows,
// pad or keys, and which the layer turns by itself after 20 s idle, then
// every 120 s. It shows only while it holds the "Screens" layer's info-pane
// spot. The menus show and hide it by name through cLOMInfoPaneInterface.
//
//   InfoPane = {
//     Class = cInfoPaneLayer  Priority = 30
//     Movie = "info_pane.cfg"  Indicator = cIndicatorHandlerComponent
//     Description = { Handler = cDescriptionPane  Movie = "info_description.cfg" }
//   }
//
// States: 0 off, 1 waiting for the spot, 2 showing, 3 idle, 5 scrolling,
// 6 hiding. Main thread, except Initialize (loader thread).
class cInfoPaneLayer : public cLOMGUILayer {
  RTI_DECLARE_LAYER_CLASS(cInfoPaneLayer)

 public:
  enum eState : std::int32_t {
    kOff = 0,
    kWaiting = 1,
    kShowing = 2,
    kIdle = 3,
    kScrolling = 5,
    kHiding = 6,
  };
  // Pane validity travels as a 32-bit mask: more panes could hide a change.
  static constexpr std::int32_t kMaxPanes = 32;
  static constexpr std::int32_t kMoviePathCapacity = 128;
  static constexpr float kFirstAdvance = 20.0f;
  static constexpr float kNextAdvance = 120.0f;
  static constexpr std::int8_t kKeyPriority = 10;
  static constexpr std::int8_t kKeyId = 110;
  // Component ids of the layer's group.
  enum eComponent : std::int32_t {
    kIndicatorId = 0,
    kDialId = 1,
    kScrollBarId = 2,
    kTableIconId = 3,
    kHeaderId = 4,
    kArrowLeftId = 5,
    kArrowRightId = 6,
    kPanelNameId = 9,
    kSkillzId = 10,
    kArrowUpId = 11,
    kArrowDownId = 12,
  };
  using tPanes = Jy::DynamicArray<GUI::cGUIScreen*>;

  cInfoPaneLayer();
  ~cInfoPaneLayer() override;

  // A structure entry is one pane ("Handler", "Movie", "MovieP").
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository& repository) override;
  void PostInitialize() override;
  void Process(float dt) override;
  void PreRender() override;
  void Render() override;
  bool IsActive() const override { return mState != kOff; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override { return mState == kWaiting; }
  void BeReadyForOrientationChangeNow() override;
  void ChangeOrientation(std::int32_t) override {}
  // The layer lives in the default holder for the whole run and takes no
  // menu host.
  void SetOwner(cLOMMenuObject* owner) override;

  void Activate(std::uint32_t flags);
  void Deactivate(std::uint32_t flags);
  void Deactivated();
  void GetActiveExternalNavNodes(tLOMAutoNavList& list);
  void OnComponentEvent(std::int32_t event, std::int32_t componentId);
  // Takes the handler and makes its screen; false (nothing made) when the
  // layer holds kMaxPanes already.
  bool AddPane(const Jy::PureString& name, const Jy::PureString& movie, const Jy::PureString& moviePortrait,
               cInfoPane* handler);

  void SetTableIcon(std::int32_t contextId);
  void SetTableIcon(Jy::Texture* texture);
  void SetHeaderText(const Jy::PureUcs2& text, bool force);
  void SetPanelNameText(const Jy::PureUcs2& text, bool force);
  void HideScrollbar();

  void OnNextPane(bool user);
  void OnPrevPane(bool user);
  void OnScrollStarted(bool user);
  void OnScrollFinished();
  // False when the screen is focused already.
  bool SetFocusedPane(GUI::cGUIScreen* screen);
  void AddToActivePanes(GUI::cGUIScreen* screen);
  void RemoveFromActivePanes(GUI::cGUIScreen* screen);

  bool OnKeyEvent(GUI::sButtonEventData& event);
  void OnGainKeyboardFocus();
  void OnLoseKeyboardFocus();

  Jy::Fp::Transformable* GetDummySpaceLeft() const;
  Jy::Fp::Transformable* GetDummySpaceMain() const;
  Jy::Fp::Transformable* GetDummySpaceRight() const;
  const cGUIJYMovieNodeOwner& GetContentClipArea() const { return mContentClip; }
  const cGUIJYMovieNodeOwner& GetHeaderClipArea() const { return mHeaderClip; }

  eState GetState() const { return mState; }
  const tPanes& GetPanes() const { return mPanes; }
  const tPanes& GetValidPanes() const { return mValidPanes; }
  const tPanes& GetActivePanes() const { return mActivePanes; }
  GUI::cGUIScreen* GetFocusedPane() const { return mFocused; }
  cInfoPane* GetFocusedHandler() const;
  static cInfoPane* HandlerOf(const GUI::cGUIScreen* screen);
  std::int32_t IndexOfPane(const GUI::cGUIScreen* screen) const;
  float GetAutoAdvanceTimer() const { return mTimer; }
  bool IsResuming() const { return mResume; }
  bool WasUserScroll() const { return mUserScroll; }
  std::int32_t GetTableContextId() const { return mContextId; }
  std::int8_t GetLayerOrientation() const { return mOrientation; }
  const Jy::SharedPointer<cGUIJYMovie>& GetMovie() const { return mMovie; }
  cInfoPaneDialSwitchBase* GetDial() const { return mDial; }
  cIndicatorInterface* GetIndicator() const { return mIndicator; }
  cGUIScrollBar* GetScrollBar() const { return mScrollBar; }
  GUI::cGUIComponentGroup& GetComponentGroup() { return mGroup; }
  const cGUIJYMovieNodeOwner& GetPaneBox() const { return mPaneBox; }
  bool HasKeyboardFocus() const { return mKeys.HasFocus(); }
  // Written and read by the leaderboard pane.
  Jy::String mLastAnnounced;

  void SetLandscapeMovie(const Jy::PureString& name);
  void SetPortraitMovie(const Jy::PureString& name);
  void SetMovieName(const Jy::PureString& name);

  // RTI properties.
  bool mSupportOrientationChange = false;
  bool mFocusable = true;
  float mIndicatorMinSize = 0.34f;
  Jy::String mIndicatorClass;
  Jy::String mScrollBarClass;
  Jy::String mDialClass;

  // "Root.PaneBox.TouchArea.Area": where a finger scrolls a pane's list.
  const cGUIJYMovieNodeOwner* GetTouchArea() const { return &mTouchArea; }

 private:
  static cObjectPtr PaneInterfaceOf(cObjectPtr object);

  void SetupNodes();
  void OnOrientationChanged();
  void CreateComponents();
  void StartActivate();
  void UpdatePanes(float dt);
  void UpdateIconFromTable();
  void FinishActivePanes(bool keepFocused);
  void StartOut();
  void HideMovie();
  bool AnimPlaying() const;
  void PlayClip(const char* clip);
  void LeaveFocusChain();
  bool TurnOnGesture(const cGUIJYMovieNodeOwner& area, const GUI::sGestureData& gesture) const;
  void ConvertToScene(GUI::sGestureData& gesture) const;

  // The view the menus reach by layer name.
  class cPaneView : public cLOMInfoPaneInterface {
   public:
    explicit cPaneView(cInfoPaneLayer* layer) : mLayer(layer) {}
    void Activate(std::int32_t flags) override { mLayer->Activate(static_cast<std::uint32_t>(flags)); }
    void Deactivate(std::int32_t flags) override { mLayer->Deactivate(static_cast<std::uint32_t>(flags)); }
    void GetActiveExternalNavNodes(tLOMAutoNavList& list) override {
      mLayer->GetActiveExternalNavNodes(list);
    }

   private:
    cInfoPaneLayer* mLayer;
  };

  tPanes mPanes;
  tPanes mValidPanes;
  tPanes mActivePanes;
  GUI::cGUIScreen* mFocused = nullptr;
  bool mAnimationsReady = false;
  std::int8_t mOrientation = 0;
  bool mResume = false;
  float mTimer = kFirstAdvance;
  bool mUserScroll = false;
  eState mState = kOff;
  Jy::Fp::Scene* mScene = nullptr;
  Jy::SharedPointer<cGUIJYMovie> mMovie;
  Jy::SharedPointer<cGUIJYMovie> mLandscape;
  Jy::SharedPointer<cGUIJYMovie> mPortrait;
  Jy::SharedPointer<cGUIJYMovie> mPlain;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mPaneBox;
  cGUIJYMovieNodeOwner mTouchArea;
  cGUIJYMovieNodeOwner mLeftTouchArea;
  cGUIJYMovieNodeOwner mRightTouchArea;
  cGUIJYMovieNodeOwner mContentClip;
  cGUIJYMovieNodeOwner mHeaderClip;
  cGUIJYMovieNodeOwner mListBoxClip;
  cGUIJYMovieNodeOwner mDummyLeft;
  cGUIJYMovieNodeOwner mDummyMain;
  cGUIJYMovieNodeOwner mDummyRight;
  cGUIJYMovieNodeOwner mFocusFrame;
  GUI::cGUIComponentGroup mGroup;
  GUI::cGUITouchHandler mTouch;
  std::int32_t mContextId = -1;
  cIndicatorInterface* mIndicator = nullptr;
  cGUIScrollBar* mScrollBar = nullptr;
  cInfoPaneDialSwitchBase* mDial = nullptr;
  GUI::tGUIFocusableKeyboardEventHandler<cInfoPaneLayer> mKeys;
  cPaneView mView;
};
