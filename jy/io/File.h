#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/SysError.h"

namespace Jy {

// A file path and what the system said about it. The answer of the first
// stat is kept until the object is rebuilt.
class File {
 public:
  enum Type : std::int32_t {
    notAsked = 0,
    missing = 1,
    regularFile = 2,
    directory = 3,
    otherType = 4,
    statFailed = 5,
  };

  // The engine file name as given (normalised for each system call).
  String path;
  mutable SysError lastError;
  mutable std::int32_t type = notAsked;
  // Valid after a stat that found the file.
  mutable std::int64_t size = 0;

  File() = default;
  explicit File(ConstString name) : path(static_cast<const PureString&>(name)) {}

  // Fills type and size. A missing file (also one below a path part that is
  // not a directory) is an answer: type missing and true. False only when the
  // system call failed otherwise.
  bool stat() const;
  // Deletes the file; false with lastError set when it cannot. The cached
  // type is kept.
  bool remove();
  // Renames a file; false when it cannot, with the reason in error when given.
  [[nodiscard]] static bool frename(PureString from, PureString to, SysError* error = nullptr);
};

// A String and plain fields: its bytes may move.
template <>
struct IsRelocatable<File> : std::true_type {};

}  // namespace Jy
