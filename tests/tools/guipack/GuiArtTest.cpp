// The menus' painted faces: a button is opaque in its kit colour over its
// middle (where its caption goes) with clear rounded corners and a bevel
// lighter at the top, the focus glow leaves the middle of what it frames
// clear, and a result row and a place's medal are painted as a player
// reads them. Rows are stored top first, as the GUI's quads show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/PixelFormat.h"
#include "jy/render/Texture.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiHudKit.h"
#include "tools/guipack/GuiMenuKit.h"
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiTrophyKit.h"

namespace {

struct Rgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  // (u, v) in [0, 1) across and down.
  std::array<int, 4> at(float u, float v) const {
    const int x = static_cast<int>(u * static_cast<float>(width));
    const int y = static_cast<int>(v * static_cast<float>(height));
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

Rgba load(const std::vector<std::uint8_t>& bytes) {
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  Jy::SharedPointer<Jy::Texture> loaded(Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr));
  const auto* texture = dynamic_cast<const Jy::PlaneTexture*>(loaded.get());
  Rgba out;
  if (texture == nullptr || texture->format != Jy::PixelFormat::R8G8B8A8) return out;
  out.width = texture->width;
  out.height = texture->height;
  out.pixels.assign(texture->pixels, texture->pixels + static_cast<std::size_t>(out.width) * out.height * 4);
  return out;
}

const GuiPack::KitTexture& kit(const std::string& file) {
  for (const GuiPack::KitTexture& texture : GuiPack::kKitTextures)
    if (texture.file == file) return texture;
  return GuiPack::kKitTextures[0];
}

int brightness(const std::array<int, 4>& p) { return p[0] + p[1] + p[2]; }

TEST(GuiArt, AButtonIsItsKitColourInTheMiddleWithClearCornersAndABevelLightAtTheTop) {
  const GuiPack::KitTexture& red = kit("gui_button.jyt");
  const Rgba button = load(GuiPack::paintedTexture(red, GuiPack::ArtStyle::button));
  ASSERT_GT(button.width, 32);
  const std::array<int, 4> middle = button.at(0.5f, 0.5f);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(middle[k], red.rgba[static_cast<std::size_t>(k)]) << k;
  EXPECT_EQ(button.at(0.0f, 0.0f)[3], 0) << "a rounded corner is clear";
  EXPECT_EQ(button.at(0.99f, 0.99f)[3], 0);
  EXPECT_EQ(button.at(0.5f, 0.01f)[3], 0) << "the rim stops short of the edge";
  const std::array<int, 4> top = button.at(0.5f, 0.12f), bottom = button.at(0.5f, 0.88f);
  EXPECT_EQ(top[3], 255);
  EXPECT_EQ(bottom[3], 255);
  EXPECT_GT(brightness(top), brightness(middle) + 30) << "the top row comes first and is lit";
  EXPECT_LT(brightness(bottom), brightness(middle) - 30);
}

// How far in from a corner a texture shown on a quad `width` x `height`
// units turns opaque, in units: along the row `depth` units below the top
// edge and along the column `depth` units right of the left edge.
std::pair<float, float> cornerCuts(const Rgba& texture, float width, float height, float depth) {
  const float perX = width / static_cast<float>(texture.width), perY = height / static_cast<float>(texture.height);
  const int row = static_cast<int>(depth / perY), column = static_cast<int>(depth / perX);
  int x = 0, y = 0;
  while (x < texture.width / 2 && texture.at((static_cast<float>(x) + 0.5f) / static_cast<float>(texture.width),
                                              (static_cast<float>(row) + 0.5f) / static_cast<float>(texture.height))[3] == 0)
    ++x;
  while (y < texture.height / 2 &&
         texture.at((static_cast<float>(column) + 0.5f) / static_cast<float>(texture.width),
                    (static_cast<float>(y) + 0.5f) / static_cast<float>(texture.height))[3] == 0)
    ++y;
  return {static_cast<float>(x) * perX, static_cast<float>(y) * perY};
}

// A panel or a window painted at its quad's shape keeps the corners of a
// square one of its shorter side, as far in along the top and down the
// side, on wide, tall and square quads; the square texture stretched over
// a wide window draws them wider than high.
TEST(GuiArt, APanelPaintedAtItsShapeKeepsTheCornersOfASquareOne) {
  const struct {
    const char* name;
    GuiPack::ArtStyle style;
    float width, height;
  } cases[] = {
      {"message box", GuiPack::ArtStyle::window, GuiPack::kMsgBoxWidth, GuiPack::kMsgBoxHeight},
      {"tall panel", GuiPack::ArtStyle::panel, 4.4f, 9.6f},
      {"square window", GuiPack::ArtStyle::window, 3.0f, 3.0f},
  };
  const GuiPack::KitTexture& colour = GuiPack::kMsgBoxTextures[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgba painted = load(GuiPack::panelTexture(colour, c.width, c.height, c.style));
    const Rgba square = load(GuiPack::paintedTexture(colour, c.style));
    ASSERT_GT(painted.width, 32);
    const float shorter = std::min(c.width, c.height);
    const float depth = 0.04f * shorter;
    const auto [across, down] = cornerCuts(painted, c.width, c.height, depth);
    const auto [squareAcross, squareDown] = cornerCuts(square, shorter, shorter, depth);
    const float pixel =
        std::max(c.width / static_cast<float>(painted.width), c.height / static_cast<float>(painted.height));
    EXPECT_GT(squareAcross, pixel) << "a square corner";
    EXPECT_NEAR(across, squareAcross, 1.5f * pixel) << "a corner stretched across";
    EXPECT_NEAR(down, squareDown, 1.5f * pixel) << "a corner stretched down";
  }
  // Stretched over the message box, the square window's corners run wider.
  const Rgba square = load(GuiPack::paintedTexture(colour, GuiPack::ArtStyle::window));
  const float depth = 0.04f * GuiPack::kMsgBoxHeight;
  const float stretched = cornerCuts(square, GuiPack::kMsgBoxWidth, GuiPack::kMsgBoxHeight, depth).first;
  const float round = cornerCuts(square, GuiPack::kMsgBoxHeight, GuiPack::kMsgBoxHeight, depth).first;
  EXPECT_GT(stretched, 1.3f * round);
}

TEST(GuiArt, AShortcutFaceIsAButtonFlatDownToItsCaptionWithAThinDarkBottomBand) {
  const GuiPack::KitTexture& red = kit("gui_button.jyt");
  const Rgba face = load(GuiPack::shortcutFace(red));
  ASSERT_GT(face.width, 32);
  // Its middle and the low part its caption covers are the kit colour.
  for (const float v : {0.5f, 0.7f, 0.82f}) {
    const std::array<int, 4> p = face.at(0.5f, v);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p[k], red.rgba[static_cast<std::size_t>(k)]) << v << " " << k;
  }
  EXPECT_EQ(face.at(0.0f, 0.0f)[3], 0) << "a rounded corner is clear";
  EXPECT_EQ(face.at(0.99f, 0.99f)[3], 0);
  const std::array<int, 4> middle = face.at(0.5f, 0.5f);
  EXPECT_GT(brightness(face.at(0.2f, 0.12f)), brightness(middle) + 30) << "the top is lit";
  const std::array<int, 4> bottom = face.at(0.5f, 0.91f);
  EXPECT_EQ(bottom[3], 255);
  EXPECT_LT(brightness(bottom), brightness(middle) - 30) << "no dark band along the bottom";
}

