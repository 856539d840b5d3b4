// dmd: makes dot-matrix font and movie files from ASCII art, and shows what
// font, movie and present-buffer files hold, as art or as a PNG picture.
//
//   dmd font <art> <font file>
//   dmd movie <art> <movie file>
//   dmd dump-font <font file> [picture.png]
//   dmd dump-movie <movie file> [picture.png]
//   dmd dump-buffer <buffer file> [picture.png]
#include <cstdio>
#include <string>
#include <vector>

#include "tools/FileBytes.h"
#include "tools/dmd/DotMatrixArt.h"
#include "tools/dmd/DotMatrixDump.h"
#include "tools/dmd/DotMatrixFileWriter.h"

namespace {

// Exit code 2 marks wrong arguments; 1 marks a file or content error.
int usage() {
  std::fprintf(stderr,
               "usage: dmd font <art> <font file>\n"
               "       dmd movie <art> <movie file>\n"
               "       dmd dump-font <font file> [picture.png]\n"
               "       dmd dump-movie <movie file> [picture.png]\n"
               "       dmd dump-buffer <buffer file> [picture.png]\n");
  return 2;
}

// Prints "dmd: path: reason" to stderr and returns 1.
int fail(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "dmd: %s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

int writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return ToolFiles::writeFile(path, bytes) ? 0 : fail(path, "cannot be written");
}

// Any kind other than "font" is built as a movie; main only passes "font" or "movie".
int make(const std::string& kind, const std::string& artPath, const std::string& outPath) {
  std::vector<std::uint8_t> art;
  if (!ToolFiles::readFile(artPath, art)) return fail(artPath, "cannot be read");
  // The bytes become the text unchanged, so parse errors number lines as they are in the file.
  const std::string text(art.begin(), art.end());
  std::string error;
  if (kind == "font") {
    JyTool::DotMatrixFontArt font;
    if (!JyTool::parseFontArt(text, font, error)) return fail(artPath, error);
    // Nothing is written when parsing fails, so bad art leaves the output file untouched.
    return writeFile(outPath, JyTool::encodeFont(font));
  }
  JyTool::DotMatrixMovieArt movie;
  if (!JyTool::parseMovieArt(text, movie, error)) return fail(artPath, error);
  return writeFile(outPath, JyTool::encodeMovie(movie));
}

int dump(const std::string& kind, const std::string& path, const std::string& pngPath) {
  std::vector<std::uint8_t> bytes;
  if (!ToolFiles::readFile(path, bytes)) return fail(path, "cannot be read");
  std::string error;
  std::string art;
  std::vector<JyTool::DotMatrixPicture> pictures;
  // Glyphs are laid out in a row, movie frames in a column.
  bool sideBySide = true;
  if (kind == "dump-font") {
    JyTool::DotMatrixFontArt font;
    if (!JyTool::readFontFile(bytes, font, error)) return fail(path, error);
    art = JyTool::formatFontArt(font);
    for (const JyTool::DotMatrixGlyphArt& glyph : font.glyphs) pictures.push_back(glyph.picture);
  } else if (kind == "dump-movie") {
    JyTool::DotMatrixMovieArt movie;
    if (!JyTool::readMovieFile(bytes, movie, error)) return fail(path, error);
    art = JyTool::formatMovieArt(movie);
    pictures = movie.frames;
    sideBySide = false;
  } else {
    JyTool::DotMatrixPicture buffer;
    if (!JyTool::readPresentBuffer(bytes, buffer, error)) return fail(path, error);
    art = JyTool::formatArtRows(buffer);
    pictures.push_back(buffer);
  }
  // The art is printed before the PNG is tried, so a PNG failure still leaves the art on stdout.
  std::fwrite(art.data(), 1, art.size(), stdout);
  // An empty PNG path means none was given.
  if (!pngPath.empty() && !JyTool::writePicturesPng(pictures, sideBySide, pngPath, error)) {
    return fail(pngPath, error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments after the program name; a wrong count or unknown command prints usage.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && (args[0] == "font" || args[0] == "movie")) return make(args[0], args[1], args[2]);
  if ((args.size() == 2 || args.size() == 3) &&
      (args[0] == "dump-font" || args[0] == "dump-movie" || args[0] == "dump-buffer")) {
    return dump(args[0], args[1], args.size() == 3 ? args[2] : std::string());
  }
  return usage();
}
