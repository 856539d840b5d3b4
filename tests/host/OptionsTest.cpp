/*
 * Tests the command-line parser. parseOptions takes the arguments and whether a display is
 * available, and returns an OptionsResult whose ok flag, error text and options the tests inspect,
 * reached through the parse helper. The cases cover defaults, the "--name value" and
 * "--name=value" spellings, value ranges, options given twice, and options that need or exclude
 * others. They also cover the helpers that resolve paths, name screenshot files, pick the frames
 * that are drawn and build the help text. DisplayEnvironment clears and restores the display
 * variables so displayAvailable can be tested against set, empty and unset values.
 */
#include "host/Options.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "host/SdlEvents.h"
#include "host/input/InputFeed.h"

namespace {

Host::OptionsResult parse(const std::vector<const char*>& args, bool display = true) {
  // Every slot starts as the program name and the arguments are copied in after slot 0, so argc is
  // args.size() + 1. display defaults to true, so most tests behave as if a window could open.
  std::vector<const char*> argv(args.size() + 1, "pinball");
  for (std::size_t i = 0; i < args.size(); ++i) argv[i + 1] = args[i];
  return Host::parseOptions(static_cast<int>(argv.size()), argv.data(), display);
}

// A path as typed in the working directory, the way the options give it back.
std::string fromHere(const std::string& path) {
  // The expected form of a relative path: the working directory, a slash, and the path exactly as
  // typed, with no tidying.
  return std::filesystem::current_path().string() + "/" + path;
}

TEST(Options, EveryPathIsTakenFromTheWorkingDirectoryTheSameWay) {
  struct Case {
    std::string_view typed;
    std::string resolved;
  };
  // "..", "./" and the rest of a relative path are kept as typed, an absolute path passes
  // unchanged, and an empty path stays empty.
  const Case cases[] = {
      {"shot.png", fromHere("shot.png")},
      {"out/../shot.png", fromHere("out/../shot.png")},
      {"./shot.png", fromHere("./shot.png")},
      {"/tmp/shot.png", "/tmp/shot.png"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Host::commandLinePath(c.typed), c.resolved) << c.typed;
  // Each path option gives back what commandLinePath makes of its value.
  auto result = parse({"--headless", "--view-model", "a/m.jym", "--screenshot", "s.png", "--input", "i.txt",
                       "--trace", "t.txt"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.options.viewModelPath, Host::commandLinePath("a/m.jym"));
  EXPECT_EQ(result.options.screenshotPath, Host::commandLinePath("s.png"));
  EXPECT_EQ(result.options.inputPath, Host::commandLinePath("i.txt"));
  EXPECT_EQ(result.options.tracePath, Host::commandLinePath("t.txt"));
  // The table and record paths are checked separately because each of them excludes an option in
  // the group above.
  EXPECT_EQ(parse({"--table", "d"}).options.tablePath, Host::commandLinePath("d"));
  EXPECT_EQ(parse({"--record", "r.txt"}).options.recordPath, Host::commandLinePath("r.txt"));
}

TEST(Options, DefaultsWithADisplayOpenAWindowWithoutAFrameLimit) {
  auto result = parse({});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_FALSE(result.options.headless);
  // frameLimitGiven tells an explicit limit apart from the default; frames of 0 here means the
  // window runs until quit.
  EXPECT_FALSE(result.options.frameLimitGiven);
  EXPECT_EQ(result.options.frames, 0u);
  EXPECT_EQ(result.options.width, Host::kDefaultWidth);
  EXPECT_EQ(result.options.height, Host::kDefaultHeight);
  EXPECT_TRUE(result.options.screenshotPath.empty());
}

TEST(Options, TheDeviceIsAPhoneUnlessTheTabletIsAskedFor) {
  auto phone = parse({});
  ASSERT_TRUE(phone.ok) << phone.error;
  EXPECT_FALSE(phone.options.tablet);
  auto tablet = parse({"--tablet"});
  ASSERT_TRUE(tablet.ok) << tablet.error;
  EXPECT_TRUE(tablet.options.tablet);
  // --tablet is a flag and refuses a value even in the "=" form.
  EXPECT_FALSE(parse({"--tablet=1"}).ok);
}

TEST(Options, WithoutADisplayTheRunIsHeadlessWithTheDefaultFrameCount) {
  auto result = parse({}, false);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.options.headless);
  // Headless forced by a missing display is kept apart from headless asked for: headlessByChoice
  // stays false.
  EXPECT_FALSE(result.options.headlessByChoice);
  EXPECT_EQ(result.options.frames, Host::kDefaultHeadlessFrames);
}

TEST(Options, AllOptionsInBothSpellings) {
  for (bool inlineForm : {false, true}) {
    // The inline form writes "320X200" with a capital X, so the size separator is accepted in
    // either case, just as the ".PNG" extension is.
    auto result =
        inlineForm
            ? parse({"--headless", "--frames=12", "--screenshot=out/shot.PNG", "--size=320X200"})
            : parse({"--headless", "--frames", "12", "--screenshot", "out/shot.PNG", "--size", "320x200"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.options.headless);
    EXPECT_TRUE(result.options.headlessByChoice);
    EXPECT_TRUE(result.options.frameLimitGiven);
    EXPECT_EQ(result.options.frames, 12u);
    EXPECT_EQ(result.options.screenshotPath, fromHere("out/shot.PNG"));
    EXPECT_EQ(result.options.width, 320);
    EXPECT_EQ(result.options.height, 200);
  }
}

// The frames whose pictures are also written: listed in any order, kept
// ascending and once each, each file beside the screenshot with the frame
// before its extension.
TEST(Options, ScreenshotFramesAreKeptInOrderAndNamedBesideTheScreenshot) {
  for (bool inlineForm : {false, true}) {
    auto result = inlineForm ? parse({"--headless", "--frames=400", "--screenshot=out/shot.PNG",
                                      "--screenshot-at=305,0,305,399"})
                             : parse({"--headless", "--frames", "400", "--screenshot", "out/shot.PNG",
                                      "--screenshot-at", "305,0,305,399"});
    ASSERT_TRUE(result.ok) << result.error;
    // The list "305,0,305,399" comes back sorted with the repeated 305 kept once. 399 is the last
    // frame of a 400-frame run, the latest frame allowed.
    EXPECT_EQ(result.options.screenshotFrames, (std::vector<std::uint64_t>{0, 305, 399}));
    EXPECT_TRUE(Host::screenshotAskedAt(result.options, 305));
    EXPECT_FALSE(Host::screenshotAskedAt(result.options, 304));
  }
  EXPECT_EQ(Host::screenshotPathAt("out/shot.PNG", 120), "out/shot-120.PNG");
  // The frame goes before the file's own extension only. The dot in the folder "a.b" is left
  // alone, and the result is "a.b/c-0.png".
  EXPECT_EQ(Host::screenshotPathAt("a.b/c.png", 0), "a.b/c-0.png");
  // A window without a frame limit may run to any frame.
  auto window = parse({"--screenshot", "s.png", "--screenshot-at", "1000000000"});
  ASSERT_TRUE(window.ok) << window.error;
  EXPECT_EQ(window.options.screenshotFrames, (std::vector<std::uint64_t>{1000000000}));
  auto none = parse({"--headless", "--screenshot", "s.png"});
  ASSERT_TRUE(none.ok);
  EXPECT_TRUE(none.options.screenshotFrames.empty());
  EXPECT_FALSE(Host::screenshotAskedAt(none.options, 0));
  std::string most, tooMany;
  // most lists 0 to kMaxScreenshotFrames - 1, exactly the allowed count; tooMany adds one more
  // frame. The error text quoted below names 256.
  for (std::size_t i = 0; i < Host::kMaxScreenshotFrames; ++i) most += (i ? "," : "") + std::to_string(i);
  tooMany = most + ",999";
  EXPECT_TRUE(parse({"--frames", "1000", "--screenshot", "s.png", "--screenshot-at", most.c_str()}).ok);
  auto refused = parse({"--frames", "1000", "--screenshot", "s.png", "--screenshot-at", tooMany.c_str()});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("is not up to 256 comma-separated frames"), std::string::npos)
      << refused.error;
}

TEST(Options, FramesWithAWindowLimitTheRun) {
  auto result = parse({"--frames", "3"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_FALSE(result.options.headless);
  // --frames limits the run but does not make it headless while a display is available.
  EXPECT_EQ(result.options.frames, 3u);
}

TEST(Options, NoFramesLimitRunsUntilQuitInBothModes) {
  for (bool display : {false, true}) {
    auto result = parse({"--frames", "0"}, display);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.options.headless, !display);
    // An explicit 0 means until quit in both modes, and frameLimitGiven marks it as given, unlike
    // the default.
    EXPECT_TRUE(result.options.frameLimitGiven);
    EXPECT_EQ(result.options.frames, 0u);
  }
}

TEST(Options, AGivenSizeIsMarkedSoAWindowTakesItAsItIs) {
  EXPECT_FALSE(parse({}).options.sizeGiven);
  auto result = parse({"--size", "300x200"});
  ASSERT_TRUE(result.ok) << result.error;
  // sizeGiven tells a size typed on the command line apart from the default width and height.
  EXPECT_TRUE(result.options.sizeGiven);
  EXPECT_EQ(result.options.width, 300);
}

TEST(Options, EdgeValuesAreAccepted) {
  // The limits are inclusive: 1000000000 frames, a width of 16384 and a height of 1 are all
  // accepted.
  auto result = parse({"--frames", "1000000000", "--size", "16384x1"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.options.frames, 1000000000u);
  EXPECT_EQ(result.options.width, 16384);
  EXPECT_EQ(result.options.height, 1);
}

TEST(Options, FrameTimesAreMillisecondsKeptAsMicroseconds) {
  struct Case {
    const char* value;
    std::vector<std::uint32_t> microseconds;
  };
  // Milliseconds with up to three decimals convert exactly: "16.667" becomes 16667 us, "0.001"
  // becomes 1 us, and "10000", the largest, becomes 10000000 us. A comma list gives one value per
  // entry, in the order given.
  const Case cases[] = {
      {"16.667", {16667}},
      {"50", {50000}},
      {"0", {0}},
      {"5.5", {5500}},
      {"0.001", {1}},
      {"10000", {10000000}},
      {"16.667,50,5", {16667, 50000, 5000}},
  };
  for (const Case& c : cases) {
    auto result = parse({"--headless", "--frame-time", c.value});
    ASSERT_TRUE(result.ok) << c.value << ": " << result.error;
    EXPECT_EQ(result.options.frameTimesMicroseconds, c.microseconds) << c.value;
  }
  auto none = parse({"--headless"});
  ASSERT_TRUE(none.ok);
  EXPECT_TRUE(none.options.frameTimesMicroseconds.empty());
}

TEST(Options, BadFrameTimesAreRefused) {
  std::string tooMany;
  // The loop runs for i = 0 to kMaxFrameTimes inclusive, so the list has one entry more than
  // allowed.
  for (std::size_t i = 0; i <= Host::kMaxFrameTimes; ++i) tooMany += i ? ",1" : "1";
  // Refused values include a missing digit before or after the point, a fourth decimal, more than
  // 10000 ms, empty list entries, another separator, a leading space or sign, an exponent, hex, a
  // number too large to hold, and a list one entry too long.
  const char* bad[] = {"",
                       "abc",
                       "-1",
                       "1.",
                       ".5",
                       "1.2345",
                       "10000.001",
                       "10001",
                       "1,,2",
                       "1,",
                       ",1",
                       "1;2",
                       " 1",
                       "1e3",
                       "+1",
                       "0x10",
                       "99999999999999999999",
                       tooMany.c_str()};
  for (const char* value : bad) {
    auto result = parse({"--headless", "--frame-time", value});
    EXPECT_FALSE(result.ok) << "'" << value << "'";
    // Every refusal must name the option in its error.
    EXPECT_NE(result.error.find("--frame-time"), std::string::npos) << result.error;
  }
  // A window follows the real clock.
  auto windowed = parse({"--frame-time", "5"});
  EXPECT_FALSE(windowed.ok);
  // Without a display the run is headless, so frame times hold.
  EXPECT_TRUE(parse({"--frame-time", "5"}, false).ok);
  // The two spellings of one option still count as giving it twice.
  EXPECT_FALSE(parse({"--headless", "--frame-time", "5", "--frame-time=6"}).ok);
}

TEST(Options, TheLoadersSlownessIsWholeMilliseconds) {
  EXPECT_EQ(parse({"--headless"}).options.loaderDelayMilliseconds, 0u);
  const auto slow = parse({"--headless", "--slow-loader", "250"});
  ASSERT_TRUE(slow.ok) << slow.error;
  EXPECT_EQ(slow.options.loaderDelayMilliseconds, 250u);
  // Unlike --frame-time, the loader's delay is accepted with a window too, up to the 10000 ms
  // limit.
  EXPECT_EQ(parse({"--slow-loader=10000"}).options.loaderDelayMilliseconds, 10000u);
  // Only whole milliseconds from 0 to 10000 pass; a sign, a fraction, an empty value, text and
  // overflow are all refused.
  for (const char* bad : {"", "-1", "1.5", "10001", "abc", "99999999999999999999"}) {
    const auto result = parse({"--headless", "--slow-loader", bad});
    EXPECT_FALSE(result.ok) << "'" << bad << "'";
    EXPECT_NE(result.error.find("--slow-loader"), std::string::npos) << result.error;
  }
  EXPECT_FALSE(parse({"--slow-loader", "1", "--slow-loader", "2"}).ok);
}

TEST(Options, OnlyTheFramesWhosePicturesAreKeptAreDrawnWhenAsked) {
  // Without the option every frame is drawn.
  const auto all = parse({"--headless", "--frames", "10", "--screenshot", "s.png", "--screenshot-at", "3"});
  ASSERT_TRUE(all.ok) << all.error;
  EXPECT_FALSE(all.options.drawOnlyShots);
  // Without --draw-only-shots, frameDrawn is true for each of the ten frames, even though a
  // picture is kept only at frame 3.
  for (std::uint64_t frame = 0; frame < 10; ++frame) EXPECT_TRUE(Host::frameDrawn(all.options, frame, 10));

  struct Case {
    std::vector<const char*> args;
    std::vector<std::uint64_t> drawn;  // of frames 0..9 of a 10-frame run
  };
  // Frames drawn out of ten: none without a screenshot, only the last frame (9) with one, and also
  // each listed frame with --screenshot-at. The last case has no --headless and is headless only
  // because it is parsed without a display.
  const Case cases[] = {
      {{"--headless", "--draw-only-shots", "--frames", "10"}, {}},
      {{"--headless", "--draw-only-shots", "--frames", "10", "--screenshot", "s.png"}, {9}},
      {{"--headless", "--draw-only-shots", "--frames", "10", "--screenshot", "s.png", "--screenshot-at", "0,4"},
       {0, 4, 9}},
      {{"--draw-only-shots", "--frames=10", "--screenshot=s.png", "--screenshot-at=9"}, {9}},
  };
  for (const Case& c : cases) {
    const auto result = parse(c.args, /*display=*/false);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.options.drawOnlyShots);
    std::vector<std::uint64_t> drawn;
    for (std::uint64_t frame = 0; frame < 10; ++frame)
      if (Host::frameDrawn(result.options, frame, 10)) drawn.push_back(frame);
    EXPECT_EQ(drawn, c.drawn) << c.args.size();
  }
  // A run until quit has no last frame to keep.
  EXPECT_FALSE(Host::frameDrawn(parse({"--headless", "--draw-only-shots", "--frames", "0"}).options, 0, 0));

  // A window shows every frame; the last of an endless run is never known;
  // the option takes no value.
  const std::vector<std::vector<const char*>> refused = {
      {"--draw-only-shots"},
      {"--headless", "--draw-only-shots", "--frames", "0", "--screenshot", "s.png"},
      {"--headless", "--draw-only-shots=yes"},
  };
  for (const auto& args : refused) {
    const auto result = parse(args);
    EXPECT_FALSE(result.ok) << args.size();
    EXPECT_NE(result.error.find("--draw-only-shots"), std::string::npos) << result.error;
  }
}

TEST(Options, AModelToViewIsTakenFromTheWorkingDirectory) {
  auto result = parse({"--headless", "--view-model", "build/demo/demo.jym"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.options.viewModelPath, fromHere("build/demo/demo.jym"));
  EXPECT_EQ(parse({"--view-model=m.jym"}).options.viewModelPath, fromHere("m.jym"));
  EXPECT_EQ(parse({"--view-model=/abs/m.jym"}).options.viewModelPath, "/abs/m.jym");
  EXPECT_EQ(parse({"--headless"}).options.viewModelPath, "");
}

TEST(Options, GuiLayersToViewNameAFileOfTheGuiPackageAsGiven) {
  auto result = parse({"--headless", "--view-gui", "gui_demo_layers.cfg"});
  ASSERT_TRUE(result.ok) << result.error;
  // A name inside the package, not a path of the working directory.
  EXPECT_EQ(result.options.viewGuiLayers, "gui_demo_layers.cfg");
  EXPECT_EQ(parse({"--view-gui=menus/a.cfg"}).options.viewGuiLayers, "menus/a.cfg");
  EXPECT_EQ(parse({"--headless"}).options.viewGuiLayers, "");
}

TEST(Options, ATableFolderToPlayIsTakenFromTheWorkingDirectory) {
  auto result = parse({"--headless", "--table", "content/demotable/table"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.options.tablePath, fromHere("content/demotable/table"));
  EXPECT_EQ(parse({"--table=t"}).options.tablePath, fromHere("t"));
  EXPECT_EQ(parse({"--headless"}).options.tablePath, "");
}

TEST(Options, RecordedInputTraceAndRecordingFilesAreTakenFromTheWorkingDirectory) {
  auto replay = parse({"--headless", "--input", "game.txt", "--trace=trace.txt"});
  ASSERT_TRUE(replay.ok) << replay.error;
  EXPECT_EQ(replay.options.inputPath, fromHere("game.txt"));
  EXPECT_EQ(replay.options.tracePath, fromHere("trace.txt"));
  EXPECT_EQ(replay.options.recordPath, "");
  auto windowed = parse({"--record", "mine.txt"});
  ASSERT_TRUE(windowed.ok) << windowed.error;
  EXPECT_EQ(windowed.options.recordPath, fromHere("mine.txt"));
  // Without a display the run is headless: nobody plays to be recorded.
  auto noDisplay = parse({"--record", "mine.txt"}, false);
  EXPECT_FALSE(noDisplay.ok);
  EXPECT_EQ(noDisplay.error, "--record needs a window");
}

TEST(Options, HelpIsReported) {
  auto result = parse({"--help"});
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.options.helpRequested);
  EXPECT_NE(std::string(Host::usageText()).find("--screenshot"), std::string::npos);
}

// Whether the text names the key as a word of its own ("B" in "B  back", not
// in "Back").
bool namesKey(const std::string& text, const std::string& name) {
  // A match counts only when the characters on both sides are not letters or digits, or are the
  // ends of the text. "B" in "Back" is followed by 'a' and is skipped, and the search goes on one
  // character past each match.
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const bool startsWord = at == 0 || !word(text[at - 1]);
    const bool endsWord = at + name.size() >= text.size() || !word(text[at + name.size()]);
    if (startsWord && endsWord) return true;
  }
  return false;
}

TEST(Options, HelpListsEveryKeyAndWhatItDoes) {
  const std::string help = Host::usageText();
  // Every default key and stick key, and the quit key, must appear in the help as a whole word
  // under its SDL scancode name.
  for (std::int32_t i = 0; i < Host::InputFeed::defaultKeyCount; ++i) {
    const std::string name = SDL_GetScancodeName(Host::InputFeed::defaultKeys[i].key);
    EXPECT_TRUE(namesKey(help, name)) << name;
  }
  for (std::int32_t i = 0; i < Host::InputFeed::defaultStickKeyCount; ++i) {
    const std::string name = SDL_GetScancodeName(Host::InputFeed::defaultStickKeys[i].key);
    EXPECT_TRUE(namesKey(help, name)) << name;
  }
  EXPECT_TRUE(namesKey(help, SDL_GetScancodeName(Host::kQuitKey)));
  // Plain text is enough here: each action must appear somewhere in the help.
  for (const char* action : {"left flipper", "right flipper", "launch", "nudge", "view", "pause", "resume",
                             "restart", "quit", "Ctrl+C"}) {
    EXPECT_NE(help.find(action), std::string::npos) << action;
  }
}

struct BadCase {
  std::vector<const char*> args;
  // Only a substring is matched, so the full error may add more words around it.
  const char* errorPart;  // the error must name what is wrong
};

TEST(Options, InvalidInputGivesAClearError) {
  // Bad values are quoted between single quotes. A missing value, a repeat and a missing partner
  // option each have their own wording. "--frames --headless" takes "--headless" as the value and
  // refuses it. A headless run without --frames has 60 frames (0 to 59), so frame 60 is past its
  // end.
  const std::vector<BadCase> cases = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames="}, "--frames: ''"},
      {{"--frames", "-3"}, "--frames: '-3'"},
      {{"--frames", "+3"}, "--frames: '+3'"},
      {{"--frames", " 3"}, "--frames: ' 3'"},
      {{"--frames", "3x"}, "--frames: '3x'"},
      {{"--frames", "0x10"}, "--frames: '0x10'"},
      {{"--frames", "1000000001"}, "from 0 (no limit) to 1000000000"},
      {{"--frames", "99999999999999999999999"}, "--frames: '99999999999999999999999'"},
      {{"--frames", "--headless"}, "--frames: '--headless'"},
      {{"--frames", "2", "--frames", "3"}, "--frames is given more than once"},
      {{"--size", "640"}, "--size: '640'"},
      {{"--size", "0x480"}, "--size: '0x480'"},
      {{"--size", "640x0"}, "--size: '640x0'"},
      {{"--size", "640x"}, "--size: '640x'"},
      {{"--size", "x480"}, "--size: 'x480'"},
      {{"--size", "16385x100"}, "--size: '16385x100'"},
      {{"--size", "640x480x2"}, "--size: '640x480x2'"},
      {{"--size", "-640x480"}, "--size: '-640x480'"},
      {{"--size"}, "--size needs a value"},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--screenshot", "shot.jpg"}, "--screenshot: 'shot.jpg'"},
      {{"--screenshot", ".png"}, "--screenshot: '.png'"},
      {{"--screenshot", "a.png", "--screenshot", "b.png"}, "--screenshot is given more than once"},
      {{"--headless", "--headless"}, "--headless is given more than once"},
      {{"--headless", "--screenshot-at", "5"}, "--screenshot-at needs --screenshot FILE.png"},
      {{"--screenshot", "a.png", "--screenshot-at"}, "--screenshot-at needs a value"},
      {{"--screenshot", "a.png", "--screenshot-at="}, "--screenshot-at: ''"},
      {{"--screenshot", "a.png", "--screenshot-at", "1,,2"}, "--screenshot-at: '1,,2'"},
      {{"--screenshot", "a.png", "--screenshot-at", "1,"}, "--screenshot-at: '1,'"},
      {{"--screenshot", "a.png", "--screenshot-at", "-1"}, "--screenshot-at: '-1'"},
      {{"--screenshot", "a.png", "--screenshot-at", "1000000001"}, "frames from 0 to 1000000000"},
      {{"--screenshot", "a.png", "--screenshot-at", "1", "--screenshot-at", "2"},
       "--screenshot-at is given more than once"},
      // A run of known length never shows a later frame.
      {{"--headless", "--screenshot", "a.png", "--screenshot-at", "3,60"},
       "--screenshot-at: frame 60 is past the run's 60 frames"},
      {{"--frames", "10", "--screenshot", "a.png", "--screenshot-at", "10"},
       "--screenshot-at: frame 10 is past the run's 10 frames"},
      {{"--view-model"}, "--view-model needs a value"},
      {{"--view-model="}, "--view-model needs a model file"},
      {{"--view-model", "a.jym", "--view-model=b.jym"}, "--view-model is given more than once"},
      {{"--view-gui"}, "--view-gui needs a value"},
      {{"--view-gui="}, "--view-gui needs a layers file of gui_cfg.jyp"},
      {{"--view-gui", "a.cfg", "--view-gui=b.cfg"}, "--view-gui is given more than once"},
      {{"--view-gui", "a.cfg", "--table", "t"}, "--view-gui cannot be given with --view-model or --table"},
      {{"--view-model", "m.jym", "--view-gui", "a.cfg"},
       "--view-gui cannot be given with --view-model or --table"},
      {{"--table"}, "--table needs a value"},
      {{"--table="}, "--table needs a table folder"},
      {{"--table", "a", "--table=b"}, "--table is given more than once"},
      {{"--table", "a", "--view-model", "m.jym"}, "--view-model and --table cannot be given together"},
      {{"--input"}, "--input needs a value"},
      {{"--input="}, "--input needs a file"},
      {{"--trace="}, "--trace needs a file"},
      {{"--record="}, "--record needs a file"},
      {{"--trace", "a", "--trace", "b"}, "--trace is given more than once"},
      {{"--input", "a", "--input=b"}, "--input is given more than once"},
      {{"--input", "a", "--record", "b"}, "--input and --record cannot be given together"},
      {{"--headless", "--record", "b"}, "--record needs a window"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--fullscreen"}, "unknown argument '--fullscreen'"},
      {{"frames"}, "unknown argument 'frames'"},
      {{""}, "unknown argument ''"},
  };
  for (const BadCase& c : cases) {
    auto result = parse(c.args);
    std::string joined;
    // The arguments are joined so that a failing case shows what it was given.
    for (const char* a : c.args) joined += std::string(a) + " ";
    EXPECT_FALSE(result.ok) << joined;
    EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << joined << "-> " << result.error;
  }
}

TEST(Options, NullOrMissingArgumentsAreNotRead) {
  const char* withNull[] = {"pinball", nullptr, "--headless"};
  // A null argument is refused rather than read, and a null where a value belongs counts as a
  // missing value.
  auto result = Host::parseOptions(3, withNull, true);
  EXPECT_FALSE(result.ok);
  const char* valueNull[] = {"pinball", "--frames", nullptr};
  result = Host::parseOptions(3, valueNull, true);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("needs a value"), std::string::npos);
  // An argc of 0 or less reads nothing at all, even with a null argv, and gives the defaults.
  EXPECT_TRUE(Host::parseOptions(0, nullptr, true).ok);
  EXPECT_TRUE(Host::parseOptions(-1, withNull, true).ok);
}

class DisplayEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* value = std::getenv(name);
      // The value and whether it was set are kept apart, since a variable set to empty differs
      // from one that is unset.
      saved_.push_back({name, value ? std::string(value) : std::string(), value != nullptr});
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& s : saved_) {
      if (s.set) {
        // The saved value is written back, or the variable is unset, so later tests see the
        // environment as it was before.
        setenv(s.name, s.value.c_str(), 1);
      } else {
        unsetenv(s.name);
      }
    }
  }
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
};