TEST(GuiArt, ThePlayStatusBadgeIsAWhiteTrianglePointingRightOnARoundGreenButton) {
  const Rgba badge = load(GuiPack::playStatusBadge());
  ASSERT_GT(badge.width, 32);
  const auto green = [](const std::array<int, 4>& p) {
    return p[3] == 255 && p[1] > p[0] + 60 && p[1] > p[2] + 40;
  };
  const auto white = [](const std::array<int, 4>& p) {
    return p[3] == 255 && p[0] > 230 && p[1] > 230 && p[2] > 230;
  };
  struct Spot {
    float u, v;
    const char* what;
  };
  // The triangle's broad left side spans top to bottom, its tip only the
  // middle: it points right.
  for (const Spot& spot :
       {Spot{0.5f, 0.5f, "white"}, Spot{0.42f, 0.33f, "white"}, Spot{0.42f, 0.67f, "white"},
        Spot{0.68f, 0.5f, "white"}, Spot{0.68f, 0.33f, "green"}, Spot{0.68f, 0.67f, "green"},
        Spot{0.28f, 0.5f, "green"}, Spot{0.82f, 0.5f, "green"}, Spot{0.5f, 0.8f, "green"}}) {
    SCOPED_TRACE(std::to_string(spot.u) + "," + std::to_string(spot.v));
    const std::array<int, 4> p = badge.at(spot.u, spot.v);
    if (std::string(spot.what) == "white") {
      EXPECT_TRUE(white(p)) << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
    } else {
      EXPECT_TRUE(green(p)) << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
    }
  }
  // Round: its square's corners are clear, the table shows there.
  for (const auto& [u, v] : {std::pair{0.05f, 0.05f}, {0.95f, 0.05f}, {0.05f, 0.95f}, {0.95f, 0.95f}})
    EXPECT_EQ(badge.at(u, v)[3], 0) << u << "," << v;
}

