/*
 * Exercises DataBufferIOHandler, a cursor that reads and writes at its own position over a
 * reference-counted DataBuffer or over plain bytes. The se_ values go low byte first here or, in
 * the swapped mode, reversed, beside bytes, floats and texts led by a one-byte length or unit
 * count. A value that does not fit is dropped with the position unchanged and counts as a missed
 * write, and a read that does not fit yields zero without moving. Texts over 255 bytes or units
 * are cut at a character boundary, and cursors keep their storage after the buffer grows, is
 * cleared or loses its references.
 */
#include "vornix/DataBufferIOHandler.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using PlatformLib::DataBuffer;
using PlatformLib::PPtr;
using PlatformLib::RCOReference;

// Copies the first n bytes; n must not exceed the buffer's size.
std::vector<std::uint8_t> bytesOf(const PPtr<DataBuffer>& buffer, std::uint32_t n) {
  return std::vector<std::uint8_t>(buffer->GetData(), buffer->GetData() + n);
}

std::string text(const Jy::PureString& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }
std::u16string units(const Jy::PureUcs2& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.data), static_cast<std::size_t>(s.length));
}
// Passes the string's units and count so test literals can be written as u"..." text.
Jy::PureUcs2 view(const std::u16string& s) {
  return Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(s.data()), static_cast<std::int32_t>(s.size()));
}

TEST(DataBufferIOHandler, WritesEveryKindOfValueInProcessorOrderAndReadsItBack) {
  RCOReference<DataBuffer> buffer(new DataBuffer(64));
  DataBufferIOHandler out(buffer);
  EXPECT_EQ(out.GetSize(), 64u);
  out.se_write<std::int16_t>(-2);
  out.se_write<std::uint32_t>(0x11223344u);
  out.se_write<std::int64_t>(-5);
  out.WriteByte(0xAB);
  out.WriteFloat(1.5f);
  out.Write_str("ab");
  out.Write_ucs2(view(u"\u00e9"));
  EXPECT_EQ(out.GetPosition(), 2u + 4u + 8u + 1u + 4u + 3u + 3u);
  EXPECT_EQ(
      bytesOf(buffer, 25),
      (std::vector<std::uint8_t>{0xFE, 0xFF, 0x44, 0x33, 0x22, 0x11, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xAB, 0x00, 0x00, 0xC0, 0x3F, 2,    'a',  'b',  1,    0xE9, 0x00}));

  // Starts at 0 though out has moved 25 bytes, so positions belong to the handler, not the buffer.
  DataBufferIOHandler in(buffer);  // its own position
  EXPECT_EQ(in.se_read<std::int16_t>(), -2);
  EXPECT_EQ(in.se_read<std::uint32_t>(), 0x11223344u);
  EXPECT_EQ(in.se_read<std::int64_t>(), -5);
  EXPECT_EQ(in.ReadByte(), 0xAB);
  EXPECT_EQ(in.ReadFloat(), 1.5f);
  EXPECT_EQ(text(in.Read_str()), "ab");
  EXPECT_EQ(units(in.Read_ucs2()), u"\u00e9");
  EXPECT_EQ(in.GetPosition(), out.GetPosition());
}

// Only se_ values come out high byte first (01 02, 01 02 03 04, 01 to 08); the byte, the float's
// 00 00 C0 3F and the unit 'A', 0 are as in the normal mode.
TEST(DataBufferIOHandler, TheSwappedModeReversesSeValuesOnly) {
  RCOReference<DataBuffer> buffer(new DataBuffer(32));
  DataBufferIOHandler out(buffer, DataBufferIOHandler::kSwappedOrder);
  out.se_write<std::uint16_t>(0x0102);
  out.se_write<std::int32_t>(0x01020304);
  out.se_write<std::uint64_t>(0x0102030405060708ull);
  out.WriteByte(9);
  out.WriteFloat(1.5f);
  out.Write_ucs2(view(u"A"));
  EXPECT_EQ(bytesOf(buffer, 24),
            (std::vector<std::uint8_t>{1, 2, 1, 2,    3,    4,    1,    2, 3,   4, 5, 6,
                                       7, 8, 9, 0x00, 0x00, 0xC0, 0x3F, 1, 'A', 0, 0, 0}));
  DataBufferIOHandler in(buffer, DataBufferIOHandler::kSwappedOrder);
  EXPECT_EQ(in.se_read<std::uint16_t>(), 0x0102);
  EXPECT_EQ(in.se_read<std::int32_t>(), 0x01020304);
  EXPECT_EQ(in.se_read<std::uint64_t>(), 0x0102030405060708ull);
  // The normal mode reads the same 01 02 as 0x0201, so writer and reader must agree on the mode.
  DataBufferIOHandler normal(buffer);
  EXPECT_EQ(normal.se_read<std::uint16_t>(), 0x0201);
}

