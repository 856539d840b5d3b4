#pragma once

#include <cstdint>
#include <string>

#include "jy/core/Tuple.h"
#include "jy/scene/Model.h"
#include "jy/scene/Scene.h"
#include "shell/GameFlowObject.h"

// Content inspection: shows one model file through its first camera, lit
// and textured as a table would draw it. The game-state switch loads the
// model and its textures; the viewer uploads them when it becomes current
// and removes them when it goes (the switch does not remove the current
// state's resources at the end of a run, so they are not left to it).
// Every frame clears the screen, refreshes the scene's per-frame resources
// and draws it.
class ModelViewerObject : public GameFlowObject {
 public:
  // Where the model does not reach.
  static constexpr Jy::ColorRgba4u8 kClearColour{24, 28, 44, 255};

  // The model the program was asked to show instead of the menus (the
  // host's --view-model); empty for the game.
  static void SetRequestedModel(std::string path) { sRequested = std::move(path); }
  static const std::string& RequestedModel() { return sRequested; }

  explicit ModelViewerObject(std::string path) : mPath(std::move(path)) {}

  // The model is outside data: a file that does not load fails the change.
  bool loadsRecoverably() const override { return true; }
  std::int32_t addTo(Jy::LoadRepository& repository) override;
  void initialize(Jy::UploadRepository&) override {}
  void upload() override;
  // Joins the scene with the model's first camera, its aspect ratio that
  // of the display.
  void postInitialize() override;
  // Leaves the scene and takes the model's resources off the context.
  void removeFrom() override;
  void destroy() override {}
  void process(float) override {}
  void render() override;
  void onResolutionChanged() override { fitCamera(); }

  const Jy::Fp::Model& model() const { return mModel; }
  const Jy::Fp::Scene& scene() const { return mScene; }

 private:
  void fitCamera();

  static inline std::string sRequested;
  std::string mPath;
  Jy::Fp::Model mModel;
  Jy::Fp::Scene mScene;
};
