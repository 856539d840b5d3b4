/*
 * Builds the info panes' models, the page arrows' animation and the panes' textures, and appends
 * them as package entries. Most models start from quadsModel, whose quads stand at the root in the
 * order given, so later code moves them by index. Empty places and touch rectangles are then added
 * under the root with addChild and set by translation. addInfoPaneKitFiles calls each builder,
 * writes the models with writeModel and the animation with JyaWriter::write, and makes every
 * texture listed in kInfoPaneTextures.
 */
#include "tools/guipack/GuiInfoPaneKit.h"

#include <string>
#include <vector>

#include "tools/guipack/GuiArt.h"
#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

JyTool::ModelFile infoPaneModel() {
  JyTool::ModelFile m = quadsModel(
      "info_pane", {{"quad", "info_pane", "gui_info_pane.jyt", kInfoPaneWidth, kInfoPaneHeight, 0.0f}});
  // The animation moves "quad" along x from its place: the place is the
  // frame's.
  JyTool::Node quad = m.root.children.back();
  // The quad was copied out first because pop_back destroys the root's last child, which here is
  // the only quad quadsModel made.
  m.root.children.pop_back();
  // The frame carries kInfoPaneX (2.3) while the quad keeps its own local, so the clip's x values
  // on "quad" are measured from the frame's place.
  JyTool::Node& frame = JyTool::addChild(m.root, JyTool::Node{}, "frame");
  frame.local = JyTool::translation(kInfoPaneX, 0.0f, 0.0f);
  JyTool::addChild(frame, quad, "quad");
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile infoPaneBoxModel() {
  JyTool::ModelFile m =
      quadsModel("pane_box", {{"icon", "info_icon", "gui_white.jyt", kInfoIconSize, kInfoIconSize, 0.3f},
                              {"focus", "info_focus", "gui_highlight.jyt", kInfoPaneWidth, 0.08f, 0.3f}});
  // The table's picture in the header's left corner, the header's text
  // right of it.
  const float iconX = -kInfoPaneWidth / 2.0f + 0.05f + kInfoIconSize / 2.0f;
  // Worked: iconX = -1.6 + 0.05 + 0.4 = -1.15, so the 0.8 icon spans -1.55 to -0.75, 0.05 inside
  // the pane's left edge.
  m.root.children[0].local = JyTool::translation(iconX, kInfoHeaderY, 0.3f);
  // The focus strip sits 0.1 above the pane's bottom edge: -2.8 + 0.1 = -2.7.
  m.root.children[1].local = JyTool::translation(0.0f, -kInfoPaneHeight / 2.0f + 0.1f, 0.3f);
  // The arrows' places are empty nodes 1.2 either side of centre on the page name's row, for the
  // arrow models to stand on.
  JyTool::addChild(m.root, JyTool::Node{}, "arrow_left_place").local =
      JyTool::translation(-1.2f, kInfoArrowY, 0.3f);
  JyTool::addChild(m.root, JyTool::Node{}, "arrow_right_place").local =
      JyTool::translation(1.2f, kInfoArrowY, 0.3f);
  // The page mark slides along under the page's name, below the sheet.
  JyTool::addChild(m.root, JyTool::Node{}, "indicator_place").local =
      JyTool::translation(0.0f, kInfoIndicatorY, 0.3f);
  // Node::rectangle takes height before width, so the lambda passes its w and h in that swapped
  // order.
  const auto rect = [&](const char* name, float w, float h, float x, float y, float z) {
    JyTool::addChild(m.root, JyTool::Node::rectangle(h, w), name).local = JyTool::translation(x, y, z);
  };
  rect("Area", kInfoPageWidth, kInfoPageHeight, 0.0f, 0.0f, 0.4f);
  // The edge rectangles are 0.3 wide, centred on the page's edges at x ±1.5, and 0.05 in front of
  // Area.
  rect("LeftArea", 0.3f, kInfoPageHeight, -kInfoPageWidth / 2.0f, 0.0f, 0.45f);
  rect("RightArea", 0.3f, kInfoPageHeight, kInfoPageWidth / 2.0f, 0.0f, 0.45f);
  // The clip rectangles sit at z 0.2, behind the touch rectangles at 0.4 and 0.45.
  rect("ContentClip", kInfoPageWidth, kInfoPageHeight, 0.0f, 0.0f, 0.2f);
  rect("HeaderClip", kInfoPageWidth, 0.5f, 0.0f, kInfoHeaderY, 0.2f);
  // Worked: 3.4 high and centred at -0.3, it spans -2.0 to 1.4, so it shares the page's bottom and
  // stops 0.6 below its top.
  rect("ListBoxClip", kInfoPageWidth, kInfoPageHeight - 0.6f, 0.0f, -0.3f, 0.2f);
  // Worked: x = -1.15 + 0.4 + 0.05 + 1.1 = 0.4, so the 2.2-wide header spans -0.7 to 1.5, 0.05
  // right of the icon and 0.1 inside the pane's right edge.
  rect("header", 2.2f, 0.5f, iconX + kInfoIconSize / 2.0f + 0.05f + 1.1f, kInfoHeaderY, 0.3f);
  rect("panel_name", 2.0f, 0.4f, 0.0f, kInfoArrowY, 0.3f);
  const char* dummies[] = {"dummy_list_left", "dummy_list", "dummy_list_right"};
  // i - 1 runs -1, 0, 1, so the lists stand at x -3, 0 and 3.
  for (int i = 0; i < 3; ++i) {
    JyTool::addChild(m.root, JyTool::Node{}, dummies[i]).local =
        JyTool::translation(static_cast<float>(i - 1) * kInfoPageWidth, 0.0f, 0.1f);
  }
  // Worked: pages 1 to 3 stand at x 0, 0.15 and 0.3 and z 0.1, 0.08 and 0.06, each later page a
  // step right and further back.
  for (int i = 0; i < 3; ++i) {
    JyTool::addChild(m.root, JyTool::Node{}, "dummy_info_page" + std::to_string(i + 1)).local =
        JyTool::translation(0.15f * static_cast<float>(i), 0.0f, 0.1f - 0.02f * static_cast<float>(i));
  }
  return m;
}

JyTool::ModelFile infoArrowModel(const char* texture) {
  JyTool::ModelFile m =
      quadModel("info_arrow", "quad", kInfoArrowSize, kInfoArrowSize, "info_arrow", texture);
  // Area matches the arrow's side and stands 0.05 in front of the quad as its touch rectangle.
  JyTool::addChild(m.root, JyTool::Node::rectangle(kInfoArrowSize, kInfoArrowSize), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.05f);
  return m;
}

JyaWriter::Animation infoArrowAnimation() {
  JyaWriter::Animation a = buttonAnimation({"quad"});
  // The pane slides in and out with the arrows on it: their own slide
  // would carry them twice as far, across the page's name.
  std::erase_if(a.nodes, [](const JyaWriter::Node& node) { return node.slot == 0; });
  return a;
}

JyTool::ModelFile infoJyaModel() {
  JyTool::ModelFile m =
      quadsModel("info_jya", {{"quad", "jya_strip", "gui_white.jyt", kInfoPageWidth, 0.06f, 0.3f},
                              {"mark1", "jya_mark1", "gui_white.jyt", 0.3f, 0.3f, 0.35f},
                              {"mark2", "jya_mark2", "gui_white.jyt", 0.3f, 0.3f, 0.35f}});
  // The strip lies on the page's bottom edge at y -2, and the marks 0.3 above it at x ±0.4.
  m.root.children[0].local = JyTool::translation(0.0f, -kInfoPageHeight / 2.0f, 0.3f);
  m.root.children[1].local = JyTool::translation(-0.4f, -kInfoPageHeight / 2.0f + 0.3f, 0.35f);
  m.root.children[2].local = JyTool::translation(0.4f, -kInfoPageHeight / 2.0f + 0.3f, 0.35f);
  // Area covers the whole page at z 0.4, in front of the strip and the marks.
  JyTool::addChild(m.root, JyTool::Node::rectangle(kInfoPageHeight, kInfoPageWidth), "Area").local =
      JyTool::translation(0.0f, 0.0f, 0.4f);
  return m;
}

JyTool::ModelFile infoPageModel(const char* root, const char* texture) {
  // The root's name doubles as the quad's material, so page a's material is "info_page_a".
  JyTool::ModelFile m =
      quadsModel(root, {{"quad", root, texture, kInfoPageQuadWidth, kInfoPageQuadHeight, 0.0f}});
  // Description and ScrollArea are the same 2.6 wide by 3.0 high rectangle; ScrollArea stands 0.01
  // further forward.
  JyTool::addChild(m.root, JyTool::Node::rectangle(kInfoPageHeight - 1.0f, kInfoPageWidth - 0.4f),
                   "Description")
      .local = JyTool::translation(0.0f, 0.0f, 0.05f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kInfoPageHeight - 1.0f, kInfoPageWidth - 0.4f),
                   "ScrollArea")
      .local = JyTool::translation(0.0f, 0.0f, 0.06f);
  return m;
}

