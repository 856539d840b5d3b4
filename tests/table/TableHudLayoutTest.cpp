/*
 * Tests TableHudLayout, which packs layout settings into a 16-bit code (set/get) and, through
 * get(out, target, …), fills a TableHudLayoutData slot array with pixel places for the display,
 * icons, panels, picture-in-picture, launch button and messages. The layout reads shared globals:
 * displayManager's width and height, mainScreenScale and TableHudLayout::launchButtonPosition. The
 * fixture sets these before each test and restores them afterwards, so one test's screen never
 * leaks into the next. Expected values are hand-traced on 1024 x 768 unless a test sets another
 * screen. The last test checks the geometry with Rect for overlap and containment.
 */
#include "table/TableHudLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "shell/DisplayManager.h"
#include "shell/PlatformHelpers.h"

namespace {

using Data = TableHudLayoutData;
// The value get writes into a slot whose element is hidden. Tests compare against it rather than a
// literal.
constexpr std::int32_t H_ = Data::hidden;
// Sentinel prefilled into slots so a test can tell a slot get never wrote from one it hid. As
// INT32_MAX it also lies far outside the bound the sweep test allows.
constexpr std::int32_t kUntouched = 0x7FFFFFFF;

class TableHudLayoutTest : public ::testing::Test {
 protected:
  // Every hand-checked number below assumes this 1024 x 768 screen.
  void SetUp() override { screen(1024, 768); }
  // launchButtonPosition may point at a test's local array, so it is cleared here before that
  // array goes out of scope. The screen and scale globals are reset for later suites.
  void TearDown() override {
    screen(0, 0);
    mainScreenScale = 1.0f;
    TableHudLayout::launchButtonPosition = nullptr;
  }
  // Writes displayManager's fields directly, with no call to initialize; layout code reads only
  // these two sizes from it.
  static void screen(std::int32_t width, std::int32_t height) {
    displayManager.mWidth = width;
    displayManager.mHeight = height;
  }

  // Display shown, picture-in-picture allowed, one player, single play.
  Data layOut(std::int32_t position, std::int32_t size = 2, std::int32_t pipMode = 2,
              TableRenderTarget target = TableRenderTarget::screen) {
    TableHudLayout layout;
    layout.dmPosition = position;
    layout.dmSize = size;
    layout.pipMode = pipMode;
    Data out;
    // Prefill so the three slots get leaves alone for one player can be checked as unwritten.
    for (std::int32_t& slot : out.slots) slot = kUntouched;
    layout.get(out, target, true, false, true, false, 0, 0, false, 0, false);
    return out;
  }
};

TEST_F(TableHudLayoutTest, TheDefaultCodeUnpacksAndPacksBack) {
  TableHudLayout layout;
  layout.safeFrameX = 3.0f;
  // 0x6010 decodes as position 0 (bits 0-2), size 2 (0x10 >> 3), pipMode 2 (0x2000 >> 12) and
  // notifyWindow 1 (bit 14); every other field bit is clear.
  layout.set(0x6010);
  EXPECT_EQ(layout.dmPosition, 0);
  EXPECT_EQ(layout.dmSize, 2);
  EXPECT_EQ(layout.panelStyle, 0);
  EXPECT_EQ(layout.pipMode, 2);
  EXPECT_EQ(layout.pipFixedViewport, 0);
  EXPECT_EQ(layout.notifyWindow, 1);
  EXPECT_EQ(layout.safeFrameX, 3.0f) << "set leaves the safe frame alone";
  EXPECT_EQ(layout.get(), 0x6010);

  // 0x7E1F sets every field bit: 0x1F gives position 7 and size 3, 0x200 is pipFixedViewport,
  // 0xC00 is panelStyle 3, 0x3000 is pipMode 3 and 0x4000 is notifyWindow.
  layout.set(0x7E1F);
  EXPECT_EQ(layout.dmPosition, 7);
  EXPECT_EQ(layout.dmSize, 3);
  EXPECT_EQ(layout.pipFixedViewport, 1);
  EXPECT_EQ(layout.panelStyle, 3);
  EXPECT_EQ(layout.pipMode, 3);
  EXPECT_EQ(layout.notifyWindow, 1);
}

TEST_F(TableHudLayoutTest, EveryCodeKeepsItsFieldBitsThroughARoundTrip) {
  TableHudLayout layout;
  for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
    layout.set(static_cast<unsigned short>(code));
    // Bits 5-8 and 15 are outside every field, so get returns the code masked by 0x7E1F; all 65536
    // codes are checked.
    ASSERT_EQ(layout.get(), code & 0x7E1F) << code;
  }
}

