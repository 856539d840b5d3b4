#include "shell/DataWarnings.h"

#include <cstdio>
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

// The program's chain: the warnings log on a console stream. Each distinct
// text is one "pinball: warning: ..." line once a run, however it was made;
// past the bound of texts remembered the rest go unsaid, so outside data
// cannot grow the memory or the output without end.
TEST(DataWarnings, EachTextIsOneConsoleLineOnceARunWithinABound) {
  forgetDataWarnings();
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  Host::ConsoleLogOutput console(file);
  log_data.addOutput(console);
  warnDataOnce("download of %n: %n", Jy::PureString("VODData.jyp"),
               Jy::PureString("the reply states a size of 0"));
  warnDataOnce(Jy::PureString("download of VODData.jyp: the reply states a size of 0"));
  warnDataOnce("setting %n ignored: %n", Jy::PureString("CatalogueDownloadURL"),
               Jy::PureString("not an http or https address"));
  EXPECT_EQ(contents(file),
            "pinball: warning: download of VODData.jyp: the reply states a size of 0\n"
            "pinball: warning: setting CatalogueDownloadURL ignored: not an http or https address\n");
  for (int i = 0; i < 2000; ++i) warnDataOnce("cause %n", i);
  std::size_t lines = 0;
  for (const char c : contents(file)) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 1024u);
  // A fresh run says them again.
  forgetDataWarnings();
  warnDataOnce(Jy::PureString("download of VODData.jyp: the reply states a size of 0"));
  EXPECT_EQ(contents(file).substr(contents(file).size() - 72),
            "pinball: warning: download of VODData.jyp: the reply states a size of 0\n");
  EXPECT_TRUE(log_data.removeOutput(console));
  std::fclose(file);
  forgetDataWarnings();
}

}  // namespace
