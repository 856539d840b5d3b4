/*
 * Tests for a spinner resource and its two listener interfaces, run on a small scripted table.
 * Make builds an owner, the spinner and both interfaces, and Watch hooks one SpinRec recorder to
 * each listener signal, so every emitted signal adds "<signal> <value>" to the shared mechanisms
 * log. Tests then set the physics body directly, through turnCount or through the pose via TurnTo.
 * They run one interface pass with Listeners and compare the log they take. SetUp registers every
 * type before any table is built.
 */
#include "rvn/spinner/VXSpinner.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/physics/Axle.h"
#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using Log = std::vector<std::string>;

// Notes "<signal> <value>" (floats to two places).
class SpinRec : public VXTargetClass<SpinRec, VXTarget> {
 public:
  // The slot names "v", "i", "f" and "b" are the ones Watch's connect lines name, one per argument
  // type.
  static void DescribeType(VXTypeBuilder<SpinRec>& type) {
    type.Name("SpinRec");
    type.Slot<&SpinRec::OnVoid>("v");
    type.Slot<&SpinRec::OnInt>("i");
    type.Slot<&SpinRec::OnFloat>("f");
    type.Slot<&SpinRec::OnBool>("b");
  }
  void OnVoid() { MechanismsTest::Log().push_back(Name()); }
  void OnInt(const std::int64_t& v) { MechanismsTest::Log().push_back(Name() + " " + std::to_string(v)); }
  void OnFloat(const float& v) {
    char text[32];
    // The leading space separates value from signal: 0.4 becomes " 0.40".
    std::snprintf(text, sizeof(text), " %.2f", static_cast<double>(v));
    MechanismsTest::Log().push_back(Name() + text);
  }
  void OnBool(const bool& v) { MechanismsTest::Log().push_back(Name() + (v ? " true" : " false")); }

 private:
  // The recorder is named "<object>_<signal>": the signal.
  std::string Name() {
    // Drops a six-character prefix, then keeps what follows the first '_':
    // "ng_RotationStartForward" gives "RotationStartForward". An object name containing '_' would
    // be cut wrongly.
    const std::string name = StockTest::Text(GetName()).substr(6);
    return name.substr(name.find('_') + 1);
  }
};

// Appends to both vectors, so it must run before the Table is built from them. Each (signal, slot)
// pair gets its own recorder named "<object>_<signal>".
void Watch(const std::string& object, const std::vector<std::pair<std::string, std::string>>& signals,
           std::vector<std::pair<std::string, std::string>>& objects, std::vector<std::string>& lines) {
  for (const auto& [signal, slot] : signals) {
    const std::string rec = object + "_" + signal;
    objects.emplace_back(rec, "SpinRec");
    lines.push_back(object + ".connect(\"" + signal + "\", " + rec + ", \"" + slot + "\")");
  }
}

class SpinnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MechanismsTest::RegisterAll();
    RegisterSpinnerTypes();
    VXRegisterTypes<SpinRec>();
  }
  // Spring 0 gets an angle and a strength, spring 1 only an angle, and limit 2 an angle and a
  // bounce. The `extra` lines come after these defaults, so they can replace them. The table is
  // returned even when loading fails, so its error can be read.
  std::unique_ptr<Table> Make(std::vector<std::string> extra = {}, bool loads = true) {
    std::vector<std::pair<std::string, std::string>> objects = {{"mode", "ResourceOwner"},
                                                                {"sp", "Spinner"},
                                                                {"si", "SpinnerInterface"},
                                                                {"ng", "SpinnerInterfaceNG"}};
    std::vector<std::string> lines = {
        "sp.geometry = \"spinner\"", "sp.SpringAngle_0 = 0.5",  "sp.SpringStrength_0 = 3.0",
        "sp.SpringAngle_1 = 0.3",    "sp.LimitAngle_2 = 1.0",   "sp.LimitBounce_2 = 0.5",
        "si.Resource = sp",          "si.Owner = mode",         "ng.Resource = sp",
        "ng.Owner = mode",           "ng.SpringEnable_0 = True"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    Watch("si", {{"rotate", "i"}, {"RotationPosition", "f"}}, objects, lines);
    Watch("ng",
          {{"RotationStartForward", "v"},
           {"RotationStartBackward", "v"},
           {"TurnAround", "v"},
           {"RotationStopped", "v"},
           {"RotationStoppedWithSpeed", "f"},
           {"Locked", "b"}},
          objects, lines);
    auto table = std::make_unique<Table>(objects, lines);
    EXPECT_EQ(table->Ok(), loads) << table->error;
    return table;
  }
  static Physics::Spinner& Body(Table& t) { return *t.Get<VXSpinner>("sp")->GetBody(); }
  // One pass of the resource-interface queue with a 1/60 s step: the point where listeners compare
  // the body with their last pass.
  static void Listeners(Table& t) { t.table->ProcessQueue(kProcessResourceInterfaces, 1.0f / 60.0f); }
  // The flap turned to r turns from its rest pose.
  static void TurnTo(Table& t, float r) {
    Physics::Spinner& body = Body(t);
    // Converts turns to radians: r = 0.25 turns the axes by π/2 from the rest pose.
    Physics::setAxesTurned(body.pose, body.restPose, r * 2.0f * Physics::pi);
  }
};

TEST_F(SpinnerTest, PropertiesAreGroupedByIndex) {
  const VXTargetDesc* desc = VXSpinner::GetDescStatic();
  auto name = [&](std::int32_t i) { return StockTest::Text(desc->properties[i].name); };
  // Seven leading properties, eight index groups of four, and one trailing property;
  // "CenterOfMass" at 6 is the last leading one.
  ASSERT_EQ(desc->properties.count, 7 + 32 + 1);
  EXPECT_EQ(name(6), "CenterOfMass");
  const char* group[] = {"SpringAngle_", "SpringStrength_", "LimitAngle_", "LimitBounce_"};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(name(7 + 4 * i + k), group[k] + std::to_string(i));
  EXPECT_EQ(name(39), "contactRegistrationVelocity");
  const VXTargetDesc* ng = SpinnerInterfaceNG::GetDescStatic();
  // The NG interface's last 24 properties follow "stopDeltaLimit"; first + 4 being
  // "LimitEnable0_1" checks that these are also grouped by index.
  const std::int32_t first = ng->properties.count - 24;
  EXPECT_EQ(StockTest::Text(ng->properties[first - 1].name), "stopDeltaLimit");
  EXPECT_EQ(StockTest::Text(ng->properties[first + 4].name), "LimitEnable0_1");
}

TEST_F(SpinnerTest, AListenerWithoutItsSpinnerRefusesTheTable) {
  // "None" replaces the earlier "si.Resource = sp", so loading must fail and name the listener.
  auto t = Make({"si.Resource = None"}, false);
  EXPECT_NE(t->error.find("si\" has no \"Resource\""), std::string::npos) << t->error;
}

TEST_F(SpinnerTest, TurnsAreReportedOnceAPassAndNotThoseMadeWhilePaused) {
  auto t = Make();
  ASSERT_TRUE(t->Ok());
  t->Call("mode", "activate");
  t->Call("si", "setOn");
  Body(*t).turnCount = 2;
  Listeners(*t);
  // Turns made while off, with the owner running, come with the next pass.
  t->Call("si", "setOff");
  Body(*t).turnCount = 5;
  Listeners(*t);
  t->Call("si", "setOn");
  Listeners(*t);
  // The second report is 5 − 2 = 3: the turns made while off, taken on the first pass after
  // "setOn".
  EXPECT_EQ(MechanismsTest::TakeLog(), (Log{"rotate 2", "rotate 3"}));
  // Paused: "setOn" is remembered; turns of the pause are never reported.
  t->Get<VXResourceOwner>("mode")->Pause(false);
  t->Call("si", "setOn");
  Body(*t).turnCount = 9;
  Listeners(*t);
  // The 9 − 5 = 4 turns made while paused are absorbed here, so the next pass reports only 10 − 9
  // = 1.
  t->Get<VXResourceOwner>("mode")->Continue();
  Listeners(*t);
  Body(*t).turnCount = 10;
  Listeners(*t);
  TurnTo(*t, 0.25f);
  // "getRotation" answers with the pose set just before it, in turns.
  t->Call("si", "getRotation");
  EXPECT_EQ(MechanismsTest::TakeLog(), (Log{"rotate 1", "RotationPosition 0.25"}));
}

