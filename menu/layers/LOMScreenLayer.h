#pragma once

#include <cstdint>

#include "gui/components/GUIComponent.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/screens/GUIScreen.h"
#include "gui/screens/GUIScreenNavigators.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"
#include "menu/LOMRenderCamera.h"
#include "menu/LOMScreenLayerInterface.h"

class cLOMMenuObject;
class cLOMScreenLayerHandler;

// Links the screen layer's registration into a program that names it only
// in data.
void EnsureScreenLayerLinked();

// The game's layer of menu screens: a screen collection with a background
// movie in one or two orientations, a render camera fitted to the display,
// a chrome handler ("Handler") that draws around the screens and makes them
// from the config, input routed to the current screen and then the chrome,
// a keyboard handler (priority 5, id 20) and three spots, single-holder
// tokens through which screens and side panes agree on who owns the
// right-hand menu area, the info-pane area and the whole screen.
//
//   Screens = {
//     Class = cLOMScreenLayer  Priority = 10  RenderToPrimary = 1
//     SupportOrientationChange = 1
//     LandscapeMovie = "menu_bg.cfg"  PortraitMovie = "menu_bg_p.cfg"
//     Handler = { Class = cMyChrome }
//     Main = { Handler = cMainScreen  Movie = "main.cfg" }   # a screen
//   }
//
// Activation states: 0 running, 1 deactivating for an orientation change,
// 2 waiting for the screens and components to finish, 3 deactivated. Main
// thread only.
class cLOMScreenLayer : public GUI::cGUIScreenCollection {
  RTI_DECLARE_LAYER_CLASS(cLOMScreenLayer)

 public:
  enum eActivationState : std::uint8_t {
    kRunning = 0,
    kDeactivatingForRotation = 1,
    kWaitingForScreens = 2,
    kDeactivated = 3,
  };
  static constexpr std::int8_t kKeyPriority = 5;
  static constexpr std::int8_t kKeyId = 20;
  // Activation flags of a layer taken down and brought up again around an
  // orientation change, or deactivated.
  static constexpr std::uint32_t kReactivation = 255;
  // The key event that stands for Back.
  static constexpr std::int32_t kBackKey = 12;
  static constexpr const char* k3DCameraNode = "3D_Cam_GUI";

  cLOMScreenLayer();
  ~cLOMScreenLayer() override;

  // A structure node is a screen: the handler builds and adds it.
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void PostInitialize() override;
  void Process(float dt) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override { return mActivationState == kDeactivated; }
  void BeReadyForOrientationChangeNow() override;
  void ChangeOrientation(std::int32_t orientation) override;
  void OnResolutionChanged() override;
  void Activate(const Jy::PureString& name, std::uint32_t flags) override;
  void Deactivated() override;
  void ActivateLastScreenStack(const Jy::PureString& name, std::uint32_t flags) override;
  // The chrome when it answers the navigators' background animation.
  GUI::cGUIBackgroundAnimationHandler* GetBackgroundAnimationHandler() override;
  // The collection's scene becomes the host's GUI scene.
  virtual void SetOwner(cLOMMenuObject* owner);
  // Button 12 is Back; every other key is not taken.
  virtual bool OnKeyEvent(GUI::sButtonEventData& event);
  virtual void OnGainKeyboardFocus() {}
  virtual void OnLoseKeyboardFocus() {}

  using GUI::cGUIScreenCollection::Render;
  // The flagged pass: the screens, in the primary pass while menus cover
  // the display when "RenderToPrimary", in the secondary pass likewise.
  void Render(std::int32_t flags);

  // Used by the handler's screen factory.
  void AddScreen(GUI::cGUIScreen* screen);

