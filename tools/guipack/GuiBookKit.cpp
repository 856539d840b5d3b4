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

void addBookKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_book_window.jym", JyTool::writeModel(bookWindowModel())});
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
