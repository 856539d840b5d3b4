#pragma once

// A movie of the demo pages shown in a scene on the GUI packages the build
// wrote, with a component group whose events are recorded: the fixture of
// the widget tests.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gui/components/GUIComponent.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/scene/Scene.h"
#include "tests/menu/MenuGlFixture.h"

namespace WidgetTest {

constexpr float kFrame = 1.0f / 60.0f;

struct Recorder {
  void On(std::int32_t event, std::int32_t id) { events.emplace_back(event, id); }
  // The codes alone, in order.
  std::vector<std::int32_t> codes() const {
    std::vector<std::int32_t> out;
    for (const auto& e : events) out.push_back(e.first);
    return out;
  }
  std::size_t count(std::int32_t code) const {
    std::size_t n = 0;
    for (const auto& e : events) n += e.first == code ? 1 : 0;
    return n;
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> events;
};

class PageFixture : public MenuTest::MenuGlFixture {
 protected:
  // Loads the movie; `show` also finishes the loads and shows it (a grid
  // that loads movies of its own shows it later, see showMovie).
  void load(const char* name, bool show = true) {
    movie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
    movie->Initialize(params->loads, &lib(), &scene);
    group.SetEventHandler(GUI::cGUIComponentGroup::EventHandler::create<Recorder, &Recorder::On>(recorder));
    if (show) showMovie();
  }
  void showMovie() {
    finishLoading();
    movie->PostInitialize();
    movie->Show();
  }
  void TearDown() override {
    if (owned) owned->Deactivated();
    // Its components hold the movie: they go before the GUI.
    owned.reset();
    movie = Jy::SharedPointer<cGUIJYMovie>();
    MenuGlFixture::TearDown();
  }
  void start() {
    group.Initialize();
    group.PostInitialize();
    group.Activate();
  }
  // One frame as a layer runs it: the components, then the movie.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      group.Update(kFrame);
      movie->Process(kFrame);
    }
  }
  Jy::Fp::Scene scene;
  Jy::SharedPointer<cGUIJYMovie> movie;
  std::unique_ptr<GUI::cGUIComponentGroup> owned = std::make_unique<GUI::cGUIComponentGroup>();
  // The group of the test (a test that makes another uses `owned`).
  GUI::cGUIComponentGroup& group = *owned;
  Recorder recorder;
};

}  // namespace WidgetTest
