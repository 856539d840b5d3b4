/*
 * Writes log warnings and errors as single prefixed lines on a stdio stream, and attaches one such
 * output to the first log it is given.
 */
#include "host/ConsoleLog.h"

#include <string>

namespace Host {

void ConsoleLogOutput::write(const Jy::LogMessage& message) {
  // Levels from logError up are tagged as errors; every lower level this output receives is tagged
  // as a warning.
  std::string line(message.level >= Jy::logError ? "pinball: error: " : "pinball: warning: ");
  for (std::int32_t i = 0; i < message.length; ++i) {
    const auto c = static_cast<unsigned char>(message.text[i]);
    line += c < 0x20 || c == 0x7F ? ' ' : message.text[i];
  }
  line += '\n';
  // One write a line: lines of two threads never interleave.
  std::fwrite(line.data(), 1, line.size(), mStream);
  std::fflush(mStream);
}

void attachConsoleLog(Jy::Log& log) {
  // The function-local static runs the lambda only once, so later calls attach nothing, even for a
  // different log.
  static ConsoleLogOutput* const output = [&log] {
    auto* made = new ConsoleLogOutput(stderr);
    log.addOutput(*made);
    return made;
  }();
  (void)output;
}

}  // namespace Host
