// The HUD's movie over the generated kit: every node the HUD binds finds its
// model and spaces, and the layout places the model's spaces around a table
// and gives the table a copy of the display plane's material.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/UserProfile.h"
#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixDisplay.h"
#include "dmd/DotMatrixPalette.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/render/Display.h"
#include "jy/render/GlView.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/scene/Camera.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Model.h"
#include "jy/scene/TransformableMesh.h"
#include "menu/InGameUIInterface.h"
#include "menu/TableGUILayoutComponent.h"
#include "shell/DisplayManager.h"
#include "table/PlayTable.h"
#include "table/TableHudLayout.h"
#include "tests/gui/movie/TextMovieFixture.h"
#include "tests/menu/TestDisplaySize.h"
#include "tests/menu/hud/RaceMetaGame.h"
#include "tests/support/GlTestSupport.h"
#include "tools/guipack/GuiHudKit.h"

namespace {

using MovieTest::must;
using Layout = cTableGUILayoutComponent;

std::string hudMovieText() {
  std::ifstream in(GUI_SOURCE_DIR "/ingame_gui.cfg", std::ios::binary);
  EXPECT_TRUE(in) << GUI_SOURCE_DIR "/ingame_gui.cfg";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class HudMovieTest : public MovieTest::TextMovieFixture {
 protected:
  cGUIJYMovie& hud() {
    cGUIJYMovie& movie = load(hudMovieText(), "ingame_gui.cfg");
    movie.Show();
    return movie;
  }
  Jy::Fp::Model& model(cGUIJYMovie& movie) { return must(node<cGUIJYModelNode>(movie, "Root").GetModel()); }
  static Jy::Fp::Transformable& space(Jy::Fp::Model& model, const char* name) {
    auto* found = model.findSpaceByName(Jy::PureString(name));
    if (found == nullptr || !found->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo()))
      throw std::runtime_error(std::string("no space ") + name);
    return static_cast<Jy::Fp::Transformable&>(*found);
  }
};

using MenuTest::DisplaySize;

TEST_F(HudMovieTest, EveryNodeTheHudBindsFindsItsModelAndSpaces) {
  cGUIJYMovie& movie = hud();
  Jy::Fp::Model& root = model(movie);
  for (const char* name : Layout::kSpaceNames)
    EXPECT_NE(root.findSpaceByName(Jy::PureString(name)), nullptr) << name;
  // The launch button and the plunger's hint sit on their anchors.
  for (auto [path, dummy] : {std::pair{"Root.SelectionButton", "dummy_icon_launch"},
                             std::pair{"Root.PlungerHelp", "dummy_plunger_help"},
                             std::pair{"Root.NotifyWindow", "dummy_times_up_position"}}) {
    SCOPED_TRACE(path);
    auto& child = node<cGUIJYModelNode>(movie, path);
    Jy::Fp::Model& own = must(child.GetModel());
    EXPECT_NE(&own, &root);
    const Jy::Point3_float at = worldPosition(must(own.root));
    const Jy::Point3_float anchor = worldPosition(space(root, dummy));
    EXPECT_NEAR(at.x, anchor.x, 1e-5f);
    EXPECT_NEAR(at.y, anchor.y, 1e-5f);
  }
  // The window opens with clip 0 and closes with clip 1.
  auto& anim = node<cGUIJYAnimNode>(movie, "Root.NotifyWindow.Anim");
  EXPECT_EQ(anim.GetPlayer().FindClip(Jy::PureString("in")), 0);
  EXPECT_EQ(anim.GetPlayer().FindClip(Jy::PureString("out")), 1);
  // Both texts lie in their rectangles with the kit's font.
  for (const char* path : {"Root.NotifyWindow.Text", "Root.MultiText"}) {
    auto& text = node<cGUIJYDynamicTextNode>(movie, path);
    EXPECT_NE(text.GetRectangle(), nullptr) << path;
    EXPECT_NE(text.GetFont(), nullptr) << path;
  }
  movie.Hide();
}

// The layout writes its places into the model: the icons at the layout's
// pixels, twice their model size where the HUD unit is 512.
TEST_F(HudMovieTest, TheLayoutPlacesTheModelsSpacesAtTwoResolutions) {
  cGUIJYMovie& movie = hud();
  Jy::Fp::Model& root = model(movie);
  const auto kept = userProfile.tableHud.values;
  userProfile.tableHud.values.safeFrameX = 0;
  userProfile.tableHud.values.safeFrameY = 0;
  struct Case {
    int width, height;
    float scale;
    float iconPixels;
  };
  for (const Case c : {Case{2048, 1536, 2.0f, 148.0f}, Case{1136, 640, 1.0f, 74.0f}}) {
    SCOPED_TRACE(c.width);
    DisplaySize display(c.width, c.height);
    PlayTable host(nullptr);
    host.operatorMenuMode = operatorMenuScriptDisplay;
    host.operatorMenuDisplaySize = 2;
    host.operatorMenuDisplayPosition = 0;
    Layout layout;
    layout.SetModel(&root);
    layout.Activate(host, nullptr);
    const TableHudLayoutData& data = layout.GetLayoutData();
    Jy::Fp::Transformable& pause = space(root, "icon_pause");
    ASSERT_TRUE(data.isShown(TableHudLayoutData::pauseIconX));
    EXPECT_TRUE(pause.isVisible());
    EXPECT_FLOAT_EQ(pause.localMatrix.m[0], c.scale);
    EXPECT_FLOAT_EQ(pause.localMatrix.m[5], c.scale);
    EXPECT_NEAR(GuiPack::kHudIconUnits * pause.localMatrix.m[0] * Layout::kPixelsPerUnit, c.iconPixels,
                1e-3f);
    // Node units from the display's centre, y up.
    EXPECT_NEAR(pause.localMatrix.m[12],
                static_cast<float>(data[TableHudLayoutData::pauseIconX]) / 100.0f - c.width / 200.0f, 1e-4f);
    EXPECT_NEAR(pause.localMatrix.m[13],
                c.height / 200.0f - static_cast<float>(data[TableHudLayoutData::pauseIconY]) / 100.0f, 1e-4f);
    // The display's plane is as large as the layout's display, at its place.
    const Layout::DotMatrixPlane& plane = layout.GetDotMatrix();
    ASSERT_TRUE(plane.shown);
    Jy::Fp::Transformable& dm = space(root, "dotMatrix");
    EXPECT_TRUE(dm.isVisible());
    EXPECT_NEAR(GuiPack::kHudDotMatrixWidth * dm.localMatrix.m[0] * 100.0f, static_cast<float>(plane.width),
                1.0f);
    EXPECT_NEAR(GuiPack::kHudDotMatrixHeight * dm.localMatrix.m[5] * 100.0f, static_cast<float>(plane.height),
                1.0f);
    EXPECT_NEAR(dm.localMatrix.m[12], static_cast<float>(plane.x) / 100.0f - c.width / 200.0f, 1e-4f);
    // The launch anchor follows the layout; the countdown's plane and the
    // race's pieces stay hidden.
    Jy::Fp::Transformable& launch = space(root, "dummy_icon_launch");
    EXPECT_NEAR(launch.localMatrix.m[13],
                c.height / 200.0f - static_cast<float>(data[TableHudLayoutData::launchButtonY]) / 100.0f,
                1e-4f);
    for (const char* hidden : {"rectangle_counter", "multi_arrow_red", "multi_bg_line", "dmx_back"})
      EXPECT_FALSE(space(root, hidden).isVisible()) << hidden;
    // The countdown's digit pulses at the centre with the host's size.
    host.resumeCountdownDigit = 2;
    layout.UpdateLayout();
    Jy::Fp::Transformable& counter = space(root, "rectangle_counter");
    EXPECT_TRUE(counter.isVisible());
    EXPECT_NEAR(counter.localMatrix.m[12], 0.0f, 1e-2f);
    EXPECT_FLOAT_EQ(counter.localMatrix.m[0], c.scale * host.resumeCountdownSize);
    layout.Deactivated();
    EXPECT_EQ(layout.GetSpace(Layout::kDotMatrix), nullptr);
  }
  userProfile.tableHud.values = kept;
  movie.Hide();
}

// The race's line lies under its arrows' whole track: from the track's
// start to its end, as long as the display above it, at every HUD unit and
// display size; the arrows sit on it.
TEST(HudRaceLine, TheLineSpansTheArrowsTrack) {
  struct Case {
    int width, height;
    std::int32_t sizeClass;
  };
  const Case cases[] = {{270, 480, 2}, {540, 960, 3}, {1136, 640, 1}, {2048, 1536, 3}, {2048, 1536, 1}};
  // One player past the goal (its arrow at the track's end), one without a
  // point (at its start).
  const Layout::RaceMember members[2] = {{0, 2000, false}, {1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " class " +
                 std::to_string(c.sizeClass));
    const std::int32_t unit = Layout::HudUnit(c.width, c.height);
    TableHudLayout hud;
    hud.dmSize = c.sizeClass;
    Layout layout;
    for (int frame = 0; frame < 20; ++frame)
      layout.StepRace(members, 2, 1000, 0.0f, 2000, c.sizeClass, unit, hud.multiScale(), 12, 40, c.width,
                      c.height);
    const Layout::NodePlacement& line = layout.GetRaceLine();
    const Layout::NodePlacement& end = layout.GetArrow(0).place;
    const Layout::NodePlacement& start = layout.GetArrow(1).place;
    ASSERT_TRUE(line.shown);
    ASSERT_TRUE(end.shown && start.shown);
    const float left = line.x;
    const float right = line.x + GuiPack::kHudRaceLineWidth * line.scaleX;
    // As long as the display of that size class, in node units.
    EXPECT_NEAR(right - left,
                static_cast<float>(TableHudLayout::dotMatrixWidths[c.sizeClass] * unit / 256) / 100.0f,
                0.02f);
    // The track runs inside the line, as far from either end.
    EXPECT_GT(start.x, left);
    EXPECT_LT(end.x, right);
    EXPECT_NEAR(start.x - left, right - end.x, 0.02f);
    // The arrows' centres on the line's height (y up, the line hangs down
    // from its origin).
    for (const Layout::NodePlacement* arrow : {&start, &end}) {
      EXPECT_LE(arrow->y, line.y + 1e-4f);
      EXPECT_GE(arrow->y, line.y - GuiPack::kHudRaceLineHeight * line.scaleY - 1e-4f);
    }
  }
}

// This program's side of a race: it plays the first member.
class OwnSide : public cZaruvidMetaGameInterface {
 public:
  bool IsValid() const override { return true; }
  bool IsMe(int player) const override { return player == 0; }
  void SetScore(long long) override {}
  std::int32_t GetMyColor() const override { return 0; }
  std::int32_t GetPlayerColor(int player) const override { return player; }
};

// Through the layout's frame into the model: a race shows its line, the
// arrows' track, while a game runs or the display is shown; only a
// multiplayer-like race adds its text plane, under the line.
TEST_F(HudMovieTest, ARaceShowsItsLineAndAMultiplayerLikeRaceItsText) {
  cGUIJYMovie& movie = hud();
  Jy::Fp::Model& root = model(movie);
  struct Case {
    const char* name;
    bool multiplayLike, displayShown, gameRunning;
    bool line, text;
  };
  const Case cases[] = {
      {"hot seat, display shown", false, true, false, true, false},
      {"multiplayer-like, display shown", true, true, false, true, true},
      {"multiplayer-like, game running", true, false, true, true, true},
      {"neither shown nor running", true, false, false, false, false},
  };
  DisplaySize display(540, 960);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayTable host(nullptr);
    host.metaInterface = std::make_unique<OwnSide>();
    host.dotMatrixVisible = c.displayShown;
    host.gameRunning = c.gameRunning;
    HudTest::Race race;
    race.race = c.multiplayLike;
    Layout layout;
    layout.SetModel(&root);
    layout.Activate(host, &race);
    const Layout::NodePlacement& line = layout.GetRaceLine();
    const Layout::NodePlacement& text = layout.GetRaceText();
    EXPECT_EQ(line.shown, c.line);
    EXPECT_EQ(text.shown, c.text);
    EXPECT_EQ(space(root, "multi_bg_line").isVisible(), c.line);
    EXPECT_EQ(space(root, "plane_multi_text").isVisible(), c.text);
    if (c.line) {
      EXPECT_EQ(layout.ShownRaceArrows(), 2);
      EXPECT_FLOAT_EQ(space(root, "multi_bg_line").localMatrix.m[12], line.x);
      EXPECT_FLOAT_EQ(space(root, "multi_bg_line").localMatrix.m[0], line.scaleX);
    }
    if (c.text) {
      // From the line's start, below it (y up), at its scale.
      EXPECT_FLOAT_EQ(text.x, line.x);
      EXPECT_LT(text.y, line.y);
      EXPECT_FLOAT_EQ(text.scaleX, line.scaleX);
    }
    // The operator menu takes the race off.
    host.operatorMenuMode = operatorMenuOpen;
    layout.UpdateLayout();
    EXPECT_FALSE(space(root, "multi_bg_line").isVisible());
    EXPECT_FALSE(space(root, "plane_multi_text").isVisible());
    layout.Deactivated();
  }
  movie.Hide();
}

