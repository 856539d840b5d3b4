/*
 * Checks a chained hash map whose bucket table grows one bucket at a time. Init sizes the table,
 * each insert past the load limit splits one bucket, and lookups must still find every key after
 * the splits. The chain helper walks a bucket through the map's head and next-entry getters, so
 * tests can see exactly which keys sit in which bucket. Other tests cover slot reuse after Remove,
 * growth of the entry array, copying, iteration, Destroy and DeleteAll, Union, default values, and
 * the hashes used for integer, pointer and text keys.
 */
#include "platformlib/core/HashMap.h"

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "jy/core/String.h"

namespace {

using PlatformLib::HashMap;
// End-of-chain marker: an empty bucket's head holds it, and the walk in chain stops when a next
// link returns it.
constexpr std::uint32_t kNone = HashMap<int, int>::kNone;

// The keys of one bucket's chain, in chain order.
template <class K, class V>
std::vector<K> chain(const HashMap<K, V>& map, std::uint32_t bucket) {
  std::vector<K> keys;
  // Entries are linked by slot index, not by pointer: the head gives the first slot and each
  // GetEntryNext gives the following one.
  for (std::uint32_t i = map.GetBucketHead(bucket); i != kNone; i = map.GetEntryNext(i)) {
    keys.push_back(map.GetEntryKey(i));
  }
  return keys;
}

TEST(HashMap, InitRoundsUpToAPowerOfTwoOfAtLeast32) {
  struct Case {
    std::uint32_t n, buckets, level;
  };
  // Requests below 32, including 0, still get 32 buckets, 33 rounds up to 64 and 1000 to 1024, and
  // the level is the exponent, so 1024 gives 10. Bucket, index and entry capacities all start
  // equal.
  for (const Case& c :
       {Case{1, 32, 5}, Case{32, 32, 5}, Case{33, 64, 6}, Case{0, 32, 5}, Case{1000, 1024, 10}}) {
    HashMap<int, int> map;
    map.Init(c.n);
    EXPECT_EQ(map.GetBucketCount(), c.buckets) << c.n;
    EXPECT_EQ(map.GetIndexCapacity(), c.buckets) << c.n;
    EXPECT_EQ(map.GetEntryCapacity(), c.buckets) << c.n;
    EXPECT_EQ(map.GetLevel(), c.level) << c.n;
  }
}

TEST(HashMap, SmallIntegersAreTheirOwnHash) {
  HashMap<std::uint16_t, int> map;
  map[5] = 1;
  // The identity hash with 32 buckets puts key 5 in bucket 5.
  EXPECT_EQ(map.FindBlock(5), 5u);
  EXPECT_EQ(chain(map, 5), std::vector<std::uint16_t>{5});
  // Negative 32-bit keys use their bit pattern.
  EXPECT_EQ(PlatformLib::HashMapKey<std::int32_t>::Hash(-1), 0xFFFFFFFFu);
}

TEST(HashMap, TheTwentySixthUsedSlotSplitsBucketZero) {
  HashMap<std::uint32_t, int> map;
  // Keys 0, 32, 64, ... all land in bucket 0 of 32.
  for (std::uint32_t k = 0; k < 25; ++k) map[k * 32] = static_cast<int>(k);
  // 25 used slots are within the limit: 32 × 4 = 128 is at least 25 × 5 = 125, so no split has
  // happened yet.
  EXPECT_EQ(map.GetBucketCount(), 32u);
  EXPECT_EQ(map.GetLevel(), 5);
  EXPECT_EQ(chain(map, 0).size(), 25u);

  // The 26th slot breaks the limit (26 × 5 = 130 > 128), so bucket 0 splits: the count becomes 33,
  // the index table doubles to 64 and the level rises to 6.
  map[25 * 32] = 25;
  EXPECT_EQ(map.GetBucketCount(), 33u);
  EXPECT_EQ(map.GetIndexCapacity(), 64u);
  EXPECT_EQ(map.GetLevel(), 6);
  // Keys with bit 5 set moved to bucket 32 (k * 32 & 63 == 32 for odd k);
  // the others stayed in bucket 0 in their order (newest first).
  std::vector<std::uint32_t> stay, moved;
  for (std::uint32_t k : chain(map, 0)) stay.push_back(k);
  for (std::uint32_t k : chain(map, 32)) moved.push_back(k);
  std::vector<std::uint32_t> expectStay;
  // Even k keep bit 5 clear, for example 2 × 32 = 64 and 64 & 63 = 0, so the keys 768, 704, and so
  // on down to 0 remain.
  for (int k = 24; k >= 0; k -= 2) expectStay.push_back(static_cast<std::uint32_t>(k) * 32);
  EXPECT_EQ(stay, expectStay);
  // The odd k from 1 to 25 give 13 moved keys.
  EXPECT_EQ(moved.size(), 13u);
  for (std::uint32_t k : moved) EXPECT_EQ(k & 63, 32u);
  for (std::uint32_t k = 0; k <= 25; ++k) EXPECT_EQ(map[k * 32], static_cast<int>(k));
  // Every other bucket is untouched and every key is found in its block.
  for (std::uint32_t b = 1; b < 32; ++b) EXPECT_TRUE(chain(map, b).empty());
}

TEST(HashMap, SplittingKeepsEveryKeyFindable) {
  HashMap<std::uint64_t, std::uint64_t> map;
  std::mt19937_64 random(7);
  std::map<std::uint64_t, std::uint64_t> model;
  // Seed 7 makes the run repeatable. Keys range over 0 to 2999, about one step in four is a
  // removal, and std::map serves as the model.
  for (int i = 0; i < 5000; ++i) {
    const std::uint64_t key = random() % 3000;
    if (random() % 4 == 0) {
      std::uint64_t removed = 0;
      const bool had = model.erase(key) == 1;
      EXPECT_EQ(map.Remove(key, removed), had);
    } else {
      map[key] = key * 3;
      model[key] = key * 3;
    }
  }
  EXPECT_EQ(map.GetSize(), model.size());
  for (const auto& [key, value] : model) {
    std::uint64_t found = 0;
    ASSERT_TRUE(map.Find(key, found)) << key;
    EXPECT_EQ(found, value);
    // Each key sits in the bucket its hash picks now.
    const std::vector<std::uint64_t> keys = chain(map, map.FindBlock(key));
    // Splits move keys between buckets, so each key must sit in the chain of the bucket that
    // FindBlock gives after all the splits.
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end());
  }
  // Split trigger: buckets × 0.8 is at least the used slots.
  EXPECT_GE(map.GetBucketCount() * 4, map.GetUsed() * 5);
}

