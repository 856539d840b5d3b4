#pragma once

// The game's GUI parameters on the packages the build wrote (their folder
// is the test's GUI_PACKAGE_DIR), with a 64 x 32 display, an orientation,
// confirm/cancel swap and display turning the test sets, and repositories of their own.

#include <GLES2/gl2.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "gui/GUI.h"
#include "jy/core/TypeInfo.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/LOMMenuObject.h"
#include "menu/layers/BasicGUILayer.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/jy/render/GlFixture.h"

namespace MenuTest {

class PackageHolder : public cLOMGUIParamHolder {
 public:
  explicit PackageHolder(std::string folder) : folder_(std::move(folder)) {}
  std::int32_t GetDisplayWidth() const override { return displayWidth; }
  std::int32_t GetDisplayHeight() const override { return displayHeight; }
  std::int32_t GetOrientation() const override { return orientation; }
  bool IsXOSwitch() const override { return xoSwitch; }
  bool OSRotateDisplay() const override { return osRotates; }
  Jy::GraphicsContext* GetGraphicsContext() const override { return context; }
  Jy::Graphics* GetGraphics() const override { return graphics; }
  Jy::String GetConfigPath() const override { return Jy::String((folder_ + "gui_cfg.jyp|").c_str()); }
  Jy::String GetFontPath() const override { return Jy::String((folder_ + "gui.jyp|").c_str()); }
  Jy::String GetGFxPath() const override { return Jy::String((folder_ + "gui.jyp|").c_str()); }
  Jy::String GetInitCfgName() const override {
    return Jy::String((folder_ + "gui_cfg.jyp|preinit.cfg").c_str());
  }
  Jy::LoadRepository& GetLoadRepository() const override { return loads; }
  Jy::UploadRepository& GetUploadRepository() const override { return uploads; }

  // Pixels; a test that measures across the screen (directional focus
  // moves) sets a real display's.
  std::int32_t displayWidth = 64;
  std::int32_t displayHeight = 32;
  std::int32_t orientation = 0;
  bool xoSwitch = false;
  // Whether the platform turns the display at once (layers are then made
  // ready without their out).
  bool osRotates = true;
  Jy::GraphicsContext* context = nullptr;
  Jy::Graphics* graphics = nullptr;
  mutable Jy::LoadRepository loads;
  mutable Jy::UploadRepository uploads;

 private:
  std::string folder_;
};

// A menu host loaded with that GUI config, taken through the program's
// loading order (load, textures, upload, post) with the holder's
// repositories.
inline void LoadInto(cLOMMenuObject& host, PackageHolder& holder, const char* config) {
  host.CreateFrom(config);
  host.addTo(holder.loads);
  Jy::bitmapRepository.loadTextures_(nullptr, false);
  host.initialize(holder.uploads);
  host.upload();
  host.postInitialize();
}

inline std::unique_ptr<cLOMMenuObject> LoadHost(PackageHolder& holder, const char* config) {
  auto host = std::make_unique<cLOMMenuObject>();
  LoadInto(*host, holder, config);
  return host;
}

// Headless GL with the GUI root on the package holder, the menu layers'
// classes registered.
class PackageGlFixture : public JyTest::GlFixture {
 protected:
  explicit PackageGlFixture(int pixels) : JyTest::GlFixture(pixels) {}
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    EnsureMenuLayerClassesLinked();
    graphics = std::make_unique<Jy::Graphics>(*context);
    holder = new PackageHolder(std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/");
    holder->context = context.get();
    holder->graphics = graphics.get();
    GUI::gGUI.Initialize(holder);
  }
  void TearDown() override {
    GUI::gGUI.Destroy();
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  std::unique_ptr<Jy::Graphics> graphics;
  PackageHolder* holder = nullptr;  // owned by the GUI root
};

// The host leaves the GUI root and is destroyed.
inline void UnloadHost(std::unique_ptr<cLOMMenuObject>& host) {
  if (!host) return;
  host->removeFrom();
  host->destroy();
  host.reset();
}

// One frame of the program: the processes (the message-box service among
// them), the GUI root, the movies.
inline void ProgramFrame(float dt) {
  PlatformLib::gProcessManager.Update();
  GUI::gGUI.Process(dt);
  GUI::gGUI.PreRender();
}
// Frames until the condition holds (asked before each), at most `limit`.
inline bool FramesUntil(const std::function<bool()>& until, float dt, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (until()) return true;
    ProgramFrame(dt);
  }
  return until();
}
// Steps the process manager until nothing is left in it (or a bound).
inline void SettleProcesses() {
  for (int i = 0;
       i < 50 &&
       PlatformLib::gProcessManager.GetActiveCount() + PlatformLib::gProcessManager.GetPendingCount() > 0;
       ++i)
    PlatformLib::gProcessManager.Update();
}

// What the host draws in one flagged pass over a white surface, read back
// as the world's x, y on the square surface of a 64 x 32 display, which
// shows the camera's -8..8 across and -4..4 up (0xRRGGBB).
struct FlaggedPicture {
  cLOMMenuObject& host;
  Jy::GraphicsContext& context;

  void Draw(std::int32_t flags) const {
    glDepthMask(GL_TRUE);
    context.depthWritesEnabled = true;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    host.RenderFlaggedRenderables(flags);
  }
  static std::uint32_t Pixel(float x, float y) {
    unsigned char rgba[4] = {};
    glReadPixels(static_cast<GLint>((x + 8.0f) * 4.0f), static_cast<GLint>((y + 4.0f) * 8.0f), 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    return std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
  }
};

}  // namespace MenuTest
