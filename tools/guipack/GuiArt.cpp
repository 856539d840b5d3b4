#include "tools/guipack/GuiArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/demotable/Canvas.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

using DemoTable::Canvas;
using DemoTable::Colour;
using DemoTable::Point;

constexpr int kEdge = 128;

Colour kitColour(const KitTexture& texture) {
  return DemoTable::rgb(texture.rgba[0], texture.rgba[1], texture.rgba[2],
                        static_cast<float>(texture.rgba[3]) / 255.0f);
}

// Towards white (amount > 0) or black (amount < 0).
Colour shadeOf(const Colour& c, float amount, float alpha) {
  const float towards = amount > 0.0f ? 1.0f : 0.0f;
  const float k = std::min(1.0f, amount > 0.0f ? amount : -amount);
  return {c.r + (towards - c.r) * k, c.g + (towards - c.g) * k, c.b + (towards - c.b) * k, alpha};
}

Colour mix(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The kit colour flat over the middle band, lighter towards the top edge and
// darker towards the bottom one.
std::function<Colour(float)> bevel(const Colour& c, float light, float dark, float band, float lowBand) {
  return [=](float t) {
    if (t < band) return mix(shadeOf(c, light, c.a), c, t / band);
    if (t > 1.0f - lowBand) return mix(c, shadeOf(c, -dark, c.a), (t - (1.0f - lowBand)) / lowBand);
    return c;
  };
}

std::function<Colour(float)> bevel(const Colour& c, float light, float dark, float band) {
  return bevel(c, light, dark, band, band);
}

std::function<Colour(float)> flat(const Colour& c) {
  return [=](float) { return c; };
}

std::vector<std::uint8_t> encode(const Canvas& canvas) {
  return JyTool::mippedPlaneJyt(canvas.width(), canvas.height(), canvas.rgba());
}

// `lowBand`: how far up from the bottom the face darkens.
void paintButton(Canvas& canvas, const Colour& c, float lowBand = 0.3f) {
  // The rim, the bevelled face and the gloss along its top.
  canvas.roundedRectangle({0.02f, 0.02f}, {0.98f, 0.98f}, 0.2f, flat(shadeOf(c, -0.55f, 1.0f)));
  canvas.roundedRectangle({0.07f, 0.07f}, {0.93f, 0.93f}, 0.16f, bevel(c, 0.45f, 0.45f, 0.3f, lowBand));
  canvas.roundedRectangle({0.12f, 0.1f}, {0.88f, 0.26f}, 0.08f, [](float t) {
    return Colour{1.0f, 1.0f, 1.0f, 0.35f * (1.0f - t)};
  });
  canvas.roundedFrame({0.07f, 0.07f}, {0.93f, 0.93f}, 0.16f, 0.012f, shadeOf(c, 0.6f, 0.8f));
}

// On a canvas `spanX` x `spanY` units across whose shorter side is one unit:
// the rim, the corners and the bevel's bands as on a square panel.
void paintPanel(Canvas& canvas, const Colour& c, float radius, float spanX = 1.0f, float spanY = 1.0f) {
  canvas.roundedRectangle({0.01f, 0.01f}, {spanX - 0.01f, spanY - 0.01f}, radius,
                          bevel(c, 0.25f, 0.3f, 0.12f / spanY));
  canvas.roundedFrame({0.025f, 0.025f}, {spanX - 0.025f, spanY - 0.025f}, radius * 0.8f, 0.012f,
                      shadeOf(c, 0.55f, 0.9f));
}

// The power of two nearest to `pixels`.
int powerOfTwoNear(float pixels) {
  int edge = 1;
  while (static_cast<float>(edge) * 1.5f < pixels) edge *= 2;
  return edge;
}

}  // namespace

std::vector<std::uint8_t> paintedTexture(const KitTexture& texture, ArtStyle style) {
  if (style == ArtStyle::flat)
    return JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, {texture.rgba.begin(), texture.rgba.end()});
  const Colour c = kitColour(texture);
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  switch (style) {
    case ArtStyle::button:
      paintButton(canvas, c);
      break;
    case ArtStyle::panel:
      paintPanel(canvas, c, 0.06f);
      break;
    case ArtStyle::window:
      paintPanel(canvas, c, 0.1f);
      break;
    case ArtStyle::flat:
      break;
  }
  return encode(canvas);
}

std::vector<std::uint8_t> panelTexture(const KitTexture& texture, float width, float height, ArtStyle style) {
  const bool window = style == ArtStyle::window;
  const float shorter = std::min(width, height);
  if (!(shorter > 0.0f)) return paintedTexture(texture, window ? ArtStyle::window : ArtStyle::panel);
  const float spanX = width / shorter, spanY = height / shorter;
  Canvas canvas = Canvas::clear(powerOfTwoNear(static_cast<float>(kEdge) * spanX),
                                powerOfTwoNear(static_cast<float>(kEdge) * spanY), spanX, spanY);
  paintPanel(canvas, kitColour(texture), window ? 0.1f : 0.06f, spanX, spanY);
  return encode(canvas);
}

