#pragma once

#include <cstdint>

#include "menu/screens/DelayedActivationScreen.h"

class GameFlowObject;

// The screen the menus leave through: it takes the next game-flow object,
// shows itself, holds every input while it is up, and starts the change
// once it is shown and the menu skin has finished loading.
//
//   LoadingScreen = { Handler = cLoadingScreen  Movie = "loading.cfg" }
class cLoadingScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cLoadingScreen)

 public:
  static constexpr const char* kScreenName = "LoadingScreen";

  cLoadingScreen();
  ~cLoadingScreen() override;

  // Takes the object over (a pending one it held is dropped).
  void SetGFObject(GameFlowObject* object);
  GameFlowObject* GetGFObject() const { return mObject; }
  bool HasStartedChange() const { return mStarted; }

  void Activate(std::int32_t flags) override;
  void OnUpdate(float dt) override;
  bool OnButtonEvent(GUI::sButtonEventData&) override { return true; }
  bool OnTouchEvent(GUI::sTouchEventData&) override { return true; }
  void OnDefaultBack() override {}
  void OnDefaultHome() override {}

  // Hands the object to the collection's loading screen and goes there;
  // false (the object deleted, logged) when the collection has none.
  static bool StartOn(GUI::cGUIScreenCollection& collection, GameFlowObject* object);

 private:
  GameFlowObject* mObject = nullptr;
  bool mStarted = false;
};
