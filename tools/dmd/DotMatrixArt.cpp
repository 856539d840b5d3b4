/*
 * Parses and formats the ASCII art of dot-matrix fonts and movies. An ArtReader walks the text
 * line by line, skipping blank and ';' lines and counting every line for error messages. Its rows
 * method fills one picture from consecutive '|' lines and hands back the first line that is no
 * row, which the font and movie parsers then read as the next heading. Parsing stops at the first
 * error with a "line N: reason" message, leaving the output partly filled. The format functions
 * write the same grammar back, with glyph codes always as decimal numbers.
 */
#include "tools/dmd/DotMatrixArt.h"

#include <cstdlib>
#include <sstream>

namespace JyTool {

namespace {

// Indexed by dot value, so the order must match the value meanings in the header; artValueOf
// searches this same table the other way.
constexpr char kCharacters[4] = {'.', '+', '#', ' '};
// The largest u16 value, used as the limit for a picture's width and height, glyph and frame
// counts, and numeric codes.
constexpr std::int32_t kMaxEdge = 65535;

std::string lineError(std::int32_t line, const std::string& reason) {
  return "line " + std::to_string(line) + ": " + reason;
}

// The art of either kind: a heading line starts each picture, rows follow it.
class ArtReader {
 public:
  // The stream holds its own copy of the text, so the reader does not depend on the caller's
  // string staying alive.
  explicit ArtReader(const std::string& text) : stream_(text) {}

  // The next line that is neither blank nor a comment; false at the end.
  bool next(std::string& line) {
    while (std::getline(stream_, line)) {
      // Every physical line is counted, including skipped ones, so error numbers match the file.
      ++number_;
      // Drops the carriage return of CRLF text so rows still end in '|' and headings still compare
      // equal.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Only a ';' in the first column starts a comment, and a line of spaces is not blank here,
      // so it reaches the caller.
      if (line.empty() || line[0] == ';') continue;
      return true;
    }
    return false;
  }
  // Reads the rows after a heading into the picture; the first line that is
  // no row is kept for the next heading.
  bool rows(DotMatrixPicture& picture, std::string& pending, bool& more, std::string& error) {
    // Reset first, so a picture with no rows comes back as 0 × 0 with no dots.
    picture = DotMatrixPicture{};
    more = false;
    std::string line;
    while (next(line)) {
      // Any line not starting with '|' ends the picture and is handed back as the next heading; at
      // the end of the text `more` stays false instead.
      if (line[0] != '|') {
        pending = line;
        more = true;
        break;
      }
      // Both bars are needed: "|" alone fails, while "||" is a valid row 0 dots wide.
      if (line.size() < 2 || line.back() != '|') {
        error = lineError(number_, "a row ends with '|'");
        return false;
      }
      // The width excludes the two bars, e.g. "|.#+|" is 3 dots wide.
      const std::int32_t width = static_cast<std::int32_t>(line.size()) - 2;
      // The first row sets the width, and every later row must match it.
      if (picture.height == 0) {
        picture.width = width;
      } else if (width != picture.width) {
        error = lineError(number_, "a row is " + std::to_string(width) + " dots wide, the picture " +
                                       std::to_string(picture.width));
        return false;
      }
      // Checked before the row is stored, so a height already at 65535 means this row would be the
      // 65536th.
      if (width > kMaxEdge || picture.height == kMaxEdge) {
        error = lineError(number_, "a picture is at most 65535 dots wide and high");
        return false;
      }
      // Indices 1 to width skip the leading bar and stop before the closing one.
      for (std::int32_t i = 1; i <= width; ++i) {
        std::uint8_t value = 0;
        if (!artValueOf(line[static_cast<std::size_t>(i)], value)) {
          error = lineError(number_, std::string("'") + line[static_cast<std::size_t>(i)] +
                                         "' is no dot (use ' ', '.', '+' or '#')");
          return false;
        }
        picture.dots.push_back(value);
      }
      ++picture.height;
    }
    // Running out of text after the rows is success, with `more` left false.
    return true;
  }
  std::int32_t lineNumber() const { return number_; }

