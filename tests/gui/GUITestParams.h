#pragma once

#include <cstdint>
#include <vector>

#include "gui/GUILayer.h"
#include "gui/GUIParamHolder.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"

namespace GUITest {

// Parameters a test steers; counts what the GUI asks of it. Also for the
// benchmarks and fuzz targets of the GUI.
class TestParams : public GUI::cGUIParamHolder {
 public:
  // destroyed, when given, is a counter this holder bumps when it is deleted, so a test can see
  // that its owner freed it.
  explicit TestParams(int* destroyed = nullptr) : destroyed_(destroyed) {}
  ~TestParams() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  void PreDestroy() override { ++preDestroyed; }
  std::int32_t GetDisplayWidth() const override { return 640; }
  std::int32_t GetDisplayHeight() const override { return 960; }
  std::int32_t GetOrientation() const override { return orientation; }
  bool OSRotateDisplay() const override { return osRotates; }
  Jy::GraphicsContext* GetGraphicsContext() const override { return context; }
  Jy::Graphics* GetGraphics() const override { return nullptr; }
  bool FreeTexturesFromMainMemory() const override { return freesTextures; }
  const Jy::Ucs2& GetText(const Jy::PureString&) const override { return text; }
  const Jy::Ucs2& GetEmptyText() const override { return text; }
  void UpdateVertexToPixelScale() override { ++scaleUpdates; }
  Jy::String GetConfigPath() const override { return Jy::String("cfg/"); }
  Jy::String GetFontPath() const override { return Jy::String("fonts/"); }
  Jy::String GetGFxPath() const override { return gfxPath; }
  Jy::String GetInitCfgName() const override { return initConfig; }
  Jy::String GetLanguage() const override { return Jy::String("eng"); }
  Jy::LoadRepository& GetLoadRepository() const override { return loads; }
  Jy::UploadRepository& GetUploadRepository() const override { return uploads; }
  bool IsXOSwitch() const override { return swapped; }
  bool IsRunningOnTVDevice() const override { return television; }
  // The overrides are const, so sounds, loads and uploads are mutable in order to be recorded or
  // handed out as non-const references.
  void PlaySFX(std::int32_t id) const override { sounds.push_back(id); }
  // Recorded as -1.
  void PlayDefaultStepSFX() const override { sounds.push_back(-1); }

  std::int32_t orientation = 0;
  bool osRotates = true;
  bool swapped = false;
  bool television = false;
  mutable std::vector<std::int32_t> sounds;
  bool freesTextures = false;
  Jy::GraphicsContext* context = nullptr;
  Jy::String gfxPath = "gfx/";
  Jy::String initConfig;
  int preDestroyed = 0;
  int scaleUpdates = 0;
  Jy::Ucs2 text;
  mutable Jy::LoadRepository loads;
  mutable Jy::UploadRepository uploads;

 private:
  int* destroyed_;
};

// A layer that does nothing, is active, takes no input and is always
// ready to turn: tests, benchmarks and fuzzers override what they watch.
class PlainLayer : public GUI::cGUILayer {
 public:
  void Destroy() override {}
  void Initialize(Jy::LoadRepository&, cGraphicsLib*) override {}
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override {}
  void Process(float) override {}
  bool IsActive() const override { return true; }
  bool HandleInput() const override { return true; }
  void PrepareForOrientationChange() override {}
  // Always ready, so an orientation change never waits on a PlainLayer.
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t) override {}
  void OnResolutionChanged() override {}
};

}  // namespace GUITest
