// A newcomer's first runs of the program: paths typed relative to where the
// user stands, Ctrl+C ending a run that has no frame limit the way a normal
// end does (headless and in a window), and the nudge keys reaching the
// table's nudge.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "app/startup/InputReplay.h"
#include "host/input/InputFeed.h"
#include "host/input/InputRecording.h"
#include "jy/input/Gamepad.h"
#include "table/Controller.h"
#include "tests/app/startup/ProgramRun.h"
#include "tools/jym/DemoScene.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The build's paths are relative to the build tree, where the test program
// starts; the program under test runs elsewhere.
std::string absolute(const char* path) { return fs::absolute(path).string(); }

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The program started as a user would: in a working directory of its own,
// with its standard output and error kept apart.
class Program {
 public:
  Program(const fs::path& workingDirectory, const std::vector<std::string>& arguments,
          const std::vector<std::string>& environment)
      : out_(workingDirectory / "stdout.txt"), err_(workingDirectory / "stderr.txt") {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& set : environment)
        replaced = replaced || entry.rfind(set.substr(0, set.find('=') + 1), 0) == 0;
      if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {absolute(PINBALL_PROGRAM)};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child starts with the signals as a terminal leaves them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      wait();
    }
  }

  bool started() const { return pid_ > 0; }
  void signal(int number) const { kill(pid_, number); }

  // Blocks until the file is written to (the child has run that far), or
  // the child ends first (false).
  bool waitUntilWritten(const fs::path& file) const {
    const int watch = inotify_init1(IN_CLOEXEC);
    const int child = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (watch < 0 || child < 0) return false;
    inotify_add_watch(watch, file.parent_path().c_str(), IN_MODIFY | IN_CLOSE_WRITE);
    bool written = false;
    while (!written) {
      pollfd fds[2] = {{watch, POLLIN, 0}, {child, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) break;
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && file.filename() == event->name) written = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    close(watch);
    close(child);
    return written;
  }

  // The exit status, or -1 when the program did not exit by itself.
  int wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string out() const { return readFile(out_); }
  std::string err() const { return readFile(err_); }

 private:
  pid_t pid_ = -1;
  fs::path out_;
  fs::path err_;
};

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "pinball_first_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    home_ = dir_ / "home";
    fs::create_directories(home_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What a run without a display needs in its environment.
  std::vector<std::string> headless() const {
    return {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + home_.string(),
            "XDG_DATA_HOME=", ProgramRun::kChildAsanOptions};
  }
  // A window through SDL's off-screen video driver: a real window and GL
  // context with no screen.
  std::vector<std::string> windowed() const {
    return {"DISPLAY=:0", "SDL_VIDEODRIVER=offscreen", "HOME=" + home_.string(),
            "XDG_DATA_HOME=", ProgramRun::kChildAsanOptions};
  }

  // Every file the runs left in the home folder, by name.
  std::set<std::string> savedFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(home_)) {
      if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), home_).string());
    }
    return names;
  }

  fs::path dir_;
  fs::path home_;
};

// Colours in a PNG, or 0 when it does not load.
std::size_t coloursIn(const fs::path& png, int& width, int& height) {
  int channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
  if (pixels == nullptr) return 0;
  std::set<int> colours;
  for (int i = 0; i < width * height; ++i)
    colours.insert(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]);
  stbi_image_free(pixels);
  return colours.size();
}

