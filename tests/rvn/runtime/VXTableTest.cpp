/*
 * Tests VXTable against a fake host installed as the global VXInterface for each test, which
 * answers text lookups from an English map and a current map and says whether localisation is on.
 * Tables are loaded from a minimal script text without a display device. The tests check the
 * display-language code, the script's dot-matrix layer and the subtitles flag it shares with the
 * table, and the case of a refused script.
 */
#include "rvn/runtime/VXTable.h"

#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "vornix/VXInterface.h"

namespace {

// A host with one text per table; it says whether it has localised texts.
class LanguageHost : public VXInterface {
 public:
  bool localised = true;
  std::map<std::string, std::string> english;
  std::map<std::string, std::string> current;

  bool IsLocalizationEnabled() override { return localised; }
  // The section is ignored, and the key is looked up in the English map or the current one; a key
  // that is absent yields an empty text.
  VXUcs2 GetString(const Jy::PureString&, const Jy::PureString& key, bool englishOnly) override {
    const std::map<std::string, std::string>& table = englishOnly ? english : current;
    const auto it = table.find(std::string(key.data, static_cast<std::size_t>(key.length)));
    VXUcs2 text;
    if (it != table.end()) text.Set(it->second.c_str());
    return text;
  }
  // The UCS-2 lookups always answer an empty text.
  VXUcs2 GetStringU16(const Jy::PureString&, const Jy::PureUcs2&, bool) override { return VXUcs2(); }
  VXUcs2 GetEngString(const Jy::PureString& section, const Jy::PureString& key) override {
    return GetString(section, key, true);
  }
  VXUcs2 GetEngStringU16(const Jy::PureString&, const Jy::PureUcs2&) override { return VXUcs2(); }
};

class VXTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDotMatrixTypes();
    // The previous global instance is kept and put back in TearDown, so the fake never outlives
    // the fixture.
    saved_ = VXInterface::m_Instance;
    VXInterface::m_Instance = &host_;
    // The LANG_LANG entries supply the two codes the cases expect.
    host_.english["LANG_LANG"] = "ENG";
    host_.current["LANG_LANG"] = "FR";
  }
  void TearDown() override { VXInterface::m_Instance = saved_; }

  // A table of an empty script, its display layer without a device.
  static std::unique_ptr<VXTable> MakeTable() {
    auto table = std::make_unique<VXTable>(64, 10, 0, nullptr);
    // An empty type list, a name and a build function with no body.
    const std::string skeleton = "setupTypeTable([\n])\nbd = \"T\"\ndef build():\n";
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    EXPECT_TRUE(table->LoadScriptText(stream));
    return table;
  }

  LanguageHost host_;

 private:
  VXInterface* saved_ = nullptr;
};

TEST_F(VXTableTest, TheDisplayLanguageIsLocalisedOnlyWhenTheTableAndTheHostBothAllowIt) {
  std::unique_ptr<VXTable> table = MakeTable();
  struct Case {
    bool tableSetting;
    bool hostLocalised;
    const char* code;
  };
  // Only when both the table and the host allow it does the code come from the current map; every
  // other pairing uses the English one.
  const Case cases[] = {
      {true, true, "FR"}, {false, true, "ENG"}, {true, false, "ENG"}, {false, false, "ENG"}};
  for (const Case& c : cases) {
    table->SetLocalizationFlag(c.tableSetting);
    host_.localised = c.hostLocalised;
    const Jy::String code = table->GetDMLanguage();
    EXPECT_EQ(std::string(code.data, static_cast<std::size_t>(code.length)), c.code)
        << c.tableSetting << c.hostLocalised;
  }
  // With the current entry gone, the code is empty rather than falling back to English.
  host_.current.clear();
  table->SetLocalizationFlag(true);
  host_.localised = true;
  EXPECT_EQ(table->GetDMLanguage().length, 0) << "a missing entry is the empty code";
}

TEST_F(VXTableTest, TheScriptGetsItsDisplayLayerAndTheSubtitlesSwitchIsTheTables) {
  std::unique_ptr<VXTable> table = MakeTable();
  DotMatrix* layer = table->GetDotMatrix();
  ASSERT_NE(layer, nullptr);
  // The layer is registered under the short ID "DotMatrix".
  EXPECT_EQ(table->FindObjectByShortID(VXStr::Ref("DotMatrix")), layer);
  EXPECT_EQ(layer->GetTable(), table.get());
  EXPECT_FALSE(table->GetSubtitles());
  // The flag set through the layer is the one the table reports.
  layer->SetSubtitles(true);
  EXPECT_TRUE(table->GetSubtitles());
  layer->SetSubtitles(false);
  EXPECT_FALSE(table->GetSubtitles());
}

TEST_F(VXTableTest, ARefusedScriptGetsNoDisplayLayer) {
  VXTable table(64, 10, 0, nullptr);
  // The unknown type "NoSuchType" makes the load fail.
  const std::string skeleton =
      "setupTypeTable([\n    \"NoSuchType\",\n])\nbd = \"T\"\ndef build():\nx = obj(0, \"T.x\")\n";
  Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
  EXPECT_FALSE(table.LoadScriptText(stream));
  EXPECT_EQ(table.GetDotMatrix(), nullptr);
  // A refused script still advances the game clock, by the 0.5 passed here.
  table.ProcessCoreVX(0.5f);
  EXPECT_FLOAT_EQ(table.GetGameClock(), 0.5f);
}

}  // namespace
