/*
 * Tests the camera manager and its NG variant on a CameraTest Bench, driving it both by direct
 * calls (Process, Reset, Select, UpdateCamera) and by table frames. Log returns the host messages
 * and Views the view changes; each returns only what came after the previous read. Button sets the
 * controller's view-held flag that Process polls. A test that changes the controller's orientation
 * ends by setting it back to 0. Camera choices are checked in the permanent "camera" settings
 * group, where the NG variant keeps the single-ball choice in slot 0 and the multiball choice in
 * slot 1.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "rvn/runtime/StickCheck.h"
#include "tests/rvn/cameras/CameraTestTable.h"
#include "vornix/stock/Timer.h"

using CameraTest::Bench;
using CameraTest::Log;
using CameraTest::Views;
using Strings = std::vector<std::string>;

namespace {

// The view description logged for camera 0; kHigh is camera 1's, as Select(1) shows.
const std::string kLow = "loC,loB,loT,loBc,loTc";
const std::string kHigh = "hiC,hiB,hiT,hiBc,hiTc";

// Sets the held flag on the controller's active node; Process reads it on its next call.
void Button(bool held) { controller.activeNode->viewHeld = held ? 1 : 0; }

}  // namespace

TEST(CameraManager, ResetShowsTheStoredCameraAndAnnouncesTheOrientation) {
  for (const std::int32_t orientation : {0, 1, 2, 3}) {
    Bench b;
    ASSERT_TRUE(b.t.Ok()) << b.t.error;
    b.Clear();
    controller.activeNode->orientation = orientation;
    b.cm->EnableFreeCam = false;
    b.cm->Reset();
    // Even orientations announce laying and odd ones standing, after the enabled message.
    EXPECT_EQ(Log(), (Strings{"enabled", orientation % 2 == 0 ? "laying" : "standing"})) << orientation;
    EXPECT_EQ(Views().Take(), (Strings{"single 0 " + kLow + " blend", "pipOff"}));
    EXPECT_EQ(b.cm->ActiveCamera_, nullptr);
    // Reset turns EnableFreeCam back on although it was cleared just before.
    EXPECT_TRUE(b.cm->EnableFreeCam);
  }
}

TEST(CameraManager, TheViewButtonChangesTheCameraOrStartsTheFreeCamera) {
  struct Case {
    float held;
    bool freeCam;
    Strings whileHeld;
    Strings atRelease;
  };
  // A 0.29 hold stays below the free camera's start, so the release counts as a camera change. A
  // 0.3 hold starts the free camera when EnableFreeCam is set, and with it cleared the same hold
  // is a plain change.
  const Case cases[] = {
      {0.29f, true, {"ps3_specialViewPressed"}, {"cameraJustPressed"}},
      {0.3f, true, {"ps3_specialViewPressed", "ps3_specialViewActivated"}, {"ps3_specialViewDeactivated"}},
      {0.3f, false, {"ps3_specialViewPressed"}, {"cameraJustPressed"}},
  };
  for (const Case& c : cases) {
    Bench b;
    b.cm->EnableFreeCam = c.freeCam;
    b.Clear();
    Button(true);
    EXPECT_TRUE(b.cm->Process());
    b.t.table->AdvanceGameClock(c.held);
    const bool running = b.cm->Process();
    // Process returns false while the free camera runs, which holds play for that frame.
    EXPECT_EQ(running, c.held < 0.3f || !c.freeCam) << c.held;
    EXPECT_EQ(b.cm->Process(), running) << "the free camera holds play every frame";
    EXPECT_EQ(Log(), c.whileHeld) << c.held << " " << c.freeCam;
    EXPECT_TRUE(Views().Take().empty());
    Button(false);
    EXPECT_TRUE(b.cm->Process());
    EXPECT_EQ(Log(), c.atRelease) << c.held << " " << c.freeCam;
    // Only the end of the free camera re-applies the view.
    EXPECT_EQ(Views().Take(), running ? Strings{} : Strings{"single 0 " + kLow + " blend"});
    // Ending the free camera also starts the nudge manager's temporary disable timer.
    if (!running) {
      EXPECT_TRUE(b.t.Get<NudgeManager>("nudge")->GetTemporaryDisableTimer()->IsProcessing());
    }
  }
}

TEST(CameraManager, TheFreeCameraCannotBeSwitchedOffWhileActive) {
  Bench b;
  Button(true);
  b.cm->Process();
  b.t.table->AdvanceGameClock(0.5f);
  EXPECT_FALSE(b.cm->Process());
  // The request is refused while the free camera is active and accepted after release.
  StockTest::Call(b.cm, "EnableFreeCam", false);
  EXPECT_TRUE(b.cm->EnableFreeCam);
  Button(false);
  b.cm->Process();
  StockTest::Call(b.cm, "EnableFreeCam", false);
  EXPECT_FALSE(b.cm->EnableFreeCam);
}

TEST(CameraManager, TheRunningTableCallsProcessAndHoldsPlayDuringTheFreeCamera) {
  Bench b;
  Button(true);
  // With frames of 0.2, the hold reaches 0.4 on the third frame, past the 0.3 start, so only that
  // frame logs the activation.
  b.t.Frame(0.2f);
  b.t.Frame(0.2f);
  b.Clear();
  b.t.Frame(0.2f);
  EXPECT_EQ(Log(), Strings{"ps3_specialViewActivated"});
  EXPECT_TRUE(b.cm->IsFreeCameraActive());
  Button(false);
  b.t.Frame(0.2f);
  EXPECT_EQ(Log(), Strings{"ps3_specialViewDeactivated"});
}

TEST(CameraManager, OrientationChangesAreAnnouncedOnce) {
  Bench b;
  b.Clear();
  // The first Process sees orientation 0 unchanged. 3 is announced as standing, repeated calls and
  // the odd 1 add nothing, and 2 is announced as laying.
  b.cm->Process();
  controller.activeNode->orientation = 3;
  b.cm->Process();
  b.cm->Process();
  controller.activeNode->orientation = 1;
  b.cm->Process();
  controller.activeNode->orientation = 2;
  b.cm->Process();
  EXPECT_EQ(Log(), (Strings{"standing", "laying"}));
  controller.activeNode->orientation = 0;
}

TEST(CameraManager, ViewButtonChangesFollowTheModeTheInterfaceAndTheOperatorMenu) {
  struct Case {
    std::int64_t mode;
    const char* disable;  // of an active interface, or null
    std::int32_t menu;
    Strings log;
  };
  // A change is refused in camera mode 1, and by an active interface whose disable label is "True"
  // or the third label. With operator menu mode 2, nothing follows the press.
  const Case cases[] = {
      {0, nullptr, 0, {"cameraJustPressed"}},
      {1, nullptr, 0, {"changeNotAllowed"}},
      {0, "True", 0, {"changeNotAllowed"}},
      {0, "False", 0, {"cameraJustPressed"}},
      {0, "halcyonZaruvid_platformDefault", 0, {"changeNotAllowed"}},
      {0, nullptr, 2, {}},
  };
  for (const Case& c : cases) {
    Bench b({{"fix", "CameraInterface"}}, {});
    if (c.disable != nullptr) {
      // The label is parsed by the disable-mode provider into the integer the interface holds. The
      // interface is then made the active camera so that its setting applies.
      b.t.Get<CameraInterface>("fix")->disableChange = *static_cast<const std::int32_t*>(
          VX_PROVIDER(VXCameraDisableModePVP, 0)->Parse(b.t.table.get(), Jy::PureString(c.disable)));
      b.cm->ActiveCamera_ = b.t.Get<CameraInterface>("fix");
    }
    b.cm->CameraMode = c.mode;
    b.t.table->SetOperatorMenuMode(c.menu);
    b.Clear();
    Button(true);
    b.cm->Process();
    Button(false);
    b.cm->Process();
    Strings expected = {"ps3_specialViewPressed"};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(Log(), expected) << c.mode << " " << (c.disable ? c.disable : "-") << " " << c.menu;
  }
}

// ---------------------------------------------------------------- balls

TEST(CameraManager, TheCameraModeFollowsTheBallsAfterTheChangeTimeout) {
  Bench b;
  // With changeTimeout 1 and BalloutAt 0, one ball gives mode 0, and two balls request mode 1
  // after a second.
  b.cm->changeTimeout = 1.0f;
  b.bm->BalloutAt = 0;
  b.Move(0, 1.0f);
  b.InGame(0b01);
  b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->CameraMode, 0);
  b.InGame(0b11);
  b.Clear();
  // Armed in the first frame with two balls; fires after a second of them.
  b.t.Frame(0.1f);
  const float armed = b.t.table->GetGameClock();
  while (!b.cm->GetChangeTimer()->alarmed && b.t.table->GetGameClock() < armed + 2.0f) b.t.Frame(0.1f);
  // Frames of 0.1 can overshoot the second by up to one frame, hence the 0.11 tolerance.
  EXPECT_NEAR(b.t.table->GetGameClock() - armed, 1.0f, 0.11f);
  EXPECT_EQ(b.cm->CameraMode, 0) << "applied one frame after the alarm";
  b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->CameraMode, 1);
  EXPECT_EQ(Views().Take(), Strings{"fixed Camera_01 blend"});
  // Back to one ball: single-ball mode after the same delay.
  b.InGame(0b01);
  // Armed in the first frame, fired once the clock passes a second later,
  // applied in the frame after.
  for (int i = 0; i < 12; ++i) b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->CameraMode, 1);
  b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->CameraMode, 0);
}

TEST(CameraManager, ADrainBeforeTheTimeoutCancelsTheChange) {
  Bench b;
  b.bm->BalloutAt = 0;
  b.Move(0, 1.0f);
  b.InGame(0b11);
  for (int i = 0; i < 5; ++i) b.t.Frame(0.1f);
  EXPECT_TRUE(b.cm->GetChangeTimer()->IsProcessing());
  b.InGame(0b01);
  b.t.Frame(0.1f);
  // Dropping to one ball stops the running timer, so it never fires and the mode stays 0.
  EXPECT_FALSE(b.cm->GetChangeTimer()->IsProcessing());
  for (int i = 0; i < 20; ++i) b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->CameraMode, 0);
}

TEST(CameraManager, TheRequestedModeFollowsBallsInGameAndBalloutAt) {
  struct Case {
    std::int32_t balloutAt;
    std::uint32_t inGame;
    std::int64_t mode;
  };
  // A zero changeTimeout lets the mode apply within the three frames. With BalloutAt 0 or -1, two
  // balls give mode 1; with 1 it takes three balls; with 2 even one ball does.
  for (const Case c :
       {Case{0, 0b000, 0}, Case{0, 0b001, 0}, Case{0, 0b011, 1}, Case{-1, 0b000, 0}, Case{-1, 0b001, 0},
        Case{-1, 0b011, 1}, Case{1, 0b001, 0}, Case{1, 0b011, 0}, Case{1, 0b111, 1}, Case{2, 0b001, 1}}) {
    Bench b({}, {}, CameraTest::Options().Balls(3));
    b.cm->changeTimeout = 0.0f;
    b.bm->BalloutAt = c.balloutAt;
    b.InGame(c.inGame);
    for (int i = 0; i < 3; ++i) b.t.Frame(0.1f);
    EXPECT_EQ(b.cm->CameraMode, c.mode) << c.balloutAt << " " << c.inGame;
  }
}

TEST(CameraManager, TheLastMovingFreeBallIsTracked) {
  struct Case {
    float speeds[3];
    bool captured[3];
    std::int32_t tracked;
  };
  // Speeds of 0.02 and more count as moving, and 0.019 does not. Ball 1 wins over ball 0 as the
  // later ball unless it is captured. A 0.02 ball 2 is tracked, and with no moving ball the result
  // is 0.
  for (const Case& c :
       {Case{{1.0f, 1.0f, 0.0f}, {false, false, false}, 1}, Case{{1.0f, 1.0f, 0.0f}, {false, true, false}, 0},
        Case{{1.0f, 0.019f, 0.0f}, {false, false, false}, 0},
        Case{{0.0f, 0.0f, 0.02f}, {false, false, false}, 2},
        Case{{0.0f, 0.0f, 0.0f}, {false, false, false}, 0}}) {
    Bench b({}, {}, CameraTest::Options().Balls(3));
    b.bm->BalloutAt = 1;
    b.InGame(0b011);
    for (std::int32_t i = 0; i < 3; ++i) {
      b.Move(i, c.speeds[i]);
      b.t.Get<VXBall>(("b" + std::to_string(i)).c_str())->Captured = c.captured[i];
    }
    b.Clear();
    b.t.Frame(0.1f);
    EXPECT_EQ(b.cm->GetTrackedBall(), c.tracked);
    // Tracking ball 0 shows no new view; any other tracked ball brings a single view on it.
    EXPECT_EQ(Views().Take(), c.tracked == 0
                                  ? Strings{}
                                  : Strings{"single " + std::to_string(c.tracked) + " " + kLow + " blend"});
  }
}

// The stuck-ball barrier's answer: the balls it holds in a legal place.
struct HoldingBarrier final : TableStickBarrier {
  // Bits of the balls reported as legally held; the test sets it between frames.
  std::uint32_t held = 0;
  void Process() override {}
  void ResetBallStickTimer(std::int64_t) override {}
  void RestoreStickTimeOut() override {}
  std::uint32_t GetLegalMask() const override { return held; }
};

TEST(CameraManager, ABallTheStickBarrierHoldsIsNotTracked) {
  Bench b({}, {}, CameraTest::Options().Balls(3));
  HoldingBarrier barrier;
  b.t.table->SetStickBarrier(&barrier);
  ASSERT_EQ(b.t.table->GetStickBarrier(), &barrier);
  b.bm->BalloutAt = 1;
  b.InGame(0b011);
  b.Move(0, 1.0f);
  b.Move(1, 1.0f);
  // Bit 1 holds ball 1, so only ball 0 remains eligible.
  barrier.held = 0b010;
  b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->GetTrackedBall(), 0) << "the later moving ball is held";
  barrier.held = 0;
  b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->GetTrackedBall(), 1);
}

TEST(CameraManager, ABallWithoutPhysicsIsNeverTracked) {
  Bench b;
  b.bm->BalloutAt = -1;
  b.InGame(0b10);
  b.Move(1, 1.0f);
  // Turning physics off for ball 1 leaves no candidate, so the result is 0 although the ball
  // moves.
  b.t.Get<VXBall>("b1")->GetPhysicsBall()->physicsOn = false;
  b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->GetTrackedBall(), 0);
}

TEST(CameraManager, NoBallChangeWhileAnInterfaceHoldsTheView) {
  Bench b({{"fix", "SimpleFixedCameraInterface"}}, {"fix.Camera = \"plunger\""});
  b.bm->BalloutAt = 0;
  b.InGame(0b10);
  b.Move(1, 1.0f);
  StockTest::Call(b.t.Get<VXTarget>("fix"), "activate");
  b.Clear();
  // While the fixed-camera interface is active, the manager neither tracks nor changes the view;
  // restore lets it track ball 1 on the next frame.
  b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->GetTrackedBall(), 0);
  EXPECT_TRUE(Views().Take().empty());
  StockTest::Call(b.t.Get<VXTarget>("fix"), "restore");
  b.t.Frame(0.1f);
  EXPECT_EQ(b.cm->GetTrackedBall(), 1);
}

// ---------------------------------------------------------------- selection

TEST(CameraManager, SelectShowsTheCameraUnlessAnInterfaceBlocks) {
  for (const char* disable : {"False", "True"}) {
    Bench b({{"fix", "SimpleFixedCameraInterface"}},
            {"fix.Camera = \"plunger\"", std::string("fix.disableChange = \"") + disable + "\""});
    StockTest::Call(b.t.Get<VXTarget>("fix"), "activate");
    b.Clear();
    StockTest::Call(b.t.Get<VXTarget>("c1"), "activate");
    EXPECT_EQ(b.cm->Actual, 0) << "a plain camera's activate selects nothing";
    b.cm->Select(1);
    EXPECT_EQ(b.cm->Actual, 1);
    // The choice is stored in slot 0 whether or not the interface blocks it. Only an unblocked
    // change logs, shows the view and clears the active interface.
    EXPECT_EQ(b.t.table->GetPermanentStorage().GetSettings(VXStr::Ref("camera")).values[0].AsInt(), 1);
    const bool blocked = std::string(disable) == "True";
    EXPECT_EQ(Log(), blocked ? Strings{} : Strings{"selected Cam:hi"});
    EXPECT_EQ(Views().Take(), blocked ? Strings{} : Strings{"single 0 " + kHigh + " blend"});
    EXPECT_EQ(b.cm->ActiveCamera_ == nullptr, !blocked);
  }
}

TEST(CameraManager, TheChoiceIsRestoredInTheNextRun) {
  PlatformLib::PPtr<PlatformLib::DataBuffer> stored;
  {
    Bench b;
    b.cm->Select(1);
    ASSERT_TRUE(b.t.table->CommitPermanent());
    stored = b.t.table->GetPermanentBuffer();
  }
  // The committed buffer is handed to the second Bench, so it starts with choice 1.
  Bench again({}, {}, CameraTest::Options().Permanent(stored));
  ASSERT_TRUE(again.t.Ok()) << again.t.error;
  EXPECT_EQ(again.cm->Actual, 1);
  EXPECT_EQ(again.cm->GetActiveVXCamera(), again.t.Get<VXCamera>("c1"));
  again.Clear();
  again.cm->Start();
  EXPECT_EQ(Log(), Strings{"default 1"});
}

TEST(CameraManager, ANegativeStoredChoiceFallsBackToTheDefault) {
  Bench b;
  // A stored -4 is not used, and Actual falls back to 0.
  b.t.table->GetPermanentStorage().GetSettings(VXStr::Ref("camera")).values[0] = BookingValue::Int(-4);
  b.cm->Reset();
  EXPECT_EQ(b.cm->Actual, 0);
}

TEST(CameraManager, AnActualWithoutACameraLeavesTheView) {
  Bench b;
  // Index 7 has no camera in the two-camera list, so UpdateCamera changes nothing and reports no
  // active camera.
  b.cm->Actual = 7;
  b.Clear();
  b.cm->UpdateCamera(true);
  EXPECT_TRUE(Views().Take().empty());
  EXPECT_EQ(b.cm->GetActiveVXCamera(), nullptr);
}

TEST(CameraManager, CamerasOutsideTheIndexRangeAreNotListed) {
  // Indices -1, 256 and a large negative value are left out of the list and unowned. 255 is
  // accepted and grows the list to 256 entries with the camera last, and an unset index adds
  // nothing.
  for (const std::string index : {"-1", "256", "-9223372036854775807"}) {
    Bench b({{"odd", "Camera"}}, {"odd.index = " + index});
    ASSERT_TRUE(b.t.Ok()) << b.t.error;
    EXPECT_EQ(b.cm->GetCameraList().count, 2) << index;
    EXPECT_EQ(b.t.Get<VXCamera>("odd")->manager, nullptr);
  }
  Bench unset({{"odd", "Camera"}}, {});
  EXPECT_EQ(unset.cm->GetCameraList().count, 2);
  Bench far({{"odd", "Camera"}}, {"odd.index = 255"});
  EXPECT_EQ(far.cm->GetCameraList().count, 256);
  EXPECT_EQ(far.cm->GetCameraList()[255], far.t.Get<VXCamera>("odd"));
}

TEST(CameraManager, SplitScreenShowsItsOwnCameraAndBlocksChanges) {
  Bench b({}, {"cm.SplitScreenFixedCamera = \"split\""}, CameraTest::Options().Mode(kMultiplayerSplitScreen));
  ASSERT_TRUE(b.t.Ok()) << b.t.error;
  EXPECT_TRUE(b.cm->IsCameraChangeDisabled());
  b.Clear();
  b.cm->CameraMode = 1;
  b.cm->UpdateCamera(false);
  b.cm->CameraMode = 0;
  b.cm->OnSplitScreenModeChanged();
  // In split screen, UpdateCamera in mode 1 and the mode-change hook both show the split camera,
  // blending the first time and jumping the second.
  EXPECT_EQ(Views().Take(), (Strings{"fixed split blend", "fixed split now"}));
  StockTest::Call(b.cm, "getSplitScreenMode");
  EXPECT_EQ(Log(), Strings{"splitScreenMode true"});
  Button(true);
  b.t.Frame(0.1f);
  Button(false);
  b.t.Frame(0.1f);
  const Strings log = Log();
  // Since Process is not called, the held button produces no press message at all.
  EXPECT_EQ(std::count(log.begin(), log.end(), "ps3_specialViewPressed"), 0)
      << "the running table does not call Process in split screen";
}

TEST(CameraManager, ForceSetMulticamShowsTheFixedCameraAtOnce) {
  Bench b({}, {"cm.FixedCamera = \"multi\""});
  b.bm->BalloutAt = 0;
  b.InGame(0b11);
  b.t.Frame(0.1f);
  EXPECT_TRUE(b.cm->GetChangeTimer()->IsProcessing());
  b.Clear();
  // forceSetMulticam stops the pending change timer and applies mode 1 with its fixed camera right
  // away.
  StockTest::Call(b.cm, "forceSetMulticam");
  EXPECT_FALSE(b.cm->GetChangeTimer()->IsProcessing());
  EXPECT_EQ(b.cm->CameraMode, 1);
  EXPECT_EQ(Views().Take(), Strings{"fixed multi blend"});
}

TEST(CameraManager, ALoadJumpsAndAHotseatSwapBlends) {
  for (const bool hotseat : {false, true}) {
    Bench b;
    const auto saved = b.t.Save();
    b.Clear();
    b.t.table->SetHotseatSaveMode(hotseat);
    ASSERT_TRUE(b.t.Load(saved));
    // A plain load jumps to the view while a hotseat load blends, and both announce laying from
    // orientation 0.
    EXPECT_EQ(Views().Take(), Strings{"single 0 " + kLow + (hotseat ? " blend" : " now")});
    EXPECT_EQ(Log(), Strings{"laying"});
  }
}

TEST(CameraManager, TheGameStartAnnouncesTheChoice) {
  Bench b;
  b.cm->Actual = 1;
  b.Clear();
  b.bm->Start();
  const Strings log = Log();
  // Starting the ball manager's game announces the stored choice, here 1.
  EXPECT_NE(std::find(log.begin(), log.end(), "default 1"), log.end());
}

// ---------------------------------------------------------------- NG

TEST(CameraManagerNG, SelectInMultiballSetsBothChoices) {
  Bench b({}, {}, CameraTest::Options().Ng());
  ASSERT_TRUE(b.t.Ok()) << b.t.error;
  auto* ng = static_cast<CameraManagerNG*>(b.cm);
  ng->CameraMode = 1;
  b.Clear();
  ng->Select(1);
  EXPECT_EQ(ng->Actual, 1);
  EXPECT_EQ(ng->ActualMulti, 1);
  // In multiball mode, Select sets both choices and logs the multiball default before the
  // selection.
  EXPECT_EQ(Log(), (Strings{"defaultMulti 1", "selected Cam:hi", "multiCameraSelected 1"}));
  EXPECT_EQ(Views().Take(), Strings{"single 0 " + kHigh + " blend"});
}

TEST(CameraManagerNG, AMultiballCameraIsShownFixedAtItsTopCamera) {
  Bench b({}, {"c1.MultiballCamera = True"}, CameraTest::Options().Ng());
  auto* ng = static_cast<CameraManagerNG*>(b.cm);
  b.Clear();
  ng->Select(1);
  EXPECT_EQ(ng->Actual, 1) << "in single-ball mode any camera is the single-ball choice";
  EXPECT_EQ(ng->ActualMulti, 1);
  ng->CameraMode = 1;
  b.Clear();
  ng->UpdateCamera(true);
  // With CameraMode 1, a multiball camera is shown at once as a fixed view at hiTc.
  EXPECT_EQ(Views().Take(), Strings{"fixed hiTc now"});
  EXPECT_EQ(Log(), Strings{"multiCameraSelected 1"});
}

TEST(CameraManagerNG, WithTwoPlayersTheChoiceIsNotStored) {
  for (const RVNMultiplayerMode mode : {kMultiplayerSingle, kMultiplayerHotseat2}) {
    Bench b({}, {}, CameraTest::Options().Ng().Mode(mode));
    auto* ng = static_cast<CameraManagerNG*>(b.cm);
    PermanentStorageGroup& group = b.t.table->GetPermanentStorage().GetSettings(VXStr::Ref("camera"));
    // Both slots exist even with two players; only single play writes the choices.
    ASSERT_EQ(group.values.count, 2) << "the defaults are written whatever the players";
    ng->Select(1);
    StockTest::Call(ng, "setDefaultMultiCam", std::int64_t{1});
    const std::int64_t expected = mode == kMultiplayerSingle ? 1 : 0;
    EXPECT_EQ(group.values[0].AsInt(), expected) << mode;
    EXPECT_EQ(group.values[1].AsInt(), expected) << mode;
  }
}

TEST(CameraManagerNG, ASlotWithoutACameraAsksNothingOfTheHost) {
  Bench b({}, {}, CameraTest::Options().Ng());
  auto* ng = static_cast<CameraManagerNG*>(b.cm);
  b.t.table->GetPermanentStorage().GetSettings(VXStr::Ref("camera")).values[1] = BookingValue::Int(-3);
  ng->Reset();
  // Unlike the single-ball choice, the stored -3 is kept as ActualMulti. In mode 1 that slot has
  // no camera, so neither UpdateCamera nor Select(9) produces a view.
  EXPECT_EQ(ng->ActualMulti, -3);
  ng->CameraMode = 1;
  b.Clear();
  ng->UpdateCamera(false);
  EXPECT_TRUE(Views().Take().empty());
  EXPECT_EQ(ng->GetActiveVXCamera(), nullptr);
  ng->Select(9);
  EXPECT_TRUE(Views().Take().empty());
}

TEST(CameraManagerNG, ReInitializeKeepsOnlyAskedCameras) {
  Bench b({{"t2", "BallTrackingCamera"}, {"t3", "BallTrackingCamera"}},
          {"t2.index = 2", "t3.index = 3", "t3.MultiballCamera = True"}, CameraTest::Options().Ng());
  b.Clear();
  // Only t3 is asked for its multiball flag before reInitializeCameras, so t2's slot comes back
  // null and t3 stays at index 3. Activating t3 then sets ActualMulti to 3.
  StockTest::Call(b.t.Get<VXTarget>("t3"), "getMultiballCamera");
  StockTest::Call(b.cm, "reInitializeCameras");
  ASSERT_EQ(b.cm->GetCameraList().count, 4);
  EXPECT_EQ(b.cm->GetCameraList()[2], nullptr);
  EXPECT_EQ(b.cm->GetCameraList()[3], b.t.Get<VXCamera>("t3"));
  StockTest::Call(b.t.Get<VXTarget>("t3"), "activate");
  EXPECT_EQ(static_cast<CameraManagerNG*>(b.cm)->ActualMulti, 3);
}
