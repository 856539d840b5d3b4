/*
 * Builds the entries of the three GUI packages and hands them to the package writer. graphicsFiles
 * assembles the base widget kit's models, animation and solid textures, then appends every other
 * kit's entries in a fixed order. writeGraphicsPackage puts the caller's extra files after those
 * entries and refuses a name given twice. readSources gathers a folder's files for the config
 * package, and soundFiles synthesises the menu tones and music. listPackages runs the same
 * builders to print what each package would hold without writing anything, and every failing step
 * reports through the shared error string and returns false.
 */
#include "tools/guipack/GuiPack.h"
#include "tools/guipack/GuiArt.h"
#include "tools/guipack/GuiBookKit.h"
#include "tools/guipack/GuiInfoPaneKit.h"
#include "tools/guipack/GuiLBKit.h"
#include "tools/guipack/GuiListKit.h"
#include "tools/guipack/GuiLoadingKit.h"
#include "tools/guipack/GuiMenuKit.h"
#include "tools/guipack/GuiPopupKit.h"
#include "tools/guipack/GuiResultKit.h"
#include "tools/guipack/GuiSkinKit.h"
#include "tools/guipack/GuiStartKit.h"
#include "tools/guipack/GuiTableScreenKit.h"
#include "tools/guipack/GuiWidgetKit.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "tools/FileBytes.h"
#include "tools/demotable/DemoTable.h"
#include "tools/guipack/GuiCollectionKit.h"
#include "tools/guipack/GuiHudKit.h"
#include "tools/guipack/GuiOpMenuKit.h"
#include "tools/guipack/GuiPauseKit.h"
#include "tools/guipack/GuiTrophyKit.h"
#include "tools/guipack/GuiHSResultKit.h"
#include "tools/guipack/GuiTutorialKit.h"
#include "tools/guipack/GuiControlsKit.h"
#include "tools/jym/EffectMaterialWriter.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jym/MeshBuilders.h"
#include "tools/jyp/JypWriter.h"
#include "tools/jyt/JytWriter.h"
#include "tools/sfx/OggWriter.h"
#include "tools/sfx/Signals.h"
#include "tools/sfx/WavWriter.h"

