#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Ucs2.h"
#include "menu/hud/HudClip.h"
#include "menu/hud/InGamePlaneButton.h"
#include "menu/hud/InGamePlunger.h"
#include "menu/layers/BasicGUILayer.h"
#include "rvn/runtime/OnScreenButtons.h"

class PlayTable;
class CompetitionScoreCounter;

// The logic of the in-game HUD: the script-driven launch button, the touch
// plunger, the notification window with its short texts and the friends'
// competition counter, and touch play switched on and off around the
// operator menu and the pause menu. While it exists the table scripts reach
// it as the "OSBInterface" of the scripting host. It is the handler of the
// HUD's GUI layer (cInGameGUILayer2), whose movie shows what it decides: the
// notification window with its text, the counter's text and the plunger's
// hint.
//
//     cInGameGUIHandler hud;            // registered with the scripting host
//     hud.SetHost(&table);
//     hud.PostInitialize();
//     hud.Activate(); hud.StartActivation();
//     hud.Update(dt);                   // each frame the table plays
//     hud.Deactivated();
class cInGameGUIHandler : public cBasicGUILayerHandler, public OSBInterface {
  RTI_DECLARE_CLASS(cInGameGUIHandler)

 public:
  // Component ids of the HUD's controls (their touch blank areas).
  static constexpr std::int32_t kLaunchButtonId = 2;
  static constexpr std::int32_t kPlungerId = 3;
  static constexpr std::int32_t kLayoutId = 4;
  // Notification modes: none, a timed message (two kinds), the counter.
  static constexpr std::uint8_t kNotifyNone = 0;
  static constexpr std::uint8_t kNotifyTimed = 1;
  static constexpr std::uint8_t kNotifyMessage = 2;
  static constexpr std::uint8_t kNotifyCounter = 3;
  // Window states: idle, opening, shown, closing.
  enum WindowState : std::int32_t {
    kWindowIdle = 0,
    kWindowOpening = 1,
    kWindowShown = 2,
    kWindowClosing = 3
  };
  // Clips of the window: opening, closing.
  static constexpr std::int32_t kClipOpen = 0;
  static constexpr std::int32_t kClipClose = 1;
  static constexpr float kWindowClipLength = 0.25f;
  // How long a message stays before it closes.
  static constexpr float kNotifyTime = 3.0f;
  // The longest notification text, in UTF-16 units.
  static constexpr std::int32_t kMaxNotifyText = 1024;
  // The texts' font sizes on the movie's nodes, shrunk to fit down to
  // kMinFontSize.
  static constexpr float kWindowFontSize = 22.0f;
  static constexpr float kCounterFontSize = 16.0f;
  static constexpr float kMinFontSize = 12.0f;
  // No HUD active: no operator-menu mode seen.
  static constexpr std::int32_t kNoMode = -1;

  // Where a HUD finds its parts: the movie's nodes of the window, its text
  // and the counter's text, the plunger's component id, and whether the
  // handler answers the table scripts itself (a layer holding it may do so
  // in its place).
  struct sSetup {
    const char* windowNode;
    const char* windowTextNode;
    const char* counterNode;
    std::int32_t plungerId;
    bool scriptInterface;
  };
  // The HUD layer's own handler.
  static const sSetup kLayerSetup;

  explicit cInGameGUIHandler(const sSetup& setup = kLayerSetup);
  ~cInGameGUIHandler() override;
  cInGameGUIHandler(const cInGameGUIHandler&) = delete;
  cInGameGUIHandler& operator=(const cInGameGUIHandler&) = delete;

  // The running table (null: none); its launchers become the plunger's.
  void SetHost(PlayTable* host);
  PlayTable* GetHost() const { return mHost; }

  // ---- the layer's steps
  void PostInitialize() override;
  // The movie's nodes the HUD shows (missing optional ones are skipped).
  void SetupNodes(Jy::SharedPointer<cGUIJYMovie> movie) override;
  void Destroy() override;
  void Activate() override;
  void StartActivation() override;
  void Update(float dt) override;
  // The movie's nodes follow this frame's state.
  void MoviePostProcess() override;
  void Deactivated() override;
  // Never takes a touch: the HUD's controls read the screen themselves.
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  void OnResolutionChanged() override;
  // The table was reset: no launch button until the script sends one.
  void OnResetTable();

  // The Launch state, applied on the next frame; other buttons are not
  // the HUD's.
  void SetOSBComponentState(VXTable* table, std::int32_t component, const OSBState& state) override;

  // A text in the notification window for kNotifyTime seconds; ignored
  // while notifications are off. A message on screen closes first.
  void SetNotify(const Jy::PureUcs2& text, std::int32_t mode);
  void ResetNotify();

