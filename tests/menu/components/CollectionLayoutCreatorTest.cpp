// The collection grid's layout reader: which fixed layout takes a table
// list (a free cell wanted, the last one filled as far as it goes), packs
// kept in one row, the dynamic search, the orientation's list, the cell
// limit of the grid, and layout files read or refused.
#include "menu/components/CollectionLayoutCreator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ConfigSerializer.h"
#include "gui/GUIConfigLoader.h"
#include "jy/core/Config.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

using Tables = Jy::DynamicArray<cCollectionLayoutCreator::sTableInfo>;

Tables tables(const std::vector<int>& packs) {
  Tables out;
  for (std::size_t i = 0; i < packs.size(); ++i) {
    cCollectionLayoutCreator::sTableInfo& t = out.add(cCollectionLayoutCreator::sTableInfo{});
    t.contextId = 100 + static_cast<int>(i);
    t.packId = packs[i] < 0 ? cCollectionLayoutCreator::kNoPack : static_cast<std::uint8_t>(packs[i]);
  }
  return out;
}

Tables loose(int n) { return tables(std::vector<int>(static_cast<std::size_t>(n), -1)); }

// The rows as the reader filled them: table indices.
std::vector<std::vector<int>> rowsOf(const cCollectionLayoutCreator& reader) {
  std::vector<std::vector<int>> rows;
  for (int r = 0; r < reader.GetValidRows(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < reader.GetRowFill(r); ++c) rows.back().push_back(reader.GetCell(r, c));
  }
  return rows;
}

// A loader that reads from memory, installed for one test.
class MemoryLoader : public cGUIDefaultConfigLoader {
 public:
  Jy::Config* LoadConfig(const Jy::PureString& path, Jy::FileSystem*) override {
    return cGUIDefaultConfigLoader::LoadConfig(path, &files);
  }
  AppTest::MemoryFileSystem files;
};

class LayoutReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    previous = gGUIConfigLoader;
    gGUIConfigLoader = &loader;
  }
  void TearDown() override { gGUIConfigLoader = previous; }
  // The reader made from inline config text, as a screen's "CLC" is.
  void inlineLayouts(cCollectionLayoutCreator& reader, const char* text) {
    Jy::Config config;
    Jy::TextFileMessages messages;
    ASSERT_TRUE(config.load(Jy::ConstString(text), messages));
    for (const Jy::ConfigNode& node : config.nodes) reader.SerializeCustom(node, nullptr);
  }

  MemoryLoader loader;
  cGUIConfigLoader* previous = nullptr;
};

TEST_F(LayoutReaderTest, AFixedLayoutNeedsAFreeCellAndTheLastOneTakesWhatFits) {
  cCollectionLayoutCreator reader;
  inlineLayouts(reader, "Landscape = [ { X = 3  Y = 2 } { X = 4  Y = 2 } ]\n");
  struct Case {
    int tables, columns, rows, placed;
  } cases[] = {{5, 3, 2, 5}, {6, 4, 2, 6}, {9, 4, 2, 8}, {0, 3, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tables);
    reader.Create(loose(c.tables), 0, 4.0f, 2.0f);
    EXPECT_EQ(reader.GetColumns(), c.columns);
    EXPECT_EQ(reader.GetRows(), c.rows);
    int placed = 0;
    for (const auto& row : rowsOf(reader)) placed += static_cast<int>(row.size());
    EXPECT_EQ(placed, c.placed);
  }
  // Nine tables: both rows full, in list order.
  reader.Create(loose(9), 0, 4.0f, 2.0f);
  EXPECT_EQ(rowsOf(reader), (std::vector<std::vector<int>>{{0, 1, 2, 3}, {4, 5, 6, 7}}));
  EXPECT_EQ(reader.GetMaxSize(), 8);
}

TEST_F(LayoutReaderTest, APackStaysInOneRowWhileLooseTablesFillTheGaps) {
  cCollectionLayoutCreator reader;
  inlineLayouts(reader, "Landscape = [ { X = 4  Y = 3 } ]\n");
  // Two loose tables, a pack of three, one loose table.
  reader.Create(tables({-1, -1, 7, 7, 7, -1}), 0, 4.0f, 3.0f);
  EXPECT_EQ(rowsOf(reader), (std::vector<std::vector<int>>{{0, 1, 5}, {2, 3, 4}, {}}));
  // Without keeping packs in line they simply follow each other.
  reader.mKeepGroupsInLine = false;
  reader.Create(tables({-1, -1, 7, 7, 7, -1}), 0, 4.0f, 3.0f);
  EXPECT_EQ(rowsOf(reader), (std::vector<std::vector<int>>{{0, 1, 2, 3}, {4, 5}, {}}));
  // A pack longer than a row fits nowhere.
  reader.mKeepGroupsInLine = true;
  reader.Create(tables({3, 3, 3, 3, 3}), 0, 4.0f, 3.0f);
  EXPECT_EQ(rowsOf(reader), (std::vector<std::vector<int>>{{}, {}, {}}));
}