  // Each spot: the owner takes it when it is free; true while this owner
  // holds it (taking it twice is allowed). An unlock by another is ignored.
  bool LockRightMenuSpot(void* owner) { return Lock(mRightMenuSpot, owner); }
  void UnlockRightMenuSpot(void* owner) { Unlock(mRightMenuSpot, owner); }
  bool LockInfoPaneSpot(void* owner) { return Lock(mInfoPaneSpot, owner); }
  void UnlockInfoPaneSpot(void* owner) { Unlock(mInfoPaneSpot, owner); }
  bool LockScreen(void* owner) { return Lock(mScreenLock, owner); }
  void UnlockScreen(void* owner) { Unlock(mScreenLock, owner); }
  void* GetRightMenuSpotHolder() const { return mRightMenuSpot; }
  void* GetInfoPaneSpotHolder() const { return mInfoPaneSpot; }
  void* GetScreenLockHolder() const { return mScreenLock; }

  // The landscape (portrait) movie when set, else the background movie.
  Jy::SharedPointer<cGUIJYMovie> GetLandscapeMovie() const;
  Jy::SharedPointer<cGUIJYMovie> GetPortraitMovie() const;
  Jy::SharedPointer<cGUIJYMovie> GetBackgroundMovie() const { return mBackground; }
  Jy::Fp::Transformable* Get3DCameraSpace() const { return m3DCamera; }

  // Property setters: a handler is told its layer, a navigator its
  // collection, a movie name makes a new movie.
  void SetHandler(cLOMScreenLayerHandler* handler);
  cLOMScreenLayerHandler* GetHandler() const { return mHandler; }
  void SetNavigationInterface(GUI::cGUIScreenCollectionNavigationInterface* navigator);
  GUI::cGUIScreenCollectionNavigationInterface* GetNavigationInterface() const { return GetNavigator(); }
  void SetLandscapeMovie(const Jy::PureString& name);
  void SetPortraitMovie(const Jy::PureString& name);
  void SetBackgroundMovie(const Jy::PureString& name);

  GUI::cGUIComponentGroup& GetComponentGroup() { return mComponents; }
  GUI::cGUITouchHandler& GetTouchHandler() { return mTouch; }
  std::uint8_t GetActivationState() const { return mActivationState; }
  std::uint32_t GetActivationFlags() const { return mActivationFlags; }
  std::int8_t GetLayerOrientation() const { return mOrientation; }
  bool IsCursorShown() const { return mCursorShown; }
  bool IsPauseMenu() const { return mPauseMenu; }

  // RTI properties.
  bool mSupportOrientationChange = false;
  bool mRenderToPrimary = false;
  bool mRenderToSecondary = false;
  bool mPauseMenu = false;
  std::int8_t mFitMode = 0;  // "FovChange"
  Jy::String mCameraName;    // "Camera"

 private:
  static bool Lock(void*& spot, void* owner);
  static void Unlock(void*& spot, void* owner);
  static cObjectPtr ScreenInterfaceOf(cObjectPtr object);
  static cObjectPtr FlaggedInterfaceOf(cObjectPtr object);

  void PreActivate(std::uint32_t flags);
  // Picks the orientation's movie as the background (with orientation
  // support); true when it changed.
  bool ChooseBackgroundMovie();
  void ChangeBackgroundOrientation();
  void SetupCamera();
  void ShowCursor();
  void FreeSpots();
  void ClearSceneCamera();
  void HideBackground();

  GUI::tGUIFocusableKeyboardEventHandler<cLOMScreenLayer> mKeys;
  Jy::SharedPointer<cGUIJYMovie> mLandscape;
  Jy::SharedPointer<cGUIJYMovie> mPortrait;
  Jy::SharedPointer<cGUIJYMovie> mBackground;
  GUI::cGUIComponentGroup mComponents;
  GUI::cGUITouchHandler mTouch;
  void* mRightMenuSpot = nullptr;
  void* mInfoPaneSpot = nullptr;
  void* mScreenLock = nullptr;
  cLOMScreenLayerHandler* mHandler = nullptr;
  std::uint8_t mActivationState = kDeactivated;
  std::int8_t mOrientation = 0;
  bool mCursorShown = false;
  std::uint32_t mActivationFlags = kReactivation;
  cLOMRenderCamera mRenderCamera;
  Jy::Fp::Transformable* m3DCamera = nullptr;
  tLOMScreenLayerInterface<cLOMScreenLayer> mScreenInterface;
  tLOMGUIFlaggedRenderableLayerInterface<cLOMScreenLayer> mFlagged;
};
