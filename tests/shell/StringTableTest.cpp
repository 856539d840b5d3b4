#include "shell/StringTable.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/FileSystem_General.h"
#include "shell/Applet.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

using AppTest::MemoryFileSystem;

std::u16string units(const Jy::PureUcs2& s) {
  return s.data ? std::u16string(reinterpret_cast<const char16_t*>(s.data), s.length) : u"<null>";
}

// Makes a file system the engine's for a scope.
class ScopedEngineFileSystem {
 public:
  explicit ScopedEngineFileSystem(Jy::FileSystem& fs) : previous_(Jy::fileSystem) { Jy::fileSystem = &fs; }
  ~ScopedEngineFileSystem() { Jy::fileSystem = previous_; }
  ScopedEngineFileSystem(const ScopedEngineFileSystem&) = delete;
  ScopedEngineFileSystem& operator=(const ScopedEngineFileSystem&) = delete;

 private:
  Jy::FileSystem* previous_;
};

// A table file's text: the marker line, then the body.
std::string file(const std::string& body) { return "<UTF-8>\n" + body; }

class StringTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gApplet.SetLanguage("eng");
    gApplet.SetFallbackLanguage("eng");
  }
  void TearDown() override { SetUp(); }

  // Reads one body through a file system and sorts.
  void load(const std::string& body) {
    fs.files["gui_eng.lst"] = file(body);
    ASSERT_TRUE(table.addFile(fs, "gui", true));
  }
  std::u16string lookup(const char* key) { return units(table.getData(Jy::PureString(key))); }

  MemoryFileSystem fs;
  StringTable table;
};

TEST_F(StringTableTest, EntriesAreKeysInBracketsAndTextsInBraces) {
  struct Case {
    std::string body;
    std::vector<std::pair<const char*, std::u16string>> entries;
  };
  const Case cases[] = {
      {"[A]{one}\n[B]{two}\n", {{"A", u"one"}, {"B", u"two"}}},
      // The later text of a key replaces the earlier one.
      {"[A]{one}\n[A]{two}\n", {{"A", u"two"}}},
      // Either order; everything between entries is ignored.
      {"{first}[A]  # comment\n\n junk [B] more junk {second}", {{"A", u"first"}, {"B", u"second"}}},
      // Carriage returns in a text are dropped, line feeds kept.
      {"[A]{x\r\ny}\r\n[B]{\r}", {{"A", u"x\ny"}, {"B", u""}}},
      // A bracket inside a text starts a key early: the key runs to the "]".
      {"{te[xt}]", {{"xt}", u"te[xt"}}},
      {"[]{}", {{"", u""}}},
  };
  for (const Case& c : cases) {
    StringTable fresh;
    fs.files["gui_eng.lst"] = file(c.body);
    ASSERT_TRUE(fresh.addFile(fs, "gui", true));
    ASSERT_EQ(fresh.getCount(), static_cast<std::int32_t>(c.entries.size())) << c.body;
    for (const auto& [key, text] : c.entries) {
      EXPECT_EQ(units(fresh.getData(Jy::PureString(key))), text) << c.body << " key " << key;
    }
  }
}

TEST_F(StringTableTest, TextsAreUtf8AndKeysKeepTheLowByte) {
  load(
      "[EURO]{\xE2\x82\xAC 5}[BAD]{a\xFF"
      "b}[WIDE]{\xF0\x9F\x98\x80}[\xC3\xA9]{acute}");
  EXPECT_EQ(lookup("EURO"), u"\u20AC 5");
  EXPECT_EQ(lookup("BAD"), u"a\uFFFDb");
  EXPECT_EQ(lookup("WIDE"), u"\uF600");  // beyond 16 bits: the low 16 bits
  EXPECT_EQ(lookup("\xE9"), u"acute");
}

