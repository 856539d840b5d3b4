#pragma once

#include <string>

#include "host/input/PictureArea.h"

namespace Host {

// Shows a drawn picture (a texture) in a window's own frame buffer, one
// texel to one pixel at a place in it, with black bars around. It leaves
// every piece of GL state it touches as it found it, so the engine's cache
// of that state stays true. Its GL context must be current for every call;
// the program it makes goes with that context.
class LetterboxBlit {
 public:
  LetterboxBlit() = default;
  ~LetterboxBlit() = default;
  LetterboxBlit(const LetterboxBlit&) = delete;
  LetterboxBlit& operator=(const LetterboxBlit&) = delete;

  // Clears frame buffer 0 (its size in pixels: frameWidth x frameHeight) to
  // black and copies the texture into `place`, given with y downward. False
  // with the reason in `error` when the program cannot be made.
  bool draw(unsigned texture, const Rect& place, int frameWidth, int frameHeight, std::string& error);

 private:
  bool makeProgram(std::string& error);

  unsigned program_ = 0;
};

}  // namespace Host
