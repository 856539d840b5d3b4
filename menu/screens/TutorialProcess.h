#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

class cGUIMsgBoxProcess;

// Runs when the player starts a table from the menus: the very first time
// (and while the server enables it) it offers the controls tutorial, runs
// the tutorial layer when the player accepts, and in every case saves the
// profile and starts the game through the menu screen that made it. With
// the server forcing the tutorial, the question is skipped.
//
//     new cTutorialProcess(cTutorialProcess::StartGame::create<cMyScreen, &cMyScreen::StartGame>(*this));
//
// It registers itself and ends by itself. Main thread only.
class cTutorialProcess : public PlatformLib::Process {
 public:
  enum eState : std::int32_t { StateStart = 0, StateAsking = 1, StateTutorial = 2, StateStartGame = 3 };
  // The menu screen's game start.
  using StartGame = Jy::Delegate<void()>;

  explicit cTutorialProcess(StartGame startGame);

  // The screen that starts the game is going: the process ends without
  // starting it, and an open question closes.
  void Abandon();

  // The question's two buttons.
  void OnTutorialOk(cGUIMsgBoxProcess* box);
  void OnTutorialCancel(cGUIMsgBoxProcess* box);

  std::int32_t GetTutorialState() const { return mState; }
  cGUIMsgBoxProcess* GetMsgBoxProcess() const { return mMsgBox.Get(); }

 protected:
  ~cTutorialProcess() override;
  bool OnWork(double dt) override;

 private:
  std::int32_t mState = StateStart;
  PlatformLib::PPtr<cGUIMsgBoxProcess> mMsgBox;
  StartGame mStartGame;
};

// Introduces the pad's vibration at start-up on devices that have it; none
// here has, so it finishes at its first step.
class cIntroduceVibrationFeatureAtStartUp : public PlatformLib::Process {
 public:
  cIntroduceVibrationFeatureAtStartUp() : Process("cIntroduceVibrationFeatureAtStartUp", true) {}

 protected:
  bool OnWork(double) override { return true; }
};
