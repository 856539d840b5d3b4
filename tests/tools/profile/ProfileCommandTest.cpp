// The profile command, run as a program: each form it writes is the writer
// library's, the damage and section versions are applied as asked, the seed
// set carries the fuzz target's form byte, and wrong arguments write nothing.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/jy/io/TempFolder.h"
#include "tools/FileBytes.h"
#include "tools/profile/ProfileImageWriter.h"

namespace {

namespace PT = ProfileTool;

// Exit status of the profile command, or -1 when it ended without a normal exit; output is thrown
// away.
int run(const std::string& arguments) {
  const std::string command = std::string(PROFILE_COMMAND) + " " + arguments + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A failed read is reported but not fatal; the empty bytes returned then fail the comparison that
// uses them.
PT::Bytes file(const std::string& path) {
  PT::Bytes bytes;
  EXPECT_TRUE(ToolFiles::readFile(path, bytes)) << path;
  return bytes;
}

TEST(ProfileCommand, EachFormIsTheWritersOwn) {
  JyTest::TempFolder folder;
  const std::string out = folder / "p.dat";
  // Older section versions; the fields map onto the --section names below, scoreList as scores and
  // gameServer as gameserver.
  PT::SectionVersions old;
  old.tables = 1;
  old.control = 2;
  old.aa = 3;
  old.scoreList = 1;
  old.gameServer = 4;
  const struct {
    std::string arguments;
    PT::Bytes expected;
  } cases[] = {
      {"", PT::image(PT::sampleSections())},
      {"--section tables=1 --section control=2 --section aa=3 --section scores=1 --section gameserver=4",
       PT::image(PT::sampleSections(old))},
      {"--form legacy --version 11", PT::legacyImage(11, PT::sampleLegacy())},
      {"--form headerless --version 3", PT::legacyHeaderless(3, PT::sampleLegacy())},
      {"--form per-user", PT::image(PT::samplePerUserSections(), false)},
      {"--damage checksum-flip", PT::damage(PT::image(PT::sampleSections()), PT::Damage::ChecksumFlip)},
  };
  // The first case passes no options, so it pins the default output to the current sections image.
  for (const auto& c : cases) {
    ASSERT_EQ(run("write '" + out + "' " + c.arguments), 0) << c.arguments;
    EXPECT_EQ(file(out), c.expected) << c.arguments;
  }
}

TEST(ProfileCommand, TheSeedsCarryTheFormByte) {
  JyTest::TempFolder folder;
  ASSERT_EQ(run("corpus '" + folder.path() + "'"), 0);
  const PT::Bytes current = file(folder / "current");
  ASSERT_FALSE(current.empty());
  // Each seed is a form byte before the image: 0 for the current form, 2 for per-user; the
  // damaged-empty seed is that byte alone.
  EXPECT_EQ(current[0], 0);
  EXPECT_EQ(PT::Bytes(current.begin() + 1, current.end()), PT::image(PT::sampleSections()));
  EXPECT_EQ(file(folder / "per-user")[0], 2);
  EXPECT_EQ(file(folder / "damaged-empty"), PT::Bytes{0});
  for (const char* name : {"tables-v1", "control-v2", "aa-v1", "aa-v9", "scores-v3", "gameserver-v6",
                           "legacy-v10", "headerless-v3", "damaged-truncated"}) {
    EXPECT_FALSE(folder.read(name).empty()) << name;
  }
  // TempFolder's read gives "<missing>" for an absent file, so no aa-v2 seed exists.
  EXPECT_EQ(folder.read("aa-v2"), "<missing>") << "version 2 is never read";
}

TEST(ProfileCommand, WrongArgumentsWriteNothing) {
  JyTest::TempFolder folder;
  const std::string out = folder / "p.dat";
  for (const char* arguments :
       {"--form other", "--section tables=4", "--section aa=2", "--section nothing=1", "--damage scratched",
        "--form headerless --version 256", "--version", "--version x"}) {
    // Each bad argument (an unaccepted section version, version 256, an unknown name or damage, a
    // --version with no number) exits 2 and leaves no output file.
    EXPECT_EQ(run("write '" + out + "' " + arguments), 2) << arguments;
    EXPECT_EQ(folder.read("p.dat"), "<missing>") << arguments;
  }
  // No subcommand, or an unknown one, is a usage error as well.
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("read x"), 2);
}

}  // namespace
