#pragma once

// The info panes' kit in gui.jyp (GUI units):
//
//   gui_info_pane.jym      the side panel's frame: root "info_pane" with the
//                          space "frame" at kInfoPaneX holding the quad
//                          "quad" (gui_info_pane.jyt, kInfoPaneWidth x
//                          kInfoPaneHeight) that "gui_button.jya" slides in
//                          and out, and the camera "Cam_GUI";
//   gui_info_pane_box.jym  the pane box placed on that quad: the
//                          rectangles "Area" (the dial, one pane wide,
//                          kInfoPageWidth), "LeftArea" and "RightArea" (its
//                          two edges), "ContentClip", "HeaderClip",
//                          "ListBoxClip", "header" and "panel_name", the
//                          dummies "dummy_list_left", "dummy_list" and
//                          "dummy_list_right" (one page width apart), the
//                          page spaces "dummy_info_page1" to
//                          "dummy_info_page3", the table icon quad "icon",
//                          the arrow quads "arrow_left" and "arrow_right"
//                          with their rectangles "ArrowLeftArea" and
//                          "ArrowRightArea", the focus frame quad
//                          "focus" and the page mark's place
//                          "indicator_place";
//   gui_info_arrow_left.jym, gui_info_arrow_right.jym
//                          the page arrows placed on "arrow_left_place" and
//                          "arrow_right_place" (of the books' boxes too):
//                          the quad "quad" painted with the arrow
//                          (kArrowLeftTexture, kArrowRightTexture) and its
//                          touch rectangle "Area";
//   gui_info_arrow.jya     the page arrows' clips (of the panes, the books
//                          and the table guide): the buttons' lift and
//                          jump (kButtonClips) without their slide, so
//                          that they ride on their panel as it slides;
//   gui_info_jya.jym       the turning strip of the movie-driven dial: the
//                          quad "quad", the rectangle "Area" and the marks
//                          "mark1" and "mark2" (materials "jya_mark1",
//                          "jya_mark2") that take the colour table's
//                          colours;
//   gui_info_page_a.jym, gui_info_page_b.jym  a pane's page: the quad
//                          "quad" (gui_info_page_a.jyt teal,
//                          gui_info_page_b.jyt orange) with the rectangles
//                          "Description" and "ScrollArea" over it;
//   gui_info_friend.jym    the friend panes' page: the violet quad "quad"
//                          (gui_info_page_c.jyt),
//                          the avatar's frame "avatar_bg" (white), picture
//                          "avatar_icon" (gui_friend_avatar.jyt, grey, the
//                          default an avatar replaces) and name strip
//                          "avatar_black", the badge "champion" (yellow),
//                          the hidden connect overlay "overlay", and the
//                          text rectangles "top_text", "top_bonus_text",
//                          "center_text" and "bottom_text";
//   gui_info_lb.jym        the leaderboard panes' page: the green quad
//                          "quad" (gui_info_page_d.jyt), the list window
//                          "Area", the row dummies "Row1" to "Row7" one
//                          kInfoRowHeight apart (a row above and below the
//                          window), the rectangle "offline_text" and the
//                          hidden connect overlay "overlay";
//   gui_info_lb_row.jym    a leaderboard row: the quads "on" (yellow) and
//                          "off" (dark) behind the rectangles "rank",
//                          "name" and "score".

#include <array>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr float kInfoPaneX = 2.3f;
inline constexpr float kInfoPaneWidth = 3.2f;
inline constexpr float kInfoPaneHeight = 5.6f;
inline constexpr float kInfoPageWidth = 3.0f;
inline constexpr float kInfoPageHeight = 4.0f;
// A description page's sheet, inside the page.
inline constexpr float kInfoPageQuadWidth = kInfoPageWidth - 0.2f;
inline constexpr float kInfoPageQuadHeight = kInfoPageHeight - 0.8f;
inline constexpr float kInfoHeaderY = 2.4f;
// The table's picture in the header: large enough to tell on a phone.
inline constexpr float kInfoIconSize = 0.8f;
inline constexpr float kInfoArrowY = -2.4f;
inline constexpr float kInfoArrowSize = 0.4f;
// The page mark ("gui_info_indicator.jym", the quad "quad" on
// kPageMarkTexture, placed on the box's "indicator_place"): under the
// page's name, clear of the sheet above and the pane's edge below.
inline constexpr float kInfoIndicatorWidth = 0.36f;
inline constexpr float kInfoIndicatorY = kInfoArrowY - 0.28f;
inline constexpr int kInfoLeaderboardRows = 7;
inline constexpr float kInfoRowHeight = 0.5f;
inline constexpr float kInfoListY = -0.2f;
inline constexpr std::array<KitTexture, 6> kInfoPaneTextures = {{
    {"gui_info_page_c.jyt", {120, 60, 170, 255}},
    {"gui_friend_avatar.jyt", {128, 128, 128, 255}},
    {"gui_info_pane.jyt", {20, 20, 30, 255}},
    // Deep enough that the description's white text reads on it.
    {"gui_info_page_a.jyt", {24, 132, 142, 255}},
    {"gui_info_page_b.jyt", {230, 130, 20, 255}},
    {"gui_info_page_d.jyt", {40, 150, 70, 255}},
}};

JyTool::ModelFile infoPaneModel();
JyTool::ModelFile infoPaneBoxModel();
JyTool::ModelFile infoJyaModel();
// A page arrow on the given texture (kArrowLeftTexture, kArrowRightTexture).
JyTool::ModelFile infoArrowModel(const char* texture);
inline constexpr const char* kInfoArrowAnimation = "gui_info_arrow.jya";
JyaWriter::Animation infoArrowAnimation();
JyTool::ModelFile infoPageModel(const char* root, const char* texture);
JyTool::ModelFile infoFriendModel();
JyTool::ModelFile infoLeaderboardModel();
JyTool::ModelFile infoLeaderboardRowModel();
// Appends the info panes' entries.
void addInfoPaneKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
