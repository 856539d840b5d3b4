// One frame of a menu screen of 60 focusable components: the screen's
// update (touch dispatcher, component group, handler, focus check) and one
// touch offered to every component's touch node, beside the same virtual
// calls made over a std::vector of the widgets.
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/screens/GUIScreen.h"

namespace {

constexpr int kComponents = 60;

class Widget : public cBasicNavComponent {
 public:
  using cBasicNavComponent::cBasicNavComponent;
  void Activate() override {
    SetFlags(kFlagActive);
    mTouch.Activate();
  }
  void Update(float dt) override { mTime += dt; }
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override {}
  void SetupNodes() override {}
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData& event) const override { return event.x < -1.0e6f; }
  float mTime = 0.0f;
};

class Collection : public GUI::cGUIScreenCollection {
 public:
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t) override {}
  void OnResolutionChanged() override {}
};

void ScreenFrame(benchmark::State& state) {
  Collection collection;
  auto* screen = new GUI::cGUIScreen(new GUI::cGUIScreenHandler, "Bench", "bench.cfg", &collection);
  collection.mScreens.add(screen);
  GUI::cGUINavigationLayout& layout = screen->GetNavigationLayout();
  Widget* previous = nullptr;
  for (int i = 0; i < kComponents; ++i) {
    auto* widget = new Widget(&screen->GetComponentGroup(), i);
    widget->GetTouch().AddTo(&screen->GetTouchHandler());
    if (previous != nullptr) layout.SetVLink(&previous->GetNavNode(), &widget->GetNavNode());
    previous = widget;
  }
  layout.mFirst = &static_cast<Widget*>(screen->GetComponentGroup().GetComponentByIndex(0))->GetNavNode();
  screen->Activate(0);
  layout.Enable();
  GUI::sTouchEventData touch;
  for (auto _ : state) {
    screen->Update(1.0f / 60.0f);
    benchmark::DoNotOptimize(screen->OnTouchEvent(touch));
  }
}

// The same calls over a plain vector: every widget updated, asked for the
// touch, and the focused one asked whether it may keep the focus.
struct PlainWidget {
  virtual ~PlainWidget() = default;
  virtual void Update(float dt) { time += dt; }
  virtual bool CheckTouch(float x) const { return x < -1.0e6f; }
  virtual bool IsNavigationActive() const { return true; }
  float time = 0.0f;
};

void VectorFrame(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainWidget>> widgets;
  for (int i = 0; i < kComponents; ++i) widgets.push_back(std::make_unique<PlainWidget>());
  float x = 0.0f;
  for (auto _ : state) {
    for (auto& widget : widgets) widget->Update(1.0f / 60.0f);
    bool taken = false;
    for (auto& widget : widgets)
      if (!taken && widget->CheckTouch(x)) taken = true;
    benchmark::DoNotOptimize(taken);
    benchmark::DoNotOptimize(widgets[0]->IsNavigationActive());
    benchmark::DoNotOptimize(x);
  }
}

BENCHMARK(ScreenFrame);
BENCHMARK(VectorFrame);

}  // namespace
