// jyt [--mipmaps] [--bottom-up] [--dxt1 | --dxt5] <input.ppm|input.pgm|input.png> <output.jyt>:
// converts a binary PPM or PGM image or a PNG image (told apart by their
// first bytes) into an engine texture file of one R8G8B8 level; --mipmaps
// adds the complete mip chain, --bottom-up stores the rows bottom first,
// --dxt1 and --dxt5 compress every level.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/FileBytes.h"
#include "tools/jyt/JytWriter.h"
#include "tools/jyt/PngReader.h"

int main(int argc, char** argv) {
  JyTool::JytOptions options;
  std::vector<const char*> paths;
  bool twoCompressions = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mipmaps") == 0) {
      options.mipmaps = true;
    } else if (std::strcmp(argv[i], "--bottom-up") == 0) {
      options.bottomUp = true;
    } else if (std::strcmp(argv[i], "--dxt1") == 0 || std::strcmp(argv[i], "--dxt5") == 0) {
      twoCompressions = options.compression != JyTool::JytOptions::none;
      options.compression = argv[i][5] == '1' ? JyTool::JytOptions::dxt1 : JyTool::JytOptions::dxt5;
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2 || twoCompressions) {
    std::fprintf(stderr,
                 "usage: jyt [--mipmaps] [--bottom-up] [--dxt1 | --dxt5] <input.ppm|input.pgm|input.png> "
                 "<output.jyt>\n");
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  if (!ToolFiles::readFile(paths[0], bytes)) {
    std::fprintf(stderr, "jyt: cannot read %s\n", paths[0]);
    return 1;
  }
  JyTool::NetpbmImage image;
  std::string error;
  const bool read = JyTool::looksLikePng(bytes) ? JyTool::readPng(bytes, image, error)
                                                : JyTool::readNetpbm(bytes, image, error);
  if (!read) {
    std::fprintf(stderr, "jyt: %s: %s\n", paths[0], error.c_str());
    return 1;
  }
  if (!ToolFiles::writeFile(paths[1], JyTool::netpbmToJyt(image, options))) {
    std::fprintf(stderr, "jyt: cannot write %s\n", paths[1]);
    return 1;
  }
  return 0;
}
