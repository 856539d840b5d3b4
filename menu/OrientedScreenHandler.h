#pragma once

#include <cstdint>

#include "gui/screens/GUIScreen.h"

// The game's screen-handler base: a handler whose screen may turn with the
// interface. On a turn the handler binds its nodes in the screen's movie
// again and hands the movie to the components that follow it.
class cOrientedScreenHandler : public GUI::cGUIScreenHandler {
  RTI_DECLARE_CLASS(cOrientedScreenHandler)

 public:
  cOrientedScreenHandler() = default;

  virtual void OnOrientationChanged(std::int32_t orientation);
  // Binds the handler's own nodes of the screen's movie.
  virtual void SetupNodes() {}
  // The screen collection's orientation; 0 outside a collection.
  virtual std::int32_t GetOrientation() const;
  virtual void OnResolutionChanged() {}
};
