/*
 * Lays out the table's on-screen elements. set and get pack and unpack the profile's 16-bit layout
 * code. The large get fills a TableHudLayoutData with pixel places for the dot-matrix display, its
 * text, the icons, the picture-in-picture, the corner and side panels, the centre message, the
 * markers, the reserved squares and the multiplayer bar. It takes the render target's safe-frame
 * edges, then the largest display size class that fits, then sets defaults, applies the rules of
 * the display's position and finally hides what is off. fittedSize runs the same fitting on its
 * own.
 */
#include "table/TableHudLayout.h"

#include <algorithm>
#include <cmath>

#include "shell/DisplayManager.h"
#include "shell/PlatformHelpers.h"

// Null is read as place 0, which get puts at the right edge, 10 pixels below half the height.
const std::int32_t* TableHudLayout::launchButtonPosition = nullptr;

namespace {

using Data = TableHudLayoutData;
constexpr std::int32_t kHidden = Data::hidden;

// Targets 3 to 5 lay out in this fixed 854 by 480 frame instead of at the display's size.
constexpr std::int32_t kFixedWidth = 854;
constexpr std::int32_t kFixedHeight = 480;
constexpr std::int32_t kSidePanelWidth = 268;
constexpr std::int32_t kSquare = 240;

// The launch button's places.
constexpr std::int32_t kLaunchLeft = 1;
constexpr std::int32_t kLaunchTop = 3;
constexpr std::int32_t kLaunchBottom = 4;

// A size class from anywhere, as an index of the size tables.
std::int32_t sizeClass(std::int32_t size) { return std::clamp(size, 0, 3); }

// The margin of a safe frame: half of percent of the size, rounded up. The
// profile keeps the percent in a byte; anything else is taken inside that.
std::int32_t margin(float percent, std::int32_t size) {
  // For example, 5 percent of 854 gives 4270 / 200 = 21 pixels on each side. A NaN or infinite
  // percent counts as 0.
  if (!std::isfinite(percent)) percent = 0.0f;
  percent = std::clamp(percent, 0.0f, 255.0f);
  return static_cast<std::int32_t>(std::ceil(percent * static_cast<float>(size))) / 200;
}

// The part of the screen a target lays out in, inside the safe frame.
struct Edges {
  // W and H are the frame's size, L and M its left and right bounds, and T and B its top and
  // bottom, all in pixels.
  std::int32_t W, H, L, M, T, B;
};

Edges edgesOf(TableRenderTarget target, float safeFrameX, float safeFrameY) {
  std::int32_t t = static_cast<std::int32_t>(target);
  // Targets outside 0..5 count as 0. Targets 1 and 4 take the left half and targets 2 and 5 the
  // right half: at W 854 with a 21-pixel margin, target 1 gets L 21 and M 406.
  if (t < 0 || t > 5) t = 0;
  const bool fixedFrame = t >= 3;
  Edges e{};
  e.W = fixedFrame ? kFixedWidth : displayManager.mWidth;
  e.H = fixedFrame ? kFixedHeight : displayManager.mHeight;
  const std::int32_t Gx = margin(safeFrameX, e.W);
  const std::int32_t Gy = margin(safeFrameY, e.H);
  e.L = Gx;
  e.M = e.W - Gx;
  e.T = Gy;
  e.B = e.H - Gy;
  if (t == 1 || t == 4) e.M -= e.W / 2;
  if (t == 2 || t == 5) e.L += e.W / 2;
  return e;
}

// Position 7 has no placement of its own: it is laid out as 0.
std::int32_t placement(std::int32_t position) {
  return position < TableHudLayout::centredPosition || position > 6 ? 0 : position;
}

// Free pixels between the display and an icon of its row.
constexpr std::int32_t kIconGap = 10;

// The top centre's x: pushed left of the camera icon, then of the third
// icon, where the centred display would reach them.
std::int32_t topCentreX(const Edges& e, std::int32_t w, std::int32_t P) {
  // With L 0, M 854 and P 74, the camera icon starts at A1 = 696 and the third icon at A2 = 612. A
  // 300-pixel display centres at 277 and ends at 577, clear of both. A 400-pixel display centres
  // at 227 and ends at 627, past A2, so it moves to 612 - 400 - 10 = 202.
  const std::int32_t A1 = e.M - 2 * P - 10;
  const std::int32_t A2 = e.M - 3 * P - 20;
  const std::int32_t xc = (e.M + e.L - w) / 2;
  const std::int32_t x1 = A1 < xc + w ? A1 - w - 10 : xc;
  return A2 < x1 + w ? A2 - w - 10 : x1;
}

// The edge margin of the centred positions' icon row: 20 pixels, less on a
// screen too narrow for the camera and pause icons to keep them apart.
std::int32_t iconRowMargin(const Edges& e, std::int32_t P) {
  // For example, with M - L 854 and P 74, (854 - 148 - 10) / 2 = 348, which is capped to 20.
  return std::clamp((e.M - e.L - 2 * P - kIconGap) / 2, 0, 20);
}

// Whether a display w pixels wide, at its place in the icons' row, leaves
// the camera and pause icons free; a display out of their row always does.
bool besideIcons(std::int32_t position, std::int32_t w, const Edges& e, std::int32_t P, std::int32_t Q) {
  // Position 0 must end before the camera icon at M - 2P - 10. Position 2, whose icons move to the
  // left edge, must start after them. Position 5 must fit between the camera icon on the left and
  // the pause icon on the right, each iconRowMargin in from the edge.
  switch (position) {
    case 0:
      return e.L + Q + w + kIconGap <= e.M - 2 * P - 10;
    case 1:
      return topCentreX(e, w, P) >= e.L;
    case 2:
      return e.M - w - Q >= e.L + 2 * P + 10 + kIconGap;
    case 5: {
      const std::int32_t xc = (e.M + e.L - w) / 2;
      const std::int32_t edge = iconRowMargin(e, P);
      return xc >= e.L + edge + P + kIconGap && xc + w + kIconGap <= e.M - P - edge;
    }
    default:
      return true;
  }
}

// The largest class up to `size` that the screen has room for (see
// `TableHudLayout::fittedSize`).
std::int32_t fitClass(std::int32_t size, std::int32_t position, const Edges& e, std::int32_t s1,
                      std::int32_t P, std::int32_t Q) {
  // Classes 0 and 1 and an empty screen are returned as given, so a hidden display stays hidden.
  // Widths scale by s1 / 256.
  if (size <= 1 || e.W <= 0 || e.H <= 0) return size;
  auto width = [s1](std::int32_t k) { return TableHudLayout::dotMatrixWidths[k] * s1 >> 8; };
  auto inside = [&](std::int32_t k) { return width(k) + Q <= e.M - e.L; };
  for (std::int32_t k = size; k >= 1; --k) {
    if (inside(k) && besideIcons(position, width(k), e, P, Q)) return k;
  }
  // The icons' row has no room for any: the display goes below them.
  for (std::int32_t k = size; k >= 1; --k) {
    if (inside(k)) return k;
  }
  return 1;
}

}  // namespace