PackageFile menuPanelFile(const char* file, float width, float height) {
  return {file, panelTexture(menuPanelColour(), width, height)};
}

std::vector<std::uint8_t> shortcutFace(const KitTexture& texture) {
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  paintButton(canvas, kitColour(texture), 0.06f);
  return encode(canvas);
}

std::vector<std::uint8_t> focusTexture() {
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  const Colour glow = DemoTable::rgb(255, 214, 40);
  // A soft halo outside the frame and inside it, then the frame itself.
  for (int i = 0; i < 4; ++i) {
    const float at = 0.015f + 0.012f * static_cast<float>(i);
    canvas.roundedFrame({at, at}, {1.0f - at, 1.0f - at}, 0.2f, 0.012f,
                        {glow.r, glow.g, glow.b, 0.12f + 0.1f * static_cast<float>(i)});
  }
  canvas.roundedFrame({0.075f, 0.075f}, {0.925f, 0.925f}, 0.17f, 0.035f, glow);
  for (int i = 0; i < 3; ++i) {
    const float at = 0.11f + 0.012f * static_cast<float>(i);
    canvas.roundedFrame({at, at}, {1.0f - at, 1.0f - at}, 0.15f, 0.012f,
                        {glow.r, glow.g, glow.b, 0.3f - 0.1f * static_cast<float>(i)});
  }
  return encode(canvas);
}

std::vector<std::uint8_t> pressedTexture() {
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  canvas.roundedRectangle({0.06f, 0.06f}, {0.94f, 0.94f}, 0.17f, [](float t) {
    return DemoTable::rgb(0, 0, 0, 0.6f - 0.3f * t);
  });
  canvas.line({0.2f, 0.92f}, {0.8f, 0.92f}, 0.02f, DemoTable::rgb(255, 255, 255, 0.5f));
  return encode(canvas);
}

std::vector<std::uint8_t> emptyCellTexture() {
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  canvas.roundedRectangle({0.06f, 0.06f}, {0.94f, 0.94f}, 0.1f, flat(DemoTable::rgb(10, 14, 40, 0.45f)));
  canvas.roundedFrame({0.06f, 0.06f}, {0.94f, 0.94f}, 0.1f, 0.015f, DemoTable::rgb(150, 165, 230, 0.55f));
  return encode(canvas);
}

std::vector<std::uint8_t> playStatusBadge() {
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  const Colour green = DemoTable::rgb(kPlayStatusColour[0], kPlayStatusColour[1], kPlayStatusColour[2]);
  // A dark rim, the face with a gloss over its top, then the symbol with
  // a soft shadow.
  canvas.disc({0.5f, 0.5f}, 0.46f, shadeOf(green, -0.6f, 1.0f));
  canvas.disc({0.5f, 0.5f}, 0.4f, green);
  canvas.glow({0.5f, 0.3f}, 0.22f, Colour{1.0f, 1.0f, 1.0f, 0.3f});
  canvas.polygon({{0.41f, 0.31f}, {0.41f, 0.75f}, {0.77f, 0.53f}}, DemoTable::rgb(0, 40, 10, 0.5f));
  canvas.polygon({{0.38f, 0.28f}, {0.38f, 0.72f}, {0.74f, 0.5f}}, DemoTable::rgb(255, 255, 255));
  return encode(canvas);
}

namespace {

// A chrome symbol: its shapes drawn once as a shadow a little down and
// right, then in the icon's colour.
void drawChromeSymbol(Canvas& canvas, const std::function<void(Canvas&, Point, const Colour&)>& draw) {
  draw(canvas, {0.025f, 0.03f}, DemoTable::rgb(30, 8, 8, 0.55f));
  draw(canvas, {0.0f, 0.0f},
       DemoTable::rgb(kChromeIconColour[0], kChromeIconColour[1], kChromeIconColour[2]));
}

std::vector<std::uint8_t> chromeIcon(const std::function<void(Canvas&, Point, const Colour&)>& draw) {
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  drawChromeSymbol(canvas, draw);
  return encode(canvas);
}

}  // namespace

std::vector<std::uint8_t> homeIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // The roof over a house with its door open below the middle.
    canvas.polygon({{o.x + 0.5f, o.y + 0.22f}, {o.x + 0.8f, o.y + 0.5f}, {o.x + 0.2f, o.y + 0.5f}}, c);
    canvas.rectangle({o.x + 0.3f, o.y + 0.49f}, {o.x + 0.44f, o.y + 0.78f}, c);
    canvas.rectangle({o.x + 0.56f, o.y + 0.49f}, {o.x + 0.7f, o.y + 0.78f}, c);
    canvas.rectangle({o.x + 0.44f, o.y + 0.49f}, {o.x + 0.56f, o.y + 0.6f}, c);
  });
}

std::vector<std::uint8_t> backIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // An arrow pointing left: its head and its shaft.
    canvas.chevron({o.x + 0.24f, o.y + 0.5f}, {-1.0f, 0.0f}, 0.42f, 0.1f, c);
    canvas.line({o.x + 0.27f, o.y + 0.5f}, {o.x + 0.76f, o.y + 0.5f}, 0.1f, c);
  });
}

