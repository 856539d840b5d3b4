// The operator menu's frame beside the device work it comes down to: one
// `OperatorMenu::Process` of an open menu whose page has a title wider than
// the display (scrolling), its tag and the chosen item blinking, every text
// laid out anew through the display layer's pool; beside clearing the
// device and drawing the same three texts, laid out once before, with
// `drawText` alone. Heap allocations per frame are counted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/ScriptTableBench.h"
#include "dmd/DmxDump.h"
#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixFont.h"
#include "dmd/DotMatrixText.h"
#include "dmd/GameServices.h"
#include "jy/io/InputStream.h"
#include "jy/load/LoadRepository.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/operatormenu/OperatorMenu.h"
#include "rvn/runtime/VXTable.h"
#include "table/Controller.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/support/AllocationCounter.h"

namespace {

// One 60 Hz frame; each Process call advances the scrolling title and the blinking by this much,
// as a running menu would.
constexpr float kFrame = 1.0f / 60.0f;
// Too wide for the display, so the page scrolls; the draw-only benchmark lays out the same string
// and draws it shifted 20 columns left.
constexpr const char* kTitle = "A SERVICE MENU TITLE FAR TOO WIDE FOR THE DISPLAY";

// Reads the whole font file; a missing or unreadable file leaves the vector empty, and the run
// aborts rather than measure a menu without a font.
std::vector<std::uint8_t> fontFile() {
  std::ifstream in(BENCH_DMD_CONTENT_DIR "/font5x7.dmf", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) std::abort();
  return bytes;
}

// Built once, as the function-local static of the Process benchmark. The script skeleton makes a
// font, the operator menu, a page tagged 1 with the long title, and a replicator holding two
// entries.
struct MenuScene {
  MenuScene() {
    RegisterDotMatrixTypes();
    RegisterOperatorMenuTypes();
    JyTest::FakeFileSystem files;
    // The entry's path is the device's folder given next, followed by the file name font5x7.dmf
    // that the script sets.
    files.put("bench/menu/font5x7.dmf", fontFile());
    device.setFolder("bench/menu/");
    table = std::make_unique<VXTable>(64, 10, 0, &device);
    const std::string skeleton =
        "setupTypeTable([\n    \"Font\",\n    \"OperatorMenu\",\n    \"GUIMenu\",\n    \"ReplicatorFocus\",\n"
        "    \"GUIEntry\",\n])\nbd = \"Bench\"\ndef build():\n"
        "f = obj(0, \"f\")\nom = obj(1, \"om\")\ntop = obj(2, \"top\")\nrep = obj(3, \"rep\")\n"
        "a = obj(4, \"a\")\nb = obj(4, \"b\")\n"
        "f.font_file = \"font5x7.dmf\"\nom.font = f\nom.connect(\"Childs\", top, \"parent\")\n"
        "top.connect(\"Childs\", rep, \"input\")\nrep.connect(\"Signal1\", a, \"parent\")\n"
        "rep.connect(\"Signal2\", b, \"parent\")\ntop.tag = \"1\"\ntop.EntryName = \"" +
        std::string(kTitle) + "\"\na.EntryName = \"CLEAR BOOKINGS\"\nb.EntryName = \"FACTORY SETTINGS\"\n";
    ScriptTableBench::Load(*table, skeleton);
    ScriptTableBench::Start(*table);
    menu = OperatorMenu::Of(table.get());
    // A null menu aborts the run before any frame is measured.
    if (menu == nullptr) std::abort();
    menu->Activate();
    *controller.activeNode = Controller::Node();
  }

  DotMatrixDevice device;
  std::unique_ptr<VXTable> table;
  OperatorMenu* menu = nullptr;
};

// kIsRate divides the counter by the elapsed seconds, so iterations / 1000 per second reads as
// frames per millisecond: 60,000 frames in 2 s gives 30.
void countFrames(benchmark::State& state) {
  state.counters["frames/ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}

void BM_MenuFrame_Process(benchmark::State& state) {
  static MenuScene s;
  // 5 s of menu time, so allocations made while pools grow fall before the count starts.
  for (std::int32_t i = 0; i < 300; ++i) s.menu->Process(kFrame);  // every pool warm
  const std::uint64_t before = JyTest::allocationCount();
  for (auto _ : state) {
    // A false return aborts the run rather than time such a frame.
    if (!s.menu->Process(kFrame)) std::abort();
    benchmark::DoNotOptimize(s.device.presentBuffer());
  }
  // Every allocation between the two counter reads, spread over the timed frames; 0 means the
  // frames reuse what the warm-up allocated.
  state.counters["allocs/frame"] =
      static_cast<double>(JyTest::allocationCount() - before) / static_cast<double>(state.iterations());
  countFrames(state);
}

// The same three texts, laid out once, cleared and drawn each frame.
void BM_MenuFrame_ClearAndDrawText(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = fontFile();
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  DmxSafeDump owned;
  DotMatrixFont font(owned, 0, 0, 4);
  const char* why = nullptr;
  // read reports failure through its result, with the reason in why; failure aborts.
  if (!font.read(stream, why)) std::abort();
  DotMatrixText texts[3];
  const char* lines[3] = {kTitle, "1", "00 CLEAR BOOKINGS"};
  for (std::int32_t i = 0; i < 3; ++i) {
    // Each char becomes one UCS-2 unit by plain widening, which matches for these ASCII strings.
    std::vector<std::uint16_t> units(lines[i], lines[i] + std::char_traits<char>::length(lines[i]));
    font.getText(texts[i], Jy::PureUcs2(units.data(), static_cast<std::int32_t>(units.size())));
  }
  DotMatrixDevice device;
  const std::uint64_t before = JyTest::allocationCount();
  for (auto _ : state) {
    device.clearPresentBuffer(0);
    // The title shifted 20 columns left, as a scrolled title would be, within a full-width box at
    // the top.
    device.drawText(texts[0], -20, 0, 0, 0, DotMatrixDevice::kWidth, texts[0].height());
    device.drawText(texts[1], 0, 10, 0, 10, DotMatrixDevice::kWidth, texts[1].height());
    // The item starts 9 columns in, right of the tag, and the width passed is cut by the same 9.
    device.drawText(texts[2], 9, 10, 9, 10, DotMatrixDevice::kWidth - 9, texts[2].height());
    benchmark::DoNotOptimize(device.presentBuffer());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(JyTest::allocationCount() - before) / static_cast<double>(state.iterations());
  countFrames(state);
}

BENCHMARK(BM_MenuFrame_Process);
BENCHMARK(BM_MenuFrame_ClearAndDrawText);

}  // namespace
