/*
 * Builds the loading screen's model from four quads and then rearranges it: the picture and the
 * trough get their heights, the fill is moved under a left-edge anchor, and the text rectangles
 * and camera are added. addLoadingKitFiles writes that model with the panel, trough and fill
 * textures it names.
 */
#include "tools/guipack/GuiLoadingKit.h"

#include <string>
#include <utility>

#include "tools/guipack/GuiArt.h"
#include "tools/jym/JymWriter.h"

namespace GuiPack {

// The panel painted at its own shape, so that its rim keeps its width.
constexpr const char* kLoadingPanelTexture = "gui_loading_panel.jyt";

JyTool::ModelFile loadingModel() {
  JyTool::ModelFile m = quadsModel(
      "loading",
      {{"quad", "loading_panel", kLoadingPanelTexture, kLoadingPanelWidth, kLoadingPanelHeight, 0.0f},
       {"picture", "loading_picture", "gui_menu_bg.jyt", kLoadingPictureWidth, kLoadingPictureHeight, 0.05f},
       {"bar", "loading_bar", kProgressTroughTexture, kLoadingBarWidth, kLoadingBarHeight, 0.05f},
       {"fill", "loading_fill", kProgressFillTexture, kLoadingFillWidth, kLoadingFillHeight, 0.0f}});
  JyTool::Node fill;
  for (auto it = m.root.children.begin(); it != m.root.children.end(); ++it) {
    // These replace the whole local transform, putting the picture and the trough on the panel's
    // centre line at their heights and at depth 0.05.
    if (it->name && *it->name == "picture") it->local = JyTool::translation(0.0f, kLoadingPictureY, 0.05f);
    if (it->name && *it->name == "bar") it->local = JyTool::translation(0.0f, kLoadingBarY, 0.05f);
  }
  // The fill hangs from its left end, so that it grows from there.
  for (auto it = m.root.children.begin(); it != m.root.children.end(); ++it) {
    if (it->name && *it->name == "fill") {
      // The node is moved out before erase. erase invalidates the iterator, so the loop stops at
      // once.
      fill = std::move(*it);
      m.root.children.erase(it);
      break;
    }
  }
  // Half the fill's width, 3.04, to the right of the anchor puts the fill's left end on the
  // anchor, so scaling the anchor along x keeps that end still.
  fill.local = JyTool::translation(kLoadingFillWidth / 2.0f, 0.0f, 0.0f);
  JyTool::Node& anchor = JyTool::addChild(m.root, JyTool::Node{}, "fill_anchor");
  // The anchor at -3.04 lies inside the trough's left end at -3.2, leaving a 0.16 rim on either
  // side of the 6.08 fill in the 6.4 trough.
  anchor.local = JyTool::translation(-kLoadingFillWidth / 2.0f, kLoadingBarY, 0.1f);
  anchor.children.push_back(std::move(fill));
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLoadingLabelHeight, kLoadingTextWidth), "LoadingArea")
      .local = JyTool::translation(0.0f, kLoadingLabelY, 0.1f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kLoadingTipHeight, kLoadingTextWidth), "TipArea").local =
      JyTool::translation(0.0f, kLoadingTipY, 0.1f);
  addCamera(m, "Cam_GUI");
  return m;
}

void addLoadingKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_loading.jym", JyTool::writeModel(loadingModel())});
  // The panel's texture is made at the panel's own 7.4 x 9.6 size.
  files.push_back(menuPanelFile(kLoadingPanelTexture, kLoadingPanelWidth, kLoadingPanelHeight));
  files.push_back({kProgressTroughTexture, progressTrough()});
  files.push_back({kProgressFillTexture, progressFill()});
}

}  // namespace GuiPack
