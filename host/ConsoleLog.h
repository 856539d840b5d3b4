#pragma once

#include <cstdio>

#include "jy/core/Log.h"

namespace Host {

// Warnings and errors of the logs on a console stream, one line each
// ("pinball: warning: ..."): a damaged file of the player's or a download
// says so where the program runs. Standard output keeps the closing lines.
class ConsoleLogOutput final : public Jy::LogOutput {
 public:
  explicit ConsoleLogOutput(std::FILE* stream) : LogOutput(Jy::logWarning), mStream(stream) {}
  // The message on one line: a line break or another control byte in it
  // (outside data often is) prints as a blank.
  void write(const Jy::LogMessage& message) override;

 private:
  std::FILE* mStream;
};

// Puts one console output on standard error on that log for the rest of the
// process (the first call's log only). The output outlives every log: it is
// never destroyed.
void attachConsoleLog(Jy::Log& log);

}  // namespace Host
