#pragma once

#include <cstdint>

#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/screens/GUIScreen.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/scene/Scene.h"
#include "menu/GUIMsgBox.h"
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"
#include "menu/LOMRenderCamera.h"
#include "menu/LOMScreenLayerInterface.h"
#include "menu/screens/PopupScreenBase.h"
#include "platformlib/core/PPtr.h"

// Links the popup-screen layer and its popups into a program that names
// them only in data.
void EnsurePopupScreenLayerLinked();

// A message box that is a whole popup screen: it names the screen of the
// popup-screen layer to show and the activation flags to pass. While a more
// urgent box pushes it aside, it keeps the layer's screen stack (at most
// kMaxSavedScreens, the top ones) to bring back. Channel 0.
class cGUIPopupScreenMBoxInstance : public cGUIMsgBoxInstance {
 public:
  static constexpr std::int32_t kMaxSavedScreens = 8;

  cGUIPopupScreenMBoxInstance(const Jy::PureString& screenName, std::int32_t popupFlags);

  const Jy::String& GetScreenName() const { return mScreenName; }
  std::int32_t GetPopupFlags() const { return mPopupFlags; }

  // Keeps the stack, bottom first; a deeper stack keeps its top
  // kMaxSavedScreens (logged).
  void SaveStack(const Jy::DynamicArray<GUI::cGUIScreen*>& stack);
  void ClearSavedStack() { mSavedCount = 0; }
  std::int32_t GetSavedCount() const { return mSavedCount; }
  GUI::cGUIScreen* GetSavedScreen(std::int32_t index) const {
    return index >= 0 && index < mSavedCount ? mSaved[index] : nullptr;
  }

 protected:
  ~cGUIPopupScreenMBoxInstance() override = default;

 private:
  Jy::String mScreenName;
  std::int32_t mPopupFlags;
  GUI::cGUIScreen* mSaved[kMaxSavedScreens] = {};
  std::int32_t mSavedCount = 0;
};

// The presenter of popup-screen boxes.
class cGUIPopupScreenLayerInterface : public cGUIMsgBoxHandlerInterface {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIPopupScreenLayerInterface)
};

// The layer that shows popup screens for the message-box service: a screen
// collection with its own scene, background movie and camera, whose
// screens are popups (handlers derived from cPopupScreenBase) declared in
// its configuration. It draws over everything in the menu host's pass after
// the post effect (0x0800).
//
//   Popups = {
//     Class = cGUIPopupScreenLayer  Priority = 80
//     LandscapeMovie = "popup_bg.cfg"  PortraitMovie = "popup_bg.cfg"
//     Camera = "Cam_GUI"
//     SpecialMsgBoxPopup = { Handler = cSpecialMsgBoxPopupScreen  Movie = "special.cfg"  MovieP =
//     "special.cfg" }
//   }
//
// "Handler" is a class name, an inline structure or a ".cfg" file of the
// GUI config folder. States: 0 idle, 1 active, 2 preparing an orientation
// change, 3 waiting for the current screen to go, 4 ready for the change.
// Main thread only, except Initialize (loader thread).
class cGUIPopupScreenLayer : public GUI::cGUIScreenCollection, public cPopupMsgBoxHost {
  RTI_DECLARE_LAYER_CLASS(cGUIPopupScreenLayer)

 public:
  enum eState : std::uint8_t {
    kIdle = 0,
    kActive = 1,
    kPreparingOrientation = 2,
    kWaitingForScreen = 3,
    kReadyForOrientation = 4,
  };
  static constexpr std::int8_t kKeyPriority = 1;
  static constexpr std::int8_t kKeyId = 3;
  static constexpr std::uint32_t kReactivation = 255;

  cGUIPopupScreenLayer();
  ~cGUIPopupScreenLayer() override;

  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void PostInitialize() override;
  void Process(float dt) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void PrepareForOrientationChange() override { mState = kPreparingOrientation; }
  bool IsReadyForOrientationChange() const override { return mState == kReadyForOrientation; }
  void BeReadyForOrientationChangeNow() override;
  void ChangeOrientation(std::int32_t orientation) override;
  void OnResolutionChanged() override;
  void Activate(const Jy::PureString& name, std::uint32_t flags) override;
  void Deactivated() override;
  // Every key is taken and ignored while a popup is up.
  bool OnKeyEvent(GUI::sButtonEventData&) { return true; }

