#pragma once

// The menu widgets' movie ("gui_menu_widgets.cfg") shown in a scene, with a
// component group whose events are recorded, on the GUI packages the build
// wrote. A test that wants the GUI's string table sets `strings` before
// SetUp.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gui/GUI.h"
#include "gui/components/GUIComponent.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/scene/Scene.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/MenuSounds.h"

namespace MenuTest {

using Events = std::vector<std::pair<std::int32_t, std::int32_t>>;

struct EventRecorder {
  void On(std::int32_t event, std::int32_t id) { events.emplace_back(event, id); }
  Events events;
};

class WidgetMovieTest : public MenuGlFixture {
 protected:
  void SetUp() override {
    MenuGlFixture::SetUp();
    if (HasFatalFailure()) return;
    movie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie("gui_menu_widgets.cfg"));
    movie->Initialize(params->loads, &lib(), &scene);
    finishLoading();
    movie->PostInitialize();
    movie->Show();
    group.SetEventHandler(
        GUI::cGUIComponentGroup::EventHandler::create<EventRecorder, &EventRecorder::On>(recorder));
  }
  void TearDown() override {
    MenuSounds::Silence();
    group.Deactivated();
    owned.reset();
    movie = Jy::SharedPointer<cGUIJYMovie>();
    MenuGlFixture::TearDown();
  }

  // A widget made by class name and bound to the movie's node.
  template <class W>
  W* addByClassName(const char* path) {
    auto* widget = new W();
    group.AddComponent(widget);
    widget->SetNode(movie, Jy::PureString(path));
    return widget;
  }
  void start() {
    group.Initialize();
    group.PostInitialize();
    group.Activate();
  }

  Jy::Fp::Scene scene;
  Jy::SharedPointer<cGUIJYMovie> movie;
  // Its components hold the movie: they go before the GUI.
  std::unique_ptr<GUI::cGUIComponentGroup> owned = std::make_unique<GUI::cGUIComponentGroup>();
  GUI::cGUIComponentGroup& group = *owned;
  EventRecorder recorder;
};

}  // namespace MenuTest
