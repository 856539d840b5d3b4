#pragma once

#include <cstdint>
#include <vector>

#include "tools/dmd/DotMatrixArt.h"

// Writes the dot-matrix font and movie files the device reads (dmd/), for
// tests, fixtures and content. Sizes and counts are written as given (their
// low 16 bits), so tests can also make files that lie about them.
namespace JyTool {

// An image record: u16 width, u16 height, then the dots packed four to a
// byte, the first in the lowest two bits. A glyph keeps every dot (the last
// byte filled with transparent dots); a plain image only its whole bytes, as
// the movie format stores them.
std::vector<std::uint8_t> encodeImageRecord(const DotMatrixPicture& picture, bool glyph);
std::vector<std::uint8_t> encodeFont(const DotMatrixFontArt& font);
std::vector<std::uint8_t> encodeMovie(const DotMatrixMovieArt& movie);

}  // namespace JyTool
