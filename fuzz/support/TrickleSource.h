#pragma once

#include <cstdint>
#include <cstring>

#include "jy/io/InputStream.h"

namespace JyFuzz {

// A source over memory that hands out at most `piece` bytes per read, so the
// readers above it meet short reads and refills at every size.
class TrickleSource final : public Jy::InputStream {
 public:
  TrickleSource(const std::uint8_t* data, std::int32_t size, std::int32_t piece)
      : data_(data), size_(size), piece_(piece < 1 ? 1 : piece) {}

  bool getSize(std::int64_t& size) override {
    size = size_;
    return true;
  }
  void ldestroy() override { freeBuffer_(); }
  std::int32_t lread(void* destination, std::int32_t count, Jy::SysError& error) override {
    std::int64_t n = count < piece_ ? count : piece_;
    if (n > size_ - position_) n = size_ - position_;
    if (n <= 0) {
      error.setEndOfData();
      return 0;
    }
    std::memcpy(destination, data_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return static_cast<std::int32_t>(n);
  }
  bool lseekSet(std::int64_t position, Jy::SysError& error) override {
    if (position < 0) {
      error.setFromErrno(22);
      return false;
    }
    position_ = position;
    return true;
  }
  void lsetWholeArea() override { areaEnd = unboundedArea; }

 private:
  const std::uint8_t* data_;
  std::int64_t size_;
  std::int32_t piece_;
  std::int64_t position_ = 0;
};

}  // namespace JyFuzz
