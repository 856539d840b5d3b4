// Processes driven by hostile operation sequences: each byte pair picks an
// operation and its operands over a few processes (start, stop, cancel,
// shut down, depend, own, wait for a process or an inline job, sleep, set
// errors, unregister, update with a time step). Whatever the order, nothing
// may be touched after it died, and every relation must stay listed on both
// of its sides.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/EngineClock.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Job.h"
#include "platformlib/process/Process.h"
#include "platformlib/process/ProcessManager.h"

namespace {

using PlatformLib::eProcessState;
using PlatformLib::eSubProcessFinishTask;
using PlatformLib::gProcessManager;
using PlatformLib::PPtr;
using PlatformLib::Process;

constexpr int kProcesses = 6;

class FuzzProcess : public Process {
 public:
  FuzzProcess() : Process("fuzz", false) {}
  // Which phases complete when asked; bit 0 start, 1 work, 2 cancel, 3 stop.
  std::uint8_t completes = 0xF;

 protected:
  bool OnStart(double) override { return (completes & 1) != 0; }
  bool OnWork(double) override { return (completes & 2) != 0; }
  bool OnCancel(double) override { return (completes & 4) != 0; }
  bool OnStop(double) override { return (completes & 8) != 0; }
};

class FuzzJob : public PlatformLib::Job {
 public:
  explicit FuzzJob(std::int32_t error) : Job("fuzz"), mError(error) {}

 protected:
  void OnRun() override { SetError(mError); }

 private:
  std::int32_t mError;
};

eSubProcessFinishTask task(std::uint8_t bits) { return static_cast<eSubProcessFinishTask>(bits & 3); }

std::int32_t countOf(const Process::ProcessList& list, const Process* p) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < list.count; ++i) n += list.items[i].Get() == p ? 1 : 0;
  return n;
}

// Every link is listed as often on one side as on the other.
void checkLinks(PPtr<FuzzProcess> (&processes)[kProcesses]) {
  for (auto& p : processes) {
    if (p.IsNull()) continue;
    const Process::ProcessList& deps = p->GetDependencies();
    for (std::int32_t i = 0; i < deps.count; ++i) {
      if (countOf(deps, deps.items[i].Get()) != countOf(deps.items[i]->GetDependents(), p.Get())) __builtin_trap();
    }
    const Process::ProcessList& children = p->GetChildren();
    for (std::int32_t i = 0; i < children.count; ++i) {
      if (countOf(children, children.items[i].Get()) != countOf(children.items[i]->GetParents(), p.Get())) {
        __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static Jy::VirtualClock clock;
  static const bool installed = (Jy::EngineClock::install(&clock), true);
  (void)installed;

  JyFuzz::guard([&] {
    PPtr<FuzzProcess> processes[kProcesses];
    for (auto& p : processes) p = new FuzzProcess;
    for (std::size_t at = 0; at + 1 < size; at += 2) {
      const std::uint8_t op = data[at];
      const std::uint8_t arg = data[at + 1];
      FuzzProcess* p = processes[op % kProcesses].Get();
      // Relations only point to lower slots, so no cycle can be made.
      const int lower = (op % kProcesses) == 0 ? -1 : arg % (op % kProcesses);
      Process* other = lower >= 0 ? processes[lower].Get() : nullptr;
      switch ((op / kProcesses) % 20) {
        case 0: p->Start(); break;
        case 1: p->Stop(); break;
        case 2: p->Cancel(); break;
        case 3: p->Shutdown(); break;
        case 4: p->DependencyStop(); break;
        case 5: p->Work(); break;
        case 6: p->DependsOn(other); break;
        case 7: p->AddChild(other); break;
        case 8: p->RemoveDependency(other); break;
        case 9: p->RemoveChild(other); break;
        case 10: p->WaitForProcess(other, task(arg), task(arg >> 2), task(arg >> 4)); break;
        case 11: p->WaitForProcessStartup(other, task(arg), task(arg >> 2), task(arg >> 4)); break;
        case 12: p->StopProcessAndWait(other); break;
        case 13: p->CancelProcessAndWait(other); break;
        case 14: {
          PPtr<FuzzJob> job = new FuzzJob(arg & 3);
          if ((arg & 4) != 0) {
            p->CancelJobAndWait(job.Get());
          } else {
            p->WaitForJob(job.Get(), task(arg >> 3), task(arg >> 5), task(arg >> 6));
          }
          break;
        }
        case 15: p->CancelWait((arg & 1) != 0); break;
        case 16: p->Sleep(arg / 64.0); break;
        case 17: p->SetError(arg & 3); break;
        case 18:
          if ((arg & 0x80) != 0) {
            p->Unregister();
          } else {
            p->completes = arg & 0xF;
            p->SetRestartable((arg & 0x10) != 0);
            p->SetShutdownPriority(arg & 0x60);
          }
          break;
        default:
          clock.advanceMilliseconds(arg);
          gProcessManager.Update();
          break;
      }
      checkLinks(processes);
    }
    for (int i = 0; i < 3; ++i) {
      clock.advanceMilliseconds(100);
      gProcessManager.Update();
    }
    checkLinks(processes);
    // Waits and relations hold references both ways: let go of all of them.
    for (auto& p : processes) p->CancelWait(false);
    for (auto& p : processes) p->Unregister();
    while (gProcessManager.GetPendingCount() > 0) {
      gProcessManager.Update();
      for (std::int32_t i = gProcessManager.GetActiveCount() - 1; i >= 0; --i) {
        gProcessManager.GetActive(i)->Unregister();
      }
    }
  });
  return 0;
}