// The HUD as the layout asks it: only whether its competition counter runs.
class CountingHud : public cInGameUIInterface {
 public:
  void Activate(std::int32_t) override {}
  void Deactivate(std::int32_t) override {}
  bool IsActive() const override { return true; }
  void Show() override {}
  void Hide() override {}
  bool IsNotifyWindowRdy() const override { return !counting; }
  bool IsNotifyCounterActive() const override { return counting; }
  void SetNotify(const Jy::PureUcs2&) override {}
  void ResetNotify() override {}
  void OnResetTable() override {}
  const cGUIJYMovieNodeOwner* GetMovieRoot() const override { return nullptr; }
  bool UseDefaultTableRender() const override { return false; }

  bool counting = false;
};

// Without a race view, a display of size class 2 or 3 gets the counter's
// text plane at the layout's text place, at the display's scale, while the
// HUD's competition counter runs; never on the smallest display, in a race
// view or under the operator menu.
TEST_F(HudMovieTest, TheCounterTextPlaneShowsBesideALargeDisplayWhileTheCounterRuns) {
  cGUIJYMovie& movie = hud();
  Jy::Fp::Model& root = model(movie);
  struct Case {
    std::int32_t sizeClass;
    bool raceView, counting;
    std::int32_t operatorMenu;
    bool text;
  };
  const Case cases[] = {
      {2, false, true, operatorMenuNone, true},
      {3, false, true, operatorMenuNone, true},
      {1, false, true, operatorMenuNone, false},
      {2, false, false, operatorMenuNone, false},
      {3, false, false, operatorMenuNone, false},
      {3, true, true, operatorMenuNone, false},
      {3, false, true, operatorMenuOpen, false},
      {2, false, true, operatorMenuInitials, false},
      // The script's own display mode is no operator menu.
      {3, false, true, operatorMenuScriptDisplay, true},
      {3, true, true, operatorMenuScriptDisplay, false},
  };
  const std::int32_t kept = userProfile.tableHudLayout();
  // Room for the largest display.
  DisplaySize display(1920, 1080);
  const std::int32_t unit = Layout::HudUnit(1920, 1080);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.sizeClass << " race " << c.raceView << " counting "
                                    << c.counting << " operator menu " << c.operatorMenu);
    // Bits 3-4 of the layout code: the display's size class.
    userProfile.setTableHudLayout(c.sizeClass << 3);
    PlayTable host(nullptr);
    host.dotMatrixVisible = true;
    host.operatorMenuMode = static_cast<OperatorMenuMode>(c.operatorMenu);
    host.operatorMenuDisplaySize = c.sizeClass;
    HudTest::Race race;
    // A hot-seat race: its own text plane would never show.
    race.race = false;
    CountingHud counter;
    counter.counting = c.counting;
    Layout layout;
    layout.SetModel(&root);
    layout.SetCounterSource(&counter);
    layout.Activate(host, c.raceView ? &race : nullptr);
    ASSERT_EQ(layout.GetDotMatrix().sizeClass, c.sizeClass);
    const Layout::NodePlacement& text = layout.GetRaceText();
    EXPECT_EQ(text.shown, c.text);
    EXPECT_EQ(space(root, "plane_multi_text").isVisible(), c.text);
    if (c.text) {
      const TableHudLayoutData& data = layout.GetLayoutData();
      const float scale = static_cast<float>(TableHudLayout::dotMatrixWidths[c.sizeClass]) / 512.0f;
      const Layout::NodePlacement want =
          Layout::setPos(data[TableHudLayoutData::multiTextX], data[TableHudLayoutData::multiTextY], unit,
                         scale, scale, 1920, 1080);
      EXPECT_FLOAT_EQ(text.x, want.x);
      EXPECT_FLOAT_EQ(text.y, want.y);
      EXPECT_FLOAT_EQ(text.scaleX, want.scaleX);
      EXPECT_FLOAT_EQ(space(root, "plane_multi_text").localMatrix.m[12], want.x);
      EXPECT_FLOAT_EQ(space(root, "plane_multi_text").localMatrix.m[0], want.scaleX);
      // Under the display (y up).
      EXPECT_LT(text.y, space(root, "dotMatrix").localMatrix.m[13]);
      // The counter stops: the plane goes with the next frame.
      counter.counting = false;
      layout.UpdateLayout();
      EXPECT_FALSE(space(root, "plane_multi_text").isVisible());
    }
    // Without a HUD to ask, the counter never runs.
    layout.SetCounterSource(nullptr);
    counter.counting = true;
    layout.UpdateLayout();
    EXPECT_FALSE(space(root, "plane_multi_text").isVisible());
    layout.Deactivated();
  }
  userProfile.setTableHudLayout(kept);
  movie.Hide();
}

