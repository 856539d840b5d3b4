/*
 * Drives a Controller one process pass at a time and checks what lands on its first node:
 * flippers, nudge, launch, view, slow motion, layout steps, filters, touches and vibration. The
 * fixture points the gamepad feed, touch list and accelerometer globals at its own members in
 * SetUp and unhooks them in TearDown. Each pass zeroes every analog slot before setting the case's
 * values, so only state the Controller keeps itself carries from pass to pass. Table-driven cases
 * build a fresh Controller per case so edge detection starts clean, while the touch tests rely on
 * the fixture's subject keeping swipe, pause, lock and tap state across passes.
 */
#include "table/Controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "content/UserProfile.h"
#include "jy/input/Orientation.h"
#include "jy/input/ViewInput.h"
#include "shell/Applet.h"
#include "shell/PlatformHelpers.h"

namespace {

using Jy::GamepadButton::bit;
// Bits 4 to 7, the direction buttons the nudge and layout cases press; "later bits win" shows that
// with all four held, bit 5 decides x and bit 4 decides y.
constexpr std::uint32_t kAllDirections = (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7);

// A feed that remembers what the motors were told.
class RecordingFeed : public Jy::GamepadFeed {
 public:
  // Appends every call in order, so a test can compare the whole sequence, including the zeroing
  // call.
  void setVibration(std::uint16_t left, std::uint16_t right) override { calls.push_back({left, right}); }
  std::vector<std::pair<std::uint16_t, std::uint16_t>> calls;
};

// Every output of a node, to compare them all at once.
struct Outputs {
  // Every field defaults to zero, so a case's designated initializer names only the outputs it
  // expects to be set and everything left out must read back as zero.
  int left = 0;
  int right = 0;
  float leftStrength = 0.0f;
  float rightStrength = 0.0f;
  float nudgeX = 0.0f;
  float nudgeY = 0.0f;
  int launch = 0;
  float launchStrength = 0.0f;
  int launchSource = 0;
  int viewHeld = 0;
  int viewPressed = 0;
  int slowMotion = 0;
  int stepX = 0;
  int stepY = 0;

  // The brace list fills the fields by position, so its order must follow the declarations:
  // nudge[0] and [1] go to nudgeX and nudgeY, layoutStep to stepX and stepY.
  static Outputs of(const Controller::Node& n) {
    return {n.leftFlipper, n.rightFlipper, n.leftFlipperStrength, n.rightFlipperStrength, n.nudge[0],
            n.nudge[1],    n.launch,       n.launchStrength,      n.launchSource,         n.viewHeld,
            n.viewPressed, n.slowMotion,   n.layoutStep[0],       n.layoutStep[1]};
  }
};

// Compares field by field so a failure names the field, with `what` naming the case; floats use
// EXPECT_FLOAT_EQ, which allows a few units of rounding.
void expectOutputs(const Outputs& got, const Outputs& want, const char* what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_FLOAT_EQ(got.leftStrength, want.leftStrength) << what;
  EXPECT_FLOAT_EQ(got.rightStrength, want.rightStrength) << what;
  EXPECT_FLOAT_EQ(got.nudgeX, want.nudgeX) << what;
  EXPECT_FLOAT_EQ(got.nudgeY, want.nudgeY) << what;
  EXPECT_EQ(got.launch, want.launch) << what;
  EXPECT_FLOAT_EQ(got.launchStrength, want.launchStrength) << what;
  EXPECT_EQ(got.launchSource, want.launchSource) << what;
  EXPECT_EQ(got.viewHeld, want.viewHeld) << what;
  EXPECT_EQ(got.viewPressed, want.viewPressed) << what;
  EXPECT_EQ(got.slowMotion, want.slowMotion) << what;
  EXPECT_EQ(got.stepX, want.stepX) << what;
  EXPECT_EQ(got.stepY, want.stepY) << what;
}

class ControllerTest : public ::testing::Test {
 protected:
  // Pad 0 is reset and marked initialized, and the feed and touch globals must point at this
  // fixture's members before any pass reads them; applePlatform 1 is the phone case the tilt tests
  // assume by default.
  void SetUp() override {
    Jy::gamepads[0] = Jy::Gamepad();
    Jy::gamepads[0].initialized = 1;
    Jy::gamepadFeed = &feed;
    eaglTouches = &touches;
    eaglAcceleration = {};
    iOSOrientation = 0;
    applePlatform = 1;
    subject.useProfile(profile);
  }
  // Clears the globals so nothing after this test reaches the destroyed feed or touch list.
  void TearDown() override {
    Jy::gamepadFeed = nullptr;
    eaglTouches = nullptr;
    applePlatform = 0;
  }

  // Codes under which no input of a case reaches an output unless the case
  // chooses otherwise: flippers on the directions and button 1, the launch
  // on the right stick, everything else off.
  void quietCodes() {
    profile.setControlCode(ControlSetting::arms, ControlCode::oneController);
    profile.setControlCode(ControlSetting::nudge, ControlCode::none);
    // Keeping the right stick here is why "analog launch 12", with no codes of its own, launches
    // from slot 3, and why the digital-launch case with slot 3 at -0.5 reports strength 0.5 and
    // source 2.
    profile.setControlCode(ControlSetting::analogLaunch, ControlCode::rightStick);
    profile.setControlCode(ControlSetting::digitalLaunch, ControlCode::none);
    profile.setControlCode(ControlSetting::viewMode, ControlCode::none);
    profile.setControlCode(ControlSetting::slowMotion, ControlCode::none);
    profile.setControlCode(ControlSetting::screenLayout, ControlCode::none);
  }

