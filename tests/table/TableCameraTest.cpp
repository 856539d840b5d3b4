// The table camera on the demo table: the fixed, single-ball and tilt modes
// with their landscape variants, panning, field-of-view conversions, own
// clip planes, smoothing and picture-in-picture.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/UserProfile.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Space.h"
#include "table/Controller.h"
#include "tests/support/FatalCatcher.h"
#include "tests/table/DemoTableRig.h"

namespace {

using TableTest::DemoTableRig;

// Scales the tangent of half the angle by 0.5625 (9/16). Expected field-of-view values pass
// through this because calculateCamera reports the converted angle.
float narrow(float fov) { return 2.0f * std::atan(0.5625f * std::tan(fov / 2.0f)); }
// Widens the tangent of half of 4/3 of the angle by 16/9, then narrows the result. This gives the
// expected field of view of a landscape variant, for example landscape(1.2).
float landscape(float fov) {
  return narrow(2.0f * std::atan(16.0f / 9.0f * std::tan(fov * 4.0f / 3.0f / 2.0f)));
}

class TableCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hudLayout = userProfile.tableHudLayout();
    // Orientation and acceleration live on the shared controller, so they are zeroed before the
    // table loads; tilt then starts from rest.
    controller.activeNode->orientation = 0;
    controller.activeNode->acceleration[0] = controller.activeNode->acceleration[1] =
        controller.activeNode->acceleration[2] = 0.0f;
    ASSERT_TRUE(rig.load(1));
    // The single-ball reference nodes: the centre at x = 0, low and high at
    // x = -0.2, one metre apart in depth.
    addNode("centre", 0.0f, 0.0f);
    addNode("low", -0.2f, 0.0f);
    addNode("high", -0.2f, 1.0f);
    ASSERT_TRUE(rig.initialize());
    // The fixed-camera test expects camera at 1.0 rad and camera_su at 1.2 rad; the single-ball
    // and tilt modes use them as their low and high ends.
    low = &camera("camera");
    high = &camera("camera_su");
  }
  void TearDown() override {
    controller.activeNode->orientation = 0;
    // gameType is a program-wide value changed by the picture-in-picture test.
    gameType = 0;
    // The profile is the program's: later tests find its layout as it was.
    userProfile.setTableHudLayout(hudLayout);
  }

  std::int32_t hudLayout = 0;

  // Sets only the translation of the new node, x in m[12] and z in m[14], and hangs it under the
  // model root.
  void addNode(const char* name, float x, float z) {
    auto* node = new Jy::Fp::Transformable(Jy::PureString(name));
    node->localMatrix.m[12] = x;
    node->localMatrix.m[14] = z;
    rig.table->tableModel.addSpace(node, rig.table->tableModel.root);
  }
  Jy::Fp::PerspectiveCamera& camera(const char* name) {
    return static_cast<Jy::Fp::PerspectiveCamera&>(rig.node(name));
  }
  // Follows ball 0. Passing immediate places the camera at once instead of blending.
  bool singleBall(bool immediate = true) {
    return table().setSingleBallCameraMode(0, Jy::PureString("centre"), Jy::PureString("low"),
                                           Jy::PureString("high"), Jy::PureString("camera"),
                                           Jy::PureString("camera_su"), immediate);
  }
  struct Target {
    Jy::Matrix_float m;
    float fov = 0.0f;
    float nearZ = 0.0f;
    float farZ = 0.0f;
  };
  // The goal calculateCamera computes for this frame, before preProcess smooths towards it.
  Target target() {
    Target t;
    table().calculateCamera(t.m, t.fov, t.nearZ, t.farZ);
    return t;
  }
  Table& table() { return *rig.table; }

  DemoTableRig rig;
  Jy::Fp::PerspectiveCamera* low = nullptr;
  Jy::Fp::PerspectiveCamera* high = nullptr;
};

