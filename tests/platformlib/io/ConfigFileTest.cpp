#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "jy/io/FileSystem.h"
#include "platformlib/io/ConfigFile.h"
#include "platformlib/io/DataBuffer.h"
#include "tests/support/TempRoot.h"

using PlatformLib::ConfigFile;
using PlatformLib::ConfigNode;
using PlatformLib::ConfigPosition;
using PlatformLib::DataBuffer;
using PlatformLib::PPtr;
using PlatformLib::ReadBuffer;
using PlatformLib::WriteBuffer;

namespace {

std::string str(const Jy::PureString& view) {
  return std::string(view.data != nullptr ? view.data : "", view.length);
}

// The tree in one line: name=value, name=NULL, name{...}, name[...]; a
// nameless node shows only its value or brackets.
std::string dump(const ConfigPosition& at) {
  const ConfigNode* node = at.GetNode();
  if (node == nullptr) return "<none>";
  std::string out = str(node->name);
  if (node->IsValue()) {
    if (!out.empty()) out += "=";
    out += node->IsNull() ? "NULL" : "'" + str(node->value) + "'";
    return out;
  }
  out += node->IsStruct() ? "{" : "[";
  bool first = true;
  for (ConfigPosition child = at.FirstChild(); child.IsValid(); child = child.NextSibling()) {
    if (!first) out += ",";
    first = false;
    out += dump(child);
  }
  out += node->IsStruct() ? "}" : "]";
  return out;
}

PPtr<DataBuffer> textBuffer(const std::string& text) {
  return DataBuffer::Copy(text.data(), static_cast<std::int32_t>(text.size()));
}

std::string parsed(const std::string& text,
                   PlatformLib::eConfigFormat format = PlatformLib::eConfigFormatStandard) {
  ConfigFile file;
  PPtr<DataBuffer> bytes = textBuffer(text);
  EXPECT_TRUE(file.Parse(ReadBuffer(bytes.Get()), format));
  return dump(file.GetRoot());
}

std::string outputOf(const ConfigFile& file) {
  const WriteBuffer* out = file.GetOutputBuffer();
  return std::string(reinterpret_cast<const char*>(out->GetData()), out->GetLength());
}

}  // namespace

TEST(ConfigFile, WriterProducesTheDocumentedLayoutAndReadsBack) {
  ConfigFile writer;
  writer.AddValue("score", "1200");
  writer.AddArray("names");
  writer.AddValue(Jy::PureString(), "first");
  writer.AddValue(Jy::PureString(), Jy::PureString());
  writer.EndArray();
  writer.AddStruct("owner");
  writer.AddValue("id", "7");
  writer.EndStruct();
  const std::string text = outputOf(writer);
  EXPECT_EQ(text,
            "score = \"1200\"\n"
            "names = [\n"
            "\t\"first\"\n"
            "\tNULL\n"
            "]\n"
            "owner = {\n"
            "\tid = \"7\"\n"
            "}\n");
  EXPECT_EQ(parsed(text), "ROOT{score='1200',names['first',NULL],owner{id='7'}}");
}

