#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUITouchArea.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/containers/DynamicArray.h"
#include "menu/hud/HudClip.h"
#include "table/Controller.h"

class PlayTable;
class VXTable;
class VXControllerInterfaceBase;

// The touch plunger: a finger drawn down over the launcher's screen
// rectangle pulls the table's ball launcher, the drawn distance becoming
// the launch strength of the table's controller node; lifting the finger
// lets go. It serves the first enabled launcher of the table script and
// shows a pull hint after it has waited idle for the server's time.
//
//     cSimpleInGamePlunger plunger(false);
//     plunger.PostInitialize(host);     // finds the launchers
//     plunger.Activate();
//     plunger.Update(dt);               // each frame, after the controller
class cInGamePlungerBase {
 public:
  // Sides of a plunger entry.
  static constexpr std::uint8_t kSideRight = 1;
  static constexpr std::uint8_t kSideLeft = 2;
  static constexpr std::int32_t kNone = -1;
  // A launcher that needs a touch plunger but says nothing of its own.
  static constexpr const char* kLaunchControlName = "Launch_kontroll";
  // The simple pull: the start point gives kPullBase, the rectangle's
  // bottom edge kPullBase + kPullRange.
  static constexpr float kPullBase = 0.2f;
  static constexpr float kPullRange = 0.8f;
  // The hint's loop.
  static constexpr float kHintClipLength = 1.0f;

  enum HintState : std::uint8_t {
    kHintWaiting = 0,
    kHintDue = 1,
    kHintShowing = 2,
    kHintFading = 3,
    kHintDone = 4
  };

  struct sPlungerEntry {
    VXControllerInterfaceBase* target = nullptr;
    // Fractions of the display, from the top left.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::uint8_t side = kSideRight;
  };

  explicit cInGamePlungerBase(bool secondTable);
  virtual ~cInGamePlungerBase();
  cInGamePlungerBase(const cInGamePlungerBase&) = delete;
  cInGamePlungerBase& operator=(const cInGamePlungerBase&) = delete;

  // Takes the running table (null: none) and finds its launchers.
  void PostInitialize(PlayTable* host);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Update(float dt);
  virtual void OnResolutionChanged() {}
  bool IsActive() const { return mActive; }

  // The launch strength, written to the table's node with the analogue
  // source; the launcher is pressed above 0.8.
  void SetPlungerPressure(float value);

  // The table's launchers and where their plungers sit.
  void InitPlungers();
  // The active entry stays while it is enabled, else the first enabled
  // one becomes active; true when that changed.
  bool CheckPlungers();

  const Jy::DynamicArray<sPlungerEntry>& GetEntries() const { return mPlungers; }
  std::int32_t GetActiveEntry() const { return mActiveEntry; }
  bool IsPulling() const { return mPulling; }
  float GetPullStart() const { return mPullStart; }
  std::uint8_t GetSide() const { return mSide; }
  // Where the plunger animation stands, 0 to 1 (the launch strength).
  float GetPlungerAnim() const { return mPlungerAnim; }
  HintState GetHintState() const { return mHintState; }
  bool IsHintShown() const { return mHintShown; }
  // The hint pair in use: the left one for a left-hand plunger.
  bool IsHintLeft() const { return mHintLeft; }
  float GetHintTimer() const { return mHintTimer; }
  // The touch the plunger follows (-1 none) and whether it takes new ones.
  std::int32_t GetTrackedTouch() const { return mTrackedTouch; }
  bool TakesTouches() const { return mTakesTouches; }

  // A table.cfg rectangle is usable: finite, sizes above 0, inside the
  // display.
  static bool IsValidRect(const float (&values)[4]);

 protected:
  virtual void ProcessPlunger();
  virtual void ActivatePlunger(bool immediate) = 0;
  virtual void DeactivatePlunger(bool immediate);
  virtual void OnGameStarted() {}
  virtual void OnGameEnd() {}
  // How the plunger follows its finger: the simple form reads the screen's
  // touches itself, a drawn plunger's touch area is fed by its GUI layer.
  virtual bool IsTracking() const { return mTrackedTouch != -1; }
  virtual void TrackTouches();
  virtual void DropTouch();
  void ActivateHelperIfNeeded(bool due);
  void ProcessHelper(float dt);
  void DeactivateHelperIfNeeded(bool immediate);