// A GL context for the table's displays, on a surface of the size given.
class HudDisplayTest : public HudMovieTest {
 protected:
  explicit HudDisplayTest(int width = 8, int height = 8) : width_(width), height_(height) {}
  void SetUp() override {
    surface = HostTest::makeCurrentHeadless(width_, height_);
    ASSERT_TRUE(surface);
    Jy::gWindow = surface.get();
    HudMovieTest::SetUp();
  }
  void TearDown() override {
    HudMovieTest::TearDown();
    context.reset();
    Jy::gWindow = nullptr;
  }
  int width_, height_;
  Jy::Display config{Jy::DisplayConfig{width_, height_}};
  std::unique_ptr<Host::HeadlessSurface> surface;
  std::unique_ptr<Jy::GraphicsContext> context;
};

TEST_F(HudDisplayTest, TheTableRendersItsDisplayIntoACopyOfThePlanesMaterial) {
  cGUIJYMovie& movie = hud();
  Jy::Fp::Model& root = model(movie);
  DisplaySize display(1136, 640);
  PlayTable host(nullptr);
  // Made once the movie's and the displays' textures are registered: the
  // context's texture slots are the registry's.
  context = std::make_unique<Jy::GraphicsContext>(config);
  for (std::int32_t i = 0; i < Table::displayCount; ++i) host.displays[i]->initialize(*context, i + 1);
  host.operatorMenuMode = operatorMenuScriptDisplay;
  host.operatorMenuDisplayPosition = 0;
  auto planeSampler = [&]() -> Jy::Texture* {
    auto* plane = static_cast<Jy::EffectMaterial*>(
        static_cast<Jy::Fp::Transformable_Mesh&>(space(root, "dotMatrix")).mesh()->surface(0).material());
    return plane->parameters[plane->findParameterIndexByName(Jy::PureString("textureSampler"))].texture.get();
  };
  Jy::Texture* own = planeSampler();
  Layout layout;
  layout.SetModel(&root);
  for (std::int32_t size : {2, 3}) {
    SCOPED_TRACE(size);
    host.operatorMenuDisplaySize = size;
    layout.Activate(host, nullptr);
    Jy::EffectMaterial* copy = layout.GetDotMatrixMaterial();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(layout.IsDotMatrixMaterialGiven());
    EXPECT_EQ(host.displayMaterials[size - 1], copy);
    const std::int32_t sampler = copy->findParameterIndexByName(Jy::PureString("textureSampler"));
    EXPECT_EQ(copy->parameters[sampler].texture.get(), &host.displays[size - 1]->currentTexture());
    // The plane shows what the table gave the copy.
    EXPECT_EQ(planeSampler(), &host.displays[size - 1]->currentTexture());
    layout.Deactivated();
    EXPECT_EQ(host.displayMaterials[size - 1], nullptr) << "the table's slot is freed";
    EXPECT_EQ(planeSampler(), own) << "the plane's own texture comes back";
  }
  // A display the table's model shows keeps the table's own material.
  Jy::EffectMaterial* tables = static_cast<Jy::EffectMaterial*>(
      static_cast<Jy::Fp::Transformable_Mesh&>(space(root, "icon_cam")).mesh()->surface(0).material());
  host.displayMaterials[1] = tables;
  host.operatorMenuDisplaySize = 2;
  layout.Activate(host, nullptr);
  EXPECT_FALSE(layout.IsDotMatrixMaterialGiven());
  EXPECT_EQ(host.displayMaterials[1], tables);
  EXPECT_EQ(planeSampler(), &host.displays[1]->currentTexture()) << "the plane follows the display itself";
  layout.Deactivated();
  EXPECT_EQ(host.displayMaterials[1], tables);
  host.displayMaterials[1] = nullptr;
  for (DotMatrixDisplay* shown : host.displays) shown->removeFrom();
  movie.Hide();
}

