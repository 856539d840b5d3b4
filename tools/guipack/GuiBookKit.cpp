#include "tools/guipack/GuiBookKit.h"

#include <string>

#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

JyTool::ModelFile bookWindowModel() {
  JyTool::ModelFile m =
      quadsModel("book_window",
                 {{"quad", "book_picture", "gui_white.jyt", kBookPictureWidth, kBookPictureHeight, 0.0f}});
  // The animation moves "quad" along x from its place: the place is the
  // frame's.
  JyTool::Node quad = m.root.children.back();
  m.root.children.pop_back();
  JyTool::Node& frame = JyTool::addChild(m.root, JyTool::Node{}, "frame");
  frame.local = JyTool::translation(kBookWindowX, 0.6f, 0.2f);
  JyTool::addChild(frame, quad, "quad");
  return m;
}

JyTool::ModelFile guideWindowModel() {
  JyTool::ModelFile m;
  m.root.name = "guide_window";
  // Only the rectangle: the running table shows through the window.
  JyTool::Node& frame = JyTool::addChild(m.root, JyTool::Node{}, "frame");
  frame.local = JyTool::translation(kBookWindowX, 0.6f, 0.2f);
  JyTool::addChild(frame, JyTool::Node::rectangle(kGuideWindowHeight, kGuideWindowWidth), "Area");
  return m;
}

JyTool::ModelFile bookCardModel() {
  JyTool::ModelFile m = quadsModel(
      "book_card", {{"quad", "book_card", "gui_info_pane.jyt", kBookCardWidth, kBookCardHeight, 0.0f}});
  // The animation moves "quad" along x from its place: the place is the
  // frame's.
  JyTool::Node quad = m.root.children.back();
  m.root.children.pop_back();
  JyTool::addChild(JyTool::addChild(m.root, JyTool::Node{}, "frame"), quad, "quad");
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile bookPictureModel() {
  JyTool::ModelFile m = quadsModel("book_picture", {{"quad", "book_picture", "gui_white.jyt",
                                                     kBookCardPictureWidth, kBookCardPictureHeight, 0.0f}});
  JyTool::Node quad = m.root.children.back();
  m.root.children.pop_back();
  JyTool::Node& frame = JyTool::addChild(m.root, JyTool::Node{}, "frame");
  frame.local = JyTool::translation(0.0f, kBookCardPictureY, 0.2f);
  JyTool::addChild(frame, quad, "quad");
  return m;
}

JyTool::ModelFile bookBoxModel() {
  constexpr float kArrowX = kBookIndicatorWidth / 2.0f + 0.35f;
  JyTool::ModelFile m = quadsModel(
      "book_box", {{"track", "book_track", kBookTrackTexture.file, kBookIndicatorWidth, 0.08f, 0.25f},
                   {"focus", "book_focus", "gui_highlight.jyt", kBookCardWidth, 0.06f, 0.3f}});
  m.root.children[0].local = JyTool::translation(0.0f, kBookIndicatorY, 0.25f);
  m.root.children[1].local = JyTool::translation(0.0f, -kBookCardHeight / 2.0f + 0.08f, 0.3f);
  const auto place = [&](const char* name, float x, float y, float z) {
    JyTool::addChild(m.root, JyTool::Node{}, name).local = JyTool::translation(x, y, z);
  };
  place("arrow_left_place", -kArrowX, kBookIndicatorY, 0.3f);
  place("arrow_right_place", kArrowX, kBookIndicatorY, 0.3f);
  place("indicator_place", 0.0f, kBookIndicatorY, 0.3f);
  const auto rect = [&](const char* name, float w, float h, float x, float y, float z) {
    JyTool::addChild(m.root, JyTool::Node::rectangle(h, w), name).local = JyTool::translation(x, y, z);
  };
  rect("Area", kBookPageWidth, kBookPageHeight, 0.0f, kBookPageY, 0.4f);
  rect("LeftArea", 0.3f, kBookPageHeight, -kBookPageWidth / 2.0f, kBookPageY, 0.45f);
  rect("RightArea", 0.3f, kBookPageHeight, kBookPageWidth / 2.0f, kBookPageY, 0.45f);
  rect("ContentClip", kBookPageWidth, kBookPageHeight, 0.0f, kBookPageY, 0.2f);
  rect("header", kBookPageWidth, 0.45f, 0.0f, kBookHeaderY, 0.3f);
  rect("panel_name", kBookIndicatorWidth, 0.3f, 0.0f, kBookIndicatorY, 0.3f);
  const char* dummies[] = {"dummy_list_left", "dummy_list", "dummy_list_right"};
  for (int i = 0; i < 3; ++i) place(dummies[i], static_cast<float>(i - 1) * kBookPageWidth, kBookPageY, 0.1f);
  return m;
}

void addBookKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_book_window.jym", JyTool::writeModel(bookWindowModel())});
  files.push_back({"gui_book_card.jym", JyTool::writeModel(bookCardModel())});
  files.push_back({"gui_book_picture.jym", JyTool::writeModel(bookPictureModel())});
  files.push_back({"gui_book_box.jym", JyTool::writeModel(bookBoxModel())});
  JyTool::ModelFile page = quadModel("book_page", "quad", kBookPageWidth - 0.1f, kBookPageHeight, "book_page",
                                     kBookPageTexture.file);
  JyTool::addChild(page.root, JyTool::Node::rectangle(kBookPageHeight - 0.2f, kBookPageWidth - 0.3f),
                   "Description")
      .local = JyTool::translation(0.0f, 0.0f, 0.05f);
  files.push_back({"gui_book_page.jym", JyTool::writeModel(page)});
  files.push_back({"gui_book_mark.jym", JyTool::writeModel(quadModel("book_mark", "quad", 0.3f, 0.16f,
                                                                     "book_mark", "gui_highlight.jyt"))});
  for (const KitTexture& texture : {kBookPageTexture, kBookTrackTexture}) {
    files.push_back({texture.file, JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8,
                                                         {texture.rgba.begin(), texture.rgba.end()})});
  }
  files.push_back({"gui_guide_window.jym", JyTool::writeModel(guideWindowModel())});
  for (const KitTexture& texture : kBookIllustrations) {
    const std::vector<std::uint8_t> rgba(texture.rgba.begin(), texture.rgba.end());
    files.push_back({texture.file, JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, rgba)});
    // The portrait form, a little darker.
    std::string portrait(texture.file);
    portrait.replace(portrait.size() - 4, 4, "_p.jyt");
    std::vector<std::uint8_t> darker = rgba;
    for (std::size_t i = 0; i < 3; ++i) darker[i] = static_cast<std::uint8_t>(darker[i] / 2);
    files.push_back({portrait, JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, darker)});
  }
}

}  // namespace GuiPack