TEST(DataBufferIOHandler, AWriteThatDoesNotFitIsDroppedAndLaterOnesThatFitLand) {
  RCOReference<DataBuffer> buffer(new DataBuffer(8));
  std::memset(buffer->GetData(), 0xEE, 8);
  DataBufferIOHandler out(buffer);
  // A 4-byte value with 3 bytes left: nothing is written, the position stays 5 and byte 5 keeps
  // its 0xEE.
  out.SetPosition(5);  // size - 3
  out.se_write<std::uint32_t>(0x01020304u);
  EXPECT_EQ(out.GetPosition(), 5u);
  EXPECT_EQ(buffer->GetData()[5], 0xEE);
  out.se_write<std::uint16_t>(0x0A0B);
  EXPECT_EQ(out.GetPosition(), 7u);
  EXPECT_EQ(bytesOf(buffer, 8), (std::vector<std::uint8_t>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x0B, 0x0A, 0xEE}));
  // The float needs 4 bytes but 1 is left, so it is dropped and the byte 0x77 still lands at 7.
  out.WriteFloat(2.0f);
  const std::uint8_t raw[2] = {1, 2};
  // Raw writes report the refusal through their return value; the other writers here return
  // nothing.
  EXPECT_FALSE(out.WriteRaw(raw, 2));
  out.WriteByte(0x77);
  EXPECT_EQ(out.GetPosition(), 8u);
  out.WriteByte(0x78);   // at the end
  // The position may be set past the size; writes then land nowhere and GetRemaining is 0 rather
  // than a wrapped count.
  out.SetPosition(100);  // past the end: everything misses
  out.WriteByte(1);
  EXPECT_EQ(out.GetPosition(), 100u);
  EXPECT_EQ(out.GetRemaining(), 0u);
  EXPECT_EQ(buffer->GetData()[7], 0x77);
}

TEST(DataBufferIOHandler, AWriterKnowsWhetherAnyWriteMissed) {
  using Write = void (*)(DataBufferIOHandler&);
  struct Case {
    const char* what;
    Write write;
    bool misses;
  };
  // From position 3 of 4 only a single byte fits: a 4-byte value, 2 raw bytes, and "abc" all miss,
  // and two empty texts miss on the second length byte at position 4.
  const Case cases[] = {
      {"a value", [](DataBufferIOHandler& out) { out.se_write<std::uint32_t>(1); }, true},
      {"a byte", [](DataBufferIOHandler& out) { out.WriteByte(1); }, false},
      {"raw bytes", [](DataBufferIOHandler& out) { out.WriteRaw("ab", 2); }, true},
      {"a text", [](DataBufferIOHandler& out) { out.Write_str("abc"); }, true},
      {"a text past the end",
       [](DataBufferIOHandler& out) {
         out.Write_str("");
         out.Write_str("");
       },
       true},
  };
  for (const Case& c : cases) {
    RCOReference<DataBuffer> buffer(new DataBuffer(4));
    DataBufferIOHandler out(buffer);
    out.WriteRaw("xyz", 3);
    EXPECT_FALSE(out.WriteMissed()) << c.what;
    out.SetPosition(3);
    c.write(out);
    EXPECT_EQ(out.WriteMissed(), c.misses) << c.what;
    out.SetPosition(0);
    out.WriteByte(7);
    EXPECT_EQ(out.WriteMissed(), c.misses) << c.what << ": a later write that fits changes nothing";
  }
}

struct ShortReadCase {
  const char* what;
  std::uint32_t left;
  int width;  // 1, 2, 4, 8 or 0 for a float
};

