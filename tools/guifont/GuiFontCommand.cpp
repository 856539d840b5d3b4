// guifont make TTF SIZE FORMAT OUT: renders a TrueType font into a GUI
// bitmap font file (the default code ranges, cell height SIZE texels,
// texture format code FORMAT).
// guifont dump FILE: reads a font file as the game does and lists it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "gui/font/GUIFontFile.h"
#include "jy/render/Texture.h"
#include "tools/guifont/GuiFontWriter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: guifont make TTF SIZE FORMAT OUT   (FORMAT: 0, 1, 2, 3 or 5)\n"
               "       guifont dump FILE\n");
  return 2;
}

// SIZE must be a complete decimal number; its range of 4 to 256 is left to renderFont.
int make(const std::string& ttf, const std::string& size, const std::string& format, const std::string& out) {
  char* end = nullptr;
  const long pixels = std::strtol(size.c_str(), &end, 10);
  // A malformed number prints usage and returns 2, as for wrong arguments.
  if (end == size.c_str() || *end != 0) return usage();
  const long code = std::strtol(format.c_str(), &end, 10);
  // FORMAT must be one of the codes isFormatCode accepts.
  if (end == format.c_str() || *end != 0 || !GuiFont::isFormatCode(static_cast<int>(code))) return usage();
  GuiFont::Font font;
  std::string error;
  if (!GuiFont::renderFont(ttf, static_cast<std::int32_t>(pixels), GuiFont::defaultRanges(), font, error)) {
    std::fprintf(stderr, "guifont: %s\n", error.c_str());
    return 1;
  }
  const GuiFont::Bytes bytes = GuiFont::writeFontFile(font, static_cast<std::int32_t>(code));
  std::ofstream file(out, std::ios::binary);
  // The stream state is checked only after the write, so a file that failed to open is also
  // reported here.
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    std::fprintf(stderr, "guifont: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int dump(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "guifont: cannot read %s\n", path.c_str());
    return 1;
  }
  // The whole file is read into memory before parsing.
  const GuiFont::Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  GUI::sFontFile font;
  std::string error;
  if (!GUI::ParseFontFile(bytes.data(), bytes.size(), font, error)) {
    std::fprintf(stderr, "guifont: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  std::printf("format %d (pixel format %d)  texture %dx%d  font size %d  glyphs %zu\n", font.formatCode,
              static_cast<int>(font.texture->format), font.width, font.height, font.fontSize,
              font.glyphs.size());
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const GUI::sFontFileGlyph& g = font.glyphs[i];
    // Glyph 0 is marked as the replacement, as renderFont renders U+FFFD first when it can.
    std::printf("%4zu U+%04X  x %4d  y %4d  advance %3d%s\n", i, g.code, g.x, g.y, g.advance,
                i == 0 ? "  (replacement)" : "");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program name, so make takes four arguments and dump one.
  if (argc == 6 && std::string(argv[1]) == "make") return make(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 3 && std::string(argv[1]) == "dump") return dump(argv[2]);
  return usage();
}
