#pragma once

#include <string>
#include <vector>

#include "jy/core/Log.h"

namespace JyTest {

// Collects the texts of every message one log delivers while it lives.
class LogCapture : public Jy::LogOutput {
 public:
  explicit LogCapture(Jy::Log& log) : LogOutput(Jy::logDebug), log_(log) { log_.addOutput(*this); }
  ~LogCapture() override { log_.removeOutput(*this); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  void write(const Jy::LogMessage& message) override {
    messages.emplace_back(message.text, static_cast<std::size_t>(message.length));
  }

  // Whether some message holds the text.
  bool Saw(const std::string& text) const {
    for (const std::string& message : messages) {
      if (message.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> messages;

 private:
  Jy::Log& log_;
};

}  // namespace JyTest
