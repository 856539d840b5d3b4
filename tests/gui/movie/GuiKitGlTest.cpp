// The GUI packages the build writes (gui.jyp, gui_cfg.jyp beside the
// program), read as the program reads them: the init configuration loads
// the kit, the movie "gui_kit.cfg" shows it headless through its camera
// "Cam_GUI" (8 x 8 pixels over -4..4, one unit a pixel). Pixel centres lie
// at -3.5, -2.5, ... 3.5.
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gui/GUI.h"
#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/RenderableRegister.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "tests/gui/GUITestParams.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/jy/render/GlFixture.h"

namespace {

using MovieTest::must;

struct Rgb {
  int r, g, b;
};

// The holder of the program's paths, rooted where the build wrote the
// packages.
class PackageParams : public GUITest::TestParams {
 public:
  explicit PackageParams(const std::string& folder) : folder_(folder) {
    gfxPath = Jy::String((folder + "gui.jyp|").c_str());
    initConfig = Jy::String((folder + "gui_cfg.jyp|preinit.cfg").c_str());
  }
  Jy::String GetConfigPath() const override { return Jy::String((folder_ + "gui_cfg.jyp|").c_str()); }

 private:
  std::string folder_;
};

class GuiKitGlTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    auto* params = new PackageParams(std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/");
    params->context = context.get();
    GUI::gGUI.Initialize(params);
    loads = &params->loads;
    graphics = std::make_unique<Jy::Graphics>(*context);
    movie = new cGUIJYMovie(Jy::PureString("gui_kit.cfg"));
    movie->Initialize(*loads, &lib(), &scene);
    MovieTest::finishLoading(lib(), *params);
    movie->PostInitialize();
    movie->Show();
    Jy::Fp::Transformable& eye = must(static_cast<cGUIDummyLinkNode&>(node("Root.Camera")).GetDummy());
    ASSERT_TRUE(eye.isInstanceOf(Jy::Fp::Camera::staticTypeInfo()));
    scene.explicitCamera = static_cast<Jy::Fp::Camera*>(&eye);
  }
  void TearDown() override {
    movie = nullptr;
    graphics.reset();
    GUI::gGUI.Destroy();
    JyTest::GlFixture::TearDown();
  }

  cGraphicsLib& lib() { return GUI::gGUI.GetGraphicsLib(); }
  cGUIJYMovieNode& node(const char* path) {
    return must(must(movie->GetRoot()).GetNode(Jy::PureString(path)));
  }

  void draw() {
    glDepthMask(GL_TRUE);
    context->depthWritesEnabled = true;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.updateOn(*context);
    scene.render(*graphics, Jy::RenderFlags{});
  }
  static Rgb pixel(int x, int y) {
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
  }
  static void expectColour(const Rgb& got, const char* texture, const char* where) {
    for (const GuiPack::KitTexture& kit : GuiPack::kKitTextures) {
      if (std::string(kit.file) != texture) continue;
      EXPECT_NEAR(got.r, kit.rgba[0], 3) << where;
      EXPECT_NEAR(got.g, kit.rgba[1], 3) << where;
      EXPECT_NEAR(got.b, kit.rgba[2], 3) << where;
      return;
    }
    ADD_FAILURE() << texture;
  }
  static void expectBlack(const Rgb& got, const char* where) { EXPECT_LE(got.r + got.g + got.b, 3) << where; }
  std::int32_t modelResources() {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < lib().GetModelNodeCount(); ++i)
      count += lib().GetModelNode(i).resources.count;
    return count;
  }

  Jy::LoadRepository* loads = nullptr;
  std::unique_ptr<Jy::Graphics> graphics;
  Jy::Fp::Scene scene;
  Jy::SharedPointer<cGUIJYMovie> movie;
};

