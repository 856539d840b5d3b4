#pragma once

#include <cstdint>

#include "jy/core/String.h"

namespace Jy {

// Base64 with the RFC 4648 alphabet and "=" padding. The encoder puts a
// carriage return and line feed before a group when the line already holds
// lineLength characters (every caller passes 76); zero bytes give the null text.
String getBase64Encoded(const void* data, std::int32_t count, std::int32_t lineLength);

// Bytes the text decodes to. Bytes outside the alphabet (line breaks, blanks)
// are skipped and the first "=" ends the text. A last group of a single
// character is malformed: the plain forms stop the program on it, the e forms
// answer -1.
std::int32_t getBase64DecodedLength(ConstString text);
std::int32_t egetBase64DecodedLength(ConstString text);

// Decodes into `out`, which the caller sized with getBase64DecodedLength;
// answers the bytes written.
std::int32_t getBase64Decoded(void* out, ConstString text);
// Decodes into at most `capacity` bytes; -1 when the text is malformed or the
// bytes do not fit (nothing is written past `capacity`).
std::int32_t egetBase64Decoded(void* out, std::int32_t capacity, ConstString text);

}  // namespace Jy