namespace GuiPack {

namespace {

// Stops at the first repeat, because set::insert reports false in `.second` when the name is
// already present. For example, the entries "a", "b", "a" fail on the third, and the message names
// "a".
bool uniqueNames(const std::vector<JypTool::Entry>& entries, std::string& error) {
  std::set<std::string> seen;
  for (const JypTool::Entry& entry : entries) {
    if (!seen.insert(entry.name).second) {
      error = "the entry \"" + entry.name + "\" is given twice";
      return false;
    }
  }
  return true;
}

// Keeps the files' order, so a package's entries appear in the order they were built or read.
std::vector<JypTool::Entry> toEntries(const std::vector<PackageFile>& files) {
  std::vector<JypTool::Entry> entries;
  for (const PackageFile& file : files) {
    JypTool::Entry& entry = entries.emplace_back();
    entry.name = file.name;
    entry.data = file.bytes;
  }
  return entries;
}

// The generated kit always comes first and `extra` after it. A font named like a generated entry
// therefore shows up as a duplicate for uniqueNames in writeGraphicsPackage; listPackages, which
// also calls this, does not check names.
std::vector<PackageFile> graphicsEntries(const std::vector<PackageFile>& extra) {
  std::vector<PackageFile> files = graphicsFiles();
  files.insert(files.end(), extra.begin(), extra.end());
  return files;
}

}  // namespace

// Only the second texture coordinate changes. Positions stay as planeGeometry built them, centred
// on the origin, which quadsModel's fromTopLeft shift relies on.
JyTool::MeshGeometry guiPlane(float width, float height) {
  JyTool::MeshGeometry plane = JyTool::planeGeometry(width, height, 1, 1);
  // Texture files keep their top row first: t runs down the quad.
  for (JyTool::MeshVertex& vertex : plane.vertices) vertex.uv[1] = 1.0f - vertex.uv[1];
  return plane;
}

// Quad i gets mesh node i, material i and static mesh i, and staticMesh receives i as its material
// index. The three lists must stay index-aligned, or a mesh would draw with another quad's
// material.
JyTool::ModelFile quadsModel(const std::string& root, const std::vector<Quad>& quads, bool plain) {
  JyTool::ModelFile m;
  m.root.name = root;
  std::vector<JyTool::StaticMesh> meshes;
  for (std::size_t i = 0; i < quads.size(); ++i) {
    const Quad& q = quads[i];
    // The node's only transform is a z translation by the quad's depth. Callers that place a quad
    // in x or y overwrite this local matrix afterwards, as the pause kit does.
    JyTool::addChild(m.root, JyTool::Node::mesh(static_cast<std::uint32_t>(i)), q.space).local =
        JyTool::translation(0.0f, 0.0f, q.z);
    m.materials.push_back(JyTool::writeEffectMaterial(JyTool::guiEffectMaterial(q.material, q.texture)));
    JyTool::MeshGeometry plane = guiPlane(q.width, q.height);
    // Shifts every vertex right by half the width and down by half the height. A 2 x 1 quad then
    // spans x 0..2 and y -1..0 instead of -1..1 and -0.5..0.5, so its top left corner sits on the
    // space's origin.
    if (q.fromTopLeft) {
      for (JyTool::MeshVertex& vertex : plane.vertices) {
        vertex.position[0] += q.width / 2.0f;
        vertex.position[1] -= q.height / 2.0f;
      }
    }
    meshes.push_back(JyTool::staticMesh(plane, static_cast<std::int32_t>(i)));
  }
  // These three components are added once per model after the loop, so every quad shares the one
  // shader program entry and the one effect source. The raw collection holds an empty byte block
  // followed by that source's bytes.
  m.components.push_back(JyTool::Component::staticMeshCollection(meshes));
  m.components.push_back(JyTool::shaderProgramCollection({JyTool::ShaderProgramEntry{}}));
  const std::string& source = plain ? JyTool::guiPlainEffectSource() : JyTool::guiEffectSource();
  m.components.push_back(
      JyTool::Component::rawCollection({JyTool::Bytes{}, JyTool::Bytes(source.begin(), source.end())}));
  return m;
}

JyTool::ModelFile quadModel(const std::string& root, const std::string& quad, float width, float height,
                            const std::string& material, const std::string& texture) {
  return quadsModel(root, {{quad.c_str(), material.c_str(), texture.c_str(), width, height, 0.0f}});
}

void addCamera(JyTool::ModelFile& model, const char* name) {
  // With the header's kCameraExtent of 4, the four bounds are ±4, matching the -4..4 GUI units the
  // kits lay out in. The node is then moved kCameraDistance (10) along z.
  const float e = kCameraExtent;
  JyTool::addChild(model.root, JyTool::Node::of(JyTool::typeOrthoCamera, {-e, e, -e, e, 1.0f, 100.0f}), name)
      .local = JyTool::translation(0.0f, 0.0f, kCameraDistance);
}

JyTool::ModelFile panelModel(const std::string& texture, const std::array<std::array<float, 3>, 2>& dummies,
                             float width, float height) {
  JyTool::ModelFile m = quadModel("panel", "quad", width, height, "panel", texture);
  // Node::rectangle takes the height before the width, as every call in these files passes them.
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, width), "Area");
  // The array type fixes the dummies at two, named "Dummy01" and "Dummy02" from i + 1.
  for (std::size_t i = 0; i < dummies.size(); ++i) {
    const std::array<float, 3>& p = dummies[i];
    JyTool::addChild(m.root, JyTool::Node{}, "Dummy0" + std::to_string(i + 1)).local =
        JyTool::translation(p[0], p[1], p[2]);
  }
  addCamera(m, "Cam_GUI");
  // The menu's selection sparkle: emits nothing until the menu drives it.
  JyTool::Emitter sparkle;
  sparkle.name = "menu_select";
  JyTool::addChild(m.root, JyTool::Node::particleEmitter(sparkle), "gui_particle_menu_select");
  return m;
}

JyTool::ModelFile buttonModel(const std::string& texture, float width, float height, const std::string& material) {
  JyTool::ModelFile m = quadModel("button", "quad", width, height, material, texture);
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, width), "Area");
  JyTool::addChild(m.root, JyTool::Node{}, "Dummy01").local = JyTool::translation(0.0f, 0.0f, 0.1f);
  return m;
}

JyTool::ModelFile iconModel() {
  return quadModel("icon_root", "icon", kWidgetSize, kWidgetSize, "icon", "gui_white.jyt");
}

// MovedNode's coordinates default to 0, so each named node moves about the origin. This suits only
// nodes that rest at the button's centre.
JyaWriter::Animation buttonAnimation(const std::vector<std::string>& moved) {
  std::vector<MovedNode> nodes;
  for (const std::string& name : moved) nodes.push_back({name});
  return placedButtonAnimation(nodes);
}