TEST_F(SpinnerTest, FrictionSlotsAndOnlyCompleteSpringsReachTheBody) {
  auto t = Make();
  ASSERT_TRUE(t->Ok());
  VXSpinner* sp = t->Get<VXSpinner>("sp");
  t->Call<float>("sp", "setFriction1", 0.25f);
  // The slot writes both the spinner's field and its body.
  EXPECT_EQ(sp->friction1, 0.25f);
  EXPECT_EQ(Body(*t).friction1, 0.25f);
  EXPECT_EQ(sp->friction0, 1.5f);
  EXPECT_EQ(Body(*t).mass, 0.01f);
  // Spring 1 has no strength: never given, never switched on.
  EXPECT_EQ(sp->GetConfiguredBits(), Physics::Spinner::springBit(0) | Physics::Spinner::limitFromAboveBit(2) |
                                         Physics::Spinner::limitFromBelowBit(2));
  t->Call("mode", "activate");
  t->Call("ng", "setOn");
  // Only spring 0 is switched on, through the script's SpringEnable_0 = True at "setOn".
  EXPECT_EQ(Body(*t).spinnerFlags, Physics::Spinner::springBit(0));
  // Indices outside 0 to 7 are ignored: 8 would reach the lock bit.
  for (std::int64_t i : {1, 8, 16, 100, -1}) t->Call("ng", "enableSpring", i);
  // "enableLimit1" sets only the from-below bit of limit 2.
  t->Call("ng", "enableLimit1", std::int64_t{2});
  EXPECT_EQ(Body(*t).spinnerFlags, Physics::Spinner::springBit(0) | Physics::Spinner::limitFromBelowBit(2));
  t->Call("ng", "lock");
  t->Call("ng", "isLocked");
  EXPECT_EQ(MechanismsTest::TakeLog(), Log{"Locked true"});
  // The engine's reset: the spinner drops its switches, keeps the lock;
  // the listener, reset after it, is back at the script's values and off.
  EXPECT_GT(t->Get<SpinnerInterfaceNG>("ng")->GetResetOrder(), sp->GetResetOrder());
  t->table->Reset();
  EXPECT_EQ(Body(*t).spinnerFlags, Physics::Spinner::locked);
  auto* ng = t->Get<SpinnerInterfaceNG>("ng");
  EXPECT_TRUE(ng->SpringEnable[0]);
  EXPECT_FALSE(ng->SpringEnable[1]);
  EXPECT_FALSE(ng->LimitEnable1[2]);
  EXPECT_FALSE(ng->processEnabled);
}