TEST_F(TableCameraTest, TheFixedCameraTakesItsLandscapeVariantInLandscape) {
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  EXPECT_TRUE(table().cameraPlaced);
  struct Case {
    std::int32_t orientation;
    const Jy::Fp::PerspectiveCamera* node;
    float fov;
  };
  // Orientations 1 and 3 take camera_su with the landscape conversion of 1.2; orientations 0 and 2
  // keep camera with the narrowed 1.0.
  const Case cases[] = {
      {0, low, narrow(1.0f)}, {1, high, landscape(1.2f)}, {2, low, narrow(1.0f)}, {3, high, landscape(1.2f)}};
  for (const Case& c : cases) {
    controller.activeNode->orientation = c.orientation;
    const Target t = target();
    EXPECT_EQ(t.m.translation(), c.node->worldMatrix().translation()) << c.orientation;
    EXPECT_NEAR(t.fov, c.fov, 1e-6f) << c.orientation;
  }
  // A table shown inside a screen keeps portrait from app version 75 on.
  controller.activeNode->orientation = 1;
  // Inside a custom viewport, app version 74 still switches to the variant; version 75 keeps the
  // portrait camera and its field of view.
  table().viewport.custom = true;
  table().appVersion = 74;
  EXPECT_EQ(target().m.translation(), high->worldMatrix().translation());
  table().appVersion = 75;
  const Target custom = target();
  EXPECT_EQ(custom.m.translation(), low->worldMatrix().translation());
  EXPECT_NEAR(custom.fov, narrow(1.0f), 1e-6f);
}

TEST_F(TableCameraTest, OwnClipPlanesNeedTheWholeTag) {
  high->perspectiveFrustum.set(1.2f, 0.75f, 0.5f, 7.0f);
  struct Case {
    const char* text;
    bool own;
  };
  // The tag must appear with this exact case and the final s, but text may follow it. Otherwise
  // the defaults 0.1 and 20 apply.
  const Case cases[] = {{"useOwnClipPlanes", true},
                        {"useOwnClipPlane", false},
                        {"useOwnClipPlanes and more", true},
                        {"useownclipplanes", false},
                        {"", false}};
  for (const Case& c : cases) {
    high->userText = Jy::PureString(c.text);
    ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera_su"), false));
    const Target t = target();
    EXPECT_EQ(t.nearZ, c.own ? 0.5f : 0.1f) << c.text;
    EXPECT_EQ(t.farZ, c.own ? 7.0f : 20.0f) << c.text;
  }
}

TEST_F(TableCameraTest, TheBallCameraBlendsByDepthAndStopsAtItsEnds) {
  Ball& ball = *rig.balls[0];
  ball.position = Jy::Point3_float(0.0f, 0.0f, 0.0f);
  ASSERT_TRUE(singleBall());
  struct Case {
    float z;
    const Jy::Fp::PerspectiveCamera* node;  // null: half way
  };
  // Depth 0 is the low node and depth 1 the high one; depths outside that range stay at the nearer
  // end. At 0.5 the field of view is narrow(1.1), half way between 1.0 and 1.2.
  const Case cases[] = {{0.0f, low}, {-0.5f, low}, {1.0f, high}, {3.0f, high}, {0.5f, nullptr}};
  for (const Case& c : cases) {
    ball.position.z = c.z;
    const Target t = target();
    if (c.node != nullptr) {
      EXPECT_EQ(t.m.translation(), c.node->worldMatrix().translation()) << c.z;
      EXPECT_NEAR(t.fov, narrow(c.node->perspectiveFrustum.horizontalFov()), 1e-6f) << c.z;
    } else {
      Jy::Matrix_float half;
      half.loadInterpolated_acute_noscale(low->worldMatrix(), high->worldMatrix(), 0.5f);
      // Only the height is compared for the half-way blend.
      EXPECT_NEAR(t.m.m[13], half.m[13], 1e-6f);
      EXPECT_NEAR(t.fov, narrow(1.1f), 1e-6f);
    }
  }
}

