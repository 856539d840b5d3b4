// The GUI packages the build writes (gui.jyp, gui_cfg.jyp beside the
// program), read as the program reads them: the init configuration loads
// the kit, the movie "gui_kit.cfg" shows it headless through its camera
// "Cam_GUI" (8 x 8 pixels over -4..4, one unit a pixel). Pixel centres lie
// at -3.5, -2.5, ... 3.5. The movie "gui_text.cfg" shows texts of the GUI
// string table (data/txt) and of the code on the kit, looked at closely,
// and takes a tap through the SDL feed.
#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <fstream>
#include <sstream>
#include <vector>
#include "gui/GUI.h"
#include "gui/GUIJYTexture.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/input/GUITouchButton.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "host/input/InputFeed.h"
#include "jy/core/EngineClock.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/RenderableRegister.h"
#include "jy/scene/Camera.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Scene.h"
#include "shell/StringTable.h"
#include "tests/gui/GUITestParams.h"
#include "tests/gui/PackageParams.h"
#include "tests/gui/TouchTestSupport.h"
#include "tests/gui/font/FontTestSupport.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/jy/render/GlFixture.h"

namespace {

using MovieTest::must;

struct Rgb {
  int r, g, b;
};

using GUITest::PackageParams;

class GuiKitGlTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    auto* params = new PackageParams(std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/", table());
    params->context = context.get();
    GUI::gGUI.Initialize(params);
    loads = &params->loads;
    graphics = std::make_unique<Jy::Graphics>(*context);
    movie = new cGUIJYMovie(Jy::PureString(movieName()));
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

  virtual const char* movieName() const { return "gui_kit.cfg"; }
  virtual const StringTable* table() { return nullptr; }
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

// The text movie with the build's GUI string table.
class GuiTextGlTest : public GuiKitGlTest {
 protected:
  const char* movieName() const override { return "gui_text.cfg"; }
  const StringTable* table() override {
    std::ifstream file(GUI_TEXT_DIR "/gui_eng.lst", std::ios::binary);
    EXPECT_TRUE(file) << GUI_TEXT_DIR "/gui_eng.lst";
    std::ostringstream read;
    read << file.rdbuf();
    bytes = read.str();
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_TRUE(strings.readFile(stream, Jy::PureString("gui_eng.lst")));
    strings.sort();
    return &strings;
  }

  // Pixels brighter than the kit's textures in the window x0..x1, y0..y1
  // (multiples of 0.08 units), looked at in 8 x 8 tiles of one texel a
  // pixel at the fonts' own size.
  int brightPixels(float x0, float x1, float y0, float y1) {
    Jy::Fp::Camera* kit = scene.explicitCamera;
    Jy::Fp::OrthoCamera close;
    Jy::Matrix_float at = Jy::Matrix_float::identity;
    at.m[14] = GuiPack::kCameraDistance;
    close.setWorldMatrix(at);
    scene.explicitCamera = &close;
    int count = 0;
    for (float y = y0; y < y1 - 1e-4f; y += 0.08f) {
      for (float x = x0; x < x1 - 1e-4f; x += 0.08f) {
        Jy::Fp::OrthoFrustum frustum;
        frustum.set(x, x + 0.08f, y, y + 0.08f, 1.0f, 100.0f);
        close.set(frustum);
        draw();
        unsigned char rgba[8 * 8 * 4] = {};
        glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        for (int p = 0; p < 64; ++p)
          count += rgba[4 * p] > 220 && rgba[4 * p + 1] > 220 && rgba[4 * p + 2] > 220;
      }
    }
    scene.explicitCamera = kit;
    return count;
  }

  StringTable strings;
  std::string bytes;
};

TEST_F(GuiTextGlTest, TheStringTablesCaptionAndTheCodesLabelShowInsideTheirRectangles) {
  auto& caption = static_cast<cGUIJYStaticTextNode&>(node("Root.Frame.Caption"));
  cRenderableTextObject& text = must(caption.GetTextObject());
  // "Cancel" in DejaVu Sans Bold at its own size, one line.
  EXPECT_EQ(text.GetTextInfo().lineCount, 1);
  EXPECT_GT(text.GetVertexCount(), 0);
  cGUIJYMovieNodeOwner label;
  label.Set(movie, "Root.Button.Face.Label");
  label.SetScaleText(FontTest::ucs2(u"OK"), 0.0f, 12.0f);
  movie->Process(0.0f);
  // The caption's line: 0.32 units under the frame's top, from its left
  // edge; the frame lies on the panel's second dummy.
  const float half = GuiPack::kWidgetSize / 2.0f;
  const auto& frame = GuiPack::kPanelDummies[1];
  EXPECT_GT(brightPixels(frame[0] - half, frame[0] - half + 0.8f, frame[1] + half - 0.32f, frame[1] + half),
            20);
  // The label: vertically centred on the button, from its left edge.
  const auto& button = GuiPack::kPanelDummies[0];
  EXPECT_GT(brightPixels(button[0] - half, button[0] - half + 0.4f, button[1] - 0.16f, button[1] + 0.16f),
            10);
  // Nothing bright where no text is: the bare panel, the caption's frame
  // under its line.
  EXPECT_EQ(brightPixels(-3.0f, -2.6f, -3.0f, -2.6f), 0);
  EXPECT_EQ(brightPixels(frame[0] - half, frame[0] - half + 0.8f, frame[1] - 0.4f, frame[1]), 0);
  // Drawn again with another text: the old one is gone.
  label.SetScaleText(FontTest::ucs2(u""), 0.0f, 12.0f);
  EXPECT_EQ(brightPixels(button[0] - half, button[0] - half + 0.4f, button[1] - 0.16f, button[1] + 0.16f), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GuiTextGlTest, ATapThroughTheSdlFeedReachesTheButtonThroughTheCamera) {
  struct Target : cGUIBasicTouchButton::cGUITouchButtonTarget {
    void OnClick(std::int32_t id) override { clicks.push_back(id); }
    bool IsEnabled() const override { return true; }
    void OnTouchOver(std::int32_t, std::int32_t) override {}
    void OnTouchLeave(std::int32_t, std::int32_t) override {}
    std::vector<std::int32_t> clicks;
  } target;
  Jy::VirtualClock clock;
  Jy::ScopedClockSource clockSource(clock);
  Host::InputFeed feed;
  feed.attach();
  Jy::gamepads[0] = Jy::Gamepad();
  auto* layer = new GUITest::TouchLayer;
  layer->camera = scene.explicitCamera;
  GUI::tGUILayerList layers;
  layers.add(Jy::SharedPointer<GUI::cGUILayer>(layer));
  cGUITouchButton button(movie, &node("Root.Button"), 3, true);
  button.SetTarget(&target);
  button.AddTo(&layer->dispatcher);
  button.Activate();
  auto frame = [&] {
    clock.advanceMilliseconds(33);
    Jy::Gamepad::processAll(0.033f);
    GUI::gGUI.GetInput().Update(0.033f, 0, layers);
    layer->dispatcher.Update(0.033f);
  };
  // SDL's fractions of the window: the button's centre, then the panel's
  // bare middle.
  const auto& dummy = GuiPack::kPanelDummies[0];
  for (const auto& [x, y] : {std::pair{dummy[0], dummy[1]}, std::pair{0.5f, -0.5f}}) {
    SDL_Event event{};
    event.type = SDL_FINGERDOWN;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 1;
    event.tfinger.x = 0.5f + x / (2.0f * GuiPack::kCameraExtent);
    event.tfinger.y = 0.5f - y / (2.0f * GuiPack::kCameraExtent);
    ASSERT_TRUE(feed.handle(event));
    frame();
    event.type = SDL_FINGERUP;
    feed.handle(event);
    frame();
  }
  EXPECT_EQ(target.clicks, (std::vector<std::int32_t>{3}));
  feed.detach();
  Jy::gamepads[0] = Jy::Gamepad();
}

}  // namespace
