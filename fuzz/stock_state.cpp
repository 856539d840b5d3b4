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

// Every stock class once, wired so that frames and pokes reach each
// of them (the score text is left unwired: it needs the game's host).
const char kTable[] =
    "setupTypeTable([\n"
    "    \"Poke\",\n    \"Timer\",\n    \"Stopper\",\n    \"StateHolder\",\n    \"StateGetter\",\n"
    "    \"ConstBOOL\",\n    \"ConstINT\",\n    \"ConstFLOAT\",\n    \"ConstSTRING\",\n    \"IntConst\",\n"
    "    \"NumberBase\",\n    \"NumberBaseINT\",\n    \"NumberBaseFLOAT\",\n    \"Probe\",\n"
    "    \"CounterFilterINT\",\n    \"Cast_INT_STRING\",\n    \"Cast_FLOAT_STRING\",\n    \"String\",\n"
    "    \"ArrayINT\",\n    \"ArrayFLOAT16\",\n    \"ArraySTRING\",\n    \"StateArrayINT4\",\n"
    "    \"StateArrayFLOAT\",\n    \"StateArraySTRING8\",\n    \"StringBase\",\n    \"Cast_VOID_STRING\",\n"
    "    \"Point2Str\",\n    \"Cast_VOID_INT\",\n"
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
    "cf = obj(14, \"Table.cf\")\n"
    "cis = obj(15, \"Table.cis\")\n"
    "cfs = obj(16, \"Table.cfs\")\n"
    "tx = obj(17, \"Table.tx\")\n"
    "ai = obj(18, \"Table.ai\")\n"
    "af = obj(19, \"Table.af\")\n"
    "at = obj(20, \"Table.at\")\n"
    "sai = obj(21, \"Table.sai\")\n"
    "saf = obj(22, \"Table.saf\")\n"
    "sas = obj(23, \"Table.sas\")\n"
    "sb = obj(24, \"Table.sb\")\n"
    "cvs = obj(25, \"Table.cvs\")\n"
    "ps = obj(26, \"Table.ps\")\n"
    "cvi = obj(27, \"Table.cvi\")\n"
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
    "sai.StateHolder = cf\n"
    "saf.StateHolder = ni\n"
    "sas.StateHolder = cf\n"
    "cis.formating = 'Ball %d of %05d'\n"
    "at.Item0 = 'AWARD'\n"
    "q.connect(\"int\", cf, \"input\")\n"
    "cf.connect(\"count\", cis, \"cast\")\n"
    "cis.connect(\"signal\", tx, \"add\")\n"
    "tx.connect(\"changed\", at, \"set\")\n"
    "cf.connect(\"true\", ai, \"set\")\n"
    "cf.connect(\"false\", ai, \"pop\")\n"
    "q.connect(\"float\", cfs, \"cast\")\n"
    "cfs.connect(\"signal\", tx, \"set\")\n"
    "q.connect(\"void\", ai, \"get\")\n"
    "ai.connect(\"item\", af, \"setPointer\")\n"
    "ai.connect(\"noItem\", at, \"pop\")\n"
    "af.connect(\"pointer\", at, \"idx\")\n"
    "at.connect(\"item\", tx, \"add\")\n"
    "q.connect(\"bool\", sai, \"get\")\n"
    "sai.connect(\"outOfRange\", saf, \"get\")\n"
    "saf.connect(\"noItem\", sas, \"get\")\n"
    "sas.connect(\"item\", tx, \"add\")\n"
    "q.connect(\"string\", tx, \"getAllChars\")\n"
    "tx.connect(\"char\", cvs, \"cast\")\n"
    "cvs.connect(\"signal\", tx, \"getLength\")\n"
    "tx.connect(\"length\", af, \"idx\")\n";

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
  bench.Poke("q", "string", "ab");
  FuzzSkeleton::CheckStateRoundTrip(bench.Engine());
  return 0;
}
