#pragma once

// The books' kit in gui.jyp (GUI units):
//
//   gui_book_window.jym   the illustration window left of the book panel:
//                         root "book_window" with the space "frame" at
//                         kBookWindowX holding the picture quad "quad"
//                         (material "book_picture", kBookPictureWidth x
//                         kBookPictureHeight) that "gui_button.jya" slides
//                         in and out;
//   gui_guide_window.jym  the table guide's window in the same place: root
//                         "guide_window", the space "frame" holding the
//                         rectangle "Area" (kGuideWindowWidth x
//                         kGuideWindowHeight) into which the running table
//                         is drawn;
//   htp_general_01.jyt …  the how-to-play chapters' illustrations, each a
//                         scene on a ground of its chapter's colour: the
//                         flippers and the ball, the plunger in its lane and
//                         the nudged table, the bumpers and their points
//                         (and their portrait forms "_p.jyt", on a darker
//                         ground);
//
// and the how-to-play book's own card, one layout for both orientations:
//
//   gui_book_card.jym     root "book_card" with the camera "Cam_GUI" and the
//                         space "frame" at the screen's centre holding the
//                         card quad "quad" (kBookCardWidth x kBookCardHeight)
//                         that "gui_button.jya" slides in and out;
//   gui_book_picture.jym  the chapter's illustration at the card's top: root
//                         "book_picture" with the space "frame" holding the
//                         picture quad "quad" (material "book_picture");
//   gui_book_box.jym      the card's contents, placed on its quad: the page
//                         rectangles "Area", "LeftArea", "RightArea" and
//                         "ContentClip", the heading's "header", the page
//                         indicator's strip "panel_name" over the quad
//                         "track" with the dummy "indicator_place" at its
//                         centre, the dummies "dummy_list_left",
//                         "dummy_list" and "dummy_list_right" (one page
//                         width apart), the arrows' places and the focus
//                         strip "focus";
//   gui_book_page.jym     a page: the quad "quad" (gui_book_page.jyt) with
//                         the rectangle "Description" over it;
//   gui_book_mark.jym     the indicator's mark on the track: the quad "quad";
//   gui_book_arrow_left.jym, gui_book_arrow_right.jym
//                         the page arrows (kBookArrowSize) on the arrows'
//                         places: the painted arrow's quad "quad" and its
//                         touch rectangle "Area".

#include <array>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr float kBookWindowX = -1.6f;
inline constexpr float kBookPictureWidth = 2.4f;
inline constexpr float kBookPictureHeight = 1.8f;
inline constexpr float kGuideWindowWidth = 3.0f;
inline constexpr float kGuideWindowHeight = 4.4f;
inline constexpr std::array<KitTexture, 3> kBookIllustrations = {{
    {"htp_general_01.jyt", {240, 200, 40, 255}},
    {"htp_general_02.jyt", {40, 200, 60, 255}},
    {"htp_general_03.jyt", {150, 60, 200, 255}},
}};

// The card, in GUI units from the screen's centre (y up). It fills most of
// the kit's square, whose width the menus show across a phone held
// upright and whose height across one on its side, so that its text reads
// at a phone's size; the chrome's corners stay clear either side of it.
inline constexpr float kBookScale = 1.6f;
inline constexpr float kBookCardWidth = 3.4f * kBookScale;
inline constexpr float kBookCardHeight = 4.4f * kBookScale;
inline constexpr float kBookCardPictureWidth = 3.0f * kBookScale;
inline constexpr float kBookCardPictureHeight = 0.8f * kBookScale;
inline constexpr float kBookCardPictureY = 1.65f * kBookScale;
inline constexpr float kBookHeaderY = 0.95f * kBookScale;
inline constexpr float kBookPageWidth = 3.0f * kBookScale;
inline constexpr float kBookPageHeight = 2.3f * kBookScale;
inline constexpr float kBookPageY = -0.35f * kBookScale;
inline constexpr float kBookIndicatorY = -1.85f * kBookScale;
inline constexpr float kBookIndicatorWidth = 2.0f * kBookScale;
// The page arrows either side of the indicator, large enough to hit.
inline constexpr float kBookArrowSize = 0.4f * kBookScale;
// The page's colour, behind its white text.
inline constexpr KitTexture kBookPageTexture = {"gui_book_page.jyt", {34, 62, 104, 255}};
inline constexpr KitTexture kBookTrackTexture = {"gui_book_track.jyt", {90, 96, 120, 255}};

JyTool::ModelFile bookWindowModel();
JyTool::ModelFile bookCardModel();
JyTool::ModelFile bookPictureModel();
JyTool::ModelFile bookBoxModel();
JyTool::ModelFile guideWindowModel();
// Appends the books' entries.
void addBookKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
