// A high table mode starting and stopping over a low one that shares a lamp
// through N interfaces: the low owner pauses and continues each distinct
// interface once and gives back and takes each entry. Beside the same walk
// with the distinct interfaces gathered into a std::unordered_set on every
// pause and continue.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "vornix/VXEngine.h"
#include "vornix/VXResource.h"

namespace {

[[maybe_unused]] const bool kTypes = (VXRegisterResourceTypes(), true);

class VXObjectPVPResourceTarget : public VXObjectPVP<VXResourceTarget> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("ResourceTarget"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(ResourceTarget,True)"); }
};

// An interface that refers to one lamp and counts what it is asked.
class BenchInterface : public VXTargetClass<BenchInterface, VXResourceInterface> {
 public:
  VXResourceTarget* lamp = nullptr;
  std::int64_t calls = 0;
  static void DescribeType(VXTypeBuilder<BenchInterface>& type) {
    type.Name("BenchInterface");
    type.Property<&BenchInterface::lamp>("lamp", VX_PROVIDER(VXObjectPVPResourceTarget, nullptr), 0);
  }
  void Allocate(VXResource*) override { ++calls; }
  void Deallocate(VXResource*) override { ++calls; }
  void Pause(bool) override { ++calls; }
  void Continue() override { ++calls; }
};
VX_REGISTER_TARGET(BenchInterface);

struct Modes {
  VXEngine engine;
  VXResourceOwner* high = nullptr;
  VXResourceOwner* low = nullptr;
  std::vector<std::string> names;

  explicit Modes(std::int32_t interfaces) : engine(interfaces + 8, 10, 2) {
    names.reserve(static_cast<std::size_t>(interfaces) + 4);
    auto* lamp = static_cast<VXResourceTarget*>(Add("ResourceTarget", "L"));
    high = static_cast<VXResourceOwner*>(Add("ResourceOwner", "H"));
    low = static_cast<VXResourceOwner*>(Add("ResourceOwner", "W"));
    high->priority = 10;
    low->priority = 5;
    auto* mine = static_cast<BenchInterface*>(Add("BenchInterface", "iH"));
    mine->owner = high;
    mine->lamp = lamp;
    for (std::int32_t i = 0; i < interfaces; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "i%d", static_cast<int>(i));
      auto* interface = static_cast<BenchInterface*>(Add("BenchInterface", name));
      interface->owner = low;
      interface->lamp = lamp;
    }
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
    low->Onactivate();
  }
  VXTarget* Add(const char* type, const std::string& name) {
    names.push_back(name);
    return engine.AddObject(Jy::PureString(type), VXStr::Ref(names.back().c_str()),
                            VXStr::Ref(names.back().c_str()), false);
  }
};

void BM_OwnerPauseContinue(benchmark::State& state) {
  Modes modes(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    modes.high->Onactivate();
    modes.high->Ondeactivate();
  }
  benchmark::DoNotOptimize(modes.low->IsRunning());
}

// The same interface calls, the distinct set gathered afresh each time.
void BM_HashSetPauseContinue(benchmark::State& state) {
  Modes modes(static_cast<std::int32_t>(state.range(0)));
  const Jy::DynamicArray<VXResourceEntry>& entries = modes.low->resources;
  auto eachDistinct = [&entries](auto call) {
    std::unordered_set<VXResourceInterfaceBase*> seen;
    for (const VXResourceEntry& entry : entries) {
      if (seen.insert(entry.interface).second) call(entry.interface);
    }
  };
  for (auto _ : state) {
    eachDistinct([](VXResourceInterfaceBase* i) { i->Pause(true); });
    for (const VXResourceEntry& entry : entries) {
      entry.interface->Deallocate(entry.resource);
      entry.interface->DisableProcess();
    }
    for (const VXResourceEntry& entry : entries) entry.interface->Allocate(entry.resource);
    eachDistinct([](VXResourceInterfaceBase* i) { i->Continue(); });
  }
}

BENCHMARK(BM_OwnerPauseContinue)->Arg(16)->Arg(1024);
BENCHMARK(BM_HashSetPauseContinue)->Arg(16)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
