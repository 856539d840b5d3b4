#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/GUIJYTexture.h"
#include "gui/GUILayer.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/input/GUITouchButton.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/scene/Scene.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUISFX.h"
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"
#include "menu/LOMRenderCamera.h"
#include "platformlib/core/PPtr.h"

// Links the message-box layers' registration into a program that names
// them only in data.
void EnsureMsgBoxLayerLinked();

// The layer that draws a message box: one movie (a window with the text, up
// to two buttons and a darkening backdrop) that animates in and out, laid
// out again whenever the box's change count moves, taking touches,
// gestures, keys and pad buttons while the box is up. The player's choice
// goes into the box's result byte and the box starts hiding. It draws in
// the menu host's pass after the post effect (0x0800).
//
//   MsgBox = {
//     Class = cGUIMsgBoxLayer  Priority = 90
//     ButtonTextureA = "gui_msgbox_button_a.jyt"
//     ButtonTextureB = "gui_msgbox_button_b.jyt"
//   }
//
// Without "Movie" (and with "FakeOrientationChange", the default) the
// movie is "msgbox_screen.cfg". States: 0 idle, 1 showing ("in"), 2 shown
// (the only state that takes input), 3 hiding ("out"). Main thread only,
// except Initialize (loader thread).
class cGUIMsgBoxLayerBase : public GUI::cGUILayer {
  RTI_DECLARE_LAYER_CLASS(cGUIMsgBoxLayerBase)

 public:
  static constexpr const char* kDefaultMovie = "msgbox_screen.cfg";
  enum eState : std::int32_t { kIdle = 0, kShowing = 1, kShown = 2, kHiding = 3 };

  // The buttons' click target: it forwards clicks to the layer.
  class cTouchButtonInterface : public cGUIBasicTouchButton::cGUITouchButtonTarget {
   public:
    explicit cTouchButtonInterface(cGUIMsgBoxLayerBase* layer) : mLayer(layer) {}
    void OnClick(std::int32_t id) override { mLayer->OnClicked(id); }
    bool IsEnabled() const override { return true; }
    void OnTouchOver(std::int32_t, std::int32_t) override {}
    void OnTouchLeave(std::int32_t, std::int32_t) override {}
    std::int32_t IgnoreMask() const { return 0; }

   private:
    cGUIMsgBoxLayerBase* mLayer;
  };

  cGUIMsgBoxLayerBase();
  ~cGUIMsgBoxLayerBase() override;

  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(float dt) override;
  void PreRender() override;
  void Render() override;
  bool IsActive() const override { return mState != kIdle; }
  bool HandleInput() const override { return true; }
  // The base has no buttons: it takes the event and does nothing.
  bool OnButtonEvent(GUI::sButtonEventData&) override { return true; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override;
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t orientation) override;
  void OnResolutionChanged() override;
  // Draws only in the pass after the post effect.
  void Render(std::int32_t flags);

  virtual void SetupNodes();
  // Keys become pad buttons (left, right, up, down, confirm, back).
  virtual bool OnKeyEvent(GUI::sButtonEventData& event);
  virtual void OnClicked(std::int32_t) {}
  virtual void SetupMsgBox(bool) {}
  virtual void HideMsgBox();

  // The presenter contract of the message-box service.
  void ActivateInstance(cGUIMsgBoxInstance* box);
  void DeactivateInstance(cGUIMsgBoxInstance* box);
  // The message node shows the text, shrunk to fit.
  void ShowMessage(const Jy::PureUcs2& text);
  // The message node shows the text as a bulleted list.
  void ShowListMessage(const Jy::PureUcs2& text);
  // The text the message node shows.
  const Jy::Ucs2& GetMessageText() const { return mMessageText; }
  // The orientation's movie becomes current; true when it changed.
  bool SetupMovie(std::int32_t orientation);
  void SetRenderCamera(std::int32_t orientation);
  void HideMovie();

  void SetLandscapeMovie(const Jy::PureString& name);
  void SetPortraitMovie(const Jy::PureString& name);
  void SetMovie(const Jy::PureString& name);

