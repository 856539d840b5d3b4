// Raising an application event and reading one of its properties by name, as
// the analytics listener does, each beside its plain counterpart in one run:
// dispatch through the class's event beside a loop over std::function
// handlers, and the typed property read (a checked cast and a virtual getter)
// beside calling the getter directly.
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "telemetry/AppEvents.h"

namespace {

struct Counter {
  long long calls = 0;
  void OnEvent(cObjectPtr handle) { calls += handle.mObject != nullptr ? 1 : 0; }
};

void raiseThroughClassEvent(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::vector<Counter> counters(static_cast<std::size_t>(n));
  tEventEmitterRTIClass::EventType& event = cGameCenterPopUpEvent::s_ClassRTI.mEvent;
  for (Counter& counter : counters)
    event.RegisterEventHandler(Jy::Delegate<void(cObjectPtr)>::create<Counter, &Counter::OnEvent>(counter));
  for (auto _ : state) cGameCenterPopUpEvent(true).Trigger();
  for (Counter& counter : counters) event.UnregisterAndDeleteEventHandlerByObject(&counter);
  benchmark::DoNotOptimize(counters[0].calls);
  state.SetItemsProcessed(state.iterations());
}

void raiseThroughStdFunctions(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::vector<Counter> counters(static_cast<std::size_t>(n));
  std::vector<std::function<void(cObjectPtr)>> handlers;
  for (Counter& counter : counters) handlers.emplace_back([&counter](cObjectPtr h) { counter.OnEvent(h); });
  for (auto _ : state) {
    cGameCenterPopUpEvent event(true);
    const cObjectPtr handle(&event, event.GetClass());
    // The same snapshot the event takes, so a handler may change the list.
    const std::vector<std::function<void(cObjectPtr)>> snapshot = handlers;
    for (const auto& handler : snapshot) handler(handle);
  }
  benchmark::DoNotOptimize(counters[0].calls);
  state.SetItemsProcessed(state.iterations());
}

void readPropertyByName(benchmark::State& state) {
  cClassRTIRegistry::GetInstance()->Initialize();
  cRTIProperty* property = cBannerShowedUpEvent::s_ClassRTI.GetProperty("BannerID");
  const cBannerShowedUpEvent event("promo_banner_17");
  const cObjectPtr handle(const_cast<cBannerShowedUpEvent*>(&event), event.GetClass());
  for (auto _ : state) {
    auto* typed = AsRTIValueProperty<Jy::String>(property);
    if (typed == nullptr) {
      state.SkipWithError("BannerID is no text property");
      break;
    }
    const Jy::String value = typed->GetProperty(handle);
    benchmark::DoNotOptimize(value.length);
  }
}

void readGetterDirectly(benchmark::State& state) {
  const cBannerShowedUpEvent event("promo_banner_17");
  for (auto _ : state) {
    // The listener keeps a copy as the property read does.
    const Jy::String value = event.GetBannerID();
    benchmark::DoNotOptimize(value.length);
  }
}

BENCHMARK(raiseThroughClassEvent)->Arg(1)->Arg(5)->Arg(8);
BENCHMARK(raiseThroughStdFunctions)->Arg(1)->Arg(5)->Arg(8);
BENCHMARK(readPropertyByName);
BENCHMARK(readGetterDirectly);

}  // namespace
