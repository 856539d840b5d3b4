#pragma once

#include <cstdint>

#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "menu/layers/BasicGUILayer.h"
#include "menu/screens/AnimationChanger.h"
#include "menu/screens/TextureBlender.h"
#include "platformlib/core/PPtr.h"

class cGUIMsgBoxProcess;
class cTutorialLayer;
namespace GUI {
class cGUILayer;
}

// The tutorial's logic inside its layer: it puts the menu screens and the
// info panes away, leads through the boxes step by step (the welcome, one
// box per control with its animation pointing at the control, the closing
// box), keeps the anchors on the HUD's controls, cross-fades the background
// and brings the screens back at the end.
//
// Steps: 0 welcome, 1 plunger, 2 flippers, 3 nudging, 4 launch button,
// 5 camera, 6 pause, 7 closing; 8 waits for the shown box, whose button
// sets the next step; 9 ends skipped, 10 ends finished.
class cTutorialLayerHandler : public cBasicGUILayerHandler {
 public:
  enum eStep : std::int32_t {
    kWelcome = 0,
    kPlunger = 1,
    kFlippers = 2,
    kNudge = 3,
    kLaunch = 4,
    kCamera = 5,
    kPause = 6,
    kClosing = 7,
    kWaiting = 8,
    kSkipped = 9,
    kFinished = 10,
  };
  // The bound nodes, in order.
  enum eNode : std::int32_t {
    kRoot,
    kBG,
    kBGP,
    kDummyPlunger,
    kDummyLeftFlipper,
    kDummyRightFlipper,
    kDummyLaunch,
    kDummyLeftNudge,
    kDummyCenterNudge,
    kDummyRightNudge,
    kDummyLeftNudgeP,
    kDummyCenterNudgeP,
    kDummyRightNudgeP,
    kDummyDotMatrix,
    kDummyCamera,
    kDummyPause,
    kPlungerAnim,
    kFlippersAnim,
    kNudgeAnim,
    kLaunchButtonAnim,
    kCameraAnim,
    kPauseAnim,
    kNodeCount,
  };
  static constexpr const char* kNodePaths[kNodeCount] = {
      "Root",
      "Root.BG",
      "Root.BGP",
      "Root.DummyPlunger",
      "Root.DummyLeftFlipper",
      "Root.DummyRightFlipper",
      "Root.DummyLaunch",
      "Root.DummyLeftNudge",
      "Root.DummyCenterNudge",
      "Root.DummyRightNudge",
      "Root.DummyLeftNudgeP",
      "Root.DummyCenterNudgeP",
      "Root.DummyRightNudgeP",
      "Root.DummyDotMatrix",
      "Root.DummyCamera",
      "Root.DummyPause",
      "Root.PlungerAnim",
      "Root.FlippersAnim",
      "Root.NudgeAnim",
      "Root.LaunchButtonAnim",
      "Root.CameraAnim",
      "Root.PauseAnim",
  };
  static constexpr std::int32_t kNameCapacity = 64;
  // Camera type ids of the layer's camera.
  static constexpr std::uint32_t kOrthoCamera = 4609;
  static constexpr std::uint32_t kPerspectiveCamera = 4610;
  // The portrait launch anchor: across the middle, this far up from the
  // bottom edge (a share of the height).
  static constexpr float kPortraitLaunchRise = 0.16f;

  explicit cTutorialLayerHandler(cTutorialLayer& layer);
  ~cTutorialLayerHandler() override;

  // ---- the layer's hooks
  void SetupNodes(Jy::SharedPointer<cGUIJYMovie> movie) override;
  using cBasicGUILayerHandler::SetParam;
  void SetParam(const Jy::PureString& name) override { mPendingName = name; }
  // The screens and the info panes put away; the enter event once per run.
  void Activate() override;
  // Waits while the GUI root turns or the screens it put away still play out.
  bool OnPreActivate(float dt) override;
  void StartActivation() override;
  void Update(float dt) override;
  // The screens back: the one left, else the collection.
  void Deactivated() override;
  void Destroy() override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  // The box shown is dropped; its step starts again on the new background.
  void OnOrientationChanged();

  // ---- the boxes' delegates
  void OnContinue(cGUIMsgBoxProcess* box);
  void OnSkip(cGUIMsgBoxProcess* box);

  // Shows the box of a control step with its animation; mode 1 fades to the
  // second texture, any other to the first.
  void ShowState(std::int32_t mode, std::int32_t animation, const char* textKey, std::int32_t next);
  // Puts the node's local frame on a screen point (pixels from the top left
  // of a G x H display; sx, sy its half size in GUI units).
  static void SetPos(const cGUIJYMovieNodeOwner& node, std::int32_t x, std::int32_t y, bool zeroDepth,
                     float sx, float sy);

  std::int32_t GetStep() const { return mStep; }
  std::int32_t GetReturnStep() const { return mReturnStep; }
  std::int32_t GetNextStep() const { return mNextStep; }
  bool WasSkipped() const { return mSkipped; }
  float GetTotalTime() const { return mTotalTime; }
  bool HasEntered() const { return mEntered != 0; }
  Jy::PureString GetSavedScreen() const { return mSavedScreen.view(); }
  Jy::PureString GetActivationName() const { return mName.view(); }
  cGUIMsgBoxProcess* GetMsgBoxProcess() const { return mBox.Get(); }
  const cGUIJYMovieNodeOwner& GetNode(std::int32_t node) const { return mNodes[node]; }
  const cTextureBlender& GetBlender() const { return mBlender; }
  const cAnimationChanger& GetChanger() const { return mChanger; }
  bool HoldsScreens() const { return mScreens.get() != nullptr; }

 private:
  void RunStep();
  void PlaceAnchors();
  void OpenBox(const char* textKey, bool welcome, bool closing);
  void DropBox(bool cancel);
  cGameGUIJYAnim* Anim(std::int32_t node) const;
  void ForgetLayers();

  cTutorialLayer& mLayer;
  Jy::EmbeddedString<kNameCapacity> mSavedScreen;
  Jy::SharedPointer<GUI::cGUILayer> mScreens;
  Jy::SharedPointer<GUI::cGUILayer> mInfoPane;
  Jy::SharedPointer<GUI::cGUILayer> mGroupInfoPane;
  std::int32_t mStep = 0;
  std::int32_t mReturnStep = 0;
  std::int32_t mNextStep = 0;
  PlatformLib::PPtr<cGUIMsgBoxProcess> mBox;
  cGUIJYMovieNodeOwner mNodes[kNodeCount];
  cTextureBlender mBlender;
  cAnimationChanger mChanger;
  std::int32_t mEntered = 0;
  GUI::cGUITouchHandler mTouch;
  float mTotalTime = 0.0f;
  bool mSkipped = false;
  // Who asked for the run (e.g. "Button"), for the enter event.
  Jy::EmbeddedString<kNameCapacity> mName;
  Jy::String mPendingName;
};