TEST_F(StringTableTest, UnknownKeysReadAsNotLocalizedYet) {
  EXPECT_EQ(table.getIndex("ANY"), -1);
  EXPECT_EQ(lookup("ANY"), u"NOT_LOCALIZED_YET");
  load("[MBOK]{OK}");
  EXPECT_EQ(table.getIndex("MBOK"), 0);
  EXPECT_EQ(table.getIndex("MBO"), -1);
  EXPECT_EQ(table.getIndex("MBOKK"), -1);
  EXPECT_EQ(lookup("mbok"), u"NOT_LOCALIZED_YET");  // keys are exact
  EXPECT_EQ(units(table.getData(0)), u"OK");
  EXPECT_FATAL(table.getData(1));
  EXPECT_FATAL(table.getData(-1));
}

TEST_F(StringTableTest, UnknownKeysAskedForAreNotedOnceAcrossEveryTable) {
  Jy::NameTally& missing = StringTable::missingTexts();
  missing.clear();
  load("[MBOK]{OK}");
  StringTable other;
  // Found texts, lookups by index and getIndex note nothing.
  EXPECT_EQ(lookup("MBOK"), u"OK");
  EXPECT_EQ(table.getIndex("GONE"), -1);
  EXPECT_EQ(missing.count(), 0);
  EXPECT_EQ(lookup("FIRST_GAP"), u"NOT_LOCALIZED_YET");
  EXPECT_EQ(lookup("A_GAP"), u"NOT_LOCALIZED_YET");
  EXPECT_EQ(lookup("FIRST_GAP"), u"NOT_LOCALIZED_YET");
  EXPECT_EQ(units(other.getData(Jy::PureString("A_GAP"))), u"NOT_LOCALIZED_YET");
  EXPECT_EQ(units(other.getData(Jy::PureString("MBOK"))), u"NOT_LOCALIZED_YET");
  EXPECT_EQ(missing.count(), 3);
  const Jy::String first = missing.first();
  EXPECT_EQ(std::string(first.data, first.length), "FIRST_GAP");
  // A table read afresh keeps the run's tally.
  table.initialize();
  EXPECT_EQ(missing.count(), 3);
  missing.clear();
}

TEST_F(StringTableTest, SortedLookupsFindEveryKey) {
  std::string body;
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) keys.push_back(std::string("K").append(std::to_string((i * 7919) % 1000)));
  for (const std::string& key : keys) body.append("[").append(key).append("]{").append(key).append("}\n");
  load(body);
  for (const std::string& key : keys) {
    const std::int32_t index = table.getIndex(Jy::PureString(key.c_str()));
    ASSERT_GE(index, 0) << key;
    EXPECT_EQ(std::string(table.getKey(index).data, table.getKey(index).length), key);
  }
  for (std::int32_t i = 1; i < table.getCount(); ++i)
    EXPECT_LT(table.getKey(i - 1).compare(table.getKey(i)), 0);
}

TEST_F(StringTableTest, TheLanguageFallsBackToTheFallbackAndThenToEnglish) {
  struct Case {
    const char* language;
    const char* fallback;
    std::vector<std::string> present;
    std::vector<std::string> asked;
    std::u16string text;
  };
  const Case cases[] = {
      {"ger", "eng", {"gui_ger.lst", "gui_eng.lst"}, {"gui_ger.lst"}, u"ger"},
      {"ger", "eng", {"gui_eng.lst"}, {"gui_ger.lst", "gui_eng.lst"}, u"eng"},
      {"ger", "fr", {"gui_eng.lst"}, {"gui_ger.lst", "gui_fr.lst", "gui_eng.lst"}, u"eng"},
      {"ger", "fr", {"gui_fr.lst", "gui_eng.lst"}, {"gui_ger.lst", "gui_fr.lst"}, u"fr"},
      // English is not tried twice when it is the fallback.
      {"ger", "eng", {}, {"gui_ger.lst", "gui_eng.lst"}, u"NOT_LOCALIZED_YET"},
  };
  for (const Case& c : cases) {
    gApplet.SetLanguage(c.language);
    gApplet.SetFallbackLanguage(c.fallback);
    MemoryFileSystem languages;
    for (const std::string& name : c.present) {
      const std::string code = name.substr(4, name.size() - 8);
      languages.files[name] = file("[T]{" + code + "}");
    }
    StringTable fresh;
    EXPECT_EQ(fresh.addFile(languages, "gui", true), !c.present.empty());
    EXPECT_EQ(languages.asked, c.asked) << c.language << "/" << c.fallback;
    EXPECT_EQ(units(fresh.getData(Jy::PureString("T"))), c.text);
    EXPECT_EQ(languages.opened, 0);  // every stream went back
  }
}