TEST_F(FirstRun, PathsAreTakenFromWhereTheUserStands) {
  const fs::path here = dir_ / "here";
  fs::create_directories(here / "shots");
  ASSERT_EQ(
      std::system(
          ("'" + absolute(PINBALL_JYM) + "' demo '" + (here / "models").string() + "' > /dev/null").c_str()),
      0);

  // The README's own example, from another folder.
  std::vector<std::string> arguments = {"--headless",
                                        "--frames",
                                        "60",
                                        "--view-model",
                                        "models/" + std::string(JyTool::Demo::modelFile),
                                        "--screenshot",
                                        "shots/model.png"};
  Program viewer(here, arguments, headless());
  ASSERT_TRUE(viewer.started());
  ASSERT_EQ(viewer.wait(), 0) << viewer.out() << viewer.err();
  int width = 0, height = 0;
  EXPECT_GT(coloursIn(here / "shots/model.png", width, height), 500u) << "the model is shown";
  EXPECT_EQ(width, 540);
  EXPECT_NE(viewer.out().find("pinball: screenshot: " + (here / "shots/model.png").string()),
            std::string::npos)
      << viewer.out();

  // A table and a recording, each named from here.
  std::ofstream(here / "launch.txt", std::ios::binary)
      << "pinball-input 1\n30 0 0 1 0 0 0 0\n40 0 0 0 0 0 0 0\n";
  const std::string table = fs::relative(absolute(PINBALL_DEMO_TABLE), here).string();
  ASSERT_EQ(table.rfind("..", 0), 0u) << table;
  Program player(here,
                 {"--headless", "--frames", "120", "--size", "180x320", "--table", table, "--input",
                  "launch.txt", "--screenshot", "shots/table.png"},
                 headless());
  ASSERT_EQ(player.wait(), 0) << player.out() << player.err();
  EXPECT_NE(player.out().find("pinball: game state: table"), std::string::npos) << player.out();
  EXPECT_GT(coloursIn(here / "shots/table.png", width, height), 20u);
  EXPECT_EQ(width, 180);

  // A missing file says which path was tried.
  Program missing(here, {"--headless", "--view-model", "models/none.jym"}, headless());
  EXPECT_EQ(missing.wait(), 1);
  EXPECT_NE(missing.err().find("cannot read the model " + (here / "models/none.jym").string()),
            std::string::npos)
      << missing.err();
  Program noRecording(here, {"--headless", "--table", table, "--input", "none.txt"}, headless());
  EXPECT_EQ(noRecording.wait(), 1);
  EXPECT_NE(noRecording.err().find("cannot read the recording " + (here / "none.txt").string()),
            std::string::npos)
      << noRecording.err();
}

// The lines a run closes with, whatever ended it.
std::vector<std::string> closingLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// What a closing line says, without its numbers: "pinball: table: score".
std::string closingLineKind(const std::string& line) {
  const std::size_t first = line.find(':');
  const std::size_t second = first == std::string::npos ? first : line.find_first_of(":,(", first + 1);
  return line.substr(0, second);
}