TEST_F(LayoutReaderTest, TheDynamicMatrixTakesTheLargestCellAndStaysWithinTheGrid) {
  cCollectionLayoutCreator reader;
  reader.mUseDynamicMatrix = true;
  // A square area: 3 x 3 has the largest cell and one free.
  reader.Create(loose(8), 0, 3.0f, 3.0f);
  EXPECT_EQ(reader.GetColumns(), 3);
  EXPECT_EQ(reader.GetRows(), 3);
  // Nine tables need a tenth cell: 4 columns in a wide area.
  reader.Create(loose(9), 0, 4.0f, 3.0f);
  EXPECT_EQ(reader.GetColumns() * reader.GetRows() > 9, true);
  EXPECT_EQ(reader.GetColumns(), 4);
  EXPECT_EQ(reader.GetRows(), 3);
  // The grid shows at most 20 cells here: the search stays within them.
  reader.Create(loose(19), 0, 3.0f, 3.0f, 20);
  EXPECT_LE(reader.GetColumns() * reader.GetRows(), 20);
  EXPECT_GT(reader.GetColumns() * reader.GetRows(), 19);
  EXPECT_EQ(reader.GetMaxSize(), 64);
}

TEST_F(LayoutReaderTest, TheOrientationPicksTheListAndLayoutsBeyondTheGridAreSkipped) {
  cCollectionLayoutCreator reader;
  inlineLayouts(reader,
                "Landscape = [ { X = 3  Y = 2 } ]\n"
                "Portrait = [ { X = 2  Y = 3 } { X = 9  Y = 9 } { X = 3  Y = 4 } ]\n");
  for (const int orientation : {0, 2}) {
    reader.Create(loose(2), orientation, 4.0f, 3.0f);
    EXPECT_EQ(reader.GetColumns(), 3) << orientation;
  }
  for (const int orientation : {1, 3}) {
    reader.Create(loose(2), orientation, 3.0f, 4.0f);
    EXPECT_EQ(reader.GetColumns(), 2) << orientation;
    EXPECT_EQ(reader.GetRows(), 3);
  }
  // Six tables fill 2 x 3; 9 x 9 has more cells than the grid: 3 x 4.
  reader.Create(loose(6), 1, 3.0f, 4.0f);
  EXPECT_EQ(reader.GetColumns(), 3);
  EXPECT_EQ(reader.GetRows(), 4);
  EXPECT_EQ(reader.GetLayoutIndex(), 2);
  EXPECT_EQ(reader.GetMaxSize(), 12);
  // An empty list leaves no matrix.
  cCollectionLayoutCreator none;
  none.Create(loose(3), 0, 4.0f, 3.0f);
  EXPECT_EQ(none.GetColumns() * none.GetRows(), 0);
  EXPECT_EQ(none.GetMaxSize(), 0);
}

TEST_F(LayoutReaderTest, AFileIsReadByItsPathAndAnEntryOutsideTheMatrixIsRefusedNamingIt) {
  loader.files.files["grid.cfg"] =
      "Landscape = [ { X = 5  Y = 3 } 7 { X = 6  Y = 3 } ]\nPortrait = [ { X = 3  Y = 5 } ]\n";
  cCollectionLayoutCreator reader;
  reader.mUseDynamicMatrix = true;
  reader.Initialize("grid.cfg");
  // Elements that are no structures are passed over; the file resets the
  // flags.
  ASSERT_EQ(reader.GetLandscape().count, 2);
  EXPECT_EQ(reader.GetLandscape()[1].X, 6);
  ASSERT_EQ(reader.GetPortrait().count, 1);
  EXPECT_FALSE(reader.mUseDynamicMatrix);
  EXPECT_EQ(reader.GetMaxSize(), 18);

  // Rows or columns past the 15 x 15 result would overrun it.
  struct Case {
    const char* text;
    const char* key;
  } bad[] = {{"Landscape = [ { X = 16  Y = 2 } ]\n", "\"X\" = 16"},
             {"Landscape = [ { X = 2  Y = 0 } ]\n", "\"Y\" = 0"},
             {"Portrait = [ { X = 2  Y = -3 } ]\n", "\"Y\" = -3"},
             {"Landscape = [ { X = 2 } ]\n", "\"Y\""}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    loader.files.files["bad.cfg"] = c.text;
    std::string reason;
    try {
      JyTest::ScopedFatalThrow guard;
      reader.Initialize("bad.cfg");
    } catch (const JyTest::FatalStopped& stop) {
      reason = stop.reason;
    }
    EXPECT_NE(reason.find("bad.cfg"), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.key), std::string::npos) << reason;
  }
  // A missing file leaves the lists empty.
  reader.Initialize("missing.cfg");
  EXPECT_EQ(reader.GetLandscape().count, 0);
}

TEST_F(LayoutReaderTest, TheScreensInlineReaderIsBuiltByClassName) {
  AppTest::MemoryFileSystem& files = loader.files;
  files.files["screen.cfg"] =
      "CLC = { Class = cCollectionLayoutCreator  UseDynamicMatrix = 1  MaxSize = 20  KeepGroupsInLine = 0\n"
      "        Landscape = [ { X = 4  Y = 2 } ] }\n";
  cConfigSerializer serializer;
  serializer.SetFileSystem(&files);
  ASSERT_TRUE(serializer.Create("screen.cfg"));
  cObjectPtr object = serializer.GetObject("CLC");
  ASSERT_EQ(object.mClass, &cCollectionLayoutCreator::s_ClassRTI);
  auto* reader = static_cast<cCollectionLayoutCreator*>(object.mObject);
  EXPECT_TRUE(reader->mUseDynamicMatrix);
  EXPECT_FALSE(reader->mKeepGroupsInLine);
  EXPECT_EQ(reader->GetMaxSize(), 20);
  ASSERT_EQ(reader->GetLandscape().count, 1);
  EXPECT_EQ(reader->GetLandscape()[0].X, 4);
  object.Delete();
  serializer.Reset();
}

}  // namespace