namespace {

// A cup with two handles on a stem and a base.
void drawCup(Canvas& canvas, Point o, const Colour& c) {
  canvas.polygon({{o.x + 0.3f, o.y + 0.2f}, {o.x + 0.7f, o.y + 0.2f}, {o.x + 0.6f, o.y + 0.5f},
                  {o.x + 0.4f, o.y + 0.5f}},
                 c);
  canvas.ring({o.x + 0.3f, o.y + 0.3f}, 0.06f, 0.1f, c);
  canvas.ring({o.x + 0.7f, o.y + 0.3f}, 0.06f, 0.1f, c);
  canvas.rectangle({o.x + 0.46f, o.y + 0.48f}, {o.x + 0.54f, o.y + 0.68f}, c);
  canvas.rectangle({o.x + 0.32f, o.y + 0.68f}, {o.x + 0.68f, o.y + 0.78f}, c);
}

std::vector<std::uint8_t> optionsIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // A gear: a ring with eight teeth around a hole.
    const Point m = {o.x + 0.5f, o.y + 0.5f};
    for (int i = 0; i < 8; ++i) {
      const float a = static_cast<float>(i) * 0.785398f;
      const Point d = {std::cos(a), std::sin(a)};
      canvas.line({m.x + 0.18f * d.x, m.y + 0.18f * d.y}, {m.x + 0.34f * d.x, m.y + 0.34f * d.y}, 0.1f, c);
    }
    canvas.ring(m, 0.1f, 0.25f, c);
  });
}

std::vector<std::uint8_t> trophiesIcon() { return chromeIcon(drawCup); }

std::vector<std::uint8_t> leaderboardsIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // Three bars rising to the middle, as a podium.
    canvas.rectangle({o.x + 0.2f, o.y + 0.5f}, {o.x + 0.38f, o.y + 0.8f}, c);
    canvas.rectangle({o.x + 0.41f, o.y + 0.22f}, {o.x + 0.59f, o.y + 0.8f}, c);
    canvas.rectangle({o.x + 0.62f, o.y + 0.38f}, {o.x + 0.8f, o.y + 0.8f}, c);
  });
}

std::vector<std::uint8_t> helpIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // A question mark: its hook and its dot.
    canvas.polyline({{o.x + 0.33f, o.y + 0.33f},
                     {o.x + 0.4f, o.y + 0.22f},
                     {o.x + 0.55f, o.y + 0.2f},
                     {o.x + 0.66f, o.y + 0.3f},
                     {o.x + 0.62f, o.y + 0.42f},
                     {o.x + 0.5f, o.y + 0.5f},
                     {o.x + 0.5f, o.y + 0.62f}},
                    0.1f, c);
    canvas.disc({o.x + 0.5f, o.y + 0.76f}, 0.065f, c);
  });
}

std::vector<std::uint8_t> dashboardIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // Four tiles.
    for (const float x : {0.22f, 0.53f})
      for (const float y : {0.22f, 0.53f}) canvas.rectangle({o.x + x, o.y + y}, {o.x + x + 0.25f, o.y + y + 0.25f}, c);
  });
}

std::vector<std::uint8_t> tournamentsIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // A flag on its pole.
    canvas.rectangle({o.x + 0.28f, o.y + 0.18f}, {o.x + 0.35f, o.y + 0.82f}, c);
    canvas.polygon({{o.x + 0.35f, o.y + 0.2f}, {o.x + 0.76f, o.y + 0.33f}, {o.x + 0.35f, o.y + 0.48f}}, c);
  });
}

std::vector<std::uint8_t> exitIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // A door's frame open on the right and an arrow leaving through it.
    canvas.polyline({{o.x + 0.55f, o.y + 0.22f}, {o.x + 0.22f, o.y + 0.22f}, {o.x + 0.22f, o.y + 0.78f},
                     {o.x + 0.55f, o.y + 0.78f}},
                    0.08f, c);
    canvas.line({o.x + 0.38f, o.y + 0.5f}, {o.x + 0.74f, o.y + 0.5f}, 0.09f, c);
    canvas.chevron({o.x + 0.8f, o.y + 0.5f}, {1.0f, 0.0f}, 0.3f, 0.09f, c);
  });
}

std::vector<std::uint8_t> facebookIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // A lower-case "f": its stem curling over to the right and its bar.
    canvas.polyline({{o.x + 0.46f, o.y + 0.82f},
                     {o.x + 0.46f, o.y + 0.34f},
                     {o.x + 0.5f, o.y + 0.23f},
                     {o.x + 0.6f, o.y + 0.19f},
                     {o.x + 0.68f, o.y + 0.2f}},
                    0.11f, c);
    canvas.line({o.x + 0.32f, o.y + 0.44f}, {o.x + 0.64f, o.y + 0.44f}, 0.09f, c);
  });
}

