#pragma once

// A running table of the script-only form (no host, no display device) for
// the ball classes: the script's objects, then its property and connection
// lines. "Rec" objects note what reaches them.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "rvn/balls/BallTypes.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/tilt/NudgeManager.h"
#include "tests/rvn/RequiredObjects.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/stock/StockObjects.h"

namespace BallsTest {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Notes "<name>" or "<name> <value>" for every call.
class Rec : public VXTargetClass<Rec, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Rec>& type) {
    type.Name("Rec");
    type.Slot<&Rec::OnVoid>("v");
    type.Slot<&Rec::OnInt>("i");
    type.Slot<&Rec::OnFloat>("f");
    type.Slot<&Rec::OnBool>("b");
  }
  void OnVoid() { Note(""); }
  void OnInt(const std::int64_t& v) { Note(" " + std::to_string(v)); }
  void OnFloat(const float& v) {
    char text[32];
    std::snprintf(text, sizeof text, " %g", static_cast<double>(v));
    Note(text);
  }
  void OnBool(const bool& v) { Note(v ? " true" : " false"); }

 private:
  void Note(const std::string& value) { Log().push_back(StockTest::Text(GetName()).substr(6) + value); }
};

// A sensor whose masks the test sets, frame by frame.
class FakeSensor : public VXTargetClass<FakeSensor, VXSensor> {
 public:
  Physics::Sensor physics;
  static void DescribeType(VXTypeBuilder<FakeSensor>& type) { type.Name("FakeSensor"); }
  void Initialize() override { SetPhysicsSensor(&physics); }
  // The balls inside from now on.
  void Put(std::uint32_t mask) {
    physics.previousMask = physics.currentMask;
    physics.currentMask = mask;
  }
};

// The game every table has: "nudge", "score", "bm" (the ball manager),
// "house" and "lane" sensors, "launcher" and "saver" of these types ("" for
// none), and the other required objects of the types registered so far
// unless `required` is off (a test of the refusal).
struct Game {
  std::string launcher = "PlungerLauncher";
  std::string saver = "BallSaver";
  bool house = true;
  bool required = true;
};

// The game's own script classes.
inline void RegisterGameTypes() {
  RegisterStockTypes();
  RegisterDotMatrixTypes();
  RegisterRuntimeTypes();
  RegisterTiltTypes();
  RegisterScoreBoardTypes();
  RegisterSensorTypes();
  RegisterBallsTypes();
}

// And the tests' own.
inline void RegisterAll() {
  RegisterGameTypes();
  VXRegisterTypes<Rec, FakeSensor>();
}

// Refuses the table (null) when parsing or initialising fails, reporting why.
struct Table {
  std::unique_ptr<VXTable> table;
  std::string error;

  Table(const std::vector<std::pair<std::string, std::string>>& objects,
        const std::vector<std::string>& lines, void (*beforeInitialize)(VXTable&) = nullptr,
        const Game& game = {}, RVNMultiplayerMode mode = kMultiplayerSingle) {
    RegisterAll();
    Log().clear();
    table = std::make_unique<VXTable>(256, 43, 2, nullptr);
    table->SetMultiplayerMode(mode);
    std::vector<std::pair<std::string, std::string>> all = {{"physics", "TablePyhicsDescriptor"},
                                                            {"nudge", "NudgeManager"},
                                                            {"score", "ScoreBoard"},
                                                            {"bm", "BallManager"},
                                                            {"house", "FakeSensor"},
                                                            {"lane", "FakeSensor"}};
    std::vector<std::string> setup;
    if (!game.launcher.empty()) {
      all.emplace_back("launcher", game.launcher);
      if (game.house) setup.push_back("launcher.ballHouse = house");
      if (game.launcher == "Launcher") setup.push_back("launcher.ballin_sensor = lane");
    }
    if (!game.saver.empty()) all.emplace_back("saver", game.saver);
    all.insert(all.end(), objects.begin(), objects.end());
    if (game.required) RvnTest::AddRequiredObjects(all);
    setup.insert(setup.end(), lines.begin(), lines.end());
    const std::string skeleton = StockTest::Skeleton(all, setup);
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    if (!table->LoadScriptText(stream)) {
      error = "the script does not parse";
      return;
    }
    if (beforeInitialize != nullptr) beforeInitialize(*table);
    if (!table->InitializeTable()) {
      const Jy::String& why = table->GetLoadError();
      error = std::string(why.data, static_cast<std::size_t>(why.length));
    }
  }
  bool Ok() const { return error.empty(); }
  template <class T>
  T* Get(const char* name) {
    return static_cast<T*>(table->FindObjectByShortID(VXStr::Ref(name)));
  }
  void Frame(float dt = 0.02f) { table->Process(dt); }
  PlatformLib::PPtr<PlatformLib::DataBuffer> Save() {
    PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(256 * 1024));
    DataBufferIOHandler out(buffer);
    table->Save(out);
    return buffer;
  }
  bool Load(const PlatformLib::PPtr<PlatformLib::DataBuffer>& buffer) {
    DataBufferIOHandler in(buffer);
    return table->LoadState(in, false);
  }
};

// Connects every signal to the recorder of the same name's slot: ("on",
// "v") gives `<object>.connect("on", on, "v")` and the "Rec" object "on".
inline void Watch(const std::string& object, const std::vector<std::pair<std::string, std::string>>& signals,
                  std::vector<std::pair<std::string, std::string>>& objects,
                  std::vector<std::string>& lines) {
  for (const auto& [signal, slot] : signals) {
    objects.emplace_back(signal, "Rec");
    lines.push_back(object + ".connect(\"" + signal + "\", " + signal + ", \"" + slot + "\")");
  }
}

inline std::vector<std::string> TakeLog() {
  std::vector<std::string> log = std::move(Log());
  Log().clear();
  return log;
}

}  // namespace BallsTest
