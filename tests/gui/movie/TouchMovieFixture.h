#pragma once

// A movie of the widget kit shown without a graphics context, with engine
// touches going through the GUI root's recogniser to a layer that gives
// them the ray of the kit's camera "Cam_GUI" (8 units across the display)
// and hands them to its dispatcher. Frames run on the virtual clock.

#include <gtest/gtest.h>

#include <string>

#include "gui/movie/GUIJYGroupNodes.h"
#include "jy/core/EngineClock.h"
#include "jy/input/ViewInput.h"
#include "tests/gui/TouchTestSupport.h"
#include "tests/gui/movie/MovieTestSupport.h"

namespace MovieTest {

class TouchMovieFixture : public MovieFixture {
 protected:
  // The kit description; its root holds the camera link "Camera".
  virtual std::string kit() const = 0;

  void SetUp() override {
    MovieFixture::SetUp();
    Jy::gamepads[0] = Jy::Gamepad();
    eaglTouches = &touchList;
    load(kit());
    movie = movies.back();
    movie->Show();
    movie->Process(0.0f);
    auto& eye = must(node<cGUIDummyLinkNode>(*movie, "Root.Camera").GetDummy());
    ASSERT_TRUE(eye.isInstanceOf(Jy::Fp::Camera::staticTypeInfo()));
    layer = new GUITest::TouchLayer;
    layer->camera = static_cast<Jy::Fp::Camera*>(&eye);
    layer->width = params->GetDisplayWidth();
    layer->height = params->GetDisplayHeight();
    layers.add(Jy::SharedPointer<GUI::cGUILayer>(layer));
  }
  void TearDown() override {
    eaglTouches = nullptr;
    Jy::gamepads[0] = Jy::Gamepad();
    layers.destroy();
    movie = nullptr;
    MovieFixture::TearDown();
  }

  // One frame: the view's touches into the input record, then the pump and
  // the screen's handlers.
  void frame() {
    clock.advanceMilliseconds(33);
    Jy::Gamepad::processAll(0.033f);
    GUI::gGUI.GetInput().Update(0.033f, 0, layers);
    layer->dispatcher.Update(0.033f);
  }
  void down(float x, float y) {
    Jy::viewTouchBegan(touchList, 1, x, y);
    frame();
  }
  void move(float x, float y) {
    Jy::viewTouchMoved(touchList, 1, x, y);
    frame();
  }
  void up() {
    Jy::viewTouchEnded(touchList, 1);
    frame();
  }

  Jy::VirtualClock clock;
  Jy::ScopedClockSource clockSource{clock};
  Jy::EAGLTouchList touchList;
  Jy::SharedPointer<cGUIJYMovie> movie;
  GUI::tGUILayerList layers;
  GUITest::TouchLayer* layer = nullptr;
};

}  // namespace MovieTest
