#include "tools/guipack/GuiTrophyKit.h"

#include <cmath>
#include <string>

#include "tools/demotable/Canvas.h"
#include "tools/guipack/GuiArt.h"
#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

using DemoTable::Canvas;
using DemoTable::Colour;
using DemoTable::Point;

constexpr float kIconStep = 1.42f;
constexpr float kRowY = kTrophyRowY;
constexpr float kPanelWidth = kTrophyPanelWidth;
constexpr float kPanelHeight = kTrophyPanelHeight;
constexpr float kInnerWidth = kTrophyInnerWidth;
constexpr float kInfoY = kTrophyInfoY;
constexpr float kInfoHeight = kTrophyInfoHeight;
// The glow reaches past the tile by its halo.
constexpr float kGlowSize = kTrophyIconSize + 0.3f;
// The cup inside the tile's rim.
constexpr float kCupSize = 1.12f;

Colour metal(const std::array<std::uint8_t, 3>& c, float alpha = 1.0f) {
  return DemoTable::rgb(c[0], c[1], c[2], alpha);
}

Colour shade(const Colour& c, float amount) {
  const float towards = amount > 0.0f ? 1.0f : 0.0f;
  const float k = amount > 0.0f ? amount : -amount;
  return {c.r + (towards - c.r) * k, c.g + (towards - c.g) * k, c.b + (towards - c.b) * k, c.a};
}

// A cup in `c`: a bowl with a rim and two handles, a star on its front, a
// stem with a knot and a stepped foot; lit from the upper left.
void paintCup(Canvas& canvas, const Colour& c) {
  const Colour dark = shade(c, -0.45f);
  const Colour light = shade(c, 0.55f);
  // The handles behind the bowl.
  canvas.ring({0.26f, 0.3f}, 0.065f, 0.11f, dark);
  canvas.ring({0.74f, 0.3f}, 0.065f, 0.11f, dark);
  // The bowl, its shaded right side and the light down its left.
  const std::vector<Point> bowl = {{0.25f, 0.17f}, {0.75f, 0.17f}, {0.72f, 0.36f}, {0.64f, 0.49f},
                                   {0.5f, 0.54f},  {0.36f, 0.49f}, {0.28f, 0.36f}};
  canvas.polygon(bowl, dark);
  canvas.polygon({{0.27f, 0.19f},
                  {0.73f, 0.19f},
                  {0.7f, 0.35f},
                  {0.63f, 0.47f},
                  {0.5f, 0.51f},
                  {0.37f, 0.47f},
                  {0.3f, 0.35f}},
                 c);
  canvas.polygon(
      {{0.58f, 0.19f}, {0.73f, 0.19f}, {0.7f, 0.35f}, {0.63f, 0.47f}, {0.55f, 0.5f}, {0.62f, 0.35f}},
      shade(c, -0.2f));
  canvas.line({0.34f, 0.23f}, {0.37f, 0.4f}, 0.035f, {light.r, light.g, light.b, 0.8f * c.a});
  // The rim along the top.
  canvas.line({0.24f, 0.175f}, {0.76f, 0.175f}, 0.04f, light);
  // A star on the bowl's front.
  std::vector<Point> star;
  for (int i = 0; i < 10; ++i) {
    const float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
    const float r = i % 2 == 0 ? 0.085f : 0.035f;
    star.push_back({0.5f + r * std::cos(a), 0.33f + r * std::sin(a)});
  }
  canvas.polygon(star, light);
  // The stem, its knot and the foot.
  canvas.rectangle({0.46f, 0.52f}, {0.54f, 0.68f}, dark);
  canvas.rectangle({0.475f, 0.52f}, {0.51f, 0.68f}, c);
  canvas.disc({0.5f, 0.61f}, 0.045f, c);
  canvas.roundedRectangle({0.35f, 0.67f}, {0.65f, 0.75f}, 0.02f,
                          [=](float t) { return t < 0.4f ? c : dark; });
  canvas.roundedRectangle({0.29f, 0.74f}, {0.71f, 0.85f}, 0.025f, [=](float t) {
    return t < 0.3f ? light : t < 0.7f ? c : dark;
  });
}

// A padlock over the cup's foot: its shackle, its body and the keyhole.
void paintLock(Canvas& canvas) {
  const Colour body = DemoTable::rgb(70, 76, 96);
  canvas.glow({0.7f, 0.74f}, 0.26f, DemoTable::rgb(0, 0, 0, 0.45f));
  canvas.ring({0.7f, 0.6f}, 0.065f, 0.11f, DemoTable::rgb(200, 205, 220));
  canvas.roundedRectangle({0.54f, 0.6f}, {0.86f, 0.88f}, 0.04f, [=](float t) {
    return t < 0.2f ? shade(body, 0.45f) : t > 0.8f ? shade(body, -0.4f) : body;
  });
  canvas.roundedFrame({0.54f, 0.6f}, {0.86f, 0.88f}, 0.04f, 0.015f, DemoTable::rgb(20, 22, 34));
  canvas.disc({0.7f, 0.71f}, 0.035f, DemoTable::rgb(15, 16, 26));
  canvas.line({0.7f, 0.72f}, {0.7f, 0.8f}, 0.03f, DemoTable::rgb(15, 16, 26));
}