// The buffer is all 0xFF, so any partly read value would come back nonzero instead of the expected
// 0.
TEST(DataBufferIOHandler, AReadThatDoesNotFitYieldsZeroAndDoesNotMove) {
  const ShortReadCase cases[] = {
      {"64-bit with 7 left", 7, 8}, {"32-bit with 3 left", 3, 4}, {"16-bit with 1 left", 1, 2},
      {"byte at the end", 0, 1},    {"float with 2 left", 2, 0},
  };
  for (const ShortReadCase& c : cases) {
    RCOReference<DataBuffer> buffer(new DataBuffer(16));
    std::memset(buffer->GetData(), 0xFF, 16);
    DataBufferIOHandler in(buffer);
    in.SetPosition(16 - c.left);
    switch (c.width) {
      case 8:
        EXPECT_EQ(in.se_read<std::uint64_t>(), 0u) << c.what;
        break;
      case 4:
        EXPECT_EQ(in.se_read<std::int32_t>(), 0) << c.what;
        break;
      case 2:
        EXPECT_EQ(in.se_read<std::uint16_t>(), 0u) << c.what;
        break;
      case 1:
        EXPECT_EQ(in.ReadByte(), 0u) << c.what;
        break;
      default:
        EXPECT_EQ(in.ReadFloat(), 0.0f) << c.what;
        break;
    }
    EXPECT_EQ(in.GetPosition(), 16 - c.left) << c.what;
  }
  RCOReference<DataBuffer> buffer(new DataBuffer(4));
  DataBufferIOHandler in(buffer);
  std::uint8_t target[6] = {9, 9, 9, 9, 9, 9};
  // A raw read longer than the 4 bytes fails whole: nothing is copied, all 6 target bytes become 0
  // and the position stays 0.
  EXPECT_FALSE(in.ReadRaw(target, 6));
  EXPECT_EQ(std::vector<std::uint8_t>(target, target + 6), std::vector<std::uint8_t>(6, 0));
  EXPECT_EQ(in.GetPosition(), 0u);

  // With no buffer, reads give 0 or empty text and the write changes nothing the test can see.
  DataBufferIOHandler nothing;  // over no buffer
  EXPECT_EQ(nothing.se_read<std::int64_t>(), 0);
  nothing.se_write<std::int64_t>(1);
  EXPECT_EQ(text(nothing.Read_str()), "");
}

TEST(DataBufferIOHandler, TextsReadWhatIsThereAndWriteTheirLengthByteFirst) {
  // A length byte of 10 with 4 bytes after it.
  std::uint8_t bytes[] = {10, 'w', 'x', 'y', 'z'};
  // Length byte 10 claims more than the 4 bytes that follow; the read returns those 4 as a
  // non-null text and stops at the end.
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(bytes, sizeof bytes);
  const Jy::String read = in.Read_str();
  EXPECT_EQ(text(read), "wxyz");
  EXPECT_FALSE(read.isNull());
  EXPECT_EQ(in.GetPosition(), 5u);
  EXPECT_EQ(text(in.Read_str()), "");  // at the end: no length byte either
  EXPECT_EQ(in.GetPosition(), 5u);

  // A count of 3 units with 5 bytes after it: two whole units.
  std::uint8_t wide[] = {3, 'a', 0, 'b', 0, 'c'};
  // Count 3 needs 6 bytes but 5 follow: two whole units are read, the position becomes 1 + 4, and
  // the lone 'c' byte stays unread.
  DataBufferIOHandler wideIn = DataBufferIOHandler::ForReading(wide, sizeof wide);
  EXPECT_EQ(units(wideIn.Read_ucs2()), u"ab");
  EXPECT_EQ(wideIn.GetPosition(), 5u);

  RCOReference<DataBuffer> buffer(new DataBuffer(6));
  DataBufferIOHandler out(buffer);
  out.Write_str("");
  // An empty text and a null one each store only a length byte of 0.
  out.Write_str(Jy::PureString());
  EXPECT_EQ(out.GetPosition(), 2u);
  EXPECT_EQ(bytesOf(buffer, 2), (std::vector<std::uint8_t>{0, 0}));
  // The 9 text bytes do not fit in the 4 left, so only the length byte 9 is written and the
  // position moves by 1.
  out.Write_str("long text");  // only the length byte fits
  EXPECT_EQ(out.GetPosition(), 3u);
  EXPECT_EQ(buffer->GetData()[2], 9);
  out.Write_ucs2(view(u"xy"));  // 5 bytes into 3: the count byte alone
  EXPECT_EQ(out.GetPosition(), 4u);
}