JyTool::ModelFile infoFriendModel() {
  constexpr float kAvatar = 1.0f;
  constexpr float kAvatarY = 0.7f;
  JyTool::ModelFile m = quadsModel(
      "info_friend",
      {{"quad", "info_friend", "gui_info_page_c.jyt", kInfoPageWidth - 0.2f, kInfoPageHeight - 0.8f, 0.0f},
       {"avatar_bg", "friend_avatar_bg", "gui_white.jyt", kAvatar + 0.1f, kAvatar + 0.1f, 0.02f},
       {"avatar_icon", "friend_avatar", "gui_friend_avatar.jyt", kAvatar, kAvatar, 0.03f},
       {"avatar_black", "friend_avatar_black", "gui_info_pane.jyt", kAvatar, 0.12f, 0.04f},
       {"champion", "friend_champion", "gui_highlight.jyt", 0.4f, 0.4f, 0.05f},
       {"overlay", "friend_overlay", "gui_info_pane.jyt", kInfoPageWidth - 0.2f, 1.0f, 0.06f}});
  // Frame and picture share the centre at y 0.7; the frame's extra 0.1 shows as a 0.05 border
  // round the picture.
  m.root.children[1].local = JyTool::translation(0.0f, kAvatarY, 0.02f);
  m.root.children[2].local = JyTool::translation(0.0f, kAvatarY, 0.03f);
  // Worked: 0.7 - 0.5 + 0.06 = 0.26, so the 0.12 strip spans 0.2 to 0.32 and its bottom meets the
  // picture's bottom edge.
  m.root.children[3].local = JyTool::translation(0.0f, kAvatarY - kAvatar / 2.0f + 0.06f, 0.04f);
  // The badge's centre is at (0.7, 1.2): on the avatar's top edge, 0.2 right of its corner.
  m.root.children[4].local = JyTool::translation(kAvatar / 2.0f + 0.2f, kAvatarY + kAvatar / 2.0f, 0.05f);
  // The overlay shares y -1.2 with bottom_text; each later child stands a step further forward.
  m.root.children[5].local = JyTool::translation(0.0f, -1.2f, 0.06f);
  const auto rect = [&](const char* name, float w, float h, float y) {
    JyTool::addChild(m.root, JyTool::Node::rectangle(h, w), name).local = JyTool::translation(0.0f, y, 0.07f);
  };
  rect("top_text", kInfoPageWidth - 0.4f, 0.4f, 1.55f);
  rect("top_bonus_text", kInfoPageWidth - 0.4f, 0.3f, -0.15f);
  rect("center_text", kInfoPageWidth - 0.4f, 0.6f, -0.6f);
  rect("bottom_text", kInfoPageWidth - 0.4f, 0.4f, -1.2f);
  return m;
}

