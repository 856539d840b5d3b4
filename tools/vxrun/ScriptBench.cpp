/*
 * Hosts a script engine for tests. BenchEngine adds user flags taken from the options and a log;
 * Probe objects write to that log when their slots are called; Poke objects expose signals that
 * ScriptBench::Poke raises from text. A skeleton must be loaded first, because Engine, Log, Frame,
 * Poke, Save and Restore all dereference the engine a load creates. Each load fills the string
 * tables, replaces the engine and, when parsing succeeds, runs the start-up sequence. Frame then
 * drives the queues on the virtual clock, and Save and Restore move the engine's state through a
 * byte buffer.
 */
#include "tools/vxrun/ScriptBench.h"

#include <cstdio>
#include <cstdlib>

#include "jy/core/Utf8Util.h"
#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "rvn/RVNInterface.h"
#include "shell/StringTable.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXResource.h"
#include "vornix/VXTargetClass.h"
#include "vornix/stock/DelayedCalls.h"
#include "vornix/stock/StockObjects.h"

class ScriptBench::BenchEngine : public VXEngine {
 public:
  // Each load builds a new engine, so each one starts from the seed in the options.
  BenchEngine(const Options& options)
      : VXEngine(4096, options.engineVersion, options.debugLevel), mOptions(options) {
    SetRandomSeed(options.seed);
  }
  // Only the two names held in the options are answered; every other flag reads false.
  bool CheckUserFlag(const VXStr& flag) override {
    const std::string name(flag.data, static_cast<std::size_t>(flag.length));
    if (name == "HotseatSaveMode") return mOptions.hotseat;
    if (name == "GodMode") return mOptions.godMode;
    return false;
  }
  // Lines read "<clock> <object> <slot>" with the clock to four decimals, plus " value" when value
  // is non-empty, e.g. "1.2500 p float 2.0000". A void call ends after the slot.
  void Note(const VXTarget* object, const char* slot, const std::string& value) {
    char clock[32];
    std::snprintf(clock, sizeof clock, "%.4f", static_cast<double>(GetGameClock()));
    const VXStr& name = object->GetName();
    mLog.push_back(std::string(clock) + " " + std::string(name.data, static_cast<std::size_t>(name.length)) +
                   " " + slot + (value.empty() ? "" : " " + value));
  }

  // The engine keeps its own copy of the options, so SetHotseat has to change this copy as well as
  // the bench's.
  Options mOptions;
  std::vector<std::string> mLog;
};

namespace {

std::string Utf8(const VXUcs2& text) {
  // The string is sized by encodedSize first, then filled in place.
  std::string out(static_cast<std::size_t>(Jy::Utf8Util::encodedSize(text.data, text.length)), '\0');
  Jy::Utf8Util::encode(text.data, text.length, reinterpret_cast<std::uint8_t*>(out.data()),
                       static_cast<std::int32_t>(out.size()));
  return out;
}

// Logs every value it receives, with the clock.
class Probe : public VXTargetClass<Probe, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Probe>& type) {
    type.Name("Probe");
    type.Slot<&Probe::OnVoid>("void");
    type.Slot<&Probe::OnBool>("bool");
    type.Slot<&Probe::OnInt>("int");
    type.Slot<&Probe::OnFloat>("float");
    type.Slot<&Probe::OnString>("string");
  }
  void OnVoid() { Bench().Note(this, "void", ""); }
  void OnBool(const bool& value) { Bench().Note(this, "bool", value ? "true" : "false"); }
  void OnInt(const std::int64_t& value) { Bench().Note(this, "int", std::to_string(value)); }
  void OnFloat(const float& value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
    Bench().Note(this, "float", text);
  }
  // Strings are logged in double quotes, so an empty string still shows as "".
  void OnString(const VXUcs2& value) {
    std::string quoted(1, '"');
    quoted += Utf8(value);
    quoted += '"';
    Bench().Note(this, "string", quoted);
  }

 private:
  // Probes live only in bench engines.
  ScriptBench::BenchEngine& Bench() { return *static_cast<ScriptBench::BenchEngine*>(GetEngine()); }
};

// Raises its signals when the bench pokes them.
class Poke : public VXTargetClass<Poke, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Poke>& type) {
    type.Name("Poke");
    type.Signal<VXVoid>("void");
    type.Signal<bool>("bool");
    type.Signal<std::int64_t>("int");
    type.Signal<float>("float");
    type.Signal<VXUcs2>("string");
  }
};

VX_DEFINE_TYPE_REGISTRATION(RegisterProbeTypes, Probe, Poke)

void Fill(StringTable& table, const std::vector<std::pair<std::string, std::string>>& entries) {
  // Each entry is converted from UTF-8 to UCS-2 as it is added, and the table is sorted once after
  // all of them.
  table.initialize();
  for (const auto& [key, text] : entries) {
    VXUcs2 units;
    units.Set(text.c_str());
    table.addData(Jy::PureString(key.c_str(), static_cast<std::int32_t>(key.size())), units.view());
  }
  table.sort();
}

}  // namespace

// Every ScriptBench constructor calls this, so a process that creates several benches registers
// the types each time.
void RegisterBenchTypes() {
  VXRegisterResourceTypes();
  RegisterStockTypes();
  RegisterProbeTypes();
}