std::vector<std::uint8_t> twitterIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // A small bird: its body, head, beak, raised wing and tail.
    canvas.disc({o.x + 0.46f, o.y + 0.56f}, 0.17f, c);
    canvas.disc({o.x + 0.64f, o.y + 0.38f}, 0.1f, c);
    canvas.polygon({{o.x + 0.72f, o.y + 0.33f}, {o.x + 0.84f, o.y + 0.36f}, {o.x + 0.72f, o.y + 0.42f}}, c);
    canvas.polygon({{o.x + 0.3f, o.y + 0.5f}, {o.x + 0.2f, o.y + 0.26f}, {o.x + 0.5f, o.y + 0.46f}}, c);
    canvas.polygon({{o.x + 0.32f, o.y + 0.62f}, {o.x + 0.14f, o.y + 0.6f}, {o.x + 0.3f, o.y + 0.7f}}, c);
  });
}

std::vector<std::uint8_t> feedbackIcon() {
  return chromeIcon([](Canvas& canvas, Point o, const Colour& c) {
    // An envelope: its edges and its flap folded down to the middle.
    canvas.polyline({{o.x + 0.18f, o.y + 0.28f},
                     {o.x + 0.82f, o.y + 0.28f},
                     {o.x + 0.82f, o.y + 0.72f},
                     {o.x + 0.18f, o.y + 0.72f},
                     {o.x + 0.18f, o.y + 0.28f}},
                    0.07f, c);
    canvas.polyline({{o.x + 0.18f, o.y + 0.28f}, {o.x + 0.5f, o.y + 0.52f}, {o.x + 0.82f, o.y + 0.28f}}, 0.07f, c);
  });
}

}  // namespace

const std::array<ShortcutIcon, 10> kShortcutIcons = {{
    {"gui_icon_options.jyt", optionsIcon},
    {"gui_icon_trophies.jyt", trophiesIcon},
    {"gui_icon_leaderboards.jyt", leaderboardsIcon},
    {"gui_icon_help.jyt", helpIcon},
    {"gui_icon_dashboard.jyt", dashboardIcon},
    {"gui_icon_tournaments.jyt", tournamentsIcon},
    {"gui_icon_exit.jyt", exitIcon},
    {"gui_icon_facebook.jyt", facebookIcon},
    {"gui_icon_twitter.jyt", twitterIcon},
    {"gui_icon_feedback.jyt", feedbackIcon},
}};

namespace {

// A round sky-blue button with a dark arrow head pointing along `way`
// (a unit step across or down the square).
std::vector<std::uint8_t> roundArrow(Point way) {
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  const Colour face = DemoTable::rgb(kArrowFaceColour[0], kArrowFaceColour[1], kArrowFaceColour[2]);
  // A soft shadow, the dark rim, the face and its gloss, then the head.
  canvas.disc({0.52f, 0.54f}, 0.45f, DemoTable::rgb(0, 0, 0, 0.4f));
  canvas.disc({0.5f, 0.5f}, 0.44f, shadeOf(face, -0.55f, 1.0f));
  canvas.disc({0.5f, 0.5f}, 0.39f, face);
  canvas.disc({0.45f, 0.38f}, 0.2f, shadeOf(face, 0.45f, 0.5f));
  canvas.chevron({0.5f + 0.12f * way.x, 0.5f + 0.12f * way.y}, way, 0.42f, 0.11f, DemoTable::rgb(40, 24, 10));
  return encode(canvas);
}

}  // namespace

std::vector<std::uint8_t> pageArrow(bool right) { return roundArrow({right ? 1.0f : -1.0f, 0.0f}); }

std::vector<std::uint8_t> listArrow(bool up) { return roundArrow({0.0f, up ? -1.0f : 1.0f}); }

std::vector<std::uint8_t> raceArrow(std::array<std::uint8_t, 3> colour) {
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  const Colour face = DemoTable::rgb(colour[0], colour[1], colour[2]);
  // The shaft from the left, the head's back at `back`, its tip at the
  // right; the same outline inset by `inset` for the face.
  const auto outline = [](float inset, Point shift) {
    const float back = 0.46f, half = 0.42f - inset, shaft = 0.15f - inset * 0.5f;
    return std::vector<Point>{{0.06f + inset + shift.x, 0.5f - shaft + shift.y},
                              {back + shift.x, 0.5f - shaft + shift.y},
                              {back + shift.x, 0.5f - half + shift.y},
                              {0.96f - inset * 1.8f + shift.x, 0.5f + shift.y},
                              {back + shift.x, 0.5f + half + shift.y},
                              {back + shift.x, 0.5f + shaft + shift.y},
                              {0.06f + inset + shift.x, 0.5f + shaft + shift.y}};
  };
  canvas.polygon(outline(0.0f, {0.02f, 0.03f}), DemoTable::rgb(0, 0, 0, 0.45f));
  canvas.polygon(outline(0.0f, {0.0f, 0.0f}), shadeOf(face, -0.6f, 1.0f));
  const std::vector<Point> inner = outline(0.06f, {0.0f, 0.0f});
  canvas.polygon(inner, shadeOf(face, -0.2f, 1.0f));
  // The upper half of the face, lit: the inner outline down to its middle.
  canvas.polygon({inner[0], inner[1], inner[2], inner[3], {inner[0].x, 0.5f}}, face);
  canvas.polygon({inner[0], inner[1], {inner[1].x, 0.43f}, {inner[0].x, 0.43f}}, shadeOf(face, 0.35f, 1.0f));
  canvas.line({inner[2].x + 0.02f, inner[2].y + 0.08f}, {inner[3].x - 0.1f, 0.47f}, 0.03f,
              shadeOf(face, 0.5f, 0.8f));
  return encode(canvas);
}

