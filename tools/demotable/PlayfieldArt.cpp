#include "tools/demotable/PlayfieldArt.h"

#include <cmath>

#include "tools/demotable/Canvas.h"
#include "tools/demotable/DemoTable.h"

namespace DemoTable {

namespace {

constexpr float kWidth = 0.52f;
constexpr float kLength = 1.04f;

// A lamp's colour dimmed to its unlit insert.
Colour insertColour(const DemoLamp& lamp, float share) {
  return {lamp.colour[0] / 255.0f * share, lamp.colour[1] / 255.0f * share, lamp.colour[2] / 255.0f * share,
          1.0f};
}

// The shape under each lamp: discs up the middle, triangles pointing at the
// slingshots, diamonds under the bumpers.
void paintInserts(Canvas& c) {
  const Colour rim = rgb(250, 200, 80, 0.9f);
  const float r = demoLampSize * 0.5f;
  for (const DemoLamp& lamp : demoLamps) {
    const Point at = {lamp.x, lamp.z};
    const std::string name = lamp.node;
    if (name.rfind("lamp_run_", 0) == 0) {
      c.disc(at, r + 0.003f, rim);
      c.disc(at, r, insertColour(lamp, 0.35f));
      c.disc({at.x - r * 0.3f, at.y - r * 0.3f}, r * 0.35f, insertColour(lamp, 0.55f));
    } else if (name.rfind("lamp_sling_", 0) == 0) {
      // Pointing outwards, towards its slingshot.
      const float side = lamp.x < kWidth / 2.0f ? -1.0f : 1.0f;
      const float w = r + 0.004f;
      c.polygon({{at.x + side * w, at.y}, {at.x - side * w, at.y - w}, {at.x - side * w, at.y + w}}, rim);
      c.polygon({{at.x + side * r, at.y},
                 {at.x - side * r * 0.8f, at.y - r * 0.8f},
                 {at.x - side * r * 0.8f, at.y + r * 0.8f}},
                insertColour(lamp, 0.35f));
    } else {
      const float w = r + 0.004f;
      c.polygon({{at.x, at.y - w}, {at.x + w, at.y}, {at.x, at.y + w}, {at.x - w, at.y}}, rim);
      c.polygon({{at.x, at.y - r}, {at.x + r, at.y}, {at.x, at.y + r}, {at.x - r, at.y}},
                insertColour(lamp, 0.35f));
    }
  }
}

// Bright rings and rays about a bumper.
void paintBumperField(Canvas& c, Point at, float size, const Colour& colour) {
  c.glow(at, size * 2.2f, {colour.r, colour.g, colour.b, 0.45f});
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 16.0f;
    const float inner = size * 1.15f;
    const float outer = size * (i % 2 == 0 ? 1.9f : 1.55f);
    c.line({at.x + std::cos(a) * inner, at.y + std::sin(a) * inner},
           {at.x + std::cos(a) * outer, at.y + std::sin(a) * outer}, 0.003f, {1.0f, 0.9f, 0.35f, 0.55f});
  }
  c.ring(at, size * 1.0f, size * 1.12f, {colour.r, colour.g, colour.b, 0.9f});
}

}  // namespace

JyTool::NetpbmImage playfieldArt(const ArtLook& look) {
  Canvas c(playfieldArtWidth, playfieldArtHeight, kWidth, kLength);
  const auto colour = [](const std::uint8_t(&v)[3], float a = 1.0f) { return rgb(v[0], v[1], v[2], a); };
  // The background from the far end to the flippers (the demo table's night
  // blue, then purple).
  c.verticalGradient(colour(look.farColour), colour(look.nearColour));
  c.glow({0.26f, 0.42f}, 0.34f, colour(look.glowColour, 0.6f));
  // A faint grid, so the eye reads the slope.
  for (float x = 0.04f; x < kWidth; x += 0.04f)
    c.line({x, 0.0f}, {x, kLength}, 0.0012f, rgb(120, 150, 255, 0.12f));
  for (float z = 0.04f; z < kLength; z += 0.04f)
    c.line({0.0f, z}, {kWidth, z}, 0.0012f, rgb(120, 150, 255, 0.12f));

  // The name across the top.
  c.text({look.titleLeft, 0.155f}, 0.01f, look.title, rgb(255, 210, 60));
  c.text({look.titleLeft + 0.004f, 0.155f + 0.004f}, 0.01f, look.title, rgb(255, 120, 30, 0.35f));

  // The bumpers' fields.
  paintBumperField(c, {0.26f, 0.30f}, bumperHalfWidth * 1.55f, rgb(40, 220, 255));
  paintBumperField(c, {0.43f, 0.42f}, bumperHalfWidth * 1.3f, rgb(255, 80, 200));

  // Arrows up the middle towards the bumper, and up through the spinner.
  for (int i = 0; i < 3; ++i) {
    const float z = 0.50f + 0.028f * static_cast<float>(i);
    c.chevron({0.26f, z}, {0.0f, -1.0f}, 0.05f, 0.007f,
              rgb(255, 230, 80, 0.85f - 0.2f * static_cast<float>(i)));
  }
  for (int i = 0; i < 2; ++i) {
    const float z = 0.435f + 0.025f * static_cast<float>(i);
    c.chevron({0.225f, z}, {0.0f, -1.0f}, 0.03f, 0.005f,
              rgb(120, 255, 180, 0.9f - 0.3f * static_cast<float>(i)));
  }

  // The inlanes: a lane stripe above each guide wall down to its flipper.
  const Colour lane = rgb(255, 220, 90, 0.85f);
  c.polyline({{0.012f, 0.752f}, {0.165f, 0.856f}}, 0.004f, lane);
  c.polyline({{0.508f - 0.03f, 0.752f}, {0.355f, 0.856f}}, 0.004f, lane);
  // The slingshots' kick zones, in front of their bands.
  c.polygon({{0.128f, 0.705f}, {0.128f, 0.795f}, {0.175f, 0.79f}}, rgb(255, 90, 60, 0.35f));
  c.polygon({{0.392f, 0.705f}, {0.392f, 0.795f}, {0.345f, 0.79f}}, rgb(255, 90, 60, 0.35f));

  paintInserts(c);

  // The plunger lane: darker, with arrows up it.
  c.rectangle({0.485f, 0.0f}, {kWidth, kLength}, rgb(10, 10, 30, 0.55f));
  for (int i = 0; i < 4; ++i)
    c.chevron({0.5025f, 0.62f + 0.07f * static_cast<float>(i)}, {0.0f, -1.0f}, 0.022f, 0.004f,
              rgb(120, 220, 255, 0.7f));

  // The outhole between the flippers.
  c.rectangle({0.15f, 0.955f}, {0.37f, kLength}, rgb(0, 0, 0, 0.85f));
  // A dark edge all round.
  c.rectangle({0.0f, 0.0f}, {kWidth, 0.004f}, rgb(0, 0, 0));
  c.rectangle({0.0f, 0.0f}, {0.004f, kLength}, rgb(0, 0, 0));
  c.rectangle({kWidth - 0.004f, 0.0f}, {kWidth, kLength}, rgb(0, 0, 0));
  return c.image();
}

}  // namespace DemoTable
