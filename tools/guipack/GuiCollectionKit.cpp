#include "tools/guipack/GuiCollectionKit.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiInfoPaneKit.h"

#include <string>

#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

// The panel stands left of the info pane the screen shows beside it and
// below the chrome's Home and Back, inside the camera's -4..4 both ways:
// the grid above the root row. The social buttons stand in the band
// between Home and Back, above the panel and the pane.
constexpr float kPanelWidth = kCollectionPanelWidth;
constexpr float kPanelTop = kCollectionPanelTop;
constexpr float kPanelBottom = kCollectionPanelBottom;
constexpr float kPanelX = kCollectionPanelX;
constexpr float kPanelY = (kPanelTop + kPanelBottom) / 2.0f;
constexpr float kRowY = kRootRowY;
static_assert(kRowY == kPanelBottom + 0.6f, "the root row stands just above the panel's bottom edge");
constexpr float kMatrixY = (kPanelTop - 0.1f + kRowY + 0.5f) / 2.0f;
constexpr float kSocialY = kCameraExtent - 0.6f;
constexpr float kSocialX = -2.2f;
constexpr float kSocialStep = 1.2f;

void dummy(JyTool::ModelFile& m, const std::string& name, float x, float y, float z) {
  JyTool::addChild(m.root, JyTool::Node{}, name).local = JyTool::translation(x, y, z);
}

// The grid and the root row stand on the menus' painted panel (its rounded
// rim and bevel), as every other screen's.
// The panel painted at its own shape, so that its rim keeps its width.
constexpr const char* kCollectionPanelTexture = "gui_collection_panel.jyt";

JyTool::ModelFile rootModel() {
  JyTool::ModelFile m = quadModel("collection_root", "panel", kPanelWidth, kPanelTop - kPanelBottom, "panel",
                                  kCollectionPanelTexture);
  for (JyTool::Node& child : m.root.children)
    if (child.name && *child.name == "panel") child.local = JyTool::translation(kPanelX, kPanelY, 0.0f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kMatrixHeight, kMatrixWidth), "MatrixArea").local =
      JyTool::translation(kPanelX, kMatrixY, 0.2f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(0.8f, 4.2f), "ButtonsArea").local =
      JyTool::translation(kPanelX, kRowY, 0.3f);
  for (int i = 0; i < kRootRowButtons; ++i)
    dummy(m, "Button" + std::to_string(i + 1) + "At", kPanelX - 1.8f + 0.6f * static_cast<float>(i), kRowY, 0.3f);
  dummy(m, "FBAt", kSocialX, kSocialY, 0.3f);
  dummy(m, "TwitterAt", kSocialX + kSocialStep, kSocialY, 0.3f);
  dummy(m, "FeedbackAt", kSocialX + 2.0f * kSocialStep, kSocialY, 0.3f);
  addCamera(m, "Cam_GUI");
  return m;
}

// The skin selector's root: the menus' painted panel where the
// collection's stands, below the chrome and left of the info pane, as high
// as a row of skins, with the grid's rectangle on it; "gui_collection.jya"
// moves it in and out.
JyTool::ModelFile skinSelectorRootModel() {
  static_assert(kSkinPanelX == kPanelX && kSkinPanelWidth == kPanelWidth &&
                    kSkinPanelY + kSkinPanelHeight / 2.0f == kPanelTop,
                "the skin selector's panel stands where the collection's does");
  JyTool::ModelFile m =
      quadModel("skin_selector_root", "panel", kSkinPanelWidth, kSkinPanelHeight, "panel", kMenuPanelTexture);
  for (JyTool::Node& child : m.root.children)
    if (child.name && *child.name == "panel") child.local = JyTool::translation(kSkinPanelX, kSkinPanelY, 0.0f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kSkinPanelHeight - 0.5f, kMatrixWidth), "MatrixArea").local =
      JyTool::translation(kSkinPanelX, kSkinPanelY, 0.2f);
  addCamera(m, "Cam_GUI");
  return m;
}

JyaWriter::Animation screenAnimation() {
  JyaWriter::Animation a;
  a.length = 2 * kScreenClipFrames;
  a.rate = 30;
  const float n = static_cast<float>(kScreenClipFrames);
  a.clips.push_back({"in", 0, n});
  a.clips.push_back({"out", n, 2 * n});
  a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "panel", 2,
                                            JyaWriter::linearFloat({{0, -0.5f}, {n, 0}, {2 * n, -0.5f}})));
  return a;
}

