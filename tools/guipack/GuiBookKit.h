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
//   htp_general_01.jyt …  the how-to-play chapters' illustrations, one
//                         colour each (and their portrait forms "_p.jyt").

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

JyTool::ModelFile bookWindowModel();
JyTool::ModelFile guideWindowModel();
// Appends the books' entries.
void addBookKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
