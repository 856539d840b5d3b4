#include "app/startup/ProgramData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// The packages the program reads from its folder.
const char* const kPackages[] = {"txt.jyp",      "gui.jyp",     "gui_cfg.jyp",       "gui_sfx.jyp",
                                 "game_cfg.jyp", "VODData.jyp", "preview/Tables.jyp"};

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

class ProgramDataFolder : public ProgramRun::Fixture {};

TEST_F(ProgramDataFolder, NamesEachMissingPackageAndTheCommandThatWritesIt) {
  const fs::path app = fs::path(dir_) / "tree" / "app";
  fs::create_directories(app);
  for (const char* package : kPackages) touch(app / package);
  EXPECT_EQ(missingProgramData(app.string()), "");

  struct Case {
    const char* removed;
    const char* holds;
  };
  const Case cases[] = {{"txt.jyp", "the menus' texts"},
                        {"gui.jyp", "the menus' graphics and fonts"},
                        {"gui_cfg.jyp", "the menus' layouts"},
                        {"VODData.jyp", "the table catalogue"},
                        {"preview/Tables.jyp", "the catalogue's built-in tables"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    fs::remove(app / c.removed);
    // Outside a build tree the command names the usual one.
    EXPECT_EQ(missingProgramData(app.string()),
              std::string("pinball: ") + c.removed + " (" + c.holds + ") is missing beside the program (" +
                  app.string() +
                  "): build it with `scripts/run` or `cmake --build build/release --target pinball_data`\n");
    touch(app / c.removed);
  }

  // A folder standing where a package should is no package.
  fs::remove(app / "txt.jyp");
  fs::create_directories(app / "txt.jyp");
  // In a build tree the command names that tree.
  touch(app.parent_path() / "CMakeCache.txt");
  EXPECT_EQ(missingProgramData(app.string()),
            "pinball: txt.jyp (the menus' texts) is missing beside the program (" + app.string() +
                "): build it with `scripts/run` or `cmake --build '" + app.parent_path().string() +
                "' --target pinball_data`\n");

  // Nothing there: every package, one line each, in order.
  const std::string all = missingProgramData((fs::path(dir_) / "none").string());
  std::size_t at = 0;
  for (const char* package : kPackages) {
    at = all.find(std::string("pinball: ") + package + " (", at);
    EXPECT_NE(at, std::string::npos) << package << "\n" << all;
  }
  EXPECT_EQ(ProgramRun::lines(all).size(), std::size(kPackages));
}

TEST(ProgramFolder, IsTheAbsoluteFolderOfTheProgramsName) {
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(programFolder("/opt/game/pinball"), "/opt/game");
  EXPECT_EQ(programFolder("app/pinball"), cwd + "/app");
  EXPECT_EQ(programFolder("./pinball"), cwd);
  // Found on the PATH: the engine reads its files from the working folder.
  EXPECT_EQ(programFolder("pinball"), cwd);
  EXPECT_EQ(programFolder(nullptr), cwd);
}

// Whether a path of the program's folder (relative to the build root, as
// "app/...") is the program's or its data: the build's own files (CMake's
// and the folders of the app's libraries) are neither.
bool besideProgram(const std::string& path) {
  if (path.rfind("app/", 0) != 0) return false;
  const std::string rest = path.substr(4);
  const std::string first = rest.substr(0, rest.find('/'));
  if (first.empty() || first == "CMakeFiles" || first == "cmake_install.cmake" ||
      first == "CTestTestfile.cmake")
    return false;
  // A library's build folder.
  return !(rest.find('/') != std::string::npos &&
           fs::exists(fs::path("app") / first / "cmake_install.cmake"));
}

std::string cacheValue(const std::string& cache, const std::string& name) {
  for (const std::string& line : ProgramRun::lines(cache)) {
    const std::size_t colon = line.find(':');
    const std::size_t equals = line.find('=');
    if (colon != std::string::npos && equals != std::string::npos && colon < equals &&
        line.substr(0, colon) == name)
      return line.substr(equals + 1);
  }
  return "";
}

// What a newcomer's first run builds is what a full build puts beside the
// program: the files the build graph reaches from scripts/run's targets
// are the files the full build (which scripts/test makes before the tests
// run) left in the program's folder. The graph answers in a fraction of a
// second what a build of those targets in a fresh tree would.
TEST(ProgramData, ScriptsRunBuildsEveryFileTheFullBuildPutsBesideTheProgram) {
  const std::string cache = ProgramRun::readFile("CMakeCache.txt");
  ASSERT_FALSE(cache.empty());
  if (cacheValue(cache, "CMAKE_GENERATOR") != "Ninja") GTEST_SKIP() << "the build graph is asked of Ninja";
  const std::string ninja = cacheValue(cache, "CMAKE_MAKE_PROGRAM");
  const std::string source = cacheValue(cache, "CMAKE_HOME_DIRECTORY");
  ASSERT_FALSE(ninja.empty());

  // scripts/run's targets, as its `targets=(...)` line names them.
  std::vector<std::string> targets;
  for (const std::string& line : ProgramRun::lines(ProgramRun::readFile(source + "/scripts/run"))) {
    if (line.rfind("targets=(", 0) != 0) continue;
    std::istringstream words(line.substr(9));
    std::string word;
    while (words >> word)
      if (word == "--target" && words >> word) targets.push_back(word.substr(0, word.find(')')));
  }
  ASSERT_FALSE(targets.empty()) << "no targets=( line in " << source << "/scripts/run";
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "pinball_data"), 1)
      << "scripts/run builds pinball_data";

  // Every node the targets reach (order-only dependencies too, which is
  // how a target's data joins it), and the rule that writes each output:
  // the phony ones are names, not files.
  const std::string graph = ::testing::TempDir() + "pinball_run_graph.dot";
  const std::string rules = ::testing::TempDir() + "pinball_run_rules.txt";
  std::string command = "'" + ninja + "' -t graph";
  for (const std::string& target : targets) command += " '" + target + "'";
  ASSERT_EQ(std::system((command + " > '" + graph + "' 2>&1").c_str()), 0) << ProgramRun::readFile(graph);
  ASSERT_EQ(std::system(("'" + ninja + "' -t targets all > '" + rules + "' 2>&1").c_str()), 0)
      << ProgramRun::readFile(rules);
  std::set<std::string> phony;
  // Every file some rule of this build writes.
  std::set<std::string> written;
  for (const std::string& line : ProgramRun::lines(ProgramRun::readFile(rules))) {
    if (line.size() > 7 && line.compare(line.size() - 7, 7, ": phony") == 0)
      phony.insert(line.substr(0, line.size() - 7));
    else if (line.rfind(": ") != std::string::npos)
      written.insert(line.substr(0, line.rfind(": ")));
  }
  std::set<std::string> built;
  for (const std::string& line : ProgramRun::lines(ProgramRun::readFile(graph))) {
    const std::size_t label = line.find(" [label=\"");
    if (label == std::string::npos || line.find("->") != std::string::npos) continue;
    const std::size_t from = label + 9;
    const std::string path = line.substr(from, line.find('"', from) - from);
    if (besideProgram(path) && !phony.count(path)) built.insert(path);
  }
  std::remove(graph.c_str());
  std::remove(rules.c_str());

  std::set<std::string> present;
  for (auto it = fs::recursive_directory_iterator("app"); it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().string();
    if (!besideProgram(path)) {
      if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
      continue;
    }
    // A link (the installed demo table) is one file, whatever it names.
    if (it->is_symlink() || !it->is_directory()) present.insert(path);
  }
  EXPECT_TRUE(present.count("app/txt.jyp")) << "the full build writes the string tables beside the program";
  EXPECT_TRUE(present.count("app/pinball"));
  // A file no rule writes was left by an earlier build (or is written
  // without the build knowing): named, so it is told from a missing rule.
  std::string unwritten;
  for (const std::string& path : present)
    if (!written.count(path)) unwritten += " " + path;
  EXPECT_EQ(built, present) << (unwritten.empty() ? std::string()
                                                  : "no rule of this build writes:" + unwritten +
                                                        " (an earlier build's output? remove it)");
}

