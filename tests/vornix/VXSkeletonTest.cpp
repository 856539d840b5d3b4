/*
 * Tests how an engine skeleton is read in its two forms, line-based text and binary bvx, and that
 * both forms build the same engine. The helpers feed strings or byte vectors through a memory
 * stream: Lines drives the text input stream, Tokens renders a tokenized line, Bin assembles
 * binary skeletons byte by byte, and ReadText and ReadBin hand a stream to the engine's parsers.
 * The last tests convert the shared text skeleton with the bvx writer and compare the two engines
 * object by object, connector by connector and by their saved states.
 */
#include "vornix/VXSkeleton.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "tests/vornix/ScriptTestClasses.h"
#include "tools/bvx/BvxWriter.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"
#include "vornix/VXStreamReader.h"

namespace {

using namespace ScriptTest;

// Copies a length-delimited VXStr into a std::string for comparison and printing.
std::string Text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

// --- lines and tokens --------------------------------------------------------

std::vector<std::string> Lines(const std::string& input, std::int32_t* cut = nullptr) {
  // Reads every line of the input; when cut is given it receives the number of lines the stream
  // had to shorten.
  Jy::MemoryInputStream stream(input.data(), static_cast<std::int32_t>(input.size()));
  VXTextInputStream in(stream);
  std::vector<std::string> lines;
  Jy::ConstString line;
  while (in.ReadLine(line)) lines.emplace_back(line.data, static_cast<std::size_t>(line.length));
  if (cut != nullptr) *cut = in.GetCutLineCount();
  return lines;
}

TEST(TextInputStream, LinesEndAtLineFeedsWithCarriageReturnsDropped) {
  using L = std::vector<std::string>;
  // A line ends at LF, and a CR before it is dropped; a last line without LF still counts, an
  // empty line between two LFs is kept, and an input of only a CR yields none.
  const std::vector<std::pair<std::string, L>> cases = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nlast", {"a", "last"}},
      {"a\n\nb", {"a", "", "b"}},
      {"", {}},
      {"\r", {}},
      {"x\r\ny", {"x", "y"}},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(Lines(input), expected) << input;
}

TEST(TextInputStream, AnOverlongLineIsCutAndCounted) {
  // Five characters over the capacity, then a normal line.
  const std::string input = std::string(VXTextInputStream::kLineCapacity + 5, 'x') + "\nnext\n";
  std::int32_t cut = 0;
  const std::vector<std::string> lines = Lines(input, &cut);
  // The long line is cut to kLineCapacity and its excess is dropped, not returned as an extra
  // line; the next line reads intact.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), static_cast<std::size_t>(VXTextInputStream::kLineCapacity));
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(cut, 1);
}

// Tokens written as text, quoted ones in <>.
std::string Tokens(const std::string& line) {
  VXTokenizer tokens(Jy::PureString(line.data(), static_cast<std::int32_t>(line.size())));
  std::string out;
  for (const VXToken& token : tokens.tokens) {
    // Unquoted tokens print in [] and quoted ones in <> without their quotes.
    out += token.quoted ? "<" : "[";
    out += std::string(token.text, static_cast<std::size_t>(token.length));
    out += token.quoted ? ">" : "]";
  }
  return out;
}

TEST(Tokenizer, SplitsQuotesDelimitersAndJoinsNumbers) {
  // A sign, a leading or trailing point and an exponent with an optional sign join one number, but
  // an exponent with no digit, as in 1.5e, or a letter after the point cuts the number after its
  // point; either quote kind is dropped and an unclosed one runs to the line's end; trailing
  // blanks leave one empty token and an empty line none.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"t1.v = -3.75", "[t1][.][v][=][-3.75]"},
      {"a = .5", "[a][=][.5]"},
      {"a = 3.", "[a][=][3.]"},
      {"a = 1.5e3", "[a][=][1.5e3]"},
      {"a = -1.7014117e38", "[a][=][-1.7014117e38]"},
      {"a = 2.5E-3, 1.5e+38", "[a][=][2.5E-3][,][1.5e+38]"},
      {"a = .5e2", "[a][=][.5e2]"},
      {"a = 1.5e", "[a][=][1.][5e]"},
      {"a = 1.e5", "[a][=][1.][e5]"},
      {"s = 'a b'", "[s][=]<a b>"},
      {"s = \"None\"", "[s][=]<None>"},
      {"s = \"open to the end", "[s][=]<open to the end>"},
      {"s = \"it's\"", "[s][=]<it's>"},
      {"f(\"x\",1)", "[f][(]<x>[,][1][)]"},
      {"a#b", "[a][#][b]"},
      {"x = 1  ", "[x][=][1][]"},
      {"   ", "[]"},
      {"", ""},
      {"\t\"T\",", "<T>[,]"},
      {"12.x = 4", "[12.][x][=][4]"},
      {"don't", "[don't]"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(Tokens(line), expected) << line;
}

TEST(Tokenizer, JoiningTakesInTheNeighbouringCharactersInPlace) {
  // "1" grows over the blank and "." over the next one: what stands in the
  // line, never a copy.
  EXPECT_EQ(Tokens("1 . 5"), "[1 .]");
}

TEST(GenName, WritesBase52LeastSignificantDigitFirst) {
  VXEngine engine(10, 10, 1);
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {0, "a"}, {25, "z"}, {26, "A"}, {51, "Z"}, {52, "ab"}, {53, "bb"}, {2703, "ZZ"}, {2704, "aab"}};
  for (const auto& [n, name] : cases) EXPECT_EQ(Text(GenName(engine, n)), name) << n;
}

// --- the text skeleton ---------------------------------------------------------

// Every line rule: CRLF endings, a last line without line feed, quotes, the
// word None against "None", -3.75 and .5, a blank-only type-table line (it
// takes type number 2) and an empty one (it takes none).
const char* const kSkeleton =
    "# a table\r\n"
    "setupTypeTable([\r\n"
    "    \"Timer\",\n"
    "    \"Relay\",\n"
    "   \n"
    "\n"
    "    \"Holder\",\n"
    "    \"Nine\",\n"
    "])\n"
    "bd = \"Demo\"\n"
    "def build():\n"
    "t1 = obj(0, \"Table.t1\")\r\n"
    "r1 = obj(1, \"Table.r1\")\n"
    "r2 = obj(1, \"Table.r2\")\n"
    "h = obj(3, \"Table.h\")\n"
    "g = obj(3, \"Table.g\")\n"
    "n = obj(4, \"Table.n\")\n"
    "t1.interval = -3.75\n"
    "h.speed = .5\n"
    "h.timer = t1\n"
    "h.any = r1\n"
    "h.queueType = \"QUEUE\"\n"
    "h.values = \"{ 1 , 2 , 3 }\"\n"
    "h.label = 'a b'\n"
    "h.title = \"None\"\n"
    "h.flag = True\n"
    "g.timer = r1\n"
    "g.label = None\n"
    "g.any = None\n"
    "n.p9 = 77\n"
    "r1.last = 7\n"
    "r1.connect(\"echo\", r2, \"in\")\n"
    "r1.connect(\"nosuch\", r2, \"in\")\n"
    "r2.connect(\"out\", r1, \"set3\")\n"
    "    return 1\n"
    "r1.connect(\"loop\", r2, \"ping\")";

// Returns ParseTxt's verdict; as the tests below show, skipped lines are counted as issues but do
// not make it false.
bool ReadText(VXEngine& engine, const std::string& text) {
  Jy::MemoryInputStream stream(text.data(), static_cast<std::int32_t>(text.size()));
  return engine.ParseTxt(stream);
}
// Returns ParseBin's verdict on the given bytes.
bool ReadBin(VXEngine& engine, const std::vector<std::uint8_t>& bytes) {
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return engine.ParseBin(stream);
}

TEST(TextSkeleton, EveryLineRuleBuildsTheEngine) {
  VXEngine engine(100, 10, 1);
  ASSERT_TRUE(ReadText(engine, kSkeleton));
  EXPECT_EQ(engine.GetSkeletonIssueCount(), 1);  // g.timer names a relay
  EXPECT_EQ(Text(engine.GetID()), "Demo");
  ASSERT_EQ(engine.GetObjectCount(), 6);
  auto* t1 = static_cast<Timer*>(engine.FindObjectByShortID(VXStr::Ref("t1")));
  auto* r1 = static_cast<Relay*>(engine.FindObjectByShortID(VXStr::Ref("r1")));
  auto* h = static_cast<Holder*>(engine.FindObjectByShortID(VXStr::Ref("h")));
  auto* g = static_cast<Holder*>(engine.FindObjectByShortID(VXStr::Ref("g")));
  auto* n = static_cast<Nine*>(engine.FindObjectByShortID(VXStr::Ref("n")));
  ASSERT_TRUE(t1 && r1 && h && g && n);
  // obj's second argument becomes the full name; the variable it is assigned to becomes the short
  // ID.
  EXPECT_EQ(Text(t1->GetName()), "Table.t1");
  EXPECT_EQ(t1->interval, -3.75f);
  EXPECT_EQ(h->speed, 0.5f);
  EXPECT_EQ(h->timer, t1);
  EXPECT_EQ(h->any, r1);
  EXPECT_EQ(h->queueType, 1);
  // The quoted "{ 1 , 2 , 3 }" is parsed into a list of three values.
  ASSERT_EQ(h->values.count, 3);
  EXPECT_EQ(h->values[2], 3);
  EXPECT_EQ(Text(h->label), "a b");
  VXStr title;
  // The title is copied through its view into a VXStr for comparison.
  title.Set(h->title.view());
  EXPECT_EQ(Text(title), "None");
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(g->timer, nullptr);  // a relay is no timer, whatever the debug version
  EXPECT_EQ(g->label.length, 0);
  EXPECT_EQ(n->p[8], 77);
  EXPECT_EQ(r1->last, 7);
  // The connection to a missing signal takes no connector index.
  const auto& connectors = engine.GetConnectors();
  // Three connectors: echo to r2, out to r1, and the loop line after the indented return, which is
  // still read.
  ASSERT_EQ(connectors.count, 3);
  EXPECT_EQ(Text(connectors[0].target->GetName()), "Table.r2");
  EXPECT_EQ(Text(connectors[1].target->GetName()), "Table.r1");
  EXPECT_EQ(Text(connectors[2].target->GetName()), "Table.r2");
  // The check only needs the counter above zero after r1 is pinged.
  r1->Ping();
  EXPECT_GT(Relay::sPings, 0);
}

TEST(TextSkeleton, LinesThatCannotBeActedOnAreSkippedAndCounted) {
  const char* const head =
      "setupTypeTable([\n"
      "\"Timer\",\n"
      "\"Relay\",\n"
      "])\n"
      "t = obj(0, \"t\")\n";
  // After a working head, a line that names an unknown object, a missing property, lacks a value
  // or argument, or holds an unreadable number counts one issue; a line that is no assignment or
  // call is ignored without one.
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"ghost.interval = 2", 1},
      {"t.nosuch = 2", 1},
      {"t.interval", 1},
      {"ghost.connect(\"a\", t, \"b\")", 1},
      {"t.connect(\"a\", t)", 1},
      {"bd", 1},
      {"x =", 1},
      {"t.interval = 2", 0},
      {"something else entirely", 0},
      {"t.interval = notanumber", 1},
  };
  for (const auto& [line, issues] : cases) {
    VXEngine engine(10, 10, 1);
    // Issues never fail the read, and only the head's object is built.
    EXPECT_TRUE(ReadText(engine, std::string(head) + line + "\n")) << line;
    EXPECT_EQ(engine.GetSkeletonIssueCount(), issues) << line;
    EXPECT_EQ(engine.GetObjectCount(), 1) << line;
  }
}