struct CutCase {
  const char* what;
  std::string text;
  std::uint32_t stored;
};

TEST(DataBufferIOHandler, TextsLongerThan255BytesAreCutAtACharacterBoundary) {
  std::string fourByteAcross(253, 'a');
  fourByteAcross += "\xF0\x9F\x98\x80";  // bytes 253 to 256
  fourByteAcross += "tail";
  // 150 two-byte characters make 300 bytes; byte 255 would split the 128th, so 127 whole ones, 254
  // bytes, are kept. 85 three-byte characters fill 255 exactly, the emoji starting at byte 253 is
  // dropped whole, and bytes that start no character are cut plainly at 255.
  const CutCase cases[] = {
      {"300 ASCII bytes", std::string(300, 'x'), 255},
      {"150 two-byte characters",
       [] {
         std::string s;
         for (int i = 0; i < 150; ++i) s += "\xC3\xA9";
         return s;
       }(),
       254},
      {"three-byte characters",
       [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "\xE2\x82\xAC";
         return s;
       }(),
       255},
      {"a four-byte character across the limit", fourByteAcross, 253},
      {"not UTF-8 at the limit", std::string(256, '\x80'), 255},
      {"exactly 255", std::string(255, 'y'), 255},
  };
  for (const CutCase& c : cases) {
    RCOReference<DataBuffer> buffer(new DataBuffer(400));
    DataBufferIOHandler out(buffer);
    out.Write_str(Jy::PureString(c.text.data(), static_cast<std::int32_t>(c.text.size())));
    EXPECT_EQ(buffer->GetData()[0], c.stored) << c.what;
    EXPECT_EQ(out.GetPosition(), 1 + c.stored) << c.what;
    DataBufferIOHandler in(buffer);
    EXPECT_EQ(text(in.Read_str()), c.text.substr(0, c.stored)) << c.what;
    EXPECT_EQ(in.GetPosition(), out.GetPosition()) << c.what;
  }
}

TEST(DataBufferIOHandler, UnitTextsLongerThan255AreCutOutsideSurrogatePairs) {
  struct UnitCase {
    const char* what;
    std::u16string text;
    std::uint32_t stored;
  };
  std::u16string pairAcross(254, u'a');
  pairAcross += u"\U0001F600";  // units 254 and 255
  std::u16string pairBefore(253, u'b');
  pairBefore += u"\U0001F600";  // units 253 and 254: whole within the limit
  pairBefore += u"cc";
  // A surrogate pair at units 254 and 255 would be split by the 255-unit limit, so the cut is at
  // 254; a pair at 253 and 254 fits, and only the "cc" after it is lost.
  const UnitCase cases[] = {
      {"300 units", std::u16string(300, u'x'), 255},
      {"a pair across the limit", pairAcross, 254},
      {"a pair inside the limit", pairBefore, 255},
  };
  for (const UnitCase& c : cases) {
    RCOReference<DataBuffer> buffer(new DataBuffer(700));
    DataBufferIOHandler out(buffer);
    out.Write_ucs2(view(c.text));
    EXPECT_EQ(buffer->GetData()[0], c.stored) << c.what;
    DataBufferIOHandler in(buffer);
    EXPECT_EQ(units(in.Read_ucs2()), c.text.substr(0, c.stored)) << c.what;
    // One count byte, then 2 bytes per stored unit.
    EXPECT_EQ(in.GetPosition(), 1 + 2 * c.stored) << c.what;
  }
}

