#pragma once

// Touches scripted on the engine's input record and a layer that records
// what the recogniser sends it and hands it on to a screen's dispatcher,
// giving each event the ray of its camera first (what a screen collection
// does).

#include <vector>

#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchInputHandler.h"
#include "jy/input/Gamepad.h"
#include "jy/scene/Camera.h"
#include "tests/gui/GUITestParams.h"

namespace GUITest {

class TouchLayer : public PlainLayer {
 public:
  bool OnTouchEvent(GUI::sTouchEventData& event) override {
    convert(event);
    touches.push_back(event);
    return dispatcher.OnTouch(event);
  }
  void OnGestureEvent(GUI::sGestureData& gesture) override {
    convert(gesture);
    dispatcher.OnGesture(gesture);
    gestures.push_back(gesture);
  }
  template <class E>
  void convert(E& event) const {
    if (camera != nullptr) GUI::cGUIInput::ConvertTouchTo(event, *camera, width, height);
  }
  std::vector<std::int32_t> types() const {
    std::vector<std::int32_t> out;
    for (const GUI::sGestureData& g : gestures) out.push_back(g.type);
    return out;
  }

  GUI::cGUITouchHandler dispatcher;
  const Jy::Fp::Camera* camera = nullptr;
  std::int32_t width = 640;
  std::int32_t height = 960;
  std::vector<GUI::sTouchEventData> touches;
  std::vector<GUI::sGestureData> gestures;
};

// The fingers down in this frame, in fractions of the display.
struct Finger {
  std::int32_t id;
  float x, y;
};
inline void setTouches(const std::vector<Finger>& fingers) {
  Jy::Gamepad& pad = Jy::gamepads[0];
  pad.touchCount = 0;
  for (const Finger& f : fingers) {
    Jy::Gamepad::Touch& t = pad.touches[pad.touchCount++];
    t.id = f.id;
    t.x = f.x;
    t.y = f.y;
    t.state = Jy::Gamepad::touchStateActive;
  }
}

}  // namespace GUITest
