/*
 * Finds which data packages are missing beside the program and builds one message line each,
 * naming the command that builds them. It also turns argv[0] into the program's absolute folder.
 * kPackages pairs each file with what it holds, and missingProgramData tests each file in table
 * order, so the lines follow that order.
 */
#include "app/startup/ProgramData.h"

#include <filesystem>
#include <system_error>

namespace {

// `file` is relative to the program's folder and may include a subfolder.
struct Package {
  const char* file;
  const char* holds;
};

// What each holds, so that the message says what the game lacks.
constexpr Package kPackages[] = {
    {"txt.jyp", "the menus' texts"},
    {"gui.jyp", "the menus' graphics and fonts"},
    {"gui_cfg.jyp", "the menus' layouts"},
    {"gui_sfx.jyp", "the menus' sounds"},
    {"game_cfg.jyp", "the game configuration"},
    {"VODData.jyp", "the table catalogue"},
    {"preview/Tables.jyp", "the catalogue's built-in tables"},
};

}  // namespace

std::string missingProgramData(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path here(folder);
  // Example: folder "/w/build" gives tree "/w", and "/w/CMakeCache.txt" decides the command.
  const fs::path tree = here.parent_path();
  // With an error_code, a file whose status cannot be read yields false, so that case is treated
  // as no build tree.
  const bool inBuildTree = !tree.empty() && fs::is_regular_file(tree / "CMakeCache.txt", error);
  const std::string command = inBuildTree ? "cmake --build '" + tree.string() + "' --target pinball_data"
                                          : std::string("cmake --build build/release --target pinball_data");
  std::string text;
  for (const Package& package : kPackages) {
    // A package path that is a folder, or that cannot be examined, counts as missing.
    if (fs::is_regular_file(here / package.file, error)) continue;
    text += std::string("pinball: ") + package.file + " (" + package.holds +
            ") is missing beside the program (" + folder + "): build it with `scripts/run` or `" + command +
            "`\n";
  }
  return text;
}

std::string programFolder(const char* argv0) {
  namespace fs = std::filesystem;
  // Example: "pinball" has no parent, so "." is used; "./bin/pinball" gives "./bin".
  fs::path folder = argv0 != nullptr ? fs::path(argv0).parent_path() : fs::path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  // When absolute() fails, the unnormalised relative folder is returned instead.
  const fs::path absolute = fs::absolute(folder, error);
  std::string text = (error ? folder : absolute.lexically_normal()).string();
  // "/a/b/." normalises to "/a/b/"; the folder's parent is "/a".
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}
