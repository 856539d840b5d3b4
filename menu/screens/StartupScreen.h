#pragma once

#include <cstdint>

#include "menu/screens/MenuScreen.h"

// Links the menu screens' registrations into a program that names them only
// in data.
void EnsureMenuScreenClassesLinked();
class cGUIMsgBoxProcess;

// The screen the main menu opens on at start-up: a menu screen whose list
// (in the main menu's data) holds PLAY, a scripted option that is enabled
// only while a table can be started and starts it through the loading
// screen, and QUIT, which asks "AYS_EXIT" and ends the run on YES.
//
//   StartupScreen = { Handler = { Class = cStartupScreen  MenuSet = { ... } }
//                     Movie = "startup_screen.cfg" }
//
// Script functions: "CanPlay" (bool), "OpenCollection" and "Quit" (the
// widget id, unused).
class cStartupScreen : public cMenuScreen {
  RTI_DECLARE_CLASS(cStartupScreen)

 public:
  cStartupScreen();

  std::int32_t TableToStart() const override { return TableToPlay(); }
  // The table PLAY would start becomes the active one, so the info pane
  // beside the menu shows it (its picture and description) from the
  // start.
  void Activate(std::int32_t flags) override;

  // The table PLAY starts: the active one, else the first startable one of
  // the list; -1 when there is none.
  static std::int32_t TableToPlay();
  bool CanPlay() const { return TableToPlay() != -1; }
  // PLAY: the table collection, on the table PLAY would start when no
  // table is active yet.
  void OpenCollection(std::int32_t widgetId);
  // Asks whether to quit.
  void Quit(std::int32_t widgetId);
  void OnQuitYes(cGUIMsgBoxProcess* process);

 protected:
  // PLAY is the quick start of a table chosen for the player; the controls
  // tutorial is offered where the player chooses a table (its table
  // screen).
  bool AsksFirstStartTutorial() const override { return false; }
};