JyTool::ModelFile cellModel() {
  const float s = kIconSize;
  // The picture leaves a margin of its cell for the focus frame and the
  // darkening behind it, so that the frame of a cell at the grid's edge
  // stays off the panel's rim.
  const float picture = s * 0.86f, frame = kCellFrameShare * s;
  JyTool::ModelFile m =
      quadsModel("collection_cell", {{"icon", "cell_icon", "gui_table_icon.jyt", picture, picture, 0.0f},
                                     {"group", "cell_group", "gui_table_icon.jyt", picture, picture, 0.01f},
                                     {"darken", "cell_darken", "gui_panel.jyt", frame, frame, -0.05f},
                                     {"status", "cell_status", "gui_white.jyt", s * 0.3f, s * 0.3f, 0.05f}});
  // The status badge sits in the picture's lower right corner.
  const float badge = picture / 2.0f - s * 0.15f;
  m.root.children[3].local = JyTool::translation(badge, -badge, 0.05f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(s, s), "Area");
  dummy(m, "Behind", 0.0f, 0.0f, -0.02f);
  const float c = s * 0.4f;
  const float corners[4][2] = {{-c, c}, {c, c}, {-c, -c}, {c, -c}};
  for (int i = 0; i < 4; ++i)
    dummy(m, "Badge" + std::to_string(i + 1) + "At", corners[i][0], corners[i][1], 0.08f);
  for (int i = 0; i < 3; ++i)
    dummy(m, "Trophy" + std::to_string(i + 1) + "At", -0.25f + 0.25f * static_cast<float>(i), -s * 0.42f,
          0.08f);
  return m;
}

JyaWriter::Animation cellAnimation() {
  JyaWriter::Animation a;
  a.length = 16;
  a.rate = 30;
  a.clips.push_back({"default", 0, 8});
  a.clips.push_back({"select", 8, 16});
  for (const char* space : {"icon", "group"}) {
    a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, space, 2,
                                              JyaWriter::linearFloat({{0, 0.2f}, {8, 0}, {16, 0.2f}})));
  }
  return a;
}

}  // namespace

namespace {

// A root row button: a small face with its symbol over all of it ("gui_icon.jym"
// on "IconAt") and its focus frame, seven to the panel's width.
JyTool::ModelFile rootButtonModel() {
  JyTool::ModelFile m = buttonModel("gui_button.jyt", kRootButtonSize, kRootButtonSize);
  JyTool::Matrix& icon = JyTool::addChild(m.root, JyTool::Node{}, "IconAt").local;
  icon = JyTool::translation(0.0f, 0.0f, 0.1f);
  icon[0] = icon[5] = icon[10] = 0.9f * kRootButtonSize / kWidgetSize;
  // The focus frame ("gui_icon.jym" on "SelectionAt") as large as the face,
  // so that the row's layout and the pad's ways stay as they are.
  JyTool::Matrix& selection = JyTool::addChild(m.root, JyTool::Node{}, "SelectionAt").local;
  selection = JyTool::translation(0.0f, 0.0f, 0.15f);
  selection[0] = selection[5] = selection[10] = kRootButtonSize / kWidgetSize;
  return m;
}

}  // namespace

void addCollectionKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_collection_root.jym", JyTool::writeModel(rootModel())});
  files.push_back(menuPanelFile(kCollectionPanelTexture, kPanelWidth, kPanelTop - kPanelBottom));
  files.push_back({"gui_collection.jya", JyaWriter::write(screenAnimation())});
  files.push_back({"gui_skin_selector_root.jym", JyTool::writeModel(skinSelectorRootModel())});
  files.push_back({"gui_root_button.jym", JyTool::writeModel(rootButtonModel())});
  // A root button moves as one: its symbol's place and its focus frame's
  // with the face, each from its place in the model.
  files.push_back({"gui_root_button.jya", JyaWriter::write(wholeButtonAnimation(rootButtonModel()))});
  files.push_back({"gui_collection_cell.jym", JyTool::writeModel(cellModel())});
  files.push_back({"gui_collection_cell.jya", JyaWriter::write(cellAnimation())});
  files.push_back({"gui_collection_frame.jym",
                   JyTool::writeModel(quadModel("frame", "quad", kCellFrameShare * kIconSize,
                                                kCellFrameShare * kIconSize, "frame", "gui_highlight.jyt"))});
  files.push_back(
      {"gui_collection_badge.jym", JyTool::writeModel(quadModel("badge", "badge", kBadgeSize, kBadgeSize,
                                                                "badge", "gui_highlight.jyt"))});
  files.push_back({kEmptyCellTexture, emptyCellTexture()});
  files.push_back({kPlayStatusTexture, playStatusBadge()});
}

}  // namespace GuiPack
