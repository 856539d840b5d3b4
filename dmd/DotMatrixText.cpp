/*
 * Holds a fixed-room array of image placements: setBufferSize reallocates and resets, and append
 * stops the process fatally when full.
 */
#include "dmd/DotMatrixText.h"

#include "jy/base/Fatal.h"

void DotMatrixText::setBufferSize(std::uint32_t n) {
  // The old array is freed by unique_ptr; n = 0 leaves no array.
  entries_.reset(n > 0 ? new Entry[n] : nullptr);
  capacity_ = n;
  count_ = 0;
  width_ = 0;
  height_ = 0;
}

void DotMatrixText::append(const DotMatrixImage& image, std::int32_t x, std::int32_t y) {
  if (count_ >= capacity_) JY_FATAL("dot-matrix text laid out past its room");
  entries_[count_++] = Entry{&image, x, y};
}