std::int32_t TableHudLayout::fittedSize(bool dmVisible, TableRenderTarget target, bool inset) const {
  const std::int32_t uncapped = sizeClass(dmSize);
  // Class 3 is allowed only while the display is visible. P is the icon size and Q the inset, both
  // scaled by s1 / 256.
  const std::int32_t size = uncapped == 3 && !dmVisible ? 2 : uncapped;
  const std::int32_t s1 = displayManager.guiScale();
  return fitClass(size, placement(dmPosition), edgesOf(target, safeFrameX, safeFrameY), s1, 74 * s1 >> 8,
                  inset ? 100 * s1 >> 8 : 0);
}

void TableHudLayout::set(unsigned short code) {
  // Bits 0-2 hold the position, 3-4 the size, 9 the fixed pip viewport, 10-11 the panel style,
  // 12-13 the pip mode and 14 the notify window; bits 5-8 and 15 are not read. For example, 26
  // gives position 2 and size 3.
  dmPosition = code & 7;
  dmSize = (code >> 3) & 3;
  pipFixedViewport = (code >> 9) & 1;
  panelStyle = (code >> 10) & 3;
  pipMode = (code >> 12) & 3;
  notifyWindow = (code >> 14) & 1;
}

unsigned short TableHudLayout::get() const {
  // Masks each field to its width and shifts it back, so get after set returns the code with the
  // unread bits cleared.
  const std::uint32_t code =
      (static_cast<std::uint32_t>(dmPosition) & 7) | (static_cast<std::uint32_t>(dmSize) & 3) << 3 |
      (static_cast<std::uint32_t>(pipFixedViewport) & 1) << 9 |
      (static_cast<std::uint32_t>(panelStyle) & 3) << 10 | (static_cast<std::uint32_t>(pipMode) & 3) << 12 |
      (static_cast<std::uint32_t>(notifyWindow) & 1) << 14;
  return static_cast<unsigned short>(code);
}