JyTool::ModelFile infoLeaderboardModel() {
  JyTool::ModelFile m = quadsModel(
      "info_lb",
      {{"quad", "info_lb", "gui_info_page_d.jyt", kInfoPageWidth - 0.2f, kInfoPageHeight - 0.8f, 0.0f},
       {"overlay", "lb_overlay", "gui_info_pane.jyt", kInfoPageWidth - 0.2f, 1.0f, 0.06f}});
  m.root.children[1].local = JyTool::translation(0.0f, -1.2f, 0.06f);
  // Two of the seven rows fall outside the window: 0.5 x 5 = 2.5 visible.
  const float visible = kInfoRowHeight * static_cast<float>(kInfoLeaderboardRows - 2);
  JyTool::addChild(m.root, JyTool::Node::rectangle(visible, kInfoPageWidth - 0.2f), "Area").local =
      JyTool::translation(0.0f, kInfoListY, 0.07f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(0.6f, kInfoPageWidth - 0.4f), "offline_text").local =
      JyTool::translation(0.0f, kInfoListY, 0.08f);
  // The row slots from the top, one above and one below the window.
  for (int n = 1; n <= kInfoLeaderboardRows; ++n) {
    // Worked with 7 rows: at = -0.2 + 0.5 x (4 - n), so Row1 is at 1.3, Row4 at -0.2 and Row7 at
    // -1.7; the window spans -1.45 to 1.05, leaving Row1 and Row7 just outside it.
    const float at = kInfoListY + kInfoRowHeight * (static_cast<float>(kInfoLeaderboardRows + 1) / 2.0f -
                                                    static_cast<float>(n));
    JyTool::addChild(m.root, JyTool::Node{}, "Row" + std::to_string(n)).local =
        JyTool::translation(0.0f, at, 0.05f);
  }
  return m;
}

