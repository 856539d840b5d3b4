// The identity index beside the model tables: answers equal a direct
// search however the table grew and shrank, the first of equal entries
// wins, and null is never found.
#include "jy/scene/PositionIndex.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Random.h"

namespace {

std::int32_t direct(const std::vector<const int*>& table, const int* key) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == key) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t indexed(Jy::PositionIndex& index, const std::vector<const int*>& table, const int* key) {
  return index.find(table.data(), static_cast<std::int32_t>(table.size()), key,
                    [](const int* p) -> const void* { return p; });
}

TEST(PositionIndex, AnswersAsADirectSearchThroughGrowingAndShrinking) {
  std::vector<int> objects(3000);
  std::vector<const int*> table;
  Jy::PositionIndex index;
  Jy::FastRandom random(3);
  for (int round = 0; round < 4000; ++round) {
    const std::uint32_t r = random.step() >> 8;
    const int* object = &objects[r % objects.size()];
    switch ((r >> 12) % 8) {
      case 0:
        // Taken out (positions after it move down).
        if (!table.empty()) table.erase(table.begin() + static_cast<long>(r % table.size()));
        break;
      case 2:
        if (r % 97 == 0) table.clear();
        break;
      default:
        // Added once, the way the tables add.
        if (indexed(index, table, object) < 0) table.push_back(object);
        break;
    }
    const int* probe = &objects[(r >> 3) % objects.size()];
    ASSERT_EQ(indexed(index, table, probe), direct(table, probe)) << round;
  }
}

TEST(PositionIndex, TheFirstOfEqualEntriesWinsAndNullIsNeverFound) {
  int a = 0, b = 0;
  std::vector<const int*> table(40, &b);
  table[7] = &a;
  table[30] = &a;
  table[3] = nullptr;
  Jy::PositionIndex index;
  EXPECT_EQ(indexed(index, table, &a), 7);
  EXPECT_EQ(indexed(index, table, &b), 0);
  EXPECT_EQ(indexed(index, table, nullptr), -1);
}

}  // namespace
