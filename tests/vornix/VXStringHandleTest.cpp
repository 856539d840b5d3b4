/*
 * Exercises the pooled text storage behind the VXStr and VXUcs2 handles. VXStringPool hands out
 * buffers from size classes kept on last-in-first-out free lists, sends larger requests to the
 * heap, and counts live buffers and heap buffers. The handles either refer to outside text or own
 * a pool buffer with a terminator. Several tests read a pool counter at their start and compare
 * against it at the end, so every buffer they take must be given back before they finish, since
 * all tests share the one pool.
 */
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"
#include "vornix/VXStr.h"
#include "vornix/VXStringPool.h"
#include "vornix/VXUcs2.h"

namespace {

std::string text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

std::u16string units(const VXUcs2& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.data), static_cast<std::size_t>(s.length));
}

struct PoolClassCase {
  std::uint32_t size;
  std::uint32_t terminator;
  std::uint32_t expectedClass;
};

// Rows trace the class edges: 15 + 1 = 16 bytes still fits class 0, while 16 + 1 = 17 moves to
// class 1. 127 + 1 = 128 is the last size of class 3, and 128 + 1 goes to class 4, which the later
// tests see served from the heap. The last row must land in class 4 even though 0xFFFFFFFF + 2
// does not fit in 32 bits.
TEST(VXStringPool, ChoosesTheSmallestClassThatHoldsTextAndTerminator) {
  const PoolClassCase cases[] = {
      {1, 1, 0},   {15, 1, 0},  {16, 1, 1},  {31, 1, 1},  {32, 1, 2},
      {127, 1, 3}, {128, 1, 4}, {126, 2, 3}, {128, 2, 4}, {0xFFFFFFFFu, 2, 4},
  };
  for (const PoolClassCase& c : cases) {
    EXPECT_EQ(VXStringPool::ClassOf(c.size, c.terminator), c.expectedClass) << c.size << "+" << c.terminator;
  }
}

// All four requests of 11 to 15 bytes fall in class 0, so freeing a then b leaves b on top and the
// next two allocations come back in reverse order. Free takes the same size and terminator as
// Alloc so it can find the class again.
TEST(VXStringPool, ReusesTheLastFreedBufferOfAClassAndCountsHeapBuffers) {
  VXStringPool& pool = VXStringPool::Get();
  const std::int32_t allocated = pool.GetAllocatedCount();
  const std::int32_t heap = pool.GetHeapCount();

  void* a = pool.Alloc(10, 1);
  void* b = pool.Alloc(12, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.GetAllocatedCount(), allocated + 2);
  pool.Free(a, 10, 1);
  pool.Free(b, 12, 1);
  EXPECT_EQ(pool.Alloc(14, 1), b);  // last in, first out
  EXPECT_EQ(pool.Alloc(3, 1), a);
  pool.Free(a, 3, 1);
  pool.Free(b, 14, 1);

  void* big = pool.Alloc(200, 1);
  EXPECT_EQ(pool.GetHeapCount(), heap + 1);
  std::memset(big, 'x', 201);  // the whole request is usable
  pool.Free(big, 200, 1);
  EXPECT_EQ(pool.GetHeapCount(), heap);
  EXPECT_EQ(pool.GetAllocatedCount(), allocated);

  const std::int32_t before = pool.GetAllocatedCount();
  // Together these two calls must leave the live count unchanged.
  EXPECT_NE(pool.Alloc(0, 1), nullptr);
  pool.Free(nullptr, 5, 1);
  EXPECT_EQ(pool.GetAllocatedCount(), before);
}

