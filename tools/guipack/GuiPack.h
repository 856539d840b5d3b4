#pragma once

// The program's GUI packages, generated at build time from the project's own
// writers and text sources (never checked in as binaries):
//
//   gui.jyp      the widget kit: models of textured quads in named spaces
//                with GUI-effect materials, "Area" rectangles, numbered
//                dummies, the orthographic camera "Cam_GUI" and the particle
//                space "gui_particle_menu_select"; the widgets' animation
//                with the clips "in", "out", "select", "default" and "hit";
//                the kit's textures (".jyt"); the common trophy
//                ("gui_achievement/trophy.jym", ".jya"); and the generated
//                fonts, handed in as files;
//   gui_cfg.jyp  the text sources of a folder (data/gui) as written: the
//                init configuration "preinit.cfg", movie descriptions,
//                layers, menus, skins and script snippets;
//   gui_sfx.jyp  the menu sounds: one generated tone per wave the menu
//                sound table registers ("gomb_megnyomas.wav", ...) and the
//                menu music ("music.ogg").
//
// The program finds them beside itself: "gui.jyp|", "gui_cfg.jyp|" and
// "gui_sfx.jyp|".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/jya/JyaWriter.h"
#include "tools/jym/JymWriter.h"
#include "tools/jym/MeshBuilders.h"

