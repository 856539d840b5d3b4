#pragma once

#include <cstdint>

#include "gui/GUILayer.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"

class cGUIMsgBoxProcess;

// Links the layer's registration into a program that names it only in data.
void EnsureTutorialLayerLinked();

// The controls tutorial, a GUI layer the menus find by the name "Tutorial":
// it leads the player through its boxes, a welcome, one for each control
// (plunger, flippers, nudging, launch button, camera, pause) and a closing
// one, each confirmed with its button. The welcome box offers a skip when
// the server allows it, and the back action on any box ends the tutorial at
// once. The layer is active while the tutorial runs.
//
//   Tutorial = { Class = cTutorialLayer  Priority = 85 }
//
// Main thread only.
class cTutorialLayer : public GUI::cGUILayer {
  RTI_DECLARE_LAYER_CLASS(cTutorialLayer)

 public:
  static constexpr const char* kLayerName = "Tutorial";
  // The boxes: the welcome, six controls and the closing one.
  static constexpr std::int32_t kSteps = 8;

  cTutorialLayer() = default;
  ~cTutorialLayer() override;

  // Starts the tutorial (the name says who asked, e.g. "Button"); nothing
  // while it runs.
  void Activate(const Jy::PureString& name);
  // Ends it at once.
  void Deactivate();

  // The box shown now (1 to kSteps; 0 when none), whether the player
  // skipped, and the time the run has taken.
  std::int32_t GetStep() const { return mStep; }
  bool WasSkipped() const { return mSkipped; }
  float GetTotalTime() const { return mTotalTime; }
  Jy::PureString GetActivationName() const { return mName; }
  cGUIMsgBoxProcess* GetMsgBoxProcess() const { return mBox.Get(); }

  void Destroy() override { Deactivate(); }
  void Initialize(Jy::LoadRepository&, cGraphicsLib*) override {}
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override {}
  void Process(float dt) override;
  bool IsActive() const override { return mStep != 0; }
  // The boxes take the input; the layer itself draws nothing.
  bool HandleInput() const override { return false; }
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t) override {}
  void OnResolutionChanged() override {}

  // The box delegates.
  void OnContinue(cGUIMsgBoxProcess* box);
  void OnSkip(cGUIMsgBoxProcess* box);

  // The running tutorial layer of the GUI, or null.
  static cTutorialLayer* Find();

 private:
  void ShowStep();
  void DropBox();

  std::int32_t mStep = 0;
  bool mSkipped = false;
  float mTotalTime = 0.0f;
  Jy::String mName;
  PlatformLib::PPtr<cGUIMsgBoxProcess> mBox;
};