TEST(ProgramData, AProgramWithoutItsStringTablesSaysSoAtStartUp) {
  const std::string dir = ProgramRun::makeFolder();
  ASSERT_FALSE(dir.empty());
  // The program's folder again, of links, without txt.jyp.
  const fs::path copy = fs::path(dir) / "app";
  fs::create_directories(copy);
  const fs::path app = fs::absolute(fs::path(PINBALL_PROGRAM).parent_path());
  for (const fs::directory_entry& entry : fs::directory_iterator(app)) {
    const std::string name = entry.path().filename().string();
    if (name == "txt.jyp" || !besideProgram("app/" + name)) continue;
    fs::create_symlink(entry.path(), copy / name);
  }
  ASSERT_TRUE(fs::exists(copy / "pinball"));
  std::string output;
  const int status = ProgramRun::runPinball("--headless --frames 3 --size 90x160", dir + "/out.txt", output,
                                            dir, (copy / "pinball").string());
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(
      output.find("pinball: txt.jyp (the menus' texts) is missing beside the program (" + copy.string() +
                  "): build it with `scripts/run` or `cmake --build build/release --target pinball_data`\n"),
      std::string::npos)
      << output;
  EXPECT_EQ(output.find("gui.jyp ("), std::string::npos) << output;

  // The build's own folder lacks nothing.
  EXPECT_EQ(ProgramRun::runPinball("--headless --frames 3 --size 90x160", dir + "/out.txt", output, dir), 0)
      << output;
  EXPECT_EQ(output.find("is missing beside the program"), std::string::npos) << output;
  fs::remove_all(dir);
}

}  // namespace
