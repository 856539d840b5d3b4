#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace JyTool {

// Writes bits most significant first: the bytes in order, each from bit 7
// down to bit 0, and every field from its highest bit down. This is the bit
// order of the Huffman-coded jyz blocks.
class BitWriter {
 public:
  // The low n bits of value (n from 0 to 32), highest first.
  void put(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) putBit((value >> i) & 1u);
  }

  void putBit(std::uint32_t bit) {
    if (used_ == 0) bytes_.push_back(0);
    if (bit != 0) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> used_);
    used_ = (used_ + 1) & 7;
  }

  // Pads the last byte with zero bits.
  void alignToByte() { used_ = 0; }

  // Whole bytes after the bits written so far (the writer is aligned first).
  void putBytes(const std::uint8_t* data, std::size_t n) {
    alignToByte();
    bytes_.insert(bytes_.end(), data, data + n);
  }

  std::size_t bitCount() const { return used_ == 0 ? bytes_.size() * 8 : (bytes_.size() - 1) * 8 + used_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() {
    used_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  int used_ = 0;  // bits used in the last byte; 0 when it is full or there is none
};

}  // namespace JyTool
