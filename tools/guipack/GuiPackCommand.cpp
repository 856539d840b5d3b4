// guipack: writes the program's GUI packages.
//
//   guipack write <folder> <sources> [NAME=FILE ...]
//       writes <folder>/gui.jyp (the widget kit, the trophy and every
//       NAME=FILE given: the generated fonts), <folder>/gui_cfg.jyp (the
//       text sources below <sources>) and <folder>/gui_sfx.jyp (the menu
//       sounds and music)
//   guipack list <sources> [NAME=FILE ...]
//       prints the entries the packages would hold, one a line:
//       "<package> <entry> <bytes>"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/FileBytes.h"
#include "tools/guipack/GuiPack.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: guipack write <folder> <sources> [NAME=FILE ...]\n"
               "       guipack list <sources> [NAME=FILE ...]\n");
  return 2;
}

// NAME=FILE arguments: files added to gui.jyp under NAME.
bool readExtra(int first, int argc, char** argv, std::vector<GuiPack::PackageFile>& extra,
               std::string& error) {
  for (int i = first; i < argc; ++i) {
    const char* equals = std::strchr(argv[i], '=');
    if (equals == nullptr || equals == argv[i] || equals[1] == 0) {
      error = std::string("not NAME=FILE: ") + argv[i];
      return false;
    }
    GuiPack::PackageFile& file = extra.emplace_back();
    file.name.assign(argv[i], static_cast<std::size_t>(equals - argv[i]));
    if (!ToolFiles::readFile(equals + 1, file.bytes)) {
      error = std::string("cannot read ") + (equals + 1);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  std::vector<GuiPack::PackageFile> extra;
  std::string error;
  if (command == "list") {
    std::string out;
    if (!readExtra(3, argc, argv, extra, error) || !GuiPack::listPackages(argv[2], extra, out, error)) {
      std::fprintf(stderr, "guipack: %s\n", error.c_str());
      return 1;
    }
    std::fputs(out.c_str(), stdout);
    return 0;
  }
  if (command != "write" || argc < 4) return usage();
  const std::filesystem::path folder(argv[2]);
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code || !readExtra(4, argc, argv, extra, error) ||
      !GuiPack::writeGraphicsPackage((folder / "gui.jyp").string(), extra, error) ||
      !GuiPack::writeConfigPackage((folder / "gui_cfg.jyp").string(), argv[3], error) ||
      !GuiPack::writeSoundPackage((folder / "gui_sfx.jyp").string(), error)) {
    std::fprintf(stderr, "guipack: %s\n", code ? code.message().c_str() : error.c_str());
    return 1;
  }
  return 0;
}
