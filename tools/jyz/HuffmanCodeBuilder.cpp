/*
 * Builds prefix codes for the jyz encoders in two steps. huffmanLengths turns symbol frequencies
 * into code lengths bounded by a maximum. deflateCodes or longestFirstCodes then turn those
 * lengths into canonical code values, each in its own order. Lengths come from a Huffman tree over
 * the used symbols only; when the deepest leaf exceeds the limit, the weights are flattened and
 * the tree rebuilt. Code vectors are indexed by symbol like the lengths, with 0 for unused
 * symbols.
 */
#include "tools/jyz/HuffmanCodeBuilder.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace JyTool {

namespace {

// Depths of the leaves of a Huffman tree over the used symbols.
std::vector<int> treeDepths(const std::vector<std::uint64_t>& weights) {
  const std::size_t leaves = weights.size();
  // Leaves take 0..leaves-1 and merged nodes the following indices; n leaves make n - 1 merged
  // nodes, so 2n slots suffice, and the root keeps -1.
  std::vector<int> parent(2 * leaves, -1);
  using Node = std::pair<std::uint64_t, int>;
  // Min-heap on (weight, index): equal weights pop lowest index first, so the tree is the same on
  // every run.
  std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
  for (std::size_t i = 0; i < leaves; ++i) queue.push({weights[i], static_cast<int>(i)});
  int next = static_cast<int>(leaves);
  while (queue.size() > 1) {
    const Node a = queue.top();
    queue.pop();
    const Node b = queue.top();
    queue.pop();
    parent[static_cast<std::size_t>(a.second)] = next;
    parent[static_cast<std::size_t>(b.second)] = next;
    queue.push({a.first + b.first, next});
    ++next;
  }
  std::vector<int> depths(leaves, 0);
  for (std::size_t i = 0; i < leaves; ++i) {
    // Depth is the number of parent steps to the root; weights 1, 1, 2 merge into 2 and then 4,
    // giving depths 2, 2, 1.
    for (int at = parent[i]; at >= 0; at = parent[static_cast<std::size_t>(at)]) ++depths[i];
  }
  return depths;
}

}  // namespace

std::vector<int> huffmanLengths(const std::vector<std::uint32_t>& frequencies, int maxLength) {
  std::vector<int> lengths(frequencies.size(), 0);
  std::vector<std::size_t> used;
  for (std::size_t s = 0; s < frequencies.size(); ++s) {
    if (frequencies[s] > 0) used.push_back(s);
  }
  if (used.empty()) return lengths;
  // One leaf has depth 0, so it is given length 1 by hand.
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    return lengths;
  }
  std::vector<std::uint64_t> weights;
  for (std::size_t s : used) weights.push_back(frequencies[s]);
  for (;;) {
    const std::vector<int> depths = treeDepths(weights);
    // Each failing pass halves every weight and keeps it odd and nonzero, e.g. 100 becomes 51, 25
    // and then 13, pushing the tree towards balance.
    if (*std::max_element(depths.begin(), depths.end()) <= maxLength) {
      for (std::size_t i = 0; i < used.size(); ++i) lengths[used[i]] = depths[i];
      return lengths;
    }
    // Flatten: rare symbols gain weight relative to common ones.
    for (std::uint64_t& w : weights) w = (w >> 1) | 1;
  }
}

// Lengths {2, 1, 3, 3} give next values 0, 2, 6 for lengths 1, 2, 3, so the codes are 10, 0, 110
// and 111 in binary.
std::vector<std::uint32_t> deflateCodes(const std::vector<int>& lengths) {
  int longest = 0;
  for (int l : lengths) longest = std::max(longest, l);
  std::vector<std::uint32_t> perLength(static_cast<std::size_t>(longest) + 1, 0);
  for (int l : lengths) {
    if (l > 0) ++perLength[static_cast<std::size_t>(l)];
  }
  std::vector<std::uint32_t> next(static_cast<std::size_t>(longest) + 1, 0);
  for (int l = 1; l <= longest; ++l) {
    next[static_cast<std::size_t>(l)] =
        (next[static_cast<std::size_t>(l - 1)] + (l > 1 ? perLength[static_cast<std::size_t>(l - 1)] : 0))
        << 1;
  }
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] > 0) codes[s] = next[static_cast<std::size_t>(lengths[s])]++;
  }
  return codes;
}

// The same lengths {2, 1, 3, 3} give first values 1, 1, 0 for lengths 1, 2, 3, so the codes are
// 01, 1, 000 and 001: the longest codes take the smallest values.
std::vector<std::uint32_t> longestFirstCodes(const std::vector<int>& lengths) {
  int longest = 0;
  for (int l : lengths) longest = std::max(longest, l);
  std::vector<std::uint32_t> perLength(static_cast<std::size_t>(longest) + 1, 0);
  for (int l : lengths) {
    if (l > 0) ++perLength[static_cast<std::size_t>(l)];
  }
  std::vector<std::uint32_t> first(static_cast<std::size_t>(longest) + 1, 0);
  for (int l = longest; l >= 2; --l) {
    first[static_cast<std::size_t>(l - 1)] =
        (first[static_cast<std::size_t>(l)] + perLength[static_cast<std::size_t>(l)]) / 2;
  }
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] > 0) codes[s] = first[static_cast<std::size_t>(lengths[s])]++;
  }
  return codes;
}

}  // namespace JyTool
