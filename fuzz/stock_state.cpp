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

#include "jy/core/Random.h"
#include "tests/support/SkeletonTypes.h"
#include "tools/vxrun/ScriptBench.h"
#include "vornix/stock/Replicators.h"

namespace {

// Every stock class once, wired so that frames and pokes reach each
// of them (the score text is left unwired: it needs the game's host).
const char kTable[] =
    "setupTypeTable([\n"
    "    \"Poke\",\n    \"Timer\",\n    \"Stopper\",\n    \"StateHolder\",\n    \"StateGetter\",\n"
    "    \"ConstBOOL\",\n    \"ConstINT\",\n    \"ConstFLOAT\",\n    \"ConstSTRING\",\n    \"IntConst\",\n"
    "    \"NumberBase\",\n    \"NumberBaseINT\",\n    \"NumberBaseFLOAT\",\n    \"Probe\",\n"
    "    \"IntNumber\",\n    \"FloatNumber\",\n    \"IntRangedNumber\",\n    \"FloatRangedNumber\",\n"
    "    \"ReplicatorINT\",\n    \"VariableInterfaceInt\",\n    \"VariableInterfaceFloat\",\n"
    "    \"VariableTesterINT_INT\",\n    \"VariableTesterFLOAT_INT\",\n    \"TestSTR\",\n    \"TestFLOAT\",\n"
    "    \"StartSignal\",\n"
    "    \"CounterFilterINT\",\n    \"Cast_INT_STRING\",\n    \"Cast_FLOAT_STRING\",\n    \"String\",\n"
    "    \"ArrayINT\",\n    \"ArrayFLOAT16\",\n    \"ArraySTRING\",\n    \"StateArrayINT4\",\n"
    "    \"StateArrayFLOAT\",\n    \"StateArraySTRING8\",\n    \"StringBase\",\n    \"Cast_VOID_STRING\",\n"
    "    \"Point2Str\",\n    \"Cast_VOID_INT\",\n"
    "    \"Collector\",\n    \"DiverterX10\",\n    \"CaseINT8\",\n    \"CaseVOID\",\n    \"StateCaseINT8\",\n"
    "    \"StateSwitchINT4\",\n    \"StateDiverterFLOAT4\",\n    \"SwitchINT4\",\n    "
    "\"ConstSwitchFLOAT4\",\n"
    "    \"ConstDiverterINT4\",\n    \"ReporterINT\",\n    \"ReportBoxINT\",\n    \"AssertBoxSTRING\",\n"
    "    \"SinusBox\",\n    \"Interpolator\",\n    \"InterpolatorNG\",\n    \"BaseMathINT\",\n"
    "    \"BaseMathFLOAT\",\n    \"ConstMathINT\",\n    \"ConstMathFLOAT\",\n"
    "    \"BooleanField4\",\n    \"BooleanFieldPassiveInterface20\",\n"
    "    \"SemiAutomaticCircularSwitchControllOverABooleanField\",\n    \"CircularRandomSwitchINT8\",\n"
    "    \"CircularRandomSwitchVOID4\",\n    \"WeightedChoice\",\n    \"SetupArrayFromSwitchForLooter\",\n"
    "    \"ResourceOwner\",\n    \"DelayerINT\",\n    \"DelayedCallINT\",\n    \"FarSendINT\",\n"
    "    \"FarReceiverINT\",\n    \"FarSendFLOAT\",\n    \"FarReceiverFLOAT\",\n    \"TaskManager\",\n"
    "    \"Task\",\n    \"TaskPausable\",\n    \"TaskUnInterruptable\",\n    \"TaskManagerInterface\",\n"
    "    \"MathINT\",\n"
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
    "in = obj(14, \"Table.in\")\n"
    "fn = obj(15, \"Table.fn\")\n"
    "ir = obj(16, \"Table.ir\")\n"
    "fr = obj(17, \"Table.fr\")\n"
    "rep = obj(18, \"Table.rep\")\n"
    "vi = obj(19, \"Table.vi\")\n"
    "vf = obj(20, \"Table.vf\")\n"
    "vt = obj(21, \"Table.vt\")\n"
    "vtf = obj(22, \"Table.vtf\")\n"
    "ts = obj(23, \"Table.ts\")\n"
    "tf = obj(24, \"Table.tf\")\n"
    "ss = obj(25, \"Table.ss\")\n"
    "vi.Number = ir\n"
    "vf.Number = fr\n"
    "vt.Number = ir\n"
    "vtf.Number = fn\n"
    "ts.limit = 'KEY'\n"
    "q = obj(0, \"Table.q\")\n"
    "cnt = obj(26, \"Table.cnt\")\n"
    "cis = obj(27, \"Table.cis\")\n"
    "cfs = obj(28, \"Table.cfs\")\n"
    "tx = obj(29, \"Table.tx\")\n"
    "ai = obj(30, \"Table.ai\")\n"
    "af = obj(31, \"Table.af\")\n"
    "at = obj(32, \"Table.at\")\n"
    "sai = obj(33, \"Table.sai\")\n"
    "saf = obj(34, \"Table.saf\")\n"
    "sas = obj(35, \"Table.sas\")\n"
    "sb = obj(36, \"Table.sb\")\n"
    "cvs = obj(37, \"Table.cvs\")\n"
    "ps = obj(38, \"Table.ps\")\n"
    "cvi = obj(39, \"Table.cvi\")\n"
    "col = obj(40, \"Table.col\")\n"
    "dx = obj(41, \"Table.dx\")\n"
    "ca = obj(42, \"Table.ca\")\n"
    "cv = obj(43, \"Table.cv\")\n"
    "sc = obj(44, \"Table.sc\")\n"
    "ssw = obj(45, \"Table.ssw\")\n"
    "sd = obj(46, \"Table.sd\")\n"
    "sw = obj(47, \"Table.sw\")\n"
    "csf = obj(48, \"Table.csf\")\n"
    "cdi = obj(49, \"Table.cdi\")\n"
    "rpt = obj(50, \"Table.rpt\")\n"
    "box = obj(51, \"Table.box\")\n"
    "ab = obj(52, \"Table.ab\")\n"
    "sin = obj(53, \"Table.sin\")\n"
    "ip = obj(54, \"Table.ip\")\n"
    "ng = obj(55, \"Table.ng\")\n"
    "mi = obj(56, \"Table.mi\")\n"
    "mf = obj(57, \"Table.mf\")\n"
    "cmi = obj(58, \"Table.cmi\")\n"
    "cmf = obj(59, \"Table.cmf\")\n"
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
    "in.connect(\"changed\", ir, \"add\")\n"
    "ir.connect(\"overflow\", fr, \"setDifferentRandom\")\n"
    "fr.connect(\"setted\", fn, \"mod\")\n"
    "fn.connect(\"max\", tf, \"test\")\n"
    "ss.connect(\"Start\", rep, \"input\")\n"
    "rep.connect(\"Signal1\", vi, \"inc1\")\n"
    "rep.connect(\"Signal2\", vt, \"test\")\n"
    "rep.connect(\"Signal3\", vtf, \"test\")\n"
    "rep.connect(\"Signal4\", vf, \"mul\")\n"
    "vt.connect(\"over\", vt, \"setLimit\")\n"
    "vtf.connect(\"notEquals\", pr, \"int\")\n"
    "tf.connect(\"over\", pr, \"float\")\n"
    "sai.StateHolder = cnt\n"
    "saf.StateHolder = ni\n"
    "sas.StateHolder = cnt\n"
    "cis.formating = 'Ball %d of %05d'\n"
    "at.Item0 = 'AWARD'\n"
    "q.connect(\"int\", cnt, \"input\")\n"
    "cnt.connect(\"count\", cis, \"cast\")\n"
    "cis.connect(\"signal\", tx, \"add\")\n"
    "tx.connect(\"changed\", at, \"set\")\n"
    "cnt.connect(\"true\", ai, \"set\")\n"
    "cnt.connect(\"false\", ai, \"pop\")\n"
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
    "tx.connect(\"length\", af, \"idx\")\n"
    // The routing objects: their cases, positions, holders and texts come
    // from the state, the thresholds from the table.
    "sc.StateHolder = ni\n"
    "ssw.StateHolder = ni\n"
    "sd.StateHolder = ni\n"
    "rpt.ReportBox = box\n"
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
    "sw.connect(\"Signal1\", rpt, \"report\")\n"
    "box.connect(\"Report\", pr, \"int\")\n"
    "cdi.connect(\"Else\", ssw, \"input\")\n"
    "ssw.connect(\"Else\", sc, \"input\")\n"
    "sc.connect(\"Signal0\", pr, \"int\")\n"
    "q.connect(\"void\", cv, \"input\")\n"
    "cv.connect(\"Signal1\", col, \"Select_07\")\n"
    "q.connect(\"float\", sd, \"input\")\n"
    "sd.connect(\"Signal1\", csf, \"input\")\n"
    "csf.connect(\"Else\", pr, \"float\")\n"
    "q.connect(\"string\", ab, \"input\")\n"
    "ip.startingDeltaPerFrame = 0.5\n"
    "ng.Metric = \"LinearElastic\"\n"
    "ng.startingDeltaPerFrame = 0.25\n"
    "mf.const = 2\n"
    "q.connect(\"float\", ip, \"setGoal\")\n"
    "ip.connect(\"position\", sin, \"sin\")\n"
    "ip.connect(\"goalReached\", ng, \"manualControll\")\n"
    "sin.connect(\"output\", ng, \"setPosition_and_check\")\n"
    "ng.connect(\"position\", mf, \"log_const\")\n"
    "mf.connect(\"output\", cmf, \"mod\")\n"
    "cmf.connect(\"output\", pr, \"float\")\n"
    "q.connect(\"int\", mi, \"pow\")\n"
    "mi.connect(\"output\", cmi, \"inv_div\")\n"
    "cmi.connect(\"output\", pr, \"int\")\n"
    "q.connect(\"void\", ng, \"countUp\")\n"
    // The lane objects: flags, pool, last picks and pointer come from the
    // state; each one's outputs drive the next.
    "bf = obj(60, \"Table.bf\")\n"
    "bfi = obj(61, \"Table.bfi\")\n"
    "sac = obj(62, \"Table.sac\")\n"
    "cri = obj(63, \"Table.cri\")\n"
    "crv = obj(64, \"Table.crv\")\n"
    "wc = obj(65, \"Table.wc\")\n"
    "lt = obj(66, \"Table.lt\")\n"
    "bfi.field = bf\n"
    "sac.filed = bf\n"
    "sac.pointer = ir\n"
    "sac.selectableValue = True\n"
    "wc.field = af\n"
    "wc.memory = ai\n"
    "wc.memoryLength = 2\n"
    "lt.switch = sw\n"
    "lt.array = af\n"
    "bf.connect(\"turnOn\", bfi, \"get\")\n"
    "bfi.connect(\"value1\", pr, \"bool\")\n"
    "bf.connect(\"allTurnedOn\", sac, \"setNext\")\n"
    "sac.connect(\"pointerValue\", cri, \"input\")\n"
    "cri.connect(\"Signal1\", wc, \"setDifferentRandom\")\n"
    "cri.connect(\"Signal3\", crv, \"input\")\n"
    "cri.connect(\"Signal8\", pr, \"int\")\n"
    "crv.connect(\"Signal2\", lt, \"copy\")\n"
    "crv.connect(\"Signal4\", sac, \"setPrev\")\n"
    "wc.connect(\"option\", bf, \"invert\")\n"
    "wc.connect(\"noOtherOption\", bf, \"shiftDown\")\n"
    // Table modes: tasks by priority drive a delayer under its owner, whose
    // output goes through a delayed call and a far send into a math box.
    "own = obj(67, \"Table.own\")\n"
    "dly = obj(68, \"Table.dly\")\n"
    "dc = obj(69, \"Table.dc\")\n"
    "fsi = obj(70, \"Table.fsi\")\n"
    "fri = obj(71, \"Table.fri\")\n"
    "fsf = obj(72, \"Table.fsf\")\n"
    "frf = obj(73, \"Table.frf\")\n"
    "tm = obj(74, \"Table.tm\")\n"
    "tk = obj(75, \"Table.tk\")\n"
    "tp = obj(76, \"Table.tp\")\n"
    "tu = obj(77, \"Table.tu\")\n"
    "tmi = obj(78, \"Table.tmi\")\n"
    "mn = obj(79, \"Table.mn\")\n"
    "w = obj(0, \"Table.w\")\n"
    "dly.Owner = own\n"
    "dly.timeout = 0.25\n"
    "dly.PauseMode = \"Pause\"\n"
    "fri.Sender = fsi\n"
    "frf.Sender = fsf\n"
    "tk.TaskManager = tm\n"
    "tp.TaskManager = tm\n"
    "tu.TaskManager = tm\n"
    "tk.priority = 20\n"
    "tp.priority = 10\n"
    "tu.priority = 30\n"
    "tmi.TaskManager = tm\n"
    "mn.number = in\n"
    "w.connect(\"int\", dly, \"input\")\n"
    "w.connect(\"void\", tp, \"Start\")\n"
    "w.connect(\"float\", fsf, \"Send\")\n"
    "w.connect(\"bool\", tk, \"Start\")\n"
    "w.connect(\"string\", tu, \"Start\")\n"
    "dly.connect(\"output\", dc, \"call\")\n"
    "dc.connect(\"delayedCall\", fsi, \"Send\")\n"
    "fri.connect(\"Receive\", mn, \"mul\")\n"
    "mn.connect(\"output\", pr, \"int\")\n"
    "frf.connect(\"Receive\", dly, \"multiplyRemainingTime\")\n"
    "tp.connect(\"Started\", own, \"activate\")\n"
    "tp.connect(\"Pause\", dly, \"pause\")\n"
    "tp.connect(\"Continue\", dly, \"cont\")\n"
    "tk.connect(\"Stopped\", tmi, \"getActivePriority\")\n"
    "tu.connect(\"InterruptNeed\", tm, \"forcedStopAll\")\n"
    "tu.connect(\"Stopped\", own, \"deactivate\")\n"
    "tm.connect(\"prioritySlotIsAlreadyUsed\", tm, \"stopThisPriority\")\n";

// Slots called on loaded values after the frames, with an argument of each
// slot's type.
struct SlotCall {
  // Short id of an object created by kTable, such as "in", "ir" or "dly"; CallSlots looks it up
  // with FindObjectByShortID and aborts when nothing answers, so each entry must use a name that
  // the table script assigns.
  const char* object;
  // Name of a slot on that object's class; a FindSlot miss aborts just as a missing object does,
  // instead of skipping the call.
  const char* slot;
};
// Called in this order, once per input, after the frames and before the save. A call may fire
// outputs wired in kTable, so each call acts on the state left by those before it. An object may
// appear more than once ("ir" three times, "bf" four times), and each of its entries is a separate
// call.
const SlotCall kCalls[] = {
    {"in", "inc1"},
    {"in", "pow"},
    {"in", "mod"},
    {"in", "div"},
    {"in", "test"},
    {"ir", "setRandom"},
    {"ir", "setDifferentRandom"},
    {"ir", "setMaxValue"},
    {"fr", "setRandom"},
    {"fr", "setMinValue"},
    {"fn", "test"},
    {"fn", "pow"},
    {"ir", "dec1"},
    {"vi", "div"},
    {"vf", "add"},
    {"ts", "test"},
    {"ts", "setLimit"},
    {"vt", "setLimit"},
    {"bf", "shiftUp"},
    {"bf", "setOn2"},
    {"bf", "setIntValue"},
    {"bf", "getIntValue"},
    {"bfi", "get"},
    {"sac", "setNext"},
    {"sac", "setPrev"},
    {"sac", "setRandom"},
    {"sac", "setDifferentRandom"},
    {"cri", "input"},
    {"crv", "input"},
    {"crv", "reset"},
    {"wc", "setDifferentRandom"},
    {"lt", "copy"},
    {"dly", "input"},
    {"dly", "ultraForce"},
    {"dc", "call"},
    {"tp", "Stop"},
    {"tu", "changePriority"},
    {"tm", "stopAll"},
    {"tmi", "getActivePriority"},
};

// Calls every entry of kCalls with a fixed argument picked by the slot's declared value type, so
// each slot handler meets a negative number or a short text on whatever state was loaded and run.
void CallSlots(VXEngine& engine) {
  for (const SlotCall& call : kCalls) {
    // Null when the table script made no object with this short id.
    VXTarget* object = engine.FindObjectByShortID(VXStr::Ref(call.object));
    // A missing object yields -1 here, so both kinds of miss reach the single abort below.
    const std::int32_t i = object != nullptr ? object->FindSlot(VXStr::Ref(call.slot)) : -1;
    // Aborting, rather than skipping, makes any mismatch between kCalls and kTable stop the run at
    // once instead of quietly dropping that call.
    if (i < 0) std::abort();
    // The index is known to be non-negative at this point, so the cast to unsigned keeps its
    // value.
    const VXSlotDesc slot = object->GetSlot(static_cast<std::uint32_t>(i));
    // valueType is a counted string, not a terminated one, so it is copied with its length before
    // it is compared with type names.
    const std::string type(slot.valueType.data, static_cast<std::size_t>(slot.valueType.length));
    // The default argument is a 64-bit integer, the same width FuzzGame::Call passes, and it is
    // negative so that integer slots also meet a value below zero.
    const std::int64_t integer = -1;
    // A negative fraction for float slots, so they too meet a value below zero that is not a whole
    // number.
    const float real = -0.5f;
    VXUcs2 text;
    // The same text that kTable writes into ts.limit, so ts.test can meet a string equal to the
    // limit, unless the loaded state replaced it.
    text.Set("KEY");
    // Every type name other than "float" and "VXUcs2", void and bool slots included, receives the
    // integer's address.
    const void* value = &integer;
    if (type == "float") value = &real;
    if (type == "VXUcs2") value = &text;
    // The setter is called as a connection would call it, so any outputs wired in kTable fire from
    // inside this call.
    slot.setter.Call(object, value);
  }
}

}  // namespace

