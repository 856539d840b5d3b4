#pragma once

#include <cstdint>
#include <vector>

namespace JyTool {

// Code lengths for symbol frequencies, none longer than maxLength: 0 for an
// unused symbol; a single used symbol gets length 1; otherwise the lengths
// form a complete prefix code (Huffman, with frequencies flattened until the
// longest code fits).
std::vector<int> huffmanLengths(const std::vector<std::uint32_t>& frequencies, int maxLength);

// Canonical codes as deflate assigns them (the decoder of method 2): shorter
// codes first, each length's codes in symbol order from (first of the
// previous length + its count) * 2.
std::vector<std::uint32_t> deflateCodes(const std::vector<int>& lengths);

// Canonical codes as the decoder of method 3 assigns them: from the longest
// length down, the longest starting at 0 and each shorter length at
// (first of the next longer + its count) / 2.
std::vector<std::uint32_t> longestFirstCodes(const std::vector<int>& lengths);

}  // namespace JyTool
