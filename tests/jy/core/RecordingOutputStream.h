#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jy/core/OutputStream.h"

namespace JyTest {

// Keeps every byte and the size of every writeSafe call.
class RecordingOutputStream : public Jy::OutputStream {
 public:
  std::string bytes;
  std::vector<std::int32_t> writes;
  int fills = 0;
  int closes = 0;

  void close() override { ++closes; }
  std::int32_t writeRaw(const void* data, std::int32_t count) override {
    writeSafe(data, count);
    return count;
  }
  void writeSafe(const void* data, std::int32_t count) override {
    writes.push_back(count);
    bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(count));
  }
  std::int32_t position() override { return static_cast<std::int32_t>(bytes.size()); }
  void fill(char c, std::int32_t count) override {
    ++fills;
    Jy::OutputStream::fill(c, count);
  }

  // The bytes read back as UTF-16 units in machine order.
  std::u16string units() const {
    std::u16string u(bytes.size() / 2, u'\0');
    std::memcpy(u.data(), bytes.data(), u.size() * 2);
    return u;
  }
};

}  // namespace JyTest
