#pragma once

#include <cstdint>

#include "jy/core/String.h"

namespace Jy {

// Turns an engine file name into the path handed to the system: a name
// beginning with "/" stays as it is; any other is taken relative to the
// program's directory (the directory part of the first program argument).
// The suffix follows the name. Short paths live inline, longer ones on the heap.
class FilenameNormalizer {
 public:
  static constexpr std::int32_t kInlineSize = 256;

  explicit FilenameNormalizer(ConstString name, ConstString suffix = ConstString());
  ~FilenameNormalizer();
  FilenameNormalizer(const FilenameNormalizer&) = delete;
  FilenameNormalizer& operator=(const FilenameNormalizer&) = delete;

  // NUL-terminated.
  const char* path() const { return heap_ != nullptr ? heap_ : inline_; }
  std::int32_t length() const { return length_; }
  bool isInline() const { return heap_ == nullptr; }

 private:
  char inline_[kInlineSize];
  char* heap_ = nullptr;
  std::int32_t length_ = 0;
};

// The directory part of the program path, up to and including its last "/";
// empty when there is no argument or no "/" in it.
PureString programDirectory();

}  // namespace Jy
