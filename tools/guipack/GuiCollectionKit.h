#pragma once

// The table collection's kit in gui.jyp (GUI units; the kit's camera spans
// -4..4 across and up):
//
//   gui_collection_root.jym  root "collection_root": "Cam_GUI", the panel
//                            quad "panel" (the menus' painted panel), the
//                            grid's rectangle "MatrixArea"
//                            (kMatrixWidth x kMatrixHeight), the root button
//                            row's rectangle "ButtonsArea" and its dummies
//                            "Button1At" .. "Button7At", and the corner
//                            dummies "FBAt", "TwitterAt", "FeedbackAt";
//   gui_collection.jya       the screen's "in" and "out" (kScreenClipFrames
//                            each), moving the panel a little towards the
//                            viewer;
//   gui_skin_selector_root.jym  the skin selector's root: "Cam_GUI", the
//                            menus' panel "panel" (kSkinPanelHeight high,
//                            the collection's panel's width and top) and
//                            the grid's rectangle "MatrixArea" on it;
//   gui_collection_cell.jym  a table icon: the quads "icon" and "group"
//                            (0.86 of kIconSize square, leaving a margin
//                            of the cell for the focus frame), "darken"
//                            (as large as the frame) behind them,
//                            the status badge "status" in the lower right,
//                            the rectangle "Area", and the dummies
//                            "Behind", "Badge1At" .. "Badge4At" (the
//                            corners) and "Trophy1At" .. "Trophy3At" (along
//                            the bottom);
//   gui_collection_frame.jym the focus frame behind a cell's picture
//                            (kCellFrameShare of kIconSize square, inside
//                            its cell);
//   gui_collection_cell.jya  the icon's "default" and "select", lifting
//                            "icon" and "group" towards the viewer;
//   gui_collection_badge.jym a small badge quad "badge" (kBadgeSize);
//   icon_status_play.jyt     the status badge of a playable table.

#include <vector>

#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiPack.h"

namespace GuiPack {

// The collection's panel: left of the info pane the screen shows beside it
// (by a small gap) and below the chrome's Home and Back, from
// kCollectionPanelTop down to kCollectionPanelBottom, kCollectionPanelWidth
// wide around kCollectionPanelX.
inline constexpr float kCollectionPanelWidth = 4.4f;
inline constexpr float kCollectionPanelTop = 2.75f;
inline constexpr float kCollectionPanelBottom = -3.95f;
inline constexpr float kCollectionPanelX =
    kInfoPaneX - kInfoPaneWidth / 2.0f - 0.1f - kCollectionPanelWidth / 2.0f;
inline constexpr float kMatrixWidth = 4.0f;
inline constexpr float kMatrixHeight = 5.4f;
inline constexpr float kIconSize = 0.6f;
inline constexpr float kCellFrameShare = 1.0f;
// The skin selector's panel: left of the info pane by a small gap, below
// the chrome, kSkinPanelWidth x kSkinPanelHeight around (kSkinPanelX,
// kSkinPanelY).
inline constexpr float kSkinPanelWidth = 4.4f;
inline constexpr float kSkinPanelHeight = 2.2f;
inline constexpr float kSkinPanelX = kInfoPaneX - kInfoPaneWidth / 2.0f - 0.1f - kSkinPanelWidth / 2.0f;
inline constexpr float kSkinPanelY = 2.75f - kSkinPanelHeight / 2.0f;
inline constexpr float kBadgeSize = 0.14f;
inline constexpr int kScreenClipFrames = 10;
inline constexpr int kRootRowButtons = 7;
// The root row's buttons ("gui_root_button.jym"): a face this wide and
// high, its symbol on the dummy "IconAt" and its focus frame on
// "SelectionAt", in a row at this height.
inline constexpr float kRootButtonSize = 0.56f;
inline constexpr float kRootRowY = -3.95f + 0.6f;

// Appends the collection kit's entries.
void addCollectionKitFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
