// rawtex <input.ppm|input.pgm> <output>: converts a binary PPM or PGM image
// into the engine's uncompressed texture file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/rawtex/RawTextureWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rawtex <input.ppm|input.pgm> <output>\n");
    // Exit status 2 marks a wrong argument count; every read, parse or write failure below returns
    // 1.
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "rawtex: cannot read %s\n", argv[1]);
    return 1;
  }
  // The extra parentheses around the first iterator keep this line from parsing as a function
  // declaration. The whole file is read into memory before parsing.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  JyTool::RawTextureImage image;
  std::string error;
  if (!JyTool::readNetpbm(bytes, image, error)) {
    std::fprintf(stderr, "rawtex: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> out = JyTool::encodeRawTexture(image);
  std::ofstream file(argv[2], std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // This one check after the write covers both a failed open and a failed write, since the
  // stream's state records either.
  if (!file) {
    std::fprintf(stderr, "rawtex: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
