#pragma once

// What the popup-screen layer shows, in gui.jyp (GUI units):
//
//   gui_popup_bg.jym      the layer's background: root "popup_bg" with a
//                         clear backdrop "backdrop" (gui_popup_clear.jyt)
//                         behind everything and the orthographic camera
//                         "Cam_GUI";
//   gui_popup_window.jym  a popup's window: root "popup_window" with the
//                         quad "quad" (gui_popup_window.jyt, the message
//                         box's colour painted as a window) and, on it,
//                         the rectangles "Area" (the window), "Msg" (the
//                         text), "ButtonArea" (a column of list buttons)
//                         and the dummies "dummy_button01" to
//                         "dummy_button03" for the buttons along its foot;
//   gui_popup_list_button.jym  a list button: the quad "quad" (the
//                         menus' painted button), an icon plane "icon"
//                         (gui_white.jyt) at its left end, the rectangle
//                         "Area" and the focus glow "glow" around it;
//   gui_popup_list_button.jya  its clips: face, icon and "Area" move as one;
//   gui_popup_button.jym, .jya  a button along a popup's foot: the menus'
//                         painted button "quad", message-box sized, its
//                         focus glow "glow" and "Area", with its clips;
//   gui_popup_panel.jym   the picture panel: the quad "quad"
//                         (gui_msgbox_window.jyt) with the picture plane
//                         "icon" (gui_white.jyt) above the rectangle
//                         "Text", and "Area", the whole panel.

#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

inline constexpr const char* kPopupWindowTexture = "gui_popup_window.jyt";
inline constexpr float kPopupWindowWidth = 6.4f;
inline constexpr float kPopupWindowHeight = 5.6f;
inline constexpr float kPopupMsgY = 1.85f;
inline constexpr float kPopupMsgHeight = 1.3f;
inline constexpr float kPopupButtonAreaY = 0.05f;
inline constexpr float kPopupButtonAreaWidth = 4.4f;
inline constexpr float kPopupButtonAreaHeight = 2.2f;
inline constexpr float kPopupButtonY = -2.1f;
inline constexpr std::array<float, 3> kPopupButtonX = {-1.6f, 0.0f, 1.6f};
inline constexpr float kPopupListButtonWidth = 4.0f;
inline constexpr float kPopupListButtonHeight = 0.5f;
inline constexpr float kPopupPanelSize = 5.0f;
inline constexpr float kPopupPictureSize = 2.6f;

JyTool::ModelFile popupBackgroundModel();
JyTool::ModelFile popupWindowModel();
JyTool::ModelFile popupListButtonModel();
JyTool::ModelFile popupButtonModel();
JyTool::ModelFile popupPanelModel();

void addPopupKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