std::vector<std::uint8_t> pageMark() {
  Canvas canvas = Canvas::clear(kEdge, kEdge / 4, 4.0f, 1.0f);
  const Colour face = DemoTable::rgb(kArrowFaceColour[0], kArrowFaceColour[1], kArrowFaceColour[2]);
  canvas.roundedRectangle({0.05f, 0.1f}, {3.95f, 0.9f}, 0.4f, flat(shadeOf(face, -0.5f, 1.0f)));
  canvas.roundedRectangle({0.15f, 0.22f}, {3.85f, 0.78f}, 0.28f, bevel(face, 0.6f, 0.3f, 0.45f));
  return encode(canvas);
}

std::vector<std::uint8_t> listRowTexture(const KitTexture& texture, float aspect) {
  const Colour c = kitColour(texture);
  const int height = std::max(8, static_cast<int>(static_cast<float>(kEdge) * 4.0f / aspect));
  Canvas canvas = Canvas::clear(kEdge * 4, height, aspect, 1.0f);
  canvas.roundedRectangle({0.02f, 0.04f}, {aspect - 0.02f, 0.96f}, 0.3f, flat(shadeOf(c, -0.55f, 1.0f)));
  canvas.roundedRectangle({0.07f, 0.12f}, {aspect - 0.07f, 0.88f}, 0.24f, bevel(c, 0.35f, 0.4f, 0.3f));
  canvas.roundedFrame({0.07f, 0.12f}, {aspect - 0.07f, 0.88f}, 0.24f, 0.03f, shadeOf(c, 0.5f, 0.7f));
  return encode(canvas);
}

std::vector<std::uint8_t> infoPageTexture(const KitTexture& texture, float aspect) {
  const Colour c = kitColour(texture);
  // A page's shape, so that its corners stay round and its rims even.
  const float w = 1.0f, h = aspect;
  Canvas canvas = Canvas::clear(kEdge, static_cast<int>(std::lround(kEdge * h)), w, h);
  canvas.roundedRectangle({0.01f, 0.01f}, {w - 0.01f, h - 0.01f}, 0.08f, flat(shadeOf(c, -0.6f, 1.0f)));
  canvas.roundedRectangle({0.03f, 0.03f}, {w - 0.03f, h - 0.03f}, 0.07f, [=](float t) {
    // Lit along the top, shaded along the bottom, flat between.
    if (t < 0.16f) return mix(shadeOf(c, 0.35f, 1.0f), c, t / 0.16f);
    if (t > 0.84f) return mix(c, shadeOf(c, -0.4f, 1.0f), (t - 0.84f) / 0.16f);
    return c;
  });
  canvas.roundedFrame({0.03f, 0.03f}, {w - 0.03f, h - 0.03f}, 0.07f, 0.012f, shadeOf(c, 0.6f, 0.9f));
  // A soft light in the upper right corner, clear of the text's band.
  canvas.glow({w - 0.16f, 0.1f}, 0.12f, shadeOf(c, 0.8f, 0.3f));
  // The engraved rules: a dark groove with a light edge under it.
  for (const float y : {0.2f, h - 0.2f}) {
    canvas.line({0.14f, y}, {w - 0.14f, y}, 0.014f, shadeOf(c, -0.5f, 0.9f));
    canvas.line({0.14f, y + 0.012f}, {w - 0.14f, y + 0.012f}, 0.008f, shadeOf(c, 0.55f, 0.7f));
  }
  // The "i" badge: a light disc with a dark rim, the letter in the kit's
  // deep shade.
  const Point badge = {0.12f, 0.12f};
  canvas.disc({badge.x + 0.008f, badge.y + 0.01f}, 0.062f, DemoTable::rgb(0, 0, 0, 0.4f));
  canvas.disc(badge, 0.062f, shadeOf(c, -0.55f, 1.0f));
  canvas.disc(badge, 0.052f, shadeOf(c, 0.75f, 1.0f));
  const Colour ink = shadeOf(c, -0.6f, 1.0f);
  canvas.disc({badge.x, badge.y - 0.026f}, 0.009f, ink);
  canvas.line({badge.x, badge.y - 0.006f}, {badge.x, badge.y + 0.03f}, 0.016f, ink);
  return encode(canvas);
}