  // One pass with these buttons held and these analog values.
  void pass(std::uint32_t buttons, std::initializer_list<std::pair<int, float>> analog = {}) {
    // Every slot is zeroed first so a value set by an earlier pass cannot leak into this one; the
    // case's values then overwrite their slots.
    for (int slot = 0; slot < Jy::GamepadFeed::analogCount; ++slot) feed.setAnalog(slot, 0.0f);
    for (const auto& [slot, value] : analog) feed.setAnalog(slot, value);
    feed.setButtons(buttons);
    // 0.016 s is about one frame at 60 Hz.
    subject.process(0.016f);
  }

  std::int32_t touch(std::uint64_t handle, float x, float y) {
    // viewTouchBegan returns an index into the list; the id stored there, not the handle, is what
    // lockTouch and the pause tracking compare against.
    const std::int32_t index = Jy::viewTouchBegan(touches, handle, x, y);
    return touches[index].id;
  }

  // Node 0 is the node every pass fills.
  Controller::Node& node() { return subject.nodes[0]; }

  RecordingFeed feed;
  Jy::EAGLTouchList touches;
  UserProfile profile;
  // Declared after profile, so it is destroyed before the profile it is given in SetUp.
  Controller subject;
};

TEST_F(ControllerTest, ControlCodesMapTheGamepadToTheOutputs) {
  struct Case {
    const char* what;
    std::vector<std::pair<ControlSetting, int>> codes;
    std::uint32_t buttons;
    std::vector<std::pair<int, float>> analog;
    Outputs want;
  };
  using S = ControlSetting;
  // Each of these buttons pairs with the analog slot of the same number, which gives its strength.
  // In "flippers 10", left takes the larger of 13 (0.2) and 15 (0.7), so 0.7, and right the larger
  // of 14 (1.0) and 16, so 1.0; code 8 reads only 15 and 16, so right is off, and code 9 only 13
  // and 14, so left is 0.2.
  const std::uint32_t b13 = bit(13), b14 = bit(14), b15 = bit(15), b16 = bit(16);
  // Under nudge 11 a stick pushed up by 0.75 gives y -0.75, but one pulled down gives no y at all.
  // Analog launch 5 at 0.000001 still launches, yet reports source 0.
  const Case cases[] = {
      {"flippers 10: larger of both pairs",
       {{S::arms, 10}},
       b13 | b15 | b14,
       {{13, 0.2f}, {15, 0.7f}, {14, 1.0f}},
       {.left = 1, .right = 1, .leftStrength = 0.7f, .rightStrength = 1.0f}},
      {"flippers 8: buttons 15 and 16",
       {{S::arms, 8}},
       b13 | b15 | b14,
       {{13, 0.2f}, {15, 0.7f}, {14, 1.0f}},
       {.left = 1, .right = 0, .leftStrength = 0.7f, .rightStrength = 0.0f}},
      {"flippers 9: buttons 13 and 14",
       {{S::arms, 9}},
       b13 | b15 | b14,
       {{13, 0.2f}, {15, 0.7f}, {14, 1.0f}},
       {.left = 1, .right = 1, .leftStrength = 0.2f, .rightStrength = 1.0f}},
      {"flippers 16: a direction and button 1",
       {},
       bit(7) | bit(1),
       {},
       {.left = 1, .right = 1, .leftStrength = 1.0f, .rightStrength = 1.0f}},
      {"flippers 16 ignore the analog buttons", {}, b15 | b16, {{15, 0.9f}, {16, 0.9f}}, {}},
      {"an unlisted flipper code acts as 10",
       {{S::arms, 3}},
       b16,
       {{16, 0.4f}},
       {.right = 1, .rightStrength = 0.4f}},
      {"nudge 8: 16 wins over 15", {{S::nudge, 8}}, b15 | b16, {}, {.nudgeX = 1.0f}},
      {"nudge 8: 15 alone", {{S::nudge, 8}}, b15, {}, {.nudgeX = -1.0f}},
      {"nudge 9: 13 alone", {{S::nudge, 9}}, b13, {}, {.nudgeX = -1.0f}},
      {"nudge 11: left stick, up nudges y",
       {{S::nudge, 11}},
       0,
       {{0, 0.5f}, {1, 0.75f}},
       {.nudgeX = 0.5f, .nudgeY = -0.75f}},
      {"nudge 11: a stick pulled down gives no y",
       {{S::nudge, 11}},
       0,
       {{0, -0.3f}, {1, -0.6f}},
       {.nudgeX = -0.3f}},
      {"nudge 12: right stick",
       {{S::nudge, 12}},
       0,
       {{2, 0.4f}, {3, 0.5f}},
       {.nudgeX = 0.4f, .nudgeY = -0.5f}},
      {"nudge 13: directions",
       {{S::nudge, 13}, {S::arms, 8}},
       bit(6) | bit(7),
       {},
       {.nudgeX = -1.0f, .nudgeY = -1.0f}},
      {"nudge 13: right", {{S::nudge, 13}, {S::arms, 8}}, bit(5), {}, {.nudgeX = 1.0f}},
      {"nudge 17: the left stick too", {{S::nudge, 17}}, 0, {{0, 0.25f}}, {.nudgeX = 0.25f}},
      {"nudge 19: the left stick too", {{S::nudge, 19}}, 0, {{1, 0.5f}}, {.nudgeY = -0.5f}},
      {"nudge 15: nothing", {{S::nudge, 15}}, 0, {{0, 0.9f}, {1, 0.9f}}, {}},
      {"analog launch 4",
       {{S::analogLaunch, 4}},
       b15,
       {{15, 0.6f}},
       {.launch = 1, .launchStrength = 0.6f, .launchSource = 2}},
      {"analog launch 5 at the floor has no source",
       {{S::analogLaunch, 5}},
       b16,
       {{16, 0.000001f}},
       {.launch = 1, .launchStrength = 0.000001f, .launchSource = 0}},
      {"analog launch 11: a flick down launches",
       {{S::analogLaunch, 11}},
       0,
       {{1, -0.9f}},
       {.launch = 1, .launchStrength = 0.9f, .launchSource = 2}},
      {"analog launch 12: pulled without a flick",
       {},
       0,
       {{3, -0.5f}},
       {.launchStrength = 0.5f, .launchSource = 2}},
      {"digital launch 0",
       {{S::digitalLaunch, 0}},
       bit(0),
       {},
       {.launch = 1, .launchStrength = 1.0f, .launchSource = 1}},
      {"digital launch 6: button 13",
       {{S::digitalLaunch, 6}},
       b13,
       {},
       {.launch = 1, .launchStrength = 1.0f, .launchSource = 1}},
      {"digital launch keeps the analog strength",
       {{S::digitalLaunch, 0}},
       bit(0),
       {{3, -0.5f}},
       {.launch = 1, .launchStrength = 0.5f, .launchSource = 2}},
      {"view 2", {{S::viewMode, 2}}, bit(2), {}, {.viewHeld = 1, .viewPressed = 1}},
      {"view 5: button 16", {{S::viewMode, 5}}, b16, {}, {.viewHeld = 1, .viewPressed = 1}},
      {"slow motion 7: button 14", {{S::slowMotion, 7}}, b14, {}, {.slowMotion = 1}},
      {"slow motion 15: nothing", {{S::slowMotion, 15}}, b14 | bit(0) | bit(2), {}, {}},
      {"layout 13", {{S::screenLayout, 13}, {S::arms, 8}}, bit(6) | bit(4), {}, {.stepX = -1, .stepY = 1}},
      {"layout 13: later bits win",
       {{S::screenLayout, 13}, {S::arms, 8}},
       kAllDirections,
       {},
       {.stepX = 1, .stepY = 1}},
      {"layout 11: flicks, y turned",
       {{S::screenLayout, 11}},
       0,
       {{0, 0.9f}, {1, -0.9f}},
       {.stepX = 1, .stepY = 1}},
      {"layout 12: flicks", {{S::screenLayout, 12}}, 0, {{2, -0.85f}}, {.stepX = -1}},
  };
  for (const Case& c : cases) {
    // Resetting the pad means the previous case's buttons are not seen as held, so this case's
    // presses count as new.
    Jy::gamepads[0] = Jy::Gamepad();
    Jy::gamepads[0].initialized = 1;
    quietCodes();
    // A rejected code would leave the case testing quiet codes, so the case stops; code 3 for the
    // flippers is accepted and then acts as 10.
    for (const auto& [setting, code] : c.codes) ASSERT_TRUE(profile.setControlCode(setting, code)) << c.what;
    for (int slot = 0; slot < Jy::GamepadFeed::analogCount; ++slot) feed.setAnalog(slot, 0.0f);
    for (const auto& [slot, value] : c.analog) feed.setAnalog(slot, value);
    feed.setButtons(c.buttons);
    // A new Controller per case, so flicks and pressed edges see this case's input as its first.
    Controller fresh;
    fresh.useProfile(profile);
    fresh.process(0.016f);
    expectOutputs(Outputs::of(fresh.nodes[0]), c.want, c.what);
    // Releases the buttons so the next case does not start with them down.
    feed.setButtons(0);
  }
}

// Each listed code must stay silent with no pad input. Two passes per code, so output that would
// only appear on the second pass, after the first was remembered, is caught too.
TEST_F(ControllerTest, WithoutGamepadInputOnlyTheTouchAndTiltCodesCouldAct) {
  const std::pair<ControlSetting, std::vector<int>> settings[] = {
      {ControlSetting::arms, {8, 9, 10, 16}},
      {ControlSetting::nudge, {8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {ControlSetting::analogLaunch, {4, 5, 11, 12}},
      {ControlSetting::digitalLaunch, {0, 1, 2, 3, 4, 5, 6, 7, 15}},
      {ControlSetting::viewMode, {0, 1, 2, 3, 4, 5, 6, 7, 15}},
      {ControlSetting::slowMotion, {0, 1, 2, 3, 4, 5, 6, 7, 15}},
      {ControlSetting::screenLayout, {11, 12, 13, 15}},
  };
  for (const auto& [setting, codes] : settings) {
    for (int code : codes) {
      // quietCodes resets the other settings, so only the code under test differs from the quiet
      // set.
      quietCodes();
      ASSERT_TRUE(profile.setControlCode(setting, code));
      pass(0);
      pass(0);
      expectOutputs(Outputs::of(node()), {}, "no input");
    }
  }
}

TEST_F(ControllerTest, AStickPushedPastTheLevelFlicksForOnePass) {
  const struct {
    float value;
    int flick;
  } steps[] = {{0.5f, 0}, {0.9f, 1}, {0.9f, 0}, {0.0f, 0}, {-0.85f, -1}, {-0.95f, 0}, {0.81f, 1}};
  for (const auto& step : steps) {
    pass(0, {{Jy::GamepadAxis::rightX, step.value}});
    EXPECT_EQ(node().axisFlicks[Jy::GamepadAxis::rightX], step.flick) << step.value;
    // The left stick stays at 0, so flicks are kept per axis.
    EXPECT_EQ(node().axisFlicks[Jy::GamepadAxis::leftX], 0);
  }
}

// Each pass tells the first node which device class drives it, from the
// platform: a TV device's remote, else the touch screen.
TEST_F(ControllerTest, EachPassTellsTheNodeItsDeviceClass) {
  // Alternating the value catches a device class left over from the previous pass.
  for (bool tv : {true, false, true}) {
    gApplet.mTVDevice = tv;
    pass(0);
    EXPECT_EQ(node().deviceType, tv ? Controller::deviceTV : Controller::deviceTouch);
  }
  // gApplet is global, so the TV flag is put back to false for later tests.
  gApplet.mTVDevice = false;
  pass(0);
  EXPECT_EQ(node().deviceType, Controller::deviceTouch);
}

TEST_F(ControllerTest, TiltThresholdsFollowTheDeviceAndOrientationByCode) {
  struct Case {
    int phone;
    int orientation;
    float t1;
    float t2;
  };
  // A phone gives t1 1.0 for orientations 0 and 2 and 1.4 for 1 and 3, with t2 1.45; otherwise
  // 0.84 or 1.16 with t2 1.25. Orientations 7 and -3 behave as 0.
  const Case cases[] = {
      {1, 0, 1.0f, 1.45f},  {1, 2, 1.0f, 1.45f},  {1, 1, 1.4f, 1.45f},  {1, 3, 1.4f, 1.45f},
      {0, 0, 0.84f, 1.25f}, {0, 2, 0.84f, 1.25f}, {0, 1, 1.16f, 1.25f}, {0, 3, 1.16f, 1.25f},
      {1, 7, 1.0f, 1.45f},  {1, -3, 1.0f, 1.45f},  // outside the four codes: as 0
  };
  for (const Case& c : cases) {
    applePlatform = c.phone;
    Controller::Node n;
    n.orientation = c.orientation;
    // SetGyroNudge leaves its thresholds in subject.nudgeTuning, so they are read there; the node
    // has no acceleration, so its nudge stays zero.
    subject.SetGyroNudge(n);
    EXPECT_NEAR(subject.nudgeTuning.threshold1, c.t1, 1e-6) << c.phone << "/" << c.orientation;
    EXPECT_NEAR(subject.nudgeTuning.threshold2, c.t2, 1e-6) << c.phone << "/" << c.orientation;
    EXPECT_FLOAT_EQ(subject.nudgeTuning.base1, 0.9f);
    EXPECT_FLOAT_EQ(subject.nudgeTuning.slope1, 0.95f);
    EXPECT_FLOAT_EQ(subject.nudgeTuning.base2, 0.88f);
    EXPECT_FLOAT_EQ(subject.nudgeTuning.slope2, 0.85f);
    EXPECT_EQ(n.nudge[0], 0.0f);
    EXPECT_EQ(n.nudge[1], 0.0f);
  }
}

TEST_F(ControllerTest, TiltTurnsTheShakeIntoTheScreensFrame) {
  struct Case {
    int orientation;
    float hx, hy, hz;
    float x, y;
  };
  // A phone at sensitivity 0.6: t1 1.0 (codes 0, 2) or 1.4 (1, 3), t2 1.45.
  const Case cases[] = {
      {0, 1.1f, 0.0f, 0.0f, -(0.1f * 0.95f + 0.9f), 0.0f},
      {0, -1.1f, 0.0f, 0.0f, 0.1f * 0.95f + 0.9f, 0.0f},
      {2, 1.1f, 0.0f, 0.0f, 0.1f * 0.95f + 0.9f, 0.0f},
      {1, 0.0f, 1.5f, 0.0f, -(0.1f * 0.95f + 0.9f), 0.0f},
      {3, 0.0f, 1.5f, 0.0f, 0.1f * 0.95f + 0.9f, 0.0f},
      {1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},                   // Y = -hx: 1.0 is below t2
      {0, 0.0f, 1.2f, 0.9f, 0.0f, 0.05f * 0.85f + 0.88f},  // m = 1.5
      {0, 0.0f, 0.0f, 3.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    Controller::Node n;
    n.orientation = c.orientation;
    n.accelerationHighPass[0] = c.hx;
    n.accelerationHighPass[1] = c.hy;
    n.accelerationHighPass[2] = c.hz;
    subject.SetGyroNudge(n);
    EXPECT_NEAR(n.nudge[0], c.x, 1e-5) << c.orientation << " " << c.hx << " " << c.hy;
    EXPECT_NEAR(n.nudge[1], c.y, 1e-5) << c.orientation << " " << c.hz;
  }
}

TEST_F(ControllerTest, TheShakeNudgeUsesTheTiltCurvesOnceTiltRan) {
  Controller::Node n;
  n.accelerationHighPass[0] = 1.05f;
  // Before any tilt pass the first curves apply: (1.05 - 0.3) * 6 + 0.5 = 5.0, capped to 1 and
  // negated.
  subject.SetNudge(n, ControlCode::oneController);
  EXPECT_FLOAT_EQ(n.nudge[0], -1.0f) << "first curves: 0.5 + 0.75 x 6";

  Controller::Node tilted;
  // A tilt pass switches the shared tuning to the tilt curves, which later shake nudges reuse.
  subject.SetNudge(tilted, ControlCode::tilt);
  Controller::Node shaken;
  shaken.accelerationHighPass[0] = 1.05f;
  shaken.accelerationHighPass[2] = -1.5f;
  subject.SetNudge(shaken, ControlCode::oneController);
  EXPECT_NEAR(shaken.nudge[0], -(0.05f * 0.95f + 0.9f), 1e-6);
  // hz -1.5 still gives a positive y: its size 1.5 is past t2 1.45, so 0.05 * 0.85 + 0.88.
  EXPECT_NEAR(shaken.nudge[1], 0.05f * 0.85f + 0.88f, 1e-6);
}

TEST_F(ControllerTest, TheAccelerationIsFilteredEveryPass) {
  eaglAcceleration = {0.0f, 1.0f, 0.0f};  // the pad's x is the platform's y
  pass(0);
  EXPECT_FLOAT_EQ(node().acceleration[0], 1.0f);
  // Low pass = 0.3 * new + 0.7 * previous, high pass = new - low: first pass 0.3 and 0.7, second
  // 0.3 + 0.21 = 0.51 and 0.49.
  EXPECT_FLOAT_EQ(node().accelerationLowPass[0], 0.3f);
  EXPECT_FLOAT_EQ(node().accelerationHighPass[0], 0.7f);
  pass(0);
  EXPECT_FLOAT_EQ(node().accelerationLowPass[0], 0.3f + 0.7f * 0.3f);
  EXPECT_FLOAT_EQ(node().accelerationHighPass[0], 1.0f - 0.51f);
}

TEST_F(ControllerTest, InputBlockClearsTheOutputsWhileTheFiltersAndOrientationGoOn) {
  profile.setControlCode(ControlSetting::digitalLaunch, 0);
  subject.tapToLaunch = 1;
  touch(1, 0.2f, 0.9f);
  eaglAcceleration = {0.0f, 2.0f, 0.0f};
  iOSOrientation = 3;
  subject.inputBlock = 1;
  // Two blocked passes with everything pressed, so the second pass's presses are already old ones.
  for (int i = 0; i < 2; ++i) pass(bit(0) | bit(15) | bit(16), {{15, 1.0f}, {16, 1.0f}, {0, 0.9f}});
  expectOutputs(Outputs::of(node()), {}, "blocked");
  EXPECT_EQ(node().buttons, 0u);
  EXPECT_EQ(node().buttonsPressed, 0u);
  EXPECT_EQ(node().axes[0], 0.0f);
  EXPECT_EQ(node().value15, 0.0f);
  EXPECT_EQ(node().held16, 0);
  EXPECT_EQ(node().orientation, 3);
  // The filter still runs while blocked: two passes at 2.0 give 2.0 * 0.51 = 1.02.
  EXPECT_FLOAT_EQ(node().accelerationLowPass[0], 2.0f * (0.3f + 0.7f * 0.3f));

  subject.inputBlock = 0;
  pass(bit(0) | bit(15), {{15, 1.0f}});
  EXPECT_EQ(node().leftFlipper, 1);
  // The block does not hide that button 0 and the finger were already down, so unblocking brings
  // no new launch edge.
  EXPECT_EQ(node().launch, 0) << "the button and the finger were down before";
}

// The table guide holds the table: no flipper or launch reaches it, even
// from a recording, while the pad's buttons still reach the menus.
TEST_F(ControllerTest, TheTableGuideTakesTheOutputsAndLeavesTheButtons) {
  struct Recorded {
    // Stands for a recorded node source that presses the right flipper on every pass.
    static void Press(Controller::Node& n, void*) {
      n.rightFlipper = 1;
      n.rightFlipperStrength = 1.0f;
    }
  };
  subject.nodeSource = &Recorded::Press;
  subject.tableGuide = 1;
  pass(bit(0) | bit(15), {{15, 1.0f}});
  expectOutputs(Outputs::of(node()), {}, "held by the guide");
  // Outputs are held at zero while the guide is up, but the pad's buttons are still copied to the
  // node.
  EXPECT_EQ(node().buttons, bit(0) | bit(15)) << "the menus read the buttons";
  subject.tableGuide = 0;
  pass(bit(0) | bit(15), {{15, 1.0f}});
  EXPECT_EQ(node().leftFlipper, 1);
  // Without the guide, the source's right flipper and the pad's left flipper reach the node
  // together.
  EXPECT_EQ(node().rightFlipper, 1) << "the recording's press";
  subject.nodeSource = nullptr;
}

TEST_F(ControllerTest, NodeOneIsNeverFilledAndAMissingPadFeedsNothing) {
  EXPECT_EQ(subject.activeNode, &subject.nodes[0]);
  profile.setControlCode(ControlSetting::arms, 10);
  pass(bit(15), {{15, 1.0f}});
  EXPECT_EQ(subject.nodes[0].leftFlipper, 1);
  EXPECT_EQ(subject.nodes[0].gamepadReady, 1);
  EXPECT_EQ(subject.nodes[1].leftFlipper, 0);
  EXPECT_EQ(subject.nodes[1].buttons, 0u);
  // Node 1 gets neither outputs, buttons nor a ready flag.
  EXPECT_EQ(subject.nodes[1].gamepadReady, 0);

  // None of these indexes reaches pad 0, the only pad SetUp initialized, so no flipper follows.
  for (std::int32_t index : {-1, 1, 1000}) {
    subject.gamepadIndex = index;
    pass(bit(15), {{15, 1.0f}});
    EXPECT_EQ(subject.nodes[0].leftFlipper, 0) << index;
  }
}

TEST_F(ControllerTest, VibrationFollowsTheProfile) {
  subject.setVibration(1000, 2000);
  profile.setUseVibration(false);
  subject.setVibration(3000, 4000);
  subject.zeroVibration();
  const std::vector<std::pair<std::uint16_t, std::uint16_t>> want = {{1000, 2000}, {0, 0}};
  // With vibration off in the profile, setVibration sends nothing, while zeroVibration still sends
  // 0, 0.
  EXPECT_EQ(feed.calls, want);
}

// ---- Touches --------------------------------------------------------------

TEST_F(ControllerTest, TouchZonesFollowTheNudgeSetting) {
  struct Case {
    int nudge;
    float x, y;
    int left, right;
    float nudgeX, nudgeY;
  };
  // Under 17 and 18 a touch above y 0.4 nudges: up for x between 0.4 and 0.6, left or right
  // outside that band; at y 0.4 it flips. Under 15 the upper band flips only strictly outside x
  // 0.4 to 0.6. Under 19, y 0.69 does nothing while y 0.7 flips by side.
  const Case cases[] = {
      {19, 0.5f, 0.9f, 0, 0, 0, 0},   {19, 0.49f, 0.7f, 1, 0, 0, 0},  {19, 0.51f, 0.8f, 0, 1, 0, 0},
      {19, 0.3f, 0.69f, 0, 0, 0, 0},  {17, 0.5f, 0.39f, 0, 0, 0, -1}, {18, 0.5f, 0.39f, 0, 0, 0, -1},
      {17, 0.39f, 0.2f, 0, 0, -1, 0}, {17, 0.61f, 0.1f, 0, 0, 1, 0},  {17, 0.5f, 0.4f, 0, 1, 0, 0},
      {17, 0.49f, 0.4f, 1, 0, 0, 0},  {15, 0.5f, 0.39f, 0, 0, 0, 0},  {15, 0.39f, 0.2f, 1, 0, 0, 0},
      {15, 0.61f, 0.2f, 0, 1, 0, 0},  {15, 0.4f, 0.2f, 0, 0, 0, 0},   {11, 0.5f, 0.4f, 0, 1, 0, 0},
  };
  std::uint64_t handle = 1;
  for (const Case& c : cases) {
    profile.setControlCode(ControlSetting::nudge, c.nudge);
    // Only this case's finger is on the list, and a new handle makes it a fresh touch.
    touches.resize(0);
    touch(handle++, c.x, c.y);
    pass(0);
    const char* what = "zone";
    EXPECT_EQ(node().leftFlipper, c.left) << c.nudge << " " << c.x << "," << c.y;
    EXPECT_EQ(node().rightFlipper, c.right) << c.nudge << " " << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(node().leftFlipperStrength, static_cast<float>(c.left)) << what;
    EXPECT_FLOAT_EQ(node().rightFlipperStrength, static_cast<float>(c.right)) << what;
    EXPECT_FLOAT_EQ(node().nudge[0], c.nudgeX) << c.nudge << " " << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(node().nudge[1], c.nudgeY) << c.nudge << " " << c.x << "," << c.y;
  }
}

TEST_F(ControllerTest, ATapLaunchesOnlyWhenNewAndFree) {
  subject.tapToLaunch = 1;
  // Areas read x0, x1, y0, y1: the pause icon spans x 0.9 to 1.0 and y 0 to 0.1.
  subject.pauseButtonArea = {0.9f, 1.0f, 0.0f, 0.1f};
  subject.viewButtonArea = {0.8f, 0.89f, 0.0f, 0.1f};
  // The blank area covers x 0 to 0.2 and y 0.5 to 0.6; the "edge" case touches its corner at 0.2,
  // 0.6 and must not launch, so the edges count as inside.
  subject.addTouchBlankArea(7, 0.0f, 0.2f, 0.5f, 0.6f);
  struct Case {
    const char* what;
    float x, y;
    bool lock;
    int launch;
  };
  const Case cases[] = {
      {"free", 0.5f, 0.5f, false, 1},        {"pause icon", 0.95f, 0.05f, false, 0},
      {"view icon", 0.85f, 0.05f, false, 0}, {"blank area edge", 0.2f, 0.6f, false, 0},
      {"locked", 0.5f, 0.5f, true, 0},
  };
  std::uint64_t handle = 100;
  for (const Case& c : cases) {
    touches.resize(0);
    // A pass with no finger first, so the touch that follows arrives as new.
    pass(0);
    const std::int32_t id = touch(handle++, c.x, c.y);
    if (c.lock) subject.lockTouch(id);
    pass(0);
    EXPECT_EQ(node().launch, c.launch) << c.what;
    // A tap launch sets the launch bit both as pressed and as held, with strength 1.
    EXPECT_EQ(node().buttonsPressed & Controller::launchBit, c.launch ? Controller::launchBit : 0u) << c.what;
    EXPECT_EQ(node().buttons & Controller::launchBit, c.launch ? Controller::launchBit : 0u) << c.what;
    EXPECT_FLOAT_EQ(node().launchStrength, c.launch ? 1.0f : 0.0f) << c.what;
    pass(0);
    EXPECT_EQ(node().launch, 0) << c.what << ": a finger held down launches once";
    // Clears the lock from the "locked" case so it cannot affect the next one.
    subject.resetIgnorList();
  }
  subject.tapToLaunch = 0;
  touches.resize(0);
  pass(0);
  touch(handle++, 0.5f, 0.5f);
  pass(0);
  EXPECT_EQ(node().launch, 0) << "without tap-to-launch";
}

TEST_F(ControllerTest, TheViewIconIsHeldAndPressedOnce) {
  subject.viewButtonArea = {0.8f, 0.9f, 0.0f, 0.1f};
  touch(1, 0.85f, 0.05f);
  pass(0);
  EXPECT_EQ(node().viewHeld, 1);
  EXPECT_EQ(node().viewPressed, 1);
  // A finger on the view icon does not reach the flippers.
  EXPECT_EQ(node().leftFlipper + node().rightFlipper, 0);
  pass(0);
  EXPECT_EQ(node().viewHeld, 1);
  EXPECT_EQ(node().viewPressed, 0);
}

TEST_F(ControllerTest, ThePauseIconPausesOnceEveryFingerLeft) {
  subject.pauseButtonArea = {0.9f, 1.0f, 0.0f, 0.1f};
  touch(1, 0.95f, 0.05f);
  touch(2, 0.2f, 0.9f);
  pass(0);
  EXPECT_NE(subject.pauseTouchId, Controller::noPauseTouch);
  // Sliding off the icon does not cancel the pause; it only has to wait for the lift.
  Jy::viewTouchMoved(touches, 1, 0.5f, 0.5f);  // slides off
  pass(0);
  EXPECT_EQ(node().buttonsPressed & Controller::pauseBit, 0u);
  Jy::viewTouchEnded(touches, 1);
  pass(0);
  EXPECT_EQ(node().buttonsPressed & Controller::pauseBit, 0u) << "a finger is still down";
  Jy::viewTouchEnded(touches, 2);
  pass(0);
  // The pause fires only after the last finger leaves, then its touch id is cleared.
  EXPECT_EQ(node().buttonsPressed & Controller::pauseBit, Controller::pauseBit);
  EXPECT_EQ(subject.pauseTouchId, Controller::noPauseTouch);
  pass(0);
  EXPECT_EQ(node().buttonsPressed & Controller::pauseBit, 0u) << "once";
}

TEST_F(ControllerTest, ATouchWhoseLowByteIsTheNoneMarkStillPauses) {
  subject.pauseButtonArea = {0.9f, 1.0f, 0.0f, 0.1f};
  globalTouchId = 0x1ff;
  // touch() returns the id unchanged, and lifting it still pauses.
  EXPECT_EQ(touch(1, 0.95f, 0.05f), 0x1ff);
  pass(0);
  // Emptying the list lifts every finger at once without viewTouchEnded.
  touches.resize(0);
  pass(0);
  EXPECT_EQ(node().buttonsPressed & Controller::pauseBit, Controller::pauseBit);
}

TEST_F(ControllerTest, ALockedTouchCountsOnlyForThePause) {
  subject.pauseButtonArea = {0.9f, 1.0f, 0.0f, 0.1f};
  touch(1, 0.95f, 0.05f);
  pass(0);
  touches.resize(0);
  const std::int32_t locked = touch(2, 0.2f, 0.9f);
  subject.lockTouch(locked);
  pass(0);
  EXPECT_EQ(node().leftFlipper, 0) << "a locked touch is not the game's";
  // The locked finger keeps the pause waiting even though the game ignores it.
  EXPECT_EQ(node().buttonsPressed & Controller::pauseBit, 0u) << "but it is on the screen";
}

// A swipe with the swipe setting: down at start, moved to end, lifted.
struct Swipe {
  // Sensitivity, then the swipe's start and end, then the expected nudge.
  float sensitivity;
  float x0, y0, x1, y1;
  float nudgeX, nudgeY;
};

TEST_F(ControllerTest, ALongEnoughSwipeNudgesAlongItWhenLifted) {
  const Swipe swipes[] = {
      {0.6f, 0.5f, 0.6f, 0.5f, 0.45f, 0.0f, -1.0f},  // 0.15^2 = 0.0225 >= 0.0211
      {0.6f, 0.5f, 0.6f, 0.5f, 0.46f, 0.0f, 0.0f},   // 0.14^2 below
      {0.6f, 0.2f, 0.3f, 0.5f, 0.6f, 0.70710677f, 0.70710677f},
      {1.0f, 0.5f, 0.6f, 0.5f, 0.56f, 0.0f, -1.0f},  // 0.0016 >= 0.0011
      {1.0f, 0.5f, 0.6f, 0.5f, 0.57f, 0.0f, 0.0f},   // 0.0009 below
      {0.0f, 0.5f, 0.6f, 0.5f, 0.37f, 0.0f, -1.0f},  // 0.0529 >= 0.0511
      {0.6f, 0.5f, 0.6f, 0.5f, 0.6f, 0.0f, 0.0f},    // no movement
  };
  std::uint64_t handle = 10;
  for (const Swipe& s : swipes) {
    profile.SetControl_nudgeSensitivity(s.sensitivity);
    touch(handle, s.x0, s.y0);
    pass(0);
    // The first pass records where the finger came down.
    EXPECT_FLOAT_EQ(subject.swipeStart[1], s.y0);
    Jy::viewTouchMoved(touches, handle, s.x1, s.y1);
    pass(0);
    EXPECT_EQ(node().nudge[1], 0.0f) << "nothing while the finger is down";
    Jy::viewTouchEnded(touches, handle++);
    pass(0);
    EXPECT_NEAR(node().nudge[0], s.nudgeX, 1e-6) << s.sensitivity << " " << s.y1;
    EXPECT_NEAR(node().nudge[1], s.nudgeY, 1e-6) << s.sensitivity << " " << s.y1;
    // Lifting resets the swipe tracking, so the next swipe starts afresh.
    EXPECT_EQ(subject.swipeStart[0], 0.0f);
    EXPECT_EQ(subject.swipeCurrent[1], 0.0f);
    pass(0);
    EXPECT_EQ(node().nudge[1], 0.0f) << "one pass only";
  }
}

TEST_F(ControllerTest, APendingLaunchCancelsTheSwipe) {
  // Static, so the lambda can read it without a capture.
  static bool pending = false;
  subject.launchPending = [] { return pending; };
  touch(1, 0.5f, 0.6f);
  pass(0);
  Jy::viewTouchMoved(touches, 1, 0.5f, 0.2f);
  pending = true;
  pass(0);
  EXPECT_EQ(subject.swipeStart[1], 0.0f) << "the tracking was reset";
  // Cleared before the lift, so only the earlier reset can stop the nudge.
  pending = false;
  Jy::viewTouchEnded(touches, 1);
  pass(0);
  EXPECT_EQ(node().nudge[1], 0.0f);
}

TEST_F(ControllerTest, ASecondUpperTouchDoesNotRestartTheSwipe) {
  touch(1, 0.5f, 0.6f);
  pass(0);
  touch(2, 0.2f, 0.1f);
  Jy::viewTouchMoved(touches, 1, 0.5f, 0.3f);
  pass(0);
  // The start stays at the first finger, and the current point follows that finger, not the new
  // one.
  EXPECT_FLOAT_EQ(subject.swipeStart[0], 0.5f);
  EXPECT_FLOAT_EQ(subject.swipeCurrent[1], 0.3f);
  Jy::viewTouchEnded(touches, 1);
  pass(0);
  EXPECT_FLOAT_EQ(node().nudge[1], -1.0f) << "the first finger's swipe ends";
}

TEST_F(ControllerTest, DisabledTouchesFreezeTheSwipeUntilEnabled) {
  touch(1, 0.5f, 0.6f);
  pass(0);
  subject.touchDisabled = 1;
  Jy::viewTouchMoved(touches, 1, 0.5f, 0.2f);
  pass(0);
  // While disabled, the swipe neither advances nor ends, and its start is kept.
  EXPECT_FLOAT_EQ(subject.swipeCurrent[1], 0.6f) << "not advanced";
  Jy::viewTouchEnded(touches, 1);
  pass(0);
  EXPECT_EQ(node().nudge[1], 0.0f) << "not ended";
  EXPECT_FLOAT_EQ(subject.swipeStart[1], 0.6f);
  touch(2, 0.3f, 0.9f);
  pass(0);
  EXPECT_EQ(node().leftFlipper, 0) << "no touch reaches the game";
  // The list is emptied before enabling, so the frozen swipe sees no movement once touches are
  // read again.
  touches.resize(0);
  subject.enableTouch();
  pass(0);
  EXPECT_EQ(node().nudge[1], 0.0f) << "the finger never moved while it was seen";
}

TEST_F(ControllerTest, BlankAreasAndLocksKeepTheirOrderWithoutDuplicates) {
  subject.addTouchBlankArea(1, 0.0f, 0.1f, 0.0f, 0.1f);
  subject.addTouchBlankArea(2, 0.2f, 0.3f, 0.2f, 0.3f);
  subject.addTouchBlankArea(3, 0.4f, 0.5f, 0.4f, 0.5f);
  // Reusing id 2 replaces that entry's area in place, so the count stays 3 and id 2 stays second.
  subject.addTouchBlankArea(2, 0.6f, 0.7f, 0.6f, 0.7f);
  ASSERT_EQ(subject.blankAreas.count, 3);
  EXPECT_EQ(subject.blankAreas[1].id, 2);
  EXPECT_FLOAT_EQ(subject.blankAreas[1].area.x0, 0.6f);
  // Removing an unknown id changes nothing, and removal keeps the order of the rest.
  subject.removeTouchBlankArea(9);
  subject.removeTouchBlankArea(1);
  ASSERT_EQ(subject.blankAreas.count, 2);
  EXPECT_EQ(subject.blankAreas[0].id, 2);
  EXPECT_EQ(subject.blankAreas[1].id, 3);

  subject.lockTouch(5);
  subject.lockTouch(6);
  // Locking an id twice keeps one entry, and releasing an id that was never locked does nothing.
  subject.lockTouch(5);
  ASSERT_EQ(subject.lockedTouches.count, 2);
  subject.releaseTouch(7);
  EXPECT_EQ(subject.lockedTouches.count, 2);
  subject.releaseTouch(5);
  ASSERT_EQ(subject.lockedTouches.count, 1);
  EXPECT_EQ(subject.lockedTouches[0], 6);
  subject.resetIgnorList();
  EXPECT_EQ(subject.lockedTouches.count, 0);
}

TEST_F(ControllerTest, TheGlobalControllerStartsOnNodeZeroWithItsFirstValues) {
  // Reads the global instance, not the fixture's subject, to see its values as constructed; the
  // nudge tuning starts on the first curves that shake nudges use before any tilt pass.
  EXPECT_EQ(controller.activeNode, &controller.nodes[0]);
  EXPECT_EQ(controller.gamepadIndex, 0);
  EXPECT_EQ(controller.pauseTouchId, Controller::noPauseTouch);
  EXPECT_FLOAT_EQ(controller.viewButtonArea.x0, -1.0f);
  EXPECT_FLOAT_EQ(controller.nudgeTuning.threshold1, 0.3f);
  EXPECT_FLOAT_EQ(controller.nudgeTuning.slope1, 6.0f);
  EXPECT_FLOAT_EQ(controller.nudgeTuning.threshold2, 0.45f);
  EXPECT_FLOAT_EQ(controller.nudgeTuning.slope2, 5.0f);
}

}  // namespace
