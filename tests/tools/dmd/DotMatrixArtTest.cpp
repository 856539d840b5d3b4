// The dot-matrix art writer and its dumps through the device's loaders, and
// the dmd command run as a program.
#include "tools/dmd/DotMatrixArt.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dmd/DotMatrixImageRepository.h"
#include "shell/BlockObstackAllocator.h"
#include "tests/jy/io/TempFolder.h"
#include "tools/dmd/DotMatrixDump.h"
#include "tools/dmd/DotMatrixFileWriter.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace {

// Fixture that destroys the global dot-matrix image repository and then the game allocator after
// every test, so no test leaves either one set up.
class DotMatrixArt : public ::testing::Test {
 protected:
  void TearDown() override {
    dotMatrixImageRepository.destroy();
    gameAllocator.destroy();
  }
};

// Reads the whole file in binary mode, so the bytes arrive untranslated; a missing file records a
// non-fatal failure and yields empty text.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same bytes as fileText, as a vector comparable with the encoders' output.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
  const std::string text = fileText(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST_F(DotMatrixArt, ParsesGlyphsAndFramesAndSaysWhereArtIsWrong) {
  JyTool::DotMatrixFontArt font;
  std::string error;
  ASSERT_TRUE(JyTool::parseFontArt(
      "; two glyphs\nglyph 'A' 6\n|.#+ |\n|# #.|\n\nglyph 66 0\nglyph 256 3\n|#|\n", font, error))
      << error;
  ASSERT_EQ(font.glyphs.size(), 3u);
  EXPECT_EQ(font.glyphs[0].code, 'A');
  EXPECT_EQ(font.glyphs[0].advance, 6);
  // Each cell maps to one dot value: '.' is 0, '+' is 1, '#' is 2 and ' ' is 3; the rows "|.#+ |"
  // and "|# #.|" therefore give {0, 2, 1, 3, 2, 3, 2, 0}, row after row, width 4, height 2.
  EXPECT_EQ(font.glyphs[0].picture, (JyTool::DotMatrixPicture{4, 2, {0, 2, 1, 3, 2, 3, 2, 0}}));
  // A glyph header with no rows, here code 66 with advance 0, holds an empty picture.
  EXPECT_EQ(font.glyphs[1].picture, JyTool::DotMatrixPicture{});
  EXPECT_EQ(font.glyphs[2].code, 256);

  struct Case {
    const char* art;
    const char* error;
  };
  // Each broken art and its exact message; line numbers count from 1 and include header and
  // comment lines.
  const Case fonts[] = {
      {"glyph 65 5\n|#.|\n|#|\n", "line 3: a row is 1 dots wide, the picture 2"},
      {"glyph 65 5\n|#x|\n", "line 2: 'x' is no dot (use ' ', '.', '+' or '#')"},
      {"glyph 65 5\n|#.\n", "line 2: a row ends with '|'"},
      {"|#|\n", "line 1: expected \"glyph <code> <advance>\""},
      {"glyph 65\n", "line 1: expected \"glyph <code> <advance>\""},
      {"glyph 65536 1\n", "line 1: expected \"glyph <code> <advance>\""},
      {"glyph 65 'A'\n", "line 1: expected \"glyph <code> <advance>\""},
      {"glyph 65 5 9\n", "line 1: expected \"glyph <code> <advance>\""},
  };
  for (const Case& c : fonts) {
    EXPECT_FALSE(JyTool::parseFontArt(c.art, font, error)) << c.art;
    EXPECT_EQ(error, c.error);
  }
  JyTool::DotMatrixMovieArt movie;
  // The first frame is 4 × 1 dots and the second 2 × 2; both hold 4 dots.
  ASSERT_TRUE(JyTool::parseMovieArt("frame\n|#.+ |\nframe\n|##|\n|..|\n", movie, error)) << error;
  ASSERT_EQ(movie.frames.size(), 2u);
  EXPECT_EQ(movie.frames[1].height, 2);
  // The movie file keeps whole bytes of four dots only.
  EXPECT_FALSE(JyTool::parseMovieArt("frame\n|##|\n|..|\nframe\n|###|\n", movie, error));
  EXPECT_EQ(error, "line 4: a frame's width × height must be a multiple of 4");
  EXPECT_FALSE(JyTool::parseMovieArt("glyph 1 1\n", movie, error));
  EXPECT_EQ(error, "line 1: expected \"frame\"");
}

// Parse, encode, decode, format and parse again; every step must reproduce the same glyphs and
// bytes. DMD_ART_DIR and DMD_CONTENT_DIR come from the build.
TEST_F(DotMatrixArt, TheProjectsArtRoundTripsThroughTheFilesAndTheDevicesLoaders) {
  std::string error;
  JyTool::DotMatrixFontArt font;
  ASSERT_TRUE(JyTool::parseFontArt(fileText(DMD_ART_DIR "/font5x7.txt"), font, error)) << error;
  ASSERT_GE(font.glyphs.size(), 26u + 10u);
  const std::vector<std::uint8_t> fontFile = JyTool::encodeFont(font);
  // The build made the same file with the dmd command.
  EXPECT_EQ(fileBytes(DMD_CONTENT_DIR "/font5x7.dmf"), fontFile);
  JyTool::DotMatrixFontArt read;
  ASSERT_TRUE(JyTool::readFontFile(fontFile, read, error)) << error;
  EXPECT_EQ(read.glyphs, font.glyphs);
  JyTool::DotMatrixFontArt again;
  ASSERT_TRUE(JyTool::parseFontArt(JyTool::formatFontArt(read), again, error)) << error;
  EXPECT_EQ(JyTool::encodeFont(again), fontFile);

  JyTool::DotMatrixMovieArt movie;
  ASSERT_TRUE(JyTool::parseMovieArt(fileText(DMD_ART_DIR "/ball.txt"), movie, error)) << error;
  const std::vector<std::uint8_t> movieFile = JyTool::encodeMovie(movie);
  EXPECT_EQ(fileBytes(DMD_CONTENT_DIR "/ball.dmm"), movieFile);
  JyTool::DotMatrixMovieArt frames;
  ASSERT_TRUE(JyTool::readMovieFile(movieFile, frames, error)) << error;
  EXPECT_EQ(frames.frames, movie.frames);

  std::vector<std::uint8_t> cut = movieFile;
  // Dropping the last byte leaves the last image short of its dots.
  cut.pop_back();
  EXPECT_FALSE(JyTool::readMovieFile(cut, frames, error));
  EXPECT_EQ(error, "an image claims more dots than the file holds");
  // A two-byte font file with no glyph data after its header is refused.
  EXPECT_FALSE(JyTool::readFontFile({5, 0}, read, error));
  EXPECT_EQ(error, "the font claims more glyphs than the file holds");
}

// Side by side, the pictures leave one dot between them; stacked, one dot between them vertically.
TEST_F(DotMatrixArt, PicturesBecomeAPngInThePalettesColours) {
  JyTest::TempFolder temp;
  std::string error;
  const std::vector<JyTool::DotMatrixPicture> pictures = {{2, 1, {2, 3}}, {1, 2, {1, 0}}};
  ASSERT_TRUE(JyTool::writePicturesPng(pictures, true, temp / "side.png", error)) << error;
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::vector<std::uint8_t> png = fileBytes(temp / "side.png");
  stbi_uc* rgba =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
  ASSERT_NE(rgba, nullptr);
  // Two pictures one dot apart, each dot 4 × 4 pixels, the top row first.
  EXPECT_EQ(width, (2 + 1 + 1) * 4);
  EXPECT_EQ(height, 2 * 4);
  const auto pixel = [&](int x, int y) {
    const stbi_uc* p = rgba + (y * width + x) * 4;
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // Dot 2 ('#') paints opaque yellow, dot 3 (' ') clear, dot 1 ('+') dimmer yellow at 0x99 and dot
  // 0 ('.') darkest at 0x33; pixel (15, 7) is the second picture's lower dot.
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{0xFF, 0xFF, 0x00, 0xFF}));
  EXPECT_EQ(pixel(4, 0), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(12, 0), (std::vector<int>{0x99, 0x99, 0x00, 0xFF}));
  EXPECT_EQ(pixel(15, 7), (std::vector<int>{0x33, 0x33, 0x00, 0xFF}));
  // Below the one-row first picture the PNG stays clear.
  EXPECT_EQ(pixel(0, 7), (std::vector<int>{0, 0, 0, 0}));
  stbi_image_free(rgba);

  ASSERT_TRUE(JyTool::writePicturesPng(pictures, false, temp / "stacked.png", error)) << error;
  const std::vector<std::uint8_t> stacked = fileBytes(temp / "stacked.png");
  ASSERT_TRUE(
      stbi_info_from_memory(stacked.data(), static_cast<int>(stacked.size()), &width, &height, &channels));
  EXPECT_EQ(width, 2 * 4);
  // Stacked: width is the wider picture's 2 dots; height is 1 + 1 gap + 2 dots, times 4 pixels.
  EXPECT_EQ(height, (1 + 1 + 2) * 4);
  // An empty picture list is refused.
  EXPECT_FALSE(JyTool::writePicturesPng({}, true, temp / "none.png", error));
}

