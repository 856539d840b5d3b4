// The GUI package writer: the packages the build wrote beside the program,
// read back through the engine's file system; the kit's named spaces and
// clips; the sources of data/gui as written; the fonts' place in gui.jyp.
#include "tools/guipack/GuiLoadingKit.h"
#include "tools/guipack/GuiPack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "jy/core/TypeInfo.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/LoadRepository.h"
#include "jy/scene/Animation.h"
#include "jy/scene/Camera.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/LoadableAnimation.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "tests/jy/io/TempFolder.h"

namespace {

// Returns the package folder as an absolute path with a trailing slash, so callers can append
// "gui.jyp|entry" directly and the result does not depend on the working directory.
std::string packageFolder() { return std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/"; }

// An entry of a package on disk, read as the program reads it; false when
// it is not there.
bool readEntry(const std::string& name, std::vector<std::uint8_t>& out) {
  Jy::FileSystem::FileContent content;
  // A nonzero result from eexists counts as absent. The read is only tried once the entry is known
  // to exist.
  if (Jy::fileSystem->eexists(Jy::PureString(name.c_str())) != 0) return false;
  if (!Jy::fileSystem->readFileContent(Jy::PureString(name.c_str()), content)) return false;
  // Copies content.size bytes starting at content.data, so an empty entry gives an empty vector
  // and still returns true.
  out.assign(content.data, content.data + content.size);
  return true;
}

// Checks that the listing has one line per file across all three packages. For example, 10
// graphics, 5 sources and 4 sounds should give exactly 19 newline-terminated lines.
TEST(GuiPack, TheBuiltPackagesHoldWhatTheWriterListsAndTheSourcesAsWritten) {
  std::string listing;
  std::string error;
  ASSERT_TRUE(GuiPack::listPackages(GUI_SOURCE_DIR, {}, listing, error)) << error;
  std::vector<GuiPack::PackageFile> sources;
  ASSERT_TRUE(GuiPack::readSources(GUI_SOURCE_DIR, sources, error)) << error;
  const std::vector<GuiPack::PackageFile> graphics = GuiPack::graphicsFiles();
  std::vector<GuiPack::PackageFile> sounds;
  ASSERT_TRUE(GuiPack::soundFiles(sounds, error)) << error;
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'),
            static_cast<std::ptrdiff_t>(graphics.size() + sources.size() + sounds.size()));
  for (const GuiPack::PackageFile& file : graphics) {
    std::vector<std::uint8_t> bytes;
    // The "|" splits the package file from the entry path inside it. The engine's file system
    // opens the package and returns that one entry.
    ASSERT_TRUE(readEntry(packageFolder() + "gui.jyp|" + file.name, bytes)) << file.name;
    EXPECT_EQ(bytes, file.bytes) << file.name;
    // Each graphics line must read "gui.jyp <name> <byte count>" followed by a newline. Only the
    // graphics are matched line by line; sources and sounds count toward the total alone.
    EXPECT_NE(listing.find("gui.jyp " + file.name + " " + std::to_string(file.bytes.size()) + "\n"),
              std::string::npos);
  }
  // The names are collected so the two configs the program needs can be checked for presence after
  // the loop.
  std::set<std::string> names;
  for (const GuiPack::PackageFile& file : sources) {
    names.insert(file.name);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(readEntry(packageFolder() + "gui_cfg.jyp|" + file.name, bytes)) << file.name;
    EXPECT_EQ(bytes, file.bytes) << file.name;
  }
  EXPECT_TRUE(names.count("preinit.cfg"));
  EXPECT_TRUE(names.count("gui_kit.cfg"));
  // A wave for every menu sound and the music, each its own.
  ASSERT_EQ(sounds.size(), GuiPack::kMenuSoundWaves.size() + 1);
  // If two sound files had identical bytes, they would collapse into one element here, so the size
  // check below would fail.
  std::set<std::vector<std::uint8_t>> distinct;
  for (const GuiPack::PackageFile& file : sounds) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(readEntry(packageFolder() + "gui_sfx.jyp|" + file.name, bytes)) << file.name;
    EXPECT_EQ(bytes, file.bytes) << file.name;
    distinct.insert(bytes);
  }
  EXPECT_EQ(distinct.size(), sounds.size());
  // The music is expected last, after every menu sound wave.
  EXPECT_EQ(sounds.back().name, "music.ogg");
}

