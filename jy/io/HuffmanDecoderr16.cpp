/*
 * Fills the lookup table and the node tree from the per-symbol code lengths. Lengths are given
 * canonical codes, and the codes of one length go to symbols in order. Codes that fit in tableBits
 * fill a run of table entries. Longer codes walk node pairs from the table entry picked by their
 * 10-bit prefix.
 */
#include "jy/io/HuffmanDecoderr16.h"

namespace Jy {

bool HuffmanDecoderr16::build() {
  if (count < 0 || count > maxSymbols) return false;
  std::int32_t perLength[maxCodeLength + 1] = {};
  for (std::int32_t s = 0; s < count; ++s) {
    if (lengths[s] > maxCodeLength) return false;
    ++perLength[lengths[s]];
  }
  // Unused symbols are counted under length 0, and they must not shift the first codes. With
  // lengths 1, 2, 2 this gives next[1] = 0 and next[2] = 2, so the codes are 0, 10 and 11.
  perLength[0] = 0;
  std::int32_t next[maxCodeLength + 1] = {};
  for (std::int32_t length = 1; length <= maxCodeLength; ++length) {
    next[length] = (next[length - 1] + perLength[length - 1]) << 1;
  }

  // Reset first, so entries left from an earlier build are not taken as overlaps by the checks
  // below.
  for (std::int16_t& entry : table) entry = noCode;
  std::int32_t nextNode = firstNode;

  for (std::int32_t s = 0; s < count; ++s) {
    const std::int32_t length = lengths[s];
    if (length == 0) continue;
    const std::int32_t code = next[length]++;
    // More codes of this length than the space left for them: no prefix code.
    if (code >= (1 << length)) return false;
    const auto symbol = static_cast<std::int16_t>(s);

    if (length <= tableBits) {
      const std::int32_t span = 1 << (tableBits - length);
      // A code of length 3 with value 5 fills 128 entries, starting at index 640.
      std::int16_t* at = table + (code << (tableBits - length));
      for (std::int32_t i = 0; i < span; ++i) {
        if (at[i] != noCode) return false;
        at[i] = symbol;
      }
      continue;
    }

    // The 10-bit prefix, then one node pair per further bit.
    std::int16_t* slot = &table[code >> (length - tableBits)];
    for (std::int32_t bit = length - tableBits - 1; bit >= 0; --bit) {
      if (*slot == noCode) {
        if (nextNode + 2 > treeSize) return false;
        tree[nextNode] = noCode;
        tree[nextNode + 1] = noCode;
        *slot = static_cast<std::int16_t>(-nextNode);
        nextNode += 2;
      } else if (*slot >= 0) {
        return false;  // a shorter code already ends here
      }
      slot = &tree[-*slot + ((code >> bit) & 1)];
    }
    if (*slot != noCode) return false;
    *slot = symbol;
  }
  return true;
}

}  // namespace Jy
