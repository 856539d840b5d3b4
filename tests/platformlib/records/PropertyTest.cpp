/*
 * Tests the scalar, bool, text, data, write-buffer and date-time property kinds: binary forms and
 * sizes, reads from short or forged input, text parsing with range checks, hash feeds, signatures
 * and config values. WriteOne writes one value and checks GetSize against the bytes actually
 * written. HashFeed and DigestOf turn a property's hash feed and a plain byte list into 32-byte
 * digests, so a feed is verified by comparing the two digests. Where failed reads are checked, the
 * value, and in one case the read position, must be left as they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/platformlib/records/TestRecords.h"
#include "tests/platformlib/records/TestSupport.h"
#include "tests/support/FatalCatcher.h"

using namespace PlatformLib;
using namespace RecordTest;

namespace {

// Writes one value into a 64-byte buffer and returns its bytes; the size check inside means every
// WriteOne call also verifies GetSize.
template <class P>
std::vector<std::uint8_t> WriteOne(const P& property, const typename P::ValueType& value) {
  WriteBuffer buffer(64);
  property.Write(buffer, &value);
  EXPECT_EQ(static_cast<std::int32_t>(property.GetSize(&value)), buffer.GetLength());
  return Bytes(buffer);
}

template <class P>
std::vector<std::uint8_t> HashFeed(const P& property, const typename P::ValueType& value) {
  // The feed is compared through the digests of two hashes.
  Hash hash;
  property.AddToHash(hash, &value);
  std::vector<std::uint8_t> digest(32);
  // The digest is taken from a copy, so the original hash is not touched; DigestOf uses the same
  // 32-byte size, so the two vectors compare equal only when the fed bytes match.
  Hash copy = hash;
  copy.GetDigestBytes(digest.data());
  return digest;
}

// Digest of a plain byte list, the expected side of each HashFeed comparison.
std::vector<std::uint8_t> DigestOf(const std::vector<std::uint8_t>& bytes) {
  Hash hash;
  hash.Add(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  std::vector<std::uint8_t> digest(32);
  hash.GetDigestBytes(digest.data());
  return digest;
}

}  // namespace

TEST(PropertyVersions, IsSerializable) {
  // With the bounds 2 and 65535, version 1 is refused, 2 and 300 are accepted, and -1 is accepted
  // too.
  UInt8Property fromTwo(0, "A", 0, {}, {}, 2, 65535, false);
  EXPECT_FALSE(fromTwo.IsSerializable(1));
  EXPECT_TRUE(fromTwo.IsSerializable(2));
  EXPECT_TRUE(fromTwo.IsSerializable(300));
  EXPECT_TRUE(fromTwo.IsSerializable(-1));
  // With the bounds 0 and 1, version 1, equal to the upper bound, is accepted and 2 is not.
  UInt8Property dropped(0, "B", 0, {}, {}, 0, 1, false);
  EXPECT_TRUE(dropped.IsSerializable(1));
  EXPECT_FALSE(dropped.IsSerializable(2));
}

TEST(NumberKinds, BinaryFormsSizesAndSignatures) {
  // Plain integer kinds write big-endian and the LE kinds least significant byte first: 1 becomes
  // 0,0,0,1 versus 1,0,0,0.
  EXPECT_EQ(WriteOne(UInt32Property(), 1u), (std::vector<std::uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(WriteOne(UInt32LEProperty(), 1u), (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(WriteOne(Int8Property(), std::int8_t{-3}), (std::vector<std::uint8_t>{0xFD}));
  EXPECT_EQ(WriteOne(UInt16Property(), std::uint16_t{0x0102}), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(WriteOne(UInt16LEProperty(), std::uint16_t{0x0102}), (std::vector<std::uint8_t>{2, 1}));
  EXPECT_EQ(WriteOne(Int64Property(), std::int64_t{-2}),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
  EXPECT_EQ(WriteOne(UInt64LEProperty(), std::uint64_t{0x0102}),
            (std::vector<std::uint8_t>{2, 1, 0, 0, 0, 0, 0, 0}));
  // Floats go the other way: Float32Property writes 1.5f little-endian as 0,0,0xC0,0x3F, while
  // Float32BEProperty writes big-endian yet still reports the signature Float32.
  EXPECT_EQ(WriteOne(Float32Property(), 1.5f), (std::vector<std::uint8_t>{0, 0, 0xC0, 0x3F}));
  EXPECT_EQ(WriteOne(Float32BEProperty(), 1.5f), (std::vector<std::uint8_t>{0x3F, 0xC0, 0, 0}));
  EXPECT_EQ(Float32BEProperty().GetSignature(), "Float32");
  float back = 0;
  // The big-endian bytes C0 20 00 00 read as -2.5f.
  ReadBuffer network = ReaderOf({0xC0, 0x20, 0, 0});
  EXPECT_TRUE(Float32BEProperty().Read(network, &back));
  EXPECT_EQ(back, -2.5f);
  EXPECT_EQ(WriteOne(BoolProperty(), true), (std::vector<std::uint8_t>{1}));
  // Byte order does not show in signatures: the LE kinds report the same names as the plain ones.
  EXPECT_EQ(UInt32Property().GetSignature(), "UInt32");
  EXPECT_EQ(UInt32LEProperty().GetSignature(), "UInt32");
  EXPECT_EQ(UInt16LEProperty().GetSignature(), "UInt16");
  EXPECT_EQ(UInt64LEProperty().GetSignature(), "UInt64");
  EXPECT_EQ(Int8Property().GetSignature(), "Int8");
  EXPECT_EQ(BoolProperty().GetSignature(), "Bool");
  // Both byte orders feed the hash the value as it lies in memory.
  EXPECT_EQ(HashFeed(UInt32Property(), 1u), DigestOf({1, 0, 0, 0}));
  EXPECT_EQ(HashFeed(UInt32LEProperty(), 1u), DigestOf({1, 0, 0, 0}));
}

TEST(NumberKinds, ReadsNeedTheFullWidthAndLeaveTheValueOtherwise) {
  std::uint32_t value = 77;
  // Three bytes are one short of a UInt32: the read fails, keeps 77 and leaves the position at 0.
  ReadBuffer three = ReaderOf({1, 2, 3});
  EXPECT_FALSE(UInt32Property().Read(three, &value));
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(three.GetPosition(), 0);
  ReadBuffer four = ReaderOf({0, 0, 1, 2});
  EXPECT_TRUE(UInt32Property().Read(four, &value));
  EXPECT_EQ(value, 0x102u);
  ReadBuffer little = ReaderOf({2, 1, 0, 0});
  EXPECT_TRUE(UInt32LEProperty().Read(little, &value));
  EXPECT_EQ(value, 0x102u);
  bool flag = false;
  // Any nonzero byte reads as true, and writing it back gives 1, not 7.
  ReadBuffer seven = ReaderOf({7});
  EXPECT_TRUE(BoolProperty().Read(seven, &flag));
  EXPECT_TRUE(flag);
  EXPECT_EQ(WriteOne(BoolProperty(), flag), (std::vector<std::uint8_t>{1}));
  ReadBuffer empty = ReaderOf({});
  EXPECT_FALSE(BoolProperty().Read(empty, &flag));
}

TEST(NumberKinds, TextFormsAndParsing) {
  std::int8_t minusThree = -3;
  EXPECT_EQ(Text(Int8Property().ToString(&minusThree)), "-3");
  float oneAndHalf = 1.5f;
  // Floats print with six decimals, as 1.500000 shows.
  EXPECT_EQ(Text(Float32Property().ToString(&oneAndHalf)), "1.500000");
  std::uint64_t big = 18446744073709551615ull;
  EXPECT_EQ(Text(UInt64Property().ToString(&big)), "18446744073709551615");

  std::uint8_t u8 = 9;
  // Hex text with a 0x prefix is accepted: 0x10 gives 16.
  EXPECT_TRUE(UInt8Property().ParseValue("0x10", u8));
  EXPECT_EQ(u8, 16);
  // Empty text fails and keeps the previous 16.
  EXPECT_FALSE(UInt8Property().ParseValue("", u8));
  EXPECT_EQ(u8, 16);
  // A number outside the type's range is refused, never kept as its low bits.
  struct Refused {
    const char* text;
    std::function<bool(const char*)> parse;
  };
  std::int8_t s8 = 1;
  std::uint16_t u16 = 2;
  std::uint32_t u32 = 3;
  std::int32_t s32 = 4;
  // Each text lies just past or well beyond its type's range, in decimal or hex; for example
  // 4294967297 is 2^32 + 1, whose low 32 bits would be 1.
  const Refused refused[] = {
      {"300", [&](const char* t) { return UInt8Property().ParseValue(t, u8); }},
      {"256", [&](const char* t) { return UInt8Property().ParseValue(t, u8); }},
      {"-1", [&](const char* t) { return UInt8Property().ParseValue(t, u8); }},
      {"128", [&](const char* t) { return Int8Property().ParseValue(t, s8); }},
      {"-129", [&](const char* t) { return Int8Property().ParseValue(t, s8); }},
      {"65536", [&](const char* t) { return UInt16Property().ParseValue(t, u16); }},
      {"0x10000", [&](const char* t) { return UInt16LEProperty().ParseValue(t, u16); }},
      {"4294967297", [&](const char* t) { return UInt32Property().ParseValue(t, u32); }},
      {"2147483648", [&](const char* t) { return Int32Property().ParseValue(t, s32); }},
      {"-2147483649", [&](const char* t) { return Int32Property().ParseValue(t, s32); }},
  };
  for (const Refused& r : refused) EXPECT_FALSE(r.parse(r.text)) << r.text;
  // After all refusals every variable still holds its seed value.
  EXPECT_EQ(u8, 16);
  EXPECT_EQ(s8, 1);
  EXPECT_EQ(u16, 2);
  EXPECT_EQ(u32, 3u);
  EXPECT_EQ(s32, 4);
  // The ends of each range still read.
  EXPECT_TRUE(Int8Property().ParseValue("-128", s8));
  EXPECT_EQ(s8, -128);
  EXPECT_TRUE(UInt16Property().ParseValue("65535", u16));
  EXPECT_EQ(u16, 65535);
  std::int32_t i32 = 5;
  // Trailing letters after digits fail the whole text, and i32 keeps 5.
  EXPECT_FALSE(Int32Property().ParseValue("12abc", i32));
  EXPECT_EQ(i32, 5);
  float f = 0;
  EXPECT_TRUE(Float32Property().ParseValue("2.25", f));
  EXPECT_EQ(f, 2.25f);

  std::int32_t seven = 7;
  // The text is parsed as a number before comparing, so the leading zero in "07" still matches 7.
  EXPECT_TRUE(Int32Property().IsEqual(&seven, "7"));
  EXPECT_TRUE(Int32Property().IsEqual(&seven, "07"));
  EXPECT_FALSE(Int32Property().IsEqual(&seven, "seven"));
  EXPECT_TRUE(Int32Property().IsValidText("12"));
  EXPECT_FALSE(Int32Property().IsValidText("x"));
}

TEST(BoolKind, ParsingNeverFails) {
  struct Case {
    const char* text;
    bool expected;
  };
  // Parsing accepts any text: true in any case and nonzero numbers, hex 0x1 included, give true;
  // everything else, even yes and empty text, gives false.
  const Case cases[] = {{"TRUE", true}, {"true", true},   {"2", true},   {"0", false},
                        {"yes", false}, {"false", false}, {"0x1", true}, {"", false}};
  for (const Case& c : cases) {
    bool value = !c.expected;
    EXPECT_TRUE(BoolProperty().ParseValue(c.text, value)) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
  }
  bool on = true;
  EXPECT_EQ(Text(BoolProperty().ToString(&on)), "true");
  Jy::DynamicArray<Jy::String> values;
  // The old entry is cleared, leaving exactly True and False, capitalized, although ToString
  // prints lowercase true.
  values.add(Jy::String("old"));
  BoolProperty().GetValueList(values);
  ASSERT_EQ(values.count, 2);
  EXPECT_EQ(Text(values[0]), "True");
  EXPECT_EQ(Text(values[1]), "False");
}

TEST(TextKinds, BinaryFormsAndSizes) {
  const Jy::String abc("abc");
  // StringProperty writes the characters and a zero terminator; StringProperty2L prefixes a
  // two-byte big-endian length and ConstStringProperty1L a one-byte length, neither with a
  // terminator.
  EXPECT_EQ(WriteOne(StringProperty(), abc), (std::vector<std::uint8_t>{'a', 'b', 'c', 0}));
  EXPECT_EQ(WriteOne(StringProperty2L(), abc), (std::vector<std::uint8_t>{0, 3, 'a', 'b', 'c'}));
  EXPECT_EQ(WriteOne(ConstStringProperty1L(), Jy::ConstString("abc")),
            (std::vector<std::uint8_t>{3, 'a', 'b', 'c'}));
  // A default Jy::String writes as a two-byte length of 0.
  EXPECT_EQ(WriteOne(StringProperty2L(), Jy::String()), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(StringProperty().GetSignature(), "String");
  EXPECT_EQ(ConstStringProperty2L().GetSignature(), "ConstString");
  // The hash is the characters alone.
  EXPECT_EQ(HashFeed(StringProperty2L(), abc), DigestOf({'a', 'b', 'c'}));
  // A null text is invalid, an empty one valid.
  const Jy::String null;
  const Jy::String empty("");
  EXPECT_FALSE(StringProperty().IsValid(&null));
  EXPECT_TRUE(StringProperty().IsValid(&empty));
}

TEST(TextKinds, EndOfDataIsNullAndViewsPointIntoTheBuffer) {
  Jy::ConstString view("x");
  ReadBuffer end = ReaderOf({});
  // With no data left the read still succeeds, setting the view to null.
  EXPECT_TRUE(ConstStringProperty1L().Read(end, &view));
  EXPECT_TRUE(view.isNull());
  ReadBuffer input = ReaderOf({0, 2, 'h', 'i'});
  EXPECT_TRUE(ConstStringProperty2L().Read(input, &view));
  EXPECT_EQ(Text(view), "hi");
  // The ConstString read points into the reader's bytes just after the two length bytes, while the
  // String read holds its own copy elsewhere.
  EXPECT_EQ(view.data, reinterpret_cast<const char*>(input.GetData()) + 2);
  Jy::String owned;
  ReadBuffer again = ReaderOf({0, 2, 'h', 'i'});
  EXPECT_TRUE(StringProperty2L().Read(again, &owned));
  EXPECT_EQ(Text(owned), "hi");
  EXPECT_NE(owned.data, reinterpret_cast<const char*>(again.GetData()) + 2);
}

// A counted text the data does not hold whole fails instead of reading cut;
// the value is left as it was.
TEST(TextKinds, CountedTextsRunningPastTheDataFail) {
  struct Case {
    int form;
    std::vector<std::uint8_t> bytes;
    bool reads;
  };
  // Form 1 has a one-byte length and form 2 a two-byte length; a length of 0 reads as empty text,
  // while a length with fewer bytes behind it, or a length field cut short, fails.
  const Case cases[] = {
      {1, {3, 'a', 'b', 'c'}, true},
      {1, {3, 'a', 'b'}, false},
      {1, {255}, false},
      {2, {0, 2, 'h', 'i'}, true},
      {2, {0, 3, 'h', 'i'}, false},
      {2, {0}, false},
      {1, {0}, true},
      {2, {0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "form " << c.form << ", " << c.bytes.size() << " bytes");
    Jy::ConstString view("keep");
    ReadBuffer input = ReaderOf(c.bytes);
    const bool read =
        c.form == 1 ? ConstStringProperty1L().Read(input, &view) : ConstStringProperty2L().Read(input, &view);
    EXPECT_EQ(read, c.reads);
    if (!read) {
      EXPECT_EQ(Text(view), "keep");
    }
    Jy::String owned("keep");
    ReadBuffer again = ReaderOf(c.bytes);
    // The owned String is checked against the same bytes only in the two-byte form.
    if (c.form == 2) {
      EXPECT_EQ(StringProperty2L().Read(again, &owned), c.reads);
    }
  }
}

TEST(DataKinds, BinaryForms) {
  // A null DataBuffer is written as length -1, four 0xFF bytes; a two-byte buffer as big-endian
  // length 2 followed by its bytes.
  EXPECT_EQ(WriteOne(DataProperty(), RCOReference<DataBuffer>()),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  const std::uint8_t twoBytes[] = {1, 2};
  RCOReference<DataBuffer> two = DataBuffer::Copy(twoBytes, 2);
  EXPECT_EQ(WriteOne(DataProperty(), two), (std::vector<std::uint8_t>{0, 0, 0, 2, 1, 2}));
  // WriteBufferProperty writes three big-endian 32-bit fields before the bytes: capacity, length
  // and write position, here 8, 2 and 1; a null buffer writes -1, -1 and 0.
  EXPECT_EQ(WriteOne(WriteBufferProperty(), RCOReference<WriteBuffer>()),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  RCOReference<WriteBuffer> wb(new WriteBuffer(8));
  wb->Write(twoBytes, 2);
  wb->SetWritePosition(1);
  EXPECT_EQ(WriteOne(WriteBufferProperty(), wb),
            (std::vector<std::uint8_t>{0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 1, 1, 2}));
  // The hash sees only the data bytes, and a null buffer feeds a single 0.
  EXPECT_EQ(HashFeed(DataProperty(), RCOReference<DataBuffer>()), DigestOf({0}));
  EXPECT_EQ(HashFeed(DataProperty(), two), DigestOf({1, 2}));
}

TEST(DataKinds, Reads) {
  RCOReference<DataBuffer> value;
  // Length -1 reads back as a null buffer through DataProperty, but StaticDataProperty refuses it.
  ReadBuffer minusOne = ReaderOf({0xFF, 0xFF, 0xFF, 0xFF});
  value = DataBuffer::Copy("z", 1);
  EXPECT_TRUE(DataProperty().Read(minusOne, &value));
  EXPECT_TRUE(value.IsNull());
  ReadBuffer minusOneStatic = ReaderOf({0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_FALSE(StaticDataProperty().Read(minusOneStatic, &value));

  // The trailing 9 stays unread: the position stops at 6, after the length and two data bytes.
  ReadBuffer two = ReaderOf({0, 0, 0, 2, 1, 2, 9});
  EXPECT_TRUE(DataProperty().Read(two, &value));
  ASSERT_FALSE(value.IsNull());
  EXPECT_EQ(Bytes(*value), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(two.GetPosition(), 6);

  // StaticDataProperty keeps a buffer over the reader's own bytes, starting 4 bytes in, right
  // after the length.
  ReadBuffer inPlace = ReaderOf({0, 0, 0, 2, 1, 2});
  EXPECT_TRUE(StaticDataProperty().Read(inPlace, &value));
  EXPECT_EQ(value->GetData(), inPlace.GetData() + 4);
  EXPECT_EQ(inPlace.GetPosition(), 6);

  // A length beyond the bytes that are there fails before any allocation.
  for (std::vector<std::uint8_t> bytes :
       {std::vector<std::uint8_t>{0, 0, 0, 3, 1, 2}, std::vector<std::uint8_t>{0x7F, 0xFF, 0xFF, 0xFF, 1},
        std::vector<std::uint8_t>{0, 0, 0}}) {
    // The cases are length 3 with two bytes, length 0x7FFFFFFF with one byte, and a length field
    // cut to three bytes; both kinds fail on each.
    ReadBuffer a = ReaderOf(bytes);
    EXPECT_FALSE(DataProperty().Read(a, &value));
    ReadBuffer b = ReaderOf(bytes);
    EXPECT_FALSE(StaticDataProperty().Read(b, &value));
  }
}

TEST(WriteBufferKind, Reads) {
  RCOReference<WriteBuffer> value;
  // Eleven bytes cannot hold the three 4-byte header fields, so the read fails.
  ReadBuffer eleven = ReaderOf(std::vector<std::uint8_t>(11, 0xFF));
  EXPECT_FALSE(WriteBufferProperty().Read(eleven, &value));

  // The header -1, -1, 0 reads as null and replaces the buffer already held.
  ReadBuffer null = ReaderOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  value = new WriteBuffer(1);
  EXPECT_TRUE(WriteBufferProperty().Read(null, &value));
  EXPECT_TRUE(value.IsNull());

  ReadBuffer good = ReaderOf({0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 1, 1, 2});
  // The 14 bytes restore capacity 8, length 2 and write position 1, consuming the whole input.
  EXPECT_TRUE(WriteBufferProperty().Read(good, &value));
  ASSERT_FALSE(value.IsNull());
  EXPECT_EQ(Bytes(*value), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(value->GetWritePosition(), 1);
  EXPECT_EQ(good.GetPosition(), 14);
  // The stored capacity comes back, not just the bytes that were written.
  EXPECT_EQ(value->GetMaxLength(), 8);

  // A forged capacity is not allocated: the storage stays within the
  // largest packet.
  ReadBuffer forged = ReaderOf({0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2});
  // The capacity 0x7FFFFFFF is cut down to kMaxCapacity, while the two data bytes still load.
  EXPECT_TRUE(WriteBufferProperty().Read(forged, &value));
  ASSERT_FALSE(value.IsNull());
  EXPECT_EQ(value->GetMaxLength(), WriteBufferProperty::kMaxCapacity);
  EXPECT_EQ(value->GetLength(), 2);

  // A negative length or write position is never written: the read fails.
  ReadBuffer negativeLength = ReaderOf({0, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0});
  // The length field 0xFFFFFFFE is -2.
  EXPECT_FALSE(WriteBufferProperty().Read(negativeLength, &value));
  // A forged write position stays inside the storage.
  ReadBuffer farPosition = ReaderOf({0, 0, 0, 4, 0, 0, 0, 2, 0x7F, 0, 0, 0, 1, 2, 3, 4});
  // Capacity 4, length 2 and write position 0x7F000000: the read succeeds with the position held
  // within the capacity.
  EXPECT_TRUE(WriteBufferProperty().Read(farPosition, &value));
  ASSERT_FALSE(value.IsNull());
  EXPECT_LE(value->GetWritePosition(), value->GetMaxLength());

  ReadBuffer negativePosition = ReaderOf({0, 0, 0, 8, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  // Write position 0xFFFFFFFF is -1 and fails; in the next case the length 4 has only one byte
  // behind it.
  EXPECT_FALSE(WriteBufferProperty().Read(negativePosition, &value));
  ReadBuffer shortBytes = ReaderOf({0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 0, 1});
  EXPECT_FALSE(WriteBufferProperty().Read(shortBytes, &value));
}

TEST(DataKinds, ConfigValues) {
  ConfigFile file;
  DataProperty data;
  const RCOReference<DataBuffer> null;
  // A null buffer saves as the quoted text <NULL>, an empty buffer as the bare word NULL, and data
  // as quoted base64.
  data.SaveToConfig(file, "null", &null);
  RCOReference<DataBuffer> empty(new DataBuffer(0));
  data.SaveToConfig(file, "empty", &empty);
  const std::uint8_t bytes[] = {0xDE, 0xAD, 0xBE, 0xEF, 0};
  RCOReference<DataBuffer> some = DataBuffer::Copy(bytes, 5);
  data.SaveToConfig(file, "some", &some);
  EXPECT_EQ(Text(*file.GetOutputBuffer()), "null = \"<NULL>\"\nempty = NULL\nsome = \"3q2+7wA=\"\n");

  ConfigFile parsed;
  ASSERT_TRUE(parsed.Parse(ReadBuffer(file.GetOutputBuffer())));
  ConfigPosition root = parsed.GetRoot();
  RCOReference<DataBuffer> value = DataBuffer::Copy("x", 1);
  // Loading reverses each: <NULL> gives a null buffer, NULL an empty one, and the base64 text the
  // five bytes.
  EXPECT_TRUE(data.LoadFromConfig(root.FindChild("null"), &value));
  EXPECT_TRUE(value.IsNull());
  EXPECT_TRUE(data.LoadFromConfig(root.FindChild("empty"), &value));
  ASSERT_FALSE(value.IsNull());
  EXPECT_EQ(value->GetLength(), 0);
  EXPECT_TRUE(data.LoadFromConfig(root.FindChild("some"), &value));
  ASSERT_FALSE(value.IsNull());
  EXPECT_EQ(Bytes(*value), (std::vector<std::uint8_t>(bytes, bytes + 5)));
  RCOReference<WriteBuffer> wb;
  // WriteBufferProperty loads the same text with its write position at the end of the five bytes.
  EXPECT_TRUE(WriteBufferProperty().LoadFromConfig(root.FindChild("some"), &wb));
  ASSERT_FALSE(wb.IsNull());
  EXPECT_EQ(wb->GetWritePosition(), 5);
  EXPECT_EQ(Text(DataProperty().ToString(&value)), "3q2+7wA=");
  RCOReference<DataBuffer> none;
  // ToString of a null buffer gives NULL, not the <NULL> written to a config.
  EXPECT_EQ(Text(DataProperty().ToString(&none)), "NULL");
}

TEST(DataKinds, MalformedBase64FailsTheFieldWithoutStopping) {
  // The quoted value is not valid base64; the file still parses and only this field's load fails.
  const char text[] = "bad = \"QUJDR\"\n";
  ReadBuffer input = ReadBuffer::Attach(const_cast<char*>(text), sizeof(text) - 1);
  ConfigFile parsed;
  ASSERT_TRUE(parsed.Parse(input));
  RCOReference<DataBuffer> value;
  EXPECT_FALSE(DataProperty().LoadFromConfig(parsed.GetRoot().FindChild("bad"), &value));
}

TEST(DateTimeKind, BinaryTextAndMilliseconds) {
  DateTime when(2024, 3, 5, 6, 7, 8, 250);
  DateTimeProperty property;
  PPtr<WriteBuffer> buffer(new WriteBuffer(16));
  // Eight bytes hold the time including its milliseconds, so the value read back matches the
  // source through ToJyTime.
  property.Write(*buffer, &when);
  EXPECT_EQ(buffer->GetLength(), 8);
  EXPECT_EQ(property.GetSize(&when), 8u);
  ReadBuffer input(buffer.Get());
  DateTime back;
  EXPECT_TRUE(property.Read(input, &back));
  EXPECT_EQ(back.ToJyTime().value, when.ToJyTime().value);
  ReadBuffer shortInput = ReaderOf({1, 2, 3, 4, 5, 6, 7});
  EXPECT_FALSE(property.Read(shortInput, &back));

  // The text carries the milliseconds as .250, but ParseValue drops them, so loaded has 0 ms;
  // IsEqual parses the text the same way and therefore matches loaded but not when.
  const Jy::String text = property.ToString(&when);
  EXPECT_EQ(Text(text), "2024.03.05 06:07:08.250");
  DateTime loaded;
  EXPECT_TRUE(property.ParseValue(text, loaded));
  EXPECT_EQ(loaded.GetMilisec(), 0);
  EXPECT_EQ(loaded.GetSecond(), 8);
  EXPECT_FALSE(property.IsEqual(&when, text));
  EXPECT_TRUE(property.IsEqual(&loaded, text));
  EXPECT_FALSE(property.ParseValue("yesterday", loaded));
}

TEST(CompositeKinds, ParsingACompositeValueIsAFatalStop) {
  // While fatal is in scope, EXPECT_FATAL checks that parsing text into an array property stops
  // fatally.
  JyTest::ScopedFatalThrow fatal;
  Jy::DynamicArray<std::int8_t> array;
  EXPECT_FATAL(ArrayProperty<Int8Property>().ParseValue("1", array));
}