// Ctrl+C in a run without a frame limit ends it as its last frame would
// have: exit status 0, the same closing lines and nothing else on standard
// output, and the same files saved as a run that reached its limit. A
// window loads the table in real time, so the run that reaches its limit
// is a headless one, whose loads complete at a fixed frame.
TEST_F(FirstRun, CtrlCEndsARunWithoutAFrameLimitAsANormalEndDoes) {
  const std::vector<std::string> table = {"--size", "90x160", "--table", absolute(PINBALL_DEMO_TABLE)};
  std::vector<std::string> limited = table;
  limited.insert(limited.end(), {"--headless", "--frames", "30"});
  Program normal(dir_, limited, headless());
  ASSERT_EQ(normal.wait(), 0) << normal.out() << normal.err();
  const std::set<std::string> normalFiles = savedFiles();
  const std::vector<std::string> normalLines = closingLines(normal.out());
  ASSERT_NE(normal.out().find("pinball: game state: table"), std::string::npos) << normal.out();
  ASSERT_FALSE(normalFiles.empty());

  struct Mode {
    const char* name;
    bool window;
  };
  for (const Mode mode : {Mode{"headless", false}, Mode{"windowed", true}}) {
    SCOPED_TRACE(mode.name);
    fs::remove_all(home_);
    fs::create_directories(home_);
    // A new file: each write to it is a full buffer of lines.
    const fs::path trace = dir_ / (std::string(mode.name) + "_trace.txt");
    std::vector<std::string> unlimited = table;
    unlimited.insert(unlimited.end(), {"--frames", "0", "--trace", trace.string()});
    if (!mode.window) unlimited.push_back("--headless");
    Program run(dir_, unlimited, mode.window ? windowed() : headless());
    ASSERT_TRUE(run.started());
    // Frames are running, the table's among them, once the trace shows a
    // ball count.
    do {
      ASSERT_TRUE(run.waitUntilWritten(trace)) << run.out() << run.err();
    } while (readFile(trace).find(" 3 0 1 0") == std::string::npos);
    run.signal(SIGINT);
    ASSERT_EQ(run.wait(), 0) << run.out() << run.err();

    const std::vector<std::string> lines = closingLines(run.out());
    ASSERT_EQ(lines.size(), normalLines.size()) << run.out();
    // The first line says what ran; the others say the same things.
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_EQ(closingLineKind(lines[i]), closingLineKind(normalLines[i])) << lines[i];
    EXPECT_EQ(lines[0].rfind(std::string("pinball: ") + mode.name + " run of ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find(" run of 0 frames"), std::string::npos) << lines[0];
    EXPECT_NE(run.out().find("pinball: game state: table"), std::string::npos) << run.out();
    EXPECT_EQ(savedFiles(), normalFiles);
  }
}

// Ctrl+C while the program is still starting (its first word on standard
// error comes before the engine starts) ends it with its closing lines.
TEST_F(FirstRun, CtrlCDuringStartUpStillEndsWithTheClosingLines) {
  const fs::path recording = dir_ / "none.txt";
  std::ofstream(recording) << "pinball-input 2\n";
  Program run(dir_, {"--headless", "--size", "48x64", "--frames", "100000", "--input", recording.string()},
              headless());
  ASSERT_TRUE(run.waitUntilWritten(dir_ / "stderr.txt")) << run.err();
  run.signal(SIGINT);
  ASSERT_EQ(run.wait(), 0) << run.out() << run.err();
  EXPECT_EQ(run.out().rfind("pinball: headless run of ", 0), 0u) << run.out();
  EXPECT_EQ(run.out().find("run of 100000 frames"), std::string::npos) << run.out();
  EXPECT_NE(run.out().find("\npinball: missing textures "), std::string::npos) << run.out();
}

TEST_F(FirstRun, TermEndsARunAsCtrlCDoes) {
  const fs::path trace = dir_ / "trace.txt";
  Program run(dir_, {"--headless", "--size", "48x64", "--frames", "0", "--trace", trace.string()},
              headless());
  ASSERT_TRUE(run.waitUntilWritten(trace)) << run.err();
  run.signal(SIGTERM);
  ASSERT_EQ(run.wait(), 0) << run.err();
  EXPECT_EQ(run.out().rfind("pinball: headless run of ", 0), 0u) << run.out();
}

// The keys a player presses in a window: the arrows push the table through
// the input controller's nudge, as a pad's stick does under the default
// control settings. Recorded as a windowed run records them and replayed on
// the demo table, each push counts.
TEST_F(FirstRun, TheNudgeKeysReachTheTablesNudgeInARecordedReplay) {
  Host::InputFeed feed;
  feed.attach();
  Jy::gamepads[0] = Jy::Gamepad();
  const auto key = [&](SDL_Scancode code, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    feed.handle(event);
  };
  // Space launches; then left, up and right, each held three frames.
  struct Press {
    int frame;
    SDL_Scancode key;
    float nudgeX, nudgeY;
  };
  const Press presses[] = {{30, SDL_SCANCODE_SPACE, 0.0f, 0.0f},
                           {60, SDL_SCANCODE_LEFT, -1.0f, 0.0f},
                           {90, SDL_SCANCODE_UP, 0.0f, -1.0f},
                           {120, SDL_SCANCODE_RIGHT, 1.0f, 0.0f}};
  Host::InputRecording recording;
  for (int frame = 0; frame < 150; ++frame) {
    for (const Press& press : presses) {
      if (frame == press.frame) key(press.key, true);
      if (frame == press.frame + 3) key(press.key, false);
    }
    controller.process(1.0f / 60.0f);
    const Controller::Node& node = controller.nodes[0];
    for (const Press& press : presses) {
      if (frame >= press.frame && frame < press.frame + 3) {
        EXPECT_EQ(node.nudge[0], press.nudgeX) << frame;
        EXPECT_EQ(node.nudge[1], press.nudgeY) << frame;
      }
    }
    ASSERT_TRUE(recording.record(static_cast<std::uint64_t>(frame), InputReplay::sampleOf(node)));
  }
  feed.detach();
  Jy::gamepads[0] = Jy::Gamepad();

  const fs::path input = dir_ / "keys.txt";
  std::ofstream(input, std::ios::binary) << recording.text();
  Program replay(
      dir_,
      {"--headless", "--frames", "300", "--table", absolute(PINBALL_DEMO_TABLE), "--input", input.string()},
      headless());
  ASSERT_EQ(replay.wait(), 0) << replay.out() << replay.err();
  EXPECT_NE(replay.out().find("pinball: table: nudges 3"), std::string::npos) << replay.out();
}

}  // namespace
