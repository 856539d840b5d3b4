// The jyp command, run as a program: archives it creates from a folder list
// and extract back to the same files; names that would leave the target
// folder are never written.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/io/JypFixtures.h"
#include "tests/jy/io/TempFolder.h"

namespace {

// Output is thrown away; only the exit status counts, or -1 when the program did not exit
// normally.
int run(const std::string& arguments) {
  const std::string command = std::string(JYP_COMMAND) + " " + arguments + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The tree mixes nested folders, a text file, a 70,003-byte file that ends in a NUL and other low
// bytes, 5,000 bytes of a varying pattern (i = 1 gives 7919 & 0xFF = 239), and an empty file.
void fillTree(const JyTest::TempFolder& temp) {
  temp.mkdir("in");
  temp.mkdir("in/gui");
  temp.mkdir("in/gui/fonts");
  temp.write("in/table.cfg", "name = demo\n");
  temp.write("in/gui/fonts/big.fnt", std::string(70000, 'F') + std::string("\0\1\2", 3));
  std::string binary;
  for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  temp.write("in/gui/data.bin", binary);
  temp.write("in/empty", "");
}

// The parameter is a pair of (archive version, method).
class JypCommandRoundTrip : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(JypCommandRoundTrip, ExtractsWhatItCreated) {
  const auto [version, method] = GetParam();
  JyTest::TempFolder temp;
  fillTree(temp);
  const std::string archive = temp / "out.jyp";
  std::string options = " --version " + std::to_string(version) + " --method " + std::to_string(method);
  // Odd methods are also created with --guarded: of the cases below, {3, 1} and {2, 3} get it,
  // while {1, 4} does not.
  if (method % 2 == 1) options += " --guarded";
  ASSERT_EQ(run("create " + quoted(archive) + " " + quoted(temp / "in") + options), 0);
  EXPECT_EQ(run("list " + quoted(archive)), 0);
  ASSERT_EQ(run("extract " + quoted(archive) + " " + quoted(temp / "out")), 0);
  // Each extracted file must read back byte for byte as its source, and the empty file must come
  // back as empty.
  for (const char* name : {"table.cfg", "gui/fonts/big.fnt", "gui/data.bin", "empty"}) {
    EXPECT_EQ(temp.read(std::string("out/") + name), temp.read(std::string("in/") + name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Jyp, JypCommandRoundTrip,
                         ::testing::Values(std::pair{1, 0}, std::pair{2, 0}, std::pair{3, 0}, std::pair{3, 1},
                                           std::pair{3, 2}, std::pair{2, 3}, std::pair{1, 4}));

TEST(JypCommand, NamesThatLeaveTheFolderAreSkipped) {
  JyTest::TempFolder temp;
  temp.mkdir("target");
  std::vector<JypTool::Entry> entries;
  // Parent steps, an absolute path, an empty name, a double slash and a "./" segment sit beside
  // one plain name; only the plain name is expected on disk.
  for (const char* name : {"../evil", "/abs", "a/../../evil2", "", "a//b", "./dot", "ok/file.txt"}) {
    entries.push_back(JyTest::plainEntry(name, "payload"));
  }
  // A second entry of the same name must not replace the first: the file keeps "payload".
  entries.push_back(JyTest::plainEntry("ok/file.txt", "a later duplicate"));
  const auto bytes = JyTest::buildArchive(entries, 3);
  temp.write("names.jyp", std::string(bytes.begin(), bytes.end()));
  // Skipping names still counts as success: the exit status stays 0.
  EXPECT_EQ(run("extract " + quoted(temp / "names.jyp") + " " + quoted(temp / "target/x")), 0);
  EXPECT_EQ(temp.read("target/x/ok/file.txt"), "payload");
  // These checks expect read to yield "<missing>" where nothing was written, both above the target
  // and in the temp folder's root.
  EXPECT_EQ(temp.read("target/evil"), "<missing>");
  EXPECT_EQ(temp.read("evil2"), "<missing>");
  // "./dot" is not tidied into "dot"; it is skipped as well.
  EXPECT_EQ(temp.read("target/x/dot"), "<missing>");
}

TEST(JypCommand, RefusesWhatIsNoArchiveAndBadArguments) {
  JyTest::TempFolder temp;
  temp.write("junk.jyp", "this is not an archive");
  EXPECT_EQ(run("list " + quoted(temp / "junk.jyp")), 1);
  EXPECT_EQ(run("extract " + quoted(temp / "junk.jyp") + " " + quoted(temp / "x")), 1);
  EXPECT_EQ(run("list " + quoted(temp / "missing.jyp")), 1);
  EXPECT_EQ(run("create " + quoted(temp / "a.jyp") + " " + quoted(temp / "nofolder")), 1);
  // The folder exists here, so the only thing refused is "--method 9".
  EXPECT_EQ(run("create " + quoted(temp / "a.jyp") + " " + quoted(temp.path()) + " --method 9"), 1);
  EXPECT_EQ(run("frobnicate"), 2);
}

}  // namespace
