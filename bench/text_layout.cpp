// 200 menu captions wrapped into a box and built into glyph quads by the
// GUI's text creator, beside a plain std::u16string word split that sums
// the same advances into lines of the same width (no alignment, no quads):
// what the layout costs over measuring words at all.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gui/font/GUIJYFont.h"
#include "gui/font/GUITextCreator.h"
#include "tools/guifont/GuiFontWriter.h"

namespace {

// Shared by both benchmarks: the creator wraps to it and the word split compares scaled advance
// sums with it.
constexpr float kBoxWidth = 1.2f;

std::vector<std::u16string> captions() {
  static const char16_t* words[] = {u"Play",       u"the",     u"table",        u"Leaderboards", u"friends",
                                    u"Settings",   u"Sound",   u"Music",        u"score",        u"Challenge",
                                    u"Resume",     u"Options", u"Back",         u"Upgrade",      u"ball",
                                    u"multiplier", u"and",     u"\u00E9t\u00E9"};
  std::vector<std::u16string> out;
  std::uint32_t state = 12345;
  for (int i = 0; i < 200; ++i) {
    std::u16string caption;
    // Captions run from 2 words (i = 0) to 10 (i = 8), repeating every nine.
    const int count = 2 + i % 9;
    for (int w = 0; w < count; ++w) {
      // A fixed-seed linear congruential step, so every run builds the same 200 captions.
      state = state * 1664525u + 1013904223u;
      if (w > 0) caption += u' ';
      // The higher bits pick the word, since the low bits of this generator cycle quickly.
      caption += words[(state >> 16) % (sizeof words / sizeof words[0])];
    }
    out.push_back(caption);
  }
  return out;
}

std::unique_ptr<GUI::cGUIJYFont> benchFont() {
  std::vector<std::pair<std::uint16_t, std::vector<std::string>>> glyphs;
  glyphs.push_back({0xFFFD, std::vector<std::string>(16, std::string(8, '.'))});
  // Row lengths vary by code as 6 + c % 7, so 'A' (0x41) gets 8 and the range is 6 to 12.
  for (std::uint16_t c = 0x21; c < 0x100; ++c)
    glyphs.push_back(
        {c, std::vector<std::string>(16, std::string(static_cast<std::size_t>(6 + c % 7), '#'))});
  const GuiFont::Bytes bytes = GuiFont::writeFontFile(GuiFont::makeFont(16, glyphs), 2);
  auto font = std::make_unique<GUI::cGUIJYFont>();
  font->CreateFromBytes(bytes.data(), bytes.size(), Jy::PureString("bench.fnt"));
  return font;
}

void creatorWrapAndBuild(benchmark::State& state) {
  const std::vector<std::u16string> texts = captions();
  const auto font = benchFont();
  GUI::cGUITextCreator creator;
  GUI::cGUITextCreator::cRenderable target;
  for (auto _ : state) {
    std::int32_t lines = 0;
    for (const std::u16string& text : texts) {
      creator.WrapText(Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(text.data()),
                                    static_cast<std::int32_t>(text.size())),
                       *font, 16, kBoxWidth, 1.0f, 1.0f, true, 0.0f, true);
      creator.SetAlign(2, 2, kBoxWidth, 1.0f, Jy::PureUcs2(), 0.0f);
      creator.CreateRenderable(target, *font);
      // Summing line counts keeps the wrap result live for DoNotOptimize.
      lines += creator.GetLines().count;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(creatorWrapAndBuild);

void u16stringWordSplit(benchmark::State& state) {
  const std::vector<std::u16string> texts = captions();
  const auto font = benchFont();
  // The font's multiplier for size 16 times 0.01, applied to every advance below.
  const float scale = font->GetScaleMultiplier(16) * 0.01f;
  // The same advances, read once into a plain table.
  std::vector<float> advances(GUI::cGUIJYFont::kCodeCount, 0.0f);
  for (std::int32_t code = 0; code < GUI::cGUIJYFont::kCodeCount; ++code) {
    if (const GUI::sGlyph* glyph = font->GetGlyphInfo(static_cast<std::uint16_t>(code)))
      advances[static_cast<std::size_t>(code)] = glyph->advance * scale;
  }
  for (auto _ : state) {
    std::int32_t lines = 0;
    for (const std::u16string& text : texts) {
      std::vector<std::u16string> words;
      std::size_t from = 0;
      // Splits on each single space and stops at npos, so "Play the" gives "Play" and "the"; two
      // spaces in a row would give an empty word.
      while (from <= text.size()) {
        const std::size_t space = text.find(u' ', from);
        words.push_back(
            text.substr(from, space == std::u16string::npos ? std::u16string::npos : space - from));
        if (space == std::u16string::npos) break;
        from = space + 1;
      }
      const float spaceWidth = advances[0x20];
      float width = 0.0f;
      // Every caption counts at least one line, even with one word.
      lines += 1;
      for (const std::u16string& word : words) {
        float wordWidth = 0.0f;
        for (const char16_t c : word) wordWidth += advances[c];
        // A new line starts only when the current one holds something, so a word wider than the
        // box sits alone: width 0.5, space 0.1 and word 0.7 sum to 1.3 > 1.2, so the count rises
        // and width becomes 0.7.
        if (width > 0.0f && width + spaceWidth + wordWidth > kBoxWidth) {
          lines += 1;
          width = wordWidth;
        } else {
          // The space counts only between words, not before the first.
          width += (width > 0.0f ? spaceWidth : 0.0f) + wordWidth;
        }
      }
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(u16stringWordSplit);

}  // namespace
