/*
 * Turns the host's command line into an Options value and answers questions the run asks of it
 * later. parseOptions reads argv once, matching each argument to an option, taking its value
 * inline or from the next argument and checking it with the small parsers here. It then checks the
 * options against each other, so the result is either ok or carries one error line.
 * screenshotPathAt, screenshotAskedAt and frameDrawn rely on screenshotFrames being sorted and
 * without repeats, as parseOptions leaves it. usageText builds the help text once, with the key
 * table wrapped to a fixed width.
 */
#include "host/Options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "host/services/LinuxPlatformServices.h"

namespace Host {

namespace {

// Caps --frames and every --screenshot-at frame, so a number of many digits is refused rather than
// taken.
constexpr std::uint64_t kMaxFrames = 1000000000;

// Digits only: no sign, no spaces, no base prefix, so "+5", " 5" and "0x5"
// are refused rather than read differently by different libraries.
bool parseUnsigned(std::string_view text, std::uint64_t max, std::uint64_t& out) {
  // Empty text is refused, so an empty list item, as in "1,,2", fails the whole option.
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  std::uint64_t value = 0;
  // After the digit check, a number past 64 bits, such as twenty nines, comes back as an error
  // code; the caller's max is applied after that.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
  out = value;
  return true;
}

// Milliseconds with up to three decimals ("16.667"), as whole microseconds.
bool parseMilliseconds(std::string_view text, std::uint32_t& microseconds) {
  // "16.667" splits into whole "16" and fraction "667", giving 16 * 1000 + 667 = 16667. "16" has
  // no dot and gives 16000.
  const auto dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // A trailing dot ("16.") or a fourth decimal is refused rather than rounded.
  if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > 3)) return false;
  std::uint64_t ms = 0, part = 0;
  // The whole part is capped first, which keeps ms * 1000 small; the check below then refuses
  // "10000.5", whose parts each pass alone.
  if (!parseUnsigned(whole, kMaxFrameTimeMilliseconds, ms)) return false;
  if (!fraction.empty() && !parseUnsigned(fraction, 999, part)) return false;
  // Scales the fraction to thousandths: "5" becomes 500 and "05" becomes 50.
  for (std::size_t i = fraction.size(); i < 3; ++i) part *= 10;
  const std::uint64_t us = ms * 1000 + part;
  if (us > kMaxFrameTimeMilliseconds * 1000) return false;
  microseconds = static_cast<std::uint32_t>(us);
  return true;
}

// At least one character must come before ".png", so ".png" alone is refused. The ASCII case is
// ignored, so "shot.PNG" passes.
bool endsWithPng(std::string_view path) {
  if (path.size() <= 4) return false;
  std::string_view ext = path.substr(path.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return ext[0] == '.' && lower(ext[1]) == 'p' && lower(ext[2]) == 'n' && lower(ext[3]) == 'g';
}

// The result keeps ok false and default options; only the message is set.
OptionsResult failure(std::string message) {
  OptionsResult result;
  result.error = std::move(message);
  return result;
}

// Wraps the text in single quotes for error messages, with no escaping inside.
std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out.append(text);
  out += '\'';
  return out;
}

}  // namespace

std::string commandLinePath(std::string_view path) {
  const std::filesystem::path given(path);
  // An empty or absolute path is returned as it is, before any filesystem call.
  if (path.empty() || given.is_absolute()) return std::string(path);
  std::error_code error;
  // The error_code form reports a failure instead of throwing.
  const std::filesystem::path absolute = std::filesystem::absolute(given, error);
  // Without a working directory to read, the path stays as typed.
  return error ? std::string(path) : absolute.string();
}

