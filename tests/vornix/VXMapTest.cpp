/*
 * Tests the key-sorted map. Add appends an entry, returns its position and flags the map unsorted;
 * Find puts the entries in key order and clears the flag. Also covered: GetRef and Replace,
 * duplicate keys, text keys ordered by their bytes, pooled key memory, pointer keys, a randomized
 * comparison with std::map, and the fatal stop on an index outside the entries.
 */
#include "vornix/VXMap.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"
#include "vornix/VXStringPool.h"

namespace {

TEST(VXMap, FindOnAnEmptyMapAnswersMinusOne) {
  VXMap<int, int> map;
  EXPECT_EQ(map.Find(3), -1);
  // An empty map is not flagged unsorted.
  EXPECT_FALSE(map.unsorted);
}

TEST(VXMap, KeysAddedInDescendingOrderAreFoundAtTheirAscendingPositions) {
  VXMap<int, int> map;
  // Add returns the append position: key 90 lands at index 0 and key 0 at index 9.
  for (int key = 9; key >= 0; --key) EXPECT_EQ(map.Add(key * 10, key), 9 - key);
  EXPECT_TRUE(map.unsorted);
  for (int key = 0; key <= 9; ++key) {
    // After the first Find has sorted the entries, key*10 sits at index key.
    EXPECT_EQ(map.Find(key * 10), key);
    EXPECT_EQ(map.At(key).value, key);
  }
  EXPECT_FALSE(map.unsorted);
  EXPECT_EQ(map.Find(5), -1);
  EXPECT_EQ(map.Find(-1), -1);
  EXPECT_EQ(map.Find(1000), -1);
}

TEST(VXMap, GetRefAddsOnceAndReturnsTheSameValue) {
  VXMap<int, int> map;
  map.Add(1, 100);
  map.GetRef(7) = 70;
  EXPECT_EQ(map.Count(), 2);
  EXPECT_EQ(map.GetRef(7), 70);
  EXPECT_EQ(map.Count(), 2);
  EXPECT_TRUE(map.unsorted);    // a reference handed out may have been used to add
  // A new key reached through GetRef gets the value 0 and raises the count.
  EXPECT_EQ(map.GetRef(8), 0);  // default value
  EXPECT_EQ(map.Count(), 3);
}

TEST(VXMap, ReplaceOverwritesOrAdds) {
  VXMap<int, int> map;
  map.Add(2, 20);
  map.Add(1, 10);
  // Replace returns the index of the entry it overwrote.
  const std::int32_t i = map.Replace(2, 22);
  EXPECT_EQ(map.Count(), 2);
  EXPECT_EQ(map.At(i).value, 22);
  map.Replace(3, 30);
  EXPECT_EQ(map.Count(), 3);
  EXPECT_EQ(map.At(map.Find(3)).value, 30);
}

TEST(VXMap, TheSameKeyAddedTwiceKeepsTwoEntries) {
  VXMap<int, int> map;
  map.Add(5, 1);
  map.Add(4, 0);
  map.Add(5, 2);
  // Add does not look for an existing key, so both entries for key 5 are kept and Find returns one
  // of them.
  EXPECT_EQ(map.Count(), 3);
  const std::int32_t i = map.Find(5);
  ASSERT_GE(i, 0);
  EXPECT_EQ(map.At(i).key, 5);
}

TEST(VXMap, TextKeysSortBySignedBytesWithPrefixesFirst) {
  VXMap<VXStr, int> map;
  const char* const names[] = {"settings", "perm_booking", "camera", "cam", "\xC3\xA9t\xC3\xA9", "booking"};
  for (int i = 0; i < 6; ++i) map.Add(VXStr::Ref(names[i]), i);
  // Keys looked up through separate copies: the bytes decide.
  std::string probe = "camera";
  EXPECT_EQ(map.Find(VXStr(probe.data(), static_cast<std::int32_t>(probe.size()))), 3);
  // Bytes compare as signed values, so a key whose first byte is 0x80 or above counts as negative
  // and sorts before every ASCII key; "cam" sorts before "camera" because it is a prefix.
  const char* const sorted[] = {"\xC3\xA9t\xC3\xA9", "booking", "cam", "camera", "perm_booking", "settings"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(std::string(map.At(i).key.data, map.At(i).key.length), sorted[i]) << i;
  // A prefix of a stored key does not match it.
  EXPECT_EQ(map.Find(VXStr::Ref("camer")), -1);
}

TEST(VXMap, OwnedTextKeysSurviveSortingAndAreReturnedToThePool) {
  // Keys made with Set take memory from the string pool; the count after the block must equal the
  // count before it, so the map and its copy give back every key.
  const std::int32_t allocated = VXStringPool::Get().GetAllocatedCount();
  {
    VXMap<VXStr, int> map;
    for (int i = 40; i > 0; --i) {
      const std::string name = "object_" + std::to_string(i);
      VXStr key;
      key.Set(name.data(), static_cast<std::uint32_t>(name.size()));
      map.Add(key, i);
    }
    for (int i = 1; i <= 40; ++i) {
      const std::string name = "object_" + std::to_string(i);
      const std::int32_t index = map.Find(VXStr::Ref(name.c_str()));
      ASSERT_GE(index, 0) << name;
      EXPECT_EQ(map.At(index).value, i);
    }
    VXMap<VXStr, int> copy(map);
    EXPECT_EQ(copy.Count(), 40);
    // The copy holds its own key storage rather than sharing the original's.
    EXPECT_NE(copy.At(0).key.data, map.At(0).key.data);
  }
  EXPECT_EQ(VXStringPool::Get().GetAllocatedCount(), allocated);
}

TEST(VXMap, PointerKeysOrderByAddress) {
  int objects[4];
  VXMap<int*, int> map;
  map.Add(&objects[3], 3);
  map.Add(&objects[0], 0);
  map.Add(&objects[2], 2);
  EXPECT_EQ(map.At(map.Find(&objects[2])).value, 2);
  EXPECT_EQ(map.Find(&objects[1]), -1);
  // The smallest address sorts first.
  EXPECT_EQ(map.At(0).key, &objects[0]);
}

TEST(VXMap, AgreesWithAStandardMapOverRandomOperations) {
  // The fixed seed makes the 5000 steps repeatable, and with only 300 keys the replaces, removals
  // and lookups often hit existing entries.
  std::mt19937 random(1234);
  VXMap<std::int32_t, std::int32_t> map;
  std::map<std::int32_t, std::int32_t> reference;
  for (int step = 0; step < 5000; ++step) {
    const std::int32_t key = static_cast<std::int32_t>(random() % 300);
    const std::int32_t value = static_cast<std::int32_t>(random());
    switch (random() % 4) {
      case 0:
        map.Replace(key, value);
        reference[key] = value;
        break;
      case 1:
        map.GetRef(key) = value;
        reference[key] = value;
        break;
      case 2: {
        const std::int32_t index = map.Find(key);
        if (index >= 0) {
          // Entries are removed only when present, so the map and the reference change together.
          map.RemoveAt(index);
          reference.erase(key);
        }
        break;
      }
      default: {
        const std::int32_t index = map.Find(key);
        const auto it = reference.find(key);
        ASSERT_EQ(index >= 0, it != reference.end()) << step;
        if (index >= 0) {
          ASSERT_EQ(map.At(index).value, it->second) << step;
        }
      }
    }
  }
  ASSERT_EQ(map.Count(), static_cast<std::int32_t>(reference.size()));
}

TEST(VXMap, IndexOutsideTheEntriesIsTheFatalStop) {
  VXMap<int, int> map;
  map.Add(1, 1);
  // Any index outside 0 to Count-1 is a fatal stop for both At and RemoveAt.
  EXPECT_FATAL(map.At(1));
  EXPECT_FATAL(map.At(-1));
  EXPECT_FATAL(map.RemoveAt(1));
}

}  // namespace
