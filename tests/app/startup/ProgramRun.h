#pragma once

// Runs of the real program on a table folder, headless, and what its trace
// says of each frame: ball 0, the score, the table's view and the
// picture's hash.

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The first statement of a test that replays a whole game or road.
#define PINBALL_WHOLE_REPLAY_TEST() \
  if (ProgramRun::kUnderSanitizers) \
  GTEST_SKIP() << "a whole replay: run in the release tree, and shortened in SanitizerRoads"

// Before a run that only repeats an earlier one of the test to show the
// program does the same again: the release tree checks that; under the
// sanitizers the repeat meets no code the first run did not, and the test
// ends here.
#define PINBALL_RELEASE_ONLY_REPEAT() \
  if (ProgramRun::kUnderSanitizers) return

namespace ProgramRun {

// Frames the checked-in demo game (data/recordings/demo_game.txt) takes,
// its game over included.
constexpr int kDemoGameFrames = 2800;

// A sanitizer build of the program is several times slower: there the
// whole-game replays give way to SanitizerRoads, which runs each recording
// as far as memory faults show.
#ifdef PINBALL_UNDER_SANITIZERS
constexpr bool kUnderSanitizers = true;
#else
constexpr bool kUnderSanitizers = false;
#endif

// The sanitizer settings of a child run of the program (no effect in the
// release tree). Leak checks of the GL driver's own allocations are not
// ours to make in a child program. The software renderer allocates and
// frees buffers of megabytes every frame: ASan's default quarantine of
// 256 MB keeps them from reuse, so each frame faults in fresh pages, a
// fifth to a quarter of a run's CPU time; 32 MB still holds the frees of
// the last frames, where a use after free would come from.
inline constexpr const char* kChildAsanOptions = "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=32";

// The GL driver keeps the shaders it compiled in the cache folder of the
// home, and each run has a fresh home: every run would compile them all
// again, up to a second of CPU. The runs of every test share one folder of
// the build tree instead; the driver keys what it keeps by its own build
// and the shader, so a shared folder gives the same code and the same
// pictures.
inline std::string shaderCacheVariable() {
  return "MESA_SHADER_CACHE_DIR='" + std::filesystem::absolute(PINBALL_SHADER_CACHE).string() + "' ";
}

// The program's runs rasterise only the frames whose pictures they keep
// (--draw-only-shots): software drawing is nearly all of a run's time, and
// the others' pictures are read by no check. A test that reads the trace's
// picture of every frame, or compares two runs' traces whole, holds one of
// these while it runs the program.
class EveryFrameDrawn {
 public:
  EveryFrameDrawn() { ++holders(); }
  ~EveryFrameDrawn() { --holders(); }
  EveryFrameDrawn(const EveryFrameDrawn&) = delete;
  EveryFrameDrawn& operator=(const EveryFrameDrawn&) = delete;
  static bool held() { return holders() > 0; }