OptionsResult parseOptions(int argc, const char* const* argv, bool displayAvailable) {
  OptionsResult result;
  Options& options = result.options;
  // One flag per option that may appear only once. --help, --keep-profile, --draw-only-shots and
  // --tablet have none and may be repeated.
  bool seenHeadless = false, seenFrames = false, seenScreenshot = false, seenSize = false,
       seenFrameTime = false, seenViewModel = false, seenViewGui = false, seenTable = false,
       seenInput = false, seenRecord = false, seenTrace = false, seenScreenshotAt = false,
       seenSlowLoader = false, seenNotification = false;

  // A null argv counts as no arguments, so only the checks after the loop apply.
  const int count = argv ? argc : 0;
  for (int i = 1; i < count; ++i) {
    if (!argv[i]) return failure("missing argument " + std::to_string(i));
    std::string_view arg(argv[i]);
    std::string_view name = arg;
    std::string_view value;
    bool inlineValue = false;
    // Only "--" arguments split at their first '=': "--size=800x600" gives the name "--size" and
    // the value "800x600", and "--setting=a=b" keeps "a=b" whole.
    if (arg.starts_with("--")) {
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inlineValue = true;
      }
    }

    // Marks the option as seen, then takes the inline value or the next argument. Advancing i
    // stops that argument from being read as an option. The message goes to result.error, which
    // the caller passes to failure.
    auto takeValue = [&](bool& seen) -> bool {
      if (seen) {
        result.error = std::string(name) + " is given more than once";
        return false;
      }
      seen = true;
      if (inlineValue) return true;
      if (i + 1 >= count || !argv[i + 1]) {
        result.error = std::string(name) + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };

    // Options without a value still refuse an inline one, as in "--help=1".
    if (name == "--help" || name == "-h") {
      if (inlineValue) return failure(std::string(name) + " takes no value");
      options.helpRequested = true;
    } else if (name == "--keep-profile") {
      if (inlineValue) return failure("--keep-profile takes no value");
      options.keepProfile = true;
    } else if (name == "--draw-only-shots") {
      if (inlineValue) return failure("--draw-only-shots takes no value");
      options.drawOnlyShots = true;
    } else if (name == "--tablet") {
      if (inlineValue) return failure("--tablet takes no value");
      options.tablet = true;
    } else if (name == "--headless") {
      if (inlineValue) return failure("--headless takes no value");
      // The only option without a value that may not be repeated.
      if (seenHeadless) return failure("--headless is given more than once");
      seenHeadless = true;
      options.headless = true;
      // Kept apart from headless, which the check for a display can also set after the loop.
      options.headlessByChoice = true;
    } else if (name == "--frames") {
      if (!takeValue(seenFrames)) return failure(result.error);
      std::uint64_t frames = 0;
      // 0 is accepted and means no limit.
      if (!parseUnsigned(value, kMaxFrames, frames)) {
        return failure("--frames: " + quoted(value) + " is not a whole number from 0 (no limit) to " +
                       std::to_string(kMaxFrames));
      }
      options.frames = frames;
      // Lets the default below leave an explicit "--frames 0" as it is on a headless run.
      options.frameLimitGiven = true;
    } else if (name == "--screenshot") {
      if (!takeValue(seenScreenshot)) return failure(result.error);
      // The ending is checked on the text as typed, before it is made absolute.
      if (!endsWithPng(value)) {
        return failure("--screenshot: " + quoted(value) + " is not a file name ending in .png");
      }
      options.screenshotPath = commandLinePath(value);
    } else if (name == "--screenshot-at") {
      if (!takeValue(seenScreenshotAt)) return failure(result.error);
      std::string_view rest = value;
      // Each comma-separated piece is parsed in turn. A trailing comma leaves an empty piece that
      // fails, and a 257th piece fails on the count.
      for (;;) {
        const auto comma = rest.find(',');
        std::uint64_t frame = 0;
        if (options.screenshotFrames.size() >= kMaxScreenshotFrames ||
            !parseUnsigned(rest.substr(0, comma), kMaxFrames, frame)) {
          return failure("--screenshot-at: " + quoted(value) + " is not up to " +
                         std::to_string(kMaxScreenshotFrames) + " comma-separated frames from 0 to " +
                         std::to_string(kMaxFrames));
        }
        options.screenshotFrames.push_back(frame);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
      }
      // "3,1,3" becomes {1, 3}. Repeats count toward the limit above, since they are removed only
      // here.
      std::sort(options.screenshotFrames.begin(), options.screenshotFrames.end());
      options.screenshotFrames.erase(
          std::unique(options.screenshotFrames.begin(), options.screenshotFrames.end()),
          options.screenshotFrames.end());
    } else if (name == "--view-model") {
      if (!takeValue(seenViewModel)) return failure(result.error);
      if (value.empty()) return failure("--view-model needs a model file");
      options.viewModelPath = commandLinePath(value);
    } else if (name == "--view-gui") {
      if (!takeValue(seenViewGui)) return failure(result.error);
      if (value.empty()) return failure("--view-gui needs a layers file of gui_cfg.jyp");
      // Kept as typed, without going through commandLinePath.
      options.viewGuiLayers = std::string(value);
    } else if (name == "--table") {
      if (!takeValue(seenTable)) return failure(result.error);
      if (value.empty()) return failure("--table needs a table folder");
      options.tablePath = commandLinePath(value);
    } else if (name == "--input" || name == "--record" || name == "--trace") {
      // The three file options share one branch. Each still has its own once-only flag and path,
      // picked by name.
      bool& seen = name == "--input" ? seenInput : (name == "--record" ? seenRecord : seenTrace);
      if (!takeValue(seen)) return failure(result.error);
      if (value.empty()) return failure(std::string(name) + " needs a file");
      std::string& path = name == "--input" ? options.inputPath
                                            : (name == "--record" ? options.recordPath : options.tracePath);
      path = commandLinePath(value);
    } else if (name == "--notification") {
      if (!takeValue(seenNotification)) return failure(result.error);
      // Accepts 1 to kMaxNotificationBytes bytes, with no check on the content.
      if (value.empty() || value.size() > kMaxNotificationBytes)
        return failure("--notification: " + quoted(value) + " is not a notification's command of 1 to " +
                       std::to_string(kMaxNotificationBytes) + " bytes");
      options.notification = std::string(value);
    } else if (name == "--setting") {
      // A new flag on every call lets takeValue fetch the value without refusing a repeated
      // --setting.
      bool once = false;
      if (!takeValue(once)) return failure(result.error);
      const auto equals = value.find('=');
      // The key is the text before the first '='. "A=b=c" gives the key "A" and the value "b=c",
      // and with no '=' the key is empty.
      const std::string key(value.substr(0, equals == std::string_view::npos ? 0 : equals));
      // The names the settings store takes.
      const bool goodKey = isStoreName(key);
      // The length after the '=' is computed only once an '=' is known to exist. An empty value,
      // as in "A=", is allowed.
      if (equals == std::string_view::npos || !goodKey || value.size() - equals - 1 > kMaxSettingBytes) {
        return failure("--setting: " + quoted(value) +
                       " is not KEY=VALUE with a key of letters, digits, '.', '_'" +
                       " and '-' and a value of at most " + std::to_string(kMaxSettingBytes) + " bytes");
      }
      // Settings keep their order, and a key given twice is kept twice.
      options.settings.emplace_back(key, std::string(value.substr(equals + 1)));
    } else if (name == "--slow-loader") {
      if (!takeValue(seenSlowLoader)) return failure(result.error);
      std::uint64_t ms = 0;
      // The value is a whole number of milliseconds from 0 to kMaxLoaderDelayMilliseconds; no
      // decimals, unlike --frame-time.
      if (!parseUnsigned(value, kMaxLoaderDelayMilliseconds, ms)) {
        return failure("--slow-loader: " + quoted(value) +
                       " is not a whole number of milliseconds from 0 to " +
                       std::to_string(kMaxLoaderDelayMilliseconds));
      }
      options.loaderDelayMilliseconds = static_cast<std::uint32_t>(ms);
    } else if (name == "--size") {
      if (!takeValue(seenSize)) return failure(result.error);
      // The first 'x' or 'X' divides the value: "800X600" gives 800 and 600, while "800x" and
      // "0x600" are refused.
      auto x = value.find_first_of("xX");
      std::uint64_t w = 0, h = 0;
      if (x == std::string_view::npos || !parseUnsigned(value.substr(0, x), kMaxSurfaceEdge, w) ||
          !parseUnsigned(value.substr(x + 1), kMaxSurfaceEdge, h) || w == 0 || h == 0) {
        return failure("--size: " + quoted(value) + " is not WIDTHxHEIGHT with each from 1 to " +
                       std::to_string(kMaxSurfaceEdge));
      }
      // Both fit in int, since neither is above kMaxSurfaceEdge.
      options.width = static_cast<int>(w);
      options.height = static_cast<int>(h);
      options.sizeGiven = true;
    } else if (name == "--frame-time") {
      if (!takeValue(seenFrameTime)) return failure(result.error);
      std::string_view rest = value;
      // The same list loop as --screenshot-at, but the values keep their order and repeats,
      // because they are used in turn.
      for (;;) {
        const auto comma = rest.find(',');
        std::uint32_t us = 0;
        if (options.frameTimesMicroseconds.size() >= kMaxFrameTimes ||
            !parseMilliseconds(rest.substr(0, comma), us)) {
          return failure("--frame-time: " + quoted(value) + " is not up to " +
                         std::to_string(kMaxFrameTimes) + " comma-separated milliseconds from 0 to " +
                         std::to_string(kMaxFrameTimeMilliseconds) + " (at most three decimals)");
        }
        options.frameTimesMicroseconds.push_back(us);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
      }
    } else {
      // Any other text fails, including a bare value and a single-dash option other than -h.
      return failure("unknown argument " + quoted(arg));
    }
  }

  // The checks after the loop look at the final options, so the order of arguments on the line
  // does not matter.
  if (!options.viewGuiLayers.empty() && (!options.viewModelPath.empty() || !options.tablePath.empty())) {
    return failure("--view-gui cannot be given with --view-model or --table");
  }
  if (!options.viewModelPath.empty() && !options.tablePath.empty()) {
    return failure("--view-model and --table cannot be given together");
  }
  if (!options.inputPath.empty() && !options.recordPath.empty()) {
    return failure("--input and --record cannot be given together");
  }
  if (options.keepProfile && options.inputPath.empty()) {
    return failure("--keep-profile needs --input (other runs play on the player's own data folder)");
  }
  // With no display the run becomes headless, so --record then fails below even without
  // --headless.
  if (!displayAvailable) options.headless = true;
  // A headless run has no player to record.
  if (options.headless && !options.recordPath.empty()) return failure("--record needs a window");
  if (!options.headless && !options.frameTimesMicroseconds.empty()) {
    return failure("--frame-time needs a headless run (a window follows the real clock)");
  }
  // A window shows every frame it presents.
  if (options.drawOnlyShots && !options.headless) return failure("--draw-only-shots needs a headless run");
  // The default applies only once headless is settled; a window without --frames keeps 0 and runs
  // until quit.
  if (options.headless && !options.frameLimitGiven) options.frames = kDefaultHeadlessFrames;
  // Only a run of known length knows which frame is the last to draw.
  if (options.drawOnlyShots && !options.screenshotPath.empty() && options.frames == 0)
    return failure("--draw-only-shots with --screenshot needs a run of known length (--frames N, N > 0)");
  if (!options.screenshotFrames.empty()) {
    if (options.screenshotPath.empty()) return failure("--screenshot-at needs --screenshot FILE.png");
    // A run of known length never reaches a later frame. A headless replay
    // without --frames runs as long as its recording needs, which only
    // reading it tells.
    const std::uint64_t last = options.screenshotFrames.back();
    // With headless, no --frames and no --input, frames is 60: --screenshot-at 59 passes and 60 is
    // refused. A window without --frames has an unknown length, so any frame passes.
    const bool lengthKnown = options.frameLimitGiven || (options.headless && options.inputPath.empty());
    if (lengthKnown && last >= options.frames) {
      return failure("--screenshot-at: frame " + std::to_string(last) + " is past the run's " +
                     std::to_string(options.frames) + " frames (the first is 0)");
    }
  }
  // Reached only when every check above has passed.
  result.ok = true;
  return result;
}