// Reads each named child's rest place from the translation part of its local matrix (elements 12,
// 13, 14), so the node moves about where it was put rather than jumping to the origin. Unnamed
// children are skipped, since tracks address nodes by name.
JyaWriter::Animation wholeButtonAnimation(const JyTool::ModelFile& model) {
  std::vector<MovedNode> nodes;
  for (const JyTool::Node& child : model.root.children) {
    if (!child.name) continue;
    nodes.push_back({*child.name, child.local[12], child.local[13], child.local[14]});
  }
  return placedButtonAnimation(nodes);
}

// The clips pair with kButtonClips in order: in 0–10, out 10–20, select 20–30, default 30–40 and
// hit 40–50. The loop indexes `bounds` by kButtonClips.size(), so both must keep five entries.
JyaWriter::Animation placedButtonAnimation(const std::vector<MovedNode>& moved) {
  JyaWriter::Animation a;
  a.length = 50;
  a.rate = 30;
  const float bounds[5][2] = {{0, 10}, {10, 20}, {20, 30}, {30, 40}, {40, 50}};
  for (std::size_t i = 0; i < kButtonClips.size(); ++i)
    a.clips.push_back({kButtonClips[i], bounds[i][0], bounds[i][1]});
  using JyaWriter::Node;
  // Channels 0, 1 and 2 are x, y and z. For a node resting at x 1, "in" runs from -2 to 1. "out"
  // runs from 1 to nearly 4 by frame 19.9 and snaps back to 1 at frame 20, so the later clips
  // start at rest.
  for (const MovedNode& node : moved) {
    // x: in from the left, out to the right, at rest otherwise.
    a.nodes.push_back(
        Node::byName(JyaWriter::categorySpace, node.name, 0,
                     JyaWriter::linearFloat(
                         {{0, node.x - 3}, {10, node.x}, {19.9f, node.x + 3}, {20, node.x}, {50, node.x}})));
    // y: the hit's jump.
    a.nodes.push_back(
        Node::byName(JyaWriter::categorySpace, node.name, 1,
                     JyaWriter::linearFloat({{40, node.y}, {45, node.y + 0.5f}, {50, node.y}})));
    // z: the selection's lift.
    a.nodes.push_back(
        Node::byName(JyaWriter::categorySpace, node.name, 2,
                     JyaWriter::linearFloat({{20, node.z}, {25, node.z + 0.3f}, {30, node.z}})));
  }
  return a;
}

// Each kit texture becomes a 4 x 4 R8G8B8A8 plane filled with its one colour. The push order here
// is the package's entry order, and two kits adding the same name are caught only by
// writeGraphicsPackage's name check.
std::vector<PackageFile> graphicsFiles() {
  std::vector<PackageFile> files;
  files.push_back({"gui_panel.jym", JyTool::writeModel(panelModel())});
  files.push_back({"gui_button.jym", JyTool::writeModel(buttonModel())});
  files.push_back({"gui_icon.jym", JyTool::writeModel(iconModel())});
  files.push_back({"gui_button.jya", JyaWriter::write(buttonAnimation())});
  for (const KitTexture& texture : kKitTextures) {
    files.push_back({texture.file, JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8,
                                                         {texture.rgba.begin(), texture.rgba.end()})});
  }
  addMenuArtFiles(files);
  files.push_back({"gui_achievement/trophy.jym", JyTool::writeModel(DemoTable::trophyModel())});
  files.push_back({"gui_achievement/trophy.jya", JyaWriter::write(DemoTable::trophyAnimation())});
  addListKitFiles(files);
  addMenuKitFiles(files);
  addStartKitFiles(files);
  addWidgetKitFiles(files);
  addResultKitFiles(files);
  addHudKitFiles(files);
  addPopupKitFiles(files);
  addInfoPaneKitFiles(files);
  addOpMenuKitFiles(files);
  addBookKitFiles(files);
  addPauseKitFiles(files);
  addTrophyKitFiles(files);
  addCollectionKitFiles(files);
  addLBKitFiles(files);
  addSkinKitFiles(files);
  addHSResultKitFiles(files);
  addTutorialKitFiles(files);
  addControlsKitFiles(files);
  addTableScreenKitFiles(files);
  addLoadingKitFiles(files);
  return files;
}

