#pragma once

// What the in-game HUD draws from gui.jyp:
//
//   gui_icon_not_ok.jyt   the launch button's look for a disabled button
//                         without an icon of its own: a red cross on a dark
//                         plate, kHudIconSize pixels square;
//   gui_icon_launch.jyt   the launch button's own icon: an arrow pointing up
//                         on the HUD's orange plate;
//   gui_icon_pause.jyt, gui_icon_cam.jyt
//                         the pause and view icons: two bars, a camera, in
//                         white on a dark plate;
//   gui_hud.jym           the HUD's model around the table: root "tablegui"
//                         with the layout's spaces, each a quad of its own
//                         material ("dotMatrix" with an empty sampler the
//                         table fills with its display, read texel by
//                         texel through its window, "rectangle_counter",
//                         "dmx_back", "multi_bg_line" (from its origin to
//                         the right), "plane_multi_text",
//                         the four "multi_arrow_*" (a player's arrow on
//                         gui_race_arrow_*.jyt), "icon_cam", "icon_pause"),
//                         the operator menu's twelve spaces in a row low
//                         on the display (see GuiOpMenuKit.h),
//                         the dummies "dummy_icon_launch",
//                         "dummy_times_up_position" and "dummy_plunger_help",
//                         the counter text's rectangle "multi_text_area"
//                         and the camera "Cam_GUI";
//   gui_hud_notify.jym    the notification window: root "notify_window",
//                         its plate "quad" and the text rectangle "Text";
//   tablegui_challenge.jya
//                         the single-layer HUD's notification animation:
//                         the window's "quad" and "Text" in and out (clips
//                         0 "in" and 1 "out" of gui_button.jya).

#include <array>
#include <cstdint>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr std::int32_t kHudIconSize = 32;
// Model sizes in node units (100 pixels at GUI scale 1): an icon is 74
// pixels at HUD unit 256, the smallest display (128 x 32 dots) with its
// frame 134 x 38.
inline constexpr float kHudIconUnits = 0.74f;
inline constexpr float kHudDotMatrixWidth = 1.34f;
inline constexpr float kHudDotMatrixHeight = 0.38f;
// The race line runs from its origin to the right: two HUD units (512
// pixels at unit 256) long, as the layout scales it by the display's width
// over 512, it is as long as the display above it.
inline constexpr float kHudRaceLineWidth = 5.12f;
inline constexpr float kHudRaceLineHeight = 0.08f;
inline constexpr float kHudNotifyWidth = 3.2f;
inline constexpr float kHudNotifyHeight = 0.9f;
// The operator menu's icons: their side, their row's height and how far
// apart (a share of the operator-menu kit's own row).
inline constexpr float kHudOpMenuIconUnits = 0.6f;
inline constexpr float kHudOpMenuIconY = -2.2f;
inline constexpr float kHudOpMenuSpread = 0.4f;
// The race arrows' textures and the players' colours they are painted in,
// in the order of the spaces "multi_arrow_red", "_green", "_blue" and
// "_yellow" (a player's colour index).
inline constexpr std::array<const char*, 4> kRaceArrowTextures = {
    "gui_race_arrow_red.jyt", "gui_race_arrow_green.jyt", "gui_race_arrow_blue.jyt",
    "gui_race_arrow_yellow.jyt"};
inline constexpr std::array<std::array<std::uint8_t, 3>, 4> kRaceArrowColours = {
    {{215, 45, 45}, {45, 190, 70}, {50, 110, 235}, {245, 205, 40}}};
// An arrow's side in model units, before the layout scales it: large
// enough to read at a phone's smallest size class, still below the display.
inline constexpr float kRaceArrowUnits = 0.4f;
// The spaces of gui_hud.jym the layout places.
inline constexpr const char* kHudQuadSpaces[] = {
    "dotMatrix",          "rectangle_counter", "dmx_back",          "multi_bg_line",
    "plane_multi_text",   "multi_arrow_red",   "multi_arrow_green", "multi_arrow_blue",
    "multi_arrow_yellow", "icon_cam",          "icon_pause"};
inline constexpr const char* kHudDummies[] = {"dummy_icon_launch", "dummy_times_up_position",
                                              "dummy_plunger_help"};

// RGBA rows from the top of the two icons.
std::vector<std::uint8_t> notOkIconPixels();
std::vector<std::uint8_t> launchIconPixels();
std::vector<std::uint8_t> pauseIconPixels();
std::vector<std::uint8_t> cameraIconPixels();
JyTool::ModelFile hudModel();
JyTool::ModelFile hudNotifyModel();
// Appends the HUD kit's entries.
void addHudKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
