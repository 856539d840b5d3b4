#include "platformlib/http/JSONBuilder.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using PlatformLib::JSONBuilder;

std::string Text(JSONBuilder& json) {
  const Jy::PureString data = json.GetData();
  EXPECT_EQ(data.data[data.length], '\0');
  return std::string(data.data, static_cast<std::size_t>(data.length));
}

TEST(JSONBuilderTest, EmptyObject) {
  JSONBuilder json;
  EXPECT_EQ(Text(json), "{\n}");
  EXPECT_TRUE(json.IsClosed());
}

TEST(JSONBuilderTest, PairsAreQuotedOnLinesOfTheirOwn) {
  JSONBuilder json;
  json.AddValue("ReportVersion", 2);
  const std::string name = "Device";
  json.AddValue("Name", Jy::PureString(name.c_str()));
  const float f = 1.5f;
  json.AddValue("F", f);
  EXPECT_EQ(Text(json), "{\n\t\"ReportVersion\":\"2\",\n\t\"Name\":\"Device\",\n\t\"F\":\"1.500000\"\n}");
  EXPECT_EQ(json.GetCount(), 3);
}

TEST(JSONBuilderTest, AddingAfterGetDataReopensTheObject) {
  JSONBuilder json;
  json.AddValue("a", 1);
  EXPECT_EQ(Text(json), "{\n\t\"a\":\"1\"\n}");
  json.AddValue("b", 2);
  EXPECT_EQ(Text(json), "{\n\t\"a\":\"1\",\n\t\"b\":\"2\"\n}");
  EXPECT_EQ(Text(json), "{\n\t\"a\":\"1\",\n\t\"b\":\"2\"\n}");
}

TEST(JSONBuilderTest, NamesAndValuesAreEscaped) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"say \"hi\"", "say \\\"hi\\\""},
      {"back\\slash", "back\\\\slash"},
      {"line\nbreak\ttab\r", "line\\nbreak\\ttab\\r"},
      {"\x01\x1f\x7f", "\\u0001\\u001f\\u007f"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    JSONBuilder json;
    json.AddValue(c.in, Jy::PureString(c.in));
    EXPECT_EQ(Text(json), std::string("{\n\t\"") + c.out + "\":\"" + c.out + "\"\n}");
  }
}

// Checks the text is one object of quoted pairs: every quote outside an
// escape opens or closes a string, and nothing follows the closing brace.
bool WellFormed(const std::string& text) {
  if (text.size() < 3 || text.front() != '{' || text.substr(text.size() - 2) != "\n}") return false;
  bool inString = false;
  for (std::size_t i = 1; i + 2 < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        return false;
      }
    } else if (c == '"') {
      inString = true;
    }
  }
  return !inString;
}

TEST(JSONBuilderTest, LongValuesAreCutInsideTheirQuotes) {
  for (const std::size_t size : {4000u, 4080u, 4090u, 5000u, 10000u}) {
    for (const char fill : {'a', '"'}) {
      SCOPED_TRACE(testing::Message() << size << " " << fill);
      JSONBuilder json;
      json.AddValue("first", 1);
      const std::string big(size, fill);
      json.AddValue("big", Jy::PureString(big.c_str()));
      json.AddValue("after", 2);
      const std::string text = Text(json);
      EXPECT_LE(text.size(), static_cast<std::size_t>(JSONBuilder::kCapacity - 1));
      EXPECT_TRUE(WellFormed(text)) << text.substr(text.size() - 20);
      EXPECT_EQ(text.rfind("{\n\t\"first\":\"1\",\n\t\"big\":\"", 0), 0u);
    }
  }
}

TEST(JSONBuilderTest, ManyPairsStayWellFormedUpToTheEnd) {
  JSONBuilder json;
  for (int i = 0; i < 2000; ++i) json.AddValue("key", i);
  const std::string text = Text(json);
  EXPECT_TRUE(WellFormed(text));
  EXPECT_LE(text.size(), static_cast<std::size_t>(JSONBuilder::kCapacity - 1));
  EXPECT_GT(text.size(), static_cast<std::size_t>(JSONBuilder::kCapacity - 30));
}

// Found by the fuzz target: empty pairs filling the last bytes once left a
// pair without its closing quote.
TEST(JSONBuilderTest, EmptyPairsFillingTheEndKeepTheirClosingQuote) {
  for (int lead = 4000; lead < 4100; ++lead) {
    SCOPED_TRACE(lead);
    JSONBuilder json;
    const std::string big(static_cast<std::size_t>(lead), 'v');
    json.AddValue("", Jy::PureString(big.c_str()));
    for (int i = 0; i < 20; ++i) json.AddValue("", Jy::PureString(""));
    EXPECT_TRUE(WellFormed(Text(json)));
  }
}

}  // namespace
