/*
 * Builds the list screen's models and its scroll animation, then appends them to the package as
 * written files along with the row, swatch, thumb, box and option models. frameModel gives the
 * draw-nothing roots that listModel, the row and the box fill with rectangles and dummies.
 * listModel's "rows" space is the node that listAnimation drives by name, so the name "rows" must
 * match in both.
 */
#include "tools/guipack/GuiListKit.h"

#include <string>

#include "tools/jym/JymWriter.h"

namespace GuiPack {

namespace {

// A model that draws nothing: only rectangles and dummies. (Rectangles
// take their length, the height, first.)
JyTool::ModelFile frameModel(const std::string& root) {
  // Only the root's name is set; every child comes from the caller.
  JyTool::ModelFile m;
  m.root.name = root;
  return m;
}

}  // namespace

JyTool::ModelFile listModel() {
  JyTool::ModelFile m = frameModel("list");
  const float x = kListCentre[0];
  const float y = kListCentre[1];
  // Four rows of 1.0 make a window 4 high, so Area and Clip span 2 above and below kListCentre.
  const float height = kRowHeight * static_cast<float>(kListRows);
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, kListWidth), "Area").local =
      JyTool::translation(x, y, 0.2f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, kListWidth), "Clip").local =
      JyTool::translation(x, y, 0.2f);
  JyTool::Node& rows = JyTool::addChild(m.root, JyTool::Node{}, "rows");
  rows.local = JyTool::translation(x, y, 0.3f);
  // kListRows + 2 dummies give one spare row above the window and one below, so a row can scroll
  // in from either edge.
  for (int s = 0; s < kListRows + 2; ++s) {
    // With 4 rows this is 1.0 * (2.5 - s): Row0 at 2.5 down to Row5 at -2.5. Row1..Row4
    // (1.5..-1.5) sit inside the window; Row0 and Row5 sit just outside it.
    const float at = kRowHeight * (static_cast<float>(kListRows + 1) / 2.0f - static_cast<float>(s));
    JyTool::addChild(rows, JyTool::Node{}, "Row" + std::to_string(s)).local =
        JyTool::translation(0.0f, at, 0.0f);
  }
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, kBarWidth), "Bar").local =
      JyTool::translation(kBarCentre[0], kBarCentre[1], 0.2f);
  JyTool::addChild(m.root, JyTool::Node{}, "TextAt").local =
      JyTool::translation(kTextAt[0], kTextAt[1], 0.3f);
  JyTool::addChild(m.root, JyTool::Node{}, "LayoutAt").local =
      JyTool::translation(kLayoutAt[0], kLayoutAt[1], 0.3f);
  JyTool::addChild(m.root, JyTool::Node{}, "DialAt").local =
      JyTool::translation(kDialAt[0], kDialAt[1], 0.3f);
  return m;
}

JyaWriter::Animation listAnimation() {
  JyaWriter::Animation a;
  // 30 frames at a rate of 30.
  a.length = 30;
  a.rate = 30;
  using JyaWriter::Node;
  // The keys are absolute values. They start at kListCentre.y, where listModel put "rows", and end
  // one row higher.
  a.nodes.push_back(
      Node::byName(JyaWriter::categorySpace, "rows", 1,
                   JyaWriter::linearFloat({{0, kListCentre[1]}, {30, kListCentre[1] + kRowHeight}})));
  return a;
}

void addListKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_list.jym", JyTool::writeModel(listModel())});
  files.push_back({"gui_list.jya", JyaWriter::write(listAnimation())});
  JyTool::ModelFile row = frameModel("row");
  // One row high and the list's width, so four of these fill listModel's window exactly.
  JyTool::addChild(row.root, JyTool::Node::rectangle(kRowHeight, kListWidth), "Area");
  JyTool::addChild(row.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.05f);
  files.push_back({"gui_row.jym", JyTool::writeModel(row)});
  const char* swatches[] = {"gui_swatch_white.jym", "gui_swatch_yellow.jym", "gui_swatch_green.jym"};
  // swatches[] and kSwatchTextures pair up by index. Each swatch is 0.9 of a row high, which
  // leaves 0.1 between stacked rows.
  for (std::size_t i = 0; i < kSwatchTextures.size(); ++i) {
    files.push_back(
        {swatches[i], JyTool::writeModel(quadModel("swatch", "quad", kListWidth, kRowHeight * 0.9f, "swatch",
                                                   kSwatchTextures[i]))});
  }
  files.push_back({"gui_thumb.jym", JyTool::writeModel(quadModel("thumb", "quad", kBarWidth, kRowHeight,
                                                                 "thumb", "gui_white.jyt"))});
  JyTool::ModelFile box = frameModel("box");
  JyTool::addChild(box.root, JyTool::Node::rectangle(kBoxHeight, kBoxWidth), "Area");
  files.push_back({"gui_box.jym", JyTool::writeModel(box)});
  files.push_back({"gui_option.jym", JyTool::writeModel(quadModel("option", "quad", kOptionSize, kOptionSize,
                                                                  "option", "gui_highlight.jyt"))});
}

}  // namespace GuiPack