TEST_F(StringTableTest, AFileWithoutTheMarkerIsRefusedNotFatal) {
  gApplet.SetLanguage("ger");
  fs.files["gui_ger.lst"] = "[A]{no marker}\n";
  fs.files["gui_eng.lst"] = file("[A]{english}");
  EXPECT_TRUE(table.addFile(fs, "gui", true));
  EXPECT_EQ(lookup("A"), u"english");  // the refused file counts as missing

  StringTable alone;
  MemoryFileSystem bad;
  bad.files["gui_eng.lst"] = "no marker\n[A]{x}";
  EXPECT_FALSE(alone.addFile(bad, "gui", true));
  EXPECT_EQ(alone.getCount(), 0);
  EXPECT_EQ(bad.opened, 0);
}

TEST_F(StringTableTest, TheMarkerMayStandAnywhereInTheFirstLineOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"<UTF-8>\n", true},
      {"\xEF\xBB\xBF<UTF-8>\n", true},  // after a byte-order mark
      {"gui texts <UTF-8> v2\r\n", true},
      {"<UTF-8>", true},  // no line feed at all
      {"<utf-8>\n", false},
      {"<UTF-8\n>", false},
      {"\n<UTF-8>\n", false},
      {"", false},
      {std::string(1017, ' ') + "<UTF-8>\n", true},   // ends at character 1024
      {std::string(1018, ' ') + "<UTF-8>\n", false},  // past the 1024 characters read
  };
  for (const auto& [firstLine, accepted] : cases) {
    Jy::MemoryInputStream stream(firstLine.data(), static_cast<std::int32_t>(firstLine.size()));
    EXPECT_EQ(table.startDataFile(stream), accepted) << firstLine.substr(0, 40);
  }
}

TEST_F(StringTableTest, KeysAndTextsAreBoundedAndOverlongEntriesDropped) {
  const std::string longest(StringTable::kMaxKeyLength, 'k');
  const std::string tooLong(StringTable::kMaxKeyLength + 1, 'k');
  const std::string longText(StringTable::kMaxTextLength, 't');
  const std::string tooLongText(StringTable::kMaxTextLength + 1, 't');
  load("[" + longest + "]{fits}[" + tooLong + "]{dropped}[SHORT]{" + tooLongText + "}[AFTER]{" + longText +
       "}");
  EXPECT_EQ(table.getCount(), 2);
  EXPECT_EQ(lookup(longest.c_str()), u"fits");
  EXPECT_EQ(table.getIndex("SHORT"), -1);
  EXPECT_EQ(table.getIndex(Jy::PureString(tooLong.c_str())), -1);
  EXPECT_EQ(table.getData(Jy::PureString("AFTER")).length, StringTable::kMaxTextLength);
}

