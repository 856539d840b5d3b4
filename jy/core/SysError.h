#pragma once

#include <cstdint>

namespace Jy {

// Why the last stream or file operation failed: what kind of failure and the
// operating system's error number behind it.
class SysError {
 public:
  enum Kind : std::int32_t {
    none = 0,
    endOfData = 1,
    systemError = 2,
    notFound = 3,
    // Stored data failed its check (a compressed block's guard, a checksum).
    checkFailed = 4,
  };

  std::int32_t kind = none;
  std::int32_t errorNumber = 0;

  constexpr SysError() = default;
  constexpr SysError(std::int32_t k, std::int32_t number) : kind(k), errorNumber(number) {}

  // From the thread's current errno.
  void setFromErrno();
  // 0 gives none, ENOENT notFound, anything else systemError.
  void setFromErrno(int number);

  void clear() { *this = SysError(); }
  void setEndOfData() { *this = SysError(endOfData, 0); }

  bool isError() const { return kind != none; }
  bool operator==(const SysError&) const = default;
};

}  // namespace Jy