ScriptBench::ScriptBench(const Options& options) : mOptions(options) {
  RegisterBenchTypes();
  VXInterface::CreateInterface<RVNInterface>();
}
// The table's shutdown forgets its pending delayed calls.
ScriptBench::~ScriptBench() {
  if (mEngine) DelayedCallBase::ResetDelayedCalls(mEngine.get());
}

VXEngine& ScriptBench::Engine() { return *mEngine; }
const std::vector<std::string>& ScriptBench::Log() const { return mEngine->mLog; }
void ScriptBench::ClearLog() { mEngine->mLog.clear(); }
// The stored options shape the engine built by the next load; the running engine's copy is updated
// too.
void ScriptBench::SetHotseat(bool on) {
  mOptions.hotseat = on;
  if (mEngine) mEngine->mOptions.hotseat = on;
}

bool ScriptBench::LoadText(const std::string& skeleton) {
  // The tables are filled before the new engine is built, and assigning the new engine destroys
  // any engine from an earlier load.
  FillStringTables();
  mEngine = std::make_unique<ScriptBench::BenchEngine>(mOptions);
  Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
  return Start(mEngine->ParseTxt(stream));
}

bool ScriptBench::LoadBinary(const std::vector<std::uint8_t>& skeleton) {
  FillStringTables();
  mEngine = std::make_unique<ScriptBench::BenchEngine>(mOptions);
  Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
  return Start(mEngine->ParseBin(stream));
}

void ScriptBench::FillStringTables() {
  Fill(tableStringTable, mOptions.strings);
  Fill(tableStringTable_eng, mOptions.englishStrings);
}

// A refused skeleton leaves the new engine unstarted and sets the error; success clears any
// earlier error.
bool ScriptBench::Start(bool parsed) {
  if (!parsed) {
    mError = "the skeleton was refused";
    return false;
  }
  mError.clear();
  // The save version is set before initialisation, and the start-up steps then run in this fixed
  // order.
  mEngine->SetSaveVersion(static_cast<std::int32_t>(kSaveVersion));
  mEngine->PreInitialize();
  mEngine->InitializeGeometry();
  mEngine->Initialize();
  mEngine->PostInitialize();
  mEngine->Reset();
  // Dropping pending delayed calls here means calls queued during start-up are not emitted by the
  // first Frame.
  DelayedCallBase::ResetDelayedCalls(mEngine.get());
  return true;
}

void ScriptBench::Frame(float dt) {
  static constexpr VXProcessableType kOrder[] = {
      kProcessController,         kProcessTimers, kProcessSensors, kProcessMechanisms, kProcessLightEffects,
      kProcessResourceInterfaces, kProcessSound};
  // The clock moves before any queue runs, so the whole frame's processing sees the new time.
  // Delayed calls follow the queues, and the hook runs last, only when set.
  mEngine->AdvanceGameClock(dt);
  for (VXProcessableType type : kOrder) mEngine->ProcessQueue(type, dt);
  DelayedCallBase::ProcessDelayedCalls(mEngine.get());
  if (endOfFrame) endOfFrame();
}

bool ScriptBench::Poke(const std::string& object, const std::string& signal, const std::string& value) {
  // Binary skeletons name objects by their full names only.
  VXTarget* poke = mEngine->FindObjectByShortID(VXStr::Ref(object.c_str()));
  if (poke == nullptr) poke = mEngine->FindObjectByID(VXStr::Ref(object.c_str()));
  if (poke == nullptr) return false;
  // A negative index means the object has no signal of that name.
  const std::int32_t i = poke->FindSignal(VXStr::Ref(signal.c_str()));
  if (i < 0) return false;
  const VXSignalDesc port = poke->GetSignal(static_cast<std::uint32_t>(i));
  const std::string type(port.valueType.data, static_cast<std::size_t>(port.valueType.length));
  // The value text is read by the signal's type name. bool accepts "true", "True" or "1" and is
  // false otherwise. Integers and floats parse the leading numeric part of the text, giving 0 when
  // there is none. Any other type is raised with no value.
  if (type == "bool") {
    poke->Raise(i, value == "true" || value == "True" || value == "1");
  } else if (type == "Jy::s64") {
    poke->Raise(i, static_cast<std::int64_t>(std::strtoll(value.c_str(), nullptr, 10)));
  } else if (type == "float") {
    poke->Raise(i, std::strtof(value.c_str(), nullptr));
  } else if (type == "VXUcs2") {
    VXUcs2 text;
    text.Set(value.c_str());
    poke->Raise(i, text);
  } else {
    poke->Raise(i);
  }
  return true;
}

std::vector<std::uint8_t> ScriptBench::Save() {
  // The buffer is created with a size of 1 << 20 (1 MiB), and only the bytes up to the handler's
  // final position are returned.
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(1 << 20));
  DataBufferIOHandler out(buffer);
  mEngine->Save(out);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer->GetData());
  return std::vector<std::uint8_t>(bytes, bytes + out.GetPosition());
}

bool ScriptBench::Restore(const std::vector<std::uint8_t>& state) {
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(state.data(), static_cast<std::uint32_t>(state.size()));
  // A stored state holds no pending calls: those of the running table go.
  DelayedCallBase::ResetDelayedCalls(mEngine.get());
  return mEngine->Load(in, true);
}
