#pragma once

// The kit's painted textures: buttons, panels, windows and the focus glow
// drawn as a finished game's menus draw them, by the demo table's painter.
// Every face keeps its kit colour flat over its middle (where the widgets'
// captions and pictures sit), and its art lies in its border: rounded
// corners with a rim, a bevel lighter at the top and darker at the bottom,
// and a gloss along the upper edge.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/guipack/GuiPack.h"

namespace GuiPack {

// How a kit texture is drawn.
enum class ArtStyle {
  button,  // a raised, rounded button
  panel,   // a framed panel, slightly see-through at its rim
  window,  // a framed window of a message box
  flat,    // one colour, as written
};

// The bytes of the RGBA .jyt of a kit texture in the given style.
std::vector<std::uint8_t> paintedTexture(const KitTexture& texture, ArtStyle style);

// A panel (or a message box's window, `style` window) painted for a quad
// `width` x `height` units (any shape): its rim, rounded corners and bevel
// as thick as on a square panel of its shorter side, where a square
// texture stretched over a tall panel would thicken the rim along its long
// sides and squash its corners.
std::vector<std::uint8_t> panelTexture(const KitTexture& texture, float width, float height,
                                       ArtStyle style = ArtStyle::panel);
// The menus' panel colour, and its panel painted for a quad of that size
// under the given texture name.
KitTexture menuPanelColour();
PackageFile menuPanelFile(const char* file, float width, float height);

// A shortcut's square face: the menus' button, its symbol over the lit
// upper part and its caption low on it, so the face stays its kit colour
// down to a thin dark band along the bottom edge.
inline constexpr const char* kShortcutFaceTexture = "gui_shortcut_face.jyt";
std::vector<std::uint8_t> shortcutFace(const KitTexture& texture);

// The focus: a yellow glow around the edge of a clear field, laid over a
// focused button so that its caption stays in sight.
inline constexpr const char* kFocusTexture = "gui_focus.jyt";
std::vector<std::uint8_t> focusTexture();
// The pressed look laid over a button's face while it is held down: the
// face darkened, deepest along its top edge as if pushed in, and a thin
// light rim along its bottom edge.
inline constexpr const char* kPressedTexture = "gui_pressed.jyt";
std::vector<std::uint8_t> pressedTexture();

// A cell of a collection grid with no table in it: a dim, framed slot.
inline constexpr const char* kEmptyCellTexture = "gui_empty_cell.jyt";
std::vector<std::uint8_t> emptyCellTexture();

// A playable table's status badge in the corner of its collection cell: a
// round green button with a white play triangle pointing right, over the
// clear corners of its square, so the table's picture shows around it.
inline constexpr const char* kPlayStatusTexture = "icon_status_play.jyt";
inline constexpr std::array<std::uint8_t, 3> kPlayStatusColour = {40, 170, 70};
std::vector<std::uint8_t> playStatusBadge();

// The chrome's Home and Back symbols: a house and an arrow pointing left,
// in kChromeIconColour with a soft shadow, over the clear rest of a square
// as large as the button under it, so that they sit on its face.
inline constexpr const char* kHomeIconTexture = "gui_icon_home.jyt";
inline constexpr const char* kBackIconTexture = "gui_icon_back.jyt";
inline constexpr std::array<std::uint8_t, 3> kChromeIconColour = {255, 255, 255};
std::vector<std::uint8_t> homeIcon();
std::vector<std::uint8_t> backIcon();

// The shortcut buttons' symbols, drawn as the chrome's: each by its
// texture's name. A gear (options), a cup (trophies), rising bars
// (leaderboards), a question mark (help), four tiles (dashboard), a flag
// (tournaments), a door with an arrow out (exit), an "f" (Facebook), a
// bird (Twitter) and an envelope (feedback).
struct ShortcutIcon {
  const char* texture;
  std::vector<std::uint8_t> (*draw)();
};
extern const std::array<ShortcutIcon, 10> kShortcutIcons;

// A social trophy group's picture: the menus' raised button in the
// group's colour with the trophies' cup on it, over the clear corners
// of its square.
std::vector<std::uint8_t> trophyGroupIcon(std::array<std::uint8_t, 3> colour);

// The page arrows of the books and the info panes: a round sky-blue button
// with a dark arrow head pointing left or right, over a clear square.
inline constexpr const char* kArrowLeftTexture = "gui_arrow_left.jyt";
inline constexpr const char* kArrowRightTexture = "gui_arrow_right.jyt";
inline constexpr std::array<std::uint8_t, 3> kArrowFaceColour = {90, 200, 250};
std::vector<std::uint8_t> pageArrow(bool right);
// The same button with the head pointing up or down: a list's step arrows.
inline constexpr const char* kArrowUpTexture = "gui_arrow_up.jyt";
inline constexpr const char* kArrowDownTexture = "gui_arrow_down.jyt";
std::vector<std::uint8_t> listArrow(bool up);
// A player's arrow on the HUD's race line, pointing along the race (to
// the right): its shaft and broad head in the player's colour, lit above
// the middle and shaded below it, inside a dark rim with a soft shadow,
// over the clear rest of its square, so that the line and the table show
// around it.
std::vector<std::uint8_t> raceArrow(std::array<std::uint8_t, 3> colour);
// The mark of the page shown among a pane's pages: a glowing sky-blue bar
// with round ends, four times wider than high, over a clear ground.
inline constexpr const char* kPageMarkTexture = "gui_page_mark.jyt";
std::vector<std::uint8_t> pageMark();

// An info pane's description page, `aspect` times as tall as wide: a
// framed sheet, lighter at its top and darker at its bottom, with
// a lit rim, an engraved rule above and below the text, an "i" badge in its
// top left corner and a soft light in the upper right one. The kit colour stays
// flat between the rules, where the description's text sits.
std::vector<std::uint8_t> infoPageTexture(const KitTexture& texture, float aspect);

// A list row `aspect` times as wide as high: a rounded bar with a dark
// rim, lighter along its top and darker along its bottom, its kit colour
// flat over the middle where the row's texts sit.
std::vector<std::uint8_t> listRowTexture(const KitTexture& texture, float aspect);

// The game's name on the splash: a logo wider than high, or higher than
// wide for the portrait screen.
inline constexpr const char* kSplashPortraitTexture = "gui_splash_p.jyt";
std::vector<std::uint8_t> splashLogo(const KitTexture& texture, bool portrait);

// A progress bar, eight times wider than high: its trough (a dark, sunken
// rounded channel with a light rim) and its fill (a bright glossy bar that
// stays whole when squeezed across).
inline constexpr const char* kProgressTroughTexture = "gui_progress_trough.jyt";
inline constexpr const char* kProgressFillTexture = "gui_progress_fill.jyt";
std::vector<std::uint8_t> progressTrough();
std::vector<std::uint8_t> progressFill();

// The settings rows' buttons keep a face the table's skin colours (its
// material "button"); this overlay in front of it gives it the menus'
// button art: the panel's colour outside its rounded corners, a dark rim,
// the bevel lighter at the top and darker at the bottom and the gloss,
// over a clear middle where the face's own colour shows. `aspect` is the
// button's width over its height, so that the rim is as thick along the
// ends as along the edges.
inline constexpr const char* kButtonArtTexture = "gui_button_art.jyt";
std::vector<std::uint8_t> buttonArtOverlay(float aspect);
// A slider's knob: a round, light and glossy button with a dark rim and a
// groove across, over the clear rest of its square. Its track is the
// progress bar's trough.
inline constexpr const char* kSliderKnobTexture = "gui_slider_knob.jyt";
std::vector<std::uint8_t> sliderKnob();

// A result row's bar, `aspect` times wider than high, in light greys for
// the player's colour to tint: a dark rim round its rounded ends, the face
// lit along its top and shaded along its bottom, and the gloss; the
// middle, where the name and score stand, flat.
std::vector<std::uint8_t> resultRowPlate(float aspect);
// A place's medal: a disc of the metal's colour with a dark rim, an
// engraved ring, a gloss and the place's digit struck in it, hanging from
// a blue ribbon, over the clear rest of its square.
std::vector<std::uint8_t> placeMedal(std::array<std::uint8_t, 3> metal, int place);

// The menus' backdrop: a deep gradient with soft lights.
std::vector<std::uint8_t> menuBackdrop(const KitTexture& texture);

// The menus' own faces beside the kit's flat test colours: a painted
// button ("gui_menu_button.jym" on "gui_menu_button.jyt") and panel
// ("gui_menu_panel.jym" on "gui_menu_panel.jyt"), each with the kit
// model's spaces, and the focus glow, in the kit's colours.
inline constexpr const char* kMenuButtonTexture = "gui_menu_button.jyt";
inline constexpr const char* kMenuButtonMaterial = "menu_button";
// The menu screens' buttons ("gui_menu_wide_button.jym") are wide and
// stacked in the middle of their panel (its "Dummy01" above "Dummy02"), so
// that they fit a phone's narrow screen; the focus ("gui_menu_focus.jym",
// plane "icon") frames one.
inline constexpr float kMenuButtonWidth = 3.2f;
inline constexpr float kMenuButtonHeight = 1.0f;
inline constexpr float kMenuPanelWidth = 4.2f;
inline constexpr float kMenuPanelHeight = 3.8f;
// The panel stands left of the info pane the menu screens show beside it
// (clear of its left edge, kInfoPaneX - kInfoPaneWidth / 2 = 0.7, by a
// small gap), inside the camera's -4..4.
inline constexpr float kMenuPanelX = 0.6f - kMenuPanelWidth / 2.0f;
inline constexpr std::array<std::array<float, 3>, 2> kMenuPanelDummies = {
    {{kMenuPanelX, 0.75f, 0.5f}, {kMenuPanelX, -0.75f, 0.5f}}};
inline constexpr float kMenuFocusMargin = 0.3f;
inline constexpr const char* kMenuPanelTexture = "gui_menu_panel.jyt";
void addMenuArtFiles(std::vector<PackageFile>& files);

}  // namespace GuiPack