std::vector<std::uint8_t> splashLogo(const KitTexture& texture, bool portrait) {
  const Colour c = kitColour(texture);
  const float w = portrait ? 1.0f : 2.0f;
  const float h = portrait ? 2.0f : 1.0f;
  Canvas canvas = Canvas::clear(portrait ? 128 : 256, portrait ? 256 : 128, w, h);
  // A dark plate in the kit's orange frame, with the name in orange.
  canvas.roundedRectangle({0.02f, 0.02f}, {w - 0.02f, h - 0.02f}, 0.12f, flat(c));
  canvas.roundedRectangle({0.07f, 0.07f}, {w - 0.07f, h - 0.07f}, 0.09f, [](float t) {
    return mix(DemoTable::rgb(40, 22, 90), DemoTable::rgb(8, 10, 40), t);
  });
  canvas.glow({w * 0.5f, h * 0.35f}, 0.8f, DemoTable::rgb(120, 60, 200, 0.6f));
  if (portrait) {
    const float cell = 0.034f;
    canvas.text({(w - 17.0f * cell) / 2.0f, 0.45f}, cell, "PIN", c);
    canvas.text({(w - 23.0f * cell) / 2.0f, 0.45f + 10.0f * cell}, cell, "BALL", c);
    canvas.disc({w * 0.5f, h * 0.78f}, 0.16f, DemoTable::rgb(200, 205, 215));
    canvas.disc({w * 0.45f, h * 0.76f}, 0.06f, DemoTable::rgb(255, 255, 255, 0.8f));
  } else {
    const float cell = 0.035f;
    canvas.text({(w - 41.0f * cell) / 2.0f, 0.25f}, cell, "PINBALL", c);
    canvas.disc({w * 0.5f, 0.72f}, 0.1f, DemoTable::rgb(200, 205, 215));
    canvas.disc({w * 0.47f, 0.69f}, 0.035f, DemoTable::rgb(255, 255, 255, 0.8f));
  }
  return encode(canvas);
}

std::vector<std::uint8_t> menuBackdrop(const KitTexture& texture) {
  const Colour c = kitColour(texture);
  Canvas canvas(kEdge, kEdge, 1.0f, 1.0f);
  // The kit colour over the middle, deeper towards the top and the bottom,
  // with a few soft lights.
  canvas.verticalGradient(shadeOf(c, -0.5f, 1.0f), c);
  canvas.rectangle({0.0f, 0.35f}, {1.0f, 0.65f}, c);
  canvas.roundedRectangle({0.0f, 0.65f}, {1.0f, 1.0f}, 0.0f, [=](float t) { return mix(c, shadeOf(c, -0.6f, 1.0f), t); });
  canvas.glow({0.15f, 0.12f}, 0.25f, shadeOf(c, 0.5f, 0.5f));
  canvas.glow({0.85f, 0.2f}, 0.2f, DemoTable::rgb(200, 120, 255, 0.35f));
  canvas.glow({0.8f, 0.9f}, 0.3f, DemoTable::rgb(80, 200, 255, 0.35f));
  canvas.glow({0.2f, 0.85f}, 0.2f, DemoTable::rgb(255, 160, 60, 0.3f));
  return encode(canvas);
}

namespace {
constexpr int kBarWidth = 256;
constexpr int kBarHeight = 32;
constexpr float kBarSpan = static_cast<float>(kBarWidth) / static_cast<float>(kBarHeight);
}  // namespace

std::vector<std::uint8_t> progressTrough() {
  Canvas canvas = Canvas::clear(kBarWidth, kBarHeight, kBarSpan, 1.0f);
  const Colour deep = DemoTable::rgb(12, 14, 34);
  // Sunken: darkest along the top edge, where the rim throws its shadow.
  canvas.roundedRectangle({0.04f, 0.06f}, {kBarSpan - 0.04f, 0.94f}, 0.42f, [=](float t) {
    return mix(shadeOf(deep, -0.6f, 1.0f), shadeOf(deep, 0.15f, 1.0f), t);
  });
  canvas.roundedFrame({0.04f, 0.06f}, {kBarSpan - 0.04f, 0.94f}, 0.42f, 0.04f,
                      DemoTable::rgb(150, 170, 235, 0.9f));
  return encode(canvas);
}

std::vector<std::uint8_t> progressFill() {
  Canvas canvas = Canvas::clear(kBarWidth, kBarHeight, kBarSpan, 1.0f);
  const Colour amber = DemoTable::rgb(255, 170, 30);
  canvas.roundedRectangle({0.0f, 0.0f}, {kBarSpan, 1.0f}, 0.5f, bevel(amber, 0.55f, 0.5f, 0.45f));
  // The gloss along its upper half.
  canvas.roundedRectangle({0.2f, 0.1f}, {kBarSpan - 0.2f, 0.42f}, 0.16f, [](float t) {
    return Colour{1.0f, 1.0f, 0.9f, 0.5f * (1.0f - t)};
  });
  return encode(canvas);
}

