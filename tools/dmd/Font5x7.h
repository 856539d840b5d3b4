#pragma once

#include "tools/dmd/DotMatrixArt.h"

namespace JyTool {

// The project's 5 × 7 dot-matrix font, art/font5x7.txt (of which the build
// also makes font5x7.dmf), built into the writer for content that carries
// it: capitals, digits and common marks, each glyph 5 dots wide with an
// advance of 5.
const DotMatrixFontArt& font5x7();

}  // namespace JyTool