TEST(VXStringPool, ClassBuffersDoNotOverlap) {
  VXStringPool& pool = VXStringPool::Get();
  // Each 20 + 1 = 21 byte request takes a 32-byte class 1 buffer. At 65536 / 32 = 2048 buffers per
  // block, 5000 buffers need three blocks.
  constexpr int kCount = 5000;  // more than one 64 KiB block of 32-byte buffers
  std::unique_ptr<unsigned char*[]> buffers(new unsigned char*[kCount]);
  for (int i = 0; i < kCount; ++i) {
    buffers[i] = static_cast<unsigned char*>(pool.Alloc(20, 1));
    // Each buffer gets its own fill byte; if two buffers shared memory, the later fill would show
    // when the earlier one is read back.
    std::memset(buffers[i], i & 0xFF, 21);
  }
  for (int i = 0; i < kCount; ++i) {
    for (int j = 0; j < 21; ++j) ASSERT_EQ(buffers[i][j], i & 0xFF) << i;
  }
  for (int i = 0; i < kCount; ++i) pool.Free(buffers[i], 20, 1);
}

// A zero length never takes a pool buffer. The handle points at the shared kEmptyText, and Clear
// takes it back to kEmpty.
TEST(VXStr, ZeroLengthTextIsAReferenceToTheSharedEmptyText) {
  const std::int32_t allocated = VXStringPool::Get().GetAllocatedCount();
  VXStr s;
  EXPECT_EQ(s.kind, VXStr::kEmpty);
  s.Set("abc", 0);
  EXPECT_EQ(s.kind, VXStr::kReference);
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.data, VXStr::kEmptyText);
  s.Clear();
  EXPECT_EQ(s.kind, VXStr::kEmpty);
  EXPECT_EQ(VXStringPool::Get().GetAllocatedCount(), allocated);
}

// Inside the scope two owned buffers are live: one per owned copy, and none for the references or
// the move. The destructors at the closing brace must return both.
TEST(VXStr, CopiesReferencesAsReferencesAndOwnedTextIntoNewBuffers) {
  const std::int32_t allocated = VXStringPool::Get().GetAllocatedCount();
  static const char kLiteral[] = "Timer";
  {
    const VXStr ref = VXStr::Ref(kLiteral);
    VXStr copy = ref;
    EXPECT_EQ(copy.kind, VXStr::kReference);
    EXPECT_EQ(copy.data, kLiteral);
    copy.Clear();
    EXPECT_EQ(ref.data, kLiteral);
    EXPECT_EQ(VXStringPool::Get().GetAllocatedCount(), allocated);

    VXStr owned;
    owned.Set("Flipper", 7);
    EXPECT_EQ(owned.kind, VXStr::kOwned);
    EXPECT_EQ(owned.data[7], '\0');
    VXStr second(owned);
    EXPECT_EQ(second.kind, VXStr::kOwned);
    EXPECT_NE(second.data, owned.data);
    EXPECT_EQ(text(second), "Flipper");
    EXPECT_EQ(VXStringPool::Get().GetAllocatedCount(), allocated + 2);

    VXStr moved(std::move(second));
    EXPECT_EQ(text(moved), "Flipper");
    EXPECT_EQ(second.kind, VXStr::kEmpty);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(VXStringPool::Get().GetAllocatedCount(), allocated + 2);
  }
  EXPECT_EQ(VXStringPool::Get().GetAllocatedCount(), allocated);
}

// Set must copy from the source before it gives back the old buffer, because here the source lies
// inside that buffer. "world" is the 5 bytes at offset 6.
TEST(VXStr, SettingFromItsOwnBufferKeepsTheText) {
  VXStr s;
  s.Set("hello world", 11);
  s.Set(s.data + 6, 5);  // a part of the buffer it is about to give back
  EXPECT_EQ(text(s), "world");

  VXStr t;
  t.Set("abcdef", 6);
  const VXStr part(t.data + 2, 3);  // a reference into t's buffer
  // Although part only refers into t's buffer, t must end up owning a fresh copy of "cde" rather
  // than pointing into memory it released.
  t.Set(part);
  EXPECT_EQ(text(t), "cde");
  EXPECT_EQ(t.kind, VXStr::kOwned);

  VXStr u;
  u.Set("xyz", 3);
  u.Attach(u.data + 1, 2);
  EXPECT_EQ(text(u), "yz");
  const VXStr& same = u;
  u = same;
  EXPECT_EQ(text(u), "yz");
}