// A race arrow: the player's colour over a shaft at the left and a head
// broader than it at the right, narrowing to its tip; lit above the middle,
// shaded below; a dark rim between it and the clear ground around it.
TEST(GuiArt, ARaceArrowPointsRightInItsPlayersColourInsideADarkRim) {
  for (const std::array<std::uint8_t, 3> colour : GuiPack::kRaceArrowColours) {
    SCOPED_TRACE(std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," +
                 std::to_string(colour[2]));
    const Rgba arrow = load(GuiPack::raceArrow(colour));
    ASSERT_GT(arrow.width, 32);
    // Near the player's colour: the strongest channel the same, no channel
    // far from it.
    const auto playerColour = [&](const std::array<int, 4>& p) {
      if (p[3] != 255) return false;
      int off = 0;
      for (int k = 0; k < 3; ++k) off = std::max(off, std::abs(p[k] - colour[static_cast<std::size_t>(k)]));
      return off <= 70;
    };
    // The rows of the player's colour in a column.
    const auto height = [&](float u) {
      int n = 0;
      for (int y = 0; y < arrow.height; ++y)
        n += playerColour(arrow.at(u, static_cast<float>(y) / static_cast<float>(arrow.height))) ? 1 : 0;
      return n;
    };
    const int shaft = height(0.25f), head = height(0.55f), tip = height(0.82f);
    EXPECT_GT(shaft, arrow.height / 8) << "no shaft";
    EXPECT_GT(head, shaft * 2) << "no head broader than the shaft";
    EXPECT_GT(tip, 0);
    EXPECT_LT(tip, head / 2) << "the head does not narrow to a tip on the right";
    EXPECT_EQ(height(0.02f), 0) << "the arrow points right: nothing beyond its shaft's end";
    // Lit above the middle, shaded below it.
    EXPECT_GT(brightness(arrow.at(0.25f, 0.41f)), brightness(arrow.at(0.25f, 0.58f)) + 40);
    // A dark rim around the head, then the clear ground.
    const std::array<int, 4> rim = arrow.at(0.5f, 0.145f);
    EXPECT_GT(rim[3], 200);
    EXPECT_LT(brightness(rim), brightness(arrow.at(0.55f, 0.45f)) - 150) << "no dark rim";
    for (const auto& [u, v] : {std::pair{0.02f, 0.02f}, {0.98f, 0.02f}, {0.25f, 0.15f}, {0.25f, 0.85f}})
      EXPECT_EQ(arrow.at(u, v)[3], 0) << u << "," << v;
  }
}

TEST(GuiArt, TheFocusFramesTheButtonAndLeavesItsMiddleClear) {
  const Rgba focus = load(GuiPack::focusTexture());
  ASSERT_GT(focus.width, 32);
  EXPECT_EQ(focus.at(0.5f, 0.5f)[3], 0) << "the caption under the focus stays in sight";
  EXPECT_EQ(focus.at(0.3f, 0.5f)[3], 0);
  for (const auto& [u, v] : {std::pair{0.058f, 0.5f}, {0.5f, 0.058f}, {0.94f, 0.5f}, {0.5f, 0.94f}}) {
    const std::array<int, 4> edge = focus.at(u, v);
    EXPECT_GT(edge[3], 200) << u << "," << v;
    EXPECT_GT(edge[0], 200) << "yellow";
    EXPECT_GT(edge[1], 180);
    EXPECT_LT(edge[2], 100);
  }
}

