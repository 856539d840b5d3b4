#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Host {

// Largest drawable edge the host accepts from the command line or from the
// window system; it keeps every frame read-back within a sane allocation.
inline constexpr int kMaxSurfaceEdge = 16384;

// Frames a headless run draws when no --frames is given.
inline constexpr std::uint64_t kDefaultHeadlessFrames = 60;

// Size of the off-screen surface when no --size is given: a portrait 9:16
// screen, as the game is laid out for phones held upright. A window without
// --size is fitted to the screen instead (see WindowPlacement.h).
inline constexpr int kDefaultWidth = 540;
inline constexpr int kDefaultHeight = 960;
// The screen shapes (width : height) of the devices, held upright.
inline constexpr int kPhoneShapeWidth = 9;
inline constexpr int kPhoneShapeHeight = 16;
inline constexpr int kTabletShapeWidth = 3;
inline constexpr int kTabletShapeHeight = 4;

// Most frames one --screenshot-at may name.
inline constexpr std::size_t kMaxScreenshotFrames = 256;

// A headless run's virtual frame time when no --frame-time is given: one
// refresh of a 60 Hz display, in microseconds.
inline constexpr std::uint32_t kDefaultFrameTimeMicroseconds = 16667;
// Bounds of --frame-time: each value in milliseconds, and the list length.
inline constexpr std::uint64_t kMaxFrameTimeMilliseconds = 10000;
inline constexpr std::size_t kMaxFrameTimes = 64;
// --slow-loader's largest wait, in milliseconds.
inline constexpr std::uint64_t kMaxLoaderDelayMilliseconds = 10000;

// The longest value one --setting gives (as the settings store keeps).
inline constexpr std::size_t kMaxSettingBytes = 65536;

// What the program's command line asks of the host.
struct Options {
  bool headless = false;          // no window: an off-screen surface
  bool headlessByChoice = false;  // --headless was given (not chosen for lack of a display)
  bool frameLimitGiven = false;   // --frames was given
  std::uint64_t frames = 0;       // frames to run; 0: until quit (Ctrl+C, closing the window)
  std::string screenshotPath;     // --screenshot: PNG of the last frame, empty for none
  // --screenshot-at: frames (counted from 0, as the trace counts them) whose
  // pictures are also written, each beside screenshotPath as
  // screenshotPathAt(screenshotPath, frame); ascending, each once.
  std::vector<std::uint64_t> screenshotFrames;
  // --size: pixels for an off-screen surface, screen units for a window
  // (whose drawable a high-density display makes larger).
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  bool sizeGiven = false;      // --size was given: a window takes it as it is
  bool helpRequested = false;  // --help / -h
  // --tablet: the device reports the pad idiom (tables run as on a tablet);
  // without it the program runs as a phone.
  bool tablet = false;
  // --frame-time: virtual time each headless frame takes, in microseconds,
  // used in turn and repeated; empty for kDefaultFrameTimeMicroseconds.
  std::vector<std::uint32_t> frameTimesMicroseconds;
  // --view-model: a model file the program shows instead of the menus;
  // empty for the game.
  std::string viewModelPath;
  // --view-gui: a layers file inside the GUI configuration package whose
  // layers the program shows instead of the menus; empty for the game.
  std::string viewGuiLayers;
  // --table: the folder of a table (the one holding meta/table.cfg) the
  // program plays instead of showing the menus; empty for the game.
  std::string tablePath;
  // --input: a recording (see InputRecording) that plays the active
  // player's input instead of the devices; empty for none.
  std::string inputPath;
  // --keep-profile: a replay (--input) plays on the player's own data
  // folder; without it on a fresh one, so that it plays the same from any
  // home.
  bool keepProfile = false;
  // --record: where a windowed run writes the player's input as a
  // recording when it ends; empty for none.
  std::string recordPath;
  // --trace: where each frame's line of game state goes; empty for none.
  std::string tracePath;
  // --slow-loader: real milliseconds the game-state switch's loader waits
  // before each of its steps, as on a loaded machine; 0 for none.
  std::uint32_t loaderDelayMilliseconds = 0;
  // --setting KEY=VALUE (repeatable): settings for this run only, read
  // before the settings store and never written to it.
  std::vector<std::pair<std::string, std::string>> settings;
  // --notification TEXT: the command of a remote notification the program
  // is started with, as the makers' server words it ("InformCommand;KEY"); Linux
  // receives none of its own. Empty for none.
  std::string notification;
  // --draw-only-shots: a headless run rasterises only the frames whose
  // pictures are kept (the --screenshot-at frames and, for --screenshot,
  // the last); every other frame runs as usual but for the draws.
  bool drawOnlyShots = false;
};

// The longest notification command --notification takes.
inline constexpr std::size_t kMaxNotificationBytes = 1024;

struct OptionsResult {
  bool ok = false;
  Options options;
  std::string error;  // set when !ok: one line naming the option and what is wrong
};

// The file or folder a path given on the command line names: a relative
// path is taken from the working directory the program was started in, so
// it names the same file however the program later opens it (the engine's
// own file names are relative to the program's folder). Every option that
// takes a path goes through here.
std::string commandLinePath(std::string_view path);

// Parses the host options (argv[0] is the program and skipped). Accepted:
//   --headless   --frames N   --screenshot FILE.png   --screenshot-at N[,N...]
//   --size WxH   --frame-time MS[,MS...]   --view-model FILE.jym   --table DIR
//   --help   --input FILE   --keep-profile   --record FILE   --trace FILE
//   --slow-loader MS   --draw-only-shots
// and the "--option=value" spelling of those that take a value. Each may
// appear once; --view-model and --table exclude each other, --input and
// --record too, --keep-profile needs --input, and --record needs a window; --screenshot-at needs
// --screenshot, and where the run's length is known its frames must lie
// within it; --draw-only-shots needs a headless run. Paths come back
// through commandLinePath. Without a display (see displayAvailable) the run is headless whatever the command line
// says; a headless run without --frames draws kDefaultHeadlessFrames
// frames, and --frames 0 runs until quit.
OptionsResult parseOptions(int argc, const char* const* argv, bool displayAvailable);

// Where --screenshot-at writes the picture of a frame: the screenshot's
// path with "-<frame>" before its extension ("out/shot.png", 120 gives
// "out/shot-120.png").
std::string screenshotPathAt(const std::string& screenshotPath, std::uint64_t frame);
// Whether --screenshot-at names the frame.
bool screenshotAskedAt(const Options& options, std::uint64_t frame);
// Whether the frame is rasterised: every frame, unless --draw-only-shots
// leaves out those of which no picture is kept. `frames` is the run's
// length (0: until quit, when no frame is the last).
bool frameDrawn(const Options& options, std::uint64_t frame, std::uint64_t frames);

// True when the environment names a display to open a window on: DISPLAY or
// WAYLAND_DISPLAY set and not empty.
bool displayAvailable();

// One key of the window and what it does.
struct KeyRow {
  const char* keys;
  const char* does;
};
// The keys in a window, in the order --help prints them (and the README's
// table lists them).
std::span<const KeyRow> keyTable();

// The options and the keys in a few lines, for --help and after an error.
const char* usageText();

}  // namespace Host
