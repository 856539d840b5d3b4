#pragma once

#include <string>
#include <vector>

#include "jy/core/Log.h"

namespace JyTest {

// Keeps the messages (text only) of a log, every level, while it lives.
class LogCapture : public Jy::LogOutput {
 public:
  explicit LogCapture(Jy::Log& log);
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  void write(const Jy::LogMessage& message) override;

  // The messages so far, and no more after.
  std::vector<std::string> take();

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