TEST_F(DisplayEnvironment, EitherVariableNamesADisplayButNotWhenEmpty) {
  // Both variables are unset by SetUp, so no display is found.
  EXPECT_FALSE(Host::displayAvailable());
  setenv("DISPLAY", "", 1);
  EXPECT_FALSE(Host::displayAvailable());
  setenv("DISPLAY", ":0", 1);
  EXPECT_TRUE(Host::displayAvailable());
  unsetenv("DISPLAY");
  // WAYLAND_DISPLAY alone names a display once DISPLAY is unset again.
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  EXPECT_TRUE(Host::displayAvailable());
}

}  // namespace

namespace {

TEST(Options, SettingsForOneRunAreKeyValuePairsInOrder) {
  // The key ends at the first '=', so "a.b-c_d=x=y" has the value "x=y". An empty value is
  // allowed, and the pairs keep their command-line order.
  const Host::OptionsResult result = parse(
      {"--setting", "GameServerAddress=localhost:7000", "--setting=a.b-c_d=x=y", "--setting", "Empty="});
  ASSERT_TRUE(result.ok) << result.error;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GameServerAddress", "localhost:7000"}, {"a.b-c_d", "x=y"}, {"Empty", ""}};
  EXPECT_EQ(result.options.settings, expected);
  // Refused: no '=', an empty key, a key starting with '.', and a key holding '/' or a space.
  for (const char* bad : {"novalue", "=value", ".hidden=1", "bad/key=1", "sp ace=1"}) {
    const Host::OptionsResult refused = parse({"--setting", bad});
    EXPECT_FALSE(refused.ok) << bad;
    EXPECT_NE(refused.error.find("is not KEY=VALUE"), std::string::npos) << refused.error;
  }
  const std::string huge = "k=" + std::string(Host::kMaxSettingBytes + 1, 'v');
  // A value of kMaxSettingBytes + 1 bytes makes the whole setting refused.
  EXPECT_FALSE(parse({"--setting", huge.c_str()}).ok);
}

}  // namespace

