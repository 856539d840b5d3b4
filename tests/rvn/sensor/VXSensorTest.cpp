/*
 * Tests the core VXSensor through MaskSensor "s", whose physics masks the test sets each frame. It
 * covers the signals sent per frame and their order, listener callbacks (including a listener that
 * detaches itself), the Bag that hands out each ball once, enableProcess across framework
 * versions, Bag serialization in hotseat mode, a plain Sensor without physics, and the WireSensor
 * swing modes. Rig parses a table from text, connects each requested signal of "s" to a Note of
 * the same name, and Frame sets a mask and runs the sensor queue for 0.02 s. Notes and Listeners
 * both append to gLog, so their relative order can be checked.
 */
#include "rvn/sensor/VXSensor.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "table/physics/Ball.h"
#include "tests/rvn/sensor/MaskSensor.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/stock/StockObjects.h"

namespace {

// Written by Notes and Listeners alike; SetUp and Build clear it.
std::vector<std::string> gLog;

class Note : public VXTargetClass<Note, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Note>& type) {
    type.Name("Note");
    type.Slot<&Note::OnVoid>("v");
    type.Slot<&Note::OnInt>("i");
  }
  void OnVoid() { gLog.push_back(Name()); }
  void OnInt(const std::int64_t& v) { gLog.push_back(Name() + " " + std::to_string(v)); }

 private:
  // Drops the first six characters of the full name text, leaving the name the test gave the
  // object.
  std::string Name() { return StockTest::Text(GetName()).substr(6); }
};

using SensorTest::MaskSensor;

// Notes its callbacks; may detach itself from the sensor on entry.
class Listener : public VXTargetClass<Listener, VXSensorInterfaceBase> {
 public:
  // When set, EnteredCB removes this listener from the sensor while the sensor is still calling
  // its listeners.
  bool detachOnEntry = false;
  static void DescribeType(VXTypeBuilder<Listener>& type) { type.Name("TestListener"); }
  // The mask argument is logged as a number, so ball 1 appears as "in 2" and ball 0 as "out 1".
  void EnteredCB(VXSensor* sensor, std::int32_t mask) override {
    gLog.push_back(StockTest::Text(GetName()).substr(6) + " in " + std::to_string(mask));
    if (detachOnEntry) sensor->RemoveListener(this);
  }
  void LeftCB(VXSensor*, std::int32_t mask) override {
    gLog.push_back(StockTest::Text(GetName()).substr(6) + " out " + std::to_string(mask));
  }
};

class Rig : public VXEngine {
 public:
  // Only the hotseat test sets this, to switch the "HotseatSaveMode" flag on.
  bool hotseat = false;
  explicit Rig(std::int32_t version) : VXEngine(128, version, 1) {}
  // Answers true only for "HotseatSaveMode" and only while hotseat is set; every other flag reads
  // false.
  bool CheckUserFlag(const VXStr& name) override {
    return hotseat && VXCompareStr(name, VXStr::Ref("HotseatSaveMode")) == 0;
  }
  // "s", a MaskSensor, with its signals noted (each by a Note of its name).
  void Build(const std::vector<std::string>& lines,
             const std::vector<std::pair<std::string, std::string>>& on,
             std::vector<std::pair<std::string, std::string>> objects = {}) {
    // "s" is always the first object, ahead of the notes and any extra objects.
    objects.insert(objects.begin(), {"s", "MaskSensor"});
    std::vector<std::string> all = lines;
    for (const auto& [signal, slot] : on) {
      objects.emplace_back(signal, "Note");
      all.push_back("s.connect(\"" + signal + "\", " + signal + ", \"" + slot + "\")");
    }
    const std::string skeleton = StockTest::Skeleton(objects, all);
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    ASSERT_TRUE(ParseTxt(stream));
    PreInitialize();
    InitializeGeometry();
    Initialize();
    PostInitialize();
    Reset();
    gLog.clear();
  }
  MaskSensor* Sensor() { return static_cast<MaskSensor*>(FindObjectByShortID(VXStr::Ref("s"))); }
  void Frame(std::uint32_t mask) {
    Sensor()->Frame(mask);
    // The frame step is fixed at 0.02 s, since these tests use no timing.
    ProcessQueue(kProcessSensors, 0.02f);
  }
};

// The per-frame report signals, with the slot that matches each argument.
const std::vector<std::pair<std::string, std::string>> kReports = {
    {"entered", "v"}, {"enteredList", "i"}, {"leaved", "v"}, {"leavedList", "i"}, {"empty", "v"}};

class VXSensorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStockTypes();
    RegisterSensorTypes();
    VXRegisterTypes<Note, MaskSensor, Listener>();
    gLog.clear();
  }
};

TEST_F(VXSensorTest, ReportsFrameByFrame) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<std::uint32_t> frames;
    Log expected;
  };
  // Worked orders: 0x12 is balls 1 and 4, giving one "entered" and two list entries; a leave that
  // empties the sensor sends "leaved", then "empty", then the list entry; in the 0x1 to 0x2 change
  // ball 1's entry is reported before ball 0's leave, and nothing is empty.
  const std::vector<Case> cases = {
      {"in and out within one physics step: entered now, leaved next frame",
       {0x1, 0x0},
       {"entered", "enteredList 0", "leaved", "empty", "leavedList 0"}},
      {"two entries: one entered, the lower index first",
       {0x12},
       {"entered", "enteredList 1", "enteredList 4"}},
      {"a leave while another ball stays is not empty",
       {0x3, 0x2, 0x0},
       {"entered", "enteredList 0", "enteredList 1", "leaved", "leavedList 0", "leaved", "empty",
        "leavedList 1"}},
      {"entries come before leaves",
       {0x1, 0x2},
       {"entered", "enteredList 0", "entered", "enteredList 1", "leaved", "leavedList 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh engine at framework version 43, so no mask carries over between
    // cases.
    Rig rig(43);
    rig.Build({"s.processEnabled = True"}, kReports);
    for (const std::uint32_t mask : c.frames) rig.Frame(mask);
    EXPECT_EQ(gLog, c.expected);
  }
}

TEST_F(VXSensorTest, ListenersHearEntriesBeforeLeavesAndMayDetachThemselves) {
  Rig rig(43);
  rig.Build({}, {{"entered", "v"}, {"leaved", "v"}}, {{"a", "TestListener"}, {"b", "TestListener"}});
  auto* a = static_cast<Listener*>(rig.FindObjectByShortID(VXStr::Ref("a")));
  auto* b = static_cast<Listener*>(rig.FindObjectByShortID(VXStr::Ref("b")));
  VXSensor* sensor = rig.Sensor();
  // Without a listener nor enableProcess the sensor stays silent.
  rig.Frame(0x1);
  EXPECT_TRUE(gLog.empty());
  EXPECT_TRUE(sensor->AddListener(a));
  // Adding the same listener twice returns false the second time.
  EXPECT_FALSE(sensor->AddListener(a));
  EXPECT_TRUE(sensor->AddListener(b));
  a->detachOnEntry = true;
  rig.Frame(0x2);
  // 0x1 to 0x2 means ball 1 enters and ball 0 leaves: the "entered" signal comes before the
  // listener callbacks, and "a" has detached itself during its own entry callback, so only "b"
  // hears the leave.
  EXPECT_EQ(gLog, (std::vector<std::string>{"entered", "a in 2", "b in 2", "leaved", "b out 1"}));
  gLog.clear();
  sensor->RemoveListener(b);
  // Removing the last listener leaves processing off, so the next frame's leave is not reported at
  // all.
  EXPECT_FALSE(sensor->processEnabled);
  rig.Frame(0x0);
  EXPECT_TRUE(gLog.empty());
}

TEST_F(VXSensorTest, TheBagHandsOutBallsZeroToFourteenOnce) {
  Rig rig(43);
  rig.Build({"s.processEnabled = True"}, {{"insideList", "i"}, {"nothingInside", "v"}});
  VXSensor* sensor = rig.Sensor();
  // Balls 2 and 5 plus the filled marker; each call hands out the lowest ball and removes it, and
  // the third call finds no ball.
  sensor->Bag = (1 << 2) | (1 << 5) | VXSensor::kFilledMarker;
  for (int i = 0; i < 3; ++i) StockTest::Call(sensor, "getSafeInsideListFirst");
  EXPECT_EQ(gLog, (std::vector<std::string>{"insideList 2", "insideList 5", "nothingInside"}));
  gLog.clear();
  // Only balls 0 to 14 are handed out, so ball 20 alone reads as nothing inside.
  sensor->Bag = 1 << 20;
  StockTest::Call(sensor, "getSafeInsideListFirst");
  EXPECT_EQ(gLog, std::vector<std::string>{"nothingInside"});
  // The other queries read the physics sensor.
  gLog.clear();
  // 0x28 is balls 3 and 5; the list queries read this physics mask, not the bag.
  rig.Frame(0x28);
  gLog.clear();
  StockTest::Call(sensor, "getInsideList");
  StockTest::Call(sensor, "getInsideListFirst");
  EXPECT_EQ(gLog, (std::vector<std::string>{"insideList 3", "insideList 5", "insideList 3"}));
}

TEST_F(VXSensorTest, EnableTwiceKeepsTheBagFromFrameworkElevenOnly) {
  for (const std::int32_t version : {10, 11}) {
    SCOPED_TRACE(version);
    Rig rig(version);
    rig.Build({}, {});
    MaskSensor* sensor = rig.Sensor();
    // The mask is set without running the queue, so enableProcess reads balls 0 and 1 as inside
    // and fills the bag from them.
    sensor->Frame(0x3);
    StockTest::Call(sensor, "enableProcess");
    EXPECT_EQ(sensor->Bag, 0x3 | VXSensor::kFilledMarker);
    sensor->Frame(0x4);
    StockTest::Call(sensor, "enableProcess");
    // A second enableProcess with ball 2 inside refills the bag before version 11; from 11 on the
    // first bag is kept.
    EXPECT_EQ(sensor->Bag, (version >= 11 ? 0x3 : 0x4) | VXSensor::kFilledMarker);
    StockTest::Call(sensor, "disableProcess");
    // disableProcess empties the bag and clears the marker too.
    EXPECT_EQ(sensor->Bag, 0);
  }
}

TEST_F(VXSensorTest, APlainSensorReadsEmpty) {
  Rig rig(43);
  // A plain Sensor has no physics sensor, so it reads zero for entered, left and inside, and
  // getInside answers "nothingInside".
  const std::string skeleton =
      StockTest::Skeleton({{"plain", "Sensor"}, {"none", "Note"}},
                          {"plain.processEnabled = True", "plain.connect(\"nothingInside\", none, \"v\")"});
  Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
  ASSERT_TRUE(rig.ParseTxt(stream));
  rig.PreInitialize();
  rig.InitializeGeometry();
  rig.Initialize();
  rig.Reset();
  auto* plain = static_cast<VXSensor*>(rig.FindObjectByShortID(VXStr::Ref("plain")));
  rig.ProcessQueue(kProcessSensors, 0.02f);
  StockTest::Call(plain, "getInside");
  EXPECT_EQ(plain->Entered() | plain->Leaved() | plain->Inside(), 0u);
  EXPECT_EQ(gLog, std::vector<std::string>{"none"});
}

TEST_F(VXSensorTest, TheBagStaysOutOfAHotseatPlayersState) {
  Rig rig(43);
  rig.Build({}, {});
  const VXTargetDesc* desc = rig.Sensor()->GetDesc();
  const VXPropertyDesc* bag = nullptr;
  for (const VXPropertyDesc& property : desc->properties) {
    // The property list is searched by name because Bag is looked up through the type's
    // description.
    if (VXCompareStr(property.name, VXStr::Ref("Bag")) == 0) bag = &property;
  }
  ASSERT_NE(bag, nullptr);
  // Bag is saved normally and left out only while the hotseat flag is on.
  EXPECT_TRUE(rig.Sensor()->IsPropertySerializable(*bag));
  rig.hotseat = true;
  EXPECT_FALSE(rig.Sensor()->IsPropertySerializable(*bag));
}

// A wire already swung this frame meets a ball far from its rest line:
// only the older mode reports it.
TEST_F(VXSensorTest, Rvn2ModeReportsOnlyBallsThatTouchTheWire) {
  // Each mode gets its own engine; only InitializeGeometry is needed to create the wire.
  for (const bool rvn2 : {true, false}) {
    SCOPED_TRACE(rvn2);
    Rig rig(43);
    const std::string skeleton = StockTest::Skeleton(
        {{"w", "WireSensor"}}, {std::string("w.rvn2_mode = ") + (rvn2 ? "True" : "False")});
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    ASSERT_TRUE(rig.ParseTxt(stream));
    rig.InitializeGeometry();
    auto* wire = static_cast<VXWireSensor*>(rig.FindObjectByShortID(VXStr::Ref("w")));
    ASSERT_NE(wire->GetWire(), nullptr);
    // The wire's step count is the class's kSwingSteps.
    EXPECT_EQ(wire->GetWire()->stepCount, VXWireSensor::kSwingSteps);
    Physics::Ball ball;
    ball.radius = 0.0135f;
    ball.position = Jy::Point3_float(0.5f, 0.5f, 0.5f);
    // Step 5 puts the wire partway through its swing while the ball sits at (0.5, 0.5, 0.5);
    // update reports it only when rvn2_mode is off.
    wire->GetWire()->step = 5;
    EXPECT_EQ(wire->GetWire()->update(ball), !rvn2);
  }
}

}  // namespace
