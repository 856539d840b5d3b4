// The demo table's icon, which the build draws with the program itself
// from the table's own camera: the file is the table's picture (not the
// missing texture's checkers). The picture stays in the build tree
// (PINBALL_PICTURES/menus) for a person to look at; the menu road's run of
// MenuPicturesRun finds it on the group and the table's screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/TableIconMatch.h"
#include "tests/support/PictureFile.h"

namespace {

using namespace TableIconMatch;

class TableIconRun : public ProgramRun::Fixture {};

// The file is a mip-mapped square picture of many colours, and it is what
// the program draws of the table's model through its own camera.
TEST_F(TableIconRun, TheBuildsIconIsThePictureOfTheTableFromItsOwnCamera) {
  Icon icon;
  ASSERT_TRUE(loadIcon(icon)) << "the demo table has no icon texture the engine can load";
  EXPECT_EQ(icon.width, kIconEdge);
  EXPECT_EQ(icon.height, kIconEdge);
  EXPECT_GT(icon.levels, 1) << "the icon is shown small: it keeps its mip levels";

  std::set<std::uint32_t> colours;
  int checker = 0;
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      const auto p = icon.at(x, y);
      colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
      checker += (p[0] >= 240 && p[1] <= 16 && p[2] >= 240) ? 1 : 0;
    }
  EXPECT_GT(colours.size(), 1000u) << "a picture, not a flat or missing texture";
  EXPECT_LT(checker, icon.width * icon.height / 100) << "the missing texture's magenta";

  std::string output;
  const std::string shot = dir_ + "/model.png";
  ASSERT_EQ(
      ProgramRun::runPinball("--headless --view-model '" PINBALL_DEMO_TABLE "/gfx/table.jym' --frames 30 "
                             "--size 256x256 --screenshot '" +
                                 shot + "'",
                             dir_ + "/model.txt", output, dir_),
      0)
      << output;
  PictureFile model;
  std::string error;
  ASSERT_TRUE(model.load(shot, error)) << error;
  ASSERT_EQ(model.width, icon.width);
  ASSERT_EQ(model.height, icon.height);
  double difference = 0;
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      const auto a = icon.at(x, y);
      const auto b = model.at(x, y);
      for (int k = 0; k < 3; ++k) difference += std::abs(a[k] - b[k]);
    }
  difference /= icon.width * icon.height * 3;
  EXPECT_LT(difference, 1.0) << "the icon differs from the table's model drawn from its camera";
  std::filesystem::create_directories(PINBALL_PICTURES "/menus");
  std::filesystem::copy_file(shot, PINBALL_PICTURES "/menus/demo_table_icon.png",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
