#pragma once

#include <cstdint>
#include <string>

#include "gui/GUILayer.h"
#include "jy/core/Tuple.h"
#include "menu/LOMMenuObject.h"
#include "shell/GameFlowObject.h"

// Content inspection: a menu host with the layers of one GUI configuration
// file (a name inside "gui_cfg.jyp|"), activated, run by the GUI root every
// frame, so a menu can be looked at and driven by keys, mouse, pad or
// recorded input without the rest of the game.
class GuiViewerObject : public GameFlowObject {
 public:
  static constexpr Jy::ColorRgba4u8 kClearColour{24, 28, 44, 255};
  // The menu host's pass that draws the primary display with the menu on it.
  static constexpr std::int32_t kRenderFlags = 0x84;

  // The layers file the program was asked to show instead of the menus
  // (the host's --view-gui); empty for the game.
  static void SetRequestedLayers(std::string name) { sRequested = std::move(name); }
  static const std::string& RequestedLayers() { return sRequested; }

  explicit GuiViewerObject(std::string name) : mName(std::move(name)) {}

  std::int32_t addTo(Jy::LoadRepository&) override { return 0; }
  void initialize(Jy::UploadRepository&) override {}
  // Builds, loads, uploads, posts and activates the layers.
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override {}
  void process(float dt) override;
  void prerender() override;
  void render() override;
  void onResolutionChanged() override;

  const GUI::tGUILayerList& layers() const { return mHost.GetLayers(); }

 private:
  static inline std::string sRequested;
  std::string mName;
  cLOMMenuObject mHost;
  // Some layer is a screen layer.
  bool mScreenLayers = false;
};
