// Outside saved states for an engine holding one object of each stock class:
// any bytes load without undefined behaviour, frames run on what was loaded
// (timers armed, paused and fired, interpolators moved, from any loaded
// value), and the result, once loaded, saves a state that loads back
// complete and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/SkeletonTypes.h"
#include "tools/vxrun/ScriptBench.h"

namespace {

// Every stock class once, wired so that frames reach each of them.
const char kTable[] =
    "setupTypeTable([\n"
    "    \"Poke\",\n    \"Timer\",\n    \"Stopper\",\n    \"StateHolder\",\n    \"StateGetter\",\n"
    "    \"ConstBOOL\",\n    \"ConstINT\",\n    \"ConstFLOAT\",\n    \"ConstSTRING\",\n    \"IntConst\",\n"
    "    \"NumberBase\",\n    \"NumberBaseINT\",\n    \"NumberBaseFLOAT\",\n    \"Probe\",\n"
    "    \"SinusBox\",\n    \"Interpolator\",\n    \"InterpolatorNG\",\n    \"BaseMathINT\",\n"
    "    \"BaseMathFLOAT\",\n    \"ConstMathINT\",\n    \"ConstMathFLOAT\",\n"
    "])\n"
    "bd = \"StockFuzz\"\n"
    "p = obj(0, \"Table.p\")\n"
    "t = obj(1, \"Table.t\")\n"
    "s = obj(2, \"Table.s\")\n"
    "h = obj(3, \"Table.h\")\n"
    "g = obj(4, \"Table.g\")\n"
    "cb = obj(5, \"Table.cb\")\n"
    "ci = obj(6, \"Table.ci\")\n"
    "cf = obj(7, \"Table.cf\")\n"
    "cs = obj(8, \"Table.cs\")\n"
    "ic = obj(9, \"Table.ic\")\n"
    "n = obj(10, \"Table.n\")\n"
    "ni = obj(11, \"Table.ni\")\n"
    "nf = obj(12, \"Table.nf\")\n"
    "pr = obj(13, \"Table.pr\")\n"
    "q = obj(0, \"Table.q\")\n"
    "sb = obj(14, \"Table.sb\")\n"
    "ip = obj(15, \"Table.ip\")\n"
    "ng = obj(16, \"Table.ng\")\n"
    "mi = obj(17, \"Table.mi\")\n"
    "mf = obj(18, \"Table.mf\")\n"
    "cmi = obj(19, \"Table.cmi\")\n"
    "cmf = obj(20, \"Table.cmf\")\n"
    "t.Callbacks = \"{ s , None , t }\"\n"
    "g.stateHolder = ni\n"
    "cs.Const = 'text'\n"
    "p.connect(\"void\", t, \"cont\")\n"
    "p.connect(\"float\", t, \"setAlarmDelta\")\n"
    "p.connect(\"bool\", t, \"pause\")\n"
    "p.connect(\"int\", t, \"alarmStatus\")\n"
    "t.connect(\"alarm\", cb, \"get\")\n"
    "t.connect(\"beforeAlarm\", ci, \"get\")\n"
    "t.connect(\"afterAlarm\", cf, \"get\")\n"
    "t.connect(\"pausedAlarm\", cs, \"get\")\n"
    "cb.connect(\"number\", s, \"start\")\n"
    "ci.connect(\"number\", g, \"getState\")\n"
    "cf.connect(\"number\", s, \"getTime\")\n"
    "cs.connect(\"number\", ic, \"get\")\n"
    "ic.connect(\"number\", pr, \"int\")\n"
    "g.connect(\"state\", pr, \"int\")\n"
    "s.connect(\"time\", pr, \"float\")\n"
    "ip.startingDeltaPerFrame = 0.5\n"
    "ng.Metric = \"LinearElastic\"\n"
    "ng.startingDeltaPerFrame = 0.25\n"
    "mf.const = 2\n"
    "q.connect(\"float\", ip, \"setGoal\")\n"
    "ip.connect(\"position\", sb, \"sin\")\n"
    "ip.connect(\"goalReached\", ng, \"manualControll\")\n"
    "sb.connect(\"output\", ng, \"setPosition_and_check\")\n"
    "ng.connect(\"position\", mf, \"log_const\")\n"
    "mf.connect(\"output\", cmf, \"mod\")\n"
    "cmf.connect(\"output\", pr, \"float\")\n"
    "q.connect(\"int\", mi, \"pow\")\n"
    "mi.connect(\"output\", cmi, \"inv_div\")\n"
    "cmi.connect(\"output\", pr, \"int\")\n"
    "q.connect(\"void\", ng, \"countUp\")\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  ScriptBench bench{ScriptBench::Options{}};
  if (!bench.LoadText(kTable)) std::abort();
  bench.Restore(std::vector<std::uint8_t>(data, data + size));
  const char* const signals[] = {"int", "bool", "int", "void", "int", "float", "int"};
  for (const char* signal : signals) {
    bench.Poke("p", signal, "0.25");
    bench.Poke("q", signal, "3");
    bench.Frame(0.125f);
  }
  // A load applies the classes' post-load rules (an interpolator within its
  // tolerance arrives, an unset integer constant becomes 0); the state they
  // leave must then load back unchanged.
  bench.Restore(bench.Save());
  FuzzSkeleton::CheckStateRoundTrip(bench.Engine());
  return 0;
}
