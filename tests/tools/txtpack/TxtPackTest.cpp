// The built text package against data/txt: every table file is there,
// byte for byte, and the program's own reader finds the same texts through
// the package as in the source.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"

namespace {

namespace fs = std::filesystem;

std::string packageName() { return fs::absolute(TEXT_PACKAGE).string() + "|"; }

// The source table files, as package entry names ("/"-separated, relative
// to data/txt) and their bytes.
std::map<std::string, std::string> sources() {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(TEXT_SOURCE_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().lexically_relative(TEXT_SOURCE_DIR).generic_string()] = bytes.str();
  }
  return files;
}

// Every entry of a table as key and UTF-16 text, in the table's order.
std::vector<std::pair<std::string, std::u16string>> entries(const StringTable& table) {
  std::vector<std::pair<std::string, std::u16string>> all;
  for (std::int32_t i = 0; i < table.getCount(); ++i) {
    const Jy::Ucs2& text = table.getData(i);
    all.emplace_back(std::string(table.getKey(i).data, static_cast<std::size_t>(table.getKey(i).length)),
                     std::u16string(reinterpret_cast<const char16_t*>(text.data), text.length));
  }
  return all;
}

class TxtPack : public ::testing::Test {
 protected:
  void SetUp() override {
    gApplet.SetLanguage("eng");
    gApplet.SetFallbackLanguage("eng");
  }
  Jy::FileSystem_General files_;
};

TEST_F(TxtPack, ThePackageHoldsEveryTableFileAsWritten) {
  const std::map<std::string, std::string> expected = sources();
  ASSERT_FALSE(expected.empty());
  ASSERT_TRUE(expected.count("gui_eng.lst"));
  for (const auto& [name, bytes] : expected) {
    // Through a stream, as the string tables read it: the entry decoded.
    Jy::InputStream* stream = files_.eopen(Jy::PureString((packageName() + name).c_str()));
    ASSERT_NE(stream, nullptr) << name;
    std::string read(bytes.size() + 1, '\0');
    const std::int32_t got = stream->read_(read.data(), static_cast<std::int32_t>(read.size()));
    files_.close(*stream);
    read.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    EXPECT_EQ(read, bytes) << name;
  }
  // Nothing else: the package lists just the sources.
  Jy::DynamicArray<Jy::String> listed;
  files_.getFileList(Jy::PureString(packageName().c_str()), listed, 8);
  std::vector<std::string> names;
  for (const Jy::String& name : listed) names.emplace_back(name.data, static_cast<std::size_t>(name.length));
  // The listing names each folder too, once.
  std::vector<std::string> wanted;
  for (const auto& [name, bytes] : expected) {
    wanted.push_back(name);
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      wanted.push_back(name.substr(0, slash));
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, wanted);
}

TEST_F(TxtPack, TheGuiTableReadsTheSameTextsThroughThePackage) {
  const std::map<std::string, std::string> files = sources();
  const std::string& source = files.at("gui_eng.lst");
  StringTable fromSource;
  Jy::MemoryInputStream stream(reinterpret_cast<const std::uint8_t*>(source.data()),
                               static_cast<std::int32_t>(source.size()));
  ASSERT_TRUE(fromSource.readFile(stream, Jy::PureString("gui_eng.lst")));
  fromSource.sort();

  StringTable fromPackage;
  ASSERT_TRUE(fromPackage.addFile(files_, Jy::PureString((packageName() + "gui").c_str()), true));
  ASSERT_GT(fromSource.getCount(), 0);
  EXPECT_EQ(entries(fromPackage), entries(fromSource));
  // A caption the GUI viewer shows, and a text over two lines.
  EXPECT_EQ(
      std::u16string(reinterpret_cast<const char16_t*>(fromPackage.getData(Jy::PureString("DEMO_HARD")).data),
                     fromPackage.getData(Jy::PureString("DEMO_HARD")).length),
      u"Hard");
  const Jy::Ucs2& online = fromPackage.getData(Jy::PureString("GO_ONLINE"));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(online.data), online.length),
            u"This needs a connection to the game server.\nGo online now?");
}

}  // namespace