TEST_F(StringTableTest, AddedFilesAreRememberedOnceAndInitializeForgetsThem) {
  ScopedEngineFileSystem engine(fs);
  fs.files["gui_eng.lst"] = file("[A]{a}");
  fs.files["hud_eng.lst"] = file("[B]{b}");
  EXPECT_TRUE(table.addFile("gui", true));
  EXPECT_TRUE(table.addFile("hud", true));
  EXPECT_TRUE(table.addFile("gui", true));
  EXPECT_FALSE(table.addFile("missing", true));
  ASSERT_EQ(table.getAddedFiles().count, 3);
  EXPECT_EQ(table.getAddedFiles()[0], Jy::PureString("gui"));
  EXPECT_EQ(table.getAddedFiles()[2], Jy::PureString("missing"));
  EXPECT_EQ(lookup("B"), u"b");
  table.initialize();
  EXPECT_EQ(table.getCount(), 0);
  EXPECT_EQ(table.getAddedFiles().count, 0);
}

TEST_F(StringTableTest, TheEnglishHackReadsOnlyEnglish) {
  ScopedEngineFileSystem engine(fs);
  gApplet.SetLanguage("ger");
  fs.files["gui_ger.lst"] = file("[A]{deutsch}");
  fs.files["gui_eng.lst"] = file("[A]{english}");
  EXPECT_TRUE(table.addFile_enghack("gui", true));
  EXPECT_EQ(fs.asked, std::vector<std::string>{"gui_eng.lst"});
  EXPECT_EQ(lookup("A"), u"english");
}

TEST_F(StringTableTest, TheGuiInstanceReadsThePackagedTexts) {
  ScopedEngineFileSystem engine(fs);
  fs.files["txt.jyp|gui_eng.lst"] = file("[MBOK]{OK}");
  StringTable::createInstance();
  ASSERT_NE(StringTable::sInstance, nullptr);
  EXPECT_EQ(units(StringTable::sInstance->getData(Jy::PureString("MBOK"))), u"OK");
  StringTable::destroyInstance();
  EXPECT_EQ(StringTable::sInstance, nullptr);
}

// The English GUI table the program ships.
TEST_F(StringTableTest, TheShippedEnglishTableHoldsTheTextsTheShellUses) {
  std::ifstream in(std::string(PINBALL_SOURCE_DIR) + "/data/txt/gui_eng.lst", std::ios::binary);
  ASSERT_TRUE(in) << "data/txt/gui_eng.lst";
  std::stringstream contents;
  contents << in.rdbuf();
  fs.files["gui_eng.lst"] = contents.str();
  ASSERT_TRUE(table.addFile(fs, "gui", true));
  for (const char* key : {"MBOK",
                          "MBCANCEL",
                          "GO_ONLINE",
                          "DOWNLOAD_CORRUPT",
                          "COMING_SOON_MESSAGE",
                          "MPHOSTLIST_SL_1M",
                          "MPHOSTLIST_SL_5M",
                          "MPHOSTLIST_SL_10M",
                          "MPHOSTLIST_SL_25M",
                          "MPHOSTLIST_SL_50M",
                          "MPHOSTLIST_SL_100M",
                          "MPHOSTLIST_TL_1MIN",
                          "MPHOSTLIST_TL_5MIN",
                          "MPHOSTLIST_TL_10MIN",
                          "MPHOSTLIST_P_0",
                          "MPHOSTLIST_P_5",
                          "MPHOSTLIST_P_10",
                          "MPHOSTLIST_P_25",
                          "MPHOSTLIST_P_50",
                          "MPHOSTLIST_P_100",
                          "AYS_DELETE_TABLE",
                          "DELETE_TABLE",
                          "DOWNLOADING_TABLE",
                          "DOWNLOAD_SIZE_WARNING",
                          "DOWNLOAD_ERROR_GENERAL",
                          "DOWNLOAD_UNKNOWN_ERROR",
                          "SIGNIN_GAMECENTER",
                          "GAMECENTER_NOT_CONNECTED_ACCEPT",
                          "NEED_ACCOUNT_SIGN_IN",
                          "NEED_INTERNET",
                          "UNEXPECTED_ERROR",
                          "LOC_MAINTANCE_MSG",
                          "LOC_ERROR_NO_CONNECTION_MSG",
                          "USER_ID",
                          "NOT_AVAILABLE",
                          "CH_OPPONENT_LOCAL_1",
                          "CH_ATTEMPT_OWN_ALLTIME_0",
                          "CH_CONG_OPPONENT_TOURNAMENT_1"}) {
    EXPECT_GE(table.getIndex(Jy::PureString(key)), 0) << key;
    EXPECT_GT(table.getData(Jy::PureString(key)).length, 0) << key;
  }
  // The competition beside the score: each kind's goal, its description and
  // its beaten form, two lines each.
  for (const char* prefix : {"", "ATTEMPT_", "CONG_"}) {
    for (const char* kind :
         {"OWN_ALLTIME", "OWN_WEEKLY", "OWN_SUPERSCORE", "OWN_TOURNAMENT", "OPPONENT_ALLTIME",
          "OPPONENT_WEEKLY", "OPPONENT_SUPERSCORE", "OPPONENT_TOURNAMENT", "OPPONENT_LOCAL"}) {
      for (const char* line : {"0", "1"}) {
        const std::string key = std::string("CH_") + prefix + kind + "_" + line;
        EXPECT_GE(table.getIndex(Jy::PureString(key.c_str())), 0) << key;
      }
    }
  }
}

