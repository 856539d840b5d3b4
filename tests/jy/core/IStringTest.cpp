/*
 * Tests the interned-string layer: djbHash picks one of 8192 buckets in the global repository, the
 * repository keeps one reference-counted entry per distinct text, and IString handles take and
 * release those references. The tests read the repository's counters (entryCount, referenceCount,
 * chainPosition) directly to check that each handle operation leaves them balanced. Counts are
 * compared with a value read at the start of a test, so entries held by other code do not disturb
 * the result. The last test runs two Jy::Thread workers against the same repository at once.
 */
#include "jy/core/IString.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "jy/core/Thread.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::IString;
using Jy::PureString;

// All tests go through this one global repository, so their entries and counts add to whatever is
// already interned.
Jy::IStringRepository& repo() { return Jy::istringRepository; }

TEST(DjbHash, MultipliesBy31) {
  // Worked value: starting from 5381, each step multiplies by 31 and adds the byte, so "abc" gives
  // ((5381*31+97)*31+98)*31+99 = 160401725 = 0x098F893D.
  EXPECT_EQ(Jy::djbHash("abc", 3), 0x098F893Du);
  // The low 13 bits select the bucket: 0x098F893D & 0x1FFF = 0x093D = 2365.
  EXPECT_EQ(Jy::djbHash("abc", 3) & 8191u, 2365u);
  EXPECT_EQ(Jy::djbHash("", 0), 5381u);
  // A negative length hashes as empty input and returns the starting value.
  EXPECT_EQ(Jy::djbHash("abc", -1), 5381u);
  // 0xFF is added as 255, not as -1, so char signedness cannot change the hash.
  EXPECT_EQ(Jy::djbHash("\xFF", 1), 5381u * 31u + 255u);  // bytes unsigned
}

TEST(IStringRepository, SharesOneCountedEntryPerText) {
  const std::int32_t before = repo().entryCount;
  const char* a = repo().add("abc-shared", 10);
  const char* b = repo().add("abc-shared", 10);
  EXPECT_EQ(a, b);
  EXPECT_EQ(repo().referenceCount(a), 2);
  // Two adds of one text create one entry; only the count rises.
  EXPECT_EQ(repo().entryCount, before + 1);
  EXPECT_EQ(repo().bucketCount, 8192);
  repo().drop(a);
  EXPECT_EQ(repo().referenceCount(a), 1);
  // The entry survives until the last drop, which then removes it.
  EXPECT_EQ(repo().entryCount, before + 1);
  repo().drop(b);
  EXPECT_EQ(repo().entryCount, before);
}

TEST(IStringRepository, CollidingBucketsChainNewestFirst) {
  // Two texts in one bucket with different full hashes.
  std::map<std::uint32_t, std::pair<std::string, std::uint32_t>> seen;
  std::string first, second;
  // Tries "chain0", "chain1", ... until two texts land in the same bucket with different full
  // hashes, so the chain, not the hash, tells them apart.
  for (int i = 0; second.empty(); ++i) {
    const std::string text = "chain" + std::to_string(i);
    const std::uint32_t h = Jy::djbHash(text.data(), static_cast<int>(text.size()));
    const auto it = seen.find(h & 8191u);
    if (it != seen.end() && it->second.second != h) {
      first = it->second.first;
      second = text;
    } else {
      seen[h & 8191u] = {text, h};
    }
  }
  IString a(PureString(first.c_str()));
  IString b(PureString(second.c_str()));
  EXPECT_NE(a, b);
  // b was interned after a, so it heads the bucket's chain at position 0 and a moves to 1.
  EXPECT_EQ(repo().chainPosition(b.chars), 0);
  EXPECT_EQ(repo().chainPosition(a.chars), 1);
  EXPECT_EQ(a, PureString(first.c_str()));
  EXPECT_EQ(b, PureString(second.c_str()));
}

TEST(IString, EmptyAndNullHandles) {
  const char e1[1] = {0};
  const char e2[1] = {0};
  IString a(PureString(e1, 0));
  IString b(PureString(e2, 0));
  EXPECT_FALSE(a.isNull());
  // Two separate empty buffers intern to the same entry, so the handles compare equal.
  EXPECT_EQ(a, b);  // all empty texts share one entry
  EXPECT_EQ(a.length(), 0);
  EXPECT_TRUE(a == PureString(e1, 0));
  // An empty text and a null PureString are different: the empty handle is not null.
  EXPECT_FALSE(a == PureString());

  IString null;
  EXPECT_TRUE(null == PureString());
  EXPECT_FALSE(null == PureString(e1, 0));
  // A null handle equals a null pointer, so != is false.
  EXPECT_FALSE(null != static_cast<const char*>(nullptr));
  EXPECT_TRUE(a != static_cast<const char*>(nullptr));
  EXPECT_EQ(null.length(), 0);
}