TEST_F(TableCameraTest, TheBallCameraPansBeyondItsBoundsMirroredAboutTheCentre) {
  Ball& ball = *rig.balls[0];
  ball.position = Jy::Point3_float(0.0f, 0.0f, 0.5f);
  ASSERT_TRUE(singleBall());
  const float still = target().m.m[12];
  struct Case {
    float x;
    float pan;
  };
  // Bounds of ±0.2 come from the low node's x mirrored about the centre at 0. Only the part beyond
  // a bound pans: 0.25 pans 0.05 and -0.3 pans -0.1, while 0.1 and 0.2 do not pan.
  for (const Case& c : {Case{0.25f, 0.05f}, Case{-0.3f, -0.1f}, Case{0.1f, 0.0f}, Case{0.2f, 0.0f}}) {
    ball.position.x = c.x;
    EXPECT_NEAR(target().m.m[12] - still, c.pan, 1e-6f) << c.x;
  }
}

TEST_F(TableCameraTest, AnUnknownFollowedBallLeavesTheCameraLow) {
  // Ball 5 does not exist on this table, so there is no position to follow.
  ASSERT_TRUE(table().setSingleBallCameraMode(5, Jy::PureString("centre"), Jy::PureString("low"),
                                              Jy::PureString("high"), Jy::PureString("camera"),
                                              Jy::PureString("camera_su"), true));
  EXPECT_EQ(target().m.translation(), low->worldMatrix().translation());
}

TEST_F(TableCameraTest, TheTiltCameraTakesAShortReferenceAsTheMiddle) {
  table().smoothedTilt = Jy::Vector3_float(0.0f, 0.05f, 0.05f);
  // The tilt held when the mode is set is short, so the first calculateCamera takes the current
  // tilt as its reference, and that places the camera half way.
  ASSERT_TRUE(table().setSixaxisCameraMode(Jy::PureString("centre"), Jy::PureString("low"),
                                           Jy::PureString("high"), Jy::PureString("camera"),
                                           Jy::PureString("camera_su")));
  EXPECT_EQ(table().cameraMode, Table::cameraTilt);
  table().smoothedTilt = Jy::Vector3_float(0.3f, 0.6f, 0.2f);
  const Target t = target();
  EXPECT_EQ(table().referenceTilt, table().smoothedTilt);
  Jy::Matrix_float half;
  half.loadInterpolated_acute_noscale(low->worldMatrix(), high->worldMatrix(), 0.5f);
  for (int i = 12; i < 15; ++i) EXPECT_NEAR(t.m.m[i], half.m[i], 1e-6f) << i;

  // Tilting the table towards the player turns t; sideways it pans by the
  // bound (-0.2) at most.
  table().smoothedTilt = Jy::Vector3_float(0.0f, 0.6f, 0.6f);
  // A z tilt of 0.6 against a reference of 0 pushes t past the high end.
  table().referenceTilt = Jy::Vector3_float(0.0f, 0.6f, 0.0f);
  EXPECT_EQ(target().m.translation(), high->worldMatrix().translation());
  table().referenceTilt = Jy::Vector3_float(0.5f, 0.5f, 0.0f);
  table().smoothedTilt = Jy::Vector3_float(0.0f, 0.5f, 0.5f);
  const Target panned = target();
  // t = 0.5 + 3 · 0.5, past the high end: the high camera, panned by
  // -0.2 · clamp(8 · (-1)) = +0.2.
  EXPECT_NEAR(panned.m.m[12], high->worldMatrix().m[12] + 0.2f, 1e-6f);
}

TEST_F(TableCameraTest, TheCameraCoversAboutEightPercentPerFrameAt60) {
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  // The field of view starts at 0, and x starts one metre from where camera sits (x = 0.26).
  table().cameraFov = 0.0f;
  table().cameraMatrix.m[12] = 1.26f;
  table().preProcess(1.0f / 60.0f);
  const float k = 0.920f;
  // One frame at 60 covers 8 % of each gap: the field of view reaches 0.08 of its target, and x
  // keeps 0.92 of its one-metre gap.
  EXPECT_NEAR(table().cameraFov, (1.0f - k) * narrow(1.0f), 2e-4f);
  EXPECT_NEAR(table().cameraMatrix.m[12], 0.26f + k * 1.0f, 1e-3f);
  // Later modes blend; the first one placed at once.
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera_su"), false));
  // A mode set without immediate leaves the current matrix for preProcess to blend from.
  EXPECT_NEAR(table().cameraMatrix.m[12], 0.26f + k * 1.0f, 1e-6f);
}

