#pragma once

#include <cstdint>

#include "menu/screens/DelayedActivationScreen.h"

class cButtonSetButton;

// Links the menu screens' registrations into a program that names them only
// in data.
void EnsureMenuScreenClassesLinked();
class cGUIMsgBoxProcess;

// The screen the main menu opens on at start-up: PLAY starts the active
// table (the first one that can be started when none is chosen) through
// the loading screen; QUIT asks "AYS_EXIT" and YES ends the run.
//
//   StartupScreen = { Handler = cStartupScreen  Movie = "startup_screen.cfg" }
class cStartupScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cStartupScreen)

 public:
  static constexpr std::int32_t kPlayId = 0;
  static constexpr std::int32_t kQuitId = 1;

  cStartupScreen();

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;

  // The table PLAY starts: the active one, else the first startable one of
  // the list; -1 when there is none.
  static std::int32_t TableToPlay();
  void OnQuitYes(cGUIMsgBoxProcess* process);

  cButtonSetButton* GetPlay() const { return mPlay; }
  cButtonSetButton* GetQuit() const { return mQuit; }

 private:
  cButtonSetButton* mPlay = nullptr;
  cButtonSetButton* mQuit = nullptr;
};
