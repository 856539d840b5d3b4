#pragma once

// The menu widgets' kit in gui.jyp, beside the widget kit (GUI units):
//
//   gui_choser.jym   a switch side: root "choser" with the quads
//                    "gui_choser_on" (gui_highlight.jyt) and
//                    "gui_choser_off" (gui_white.jyt), kChoserSize across,
//                    one over the other;
//   gui_switch.jym   a switch: root "switch" with the quad "quad"
//                    (gui_button.jyt, kSwitchWidth x kSwitchHeight), the
//                    rectangle "Area" over it and the dummies "Left" and
//                    "Right" in front of its two ends, where the sides go;
//   gui_prompt.jym   a shortcut prompt: root "prompt" with the plane
//                    "icon" (kPromptHeight square) at kPromptIconX and the
//                    rectangle "Area" (kPromptWidth x kPromptHeight) at
//                    kPromptAreaX, so that a prompt placed with its icon
//                    (0.16 left of its place) shows the icon from the place
//                    on and its caption just after it;
//   gui_plane_button.jym  a button drawn on model spaces: root
//                    "plane_button" with the quads "plane"
//                    (gui_button.jyt) and "highlight" (gui_highlight.jyt,
//                    in front of it) and the rectangle "touch", all
//                    kWidgetSize across;
//   gui_button_row.jym  the button row's frame: root "button_row" with the
//                    quad "quad" (gui_button.jyt, kRowBackgroundWidth x
//                    kRowBackgroundHeight, which the layer borders to the
//                    row and "gui_button.jya" slides in and out), the
//                    rectangle "Area" (kRowAreaWidth x kRowAreaHeight) in
//                    front of it and the camera "Cam_GUI" of the panel.
//   gui_msgbox.jym   the message box's window: root "msgbox" with the quad
//                    "quad" (gui_msgbox_frame.jyt, kMsgBoxWidth x
//                    kMsgBoxHeight, which "gui_button.jya" slides in and
//                    out) holding the rectangles "Area" (the whole window)
//                    and "Msg" (the text), the plane "line" over the
//                    buttons and the dummies "dummy_button01" to
//                    "dummy_button03" (left, middle, right), and the camera
//                    "Cam_GUI";
//   gui_msgbox_blackness.jym  the backdrop behind it: the quad "blackness"
//                    (gui_msgbox_blackness.jyt, half-transparent black);
//   gui_msgbox_button.jym  a message-box button: the quad "quad"
//                    (the menus' painted button) and the rectangle "Area"
//                    over it;
//   gui_msgbox_button_a.jyt, gui_msgbox_button_b.jyt  the looks of
//                    confirm (id 0) and cancel (id 1).

#include <array>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr float kChoserSize = 0.6f;
inline constexpr float kSwitchWidth = 2.4f;
inline constexpr float kSwitchHeight = 0.8f;
inline constexpr float kPromptWidth = 2.4f;
inline constexpr float kPromptHeight = 0.5f;
inline constexpr float kPromptIconX = 0.16f + kPromptHeight / 2.0f;
inline constexpr float kRowBackgroundWidth = 7.6f;
inline constexpr float kRowBackgroundHeight = 1.6f;
inline constexpr float kRowAreaWidth = 7.0f;
inline constexpr float kRowAreaHeight = 0.8f;
inline constexpr float kPromptAreaX = 0.16f + kPromptWidth / 2.0f + 1.5f * kPromptHeight;

// Room for four or five lines of readable type (a tutorial step's) above
// the buttons, inside a phone's width.
inline constexpr float kMsgBoxWidth = 7.0f;
inline constexpr float kMsgBoxHeight = 4.4f;
// The window's texture, painted at its shape (the square
// gui_msgbox_window.jyt stays for the square popups).
inline constexpr const char* kMsgBoxWindowTexture = "gui_msgbox_frame.jyt";
inline constexpr float kMsgBoxTextHeight = 2.7f;
inline constexpr float kMsgBoxTextY = 0.7f;
inline constexpr float kMsgBoxButtonY = -1.4f;
inline constexpr std::array<float, 3> kMsgBoxButtonX = {-1.5f, 0.0f, 1.5f};
inline constexpr float kMsgBoxButtonWidth = 2.4f;
inline constexpr float kMsgBoxButtonHeight = 0.8f;
inline constexpr float kMsgBoxBlacknessSize = 40.0f;
inline constexpr std::array<KitTexture, 4> kMsgBoxTextures = {{
    {"gui_msgbox_window.jyt", {60, 60, 90, 255}},
    {"gui_msgbox_blackness.jyt", {0, 0, 0, 160}},
    {"gui_msgbox_button_a.jyt", {40, 160, 60, 255}},
    {"gui_msgbox_button_b.jyt", {190, 50, 50, 255}},
}};

JyTool::ModelFile msgBoxModel();
JyTool::ModelFile msgBoxBlacknessModel();
JyTool::ModelFile msgBoxButtonModel();
JyTool::ModelFile choserModel();
JyTool::ModelFile switchModel();
JyTool::ModelFile promptModel();
JyTool::ModelFile planeButtonModel();
JyTool::ModelFile buttonRowModel();
// Appends the menu kit's entries.
void addMenuKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