TEST(GuiArt, AnEmptyCellIsADimSlotTheGridShowsThrough) {
  const Rgba cell = load(GuiPack::emptyCellTexture());
  ASSERT_GT(cell.width, 32);
  const std::array<int, 4> middle = cell.at(0.5f, 0.5f);
  EXPECT_GT(middle[3], 0);
  EXPECT_LT(middle[3], 200) << "see-through";
  EXPECT_LT(brightness(middle), 200) << "dim";
  EXPECT_EQ(cell.at(0.01f, 0.01f)[3], 0);
}

}  // namespace

// The chrome's symbols: white where the shape is (the house's roof and
// walls with the door open between them, the arrow's head and shaft),
// clear around it so that the button's face shows, and told apart.
TEST(GuiArt, HomeIsAHouseWithADoorAndBackAnArrowPointingLeft) {
  const Rgba home = load(GuiPack::homeIcon()), back = load(GuiPack::backIcon());
  ASSERT_GT(home.width, 32);
  ASSERT_GT(back.width, 32);
  const auto white = [](const std::array<int, 4>& p) {
    return p[3] == 255 && p[0] == GuiPack::kChromeIconColour[0] && p[1] == GuiPack::kChromeIconColour[1] &&
           p[2] == GuiPack::kChromeIconColour[2];
  };
  for (const Rgba* icon : {&home, &back}) {
    EXPECT_EQ(icon->at(0.02f, 0.02f)[3], 0) << "the face shows around the symbol";
    EXPECT_EQ(icon->at(0.95f, 0.05f)[3], 0);
    EXPECT_EQ(icon->at(0.5f, 0.92f)[3], 0);
  }
  EXPECT_TRUE(white(home.at(0.5f, 0.35f))) << "the roof";
  EXPECT_TRUE(white(home.at(0.36f, 0.7f))) << "a wall";
  EXPECT_TRUE(white(home.at(0.64f, 0.7f)));
  EXPECT_FALSE(white(home.at(0.5f, 0.72f))) << "the door";
  EXPECT_TRUE(white(back.at(0.6f, 0.5f))) << "the shaft";
  EXPECT_TRUE(white(back.at(0.3f, 0.43f))) << "the head";
  EXPECT_TRUE(white(back.at(0.3f, 0.57f)));
  EXPECT_FALSE(white(back.at(0.7f, 0.35f))) << "the head points left";
}

namespace {

// The share of a symbol's pixels that are drawn fully in the chrome's
// colour.
double inkShare(const Rgba& icon) {
  int ink = 0;
  for (std::size_t i = 0; i + 3 < icon.pixels.size(); i += 4)
    if (icon.pixels[i + 3] == 255 && icon.pixels[i] == GuiPack::kChromeIconColour[0]) ++ink;
  return static_cast<double>(ink) / (static_cast<double>(icon.pixels.size()) / 4.0);
}

}  // namespace

