#pragma once

// What the demo game's display should show, drawn here from the fonts' art
// alone (not through the device): the score display's lines and "GAME OVER"
// at the places the demo script gives them, and the launch movie's frames.

#include <cstdint>
#include <string>

#include "tools/demotable/DemoTable.h"
#include "tools/dmd/DotMatrixArt.h"

namespace DemoDisplay {

constexpr std::int32_t kWidth = 128;
constexpr std::int32_t kHeight = 32;

struct Font {
  JyTool::DotMatrixFontArt art;
  std::int32_t spacing;
  std::int32_t spaceAdvance;
};

inline const Font& LineFont() {
  static const Font font{DemoTable::lineFont(), DemoTable::lineSpacing, DemoTable::lineSpaceAdvance};
  return font;
}
inline const Font& ScoreFont() {
  static const Font font{DemoTable::scoreFont(), DemoTable::scoreSpacing, DemoTable::scoreSpaceAdvance};
  return font;
}

// The glyph of a character: its own, or the font's first for one it lacks.
inline const JyTool::DotMatrixGlyphArt& GlyphOf(const Font& font, char c) {
  for (const JyTool::DotMatrixGlyphArt& glyph : font.art.glyphs) {
    if (glyph.code == static_cast<std::uint8_t>(c)) return glyph;
  }
  return font.art.glyphs.front();
}

// The width of a line of text: every glyph's advance and the gap after it,
// a space's advance alone, less the last gap.
inline std::int32_t WidthOf(const Font& font, const std::string& text) {
  std::int32_t pen = 0;
  for (const char c : text) pen += c == ' ' ? font.spaceAdvance : GlyphOf(font, c).advance + font.spacing;
  return pen - font.spacing;
}

// The glyphs' lit dots with their top left dot at (x, y); dots off the
// display are left out.
inline void Draw(JyTool::DotMatrixPicture& picture, const Font& font, const std::string& text, std::int32_t x,
                 std::int32_t y) {
  for (const char c : text) {
    if (c == ' ') {
      x += font.spaceAdvance;
      continue;
    }
    const JyTool::DotMatrixGlyphArt& glyph = GlyphOf(font, c);
    for (std::int32_t r = 0; r < glyph.picture.height; ++r) {
      for (std::int32_t col = 0; col < glyph.picture.width; ++col) {
        const std::uint8_t dot = glyph.picture.at(col, r);
        if (dot == 3 || x + col < 0 || x + col >= kWidth || y + r < 0 || y + r >= kHeight) continue;
        picture.dots[static_cast<std::size_t>((y + r) * kWidth + x + col)] = dot;
      }
    }
    x += glyph.advance + font.spacing;
  }
}

inline JyTool::DotMatrixPicture Blank() {
  JyTool::DotMatrixPicture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.dots.assign(static_cast<std::size_t>(kWidth * kHeight), 0);
  return picture;
}

// A font's line height as the device counts it: its glyphs and the frame
// row above and below them. A line is placed by its glyphs' top row.
inline std::int32_t HeightOf(const Font& font) { return font.art.glyphs.front().picture.height + 2; }

// A score as the ball manager writes it: digits grouped by threes with ','.
inline std::string ScoreText(std::uint64_t score) {
  std::string digits = std::to_string(score);
  for (std::int32_t at = static_cast<std::int32_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// The score display: the score centred (half a dot to the right when the
// room left is odd), its top at the demo's score row; the ball line at the
// foot one dot in from the right, the player line one dot in from the left.
inline JyTool::DotMatrixPicture ScoreDisplay(const std::string& score, const std::string& ball,
                                             const std::string& player = "") {
  JyTool::DotMatrixPicture picture = Blank();
  const std::int32_t room = kWidth - WidthOf(ScoreFont(), score);
  Draw(picture, ScoreFont(), score, room / 2 + room % 2, DemoTable::scoreRow);
  const std::int32_t foot = kHeight - HeightOf(LineFont());
  Draw(picture, LineFont(), ball, kWidth - 1 - WidthOf(LineFont(), ball), foot);
  Draw(picture, LineFont(), player, 1, foot);
  return picture;
}

// The launch movie's frame whose bar the picture's upper half shows (the
// subtitle's rows below it not looked at), or -1.
inline std::int32_t MovieFrameOn(const JyTool::DotMatrixPicture& picture) {
  static const JyTool::DotMatrixMovieArt movie = DemoTable::launchMovie();
  for (std::int32_t n = 0; n < static_cast<std::int32_t>(movie.frames.size()); ++n) {
    const JyTool::DotMatrixPicture& frame = movie.frames[static_cast<std::size_t>(n)];
    bool match = true;
    for (std::int32_t y = 0; y < kHeight / 2 && match; ++y) {
      for (std::int32_t x = 0; x < kWidth && match; ++x) match = picture.at(x, y) == frame.at(x, y);
    }
    if (match) return n;
  }
  return -1;
}

// "GAME OVER" centred across and down the display.
inline JyTool::DotMatrixPicture GameOver() {
  JyTool::DotMatrixPicture picture = Blank();
  const std::string text = DemoTable::gameOverText;
  const std::int32_t room = kWidth - WidthOf(ScoreFont(), text);
  Draw(picture, ScoreFont(), text, room / 2 + room % 2, (kHeight - HeightOf(ScoreFont())) / 2);
  return picture;
}

}  // namespace DemoDisplay