  std::int32_t GetState() const { return mState; }
  cGUIMsgBoxInstance* GetCurrentBox() const { return mBox.Get(); }
  const Jy::SharedPointer<cGUIJYMovie>& GetCurrentMovie() const { return mMovie; }
  const cGUIJYMovieNodeOwner& GetMessageNode() const { return mMsg; }
  const cGUIJYMovieNodeOwner& GetWindowArea() const { return mArea; }
  Jy::Fp::Scene& GetScene() { return mScene; }
  GUI::cGUINavigationLayout& GetNavigationLayout() { return mNavigation; }
  GUI::cGUITouchHandler& GetTouchHandler() { return mTouch; }
  const GUI::cGUIKeyboardEventHandler& GetKeyboardHandler() const { return mKeyboard; }
  // The menu sound the last choice played (-1 none).
  std::int32_t GetLastSound() const { return mLastSound; }

  // Properties.
  bool mSupportOrientationChange = true;
  bool mAnimateOrientationChange = false;
  std::int8_t mFovChange = 0;
  bool mFakeOrientationChange = true;
  bool mAllowNavigation = false;
  Jy::String mCameraName;

 protected:
  void PlaySound(cGUISFX::eSlot slot);
  // The choice is written and the box starts hiding.
  void Choose(std::uint8_t result);
  // Whether the movie is current and shown.
  bool MovieShown() const { return mMovie.get() != nullptr && mMovie->IsShown(); }
  static bool AnimStopped(const cGUIJYMovieNodeOwner& anim);
  static void StartClip(const cGUIJYMovieNodeOwner& anim, const char* clip);
  static void SetToClipEnd(const cGUIJYMovieNodeOwner& anim, const char* clip, bool stop);

  Jy::SharedPointer<cGUIJYMovie> mMovie;
  Jy::SharedPointer<cGUIJYMovie> mLandscape;
  Jy::SharedPointer<cGUIJYMovie> mPortrait;
  Jy::Fp::Scene mScene;
  cLOMRenderCamera mRenderCamera;
  GUI::cGUINavigationLayout mNavigation;
  PlatformLib::PPtr<cGUIMsgBoxInstance> mBox;
  std::int32_t mSeenChangeCount = -1;
  GUI::cGUITouchHandler mTouch;
  std::int32_t mState = kIdle;
  cTouchButtonInterface mTarget;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mBlacknessAnim;
  cGUIJYMovieNodeOwner mWindow;
  cGUIJYMovieNodeOwner mMsg;
  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mButtonLine;
  GUI::tGUIKeyboardEventHandler<cGUIMsgBoxLayerBase> mKeyboard;
  tLOMGUIFlaggedRenderableLayerInterface<cGUIMsgBoxLayerBase> mFlagged;
  std::int32_t mLastSound = -1;
  Jy::Ucs2 mMessageText;

 private:
  static cObjectPtr FlaggedInterfaceOf(cObjectPtr object);
  bool ConvertForCamera(GUI::sTouchEventData& event) const;
  bool ConvertForCamera(GUI::sGestureData& gesture) const;
  bool mHoldsDisplay = false;
};

// A message-box button: a node of the window with a "Caption", and
// optionally "Area", "Anim" and "ButtonBG". Placed on the window's dummies
// "dummy_button01" to "dummy_button03"; a countdown button (style 2) takes
// no touches until its seconds have run out and shows the seconds left.
class cGUIMsgBoxButton : public cGUITouchButton {
 public:
  static constexpr std::uint8_t kStyleCountdown = cGUIDefaultMsgBoxInstance::styleCountdown;

  // Its place in the layer's focus navigation.
  class cNavNode : public GUI::cGUINavigationNode {
   public:
    cNavNode(cGUIMsgBoxButton* button) : mButton(button) {}  // NOLINT(google-explicit-constructor)
    bool IsNavigationActive() const override { return mButton->mShown; }
    bool IsFocused() const override { return mButton->mFocused; }
    bool OnButtonEvent(GUI::sButtonEventData& event) override { return mButton->OnButtonEvent(event); }
    void OnFocused() override { mButton->OnFocused(); }
    void OnFocusLost() override { mButton->OnFocusLost(); }

   private:
    cGUIMsgBoxButton* mButton;
  };

