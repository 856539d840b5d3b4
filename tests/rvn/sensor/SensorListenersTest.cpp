/*
 * Tests the script sensor listeners (SensorInterface, Bits2Balls, BallSelector and Ramp) on an
 * engine with no table physics. Rig builds a table from object and line lists, always adding an
 * owner "mode" and three MaskSensor objects "h", "t" and "o" whose masks the test sets by hand.
 * Each watched (object, signal, slot) is connected to an LNote named after the signal, and the
 * note appends that name and any argument to gLog. A test calls Build, then drives it with Call
 * and Frame, and reads and empties the log with Take after each step.
 */
#include "rvn/sensor/SensorListeners.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "rvn/sensor/Ramp.h"
#include "tests/rvn/sensor/MaskSensor.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/stock/StockObjects.h"

namespace {

// Shared by every LNote in the running test; SetUp, Build and Take each leave it empty.
std::vector<std::string> gLog;

class LNote : public VXTargetClass<LNote, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<LNote>& type) {
    type.Name("LNote");
    type.Slot<&LNote::OnVoid>("v");
    type.Slot<&LNote::OnInt>("i");
    type.Slot<&LNote::OnBool>("b");
  }
  void OnVoid() { gLog.push_back(Name()); }
  void OnInt(const std::int64_t& v) { gLog.push_back(Name() + " " + std::to_string(v)); }
  void OnBool(const bool& v) { gLog.push_back(Name() + (v ? " true" : " false")); }

 private:
  // The expected logs use the bare names from the watch lists, so the first six characters of the
  // object's full name text are dropped.
  std::string Name() { return StockTest::Text(GetName()).substr(6); }
};

using SensorTest::MaskSensor;

// An engine with sensors, an owner "mode" and the test's objects; each
// (object, signal, slot) watched by a note named after the signal.
class Rig : public VXEngine {
 public:
  // The framework version defaults to 20; the old-ramp test passes 5 and 6 to compare behaviours.
  explicit Rig(std::int32_t version = 20) : VXEngine(256, version, 1) {}
  void Build(std::vector<std::pair<std::string, std::string>> objects, std::vector<std::string> lines,
             const std::vector<std::vector<std::string>>& watch) {
    // The fixed objects go first, so the test's own objects and lines can name "mode", "h", "t"
    // and "o".
    objects.insert(
        objects.begin(),
        {{"mode", "ResourceOwner"}, {"h", "MaskSensor"}, {"t", "MaskSensor"}, {"o", "MaskSensor"}});
    // Each watch entry is {object, signal, slot}: a note named after the signal is added, and a
    // connect line routes the signal to that note's slot.
    for (const auto& w : watch) {
      objects.emplace_back(w[1], "LNote");
      lines.push_back(w[0] + ".connect(\"" + w[1] + "\", " + w[1] + ", \"" + w[2] + "\")");
    }
    const std::string skeleton = StockTest::Skeleton(objects, lines);
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    ASSERT_TRUE(ParseTxt(stream));
    PreInitialize();
    InitializeGeometry();
    // Initialization runs in this fixed order and ends with Reset, as on a loaded table; the log
    // is then cleared so nothing from setup reaches a test.
    Initialize();
    PostInitialize();
    Reset();
    gLog.clear();
  }
  template <class T>
  T* Get(const char* name) {
    // The cast is unchecked: the caller must ask for the type the object really has.
    return static_cast<T*>(FindObjectByShortID(VXStr::Ref(name)));
  }
  VXResourceOwner* Mode() { return Get<VXResourceOwner>("mode"); }
  template <class T = std::int64_t>
  void Call(const char* object, const char* slot, const T& value = T{}) {
    // The value defaults to a zero int64, so slots with no argument can be called as Call(object,
    // slot); a failing ASSERT only returns from this helper.
    ASSERT_TRUE(StockTest::Call(FindObjectByShortID(VXStr::Ref(object)), slot, value))
        << object << "." << slot;
  }
  // One frame: the clock moves on, then the sensors report.
  void Frame(float dt, std::uint32_t head, std::uint32_t tail = 0, std::uint32_t off = 0) {
    // The clock moves before the masks change, so anything the sensors report this frame sees the
    // new time; the ramp's timing cases rely on this.
    AdvanceGameClock(dt);
    Get<MaskSensor>("h")->Frame(head);
    Get<MaskSensor>("t")->Frame(tail);
    Get<MaskSensor>("o")->Frame(off);
    // Only the sensor queue runs, with the same step; each MaskSensor has already shifted its old
    // mask to previousMask, so entries and leaves are the difference between the two.
    ProcessQueue(kProcessSensors, dt);
  }
  std::vector<std::string> Take() { return std::exchange(gLog, {}); }
};

