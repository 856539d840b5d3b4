#pragma once

#include "jy/load/FlowManager.h"

// One of the game's large states (start-up, menus, a running table). The game
// flow loads it through the engine's game-state switch (the life cycle of
// Jy::FlowObject), then forwards the frame's calls to it while it is current.
class GameFlowObject : public Jy::FlowObject {
 public:
  // One simulation pass of the frame (called once or twice a frame).
  virtual void process(float dt) = 0;
  virtual void prerender() {}
  virtual void render() = 0;
  virtual void onPauseRequest() {}
  virtual void onResume() {}
  virtual void onResolutionChanged() {}
};