TEST_F(TableHudLayoutTest, FieldsOutOfRangeAreCutToTheirBits) {
  TableHudLayout layout;
  layout.dmPosition = -1;
  layout.dmSize = 6;
  layout.pipFixedViewport = 3;
  layout.panelStyle = 5;
  layout.pipMode = -1;
  layout.notifyWindow = 2;
  // get masks each field to its width. Position -1 becomes 7, size 6 becomes 2, pipFixedViewport 3
  // becomes 1, panelStyle 5 becomes 1 and pipMode -1 becomes 3. notifyWindow 2 keeps only bit 0,
  // so bit 14 stays clear.
  EXPECT_EQ(layout.get(), 7 | 2 << 3 | 1 << 9 | 1 << 10 | 3 << 12);
}

TEST_F(TableHudLayoutTest, MultiScaleIsTheWidthClassOver512) {
  // These are 0, 134, 262 and 390 divided by 512. Class 2's 262 is the display width used in the
  // positions below.
  const float want[] = {0.0f, 0.26171875f, 0.51171875f, 0.76171875f};
  TableHudLayout layout;
  for (std::int32_t size = 0; size < 4; ++size) {
    layout.dmSize = size;
    EXPECT_EQ(layout.multiScale(), want[size]) << size;
  }
  layout.dmSize = 9;
  EXPECT_EQ(layout.multiScale(), want[3]) << "a class from outside is clamped";
}

TEST_F(TableHudLayoutTest, HandCheckedPositionsOnA1024By768Screen) {
  // No safe frame: L 0, M 1024, T 0, B 768. Class 2: 262 x 70. Icons 74.
  // Camera icon 866, third icon 782, centred display x 381.
  struct Case {
    std::int32_t position;
    std::int32_t dm[2];
    std::int32_t text[2];
    std::int32_t side[3];
    std::int32_t camera[2];
    std::int32_t pause[2];
    std::int32_t third[2];
    std::int32_t pip[3];
    std::int32_t launch[2];
    std::int32_t message[2];
  };
  const Case cases[] = {
      {0,
       {0, 0},
       {0, 72},
       {694, 1024, 200},
       {866, 0},
       {950, 0},
       {782, 0},
       {694, -220, 0},
       {930, 394},
       {-120, 65}},
      {1,
       {381, 0},
       {381, 72},
       {0, -268, 0},
       {866, 0},
       {950, 0},
       {782, 0},
       {694, -220, 0},
       {930, 394},
       {888, 703}},
      {2,
       {762, 0},
       {762, 72},
       {0, -268, 200},
       {84, 0},
       {0, 0},
       {168, 0},
       {0, -220, 0},
       {930, 394},
       {-120, 65}},
      {3,
       {0, 698},
       {0, 653},
       {756, 1024, 368},
       {866, 0},
       {950, 0},
       {782, 0},
       {694, 778, 578},
       {930, 374},
       {-120, 65}},
      {4,
       {762, 698},
       {762, 653},
       {0, -268, 368},
       {866, 0},
       {950, 0},
       {782, 0},
       {0, 778, 578},
       {930, 374},
       {-120, 65}},
      {5,
       {381, 20},
       {381, 92},
       {0, -268, 0},
       {20, 18},
       {930, 18},
       {846, 18},
       {694, -220, 0},
       {930, 394},
       {888, 703}},
      {6,
       {381, 349},
       {381, 421},
       {0, -268, 0},
       {20, 20},
       {930, 20},
       {846, 20},
       {694, -220, 0},
       {930, 394},
       {888, 703}},
      {-1,
       {381, 349},
       {381, 421},
       {0, -268, 0},
       {866, 0},
       {950, 0},
       {782, 0},
       {694, -220, 0},
       {930, 394},
       {888, 703}},
  };
  for (const Case& c : cases) {
    const Data d = layOut(c.position);
    const std::int32_t p = c.position;
    EXPECT_EQ(d[Data::dmX], c.dm[0]) << p;
    EXPECT_EQ(d[Data::dmY], c.dm[1]) << p;
    EXPECT_EQ(d[Data::multiTextX], c.text[0]) << p;
    EXPECT_EQ(d[Data::multiTextY], c.text[1]) << p;
    EXPECT_EQ(d[Data::sidePanelShownX], c.side[0]) << p;
    EXPECT_EQ(d[Data::sidePanelHiddenX], c.side[1]) << p;
    EXPECT_EQ(d[Data::sidePanelY], c.side[2]) << p;
    // The slot after sidePanelY holds the same y.
    EXPECT_EQ(d[Data::sidePanelY + 1], c.side[2]) << p;
    EXPECT_EQ(d[Data::cameraIconX], c.camera[0]) << p;
    EXPECT_EQ(d[Data::cameraIconY], c.camera[1]) << p;
    EXPECT_EQ(d[Data::pauseIconX], c.pause[0]) << p;
    EXPECT_EQ(d[Data::pauseIconY], c.pause[1]) << p;
    EXPECT_EQ(d[Data::thirdIconX], c.third[0]) << p;
    EXPECT_EQ(d[Data::thirdIconY], c.third[1]) << p;
    EXPECT_EQ(d[Data::pipX], c.pip[0]) << p;
    EXPECT_EQ(d[Data::pipHiddenY], c.pip[1]) << p;
    EXPECT_EQ(d[Data::pipShownY], c.pip[2]) << p;
    EXPECT_EQ(d[Data::launchButtonX], c.launch[0]) << p;
    EXPECT_EQ(d[Data::launchButtonY], c.launch[1]) << p;
    // Both message x slots sit on the screen's centre, 1024 / 2, at every position.
    EXPECT_EQ(d[Data::messageX], 512) << p;
    EXPECT_EQ(d[Data::messageX + 1], 512) << p;
    EXPECT_EQ(d[Data::messageHiddenY], c.message[0]) << p;
    EXPECT_EQ(d[Data::messageShownY], c.message[1]) << p;
    // One player, no squares, no markers.
    for (std::int32_t slot : std::initializer_list<std::int32_t>{
             Data::multiBarX, Data::multiBarRow2Y, Data::cornerX, Data::cornerX + 3, Data::square1X,
             Data::square2X, Data::leftMarkerX, Data::rightMarkerY})
      EXPECT_EQ(d[slot], H_) << p << " slot " << slot;
    // With one player and no reserved squares get never writes these three y slots, so they keep
    // the sentinel.
    for (std::int32_t slot : {Data::multiBarY, Data::square1Y, Data::square2Y})
      EXPECT_EQ(d[slot], kUntouched) << p << " slot " << slot << " is not written";
  }
}