TEST(VXStr, NullSourcesLeaveTheHandleEmpty) {
  VXStr s;
  s.Set("abc");
  s.Set(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.kind, VXStr::kEmpty);
  s.Set("abc", 3);
  s.Set(Jy::PureUcs2());
  EXPECT_EQ(s.kind, VXStr::kEmpty);
  EXPECT_EQ(VXStr::Ref(nullptr).kind, VXStr::kEmpty);
  EXPECT_EQ(VXStr(nullptr, 4).length, 0);
}

// GetBuffer(4) hands out an owned buffer of 5 bytes, with the terminator already at index 4, for
// the caller to fill. A request for 0 returns null and leaves a zero-length reference.
TEST(VXStr, GetBufferHandsOutATerminatedOwnedBuffer) {
  VXStr s;
  char* buffer = s.GetBuffer(4);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer[4], '\0');
  std::memcpy(buffer, "ramp", 4);
  EXPECT_EQ(text(s), "ramp");
  EXPECT_EQ(s.kind, VXStr::kOwned);
  EXPECT_EQ(s.GetBuffer(0), nullptr);
  EXPECT_EQ(s.kind, VXStr::kReference);
  EXPECT_EQ(s.length, 0);
}

// A is 1 byte, e acute 2 and the euro sign 3, so 6 bytes decode to 3 units plus a terminator.
// view() lets VXStr encode those units back into the same bytes.
TEST(VXUcs2, Utf8RoundTripKeepsOneUnitPerCharacter) {
  const char utf8[] = "A\xC3\xA9\xE2\x82\xAC";  // A, e acute, euro: 3 characters in 6 bytes
  VXUcs2 u;
  u.Set(utf8);
  ASSERT_EQ(u.length, 3);
  EXPECT_EQ(units(u), u"A\u00e9\u20ac");
  EXPECT_EQ(u.data[3], 0);
  VXStr back;
  back.Set(u.view());
  EXPECT_EQ(text(back), std::string(utf8));

  const char five[] = "a\xC3\xA9\xC3\xA9";  // 3 characters in 5 bytes
  u.Set(five, 5);
  EXPECT_EQ(u.length, 3);
  back.Set(u.view());
  EXPECT_EQ(back.length, 5);
  EXPECT_EQ(text(back), std::string(five));
}

struct DecodeCase {
  std::string bytes;
  std::u16string expected;
};

// A cut, stray or over-long sequence becomes a single U+FFFD, and decoding goes on after it, as
// the 'x' shows. A complete four-byte sequence becomes two surrogate units.
TEST(VXUcs2, MalformedOrCutUtf8NeverReadsPastTheEnd) {
  const DecodeCase cases[] = {
      {"A\xC3", u"A\ufffd"},                  // lead byte at the end
      {"\xE2\x82", u"\ufffd"},                // three-byte sequence cut
      {"\xF0\x9F\x98\x80!", u"\U0001F600!"},  // above U+FFFF: a surrogate pair
      {"\xF0\x9F\x98", u"\ufffd"},            // four-byte sequence cut
      {"\x80x", u"\ufffdx"},                  // stray continuation byte
      {"\xC0\xAF", u"\ufffd"},                // over-long form
      {"", u""},
  };
  for (const DecodeCase& c : cases) {
    // An exact-size heap copy: a read past the end is a sanitizer fault.
    std::unique_ptr<char[]> exact(new char[c.bytes.size() + 1]);
    std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
    VXUcs2 u;
    u.Set(exact.get(), static_cast<std::uint32_t>(c.bytes.size()));
    EXPECT_EQ(units(u), c.expected) << c.bytes.size();
  }
}

