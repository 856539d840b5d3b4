#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"

namespace JyTest {

// An input stream over bytes in memory that behaves like a slow source: each
// lread delivers at most `piece` bytes, every call is recorded, and a failure
// can be planted at a position.
class ScriptedSource : public Jy::InputStream {
 public:
  explicit ScriptedSource(std::string bytes, int piece = 1 << 30) : data_(std::move(bytes)), piece_(piece) {}

  // lread fails with this errno once the source position reaches `at`.
  void failAt(long long at, int errorNumber) {
    failAt_ = at;
    failErrno_ = errorNumber;
  }
  void failSeeks(bool fail) { failSeeks_ = fail; }
  void hideSize(bool hide) { hideSize_ = hide; }

  bool getSize(std::int64_t& size) override {
    if (hideSize_) return false;
    size = static_cast<std::int64_t>(data_.size());
    return true;
  }
  void ldestroy() override { freeBuffer_(); }
  std::int32_t lread(void* destination, std::int32_t count, Jy::SysError& error) override {
    asks.push_back(count);
    if (failAt_ >= 0 && position_ >= failAt_) {
      error.setFromErrno(failErrno_);
      return 0;
    }
    long long left = static_cast<long long>(data_.size()) - position_;
    if (failAt_ >= 0 && failAt_ - position_ < left) left = failAt_ - position_;
    long long n = count < piece_ ? count : piece_;
    if (n > left) n = left;
    if (n <= 0) {
      error.setEndOfData();
      return 0;
    }
    std::memcpy(destination, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return static_cast<std::int32_t>(n);
  }
  bool lseekSet(std::int64_t position, Jy::SysError& error) override {
    seeks.push_back(position);
    if (failSeeks_ || position < 0) {
      error.setFromErrno(EINVAL);
      return false;
    }
    position_ = position;
    return true;
  }
  void lsetWholeArea() override { areaEnd = unboundedArea; }

  std::vector<int> asks;
  std::vector<long long> seeks;

 private:
  std::string data_;
  int piece_;
  long long position_ = 0;
  long long failAt_ = -1;
  int failErrno_ = 0;
  bool failSeeks_ = false;
  bool hideSize_ = false;
};

// Counts the calls it gets; the fatal stop follows each.
class CountingErrorHandler final : public Jy::InputStreamErrorHandler {
 public:
  void onError() override { ++calls; }
  int calls = 0;
};

}  // namespace JyTest