TEST(DataBufferIOHandler, SubAndSkipStayInsideTheBytes) {
  std::uint8_t bytes[] = {1, 0, 2, 0, 3, 0, 4, 0};
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(bytes, sizeof bytes);
  in.Skip(2);
  // Sub takes the next 4 bytes as its own handler and moves in past them, from 2 to 6.
  DataBufferIOHandler part = in.Sub(4);
  EXPECT_EQ(in.GetPosition(), 6u);
  EXPECT_EQ(part.GetSize(), 4u);
  EXPECT_EQ(part.se_read<std::uint16_t>(), 2u);
  EXPECT_EQ(part.se_read<std::uint16_t>(), 3u);
  // The sub-view ends after its 4 bytes, so a third read gives 0 though in's bytes 6 and 7 follow.
  EXPECT_EQ(part.se_read<std::uint16_t>(), 0u);  // its own end, though the bytes go on
  DataBufferIOHandler rest = in.Sub(100);        // fewer remain
  EXPECT_EQ(rest.GetSize(), 2u);
  EXPECT_EQ(in.GetPosition(), 8u);
  EXPECT_EQ(in.Sub(5).GetSize(), 0u);
  in.SetPosition(3);
  // A skip below 0 is ignored, while one past the end stops at the size 8; Fits rejects negative
  // counts.
  in.Skip(-4);
  EXPECT_EQ(in.GetPosition(), 3u);
  in.Skip(1000);
  EXPECT_EQ(in.GetPosition(), 8u);
  EXPECT_TRUE(in.Fits(0));
  EXPECT_FALSE(in.Fits(1));
  EXPECT_FALSE(in.Fits(-1));
}

TEST(DataBufferIOHandler, KeepsItsBytesWhenTheBufferGrowsOrIsCleared) {
  RCOReference<DataBuffer> buffer(new DataBuffer(4));
  DataBufferIOHandler out(buffer);
  out.se_write<std::uint16_t>(0x1234);
  DataBufferIOHandler in(buffer);
  // The buffer gets new storage and is cleared, yet out writes its second value into the old bytes
  // and in reads both from there.
  buffer->CheckSize(4096);  // new storage; the cursors keep the old
  buffer->Clear();
  out.se_write<std::uint16_t>(0x5678);
  EXPECT_EQ(in.se_read<std::uint16_t>(), 0x1234);
  EXPECT_EQ(in.se_read<std::uint16_t>(), 0x5678);
  buffer = nullptr;  // and the cursors keep the buffer
  // With the test's reference dropped, the cursors still hold the old storage of size 4.
  EXPECT_EQ(in.GetSize(), 4u);
}

// Counts its destruction, so the thread test sees how many times each buffer was freed.
class CountedBuffer : public DataBuffer {
 public:
  explicit CountedBuffer(std::atomic<int>* freed) : DataBuffer(64), freed_(freed) {}
  ~CountedBuffer() override { freed_->fetch_add(1); }

 private:
  std::atomic<int>* freed_;
};

// The main thread and a job share a saved state through cursors and drop
// their last references at once: each buffer is freed exactly once.
TEST(DataBufferIOHandler, CursorsOnTwoThreadsReleaseASharedBufferOnce) {
  constexpr int kRounds = 300;
  std::atomic<int> freed{0};
  for (int round = 0; round < kRounds; ++round) {
    // On the heap so both threads address the same two cursors; both are reset to empty handlers
    // before delete[].
    auto* cursors = new DataBufferIOHandler[2];
    {
      // This reference ends with the braces, leaving the two cursors as the only holders.
      RCOReference<DataBuffer> buffer(new CountedBuffer(&freed));
      cursors[0] = DataBufferIOHandler(buffer);
      cursors[1] = DataBufferIOHandler(buffer);
      // Main writes 8 bytes at 0 and the job 4 at 32, inside the 64 bytes and apart.
      cursors[1].SetPosition(32);  // each thread its own bytes
    }
    std::atomic<bool> go{false};
    std::thread job([&] {
      // Spins until main sets go, so both releases happen as close together as possible.
      while (!go.load()) {
      }
      cursors[1].se_write<std::int32_t>(round);
      cursors[1] = DataBufferIOHandler();
    });
    go = true;
    cursors[0].se_write<std::int64_t>(round);
    cursors[0] = DataBufferIOHandler();
    job.join();
    delete[] cursors;
    // Exactly one free per round, counted over all rounds so far.
    ASSERT_EQ(freed.load(), round + 1);
  }
}

}  // namespace
