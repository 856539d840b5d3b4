#pragma once

// Headless GL with the GUI root on the GUI packages the build wrote (their
// folder is the test's GUI_PACKAGE_DIR): the menu tests' movies, layers
// and screens load from them as the program's do.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "gui/GUI.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/Graphics.h"
#include "tests/gui/PackageParams.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/jy/render/GlFixture.h"

namespace MenuTest {

// The program's paths with a graphics object to draw with.
class DrawingParams : public GUITest::PackageParams {
 public:
  using PackageParams::PackageParams;
  Jy::Graphics* GetGraphics() const override { return graphics; }
  std::int32_t GetDisplayWidth() const override {
    return displayWidth > 0 ? displayWidth : PackageParams::GetDisplayWidth();
  }
  std::int32_t GetDisplayHeight() const override {
    return displayHeight > 0 ? displayHeight : PackageParams::GetDisplayHeight();
  }
  GUI::cGUIKeyboardEventDispatcher* GetKeyEventHandlersRoot() const override { return keys; }
  Jy::Graphics* graphics = nullptr;
  // The keyboard root layers register with, when a test gives one.
  GUI::cGUIKeyboardEventDispatcher* keys = nullptr;
  // The program's display when set; the test parameters' otherwise.
  std::int32_t displayWidth = 0;
  std::int32_t displayHeight = 0;
};

class MenuGlFixture : public JyTest::GlFixture {
 protected:
  // A surface of that many pixels a side and, when given, the GUI's display
  // size: layers fit their cameras to its shape, touches come in its pixels.
  explicit MenuGlFixture(int pixels = 8, std::int32_t displayWidth = 0, std::int32_t displayHeight = 0)
      : GlFixture(pixels), displayWidth_(displayWidth), displayHeight_(displayHeight) {}

  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    graphics = std::make_unique<Jy::Graphics>(*context);
    params = new DrawingParams(std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/", strings);
    params->context = context.get();
    params->graphics = graphics.get();
    params->displayWidth = displayWidth_;
    params->displayHeight = displayHeight_;
    GUI::gGUI.Initialize(params);
  }
  void TearDown() override {
    GUI::gGUI.Destroy();
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  // What a menu host does once its layers are initialised: the graphics
  // library loads and uploads what they declared.
  void finishLoading() { MovieTest::finishLoading(GUI::gGUI.GetGraphicsLib(), *params); }
  cGraphicsLib& lib() { return GUI::gGUI.GetGraphicsLib(); }

  std::unique_ptr<Jy::Graphics> graphics;
  // The GUI's string table when a test sets one before SetUp.
  const StringTable* strings = nullptr;
  // Owned by the GUI root.
  DrawingParams* params = nullptr;

 private:
  std::int32_t displayWidth_;
  std::int32_t displayHeight_;
};

}  // namespace MenuTest
