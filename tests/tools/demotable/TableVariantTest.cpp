#include "tools/demotable/TableVariant.h"

#include "tools/demotable/DemoTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The second table's description: each version its own, the rest the
// same, and the boards and trophies its own, not the demo table's.
TEST(TableVariant, EachVersionDescribesTheSecondTableUnderItsOwnIdsAndVersion) {
  const std::string first = DemoTable::variantCfg(DemoTable::nightShift(1), 63);
  const std::string next = DemoTable::variantCfg(DemoTable::nightShift(2), 63);
  for (const char* line : {"name=Night Shift\n", "contextId=92\n", "leaderboardId_allTime=-9200\n",
                           "systemachievement00=9201\n", "systemachievement01=9202\n", "appVersion=63\n"}) {
    EXPECT_NE(first.find(line), std::string::npos) << line << first;
  }
  EXPECT_NE(first.find("\nversion=1\n"), std::string::npos) << first;
  EXPECT_NE(next.find("\nversion=2\n"), std::string::npos) << next;
  std::string withoutVersion = next;
  withoutVersion.replace(withoutVersion.find("\nversion=2\n"), 11, "\nversion=1\n");
  EXPECT_EQ(withoutVersion, first);
}

// Its playfield and icon are its own: other colours than the demo table's,
// and an icon of the size named that is a picture, not one colour.
TEST(TableVariant, ThePlayfieldAndIconAreTheTablesOwn) {
  const DemoTable::Variant variant = DemoTable::nightShift(1);
  const JyTool::NetpbmImage demo = DemoTable::playfieldArt();
  const JyTool::NetpbmImage own = DemoTable::playfieldArt(variant.look);
  ASSERT_EQ(own.pixels.size(), demo.pixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < own.pixels.size(); ++i) differing += own.pixels[i] != demo.pixels[i] ? 1 : 0;
  EXPECT_GT(differing, own.pixels.size() / 2) << "most of the playfield in other colours";

  const JyTool::NetpbmImage icon = DemoTable::variantIconImage(variant);
  EXPECT_EQ(icon.width, DemoTable::kIconSize);
  EXPECT_EQ(icon.height, DemoTable::kIconSize);
  ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(DemoTable::kIconSize * DemoTable::kIconSize * 3));
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 2 < icon.pixels.size(); i += 3)
    colours.insert(static_cast<std::uint32_t>(icon.pixels[i]) << 16 |
                   static_cast<std::uint32_t>(icon.pixels[i + 1]) << 8 | icon.pixels[i + 2]);
  EXPECT_GT(colours.size(), 100u);
  // Its top left corner is the art's: the mean of the art's first block.
  int sum = 0;
  const int block = own.width / DemoTable::kIconSize;
  for (int y = 0; y < block; ++y)
    for (int x = 0; x < block; ++x) sum += own.pixels[static_cast<std::size_t>((y * own.width + x) * 3)];
  EXPECT_EQ(icon.pixels[0], sum / (block * block));
}

// Each table tells the info pane what it is, in the fallback language's
// line, one line of its own: without one the pane repeats the name.
TEST(TableVariant, TheDemoTableAndTheSecondTableEachDescribeThemselves) {
  const auto description = [](const std::string& cfg) {
    const std::string key = "\ndescription_eng=";
    const std::size_t at = cfg.find(key);
    if (at == std::string::npos || cfg.find(key, at + 1) != std::string::npos) return std::string();
    const std::size_t start = at + key.size();
    return cfg.substr(start, cfg.find('\n', start) - start);
  };
  const std::string demo = description(DemoTable::tableCfg(63));
  const std::string second = description(DemoTable::variantCfg(DemoTable::nightShift(1), 63));
  EXPECT_GT(demo.size(), 20u) << DemoTable::tableCfg(63);
  EXPECT_GT(second.size(), 20u) << DemoTable::variantCfg(DemoTable::nightShift(1), 63);
  EXPECT_NE(demo, second);
}

}  // namespace