// Pixels: the button's centre (-1.5, 1.5), the icon's (1.5, -1.5), the bare
// panel (0.5, 0.5) and outside the panel (-3.5, -3.5).
constexpr int kButton[2] = {2, 5};
constexpr int kIcon[2] = {5, 2};
constexpr int kPanel[2] = {4, 4};
constexpr int kOutside[2] = {0, 0};

TEST_F(GuiKitGlTest, TheKitShowsThroughItsCameraWithTheIconsDefaultTexture) {
  draw();
  expectColour(pixel(kButton[0], kButton[1]), "gui_button.jyt", "button");
  expectColour(pixel(kIcon[0], kIcon[1]), "gui_table_icon.jyt", "icon's default");
  expectColour(pixel(kPanel[0], kPanel[1]), "gui_panel.jyt", "panel");
  expectBlack(pixel(kOutside[0], kOutside[1]), "outside");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GuiKitGlTest, ATextureSetOnThePlaneShowsAndAHiddenNodeShowsWhatLiesBeneath) {
  auto& picture = static_cast<cGUIJYPlaneNode&>(node("Root.Icon.Picture"));
  cGUIJYTexture& highlight = must(lib().GetPreloadedTextureByName("gui_highlight.jyt"));
  picture.SetTexture(&highlight);
  node("Root.Button").SetVisibility(false);
  movie->Process(1.0f / 30.0f);
  draw();
  expectColour(pixel(kIcon[0], kIcon[1]), "gui_highlight.jyt", "icon's new picture");
  expectColour(pixel(kButton[0], kButton[1]), "gui_panel.jyt", "under the hidden button");

  // Hidden and shown again: nothing is loaded or made anew, the button stays
  // invisible and the icon shows its default again.
  const std::int32_t resources = modelResources();
  const std::int32_t textures = Jy::bitmapRepository.nTextures();
  movie->Hide();
  draw();
  expectBlack(pixel(kPanel[0], kPanel[1]), "hidden movie");
  movie->Show();
  EXPECT_EQ(modelResources(), resources);
  EXPECT_EQ(Jy::bitmapRepository.nTextures(), textures);
  draw();
  expectColour(pixel(kButton[0], kButton[1]), "gui_panel.jyt", "still hidden");
  expectColour(pixel(kIcon[0], kIcon[1]), "gui_table_icon.jyt", "default again");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GuiKitGlTest, TheButtonSlidesInByItsClipAndIsHitThroughItsArea) {
  auto& anim = static_cast<cGUIJYAnimNode&>(node("Root.Button.Anim"));
  ASSERT_TRUE(anim.GetPlayer().IsPlaying());
  // "in": the quad comes from x - 3, 0.3 a frame; after 5 frames it is 1.5
  // left of its place, over -4..-2.
  anim.GetPlayer().ActivateClip(0);
  anim.GetPlayer().SetLoop(false);
  movie->Process(5.0f / 30.0f);
  draw();
  expectColour(pixel(1, kButton[1]), "gui_button.jyt", "slid in");
  expectColour(pixel(kButton[0], kButton[1]), "gui_panel.jyt", "not there yet");
  // The clip ends at its place.
  movie->Process(1.0f);
  EXPECT_TRUE(anim.GetPlayer().IsFinished());
  draw();
  expectColour(pixel(kButton[0], kButton[1]), "gui_button.jyt", "arrived");

  // A ray from the camera through the button's centre meets its area at the
  // button's depth.
  auto& area = static_cast<cGUIJYRectangleAreaNode&>(node("Root.Button.Area"));
  const auto& dummy = GuiPack::kPanelDummies[0];
  const float far = 2.0f * GuiPack::kCameraDistance;
  EXPECT_NEAR(area.IntersectSegmentMin({dummy[0], dummy[1], GuiPack::kCameraDistance}, {0, 0, -far}),
              (GuiPack::kCameraDistance - dummy[2]) / far, 1e-5f);
  EXPECT_GE(area.IntersectSegmentMin({-3.5f, -3.5f, GuiPack::kCameraDistance}, {0, 0, -far}), 1.5f);
}

}  // namespace