// Runs the dmd command through the shell, sending stdout and stderr to `output`; returns the exit
// code, or -1 when the process did not exit normally. Paths are single-quoted by the callers so
// spaces survive.
int run(const std::string& arguments, const std::string& output = "/dev/null") {
  const std::string command = std::string(DMD_COMMAND) + " " + arguments + " > '" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DotMatrixArt, TheCommandMakesAndDumpsFontsMoviesAndBuffers) {
  JyTest::TempFolder temp;
  temp.write("font.txt", "glyph 66 4\n|##|\n|+.|\nglyph 65 5\n|#|\n");
  ASSERT_EQ(run("font '" + temp / "font.txt" + "' '" + temp / "font.dmf" + "'"), 0);
  ASSERT_EQ(run("dump-font '" + temp / "font.dmf" + "' '" + temp / "font.png" + "'", temp / "dump.txt"), 0);
  // The dump lists glyphs by code, so 65 comes before 66 although the art wrote 66 first.
  EXPECT_EQ(temp.read("dump.txt"), "glyph 65 5\n|#|\nglyph 66 4\n|##|\n|+.|\n");
  EXPECT_NE(temp.read("font.png"), "<missing>");

  temp.write("movie.txt", "frame\n|#.+ |\n");
  ASSERT_EQ(run("movie '" + temp / "movie.txt" + "' '" + temp / "movie.dmm" + "'"), 0);
  ASSERT_EQ(run("dump-movie '" + temp / "movie.dmm" + "'", temp / "dump.txt"), 0);
  EXPECT_EQ(temp.read("dump.txt"), "frame\n|#.+ |\n");

  // One byte per dot; byte 1 set to 2 shows as '#' in the second column of the first row.
  std::string buffer(4096, '\0');
  buffer[1] = 2;
  temp.write("buffer.bin", buffer);
  ASSERT_EQ(run("dump-buffer '" + temp / "buffer.bin" + "'", temp / "dump.txt"), 0);
  const std::string dump = temp.read("dump.txt");
  EXPECT_EQ(dump.substr(0, 5), "|.#..");
  // 4096 dots in 32 rows give 128 dots a row, plus two '|' and a newline: 131 characters a row.
  EXPECT_EQ(dump.size(), 32u * 131u);

  // Refusals: bad art, a damaged file, a buffer holding a transparent dot, no such file, bad use.
  temp.write("bad.txt", "glyph 65 5\n|#x|\n");
  // Exit status 1 marks a refused input; 2 marks wrong arguments.
  EXPECT_EQ(run("font '" + temp / "bad.txt" + "' '" + temp / "bad.dmf" + "'", temp / "error.txt"), 1);
  EXPECT_NE(temp.read("error.txt").find("line 2: 'x' is no dot"), std::string::npos);
  // A six-byte movie whose header asks for more frames than follow.
  temp.write("damaged.dmm", std::string("\x02\x00\x04\x00\x01\x00", 6));
  EXPECT_EQ(run("dump-movie '" + temp / "damaged.dmm" + "'", temp / "error.txt"), 1);
  EXPECT_NE(temp.read("error.txt").find("claims more frames than the file holds"), std::string::npos);
  // Dot value 3 is transparent, which a buffer may not hold.
  buffer[7] = 3;
  temp.write("buffer.bin", buffer);
  EXPECT_EQ(run("dump-buffer '" + temp / "buffer.bin" + "'"), 1);
  EXPECT_EQ(run("dump-font '" + temp / "missing.dmf" + "'"), 1);
  EXPECT_EQ(run("font only-one"), 2);
  EXPECT_EQ(run(""), 2);
}

}  // namespace