// The HUD drawn through its camera as the HUD layer sets it (one node unit
// 100 pixels over the display) on a surface as large as the largest
// display below, with only the display's plane shown.
class HudPlaneGlTest : public HudDisplayTest {
 protected:
  HudPlaneGlTest() : HudDisplayTest(kSurfaceWidth, kSurfaceHeight) {}
  static constexpr int kSurfaceWidth = 2048, kSurfaceHeight = 1536;

  void draw(Jy::Fp::Model& root, int width, int height) {
    auto& camera = static_cast<Jy::Fp::OrthoCamera&>(space(root, "Cam_GUI"));
    Jy::Fp::OrthoFrustum frustum = camera.orthoFrustum;
    frustum.set(-width / 200.0f, width / 200.0f, -height / 200.0f, height / 200.0f, frustum.nearZ,
                frustum.farZ);
    camera.set(frustum);
    scene.explicitCamera = &camera;
    for (const char* name : Layout::kSpaceNames)
      if (std::string(name) != "dotMatrix") space(root, name).setVisible(false);
    Jy::Graphics graphics(*context);
    graphics.setViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    context->depthWritesEnabled = true;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.updateOn(*context);
    scene.render(graphics, Jy::RenderFlags{});
    pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // The viewport's top is the surface's.
    glReadPixels(0, kSurfaceHeight - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  // The pixel's colour, rows from the top.
  std::array<int, 3> at(int x, int y, int width, int height) const {
    const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  std::vector<std::uint8_t> pixels;
};

// Every pixel of the display's plane has the colour of the display's texel
// under it, laid over the black beneath by the texel's alpha, one pixel a
// texel and two (HUD unit 512), although the display's textures filter
// linearly; after each of the table's refreshes (which swap the display's
// textures) the plane shows the picture just drawn.
TEST_F(HudPlaneGlTest, ThePlaneShowsEachTexelOfTheDisplayInItsOwnColour) {
  cGUIJYMovie& movie = hud();
  Jy::Fp::Model& root = model(movie);
  PlayTable host(nullptr);
  context = std::make_unique<Jy::GraphicsContext>(config);
  for (std::int32_t i = 0; i < Table::displayCount; ++i) host.displays[i]->initialize(*context, i + 1);
  // The movie loaded before the context was made.
  scene.upload(*context, false);
  host.operatorMenuMode = operatorMenuScriptDisplay;
  host.operatorMenuDisplayPosition = 0;
  DotMatrixPalette palette;
  palette.selectStandard(0);
  struct Case {
    int width, height, sizeClass, pixelsPerTexel;
  };
  for (const Case c :
       {Case{1136, 640, 2, 1}, Case{1136, 640, 3, 1}, Case{2048, 1536, 1, 2}, Case{2048, 1536, 3, 2}}) {
    SCOPED_TRACE(std::to_string(c.width) + " size class " + std::to_string(c.sizeClass));
    DisplaySize display(c.width, c.height);
    host.operatorMenuDisplaySize = c.sizeClass;
    Layout layout;
    layout.SetModel(&root);
    layout.Activate(host, nullptr);
    const Layout::DotMatrixPlane& plane = layout.GetDotMatrix();
    ASSERT_TRUE(plane.shown);
    DotMatrixDisplay& shown = *host.displays[c.sizeClass - 1];
    const int texelsWide = c.sizeClass * DotMatrixDevice::kWidth + 2 * DotMatrixDisplay::kFrame;
    const int texelsHigh = c.sizeClass * DotMatrixDevice::kHeight + 2 * DotMatrixDisplay::kFrame;
    ASSERT_EQ(plane.width, texelsWide * c.pixelsPerTexel);
    ASSERT_EQ(plane.height, texelsHigh * c.pixelsPerTexel);
    ASSERT_LE(plane.x + plane.width, c.width);
    ASSERT_LE(plane.y + plane.height, c.height);
    for (int picture = 0; picture < 2; ++picture) {
      SCOPED_TRACE(picture);
      // Every level beside every other, differently in each picture.
      std::array<std::uint8_t, DotMatrixDevice::kBufferSize> dots{};
      for (int i = 0; i < DotMatrixDevice::kBufferSize; ++i)
        dots[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i + i / 7 + picture) % 3);
      // The table's draw: the display refreshed into its other texture,
      // given to the material the layout lent the table; then the HUD's.
      shown.refresh(dots.data(), palette);
      Jy::EffectMaterial& lent = *layout.GetDotMatrixMaterial();
      lent.setParameterValue(lent.findParameterIndexByName(Jy::PureString(DotMatrixDisplay::kSamplerName)),
                             &shown.currentTexture());
      layout.ShowDisplayTexture();
      draw(root, c.width, c.height);
      int wrong = 0;
      for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
          const std::uint16_t t = shown.texel(x / c.pixelsPerTexel, y / c.pixelsPerTexel);
          const int alpha = (t & 15) * 17;
          const std::array<int, 3> expected = {((t >> 12) & 15) * 17 * alpha / 255,
                                               ((t >> 8) & 15) * 17 * alpha / 255,
                                               ((t >> 4) & 15) * 17 * alpha / 255};
          const std::array<int, 3> got = at(plane.x + x, plane.y + y, c.width, c.height);
          bool same = true;
          for (int i = 0; i < 3; ++i) same = same && std::abs(got[i] - expected[i]) <= 1;
          if (!same && ++wrong <= 3)
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the plane: " << got[0] << " " << got[1]
                          << " " << got[2] << ", not " << expected[0] << " " << expected[1] << " "
                          << expected[2];
        }
      }
      EXPECT_EQ(wrong, 0);
    }
    layout.Deactivated();
  }
  for (DotMatrixDisplay* d : host.displays) d->removeFrom();
  // What the upload above built on the context goes with it.
  scene.removeFrom(*context);
  movie.Hide();
}

}  // namespace
