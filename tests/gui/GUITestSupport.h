#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUILayer.h"
#include "gui/GUIParamHolder.h"
#include "gui/input/GUIButtonEvent.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"

namespace GUITest {

// Parameters a test steers; counts what the GUI asks of it.
class TestParams : public GUI::cGUIParamHolder {
 public:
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

  std::int32_t orientation = 0;
  bool osRotates = true;
  bool swapped = false;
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

// A layer that writes every call the root makes into a shared journal
// ("name:Call") and answers as the test sets it.
class JournalLayer : public GUI::cGUILayer {
  RTI_DECLARE_LAYER_CLASS(JournalLayer)

 public:
  JournalLayer() = default;
  JournalLayer(const char* name, std::int16_t priority, std::vector<std::string>* journal)
      : mJournal(journal) {
    SetLayerName(name);
    mPriority = priority;
  }

  void Destroy() override { note("Destroy"); }
  void Initialize(Jy::LoadRepository&, cGraphicsLib*) override { note("Initialize"); }
  void Upload(Jy::UploadRepository&) override { note("Upload"); }
  void PostInitialize() override { note("PostInitialize"); }
  void Process(float) override {
    note("Process");
    if (onProcess) onProcess(*this);
  }
  void PreRender() override { note("PreRender"); }
  bool IsActive() const override { return active; }
  bool HandleInput() const override { return handlesInput; }
  bool OnButtonEvent(GUI::sButtonEventData& event) override {
    events.push_back(event);
    note("Button");
    return takesInput;
  }
  void PrepareForOrientationChange() override { note("Prepare"); }
  bool IsReadyForOrientationChange() const override { return ready; }
  void BeReadyForOrientationChangeNow() override {
    note("BeReadyNow");
    ready = true;
  }
  void ChangeOrientation(std::int32_t orientation) override { note("Change" + std::to_string(orientation)); }
  void OnResolutionChanged() override { note("Resolution"); }

  void note(const std::string& what) const {
    if (mJournal != nullptr)
      mJournal->push_back(std::string(GetLayerName().data, GetLayerName().length) + ":" + what);
  }

  bool active = true;
  bool handlesInput = true;
  bool takesInput = false;
  mutable bool ready = true;
  std::vector<GUI::sButtonEventData> events;
  void (*onProcess)(JournalLayer&) = nullptr;
  // Layers made by configuration write into the default journal.
  static inline std::vector<std::string>* sDefaultJournal = nullptr;
  std::vector<std::string>* mJournal = sDefaultJournal;
  // What configuration handed to SerializeCustom (keys).
  std::vector<std::string> customKeys;
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer*) override {
    customKeys.emplace_back(node.name.data, node.name.length);
  }
};

}  // namespace GUITest