TEST_F(TableHudLayoutTest, PositionSevenIsLaidOutAsZero) {
  const Data seven = layOut(7);
  const Data zero = layOut(0);
  // Position 7 has no place of its own and yields every slot exactly as position 0 does.
  for (std::int32_t slot = 0; slot < Data::slotCount; ++slot) EXPECT_EQ(seven[slot], zero[slot]) << slot;
}

TEST_F(TableHudLayoutTest, SizeClassesHideWhatTheyLack) {
  TableHudLayout layout;
  for (std::int32_t position = -1; position <= 6; ++position) {
    layout.dmPosition = position;
    layout.dmSize = 0;
    Data out;
    layout.get(out, TableRenderTarget::screen, true, false, false, false, 0, 0, false, 0, false);
    // Raw slot indices. With class 0 these eight slots are hidden at every position from -1 to 6.
    // out is not prefilled here, so each slot must actually be written.
    for (std::int32_t slot : {0, 1, 20, 21, 22, 23, 24, 25})
      EXPECT_EQ(out[slot], H_) << position << " " << slot;

    // Class 3 with the display hidden lays out as class 2.
    layout.dmSize = 3;
    // The first boolean is false here, and the display slots come back hidden. Yet the side panel
    // lands where a shown class 2 layout puts it, as in the comparison with pipMode 0 below.
    layout.get(out, TableRenderTarget::screen, false, false, false, false, 0, 0, false, 0, false);
    EXPECT_EQ(out[Data::dmX], H_) << position;
    EXPECT_EQ(out[Data::dmY], H_) << position;
    const Data two = layOut(position, 2, 0);
    EXPECT_EQ(out[Data::sidePanelShownX], two[Data::sidePanelShownX]) << position;
  }
  layout.dmPosition = 6;
  layout.dmSize = 3;
  Data out;
  layout.get(out, TableRenderTarget::screen, false, false, false, false, 0, 0, false, 0, false);
  // The multi-text plane keeps its place for class 2: (768 - 70) / 2, nothing below.
  EXPECT_EQ(out[Data::multiTextY], 349);
  // get leaves dmSize at 3, so multiScale still reports class 3's 390 / 512.
  EXPECT_EQ(layout.multiScale(), 390.0f / 512.0f);
  // Class 1: no multi-text plane.
  EXPECT_EQ(layOut(0, 1)[Data::multiTextX], H_);
}

