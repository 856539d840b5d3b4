// The dot-matrix device's per-frame work beside plain loops that do the same
// dot by dot: composing a frame (clear, a full-screen movie frame, three
// clipped lines of text) and drawing the present buffer into a display's
// texels for each size class (what refresh uploads); and preparing a text
// through the display layer's pool beside laying it out into a freshly
// allocated buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dmd/DmxDump.h"
#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixDisplay.h"
#include "dmd/DotMatrixFont.h"
#include "dmd/DotMatrixImage.h"
#include "dmd/DotMatrixPalette.h"
#include "dmd/DotMatrixText.h"
#include "dmd/GameServices.h"
#include "jy/io/InputStream.h"
#include "jy/load/LoadRepository.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/VXFont.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tools/dmd/DotMatrixArt.h"
#include "tools/dmd/DotMatrixFileWriter.h"

namespace {

constexpr std::int32_t kW = DotMatrixDevice::kWidth;
constexpr std::int32_t kH = DotMatrixDevice::kHeight;
constexpr std::int32_t kLineClip = 100;

// What a frame is composed of: the project font, a full-screen frame of
// unlit, half and fully lit dots with transparent patches, three texts.
std::vector<std::uint8_t> projectFontFile() {
  std::ifstream in(DMD_ART_DIR "/font5x7.txt");
  std::stringstream art;
  art << in.rdbuf();
  JyTool::DotMatrixFontArt fontArt;
  std::string error;
  if (!JyTool::parseFontArt(art.str(), fontArt, error)) std::abort();
  return JyTool::encodeFont(fontArt);
}

struct Scene {
  Scene() {
    const std::vector<std::uint8_t> fontFile = projectFontFile();
    Jy::MemoryInputStream fontStream(fontFile.data(), static_cast<std::int32_t>(fontFile.size()));
    const char* why = nullptr;
    if (!font.read(fontStream, why)) std::abort();

    JyTool::DotMatrixPicture picture{kW, kH, {}};
    std::mt19937 random(14);
    for (std::int32_t i = 0; i < kW * kH; ++i) {
      // Runs of one value, so that whole bytes of every kind occur.
      picture.dots.push_back(static_cast<std::uint8_t>((i / 12 + random() % 2) % 4));
    }
    const std::vector<std::uint8_t> record = JyTool::encodeImageRecord(picture, false);
    Jy::MemoryInputStream frameStream(record.data(), static_cast<std::int32_t>(record.size()));
    std::vector<std::uint8_t> scratch;
    if (!frame.readRecord(frameStream, scratch, why)) std::abort();

    const char* texts[3] = {"SUPER JACKPOT", "SCORE 12,345,670", "BALL 2  CREDITS 9"};
    for (std::int32_t i = 0; i < 3; ++i) {
      Jy::Ucs2 units;
      units.set(texts[i], static_cast<std::int32_t>(std::strlen(texts[i])));
      font.getText(lines[i], units);
    }
  }

