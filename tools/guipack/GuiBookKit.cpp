#include "tools/guipack/GuiBookKit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/demotable/Canvas.h"
#include "tools/guipack/GuiArt.h"
#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

using DemoTable::Canvas;
using DemoTable::Colour;
using DemoTable::Point;

// The illustration's span: as wide against its height as the card's
// picture strip.
constexpr float kArtWidth = kBookCardPictureWidth / kBookCardPictureHeight;
constexpr float kArtHeight = 1.0f;

Colour scaled(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A flipper lying from its pivot towards its tip: a tapered bar, light
// with a dark edge, and its pivot's rivet.
void flipper(Canvas& canvas, Point pivot, Point tip) {
  const Colour edge = DemoTable::rgb(40, 30, 30);
  canvas.line(pivot, tip, 0.2f, edge);
  canvas.line(pivot, tip, 0.14f, DemoTable::rgb(245, 245, 240));
  canvas.disc(pivot, 0.13f, edge);
  canvas.disc(pivot, 0.09f, DemoTable::rgb(230, 60, 50));
}

// The silver ball with its highlight.
void ball(Canvas& canvas, Point at, float radius) {
  canvas.disc({at.x + 0.02f, at.y + 0.03f}, radius, DemoTable::rgb(0, 0, 0, 0.35f));
  canvas.disc(at, radius, DemoTable::rgb(120, 125, 140));
  canvas.disc({at.x - radius * 0.12f, at.y - radius * 0.12f}, radius * 0.8f, DemoTable::rgb(200, 205, 215));
  canvas.disc({at.x - radius * 0.35f, at.y - radius * 0.35f}, radius * 0.3f, DemoTable::rgb(255, 255, 255));
}

// A pop bumper from above: its skirt, its ring and its cap.
void bumper(Canvas& canvas, Point at, const Colour& cap) {
  canvas.disc(at, 0.22f, DemoTable::rgb(30, 30, 40));
  canvas.ring(at, 0.15f, 0.2f, DemoTable::rgb(250, 250, 250));
  canvas.disc(at, 0.14f, cap);
  canvas.disc({at.x - 0.04f, at.y - 0.04f}, 0.05f, DemoTable::rgb(255, 255, 255, 0.7f));
}

// Chapter 1, flippers: the two flippers raised at the bottom and the ball
// coming down between them.
void flippersScene(Canvas& canvas) {
  const float m = kArtWidth / 2.0f;
  flipper(canvas, {m - 0.8f, 0.62f}, {m - 0.18f, 0.86f});
  flipper(canvas, {m + 0.8f, 0.62f}, {m + 0.18f, 0.86f});
  // Its path: dots fading towards where it came from.
  for (int i = 1; i <= 3; ++i)
    canvas.disc({m - 0.1f - 0.16f * static_cast<float>(i), 0.4f - 0.08f * static_cast<float>(i)}, 0.04f,
                DemoTable::rgb(255, 255, 255, 0.6f - 0.15f * static_cast<float>(i)));
  ball(canvas, {m, 0.42f}, 0.12f);
  // The slingshots above the flippers.
  for (const float side : {-1.0f, 1.0f})
    canvas.polygon({{m + side * 1.3f, 0.15f}, {m + side * 1.3f, 0.55f}, {m + side * 1.02f, 0.5f}},
                   DemoTable::rgb(250, 250, 250, 0.85f));
}

// Chapter 2, launching and nudging: the plunger in its lane with the ball
// on it and an arrow up the lane; beside it the table nudged one way and
// the other.
void launchScene(Canvas& canvas) {
  const float lane = kArtWidth / 2.0f + 0.7f;
  const Colour wall = DemoTable::rgb(245, 245, 240);
  canvas.line({lane - 0.2f, 0.05f}, {lane - 0.2f, 0.95f}, 0.05f, wall);
  canvas.line({lane + 0.2f, 0.05f}, {lane + 0.2f, 0.95f}, 0.05f, wall);
  // The spring and the rod down to the red knob.
  std::vector<Point> spring;
  for (int i = 0; i <= 8; ++i)
    spring.push_back({lane + (i % 2 == 0 ? -0.1f : 0.1f), 0.5f + 0.03f * static_cast<float>(i)});
  canvas.polyline(spring, 0.025f, DemoTable::rgb(60, 60, 70));
  canvas.rectangle({lane - 0.03f, 0.5f}, {lane + 0.03f, 0.86f}, DemoTable::rgb(170, 175, 185));
  canvas.rectangle({lane - 0.14f, 0.46f}, {lane + 0.14f, 0.52f}, DemoTable::rgb(60, 60, 70));
  canvas.disc({lane, 0.88f}, 0.08f, DemoTable::rgb(220, 40, 40));
  ball(canvas, {lane, 0.35f}, 0.1f);
  canvas.chevron({lane, 0.06f}, {0.0f, -1.0f}, 0.22f, 0.05f, DemoTable::rgb(255, 255, 255));
  // The nudged table: a playfield's outline between two arrows.
  const float table = kArtWidth / 2.0f - 0.7f;
  canvas.polyline({{table - 0.25f, 0.2f},
                   {table + 0.25f, 0.2f},
                   {table + 0.25f, 0.8f},
                   {table - 0.25f, 0.8f},
                   {table - 0.25f, 0.2f}},
                  0.05f, wall);
  ball(canvas, {table, 0.5f}, 0.07f);
  canvas.chevron({table - 0.45f, 0.5f}, {-1.0f, 0.0f}, 0.25f, 0.06f, DemoTable::rgb(255, 255, 255));
  canvas.chevron({table + 0.45f, 0.5f}, {1.0f, 0.0f}, 0.25f, 0.06f, DemoTable::rgb(255, 255, 255));
}

// Chapter 3, scoring: three bumpers, the ball flying off one with a
// flash, and the points it made.
void scoringScene(Canvas& canvas) {
  const float m = kArtWidth / 2.0f;
  bumper(canvas, {m - 1.1f, 0.35f}, DemoTable::rgb(230, 50, 50));
  bumper(canvas, {m - 0.6f, 0.7f}, DemoTable::rgb(40, 120, 230));
  bumper(canvas, {m - 0.1f, 0.32f}, DemoTable::rgb(240, 200, 40));
  canvas.glow({m + 0.2f, 0.55f}, 0.3f, DemoTable::rgb(255, 255, 200, 0.8f));
  ball(canvas, {m + 0.25f, 0.58f}, 0.1f);
  const float cell = 0.045f;
  canvas.text({m + 0.5f, 0.5f - 3.5f * cell}, cell, "1000", DemoTable::rgb(255, 255, 255));
}

// A chapter's illustration: its scene on a ground of the chapter's colour
// (flat in the middle, deeper at the top and the bottom), darker for the
// portrait form.
std::vector<std::uint8_t> bookIllustration(std::size_t chapter, bool portrait) {
  const KitTexture& texture = kBookIllustrations[chapter];
  const Colour ground =
      scaled(DemoTable::rgb(texture.rgba[0], texture.rgba[1], texture.rgba[2]), portrait ? 0.5f : 1.0f);
  Canvas canvas(256, static_cast<int>(256.0f / kArtWidth), kArtWidth, kArtHeight);
  canvas.verticalGradient(scaled(ground, 0.7f), scaled(ground, 0.6f));
  canvas.rectangle({0.0f, 0.15f}, {kArtWidth, 0.85f}, ground);
  switch (chapter % 3) {
    case 0:
      flippersScene(canvas);
      break;
    case 1:
      launchScene(canvas);
      break;
    default:
      scoringScene(canvas);
      break;
  }
  return JyTool::mippedPlaneJyt(canvas.width(), canvas.height(), canvas.rgba());
}

}  // namespace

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
  constexpr float k = kBookScale;
  constexpr float kArrowX = kBookIndicatorWidth / 2.0f + 0.35f * k;
  JyTool::ModelFile m = quadsModel(
      "book_box", {{"track", "book_track", kBookTrackTexture.file, kBookIndicatorWidth, 0.08f * k, 0.25f},
                   {"focus", "book_focus", "gui_highlight.jyt", kBookCardWidth, 0.06f * k, 0.3f}});
  m.root.children[0].local = JyTool::translation(0.0f, kBookIndicatorY, 0.25f);
  m.root.children[1].local = JyTool::translation(0.0f, -kBookCardHeight / 2.0f + 0.08f * k, 0.3f);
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
  rect("LeftArea", 0.3f * k, kBookPageHeight, -kBookPageWidth / 2.0f, kBookPageY, 0.45f);
  rect("RightArea", 0.3f * k, kBookPageHeight, kBookPageWidth / 2.0f, kBookPageY, 0.45f);
  rect("ContentClip", kBookPageWidth, kBookPageHeight, 0.0f, kBookPageY, 0.2f);
  rect("header", kBookPageWidth, 0.45f * k, 0.0f, kBookHeaderY, 0.3f);
  rect("panel_name", kBookIndicatorWidth, 0.3f * k, 0.0f, kBookIndicatorY, 0.3f);
  const char* dummies[] = {"dummy_list_left", "dummy_list", "dummy_list_right"};
  for (int i = 0; i < 3; ++i) place(dummies[i], static_cast<float>(i - 1) * kBookPageWidth, kBookPageY, 0.1f);
  return m;
}

void addBookKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_book_window.jym", JyTool::writeModel(bookWindowModel())});
  files.push_back({"gui_book_card.jym", JyTool::writeModel(bookCardModel())});
  files.push_back({"gui_book_picture.jym", JyTool::writeModel(bookPictureModel())});
  files.push_back({"gui_book_box.jym", JyTool::writeModel(bookBoxModel())});
  constexpr float k = kBookScale;
  JyTool::ModelFile page = quadModel("book_page", "quad", kBookPageWidth - 0.1f * k, kBookPageHeight,
                                     "book_page", kBookPageTexture.file);
  JyTool::addChild(page.root, JyTool::Node::rectangle(kBookPageHeight - 0.2f * k, kBookPageWidth - 0.3f * k),
                   "Description")
      .local = JyTool::translation(0.0f, 0.0f, 0.05f);
  files.push_back({"gui_book_page.jym", JyTool::writeModel(page)});
  files.push_back({"gui_book_mark.jym", JyTool::writeModel(quadModel("book_mark", "quad", 0.3f * k, 0.16f * k,
                                                                     "book_mark", "gui_highlight.jyt"))});
  for (const auto& [file, texture] :
       {std::pair<const char*, const char*>{"gui_book_arrow_left.jym", kArrowLeftTexture},
        {"gui_book_arrow_right.jym", kArrowRightTexture}}) {
    JyTool::ModelFile arrow =
        quadModel("book_arrow", "quad", kBookArrowSize, kBookArrowSize, "book_arrow", texture);
    JyTool::addChild(arrow.root, JyTool::Node::rectangle(kBookArrowSize, kBookArrowSize), "Area").local =
        JyTool::translation(0.0f, 0.0f, 0.05f);
    files.push_back({file, JyTool::writeModel(arrow)});
  }
  for (const KitTexture& texture : {kBookPageTexture, kBookTrackTexture}) {
    files.push_back({texture.file, JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8,
                                                         {texture.rgba.begin(), texture.rgba.end()})});
  }
  files.push_back({"gui_guide_window.jym", JyTool::writeModel(guideWindowModel())});
  for (std::size_t chapter = 0; chapter < kBookIllustrations.size(); ++chapter) {
    const KitTexture& texture = kBookIllustrations[chapter];
    files.push_back({texture.file, bookIllustration(chapter, false)});
    // The portrait form, on a darker ground.
    std::string portrait(texture.file);
    portrait.replace(portrait.size() - 4, 4, "_p.jyt");
    files.push_back({portrait, bookIllustration(chapter, true)});
  }
}

}  // namespace GuiPack