std::vector<std::uint8_t> buttonArtOverlay(float aspect) {
  constexpr int kHeight = 48;
  const int width = static_cast<int>(static_cast<float>(kHeight) * aspect + 0.5f);
  Canvas canvas = Canvas::clear(width, kHeight, aspect, 1.0f);
  constexpr float kRadius = 0.28f;
  // The corners outside the rounded face in the panel's own colour, as
  // though the face were cut round.
  const KitTexture& panel = kKitTextures[0];
  const Colour behind = kitColour(panel);
  const auto corner = [&](Point at, float sx, float sy) {
    std::vector<Point> points = {at, {at.x + sx * kRadius, at.y}};
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i) {
      const float a = 1.5707963f * static_cast<float>(i) / static_cast<float>(kSteps);
      points.push_back({at.x + sx * kRadius * (1.0f - std::sin(a)), at.y + sy * kRadius * (1.0f - std::cos(a))});
    }
    canvas.polygon(points, behind);
  };
  corner({0.0f, 0.0f}, 1.0f, 1.0f);
  corner({aspect, 0.0f}, -1.0f, 1.0f);
  corner({0.0f, 1.0f}, 1.0f, -1.0f);
  corner({aspect, 1.0f}, -1.0f, -1.0f);
  // The bevel: light along the top, dark along the bottom, clear between.
  canvas.roundedRectangle({0.0f, 0.0f}, {aspect, 1.0f}, kRadius, [](float t) {
    if (t < 0.28f) return Colour{1.0f, 1.0f, 1.0f, 0.45f * (1.0f - t / 0.28f)};
    if (t > 0.68f) return Colour{0.0f, 0.0f, 0.0f, 0.5f * (t - 0.68f) / 0.32f};
    return Colour{0.0f, 0.0f, 0.0f, 0.0f};
  });
  // The gloss along the upper edge, the rim and a light line inside it.
  canvas.roundedRectangle({0.12f, 0.08f}, {aspect - 0.12f, 0.3f}, 0.1f, [](float t) {
    return Colour{1.0f, 1.0f, 1.0f, 0.3f * (1.0f - t)};
  });
  canvas.roundedFrame({0.035f, 0.035f}, {aspect - 0.035f, 0.965f}, kRadius - 0.035f, 0.035f,
                      DemoTable::rgb(0, 0, 0, 0.7f));
  canvas.roundedFrame({0.09f, 0.09f}, {aspect - 0.09f, 0.91f}, kRadius - 0.09f, 0.02f,
                      DemoTable::rgb(255, 255, 255, 0.45f));
  return encode(canvas);
}

std::vector<std::uint8_t> sliderKnob() {
  Canvas canvas = Canvas::clear(kEdge / 2, kEdge / 2, 1.0f, 1.0f);
  const Colour face = DemoTable::rgb(236, 238, 248);
  canvas.disc({0.52f, 0.55f}, 0.45f, DemoTable::rgb(0, 0, 20, 0.45f));
  canvas.disc({0.5f, 0.5f}, 0.44f, shadeOf(face, -0.65f, 1.0f));
  canvas.disc({0.5f, 0.5f}, 0.37f, face);
  // Shaded along its lower edge, lit at its top.
  canvas.ring({0.5f, 0.5f}, 0.3f, 0.37f, DemoTable::rgb(30, 36, 80, 0.25f));
  canvas.glow({0.42f, 0.32f}, 0.22f, Colour{1.0f, 1.0f, 1.0f, 0.8f});
  canvas.line({0.5f, 0.3f}, {0.5f, 0.7f}, 0.06f, DemoTable::rgb(90, 100, 140, 0.8f));
  return encode(canvas);
}

std::vector<std::uint8_t> resultRowPlate(float aspect) {
  constexpr int kHeight = 32;
  const int width = static_cast<int>(static_cast<float>(kHeight) * aspect + 0.5f);
  Canvas canvas = Canvas::clear(width, kHeight, aspect, 1.0f);
  const Colour face = DemoTable::rgb(205, 205, 205);
  constexpr float kRadius = 0.3f;
  canvas.roundedRectangle({0.02f, 0.04f}, {aspect - 0.02f, 0.96f}, kRadius, flat(shadeOf(face, -0.6f, 1.0f)));
  canvas.roundedRectangle({0.08f, 0.1f}, {aspect - 0.08f, 0.9f}, kRadius - 0.06f,
                          bevel(face, 0.8f, 0.5f, 0.3f));
  canvas.roundedRectangle({0.2f, 0.14f}, {aspect - 0.2f, 0.34f}, 0.1f, [](float t) {
    return Colour{1.0f, 1.0f, 1.0f, 0.4f * (1.0f - t)};
  });
  canvas.roundedFrame({0.08f, 0.1f}, {aspect - 0.08f, 0.9f}, kRadius - 0.06f, 0.025f,
                      shadeOf(face, 0.8f, 0.8f));
  return encode(canvas);
}