// UCS-2 takes 2 bytes per unit plus a 2-byte terminator. 63 units need 128 bytes, the top of class
// 3, while 64 units need 130 and go to the heap until Clear.
TEST(VXUcs2, SixtyThreeUnitsFitTheLargestClassAndSixtyFourGoToTheHeap) {
  VXStringPool& pool = VXStringPool::Get();
  const std::int32_t heap = pool.GetHeapCount();
  std::u16string long64(64, u'x');
  VXUcs2 u;
  u.Set(reinterpret_cast<const std::uint16_t*>(long64.data()), 63);
  EXPECT_EQ(pool.GetHeapCount(), heap);
  u.Set(reinterpret_cast<const std::uint16_t*>(long64.data()), 64);
  EXPECT_EQ(pool.GetHeapCount(), heap + 1);
  EXPECT_EQ(u.data[64], 0);
  u.Clear();
  EXPECT_EQ(pool.GetHeapCount(), heap);
}

TEST(VXUcs2, CharactersAboveU0000FFFFSurviveTheRoundTripThroughUtf8) {
  // A saved UTF-16 value is stored as UTF-8 and read back with Set.
  const char utf8[] = "x\xF0\x9F\x98\x80\xF0\x90\x80\x80";  // x, U+1F600, U+10000
  // The supplementary characters decode to surrogate pairs. Encoding must join each pair back into
  // one four-byte sequence, or the second Set would not rebuild the same units.
  VXUcs2 wide;
  wide.Set(utf8);
  EXPECT_EQ(units(wide), u"x\U0001F600\U00010000");
  EXPECT_EQ(wide.data[wide.length], 0);
  VXStr saved;
  saved.Set(wide.view());
  VXUcs2 loaded;
  loaded.Set(saved.data, static_cast<std::uint32_t>(saved.length));
  EXPECT_EQ(units(loaded), units(wide));
}

TEST(VXStr, RefersToAnEmbeddedStringWithoutCopying) {
  Jy::EmbeddedString<32> name;
  name.format("%n%n", Jy::PureString("Lamp"), 7);
  const std::int32_t allocated = VXStringPool::Get().GetAllocatedCount();
  // Ref points straight at the embedded buffer, so the pool count stays put, and the reference
  // lasts only as long as name.
  const VXStr ref = VXStr::Ref(name);
  EXPECT_EQ(ref.kind, VXStr::kReference);
  EXPECT_EQ(ref.data, name.data);
  EXPECT_EQ(text(ref), "Lamp7");
  EXPECT_EQ(VXStringPool::Get().GetAllocatedCount(), allocated);
}

TEST(VXStr, CopyingAHandleOfAnUnknownKindIsTheFatalStop) {
  VXStr broken = VXStr::Ref("abc");
  broken.kind = 3;
  VXStr target;
  // Set dispatches on the source's kind. A value outside the known kinds must reach the fatal stop
  // for both handle types.
  EXPECT_FATAL(target.Set(broken));
  VXUcs2 brokenWide;
  brokenWide.kind = 7;
  VXUcs2 wideTarget;
  EXPECT_FATAL(wideTarget.Set(brokenWide));
  broken.kind = VXStr::kReference;  // let it go quietly
}