 private:
  static int& holders() {
    static int count = 0;
    return count;
  }
};

// A fresh temporary folder.
inline std::string makeFolder() {
  std::string pattern = ::testing::TempDir() + "pinball_table_XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Runs the program (`program`, the build's unless given) with the
// arguments, its output to `outFile` and back in `output`, with `home` as
// its home when one is given; the exit status. No display: the program runs
// headless.
// The shell command that runs the program with the arguments, with `home`
// as its home when one is given, and no display.
inline std::string pinballCommand(const std::string& arguments, const std::string& home,
                                  const std::string& program) {
  // The test process's own XDG folders would win over the home and carry
  // one test's player files into the next.
  const std::string homeVariables =
      home.empty()
          ? std::string()
          : "HOME='" + home + "' XDG_DATA_HOME='" + home + "/.local/share' XDG_CACHE_HOME='" + home +
                "/.cache' XDG_CONFIG_HOME='" + home + "/.config' XDG_STATE_HOME='" + home + "/.local/state' ";
  return std::string(kChildAsanOptions) + " DISPLAY= WAYLAND_DISPLAY= " + shaderCacheVariable() + homeVariables +
         "'" + program + "' " + arguments + (EveryFrameDrawn::held() ? "" : " --draw-only-shots");
}

inline std::string readWhole(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

inline int runPinball(const std::string& arguments, const std::string& outFile, std::string& output,
                      const std::string& home = "", const std::string& program = PINBALL_PROGRAM) {
  const int status =
      std::system((pinballCommand(arguments, home, program) + " > '" + outFile + "' 2>&1").c_str());
  output = readWhole(outFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same with standard output and standard error apart, in `dir`'s
// out.txt and err.txt (and back in `out` and `err`); `dir` is the home.
inline int runPinballApart(const std::string& arguments, const std::string& dir, std::string& out,
                           std::string& err) {
  const std::string outFile = dir + "/out.txt", errFile = dir + "/err.txt";
  const int status = std::system(
      (pinballCommand(arguments, dir, PINBALL_PROGRAM) + " > '" + outFile + "' 2> '" + errFile + "'")
          .c_str());
  out = readWhole(outFile);
  err = readWhole(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the program headless on the table folder with `dir` as its home
// (the player's files stay there, a replay's too); its output lands in `output`, the exit
// status is answered. The picture is small unless the options give a
// size: these runs look at play, and a software rasteriser's time grows
// with the pixels.
inline int runProgram(const std::string& dir, const std::string& table, const std::string& frames,
                      std::string& output, const std::string& options = "") {
  std::string extra = options.find("--size") == std::string::npos ? "--size 270x480 " + options : options;
  // The home keeps the player's files from run to run, replays too.
  if (extra.find("--input") != std::string::npos && extra.find("--keep-profile") == std::string::npos)
    extra += " --keep-profile";
  return runPinball("--headless --frames " + frames + " --table '" + table + "' " + extra, dir + "/out.txt",
                    output, dir);
}

// The player's answer to the legal terms a new player is asked in the main
// menu at the first start, given with the message box's keys (the gamepad
// word's 0x1 confirm, 0x20 right): the box is up by frame 450; the first
// confirm puts the focus on its first button (accept), the second chooses
// the focused one. Writes the recording into `dir` and answers the
// program's arguments that replay it.
inline std::string termsAnswer(const std::string& dir, bool accept) {
  const std::string path = dir + (accept ? "/accept.txt" : "/refuse.txt");
  std::string text = "pinball-input 2\n450 0 0 0 0 0 0 0 1 0 0 0 0 0\n451 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  if (!accept) text += "460 0 0 0 0 0 0 0 20 0 0 0 0 0\n461 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  text += "470 0 0 0 0 0 0 0 1 0 0 0 0 0\n471 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  // The answer stays in the player's profile for the runs after it.
  return " --input '" + path + "' --keep-profile";
}

// A menu run in which the player accepts the terms; `arguments` adds to it.
// The exit status.
inline int acceptTerms(const std::string& dir, const std::string& arguments = "") {
  std::string output;
  return runPinball("--headless --frames 700 --size 90x160" + arguments + termsAnswer(dir, true),
                    dir + "/terms.txt", output, dir);
}

// A temporary folder (the program's home too) for each test, and the
// program run in it.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeFolder();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int run(const std::string& table, const std::string& frames, std::string& output,
          const std::string& options = "") {
    return runProgram(dir_, table, frames, output, options);
  }

  std::string dir_;
};

inline std::string readFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// One trace line's fields (a ball's in brackets, the view's in braces).
inline std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  for (char c : line) {
    if (c == ' ' || c == '[' || c == ']' || c == '{' || c == '}') {
      if (!field.empty()) out.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) out.push_back(field);
  return out;
}

// A recording's "# name N" comment lines: the frames its tests look at.
inline std::map<std::string, long long> recordingMarks(const std::string& recording) {
  std::map<std::string, long long> out;
  for (const std::string& line : lines(recording)) {
    const std::vector<std::string> f = fields(line);
    if (f.size() == 3 && f[0] == "#" && !f[2].empty() && f[2][0] >= '0' && f[2][0] <= '9')
      out[f[1]] = std::stoll(f[2]);
  }
  return out;
}

// A traced frame's step: its game state and topmost active screen ("-"
// none) as "state Screen"; empty for a line without them.
inline std::string stepOf(const std::string& line) {
  const std::size_t open = line.find('<'), close = line.find('>', open);
  if (open == std::string::npos || close == std::string::npos) return std::string();
  const std::string inside = line.substr(open + 1, close - open - 1);
  const std::size_t bar = inside.find(" | "), bar2 = inside.find(" | ", bar + 3);
  const std::string screens = inside.substr(bar + 3, bar2 - bar - 3);
  const std::size_t comma = screens.rfind(',');
  return inside.substr(0, bar) + " " + (comma == std::string::npos ? screens : screens.substr(comma + 1));
}

// A road's steps from its trace: each stretch of frames with one step, in
// order, and the frame each stretch starts on in `stepFrames`.
inline std::vector<std::string> roadSteps(const std::string& trace, std::vector<long long>& stepFrames) {
  std::vector<std::string> steps;
  long long frame = 0;
  for (const std::string& line : lines(trace)) {
    if (line.empty() || line[0] == '#') continue;
    const std::string step = stepOf(line);
    if (steps.empty() || steps.back() != step) {
      steps.push_back(step);
      stepFrames.push_back(frame);
    }
    ++frame;
  }
  return steps;
}

// A trace line's game: the clock, the balls and the score, up to the run
// counters (the view and the picture depend on the menus and the size).
// Before a table stands the line has no balls: then the game state and the
// screens.
inline std::string gameOf(const std::string& line) {
  const std::size_t end = line.find(']');
  const std::size_t start = line.find(' ');
  if (start == std::string::npos) return line;
  if (end == std::string::npos) {
    const std::size_t screens = line.rfind('>');
    return screens == std::string::npos ? line : line.substr(start + 1, screens - start);
  }
  const std::vector<std::string> rest = fields(line.substr(end + 1));
  return line.substr(start + 1, end - start) + (rest.empty() ? "" : " " + rest[0]);
}

// Runs of the demo table replaying a recording: at 180 x 320 where its
// pictures are looked at, at 90 x 160 where only its trace is read (the
// game is the same at every size, and the small picture costs a quarter).
class ReplayFixture : public Fixture {
 protected:
  static constexpr const char* kPictureSize = "180x320";
  static constexpr const char* kTraceSize = "90x160";
  // The trace's frame lines; `extra` adds options.
  std::vector<std::string> replay(const char* recording, int frames, const std::string& extra,
                                  std::string& output, const char* size = kPictureSize) {
    const std::string trace = dir_ + "/trace" + std::to_string(frames) + ".txt";
    const int status = run(PINBALL_DEMO_TABLE, std::to_string(frames), output,
                           "--size " + std::string(size) + " --input '" + std::string(recording) +
                               "' --trace '" + trace + "'" + extra);
    EXPECT_EQ(status, 0) << output;
    std::vector<std::string> out;
    for (const std::string& line : lines(readFile(trace)))
      if (!line.empty() && line[0] != '#') out.push_back(line);
    return out;
  }
};

inline float fromBits(const std::string& hex) {
  const auto value = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
  float out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

// What a trace line says of its frame's picture: ball 0, the table's view
// and the picture's hash.
struct TraceFrame {
  bool table = false;
  bool ball = false;
  float ballX = 0.0f, ballY = 0.0f, ballZ = 0.0f;
  std::uint64_t score = 0;
  bool view = false;
  float m[16] = {};
  int viewport[4] = {};
  std::string picture;

  // Where the view puts a world point: x from the left and y from the top
  // of the picture (`height` rows); false behind the camera.
  bool project(float x, float y, float z, int height, float& px, float& py) const {
    float clip[4];
    for (int j = 0; j < 4; ++j) clip[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
    if (clip[3] <= 0.0f) return false;
    px =
        static_cast<float>(viewport[0]) + (clip[0] / clip[3] + 1.0f) / 2.0f * static_cast<float>(viewport[2]);
    const float up =
        static_cast<float>(viewport[1]) + (clip[1] / clip[3] + 1.0f) / 2.0f * static_cast<float>(viewport[3]);
    py = static_cast<float>(height) - up;
    return true;
  }
};

inline std::vector<TraceFrame> traceFrames(const std::string& trace) {
  std::vector<TraceFrame> out;
  for (const std::string& line : lines(trace)) {
    if (line.empty() || line[0] == '#') continue;
    TraceFrame frame;
    const std::size_t open = line.find('{'), close = line.find('}');
    const std::vector<std::string> head = fields(line.substr(0, open));
    frame.table = head.size() > 1 && head[1] != "-";
    const std::size_t ball = line.find("[0 ");
    if (ball != std::string::npos && ball < open) {
      const std::vector<std::string> b = fields(line.substr(ball, line.find(']', ball) - ball));
      frame.ball = b.size() == 7;
      if (frame.ball) {
        frame.ballX = fromBits(b[1]);
        frame.ballY = fromBits(b[2]);
        frame.ballZ = fromBits(b[3]);
      }
    }
    if (open != std::string::npos && close != std::string::npos) {
      const std::vector<std::string> v = fields(line.substr(open + 1, close - open - 1));
      frame.view = v.size() == 20;
      for (int i = 0; frame.view && i < 16; ++i) frame.m[i] = fromBits(v[i]);
      for (int i = 0; frame.view && i < 4; ++i) frame.viewport[i] = std::stoi(v[16 + i]);
    }
    // The score comes first after the balls (or the clock).
    if (frame.table) {
      const std::size_t lastBall = line.rfind(']', open);
      const std::vector<std::string> rest =
          lastBall != std::string::npos
              ? fields(line.substr(lastBall + 1, open - lastBall - 1))
              : std::vector<std::string>(head.begin() + std::min<std::size_t>(2, head.size()), head.end());
      if (!rest.empty()) frame.score = std::stoull(rest[0]);
    }
    const std::vector<std::string> all = fields(line);
    frame.picture = all.empty() ? std::string() : all.back();
    out.push_back(frame);
  }
  return out;
}

// The trace with each frame's picture (its hash, or "-" for a frame not
// drawn) left out: what two runs that kept different frames' pictures
// still have in common.
inline std::string withoutPictures(const std::string& trace) {
  std::string out;
  for (const std::string& line : lines(trace)) {
    std::size_t end = line.size();
    const std::size_t space = line.rfind(' ');
    if (!line.empty() && line[0] != '#' && space != std::string::npos) {
      const std::string last = line.substr(space + 1);
      const bool hash = last.size() == 16 && last.find_first_not_of("0123456789abcdef") == std::string::npos;
      if (last == "-" || hash) end = space;
    }
    out.append(line, 0, end);
    out += '\n';
  }
  return out;
}

inline std::string hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Recording lines (format 2) of a finger dragged across the view from the
// fraction x at height y, 0.04 of the width a frame for six frames, then
// lifted.
inline std::string swipe(int frame, float x, float y) {
  const std::string rest = " 0 0 0 0 0 0 0 0 0 0 0 0 0";
  std::string out;
  for (int i = 0; i <= 6; ++i)
    out += std::to_string(frame + i) + rest + " T 1 " + std::to_string(x - 0.04f * static_cast<float>(i)) +
           " " + std::to_string(y) + "\n";
  return out + std::to_string(frame + 7) + rest + "\n";
}

// Every other pixel of every other row of columns [x0, x1) within 8 of the
// colour in each channel.
template <class Picture, class Rgb>
int countColour(const Picture& picture, const Rgb& colour, int x0, int x1) {
  int count = 0;
  for (int y = 0; y < picture.height; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const auto seen = picture.at(x, y);
      bool near = true;
      for (int k = 0; k < 3; ++k) near = near && std::abs(seen[k] - colour[k]) <= 8;
      count += near ? 1 : 0;
    }
  return count;
}

// A run's closing lines report no text that no string table held and no
// texture that could not be loaded or drawn (the demo table's icon among
// them: the build draws it).
inline void expectNothingMissing(const std::string& output) {
  EXPECT_NE(output.find("\npinball: missing texts 0\n"), std::string::npos) << output;
  EXPECT_NE(output.find("\npinball: missing textures 0\n"), std::string::npos) << output;
}

}  // namespace ProgramRun
