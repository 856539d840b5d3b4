#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/screens/DelayedActivationScreen.h"

class cButtonSetButton;
class cGUIMsgBoxProcess;

// Links the pause screens' registrations (see EnsureMenuLayerClassesLinked).
void EnsurePauseScreenClassesLinked();

// The in-game pause menu of single play, hot seat, split screen and online
// play: resume, restart (asking first when progress or a booster would be
// lost), the table's rule sheet, statistics, the operator menu, and the
// shortcuts to the options, trophies, leaderboards, the platform's
// dashboard, help and the support mail. "GameType" picks the buttons:
// -1 (split screen) Resume, Restart, Statistics; 1 (online) Resume and
// Statistics; any other the whole set.
//
//   PauseScreen = { Handler = { Class = cPauseScreen  GameType = 0 }  Movie = "pause_screen.cfg" }
//
// After Home the screen ignores Back and buttons until the next frame, so
// a Back pressed in the same frame cannot resume a table that is leaving.
class cPauseScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cPauseScreen)

 public:
  // Component ids.
  enum : std::int32_t {
    kResume = 0,
    kRestart = 1,
    kRuleSheet = 2,
    kStatistics = 3,
    kOpMenu = 4,
    kHome = 5,
    kAvatarChooser = 6,
    kShortcutArea = 7,
    kHome2 = 8,
    kOptions = 9,
    kTrophy = 10,
    kLeaderboards = 11,
    kDashBoard = 12,
    kHelp = 13,
    kFeedback = 14,
  };
  static constexpr float kDelayStep = 0.05f;
  // The dashboard needs at least this system version.
  static constexpr double kDashboardSystemVersion = 6.0;

  // What the platform answers; the application installs its own. Without
  // it no mail can be sent, the system version is 6.0, the device is no TV
  // and the dashboard does not open.
  struct sPlatform {
    bool (*canSendMail)() = nullptr;
    double (*systemVersion)() = nullptr;
    bool (*isTVDevice)() = nullptr;
    void (*openDashboard)() = nullptr;
  };
  // Returns the previous one.
  static sPlatform SetPlatform(const sPlatform& platform);
  static bool CanSendMail();
  static double SystemVersion();
  static bool IsTVDevice();
  static void OpenDashboard();

  cPauseScreen();

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void OnUpdate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupNodes() override;
  void OnDefaultBack() override;
  void OnDefaultHome() override;

  // The Resume button's focus node; null without the button.
  GUI::cGUINavigationNode* GetResumeNode() const { return mResumeNode; }

  // A confirmed restart.
  void OnRestartTable(cGUIMsgBoxProcess* box);
  void OnStartOpMenu(cGUIMsgBoxProcess* box);
  void SigninCB_Leaderboard(bool ok);
  void SigninCB_Achievements(bool ok);

  bool IsLeaving() const { return mLeaving; }

  // ---- what both pause classes do
  struct sShortcut {
    const char* path;
    std::int32_t id;
  };
  // A shortcut button for each node the movie has, 0.05 s apart from
  // 0.05 s on; out[i] stays null for a node it lacks.
  static void CreateShortcuts(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                              const sShortcut* shortcuts, std::int32_t count, cButtonSetButton** out);
  // Whether the shortcut row shows in the orientation.
  static bool ShowsShortcutRow(std::int32_t orientation, bool useLayout, bool usePortraitLayout) {
    return (useLayout && (orientation == 0 || orientation == 2)) || usePortraitLayout;
  }
  // The controller's buttons: swallowed while leaving; Back (1, 12)
  // resumes and Home (3) goes home; a held button is not handled.
  static bool HandleButton(cDelayedActivationScreen& screen, bool leaving, GUI::sButtonEventData& event);
  // Restart at once, or ask first when progress or a booster would be
  // lost; `confirmed` runs on "YES".
  static void AskRestart(cDelayedActivationScreen& screen,
                         const Jy::Delegate<void(cGUIMsgBoxProcess*)>& confirmed);
  // The operator menu, asking first when progress would be lost;
  // `confirmed` runs on "CONTINUE".
  static void AskOpMenu(cDelayedActivationScreen& screen,
                        const Jy::Delegate<void(cGUIMsgBoxProcess*)>& confirmed);
  // Opens the running table's rule sheet ("TableGuide") when its book has
  // pages; false when it has none.
  static bool OpenRuleSheet(cDelayedActivationScreen& screen);
  // The book key of the running table's rule sheet: "HTP_" and the table's
  // short name in capitals; empty without a listed running table.
  static Jy::String RuleSheetKey(std::int32_t contextId);
  static void OpenStatistics(cDelayedActivationScreen& screen);
  // Plays the resume sound, closes the pause menu and tells the listeners.
  static void Resume(cDelayedActivationScreen& screen);

  // Properties, in registration order.
  std::int32_t mGameType = 0;
  bool mUseLayout = true;
  bool mUsePortraitLayout = false;
  std::int8_t mPadding = 0;
  std::int8_t mHAlign = 1;

 private:
  void Navigate(const char* screen) const;

  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mAnimPanel;
  cGUIJYMovieNodeOwner mClipArea;
  GUI::cGUINavigationNode* mResumeNode = nullptr;
  bool mLeaving = false;
};