// The shortcut symbols: each a shape in the chrome's colour (neither a
// dot nor a filled square) on a clear ground the face shows through, and
// no two alike; the cup and the bars by their telling parts.
TEST(GuiArt, EveryShortcutHasItsOwnSymbolOnAClearGround) {
  std::vector<Rgba> icons;
  for (const GuiPack::ShortcutIcon& shortcut : GuiPack::kShortcutIcons) {
    SCOPED_TRACE(shortcut.texture);
    icons.push_back(load(shortcut.draw()));
    const Rgba& icon = icons.back();
    ASSERT_GT(icon.width, 32);
    for (const auto& corner : {icon.at(0.02f, 0.02f), icon.at(0.97f, 0.02f), icon.at(0.02f, 0.97f)})
      EXPECT_EQ(corner[3], 0) << "the face shows around the symbol";
    const double share = inkShare(icon);
    EXPECT_GT(share, 0.06) << "too little to tell";
    EXPECT_LT(share, 0.5) << "a blot, not a symbol";
    for (std::size_t i = 0; i + 1 < icons.size(); ++i)
      EXPECT_NE(icons[i].pixels, icon.pixels) << "the same as " << GuiPack::kShortcutIcons[i].texture;
  }
  const auto ink = [](const Rgba& icon, float u, float v) { return icon.at(u, v)[3] == 255; };
  const Rgba& trophies = icons[1];
  EXPECT_TRUE(ink(trophies, 0.5f, 0.3f)) << "the cup";
  EXPECT_TRUE(ink(trophies, 0.5f, 0.73f)) << "its base";
  EXPECT_FALSE(ink(trophies, 0.25f, 0.7f)) << "clear beside the stem";
  const Rgba& bars = icons[2];
  EXPECT_TRUE(ink(bars, 0.5f, 0.3f)) << "the middle bar stands tallest";
  EXPECT_FALSE(ink(bars, 0.29f, 0.4f)) << "the left bar is lower";
  EXPECT_TRUE(ink(bars, 0.29f, 0.7f));
}

// A trophy is a cup on a clear square: golden once unlocked; locked, the
// same cup without colour and a dark padlock over its foot.
TEST(GuiArt, ATrophyIsAGoldenCupAndALockedOneGreyWithAPadlock) {
  const Rgba gold = load(GuiPack::trophyCup(false));
  const Rgba locked = load(GuiPack::trophyCup(true));
  ASSERT_GT(gold.width, 32);
  ASSERT_EQ(locked.width, gold.width);
  const auto chroma = [](const std::array<int, 4>& p) {
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
  };
  for (const Rgba* cup : {&gold, &locked}) {
    for (const auto& corner : {cup->at(0.02f, 0.02f), cup->at(0.97f, 0.02f), cup->at(0.02f, 0.97f)})
      EXPECT_EQ(corner[3], 0) << "the tile shows around the cup";
    for (const auto& ink : {cup->at(0.42f, 0.42f), cup->at(0.5f, 0.58f), cup->at(0.4f, 0.8f)})
      EXPECT_GT(ink[3], 200) << "the bowl, the stem and the foot";
  }
  const std::array<int, 4> bowl = gold.at(0.42f, 0.42f);
  EXPECT_GT(bowl[0], bowl[1]);
  EXPECT_GT(bowl[1], bowl[2] + 60) << "golden";
  const std::array<int, 4> grey = locked.at(0.42f, 0.42f);
  EXPECT_LE(chroma(grey), 24) << "greyed";
  const std::array<int, 4> lock = locked.at(0.62f, 0.82f);
  EXPECT_EQ(lock[3], 255);
  EXPECT_LT(brightness(lock), brightness(grey) - 60) << "the padlock's dark body over the foot";
  EXPECT_GT(chroma(gold.at(0.62f, 0.82f)), 60) << "unlocked, the foot is golden there: no lock";
}

// The pressed look darkens the face it lies on, most along the top edge as
// if pushed in, and leaves the corners clear so the face's shape stays.
TEST(GuiArt, ThePressedLookDarkensTheFaceDeepestAtTheTop) {
  const Rgba pressed = load(GuiPack::pressedTexture());
  ASSERT_GT(pressed.width, 32);
  EXPECT_EQ(pressed.at(0.01f, 0.01f)[3], 0) << "the corners stay clear";
  const auto top = pressed.at(0.5f, 0.12f), middle = pressed.at(0.5f, 0.5f), bottom = pressed.at(0.5f, 0.85f);
  EXPECT_LT(brightness(middle), 60) << "a shade, not a light";
  EXPECT_GT(middle[3], 60) << "too faint to tell from the normal face";
  EXPECT_GT(top[3], middle[3]);
  EXPECT_GT(middle[3], bottom[3]);
}