namespace {

TEST(Options, ANotificationsCommandIsTakenAsGivenOnceAndWithinItsLength) {
  EXPECT_TRUE(parse({}).options.notification.empty());
  const Host::OptionsResult given = parse({"--notification", "Inform;CONTINUE"});
  ASSERT_TRUE(given.ok) << given.error;
  EXPECT_EQ(given.options.notification, "Inform;CONTINUE");
  EXPECT_EQ(parse({"--notification=OpenURL;A;B"}).options.notification, "OpenURL;A;B");
  // Exactly kMaxNotificationBytes is accepted; one byte more is refused along with the bad cases
  // below.
  const std::string longest(Host::kMaxNotificationBytes, 'x');
  EXPECT_TRUE(parse({"--notification", longest.c_str()}).ok);
  const std::string huge(Host::kMaxNotificationBytes + 1, 'x');
  // An empty command, one that is too long, a second --notification and a missing value are each
  // refused, and each error names the option.
  for (const std::vector<const char*>& bad :
       {std::vector<const char*>{"--notification", ""}, std::vector<const char*>{"--notification", huge.c_str()},
        std::vector<const char*>{"--notification", "Inform;A", "--notification", "Inform;B"},
        std::vector<const char*>{"--notification"}}) {
    const Host::OptionsResult refused = parse(bad);
    EXPECT_FALSE(refused.ok) << bad.size();
    EXPECT_NE(refused.error.find("--notification"), std::string::npos) << refused.error;
  }
}

TEST(Options, AReplayKeepsThePlayersProfileOnlyWhenAsked) {
  auto fresh = parse({"--headless", "--frames", "5", "--input", "road.txt"});
  ASSERT_TRUE(fresh.ok) << fresh.error;
  EXPECT_FALSE(fresh.options.keepProfile);
  auto kept = parse({"--headless", "--input", "road.txt", "--keep-profile"});
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_TRUE(kept.options.keepProfile);
  // Only a replay plays anywhere but on the player's own folder.
  auto alone = parse({"--headless", "--keep-profile"});
  EXPECT_FALSE(alone.ok);
  EXPECT_NE(alone.error.find("--keep-profile needs --input"), std::string::npos) << alone.error;
  EXPECT_FALSE(parse({"--input", "road.txt", "--keep-profile=1"}).ok);
}

TEST(Options, AHeadlessReplayWithoutFramesLeavesItsLengthToTheRecording) {
  // The recording names how long it runs: a picture past the default 60
  // frames is not refused before it is read.
  auto replay =
      parse({"--headless", "--input", "road.txt", "--screenshot", "s.png", "--screenshot-at", "400"});
  ASSERT_TRUE(replay.ok) << replay.error;
  EXPECT_FALSE(replay.options.frameLimitGiven);
  // Given frames still bound it, and a run without a recording keeps its 60.
  EXPECT_FALSE(parse({"--headless", "--frames", "100", "--input", "road.txt", "--screenshot", "s.png",
                      "--screenshot-at", "400"})
                   .ok);
  EXPECT_FALSE(parse({"--headless", "--screenshot", "s.png", "--screenshot-at", "400"}).ok);
}

TEST(Options, TheHelpListsEveryKeyOfTheTableWithinItsWidth) {
  const std::string help = Host::usageText();
  for (const Host::KeyRow& row : Host::keyTable()) {
    // Each row's keys must start a help line indented by two spaces.
    EXPECT_NE(help.find(std::string("\n  ") + row.keys), std::string::npos) << row.keys;
    // The first words of what it does, wherever the line wraps.
    const std::string does(row.does);
    // The search for a space starts at index 8 and includes index 8 itself: for "move the left
    // flipper" the space at 8 is found and "move the" must appear. A text with no space after
    // index 8 must appear whole.
    EXPECT_NE(help.find(does.substr(0, does.find(' ', 8))), std::string::npos) << row.does;
  }
  // The key table's lines, from its heading on.
  const std::size_t keys = help.find("Keys in a window:\n");
  ASSERT_NE(keys, std::string::npos);
  // Each line from the "Keys in a window:" heading to the end must be at most 100 characters long.
  for (std::size_t start = keys; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    EXPECT_LE(end - start, 100u) << help.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
