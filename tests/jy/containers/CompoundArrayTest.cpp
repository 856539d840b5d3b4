/*
 * Tests Jy::CompoundArray. addArray fills the fixed inline part first (1024 chars by default) and
 * spills the rest into the heap part. copyTo writes the inline part and then the heap part as one
 * run. For a non-empty add, addArray returns the count, before the call, of the part where the
 * first new element lands. An empty add returns the inline count.
 */
#include "jy/containers/CompoundArray.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/containers/Tracked.h"

namespace {

// Builds n letters cycling through a to z, starting at offset from, so neighbouring chunks differ.
std::string text(int n, int from) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (from + i) % 26));
  return s;
}

std::string contentOf(const Jy::CompoundArray<>& c) {
  std::string out(static_cast<std::size_t>(c.count()), '\0');
  c.copyTo(out.data());
  return out;
}

TEST(CompoundArray, SplitsAtTheInlineCapacity) {
  Jy::CompoundArray<> c;
  const std::string a = text(1000, 0), b = text(100, 1000), d = text(10, 1100);
  // For 1000 then 100: the first add starts inline at 0. The second starts inline at 1000 and puts
  // 24 chars inline and 76 on the heap. The third lands wholly on the heap at 76.
  EXPECT_EQ(c.addArray(a.data(), 1000), 0);
  EXPECT_EQ(c.heapPart.items, nullptr);  // no heap until the inline part is full
  EXPECT_EQ(c.addArray(b.data(), 100), 1000);
  EXPECT_EQ(c.inlinePart.count, 1024);
  EXPECT_EQ(c.heapPart.count, 76);
  EXPECT_EQ(c.addArray(d.data(), 10), 76);
  EXPECT_EQ(c.count(), 1110);
  EXPECT_EQ(contentOf(c), a + b + d);
}

TEST(CompoundArray, ExactFitStaysInline) {
  Jy::CompoundArray<> c;
  const std::string a = text(1024, 3);
  EXPECT_EQ(c.addArray(a.data(), 1024), 0);
  EXPECT_EQ(c.inlinePart.count, 1024);
  EXPECT_EQ(c.heapPart.count, 0);
  EXPECT_EQ(contentOf(c), a);
}

TEST(CompoundArray, EmptyAddsReturnTheInlineCount) {
  Jy::CompoundArray<> c;
  const char none[1] = {'z'};
  EXPECT_EQ(c.addArray(none, 0), 0);
  const std::string a = text(1024, 0);
  c.addArray(a.data(), 1024);
  EXPECT_EQ(c.addArray(none, 0), 1024);
  const std::string b = text(5, 0);
  // The inline part is full, so the count returned is the heap's.
  EXPECT_EQ(c.addArray(b.data(), 5), 0);  // heap count before the call
  EXPECT_EQ(c.addArray(b.data(), 5), 5);
  // Even with 10 chars on the heap, an empty add reports the inline count, 1024.
  EXPECT_EQ(c.addArray(none, 0), 1024);
}

TEST(CompoundArray, SmallInstanceKeepsOrderAcrossManyAdds) {
  using Small = Jy::CompoundArray<Jy::EmbeddedFenceArray<int, 4>, Jy::DynamicArray<int>>;
  Small c;
  std::vector<int> expected;
  int next = 0;
  for (int n : {1, 2, 3, 0, 5, 1}) {
    std::vector<int> chunk;
    for (int i = 0; i < n; ++i) chunk.push_back(next++);
    c.addArray(chunk.data(), n);
    expected.insert(expected.end(), chunk.begin(), chunk.end());
  }
  std::vector<int> out(static_cast<std::size_t>(c.count()));
  c.copyTo(out.data());
  EXPECT_EQ(out, expected);
  EXPECT_EQ(c.inlinePart.count, 4);
}

}  // namespace