TEST_F(TableHudLayoutTest, AScreenScaleOfTwoMakesTheDisplayTaller) {
  mainScreenScale = 2.0f;
  // At scale 2 the display counts 90 high instead of 70, so the centred y is 339 and the bottom y
  // is 678. Scale 3 returns to 70.
  EXPECT_EQ(layOut(6)[Data::dmY], (768 - 90) / 2);
  EXPECT_EQ(layOut(3)[Data::dmY], 768 - 90);
  mainScreenScale = 3.0f;
  EXPECT_EQ(layOut(6)[Data::dmY], (768 - 70) / 2);
}

TEST_F(TableHudLayoutTest, TargetsMeasureTheirPartOfTheScreen) {
  // Right half of 1024: L 512.
  Data right = layOut(0, 2, 2, TableRenderTarget::rightHalf);
  // The right half starts its left edge at 512, while pause still measures from the right edge
  // 1024.
  EXPECT_EQ(right[Data::dmX], 512);
  EXPECT_EQ(right[Data::pauseIconX], 950);
  // Left half: M 512.
  Data left = layOut(0, 2, 2, TableRenderTarget::leftHalf);
  // The left half ends at 512, so pause sits at 512 - 74 = 438.
  EXPECT_EQ(left[Data::pauseIconX], 512 - 74);
  // The fixed frame ignores the display: 854 x 480, box 128, x M - 222.
  screen(2048, 1536);
  // On a 2048 x 1536 screen the fixed frame still measures 854 x 480, at GUI scale 2. Icons are 2
  // x 74 = 148, and the display's bottom y uses 2 x 70 = 140.
  Data fixed = layOut(3, 2, 2, TableRenderTarget::fixedFrame);
  EXPECT_EQ(fixed[Data::pauseIconX], 854 - 148) << "icons at GUI scale 2: 148";
  EXPECT_EQ(fixed[Data::pipX], 854 - 222);
  EXPECT_EQ(fixed[Data::pipShownY], 480 - 128);
  EXPECT_EQ(fixed[Data::dmY], 480 - 140);
}

TEST_F(TableHudLayoutTest, MultiPlayerPanelsAndCorners) {
  TableHudLayout layout;
  layout.dmPosition = 0;
  layout.dmSize = 2;
  layout.pipMode = 2;
  Data out;
  // Style 0 hides every corner panel, whatever the mask.
  layout.get(out, TableRenderTarget::screen, true, false, true, true, 0, 15, false, 0, false);
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(out[Data::cornerX + i], H_) << i;
  EXPECT_EQ(out[Data::multiBarX], 0);
  // The multi bar starts under the class 2 display, at y 70; its second row is 20 lower, at 90.
  EXPECT_EQ(out[Data::multiBarY], 70) << "below the shown display";
  EXPECT_EQ(out[Data::multiBarRow2Y], 90);
  EXPECT_EQ(out[Data::pipShownY], 0);

  // Style 1: corner bit 1 pushes the picture-in-picture view down by 72; the
  // top-left panel moves below the display and the game-type offset.
  layout.panelStyle = 1;
  layout.get(out, TableRenderTarget::screen, true, false, true, true, 1, 0b0011, false, 0, false);
  EXPECT_EQ(out[Data::pipShownY], 72);
  // 272 is the 72 push, 190 and a 10 gap.
  EXPECT_EQ(out[Data::sidePanelY], 72 + 190 + 10);
  EXPECT_EQ(out[Data::cornerX + 0], 0);
  EXPECT_EQ(out[Data::cornerX + 1], 1024 - 100);
  EXPECT_EQ(out[Data::cornerX + 2], H_);
  // Corner 0 is at 70 + 80 = 150, and corner 3 is at the bottom less 72: 768 - 72 = 696.
  EXPECT_EQ(out[Data::cornerY + 0], 70 + 80) << "display height and 40 x class 2";
  EXPECT_EQ(out[Data::cornerY + 3], 768 - 72);
}