// The cleanup frees every pooled text, those of the type descriptors other
// tests of this program set up included: it runs in a child process.
TEST(VXStringPoolDeathTest, IsAMemoryHolderAndUsableAgainAfterShutdown) {
  VXStringPool& pool = VXStringPool::Get();
  ShutdownHandler* holders = ShutdownHandler::Get();
  ASSERT_NE(holders, nullptr);
  EXPECT_TRUE(holders->Contains(&pool));
  // Freeing one 21-byte buffer puts it on the class 1 free list, so the child can show that
  // cleanup empties that list and the live count, and that a later Set gets fresh blocks.
  pool.Free(pool.Alloc(20, 1), 20, 1);
  ASSERT_GT(pool.GetFreeCount(1), 0);
  EXPECT_EXIT(
      {
        VXStringPool::CleanupGlobalMemory();
        const std::int32_t freeCount = pool.GetFreeCount(1);
        const std::int32_t allocated = pool.GetAllocatedCount();
        VXStr again;
        again.Set("fresh blocks", 12);
        std::fprintf(stderr, "free %d, allocated %d, text \"%s\"\n", freeCount, allocated,
                     text(again).c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "free 0, allocated 0, text \"fresh blocks\"");
}

// The loader thread builds a table's names while the main thread makes and
// drops texts of its own: every buffer goes to one handle only.
TEST(VXStringPool, TwoThreadsMakeAndClearPooledStringsTogether) {
  const std::int32_t allocated = VXStringPool::Get().GetAllocatedCount();
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  // Both threads run this lambda and spin on go so that they start together. n = 1 + round * 7 %
  // 150 spans 1 to 150: round 2 gives 15 (16 bytes, class 0), and round 19 gives 134 (135 bytes,
  // heap). A foreign mark, a wrong length or a wrong first unit counts as wrong. The vectors
  // release every buffer when the lambda ends, which the final count checks.
  auto work = [&](char mark) {
    while (!go.load()) {
    }
    std::vector<VXStr> held(64);
    std::vector<VXUcs2> wide(16);
    for (int round = 0; round < 4000; ++round) {
      const std::uint32_t n = 1 + static_cast<std::uint32_t>(round * 7 % 150);  // every class and the heap
      std::string want(n, mark);
      VXStr& slot = held[static_cast<std::size_t>(round) % held.size()];
      slot.Set(want.data(), n);
      if (text(slot) != want) ++wrong;
      if (round % 5 == 0) {
        VXUcs2& w = wide[static_cast<std::size_t>(round) % wide.size()];
        w.Set(want.data(), n);
        if (w.length != static_cast<std::int32_t>(n) || w.data[0] != static_cast<std::uint16_t>(mark))
          ++wrong;
      }
      // Clearing every third round returns buffers mid-run, so frees and allocations of the two
      // threads interleave.
      if (round % 3 == 0) slot.Clear();
    }
    for (const VXStr& s : held) {
      for (std::int32_t i = 0; i < s.length; ++i) {
        if (s.data[i] != mark) ++wrong;
      }
    }
  };
  std::thread loader(work, 'L');
  go = true;
  work('M');
  loader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(VXStringPool::Get().GetAllocatedCount(), allocated);
}

struct CompareCase {
  const char* lhs;
  const char* rhs;
  std::int32_t expected;
};

// The result is exactly -1, 0 or 1. Bytes compare as signed chars, so 0xC3 (-61) sorts before 'A'
// (65). A prefix sorts before the longer text, and "ab" before "b" shows that bytes decide before
// length.
TEST(VXCompareStr, OrdersBySignedBytesWithPrefixesFirst) {
  const CompareCase cases[] = {
      {"Timer", "TimerBase", -1},
      {"TimerBase", "Timer", 1},
      {"ab", "b", -1},
      {"b", "ab", 1},
      {"\xC3", "A", -1},
      {"A", "\xC3", 1},
      {"same", "same", 0},
      {"", "a", -1},
      {"camera", "settings", -1},
      {"perm_booking", "camera", 1},
  };
  for (const CompareCase& c : cases) {
    std::string a = c.lhs;  // separate copies: the bytes decide, not the pointers
    std::string b = c.rhs;
    EXPECT_EQ(VXCompareStr(VXStr(a.data(), static_cast<std::int32_t>(a.size())),
                           VXStr(b.data(), static_cast<std::int32_t>(b.size()))),
              c.expected)
        << c.lhs << " / " << c.rhs;
  }
}

TEST(VXCompareStr, NullTextOrdersBeforeEverything) {
  VXStr null;
  null.data = nullptr;  // as in zero-filled storage
  const VXStr empty;
  // A null text sorts before the empty text and equals another null. A default handle and Ref("")
  // compare equal as empty texts.
  EXPECT_EQ(VXCompareStr(null, empty), -1);
  EXPECT_EQ(VXCompareStr(empty, null), 1);
  EXPECT_EQ(VXCompareStr(null, null), 0);
  EXPECT_EQ(VXCompareStr(empty, VXStr::Ref("")), 0);
}

}  // namespace
