// jyt <input.ppm|input.pgm> <output.jyt>: converts a binary PPM or PGM image
// into an engine texture file of one R8G8B8 level.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/FileBytes.h"
#include "tools/jyt/JytWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: jyt <input.ppm|input.pgm> <output.jyt>\n");
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  if (!ToolFiles::readFile(argv[1], bytes)) {
    std::fprintf(stderr, "jyt: cannot read %s\n", argv[1]);
    return 1;
  }
  JyTool::NetpbmImage image;
  std::string error;
  if (!JyTool::readNetpbm(bytes, image, error)) {
    std::fprintf(stderr, "jyt: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!ToolFiles::writeFile(argv[2], JyTool::netpbmToJyt(image))) {
    std::fprintf(stderr, "jyt: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
