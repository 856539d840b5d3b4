#pragma once

// Reads PNG images (the program's own screenshots) for the texture writer.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/jyt/JytWriter.h"

namespace JyTool {

// True when the bytes open with the PNG signature.
bool looksLikePng(const std::vector<std::uint8_t>& bytes);

// Decodes a PNG of up to 4096 x 4096 pixels into 8-bit samples, rows top to
// bottom: grey and grey with alpha as a grey image, colour with or without
// alpha as an RGB image (alpha dropped; a screenshot is opaque). False with a
// reason for anything else.
bool readPng(const std::vector<std::uint8_t>& bytes, NetpbmImage& image, std::string& error);

}  // namespace JyTool