// Loads the input bytes as a saved state into the fixed table, runs eight poked frames, calls the
// listed slots, fires the start signals, then saves, reloads and checks the result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs over 4096 bytes are skipped: the function returns 0 without building a table or running
  // anything.
  if (size > 4096) return 0;
  // The weighted choice draws from the process-wide generator: the same
  // input replays the same picks.
  Jy::goodRandom.setSeed(1);
  // A fresh bench for each input, so no object state carries over between inputs; only
  // process-wide values such as the generator do, which is why it is reseeded above.
  ScriptBench bench{ScriptBench::Options{}};
  // The script is fixed and not built from the input, so a failed load is a fault of the target
  // itself and aborts.
  if (!bench.LoadText(kTable)) std::abort();
  // The result of Restore is ignored: input bytes may be rejected, and the frames then run on
  // whatever state the engine holds after the attempt.
  bench.Restore(std::vector<std::uint8_t>(data, data + size));
  // Eight signal names with "int" four times; each one is poked on p, q and w before one frame
  // runs, so eight frames of 0.125 give one second of game time in total.
  const char* const signals[] = {"int", "bool", "int", "void", "int", "float", "int", "string"};
  for (const char* signal : signals) {
    // p reaches only the timer t: "void" goes to cont, "float" to setAlarmDelta, "bool" to pause
    // and "int" to alarmStatus. Over the loop the timer is paused, continued and given a delta,
    // and its alarm outputs then feed the constant chain.
    bench.Poke("p", signal, "0.25");
    // q feeds the counter, arrays, cases, switches, interpolators and math boxes wired in kTable;
    // an "int" poke of 3 reaches cnt.input, ca.input and mi.pow in the same call.
    bench.Poke("q", signal, "3");
    // Following the order of the signals, w runs dly.input, tk.Start, dly.input, tp.Start,
    // dly.input, fsf.Send, dly.input and finally tu.Start. The tasks therefore start at priority
    // 20, then 10, then 30, and the delayer is fed between those starts.
    bench.Poke("w", signal, "2");
    // Each frame advances time by 0.125, half of dly.timeout and a quarter of the 0.5 step ip is
    // set to take per frame.
    bench.Frame(0.125f);
  }
  // A last text poke, after the frames: "ab" reaches tx.getAllChars, whose chars loop through cvs
  // back into tx, and ab.input.
  bench.Poke("q", "string", "ab");
  // Runs after the frames, so the slot calls act on timers and interpolators that have already
  // moved.
  CallSlots(bench.Engine());
  // ss is wired to rep, whose four outputs reach vi.inc1, vt.test, vtf.test and vf.mul, so firing
  // the start signals runs that branch once more.
  StartSignal::StartAll(bench.Engine());
  // A load applies the classes' post-load rules (an interpolator within its
  // tolerance arrives, an unset integer constant becomes 0); the state they
  // leave must then load back unchanged.
  bench.Restore(bench.Save());
  FuzzSkeleton::CheckStateRoundTrip(bench.Engine());
  return 0;
}
