#pragma once

#include "shell/DisplayManager.h"

namespace MenuTest {

// A display of the size a test gives, back to none afterwards.
class DisplaySize {
 public:
  DisplaySize(int width, int height) {
    displayManager.mWidth = width;
    displayManager.mHeight = height;
  }
  ~DisplaySize() {
    displayManager.mWidth = 0;
    displayManager.mHeight = 0;
  }
  DisplaySize(const DisplaySize&) = delete;
  DisplaySize& operator=(const DisplaySize&) = delete;
};

}  // namespace MenuTest