TEST_F(TableHudLayoutTest, ReservedSquaresMarkersAndTheLaunchButton) {
  TableHudLayout layout;
  layout.dmSize = 2;
  layout.panelStyle = 2;
  Data out;
  layout.dmPosition = 1;
  // The second boolean is on here and the count argument is 3. Squares are 240 wide at the bottom
  // corners, and markers sit 170 in from each side and 80 above the bottom.
  layout.get(out, TableRenderTarget::screen, true, true, false, false, 0, 0, false, 3, false);
  EXPECT_EQ(out[Data::square1X], 0);
  EXPECT_EQ(out[Data::square1Y], 768 - 240);
  EXPECT_EQ(out[Data::square2X], 1024 - 240);
  EXPECT_EQ(out[Data::cornerY + 2], 768 - 144 - 230);
  EXPECT_EQ(out[Data::leftMarkerX], 170);
  EXPECT_EQ(out[Data::leftMarkerY], 768 - 80);
  EXPECT_EQ(out[Data::rightMarkerX], 1024 - 170);
  EXPECT_EQ(out[Data::pipX], H_) << "picture-in-picture not allowed";

  layout.dmPosition = 3;
  // At position 3 the display is at the bottom, so the squares move to y 0 and corner 0 starts
  // under them at 240. A count of 1 hides the right marker.
  layout.get(out, TableRenderTarget::screen, true, true, false, false, 0, 0, false, 1, false);
  EXPECT_EQ(out[Data::square1Y], 0);
  EXPECT_EQ(out[Data::cornerY + 0], 240);
  EXPECT_EQ(out[Data::cornerY + 2], 768 - 144 - 70 + 10);
  EXPECT_EQ(out[Data::leftMarkerY], 74 + 80);
  EXPECT_EQ(out[Data::rightMarkerX], H_);

  // launchButtonPosition points at each row's first value. Code 4 puts the button at bottom centre
  // (768 - 74), 3 at top centre, 1 at the left (94) and 2 at the right (930).
  const std::int32_t places[][3] = {{4, 512, 768 - 74}, {3, 512, 74}, {1, 94, 394}, {2, 930, 394}};
  for (const auto& place : places) {
    TableHudLayout::launchButtonPosition = &place[0];
    const Data d = layOut(0);
    EXPECT_EQ(d[Data::launchButtonX], place[1]) << place[0];
    EXPECT_EQ(d[Data::launchButtonY], place[2]) << place[0];
  }
}

TEST_F(TableHudLayoutTest, EveryCodeOnEveryTargetStaysOnItsSlots) {
  const std::int32_t screens[][2] = {{1024, 768}, {2048, 1536}};
  for (const auto& size : screens) {
    screen(size[0], size[1]);
    // Bound on any written, shown value: four screen widths, so 4096 or 8192.
    const std::int32_t bound = 4 * size[0];
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
      TableHudLayout layout;
      layout.set(static_cast<unsigned short>(code));
      // The safe frame takes the code's low nibble for x and its high nibble for y, so it ranges
      // over 0-15.
      layout.safeFrameX = static_cast<float>(code & 15);
      layout.safeFrameY = static_cast<float>(code >> 12);
      // The operator menu's centred display now and then.
      if ((code & 0x60) == 0x60) layout.dmPosition = -1;
      for (std::int32_t target = 0; target <= 5; ++target) {
        // The flag alternates with both the code and the target, so each boolean meets both values
        // across the six targets.
        const bool flag = ((code >> 5) + static_cast<std::uint32_t>(target)) % 2 == 0;
        Data out;
        for (std::int32_t& slot : out.slots) slot = kUntouched;
        layout.get(out, static_cast<TableRenderTarget>(target), flag, (code & 0x100) != 0, !flag,
                   (code & 0x8000) != 0, static_cast<int>(code % 5) - 1, code >> 7, flag,
                   static_cast<std::uint8_t>(code >> 5), (code & 0x80) != 0);
        for (std::int32_t slot = 0; slot < Data::slotCount; ++slot) {
          const std::int32_t v = out[slot];
          // Only these three y slots may be left unwritten; any other slot still holding the
          // sentinel fails the bound.
          const bool unwritten = v == kUntouched && (slot == Data::square1Y || slot == Data::square2Y ||
                                                     slot == Data::multiBarY);
          if (v == H_ || unwritten) continue;
          ASSERT_LE(std::abs(v), bound) << "code " << code << " target " << target << " slot " << slot;
        }
      }
    }
  }
}

}  // namespace