// A description page's sheet, for both pages: its kit colour flat across
// the band where the description's text sits (the whole band, so a text
// anywhere on it reads alike), lit towards its top and shaded towards its
// bottom, an opaque sheet with clear rounded corners, and its "i" badge
// light in the top left corner. It is as tall as the page's aspect asks.
TEST(GuiArt, ADescriptionPageIsAFramedSheetFlatWhereItsTextSits) {
  const GuiPack::KitTexture pages[] = {{"teal.jyt", {24, 132, 142, 255}},
                                       {"orange.jyt", {230, 130, 20, 255}}};
  for (const GuiPack::KitTexture& kitColour : pages) {
    SCOPED_TRACE(kitColour.file);
    const Rgba page = load(GuiPack::infoPageTexture(kitColour, 1.5f));
    ASSERT_GT(page.width, 32);
    EXPECT_NEAR(static_cast<double>(page.height) / page.width, 1.5, 0.02);
    for (const float u : {0.2f, 0.5f, 0.8f})
      for (const float v : {0.3f, 0.5f, 0.7f}) {
        const std::array<int, 4> p = page.at(u, v);
        for (int k = 0; k < 4; ++k)
          EXPECT_EQ(p[k], kitColour.rgba[static_cast<std::size_t>(k)]) << u << "," << v;
      }
    EXPECT_EQ(page.at(0.0f, 0.0f)[3], 0) << "a rounded corner is clear";
    EXPECT_EQ(page.at(0.99f, 0.995f)[3], 0);
    const std::array<int, 4> middle = page.at(0.5f, 0.5f);
    EXPECT_GT(brightness(page.at(0.5f, 0.06f)), brightness(middle) + 30) << "lit along the top";
    EXPECT_LT(brightness(page.at(0.5f, 0.96f)), brightness(middle) - 30) << "shaded along the bottom";
    EXPECT_GT(brightness(page.at(0.1f, 0.1f / 1.5f)), brightness(middle) + 100) << "no badge";
  }
}

// The page mark: an opaque sky-blue bar across its middle, clear at its
// rounded ends.
TEST(GuiArt, ThePageMarkIsALitBarWithRoundEnds) {
  const Rgba mark = load(GuiPack::pageMark());
  ASSERT_GT(mark.width, 32);
  EXPECT_EQ(mark.width, 4 * mark.height);
  const std::array<int, 4> middle = mark.at(0.5f, 0.5f);
  EXPECT_EQ(middle[3], 255);
  EXPECT_GT(middle[2], middle[0] + 60) << "blue, not the focus's yellow";
  EXPECT_EQ(mark.at(0.0f, 0.0f)[3], 0);
  EXPECT_EQ(mark.at(0.995f, 0.95f)[3], 0);
}

TEST(GuiArt, AResultRowIsALightGreyBarLitAtTheTopShadedAtTheBottomWithRoundClearEnds) {
  // Grey, so that the player's colour tints it; light, so that the tint
  // stays strong over the middle where the name and score stand.
  const Rgba row = load(GuiPack::resultRowPlate(6.0f));
  ASSERT_GT(row.width, 4 * row.height);
  const std::array<int, 4> middle = row.at(0.5f, 0.5f);
  EXPECT_EQ(middle[3], 255);
  EXPECT_EQ(middle[0], middle[1]);
  EXPECT_EQ(middle[1], middle[2]);
  EXPECT_GE(middle[0], 180);
  EXPECT_EQ(row.at(0.0f, 0.0f)[3], 0) << "a round end is clear in its corner";
  EXPECT_EQ(row.at(0.999f, 0.999f)[3], 0);
  EXPECT_GT(brightness(row.at(0.5f, 0.15f)), brightness(middle) + 30) << "no light along the top";
  EXPECT_LT(brightness(row.at(0.5f, 0.85f)), brightness(middle) - 60) << "no shade along the bottom";
  EXPECT_LT(brightness(row.at(0.006f, 0.5f)), brightness(middle) - 150) << "no dark rim round the end";
}

