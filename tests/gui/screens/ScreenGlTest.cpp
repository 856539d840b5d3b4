// A menu of two screens on the GUI package's "gui_menu.cfg" drawn headless
// through the kit's camera (8 x 8 pixels over -4..4): the pad shows the
// focused button's selection highlight and moves it, a tap clicks a button,
// and forward and back swap the screens' movies.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "tests/gui/PackageParams.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/gui/screens/KitScreen.h"
#include "tests/jy/render/GlFixture.h"
#include "tools/guipack/GuiPack.h"

namespace {

using MovieTest::must;
using ScreenTest::KitHandler;

struct Rgb {
  int r, g, b;
};

using GUITest::PackageParams;

// Pixels of the two buttons' centres: (-1.5, 1.5) and (1.5, -1.5).
constexpr int kFirst[2] = {2, 5};
constexpr int kSecond[2] = {5, 2};

// Headless GL with the GUI root on the built packages (read from disk, so
// not the GUI fixture's fake file system); the scene looks through the
// current screen's kit camera.
class ScreenGlTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    params = new PackageParams(std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/");
    params->context = context.get();
    GUI::gGUI.Initialize(params);
    graphics = std::make_unique<Jy::Graphics>(*context);
    for (int s = 0; s < 2; ++s) {
      auto* handler = new KitHandler(s == 0 ? "First" : "Second", &journal);
      handler->firstId = 10 * (s + 1);
      handlers[s] = handler;
      collection.mScreens.add(
          new GUI::cGUIScreen(handler, s == 0 ? "First" : "Second", "gui_menu.cfg", &collection));
    }
    collection.mScene = &scene;
    collection.Initialize(params->loads, &GUI::gGUI.GetGraphicsLib());
    MovieTest::finishLoading(GUI::gGUI.GetGraphicsLib(), *params);
    collection.Upload(params->uploads);
    collection.PostInitialize();
  }
  void TearDown() override {
    collection.Destroy();
    graphics.reset();
    GUI::gGUI.Destroy();
    JyTest::GlFixture::TearDown();
  }
  void useCameraOf(const char* screen) {
    cGUIJYMovie& movie = *collection.screen(screen)->GetMovie();
    auto& dummy = static_cast<cGUIDummyLinkNode&>(must(must(movie.GetRoot()).GetNode("Root.Camera")));
    Jy::Fp::Transformable& eye = must(dummy.GetDummy());
    ASSERT_TRUE(eye.isInstanceOf(Jy::Fp::Camera::staticTypeInfo()));
    scene.explicitCamera = static_cast<Jy::Fp::Camera*>(&eye);
  }
  // One frame: the collection processed and drawn.
  void frame() {
    collection.Process(1.0f / 30.0f);
    collection.PreRender();
    glDepthMask(GL_TRUE);
    context->depthWritesEnabled = true;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.updateOn(*context);
    scene.render(*graphics, Jy::RenderFlags{});
  }
  bool press(std::int32_t button) {
    GUI::sButtonEventData event;
    event.button = button;
    const bool taken = collection.OnButtonEvent(event);
    frame();
    return taken;
  }
  void tapPixel(const int (&at)[2]) {
    GUI::sTouchEventData event;
    event.touchId = 1;
    // Display pixels from the top, at the pixel's centre.
    event.x = static_cast<std::int32_t>((static_cast<float>(at[0]) + 0.5f) / 8.0f *
                                        static_cast<float>(params->GetDisplayWidth()));
    event.y = static_cast<std::int32_t>((8.0f - static_cast<float>(at[1]) - 0.5f) / 8.0f *
                                        static_cast<float>(params->GetDisplayHeight()));
    collection.OnTouchEvent(event);
    event.flags = 0;
    event.kind = GUI::sTouchEventData::kEnded;
    collection.OnTouchEvent(event);
    frame();
  }
  static Rgb pixel(const int (&at)[2]) {
    unsigned char rgba[4] = {};
    glReadPixels(at[0], at[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
  }
  static bool shows(const Rgb& got, const char* texture) {
    for (const GuiPack::KitTexture& kit : GuiPack::kKitTextures) {
      if (std::string(kit.file) != texture) continue;
      return std::abs(got.r - kit.rgba[0]) <= 3 && std::abs(got.g - kit.rgba[1]) <= 3 &&
             std::abs(got.b - kit.rgba[2]) <= 3;
    }
    ADD_FAILURE() << texture;
    return false;
  }
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const std::string& line : journal)
      if (line.find(":Event") != std::string::npos) out.push_back(line);
    return out;
  }

  PackageParams* params = nullptr;
  std::unique_ptr<Jy::Graphics> graphics;
  Jy::Fp::Scene scene;
  ScreenTest::Journal journal;
  ScreenTest::TestCollection collection;
  KitHandler* handlers[2] = {};
};

TEST_F(ScreenGlTest, ThePadShowsTheSelectionOnTheFocusedButtonAndMovesIt) {
  collection.Activate("First", 0);
  useCameraOf("First");
  frame();
  // On a phone no selection shows until a button is used.
  EXPECT_TRUE(shows(pixel(kFirst), "gui_button.jyt"));
  EXPECT_TRUE(shows(pixel(kSecond), "gui_button.jyt"));
  EXPECT_TRUE(press(GUI::eButton::down));
  EXPECT_TRUE(shows(pixel(kFirst), "gui_highlight.jyt"));
  EXPECT_TRUE(shows(pixel(kSecond), "gui_button.jyt"));
  EXPECT_TRUE(press(GUI::eButton::down));
  EXPECT_TRUE(shows(pixel(kFirst), "gui_button.jyt"));
  EXPECT_TRUE(shows(pixel(kSecond), "gui_highlight.jyt"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ScreenGlTest, ATapClicksTheSecondButtonAndForwardAndBackSwapTheScreens) {
  collection.Activate("First", 0);
  useCameraOf("First");
  frame();
  tapPixel(kSecond);
  EXPECT_EQ(events(), (std::vector<std::string>{"First:Event1,11", "First:Event0,11"}));
  // The finger focused the button only while it lay on it.
  EXPECT_TRUE(shows(pixel(kSecond), "gui_button.jyt"));

  collection.NavForward("Second", 0, 0);
  useCameraOf("Second");
  frame();
  EXPECT_FALSE(collection.screen("First")->GetMovie()->IsShown());
  EXPECT_TRUE(shows(pixel(kSecond), "gui_button.jyt"));
  tapPixel(kFirst);
  EXPECT_EQ(events().back(), "Second:Event0,20");

  collection.NavBack(1, 0, 0);
  useCameraOf("First");
  frame();
  EXPECT_FALSE(collection.screen("Second")->GetMovie()->IsShown());
  EXPECT_TRUE(collection.screen("First")->GetMovie()->IsShown());
  EXPECT_TRUE(shows(pixel(kFirst), "gui_button.jyt"));
  EXPECT_TRUE(shows(pixel(kSecond), "gui_button.jyt"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