namespace GuiPack {

// One entry of a package: its path inside it and its bytes.
struct PackageFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The kit's layout, in GUI units (the camera spans -4..4 across and up).
inline constexpr float kPanelSize = 6.0f;
inline constexpr float kWidgetSize = 2.0f;
// Where the panel's dummies lie ("Dummy01", "Dummy02"), in front of it.
inline constexpr std::array<std::array<float, 3>, 2> kPanelDummies = {
    {{-1.5f, 1.5f, 0.5f}, {1.5f, -1.5f, 0.5f}}};
inline constexpr float kCameraExtent = 4.0f;
inline constexpr float kCameraDistance = 10.0f;

// The kit's textures, 4 x 4 solid RGBA, by file name.
struct KitTexture {
  const char* file;
  std::array<std::uint8_t, 4> rgba;
};
inline constexpr std::array<KitTexture, 5> kKitTextures = {{
    {"gui_panel.jyt", {30, 40, 140, 255}},
    {"gui_button.jyt", {200, 40, 40, 255}},
    {"gui_white.jyt", {255, 255, 255, 255}},
    {"gui_highlight.jyt", {240, 220, 40, 255}},
    {"gui_table_icon.jyt", {40, 180, 70, 255}},
}};

// "gui_panel.jym": root "panel" with the mesh "quad" (material "panel" on
// gui_panel.jyt), the rectangle "Area", the dummies, "Cam_GUI" and the
// particle space.
// (Another texture, place of the dummies or size for the menus' own panel.)
JyTool::ModelFile panelModel(const std::string& texture = "gui_panel.jyt",
                             const std::array<std::array<float, 3>, 2>& dummies = kPanelDummies,
                             float width = kPanelSize, float height = kPanelSize);
// A width x height quad facing the viewer whose texture shows the right way
// up: its first row along the top edge.
JyTool::MeshGeometry guiPlane(float width, float height);
// A model of one GUI-effect material on one texture: the root and a mesh
// node `quad` of a width x height quad facing the viewer.
JyTool::ModelFile quadModel(const std::string& root, const std::string& quad, float width, float height,
                            const std::string& material, const std::string& texture);
// One quad of a model of quads: its space, material, texture, size and
// depth; centred on its space's origin, or with its top left corner there
// (a place given in screen pixels from the top left).
struct Quad {
  const char* space;
  const char* material;
  const char* texture;
  float width;
  float height;
  float z;
  bool fromTopLeft = false;
};
// A model of textured quads, each a mesh node of its own GUI-effect
// material, in front of or behind the root by its depth.
// With `plain`, the quads draw with the plain GUI effect (guiPlainEffectSource).
JyTool::ModelFile quadsModel(const std::string& root, const std::vector<Quad>& quads, bool plain = false);
// Adds the kit's orthographic camera (kCameraExtent each way, kCameraDistance
// in front) under that name.
void addCamera(JyTool::ModelFile& model, const char* name);
// "gui_button.jym": root "button" with the mesh "quad" (material "button" on
// gui_button.jyt), the rectangle "Area" and the dummy "Dummy01" at its
// centre.
// (Another texture, size or material for the menus' own button: the
// table's backdrop skin replaces the texture of every material "button".)
JyTool::ModelFile buttonModel(const std::string& texture = "gui_button.jyt", float width = kWidgetSize,
                              float height = kWidgetSize, const std::string& material = "button");
// "gui_icon.jym": root "icon_root" with the mesh "icon" (material "icon" on
// gui_white.jyt), a plane for swapped textures.
JyTool::ModelFile iconModel();
// "gui_button.jya": the button's "quad" slides in from the left ("in"), out
// to the right ("out"), lifts towards the viewer ("select"), rests
// ("default") and jumps ("hit"); 30 frames a second.
// (Other nodes moved alike: a button's caption rectangle and focus dummy
// travel with its face.)
JyaWriter::Animation buttonAnimation(const std::vector<std::string>& moved = {"quad"});
// The same for nodes that rest away from the button's centre: each moves
// by the same amounts from its own place.
struct MovedNode {
  std::string name;
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
JyaWriter::Animation placedButtonAnimation(const std::vector<MovedNode>& moved);
// The clips for a button drawn by `model`: every named node under its root
// (face, icon, caption rectangle, dummies) moves from its own place, so
// nothing the button shows falls behind its face while it lifts.
JyaWriter::Animation wholeButtonAnimation(const JyTool::ModelFile& model);
inline constexpr std::array<const char*, 5> kButtonClips = {"in", "out", "select", "default", "hit"};

// Every generated entry of gui.jyp: the kit and the trophy.
std::vector<PackageFile> graphicsFiles();
// The text sources below `folder`, names relative to it with '/', sorted.
// False with the reason when the folder cannot be read.
bool readSources(const std::string& folder, std::vector<PackageFile>& out, std::string& error);

// The waves of the menu sound table, each a short tone of its own pitch
// (kMenuSoundBaseHz + kMenuSoundStepHz x its index), so that every sound is
// told apart from the others.
inline constexpr std::array<const char*, 15> kMenuSoundWaves = {
    "failed", "gomb_navigalas", "gomb_navigalas2", "gomb_megnyomas", "popup",
    "home",   "lapozas02",      "lapozas02r",      "lapozas04",      "lapozas04r",
    "trophy", "settings_onoff", "sr_count",        "sr_csatt2",      "sr_csatt1"};
inline constexpr double kMenuSoundBaseHz = 330.0;
inline constexpr double kMenuSoundStepHz = 55.0;
inline constexpr double kMenuSoundSeconds = 0.2;
inline constexpr double kMenuMusicSeconds = 4.0;
// Every entry of gui_sfx.jyp: "<wave>.wav" for each menu sound (16-bit PCM,
// 22050 Hz mono), then "music.ogg" (a stereo Ogg Vorbis sweep); false with
// the reason when the encoder refuses.
bool soundFiles(std::vector<PackageFile>& out, std::string& error);

// gui.jyp: the generated entries, then `extra` (the fonts). A name given
// twice is refused.
bool writeGraphicsPackage(const std::string& path, const std::vector<PackageFile>& extra, std::string& error);
// gui_cfg.jyp from the sources below `folder`.
bool writeConfigPackage(const std::string& path, const std::string& folder, std::string& error);
// gui_sfx.jyp.
bool writeSoundPackage(const std::string& path, std::string& error);
// The entries of the three packages as "<package> <entry> <bytes>" lines.
bool listPackages(const std::string& folder, const std::vector<PackageFile>& extra, std::string& out,
                  std::string& error);

}  // namespace GuiPack