  cGUIMsgBoxButton();

  void Update(float dt) override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  // Binds the button to the node at the path ("Caption" must exist).
  void Initialize(const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path);
  // Id, style and caption key; the place for index of count (1: the middle
  // dummy, 2: the outer ones).
  void Set(std::int32_t id, std::uint8_t style, cGUIJYTexture* texture, const Jy::PureString& key,
           std::int32_t index, std::int32_t count);
  void SetCountdown(float seconds, const Jy::PureString& key);
  void Show();
  void Hide();
  void OnFocused();
  void OnFocusLost();
  bool OnButtonEvent(GUI::sButtonEventData& event);

  // With navigation: the layout the button's node belongs to.
  void EnableNavigation(GUI::cGUINavigationLayout* layout) { mLayout = layout; }
  cNavNode& GetNavNode() { return mNavNode; }
  void SetClickTarget(cGUIBasicTouchButton::cGUITouchButtonTarget* target) {
    mClickTarget = target;
    SetTarget(target);
  }

  bool IsShown() const { return mShown; }
  bool IsFocused() const { return mFocused; }
  std::uint8_t GetStyle() const { return mStyle; }
  float GetCountdownSeconds() const { return mCountdownSeconds; }
  Jy::PureString GetTextKey() const { return mTextKey; }
  const cGUIJYMovieNodeOwner& GetRootNode() const { return mNode; }
  const cGUIJYMovieNodeOwner& GetCaption() const { return mCaption; }
  // The caption as last laid out.
  const Jy::Ucs2& GetCaptionText() const { return mCaptionText; }

 private:
  // Shown by the movie and not hidden.
  bool RootVisible() const;
  void SetCaption(const Jy::PureUcs2& text);
  void ShowKeyText();
  void ShowCountdown();

  cGUIBasicTouchButton::cGUITouchButtonTarget* mClickTarget = nullptr;
  cGUIJYMovieNodeOwner mCaption;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mBackground;
  Jy::String mTextKey;
  Jy::String mCountdownKey;
  Jy::Ucs2 mCaptionText;
  bool mShown = false;
  std::uint8_t mStyle = 0;
  float mCountdownSeconds = 0.0f;
  cNavNode mNavNode;
  GUI::cGUINavigationLayout* mLayout = nullptr;
  bool mFocused = false;
};

// The standard message-box layer: the presenter of every standard box, with
// two buttons whose looks swap where the platform swaps confirm and cancel.
class cGUIMsgBoxLayer : public cGUIMsgBoxLayerBase {
  RTI_DECLARE_LAYER_CLASS(cGUIMsgBoxLayer)

 public:
  static constexpr std::int32_t kButtons = 2;

  cGUIMsgBoxLayer();
  ~cGUIMsgBoxLayer() override;

  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void PostInitialize() override;
  void Process(float dt) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupNodes() override;
  void OnClicked(std::int32_t id) override;
  void SetupMsgBox(bool first) override;
  void HideMsgBox() override;

  // The standard layout, called by the standard box records.
  void SetupMsgBoxText(cGUIDefaultMsgBoxInstance* box);
  void SetupMsgBoxButtons(cGUIDefaultMsgBoxInstance* box, bool unused);

  void SetButtonTextureA(const Jy::PureString& name);
  void SetButtonTextureB(const Jy::PureString& name);

  cGUIMsgBoxButton& GetButton(std::int32_t index) { return mButtons[index]; }
  // Texture A is the look of button id 0, B of id 1.
  const cGUIJYTexture* GetTextureA() const { return mTextureA; }
  const cGUIJYTexture* GetTextureB() const { return mTextureB; }

 private:
  static cObjectPtr PresenterOf(cObjectPtr object);
  void LoadTexture(cGUIJYTexture*& slot, const Jy::PureString& name);
  void DeleteTextures();
  cGUIDefaultMsgBoxInstance* DefaultBox() const;

  cGUIMsgBoxButton mButtons[kButtons];
  cGUIJYTexture* mTextureA = nullptr;
  cGUIJYTexture* mTextureB = nullptr;
  tGUIDefaultMsgBoxHandlerInterface<cGUIMsgBoxLayer> mPresenter;
};
