#include "host/ConsoleLog.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

// Warnings and errors reach the console, one line each whatever their text
// holds; notices and below do not.
TEST(ConsoleLog, WarningsAndErrorsOnlyEachOnOneLine) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  Host::ConsoleLogOutput output(file);
  Jy::Log log(Jy::log, Jy::PureString("consoletest"), Jy::logNotice);
  log.addOutput(output);
  JY_LOG(log, Jy::logNotice, "not shown");
  JY_LOG(log, Jy::logWarning, "%n: contextId: missing", Jy::PureString("a/meta/table.cfg"));
  JY_LOG(log, Jy::logError, "two\nlines\x1b[2J");
  EXPECT_EQ(contents(file),
            "pinball: warning: a/meta/table.cfg: contextId: missing\n"
            "pinball: error: two lines [2J\n");
  std::fclose(file);
}

}  // namespace