TEST_F(SpinnerTest, MotionIsFollowedPassByPass) {
  auto t = Make();
  ASSERT_TRUE(t->Ok());
  t->Call("mode", "activate");
  t->Call("ng", "setOn");
  // A creep below deltaLimit only moves LastRot.
  TurnTo(*t, 0.005f);
  Listeners(*t);
  EXPECT_EQ(MechanismsTest::TakeLog(), Log{});
  // Forward 0.045, 0.25, 0.3, 0.3, then −0.4 back, then 0.3 and 0.3 (the
  // last across zero).
  for (float r : {0.05f, 0.3f, 0.6f, 0.9f, 0.5f, 0.8f, 0.1f}) {
    // TurnTo sets an absolute pose, so each pass moves by the difference from the previous r.
    TurnTo(*t, r);
    Listeners(*t);
  }
  // Summa 0.895 − 0.4 + 0.6 = 1.095: one turn; the reversal starts nothing.
  EXPECT_EQ(MechanismsTest::TakeLog(), (Log{"RotationStartForward", "TurnAround"}));
  Listeners(*t);  // no movement: stopped, with the largest pass
  EXPECT_EQ(MechanismsTest::TakeLog(), (Log{"RotationStopped", "RotationStoppedWithSpeed 0.40"}));
}

// A ball rolling up the table under the spinner's hinge swings the flap
// round: the script hears its turns as they come and, once the flap has run
// down, one stop; a start threshold above the swing of the hanging flap
// keeps it from starting again.
TEST_F(SpinnerTest, ABallRollingThroughTurnsTheFlapUntilItStops) {
  std::vector<std::pair<std::string, std::string>> objects = {
      {"mode", "ResourceOwner"}, {"sp", "Spinner"}, {"si", "SpinnerInterface"}, {"ng", "SpinnerInterfaceNG"}};
  // A large inverse moment of inertia lets the ball swing the light flap. friction1 makes it run
  // down. AutoOn spares the "setOn" calls, and deltaLimit 0.04 is the start threshold the test
  // comment refers to.
  std::vector<std::string> lines = {"sp.geometry = \"spinner\"", "sp.MomentOfInertiaInverse = 100000.0",
                                    "sp.friction1 = 2.0",        "si.Resource = sp",
                                    "si.Owner = mode",           "si.AutoOn = True",
                                    "ng.Resource = sp",          "ng.Owner = mode",
                                    "ng.AutoOn = True",          "ng.deltaLimit = 0.04"};
  Watch("si", {{"rotate", "i"}}, objects, lines);
  Watch("ng", {{"RotationStartForward", "v"}, {"RotationStartBackward", "v"}, {"RotationStopped", "v"}},
        objects, lines);
  Table t(objects, lines);
  ASSERT_TRUE(t.Ok()) << t.error;
  t.Frame();
  t.Call("mode", "activate");
  const Jy::Point3_float hinge = t.NodeAt("spinner");
  // Ball 0 starts 0.05 past the hinge in z and rolls at −2.5 in z, so it goes under the hinge
  // toward lower z.
  t.Put(0, {hinge.x, 0.0135f, hinge.z + 0.05f}, {0.0f, 0.0f, -2.5f});
  // Drops whatever was logged while loading and activating.
  MechanismsTest::TakeLog();
  std::int64_t turns = 0;
  int starts = 0, stops = 0;
  bool passed = false;
  for (int frame = 0; frame < 600; ++frame) {
    t.Frame();
    // Counts as passed once the ball is 0.03 beyond the hinge.
    passed = passed || t.Ball().position.z < hinge.z - 0.03f;
    for (const std::string& entry : MechanismsTest::TakeLog()) {
      // rfind at position 0 is a prefix test; substr(7) skips "rotate ".
      if (entry.rfind("rotate ", 0) == 0) {
        EXPECT_EQ(stops, 0) << "a turn after the stop";
        turns += std::stoll(entry.substr(7));
      } else if (entry == "RotationStopped") {
        ++stops;
      } else {
        // Any other entry must be a forward start; a backward start fails here.
        EXPECT_EQ(entry, "RotationStartForward");
        ++starts;
      }
    }
  }
  // The ball passed under the hinge, the flap went round several times.
  EXPECT_TRUE(passed);
  EXPECT_GE(turns, 3);
  // The sum of reported turns must equal the body's own count, so no turn was lost or doubled.
  EXPECT_EQ(Body(t).turnCount, turns);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 1);
}

}  // namespace
