#pragma once

#include <cstdint>

#include "jy/core/OutputStream.h"

namespace Jy {

// An output stream bound to standard output or standard error. Writes make
// one attempt and never fail the caller: losing console text must not stop
// the game. Starts closed; engine start-up binds the two globals below.
class StandardOutputStream final : public OutputStream {
 public:
  StandardOutputStream() = default;

  void connectToStandardOutput() { descriptor_ = 1; }
  void connectToStandardError() { descriptor_ = 2; }
  bool isConnected() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }

  // Leaves the descriptor itself open; only the binding ends.
  void close() override { descriptor_ = -1; }
  std::int32_t writeRaw(const void* data, std::int32_t count) override;
  void writeSafe(const void* data, std::int32_t count) override;
  // Bytes handed to the descriptor since it was bound.
  std::int32_t position() override { return written_; }

 private:
  int descriptor_ = -1;
  std::int32_t written_ = 0;
};

extern StandardOutputStream ostr;
extern StandardOutputStream estr;

}  // namespace Jy
