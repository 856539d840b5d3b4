// Outside saved states for an engine holding one object of each stock class:
// any bytes load without undefined behaviour, frames run on what was loaded
// (timers armed, paused and fired from any loaded value), and the result
// saves a state that loads back complete and saves the same bytes again.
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
    "    \"Collector\",\n    \"DiverterX10\",\n    \"CaseINT8\",\n    \"CaseVOID\",\n    \"StateCaseINT8\",\n"
    "    \"StateSwitchINT4\",\n    \"StateDiverterFLOAT4\",\n    \"SwitchINT4\",\n    "
    "\"ConstSwitchFLOAT4\",\n"
    "    \"ConstDiverterINT4\",\n    \"ReporterINT\",\n    \"ReportBoxINT\",\n    \"AssertBoxSTRING\",\n"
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
    "col = obj(14, \"Table.col\")\n"
    "dx = obj(15, \"Table.dx\")\n"
    "ca = obj(16, \"Table.ca\")\n"
    "cv = obj(17, \"Table.cv\")\n"
    "sc = obj(18, \"Table.sc\")\n"
    "ss = obj(19, \"Table.ss\")\n"
    "sd = obj(20, \"Table.sd\")\n"
    "sw = obj(21, \"Table.sw\")\n"
    "csf = obj(22, \"Table.csf\")\n"
    "cdi = obj(23, \"Table.cdi\")\n"
    "rep = obj(24, \"Table.rep\")\n"
    "box = obj(25, \"Table.box\")\n"
    "ab = obj(26, \"Table.ab\")\n"
    "q = obj(0, \"Table.q\")\n"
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
    // The routing objects: their cases, positions, holders and texts come
    // from the state, the thresholds from the table.
    "sc.StateHolder = ni\n"
    "ss.StateHolder = ni\n"
    "sd.StateHolder = ni\n"
    "rep.ReportBox = box\n"
    "sw.limit_1 = 0\n"
    "sd.limit_1 = 0\n"
    "cdi.limit_1 = 3\n"
    "csf.limit_1 = 0.5\n"
    "ab.haFalse_akkor_megall = 'x'\n"
    "q.connect(\"int\", ca, \"input\")\n"
    "ca.connect(\"Signal1\", dx, \"select\")\n"
    "ca.connect(\"Signal2\", cdi, \"input\")\n"
    "dx.connect(\"Value_0\", col, \"Select_03\")\n"
    "col.connect(\"Output\", sw, \"input\")\n"
    "sw.connect(\"Signal1\", rep, \"report\")\n"
    "box.connect(\"Report\", pr, \"int\")\n"
    "cdi.connect(\"Else\", ss, \"input\")\n"
    "ss.connect(\"Else\", sc, \"input\")\n"
    "sc.connect(\"Signal0\", pr, \"int\")\n"
    "q.connect(\"void\", cv, \"input\")\n"
    "cv.connect(\"Signal1\", col, \"Select_07\")\n"
    "q.connect(\"float\", sd, \"input\")\n"
    "sd.connect(\"Signal1\", csf, \"input\")\n"
    "csf.connect(\"Else\", pr, \"float\")\n"
    "q.connect(\"string\", ab, \"input\")\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  ScriptBench bench{ScriptBench::Options{}};
  if (!bench.LoadText(kTable)) std::abort();
  bench.Restore(std::vector<std::uint8_t>(data, data + size));
  const char* const signals[] = {"int", "bool", "int", "void", "int", "float", "int", "string"};
  for (const char* signal : signals) {
    bench.Poke("p", signal, "0.25");
    bench.Poke("q", signal, "0");
    bench.Frame(0.125f);
  }
  FuzzSkeleton::CheckStateRoundTrip(bench.Engine());
  return 0;
}