  using GUI::cGUIScreenCollection::Render;
  // Draws only in the pass after the post effect.
  void Render(std::int32_t flags);

  // The presenter contract of the message-box service.
  void ActivateInstance(cGUIMsgBoxInstance* box);
  void DeactivateInstance(cGUIMsgBoxInstance* box);
  // The top of the stack is shown again with the flags its handler kept.
  void ReActivate();

  cGUIMsgBoxInstance* GetShownMsgBoxInstance() const override { return mBox.Get(); }

  void SetLandscapeMovie(const Jy::PureString& name);
  void SetPortraitMovie(const Jy::PureString& name);
  void SetBackgroundMovie(const Jy::PureString& name);
  Jy::SharedPointer<cGUIJYMovie> GetLandscapeMovie() const { return mLandscape; }
  Jy::SharedPointer<cGUIJYMovie> GetPortraitMovie() const { return mPortrait; }
  Jy::SharedPointer<cGUIJYMovie> GetBackgroundMovie() const { return mBackground; }
  Jy::Fp::Transformable* Get3DCameraSpace() const { return nullptr; }
  void SetOwner(cLOMMenuObject*) {}

  std::uint8_t GetState() const { return mState; }
  std::uint32_t GetLastActivationFlags() const { return mLastFlags; }
  std::int8_t GetLayerOrientation() const { return static_cast<std::int8_t>(mOrientation); }
  bool IsCursorShown() const { return mCursorShown; }
  Jy::Fp::Scene& GetScene() { return mOwnScene; }
  const GUI::cGUIKeyboardEventHandler& GetKeyboardHandler() const { return mKeys; }

  // Properties.
  bool mSupportOrientationChange = true;
  std::int8_t mFitMode = 0;  // "FovChange", "NewCameraSettings"
  Jy::String mCameraName;    // "Camera"

 private:
  // The interface views the layer hands out.
  class cPresenterView final : public cGUIPopupScreenLayerInterface {
   public:
    explicit cPresenterView(cGUIPopupScreenLayer* layer) : mLayer(layer) {}
    void ActivateInstance(cGUIMsgBoxInstance* box) override { mLayer->ActivateInstance(box); }
    void DeactivateInstance(cGUIMsgBoxInstance* box) override { mLayer->DeactivateInstance(box); }
    bool IsVisible() const override { return mLayer->IsActive(); }

   private:
    cGUIPopupScreenLayer* mLayer;
  };
  class cScreenLayerView final : public tLOMScreenLayerInterface<cGUIPopupScreenLayer> {
   public:
    using tLOMScreenLayerInterface::tLOMScreenLayerInterface;
    bool IsMainScreenLayer() const override { return false; }
  };

  static cObjectPtr PresenterOf(cObjectPtr object);
  static cObjectPtr ScreenInterfaceOf(cObjectPtr object);
  static cObjectPtr FlaggedInterfaceOf(cObjectPtr object);

  // The orientation's movie becomes the background.
  void SetupBackgroundMovie();
  void ChangeBackgroundOrientation();
  void SetupCamera();
  void ShowBackground();
  void HideBackground();
  void ShowCursor();
  // Shows a screen by name: forward on the stack while the layer is up,
  // else from idle.
  void Show(const Jy::PureString& name, std::uint32_t flags);

  Jy::SharedPointer<cGUIJYMovie> mLandscape;
  Jy::SharedPointer<cGUIJYMovie> mPortrait;
  Jy::SharedPointer<cGUIJYMovie> mBackground;
  Jy::Fp::Scene mOwnScene;
  cLOMRenderCamera mRenderCamera;
  bool mCursorShown = false;
  std::int32_t mOrientation = 0;
  std::uint8_t mState = kIdle;
  std::uint32_t mLastFlags = 0;
  PlatformLib::PPtr<cGUIMsgBoxInstance> mBox;
  GUI::tGUIKeyboardEventHandler<cGUIPopupScreenLayer> mKeys;
  tLOMGUIFlaggedRenderableLayerInterface<cGUIPopupScreenLayer> mFlagged;
  cPresenterView mPresenter;
  cScreenLayerView mScreenView;
};
