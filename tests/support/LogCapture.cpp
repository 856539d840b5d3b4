/*
 * Attaches to one log at the debug level for its life and copies each message's text, by its
 * length, into `messages`, which take() empties.
 */
#include "tests/support/LogCapture.h"

#include <utility>

namespace JyTest {

LogCapture::LogCapture(Jy::Log& log) : LogOutput(Jy::logDebug), log_(log) { log_.addOutput(*this); }

LogCapture::~LogCapture() { log_.removeOutput(*this); }

void LogCapture::write(const Jy::LogMessage& message) {
  messages.emplace_back(message.text, static_cast<std::size_t>(message.length));
}

std::vector<std::string> LogCapture::take() { return std::exchange(messages, {}); }

}  // namespace JyTest