JyTool::ModelFile trophyPanelModel() {
  JyTool::ModelFile m = quadsModel(
      "trophy_panel", {{"panel", "panel", kTrophyTextures[0].file, kPanelWidth, kPanelHeight, 0.0f},
                       {"shelf", "trophy_shelf", kTrophyTextures[1].file, kInnerWidth, 1.75f, 0.05f},
                       {"info", "trophy_info", kTrophyTextures[2].file, kInnerWidth, kInfoHeight, 0.05f}});
  m.root.children[0].local = JyTool::translation(0.0f, kTrophyPanelY, 0.0f);
  m.root.children[1].local = JyTool::translation(0.0f, kRowY, 0.05f);
  m.root.children[2].local = JyTool::translation(0.0f, kInfoY, 0.05f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(kTrophyIconSize + 0.2f, kIconStep * kTrophySlots),
                   "RowArea")
      .local = JyTool::translation(0.0f, kRowY, 0.2f);
  for (int i = 0; i < kTrophySlots; ++i) {
    JyTool::addChild(m.root, JyTool::Node{}, "Trophy" + std::to_string(i + 1) + "At").local =
        JyTool::translation(kIconStep * static_cast<float>(i - kTrophySlots / 2), kRowY, 0.3f);
  }
  JyTool::addChild(m.root, JyTool::Node{}, "SwitchAt").local = JyTool::translation(0.0f, kTrophySwitchY, 0.3f);
  // The name along the box's top, the description in its lower part.
  JyTool::addChild(m.root, JyTool::Node::rectangle(0.6f, 6.6f), "NameArea").local =
      JyTool::translation(0.0f, kInfoY + 0.7f, 0.3f);
  JyTool::addChild(m.root, JyTool::Node::rectangle(1.2f, 6.6f), "DescArea").local =
      JyTool::translation(0.0f, kInfoY - 0.35f, 0.3f);
  addCamera(m, "Cam_GUI");
  return m;
}

JyTool::ModelFile trophyIconModel() {
  JyTool::ModelFile m =
      quadsModel("trophy_icon",
                 {{"card", "trophy_card", kTrophyTextures[3].file, kTrophyIconSize, kTrophyIconSize, 0.0f},
                  {"glow", "trophy_glow", kFocusTexture, kGlowSize, kGlowSize, 0.02f},
                  {"quad", "trophy", kTrophyCupTexture, kCupSize, kCupSize, 0.05f}});
  JyTool::addChild(m.root, JyTool::Node::rectangle(kTrophyIconSize, kTrophyIconSize), "Area");
  JyTool::addChild(m.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.1f);
  return m;
}

// The clips leave a frame between them, so that the glow's switch lies
// inside one clip: hidden through "in", "out" and "default", shown from
// the start of "select" to its end.
JyaWriter::Animation trophyIconAnimation(const JyTool::ModelFile& model) {
  JyaWriter::Animation a;
  a.length = 44;
  a.rate = 30;
  a.clips.push_back({"in", 0, 10});
  a.clips.push_back({"out", 11, 21});
  a.clips.push_back({"select", 22, 32});
  a.clips.push_back({"default", 33, 43});
  using JyaWriter::Node;
  for (const JyTool::Node& child : model.root.children) {
    if (!child.name) continue;
    const float x = child.local[12], z = child.local[14];
    // In from the left, out to the right; lifted towards the viewer while
    // selected.
    a.nodes.push_back(Node::byName(
        JyaWriter::categorySpace, *child.name, 0,
        JyaWriter::linearFloat({{0, x - 3}, {10, x}, {11, x}, {21, x + 3}, {21.5f, x}, {43, x}})));
    a.nodes.push_back(Node::byName(
        JyaWriter::categorySpace, *child.name, 2,
        JyaWriter::linearFloat(
            {{21.5f, z}, {22, z}, {27, z + 0.3f}, {32, z + 0.3f}, {33, z + 0.3f}, {38, z}, {43, z}})));
  }
  a.nodes.push_back(
      Node::byName(JyaWriter::categorySpace, "glow", 16, JyaWriter::listBool({{0, 0}, {22, 1}, {33, 0}})));
  return a;
}

}  // namespace

std::vector<std::uint8_t> trophyCup(bool locked) {
  Canvas canvas = Canvas::clear(128, 128, 1.0f, 1.0f);
  if (locked) {
    paintCup(canvas, metal(kTrophyGrey, 0.85f));
    paintLock(canvas);
  } else {
    // A soft shine behind the cup.
    canvas.glow({0.5f, 0.42f}, 0.45f, DemoTable::rgb(255, 230, 140, 0.45f));
    paintCup(canvas, metal(kTrophyGold));
    canvas.glow({0.36f, 0.24f}, 0.08f, DemoTable::rgb(255, 255, 255, 0.9f));
  }
  return JyTool::mippedPlaneJyt(canvas.width(), canvas.height(), canvas.rgba());
}

void addTrophyKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_trophy_panel.jym", JyTool::writeModel(trophyPanelModel())});
  const JyTool::ModelFile icon = trophyIconModel();
  files.push_back({"gui_trophy_icon.jym", JyTool::writeModel(icon)});
  files.push_back({"gui_trophy_icon.jya", JyaWriter::write(trophyIconAnimation(icon))});
  files.push_back({kTrophyCupTexture, trophyCup(false)});
  files.push_back({kTrophyLockedTexture, trophyCup(true)});
  files.push_back({kTrophyTextures[0].file, paintedTexture(kTrophyTextures[0], ArtStyle::panel)});
  files.push_back({kTrophyTextures[1].file, paintedTexture(kTrophyTextures[1], ArtStyle::panel)});
  files.push_back({kTrophyTextures[2].file, paintedTexture(kTrophyTextures[2], ArtStyle::window)});
  files.push_back({kTrophyTextures[3].file, paintedTexture(kTrophyTextures[3], ArtStyle::button)});
}

}  // namespace GuiPack