using Log = std::vector<std::string>;

class SensorListenersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStockTypes();
    VXRegisterResourceTypes();
    RegisterSensorTypes();
    VXRegisterTypes<LNote, MaskSensor>();
    gLog.clear();
  }
};

// Every SensorInterface signal the tests read, each routed to the LNote slot that matches its
// argument type.
const std::vector<std::vector<std::string>> kListenerSignals = {
    {"l", "entered", "v"},       {"l", "enteredList", "i"}, {"l", "leaved", "v"},
    {"l", "leavedList", "i"},    {"l", "empty", "v"},       {"l", "insideFirst", "i"},
    {"l", "nothingInside", "v"}, {"l", "ballInside", "b"},  {"l", "bagBits", "i"}};

TEST_F(SensorListenersTest, SwitchingReportsTheBallsInsideAndFollowsTheOwner) {
  Rig rig;
  rig.Build({{"l", "SensorInterface"}}, {"l.sensor = h", "l.Owner = mode", "l.OffLeaved = True"},
            kListenerSignals);
  // Two balls lie in the sensor before the listener is switched on.
  rig.Frame(0.02f, 0b1010);
  rig.Take();
  rig.Call("l", "setOn");  // the owner does not run yet: only remembered
  EXPECT_EQ(rig.Take(), Log{});
  EXPECT_FALSE(rig.Get<VXSensorInterface>("l")->State);
  rig.Call("mode", "activate");  // continues nothing; setOn again now that it runs
  rig.Call("l", "setOn");
  // Switching on reports the balls already inside: one "entered", then one "enteredList" per ball,
  // lowest index first.
  EXPECT_EQ(rig.Take(), (Log{"entered", "enteredList 1", "enteredList 3"}));
  // Ball 1 leaves: reported, the sensor is not empty.
  rig.Frame(0.02f, 0b1000);
  EXPECT_EQ(rig.Take(), (Log{"leaved", "leavedList 1"}));
  // Off with one ball inside: it is reported as left, no "empty".
  rig.Call("l", "setOff");
  // With OffLeaved set, switching off reports the remaining ball 3 as left, and the listener is
  // detached from the sensor.
  EXPECT_EQ(rig.Take(), (Log{"leaved", "leavedList 3"}));
  EXPECT_EQ(rig.Get<MaskSensor>("h")->Listeners.count, 0);

  // On, then the owner pauses: detached; on Continue it attaches again and
  // reports the balls inside.
  rig.Call("l", "setOn");
  rig.Take();
  // The pause detaches the listener, so ball 0 entering in the next frame (0b1001) is not
  // reported.
  rig.Mode()->Pause(false);
  EXPECT_EQ(rig.Get<MaskSensor>("h")->Listeners.count, 0);
  rig.Frame(0.02f, 0b1001);
  EXPECT_EQ(rig.Take(), Log{});
  rig.Mode()->Continue();
  // Continue reports the current contents, balls 0 and 3, as entered.
  EXPECT_EQ(rig.Take(), (Log{"entered", "enteredList 0", "enteredList 3"}));
}

TEST_F(SensorListenersTest, QueriesAnswerOnlyWhileOnButTheBagAlways) {
  Rig rig;
  rig.Build({{"l", "SensorInterface"}}, {"l.sensor = h", "l.Owner = mode"}, kListenerSignals);
  rig.Call("mode", "activate");
  // Ball 1 is inside the physics sensor, but the bag is then set by hand to balls 1 and 3.
  rig.Frame(0.02f, 0b10);
  rig.Take();
  rig.Get<MaskSensor>("h")->Bag = 0b1010;
  // Off: "getSafeInsideFirst" takes ball 1 from the bag and says nothing.
  rig.Call("l", "getSafeInsideFirst");
  rig.Call("l", "isBallInside", std::int64_t{33});
  EXPECT_EQ(rig.Take(), Log{});
  EXPECT_EQ(rig.Get<MaskSensor>("h")->Bag, 0b1000);
  // 32 + 5 names ball 5 the same way 33 names ball 1; the bag becomes 0b1000 | 0b100000, which is
  // 40.
  rig.Call("l", "insertToBag", std::int64_t{32 + 5});
  rig.Call("l", "getBagBits");
  EXPECT_EQ(rig.Take(), Log{"bagBits 40"});
  // Switching on enables the sensor, which fills its bag from the balls
  // inside: ball 1.
  rig.Call("l", "setOn");
  rig.Take();
  // 33 asks for ball 1, which is inside.
  rig.Call("l", "isBallInside", std::int64_t{33});
  rig.Call("l", "isBallInside", std::int64_t{2});
  // The first query hands out ball 1 and removes it from the bag; the next two find the bag empty
  // and answer "nothingInside".
  rig.Call("l", "getSafeInsideFirst");
  rig.Call("l", "getSafeInsideFirst");
  rig.Call("l", "getSafeInsideFirst");
  EXPECT_EQ(rig.Take(),
            (Log{"ballInside true", "ballInside false", "insideFirst 1", "nothingInside", "nothingInside"}));
}