float TableHudLayout::multiScale() const {
  return static_cast<float>(dotMatrixWidths[sizeClass(dmSize)]) / 512.0f;
}

void TableHudLayout::rotate(int width, int height, int& x, int& y) const {
  (void)width;
  (void)height;
  (void)x;
  (void)y;
}

void TableHudLayout::get(TableHudLayoutData& out, TableRenderTarget target, bool dmVisible,
                         bool reserveSquares, bool pipAllowed, bool multiPlayer, int gameType,
                         std::uint32_t cornerMask, bool inset, std::uint8_t markers,
                         bool noGameTypeOffset) const {
  // Uses the same target clamp as edgesOf; fixedFrame chooses the pip sizes below.
  std::int32_t t = static_cast<std::int32_t>(target);
  if (t < 0 || t > 5) t = 0;
  const bool fixedFrame = t >= 3;
  const Edges edges = edgesOf(target, safeFrameX, safeFrameY);
  const std::int32_t W = edges.W;
  const std::int32_t H = edges.H;
  const std::int32_t L = edges.L;
  const std::int32_t M = edges.M;
  const std::int32_t T = edges.T;
  const std::int32_t B = edges.B;

  std::int32_t Cw = 0;
  std::int32_t Ch = 0;
  // Style 1 uses 100 by 72 corner panels, and styles 2 and 3 use 200 by 144. Any other style has
  // no panels and clears cornerMask, so no corner rule applies.
  if (panelStyle == 1) {
    Cw = 100;
    Ch = 72;
  } else if (panelStyle == 2 || panelStyle == 3) {
    Cw = 200;
    Ch = 144;
  } else {
    cornerMask = 0;
  }
  auto corner = [cornerMask](std::int32_t i) { return (cornerMask >> i & 1u) != 0; };

  const std::int32_t position = placement(dmPosition);
  // s1 is the gui scale, with 256 as 1.0, and s2 equals it. P, the icon size, is 74 pixels at that
  // scale, and Q, the inset, is 100 or 0.
  const std::int32_t s1 = displayManager.guiScale();
  const std::int32_t s2 = s1;
  const std::int32_t P = 74 * s2 >> 8;
  const std::int32_t Q = inset ? 100 * s1 >> 8 : 0;

  const std::int32_t uncapped = sizeClass(dmSize);
  const std::int32_t E = fitClass(uncapped == 3 && !dmVisible ? 2 : uncapped, position, edges, s1, P, Q);
  // shown needs a nonzero class and a visible display, but E alone still decides the widths and
  // offsets below.
  const bool shown = E != 0 && dmVisible;

  const std::int32_t w = dotMatrixWidths[E] * s1 >> 8;
  std::int32_t h = dotMatrixHeights[E] * s1 >> 8;
  // A main screen scale of 2 adds 20 pixels of height.
  if (mainScreenScale == 2.0f) h += 20;
  // A display the icons' row has no room for goes below the icons.
  const bool belowIcons = shown && !besideIcons(position, w, edges, P, Q);
  // drop moves a display that does not fit beside the icons down past them, by P + 10.
  const std::int32_t drop = belowIcons ? P + kIconGap : 0;
  // U acts as the pip's height: it hides the pip above the top, stacks the side panel under it and
  // lifts the bottom pip. V is the pip's default x.
  const std::int32_t U = fixedFrame ? 128 : 190;
  const std::int32_t V = fixedFrame ? M - 222 : M - 330;

  std::int32_t d = 0;
  // d makes room for a multiplayer bar by moving the corner panels and lifting the bottom display.
  // Game types 1 and -1 take 20 * E below size 2 and 40 * E from size 2 on; other nonzero types
  // take 20 * E, and type 0 takes none.
  if (gameType == 1 || gameType == -1) {
    d = noGameTypeOffset ? 0 : (dmSize < 2 ? 20 * E : 40 * E);
  } else if (gameType != 0) {
    d = noGameTypeOffset ? 0 : 20 * E;
  }
  // s1 >> 8 is the whole part of the scale, so d is unchanged at 256 and 384, doubled at 512 and
  // zero below 256.
  d *= s1 >> 8;

  const std::int32_t A1 = M - 2 * P - 10;
  const std::int32_t A2 = M - 3 * P - 20;
  const std::int32_t xc = (M + L - w) / 2;
  const std::int32_t below = shown ? h + E : 0;
  const std::int32_t shownH = shown ? h : 0;
  // The side panel starts below the display when the display's x lies within 268 pixels of the
  // left edge; otherwise it starts at the top.
  auto sideY = [&](std::int32_t displayX) {
    return displayX < L + kSidePanelWidth ? T + drop + h + 10 : T;
  };
  const bool pipOn = pipAllowed && pipMode != 0;

  // Defaults before the position rules.
  out[Data::pipX] = V;
  out[Data::pipHiddenY] = -30 - U;
  out[Data::pipShownY] = T;
  out[Data::cornerX + 0] = L;
  out[Data::cornerX + 1] = M - Cw;
  out[Data::cornerX + 2] = L;
  out[Data::cornerX + 3] = M - Cw;
  out[Data::cornerY + 0] = T;
  out[Data::cornerY + 1] = T;
  out[Data::cornerY + 2] = B - Ch;
  out[Data::cornerY + 3] = B - Ch;
  out[Data::pauseIconX] = M - P;
  out[Data::pauseIconY] = T;
  out[Data::cameraIconX] = A1;
  out[Data::cameraIconY] = T;
  out[Data::thirdIconX] = A2;
  out[Data::thirdIconY] = T;
  const std::int32_t launchAt = launchButtonPosition != nullptr ? *launchButtonPosition : 0;
  if (launchAt == kLaunchBottom) {
    out[Data::launchButtonX] = W / 2;
    out[Data::launchButtonY] = B - P;
  } else if (launchAt == kLaunchTop) {
    out[Data::launchButtonX] = W / 2;
    out[Data::launchButtonY] = T + P;
  } else if (launchAt == kLaunchLeft) {
    out[Data::launchButtonX] = L + P + 20;
    out[Data::launchButtonY] = H / 2 + 10;
  } else {
    out[Data::launchButtonX] = M - P - 20;
    out[Data::launchButtonY] = H / 2 + 10;
  }
  // Markers default to near the bottom, and the bottom positions move them near the top.
  std::int32_t markerY = B - 80;

  std::int32_t dmX = 0;
  std::int32_t dmY = 0;
  std::int32_t textX = 0;
  std::int32_t textY = 0;
  std::int32_t sideX = L;
  std::int32_t sideHiddenX = -kSidePanelWidth;
  std::int32_t sidePanelY = T;
  // Positions 5 and 6 spread the icons along row y: camera at the left, pause at the right and the
  // third icon beside pause.
  auto iconRow = [&](std::int32_t y) {
    const std::int32_t edge = iconRowMargin(edges, P);
    out[Data::pauseIconX] = M - P - edge;
    out[Data::cameraIconX] = L + edge;
    out[Data::thirdIconX] = M - 2 * P - 30;
    out[Data::pauseIconY] = y;
    out[Data::cameraIconY] = y;
    out[Data::thirdIconY] = y;
  };
  // Codes 3 and 4: the text plane sits above the display.
  auto bottomTextY = [&]() {
    std::int32_t yb = B - h - Q;
    if (shown) {
      const float lift =
          static_cast<float>(dotMatrixWidths[uncapped]) / 512.0f * 90.0f - static_cast<float>(E);
      yb = static_cast<std::int32_t>(static_cast<float>(yb) - lift);
    }
    return yb;
  };
  // In multiplayer, a shown display also rises by d to leave room for the bar under it.
  const std::int32_t bottomDmY = B - h - Q - (shown && multiPlayer ? d : 0);

  // Each case places the display and its text, then moves the pip, corners and side panel out of
  // the way. Position 0 is top left, 1 top centre, 2 top right with the icons moved left, 3 bottom
  // left, 4 bottom right, 5 top centre with the icons beside it, and 6 and the centred default sit
  // at mid height.
  switch (position) {
    case 0:
      dmX = L + Q;
      dmY = T + drop;
      textX = L + Q;
      textY = dmY + below;
      out[Data::cornerY + 0] += drop + shownH + d;
      if (corner(1)) out[Data::pipShownY] = T + Ch;
      if (pipOn) {
        sideX = V;
        sideHiddenX = W;
        sidePanelY = out[Data::pipShownY] + U + 10;
      } else {
        sideX = M - kSidePanelWidth;
        sideHiddenX = W;
        sidePanelY = T + P + 10;
      }
      break;
    case 1: {
      // Below the icons the display is centred.
      const std::int32_t x2 = belowIcons ? xc : topCentreX(edges, w, P);
      dmX = x2;
      dmY = T + drop;
      textX = x2;
      textY = dmY + below;
      sidePanelY = sideY(x2);
      if (corner(1)) out[Data::pipShownY] = T + Ch;
      break;
    }
    case 2:
      dmX = M - w - Q;
      dmY = T + drop;
      out[Data::pauseIconX] = L;
      out[Data::cameraIconX] = L + P + 10;
      out[Data::thirdIconX] = L + 2 * P + 20;
      textX = dmX;
      textY = dmY + below;
      out[Data::pipX] = L;
      out[Data::cornerY + 1] += drop + shownH + d;
      if (corner(0)) out[Data::pipShownY] = T + Ch;
      sidePanelY = pipOn ? out[Data::pipShownY] + U + 10 : T + P + 10;
      break;
    case 3:
      dmX = L + Q;
      dmY = bottomDmY;
      textX = L + Q;
      textY = bottomTextY();
      // The bottom positions hide the pip below the screen and show it above the bottom edge,
      // higher by Ch when that corner panel is used.
      out[Data::pipHiddenY] = H + 10;
      out[Data::pipShownY] = B - U - (corner(3) ? Ch : 0);
      out[Data::cornerY + 2] -= shownH + d;
      out[Data::launchButtonY] -= 20;
      markerY = T + P + 80;
      sideX = M - kSidePanelWidth;
      sideHiddenX = W;
      sidePanelY = pipOn ? out[Data::pipShownY] - 210 : B - 200;
      break;
    case 4:
      dmX = M - w - Q;
      dmY = bottomDmY;
      textX = dmX;
      textY = bottomTextY();
      out[Data::pipX] = L;
      out[Data::pipHiddenY] = H + 10;
      out[Data::pipShownY] = B - U - (corner(2) ? Ch : 0);
      out[Data::cornerY + 3] -= shownH + d;
      out[Data::launchButtonY] -= 20;
      markerY = T + P + 80;
      sidePanelY = pipOn ? out[Data::pipShownY] - 210 : B - 200;
      break;
    case 5:
      dmX = xc;
      dmY = T + 20 + drop;
      // Beside the display the icons are centred on its height.
      iconRow(belowIcons ? T + 20 : std::max(T, T + 20 + (h - P) / 2));
      textX = xc;
      textY = dmY + below;
      sidePanelY = sideY(xc);
      if (corner(1)) out[Data::pipShownY] = T + Ch;
      break;
    case 6:
      dmX = xc;
      dmY = (H - h) / 2;
      iconRow(T + 20);
      textX = xc;
      textY = (H - h) / 2 + below;
      sidePanelY = sideY(xc);
      if (corner(1)) out[Data::pipShownY] = T + Ch;
      break;
    default:  // centred
      dmX = xc;
      dmY = (H - h) / 2;
      textX = xc;
      textY = (H - h) / 2 + below;
      sidePanelY = sideY(xc);
      out[Data::cornerY + 0] += shownH + d;
      if (corner(1)) out[Data::pipShownY] = T + 2 * Ch;
      break;
  }
  out[Data::multiTextX] = textX;
  out[Data::multiTextY] = textY;
  out[Data::sidePanelShownX] = sideX;
  out[Data::sidePanelHiddenX] = sideHiddenX;
  out[Data::sidePanelY] = sidePanelY;
  out[Data::sidePanelY + 1] = sidePanelY;

  // The centre message slides in from below when the display is at the top
  // centre or centre, else from above.
  out[Data::messageX] = W / 2;
  out[Data::messageX + 1] = W / 2;
  const bool fromBelow = position == 1 || position == 5 || position == 6 || position == centredPosition;
  out[Data::messageHiddenY] = fromBelow ? B + 120 : T - 120;
  out[Data::messageShownY] = fromBelow ? B - 65 : T + 65;

  // Finishing steps.
  if (E == 0) {
    dmX = kHidden;
    dmY = kHidden;
    for (std::int32_t slot = Data::sidePanelShownX; slot <= Data::sidePanelY + 1; ++slot) out[slot] = kHidden;
  }
  out[Data::dmX] = shown ? dmX : kHidden;
  out[Data::dmY] = shown ? dmY : kHidden;
  // dmY now points under the display, where the multiplayer bar goes.
  if (shown) dmY += h;

  // Marker bit 0 shows the left marker, 170 pixels in from L, and bit 1 shows the right one, 170
  // pixels in from M.
  out[Data::leftMarkerX] = (markers & 1) != 0 ? L + 170 : kHidden;
  out[Data::leftMarkerY] = (markers & 1) != 0 ? markerY : kHidden;
  out[Data::rightMarkerX] = (markers & 2) != 0 ? M - 170 : kHidden;
  out[Data::rightMarkerY] = (markers & 2) != 0 ? markerY : kHidden;

  if (!pipOn) out[Data::pipX] = kHidden;

  // Reserved squares are 240-pixel blocks in the bottom corners for positions 0 to 2 and in the
  // top corners otherwise. The corner panels on that side move clear of them, and for styles other
  // than 1 one bottom corner moves down 10.
  if (!reserveSquares) {
    out[Data::square1X] = kHidden;
    out[Data::square2X] = kHidden;
  } else {
    out[Data::square1X] = 0;
    out[Data::square2X] = W - kSquare;
    if (position >= 0 && position <= 2) {
      out[Data::square1Y] = H - kSquare;
      out[Data::square2Y] = H - kSquare;
      const std::int32_t bottom = H - Ch - (panelStyle == 2 ? 230 : 240);
      out[Data::cornerY + 2] = bottom;
      out[Data::cornerY + 3] = bottom;
    } else {
      out[Data::square1Y] = 0;
      out[Data::square2Y] = 0;
      const std::int32_t top = panelStyle == 1 ? 250 : 240;
      out[Data::cornerY + 0] = top;
      out[Data::cornerY + 1] = top;
      if (panelStyle != 1) out[position == 3 ? Data::cornerY + 2 : Data::cornerY + 3] += 10;
    }
  }

  // Classes 0 and 1 hide the multiplayer text.
  if (E <= 1) {
    out[Data::multiTextX] = kHidden;
    out[Data::multiTextY] = kHidden;
  }

  // Multiplayer puts the bar under the display, with a second row 10 * E lower from class 2 on,
  // and keeps only the corner panels whose mask bit is set. Single play hides all corner panels.
  if (multiPlayer) {
    out[Data::multiBarX] = dmX;
    out[Data::multiBarY] = dmY;
    out[Data::multiBarRow2Y] = E < 2 ? kHidden : dmY + 10 * E;
    for (std::int32_t i = 0; i < 4; ++i) {
      if (!corner(i)) out[Data::cornerX + i] = kHidden;
    }
  } else {
    out[Data::multiBarX] = kHidden;
    out[Data::multiBarRow2Y] = kHidden;
    for (std::int32_t i = 0; i < 4; ++i) out[Data::cornerX + i] = kHidden;
  }
}
