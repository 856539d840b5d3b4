#pragma once

#include <cstdint>

// Where the table's on-screen furniture goes. The player's choice is one
// 16-bit layout code in the profile:
//
//   bits 0-2   dot-matrix position (0-6; 7 is laid out as 0)
//   bits 3-4   dot-matrix size class (0 none, 1-3)
//   bit  9     picture-in-picture drawn into a fixed 854 x 480 viewport
//   bits 10-11 corner panel style (0 none, 1 small, 2 and 3 large)
//   bits 12-13 picture-in-picture mode (0 off)
//   bit  14    notification window on
//
// TableHudLayout unpacks and packs it, and turns it with the screen size, the
// safe frame and a few facts of the game into pixel positions for the HUD:
//
//     TableHudLayout layout;
//     layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
//     layout.safeFrameX = userProfile.safeframeX();
//     TableHudLayoutData data;
//     layout.get(data, TableRenderTarget::screen, true, false, false, false, 1, 0, false, 0, false);
//     if (data.isShown(TableHudLayoutData::dmX)) place(data[TableHudLayoutData::dmX], ...);

// Where a table is drawn. Targets 3 to 5 measure in a fixed 854 x 480 frame.
enum class TableRenderTarget : std::int32_t {
  screen = 0,
  leftHalf = 1,
  rightHalf = 2,
  fixedFrame = 3,
  fixedLeftHalf = 4,
  fixedRightHalf = 5,
};

// Pixel positions (x right, y down from the top left) of the HUD's nodes.
struct TableHudLayoutData {
  static constexpr std::int32_t slotCount = 42;
  // A slot holding this is hidden; the HUD hides a node whose x is below
  // hiddenBelow.
  static constexpr std::int32_t hidden = -1073741824;
  static constexpr std::int32_t hiddenBelow = -536870912;

  enum Slot : std::int32_t {
    dmX = 0,
    dmY = 1,
    pipX = 2,
    pipHiddenY = 3,
    pipShownY = 4,
    square1X = 5,
    square1Y = 6,
    square2X = 7,
    square2Y = 8,
    multiBarX = 9,
    multiBarY = 10,
    multiBarRow2Y = 11,
    cornerX = 12,  // four: top left, top right, bottom left, bottom right
    cornerY = 16,  // the same four
    multiTextX = 20,
    multiTextY = 21,
    sidePanelShownX = 22,
    sidePanelHiddenX = 23,
    sidePanelY = 24,  // 24 and 25
    cameraIconX = 26,
    cameraIconY = 27,
    pauseIconX = 28,
    pauseIconY = 29,
    launchButtonX = 30,
    launchButtonY = 31,
    thirdIconX = 32,
    thirdIconY = 33,
    leftMarkerX = 34,
    leftMarkerY = 35,
    rightMarkerX = 36,
    rightMarkerY = 37,
    messageX = 38,  // 38 and 39
    messageHiddenY = 40,
    messageShownY = 41,
  };

  std::int32_t slots[slotCount] = {};

  std::int32_t& operator[](std::int32_t slot) { return slots[slot]; }
  std::int32_t operator[](std::int32_t slot) const { return slots[slot]; }
  bool isShown(std::int32_t slot) const { return slots[slot] >= hiddenBelow; }
};

struct TableHudLayout {
  // Display sizes of the size classes in pixels at GUI scale 1.
  static constexpr std::int32_t dotMatrixWidths[4] = {0, 134, 262, 390};
  static constexpr std::int32_t dotMatrixHeights[4] = {0, 38, 70, 102};
  // The placement of the display while the operator menu asks for the
  // centre; never stored.
  static constexpr std::int32_t centredPosition = -1;

  // Safe frame: percent of the width and height kept free, half each side.
  float safeFrameX = 0.0f;
  float safeFrameY = 0.0f;
  std::int32_t dmPosition = 0;
  std::int32_t dmSize = 0;
  std::int32_t panelStyle = 0;
  std::int32_t pipMode = 0;
  std::int32_t pipFixedViewport = 0;
  std::int32_t notifyWindow = 0;

  // Where the in-game HUD put its launch button (1 left, 3 top, 4 bottom,
  // anything else right); the HUD installs it, right while none is.
  static const std::int32_t* launchButtonPosition;

  // Unpacks a layout code; the safe frame is left alone.
  void set(unsigned short code);
  // Packs the fields, each cut to its bits.
  unsigned short get() const;
  // The display's scale for the HUD: its width class / 512.
  float multiScale() const;
  // Leaves the point where it is.
  void rotate(int width, int height, int& x, int& y) const;

  // The size class the screen has room for, up to `dmSize` (3 counts as 2
  // while the display is hidden): the largest whose display lies inside the
  // screen and, in the icons' row, leaves the camera and pause icons free;
  // when none fits beside them, the largest inside the screen, which `get`
  // then puts below the icons; class 1 when not even that fits. Unchanged
  // while the screen has no size.
  std::int32_t fittedSize(bool dmVisible, TableRenderTarget target = TableRenderTarget::screen,
                          bool inset = false) const;

  // Fills the HUD's positions. Slots no rule writes keep what `out` held.
  void get(TableHudLayoutData& out, TableRenderTarget target, bool dmVisible, bool reserveSquares,
           bool pipAllowed, bool multiPlayer, int gameType, std::uint32_t cornerMask, bool inset,
           std::uint8_t markers, bool noGameTypeOffset) const;
};
