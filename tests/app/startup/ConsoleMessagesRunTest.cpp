// What the real program says on its two streams when the player's data is
// damaged or a run fails: warnings and errors on standard error, naming the
// file and the field; the closing lines, and only they, on standard output,
// whichever way the run ends.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/startup/ProgramRun.h"
#include "tools/demotable/DemoTable.h"

namespace {

using ProgramRun::lines;
using ProgramRun::runPinballApart;

class ConsoleMessages : public ProgramRun::Fixture {
 protected:
  void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
};

// Standard output holds the closing lines alone, all of them.
void expectClosingLinesOnly(const std::string& out) {
  ASSERT_FALSE(out.empty());
  for (const std::string& line : lines(out)) EXPECT_EQ(line.rfind("pinball: ", 0), 0u) << line;
  EXPECT_EQ(out.rfind("pinball: headless run of ", 0), 0u) << out;
  EXPECT_NE(out.find("\npinball: game state: "), std::string::npos) << out;
  EXPECT_NE(out.find("\npinball: server clock: "), std::string::npos) << out;
  EXPECT_NE(out.find("\npinball: missing textures "), std::string::npos) << out;
  EXPECT_EQ(out.find("warning"), std::string::npos) << out;
}

// How often `text` occurs in `in`.
std::size_t count(const std::string& in, const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + text.size())) ++n;
  return n;
}

// A table.cfg that is garbage or empty names no table: the run refuses it
// and says which file lacks what.
TEST_F(ConsoleMessages, AGarbledOrEmptyTableCfgRefusesTheTableNamingFileAndField) {
  struct Case {
    const char* text;
    const char* said;
  };
  for (const Case c :
       {Case{"\x7f\x45LF garbage\n\x01\x02\x03 name=\n\xff\xfe", "meta/table.cfg: contextId: missing"},
        Case{"", "meta/table.cfg is empty"}}) {
    const std::string table = dir_ + "/bad";
    write(table + "/meta/table.cfg", c.text);
    std::string out, err;
    EXPECT_EQ(runPinballApart("--headless --frames 30 --size 48x64 --table '" + table + "'", dir_, out, err),
              1)
        << out << err;
    EXPECT_EQ(count(err, "pinball: warning: " + table + "/" + c.said), 1u) << err;
    EXPECT_NE(err.find("pinball: cannot play the table " + table + ": " + table + "/" + c.said),
              std::string::npos)
        << err;
    expectClosingLinesOnly(out);
    EXPECT_EQ(out.find("\npinball: table: score"), std::string::npos) << out;
  }
}

// A context id beyond 32 bits is no table's (it does not wrap to table 91):
// the run refuses the table, saying each fault once.
TEST_F(ConsoleMessages, AContextIdBeyond32BitsIsNoTableAndEachFaultIsSaidOnce) {
  const std::string table = dir_ + "/wrapped";
  const std::string cfg = table + "/meta/table.cfg";
  write(cfg, "name=Wrapped\ncontextId=4294967387\nappVersion=99999999999999999999999\n");
  std::string out, err;
  EXPECT_EQ(runPinballApart("--headless --frames 30 --size 48x64 --table '" + table + "'", dir_, out, err), 1)
      << out << err;
  EXPECT_EQ(
      count(err, "pinball: warning: " + cfg +
                     ": contextId: \"4294967387\" is not a whole number from -2147483648 to 2147483647"),
      1u)
      << err;
  EXPECT_EQ(
      count(err, "pinball: warning: " + cfg + ": appVersion: \"99999999999999999999999\" is not a whole"), 1u)
      << err;
  EXPECT_EQ(count(err, "pinball: warning: " + cfg + ": contextId: missing"), 1u) << err;
  EXPECT_NE(err.find("pinball: cannot play the table " + table + ": " + cfg + ": contextId: missing"),
            std::string::npos)
      << err;
  expectClosingLinesOnly(out);
}

