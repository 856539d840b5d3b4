// catalogue <folder> <game.cfg>: writes the program's catalogue data below
// the folder: VODData.jyp, game_cfg.jyp (with the given configuration as its
// Config.cfg and the trophy list), DefaultGameConfig.jyp and preview/Tables.jyp.
//
// catalogue --server <folder> <version> <package.jyp> <update-to>: writes
// the catalogue the game server's downloads serve, VODData.jyp and
// VODData.version, at that version; the second table's entry shows the size
// of that package and offers an installed copy below version <update-to>
// the update (0: none).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/FileBytes.h"
#include "tools/catalogue/CatalogueWriter.h"

namespace {

bool readNumber(const char* text, std::int32_t& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 1000000) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

int serverCatalogue(char** argv) {
  CatalogueTool::Options options;
  if (!readNumber(argv[3], options.version) || !readNumber(argv[5], options.secondTableUpdateTo)) {
    std::fprintf(stderr, "catalogue: the version and the update version are numbers\n");
    return 2;
  }
  std::vector<std::uint8_t> package;
  if (!ToolFiles::readFile(argv[4], package) || package.empty()) {
    std::fprintf(stderr, "catalogue: cannot read %s\n", argv[4]);
    return 1;
  }
  // Whole megabytes, rounded up.
  options.secondTableSize = static_cast<std::int32_t>((package.size() + (1u << 20) - 1) >> 20);
  std::string error;
  if (!CatalogueTool::writeServerCatalogue(argv[2], options, error)) {
    std::fprintf(stderr, "catalogue: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--server") == 0) return serverCatalogue(argv);
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: catalogue <folder> <game.cfg> | "
                 "catalogue --server <folder> <version> <package.jyp> <update-to>\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "catalogue: cannot read %s\n", argv[2]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  CatalogueTool::Options options;
  options.gameConfig = text.str();
  std::string error;
  if (!CatalogueTool::writeCatalogue(argv[1], options, error)) {
    std::fprintf(stderr, "catalogue: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