TEST(GuiArt, AMedalIsAMetalDiscOnARibbonWithItsPlaceStruckIn) {
  constexpr std::array<std::uint8_t, 3> kGold = {236, 188, 40};
  std::vector<Rgba> medals;
  for (int place = 1; place <= 3; ++place) {
    SCOPED_TRACE(place);
    const Rgba medal = load(GuiPack::placeMedal(kGold, place));
    ASSERT_GE(medal.width, 32);
    EXPECT_EQ(medal.at(0.02f, 0.98f)[3], 0) << "the square's corner is clear";
    const std::array<int, 4> ribbon = medal.at(0.24f, 0.1f);
    EXPECT_GT(ribbon[2], ribbon[0] + 60) << "no blue ribbon above the disc";
    const std::array<int, 4> metal = medal.at(0.5f, 0.88f);
    EXPECT_GT(metal[0], 150) << "no metal below the digit";
    EXPECT_GT(metal[0], metal[2] + 80);
    // The digit: dark strokes across the disc's middle.
    int dark = 0;
    for (float v = 0.5f; v < 0.76f; v += 0.02f)
      for (float u = 0.39f; u < 0.61f; u += 0.02f) dark += brightness(medal.at(u, v)) < 300 ? 1 : 0;
    EXPECT_GE(dark, 10) << "no place struck in the disc";
    medals.push_back(medal);
  }
  // Each place its own digit.
  for (std::size_t a = 0; a < medals.size(); ++a)
    for (std::size_t b = a + 1; b < medals.size(); ++b)
      EXPECT_NE(medals[a].pixels, medals[b].pixels) << a << b;
}

// The menus draw their art smaller than it is painted, so each painted
// texture carries its whole mip chain (a renderer filtering a minified
// texture without one reads every texel under a pixel).
TEST(GuiArtMips, ThePaintedTexturesCarryTheirWholeMipChain) {
  const GuiPack::KitTexture& red = kit("gui_button.jyt");
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> art = {
      {"button", GuiPack::paintedTexture(red, GuiPack::ArtStyle::button)},
      {"panel", GuiPack::paintedTexture(red, GuiPack::ArtStyle::panel)},
      {"focus", GuiPack::focusTexture()},
      {"home", GuiPack::homeIcon()},
      {"backdrop", GuiPack::menuBackdrop(red)},
  };
  for (const auto& [name, bytes] : art) {
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    Jy::SharedPointer<Jy::Texture> loaded(Jy::BitmapLoader::sloadTexture(stream, nullptr, nullptr));
    const auto* texture = dynamic_cast<const Jy::PlaneTexture*>(loaded.get());
    ASSERT_NE(texture, nullptr) << name;
    EXPECT_GT(texture->nMipmaps, 1) << name;
    EXPECT_EQ(texture->nMipmaps, Jy::fullMipChainLength(texture->width, texture->height)) << name;
  }
}

// A social trophy group's picture in the trophy screen's strip: the menus'
// raised face in the group's colour (lit along its top, shaded along its
// foot) with the white cup on it, so no two groups look like flat squares.
TEST(GuiArt, ATrophyGroupIsARaisedFaceOfItsColourWithTheCupOnIt) {
  const std::array<std::uint8_t, 3> gold = {200, 170, 40}, orange = {200, 110, 30};
  const Rgba first = load(GuiPack::trophyGroupIcon(gold));
  const Rgba second = load(GuiPack::trophyGroupIcon(orange));
  ASSERT_GT(first.width, 32);
  ASSERT_EQ(second.width, first.width);
  EXPECT_NE(first.pixels, second.pixels);
  const auto white = [](const std::array<int, 4>& p) { return p[3] == 255 && std::min({p[0], p[1], p[2]}) >= 240; };
  for (const auto& [icon, colour] : {std::pair{&first, gold}, std::pair{&second, orange}}) {
    SCOPED_TRACE(colour[1]);
    EXPECT_EQ(icon->at(0.005f, 0.005f)[3], 0) << "clear corners";
    // The face's own colour beside the cup's stem, opaque.
    const std::array<int, 4> face = icon->at(0.2f, 0.6f);
    EXPECT_EQ(face[3], 255);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(face[c], colour[static_cast<std::size_t>(c)], 12) << c;
    EXPECT_GT(brightness(icon->at(0.5f, 0.1f)), brightness(face) + 30) << "lit along its top";
    EXPECT_LT(brightness(icon->at(0.2f, 0.9f)), brightness(face) - 30) << "shaded along its foot";
    EXPECT_TRUE(white(icon->at(0.5f, 0.3f))) << "the cup";
    EXPECT_TRUE(white(icon->at(0.5f, 0.73f))) << "its base";
    EXPECT_FALSE(white(icon->at(0.25f, 0.7f))) << "the face beside the stem";
  }
}