 private:
  std::istringstream stream_;
  std::int32_t number_ = 0;
};

// A number from 0 to 65535, or one character in single quotes.
bool parseCode(const std::string& word, std::uint16_t& code) {
  // A quoted character gives its byte value read as unsigned, so 'A' gives 65 and a byte above 127
  // stays positive.
  if (word.size() == 3 && word[0] == '\'' && word[2] == '\'') {
    code = static_cast<unsigned char>(word[1]);
    return true;
  }
  char* end = nullptr;
  // On an empty word strtol leaves `end` at the terminator, so the explicit empty check is what
  // rejects it; trailing text such as "12x" fails the `*end` check.
  const long value = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || value < 0 || value > kMaxEdge) return false;
  code = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

// Only the low two bits count, so any byte maps to one of the four characters.
char artCharacterOf(std::uint8_t value) { return kCharacters[value & 3]; }

// Leaves `value` untouched when no character matches.
bool artValueOf(char character, std::uint8_t& value) {
  for (std::uint8_t v = 0; v < 4; ++v) {
    if (kCharacters[v] == character) {
      value = v;
      return true;
    }
  }
  return false;
}

bool parseFontArt(const std::string& text, DotMatrixFontArt& font, std::string& error) {
  font = DotMatrixFontArt{};
  ArtReader reader(text);
  std::string line;
  // Empty or comment-only text gives zero glyphs and success.
  bool more = reader.next(line);
  while (more) {
    std::istringstream heading(line);
    std::string keyword;
    std::string codeWord;
    std::string advanceWord;
    std::string extra;
    // A missing word stays empty, which parseCode rejects.
    heading >> keyword >> codeWord >> advanceWord;
    DotMatrixGlyphArt glyph;
    std::uint16_t advance = 0;
    // The advance must be a number, so a quoted advance is refused; advanceWord[0] is read only
    // after parseCode has proven the word non-empty, and any fourth word fails.
    if (keyword != "glyph" || !parseCode(codeWord, glyph.code) || !parseCode(advanceWord, advance) ||
        advanceWord[0] == '\'' || (heading >> extra)) {
      error = lineError(reader.lineNumber(), "expected \"glyph <code> <advance>\"");
      return false;
    }
    glyph.advance = advance;
    // rows() writes the next heading back into `line` and sets `more`, which drives the loop.
    if (!reader.rows(glyph.picture, line, more, error)) return false;
    font.glyphs.push_back(std::move(glyph));
    // Checked after the push, so the 65536th glyph fails.
    if (font.glyphs.size() > kMaxEdge) {
      error = lineError(reader.lineNumber(), "a font holds at most 65535 glyphs");
      return false;
    }
  }
  return true;
}

bool parseMovieArt(const std::string& text, DotMatrixMovieArt& movie, std::string& error) {
  movie = DotMatrixMovieArt{};
  ArtReader reader(text);
  std::string line;
  bool more = reader.next(line);
  while (more) {
    // The heading must be exactly "frame", with no trailing spaces or words.
    if (line != "frame") {
      error = lineError(reader.lineNumber(), "expected \"frame\"");
      return false;
    }
    // Kept before rows() moves the reader on, so frame errors point at the heading line.
    const std::int32_t heading = reader.lineNumber();
    DotMatrixPicture frame;
    if (!reader.rows(frame, line, more, error)) return false;
    // The 64-bit product cannot overflow at 65535 × 65535; e.g. 3 × 5 = 15 fails, 4 × 3 = 12
    // passes, and an empty frame (0) passes.
    if ((std::int64_t{frame.width} * frame.height) % 4 != 0) {
      error = lineError(heading, "a frame's width × height must be a multiple of 4");
      return false;
    }
    movie.frames.push_back(std::move(frame));
    if (movie.frames.size() > kMaxEdge) {
      error = lineError(heading, "a movie holds at most 65535 frames");
      return false;
    }
  }
  return true;
}

// A picture of height 0 gives an empty string; a width of 0 gives rows of "||".
std::string formatArtRows(const DotMatrixPicture& picture) {
  std::string out;
  for (std::int32_t y = 0; y < picture.height; ++y) {
    out += '|';
    for (std::int32_t x = 0; x < picture.width; ++x) out += artCharacterOf(picture.at(x, y));
    out += "|\n";
  }
  return out;
}

std::string formatFontArt(const DotMatrixFontArt& font) {
  std::string out;
  for (const DotMatrixGlyphArt& glyph : font.glyphs) {
    // Codes are written as numbers even when read as quoted characters, so a parse and format
    // round trip keeps the values but not the spelling.
    out += "glyph " + std::to_string(glyph.code) + " " + std::to_string(glyph.advance) + "\n";
    out += formatArtRows(glyph.picture);
  }
  return out;
}

std::string formatMovieArt(const DotMatrixMovieArt& movie) {
  std::string out;
  for (const DotMatrixPicture& frame : movie.frames) out += "frame\n" + formatArtRows(frame);
  return out;
}

}  // namespace JyTool
