#pragma once

#include <cstdint>
#include <memory>

class DotMatrixImage;

// A text laid out by a font (DotMatrixFont::getText): the glyph images to
// draw with their positions, and the size of the whole. The entries' array
// only grows.
class DotMatrixText {
 public:
  struct Entry {
    const DotMatrixImage* image;
    std::int32_t x;
    std::int32_t y;
  };

  DotMatrixText() = default;
  DotMatrixText(const DotMatrixText&) = delete;
  DotMatrixText& operator=(const DotMatrixText&) = delete;

  // Room for n entries; the old ones, the width and the height are dropped.
  void setBufferSize(std::uint32_t n);
  // Drops the entries, keeping their room.
  void clear() { count_ = 0; }
  // Appends an entry; there must be room for it.
  void append(const DotMatrixImage& image, std::int32_t x, std::int32_t y);
  void setSize(std::int32_t width, std::int32_t height) {
    width_ = width;
    height_ = height;
  }

  std::uint32_t capacity() const { return capacity_; }
  std::uint32_t count() const { return count_; }
  const Entry& operator[](std::uint32_t index) const { return entries_[index]; }
  const Entry* begin() const { return entries_.get(); }
  const Entry* end() const { return entries_.get() + count_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

 private:
  std::unique_ptr<Entry[]> entries_;
  std::uint32_t capacity_ = 0;
  std::uint32_t count_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};
