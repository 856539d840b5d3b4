#pragma once

#include "jy/core/Crc32.h"

namespace Jy {

class InputStream;

// The CRC-32 of the next n bytes of the stream, read in chunks of at most
// 4096 bytes (bytes already in the stream's window are taken from there).
// False as soon as the stream delivers fewer bytes than asked for, leaving
// out untouched; n of 0 or less stores 0.
bool crc32(InputStream& stream, int n, unsigned int& out);

}  // namespace Jy
