/*
 * Tests EnumProperty over two tables: the log channel level enum and a local enum with a gap and
 * rows out of value order. The checks cover exact-name parsing, name round trips per row, the
 * one-byte binary form and four-byte hash feed, refusal of bytes with no row, name-based equality,
 * and loads through a data source, a config node and a whole record. Several cases pin down that a
 * failed parse or load writes 0 rather than keeping the previous value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platformlib/records/TestRecords.h"
#include "tests/platformlib/records/TestSupport.h"

using namespace PlatformLib;
using namespace RecordTest;

namespace {

// A table with a gap (2 has no row) and rows not in value order.
enum eGappy : std::int32_t { eGappyOne = 1, eGappyZero = 0, eGappyThree = 3 };
// The name given here is the one the signature test expects inside Enum<...>; the descriptor
// constructor below fills the rows.
PL_ENUM_WRAPPER(EnumGappy, eGappy, "Gappy")

EnumGappy::EnumGappyDescriptor::EnumGappyDescriptor() {
  // Rows are added in this order, so row 0 holds One (value 1), and GetValueList returns One,
  // Zero, Three rather than value order.
  Add(eGappyOne, "One");
  Add(eGappyZero, "Zero");
  Add(eGappyThree, "Three");
}

const EnumProperty<EnumeLogChanelLevel> kLevel;
const EnumProperty<EnumGappy> kGappy;

TEST(EnumProperty, ParsesOnlyExactNames) {
  struct Case {
    const char* text;
    bool parsed;
    std::int32_t value;
  };
  // Matching is exact: other letter case, surrounding or trailing whitespace, prefixes, extra
  // characters and digit strings all fail, even digits equal to a row value such as "3".
  const Case cases[] = {
      {"Off", true, 0},    {"Minimal", true, 1}, {"Medium", true, 2}, {"Full", true, 3},
      {"full", false, 0},  {"FULL", false, 0},   {"3", false, 0},     {"0", false, 0},
      {"", false, 0},      {" Full", false, 0},  {"Full ", false, 0}, {"Ful", false, 0},
      {"FullX", false, 0}, {"Full\n", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Seeded with Medium (2), so a failed parse that wrote nothing would show 2 instead of the
    // expected 0.
    eLogChanelLevel value = eLogChanelLevelMedium;
    EXPECT_EQ(kLevel.ParseValue(c.text, value), c.parsed);
    // A failed parse leaves 0, not the old value.
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(kLevel.IsValidText(c.text), c.parsed);
  }
  // The null text is unknown as well.
  eLogChanelLevel value = eLogChanelLevelFull;
  // A default-constructed Jy::PureString fails to parse and still writes Off (0) over Full.
  EXPECT_FALSE(kLevel.ParseValue(Jy::PureString(), value));
  EXPECT_EQ(value, eLogChanelLevelOff);
}

TEST(EnumProperty, NamesRoundTripForEveryRow) {
  const auto& table = EnumGappy::GetDescriptorStatic();
  ASSERT_EQ(table.GetCount(), 3);
  // Rows are visited by index, so the gap at value 2 is never reached, and Zero at row 1
  // round-trips like the others.
  for (std::int32_t row = 0; row < table.GetCount(); ++row) {
    const eGappy value = table.GetValue(row);
    const Jy::String name = kGappy.ValueToString(value);
    eGappy back = eGappyThree;
    EXPECT_TRUE(kGappy.ParseValue(name, back));
    EXPECT_EQ(back, value);
    EXPECT_TRUE(EnumGappy(value).IsValid());
    EXPECT_EQ(Text(EnumGappy(value).ToString()), Text(name));
  }
}

TEST(EnumProperty, AValueWithoutARowHasAnEmptyName) {
  // Value 2 lies in the gap between Zero and Three, so no row holds it.
  const eGappy missing = static_cast<eGappy>(2);
  const Jy::String name = kGappy.ValueToString(missing);
  EXPECT_FALSE(name.isNull());
  EXPECT_EQ(name.length, 0);
  EXPECT_FALSE(kGappy.IsValidValue(missing));
  EXPECT_FALSE(EnumGappy(missing).IsValid());
  // 257 has the low byte 1, the value of One, yet it is invalid, so validity looks at the whole
  // value.
  EXPECT_FALSE(EnumGappy(static_cast<eGappy>(256 + 1)).IsValid());

  // Saved as an empty quoted text, which does not load back.
  ConfigFile file;
  // The empty name is saved quoted; loading that empty text fails and writes 0, as a failed parse
  // does.
  kGappy.SaveToConfig(file, "G", &missing);
  EXPECT_EQ(Text(*file.GetOutputBuffer()), "G = \"\"\n");
  ParsedText parsed(Text(*file.GetOutputBuffer()));
  eGappy loaded = eGappyThree;
  EXPECT_FALSE(kGappy.LoadFromConfig(parsed.Root().FindChild("G"), &loaded));
  EXPECT_EQ(loaded, 0);
}

TEST(EnumProperty, SignatureAndValueList) {
  // The level table's signature uses its enum type name, while the gappy table uses the name given
  // to the macro.
  EXPECT_EQ(Text(kLevel.GetSignature()), "Enum<eLogChanelLevel>");
  EXPECT_EQ(Text(kGappy.GetSignature()), "Enum<Gappy>");
  // The same kept text every call.
  EXPECT_EQ(kGappy.GetSignature().data, kGappy.GetSignature().data);
  EXPECT_TRUE(kGappy.IsBasicProperty());

  Jy::DynamicArray<Jy::String> names;
  // The stale entry is cleared first: the count ends at 3, not 4.
  names.add(Jy::String("stale"));
  kGappy.GetValueList(names);
  ASSERT_EQ(names.count, 3);
  EXPECT_EQ(Text(names[0]), "One");
  EXPECT_EQ(Text(names[1]), "Zero");
  EXPECT_EQ(Text(names[2]), "Three");
}

TEST(EnumProperty, BinaryFormIsOneByte) {
  // Off (0) and Full (3) each write as a single byte holding the value, and GetSize reports 1.
  for (const eLogChanelLevel value : {eLogChanelLevelOff, eLogChanelLevelFull}) {
    PPtr<WriteBuffer> out(new WriteBuffer(4));
    kLevel.Write(*out, &value);
    EXPECT_EQ(kLevel.GetSize(&value), 1u);
    EXPECT_EQ(Bytes(*out), std::vector<std::uint8_t>{static_cast<std::uint8_t>(value)});
  }
  // The hash sees the 32-bit value, least significant byte first.
  const eLogChanelLevel minimal = eLogChanelLevelMinimal;
  // The hash takes four bytes even though the binary form has one: Minimal (1) feeds 1, 0, 0, 0.
  Hash fed;
  kLevel.AddToHash(fed, &minimal);
  Hash expected;
  const std::uint8_t bytes[] = {1, 0, 0, 0};
  expected.Add(bytes, 4);
  EXPECT_EQ(fed.GetAsU32(), expected.GetAsU32());
}

TEST(EnumProperty, ReadRefusesBytesOutsideTheTable) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool read;
    std::int32_t value;  // after the read; 7 is the value held before
  };
  // A refused byte is still stored in the value (2, 4, 255); only empty input leaves the prior 7.
  const Case cases[] = {
      {{0x03}, true, 3},  {{0x01}, true, 1},    {{0x02}, false, 2},
      {{0x04}, false, 4}, {{0xFF}, false, 255}, {{}, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bytes " << c.bytes.size() << " value " << c.value);
    ReadBuffer reader = ReaderOf(c.bytes);
    eGappy value = static_cast<eGappy>(7);
    EXPECT_EQ(kGappy.Read(reader, &value), c.read);
    EXPECT_EQ(value, c.value);
  }
}

TEST(EnumProperty, IsEqualComparesByName) {
  const eLogChanelLevel medium = eLogChanelLevelMedium;
  // The text is compared by name, so only the exact name matches, and "2" does not equal Medium.
  EXPECT_TRUE(kLevel.IsEqual(&medium, "Medium"));
  EXPECT_FALSE(kLevel.IsEqual(&medium, "Full"));
  EXPECT_FALSE(kLevel.IsEqual(&medium, "medium"));
  EXPECT_FALSE(kLevel.IsEqual(&medium, "2"));
  const eLogChanelLevel off = eLogChanelLevelOff;
  // An unknown name is not equal to 0, although a parse of it leaves 0.
  EXPECT_FALSE(kLevel.IsEqual(&off, "nothing"));
}

TEST(EnumProperty, DataSourceAndConfigLoads) {
  CollectionRecord r;
  EXPECT_EQ(r.detail, eLogChanelLevelMedium);
  const PropertyBase* detail = r.GetDesc()->properties[r.FindProperty("Detail")];

  MapSource source;
  source.entries[0]["Other"] = "x";
  r.detail = eLogChanelLevelFull;
  // An absent key succeeds and writes the default Medium over Full.
  EXPECT_TRUE(detail->LoadFromDataSource(&source, "Detail", &r.detail));
  EXPECT_EQ(r.detail, eLogChanelLevelMedium);  // absent: the default
  source.entries[0]["Detail"] = "Minimal";
  EXPECT_TRUE(detail->LoadFromDataSource(&source, "Detail", &r.detail));
  EXPECT_EQ(r.detail, eLogChanelLevelMinimal);
  source.entries[0]["Detail"] = "minimal";
  // A wrong-case name fails and leaves Off (0).
  EXPECT_FALSE(detail->LoadFromDataSource(&source, "Detail", &r.detail));
  EXPECT_EQ(r.detail, eLogChanelLevelOff);

  // A struct where a name is expected has no value text.
  ParsedText parsed("Detail = {\nA = \"Full\"\n}\nGood = \"Full\"\n");
  EXPECT_FALSE(detail->LoadFromConfig(parsed.Root().FindChild("Detail"), &r.detail));
  EXPECT_TRUE(detail->LoadFromConfig(parsed.Root().FindChild("Good"), &r.detail));
  EXPECT_EQ(r.detail, eLogChanelLevelFull);
}

TEST(EnumProperty, ARecordFailsOnAnUnknownName) {
  CollectionRecord r;
  ParsedText bad("R:CollectionRecord = {\nDetail = \"Loud\"\n}\n");
  // One unknown field name fails the whole record load, and that field is left at Off.
  EXPECT_FALSE(r.LoadFromConfig(bad.Root().FirstChild()));
  EXPECT_EQ(r.detail, eLogChanelLevelOff);
  ParsedText good("R:CollectionRecord = {\nDetail = \"Full\"\n}\n");
  EXPECT_TRUE(r.LoadFromConfig(good.Root().FirstChild()));
  EXPECT_EQ(r.detail, eLogChanelLevelFull);
}

}  // namespace
