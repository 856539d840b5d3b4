#include "shell/DataWarnings.h"

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/ConsoleLog.h"
#include "shell/AppLog.h"

namespace {

std::string contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

std::size_t lines(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

// The program's chain: the warnings log on a console stream.
class DataWarnings : public ::testing::Test {
 protected:
  void SetUp() override {
    forgetDataWarnings();
    mFile = std::tmpfile();
    ASSERT_NE(mFile, nullptr);
    mConsole = std::make_unique<Host::ConsoleLogOutput>(mFile);
    log_data.addOutput(*mConsole);
  }
  void TearDown() override {
    EXPECT_TRUE(log_data.removeOutput(*mConsole));
    mConsole.reset();
    std::fclose(mFile);
    forgetDataWarnings();
  }
  std::string Said() { return contents(mFile); }

  std::FILE* mFile = nullptr;
  std::unique_ptr<Host::ConsoleLogOutput> mConsole;
};

// Each distinct refusal is one "pinball: warning: ..." line once a run,
// however it was made; a fresh run says it again.
TEST_F(DataWarnings, EachRefusalIsOneConsoleLineOnceARun) {
  warnRefusal("download of %n: %n", Jy::PureString("VODData.jyp"),
              Jy::PureString("the reply states a size of 0"));
  warnRefusal(Jy::PureString("download of VODData.jyp: the reply states a size of 0"));
  warnRefusal("setting %n ignored: %n", Jy::PureString("CatalogueDownloadURL"),
              Jy::PureString("not an http or https address"));
  EXPECT_EQ(Said(),
            "pinball: warning: download of VODData.jyp: the reply states a size of 0\n"
            "pinball: warning: setting CatalogueDownloadURL ignored: not an http or https address\n");
  forgetDataWarnings();
  warnRefusal(Jy::PureString("download of VODData.jyp: the reply states a size of 0"));
  EXPECT_EQ(lines(Said()), 3u);
}

// A file says a bounded number of its own faults, each once however often it
// is read, and the rest as one count when the run closes; another file's
// faults and every refusal are still said after a flood.
TEST_F(DataWarnings, AFloodOfOneFilesFaultsCrowdsOutNothing) {
  const Jy::PureString flooded("Tables/Flood/table.cfg");
  for (int reading = 0; reading < 2; ++reading) {
    for (int i = 0; i < 1100; ++i) warnFileFault(flooded, "%n: line%n: \"x\" is not a number", flooded, i);
  }
  EXPECT_EQ(lines(Said()), static_cast<std::size_t>(kFileFaultsSaid));
  warnFileFault(Jy::PureString("Tables/Other/table.cfg"),
                Jy::PureString("Tables/Other/table.cfg: year: bad"));
  for (int i = 0; i < 2000; ++i) warnRefusal("game server 127.0.0.1:%n: certificate verify failed", i);
  const std::string said = Said();
  EXPECT_NE(said.find("pinball: warning: Tables/Other/table.cfg: year: bad\n"), std::string::npos);
  EXPECT_NE(said.find("game server 127.0.0.1:1999: certificate verify failed\n"), std::string::npos);
  EXPECT_EQ(lines(said), kFileFaultsSaid + 1u + 2000u);
  sayDataWarningsLeft();
  sayDataWarningsLeft();
  const std::string closing = Said().substr(said.size());
  EXPECT_EQ(closing, "pinball: warning: ... and 1080 more in Tables/Flood/table.cfg\n");
}

// Outside data chooses the file names too: past the bound of files kept the
// rest share one entry and one bound.
TEST_F(DataWarnings, ManyFilesShareOneBoundPastTheFilesKept) {
  for (int i = 0; i < 1000; ++i) {
    Jy::String file;
    file.format("Tables/T%n/table.cfg", i);
    warnFileFault(Jy::PureString(file), "%n: year: bad", Jy::PureString(file));
  }
  EXPECT_EQ(lines(Said()), 256u + kFileFaultsSaid);
  const std::size_t before = Said().size();
  sayDataWarningsLeft();
  EXPECT_EQ(Said().substr(before), "pinball: warning: ... and 724 more in other files\n");
}

}  // namespace