TEST(ConfigFile, ReadingRules) {
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"", "ROOT{}"},
      {"a", "ROOT{}"},
      {"ab", "ROOT{}"},
      {"a = \"x y\"\n", "ROOT{a='x y'}"},
      {"a = x y\n", "ROOT{a='x','y'}"},
      {"a = \"1\"\na = \"2\"\na = \"3\"\nb = \"4\"\n", "ROOT{a[a='1',a='2',a='3'],b='4'}"},
      {"a = 1\na = 2\n{\n}\n", "ROOT{a[a='1',a='2'],{}}"},
      {"s = { a = 1 a = 2 }", "ROOT{s{a[a='1',a='2']}}"},
      {"a = { a = 1 a = 2 }", "ROOT{a{a='1',a='2'}}"},
      {"v = \"a#b\" # gone\nw = 1", "ROOT{v='a#b',w='1'}"},
      {"x = 1\n# only a comment", "ROOT{x='1'}"},
      {"\xEF\xBB\xBFk = \"v\"\n", "ROOT{k='v'}"},
      {"a = \"1\"\r\nb = 2\r\n", "ROOT{a='1',b='2'}"},
      {"a = ''\nb = ``\n", "ROOT{a='',b=''}"},
      {"n = NULL\n", "ROOT{n=NULL}"},
      {"a = [ 1, 2,3 ]", "ROOT{a['1','2','3']}"},
      {"a = { b = [ x }", "ROOT{a{b['x']}}"},
      {"a = { b = 1", "ROOT{a{b='1'}}"},
      {"a = 1\nb =", "ROOT{a='1'}"},
      {"a = \"open quote\n b = 2", "ROOT{a='open quote\n b = 2'}"},
      {"a = \"", "ROOT{a=''}"},
      {"} a = 1", "ROOT{}"},
      {"s = { x = 1 }\ns = 5\n", "ROOT{s{x='1'},s='5'}"},
      {"a = 1 a = 2 ] b = 3", "ROOT{a[a='1',a='2']}"},
      // The node array is full when the repeated name turns a into an array.
      {"1 2 3 4 a = 5 a = 6", "ROOT{'1','2','3','4',a[a='5',a='6']}"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

TEST(ConfigFile, NodesAreLinkedBothWays) {
  ConfigFile file;
  PPtr<DataBuffer> bytes = textBuffer("a = { b = 1 c = [ 2 3 ] }");
  ASSERT_TRUE(file.Parse(ReadBuffer(bytes.Get())));
  const ConfigPosition a = file.GetRoot().FindChild("a");
  ASSERT_TRUE(a.IsValid());
  EXPECT_EQ(a.Parent().index, 0);
  const ConfigPosition c = a.FindChild("c");
  EXPECT_EQ(c.CountChildren(), 2);
  EXPECT_EQ(str(c.FirstChild().NextSibling().GetValue()), "3");
  EXPECT_EQ(c.FirstChild().Parent().index, c.index);
  EXPECT_FALSE(a.FindChild("missing").IsValid());
  EXPECT_FALSE(ConfigPosition(&file, 60000).IsValid());
  EXPECT_FALSE(ConfigPosition().FirstChild().IsValid());
  EXPECT_EQ(file.GetNode(0)->nextSibling, ConfigNode::kNone);
}

TEST(ConfigFile, ItemsAfterATopLevelCloseAreUnreachable) {
  ConfigFile file;
  PPtr<DataBuffer> bytes = textBuffer("a = 1 } b = 2");
  ASSERT_TRUE(file.Parse(ReadBuffer(bytes.Get())));
  EXPECT_EQ(dump(file.GetRoot()), "ROOT{a='1'}");
  EXPECT_EQ(file.GetNodeCount(), 3);
  EXPECT_EQ(file.GetNode(0)->nextSibling, 2) << "linked as a sibling of the root";
}

TEST(ConfigFile, Dialects) {
  EXPECT_EQ(parsed("a b = c d\n", PlatformLib::eConfigFormatKeepBlanks), "ROOT{a b =' c d'}");
  EXPECT_EQ(parsed("{ \"a\": \"1\", \"b\": [ \"x\", \"y\" ], \"c\": null }", PlatformLib::eConfigFormatColon),
            "{a='1',b['x','y'],c='null'}");
  EXPECT_EQ(parsed("a : 1\n"), "ROOT{'a',':','1'}") << "the colon separates in its dialect only";
  // A stray comma item is skipped in the colon dialect.
  EXPECT_EQ(parsed("{ \",\" a: 1 }", PlatformLib::eConfigFormatColon), "{a='1'}");

  ConfigFile empty;
  PPtr<DataBuffer> bytes = textBuffer("x");
  ASSERT_TRUE(empty.Parse(ReadBuffer(bytes.Get()), PlatformLib::eConfigFormatColon));
  EXPECT_FALSE(empty.GetRoot().IsValid()) << "no first structure";
}

// What the writer writes reads back as it was: the texts the reader would
// otherwise take for the null value, a bracket or a separator, and quotes.
TEST(ConfigFile, WrittenValuesReadBackIntact) {
  const char* values[] = {"NULL",       "{",          "}",           "[",        "]",         "=",
                          "",           "say \"hi\"", "it's \"so\"", "a # b",    "tab\there", "line\nbreak",
                          "comma, too", "  padded  ", "colon: yes",  "back`tick"};
  for (const char* value : values) {
    ConfigFile writer;
    EXPECT_TRUE(writer.AddValue("key", value)) << value;
    ConfigFile reader;
    PPtr<DataBuffer> bytes = textBuffer(outputOf(writer));
    ASSERT_TRUE(reader.Parse(ReadBuffer(bytes.Get())));
    const ConfigPosition key = reader.GetRoot().FindChild("key");
    ASSERT_TRUE(key.IsValid()) << value;
    EXPECT_FALSE(key.GetNode()->IsNull()) << value;
    EXPECT_EQ(str(key.GetValue()), value) << outputOf(writer);
    EXPECT_EQ(reader.GetRoot().CountChildren(), 1) << value;
  }
}

TEST(ConfigFile, NamesThatNeedQuotesAreQuoted) {
  ConfigFile writer;
  writer.AddValue("my name", "v");
  writer.AddStruct("odd=name");
  writer.AddValue("plain", "w");
  writer.EndStruct();
  const std::string text = outputOf(writer);
  EXPECT_EQ(text, "\"my name\" = \"v\"\n\"odd=name\" = {\n\tplain = \"w\"\n}\n");
  EXPECT_EQ(parsed(text), "ROOT{my name='v',odd=name{plain='w'}}");
}

TEST(ConfigFile, AllThreeQuotesCannotBeCarried) {
  ConfigFile writer;
  EXPECT_FALSE(writer.AddValue("k", "a\"b'c`d"));
  EXPECT_EQ(outputOf(writer), "k = \"a'b'c`d\"\n");
  EXPECT_EQ(parsed(outputOf(writer)), "ROOT{k='a'b'c`d'}") << "lossy, but still one value";
}

TEST(ConfigFile, WriterDepthNeverGoesNegative) {
  ConfigFile writer;
  writer.EndStruct();
  EXPECT_EQ(writer.GetDepth(), 0);
  writer.AddArray(Jy::PureString());
  EXPECT_EQ(writer.GetDepth(), 1);
  writer.EndArray();
  EXPECT_EQ(outputOf(writer), "}\n[\n]\n");

  PPtr<WriteBuffer> given(new WriteBuffer());
  given->Write("# head\n", 7);
  ConfigFile appender;
  appender.SetOutputBuffer(given);
  appender.AddValue("x", "1");
  EXPECT_EQ(outputOf(appender), "# head\nx = \"1\"\n");
}

// Older files and hand-written texts read as before: bare words keep their
// meaning.
TEST(ConfigFile, BareWordsKeepTheirMeaning) {
  EXPECT_EQ(parsed("a = NULL b = { c = [ ] }"), "ROOT{a=NULL,b{c[]}}");
}

TEST(ConfigFile, TooManyNodesFailCleanly) {
  std::string text;
  for (int i = 0; i < ConfigFile::kMaxNodes - 1; ++i) text += "1\n";
  ConfigFile fits;
  PPtr<DataBuffer> bytes = textBuffer(text);
  ASSERT_TRUE(fits.Parse(ReadBuffer(bytes.Get())));
  EXPECT_EQ(fits.GetNodeCount(), ConfigFile::kMaxNodes);
  EXPECT_EQ(fits.GetRoot().CountChildren(), ConfigFile::kMaxNodes - 1);

  text += "1\n";
  ConfigFile over;
  PPtr<DataBuffer> more = textBuffer(text);
  EXPECT_FALSE(over.Parse(ReadBuffer(more.Get())));
  EXPECT_FALSE(over.GetRoot().IsValid());
  EXPECT_EQ(over.GetNodeCount(), 0);
  // The object is reusable afterwards.
  PPtr<DataBuffer> small = textBuffer("a = 1");
  EXPECT_TRUE(over.Parse(ReadBuffer(small.Get())));
  EXPECT_EQ(dump(over.GetRoot()), "ROOT{a='1'}");
}

TEST(ConfigFile, ParseStartsAtThePosition) {
  PPtr<DataBuffer> bytes = textBuffer("skip me a = 1");
  ReadBuffer reader(bytes.Get());
  reader.SetPosition(8);
  ConfigFile file;
  ASSERT_TRUE(file.Parse(reader));
  EXPECT_EQ(dump(file.GetRoot()), "ROOT{a='1'}");
  ConfigFile none;
  EXPECT_FALSE(none.GetRoot().IsValid()) << "nothing parsed yet";
}

// The file keeps the text it views alive.
TEST(ConfigFile, KeepsItsText) {
  ConfigFile file;
  {
    PPtr<DataBuffer> bytes = textBuffer("name = \"kept\"");
    ASSERT_TRUE(file.Parse(ReadBuffer(bytes.Get())));
  }
  EXPECT_EQ(str(file.GetRoot().FindChild("name").GetValue()), "kept");
}

class ConfigFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestSupport::makeTempFolder("configfile_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    for (const auto& path : written_) std::remove(path.c_str());
    rmdir(dir_.c_str());
  }
  std::string write(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    written_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> written_;
};

TEST_F(ConfigFileOnDisk, LoadFromFile) {
  const std::string path = write("plain.cfg", "a = \"1\"\nb = [ 2 ]\n");
  ConfigFile file;
  ASSERT_TRUE(file.LoadFromFile(Jy::PureString(path.c_str())));
  EXPECT_EQ(dump(file.GetRoot()), "ROOT{a='1',b['2']}");
  ConfigFile missing;
  EXPECT_FALSE(missing.LoadFromFile(Jy::PureString((dir_ + "/none.cfg").c_str())));
}

// A file that is an engine package is parsed from its first entry.
TEST_F(ConfigFileOnDisk, PackageIsUnwrapped) {
  std::string package("JY\x1A\xCD\x05\x00\x00\x00", 8);
  package += "payload";
  const std::string path = write("packed.cfg", package);
  ConfigFile file;
  const auto previous = PlatformLib::SetPackageEntryReader(nullptr);
  EXPECT_FALSE(file.LoadFromFile(Jy::PureString(path.c_str()))) << "no package reader";
  PlatformLib::SetPackageEntryReader(
      [](const std::uint8_t* bytes, std::int32_t size, const Jy::PureString& name) -> PPtr<DataBuffer> {
        if (size != 15 || bytes[8] != 'p' || name.length != 0) return PPtr<DataBuffer>();
        return DataBuffer::Copy("inner = \"yes\"", 13);
      });
  ASSERT_TRUE(file.LoadFromFile(Jy::PureString(path.c_str())));
  EXPECT_EQ(dump(file.GetRoot()), "ROOT{inner='yes'}");
  PlatformLib::SetPackageEntryReader(previous);
}

namespace {

// A file system of texts held in memory.
class TextFileSystem : public Jy::FileSystem {
 public:
  std::map<std::string, std::string> files;
  int openStreams = 0;

  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>&, std::int32_t) override { return 1; }
  void getInformation(Jy::PureString name, Jy::FileSystemEntryInformation& information) override {
    auto it = files.find(str(name));
    information.kind =
        it != files.end() ? Jy::FileSystemEntryInformation::file : Jy::FileSystemEntryInformation::nothing;
    information.size = it != files.end() ? static_cast<std::int64_t>(it->second.size()) : 0;
  }
  std::int32_t eexists(Jy::PureString name) override { return files.count(str(name)) != 0 ? 0 : 1; }
  Jy::InputStream* eopen(Jy::PureString name) override {
    auto it = files.find(str(name));
    if (it == files.end()) return nullptr;
    ++openStreams;
    return new Jy::MemoryInputStream(it->second.data(), static_cast<std::int32_t>(it->second.size()));
  }
  void close(Jy::InputStream& stream) override {
    --openStreams;
    delete &stream;
  }
  void destroy() override { files.clear(); }
};

}  // namespace

TEST(ConfigFile, LoadThroughAFileSystem) {
  TextFileSystem fileSystem;
  fileSystem.files["settings.cfg"] = "volume = \"0.5\"";
  ConfigFile file;
  ASSERT_TRUE(file.LoadFromFile(fileSystem, Jy::PureString("settings.cfg")));
  EXPECT_EQ(dump(file.GetRoot()), "ROOT{volume='0.5'}");
  EXPECT_FALSE(file.LoadFromFile(fileSystem, Jy::PureString("other.cfg")));
  EXPECT_EQ(fileSystem.openStreams, 0);
}