  Controller::Node& TableNode() const { return controller.nodes[mSecondTable ? 1 : 0]; }
  bool GameRunning() const;
  // The tracked touch's place down the active rectangle, 0 at the top
  // edge and 1 at the bottom (held to that range).
  float TouchDepth() const;

  bool mSecondTable;
  PlayTable* mHost = nullptr;
  VXTable* mTable = nullptr;
  Jy::DynamicArray<sPlungerEntry> mPlungers;
  std::int32_t mActiveEntry = kNone;
  bool mActive = false;
  bool mPulling = false;
  float mPullStart = 0.0f;
  std::uint8_t mSide = 0;
  bool mGameRunning = false;
  // A tap on the plunger launches while no game runs (drawn plunger only).
  bool mTapLaunch = false;
  float mPlungerAnim = 0.0f;
  // The touch area.
  bool mTakesTouches = false;
  std::int32_t mTrackedTouch = -1;
  // The hint.
  HintState mHintState = kHintWaiting;
  float mHintTimer = 0.0f;
  bool mHintShown = false;
  bool mHintLeft = false;
  cHudClip mHintAnim{kHintClipLength};
};

// The plunger the in-game HUD makes: a rectangle of the display without
// art of its own.
class cSimpleInGamePlunger : public cInGamePlungerBase {
 public:
  using cInGamePlungerBase::cInGamePlungerBase;

  // Remembers the device class of the first player's node.
  void Activate() override;
  // A change of that device class lays the rectangle out again.
  void Update(float dt) override;
  void OnResolutionChanged() override;
  std::uint8_t GetDeviceType() const { return mDeviceType; }

 protected:
  void ActivatePlunger(bool immediate) override;

 private:
  std::uint8_t mDeviceType = Controller::deviceTouch;
};

// A plunger drawn in a GUI movie: its "Area" takes the pulling finger, its
// "PlungerArea" measures the pull, an optional "Anim" follows the strength
// and an optional "VisibilityAnim" brings it in (clip 1) and out (clip 0).
// While no game runs a tap on it launches the ball.
class cInGamePlunger : public cBasicGUIComponent, public cInGamePlungerBase {
  RTI_DECLARE_CLASS(cInGamePlunger)

 public:
  enum Visibility : std::uint8_t { kHidden = 1, kShowing = 2, kShown = 3, kHiding = 4 };
  // Clips of "VisibilityAnim".
  static constexpr std::int32_t kClipHide = 0;
  static constexpr std::int32_t kClipShow = 1;

  cInGamePlunger();
  ~cInGamePlunger() override;

  // The running table comes from the menus' table game.
  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnResolutionChanged() override {}
  using cInGamePlungerBase::PostInitialize;

  // The tap node's calls and the layer's registration.
  bool OnTouchEvent(GUI::sTouchEventData&) { return false; }
  void OnTouchEnter(std::int32_t) {}
  void OnTouchLeave(std::int32_t) {}
  void OnGesture(GUI::sGestureData& gesture);
  bool CheckTouch(const GUI::sTouchEventData& event) const;
  void AddTo(GUI::cGUITouchHandler* handler);

  Visibility GetVisibility() const { return mVisibility; }
  bool TapTakesTouches() const { return mTap.IsActive(); }
  bool DragTakesTouches() const { return mDrag.IsActive(); }

 protected:
  bool IsTracking() const override { return mDrag.IsProcessing(); }
  void TrackTouches() override {}
  void DropTouch() override { mDrag.InvalidateTouch(); }
  void ProcessPlunger() override;
  void ActivatePlunger(bool immediate) override;
  void DeactivatePlunger(bool immediate) override;
  void OnGameStarted() override;
  void OnGameEnd() override;

 private:
  void ShowPlunger(bool immediate);
  void HidePlunger(bool immediate);

  cGUITouchArea mDrag;
  tBasicTouchNode<cInGamePlunger, false> mTap{this};
  cGUIJYMovieNodeOwner mAnimNode;
  cGUIJYMovieNodeOwner mVisibilityAnim;
  cGUIJYMovieNodeOwner mPlungerArea;
  cGUIJYMovieNodeOwner mAreaNode;
  Visibility mVisibility = kHidden;
};
