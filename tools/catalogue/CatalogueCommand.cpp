// catalogue <folder> <game.cfg>: writes the program's catalogue data below
// the folder: VODData.jyp, game_cfg.jyp (with the given configuration as its
// Config.cfg and the trophy list), DefaultGameConfig.jyp and preview/Tables.jyp.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/catalogue/CatalogueWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: catalogue <folder> <game.cfg>\n");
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