// Names are made relative with '/' separators and sorted, so the package order does not depend on
// the directory iteration order. On a failed read, `out` keeps the entries up to and including the
// one that failed.
bool readSources(const std::string& folder, std::vector<PackageFile>& out, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code code;
  const fs::path root(folder);
  if (!fs::is_directory(root, code)) {
    error = "the source folder " + folder + " cannot be read";
    return false;
  }
  std::vector<std::string> names;
  // increment(code) is used instead of ++ so that an error ends the loop by setting `code`, which
  // is checked right after, instead of throwing.
  for (fs::recursive_directory_iterator it(root, code), end; !code && it != end; it.increment(code)) {
    if (it->is_regular_file(code)) names.push_back(it->path().lexically_relative(root).generic_string());
  }
  if (code) {
    error = "the source folder " + folder + " cannot be read: " + code.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  out.clear();
  for (const std::string& name : names) {
    PackageFile& file = out.emplace_back();
    file.name = name;
    if (!ToolFiles::readFile((root / name).string(), file.bytes)) {
      error = "the source " + (root / name).string() + " cannot be read";
      return false;
    }
  }
  return true;
}

bool writeGraphicsPackage(const std::string& path, const std::vector<PackageFile>& extra,
                          std::string& error) {
  const std::vector<JypTool::Entry> entries = toEntries(graphicsEntries(extra));
  return uniqueNames(entries, error) && JypTool::writeJypFile(path, entries, {}, error);
}

// Wave i sounds at 330 + 55 × i Hz for 22050 × 0.2 = 4410 frames. For example, "gomb_megnyomas" (i
// 3) sounds at 495 Hz and the last of the fifteen (i 14) at 1100 Hz.
bool soundFiles(std::vector<PackageFile>& out, std::string& error) {
  constexpr std::int32_t kRate = 22050;
  out.clear();
  for (std::size_t i = 0; i < kMenuSoundWaves.size(); ++i) {
    JyTool::SignalSpec spec;
    spec.sampleRate = kRate;
    spec.frames = static_cast<std::int32_t>(kRate * kMenuSoundSeconds);
    spec.frequency = kMenuSoundBaseHz + kMenuSoundStepHz * static_cast<double>(i);
    spec.amplitude = 9000.0;
    PackageFile& file = out.emplace_back();
    file.name = std::string(kMenuSoundWaves[i]) + ".wav";
    file.bytes = JyTool::encodeWav(JyTool::makeSignal(spec));
  }
  // The music is a 4-second stereo sweep from 220 to 440 Hz, 88200 frames long. Only its Ogg
  // encoding can fail here, and on failure `out` still holds the wave entries and the "music.ogg"
  // entry.
  JyTool::SignalSpec music;
  music.waveform = JyTool::Waveform::sweep;
  music.channels = 2;
  music.sampleRate = kRate;
  music.frames = static_cast<std::int32_t>(kRate * kMenuMusicSeconds);
  music.frequency = 220.0;
  music.endFrequency = 440.0;
  music.amplitude = 6000.0;
  PackageFile& file = out.emplace_back();
  file.name = "music.ogg";
  JyTool::OggOptions options;
  options.quality = 0.0f;
  return JyTool::encodeOgg(JyTool::makeSignal(music), options, file.bytes, error);
}

bool writeSoundPackage(const std::string& path, std::string& error) {
  std::vector<PackageFile> sounds;
  if (!soundFiles(sounds, error)) return false;
  const std::vector<JypTool::Entry> entries = toEntries(sounds);
  return uniqueNames(entries, error) && JypTool::writeJypFile(path, entries, {}, error);
}

// The entries keep the sorted order readSources gives, and unlike the other two packages no
// duplicate-name check runs here.
bool writeConfigPackage(const std::string& path, const std::string& folder, std::string& error) {
  std::vector<PackageFile> sources;
  if (!readSources(folder, sources, error)) return false;
  return JypTool::writeJypFile(path, toEntries(sources), {}, error);
}

// The sources are read first, so an unreadable folder fails before `out` is cleared. The sounds
// are built last, so a refused encoder leaves `out` holding the gui.jyp and gui_cfg.jyp lines.
// Each size is the entry's byte count before packing.
bool listPackages(const std::string& folder, const std::vector<PackageFile>& extra, std::string& out,
                  std::string& error) {
  std::vector<PackageFile> sources;
  if (!readSources(folder, sources, error)) return false;
  out.clear();
  for (const PackageFile& file : graphicsEntries(extra))
    out += "gui.jyp " + file.name + " " + std::to_string(file.bytes.size()) + "\n";
  for (const PackageFile& file : sources)
    out += "gui_cfg.jyp " + file.name + " " + std::to_string(file.bytes.size()) + "\n";
  std::vector<PackageFile> sounds;
  if (!soundFiles(sounds, error)) return false;
  for (const PackageFile& file : sounds)
    out += "gui_sfx.jyp " + file.name + " " + std::to_string(file.bytes.size()) + "\n";
  return true;
}

}  // namespace GuiPack