TEST_F(SensorListenersTest, Bits2BallsAndBallSelectorWithoutATable) {
  Rig rig;
  rig.Build({{"b", "Bits2Balls"}, {"s", "BallSelector"}}, {},
            {{"b", "balls", "i"},
             {"b", "first", "i"},
             {"b", "count", "i"},
             {"b", "empty", "v"},
             {"s", "topBall", "i"},
             {"s", "noBall", "v"}});
  // For 0b1010 each set bit gives "balls", the first one also gives "first", and "count" comes
  // last; a zero mask gives count 0 and "empty".
  const std::vector<std::pair<std::int64_t, Log>> cases = {
      {0b1010, {"balls 1", "first 1", "balls 3", "count 2"}},
      {0, {"count 0", "empty"}},
      // Only the low 32 bits are read.
      {std::int64_t{1} << 40, {"count 0", "empty"}},
  };
  for (const auto& [mask, expected] : cases) {
    rig.Call("b", "bits", mask);
    EXPECT_EQ(rig.Take(), expected) << mask;
  }
  // High bits only: a mask that is not 0 but names no ball.
  rig.Call("s", "getTopBallfromBits", std::int64_t{1} << 40);
  rig.Call("s", "getTopBallfromBitsBy_Z", std::int64_t{0});
  // A nonzero mask with no low bit set answers topBall -1, while a zero mask answers "noBall".
  EXPECT_EQ(rig.Take(), (Log{"topBall -1", "noBall"}));
}

const std::vector<std::vector<std::string>> kRampSignals = {{"r", "hit", "v"}, {"r", "hitWithBall", "i"}};

// One ramp scenario; every expected log is compared in full, so an extra signal fails the case.
struct RampCase {
  const char* what;
  // Per frame: clock step, head, tail and off masks.
  std::vector<std::vector<float>> frames;
  Log expected;
};

TEST_F(SensorListenersTest, RampShots) {
  // Frames start at clock 0; the first moves it to 10.0.
  const std::vector<RampCase> cases = {
      {"head at 10.0, tail at 12.9: a hit; the tail again at 13.0: nothing",
       {{10.0f, 1, 0, 0}, {2.9f, 0, 1, 0}, {0.05f, 0, 0, 0}, {0.05f, 0, 1, 0}},
       {"hit", "hitWithBall 0"}},
      {"tail at 13.0: too late", {{10.0f, 1, 0, 0}, {3.0f, 0, 1, 0}}, {}},
      {"off between", {{10.0f, 1, 0, 0}, {1.0f, 0, 0, 1}, {1.0f, 0, 1, 0}}, {}},
      {"the later head entry counts",
       {{10.0f, 1, 0, 0}, {2.0f, 0, 0, 0}, {0.5f, 1, 0, 0}, {2.9f, 0, 1, 0}},
       {"hit", "hitWithBall 0"}},
      {"two balls, each its own shot",
       {{10.0f, 0b10, 0, 0}, {1.0f, 0b100, 0, 0}, {1.0f, 0b100, 0b10, 0}, {1.0f, 0, 0b110, 0}},
       {"hit", "hitWithBall 1", "hit", "hitWithBall 2"}},
  };
  for (const RampCase& c : cases) {
    // Each case gets a fresh engine, so its clock starts at 0 and no entry times carry over.
    Rig rig;
    rig.Build({{"r", "Ramp"}}, {"r.head = h", "r.tail = t", "r.off = o", "r.Owner = mode", "r.AutoOn = True"},
              kRampSignals);
    rig.Call("mode", "activate");
    // The masks are small integers kept as floats, so the casts give back the exact bits.
    for (const auto& f : c.frames)
      rig.Frame(f[0], static_cast<std::uint32_t>(f[1]), static_cast<std::uint32_t>(f[2]),
                static_cast<std::uint32_t>(f[3]));
    EXPECT_EQ(rig.Take(), c.expected) << c.what;
  }
}