TEST_F(TableCameraTest, TiltIsTurnedIntoTheTableAndSmoothed) {
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  // Distinct axis values make the axis swap for orientation 1 visible.
  controller.activeNode->acceleration[0] = 1.0f;
  controller.activeNode->acceleration[1] = 2.0f;
  controller.activeNode->acceleration[2] = 3.0f;
  controller.activeNode->orientation = 1;
  table().preProcess(1.0f);
  // (−y, x, z) with 95 % of it taken in one second.
  EXPECT_NEAR(table().smoothedTilt.x, -2.0f * 0.95f, 1e-5f);
  EXPECT_NEAR(table().smoothedTilt.y, 1.0f * 0.95f, 1e-5f);
  EXPECT_NEAR(table().smoothedTilt.z, 3.0f * 0.95f, 1e-5f);
}

TEST_F(TableCameraTest, NoCameraModeAtTheFirstFrameStopsNamingTheTable) {
  std::string reason;
  {
    // Within this scope a fatal stop is thrown as FatalStopped, so its reason can be read.
    JyTest::ScopedFatalThrow guard;
    try {
      table().preProcess(1.0f / 60.0f);
    } catch (const JyTest::FatalStopped& stop) {
      reason = stop.reason;
    }
  }
  EXPECT_NE(reason.find("\"demo\""), std::string::npos) << reason;
}

TEST_F(TableCameraTest, MissingCameraNodesStopABuiltInTableAndFailADownloadedOne) {
  // A built-in table stops on a missing camera node. Once recoverable is set, the call returns
  // false and no camera mode is set.
  EXPECT_FATAL(table().setFixedCameraMode(Jy::PureString("nowhere"), true));
  table().recoverable = true;
  EXPECT_FALSE(table().setFixedCameraMode(Jy::PureString("nowhere"), true));
  EXPECT_FALSE(table().setFixedCameraMode(Jy::PureString("tilt"), true));
  EXPECT_EQ(table().cameraMode, Table::cameraNone);
}

TEST_F(TableCameraTest, PictureInPictureNeedsItsModeItsBufferAndSinglePlay) {
  EXPECT_FALSE(table().wouldRenderPip());
  // Setting the camera gives it the main camera's near and far planes.
  ASSERT_TRUE(table().setPipCamera(Jy::PureString("camera_su")));
  EXPECT_EQ(table().pictureInPictureCamera, high);
  EXPECT_EQ(high->perspectiveFrustum.nearZ(), table().camera.perspectiveFrustum.nearZ());
  EXPECT_EQ(high->perspectiveFrustum.farZ(), table().camera.perspectiveFrustum.farZ());
  // Mode 1 in bits 12-13 of the layout.
  userProfile.setTableHudLayout(1 << 12);
  EXPECT_EQ(table().pipMode(), 1);
  EXPECT_FALSE(table().wouldRenderPip());  // no frame buffer
  Jy::FrameBuffer* const fake = reinterpret_cast<Jy::FrameBuffer*>(&rig);
  table().pipFrameBuffer = fake;
  // With mode and buffer set, rendering depends on gameType: 0 or above 1 renders, while -1 and 1
  // do not.
  for (const std::int32_t type : {-1, 0, 1, 2, 4}) {
    gameType = type;
    EXPECT_EQ(table().wouldRenderPip(), type == 0 || type > 1) << type;
  }
  gameType = 0;
  userProfile.setTableHudLayout(0);
  EXPECT_FALSE(table().wouldRenderPip());
  // Mode 2 in the layout does not render once setPipOff has been called.
  userProfile.setTableHudLayout(2 << 12);
  table().setPipOff();
  EXPECT_FALSE(table().wouldRenderPip());
  table().pipFrameBuffer = nullptr;
}

}  // namespace
