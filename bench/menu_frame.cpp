// One frame of each main menu screen of the real program beside one frame of
// the demo table, both at the phone's 540x960 on headless Mesa and both from
// one run: the program's own start-up path (runApplication, as the program
// and its run tests start it) replays the checked-in menu road, which passes
// the start-up screen, the collection, the table screen, a game of the demo
// table, its result screen and the pause menu. After each frame the drawing
// is finished (glFinish) and the frame's process CPU time (the software
// rasteriser's threads included) and wall time are taken. A screen's frames
// are sampled once it has been on top for a while, so its slide-in is over;
// the result screen's once more after it has stood long enough for the
// table's camera beneath it to come to rest.
//
// The engine starts once per process, so the road runs once, at the first
// benchmark; each benchmark then replays its screen's recorded frames as
// manual times (one iteration, one frame), and the table's row is the
// yardstick for the ratio.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/HostApp.h"
#include "app/startup/InputReplay.h"
#include "app/startup/ScratchDataFolder.h"
#include "host/HeadlessSurface.h"
#include "host/Options.h"
#include "host/services/LinuxPlatformServices.h"
#include "jy/core/System.h"
#include "platformlib/system/PlatformServices.h"

namespace {

// Frames a screen has been on top before its frames count, and how many of
// its frames each benchmark takes.
constexpr int kSettleFrames = 20;
constexpr int kSamples = 24;
// Frames the result screen has been on top before its "held" frames count:
// the table's camera beneath it has come to rest by then (it eases toward
// its place for about 150 frames after the game ends), so the held table
// need not be drawn again.
constexpr int kHeldFrames = 200;

struct FrameCost {
  double cpuSeconds = 0.0;
  double wallSeconds = 0.0;
};

double clockSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The game state and the topmost screen of the menu trace's
// "<state | screens | focus>": "main menu CollectionScreen", "table -".
std::string screenOf(const std::string& trace) {
  const std::size_t open = trace.find('<'), bar = trace.find(" | "), bar2 = trace.find(" | ", bar + 3);
  if (open == std::string::npos || bar == std::string::npos || bar2 == std::string::npos) return {};
  const std::string screens = trace.substr(bar + 3, bar2 - bar - 3);
  const std::size_t comma = screens.rfind(',');
  return trace.substr(open + 1, bar - open - 1) + " " +
         (comma == std::string::npos ? screens : screens.substr(comma + 1));
}

// The road's settled frames by screen, or why the run failed.
struct Road {
  std::map<std::string, std::vector<FrameCost>> frames;
  std::string error;
  std::uint64_t framesRun = 0;
};

const Road& road() {
  static const Road run = [] {
    Road out;
    // The engine reads its packages from the program's folder.
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::path(BENCH_PINBALL_PROGRAM).parent_path(), ignored);
    // The replay plays as a new player, on a fresh data folder, as the
    // program runs a recording.
    ScratchDataFolder scratch;
    if (!scratch.make(out.error)) return out;
    Host::LinuxPlatformSettings settings;
    settings.dataRoot = scratch.data();
    settings.cacheRoot = scratch.caches();
    Host::LinuxPlatformServices services(std::move(settings));
    // BENCH_OPAQUE_GUI_QUADS=off blends every GUI quad, as the program's
    // setting does: the frames before and after on the same machine.
    if (const char* quads = std::getenv("BENCH_OPAQUE_GUI_QUADS"))
      services.overrideSetting("render.opaque_gui_quads", quads);
    // BENCH_GUI_DRAW_CUT=off draws the menus' backdrop whole, hidden parts
    // included.
    if (const char* cut = std::getenv("BENCH_GUI_DRAW_CUT")) services.overrideSetting("render.gui_draw_cut", cut);
    // BENCH_HELD_TABLE_PICTURE=off draws the table under the pause and
    // result screens every frame.
    if (const char* held = std::getenv("BENCH_HELD_TABLE_PICTURE"))
      services.overrideSetting("render.held_table_picture", held);
    PlatformLib::installPlatformServices(&services);
    char program[] = "pinball";
    char* argv[] = {program, nullptr};
    Jy::initializeSystem(1, argv);

    Host::Options options;
    options.headless = options.headlessByChoice = true;
    options.width = 540;
    options.height = 960;
    options.sizeGiven = true;
    options.inputPath = BENCH_MENU_ROAD;

    std::string last;
    int onTop = 0;
    FrameCost before{clockSeconds(CLOCK_PROCESS_CPUTIME_ID), clockSeconds(CLOCK_MONOTONIC)};
    const FrameObserver afterFrame = [&](std::uint64_t) {
      // The frame's drawing is over before its time is taken.
      glFinish();
      const FrameCost now{clockSeconds(CLOCK_PROCESS_CPUTIME_ID), clockSeconds(CLOCK_MONOTONIC)};
      const std::string screen = screenOf(InputReplay::menuTrace());
      onTop = screen == last ? onTop + 1 : 0;
      last = screen;
      std::vector<FrameCost>& samples = out.frames[screen];
      const FrameCost cost{now.cpuSeconds - before.cpuSeconds, now.wallSeconds - before.wallSeconds};
      if (onTop >= kSettleFrames && samples.size() < static_cast<std::size_t>(kSamples))
        samples.push_back(cost);
      std::vector<FrameCost>& held = out.frames[screen + " held"];
      if (onTop >= kHeldFrames && held.size() < static_cast<std::size_t>(kSamples)) held.push_back(cost);
      before = now;
    };
    sRunSummary summary;
    if (!runApplication(options, summary, out.error, afterFrame) && out.error.empty())
      out.error = "the run failed";
    out.framesRun = summary.frames;
    Jy::shutdownSystem();
    PlatformLib::installPlatformServices(nullptr);
    return out;
  }();
  return run;
}

