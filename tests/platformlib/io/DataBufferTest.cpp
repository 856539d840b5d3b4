#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/RecyclingPool.h"
#include "tests/support/FatalCatcher.h"

using PlatformLib::DataBuffer;
using PlatformLib::PPtr;
using PlatformLib::ReadBuffer;
using PlatformLib::SubBuffer;
using PlatformLib::WriteBuffer;

namespace {

std::vector<std::uint8_t> bytesOf(const DataBuffer& buffer) {
  const std::uint8_t* data = buffer.GetData();
  return data != nullptr ? std::vector<std::uint8_t>(data, data + buffer.GetLength())
                         : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> written(const std::function<void(WriteBuffer&)>& write) {
  PPtr<WriteBuffer> buffer(new WriteBuffer());
  write(*buffer);
  EXPECT_EQ(buffer->GetWritePosition(), buffer->GetLength());
  return bytesOf(*buffer);
}

std::string text(const Jy::PureString& view) {
  return view.data != nullptr ? std::string(view.data, view.length) : "<null>";
}

}  // namespace

// Every typed write, byte for byte: integers big-endian unless L, floats in
// their little-endian IEEE-754 bytes.
TEST(DataBuffer, TypedWriteLayouts) {
  const struct {
    const char* what;
    std::function<void(WriteBuffer&)> write;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"Int8", [](WriteBuffer& b) { b.WriteInt8(-2); }, {0xFE}},
      {"UInt8", [](WriteBuffer& b) { b.WriteUInt8(0x9C); }, {0x9C}},
      {"Int16", [](WriteBuffer& b) { b.WriteInt16(-2); }, {0xFF, 0xFE}},
      {"UInt16", [](WriteBuffer& b) { b.WriteUInt16(0x0102); }, {0x01, 0x02}},
      {"Int32", [](WriteBuffer& b) { b.WriteInt32(-0x01020304); }, {0xFE, 0xFD, 0xFC, 0xFC}},
      {"UInt32", [](WriteBuffer& b) { b.WriteUInt32(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
      {"Int64", [](WriteBuffer& b) { b.WriteInt64(-1); }, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"UInt64", [](WriteBuffer& b) { b.WriteUInt64(0x0102030405060708ull); }, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"UInt16L", [](WriteBuffer& b) { b.WriteUInt16L(0x0102); }, {0x02, 0x01}},
      {"UInt32L", [](WriteBuffer& b) { b.WriteUInt32L(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
      {"UInt64L", [](WriteBuffer& b) { b.WriteUInt64L(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"Float32 1.0", [](WriteBuffer& b) { b.WriteFloat32(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"Float32 -2.5", [](WriteBuffer& b) { b.WriteFloat32(-2.5f); }, {0x00, 0x00, 0x20, 0xC0}},
      {"JyString", [](WriteBuffer& b) { b.WriteJyString(Jy::PureString("ab", 2)); }, {'a', 'b', 0}},
      {"JyString null", [](WriteBuffer& b) { b.WriteJyString(Jy::PureString()); }, {0}},
      {"JyString1L", [](WriteBuffer& b) { b.WriteJyString1L(Jy::PureString("xyz", 3)); }, {3, 'x', 'y', 'z'}},
      {"JyString1L null", [](WriteBuffer& b) { b.WriteJyString1L(Jy::PureString()); }, {0}},
      {"JyString1L empty", [](WriteBuffer& b) { b.WriteJyString1L(Jy::PureString("", 0)); }, {0}},
      {"JyString2L", [](WriteBuffer& b) { b.WriteJyString2L(Jy::PureString("hi", 2)); }, {0, 2, 'h', 'i'}},
      {"JyString2L empty", [](WriteBuffer& b) { b.WriteJyString2L(Jy::PureString("", 0)); }, {0, 0}},
      {"JyString2L null", [](WriteBuffer& b) { b.WriteJyString2L(Jy::PureString()); }, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.write), c.bytes) << c.what;
}

TEST(DataBuffer, InnerNulIsReplacedInTheCopyOnly) {
  char source[] = {'a', 0, 'b'};
  const auto bytes = written([&](WriteBuffer& b) { b.WriteJyString(Jy::PureString(source, 3)); });
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x61, 0x3F, 0x62, 0x00}));
  EXPECT_EQ(source[1], 0) << "the caller's text must stay as it was";
}

TEST(DataBuffer, CountedStringsAreCut) {
  const std::string long300(300, 'q');
  auto oneL = written([&](WriteBuffer& b) { b.WriteJyString1L(Jy::PureString(long300.data(), 300)); });
  ASSERT_EQ(oneL.size(), 256u);
  EXPECT_EQ(oneL[0], 255);
  EXPECT_EQ(oneL[255], 'q');

  const std::string long70000(70000, 'z');
  auto twoL = written([&](WriteBuffer& b) { b.WriteJyString2L(Jy::PureString(long70000.data(), 70000)); });
  ASSERT_EQ(twoL.size(), 2u + 65535u);
  EXPECT_EQ(twoL[0], 0xFF);
  EXPECT_EQ(twoL[1], 0xFF);
}

TEST(DataBuffer, TypedRoundTripThroughReadBuffer) {
  PPtr<WriteBuffer> w(new WriteBuffer());
  w->WriteInt8(-5);
  w->WriteUInt16(0xBEEF);
  w->WriteInt32(-123456789);
  w->WriteUInt64(0xFEDCBA9876543210ull);
  w->WriteUInt32L(0xCAFEBABE);
  w->WriteFloat32(3.25f);
  w->WriteJyString(Jy::PureString("term"));
  w->WriteJyString1L(Jy::PureString("one"));
  w->WriteJyString2L(Jy::PureString("two"));
  const double d = -1.0e300;
  std::uint8_t doubleBytes[8];
  std::memcpy(doubleBytes, &d, 8);
  w->Write(doubleBytes, 8);

  ReadBuffer r(w.Get());
  EXPECT_EQ(r.ReadInt8(), -5);
  EXPECT_EQ(r.ReadUInt16(), 0xBEEF);
  EXPECT_EQ(r.ReadInt32(), -123456789);
  EXPECT_EQ(r.ReadUInt64(), 0xFEDCBA9876543210ull);
  EXPECT_EQ(r.ReadUInt32L(), 0xCAFEBABEu);
  EXPECT_EQ(r.ReadFloat32(), 3.25f);
  EXPECT_EQ(text(r.ReadJyPureString()), "term");
  EXPECT_EQ(text(r.ReadJyString1L()), "one");
  EXPECT_EQ(text(r.ReadJyString2L()), "two");
  EXPECT_EQ(r.ReadFloat64(), d);
  EXPECT_EQ(r.GetPosition(), r.GetLength());
  EXPECT_TRUE(r.IsAtEnd());
}

TEST(DataBuffer, ShortReadsTakeWhatIsThereAndStop) {
  std::uint8_t three[] = {1, 2, 3};
  ReadBuffer r = ReadBuffer::Attach(three, 3);
  r.ReadUInt32();
  EXPECT_EQ(r.GetPosition(), 3) << "a short read moves by the bytes it found";
  r.SetPosition(5);
  r.ReadUInt16();
  EXPECT_EQ(r.GetPosition(), 5) << "past the end nothing is read";
  r.SetPosition(-4);
  r.ReadUInt32();
  EXPECT_EQ(r.GetPosition(), -4);
  std::uint8_t out[8] = {};
  r.SetPosition(1);
  EXPECT_EQ(r.Read(8, out), 2);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
}

TEST(DataBuffer, StringReadEdges) {
  // A zero length byte: the null view, one byte consumed.
  std::uint8_t zero[] = {0, 'x'};
  ReadBuffer a = ReadBuffer::Attach(zero, 2);
  EXPECT_TRUE(a.ReadJyString1L().isNull());
  EXPECT_EQ(a.GetPosition(), 1);

  // No terminator: the rest, and the position one past the end.
  std::uint8_t open[] = {'a', 'b', 'c'};
  ReadBuffer b = ReadBuffer::Attach(open, 3);
  EXPECT_EQ(text(b.ReadJyPureString()), "abc");
  EXPECT_EQ(b.GetPosition(), 4);
  EXPECT_TRUE(b.ReadJyPureString().isNull()) << "past the end";
  EXPECT_EQ(b.GetPosition(), 4);

  // At the end: the null view and the position stays.
  ReadBuffer c = ReadBuffer::Attach(open, 3);
  c.SetPosition(3);
  EXPECT_TRUE(c.ReadJyString1L().isNull());
  EXPECT_EQ(c.GetPosition(), 3);

  // A declared length past the content stays inside the content.
  std::uint8_t lying[] = {200, 'h', 'i'};
  ReadBuffer d = ReadBuffer::Attach(lying, 3);
  const Jy::PureString cut = d.ReadJyString1L();
  EXPECT_EQ(text(cut), "hi");
  EXPECT_GT(d.GetPosition(), d.GetLength());

  std::uint8_t lying2[] = {0x10, 0x00, 'h'};
  ReadBuffer e = ReadBuffer::Attach(lying2, 3);
  EXPECT_EQ(text(e.ReadJyString2L()), "h");
  EXPECT_GT(e.GetPosition(), e.GetLength());

  // Half a 16-bit length.
  std::uint8_t half[] = {0x00};
  ReadBuffer f = ReadBuffer::Attach(half, 1);
  EXPECT_TRUE(f.ReadJyString2L().isNull());
  EXPECT_GT(f.GetPosition(), f.GetLength());
}

TEST(DataBuffer, GrowthDoublesFromTheCapacity) {
  PPtr<WriteBuffer> empty(new WriteBuffer());
  EXPECT_EQ(empty->GetMaxLength(), 0);
  empty->WriteUInt8(1);
  EXPECT_EQ(empty->GetMaxLength(), 1);

  PPtr<WriteBuffer> four(new WriteBuffer(4));
  four->WriteUInt32(7);
  EXPECT_EQ(four->GetMaxLength(), 4);
  four->WriteUInt8(5);
  EXPECT_EQ(four->GetMaxLength(), 8);
  four->Write(std::string(20, 'x').data(), 20);
  EXPECT_EQ(four->GetMaxLength(), 32);
  EXPECT_EQ(four->GetLength(), 25);
}

TEST(DataBuffer, WritesInsideOverwriteAndGapsReadZero) {
  PPtr<DataBuffer> b(new DataBuffer(0));
  std::int32_t pos = 0;
  b->WriteUInt32(pos, 0x11223344);
  pos = 1;
  b->WriteUInt8(pos, 0xAA);
  EXPECT_EQ(b->GetLength(), 4);
  EXPECT_EQ(bytesOf(*b), (std::vector<std::uint8_t>{0x11, 0xAA, 0x33, 0x44}));
  pos = 6;
  b->WriteUInt8(pos, 0xBB);
  EXPECT_EQ(bytesOf(*b), (std::vector<std::uint8_t>{0x11, 0xAA, 0x33, 0x44, 0, 0, 0xBB}));
  pos = 0;
  b->Write(pos, 0, "zz");
  b->Write(pos, -3, "zz");
  EXPECT_EQ(pos, 0);
  pos = -1;
  EXPECT_FATAL(b->WriteUInt8(pos, 1));
}

TEST(DataBuffer, StorageOperations) {
  PPtr<DataBuffer> b(new DataBuffer(4));
  EXPECT_EQ(b->GetLength(), 4);
  EXPECT_EQ(bytesOf(*b), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  b->SetLength(2);
  EXPECT_EQ(b->GetMaxLength(), 4);
  b->SetLength(10);
  EXPECT_EQ(b->GetMaxLength(), 10);
  EXPECT_EQ(b->GetLength(), 10);
  b->Resize(40);
  EXPECT_EQ(b->GetMaxLength(), 40);
  EXPECT_EQ(b->GetLength(), 10);
  EXPECT_FATAL(b->Resize(3));
  b->CheckSize(41);
  EXPECT_EQ(b->GetMaxLength(), 80);
  b->Clear();
  EXPECT_EQ(b->GetData(), nullptr);
  EXPECT_EQ(b->GetLength(), 0);

  std::uint8_t* block = DataBuffer::AllocateStorage(3);
  std::memcpy(block, "abc", 3);
  b->Set(block, 3);
  EXPECT_EQ(bytesOf(*b), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(b->OwnsStorage());
}

TEST(DataBuffer, CopyAttachAndRead) {
  EXPECT_FALSE(DataBuffer::Copy(nullptr, 3));
  EXPECT_FALSE(DataBuffer::Attach(nullptr, 3));
  EXPECT_FALSE(WriteBuffer::Copy(nullptr, 3));

  char source[] = "hello";
  PPtr<DataBuffer> copy = DataBuffer::Copy(source, 5);
  source[0] = 'j';
  EXPECT_EQ(copy->GetData()[0], 'h');
  PPtr<DataBuffer> attached = DataBuffer::Attach(source, 5);
  EXPECT_EQ(attached->GetData()[0], 'j');
  EXPECT_FALSE(attached->OwnsStorage());

  PPtr<WriteBuffer> wcopy = WriteBuffer::Copy(source, 5);
  EXPECT_EQ(wcopy->GetWritePosition(), 5);
  EXPECT_EQ(wcopy->GetLength(), 5);

  std::int32_t pos = 3;
  PPtr<DataBuffer> tail = copy->Read(pos, 6);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(tail->GetLength(), 6);
  EXPECT_EQ(bytesOf(*tail), (std::vector<std::uint8_t>{'l', 'o', 0, 0, 0, 0}));
}

TEST(DataBuffer, AttachedWriteBufferMovesOutWhenFull) {
  std::uint8_t memory[4] = {9, 9, 9, 9};
  PPtr<WriteBuffer> w = WriteBuffer::Attach(memory, 4);
  EXPECT_EQ(w->GetLength(), 0);
  w->WriteUInt16(0x0102);
  EXPECT_EQ(memory[0], 1);
  EXPECT_EQ(w->GetData(), memory);
  w->WriteUInt32(0x03040506);
  EXPECT_NE(w->GetData(), memory);
  EXPECT_TRUE(w->OwnsStorage());
  EXPECT_EQ(bytesOf(*w), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(memory[2], 9) << "the caller's memory is not written past its capacity";
}

TEST(DataBuffer, TakeOverMovesTheStorage) {
  PPtr<DataBuffer> source = DataBuffer::Copy("abcdef", 6);
  const std::uint8_t* storage = source->GetData();
  PPtr<WriteBuffer> taken = WriteBuffer::TakeOver(*source);
  EXPECT_EQ(taken->GetData(), storage);
  EXPECT_EQ(taken->GetLength(), 6);
  EXPECT_EQ(taken->GetMaxLength(), 6);
  EXPECT_EQ(taken->GetWritePosition(), 0);
  EXPECT_EQ(source->GetData(), nullptr);
  EXPECT_EQ(source->GetLength(), 0);

  char external[] = "xyz";
  PPtr<DataBuffer> attached = DataBuffer::Attach(external, 3);
  PPtr<WriteBuffer> copied = WriteBuffer::TakeOver(*attached);
  EXPECT_NE(copied->GetData(), reinterpret_cast<std::uint8_t*>(external));
  EXPECT_EQ(bytesOf(*copied), (std::vector<std::uint8_t>{'x', 'y', 'z'}));
}

TEST(DataBuffer, WriteOfItselfSurvivesGrowth) {
  PPtr<WriteBuffer> w = WriteBuffer::Copy("abc", 3);
  w->Write(*w);
  w->Write(*w);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w->GetData()), w->GetLength()), "abcabcabcabc");
}

// A view keeps reading the bytes it was made on after the buffer moved to new
// storage; the old storage is freed only with the last view (ASan checks).
TEST(DataBuffer, ViewsOutliveGrowth) {
  PPtr<WriteBuffer> w(new WriteBuffer(4));
  w->WriteUInt32(0xA1B2C3D4);
  ReadBuffer reader(w.Get());
  SubBuffer part;
  part.Set(w.Get(), 1, 2);
  for (int i = 0; i < 100; ++i) w->WriteUInt32(static_cast<std::uint32_t>(i));
  w->Resize(1000);
  EXPECT_EQ(reader.GetLength(), 4) << "bytes appended later are not seen";
  EXPECT_EQ(reader.ReadUInt32(), 0xA1B2C3D4u);
  SubBuffer copy(part);
  part.Clear();
  EXPECT_EQ(copy.GetView().GetLength(), 2);
  EXPECT_EQ(copy.GetView().GetData()[0], 0xB2);
  EXPECT_EQ(copy.GetOwner(), w.Get());
  EXPECT_FATAL(part.Set(w.Get(), 400, 20));
}

TEST(DataBuffer, ViewOutlivesTheBufferReference) {
  ReadBuffer reader;
  {
    PPtr<DataBuffer> b = DataBuffer::Copy("keep", 4);
    reader.Set(b.Get());
  }
  EXPECT_EQ(text(reader.ReadJyPureString()), "keep");
  // A counted reference to a view never deletes it.
  { PPtr<DataBuffer> viewRef(&reader.GetView()); }
  EXPECT_EQ(reader.GetLength(), 4);
}

TEST(DataBuffer, CopyAllTo) {
  PPtr<DataBuffer> source = DataBuffer::Copy("0123456789", 10);
  ReadBuffer r(source.Get());
  r.SetPosition(6);
  PPtr<WriteBuffer> target = WriteBuffer::Copy("ab", 2);
  r.CopyAllTo(*target);
  EXPECT_EQ(r.GetPosition(), 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(target->GetData()), target->GetLength()), "ab6789");
  EXPECT_EQ(target->GetWritePosition(), 6);
}

TEST(DataBuffer, IsJYP) {
  const std::uint8_t header[] = {'J', 'Y', 0x1A, 0xCD, 5, 0, 0, 0, 0xEE};
  PPtr<DataBuffer> b = DataBuffer::Copy(header, 9);
  EXPECT_TRUE(b->IsJYP(0));
  EXPECT_FALSE(b->IsJYP(1));
  EXPECT_FALSE(b->IsJYP(-1));
  EXPECT_FALSE(b->IsJYP(100));
  PPtr<DataBuffer> seven = DataBuffer::Copy(header, 7);
  EXPECT_FALSE(seven->IsJYP(0)) << "fewer than 8 bytes";
  std::uint8_t other[] = {'J', 'Y', 0x1A, 0xCD, 16, 0, 0, 0};
  EXPECT_FALSE(DataBuffer::Copy(other, 8)->IsJYP(0)) << "a texture is no package";
}

TEST(DataBuffer, MD5OfContent) {
  PPtr<DataBuffer> empty(new DataBuffer(0));
  EXPECT_EQ(empty->GetMD5Hash(), 0x04B2008FD98C1DD4ull);
  EXPECT_EQ(text(empty->GetMD5HashHex()), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(text(DataBuffer::Copy("abc", 3)->GetMD5HashHex()), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(DataBuffer, WriteBufferIsAnOutputStream) {
  PPtr<WriteBuffer> w(new WriteBuffer());
  Jy::OutputStream& out = *w;
  EXPECT_EQ(out.writeRaw("abc", 3), 3);
  out.writeSafe("de", 2);
  EXPECT_EQ(out.position(), 5);
  EXPECT_EQ(out.writeRaw("x", -1), 0);
  out.close();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w->GetData()), w->GetLength()), "abcde");
}

TEST(DataBuffer, UnJYPWithoutReaderOrRange) {
  std::uint8_t header[] = {'J', 'Y', 0x1A, 0xCD, 5, 0, 0, 0};
  ReadBuffer r = ReadBuffer::Attach(header, 8);
  const auto previous = PlatformLib::SetPackageEntryReader(nullptr);
  EXPECT_FALSE(r.UnJYP(Jy::PureString(), -1));
  // The installed reader gets the range from the position.
  PlatformLib::SetPackageEntryReader(
      [](const std::uint8_t* bytes, std::int32_t size, const Jy::PureString& name) -> PPtr<DataBuffer> {
        if (size != 6 || bytes[0] != 0x1A || name != "entry") return PPtr<DataBuffer>();
        return DataBuffer::Copy("inside", 6);
      });
  r.SetPosition(2);
  EXPECT_TRUE(r.UnJYP(Jy::PureString("entry"), -1));
  EXPECT_FALSE(r.UnJYP(Jy::PureString("entry"), 7)) << "more than is there";
  EXPECT_FALSE(r.UnJYP(Jy::PureString("entry"), -5));
  PlatformLib::SetPackageEntryReader(previous);
}

// Buffers are made and dropped on several threads at once; the recycled
// memory must never be handed to two of them.
TEST(RecyclingPool, ConcurrentBuffers) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 5000;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kRounds; ++i) {
        PPtr<WriteBuffer> w(new WriteBuffer());
        PPtr<DataBuffer> d(new DataBuffer(8));
        w->WriteUInt32(static_cast<std::uint32_t>(t * kRounds + i));
        std::int32_t pos = 0;
        d->WriteUInt32(pos, static_cast<std::uint32_t>(i));
        ReadBuffer r(w.Get());
        if (r.ReadUInt32() != static_cast<std::uint32_t>(t * kRounds + i)) ++failures[t];
        pos = 0;
        if (d->ReadUInt32(pos) != static_cast<std::uint32_t>(i)) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(RecyclingPool, ReusesFreedBlocks) {
  PlatformLib::RecyclingPool::Trim();
  void* first = PlatformLib::RecyclingPool::Alloc(40);
  PlatformLib::RecyclingPool::Free(first, 40);
  EXPECT_EQ(PlatformLib::RecyclingPool::GetFreeCount(40), 1);
  void* second = PlatformLib::RecyclingPool::Alloc(48);  // same size class
  EXPECT_EQ(second, first);
  PlatformLib::RecyclingPool::Free(second, 48);
  void* large = PlatformLib::RecyclingPool::Alloc(4096);
  PlatformLib::RecyclingPool::Free(large, 4096);
  EXPECT_EQ(PlatformLib::RecyclingPool::GetFreeCount(4096), 0);
  PlatformLib::RecyclingPool::Trim();
  EXPECT_EQ(PlatformLib::RecyclingPool::GetFreeCount(40), 0);
}
