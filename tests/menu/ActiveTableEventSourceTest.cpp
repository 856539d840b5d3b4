// The screen events about the active table read the table list's record.
#include "menu/ActiveTableEventSource.h"

#include <gtest/gtest.h>

#include "content/PreviewTableInfo.h"
#include "content/TableInfoHolder.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"

namespace {

// Installs a one-entry string table mapping "TABLE_GHOST" to "Ghost Ship", registers a preview for
// context 4 with uid 1004, and points the event's active-table source at GetMenuActiveTable;
// TearDown undoes each step.
class ActiveTableEventSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = StringTable::sInstance;
    Jy::Ucs2 name;
    name.set("Ghost Ship", 10);
    table.addData("TABLE_GHOST", name);
    table.sort();
    StringTable::sInstance = &table;
    preview.contextId = 4;
    preview.pltId = 1004;
    preview.nameKey = "TABLE_GHOST";
    gTableInfoHolder.GetCreateTableInfo(4).AddDataSource(preview);
    // The old source is kept so TearDown can restore it for later tests.
    previous = cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource(&GetMenuActiveTable);
  }
  void TearDown() override {
    cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource(previous);
    gTableInfoHolder.Destroy();
    // -1 is the same value the third case uses for no active table.
    gActiveTableID = -1;
    StringTable::sInstance = saved;
  }
  StringTable table;
  StringTable* saved = nullptr;
  cPreviewTableInfo preview;
  cZaruvidOnEnterScreenWithTableNameEvent::ActiveTableSource previous = nullptr;
};

TEST_F(ActiveTableEventSourceTest, TheEventNamesTheActiveTablesRecordOrNone) {
  struct Case {
    std::int32_t active;
    const char* utf8;
    std::int32_t uid;
  };
  // Context 4 has a record; 9 has none, and -1 is no table at all. Both of those give an empty
  // name and uid -1.
  const Case cases[] = {{4, "Ghost Ship", 1004}, {9, "", -1}, {-1, "", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    gActiveTableID = c.active;
    cZaruvidOnEnterScreenWithTableNameEvent event("TableGuide");
    EXPECT_EQ(event.GetActiveTableNameUTF8(), Jy::PureString(c.utf8));
    EXPECT_EQ(event.GetActiveTableUID(), c.uid);
    Jy::Ucs2 wide;
    // The expected wide name is built from the same UTF-8 text. Lengths are compared first so the
    // loop never reads past the shorter name.
    wide.set(c.utf8, static_cast<std::int32_t>(std::char_traits<char>::length(c.utf8)));
    const Jy::Ucs2& name = event.GetActiveTableName();
    ASSERT_EQ(name.length, wide.length);
    for (std::int32_t i = 0; i < name.length; ++i) EXPECT_EQ(name.data[i], wide.data[i]);
  }
}

}  // namespace