TEST(IString, AssignmentCountsReferences) {
  IString a(PureString("handle-count"));
  const char* chars = a.chars;
  EXPECT_EQ(repo().referenceCount(chars), 1);
  {
    IString b(a);
    EXPECT_EQ(repo().referenceCount(chars), 2);
    IString c;
    c = b;
    EXPECT_EQ(repo().referenceCount(chars), 3);
    IString& alias = c;
    // Self-assignment must not drop the reference before taking it again, or the count would fall
    // and the entry could be freed.
    c = alias;  // self-assignment
    EXPECT_EQ(repo().referenceCount(chars), 3);
    c.set("handle-count", 12);  // its own text
    EXPECT_EQ(repo().referenceCount(chars), 3);
    // The PureString points into the handle's own entry; setting it must not free that entry
    // before reading the text.
    c = PureString(c.chars, c.length());  // text inside its own entry
    EXPECT_EQ(repo().referenceCount(chars), 3);
    // A move hands the reference over instead of adding one, so the count stays at 3.
    IString moved(std::move(c));
    EXPECT_EQ(repo().referenceCount(chars), 3);
  }
  EXPECT_EQ(repo().referenceCount(chars), 1);
}

TEST(IString, SettingANewTextReleasesTheOldEntryAfterwards) {
  const std::int32_t before = repo().entryCount;
  IString a(PureString("old-text"));
  EXPECT_EQ(repo().entryCount, before + 1);
  a = PureString("new-text");
  // The count is unchanged because "new-text" was added and "old-text", at its last reference, was
  // removed.
  EXPECT_EQ(repo().entryCount, before + 1);  // the old entry went with its last reference
  EXPECT_EQ(a, "new-text");
  a = PureString();
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(repo().entryCount, before);
}

TEST(IString, ComparesTextNotPointers) {
  IString a(PureString("compare-me"));
  const std::string other = "compare-me";
  EXPECT_TRUE(a == PureString(other.c_str()));
  EXPECT_TRUE(a != "compare-m");
  EXPECT_TRUE(a != "compare-me!");
  EXPECT_FALSE(a != "compare-me");
  EXPECT_EQ(a.view(), "compare-me");
  EXPECT_EQ(a.hash(), Jy::djbHash("compare-me", 10));
}

// Each thread interns and releases the same names many times; the entries
// and counts must come out exactly as they went in. Both threads start at
// once, so in a fresh process they also race for the very first interning.
struct InternWork {
  // Shared read-only by both workers; only ready is written.
  const std::vector<std::string>* names;
  int rounds;
  std::atomic<int>* ready;
};

void internMany(void* p) {
  const auto* work = static_cast<InternWork*>(p);
  work->ready->fetch_add(1);
  // Spins until both workers have incremented ready, so their interning starts at the same moment.
  while (work->ready->load() < 2) {
  }
  std::vector<IString> held;
  for (int r = 0; r < work->rounds; ++r) {
    for (const std::string& name : *work->names) {
      IString h(PureString(name.c_str()));
      // The copy adds a second reference per name, so each round both adds and, when held is
      // cleared, drops counts under contention.
      IString copy = h;
      held.push_back(std::move(copy));
    }
    // Clearing past 64 handles releases references while the other thread may still be adding the
    // same names.
    if (held.size() > 64) held.clear();
  }
}

TEST(IStringRepository, TwoThreadsInterningTheSameNames) {
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("concurrent-name-" + std::to_string(i));
  const std::int32_t before = repo().entryCount;

  std::atomic<int> ready{0};
  InternWork work{&names, 300, &ready};
  Jy::Thread t1, t2;
  ASSERT_EQ(t1.create(&internMany, &work), 0);
  ASSERT_EQ(t2.create(&internMany, &work), 0);
  t1.join();
  t2.join();

  EXPECT_EQ(repo().bucketCount, 8192);
  // Both workers have joined and their handles are destroyed, so every entry they created must be
  // gone.
  EXPECT_EQ(repo().entryCount, before);  // every reference was released
  IString a(PureString(names[0].c_str()));
  IString b(PureString(names[0].c_str()));
  EXPECT_EQ(a.chars, b.chars);
  // After the race the name still maps to one shared entry, counted once per live handle.
  EXPECT_EQ(repo().referenceCount(a.chars), 2);
}

}  // namespace