TEST(HashMap, TextKeysCompareByTheirBytes) {
  HashMap<Jy::String, int> map;
  map[Jy::String("table")] = 3;
  char buffer[] = "a table!";
  // This five-byte view into the middle of a larger buffer has no terminator after the 'e' and
  // must match the stored String by its bytes alone.
  const Jy::PureString view(buffer + 2, 5);
  EXPECT_EQ(map.FindPosition(view), map.FindPosition(Jy::String("table")));
  int value = 0;
  EXPECT_TRUE(map.Find(view, value));
  EXPECT_EQ(value, 3);
  // Writing through the view updates the existing entry instead of adding a second key.
  map[view] = 4;
  EXPECT_EQ(map.GetSize(), 1u);
  EXPECT_EQ(map[Jy::String("table")], 4);
  // One-at-a-time hash of "a" (reference value).
  EXPECT_EQ(PlatformLib::HashMapKey<Jy::PureString>::Hash(Jy::PureString("a")), 0xCA2E9442u);
}

TEST(HashMap, RemoveFreesTheSlotForTheNextInsert) {
  HashMap<int, std::string> map;
  map[3] = "three";
  map[4] = "four";
  // The slot is remembered so the test can show that the freed slot is handed out again.
  const std::uint32_t slot = map.FindPosition(3);
  std::string out = "untouched";
  EXPECT_FALSE(map.Remove(99, out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(map.Remove(3, out));
  EXPECT_EQ(out, "three");
  // Key 3 was alone in bucket 3, so removing it empties that chain.
  EXPECT_EQ(map.GetBucketHead(3), kNone);
  EXPECT_EQ(map.GetSize(), 1u);
  map[40] = "forty";
  // Key 40 takes the slot that key 3 gave up, so the used count is 2 rather than 3.
  EXPECT_EQ(map.FindPosition(40), slot);
  EXPECT_EQ(map.GetUsed(), 2u);
}

TEST(HashMap, IteratingAfterRemovalsVisitsEachLiveEntryOnce) {
  HashMap<int, int> map;
  // Multiples of 7 up to 1393 spread over many buckets, and removing every third i leaves holes
  // that the iterator must skip.
  for (int i = 0; i < 200; ++i) map[i * 7] = i;
  for (int i = 0; i < 200; i += 3) map.Remove(i * 7);
  std::multiset<int> seen;
  for (HashMap<int, int>::Iterator it(map); it.IsValid(); it.Next()) seen.insert(it.GetKey());
  std::multiset<int> expected;
  for (int i = 0; i < 200; ++i) {
    if (i % 3 != 0) expected.insert(i * 7);
  }
  EXPECT_EQ(seen, expected);
  HashMap<int, int> empty;
  // An empty map yields an iterator that is invalid from the start.
  EXPECT_FALSE((HashMap<int, int>::Iterator(empty).IsValid()));
}

TEST(HashMap, GrowingTheEntryArrayKeepsFreeSlotsAndValues) {
  HashMap<int, std::string> map;
  // 32 inserts fill the initial entry capacity of 32 exactly.
  for (int i = 0; i < 32; ++i) map[i] = std::to_string(i);
  map.Remove(5);
  map.Remove(9);
  EXPECT_EQ(map.GetEntryCapacity(), 32u);
  for (int i = 100; i < 103; ++i) map[i] = std::to_string(i);  // reuses 9 and 5, then grows
  // The third new key finds no free slot, so the capacity grows by half, from 32 to 48. Used is 30
  // live plus 3 new, which gives 33.
  EXPECT_EQ(map.GetEntryCapacity(), 48u);
  EXPECT_EQ(map.GetUsed(), 33u);
  for (int i = 0; i < 32; ++i) {
    if (i == 5 || i == 9) {
      EXPECT_FALSE(map.Contains(i));
    } else {
      EXPECT_EQ(map[i], std::to_string(i));
    }
  }
  EXPECT_EQ(map[102], "102");
}

TEST(HashMap, CopyIsIndependentAndKeepsFreeSlots) {
  HashMap<int, std::string> map;
  for (int i = 0; i < 40; ++i) map[i] = std::to_string(i);
  const std::uint32_t freedSlot = map.FindPosition(7);
  map.Remove(7);
  // The copy is made after a removal, so it inherits the freed slot of key 7 along with the 39
  // live entries.
  HashMap<int, std::string> copy(map);
  map[1] = "changed";
  EXPECT_EQ(copy[1], "1");
  EXPECT_EQ(copy.GetSize(), 39u);
  copy[500] = "reuses";
  // The copy's first insert reuses the slot index that key 7 held in the original.
  EXPECT_EQ(copy.FindPosition(500), freedSlot);
}

TEST(HashMap, DefaultValueAndDestroyThenReuse) {
  HashMap<int, int> map;
  // operator[] on a missing key inserts it with the default value, which is 0 for int until
  // SetDefaultValue changes it.
  EXPECT_EQ(map[1], 0);
  map.SetDefaultValue(-1);
  EXPECT_EQ(map[2], -1);
  map.Destroy();
  EXPECT_EQ(map.GetSize(), 0u);
  EXPECT_FALSE(map.Contains(1));
  map[3] = 9;  // a destroyed map starts over
  // The map is set up again with the minimum of 32 buckets.
  EXPECT_EQ(map.GetBucketCount(), 32u);
  EXPECT_EQ(map[3], 9);
}

TEST(HashMap, UnionTakesTheOtherValueOnceForSharedKeys) {
  HashMap<int, int> a;
  HashMap<int, int> b;
  a[1] = 10;
  a[2] = 20;
  b[2] = 200;
  b[3] = 300;
  // Key 2 exists in both maps: b's 200 replaces a's 20 and the size stays at 3.
  a.Union(b);
  EXPECT_EQ(a.GetSize(), 3u);
  EXPECT_EQ(a[2], 200);
  EXPECT_EQ(a[3], 300);
  a.Remove(2);
  // One Remove clears key 2, so Union left no second entry for it.
  EXPECT_FALSE(a.Contains(2));
}

TEST(HashMap, DeleteAllDeletesOwnedValues) {
  static int deleted = 0;
  struct Owned {
    ~Owned() { ++deleted; }
  };
  HashMap<int, Owned*> map;
  for (int i = 0; i < 50; ++i) map[i] = new Owned;
  // With 50 used slots the table had split to at least 63 buckets under the 4:5 rule, yet
  // DeleteAll deletes every value and returns it to 32.
  map.DeleteAll();
  EXPECT_EQ(deleted, 50);
  EXPECT_EQ(map.GetSize(), 0u);
  EXPECT_EQ(map.GetBucketCount(), 32u);
}

TEST(HashMap, SixtyFourBitAndPointerKeysHashTheirEightBytes) {
  const std::uint64_t key = 0x0102030405060708ull;
  const unsigned char bytes[8] = {8, 7, 6, 5, 4, 3, 2, 1};
  // The 64-bit hash runs over the key's bytes from least to most significant, which is the order
  // listed in bytes.
  EXPECT_EQ(PlatformLib::HashMapKey<std::uint64_t>::Hash(key), PlatformLib::OneAtATimeHash(bytes, 8));
  HashMap<const void*, int> map;
  int a = 0, b = 0;
  map[&a] = 1;
  map[&b] = 2;
  EXPECT_EQ(map[&a], 1);
  EXPECT_EQ(map[&b], 2);
}

}  // namespace
