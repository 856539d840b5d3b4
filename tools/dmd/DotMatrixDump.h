#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dmd/DotMatrixArt.h"

class DotMatrixImage;

// Reads dot-matrix files through the device's own loaders (dmd/) and shows
// what they hold: as the ASCII art the writer reads, or as a PNG picture.
namespace JyTool {

// A font file as art, glyphs in code order and without their frames; false
// with the loader's reason for a file it refuses.
bool readFontFile(const std::vector<std::uint8_t>& bytes, DotMatrixFontArt& font, std::string& error);
bool readMovieFile(const std::vector<std::uint8_t>& bytes, DotMatrixMovieArt& movie, std::string& error);
// A saved present buffer: 4096 dot values 0 to 2, 128 columns by 32 rows.
bool readPresentBuffer(const std::vector<std::uint8_t>& bytes, DotMatrixPicture& picture, std::string& error);

// The dots of a loaded image (the part inside `inset` dots on every side).
DotMatrixPicture pictureOfImage(const DotMatrixImage& image, std::int32_t inset = 0);
// The 128 × 32 present buffer of a device.
DotMatrixPicture pictureOfBuffer(const std::uint8_t* presentBuffer);

// The pictures side by side (or one under another) one dot apart, each dot
// 4 × 4 pixels in the colours of standard palette 0, transparent dots
// transparent, written as a PNG file.
bool writePicturesPng(const std::vector<DotMatrixPicture>& pictures, bool sideBySide, const std::string& path,
                      std::string& error);

}  // namespace JyTool