// Replays the recorded frames of `screen` (state and topmost screen as the
// menu trace names them) as manual times: process CPU per frame. The
// counters give the medians of CPU and wall time in milliseconds.
void BM_Frame(benchmark::State& state, const std::string& screen) {
  const Road& run = road();
  const auto found = run.frames.find(screen);
  if (!run.error.empty() || found == run.frames.end() ||
      found->second.size() < static_cast<std::size_t>(kSamples)) {
    state.SkipWithError(
        (run.error.empty() ? screen + ": too few settled frames on the road" : run.error).c_str());
    for (auto _ : state) {
    }
    return;
  }
  const std::vector<FrameCost>& samples = found->second;
  std::size_t next = 0;
  for (auto _ : state) {
    state.SetIterationTime(samples[next].cpuSeconds);
    next = (next + 1) % samples.size();
  }
  std::vector<double> cpu, wall;
  for (const FrameCost& frame : samples) {
    cpu.push_back(frame.cpuSeconds * 1e3);
    wall.push_back(frame.wallSeconds * 1e3);
  }
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  state.counters["cpu_ms_median"] = cpu[cpu.size() / 2];
  state.counters["wall_ms_median"] = wall[wall.size() / 2];
}

// The floor under any menu frame: one screenful of the cheapest textured
// draw the GUI makes (a quad of the kit's plain effect: one texel times the
// tint, over a 128x128 painted texture with its chain, magnified as the
// backdrop is) at the same 540x960, beside a flat colour and a bare clear.
// Read against the table row of the same run, it says what a screen wholly
// covered by art costs before anything is drawn over it.
struct FloorDraw {
  bool textured = false;
  bool anisotropic = false;
  bool clearOnly = false;
};

