#pragma once

#include <string>

#include "host/FrameImage.h"

namespace Host {

// Writes the frame as an 8-bit RGBA PNG, top row first (the frame's rows are
// bottom-up as GL reads them). The file appears whole or not at all: the
// PNG goes to "<path>.partial" and is renamed over `path` only when every
// byte is written. False with the reason in `error` otherwise.
bool writePng(const FrameImage& frame, const std::string& path, std::string& error);

// The PNG bytes writePng would write; false (and `error`) for an image that
// is empty, inconsistent or too large to encode.
bool encodePng(const FrameImage& frame, std::string& png, std::string& error);

}  // namespace Host
