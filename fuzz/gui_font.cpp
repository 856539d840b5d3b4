// The GUI font loader on hostile font files: the input itself, and a file
// of the font generator in the format code the first byte picks, patched
// at the offsets and cut at the length the rest of the input gives. A file
// that loads is then used: every glyph record looked up, a text wrapped
// with and without the Japanese rules, aligned and built into quads. A
// failed load is the designed answer; a fatal stop, a memory error, a hang
// or a leak is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "gui/GUILog.h"
#include "gui/font/GUIJYFont.h"
#include "gui/font/GUITextCreator.h"
#include "tools/guifont/GuiFontWriter.h"

namespace {

const GuiFont::Font& seedFont() {
  static const GuiFont::Font font = GuiFont::makeFont(
      9, {{0xFFFD, std::vector<std::string>(9, "#...#")},
          {'a', {"......", "......", ".####.", "....#.", ".####.", "#...#.", ".####.", "......", "......"}},
          {'M', std::vector<std::string>(9, "#.....#")},
          {0x3042, std::vector<std::string>(9, "#########")}});
  return font;
}

void use(const std::uint8_t* data, std::size_t size) {
  GUI::cGUIJYFont font;
  if (!font.CreateFromBytes(data, size, Jy::PureString("fuzz.fnt"))) return;
  float sum = 0.0f;
  for (std::int32_t code = 0; code < GUI::cGUIJYFont::kCodeCount; code += 97)
    sum += font.GetGlyphInfo(static_cast<std::uint16_t>(code))->advance;
  static const std::uint16_t text[] = {'M', 'a', ' ', 'a', 0x3042, 0x3002, 0x0A, 0xA0, 'a', 'M', 'M', 0x3042};
  static GUI::cGUITextCreator creator;
  for (bool japanese : {false, true}) {
    creator.SetJapanese(japanese);
    creator.WrapText(Jy::PureUcs2(text, 12), font, 9 + static_cast<std::int32_t>(sum) % 20, 0.3f, 1.0f, 1.0f,
                     true, 2.0f, true);
    creator.SetAlign(2, 6, 0.3f, 1.0f, Jy::PureUcs2(), 0.0f);
    GUI::cGUITextCreator::sTextInfo info;
    creator.GetTextInfo(info);
    GUI::cGUITextCreator::cRenderable target;
    creator.CreateRenderable(target, font);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (log_gui.setLevel(Jy::logSilent), true);
  (void)quiet;
  JyFuzz::mustNotStop([&] {
    use(data, size);
    if (size == 0) return;
    static const std::int32_t codes[] = {0, 1, 2, 3, 5};
    GuiFont::Bytes file = GuiFont::writeFontFile(seedFont(), codes[data[0] % 5]);
    // Pairs of (offset, byte) patches; an odd last byte cuts the file.
    std::size_t at = 1;
    for (; at + 2 < size; at += 3) {
      const std::size_t offset = (std::size_t{data[at]} << 8 | data[at + 1]) % file.size();
      file[offset] = data[at + 2];
    }
    if (at < size) file.resize(file.size() * data[at] / 255);
    use(file.data(), file.size());
  });
  return 0;
}