namespace {

struct Rect {
  std::int32_t x, y, w, h;
  // Overlap of half-open boxes: edges that only touch do not meet. For example, x 0 w 10 and x 10
  // fail 10 < 0 + 10.
  bool meets(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  bool inside(std::int32_t width, std::int32_t height) const {
    // The box may reach the far edges exactly: x + w == width passes.
    return x >= 0 && y >= 0 && x + w <= width && y + h <= height;
  }
};

}  // namespace

// On every screen shape, phone to landscape tablet, the display the layout
// shows and the camera and pause icons cover nothing of one another and lie
// on the screen, at every place and size class; the profile's default
// layout keeps the largest display the screen has room for beside the
// icons, or below them where the row has no room for any.
TEST_F(TableHudLayoutTest, TheDisplayAndTheIconsFitEveryScreenWithoutCoveringEachOther) {
  struct Screen {
    std::int32_t width, height;
    std::int32_t defaultClass;
    bool beside;
  };
  const Screen screens[] = {
      {180, 320, 1, false}, {270, 480, 2, false}, {320, 568, 1, true},
      {540, 960, 2, true},  {768, 1024, 2, true}, {1136, 640, 2, true},
  };
  for (const Screen& s : screens) {
    screen(s.width, s.height);
    // Sizes scale by unit / 256. With unit 256 an icon is 74, and class widths and heights pass
    // through the same >> 8 scaling.
    const std::int32_t unit = DisplayManager::sizeStep(s.width, s.height);
    const std::int32_t icon = 74 * unit >> 8;
    for (float safeFrame : {0.0f, 1.0f, 5.0f}) {
      for (std::int32_t position = -1; position <= 6; ++position) {
        for (std::int32_t size = 1; size <= 3; ++size) {
          SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height << " safe frame " << safeFrame
                                            << " position " << position << " size " << size);
          TableHudLayout layout;
          layout.set(0x6010);
          layout.safeFrameX = safeFrame;
          layout.safeFrameY = safeFrame;
          layout.dmPosition = position;
          layout.dmSize = size;
          // fittedSize may lower the class to fit the screen, but never below 1 or above the class
          // asked for.
          const std::int32_t fitted = layout.fittedSize(true);
          EXPECT_GE(fitted, 1);
          EXPECT_LE(fitted, size);
          Data out;
          // The layout fits the size itself: asked for the size or for the
          // fitted one, it puts the display and the icons in the same places.
          layout.get(out, TableRenderTarget::screen, true, false, false, false, 0, 0, false, 0, false);
          // Asking again for the fitted class must place the display and icons identically, which
          // shows get applies the same fitting itself.
          layout.dmSize = fitted;
          Data again;
          layout.get(again, TableRenderTarget::screen, true, false, false, false, 0, 0, false, 0, false);
          for (std::int32_t slot : {Data::dmX, Data::dmY, Data::cameraIconX, Data::cameraIconY, Data::pauseIconX,
                                    Data::pauseIconY})
            ASSERT_EQ(out[slot], again[slot]) << slot;
          ASSERT_TRUE(out.isShown(Data::dmX));
          // The box is sized by the fitted class, since that is what get actually lays out.
          const Rect display{out[Data::dmX], out[Data::dmY],
                             TableHudLayout::dotMatrixWidths[fitted] * unit >> 8,
                             TableHudLayout::dotMatrixHeights[fitted] * unit >> 8};
          const Rect camera{out[Data::cameraIconX], out[Data::cameraIconY], icon, icon};
          const Rect pause{out[Data::pauseIconX], out[Data::pauseIconY], icon, icon};
          EXPECT_TRUE(display.inside(s.width, s.height)) << display.x << "," << display.y;
          EXPECT_TRUE(camera.inside(s.width, s.height));
          EXPECT_TRUE(pause.inside(s.width, s.height));
          EXPECT_FALSE(display.meets(camera)) << display.x << "," << display.y << " " << camera.x;
          EXPECT_FALSE(display.meets(pause)) << display.x << "," << display.y << " " << pause.x;
          EXPECT_FALSE(camera.meets(pause));
          // The default code 0x6010 with safe frame 1 fixes position 0 and class 2, whose fitted
          // class each screen's table row records.
          if (position == 0 && size == 2 && safeFrame == 1.0f) {
            EXPECT_EQ(fitted, s.defaultClass);
            // Beside the icons the display shares their top; below them it
            // starts under their foot.
            if (s.beside) {
              EXPECT_EQ(display.y, camera.y);
            } else {
              EXPECT_GE(display.y, camera.y + icon);
            }
          }
        }
      }
    }
  }
}
