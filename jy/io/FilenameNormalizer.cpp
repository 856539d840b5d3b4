/*
 * Builds the NUL-terminated path for the system by joining, in order, the program's directory, the
 * name and the suffix. The directory comes from scanning the first program argument backwards for
 * its last "/".
 */
#include "jy/io/FilenameNormalizer.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/System.h"

namespace Jy {

PureString programDirectory() {
  if (system.arguments.count() < 1) return PureString();
  const PureString program = system.arguments[0];
  for (std::int32_t i = program.length - 1; i >= 0; --i) {
    // For the argument "bin/app", the "/" is found at i = 3, giving "bin/".
    if (program.data[i] == '/') return PureString(program.data, i + 1);
  }
  return PureString();
}

FilenameNormalizer::FilenameNormalizer(ConstString name, ConstString suffix) {
  // A name starting with "/" is absolute and gets no directory in front of it.
  const PureString directory = name.length > 0 && name.data[0] == '/' ? PureString() : programDirectory();
  const std::int64_t total = std::int64_t{directory.length} + name.length + suffix.length;
  // The check runs before narrowing to 32 bits, so length_ and the +1 for the NUL cannot overflow.
  if (total >= INT32_MAX) JY_FATAL("file name too long");
  length_ = static_cast<std::int32_t>(total);
  // Up to 254 characters stay inline.
  char* out = inline_;
  if (length_ >= kInlineSize - 1) {
    heap_ = new char[static_cast<std::size_t>(length_) + 1];
    out = heap_;
  }
  char* p = out;
  const PureString parts[] = {directory, name, suffix};
  for (const PureString& part : parts) {
    if (part.length > 0) {
      std::memcpy(p, part.data, static_cast<std::size_t>(part.length));
      p += part.length;
    }
  }
  *p = 0;
}

FilenameNormalizer::~FilenameNormalizer() { delete[] heap_; }

}  // namespace Jy