// The table texts every table shares: the table string tables read them
// before the table's own, which replace them.
TEST_F(StringTableTest, TheShippedCommonTableTextsComeBeforeTheTablesOwn) {
  std::ifstream in(std::string(PINBALL_SOURCE_DIR) + "/data/txt/Common/common_txt_eng.lst", std::ios::binary);
  ASSERT_TRUE(in) << "data/txt/Common/common_txt_eng.lst";
  std::stringstream contents;
  contents << in.rdbuf();
  ScopedEngineFileSystem engine(fs);
  fs.files["txt.jyp|Common/common_txt_eng.lst"] = contents.str();
  fs.files["tables/demo/table_txt_eng.lst"] = file("[pLayer]{PLAYER ONE}");
  loadTableStringTables("tables/demo/");
  for (StringTable* texts : {&tableStringTable, &tableStringTable_eng}) {
    EXPECT_EQ(units(texts->getData(Jy::PureString("LANG_LANG"))), u"lang_ENG");
    EXPECT_EQ(units(texts->getData(Jy::PureString("Score_Separator_Char"))), u",");
    EXPECT_EQ(units(texts->getData(Jy::PureString("pLayer"))), u"PLAYER ONE");
    for (const char* key :
         {"CH_INVALIDATED_CAUSE_1_0", "CH_INVALIDATED_CAUSE_1_1", "CH_INVALIDATED_CAUSE_3_1", "Million",
          "day", "LAST RESET", "ALL-TIME", "(FAC.SETTING)"})
      EXPECT_GT(texts->getIndex(Jy::PureString(key)), -1) << key;
  }
  clearTableStringTables();
}

}  // namespace

namespace {

TEST(LocalisedUtf8, TheGuiTablesTextAsUtf8OrNothing) {
  StringTable* saved = StringTable::sInstance;
  StringTable::sInstance = nullptr;
  EXPECT_EQ(localisedUtf8("MBOK").length, 0);
  StringTable table;
  Jy::Ucs2 text;
  const char utf8[] =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC";
  text.set(utf8, static_cast<std::int32_t>(sizeof utf8 - 1));
  table.addData("GREETING", text);
  table.sort();
  StringTable::sInstance = &table;
  const Jy::String found = localisedUtf8("GREETING");
  EXPECT_EQ(std::string(found.data, found.length), std::string(utf8));
  // A key without an entry gives nothing, not the table's missing-key text.
  EXPECT_EQ(localisedUtf8("NOT_THERE").length, 0);
  EXPECT_EQ(localisedUtf8("").length, 0);
  StringTable::sInstance = saved;
}

}  // namespace
