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

#include "app/online/OnlineID.h"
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

// A white texture on the playfield while it lives, so that the table stands
// out from the picture-in-picture buffer's black.
class WhitePlayfield {
 public:
  explicit WhitePlayfield(DemoTableRig& rig)
      : playfield_(
            static_cast<Jy::EffectMaterial&>(*rig.node("playfield").renderable->surface(0).material())) {
    std::uint8_t* texels = white_->createPixels(1, 1, Jy::PixelFormat::R8G8B8A8, 1);
    std::fill(texels, texels + 4, std::uint8_t{255});
    Jy::bitmapRepository.add(*white_, true);
    white_->upload(*displayManager.mGraphicsContext, false);
    playfield_.setParameterValue(slot(), white_.get());
  }
  ~WhitePlayfield() {
    playfield_.setParameterValue(slot(), nullptr);
    white_->removeFrom(*displayManager.mGraphicsContext);
    Jy::bitmapRepository.remove(*white_);
  }
  WhitePlayfield(const WhitePlayfield&) = delete;
  WhitePlayfield& operator=(const WhitePlayfield&) = delete;

 private:
  std::int32_t slot() const { return playfield_.getParameterIndexByName(Jy::PureString("diffuseTexture")); }
  Jy::EffectMaterial& playfield_;
  Jy::SharedPointer<Jy::PlaneTexture> white_{new Jy::PlaneTexture()};
};

class TableRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    userProfile.setTableHudLayout(0);
    table().removeFrom();
    rig.uploads.removeFrom(Jy::SmallTime(-1));
    displayManager.removeFrom();
    displayManager.mGraphics.reset();
    displayManager.mGraphicsContext.reset();
    window_.reset();
  }

  Table& table() { return *rig.table; }

  void frame() {
    table().preProcess(1.0f / 60.0f);
    table().prerender();
    displayManager.mGraphics->setClearColor(Jy::ColorRgba4u8{255, 0, 0, 255});
    table().render(TableRenderTarget::screen);
  }

  std::unique_ptr<Host::HeadlessSurface> surface_;
  std::unique_ptr<HostTest::InstalledWindow> window_;
  DemoTableRig rig;
};

TEST_F(TableRenderTest, ThePictureInPictureBufferIsDrawnOnlyWhenItIsWanted) {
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
  const auto lookDown = [&](const char* name, float height, float z) {
    Jy::Fp::Space& camera = rig.node(name);
    const float frame[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0.26f, height, z, 1};
    std::copy(frame, frame + 16, camera.localMatrixPointer->m);
    camera.setDirty(Jy::Fp::Space::dirtyTransform);
  };
  lookDown("camera", 1.2f, 0.52f);
  lookDown("camera_su", 0.9f, 0.3f);
  const WhitePlayfield white(rig);

  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  ASSERT_TRUE(table().setPipCamera(Jy::PureString("camera_su")));
  userProfile.setTableHudLayout(1 << 12);
  ASSERT_TRUE(table().wouldRenderPip());
  ASSERT_TRUE(table().mainScene.frustumCulling);
  frame();

  const Rgba white8{255, 255, 255, 255};
  const Rgba black{0, 0, 0, 255};
  struct Sample {
    bool pip;
    int x;
    int y;
    bool onTable;
  };
  const int pipW = Table::pipBufferWidth;
  const int pipH = Table::pipBufferHeight;
  // Main view: the playfield fills the middle, top to bottom; beside it is
  // the clear. The picture-in-picture sees its top half, closer, on black.
  const Sample samples[] = {
      {false, screenSize / 2, screenSize / 2, true},
      {false, screenSize / 2, 2, true},
      {false, screenSize / 2, screenSize - 3, true},
      {false, 1, screenSize / 2, false},
      {false, screenSize - 2, screenSize / 2, false},
      {true, pipW / 2, pipH / 2, true},
      {true, pipW / 2, 2, true},
      {true, 1, pipH / 2, false},
      {true, pipW - 2, pipH / 2, false},
  };
  for (const Sample& s : samples) {
    glBindFramebuffer(GL_FRAMEBUFFER,
                      s.pip ? table().pipFrameBuffer->frameBuffer() : surface_->framebuffer());
    const Rgba pixel = pixelAt(s.x, s.y);
    const char* where = s.pip ? "pip " : "main ";
    if (s.onTable) {
      EXPECT_EQ(pixel, white8) << where << s.x << "," << s.y;
    } else if (s.pip) {
      EXPECT_EQ(pixel, black) << where << s.x << "," << s.y;
    } else {
      EXPECT_NE(pixel, white8) << where << s.x << "," << s.y;
    }
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The layout's fixed picture-in-picture view is drawn whole into the
// buffer: read back, the buffer holds the same picture as without it.
TEST_F(TableRenderTest, TheFixedPictureInPictureViewFillsItsBufferUncut) {
  Jy::Fp::Space& camera = rig.node("camera_su");
  const float down[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0.26f, 0.9f, 0.3f, 1};
  std::copy(down, down + 16, camera.localMatrixPointer->m);
  camera.setDirty(Jy::Fp::Space::dirtyTransform);
  const WhitePlayfield white(rig);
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
  // The white table fills the middle of the picture.
  const std::size_t middle =
      ((Table::pipBufferHeight / 2) * Table::pipBufferWidth + Table::pipBufferWidth / 2) * 4;
  EXPECT_EQ(free[middle], 255);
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

TEST_F(TableRenderTest, TheStretchNodeSitsJustBeyondTheNearPlaneScaledToTheView) {
  ASSERT_TRUE(table().setFixedCameraMode(Jy::PureString("camera"), true));
  frame();
  const Jy::Matrix_float& stretch = table().stretchNode->worldMatrix();
  const Jy::Matrix_float& eye = table().camera.worldMatrix();
  const float nearZ = table().camera.perspectiveFrustum.nearZ();
  // In front of the camera (which looks along its -z) by 1.0001 near.
  EXPECT_NEAR(stretch.m[14], eye.m[14] - 1.0001f * nearZ, 1e-5f);
  Jy::Matrix_float projection;
  table().camera.perspectiveFrustum.load_openGl(projection);
  EXPECT_NEAR(stretch.m[0], 20.0f * -1.0001f * nearZ / projection.m[0], 1e-5f);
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
  for (const Case& c : cases) {
    userProfile.setTableHudLayout(c.layout);
    table().dotMatrixVisible = c.dotMatrixVisible;
    table().operatorMenuMode = c.mode;
    table().operatorMenuDisplayPosition = c.menuPosition;
    table().operatorMenuDisplaySize = c.menuSize;
    EXPECT_EQ(table().GetDMSize(), c.size) << c.layout << " " << c.mode;
    EXPECT_EQ(table().GetDMPos(), c.position) << c.layout << " " << c.mode;
  }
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
  // The table's own display material has no sampler.
  table().setDotMatrixMaterial(2, table().displayMaterials[0]);
  for (int i = 1; i < Table::displayCount; ++i) EXPECT_EQ(table().displayMaterials[i], nullptr) << i;
  table().setDotMatrixMaterial(2, &window);
  EXPECT_EQ(table().displayMaterials[1], &window);
  const std::int32_t sampler = window.getParameterIndexByName(Jy::PureString("textureSampler"));
  EXPECT_EQ(window.parameters[sampler].texture.get(), &table().displays[1]->currentTexture());
}

}  // namespace