// A value that is not of its kind is left out, said once on standard error
// with the file and the field, and the table plays.
TEST_F(ConsoleMessages, AValueNotOfItsKindIsNamedAndTheTablePlays) {
  std::string error;
  ASSERT_TRUE(DemoTable::writeDemoTable(dir_ + "/demo", error)) << error;
  const std::string cfg = dir_ + "/demo/table/meta/table.cfg";
  const std::string text = ProgramRun::readFile(cfg);
  write(cfg, text + "leaderboardId_3min=three\nappVersion=99999999999999999999999\n");
  std::string out, err;
  EXPECT_EQ(runPinballApart("--headless --frames 30 --size 48x64 --table '" + dir_ + "/demo/table'", dir_,
                            out, err),
            0)
      << out << err;
  EXPECT_EQ(count(err, "pinball: warning: " + cfg + ": leaderboardId_3min: \"three\" is not a whole number"),
            1u)
      << err;
  EXPECT_EQ(
      count(err, "pinball: warning: " + cfg + ": appVersion: \"99999999999999999999999\" is not a whole"), 1u)
      << err;
  expectClosingLinesOnly(out);
  EXPECT_NE(out.find("\npinball: game state: table (menu"), std::string::npos) << out;
}

// A download address the settings give that is not allowed is ignored, and
// standard error says which setting and why, once each; never the address,
// which may hold a password.
TEST_F(ConsoleMessages, AnIgnoredDownloadAddressIsNamedWithItsReason) {
  std::string out, err;
  const std::string settings =
      " --setting CatalogueDownloadURL=http://example.org/"
      " --setting NotificationDownloadURL=ftp://example.org/"
      " --setting 'TableDownloadURL=https://user:secret@example.org/'";
  EXPECT_EQ(runPinballApart("--headless --frames 30 --size 48x64" + settings, dir_, out, err), 0)
      << out << err;
  const std::string warning = "pinball: warning: setting ";
  const std::string plain = "plain http to a host that is not this machine (https is needed)";
  for (const std::string& said :
       {warning + "CatalogueDownloadURL ignored: " + plain + "\n",
        warning + "NotificationDownloadURL ignored: not an http or https address\n",
        warning + "TableDownloadURL ignored: an address with a user name or password in it\n"}) {
    const std::size_t at = err.find(said);
    EXPECT_NE(at, std::string::npos) << said << err;
    EXPECT_EQ(err.find(said, at + 1), std::string::npos) << said << err;
  }
  EXPECT_EQ(err.find("secret"), std::string::npos) << err;
  expectClosingLinesOnly(out);
}

// A file's flood of faults says a bounded number of them and then how many
// more, and crowds out no refusal said after it.
TEST_F(ConsoleMessages, AFloodOfBadLinesIsBoundedAndARefusalStillShows) {
  std::string error;
  ASSERT_TRUE(DemoTable::writeDemoTable(dir_ + "/demo", error)) << error;
  const std::string cfg = dir_ + "/demo/table/meta/table.cfg";
  std::string text = ProgramRun::readFile(cfg);
  for (int i = 0; i < 1100; ++i) text += "leaderboardId_3min=bad" + std::to_string(i) + "\n";
  write(cfg, text);
  std::string out, err;
  const std::string arguments =
      "--headless --frames 30 --size 48x64 --setting CatalogueDownloadURL=ftp://x/"
      " --table '" +
      dir_ + "/demo/table'";
  EXPECT_EQ(runPinballApart(arguments, dir_, out, err), 0) << out << err;
  EXPECT_EQ(count(err, "pinball: warning: " + cfg + ": leaderboardId_3min: \"bad"), 20u) << err;
  EXPECT_EQ(count(err, "pinball: warning: ... and 1080 more in " + cfg + "\n"), 1u) << err;
  EXPECT_EQ(count(err, "pinball: warning: setting CatalogueDownloadURL ignored: "), 1u) << err;
  expectClosingLinesOnly(out);
}

// A run that fails, before its first frame or after its last, still ends
// with its closing lines.
TEST_F(ConsoleMessages, AFailedRunEndsWithItsClosingLines) {
  struct Case {
    std::string arguments;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"--input '" + dir_ + "/none.txt'", "pinball: cannot read the recording " + dir_ + "/none.txt"},
      {"--screenshot '" + dir_ + "/none/shot.png'", "pinball: --screenshot: cannot write"},
      {"--table '" + dir_ + "/none'", "has no readable meta/table.cfg"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(runPinballApart("--headless --frames 20 --size 48x64 " + c.arguments, dir_, out, err), 1)
        << out << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    expectClosingLinesOnly(out);
  }
}

}  // namespace