void BM_Floor(benchmark::State& state, FloorDraw draw) {
  road();  // the program's run first, so the rows share its process and load
  std::string error;
  Host::HeadlessSurface::Settings settings;
  settings.width = 540;
  settings.height = 960;
  std::unique_ptr<Host::HeadlessSurface> surface = Host::HeadlessSurface::create(settings, error);
  if (!surface || !surface->makeCurrent()) {
    state.SkipWithError(("no headless surface: " + error).c_str());
    for (auto _ : state) {
    }
    return;
  }
  surface->setBackFrameBuffer();
  glViewport(0, 0, 540, 960);

  static const char* const kVertex =
      "attribute vec2 position;\n"
      "varying vec2 uv;\n"
      "void main() {\n"
      "  uv = (position * 0.5 + 0.5) * vec2(0.5, 0.89);\n"
      "  gl_Position = vec4(position, 0.5, 1.0);\n"
      "}\n";
  static const char* const kTextured =
      "precision mediump float;\n"
      "uniform sampler2D picture;\n"
      "uniform vec4 tint;\n"
      "varying vec2 uv;\n"
      "void main() { gl_FragColor = texture2D(picture, uv) * tint; }\n";
  static const char* const kFlat =
      "precision mediump float;\n"
      "uniform vec4 tint;\n"
      "varying vec2 uv;\n"
      "void main() { gl_FragColor = tint; }\n";
  const GLuint program = glCreateProgram();
  for (const auto& [kind, source] : {std::pair{GL_VERTEX_SHADER, kVertex},
                                     std::pair{GL_FRAGMENT_SHADER, draw.textured ? kTextured : kFlat}}) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glBindAttribLocation(program, 0, "position");
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    // A row that drew nothing would read as a floor of nothing.
    state.SkipWithError("the floor's shaders did not build");
    glDeleteProgram(program);
    return;
  }
  glUseProgram(program);
  glUniform4f(glGetUniformLocation(program, "tint"), 1.0f, 1.0f, 1.0f, 1.0f);

  // A painted-looking texture: every texel different, opaque, with its chain.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  for (int level = 0, edge = 128; edge >= 1; ++level, edge /= 2) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(edge) * edge * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
      texels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>((i * 37 + level * 11) & 0xff);
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, edge, edge, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, draw.anisotropic ? 2 : 1);
  glGetError();  // a driver without the anisotropic extension keeps 1

  static const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
  glEnableVertexAttribArray(0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);

  const auto frame = [&] {
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!draw.clearOnly) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
  };
  for (int i = 0; i < 4; ++i) frame();  // the shader's compile and the first touch of the target
  std::vector<double> cpu;
  for (auto _ : state) {
    const double before = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    frame();
    const double spent = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - before;
    state.SetIterationTime(spent);
    cpu.push_back(spent * 1e3);
  }
  std::sort(cpu.begin(), cpu.end());
  state.counters["cpu_ms_median"] = cpu[cpu.size() / 2];
  glDeleteTextures(1, &texture);
  glDeleteProgram(program);
}

void registerScreens() {
  struct Row {
    const char* name;
    const char* screen;
  };
  static const Row rows[] = {
      {"MenuFrame/main_menu", "main menu StartupScreen"},
      {"MenuFrame/collection", "main menu CollectionScreen"},
      {"MenuFrame/table_screen", "main menu TableScreen"},
      {"MenuFrame/result", "table ResultScreen"},
      {"MenuFrame/result_held", "table ResultScreen held"},
      {"MenuFrame/pause", "table PauseScreen"},
      {"TableFrame/demo_table", "table -"},
  };
  for (const Row& row : rows) {
    benchmark::RegisterBenchmark(row.name, BM_Frame, std::string(row.screen))
        ->UseManualTime()
        ->Iterations(kSamples)
        ->Unit(benchmark::kMillisecond);
  }
  struct FloorRow {
    const char* name;
    FloorDraw draw;
  };
  static const FloorRow floors[] = {
      {"Floor/clear", {.clearOnly = true}},
      {"Floor/flat_quad", {}},
      {"Floor/textured_quad", {.textured = true}},
      {"Floor/textured_quad_anisotropy2", {.textured = true, .anisotropic = true}},
  };
  for (const FloorRow& row : floors) {
    benchmark::RegisterBenchmark(row.name, BM_Floor, row.draw)
        ->UseManualTime()
        ->Iterations(kSamples)
        ->Unit(benchmark::kMillisecond);
  }
}

const bool registered = (registerScreens(), true);

}  // namespace