TEST_F(SensorListenersTest, RampEntryTimesGrowToTheBallAndResetKeepsTheirNumber) {
  Rig rig;
  rig.Build({{"r", "Ramp"}}, {"r.head = h", "r.tail = t", "r.Owner = mode", "r.AutoOn = True"}, kRampSignals);
  rig.Call("mode", "activate");
  // The tail seeing ball 7 (1u << 7) grows EnteredTimes to eight slots, all still without an
  // entry.
  rig.Frame(1.0f, 0, 1u << 7);
  Ramp* ramp = rig.Get<Ramp>("r");
  ASSERT_EQ(ramp->EnteredTimes.count, 8);
  for (float time : ramp->EnteredTimes) EXPECT_EQ(time, Ramp::kNoEntry);
  rig.Frame(1.0f, 1u << 2, 0);
  // Ball 2 enters the head at clock 2.0 after two one-second frames, and that time is kept in its
  // slot.
  EXPECT_EQ(ramp->EnteredTimes[2], 2.0f);
  // Reset switches the ramp off and clears every entry time, but keeps the array at eight slots;
  // nothing is logged.
  rig.Call("r", "Reset");
  EXPECT_FALSE(ramp->State);
  EXPECT_EQ(ramp->EnteredTimes.count, 8);
  EXPECT_EQ(ramp->EnteredTimes[2], Ramp::kNoEntry);
  EXPECT_EQ(rig.Take(), Log{});
}

TEST_F(SensorListenersTest, RampWithHeadAlsoTailNeverHits) {
  Rig rig;
  rig.Build({{"r", "Ramp"}}, {"r.head = h", "r.tail = h", "r.Owner = mode", "r.AutoOn = True"}, kRampSignals);
  rig.Call("mode", "activate");
  // Each head entry is also a tail entry, so the frames below never produce a hit.
  rig.Frame(1.0f, 1);
  rig.Frame(0.5f, 0);
  rig.Frame(0.5f, 1);
  EXPECT_EQ(rig.Take(), Log{});
}

TEST_F(SensorListenersTest, OldRampsRecordASwitchWhileTheOwnerIsIdle) {
  // Up to version 5, "setOn" records State for the owner's Continue.
  for (const auto& [version, state] : std::vector<std::pair<std::int32_t, bool>>{{5, true}, {6, false}}) {
    Rig rig(version);
    rig.Build({{"r", "Ramp"}}, {"r.head = h", "r.tail = t", "r.Owner = mode"}, kRampSignals);
    // The owner was never activated, so neither version attaches the ramp to the head sensor; only
    // the remembered State differs.
    rig.Call("r", "setOn");
    EXPECT_EQ(rig.Get<Ramp>("r")->State, state) << version;
    EXPECT_EQ(rig.Get<MaskSensor>("h")->Listeners.count, 0) << version;
  }
}

TEST_F(SensorListenersTest, SavedListenerListsKeepRamps) {
  Rig rig;
  // Both the ramp and the SensorInterface listen to "h", so activating the owner attaches two
  // listeners.
  rig.Build({{"r", "Ramp"}, {"l", "SensorInterface"}},
            {"r.head = h", "r.tail = t", "r.Owner = mode", "r.AutoOn = True", "l.sensor = h",
             "l.Owner = mode", "l.AutoOn = True"},
            kRampSignals);
  rig.Call("mode", "activate");
  MaskSensor* head = rig.Get<MaskSensor>("h");
  ASSERT_EQ(head->Listeners.count, 2);
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(4096));
  DataBufferIOHandler out(buffer);
  // The list is saved, emptied, then loaded from the same buffer; the ramp must come back as the
  // first listener pointer and the second slot must be filled.
  head->Save(out, 0xFFFFFFFF);
  head->Listeners.removeAll();
  DataBufferIOHandler in(buffer);
  head->Load(in, 0xFFFFFFFF);
  ASSERT_EQ(head->Listeners.count, 2);
  EXPECT_EQ(head->Listeners[0], static_cast<VXSensorInterfaceBase*>(rig.Get<Ramp>("r")));
  EXPECT_NE(head->Listeners[1], nullptr);
}

}  // namespace
