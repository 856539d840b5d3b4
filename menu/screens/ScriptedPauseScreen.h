#pragma once

#include <cstdint>

#include "menu/screens/MenuScreen.h"

class cGUIMsgBoxProcess;
class cScriptedPauseScreen;

// Links the scripted pause screen's registration (see EnsureMenuLayerClassesLinked).
void EnsureScriptedPauseScreenLinked();

// "cPauseMenuScreenInterface": the menu interface of cScriptedPauseScreen;
// an option naming it reaches the pause screen's script functions.
// Options naming "cMenuScreen" reach the same screen.
class cPauseMenuScreenInterface : public tGUIMenuInterface<cScriptedPauseScreen> {
  RTI_DECLARE_CLASS(cPauseMenuScreenInterface)

 public:
  cPauseMenuScreenInterface() = default;
  explicit cPauseMenuScreenInterface(cScriptedPauseScreen* screen)
      : tGUIMenuInterface<cScriptedPauseScreen>(screen) {}
};

// The in-game pause menu as a data-driven menu screen: its main options come
// from its menu set, whose scripts call the screen's functions ("OnResume",
// "OnRestart", "OnRuleSheet", "OnStatistics", "OnStartOpMenu",
// "OnExitToMainMenu", "IsMultiplayLike", "IsOnlineMultiplay"); the
// shortcut row (options, trophies, leaderboards, the platform's dashboard,
// help) it builds itself. Resume, restart, the rule sheet, the operator
// menu and Home behave as cPauseScreen's; after Home, Back and buttons wait
// for the next frame.
//
//   PauseScreen = { Handler = { Class = cScriptedPauseScreen  MenuSet = { ... } }
//                   Movie = "scripted_pause_screen.cfg" }
class cScriptedPauseScreen : public cMenuScreen {
  RTI_DECLARE_CLASS(cScriptedPauseScreen)

 public:
  // Component ids of the shortcut row.
  enum : std::int32_t {
    kShortcutArea = 10,
    kOptions = 11,
    kTrophy = 12,
    kLeaderboards = 13,
    kDashBoard = 14,
    kHelp = 15,
  };

  cScriptedPauseScreen();

  void OnInitialize(Jy::LoadRepository& repository) override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  void OnUpdate(float dt) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnDefaultBack() override;
  void OnDefaultHome() override;

  // ---- the script functions
  // The running table plays split screen or online.
  bool IsMultiplayLike() const;
  bool IsOnlineMultiplay() const;
  void OnResume(std::int32_t unused);
  void OnRestart();
  void OnRuleSheet();
  void OnStatistics(std::int32_t unused);
  void OnStartOpMenu();
  void OnExitToMainMenu();

  // A confirmed restart.
  void OnRestartTable(cGUIMsgBoxProcess* box);
  void OnStartOpMenuConfirmed(cGUIMsgBoxProcess* box);
  void SigninCB_Leaderboard(bool ok);

  bool IsLeaving() const { return mLeaving; }

  // Properties, in registration order.
  bool mUseLayout = true;
  bool mUsePortraitLayout = false;
  std::int8_t mPadding = 0;
  std::int8_t mHAlign = 1;

 private:
  void Navigate(const char* screen) const;

  bool mLeaving = false;
  cPauseMenuScreenInterface mPauseInterface{this};
};
