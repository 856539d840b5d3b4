// Property lookup by name as the config walk and the script binding do it:
// the descriptor's linear search over its table beside a std::unordered_map
// from the same names to the same property objects, measured in one run.
// Each operation looks up every property name of the class once.
//
// A menu snippet reading a member of its native "this": "this.Q" through the
// script class's "_get" (property lookup, native call, push) beside the same
// read of a slot of a plain script table. Each operation runs a compiled
// loop of 1,000 reads.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "gui/ClassRTI.h"
#include "gui/SQVM.h"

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

// The native object a script reads: 31 other properties before "Q", as a
// widget of the GUI has.
class cBenchScripted {
  RTI_DECLARE_ROOT_CLASS(cBenchScripted)

 public:
  virtual ~cBenchScripted() = default;
  int mValue = 0;
  int mQ = 1;
};

RTI_DEFINE_CLASS(cBenchScripted)
void cBenchScripted::InitClass(cClassRTIBase* rti, cBenchScripted*) {
  for (int i = 0; i < 31; ++i)
    rti->AddProperty(MakeRTIProperty<cBenchScripted, &cBenchScripted::mValue>(kNames[i]), false);
  RTI_ADD_PROPERTY(rti, cBenchScripted, "Q", mQ);
}

constexpr int kReads = 1000;
const char* const kReadLoop = "local s = 0; for (local i = 0; i < 1000; i++) s += this.Q; return s == 1000";

void runReads(benchmark::State& state, const cSQRef& self) {
  cSQScript script;
  if (!script.Create(kReadLoop)) {
    state.SkipWithError("the read loop does not compile");
    return;
  }
  for (auto _ : state) {
    bool all = false;
    script.Run(self, all);
    if (!all) {
      state.SkipWithError("a read went wrong");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}

void scriptReadThroughGet(benchmark::State& state) {
  filled();
  gSQVM.Init();
  cClassRTIRegistry::GetInstance()->Initialize();
  cBenchScripted object;
  const cSQRef self = gSQVM.CreateObjectRef(cObjectPtr(&object, &cBenchScripted::s_ClassRTI));
  runReads(state, self);
}

void scriptReadTableSlot(benchmark::State& state) {
  gSQVM.Init();
  cSQRef table;
  {
    const cSQVMLock lock;
    HSQUIRRELVM vm = gSQVM.GetVM();
    const cSQRef make = gSQVM.CompileBuffer("return { Q = 1 }", "bench");
    const SQInteger top = sq_gettop(vm);
    make.Push();
    sq_pushroottable(vm);
    if (SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQFalse))) table.Set(vm, -1);
    sq_settop(vm, top);
  }
  runReads(state, table);
}

BENCHMARK(rtiGetProperty)->Arg(8)->Arg(32);
BENCHMARK(unorderedMapLookup)->Arg(8)->Arg(32);
BENCHMARK(scriptReadThroughGet);
BENCHMARK(scriptReadTableSlot);

}  // namespace