  DmxSafeDump owned;
  DotMatrixFont font{owned, 1, 3, 0};
  DotMatrixImage frame;
  DotMatrixText lines[3];
};

Scene& scene() {
  static Scene made;
  return made;
}

void composeWithDevice(DotMatrixDevice& device, const Scene& s) {
  device.clearPresentBuffer(0);
  device.drawImage(s.frame, 0, 0, 0, 0, kW, kH);
  for (std::int32_t i = 0; i < 3; ++i) device.drawText(s.lines[i], 3 - i, 2 + 10 * i, 0, 0, kLineClip, kH);
}

// The same frame dot by dot: every dot of every image tested and stored alone.
void drawDotByDot(std::uint8_t* buffer, const DotMatrixImage& image, std::int32_t x, std::int32_t y,
                  std::int32_t clipWidth) {
  const std::uint8_t* pixels = image.pixels();
  for (std::int32_t iy = 0; iy < image.height(); ++iy) {
    const std::int32_t r = y + iy;
    if (r < 0 || r >= kH) continue;
    for (std::int32_t ix = 0; ix < image.width(); ++ix) {
      const std::int32_t c = x + ix;
      if (c < 0 || c >= kW || c >= clipWidth) continue;
      const std::int32_t k = ix + iy * image.width();
      const std::uint8_t value = pixels[k >> 2] >> (2 * (k & 3)) & 3;
      if (value != 3) buffer[r * kW + c] = value;
    }
  }
}

void composeDotByDot(std::uint8_t* buffer, const Scene& s) {
  std::memset(buffer, 0, DotMatrixDevice::kBufferSize);
  drawDotByDot(buffer, s.frame, 0, 0, kW);
  for (std::int32_t i = 0; i < 3; ++i) {
    for (const DotMatrixText::Entry& entry : s.lines[i]) {
      drawDotByDot(buffer, *entry.image, 3 - i + entry.x - 1, 2 + 10 * i + entry.y - 1, kLineClip);
    }
  }
}

// Reported as items (frames) per second.
void countFrames(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ComposeFrame_Device(benchmark::State& state) {
  const Scene& s = scene();
  DotMatrixDevice device;
  for (auto _ : state) {
    composeWithDevice(device, s);
    benchmark::DoNotOptimize(device.presentBuffer());
    benchmark::ClobberMemory();
  }
  countFrames(state);
}

void BM_ComposeFrame_DotByDot(benchmark::State& state) {
  const Scene& s = scene();
  std::vector<std::uint8_t> buffer(DotMatrixDevice::kBufferSize);
  for (auto _ : state) {
    composeDotByDot(buffer.data(), s);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  countFrames(state);
}

std::vector<std::uint8_t> presentBuffer() {
  DotMatrixDevice device;
  composeWithDevice(device, scene());
  return std::vector<std::uint8_t>(device.presentBuffer(),
                                   device.presentBuffer() + DotMatrixDevice::kBufferSize);
}

void BM_DrawTexels_Display(benchmark::State& state) {
  const std::vector<std::uint8_t> buffer = presentBuffer();
  DotMatrixPalette palette;
  palette.selectStandard(0);
  DotMatrixDisplay display;
  display.setSizeClass(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    display.compose(buffer.data(), palette);
    benchmark::DoNotOptimize(display.image());
    benchmark::ClobberMemory();
  }
  countFrames(state);
}

// Texel by texel: the dot under it, its shade in the block and the colour
// converted on the spot.
void BM_DrawTexels_TexelByTexel(benchmark::State& state) {
  const std::vector<std::uint8_t> buffer = presentBuffer();
  DotMatrixPalette palette;
  palette.selectStandard(0);
  const auto k = static_cast<std::int32_t>(state.range(0));
  static constexpr std::int32_t shades1[1] = {3};
  static constexpr std::int32_t shades2[4] = {0, 1, 1, 2};
  static constexpr std::int32_t shades3[9] = {2, 1, 2, 1, 0, 1, 2, 1, 2};
  const std::int32_t* shades = k == 1 ? shades1 : k == 2 ? shades2 : shades3;
  std::vector<std::uint16_t> image(std::size_t{DotMatrixDisplay::kTextureWidth} *
                                   DotMatrixDisplay::kTextureHeight);
  for (auto _ : state) {
    for (std::int32_t y = 0; y < kH * k; ++y) {
      for (std::int32_t x = 0; x < kW * k; ++x) {
        const std::int32_t value = buffer[static_cast<std::size_t>(y / k * kW + x / k)];
        const DotMatrixColour& c =
            palette.colours[static_cast<std::size_t>(4 * value + shades[(y % k) * k + x % k])];
        image[static_cast<std::size_t>((3 + y) * DotMatrixDisplay::kTextureWidth + 3 + x)] =
            static_cast<std::uint16_t>((c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | c.a >> 4);
      }
    }
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  countFrames(state);
}

// The project font as a table script's "Font", loaded through a running table.
struct ScriptScene {
  ScriptScene() {
    RegisterDotMatrixTypes();
    JyTest::FakeFileSystem files;
    files.put("bench/dotmatrix/font5x7.dmf", projectFontFile());
    device.setFolder("bench/dotmatrix/");
    table = std::make_unique<VXTable>(64, 10, 0, &device);
    const std::string skeleton =
        "setupTypeTable([\n    \"Font\",\n])\nbd = \"Bench\"\ndef build():\nf = obj(0, \"f\")\n"
        "f.font_file = \"font5x7.dmf\"\nf.space1 = 1\nf.space2 = 3\n";
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    if (!table->LoadScriptText(stream)) std::abort();
    table->AddToLoadRepository(Jy::PureString(""), Jy::PureString(""));
    if (!dotMatrixLoadRepository().load_(nullptr, true)) std::abort();
    font = static_cast<VXFont*>(table->FindObjectByShortID(VXStr::Ref("f")));
    const char* texts[3] = {"SUPER JACKPOT", "SCORE 12,345,670", "BALL 2  CREDITS 9"};
    for (std::int32_t i = 0; i < 3; ++i) units[i].Set(texts[i]);
  }

  DotMatrixDevice device;
  std::unique_ptr<VXTable> table;  // made once the script types are listed
  VXFont* font = nullptr;
  VXUcs2 units[3];
};

ScriptScene& scriptScene() {
  static ScriptScene made;
  return made;
}

// What a message does when its text changes: the held text is replaced by
// a newly prepared one, which the pool recycles.
void BM_PrepareText_WarmPool(benchmark::State& state) {
  ScriptScene& s = scriptScene();
  VXDotMatrixTextRef shown;
  std::int32_t i = 0;
  for (auto _ : state) {
    shown = DotMatrix::Text(s.font, s.units[i]);
    i = i == 2 ? 0 : i + 1;
    benchmark::DoNotOptimize(shown->width());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_PrepareText_FreshBuffer(benchmark::State& state) {
  ScriptScene& s = scriptScene();
  const DotMatrixFont& font = *s.font->GetFont();
  std::int32_t i = 0;
  for (auto _ : state) {
    auto* text = new DotMatrixText();
    font.getText(*text, s.units[i].view());
    i = i == 2 ? 0 : i + 1;
    benchmark::DoNotOptimize(text->width());
    delete text;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_ComposeFrame_Device);
BENCHMARK(BM_ComposeFrame_DotByDot);
BENCHMARK(BM_DrawTexels_Display)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_DrawTexels_TexelByTexel)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_PrepareText_WarmPool);
BENCHMARK(BM_PrepareText_FreshBuffer);

}  // namespace
