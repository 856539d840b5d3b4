#pragma once

#include <cstdint>

#include "jy/core/String.h"

namespace Jy {
class FileSystem;
}  // namespace Jy

// Reading the small files of the content (table descriptions, package
// versions) whole.

// The whole file into `out` through the file system (the engine's when null).
// False when it cannot be opened or read, or when it is longer than
// maxBytes: these files come from outside, and a huge one is damage, not a
// reason to take all memory.
bool readWholeSmallFile(const Jy::PureString& name, std::int32_t maxBytes, Jy::String& out,
                        Jy::FileSystem* fileSystem = nullptr);

// The first line of a text (up to a line feed, carriage returns dropped).
Jy::PureString firstLineOf(const Jy::PureString& text);

// How many of the first `maxBytes` bytes of a UTF-8 text to keep so that no
// character is cut in two (the whole length when it fits).
std::int32_t utf8PrefixLength(const Jy::PureString& text, std::int32_t maxBytes);

// A value from a file as one printable line of at most 64 bytes, for a
// warning: control bytes become "?", a longer value ends in "...".
Jy::String shownValue(const Jy::PureString& value);

// A colour written as 0xRRGGBB: red, green and blue from 0 to 1.
void splitRgb(std::int32_t rgb, float (&out)[3]);
