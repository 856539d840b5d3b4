#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/font/GUIJYFont.h"
#include "jy/core/Ucs2.h"
#include "tools/guifont/GuiFontWriter.h"

namespace FontTest {

// A font of 10-texel cells whose advances make layouts easy to count: the
// replacement U+FFFD 5, "a" to "z" 6, "A" to "Z" 8, "0" to "9" 5, "-" 4,
// "." 3, the Japanese test characters 10; the space is 10 / 3 = 3. Cells
// are empty but for "a" and "M", which light their first column.
inline GuiFont::Font layoutFont() {
  std::vector<std::pair<std::uint16_t, std::vector<std::string>>> glyphs;
  auto add = [&](std::uint16_t code, int advance, bool lit) {
    std::vector<std::string> rows(10, std::string(static_cast<std::size_t>(advance), '.'));
    if (lit)
      for (std::string& row : rows) row[0] = '#';
    glyphs.push_back({code, rows});
  };
  add(0xFFFD, 5, false);
  for (std::uint16_t c = 'a'; c <= 'z'; ++c) add(c, 6, c == 'a');
  for (std::uint16_t c = 'A'; c <= 'Z'; ++c) add(c, 8, c == 'M');
  for (std::uint16_t c = '0'; c <= '9'; ++c) add(c, 5, false);
  add('-', 4, false);
  add('.', 3, false);
  for (std::uint16_t c : {0x3002, 0x300C, 0x300D, 0x3033, 0x3042, 0x3044, 0x3046, 0xFF08, 0xFF09})
    add(c, 10, false);
  return GuiFont::makeFont(10, glyphs);
}

inline std::unique_ptr<GUI::cGUIJYFont> loadFont(const GuiFont::Font& font, std::int32_t formatCode = 2) {
  auto loaded = std::make_unique<GUI::cGUIJYFont>();
  const GuiFont::Bytes bytes = GuiFont::writeFontFile(font, formatCode);
  loaded->CreateFromBytes(bytes.data(), bytes.size(), Jy::PureString("test.fnt"));
  return loaded;
}

inline Jy::PureUcs2 ucs2(const std::u16string& text) {
  return Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(text.data()),
                      static_cast<std::int32_t>(text.size()));
}

}  // namespace FontTest
