#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rvn/dotmatrix/RuntimeMessages.h"
#include "rvn/dotmatrix/ScriptMessages.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/rvn/dotmatrix/DotMatrixTestTable.h"
#include "tools/dmd/DotMatrixFileWriter.h"
#include "vornix/VXInterface.h"
#include "vornix/stock/StockObjects.h"

namespace DotMatrixTest {

// A display interface that holds runtime messages, drops those that ended
// in its step and paints the rest in order, claiming the display.
class TestMsgDMI : public VXTargetClass<TestMsgDMI, DMInterfaceBase> {
 public:
  Jy::DynamicArray<VXPtr<MsgBase>> Messages;

  static void DescribeType(VXTypeBuilder<TestMsgDMI>& type) {
    type.Name("TestMsgDMI");
    static VXMsgBaseArrayPVP messages;
    type.Property<&TestMsgDMI::Messages>("Messages", &messages);
  }
  void ProcessDMI() override {
    for (std::int32_t i = Messages.count - 1; i >= 0; --i) {
      if (Messages[i]->End()) Messages.removeAt(i);
    }
  }
  bool Display(DotMatrix* layer) override {
    for (const VXPtr<MsgBase>& message : Messages) message->Display(layer);
    return true;
  }
};

// A host with one string table per language; keys it lacks are shown as
// written.
class MessageHost : public VXInterface {
 public:
  bool localised = true;
  std::map<std::string, std::string> english;
  std::map<std::string, std::string> current;
  std::vector<std::string> registered;

  bool IsLocalizationEnabled() override { return localised; }
  void RegisterString(const Jy::PureString& section, const Jy::PureString& key) override {
    registered.push_back(std::string(section.data, static_cast<std::size_t>(section.length)) + ":" +
                         std::string(key.data, static_cast<std::size_t>(key.length)));
  }
  void RegisterStringU16(const Jy::PureString& section, const Jy::PureUcs2& key) override {
    std::string k;
    for (std::int32_t i = 0; i < key.length; ++i) k += static_cast<char>(key.data[i]);
    RegisterString(section, Jy::PureString(k.data(), static_cast<std::int32_t>(k.size())));
  }
  VXUcs2 GetString(const Jy::PureString&, const Jy::PureString& key, bool englishOnly) override {
    const std::map<std::string, std::string>& table = englishOnly ? english : current;
    const std::string k(key.data, static_cast<std::size_t>(key.length));
    const auto it = table.find(k);
    VXUcs2 text;
    text.Set(it != table.end() ? it->second.c_str() : k.c_str());
    return text;
  }
  VXUcs2 GetStringU16(const Jy::PureString& section, const Jy::PureUcs2& key, bool englishOnly) override {
    std::string k;
    for (std::int32_t i = 0; i < key.length; ++i) k += static_cast<char>(key.data[i]);
    return GetString(section, Jy::PureString(k.data(), static_cast<std::int32_t>(k.size())), englishOnly);
  }
  VXUcs2 GetEngString(const Jy::PureString& section, const Jy::PureString& key) override {
    return GetString(section, key, true);
  }
  VXUcs2 GetEngStringU16(const Jy::PureString&, const Jy::PureUcs2&) override { return VXUcs2(); }
};

// A font whose widths are easy to reckon with: "A" is 10 dots wide, "B" 1
// and "C" 4, no spacing; "D" is as wide as "A" with its first column in
// the half value, to tell where a text stands; U+00AB is 5 wide. The font is 7 dots high (its
// first glyph's image, a one-dot frame around 5 rows).
inline std::vector<std::uint8_t> BlockFont() {
  const auto glyph = [](std::uint16_t code, std::int32_t advance, std::int32_t width, std::int32_t height) {
    std::vector<std::string> rows(static_cast<std::size_t>(height),
                                  std::string(static_cast<std::size_t>(width), '#'));
    return JyTool::DotMatrixGlyphArt{code, static_cast<std::uint16_t>(advance), DmdTest::picture(rows)};
  };
  JyTool::DotMatrixGlyphArt marked{'D', 10, DmdTest::picture(std::vector<std::string>(5, "+#########"))};
  return JyTool::encodeFont(
      {{glyph('A', 10, 10, 5), glyph('B', 1, 1, 5), glyph('C', 4, 4, 5), marked, glyph(0xAB, 5, 5, 5)}});
}

inline VXUcs2 Units(const std::u16string& text) {
  VXUcs2 units;
  units.Set(reinterpret_cast<const std::uint16_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
  return units;
}

inline std::u16string Text(const VXUcs2& units) {
  return std::u16string(reinterpret_cast<const char16_t*>(units.data),
                        static_cast<std::size_t>(units.length));
}

inline void RegisterMessageTestTypes() {
  RegisterTestTypes();
  RegisterStockTypes();
  VXRegisterTypes<TestMsgDMI>();
}

// Tables with the block font "f" and the host installed.
class MessageTest : public DotMatrixLayerTest {
 protected:
  void SetUp() override {
    DotMatrixLayerTest::SetUp();
    RegisterMessageTestTypes();
    files.put("t/dotmatrix/block.dmf", BlockFont());
    saved = VXInterface::m_Instance;
    VXInterface::m_Instance = &host;
    host.english["LANG_LANG"] = "lang_ENG";
    host.current["LANG_LANG"] = "lang_ENG";
  }
  void TearDown() override {
    VXInterface::m_Instance = saved;
    VXDotMatrixTextPool::Get().Shutdown();
    DotMatrixLayerTest::TearDown();
  }

  // The table, started, with its fonts loaded.
  std::unique_ptr<Table> Start(std::vector<std::pair<std::string, std::string>> objects,
                               std::vector<std::string> lines) {
    objects.insert(objects.begin(), {"f", "Font"});
    // No outline: a glyph's frame would blank its neighbour's last column.
    lines.insert(lines.begin(), {"f.font_file = \"block.dmf\"", "f.Border = \"Transparent\""});
    auto t = std::make_unique<Table>(Skeleton(objects, lines));
    EXPECT_TRUE(dotMatrixLoadRepository().load_(nullptr, true));
    t->Start();
    return t;
  }

  template <class T>
  static VXPtr<T> Make(Table& t, const char* type, const char* name = "Table.m_msg") {
    return VXPtr<T>(
        static_cast<T*>(VXTarget::Create(t.table.get(), Jy::PureString(type), VXStr::Ref(name), true)));
  }

  JyTest::FakeFileSystem files;
  MessageHost host;
  VXInterface* saved = nullptr;
};

}  // namespace DotMatrixTest
