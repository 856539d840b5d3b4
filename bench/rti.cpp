// Property lookup by name as the config walk and the script binding do it:
// the descriptor's linear search over its table beside a std::unordered_map
// from the same names to the same property objects, measured in one run.
// Each operation looks up every property name of the class once.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "gui/ClassRTI.h"

namespace {

class cBenchWidget {
  RTI_DECLARE_ROOT_CLASS(cBenchWidget)

 public:
  virtual ~cBenchWidget() = default;
  int mValue = 0;
};

// Names like the GUI's: a few share prefixes, lengths vary.
const char* const kNames[32] = {
    "Name",       "Visible",       "Position",  "PositionX",    "PositionY",   "Size",    "SizeX",
    "SizeY",      "Anchor",        "Alignment", "Text",         "TextKey",     "Font",    "FontScale",
    "Color",      "ColorSelected", "Alpha",     "Priority",     "Layer",       "Handler", "HandlerClass",
    "Navigation", "FocusNode",     "Script",    "ScriptActive", "ScriptCheck", "Tooltip", "Delay",
    "AnimIn",     "AnimOut",       "Selected",  "Enabled"};

RTI_DEFINE_CLASS(cBenchWidget)
void cBenchWidget::InitClass(cClassRTIBase* rti, cBenchWidget*) {
  for (int i = 0; i < 32; ++i) {
    // Only the names matter here; every property reads the same member.
    rti->AddProperty(MakeRTIProperty<cBenchWidget, &cBenchWidget::mValue>(kNames[i]), false);
  }
}

const cClassRTIBase& filled() {
  static const bool once = (cClassRTIRegistry::GetInstance()->Initialize(), true);
  (void)once;
  return cBenchWidget::s_ClassRTI;
}

// Lookups of the first `n` names of the table.
void rtiGetProperty(benchmark::State& state) {
  const cClassRTIBase& cls = filled();
  const auto n = static_cast<int>(state.range(0));
  std::vector<Jy::String> names;
  for (int i = 0; i < n; ++i) names.emplace_back(kNames[i]);
  for (auto _ : state) {
    for (const Jy::String& name : names) benchmark::DoNotOptimize(cls.GetProperty(name));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void unorderedMapLookup(benchmark::State& state) {
  const cClassRTIBase& cls = filled();
  const auto n = static_cast<int>(state.range(0));
  std::unordered_map<std::string_view, cRTIProperty*> map;
  for (int i = 0; i < 32; ++i) map.emplace(kNames[i], cls.GetPropertyAt(i));
  std::vector<Jy::String> names;
  for (int i = 0; i < n; ++i) names.emplace_back(kNames[i]);
  for (auto _ : state) {
    for (const Jy::String& name : names) {
      benchmark::DoNotOptimize(map.find(std::string_view(name.data, static_cast<std::size_t>(name.length))));
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(rtiGetProperty)->Arg(8)->Arg(32);
BENCHMARK(unorderedMapLookup)->Arg(8)->Arg(32);

}  // namespace
