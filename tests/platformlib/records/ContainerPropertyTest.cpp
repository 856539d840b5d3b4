/*
 * Checks the map and queue properties of CollectionRecord field by field: their binary layout,
 * hashing, reads of cut-short or damaged data, text forms, reset, data-source loading and config
 * text. The helpers fetch a field's property descriptor by name and write, hash or read one value
 * through it alone, so each test sees only that field's bytes. In the layouts a count is four
 * bytes most significant first, while map keys and number values go least significant first. Reads
 * replace a container's old contents, and a failing read keeps what it had read before the
 * failure.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/platformlib/records/TestRecords.h"
#include "tests/platformlib/records/TestSupport.h"

using namespace PlatformLib;
using namespace RecordTest;

namespace {

using Bytes_t = std::vector<std::uint8_t>;

// Looks the field up by name in the record's description; the expectation names the field if the
// lookup fails.
const PropertyBase* Field(const Section& r, const char* name) {
  const std::int32_t index = r.FindProperty(name);
  EXPECT_GE(index, 0) << name;
  return r.GetDesc()->properties[index];
}

// The buffer is sized by GetSize and the written length must equal it, so each layout check also
// tests the size computation.
Bytes_t FieldBytes(const Section& r, const char* name, const void* value) {
  const PropertyBase* field = Field(r, name);
  PPtr<WriteBuffer> out(new WriteBuffer(static_cast<std::int32_t>(field->GetSize(value))));
  field->Write(*out, value);
  EXPECT_EQ(static_cast<std::uint32_t>(out->GetLength()), field->GetSize(value)) << name;
  return Bytes(*out);
}

std::uint32_t HashOf(const Section& r, const char* name, const void* value) {
  Hash hash;
  Field(r, name)->AddToHash(hash, value);
  return hash.GetAsU32();
}

// Hashes raw bytes as a property is expected to feed them; an empty vector adds nothing.
std::uint32_t HashOfBytes(const Bytes_t& bytes) {
  Hash hash;
  if (!bytes.empty()) hash.Add(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return hash.GetAsU32();
}

// Copies into a std::map so comparisons do not depend on the order in which the hash map visits
// its entries.
std::map<std::uint32_t, std::uint32_t> Entries(const HashMap<std::uint32_t, std::uint32_t>& map) {
  std::map<std::uint32_t, std::uint32_t> entries;
  for (HashMap<std::uint32_t, std::uint32_t>::Iterator it(map); it.IsValid(); it.Next()) {
    entries[it.GetKey()] = it.GetValue();
  }
  return entries;
}

// Walks a copy, since popping is the way a queue is read here, and leaves the given queue
// untouched.
std::vector<std::int32_t> Ids(const Queue<ChildRecord>& queue) {
  Queue<ChildRecord> copy(queue);
  std::vector<std::int32_t> ids;
  while (!copy.IsEmpty()) {
    ids.push_back(copy.Front().id);
    copy.Pop();
  }
  return ids;
}

ChildRecord Child(std::int32_t id, const char* label) {
  ChildRecord child;
  child.id = id;
  child.label = label;
  return child;
}

TEST(MapProperty, BinaryLayouts) {
  CollectionRecord r;
  EXPECT_EQ(FieldBytes(r, "Numbers", &r.numbers), (Bytes_t{0, 0, 0, 0}));
  EXPECT_EQ(FieldBytes(r, "Texts", &r.texts), (Bytes_t{0, 0, 0, 0}));
  EXPECT_EQ(FieldBytes(r, "Users", &r.users), (Bytes_t{0, 0, 0, 0}));

  r.numbers[1] = 2;
  // numbers[1] = 2 writes count 1 as 0,0,0,1, then key 1 and value 2 as four bytes each, lowest
  // first; the hash covers only the key and value bytes, with no count.
  EXPECT_EQ(FieldBytes(r, "Numbers", &r.numbers), (Bytes_t{0, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(HashOf(r, "Numbers", &r.numbers), HashOfBytes({1, 0, 0, 0, 2, 0, 0, 0}));

  r.texts[Jy::ConstString("a")] = Jy::ConstString("bc");
  // Each text is followed by a zero byte, which the hash leaves out along with the count: "a" and
  // "bc" hash as a, b, c.
  EXPECT_EQ(FieldBytes(r, "Texts", &r.texts), (Bytes_t{0, 0, 0, 1, 'a', 0, 'b', 'c', 0}));
  EXPECT_EQ(HashOf(r, "Texts", &r.texts), HashOfBytes({'a', 'b', 'c'}));

  r.users[0x0102030405060708ull] = Child(9, "x");
  // Key least significant byte first, then the record: version, Id, Label.
  EXPECT_EQ(FieldBytes(r, "Users", &r.users),
            (Bytes_t{0, 0, 0, 1, 8, 7, 6, 5, 4, 3, 2, 1, 1, 0, 0, 0, 9, 0, 1, 'x'}));
}

TEST(MapProperty, RoundTripsThroughTheRecord) {
  CollectionRecord r;
  // Keys 0, 7, up to 693, an empty text key and the largest 64-bit key test the ends of each key
  // type.
  for (std::uint32_t i = 0; i < 100; ++i) r.numbers[i * 7] = i;
  r.texts[Jy::ConstString("k")] = Jy::ConstString("v");
  r.texts[Jy::ConstString("")] = Jy::ConstString("empty key");
  r.users[5] = Child(1, "one");
  r.users[~0ull] = Child(2, "two");
  const Bytes_t written = Written(r);

  ReadBuffer reader = ReaderOf(written);
  CollectionRecord back(Jy::PureString(), false);
  back.numbers[999] = 1;  // replaced by the read
  ASSERT_TRUE(back.Read(reader));
  EXPECT_EQ(Entries(back.numbers), Entries(r.numbers));
  ASSERT_EQ(back.texts.GetSize(), 2u);
  Jy::ConstString value;
  ASSERT_TRUE(back.texts.Find(Jy::ConstString(""), value));
  EXPECT_EQ(Text(value), "empty key");
  ASSERT_EQ(back.users.GetSize(), 2u);
  ASSERT_NE(back.users.FindValue(~0ull), nullptr);
  EXPECT_EQ(back.users.FindValue(~0ull)->id, 2);
  EXPECT_EQ(Text(back.users.FindValue(5)->label), "one");
  // A map rebuilt by inserts may visit its entries in another order; the
  // size is the same.
  EXPECT_EQ(Written(back).size(), written.size());
}

TEST(MapProperty, DamagedReadsFail) {
  CollectionRecord r;
  const PropertyBase* numbers = Field(r, "Numbers");
  const PropertyBase* texts = Field(r, "Texts");
  const PropertyBase* users = Field(r, "Users");
  struct Case {
    const char* what;
    const PropertyBase* field;
    Bytes_t bytes;
    std::uint32_t entriesAfter;
  };
  // The cases share r, so each starts from what the last one left; a read empties the map once its
  // count is read, which is why the second case ends with 0 entries although the first left 1.
  const Case cases[] = {
      {"count of 2, one pair", numbers, {0, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0, 0}, 1},
      {"value cut short", numbers, {0, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0}, 0},
      {"huge count", numbers, {0x7F, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0}, 0},
      {"text count beyond the data", texts, {0, 0, 0, 2, 'a', 0, 'b', 0}, 1},
      {"text value missing", texts, {0, 0, 0, 1, 'a', 0}, 0},
      {"huge text count", texts, {0x40, 0, 0, 0, 'a', 0}, 0},
      {"record version too new", users, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0}, 0},
      {"record missing", users, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"key cut short", users, {0, 0, 0, 1, 1, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadBuffer reader = ReaderOf(c.bytes);
    // The void pointer must be the member of the case's property, hence the choice among the
    // three.
    void* value = c.field == numbers ? static_cast<void*>(&r.numbers)
                  : c.field == texts ? static_cast<void*>(&r.texts)
                                     : &r.users;
    EXPECT_FALSE(c.field->Read(reader, value));
    const std::uint32_t size = c.field == numbers ? r.numbers.GetSize()
                               : c.field == texts ? r.texts.GetSize()
                                                  : r.users.GetSize();
    EXPECT_EQ(size, c.entriesAfter);
  }
}

TEST(MapProperty, ShortCountLeavesTheMapAndNegativeCountsAreEmpty) {
  CollectionRecord r;
  r.numbers[4] = 4;
  const PropertyBase* numbers = Field(r, "Numbers");
  ReadBuffer three = ReaderOf({0, 0, 0});
  // Three bytes cannot hold the count, so the read fails before emptying the map and the pair 4 to
  // 4 remains.
  EXPECT_FALSE(numbers->Read(three, &r.numbers));
  EXPECT_EQ(Entries(r.numbers), (std::map<std::uint32_t, std::uint32_t>{{4, 4}}));

  ReadBuffer negative = ReaderOf({0x80, 0, 0, 0, 1, 0, 0, 0});
  // 0x80 in the top byte makes the count negative: the read succeeds with no entries and consumes
  // only the four count bytes, leaving the pair unread.
  EXPECT_TRUE(numbers->Read(negative, &r.numbers));
  EXPECT_EQ(r.numbers.GetSize(), 0u);
  EXPECT_EQ(negative.GetPosition(), 4);
}

TEST(MapProperty, RepeatedStoredKeysAreKeptAsTheWriterHadThem) {
  CollectionRecord r;
  ReadBuffer reader = ReaderOf({0, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0});
  ASSERT_TRUE(Field(r, "Numbers")->Read(reader, &r.numbers));
  // Both stored pairs use key 1, yet the size counts both of them.
  EXPECT_EQ(r.numbers.GetSize(), 2u);
}

// A record value whose last field is optional: an entry that stops before it
// keeps what the previous entry read.
class TailRecord : public SectionClass<TailRecord> {
 public:
  explicit TailRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true) : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "TailRecord";
    desc.AddProperty<UInt8Property>("A", PL_MEMBER_OFFSET(TailRecord, a));
    desc.AddProperty<UInt8Property>("Tail", PL_MEMBER_OFFSET(TailRecord, tail), {}, {}, 0, 65535, true)
        .SetDefault(50);
  }
  std::uint8_t a = 0;
  std::uint8_t tail = 0;
};

TEST(QueueProperty, ScratchElementCarriesOverMissingOptionalFields) {
  // A queue of TailRecord objects, built straight from the property type rather than from a record
  // description.
  QueueProperty<ObjectProperty<TailRecord>> kind;
  Queue<TailRecord> queue;
  // First element: version, A=1, Tail=9. Second: version, A=2, then the data ends.
  ReadBuffer reader = ReaderOf({0, 0, 0, 2, 1, 1, 9, 1, 2});
  ASSERT_TRUE(kind.Read(reader, &queue));
  ASSERT_EQ(queue.GetCount(), 2);
  TailRecord element;
  ASSERT_TRUE(queue.Pop(element));
  EXPECT_EQ(element.tail, 9);
  ASSERT_TRUE(queue.Pop(element));
  EXPECT_EQ(element.a, 2);
  // Had the scratch element been reset between elements, this would be 50, the Tail default.
  EXPECT_EQ(element.tail, 9);
}

TEST(QueueProperty, LayoutReadAndFailures) {
  CollectionRecord r;
  const PropertyBase* backlog = Field(r, "Backlog");
  EXPECT_EQ(FieldBytes(r, "Backlog", &r.backlog), (Bytes_t{0, 0, 0, 0}));
  r.backlog.Push(Child(1, "a"));
  r.backlog.Push(Child(2, ""));
  // The push, pop, push sequence checks that the write follows head-to-tail order rather than push
  // order.
  r.backlog.Pop();
  r.backlog.Push(Child(3, "c"));
  // Head to tail: 2 then 3.
  const Bytes_t bytes = FieldBytes(r, "Backlog", &r.backlog);
  // Each element is a version byte 1, the Id as four bytes with the lowest last, a two-byte label
  // length and the label: Child(3, "c") gives 1, then 0,0,0,3, then 0,1 and 'c'.
  EXPECT_EQ(bytes, (Bytes_t{0, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 3, 0, 1, 'c'}));
  EXPECT_EQ(Ids(r.backlog), (std::vector<std::int32_t>{2, 3}));  // writing left it alone
  EXPECT_EQ(HashOf(r, "Backlog", &r.backlog),
            HashOfBytes({2, 0, 0, 0, 3, 0, 0, 0, 'c'}));  // Id then Label of each, no count

  Queue<ChildRecord> back;
  back.Push(Child(8, "old"));
  ReadBuffer reader = ReaderOf(bytes);
  // The old element with Id 8 is gone after the read, so a queue read replaces the contents.
  ASSERT_TRUE(backlog->Read(reader, &back));
  EXPECT_EQ(Ids(back), (std::vector<std::int32_t>{2, 3}));

  struct Case {
    const char* what;
    Bytes_t bytes;
    std::int32_t countAfter;
  };
  const Case cases[] = {
      {"three bytes", {0, 0, 0}, 0},
      {"element missing", {0, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0}, 1},
      {"element version too new", {0, 0, 0, 1, 2, 0, 0, 0, 2, 0, 0}, 0},
      {"huge count", {0x7F, 0xFF, 0xFF, 0xFF, 1}, 0},
  };
  // An old element is pushed before each case; unlike a map, even a queue whose count cannot be
  // read ends empty, and a cut-off second element leaves the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    back.Push(Child(8, "old"));
    ReadBuffer damaged = ReaderOf(c.bytes);
    EXPECT_FALSE(backlog->Read(damaged, &back));
    EXPECT_EQ(back.GetCount(), c.countAfter);
  }
}

TEST(Containers, TextFormsAndSignatures) {
  CollectionRecord r;
  for (const char* name : {"Texts", "Numbers", "Users"}) {
    // The signature and text form of a container name only its kind, whether it is empty or
    // filled.
    EXPECT_EQ(Text(Field(r, name)->GetSignature()), "HashMap");
    EXPECT_EQ(Text(Field(r, name)->ToString(Field(r, name)->GetDefaultValue())), "HashMap");
    EXPECT_FALSE(Field(r, name)->IsBasicProperty());
  }
  r.backlog.Push(Child(1, "a"));
  EXPECT_EQ(Text(Field(r, "Backlog")->GetSignature()), "Queue");
  EXPECT_EQ(Text(Field(r, "Backlog")->ToString(&r.backlog)), "Queue");
}

TEST(Containers, ResetEmptiesThem) {
  CollectionRecord r;
  r.numbers[1] = 1;
  r.users[2] = Child(2, "b");
  r.backlog.Push(Child(1, "a"));
  r.Reset();
  EXPECT_EQ(r.numbers.GetSize(), 0u);
  EXPECT_EQ(r.users.GetSize(), 0u);
  EXPECT_EQ(r.backlog.GetCount(), 0);
}

TEST(Containers, DataSourceLoadsOnlyAnAbsentName) {
  CollectionRecord r;
  r.numbers[1] = 1;
  r.backlog.Push(Child(1, "a"));
  MapSource source;
  source.entries[0]["Other"] = "1";
  // No value under the field's name: the load succeeds and empties both containers.
  EXPECT_TRUE(Field(r, "Numbers")->LoadFromDataSource(&source, "Numbers", &r.numbers));
  EXPECT_TRUE(Field(r, "Backlog")->LoadFromDataSource(&source, "Backlog", &r.backlog));
  EXPECT_EQ(r.numbers.GetSize(), 0u);
  EXPECT_EQ(r.backlog.GetCount(), 0);
  // A map or queue has no text to parse: a value under its name fails the
  // load instead of stopping the program.
  source.entries[0]["Numbers"] = "1";
  source.entries[0]["Backlog"] = "1";
  EXPECT_FALSE(Field(r, "Numbers")->LoadFromDataSource(&source, "Numbers", &r.numbers));
  EXPECT_FALSE(Field(r, "Backlog")->LoadFromDataSource(&source, "Backlog", &r.backlog));
}

TEST(MapProperty, ConfigTextOfNumbers) {
  CollectionRecord r;
  r.numbers[5] = 7;
  ConfigFile file;
  Field(r, "Numbers")->SaveToConfig(file, "EventIDMap", &r.numbers);
  // Numbers save as the name, a bracketed list and one tab-indented key = "value" line per entry.
  EXPECT_EQ(Text(*file.GetOutputBuffer()), "EventIDMap = [\n\t5 = \"7\"\n]\n");

  ParsedText parsed(Text(*file.GetOutputBuffer()));
  r.numbers[9] = 9;
  // The extra entry 9 is gone after the load: loading replaces the map's contents.
  ASSERT_TRUE(Field(r, "Numbers")->LoadFromConfig(parsed.Root().FindChild("EventIDMap"), &r.numbers));
  EXPECT_EQ(Entries(r.numbers), (std::map<std::uint32_t, std::uint32_t>{{5, 7}}));

  struct Case {
    const char* text;
    bool loads;
    std::uint32_t entries;
  };
  const Case cases[] = {
      {"M = [\n1 = \"2\"\n3 = \"4\"\n]\n", true, 2},
      {"M = [\n{\nK = \"1\"\nV = \"2\"\n}\n]\n", true, 1},  // an entry struct: names not checked
      {"M = [\n1 = \"2\"\nx = \"4\"\n]\n", false, 1},       // key not a number
      {"M = [\n1 = \"two\"\n]\n", false, 0},                // value not a number
      {"M = [\n{\nK = \"1\"\n}\n]\n", false, 0},            // a struct with one member
      {"M = [\n{\n}\n]\n", false, 0},
      {"M = [\n]\n", true, 0},
  };
  // Each load starts by emptying the map; a failing one keeps the entries read before it, so the
  // non-number key case ends with 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParsedText text(c.text);
    EXPECT_EQ(Field(r, "Numbers")->LoadFromConfig(text.Root().FindChild("M"), &r.numbers), c.loads);
    EXPECT_EQ(r.numbers.GetSize(), c.entries);
  }
  r.numbers[1] = 1;
  // A default ConfigPosition loads as an empty map and succeeds.
  EXPECT_TRUE(Field(r, "Numbers")->LoadFromConfig(ConfigPosition(), &r.numbers));
  EXPECT_EQ(r.numbers.GetSize(), 0u);
}

TEST(MapProperty, ConfigTextOfTextsAndRecords) {
  CollectionRecord r;
  r.texts[Jy::ConstString("Lang")] = Jy::ConstString("de");
  r.users[42] = Child(7, "seven");
  const std::string saved = SavedText(r, "S");
  EXPECT_NE(saved.find("Texts = [\n\t\tLang = \"de\"\n\t]\n"), std::string::npos) << saved;
  // A record-valued map saves each entry as an Item struct holding Key and a Value member named
  // with the value's class.
  EXPECT_NE(saved.find("Users = [\n\t\tItem = {\n\t\t\tKey = \"42\"\n\t\t\t\"Value:ChildRecord\" = {\n"),
            std::string::npos)
      << saved;

  ParsedText parsed(saved);
  CollectionRecord back;
  ASSERT_TRUE(back.LoadFromConfig(parsed.Root().FirstChild()));
  Jy::ConstString value;
  ASSERT_TRUE(back.texts.Find(Jy::ConstString("Lang"), value));
  EXPECT_EQ(Text(value), "de");
  ASSERT_NE(back.users.FindValue(42), nullptr);
  EXPECT_EQ(back.users.FindValue(42)->id, 7);
  EXPECT_EQ(Text(back.users.FindValue(42)->label), "seven");

  const PropertyBase* users = Field(r, "Users");
  struct Case {
    const char* what;
    const char* text;
  };
  const Case refused[] = {
      {"a plain value entry", "U = [\n42 = \"7\"\n]\n"},
      {"another class's name", "U = [\nItem = {\nKey = \"1\"\n\"Value:OneRecord\" = {\n}\n}\n]\n"},
      {"key not a number", "U = [\nItem = {\nKey = \"x\"\n\"Value:ChildRecord\" = {\n}\n}\n]\n"},
      {"value missing", "U = [\nItem = {\nKey = \"1\"\n}\n]\n"},
  };
  // Unlike the number map, this map refuses a plain key = "value" line and takes its entries only
  // as Item structs.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    ParsedText text(c.text);
    EXPECT_FALSE(users->LoadFromConfig(text.Root().FindChild("U"), &r.users));
  }
}

TEST(QueueProperty, ConfigTextRoundTrips) {
  CollectionRecord r;
  r.backlog.Push(Child(1, "a"));
  r.backlog.Push(Child(2, "b"));
  const std::string saved = SavedText(r, "S");
  ParsedText parsed(saved);
  CollectionRecord back;
  // The old element with Id 9 is replaced by the loaded 1 and 2.
  back.backlog.Push(Child(9, "old"));
  ASSERT_TRUE(back.LoadFromConfig(parsed.Root().FirstChild())) << saved;
  EXPECT_EQ(Ids(back.backlog), (std::vector<std::int32_t>{1, 2}));

  // An element of another class fails and stays in the queue.
  ParsedText wrong("Q = [\n\":ChildRecord\" = {\nId = \"4\"\n}\n\":OneRecord\" = {\n}\n]\n");
  EXPECT_FALSE(Field(r, "Backlog")->LoadFromConfig(wrong.Root().FindChild("Q"), &back.backlog));
  // The load emptied the queue first, so the two left are the Id 4 element and the refused one.
  EXPECT_EQ(back.backlog.GetCount(), 2);
  EXPECT_EQ(Ids(back.backlog).front(), 4);
}

}  // namespace