  bool IsNotifyWindowRdy() const { return mWindowState == kWindowIdle; }
  bool IsNotifyCounterActive() const { return mNotifyMode == kNotifyCounter; }
  std::uint8_t GetNotifyMode() const { return mNotifyMode; }
  WindowState GetWindowState() const { return mWindowState; }
  bool IsNotifyDisabled() const { return mNotifyDisabled; }
  bool IsWindowShown() const { return mWindowShown; }
  bool IsCounterShown() const { return mCounterShown; }
  float GetNotifyTimer() const { return mNotifyTimer; }
  Jy::PureUcs2 GetNotifyText() const { return Jy::PureUcs2(mNotifyText, mNotifyLength); }
  // The text on the window (empty while it is hidden).
  Jy::PureUcs2 GetWindowText() const { return mWindowShown ? GetNotifyText() : Jy::PureUcs2(mNotifyText, 0); }
  const cHudClip& GetWindowClip() const { return mWindowAnim; }
  std::int32_t GetOpMenuMode() const { return mOpMenuMode; }
  bool IsLargeDisplay() const { return mLargeDisplay; }
  const OSBState& GetLaunchState() const { return mLaunchState; }
  bool IsLaunchStatePending() const { return mLaunchStatePending; }
  cInGamePlaneButton& GetLaunchButton() { return mLaunchButton; }
  const cInGamePlaneButton& GetLaunchButton() const { return mLaunchButton; }
  std::int32_t GetPlungerId() const { return mSetup.plungerId; }
  cSimpleInGamePlunger& GetPlunger() { return mPlunger; }
  const cSimpleInGamePlunger& GetPlunger() const { return mPlunger; }

  // The movie's nodes (invalid without a movie).
  const cGUIJYMovieNodeOwner& GetWindowNode() const { return mWindowNode; }
  const cGUIJYMovieNodeOwner& GetWindowAnimNode() const { return mWindowAnimNode; }
  const cGUIJYMovieNodeOwner& GetCounterNode() const { return mCounterNode; }
  const cGUIJYMovieNodeOwner& GetPlungerHelpNode() const { return mPlungerHelpNode; }

  // Copies at most kMaxNotifyText units, never half a surrogate pair;
  // answers the units kept.
  static std::int32_t CopyNotifyText(const Jy::PureUcs2& text, std::uint16_t* buffer);

 private:
  CompetitionScoreCounter* Counter() const;
  void EnableNotifyWindow();
  void DisableNotifyWindow(bool keepWindow);
  void HideWindow();
  void ShowWindow();
  void StepNotifySource(float dt);
  void StepNotifyWindow();
  // The window's "Anim" node and the clip length it gives; the clip's
  // place shown on it.
  void BindWindowAnim();
  void ApplyWindowClip();
  void UpdateScoreCounter(bool force);
  // Every node shown or hidden again as the state says.
  void SyncNodes();
  void LaunchButtonStep(bool gameRunning);

  sSetup mSetup;
  PlayTable* mHost = nullptr;
  cSimpleInGamePlunger mPlunger{false};
  OSBState mLaunchState;
  bool mLaunchStatePending = false;
  cInGamePlaneButton mLaunchButton{kLaunchButtonId};
  std::uint8_t mNotifyMode = kNotifyNone;
  std::uint16_t mNotifyText[kMaxNotifyText] = {};
  std::int32_t mNotifyLength = 0;
  float mNotifyTimer = 0.0f;
  std::int32_t mCounterStamp = -1;
  cHudClip mWindowAnim{kWindowClipLength};
  bool mWindowShown = false;
  bool mCounterShown = false;
  bool mNotifyDisabled = false;
  bool mLargeDisplay = false;
  WindowState mWindowState = kWindowIdle;
  std::int32_t mOpMenuMode = kNoMode;
  // The movie's nodes and what they show now; the texts are laid out again
  // only when they changed (mTextRevision counts the copies).
  cGUIJYMovieNodeOwner mSelectionNode;
  cGUIJYMovieNodeOwner mPlungerHelpNode;
  cGUIJYMovieNodeOwner mWindowNode;
  // The window's "Anim": the open and close clips show on it.
  cGUIJYMovieNodeOwner mWindowAnimNode;
  bool mWindowLengthTaken = false;
  cGUIJYMovieNodeOwner mWindowTextNode;
  cGUIJYMovieNodeOwner mCounterNode;
  std::int32_t mTextRevision = 0;
  std::int32_t mWindowRevision = -1;
  std::int32_t mCounterRevision = -1;
  bool mWindowNodeShown = false;
  bool mCounterNodeShown = false;
  bool mHelpNodeShown = false;
  bool mHelpNodeLogged = false;
};
