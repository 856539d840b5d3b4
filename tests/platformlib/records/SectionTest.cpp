/*
 * Tests the record system end to end, using records that list their fields in a static Describe.
 * The tests cover the binary form (a version byte, then the fields, with multi-byte numbers
 * big-endian in the layouts checked here), loading from config text and from data sources,
 * hashing, name parsing, the registry and the serializer. Each local record class covers one rule:
 * a version range with an optional tail, a hash field with a counting setter, a hash field of the
 * wrong type, start-up registration, and a class first touched from two threads. Fill and
 * ExpectSame build and compare a record with a value in every field kind for both round trips.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/platformlib/records/TestRecords.h"
#include "tests/platformlib/records/TestSupport.h"

using namespace PlatformLib;
using namespace RecordTest;

namespace {

// A field from version 2 on, and an optional last field.
class VersionedRecord : public SectionClass<VersionedRecord> {
 public:
  // Reset applies the described defaults, such as Tail's 99, before Initialize; passing false
  // skips that step and keeps the member initializers.
  explicit VersionedRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true)
      : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "VersionedRecord";
    desc.version = 1;
    desc.AddProperty<UInt8Property>("A", PL_MEMBER_OFFSET(VersionedRecord, a));
    // Its range begins at 2, above this class's version 1, so the tests below see it skipped.
    desc.AddProperty<UInt32Property>("Later", PL_MEMBER_OFFSET(VersionedRecord, later), {}, {}, 2, 65535,
                                     false);
    // The final true marks Tail optional, and SetDefault(99) is what a short read, or a data
    // source without the key, leaves in it.
    desc.AddProperty<UInt16Property>("Tail", PL_MEMBER_OFFSET(VersionedRecord, tail), {}, {}, 0, 65535, true)
        .SetDefault(99);
  }
  std::uint8_t a = 0;
  std::uint32_t later = 0;
  std::uint16_t tail = 0;
};

// A hash field (named in another case), a setter that counts its calls.
class HashedRecord : public SectionClass<HashedRecord> {
 public:
  explicit HashedRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true)
      : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  // Every write through the bound setter lands here, so setterCalls counts how often Reset or a
  // loader assigned Value.
  void SetValue(const std::int32_t& v) {
    value = v;
    ++setterCalls;
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "HashedRecord";
    // BoundSetter routes assignments of Value, including Reset's default 4, through SetValue
    // instead of writing the member directly.
    desc.AddProperty<Int32Property>("Value", PL_MEMBER_OFFSET(HashedRecord, value),
                                    &BoundSetter<HashedRecord, std::int32_t, &HashedRecord::SetValue>)
        .SetDefault(4);
    // This uint32 named "hash" is treated as the section hash: CalcHashInternal leaves it out and
    // reports its property index 1, and SetSectionHash fills it.
    desc.AddProperty<UInt32Property>("hash", PL_MEMBER_OFFSET(HashedRecord, hash));
  }
  std::int32_t value = 0;
  std::uint32_t hash = 0;
  int setterCalls = 0;
};

// "Hash" of the wrong signature is an ordinary field.
class SignedHashRecord : public SectionClass<SignedHashRecord> {
 public:
  explicit SignedHashRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true)
      : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "SignedHashRecord";
    // Because this field is Int32, it is not taken as the hash field: it is hashed like any other
    // field, and SetSectionHash leaves it alone.
    desc.AddProperty<Int32Property>("Hash", PL_MEMBER_OFFSET(SignedHashRecord, hash));
  }
  std::int32_t hash = 0;
};

// Registered through the start-up list only.
class QueuedRecord : public SectionClass<QueuedRecord> {
 public:
  explicit QueuedRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true)
      : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "QueuedRecord";
    desc.AddProperty<UInt8Property>("Level", PL_MEMBER_OFFSET(QueuedRecord, level)).SetDefault(3);
  }
  std::uint8_t level = 0;
};
// Runs during static initialization, before any test, so Create can find QueuedRecord by name with
// no other reference to the class.
const bool gQueuedRegistered = QueuedRecord::Register();
// The config tests below name OneRecord and ChildRecord as types in text, so both must be
// registered by name first.
const bool gOneRegistered = OneRecord::Register() && ChildRecord::Register();

// Gives every field of EveryKindRecord a value that differs from its default, with two elements in
// each array, so a round trip that drops or swaps a field shows up in ExpectSame.
void Fill(EveryKindRecord& r, std::vector<std::uint8_t>& storage) {
  r.i8 = -3;
  r.u8 = 200;
  r.u16 = 0x1234;
  r.u16l = 0x1234;
  r.i32 = -100000;
  r.u32 = 0xDEADBEEF;
  r.u32l = 7;
  r.i64 = -1234567890123LL;
  r.u64 = 0xFEDCBA9876543210ull;
  r.u64l = 42;
  r.f32 = 2.5f;
  r.flag = true;
  r.str = "hello";
  r.str2 = "two";
  // cstr takes its four bytes from the caller's storage vector rather than from a literal, and
  // each caller declares storage next to the record.
  storage.assign({'v', 'i', 'e', 'w'});
  r.cstr = Jy::ConstString(reinterpret_cast<const char*>(storage.data()), 4);
  r.cstr1 = Jy::ConstString("one");
  r.cstr2 = Jy::ConstString("two-l");
  r.when = DateTime(2023, 12, 31, 23, 59, 58, 0);
  const std::uint8_t bytes[] = {9, 8, 7};
  r.data = DataBuffer::Copy(bytes, 3);
  // sdata holds only the first two of the three bytes, so its length differs from data's.
  r.sdata = DataBuffer::Copy(bytes, 2);
  r.wbuf = WriteBuffer::Copy(bytes, 3);
  r.child.id = 17;
  r.child.label = "kid";
  r.order.add(1);
  r.order.add(-1);
  // add() with no argument appends a default element and returns it for filling.
  ChildRecord& a = r.children.add();
  a.id = 1;
  a.label = "a";
  ChildRecord& b = r.children.add();
  b.id = 2;
  b.label = "b";
  r.ints.add(1);
  r.ints.add(2);
  r.strs.add(Jy::String("x"));
  r.views.add(Jy::ConstString("y"));
}

// Strings and buffers are compared by content through Text and Bytes; with exactTime false, only
// the seconds of When are compared.
void ExpectSame(const EveryKindRecord& a, const EveryKindRecord& b, bool exactTime) {
  EXPECT_EQ(a.i8, b.i8);
  EXPECT_EQ(a.u8, b.u8);
  EXPECT_EQ(a.u16, b.u16);
  EXPECT_EQ(a.u16l, b.u16l);
  EXPECT_EQ(a.i32, b.i32);
  EXPECT_EQ(a.u32, b.u32);
  EXPECT_EQ(a.u32l, b.u32l);
  EXPECT_EQ(a.i64, b.i64);
  EXPECT_EQ(a.u64, b.u64);
  EXPECT_EQ(a.u64l, b.u64l);
  EXPECT_EQ(a.f32, b.f32);
  EXPECT_EQ(a.flag, b.flag);
  EXPECT_EQ(Text(a.str), Text(b.str));
  EXPECT_EQ(Text(a.str2), Text(b.str2));
  EXPECT_EQ(Text(a.cstr), Text(b.cstr));
  EXPECT_EQ(Text(a.cstr1), Text(b.cstr1));
  EXPECT_EQ(Text(a.cstr2), Text(b.cstr2));
  if (exactTime) {
    EXPECT_TRUE(a.when == b.when);
  }
  EXPECT_EQ(a.when.GetSecond(), b.when.GetSecond());
  // ASSERT ends the comparison before a null buffer on the read side would be dereferenced.
  ASSERT_FALSE(b.data.IsNull());
  EXPECT_EQ(Bytes(*a.data), Bytes(*b.data));
  ASSERT_FALSE(b.sdata.IsNull());
  EXPECT_EQ(Bytes(*a.sdata), Bytes(*b.sdata));
  ASSERT_FALSE(b.wbuf.IsNull());
  EXPECT_EQ(Bytes(*a.wbuf), Bytes(*b.wbuf));
  EXPECT_EQ(a.child.id, b.child.id);
  EXPECT_EQ(Text(a.child.label), Text(b.child.label));
  ASSERT_EQ(a.order.count, b.order.count);
  for (std::int32_t i = 0; i < a.order.count; ++i) EXPECT_EQ(a.order[i], b.order[i]);
  ASSERT_EQ(a.children.count, b.children.count);
  for (std::int32_t i = 0; i < a.children.count; ++i) {
    EXPECT_EQ(a.children[i].id, b.children[i].id);
    EXPECT_EQ(Text(a.children[i].label), Text(b.children[i].label));
  }
  ASSERT_EQ(a.ints.count, b.ints.count);
  for (std::int32_t i = 0; i < a.ints.count; ++i) EXPECT_EQ(a.ints[i], b.ints[i]);
  ASSERT_EQ(a.strs.count, b.strs.count);
  for (std::int32_t i = 0; i < a.strs.count; ++i) EXPECT_EQ(Text(a.strs[i]), Text(b.strs[i]));
  ASSERT_EQ(a.views.count, b.views.count);
  for (std::int32_t i = 0; i < a.views.count; ++i) EXPECT_EQ(Text(a.views[i]), Text(b.views[i]));
}

}  // namespace

// Used nowhere else in this program, so its first use is the one below.
class FirstUseRecord : public SectionClass<FirstUseRecord> {
 public:
  explicit FirstUseRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true)
      : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "FirstUseRecord";
    desc.version = 3;
    desc.AddProperty<Int32Property>("A", PL_MEMBER_OFFSET(FirstUseRecord, a)).SetDefault(7);
    desc.AddProperty<Int32Property>("B", PL_MEMBER_OFFSET(FirstUseRecord, b));
  }
  std::int32_t a = 0;
  std::int32_t b = 0;
};

// Both threads call GetDescStatic on a class with no earlier use. They must get the same pointer,
// both must see both properties, and the registry must list the class once, so a second
// description or a half-built one fails here.
TEST(Section, TwoThreadsMeetingARecordClassFirstSeeOneWholeDescription) {
  const SectionDesc* seen[2] = {};
  std::int32_t fields[2] = {};
  std::thread other([&] {
    seen[1] = &FirstUseRecord::GetDescStatic();
    fields[1] = seen[1]->properties.count;
  });
  seen[0] = &FirstUseRecord::GetDescStatic();
  fields[0] = seen[0]->properties.count;
  other.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(fields[0], 2);
  EXPECT_EQ(fields[1], 2);
  // The check counts registry entries by name instead of finding one, so a second registration
  // shows as 2.
  std::int32_t registered = 0;
  SectionRegistry& registry = Section::GetRegistry();
  for (std::int32_t i = 0; i < registry.GetCount(); ++i) {
    if (registry.GetAt(i)->name == Jy::PureString("FirstUseRecord")) ++registered;
  }
  EXPECT_EQ(registered, 1);
  FirstUseRecord record;
  EXPECT_EQ(record.a, 7);
}

// Five bytes: version 1, then Value 5 as a big-endian uint32, 0,0,0,5.
TEST(Section, OneFieldRecordIsVersionByteAndField) {
  OneRecord r;
  r.value = 5;
  EXPECT_EQ(r.GetDataSize(), 5u);
  EXPECT_EQ(Written(r), (std::vector<std::uint8_t>{1, 0, 0, 0, 5}));
  OneRecord back;
  ReadBuffer input = ReaderOf({1, 0, 0, 0, 9});
  EXPECT_TRUE(back.Read(input));
  EXPECT_EQ(back.value, 9u);
}

TEST(Section, ReadFailures) {
  // Version 2 is newer than the class's 1, the empty input has no version byte, and {1,0,0} ends
  // inside Value, so each read must fail.
  const std::vector<std::vector<std::uint8_t>> cases = {{2, 0, 0, 0, 5}, {}, {1, 0, 0}};
  for (const auto& bytes : cases) {
    OneRecord r;
    ReadBuffer input = ReaderOf(bytes);
    EXPECT_FALSE(r.Read(input)) << bytes.size();
  }
  OneRecord r;
  ReadBuffer atEnd = ReaderOf({1, 0, 0, 0, 5});
  // Valid bytes with the read position already at their end must also fail, so Read starts at the
  // buffer's position and not at zero.
  atEnd.SetPosition(5);
  EXPECT_FALSE(r.Read(atEnd));
}

TEST(Section, WriteNeedsRoomForTheWholeRecord) {
  EveryKindRecord r;
  std::vector<std::uint8_t> storage;
  Fill(r, storage);
  const std::int32_t size = static_cast<std::int32_t>(r.GetDataSize());
  PPtr<WriteBuffer> small(new WriteBuffer(size - 1));
  // One byte short of GetDataSize must fail with nothing written: write position and length both
  // stay 0.
  EXPECT_FALSE(r.Write(*small));
  EXPECT_EQ(small->GetWritePosition(), 0);
  EXPECT_EQ(small->GetLength(), 0);
  // Exactly GetDataSize bytes succeed, which ties the size count to what Write emits.
  PPtr<WriteBuffer> exact(new WriteBuffer(size));
  EXPECT_TRUE(r.Write(*exact));
  EXPECT_EQ(exact->GetLength(), size);
}

TEST(Section, VersionRangesAndOptionalFields) {
  VersionedRecord r;
  r.a = 7;
  r.later = 1000;
  r.tail = 0x0102;
  // "Later" starts at version 2: a version-1 class neither counts nor writes it.
  EXPECT_EQ(r.GetDataSize(), 4u);
  // Size 4 is the version byte, A (1 byte) and Tail (2 bytes), with 0x0102 written as 1, 2.
  EXPECT_EQ(Written(r), (std::vector<std::uint8_t>{1, 7, 1, 2}));
  VersionedRecord back;
  // Later is preset to 55, so seeing it unchanged shows it was not read.
  back.later = 55;
  ReadBuffer input = ReaderOf({1, 8, 3, 4});
  EXPECT_TRUE(back.Read(input));
  EXPECT_EQ(back.a, 8);
  EXPECT_EQ(back.later, 55u);
  EXPECT_EQ(back.tail, 0x0304);
  // The optional last field may be missing: it keeps its default.
  VersionedRecord cut;
  EXPECT_EQ(cut.tail, 99);
  // Only the version and A are present; the read still succeeds because the missing field is
  // optional.
  ReadBuffer shortInput = ReaderOf({1, 8});
  EXPECT_TRUE(cut.Read(shortInput));
  EXPECT_EQ(cut.a, 8);
  EXPECT_EQ(cut.tail, 99);
}

TEST(Section, EveryKindRoundTripsThroughBinary) {
  EveryKindRecord r;
  std::vector<std::uint8_t> storage;
  Fill(r, storage);
  const std::vector<std::uint8_t> bytes = Written(r);
  EXPECT_EQ(bytes[0], 1);
  EveryKindRecord back;
  ReadBuffer input = ReaderOf(bytes);
  ASSERT_TRUE(back.Read(input));
  // The read must consume exactly the bytes Write produced.
  EXPECT_EQ(input.GetPosition(), static_cast<std::int32_t>(bytes.size()));
  ExpectSame(r, back, true);
  // Every shorter prefix fails cleanly, up to the last element, a text,
  // which reads whatever is there.
  for (std::size_t n = 0; n + 3 < bytes.size(); ++n) {
    EveryKindRecord cut;
    ReadBuffer prefix =
        ReaderOf(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    EXPECT_FALSE(cut.Read(prefix)) << n;
  }
}

TEST(Section, EveryKindRoundTripsThroughConfigText) {
  EveryKindRecord r("Sample");
  std::vector<std::uint8_t> storage;
  Fill(r, storage);
  // The record is saved under the section name Sample, so the entry name joins that name and the
  // description's name EveryKind with a colon.
  ParsedText parsed(SavedText(r, "Sample"));
  ConfigPosition entry = parsed.Root().FirstChild();
  ASSERT_TRUE(entry.IsValid());
  EXPECT_EQ(Text(entry.GetName()), "Sample:EveryKind");
  EveryKindRecord back;
  ASSERT_TRUE(back.LoadFromConfig(entry));
  // LoadFromConfig takes the section name from the entry, replacing the empty name back was built
  // with.
  EXPECT_EQ(Text(back.GetSectionName()), "Sample");
  ExpectSame(r, back, true);
}

TEST(Arrays, BinaryLayouts) {
  ArrayProperty<Int8Property> int8s;
  Jy::DynamicArray<std::int8_t> values;
  PPtr<WriteBuffer> out(new WriteBuffer(32));
  int8s.Write(*out, &values);
  // An empty array is its 4-byte big-endian count alone.
  EXPECT_EQ(Bytes(*out), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(int8s.GetSize(&values), 4u);
  values.add(-3);
  values.add(0);
  values.add(7);
  out = new WriteBuffer(32);
  int8s.Write(*out, &values);
  // Three int8s give the count 0,0,0,3, then -3 as 0xFD, 0 and 7: 7 bytes.
  EXPECT_EQ(Bytes(*out), (std::vector<std::uint8_t>{0, 0, 0, 3, 0xFD, 0, 7}));
  EXPECT_EQ(int8s.GetSize(&values), 7u);

  EmbeddedArrayProperty<Int64Property, 8> int64s;
  Jy::EmbeddedFenceArray<std::int64_t, 8> slots;
  slots.add(1);
  slots.add(2);
  out = new WriteBuffer(64);
  int64s.Write(*out, &slots);
  EXPECT_EQ(Bytes(*out),
            (std::vector<std::uint8_t>{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2}));
  // Two int64 elements: 4 + 2 × 8 = 20 bytes.
  EXPECT_EQ(int64s.GetSize(&slots), 20u);

  ArrayProperty<ObjectProperty<ChildRecord>> records;
  Jy::DynamicArray<ChildRecord> children;
  children.add().id = 1;
  out = new WriteBuffer(64);
  records.Write(*out, &children);
  // A ChildRecord element is its version byte 1, Id as 0,0,0,1 and an empty Label as a 2-byte zero
  // length: 4 + 1 + 4 + 2 = 11 bytes.
  EXPECT_EQ(Bytes(*out), (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0}));
  // Composite kinds have no text value of their own, so ToString and GetSignature both give only
  // the kind name.
  EXPECT_EQ(Text(records.ToString(&children)), "Array");
  EXPECT_EQ(Text(ObjectProperty<ChildRecord>().ToString(&children[0])), "Object");
  EXPECT_EQ(records.GetSignature(), "Array");
  EXPECT_EQ(ObjectProperty<ChildRecord>().GetSignature(), "Object");
}

TEST(Arrays, Reads) {
  ArrayProperty<Int8Property> int8s;
  Jy::DynamicArray<std::int8_t> values;
  values.add(5);
  ReadBuffer empty = ReaderOf({0, 0, 0, 0});
  // A zero count succeeds and clears the element already in values.
  EXPECT_TRUE(int8s.Read(empty, &values));
  EXPECT_EQ(values.count, 0);

  values.add(5);
  ReadBuffer three = ReaderOf({0, 0, 0});
  // Three bytes cannot hold the count, so the read fails, and values is still emptied.
  EXPECT_FALSE(int8s.Read(three, &values));
  EXPECT_EQ(values.count, 0);

  ReadBuffer missing = ReaderOf({0, 0, 0, 5, 1, 2, 3});
  // A count of 5 with only three elements after it fails.
  EXPECT_FALSE(int8s.Read(missing, &values));

  ArrayProperty<ObjectProperty<ChildRecord>> records;
  Jy::DynamicArray<ChildRecord> children;
  ReadBuffer newer = ReaderOf({0, 0, 0, 1, 2, 0, 0, 0, 1, 0, 0});
  // Element version 2 is newer than ChildRecord's 1, so the whole array read fails.
  EXPECT_FALSE(records.Read(newer, &children));
  // Count 1, version 1, Id 9, then Label with the 2-byte length 1 and the byte 'z'.
  ReadBuffer good = ReaderOf({0, 0, 0, 1, 1, 0, 0, 0, 9, 0, 1, 'z'});
  EXPECT_TRUE(records.Read(good, &children));
  ASSERT_EQ(children.count, 1);
  EXPECT_EQ(children[0].id, 9);
  EXPECT_EQ(Text(children[0].label), "z");
}

TEST(Arrays, CountsBeyondTheDataFailWithoutGrowing) {
  // Text elements never fail to read, so only the bound stops a forged count.
  ArrayProperty<StringProperty2L> texts;
  Jy::DynamicArray<Jy::String> values;
  // The count is 0xFFFFFFFF with two bytes after it; the capacity check shows the stated count is
  // not reserved up front.
  ReadBuffer forged = ReaderOf({0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
  EXPECT_FALSE(texts.Read(forged, &values));
  EXPECT_LE(values.capacity, 2);

  EmbeddedArrayProperty<Int64Property, 8> slots;
  Jy::EmbeddedFenceArray<std::int64_t, 8> held;
  std::vector<std::uint8_t> nine = {0, 0, 0, 9};
  // A count of 9 with all 72 data bytes present still fails, because the embedded array holds only
  // 8.
  nine.resize(4 + 9 * 8, 0);
  ReadBuffer overflow = ReaderOf(nine);
  EXPECT_FALSE(slots.Read(overflow, &held));
  EXPECT_LE(held.count, 8);

  EmbeddedArrayProperty<StringProperty2L, 4> strs;
  Jy::EmbeddedFenceArray<Jy::String, 4> held2;
  // A count of 5 is followed by five empty texts, each a zero 2-byte length; the first four fit
  // and stay, and the fifth fails the read.
  ReadBuffer five = ReaderOf({0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(strs.Read(five, &held2));
  EXPECT_EQ(held2.count, 4);
}

// Element bytes are hashed one after another with no count or lengths, so "ab","c" and "a","bc"
// both hash as the three bytes "abc".
TEST(Arrays, HashIgnoresTheCount) {
  EmbeddedArrayProperty<StringProperty2L, 4> strs;
  Jy::EmbeddedFenceArray<Jy::String, 4> a;
  a.add(Jy::String("ab"));
  a.add(Jy::String("c"));
  Jy::EmbeddedFenceArray<Jy::String, 4> b;
  b.add(Jy::String("a"));
  b.add(Jy::String("bc"));
  Hash ha;
  strs.AddToHash(ha, &a);
  Hash hb;
  strs.AddToHash(hb, &b);
  EXPECT_EQ(ha.GetAsU32(), hb.GetAsU32());
  Hash hc;
  hc.Add("abc", 3);
  EXPECT_EQ(ha.GetAsU32(), hc.GetAsU32());
}

TEST(Arrays, ConfigText) {
  EveryKindRecord r;
  r.order.add(1);
  r.order.add(-1);
  ConfigFile file;
  // The property description is looked up by name so its config methods can run on this one field.
  const auto* order = r.GetDesc()->properties[r.FindProperty("Order")];
  order->SaveToConfig(file, "Order", &r.order);
  // Each element is written as a quoted string on its own tab-indented line inside brackets.
  EXPECT_EQ(Text(*file.GetOutputBuffer()), "Order = [\n\t\"1\"\n\t\"-1\"\n]\n");

  // Loading replaces the old elements; the null position empties.
  ParsedText parsed("Order = [\n\"5\"\n]\n");
  EXPECT_TRUE(order->LoadFromConfig(parsed.Root().FindChild("Order"), &r.order));
  ASSERT_EQ(r.order.count, 1);
  EXPECT_EQ(r.order[0], 5);
  EXPECT_TRUE(order->LoadFromConfig(ConfigPosition(), &r.order));
  EXPECT_EQ(r.order.count, 0);
  ParsedText bad("Order = [\n\"5\"\n\"x\"\n]\n");
  // A single element that is not a number fails the whole load.
  EXPECT_FALSE(order->LoadFromConfig(bad.Root().FindChild("Order"), &r.order));

  // More entries than an embedded array holds fail the load.
  const auto* ints = r.GetDesc()->properties[r.FindProperty("Ints")];
  // Nine entries for an array that holds 8; the count must not pass 8.
  ParsedText many("Ints = [\n1\n2\n3\n4\n5\n6\n7\n8\n9\n]\n");
  EXPECT_FALSE(ints->LoadFromConfig(many.Root().FindChild("Ints"), &r.ints));
  EXPECT_LE(r.ints.count, 8);
}

TEST(Arrays, RecordElementsNeedTheirRegisteredName) {
  EveryKindRecord r;
  const auto* children = r.GetDesc()->properties[r.FindProperty("Children")];
  // An element entry has an empty name and, after the colon, the element class's registered name;
  // a different class name fails.
  ParsedText good("Children = [\n\":ChildRecord\" = {\nId = 4\n}\n]\n");
  EXPECT_TRUE(children->LoadFromConfig(good.Root().FindChild("Children"), &r.children));
  ASSERT_EQ(r.children.count, 1);
  EXPECT_EQ(r.children[0].id, 4);
  ParsedText wrong("Children = [\n\":OneRecord\" = {\nId = 4\n}\n]\n");
  EXPECT_FALSE(children->LoadFromConfig(wrong.Root().FindChild("Children"), &r.children));
}

TEST(Arrays, DataSourceLoads) {
  EveryKindRecord r;
  MapSource source;
  // The embedded array reads the keys Ints0 to Ints7 in order from the first entry; asked records
  // the keys requested.
  for (int i = 0; i < 8; ++i) source.entries[0]["Ints" + std::to_string(i)] = std::to_string(i * 10);
  const auto* ints = r.GetDesc()->properties[r.FindProperty("Ints")];
  EXPECT_TRUE(ints->LoadFromDataSource(&source, "Ints", &r.ints));
  ASSERT_EQ(r.ints.count, 8);
  EXPECT_EQ(r.ints[7], 70);
  EXPECT_EQ(source.asked.front(), "Ints0");
  EXPECT_EQ(source.asked.back(), "Ints7");

  MapSource list;
  // There are three entries, one per element: the first has only Id, the second adds Label, and
  // the third is empty.
  list.entries = {{{"Id", "1"}}, {{"Id", "2"}, {"Label", "two"}}, {}};
  const auto* children = r.GetDesc()->properties[r.FindProperty("Children")];
  EXPECT_TRUE(children->LoadFromDataSource(&list, "Children", &r.children));
  ASSERT_EQ(r.children.count, 3);
  EXPECT_EQ(r.children[0].id, 1);
  EXPECT_EQ(Text(r.children[1].label), "two");
  EXPECT_EQ(r.children[2].id, -1);  // absent: the default
}

// A field whose key is absent is set to its default, not left as it was: tail goes from 1 to 99
// while A takes 12 from the source.
TEST(Section, NumberFieldFromADataSourceWithoutItsKeyTakesTheDefault) {
  VersionedRecord r;
  r.tail = 1;
  MapSource source;
  source.entries[0]["A"] = "12";
  EXPECT_TRUE(r.LoadFromDataSource(&source));
  EXPECT_EQ(r.a, 12);
  EXPECT_EQ(r.tail, 99);
}

TEST(Section, HashSkipsTheHashFieldAndStoresIt) {
  HashedRecord a;
  EXPECT_EQ(a.setterCalls, 1);  // Reset goes through the setter
  EXPECT_EQ(a.value, 4);
  HashedRecord b;
  b.hash = 12345;
  std::uint32_t ha = 0;
  std::uint32_t hb = 0;
  // index starts at -2, so the call must overwrite it; 1 is the hash field's position among the
  // properties.
  std::int32_t index = -2;
  a.CalcHashInternal(ha, index);
  EXPECT_EQ(index, 1);
  b.CalcHashInternal(hb, index);
  // b differs from a only in hash, and the two hashes match, so the hash field is skipped.
  EXPECT_EQ(ha, hb);
  Hash manual;
  const std::int32_t four = 4;
  // The expected value is the Hash of Value's four in-memory bytes, the only field that is hashed.
  manual.Add(&four, 4);
  EXPECT_EQ(ha, manual.GetAsU32());
  a.SetSectionHash();
  EXPECT_EQ(a.hash, ha);
  b.value = 5;
  b.CalcHashInternal(hb, index);
  EXPECT_NE(ha, hb);

  SignedHashRecord s;
  s.hash = 9;
  std::uint32_t hs = 0;
  // index comes in as 1 from above and goes out as -1, because no field qualified as the hash.
  s.CalcHashInternal(hs, index);
  EXPECT_EQ(index, -1);
  Hash nine;
  const std::int32_t n = 9;
  nine.Add(&n, 4);
  EXPECT_EQ(hs, nine.GetAsU32());
  s.SetSectionHash();
  EXPECT_EQ(s.hash, 9);
}

// ParseName splits at the first colon only, and the rest, colons included, is the type. With no
// colon the type is empty; with a leading colon the name is empty.
TEST(Section, NamesSplitAtTheFirstColon) {
  struct Case {
    const char* text;
    const char* name;
    const char* type;
  };
  const Case cases[] = {{"Value:TelemetryUserState", "Value", "TelemetryUserState"},
                        {"a:b:c", "a", "b:c"},
                        {"plain", "plain", ""},
                        {":T", "", "T"}};
  for (const Case& c : cases) {
    Jy::String name;
    Jy::String type;
    Section::ParseName(c.text, name, type);
    EXPECT_EQ(Text(name), c.name);
    EXPECT_EQ(Text(type), c.type);
  }
  EXPECT_EQ(Text(Section::FormatName("Value", "TelemetryUserState")), "Value:TelemetryUserState");
}

// Loading checks the type after the colon against the description's name, so a different type, or
// no type, fails.
TEST(Section, ConfigLoadChecksTheType) {
  ParsedText text("X:OneRecord = {\nValue = 3\n}\nY:ChildRecord = {\nValue = 4\n}\nZ = {\nValue = 5\n}\n");
  OneRecord r;
  EXPECT_TRUE(r.LoadFromConfig(text.Root().FindChild("X:OneRecord")));
  EXPECT_EQ(r.value, 3u);
  EXPECT_EQ(Text(r.GetSectionName()), "X");
  EXPECT_FALSE(r.LoadFromConfig(text.Root().FindChild("Y:ChildRecord")));
  EXPECT_FALSE(r.LoadFromConfig(text.Root().FindChild("Z")));
  // The root position has no name to check, so its children load as fields; Other matches no
  // property and does not fail the load.
  ParsedText root("Value = 8\nOther = 1\n");
  EXPECT_TRUE(r.LoadFromConfig(root.Root()));
  EXPECT_EQ(r.value, 8u);
  // A null position loads nothing and reports success.
  EXPECT_TRUE(r.LoadFromConfig(ConfigPosition()));
}

TEST(Registry, CreateSerializerAndQueuedRegistration) {
  EXPECT_TRUE(gQueuedRegistered);
  EXPECT_TRUE(gOneRegistered);
  // An unregistered name gives a null reference.
  EXPECT_TRUE(Section::Create("NoSuchRecord", "x", true).IsNull());
  RCOReference<Section> queued = Section::Create("QueuedRecord", "q", true);
  ASSERT_FALSE(queued.IsNull());
  EXPECT_EQ(static_cast<QueuedRecord*>(queued.Get())->level, 3);
  EXPECT_EQ(Text(queued->GetSectionName()), "q");

  Serializer serializer;
  const std::string text =
      "A:OneRecord = {\nValue = 1\n}\nB:Unknown = {\nValue = 2\n}\nA:OneRecord = {\nValue = 7\n}\n"
      "A:ChildRecord = {\nId = 3\n}\n";
  PPtr<DataBuffer> buffer = DataBuffer::Copy(text.data(), static_cast<std::int32_t>(text.size()));
  ReadBuffer input(buffer.Get());
  EXPECT_TRUE(serializer.LoadFromConfigMemory(input));
  // The unknown type is skipped, and the second A:OneRecord replaces the first with value 7. The
  // A:ChildRecord entry does not take A's place, so one section remains.
  ASSERT_EQ(serializer.GetCount(), 1);
  RCOReference<OneRecord> a = serializer.GetSection<OneRecord>("A");
  ASSERT_FALSE(a.IsNull());
  EXPECT_EQ(a->value, 7u);
  EXPECT_EQ(serializer.FindSection("B"), -1);
  // GetSection returns null when the section under that name is of another class.
  EXPECT_TRUE(serializer.GetSection<ChildRecord>("A").IsNull());
  // A file that cannot be opened makes the load fail.
  EXPECT_FALSE(serializer.LoadFromConfigFile("/nonexistent/records.cfg"));
}