TEST(TextSkeleton, StructuralFaultsRefuseTheSkeleton) {
  // NoSuchType takes type number 1, so obj(1, ...) names an unknown type; 2 and -1 lie outside the
  // table, x is not a number, and 99999999999 exceeds a 32-bit index.
  const std::string head = "setupTypeTable([\n\"Timer\",\n\"NoSuchType\",\n])\n";
  for (const char* line : {"a = obj(2, \"a\")", "a = obj(-1, \"a\")", "a = obj(x, \"a\")",
                           "a = obj(1, \"a\")", "a = obj(99999999999, \"a\")"}) {
    VXEngine engine(10, 10, 1);
    EXPECT_FALSE(ReadText(engine, head + line + "\nb = obj(0, \"b\")\n")) << line;
    EXPECT_EQ(engine.GetObjectCount(), 1) << line;  // the reading went on
  }
}

// --- the binary skeleton -------------------------------------------------------

// Builds binary skeletons byte by byte.
struct Bin {
  std::vector<std::uint8_t> bytes;
  // Low byte first.
  Bin& U16(std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  // One length byte, then the characters; a length byte of 255 is read as the null text.
  Bin& Str(const std::string& s) {
    bytes.push_back(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // The byte 255 in place of a text's length.
  Bin& Null() {
    bytes.push_back(255);
    return *this;
  }
  // 0xFFFF introduces a new text that the reader appends to its dictionary; any other 16-bit value
  // in a text position refers back to an earlier entry by index.
  Bin& New(const std::string& s) { return U16(0xFFFF).Str(s); }
};

TEST(BinarySkeleton, ReadsObjectsPropertiesAndConnections) {
  Bin b;
  // Layout: engine ID, objects as type text and name until "END", property groups as object index
  // then name/value pairs until "END", then connections as source, signal, target and slot, with
  // 0xFFFF closing each of the last two lists. Every New text joins the dictionary, repeats too: 0
  // Relay, 1 Holder, 2 END, 3 timer, 4 label, 5 END, 6 echo, 7 in, 8 nosuch.
  b.Str("Demo");
  b.New("Relay").Str("one");
  b.U16(0).Str("");  // back reference; an empty name is generated
  b.New("Holder").Null();
  b.New("END");
  // Object 0 is a relay, so timer stays null and is the one issue; the back reference 2 closes the
  // group.
  b.U16(2).New("timer").U16(0).New("label").New("END").U16(2);  // "END" as a value
  b.U16(1).U16(2);                                              // a group that ends at once
  b.U16(0xFFFF);
  b.U16(0).New("echo").U16(1).New("in");
  // An unknown signal yields no connector.
  b.U16(0).New("nosuch").U16(1).U16(7);
  b.U16(1).U16(6).U16(0).New("nope");  // "echo" again, to a slot that is missing
  b.U16(0xFFFF);
  VXEngine engine(10, 10, 1);
  ASSERT_TRUE(ReadBin(engine, b.bytes));
  EXPECT_EQ(Text(engine.GetID()), "Demo");
  ASSERT_EQ(engine.GetObjectCount(), 3);
  // Empty and null names are generated from the object index, "b" for 1 and "c" for 2.
  EXPECT_EQ(Text(engine.GetObject(1)->GetName()), "b");
  EXPECT_EQ(Text(engine.GetObject(2)->GetName()), "c");
  EXPECT_EQ(engine.FindObjectByShortID(VXStr::Ref("one")), engine.GetObject(0));
  auto* holder = static_cast<Holder*>(engine.GetObject(2));
  EXPECT_EQ(holder->timer, nullptr);  // object 0 is a relay
  EXPECT_EQ(engine.GetSkeletonIssueCount(), 1);
  EXPECT_EQ(Text(holder->label), "END");
  // Only echo to in becomes a connector.
  EXPECT_EQ(engine.GetConnectors().count, 1);
}

TEST(BinarySkeleton, AnEmptyObjectListStillReadsTheOtherLists) {
  Bin b;
  // Null engine ID, "END" at once, then empty property and connection lists.
  b.Null().New("END").U16(0xFFFF).U16(0xFFFF);
  VXEngine engine(10, 10, 1);
  EXPECT_TRUE(ReadBin(engine, b.bytes));
  EXPECT_EQ(engine.GetObjectCount(), 0);
}

TEST(BinarySkeleton, ANameOf255IsTheNullNameAndGetsAGeneratedOne) {
  Bin b;
  // Generated names come from the indices 0 and 1.
  b.Null().New("Timer").Str("").U16(0).Null().New("END").U16(0xFFFF).U16(0xFFFF);
  VXEngine engine(10, 10, 1);
  ASSERT_TRUE(ReadBin(engine, b.bytes));
  EXPECT_EQ(Text(engine.GetObject(0)->GetName()), "a");
  EXPECT_EQ(Text(engine.GetObject(1)->GetName()), "b");
}

TEST(BinarySkeleton, EntriesOutsideTheFormatRefuseIt) {
  const auto head = [] {
    Bin b;
    b.Null().New("Timer").Str("t").New("END");
    return b;
  };
  std::vector<std::pair<const char*, Bin>> cases;
  {
    Bin b;
    b.Null().U16(0);  // a back reference into an empty dictionary
    cases.emplace_back("back reference past the dictionary", b);
  }
  {
    Bin b;
    b.Null().New("NoSuchType").Str("x").New("END").U16(0xFFFF).U16(0xFFFF);
    cases.emplace_back("unknown type", b);
  }
  {
    Bin b = head();
    // Index 1 with only one object read.
    b.U16(1).New("END").U16(0xFFFF).U16(0xFFFF);
    cases.emplace_back("object index past the objects", b);
  }
  {
    Bin b = head();
    // Timer has no property named "nosuch".
    b.U16(0).New("nosuch").New("1").New("END").U16(0xFFFF).U16(0xFFFF);
    cases.emplace_back("property the type lacks", b);
  }
  {
    Bin b = head();
    // Target index 7 with one object.
    b.U16(0xFFFF).U16(0).New("a").U16(7).New("b").U16(0xFFFF);
    cases.emplace_back("connection target past the objects", b);
  }
  {
    Bin b = head();
    b.U16(0).U16(1);  // "interval" must be a new text
    cases.emplace_back("value name back reference past the dictionary", b);
  }
  {
    Bin b = head();
    // The input ends after 0xFFFF closes the properties, where the connection list should begin.
    b.U16(0xFFFF);
    cases.emplace_back("truncated before the connection list", b);
  }
  {
    Bin b = head();
    // A new value text announced with length 3 but with no characters after it.
    b.U16(0).New("interval").U16(0xFFFF).bytes.push_back(3);
    cases.emplace_back("truncated value text", b);
  }
  for (const auto& [what, b] : cases) {
    VXEngine engine(10, 10, 1);
    // Each malformed skeleton makes ParseBin return false.
    EXPECT_FALSE(ReadBin(engine, b.bytes)) << what;
  }
}

TEST(BinarySkeleton, ScalarProvidersReadTheirBinaryForms) {
  Bin b;
  // In order: bool 1; int64 7 as eight little-endian bytes; float 1.5 as 00 00 C0 3F; a
  // 3-character text; a UCS-2 text of two 16-bit units, low byte first; 255 for the null text; a
  // lone byte too short for an int64.
  b.bytes = {1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x3F, 3, 'a', 'b', 'c', 2, 'h', 0, 'i', 0, 255, 2};
  Jy::MemoryInputStream stream(b.bytes.data(), static_cast<std::int32_t>(b.bytes.size()));
  VXStreamReader reader(stream);
  VXEngine engine(10, 10, 1);
  bool flag = false;
  std::int64_t i64 = 0;
  float f = 0;
  VXStr s;
  VXUcs2 u;
  VXBoolPVP().Parse(&engine, reader, &flag);
  VXInt64PVP().Parse(&engine, reader, &i64);
  VXFloatPVP().Parse(&engine, reader, &f);
  VXStringPVP().Parse(&engine, reader, &s);
  VXUcs2PVP().Parse(&engine, reader, &u);
  EXPECT_TRUE(flag);
  EXPECT_EQ(i64, 7);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(Text(s), "abc");
  ASSERT_EQ(u.length, 2);
  EXPECT_EQ(u.data[1], 'i');
  VXStringPVP().Parse(&engine, reader, &s);  // 255: the null text
  EXPECT_EQ(s.length, 0);
  EXPECT_FALSE(reader.Failed());
  // The failed read leaves 0 and marks the reader failed.
  VXInt64PVP().Parse(&engine, reader, &i64);  // one byte left
  EXPECT_EQ(i64, 0);
  EXPECT_TRUE(reader.Failed());
}

// --- both forms ----------------------------------------------------------------

std::vector<std::uint8_t> Saved(VXEngine& engine) {
  // Sets save version 44 before saving, so both engines' states come out in the same format.
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(4096));
  DataBufferIOHandler out(buffer);
  engine.SetSaveVersion(44);
  engine.Save(out);
  const std::uint8_t* data = buffer->GetData();
  return std::vector<std::uint8_t>(data, data + out.GetPosition());
}

TEST(Skeletons, TheTextAndItsBvxBuildTheSameEngine) {
  std::vector<std::uint8_t> bvx;
  std::string error;
  // The writer converts the same text to bvx and prints its error text when it refuses.
  ASSERT_TRUE(BvxTool::WriteBvx(kSkeleton, bvx, error)) << error;
  VXEngine fromText(100, 10, 1);
  VXEngine fromBin(100, 10, 1);
  ASSERT_TRUE(ReadText(fromText, kSkeleton));
  ASSERT_TRUE(ReadBin(fromBin, bvx));
  EXPECT_EQ(Text(fromText.GetID()), Text(fromBin.GetID()));
  ASSERT_EQ(fromText.GetObjectCount(), fromBin.GetObjectCount());
  for (std::int32_t i = 0; i < fromText.GetObjectCount(); ++i) {
    EXPECT_EQ(Text(fromText.GetObject(static_cast<std::uint32_t>(i))->ToString()),
              Text(fromBin.GetObject(static_cast<std::uint32_t>(i))->ToString()));
  }
  const auto& a = fromText.GetConnectors();
  const auto& b = fromBin.GetConnectors();
  ASSERT_EQ(a.count, b.count);
  for (std::int32_t i = 0; i < a.count; ++i) {
    // Pointers differ between engines, so connectors are compared by target index and by signal
    // and slot indices.
    EXPECT_EQ(a[i].target->GetObjectIndex(), b[i].target->GetObjectIndex());
    EXPECT_EQ(a[i].signalIndex, b[i].signalIndex);
    EXPECT_EQ(a[i].slotIndex, b[i].slotIndex);
  }
  const std::vector<std::uint8_t> saved = Saved(fromText);
  // Longer than 36 bytes, so the comparison covers object records and not only the head.
  EXPECT_GT(saved.size(), 36u);
  EXPECT_EQ(saved, Saved(fromBin));
}

TEST(Skeletons, TheWriterRefusesWhatTheReaderWouldRefuse) {
  std::vector<std::uint8_t> bvx;
  std::string error;
  EXPECT_FALSE(BvxTool::WriteBvx("setupTypeTable([\n\"Nope\",\n])\na = obj(0, \"a\")\n", bvx, error));
  EXPECT_NE(error.find("line 4"), std::string::npos) << error;
  EXPECT_FALSE(BvxTool::WriteBvx("a = obj(0, \"a\")\n", bvx, error));
}

}  // namespace