std::string screenshotPathAt(const std::string& screenshotPath, std::uint64_t frame) {
  // The screenshot's name ends in ".png" in some case; the frame goes before it.
  const std::size_t stem = screenshotPath.size() >= 4 ? screenshotPath.size() - 4 : screenshotPath.size();
  return screenshotPath.substr(0, stem) + "-" + std::to_string(frame) + screenshotPath.substr(stem);
}

bool screenshotAskedAt(const Options& options, std::uint64_t frame) {
  // binary_search needs the ascending order that parseOptions leaves.
  return std::binary_search(options.screenshotFrames.begin(), options.screenshotFrames.end(), frame);
}

bool frameDrawn(const Options& options, std::uint64_t frame, std::uint64_t frames) {
  // Without --draw-only-shots every frame is drawn; with it, a frame that --screenshot-at names is
  // drawn.
  if (!options.drawOnlyShots || screenshotAskedAt(options, frame)) return true;
  // With --screenshot and a run of 60 frames, frame 59 is drawn too. A run of 0 frames has no last
  // frame, so only the frames that were named are drawn.
  return !options.screenshotPath.empty() && frames > 0 && frame + 1 == frames;
}

bool displayAvailable() {
  // A variable that is set but empty counts as no display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

namespace {

// Rows are printed in this order: the keys in the left column and the description wrapped to their
// right.
constexpr KeyRow kKeys[] = {
    {"Left Shift, Left Ctrl, Z", "left flipper"},
    {"Right Shift, Right Ctrl, /", "right flipper"},
    {"Space", "launch the ball; in the pause menu, choose the focused button (Resume at first)"},
    {"Left, Right, Up (arrows)", "nudge the table left, right, forward (nudge too often and it tilts)"},
    {"V", "change the view"},
    {"Escape, P",
     "pause: the pause menu opens over the table (rule sheet, resume, restart, operator menu, statistics, "
     "and the shortcuts); Escape or Backspace there resumes"},
    {"N",
     "a new game after game over; in the pause menu, Home (back to the main menu, asking first when the "
     "game would be lost)"},
    {"F2", "the debug key: on the demo table it opens the service (operator) menu on the display"},
    {"Return, Space / B, Backspace", "confirm / back in the service menu and the initials entry"},
    {"Left, Up / Right, Down", "the previous / next item in the service menu"},
    {"Up, Down, Left, Right", "step through the letters when entering initials"},
    {"arrows, Return / Escape, Backspace / Tab", "the menus: move the focus, confirm / back / next"},
    {"mouse, touch screen",
     "touches, as on the phone's screen; the menus also follow the pointer and its wheel"},
    {"Q, Ctrl+C, closing the window",
     "quit: the run ends as after its last frame, with its closing lines, and saves"},
};

// Help lines stay within this width; a key's description wraps under itself.
constexpr std::size_t kHelpWidth = 100;
// The description starts at this column, leaving 66 characters per line within kHelpWidth.
constexpr std::size_t kKeyColumn = 34;

std::string keyTableText() {
  std::string text;
  for (const KeyRow& row : kKeys) {
    std::string line = "  ";
    line += row.keys;
    // A long list of keys has its description start on the next line.
    if (line.size() + 2 > kKeyColumn) {
      text += line + "\n";
      line.clear();
    }
    // Pads the keys with spaces to the column; after a break, the empty line becomes 34 spaces.
    line.resize(kKeyColumn, ' ');
    std::string_view rest(row.does);
    while (!rest.empty()) {
      std::size_t take = rest.size();
      // A description too long for the line breaks at the last space within 66 characters. With no
      // such space, or one only at the start, it is cut at 66 characters.
      if (kKeyColumn + take > kHelpWidth) {
        take = rest.rfind(' ', kHelpWidth - kKeyColumn);
        if (take == std::string_view::npos || take == 0)
          take = std::min(rest.size(), kHelpWidth - kKeyColumn);
      }
      line.append(rest.substr(0, take));
      text += line + "\n";
      rest.remove_prefix(take);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      line.assign(kKeyColumn, ' ');
    }
  }
  return text;
}

}  // namespace

// A view of the static array; it stays valid for the whole program.
std::span<const KeyRow> keyTable() { return kKeys; }

const char* usageText() {
  // Built once on first call. Being static, the string keeps the returned pointer valid for the
  // rest of the program.
  static const std::string text =
      std::string(
          "usage: pinball [--headless] [--frames N] [--screenshot FILE.png] [--screenshot-at N[,N...]]\n"
          "               [--size WxH] [--frame-time MS[,MS...]] [--view-model FILE.jym] [--view-gui "
          "LAYERS.cfg] [--table DIR|PACKAGE]\n"
          "               [--input FILE] [--keep-profile] [--record FILE] [--trace FILE] [--slow-loader MS]\n"
          "               [--tablet] [--setting KEY=VALUE...] [--draw-only-shots]\n"
          "  --headless            draw off-screen, no window (chosen anyway without a display)\n"
          "  --frames N            stop after N frames (headless default 60, or the frames a replayed\n"
          "                        recording names; 0 and a window: until quit)\n"
          "  --screenshot FILE.png write the last frame as a PNG when the run ends\n"
          "  --screenshot-at N[,N] with --screenshot FILE.png: also write the picture of each frame N\n"
          "                        (the first is 0, as --trace counts) as FILE-N.png\n"
          "  --size WxH            window or off-screen size (default: a window fitted to the screen,\n"
          "                        off-screen 540x960)\n"
          "  --frame-time MS[,MS]  headless: virtual time per frame in milliseconds, a list\n"
          "                        repeats in turn (default 16.667)\n"
          "  --view-model FILE.jym show the model through its first camera instead of the menus\n"
          "  --view-gui LAYERS.cfg show the layers of that file of gui_cfg.jyp instead of the menus\n"
          "  --table DIR|PACKAGE   play the table in DIR (the folder of meta/table.cfg) or in the\n"
          "                        package PACKAGE.jyp instead of the menus\n"
          "  --input FILE          play the recorded input in FILE instead of the keys and pads, on a\n"
          "                        fresh data folder (a new player), so that it plays the same from any "
          "home\n"
          "  --keep-profile        with --input: play on the player's own data folder instead\n"
          "  --record FILE         window: write the player's input to FILE when the run ends\n"
          "  --trace FILE          write each frame's clock, balls, score, table view and picture\n"
          "                        hash to FILE\n"
          "  --slow-loader MS      the loader of each game state waits MS real milliseconds before\n"
          "                        each of its steps, as on a loaded machine (tests)\n"
          "  --draw-only-shots     headless: rasterise only the frames whose pictures are written\n"
          "                        (--screenshot-at, the last for --screenshot); the others run all\n"
          "                        but their draws, and --trace gives '-' for their pictures (tests)\n"
          "  --tablet              run as a tablet, in a 3:4 window (default: as a phone, 9:16)\n"
          "  --setting KEY=VALUE   a setting for this run only (repeatable), e.g. GameServerAddress\n"
          "                        and GameServerCAFile (see scripts/run --local-server)\n"
          "  --notification TEXT   start as if launched by a remote notification whose command is TEXT,\n"
          "                        e.g. \"InformCommand;KEY\": its box shows over the collection\n"
          "Paths are taken from the directory pinball is started in.\n"
          "Keys in a window:\n") +
      keyTableText() +
      "Game controllers: A launch, X view, Y restart, Start pause, shoulders and triggers\n"
      "flippers, left stick nudges, right stick pulled down launches.\n";
  return text.c_str();
}

}  // namespace Host