// Every font the init configuration declares is in gui.jyp, as the font
// generator wrote it.
TEST(GuiPack, TheDeclaredFontsAreTheGeneratedOnes) {
  std::vector<std::uint8_t> config;
  ASSERT_TRUE(readEntry(packageFolder() + "gui_cfg.jyp|preinit.cfg", config));
  const std::string text(config.begin(), config.end());
  for (const char* name : {"dejavu_sans.fnt", "dejavu_sans_bold.fnt", "dejavu_sans_condensed.fnt"}) {
    // This is only a text search for the declaration "File = <name>" in preinit.cfg; the config is
    // not parsed.
    EXPECT_NE(text.find(std::string("File = ") + name), std::string::npos) << name;
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> generated;
    ASSERT_TRUE(readEntry(packageFolder() + "gui.jyp|" + name, packed)) << name;
    // The generated font is read from its plain disk path through the same helper. This works
    // because readEntry takes any name the file system resolves, not only package entries.
    ASSERT_TRUE(readEntry(std::filesystem::absolute(GUI_FONT_DIR).string() + "/" + name, generated)) << name;
    EXPECT_FALSE(packed.empty()) << name;
    // The font must be non-empty as well as equal, so two empty files cannot pass.
    EXPECT_EQ(packed, generated) << name;
  }
}

TEST(GuiPack, TheKitsModelsHaveTheirNamedSpacesAndTheAnimationItsClips) {
  Jy::TypeInfo::update();
  const std::string gui = packageFolder() + "gui.jyp|";
  Jy::Fp::Model panel;
  Jy::Fp::Model trophy;
  Jy::Fp::LoadableAnimation clips;
  Jy::LoadRepository repository;
  // Three targets are registered first, then loaded together by the single load_ call below. The
  // asserts after it rely on that call succeeding.
  repository.add(Jy::PureString((gui + "gui_panel.jym").c_str()), panel);
  repository.add(Jy::PureString((gui + "gui_achievement/trophy.jym").c_str()), trophy);
  repository.add(Jy::PureString((gui + "gui_button.jya").c_str()), clips);
  ASSERT_TRUE(repository.load_(nullptr, true));

  Jy::Fp::Space* area = panel.findSpaceByName("Area");
  ASSERT_NE(area, nullptr);
  // The type is checked before the static_cast below, which would otherwise read width from a
  // space of another type.
  ASSERT_TRUE(area->isInstanceOf(Jy::Fp::Transformable_MaxRectangle::staticTypeInfo()));
  EXPECT_FLOAT_EQ(static_cast<Jy::Fp::Transformable_MaxRectangle*>(area)->width, GuiPack::kPanelSize);
  Jy::Fp::Space* camera = panel.findSpaceByName("Cam_GUI");
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->isInstanceOf(Jy::Fp::OrthoCamera::staticTypeInfo()));
  // In these matrices, m[12], m[13] and m[14] are read as the translation's x, y and z. Here the
  // camera's z must equal kCameraDistance.
  EXPECT_FLOAT_EQ(camera->worldMatrix().m[14], GuiPack::kCameraDistance);
  EXPECT_NE(panel.findSpaceByName("gui_particle_menu_select"), nullptr);
  for (std::size_t i = 0; i < GuiPack::kPanelDummies.size(); ++i) {
    // Builds the names Dummy01, Dummy02 and so on from i + 1. Each dummy's x must match the first
    // component of its kPanelDummies entry.
    Jy::Fp::Space* dummy = panel.findSpaceByName(Jy::PureString(("Dummy0" + std::to_string(i + 1)).c_str()));
    ASSERT_NE(dummy, nullptr) << i;
    EXPECT_FLOAT_EQ(dummy->worldMatrix().m[12], GuiPack::kPanelDummies[i][0]);
  }
  // The clips must appear in the animation in kButtonClips order: the first at index 0, the next
  // at 1, and so on.
  std::int32_t expected = 0;
  for (const char* clip : GuiPack::kButtonClips)
    EXPECT_EQ(clips.animation.findClipIndexByName(Jy::PureString(clip)), expected++) << clip;
  // The common trophy the tables without their own read.
  for (const char* name : {"trophy_01", "trophy_03", "trophy_icon01", "trophy_icon02"})
    EXPECT_NE(trophy.findSpaceByName(Jy::PureString(name)), nullptr) << name;
  std::vector<std::uint8_t> animation;
  // Only checks that the trophy animation entry can be read; its bytes are not compared.
  EXPECT_TRUE(readEntry(gui + "gui_achievement/trophy.jya", animation));
}

