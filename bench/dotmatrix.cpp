// The dot-matrix device's per-frame work beside plain loops that do the same
// dot by dot: composing a frame (clear, a full-screen movie frame, three
// clipped lines of text) and drawing the present buffer into a display's
// texels for each size class (what refresh uploads); and preparing a text
// through the display layer's pool beside laying it out into a freshly
// allocated buffer; and the display layer's whole frame (a looping movie
// under a score line that changes every frame, two messages and a ticker,
// through a queued display interface) beside composing the same dots on
// the device directly, with the heap allocations of each frame counted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ScriptTableBench.h"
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
#include "rvn/dotmatrix/DMInterface.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/dotmatrix/ScriptMessages.h"
#include "rvn/dotmatrix/VXFont.h"
#include "rvn/runtime/VXTable.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/support/AllocationCounter.h"
#include "tools/dmd/DotMatrixArt.h"
#include "tools/dmd/DotMatrixFileWriter.h"

namespace {

constexpr std::int32_t kW = DotMatrixDevice::kWidth;
constexpr std::int32_t kH = DotMatrixDevice::kHeight;
constexpr std::int32_t kLineClip = 100;

// What a frame is composed of: the project font, a full-screen frame of
// unlit, half and fully lit dots with transparent patches, three texts.
std::vector<std::uint8_t> projectFontFile() {
  std::ifstream in(BENCH_DMD_ART_DIR "/font5x7.txt");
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
    ScriptTableBench::Load(*table, skeleton);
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

// A whole frame of a running table's display: a looping full-screen movie
// of 8 frames, the score line (a new score every frame), two messages and
// a ticker (started again when it has run through) on one queued display
// interface.
struct FrameScene {
  static constexpr float kFrame = 1.0f / 60.0f;

  FrameScene() {
    RegisterDotMatrixTypes();
    JyTest::FakeFileSystem files;
    files.put("bench/frame/font5x7.dmf", projectFontFile());
    JyTool::DotMatrixMovieArt movie;
    std::mt19937 random(15);
    for (std::int32_t f = 0; f < 8; ++f) {
      JyTool::DotMatrixPicture picture{kW, kH, {}};
      for (std::int32_t i = 0; i < kW * kH; ++i)
        picture.dots.push_back(static_cast<std::uint8_t>((i / 12 + f + random() % 2) % 4));
      movie.frames.push_back(picture);
    }
    files.put("bench/frame/loop.dmv", JyTool::encodeMovie(movie));
    device.setFolder("bench/frame/");
    table = std::make_unique<VXTable>(64, 10, 0, &device);
    const std::string skeleton =
        "setupTypeTable([\n    \"Font\",\n    \"DMInterface\",\n    \"DotmatrixAnimation\",\n"
        "    \"Message\",\n    \"ScrolledMessage\",\n])\nbd = \"Bench\"\ndef build():\n"
        "f = obj(0, \"f\")\ndmi = obj(1, \"dmi\")\nloop = obj(2, \"loop\")\nscore = obj(3, \"score\")\n"
        "jackpot = obj(3, \"jackpot\")\ncredits = obj(3, \"credits\")\nticker = obj(4, \"ticker\")\n"
        "f.font_file = \"font5x7.dmf\"\nf.space1 = 1\nf.space2 = 3\n"
        "loop.filename = \"loop.dmv\"\nloop.loop_start = 0\nloop.loop_stop = 7\nloop.loop_count = -1\n"
        "score.font = f\nscore.msg = \"$\"\nscore.time = 0.0\nscore.vertical = \"Up\"\n"
        "jackpot.font = f\njackpot.msg = \"SUPER JACKPOT\"\njackpot.time = 0.0\n"
        "jackpot.vertical = \"Center\"\ncredits.font = f\ncredits.msg = \"BALL 2  CREDITS 9\"\n"
        "credits.time = 0.0\ncredits.vertical = \"Down\"\n"
        "ticker.font = f\nticker.msg = \"WELCOME TO THE DEMO TABLE\"\n";
    ScriptTableBench::Load(*table, skeleton);
    ScriptTableBench::Start(*table);
    dmi = Find<DMInterface>("dmi");
    dmi->Play(Find<DotmatrixAnimation>("loop"));
    score = Find<Message>("score")->GetMsg(nullptr, nullptr, VXUcs2());
    jackpot = Find<Message>("jackpot")->GetMsg(nullptr, nullptr, VXUcs2());
    credits = Find<Message>("credits")->GetMsg(nullptr, nullptr, VXUcs2());
    Ticker();
    dmi->On();
  }
  template <class T>
  T* Find(const char* name) {
    return static_cast<T*>(table->FindObjectByShortID(VXStr::Ref(name)));
  }
  // A new ticker once the last has run through, with the other lines again
  // in the same step (a message added later displaces the earlier ones).
  void Ticker() {
    if (ticker && dmi->Messages.count == 4) return;
    ticker = Find<ScrolledMessage>("ticker")->GetMsg(nullptr, nullptr, VXUcs2());
    for (const VXPtr<MsgBase>* line : {&score, &jackpot, &credits, &ticker}) dmi->AddMsg(*line);
  }
  void Frame() {
    points += 1250;
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(points));
    scoreText.Set(digits, static_cast<std::uint32_t>(n));
    score->SetText(scoreText);
    device.process(kFrame);
    table->AdvanceGameClock(kFrame);
    table->GetDotMatrix()->Process();
    Ticker();
  }

  DotMatrixDevice device;
  std::unique_ptr<VXTable> table;
  DMInterface* dmi = nullptr;
  VXPtr<MsgBase> score;
  VXPtr<MsgBase> jackpot;
  VXPtr<MsgBase> credits;
  VXPtr<MsgBase> ticker;
  VXUcs2 scoreText;
  std::int64_t points = 0;
};

// The display layer's frame: the interface's step (movie, message and
// ticker ends), the score's new text laid out, every part painted.
void BM_ProcessFrame_DotMatrix(benchmark::State& state) {
  static FrameScene s;
  for (std::int32_t i = 0; i < 300; ++i) s.Frame();  // every pool warm, the ticker started again
  const std::uint64_t before = JyTest::allocationCount();
  for (auto _ : state) s.Frame();
  state.counters["allocs/frame"] =
      static_cast<double>(JyTest::allocationCount() - before) / static_cast<double>(state.iterations());
  countFrames(state);
}

// The same dots composed on the device by hand: the movie frame, the score
// laid out anew, the three other texts.
void BM_ProcessFrame_Device(benchmark::State& state) {
  Scene& s = scene();
  DotMatrixDevice device;
  DotMatrixText score;
  std::uint16_t units[24];
  char digits[24];
  std::int64_t points = 0;
  const std::uint64_t before = JyTest::allocationCount();
  for (auto _ : state) {
    points += 1250;
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(points));
    for (int i = 0; i < n; ++i) units[i] = static_cast<std::uint8_t>(digits[i]);
    s.font.getText(score, Jy::PureUcs2(units, n));
    device.clearPresentBuffer(0);
    device.drawImage(s.frame, 0, 0, 0, 0, kW, kH);
    device.drawText(score, 50, 1, 0, 0, kW, kH);
    for (std::int32_t i = 0; i < 3; ++i) device.drawText(s.lines[i], 3 - i, 2 + 10 * i, 0, 0, kW, kH);
    benchmark::DoNotOptimize(device.presentBuffer());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(JyTest::allocationCount() - before) / static_cast<double>(state.iterations());
  countFrames(state);
}

BENCHMARK(BM_ComposeFrame_Device);
BENCHMARK(BM_ComposeFrame_DotByDot);
BENCHMARK(BM_DrawTexels_Display)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_DrawTexels_TexelByTexel)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_PrepareText_WarmPool);
BENCHMARK(BM_PrepareText_FreshBuffer);
BENCHMARK(BM_ProcessFrame_DotMatrix);
BENCHMARK(BM_ProcessFrame_Device);

}  // namespace
