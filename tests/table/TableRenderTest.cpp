// Drawing the demo table headless on GL ES 2.0: the main view and the
// picture-in-picture buffer with the scene culled, the camera, the detail
// switch and the stretch node; the floating scores' layout and size; the
// dot-matrix placement answers.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "content/UserProfile.h"
#include "dmd/DotMatrixDisplay.h"
#include "host/HeadlessSurface.h"
#include "jy/core/Time.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/FrameBuffer.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "jy/render/Texture.h"
#include "jy/scene/Camera.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/Space.h"
#include "online/OnlineID.h"
#include "shell/DisplayManager.h"
#include "table/Controller.h"
#include "tests/support/GlTestSupport.h"
#include "tests/table/DemoTableRig.h"

namespace {

using TableTest::DemoTableRig;

using Rgba = std::array<std::uint8_t, 4>;

constexpr int screenSize = 64;

Rgba pixelAt(int x, int y) {
  Rgba rgba{};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

class TableRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hudLayout_ = userProfile.tableHudLayout();
    controller.activeNode->orientation = 0;
    std::string error;
    surface_ = Host::HeadlessSurface::create({screenSize, screenSize, false}, error);
    ASSERT_TRUE(surface_) << error;
    ASSERT_TRUE(surface_->makeCurrent());
    window_ = std::make_unique<HostTest::InstalledWindow>(surface_.get());
    displayManager.initialize(screenSize, screenSize);
    ASSERT_NE(displayManager.mGraphicsContext, nullptr);
    ASSERT_TRUE(rig.load(1));
    ASSERT_TRUE(rig.initialize());
    Jy::GraphicsContext& context = *displayManager.mGraphicsContext;
    table().upload(context);
    // As the loader does once the files are in.
    Jy::materialRepository.updateMaterialManagers();
    Jy::bitmapRepository.updateBitmapManagers();
    rig.uploads.addContext(context);
    ASSERT_TRUE(rig.uploads.upload(Jy::SmallTime(-1), false));
  }
  void TearDown() override {
    // The profile is the program's: later tests find its layout as it was.
    userProfile.setTableHudLayout(hudLayout_);
    table().removeFrom();
    rig.uploads.removeFrom(Jy::SmallTime(-1));
    displayManager.removeFrom();
    displayManager.mGraphics.reset();
    displayManager.mGraphicsContext.reset();
    window_.reset();
  }

  Table& table() { return *rig.table; }

  // A camera node placed at (0.26, height, z) looking straight down (or up).
  void lookDown(const char* name, float height, float z, bool up = false) {
    Jy::Fp::Space& camera = rig.node(name);
    const float s = up ? -1.0f : 1.0f;
    const float frame[16] = {1, 0, 0, 0, 0, 0, -s, 0, 0, s, 0, 0, 0.26f, height, z, 1};
    std::copy(frame, frame + 16, camera.localMatrixPointer->m);
    camera.setDirty(Jy::Fp::Space::dirtyTransform);
  }

  void frame() {
    table().preProcess(1.0f / 60.0f);
    table().prerender();
    displayManager.mGraphics->setClearColor(Jy::ColorRgba4u8{255, 0, 0, 255});
    table().render(TableRenderTarget::screen);
  }

  std::unique_ptr<Host::HeadlessSurface> surface_;
  std::unique_ptr<HostTest::InstalledWindow> window_;
  std::int32_t hudLayout_ = 0;
  DemoTableRig rig;
};