std::vector<std::uint8_t> placeMedal(std::array<std::uint8_t, 3> metal, int place) {
  Canvas canvas = Canvas::clear(kEdge / 2, kEdge / 2, 1.0f, 1.0f);
  const Colour c = DemoTable::rgb(metal[0], metal[1], metal[2]);
  // The ribbon's two tails meeting behind the disc, a light stripe down
  // each.
  const Colour ribbon = DemoTable::rgb(40, 70, 190);
  canvas.polygon({{0.16f, 0.0f}, {0.4f, 0.0f}, {0.6f, 0.5f}, {0.36f, 0.5f}}, ribbon);
  canvas.polygon({{0.6f, 0.0f}, {0.84f, 0.0f}, {0.64f, 0.5f}, {0.4f, 0.5f}}, shadeOf(ribbon, -0.25f, 1.0f));
  canvas.line({0.28f, 0.0f}, {0.48f, 0.5f}, 0.05f, DemoTable::rgb(230, 235, 255, 0.8f));
  canvas.line({0.72f, 0.0f}, {0.52f, 0.5f}, 0.05f, DemoTable::rgb(230, 235, 255, 0.6f));
  // The disc: a soft shadow, the rim, the face, the ring and the gloss.
  const Point centre = {0.5f, 0.62f};
  canvas.disc({centre.x + 0.02f, centre.y + 0.03f}, 0.36f, DemoTable::rgb(0, 0, 0, 0.4f));
  canvas.disc(centre, 0.36f, shadeOf(c, -0.55f, 1.0f));
  canvas.disc(centre, 0.31f, c);
  canvas.ring(centre, 0.24f, 0.27f, shadeOf(c, -0.3f, 1.0f));
  canvas.glow({0.4f, 0.48f}, 0.2f, Colour{1.0f, 1.0f, 1.0f, 0.6f});
  // The place's digit, struck: its dark cut a little down and right of
  // its lit edge.
  const char digit[2] = {static_cast<char>('0' + std::clamp(place, 0, 9)), '\0'};
  constexpr float kCell = 0.042f;
  const Point at = {centre.x - 2.5f * kCell, centre.y - 3.5f * kCell};
  canvas.text({at.x + 0.012f, at.y + 0.012f}, kCell, digit, shadeOf(c, 0.7f, 0.9f));
  canvas.text(at, kCell, digit, shadeOf(c, -0.65f, 1.0f));
  return encode(canvas);
}

std::vector<std::uint8_t> trophyGroupIcon(std::array<std::uint8_t, 3> colour) {
  Canvas canvas = Canvas::clear(kEdge, kEdge, 1.0f, 1.0f);
  paintButton(canvas, DemoTable::rgb(colour[0], colour[1], colour[2]));
  drawChromeSymbol(canvas, drawCup);
  return encode(canvas);
}

namespace {

KitTexture kitTexture(const char* file) {
  for (const KitTexture& texture : kKitTextures)
    if (std::string(texture.file) == file) return texture;
  return KitTexture{file, {255, 255, 255, 255}};
}

}  // namespace

KitTexture menuPanelColour() { return kitTexture("gui_panel.jyt"); }

void addMenuArtFiles(std::vector<PackageFile>& files) {
  files.push_back({kMenuButtonTexture, paintedTexture(kitTexture("gui_button.jyt"), ArtStyle::button)});
  files.push_back({kMenuPanelTexture, paintedTexture(menuPanelColour(), ArtStyle::panel)});
  files.push_back({kShortcutFaceTexture, shortcutFace(kitTexture("gui_button.jyt"))});
  files.push_back({kFocusTexture, focusTexture()});
  files.push_back({kPressedTexture, pressedTexture()});
  files.push_back({kHomeIconTexture, homeIcon()});
  files.push_back({kBackIconTexture, backIcon()});
  for (const ShortcutIcon& icon : kShortcutIcons) files.push_back({icon.texture, icon.draw()});
  files.push_back({kArrowLeftTexture, pageArrow(false)});
  files.push_back({kArrowRightTexture, pageArrow(true)});
  files.push_back({kPageMarkTexture, pageMark()});
  files.push_back({kSliderKnobTexture, sliderKnob()});
  // Their own material: the table's backdrop skin must not paint over them.
  files.push_back({"gui_menu_button.jym",
                   JyTool::writeModel(buttonModel(kMenuButtonTexture, kWidgetSize, kWidgetSize, kMenuButtonMaterial))});
  files.push_back({"gui_menu_wide_button.jym", JyTool::writeModel(buttonModel(kMenuButtonTexture, kMenuButtonWidth,
                                                                              kMenuButtonHeight, kMenuButtonMaterial))});
  // The menus' buttons move as one: the caption's rectangle and the focus
  // dummy with the face, so a caption neither lags a sliding button nor
  // hides behind a lifted one.
  files.push_back({"gui_menu_button.jya", JyaWriter::write(buttonAnimation({"quad", "Area", "Dummy01"}))});
  // The panel's middle ("DummyMiddle") holds a picture between a label
  // along its top and a text along its bottom (the loading screen's).
  JyTool::ModelFile panel = panelModel(kMenuPanelTexture, kMenuPanelDummies, kMenuPanelWidth, kMenuPanelHeight);
  for (JyTool::Node& child : panel.root.children)
    if (child.name && (*child.name == "quad" || *child.name == "Area"))
      child.local = JyTool::translation(kMenuPanelX, 0.0f, 0.0f);
  JyTool::addChild(panel.root, JyTool::Node{}, "DummyMiddle").local = JyTool::translation(kMenuPanelX, 0.0f, 0.5f);
  files.push_back({"gui_menu_panel.jym", JyTool::writeModel(panel)});
  files.push_back({"gui_menu_focus.jym",
                   JyTool::writeModel(quadModel("icon_root", "icon", kMenuButtonWidth + kMenuFocusMargin,
                                                kMenuButtonHeight + kMenuFocusMargin, "icon", kFocusTexture))});
}

}  // namespace GuiPack
