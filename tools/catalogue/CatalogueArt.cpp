#include "tools/catalogue/CatalogueArt.h"

#include <algorithm>
#include <cstring>

#include "tools/demotable/Canvas.h"
#include "tools/jyt/JytWriter.h"

namespace CatalogueTool {

namespace {

using DemoTable::Canvas;
using DemoTable::Colour;
using DemoTable::Point;

constexpr int kEdge = 128;

Colour colourOf(const IconLook& look, float scale) {
  return {std::min(1.0f, static_cast<float>(look.r) / 255.0f * scale),
          std::min(1.0f, static_cast<float>(look.g) / 255.0f * scale),
          std::min(1.0f, static_cast<float>(look.b) / 255.0f * scale), 1.0f};
}

// A playfield seen from the player's end in the box [x, x + w] x [y, y + h]
// (units of a 1 x 1 picture, y down): the cabinet's sides, the field in the
// table's colour, two bumpers, the flippers and a ball.
void playfield(Canvas& c, const IconLook& look, float x, float y, float w, float h) {
  const auto at = [&](float u, float v) { return Point{x + u * w, y + v * h}; };
  c.polygon({at(0.18f, 0.0f), at(0.82f, 0.0f), at(1.0f, 1.0f), at(0.0f, 1.0f)}, DemoTable::rgb(70, 60, 80));
  c.polygon({at(0.23f, 0.04f), at(0.77f, 0.04f), at(0.93f, 0.97f), at(0.07f, 0.97f)}, colourOf(look, 0.55f));
  c.glow(at(0.5f, 0.35f), 0.35f * w, colourOf(look, 1.4f));
  const float r = 0.07f * w;
  c.disc(at(0.4f, 0.3f), r, DemoTable::rgb(240, 80, 80));
  c.disc(at(0.6f, 0.3f), r, DemoTable::rgb(80, 200, 240));
  c.disc(at(0.5f, 0.45f), r, DemoTable::rgb(250, 210, 60));
  c.line(at(0.3f, 0.8f), at(0.45f, 0.87f), 0.045f * w, DemoTable::rgb(250, 240, 200));
  c.line(at(0.7f, 0.8f), at(0.55f, 0.87f), 0.045f * w, DemoTable::rgb(250, 240, 200));
  c.disc(at(0.52f, 0.65f), 0.035f * w, DemoTable::rgb(220, 225, 235));
}

// The name in two centred lines along the top, light on a dark band.
void title(Canvas& c, const IconLook& look) {
  c.rectangle({0.0f, 0.0f}, {1.0f, 0.3f}, DemoTable::rgb(10, 10, 25, 0.75f));
  const float cell = 0.018f;
  const auto line = [&](const char* text, float y) {
    const float width = (6.0f * static_cast<float>(std::strlen(text)) - 1.0f) * cell;
    c.text({(1.0f - width) / 2.0f, y}, cell, text, DemoTable::rgb(250, 245, 230));
  };
  if (look.line2[0] == '\0') {
    line(look.line1, 0.09f);
  } else {
    line(look.line1, 0.02f);
    line(look.line2, 0.165f);
  }
}

std::vector<std::uint8_t> encode(const Canvas& c) {
  JyTool::JytOptions options;
  options.mipmaps = true;
  return JyTool::netpbmToJyt(c.image(), options);
}

}  // namespace

std::vector<std::uint8_t> tableIcon(const IconLook& look) {
  Canvas c(kEdge, kEdge, 1.0f, 1.0f);
  c.verticalGradient(colourOf(look, 0.8f), colourOf(look, 0.25f));
  playfield(c, look, 0.12f, 0.3f, 0.76f, 0.66f);
  title(c, look);
  return encode(c);
}

std::vector<std::uint8_t> groupIcon(const IconLook& look, const std::vector<IconLook>& tables) {
  Canvas c(kEdge, kEdge, 1.0f, 1.0f);
  c.verticalGradient(colourOf(look, 0.8f), colourOf(look, 0.2f));
  // Up to three of its tables side by side, fanned out.
  const std::size_t shown = std::min<std::size_t>(tables.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) {
    const float w = 0.3f;
    const float x = 0.5f - w / 2.0f + (static_cast<float>(i) - static_cast<float>(shown - 1) / 2.0f) * 0.3f;
    playfield(c, tables[i], x, 0.38f, w, 0.52f);
  }
  title(c, look);
  return encode(c);
}

}  // namespace CatalogueTool
