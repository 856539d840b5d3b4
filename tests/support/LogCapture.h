#pragma once

#include <string>
#include <vector>

#include "jy/core/Log.h"

namespace TestSupport {

// Keeps the messages of a log (and of the logs linked below it afterwards)
// while it lives. The log must be linked (Jy::Log::update) first.
class LogCapture : public Jy::LogOutput {
 public:
  explicit LogCapture(Jy::Log& log) : LogOutput(Jy::logDebug), log_(log) { log_.addOutput(*this); }
  ~LogCapture() override { log_.removeOutput(*this); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  void write(const Jy::LogMessage& message) override {
    messages.emplace_back(message.text, static_cast<std::size_t>(message.length));
  }

  std::vector<std::string> messages;

 private:
  Jy::Log& log_;
};

}  // namespace TestSupport
