#pragma once

#include <cstdint>

#include "jy/core/Ucs2.h"
#include "menu/hud/HudClip.h"
#include "menu/hud/InGamePlaneButton.h"
#include "menu/hud/InGamePlunger.h"
#include "rvn/runtime/OnScreenButtons.h"

class PlayTable;
class CompetitionScoreCounter;

// The logic of the in-game HUD: the script-driven launch button, the touch
// plunger, the notification window with its short texts and the friends'
// competition counter, and touch play switched on and off around the
// operator menu and the pause menu. While it exists the table scripts reach
// it as the "OSBInterface" of the scripting host.
//
//     cInGameGUIHandler hud;            // registered with the scripting host
//     hud.SetHost(&table);
//     hud.PostInitialize();
//     hud.Activate(); hud.StartActivation();
//     hud.Update(dt);                   // each frame the table plays
//     hud.Deactivated();
class cInGameGUIHandler : public OSBInterface {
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
  // No HUD active: no operator-menu mode seen.
  static constexpr std::int32_t kNoMode = -1;

  cInGameGUIHandler();
  ~cInGameGUIHandler() override;
  cInGameGUIHandler(const cInGameGUIHandler&) = delete;
  cInGameGUIHandler& operator=(const cInGameGUIHandler&) = delete;

  // The running table (null: none); its launchers become the plunger's.
  void SetHost(PlayTable* host);
  PlayTable* GetHost() const { return mHost; }

  void PostInitialize();
  void Activate();
  void StartActivation();
  void Update(float dt);
  void Deactivated();
  void OnResolutionChanged();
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
  cSimpleInGamePlunger& GetPlunger() { return mPlunger; }
  const cSimpleInGamePlunger& GetPlunger() const { return mPlunger; }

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
  void UpdateScoreCounter(bool force);
  void LaunchButtonStep(bool gameRunning);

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
};
