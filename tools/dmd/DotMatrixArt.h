#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Dot-matrix fonts and movies as ASCII art, for tests, fixtures and content.
//
// A row of dots is a line between two bars, "|.##+ |", one character a dot:
// ' ' transparent (3), '.' unlit (0), '+' half lit (1), '#' fully lit (2).
// Blank lines and lines starting with ';' are ignored.
//
// A font is a list of glyphs, each a line "glyph <code> <advance>" (the code
// a number or a character in single quotes, 'A') followed by its rows. A
// movie is a list of frames, each a line "frame" followed by its rows; the
// movie file keeps whole bytes of four dots only, so a frame's width ×
// height must be a multiple of 4.
namespace JyTool {

struct DotMatrixPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> dots;  // row by row, values 0 to 3

  std::uint8_t at(std::int32_t x, std::int32_t y) const {
    return dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  bool operator==(const DotMatrixPicture&) const = default;
};

struct DotMatrixGlyphArt {
  std::uint16_t code = 0;
  std::uint16_t advance = 0;
  DotMatrixPicture picture;

  bool operator==(const DotMatrixGlyphArt&) const = default;
};

struct DotMatrixFontArt {
  std::vector<DotMatrixGlyphArt> glyphs;
};

struct DotMatrixMovieArt {
  std::vector<DotMatrixPicture> frames;
};

// The character of a dot value (0 to 3) and back; false for a character
// that is none.
char artCharacterOf(std::uint8_t value);
bool artValueOf(char character, std::uint8_t& value);

// False with "line N: reason" in `error` for text that is not such art.
bool parseFontArt(const std::string& text, DotMatrixFontArt& font, std::string& error);
bool parseMovieArt(const std::string& text, DotMatrixMovieArt& movie, std::string& error);

// The rows of a picture, each "|...|" and a line feed.
std::string formatArtRows(const DotMatrixPicture& picture);
// The same art the parsers read.
std::string formatFontArt(const DotMatrixFontArt& font);
std::string formatMovieArt(const DotMatrixMovieArt& movie);

}  // namespace JyTool
