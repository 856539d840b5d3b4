/*
 * Google Test cases for the camera objects, ball tracking and two value providers. Each test
 * builds a Bench, or a subclass that adds objects and script lines, then calls script methods with
 * StockTest::Call or sets fields directly. It compares two records: the signals logged by
 * recorders, read with Log(), and the camera host requests, read with Views().Take(). Both records
 * are shared by all tests, so benches and tests clear them before the step being checked. The
 * provider tests use VXMatrixPVP and VXCameraDisableModePVP on their own, without a table.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/rvn/cameras/CameraTestTable.h"
#include "vornix/stock/Timer.h"

using CameraTest::Bench;
using CameraTest::Log;
using CameraTest::Views;
using Strings = std::vector<std::string>;

namespace {

// Camera c0's five node names as ViewLog joins them; a single-ball request for c0 reads "single 0
// " followed by this.
const std::string kLow = "loC,loB,loT,loBc,loTc";

// Adds a SimpleFixedCameraInterface "fix" and three Rec recorders for its activated, notAllowed
// and deactivated signals; disable is the script text for fix.disableChange.
struct InterfaceBench : Bench {
  SimpleFixedCameraInterface* fix;
  explicit InterfaceBench(const std::string& disable, CameraTest::Lines more = {})
      : Bench({{"fix", "SimpleFixedCameraInterface"},
               {"activated", "Rec"},
               {"notAllowed", "Rec"},
               {"deactivated", "Rec"}},
              Lines(disable, more)) {
    fix = t.Get<SimpleFixedCameraInterface>("fix");
  }
  // Static because it runs in the base initializer, before the Bench exists; the caller's extra
  // lines follow the fixed ones.
  static CameraTest::Lines Lines(const std::string& disable, CameraTest::Lines more) {
    CameraTest::Lines lines = {"fix.Camera = \"plunger\"", "fix.disableChange = \"" + disable + "\"",
                               "fix.connect(\"activated\", activated, \"v\")",
                               "fix.connect(\"notAllowed\", notAllowed, \"v\")",
                               "fix.connect(\"deactivated\", deactivated, \"v\")"};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  }
};

}  // namespace

TEST(SimpleFixedCameraInterface, TakesTheViewAndGivesItBack) {
  struct Case {
    const char* disable;
    Strings atRestore;
  };
  // With "True" the manager's changes stay disabled while fix holds the view and "enabled" is
  // signalled at restore. With "False", "disabled" is still logged at activation, but no "enabled"
  // follows.
  for (const Case& c : {Case{"True", {"deactivated", "enabled"}}, Case{"False", {"deactivated"}}}) {
    InterfaceBench b(c.disable);
    b.Clear();
    StockTest::Call(b.fix, "activate");
    EXPECT_EQ(Log(), (Strings{"activated", "disabled"})) << c.disable;
    EXPECT_EQ(Views().Take(), Strings{"fixed plunger blend"});
    EXPECT_EQ(b.cm->IsCameraChangeDisabled(), std::string(c.disable) == "True");
    StockTest::Call(b.fix, "restore");
    EXPECT_EQ(Log(), c.atRestore) << c.disable;
    // Restoring hands the view back to camera c0 following ball 0, blended, and leaves no active
    // camera.
    EXPECT_EQ(Views().Take(), Strings{"single 0 " + kLow + " blend"});
    EXPECT_EQ(b.cm->ActiveCamera_, nullptr);
  }
}

TEST(SimpleFixedCameraInterface, ThePlatformDefaultAllowsChangesOnPhonesAndTablets) {
  InterfaceBench b("halcyonZaruvid_platformDefault", {"fix.SplitScreenCamera = \"\""});
  // The label "halcyonZaruvid_platformDefault" resolves to kFalse in this build, and the emptied
  // SplitScreenCamera takes the value of Camera.
  EXPECT_EQ(b.fix->disableChange, VXCameraDisableModeList::kFalse);
  EXPECT_EQ(StockTest::Text(b.fix->SplitScreenCamera), "plunger");
}

TEST(SimpleFixedCameraInterface, MultiballRefusesUnlessAChangeBackIsPending) {
  InterfaceBench b("True");
  // Multiball mode, with a pending change that keeps it there.
  b.cm->CameraMode = 1;
  b.cm->SetPendingMode(1);
  b.Clear();
  StockTest::Call(b.fix, "activate");
  EXPECT_EQ(Log(), Strings{"notAllowed"});
  EXPECT_TRUE(Views().Take().empty());
  EXPECT_EQ(b.cm->CameraMode, 1);
  // A pending change back to single-ball: allowed, and single-ball at once.
  b.cm->SetPendingMode(0);
  // Armed so the test can check that the allowed activation stops the timer.
  b.cm->GetChangeTimer()->OnsetAlarmDelta(1.0f);
  StockTest::Call(b.fix, "activate");
  EXPECT_EQ(Log(), (Strings{"activated", "disabled"}));
  EXPECT_EQ(b.cm->CameraMode, 0);
  EXPECT_FALSE(b.cm->GetChangeTimer()->IsProcessing());
  EXPECT_EQ(Views().Take(), Strings{"fixed plunger blend"});
}

TEST(SimpleFixedCameraInterface, TheFreeCameraEndsBackInTheInterfacesView) {
  // immediately = True is why the final request ends in " now".
  InterfaceBench b("True", {"fix.immediately = True"});
  StockTest::Call(b.fix, "activate");
  // The view is held across one second of game clock and then released; only the Process after the
  // release is checked, since the log is cleared just before it.
  controller.activeNode->viewHeld = 1;
  b.cm->Process();
  b.t.table->AdvanceGameClock(1.0f);
  b.cm->Process();
  controller.activeNode->viewHeld = 0;
  Views().calls.clear();
  b.cm->Process();
  EXPECT_EQ(Views().Take(), Strings{"fixed plunger now"});
  EXPECT_EQ(b.cm->ActiveCamera_, b.fix);
}

TEST(BallCameraInterface, SwitchesOnlyInSingleBallMode) {
  Bench b({{"bci", "BallCameraInterface"}}, {"bci.Camera = \"ramp\"", "bci.immediately = True"});
  b.Clear();
  StockTest::Call(b.t.Get<VXTarget>("bci"), "activate");
  EXPECT_EQ(Views().Take(), Strings{"fixed ramp now"});
  // In mode 1 the activation is dropped with no request and no signal.
  b.cm->CameraMode = 1;
  StockTest::Call(b.t.Get<VXTarget>("bci"), "activate");
  EXPECT_TRUE(Views().Take().empty());
  EXPECT_TRUE(Log().empty()) << "the manager is not told";
}

TEST(BallCameraInterface, AnEmptySplitScreenCameraIsTheCamera) {
  // bci sets no SplitScreenCamera, and in split-screen mode its request still uses "ramp"; the
  // DebugCamera, whose Camera is empty, adds no request.
  Bench b({{"bci", "BallCameraInterface"}, {"dbg", "DebugCamera"}},
          {"bci.Camera = \"ramp\"", "dbg.Camera = \"\""},
          CameraTest::Options().Mode(kMultiplayerSplitScreen));
  b.cm->CameraMode = 0;
  b.Clear();
  StockTest::Call(b.t.Get<VXTarget>("bci"), "activate");
  StockTest::Call(b.t.Get<VXTarget>("dbg"), "activate");
  EXPECT_EQ(Views().Take(), Strings{"fixed ramp blend"});
}

TEST(SimpleCameras, DebugSixaxisAndPictureInPicture) {
  Bench b({{"dbg", "DebugCamera"}, {"six", "SixaxisCamera"}, {"pip", "PIP_Camera"}},
          {"dbg.Camera = \"debug\"", "six.centerDummy = \"c\"", "six.bottomLimitDummy = \"b\"",
           "six.topLimitDummy = \"t\"", "six.bottomCamera = \"bc\"", "six.topCamera = \"tc\"",
           "pip.Camera = \"guide\""});
  b.Clear();
  // Unlike BallCameraInterface, these objects still make requests in mode 1.
  b.cm->CameraMode = 1;
  StockTest::Call(b.t.Get<VXTarget>("dbg"), "activate");
  StockTest::Call(b.t.Get<VXTarget>("six"), "activate");
  // PIP_Camera's methods are capitalised: "Activate" and "PIPOff".
  StockTest::Call(b.t.Get<VXTarget>("pip"), "Activate");
  StockTest::Call(b.t.Get<VXTarget>("pip"), "PIPOff");
  EXPECT_EQ(Views().Take(), (Strings{"fixed debug blend", "sixaxis c,b,t,bc,tc", "pip guide", "pipOff"}));
}

TEST(PIPConfig, ReportsTheSettingAndItsName) {
  struct Case {
    std::int32_t setting;
    Strings log;
  };
  // Each known setting logs pipMode and then its named signal; 7 matches no name, so only pipMode
  // is logged.
  for (const Case& c : {Case{0, {"pipMode 0", "pip_Off"}}, Case{2, {"pipMode 2", "pip_GuideAndFx"}},
                        Case{3, {"pipMode 3", "pip_Permanent"}}, Case{7, {"pipMode 7"}}}) {
    CameraTest::Objects objects = {{"conf", "PIPConfig"}};
    CameraTest::Lines lines;
    BallsTest::Watch("conf",
                     {{"pipMode", "i"},
                      {"pip_Off", "v"},
                      {"pip_GuideOnly", "v"},
                      {"pip_GuideAndFx", "v"},
                      {"pip_Permanent", "v"}},
                     objects, lines);
    // The watched recorder and its lines are passed as the Bench's extras, since Watch has to run
    // before the table is built.
    Bench b(objects, lines);
    Views().pipSetting = c.setting;
    b.Clear();
    StockTest::Call(b.t.Get<VXTarget>("conf"), "getConf");
    EXPECT_EQ(Log(), c.log) << c.setting;
  }
  // Put back because Views() outlives this test.
  Views().pipSetting = 0;
}

TEST(BallTrackingCamera, AnswersWhetherItIsForMultiball) {
  Bench b({{"t2", "BallTrackingCamera"}, {"multiBallCamera", "Rec"}, {"singleBallCamera", "Rec"}},
          {"t2.index = 2", "t2.connect(\"multiBallCamera\", multiBallCamera, \"v\")",
           "t2.connect(\"singleBallCamera\", singleBallCamera, \"v\")"});
  auto* camera = b.t.Get<BallTrackingCamera>("t2");
  // IsMultiBallAsked stays false until getMultiballCamera has been called.
  EXPECT_FALSE(camera->IsMultiBallAsked());
  b.Clear();
  // The answer follows MultiballCamera: false signals singleBallCamera, true signals
  // multiBallCamera.
  StockTest::Call(camera, "getMultiballCamera");
  camera->MultiballCamera = true;
  StockTest::Call(camera, "getMultiballCamera");
  EXPECT_EQ(Log(), (Strings{"singleBallCamera", "multiBallCamera"}));
  EXPECT_TRUE(camera->IsMultiBallAsked());
  StockTest::Call(camera, "activate");
  // Activation sets the manager's Actual to the camera's index 2 and requests single-ball mode for
  // ball 0 with t2's node names, all empty here, hence the bare commas.
  EXPECT_EQ(b.cm->Actual, 2);
  EXPECT_EQ(Views().Take(), Strings{"single 0 ,,,, blend"});
}

// ---------------------------------------------------------------- tracking

namespace {

// Adds a BallTracking "bt" whose dummy is the node "follower"; the log is cleared after building,
// so only the test's own requests are compared.
struct TrackingBench : Bench {
  BallTracking* bt;
  explicit TrackingBench(CameraTest::Lines lines = {})
      : Bench({{"bt", "BallTracking"}}, With(std::move(lines))) {
    bt = t.Get<BallTracking>("bt");
    Views().calls.clear();
  }
  static CameraTest::Lines With(CameraTest::Lines lines) {
    lines.insert(lines.begin(), "bt.dummy = \"follower\"");
    // Seeded on every bench because nodes persists between tests; setting element 12 to 5 lets
    // tests tell the initial matrix from identity.
    Jy::Matrix_float m = Jy::Matrix_float::identity;
    m.m[12] = 5.0f;
    Views().nodes["follower"] = m;
    return lines;
  }
};

}  // namespace

TEST(BallTracking, AttachingTheSameBallTwice) {
  // With avoid_reattach, a second attach to the same ball issues nothing; without it the host sees
  // a detach and a fresh attach. Position attaches reach the host as mode 0, while
  // PositionAttachMode reads 1.
  for (const bool avoid : {true, false}) {
    TrackingBench b(
        {std::string("bt.avoid_reattach = ") + (avoid ? "True" : "False"), "bt.smooth_position = 0.5"});
    StockTest::Call(b.bt, "attachPositionToBall", std::int64_t{2});
    StockTest::Call(b.bt, "attachPositionToBall", std::int64_t{2});
    const Strings once = {"attach 2 follower 0 0.5"};
    const Strings twice = {"attach 2 follower 0 0.5", "detach 2 follower", "attach 2 follower 0 0.5"};
    EXPECT_EQ(Views().Take(), avoid ? once : twice);
    EXPECT_EQ(b.bt->AttachedBallPosition, 2);
    EXPECT_EQ(b.bt->PositionAttachMode, 1);
  }
}

TEST(BallTracking, LookAtThenVelocity) {
  // Look-at reaches the host as mode 2 and velocity as mode 1. With avoid_reattach the velocity
  // request on the same ball is ignored and OrientationAttachMode keeps look-at's 1; without it
  // the host sees a detach and reattach and the mode becomes 3. Smoothing prints 0 because
  // smooth_orientation is unset.
  for (const bool avoid : {true, false}) {
    TrackingBench b({std::string("bt.avoid_reattach = ") + (avoid ? "True" : "False")});
    StockTest::Call(b.bt, "attachOrientationToBall_lookAt", std::int64_t{1});
    StockTest::Call(b.bt, "attachOrientationToBall_velocity", std::int64_t{1});
    EXPECT_EQ(b.bt->OrientationAttachMode, avoid ? 1 : 3);
    EXPECT_EQ(Views().Take(),
              avoid ? Strings{"attach 1 follower 2 0"}
                    : (Strings{"attach 1 follower 2 0", "detach 1 follower", "attach 1 follower 1 0"}));
  }
}

// Position and orientation share ball 0 and the node "follower"; detaching the position sends one
// detach and resets only the position fields to -1.
TEST(BallTracking, DetachingThePositionLeavesTheOrientationPair) {
  TrackingBench b;
  StockTest::Call(b.bt, "attachPositionToBall", std::int64_t{0});
  StockTest::Call(b.bt, "attachOrientationToBall_horizontalLookAt", std::int64_t{0});
  Views().calls.clear();
  StockTest::Call(b.bt, "detach_position");
  EXPECT_EQ(Views().Take(), Strings{"detach 0 follower"});
  EXPECT_EQ(b.bt->AttachedBallPosition, -1);
  EXPECT_EQ(b.bt->PositionAttachMode, -1);
  EXPECT_EQ(b.bt->AttachedBallOrientation, 0);
  // With no position attached, a second detach_position sends nothing.
  StockTest::Call(b.bt, "detach_position");
  EXPECT_TRUE(Views().Take().empty());
  // detach_all then detaches the orientation, the only attachment left.
  StockTest::Call(b.bt, "detach_all");
  EXPECT_EQ(Views().Take(), Strings{"detach 0 follower"});
  EXPECT_EQ(b.bt->OrientationAttachMode, -1);
}

TEST(BallTracking, SmoothingReattachesAndResetRestoresIt) {
  TrackingBench b({"bt.smooth_position = 0.25", "bt.smooth_orientation = 0.5"});
  // Nothing is attached yet, so the new smoothing is only stored.
  StockTest::Call(b.bt, "setSmoothPosition", 0.9f);
  EXPECT_TRUE(Views().Take().empty());
  EXPECT_FLOAT_EQ(b.bt->smooth_position, 0.9f);
  StockTest::Call(b.bt, "attachPositionToBall", std::int64_t{1});
  StockTest::Call(b.bt, "attachOrientationToBall_horizontalLookAt", std::int64_t{0});
  Views().calls.clear();
  // Once attached, each new smoothing detaches and reattaches with that value: the position to
  // ball 1 as mode 0, and the horizontal look-at to ball 0 as mode 3.
  StockTest::Call(b.bt, "setSmoothPosition", 0.75f);
  StockTest::Call(b.bt, "setSmoothOrientation", 0.125f);
  EXPECT_EQ(Views().Take(), (Strings{"detach 1 follower", "attach 1 follower 0 0.75", "detach 0 follower",
                                     "attach 0 follower 3 0.125"}));
  // A kind that is none of the three is not attached again.
  b.bt->OrientationAttachMode = 7;
  StockTest::Call(b.bt, "setSmoothOrientation", 0.5f);
  EXPECT_EQ(Views().Take(), Strings{"detach 0 follower"});
  // Set to identity so that Reset restoring the initial matrix shows in element 12.
  Views().nodes["follower"] = Jy::Matrix_float::identity;
  // Reset puts both smoothings back to their script values, 0.25 and 0.5, restores the node's
  // initial matrix and detaches the position; the orientation was already detached above.
  b.bt->Reset();
  EXPECT_FLOAT_EQ(b.bt->smooth_position, 0.25f);
  EXPECT_FLOAT_EQ(b.bt->smooth_orientation, 0.5f);
  EXPECT_EQ(Views().nodes["follower"].m[12], 5.0f) << "the node's matrix at initialisation comes back";
  EXPECT_EQ(Views().Take(), Strings{"detach 1 follower"});
}

TEST(BallTracking, ALoadedStateAttachesAgain) {
  TrackingBench b({"bt.smooth_position = 0.25"});
  StockTest::Call(b.bt, "attachPositionToBall", std::int64_t{1});
  StockTest::Call(b.bt, "attachOrientationToBall_horizontalLookAt", std::int64_t{0});
  // Saved while ball 1 holds the position and ball 0 the horizontal look-at.
  const auto saved = b.t.Save();
  // Changed after saving, so the reattach shows that the saved 0.25 is used.
  b.bt->smooth_position = 0.0f;
  StockTest::Call(b.bt, "detach_all");
  Views().calls.clear();
  ASSERT_TRUE(b.t.Load(saved));
  // Loading first detaches everything from the node, requests camera c0's single-ball view at
  // once, then reattaches both with their saved smoothings; horizontal look-at has kind 2 and host
  // mode 3.
  EXPECT_EQ(Views().Take(), (Strings{"detachAll follower", "single 0 " + kLow + " now",
                                     "attach 1 follower 0 0.25", "attach 0 follower 3 0"}));
  EXPECT_EQ(b.bt->AttachedBallPosition, 1);
  EXPECT_EQ(b.bt->OrientationAttachMode, 2);
  EXPECT_EQ(b.bt->Matrix.m[12], 5.0f);
}

// ---------------------------------------------------------------- providers

TEST(VXMatrixPVP, TextRoundTripAndRefusals) {
  VXMatrixPVP pvp;
  Jy::Matrix_float m;
  // Values run from 0.5 to 15.5, so every element differs and any mix-up in order fails the
  // comparison.
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i) + 0.5f;
  const VXStr text = pvp.ToString(nullptr, &m);
  const Jy::Matrix_float back =
      *static_cast<const Jy::Matrix_float*>(pvp.Parse(nullptr, Jy::PureString(text.data, text.length)));
  EXPECT_EQ(pvp.Compare(&m, &back), 0) << StockTest::Text(text);
  EXPECT_EQ(StockTest::Text(text).substr(0, 2), "{{");
  struct Case {
    const char* text;
    bool valid;
  };
  // Accepted: nested 4x4 rows, or 16 bare numbers. Refused: a short row, a long row, a non-number
  // and empty text.
  for (const Case c :
       {Case{"{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}", true},
        Case{"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", true},
        Case{"{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0}}", false},
        Case{"{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1, 9}}", false},
        Case{"{{1, 0, 0, 0}, {0, x, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}", false}, Case{"", false}}) {
    // The error flag stays set across Parse calls, so it is reset before each case.
    pvp.ResetError();
    const auto* value = static_cast<const Jy::Matrix_float*>(pvp.Parse(nullptr, Jy::PureString(c.text)));
    EXPECT_EQ(!pvp.HasError(), c.valid) << c.text;
    // A refused parse still returns a value, with NaN in its first element.
    EXPECT_EQ(std::isnan(value->m[0]), !c.valid) << c.text;
  }
  // The invalid value prints as "None".
  EXPECT_EQ(StockTest::Text(pvp.ToString(nullptr, pvp.GetInvalidValue())), "None");
}

TEST(VXMatrixPVP, SavedFormIsSixteenFloatsAndAShortBufferReadsZeros) {
  VXMatrixPVP pvp;
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  m.m[15] = 3.0f;
  // 64 bytes: sixteen floats of four bytes each.
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(64));
  DataBufferIOHandler out(buffer);
  pvp.SaveValue(out, &m, 44);
  EXPECT_EQ(out.GetPosition(), 64u);
  // Only 62 of the 64 bytes are copied, leaving the last float two bytes short.
  std::uint8_t bytes[62];
  std::memcpy(bytes, buffer->GetData(), sizeof bytes);
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(bytes, sizeof bytes);
  Jy::Matrix_float back;
  pvp.LoadValue(nullptr, in, &back, 44);
  // Elements before the cut load normally; m[15] was saved as 3 but reads 0, and the handler
  // reports the short read.
  EXPECT_EQ(back.m[0], 1.0f);
  EXPECT_EQ(back.m[14], 0.0f);
  EXPECT_EQ(back.m[15], 0.0f) << "the cut element reads as 0";
  EXPECT_TRUE(in.WasShort());
}

TEST(VXCameraDisableModePVP, LabelsAndTheSavedByte) {
  VXCameraDisableModePVP pvp;
  // The three labels, in order.
  EXPECT_EQ(StockTest::Text(pvp.GetDefinition(0)),
            "StringListProvider([\"True\", \"False\", \"halcyonZaruvid_platformDefault\"])");
  pvp.ResetError();
  // An unknown label parses to INT32_MIN and sets the error flag.
  EXPECT_EQ(*static_cast<const std::int32_t*>(pvp.Parse(nullptr, Jy::PureString("maybe"))), INT32_MIN);
  EXPECT_TRUE(pvp.HasError());
  // Bytes 0 to 2 load as themselves; 3 and 255 are out of range and load as INT32_MIN.
  for (const std::uint8_t byte : {0, 1, 2, 3, 255}) {
    DataBufferIOHandler in = DataBufferIOHandler::ForReading(&byte, 1);
    std::int32_t value = 0;
    pvp.LoadValue(nullptr, in, &value, 44);
    EXPECT_EQ(value, byte < 3 ? byte : INT32_MIN) << int{byte};
  }
}
