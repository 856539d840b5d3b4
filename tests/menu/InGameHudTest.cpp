// The in-game HUD: its planes drawn in display pixels, the layout of its
// dot-matrix display from the table host and the profile, and the pause
// menu host switching it with the pause screens (tests/menu/layers).

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "content/UserProfile.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/Texture.h"
#include "menu/HudPlanes.h"
#include "menu/TableGUILayoutComponent.h"
#include "shell/DisplayManager.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "table/Table.h"
#include "table/TableHudLayout.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/menu/TestDisplaySize.h"

namespace {

using Rgba = std::array<int, 4>;

// The planes on an 8 x 8 surface, read back with GL's rows (from the bottom).
class HudPlanesTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    graphics = std::make_unique<Jy::Graphics>(*context);
    graphics->lock();
    graphics->setViewport(0, 0, 8, 8);
    planes.initialize(*context);
  }
  void TearDown() override {
    planes.destroy();
    texture = nullptr;
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  void clear(float r, float g, float b, float a) {
    context->setDepthTest(false);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The pixel x from the left and y from the top.
  static Rgba pixel(int x, int y) {
    unsigned char rgba[4] = {};
    glReadPixels(x, 7 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  // A 4 x 2 texture made as the dot-matrix display makes its own (linear,
  // without the uploads' anisotropic filtering): first row red, green,
  // blue, half-transparent white; second row cyan, magenta, yellow, black.
  void makeTexture() {
    texture = new Jy::PlaneTexture();
    texture->width = 4;
    texture->height = 2;
    texture->format = Jy::PixelFormat::R8G8B8A8;
    texture->nMipmaps = 1;
    Jy::bitmapRepository.add(*texture, true);
    texture->createOn(*context);
    const std::uint8_t texels[] = {255, 0,   0,   255, 0,   255, 0,   255, 0,   0,   255,
                                   255, 255, 255, 255, 128, 0,   255, 255, 255, 255, 0,
                                   255, 255, 255, 255, 0,   255, 0,   0,   0,   255};
    texture->setMipmap(*context, 0, texels);
  }

  std::unique_ptr<Jy::Graphics> graphics;
  cHudPlanes planes;
  Jy::SharedPointer<Jy::PlaneTexture> texture;
};

// Texels land one to a pixel where the rectangle says, the texture's first
// row at the rectangle's top; nothing outside changes.
TEST_F(HudPlanesTest, TexelsLandOnePerPixelTheFirstRowAtTheTop) {
  makeTexture();
  ASSERT_TRUE(planes.ready());
  clear(0.0f, 0.0f, 0.0f, 1.0f);
  planes.drawTexture(*graphics, *texture, 4, 2, {1, 0, 2, 2}, {3, 2, 2, 2}, 8, 8);
  EXPECT_EQ(pixel(3, 2), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(pixel(4, 2), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel(3, 3), (Rgba{255, 0, 255, 255}));
  EXPECT_EQ(pixel(4, 3), (Rgba{255, 255, 0, 255}));
  for (const auto& [x, y] : {std::pair{2, 2}, {5, 2}, {3, 1}, {3, 4}, {0, 0}, {7, 7}})
    EXPECT_EQ(pixel(x, y), (Rgba{0, 0, 0, 255})) << x << ", " << y;
}

// Both planes blend their colour by their alpha and keep the frame's own
// alpha.
TEST_F(HudPlanesTest, PlanesBlendByTheirAlphaAndKeepTheFramesAlpha) {
  makeTexture();
  clear(0.0f, 0.0f, 0.0f, 0.25f);
  planes.drawTexture(*graphics, *texture, 4, 2, {3, 0, 1, 1}, {0, 0, 1, 1}, 8, 8);
  const Rgba halfWhite = pixel(0, 0);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(halfWhite[c], 128, 1);
  EXPECT_EQ(halfWhite[3], 64);
  clear(1.0f, 1.0f, 1.0f, 0.25f);
  planes.fill(*graphics, {4, 4, 4, 4}, {0.0f, 0.0f, 0.0f, 0.5f}, 8, 8);
  const Rgba shaded = pixel(5, 5);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(shaded[c], 128, 1);
  EXPECT_EQ(shaded[3], 64);
  EXPECT_EQ(pixel(3, 3), (Rgba{255, 255, 255, 64}));
  // The context's cache still tells the truth: blending is off again.
  EXPECT_FALSE(context->blendingEnabled);
  GLboolean blending = GL_TRUE;
  glGetBooleanv(GL_BLEND, &blending);
  EXPECT_EQ(blending, GL_FALSE);
}

using MenuTest::DisplaySize;

// The display's place is the HUD layout's for the host's size class and
// position; its size one texel a pixel (two on displays above 1600 pixels);
// size class 0 places nothing.
TEST(TableGUILayoutComponent, PlacesTheDisplayOfTheHostsSizeClassWhereTheLayoutPutsIt) {
  struct Case {
    const char* name;
    int width, height;
    OperatorMenuMode mode;
    std::int32_t size, position;
    bool visible;
    bool shown;
    std::int32_t sizeClass, x, y, w, h;
  };
  const Case cases[] = {
      {"top left, medium", 540, 960, operatorMenuScriptDisplay, 2, 0, true, true, 2, 0, 0, 262, 70},
      // Left of the icons' row: the large display would run off the
      // screen's edge there, the medium one fits.
      {"top centre, large", 540, 960, operatorMenuScriptDisplay, 3, 1, true, true, 2, 26, 0, 262, 70},
      {"top centre, large, wide screen", 1136, 640, operatorMenuScriptDisplay, 3, 1, true, true, 3, 373, 0,
       390, 102},
      // Too narrow for any display beside the icons: below them.
      {"narrow, medium", 270, 480, operatorMenuScriptDisplay, 2, 0, true, true, 2, 0, 84, 262, 70},
      {"narrower, medium", 180, 320, operatorMenuScriptDisplay, 2, 0, true, true, 1, 0, 84, 134, 38},
      // The layout hides the display while the script's ball manager does.
      {"hidden by the script", 540, 960, operatorMenuScriptDisplay, 3, 0, false, false, 0, 0, 0, 0, 0},
      {"operator menu, no place: centred", 540, 960, operatorMenuOpen, 2, -1, true, true, 2, 139, 445, 262,
       70},
      {"a large screen doubles it", 2048, 1536, operatorMenuScriptDisplay, 1, 4, true, true, 1, 1780, 1460,
       268, 76},
      {"size class 0", 540, 960, operatorMenuScriptDisplay, 0, 0, true, false, 0, 0, 0, 0, 0},
  };
  // No safe frame: the layout's edges are the display's.
  const auto kept = userProfile.tableHud.values;
  userProfile.tableHud.values.safeFrameX = 0;
  userProfile.tableHud.values.safeFrameY = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplaySize display(c.width, c.height);
    PlayTable host(nullptr);
    host.operatorMenuMode = c.mode;
    host.operatorMenuDisplaySize = c.size;
    host.operatorMenuDisplayPosition = c.position;
    host.dotMatrixVisible = c.visible;
    cTableGUILayoutComponent layout;
    EXPECT_FALSE(layout.IsActive());
    layout.Activate(host, nullptr);
    const cTableGUILayoutComponent::DotMatrixPlane& plane = layout.GetDotMatrix();
    EXPECT_EQ(plane.shown, c.shown);
    if (c.shown) {
      EXPECT_EQ(plane.sizeClass, c.sizeClass);
      EXPECT_EQ(plane.x, c.x);
      EXPECT_EQ(plane.y, c.y);
      EXPECT_EQ(plane.width, c.w);
      EXPECT_EQ(plane.height, c.h);
      EXPECT_EQ(plane.x, layout.GetLayoutData()[TableHudLayoutData::dmX]);
    }
    // Activation fits the table to the whole display.
    EXPECT_EQ(host.viewport.width, c.width);
    EXPECT_EQ(host.viewport.height, c.height);
    layout.Deactivated();
    EXPECT_FALSE(layout.GetDotMatrix().shown);
    layout.UpdateLayout();
    EXPECT_FALSE(layout.GetDotMatrix().shown) << "nothing is placed without a host";
  }
  userProfile.tableHud.values = kept;
}

// The HUD unit is 512 on displays with a side above 1600 pixels, else 256:
// the icons' touch rectangles in the controller are 148 or 74 pixels wide.
TEST(TableGUILayoutComponent, IconTouchRectanglesFollowTheHudUnit) {
  struct Case {
    int width, height;
    std::int32_t unit, side;
  };
  for (const Case c : {Case{2048, 1536, 512, 148}, Case{1136, 640, 256, 74}, Case{540, 960, 256, 74}}) {
    SCOPED_TRACE(c.width);
    DisplaySize display(c.width, c.height);
    EXPECT_EQ(cTableGUILayoutComponent::HudUnit(c.width, c.height), c.unit);
    PlayTable host(nullptr);
    cTableGUILayoutComponent layout;
    layout.Activate(host, nullptr);
    const TableHudLayoutData& data = layout.GetLayoutData();
    for (const Controller::Area* area : {&controller.viewButtonArea, &controller.pauseButtonArea}) {
      EXPECT_NEAR((area->x1 - area->x0) * static_cast<float>(c.width), static_cast<float>(c.side), 1e-2f);
      EXPECT_NEAR((area->y1 - area->y0) * static_cast<float>(c.height), static_cast<float>(c.side), 1e-2f);
    }
    EXPECT_NEAR(controller.pauseButtonArea.x0 * static_cast<float>(c.width),
                static_cast<float>(data[TableHudLayoutData::pauseIconX]), 1e-2f);
    EXPECT_NEAR(controller.viewButtonArea.y0 * static_cast<float>(c.height),
                static_cast<float>(data[TableHudLayoutData::cameraIconY]), 1e-2f);
    layout.Deactivated();
  }
  controller.viewButtonArea = Controller::Area{-1.0f, 0.0f, 0.0f, 0.0f};
  controller.pauseButtonArea = Controller::Area{};
}

// The resume countdown's digit is shown while it runs, 1 to 3, and gone
// after.
TEST(TableGUILayoutComponent, TheCountdownDigitFollowsTheHost) {
  DisplaySize display(540, 960);
  PlayTable host(nullptr);
  cTableGUILayoutComponent layout;
  layout.Activate(host, nullptr);
  EXPECT_EQ(layout.GetShownCounter(), -1);
  for (std::int32_t digit : {3, 2, 1}) {
    host.resumeCountdownDigit = digit;
    layout.UpdateLayout();
    EXPECT_EQ(layout.GetShownCounter(), digit);
  }
  host.resumeCountdownDigit = 7;
  layout.UpdateLayout();
  EXPECT_EQ(layout.GetShownCounter(), -1);
  layout.Deactivated();
}

// Each arrow moves a tenth of the way to its target per frame; in a time
// race a member's target is the elapsed share of the leader's pace, in a
// race without a goal its share of the leader's score; the
// local player's arrow is 1.33 times larger and drawn above the others.
TEST(TableGUILayoutComponent, RaceArrowsMoveATenthPerFrame) {
  EXPECT_FLOAT_EQ(cTableGUILayoutComponent::RaceTarget(500, 1000, 0.0f, 0), 0.5f);
  EXPECT_FLOAT_EQ(cTableGUILayoutComponent::RaceTarget(500, 0, 0.0f, 0), 0.0f) << "no goal, no leader: no way";
  // Without a goal the leader's score is the line's end, whatever the time.
  EXPECT_FLOAT_EQ(cTableGUILayoutComponent::RaceTarget(100, 0, 0.0f, 400), 0.25f);
  EXPECT_FLOAT_EQ(cTableGUILayoutComponent::RaceTarget(400, 0, 7.0f, 400), 1.0f);
  EXPECT_FLOAT_EQ(cTableGUILayoutComponent::RaceTarget(50, -100, 40.0f, 100), 0.2f);
  EXPECT_FLOAT_EQ(cTableGUILayoutComponent::RaceTarget(50, -100, 40.0f, 0), 0.0f);
  cTableGUILayoutComponent layout;
  const cTableGUILayoutComponent::RaceMember members[2] = {{1, 500, true}, {2, 0, false}};
  const float expected[] = {0.05f, 0.095f, 0.1355f};
  EXPECT_EQ(layout.ShownRaceArrows(), 0) << "no race stepped yet";
  for (float progress : expected) {
    layout.StepRace(members, 2, 1000, 0.0f, 500, 3, 256, 1.0f, 100, 200, 1000, 800);
    EXPECT_NEAR(layout.GetProgress(1), progress, 1e-5f);
    EXPECT_EQ(layout.GetProgress(2), 0.0f);
  }
  const auto& local = layout.GetArrow(1);
  const auto& other = layout.GetArrow(2);
  ASSERT_TRUE(local.place.shown);
  // The two members' arrows, the other colours' not.
  EXPECT_EQ(layout.ShownRaceArrows(), 2);
  EXPECT_NEAR(local.place.scaleX / other.place.scaleX, 1.33f, 1e-5f);
  EXPECT_EQ(local.renderPriority, 21);
  EXPECT_EQ(other.renderPriority, 12);
  // Along the line: the other player at its start, x = bx + k x unit x 7 / 256.
  EXPECT_FLOAT_EQ(other.place.x, (100.0f + 21.0f) / 100.0f - 5.0f);
  EXPECT_GT(local.place.x, other.place.x);
  layout.OnReset();
  EXPECT_EQ(layout.GetProgress(1), 0.0f);
}

}  // namespace