// The loading screen's model: its texts' rectangles, the picture, the
// bar's trough and its fill, which hangs from the trough's inner left edge
// so that scaling its anchor across grows it from there.
TEST(GuiPack, TheLoadingBarsFillHangsFromTheTroughsLeftEdge) {
  Jy::TypeInfo::update();
  Jy::Fp::Model loading;
  Jy::LoadRepository repository;
  repository.add(Jy::PureString((packageFolder() + "gui.jyp|gui_loading.jym").c_str()), loading);
  ASSERT_TRUE(repository.load_(nullptr, true));
  for (const char* name : {"quad", "picture", "bar", "LoadingArea", "TipArea", "Cam_GUI"})
    EXPECT_NE(loading.findSpaceByName(Jy::PureString(name)), nullptr) << name;
  Jy::Fp::Space* anchor = loading.findSpaceByName("fill_anchor");
  Jy::Fp::Space* fill = loading.findSpaceByName("fill");
  Jy::Fp::Space* bar = loading.findSpaceByName("bar");
  ASSERT_NE(anchor, nullptr);
  ASSERT_NE(fill, nullptr);
  ASSERT_NE(bar, nullptr);
  // The anchor must sit half the fill's width left of the origin. For example, a fill width of 4
  // puts it at x = -2, so scaling the anchor stretches the fill rightward from that point.
  EXPECT_FLOAT_EQ(anchor->worldMatrix().m[12], -GuiPack::kLoadingFillWidth / 2.0f);
  // At full width the fill is centred in the trough, in front of it.
  EXPECT_NEAR(fill->worldMatrix().m[12], bar->worldMatrix().m[12], 1e-5f);
  EXPECT_FLOAT_EQ(fill->worldMatrix().m[13], GuiPack::kLoadingBarY);
  EXPECT_GT(fill->worldMatrix().m[14], bar->worldMatrix().m[14]);
  // The fill must be narrower than the trough so the trough's rim shows around a full bar.
  EXPECT_LT(GuiPack::kLoadingFillWidth, GuiPack::kLoadingBarWidth);
}

TEST(GuiPack, SourcesAreReadRelativeAndSortedAndTheFontsJoinTheGraphics) {
  JyTest::TempFolder temp;
  temp.mkdir("src");
  temp.mkdir("src/menus");
  temp.write("src/preinit.cfg", "Models = [ ]\n");
  temp.write("src/menus/main.cfg", "Root = { }\n");
  // An empty source file is still read and counted as one of the three.
  temp.write("src/a_layer.cfg", "");
  std::vector<GuiPack::PackageFile> sources;
  std::string error;
  ASSERT_TRUE(GuiPack::readSources(temp / "src", sources, error)) << error;
  // Names are relative to the source folder and sorted by byte order: "a_layer.cfg" <
  // "menus/main.cfg" < "preinit.cfg".
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].name, "a_layer.cfg");
  EXPECT_EQ(sources[1].name, "menus/main.cfg");
  EXPECT_EQ(sources[2].name, "preinit.cfg");
  EXPECT_EQ(std::string(sources[1].bytes.begin(), sources[1].bytes.end()), "Root = { }\n");
  // A folder that does not exist makes readSources fail, and the error must name the path.
  EXPECT_FALSE(GuiPack::readSources(temp / "none", sources, error));
  EXPECT_NE(error.find("none"), std::string::npos);

  // Generated fonts are handed in as files and stored under their names.
  const std::vector<GuiPack::PackageFile> fonts = {{"fonts/dejavu_16.fnt", {1, 2, 3}}};
  ASSERT_TRUE(GuiPack::writeGraphicsPackage(temp / "gui.jyp", fonts, error)) << error;
  std::vector<std::uint8_t> font;
  ASSERT_TRUE(readEntry(temp / "gui.jyp|fonts/dejavu_16.fnt", font));
  EXPECT_EQ(font, fonts[0].bytes);
  // A name given twice would hide one of the two.
  EXPECT_FALSE(GuiPack::writeGraphicsPackage(temp / "twice.jyp", {{"gui_panel.jym", {1}}}, error));
  EXPECT_NE(error.find("gui_panel.jym"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(temp / "twice.jyp"));
  // The config package is built straight from the source folder, so its entries use the same
  // relative names that readSources produced.
  ASSERT_TRUE(GuiPack::writeConfigPackage(temp / "gui_cfg.jyp", temp / "src", error)) << error;
  std::vector<std::uint8_t> menu;
  ASSERT_TRUE(readEntry(temp / "gui_cfg.jyp|menus/main.cfg", menu));
  EXPECT_EQ(std::string(menu.begin(), menu.end()), "Root = { }\n");
}

}  // namespace