JyTool::ModelFile infoLeaderboardRowModel() {
  // Row content is 2.7 wide, 0.15 inside the page on each side; "on" and "off" share size and z,
  // 90% of the row's height.
  constexpr float kWidth = kInfoPageWidth - 0.3f;
  JyTool::ModelFile m = quadsModel(
      "info_lb_row", {{"on", "lb_row_on", "gui_highlight.jyt", kWidth, kInfoRowHeight * 0.9f, 0.0f},
                      {"off", "lb_row_off", "gui_info_pane.jyt", kWidth, kInfoRowHeight * 0.9f, 0.0f}});
  const auto rect = [&](const char* name, float w, float x) {
    JyTool::addChild(m.root, JyTool::Node::rectangle(kInfoRowHeight * 0.8f, w), name).local =
        JyTool::translation(x, 0.0f, 0.02f);
  };
  // Worked: rank's centre is -1.35 + 0.3 = -1.05 and score's is 1.35 - 0.5 = 0.85.
  rect("rank", 0.5f, -kWidth / 2.0f + 0.3f);
  rect("name", 1.1f, -0.35f);
  rect("score", 0.9f, kWidth / 2.0f - 0.5f);
  return m;
}

void addInfoPaneKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_info_pane.jym", JyTool::writeModel(infoPaneModel())});
  files.push_back({"gui_info_pane_box.jym", JyTool::writeModel(infoPaneBoxModel())});
  files.push_back({"gui_info_jya.jym", JyTool::writeModel(infoJyaModel())});
  // The page mark is four times wider than tall: 0.36 by 0.09.
  files.push_back(
      {"gui_info_indicator.jym",
       JyTool::writeModel(quadModel("info_indicator", "quad", kInfoIndicatorWidth, kInfoIndicatorWidth / 4.0f,
                                    "info_indicator", kPageMarkTexture))});
  files.push_back({"gui_info_arrow_left.jym", JyTool::writeModel(infoArrowModel(kArrowLeftTexture))});
  files.push_back({"gui_info_arrow_right.jym", JyTool::writeModel(infoArrowModel(kArrowRightTexture))});
  files.push_back({kInfoArrowAnimation, JyaWriter::write(infoArrowAnimation())});
  files.push_back(
      {"gui_info_page_a.jym", JyTool::writeModel(infoPageModel("info_page_a", "gui_info_page_a.jyt"))});
  files.push_back(
      {"gui_info_page_b.jym", JyTool::writeModel(infoPageModel("info_page_b", "gui_info_page_b.jyt"))});
  files.push_back({"gui_info_friend.jym", JyTool::writeModel(infoFriendModel())});
  files.push_back({"gui_info_lb.jym", JyTool::writeModel(infoLeaderboardModel())});
  files.push_back({"gui_info_lb_row.jym", JyTool::writeModel(infoLeaderboardRowModel())});
  for (const KitTexture& texture : kInfoPaneTextures) {
    // The description pages are painted sheets; the rest stay their colour.
    const std::string name = texture.file;
    // texture.file is copied into a std::string so == compares characters rather than pointers.
    if (name == "gui_info_page_a.jyt" || name == "gui_info_page_b.jyt") {
      // The aspect passed is the sheet's height over width, 3.2 / 2.8, about 1.14.
      files.push_back({texture.file, infoPageTexture(texture, kInfoPageQuadHeight / kInfoPageQuadWidth)});
      continue;
    }
    // Each other entry becomes a 4 x 4 RGBA plane filled with its one colour.
    files.push_back({texture.file, JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8,
                                                         {texture.rgba.begin(), texture.rgba.end()})});
  }
}

}  // namespace GuiPack