TEST_F(TableRenderTest, ThePictureInPictureBufferIsDrawnOnlyWhenItIsWanted) {
  // Both cameras look straight up, where the table's room has no ceiling:
  // the main view shows its clear, the picture-in-picture its black.
  lookDown("camera", 1.0f, 0.5f, true);
  lookDown("camera_su", 1.0f, 0.5f, true);
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  ASSERT_NE(table().pipFrameBuffer, nullptr);
  const auto fillPip = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, table().pipFrameBuffer->frameBuffer());
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  const auto pipPixel = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, table().pipFrameBuffer->frameBuffer());
    return pixelAt(Table::pipBufferWidth / 2, Table::pipBufferHeight / 2);
  };
  const auto screenPixel = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, surface_->framebuffer());
    return pixelAt(screenSize / 2, screenSize / 2);
  };
  const Rgba green{0, 255, 0, 255};
  const Rgba red{255, 0, 0, 255};
  const Rgba black{0, 0, 0, 255};

  fillPip();
  frame();
  EXPECT_EQ(screenPixel(), red);
  EXPECT_EQ(pipPixel(), green);
  EXPECT_EQ(table().detailLevel, 2);
  EXPECT_FALSE(rig.node("detail_LOW").renderEnabled);
  EXPECT_TRUE(rig.node("detail_HIGH").renderEnabled);

  ASSERT_TRUE(table().setPipCamera(Jy::PureString("camera_su")));
  userProfile.setTableHudLayout(1 << 12);
  ASSERT_TRUE(table().wouldRenderPip());
  fillPip();
  frame();
  // Cleared to opaque black.
  EXPECT_EQ(pipPixel(), black);
  // The main view's camera is the table's again.
  EXPECT_EQ(table().mainScene.explicitCamera, &table().camera);

  // A table shown inside a screen draws none.
  table().viewport.custom = true;
  fillPip();
  frame();
  EXPECT_EQ(pipPixel(), green);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TableRenderTest, TheDemoTableIsDrawnCulledInTheMainViewAndThePictureInPicture) {
  // Both cameras look straight down on the playfield (0.52 x 1.04 m), the
  // main one from 1.2 m above its middle, the other from 0.9 m above its
  // top half.
  lookDown("camera", 1.2f, 0.52f);
  lookDown("camera_su", 0.9f, 0.3f);
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  ASSERT_TRUE(table().setPipCamera(Jy::PureString("camera_su")));
  userProfile.setTableHudLayout(1 << 12);
  ASSERT_TRUE(table().wouldRenderPip());
  ASSERT_TRUE(table().mainScene.frustumCulling);

  const auto pictures = [&] {
    frame();
    std::vector<std::uint8_t> main(static_cast<std::size_t>(screenSize) * screenSize * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, surface_->framebuffer());
    glReadPixels(0, 0, screenSize, screenSize, GL_RGBA, GL_UNSIGNED_BYTE, main.data());
    std::vector<std::uint8_t> pip(static_cast<std::size_t>(Table::pipBufferWidth) * Table::pipBufferHeight *
                                  4);
    glBindFramebuffer(GL_FRAMEBUFFER, table().pipFrameBuffer->frameBuffer());
    glReadPixels(0, 0, Table::pipBufferWidth, Table::pipBufferHeight, GL_RGBA, GL_UNSIGNED_BYTE, pip.data());
    return std::pair{main, pip};
  };
  const auto culled = pictures();
  const std::int32_t culledSurfaces = table().mainScene.renderNodes.count;
  table().mainScene.frustumCulling = false;
  const auto all = pictures();
  const std::int32_t allSurfaces = table().mainScene.renderNodes.count;
  table().mainScene.frustumCulling = true;

  // Culling leaves out what the view cannot see, and nothing it can.
  EXPECT_LT(culledSurfaces, allSurfaces);
  EXPECT_TRUE(culled.first == all.first);
  EXPECT_TRUE(culled.second == all.second);
  // Each view is drawn whole (no pixel keeps the clear's red), and the
  // picture-in-picture through its own camera.
  for (std::size_t p = 0; p < culled.first.size(); p += 4)
    ASSERT_FALSE(culled.first[p] == 255 && culled.first[p + 1] == 0 && culled.first[p + 2] == 0) << p / 4;
  const auto centre = [](const std::vector<std::uint8_t>& rgba, int width, int height) {
    const std::size_t at = (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
    return Rgba{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  };
  EXPECT_NE(centre(culled.first, screenSize, screenSize),
            centre(culled.second, Table::pipBufferWidth, Table::pipBufferHeight));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The layout's fixed picture-in-picture view is drawn whole into the
// buffer: read back, the buffer holds the same picture as without it.
TEST_F(TableRenderTest, TheFixedPictureInPictureViewFillsItsBufferUncut) {
  Jy::Fp::Space& camera = rig.node("camera_su");
  const float down[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0.26f, 0.9f, 0.3f, 1};
  std::copy(down, down + 16, camera.localMatrixPointer->m);
  camera.setDirty(Jy::Fp::Space::dirtyTransform);
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  ASSERT_TRUE(table().setPipCamera(Jy::PureString("camera_su")));
  const auto picture = [&](std::int32_t layout) {
    userProfile.setTableHudLayout(layout);
    EXPECT_TRUE(table().wouldRenderPip());
    frame();
    std::vector<std::uint8_t> pixels(
        static_cast<std::size_t>(Table::pipBufferWidth * Table::pipBufferHeight * 4));
    glBindFramebuffer(GL_FRAMEBUFFER, table().pipFrameBuffer->frameBuffer());
    glReadPixels(0, 0, Table::pipBufferWidth, Table::pipBufferHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
  };
  const std::vector<std::uint8_t> free = picture(1 << 12);
  const std::vector<std::uint8_t> fixed = picture(1 << 12 | 1 << 9);
  // The table fills the middle of the picture (the buffer clears black).
  const std::size_t middle =
      ((Table::pipBufferHeight / 2) * Table::pipBufferWidth + Table::pipBufferWidth / 2) * 4;
  EXPECT_GT(free[middle] + free[middle + 1] + free[middle + 2], 30);
  EXPECT_TRUE(free == fixed) << "the fixed view's picture is cut";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TableRenderTest, TheCameraTakesTheSmoothedPlacementAndTheViewportsAspect) {
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  table().viewport.aspect = 0.5f;
  frame();
  const Jy::Fp::PerspectiveFrustum& frustum = table().camera.perspectiveFrustum;
  EXPECT_FLOAT_EQ(frustum.aspectRatio(), 0.5f);
  EXPECT_FLOAT_EQ(frustum.nearZ(), table().cameraNear);
  EXPECT_FLOAT_EQ(frustum.farZ(), table().cameraFar);
  // The vertical angle is the smoothed one.
  EXPECT_NEAR(2.0f * std::atan(std::tan(frustum.horizontalFov() / 2.0f) / 0.5f), table().cameraFov, 1e-5f);
  EXPECT_EQ(table().camera.worldMatrix().translation(), table().cameraMatrix.translation());
}

// Every camera of the demo table, on the phone's portrait screen (9:16,
// orientation code 1), shows the whole playfield: its four corners lie in
// front of the camera and inside the view.
TEST_F(TableRenderTest, EveryCameraOfTheDemoTableFramesTheWholePlayfield) {
  controller.activeNode->orientation = 1;
  table().viewport.aspect = 540.0f / 960.0f;
  std::vector<const char*> cameras = {"camera"};
  for (const DemoTable::DemoCamera& c : DemoTable::demoCameras) cameras.push_back(c.node);
  for (const char* name : cameras) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString(name), true));
    frame();
    const float* m = table().drawnView.viewProjection.m;
    for (float x : {0.0f, 0.52f}) {
      for (float z : {0.0f, 1.04f}) {
        float clip[4];
        for (int j = 0; j < 4; ++j) clip[j] = x * m[j] + z * m[8 + j] + m[12 + j];
        ASSERT_GT(clip[3], 0.0f) << x << ", " << z;
        EXPECT_LE(std::abs(clip[0] / clip[3]), 1.0f) << x << ", " << z;
        EXPECT_LE(std::abs(clip[1] / clip[3]), 1.0f) << x << ", " << z;
      }
    }
  }
  controller.activeNode->orientation = 0;
}

TEST_F(TableRenderTest, TheStretchNodeSitsJustBeyondTheNearPlaneScaledToTheView) {
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  frame();
  const Jy::Matrix_float& stretch = table().stretchNode->worldMatrix();
  const Jy::Matrix_float& eye = table().camera.worldMatrix();
  const float nearZ = table().camera.perspectiveFrustum.nearZ();
  // In front of the camera (which looks along its -z) by 1.0001 near.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(stretch.m[12 + i], eye.m[12 + i] - 1.0001f * nearZ * eye.m[8 + i], 1e-5f) << i;
  // Its x axis is the camera's, scaled to the view's width there.
  Jy::Matrix_float projection;
  table().camera.perspectiveFrustum.load_openGl(projection);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(stretch.m[i], eye.m[i] * 20.0f * -1.0001f * nearZ / projection.m[0], 1e-5f) << i;
}

TEST_F(TableRenderTest, ScoresAreCentredAndTheCommaTakesTheSeparatorWhenThereIsOne) {
  const char text[] = "1,234";
  const float gap = table().digitWidths[11];
  const auto width = [&](std::int32_t comma) {
    return -gap + 5 * gap + table().digitWidths[1] + table().digitWidths[comma] + table().digitWidths[2] +
           table().digitWidths[3] + table().digitWidths[4];
  };
  EXPECT_EQ(table().scoreGlyph(','), 12);
  EXPECT_FLOAT_EQ(table().scoreWidth(text, 5), width(12));
  // Spaces and letters take no room.
  EXPECT_FLOAT_EQ(table().scoreWidth("1, 2x34", 7), width(12));
  table().digitMeshes[12] = nullptr;
  EXPECT_EQ(table().scoreGlyph(','), 10);
  EXPECT_FLOAT_EQ(table().scoreWidth(text, 5), width(10));
  EXPECT_EQ(table().scoreGlyph(' '), -1);
}

TEST_F(TableRenderTest, BigScoresGrowOvershootAndAllScoresShrinkAtTheEnd) {
  EXPECT_FLOAT_EQ(Table::bigScoreScale(0.0f), 0.0f);
  EXPECT_NEAR(Table::bigScoreScale(0.25f), 1.0f, 1e-5f);
  EXPECT_NEAR(Table::bigScoreScale(0.2499f), 1.0f, 1e-2f);
  EXPECT_GT(Table::bigScoreScale(0.15f), 1.0f);
  EXPECT_EQ(Table::bigScoreScale(0.5f), 1.0f);
  // Drawing them with the table is harmless at every age.
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  table().addScore3d(Jy::PureString("1,234"), true, Jy::Matrix_float::identity);
  table().addScore3d(Jy::PureString("50"), false, *rig.balls[0]);
  ASSERT_EQ(table().scores.count, 2);
  EXPECT_EQ(table().scores[1].position, rig.balls[0]->ballNode->worldMatrix().translation());
  frame();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TableRenderTest, TheDisplayPlacementFollowsTheLayoutUnlessTheOperatorMenuIsOpen) {
  struct Case {
    std::int32_t layout;
    bool dotMatrixVisible;
    OperatorMenuMode mode;
    std::int32_t menuPosition;
    std::int32_t menuSize;
    std::int32_t size;
    std::int32_t position;
  };
  // Size class in bits 3-4, position in bits 0-2.
  const Case cases[] = {
      {3 << 3 | 4, true, operatorMenuNone, -1, 3, 3, 4},
      {3 << 3 | 4, false, operatorMenuNone, -1, 3, 2, 4},
      {1 << 3 | 2, false, operatorMenuNone, -1, 3, 1, 2},
      {3 << 3 | 4, false, operatorMenuOpen, -1, 3, 3, 4},
      {1 << 3 | 4, true, operatorMenuInitials, 6, 2, 2, 6},
      {1 << 3 | 4, true, operatorMenuScriptDisplay, 0, 1, 1, 0},
  };
  // A screen with room for every size class beside the icons.
  const std::int32_t keptWidth = displayManager.mWidth, keptHeight = displayManager.mHeight;
  displayManager.mWidth = 1024;
  displayManager.mHeight = 768;
  for (const Case& c : cases) {
    userProfile.setTableHudLayout(c.layout);
    table().dotMatrixVisible = c.dotMatrixVisible;
    table().operatorMenuMode = c.mode;
    table().operatorMenuDisplayPosition = c.menuPosition;
    table().operatorMenuDisplaySize = c.menuSize;
    EXPECT_EQ(table().GetDMSize(), c.size) << c.layout << " " << c.mode;
    EXPECT_EQ(table().GetDMPos(), c.position) << c.layout << " " << c.mode;
  }

  // A narrow screen caps the size class at the largest it has room for:
  // beside the icons where one fits there, else inside the screen's width.
  struct Narrow {
    std::int32_t width, height, layout;
    OperatorMenuMode mode;
    std::int32_t menuSize, size;
  };
  const Narrow narrow[] = {
      {1024, 768, 3 << 3 | 0, operatorMenuNone, 0, 3},
      {540, 960, 3 << 3 | 0, operatorMenuNone, 0, 2},
      {540, 960, 2 << 3 | 0, operatorMenuNone, 0, 2},
      {320, 568, 2 << 3 | 0, operatorMenuNone, 0, 1},
      {270, 480, 2 << 3 | 0, operatorMenuNone, 0, 2},
      {270, 480, 3 << 3 | 0, operatorMenuNone, 0, 2},
      {180, 320, 2 << 3 | 0, operatorMenuNone, 0, 1},
      {270, 480, 1 << 3 | 0, operatorMenuOpen, 3, 2},
      {180, 320, 0 << 3 | 0, operatorMenuNone, 0, 0},
  };
  table().dotMatrixVisible = true;
  table().operatorMenuDisplayPosition = -1;
  for (const Narrow& c : narrow) {
    displayManager.mWidth = c.width;
    displayManager.mHeight = c.height;
    userProfile.setTableHudLayout(c.layout);
    table().operatorMenuMode = c.mode;
    table().operatorMenuDisplaySize = c.menuSize;
    EXPECT_EQ(table().GetDMSize(), c.size) << c.width << "x" << c.height << " " << c.layout;
  }
  displayManager.mWidth = keptWidth;
  displayManager.mHeight = keptHeight;
}

TEST_F(TableRenderTest, TrophiesAndNoticesGoThroughTheScreenHooks) {
  struct Hooks : TableScreenHooks {
    int sounds = 0;
    Jy::Ucs2 notice;
    void playTrophySound() override { ++sounds; }
    void setNotify(const Jy::Ucs2& text) override { notice = text; }
  } hooks;
  table().screenHooks = &hooks;
  table().playAchievementAnimation(0);
  table().playAchievementAnimation(1);
  EXPECT_EQ(hooks.sounds, 1);
  const std::uint16_t top[] = {'A', 'b'};
  const std::uint16_t bottom[] = {'c'};
  table().setCompetitionNotify(Jy::PureUcs2(top, 2), Jy::PureUcs2(bottom, 1), PlatformLib::OnlineID());
  const Jy::PureUcs2 notice = hooks.notice;
  ASSERT_EQ(notice.length, 4);
  EXPECT_EQ(notice.data[2], u'\n');
  EXPECT_EQ(notice.data[3], u'c');
  table().screenHooks = nullptr;
}

TEST_F(TableRenderTest, ADisplayMaterialShowsItsDisplayUnlessItIsNoneOrLacksTheSampler) {
  auto& window = static_cast<Jy::EffectMaterial&>(*rig.node("window_00").renderable->surface(0).material());
  for (const signed char number : {0, 4, -1}) table().setDotMatrixMaterial(number, &window);
  table().setDotMatrixMaterial(2, nullptr);
  // The playfield's material has no sampler.
  auto& playfield =
      static_cast<Jy::EffectMaterial&>(*rig.node("playfield").renderable->surface(0).material());
  table().setDotMatrixMaterial(2, &playfield);
  EXPECT_EQ(table().displayMaterials[0], nullptr);
  EXPECT_EQ(table().displayMaterials[1], nullptr);
  table().setDotMatrixMaterial(2, &window);
  EXPECT_EQ(table().displayMaterials[1], &window);
  const std::int32_t sampler = window.getParameterIndexByName(Jy::PureString("textureSampler"));
  EXPECT_EQ(window.parameters[sampler].texture.get(), &table().displays[1]->currentTexture());
}

}  // namespace
