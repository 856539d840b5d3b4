/*
 * Describes and writes the "Night Shift" variant of the demo table. nightShift fills a Variant,
 * variantCfg turns it into table.cfg text, and variantIconImage shrinks the variant's playfield
 * art into the menu icon. writeVariantTable ties them together: it first writes the table folder
 * with the cfg and the full art, then the icon file.
 */
#include "tools/demotable/TableVariant.h"

#include <cstdio>

#include "tools/FileBytes.h"
#include "tools/demotable/DemoTable.h"

namespace DemoTable {

Variant nightShift(std::int32_t version) {
  Variant variant;
  variant.name = "Night Shift";
  variant.description = "The demo table after dark: an amber playfield with boards and trophies of its own.";
  variant.contextId = kNightShiftContextId;
  variant.version = version;
  variant.allTimeBoard = -9200;
  variant.trophies[0] = 9201;
  variant.trophies[1] = 9202;
  variant.skinColour1 = 0xC87020;
  variant.skinColour2 = 0x2040A0;
  // Five letters, centred on the table's middle (0.26 m) as the demo's four.
  variant.look.title = "NIGHT";
  variant.look.titleLeft = 0.1155f;
  // The three colour triples are copied channel by channel into the look, from which playfieldArt
  // paints.
  const std::uint8_t far[3] = {70, 30, 8};
  const std::uint8_t near[3] = {20, 40, 60};
  const std::uint8_t glow[3] = {180, 110, 30};
  for (int i = 0; i < 3; ++i) {
    variant.look.farColour[i] = far[i];
    variant.look.nearColour[i] = near[i];
    variant.look.glowColour[i] = glow[i];
  }
  return variant;
}

std::string variantCfg(const Variant& variant, std::int32_t appVersion) {
  // %06X prints at least six upper-case hex digits, so 0xC87020 becomes skinColor1=0xC87020; two
  // such lines fit the 64-byte buffer.
  char colours[64];
  std::snprintf(colours, sizeof colours, "skinColor1=0x%06X\nskinColor2=0x%06X\n",
                static_cast<unsigned>(variant.skinColour1), static_cast<unsigned>(variant.skinColour2));
  // The description line is left out when empty, and the skinOfTable and PITid lines only appear
  // when their fields differ from -1.
  return "name=" + variant.name + "\n" +
         (variant.description.empty() ? "" : "description_eng=" + variant.description + "\n") +
         "contextId=" + std::to_string(variant.contextId) +
         "\nversion=" + std::to_string(variant.version) +
         "\nleaderboardId_allTime=" + std::to_string(variant.allTimeBoard) +
         "\nsystemachievement00=" + std::to_string(variant.trophies[0]) +
         "\nsystemachievement01=" + std::to_string(variant.trophies[1]) +
         "\nappVersion=" + std::to_string(appVersion) + "\nvornixVersion=43\ndebugVersion=2\n" + colours +
         (variant.skinOfTable != -1 ? "skinOfTable=" + std::to_string(variant.skinOfTable) + "\n" : "") +
         (variant.platformId != -1 ? "PITid=" + std::to_string(variant.platformId) + "\n" : "");
}

JyTool::NetpbmImage variantIconImage(const Variant& variant) {
  const JyTool::NetpbmImage art = playfieldArt(variant.look);
  // Each icon pixel the mean of its square of art pixels, over the art's
  // full width and as many rows from the top.
  const int block = art.width / kIconSize;
  JyTool::NetpbmImage icon;
  icon.width = kIconSize;
  icon.height = kIconSize;
  icon.rgb = true;
  icon.pixels.reserve(static_cast<std::size_t>(kIconSize * kIconSize * 3));
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < block; ++dy) {
          for (int dx = 0; dx < block; ++dx) {
            const std::size_t at =
                (static_cast<std::size_t>(y * block + dy) * static_cast<std::size_t>(art.width) +
                 static_cast<std::size_t>(x * block + dx)) *
                    3 +
                static_cast<std::size_t>(c);
            sum += art.pixels[at];
          }
        }
        icon.pixels.push_back(static_cast<std::uint8_t>(sum / (block * block)));
      }
    }
  }
  return icon;
}

bool writeVariantTable(const std::string& folder, const Variant& variant, std::string& error) {
  const std::string cfg = variantCfg(variant, 63);
  JyTool::JytOptions art;
  art.mipmaps = true;
  // A failure here is returned as is, leaving error to writeTableFolder. The icon is written only
  // after the rest of the folder, so a failed icon write leaves those files in place and error
  // names the icon path.
  if (!writeTableFolder(folder, cfg, JyTool::netpbmToJyt(playfieldArt(variant.look), art), error))
    return false;
  JyTool::JytOptions icon;
  icon.mipmaps = true;
  icon.bottomUp = true;
  const std::string iconPath = folder + "/meta/icon.jyt";
  if (!ToolFiles::writeFile(iconPath, JyTool::netpbmToJyt(variantIconImage(variant), icon))) {
    error = "cannot write " + iconPath;
    return false;
  }
  return true;
}

}  // namespace DemoTable
