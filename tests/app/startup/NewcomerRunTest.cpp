// What a newcomer meets first: scripts/run without a display, the keys
// --help lists against the README's, and a replay that plays the same from
// any home.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// The project's root: the startup tests' sources lie three folders down.
fs::path sourceRoot() {
  std::error_code error;
  return fs::canonical(fs::path(PINBALL_STARTUP_TEST_SOURCE_DIR) / ".." / ".." / "..", error);
}

// A PNG's width and height from its header; false when it is none.
bool pngSize(const std::string& bytes, std::uint32_t& width, std::uint32_t& height) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return false;
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  width = word(16);
  height = word(20);
  return true;
}

class NewcomerRun : public ProgramRun::Fixture {};

// scripts/run as a newcomer starts it without a display, in a fresh home:
// it reuses the tree already built (the one it builds, build/release), runs
// long enough to reach the main menu and says where its picture is;
// standard output carries only the program's closing lines.
TEST_F(NewcomerRun, ScriptsRunWithoutADisplayReachesTheMainMenuAndLeavesItsPicture) {
  const fs::path root = sourceRoot();
  std::error_code error;
  if (fs::canonical(fs::current_path()) != fs::canonical(root / "build" / "release", error))
    GTEST_SKIP() << "scripts/run builds and runs build/release, not this tree";
  const fs::path picture = root / "build" / "last-run.png";
  fs::remove(picture, error);
  const fs::path work = fs::path(dir_) / "work";
  fs::create_directories(work);
  const std::string home = dir_ + "/home";
  const std::string command = "cd '" + work.string() + "' && env DISPLAY= WAYLAND_DISPLAY= HOME='" + home +
                              "' XDG_DATA_HOME= XDG_CACHE_HOME= XDG_CONFIG_HOME= XDG_STATE_HOME= '" +
                              (root / "scripts" / "run").string() +
                              "' --size 180x320 --trace trace.txt > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  const std::string out = ProgramRun::readFile((work / "out.txt").string());
  const std::string err = ProgramRun::readFile((work / "err.txt").string());
  ASSERT_EQ(status, 0) << out << err;

  for (const std::string& line : ProgramRun::lines(out)) EXPECT_EQ(line.rfind("pinball: ", 0), 0u) << line;
  EXPECT_NE(out.find("pinball: game state: main menu"), std::string::npos) << out;
  EXPECT_NE(out.find("pinball: screenshot: " + picture.string() + "\n"), std::string::npos) << out;
  EXPECT_NE(err.find("scripts/run: the last frame is in " + picture.string() + " "), std::string::npos)
      << err;
  EXPECT_EQ(err.find("is missing beside the program"), std::string::npos) << err;

  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(pngSize(ProgramRun::readFile(picture.string()), width, height)) << picture;
  EXPECT_EQ(width, 180u);
  EXPECT_EQ(height, 320u);

  // The trace's last frame shows the main menu, its first screen current.
  const std::vector<std::string> trace =
      ProgramRun::lines(ProgramRun::readFile((work / "trace.txt").string()));
  ASSERT_GT(trace.size(), 300u);
  const std::string& last = trace.back();
  EXPECT_NE(last.find("<main menu | StartupScreen"), std::string::npos) << last;
}

// Standard output carries only the program's closing lines: the GUI demo's
// event lines go to standard error.
TEST_F(NewcomerRun, TheGuiDemosEventsGoToStandardError) {
  const std::string recording = dir_ + "/down.txt";
  {
    std::ofstream file(recording);
    // Down at frame 60 shows the focus on the first button.
    file << "pinball-input 2\n60 0 0 0 0 0 0 0 10 0 0 0 0 0\n61 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  const std::string command =
      "cd '" + dir_ + "' && env DISPLAY= WAYLAND_DISPLAY= HOME='" + dir_ +
      "' XDG_DATA_HOME= XDG_CACHE_HOME= '" + fs::absolute(PINBALL_PROGRAM).string() +
      "' --headless --frames 80 --size 180x320 --view-gui gui_demo_layers.cfg --input '" + recording +
      "' > out.txt 2> err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string out = ProgramRun::readFile(dir_ + "/out.txt");
  const std::string err = ProgramRun::readFile(dir_ + "/err.txt");
  EXPECT_NE(err.find("gui demo: event 1 component 0\n"), std::string::npos) << err;
  EXPECT_NE(out.find("pinball: game state: GUI viewer"), std::string::npos) << out;
  for (const std::string& line : ProgramRun::lines(out)) EXPECT_EQ(line.rfind("pinball: ", 0), 0u) << line;
}

// One row of a key table: the keys and what they do.
using Rows = std::vector<std::pair<std::string, std::string>>;

// The README's table under "| Key | Does |".
Rows readmeKeys(const std::string& readme) {
  Rows rows;
  bool inTable = false;
  for (const std::string& line : ProgramRun::lines(readme)) {
    if (line == "| Key | Does |") {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.rfind("|---", 0) == 0) continue;
    if (line.empty() || line[0] != '|') break;
    const std::size_t middle = line.find(" | ");
    if (middle == std::string::npos || line.size() < 4) break;
    rows.emplace_back(line.substr(2, middle - 2), line.substr(middle + 3, line.size() - middle - 5));
  }
  return rows;
}

// The rows --help prints under "Keys in a window:": a row starts two
// spaces in, its keys end at two spaces, and deeper lines go on with what
// they do.
Rows helpKeys(const std::string& help) {
  Rows rows;
  bool inTable = false;
  for (const std::string& line : ProgramRun::lines(help)) {
    if (line == "Keys in a window:") {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.rfind("  ", 0) != 0) break;
    if (line.size() > 2 && line[2] != ' ') {
      const std::size_t gap = line.find("  ", 2);
      rows.emplace_back(line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2), "");
      if (gap == std::string::npos) continue;
      const std::size_t text = line.find_first_not_of(' ', gap);
      if (text != std::string::npos) rows.back().second = line.substr(text);
    } else if (!rows.empty()) {
      const std::string more = line.substr(line.find_first_not_of(' '));
      rows.back().second += (rows.back().second.empty() ? "" : " ") + more;
    }
  }
  return rows;
}

TEST(NewcomerHelp, TheKeysHelpListsAreTheReadmesTable) {
  const Rows readme = readmeKeys(ProgramRun::readFile((sourceRoot() / "README.md").string()));
  ASSERT_GE(readme.size(), 10u) << "no key table in the README";
  const std::string dir = ProgramRun::makeFolder();
  std::string help;
  ASSERT_EQ(ProgramRun::runPinball("--help", dir + "/help.txt", help), 0) << help;
  fs::remove_all(dir);
  const Rows listed = helpKeys(help);
  EXPECT_EQ(listed, readme) << help;
  // The keys a newcomer asked after are there.
  bool debugKey = false;
  for (const auto& [keys, does] : listed) debugKey = debugKey || keys == "F2";
  EXPECT_TRUE(debugKey);
}

TEST(NewcomerHelp, TheParsersReadWrappedRowsAndStopAtTheTablesEnd) {
  const Rows expected = {{"A, B", "one two three"}, {"a long list of keys", "does"}};
  EXPECT_EQ(helpKeys("usage\nKeys in a window:\n  A, B    one two\n          three\n  a long list of keys\n"
                     "          does\nGame controllers: x\n  C  not a key\n"),
            expected);
  EXPECT_EQ(
      readmeKeys("text\n| Key | Does |\n|---|---|\n| A, B | one two three |\n| a long list of keys | does "
                 "|\n\n| C | not a key |\n"),
      expected);
}

}  // namespace
