/*
 * Drives the table-deletion process against temporary library, cache and data folders. Each test
 * writes a package, rescans the table list, creates the process for a context id and steps it
 * frame by frame through the process manager. Fake boxes record what the process shows and take
 * scripted answers. The cases check which answer removes the package, that no box appears for a
 * table that is not installed, that a package outside the library folder stays, and which data
 * paths RemovablePath accepts as removable.
 */
#include "content/DeleteTableProcess.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "content/TableInfoHolder.h"
#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/content/FakeContentBoxes.h"
#include "tests/support/FakePlatformServices.h"
#include "tools/jyp/JypWriter.h"

namespace {

using ContentTest::FakeContentBox;

class DeleteTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The platform services point at the temporary folders, and the table list is rebuilt empty so
    // no table from an earlier test remains.
    services.library = library.path;
    services.caches = caches.path;
    gTableInfoHolder.Destroy();
    initializeTableInfo();
  }
  void TearDown() override {
    gTableInfoHolder.Destroy();
    initializeTableInfo();
  }

  // A downloaded table: a package in the library folder.
  void InstallPackage(const std::string& folder, const std::string& name, std::int32_t contextId) {
    // A package with only meta/table.cfg, giving a name and a context id, is enough for a scan to
    // list the table.
    std::vector<JypTool::Entry> entries(1);
    entries[0].name = "meta/table.cfg";
    const std::string cfg = "name=" + name + "\ncontextId=" + std::to_string(contextId) + "\n";
    entries[0].data.assign(cfg.begin(), cfg.end());
    std::string error;
    ASSERT_TRUE(JypTool::writeJypFile(folder + "/" + name + ".jyp", entries, JypTool::Options(), error))
        << error;
  }
  void Rescan() {
    // The file scan runs before the holder updates, so the update sees the package just written.
    refreshFsTableInfo();
    gTableInfoHolder.Update();
  }
  bool Startable(std::int32_t contextId) {
    const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
    return record.get() != nullptr && record->IsStartable();
  }
  // Steps until the process has finished (a bounded number of frames).
  bool Run(PlatformLib::Process& process, ContentTest::FakeContentBox* answer = nullptr,
           std::int32_t result = 0) {
    // At most 50 frames of 16 ms each, 800 ms of virtual time in all; false if the process has not
    // finished by then.
    for (int i = 0; i < 50; ++i) {
      clock.advanceMilliseconds(16);
      PlatformLib::gProcessManager.Update();
      // The scripted answer is set only while the box is still open, so it is given once the box
      // has been shown.
      if (answer != nullptr && answer->result == cContentBox::kOpen) answer->result = result;
      if (process.GetState() == PlatformLib::eProcessState::Finished) return true;
    }
    return false;
  }
  PlatformLib::PPtr<cDeleteTableProcess> AskToDelete(std::int32_t contextId) {
    PlatformLib::PPtr<cDeleteTableProcess> process(new cDeleteTableProcess(contextId));
    // Steps up to five frames until the first box appears. For a table that is not installed none
    // appears, and the loop ends after five frames.
    for (int i = 0; i < 5 && boxes.shown.empty(); ++i) PlatformLib::gProcessManager.Update();
    return process;
  }

  Jy::ScopedVirtualClock clock;
  ContentTest::TempFolder library;
  ContentTest::TempFolder caches;
  ContentTest::TempFolder data;
  AppTest::FakePlatformServices services;
  ContentTest::FakeContentBoxes boxes;
};

TEST_F(DeleteTableTest, TheAnswerDecidesWhetherThePackageGoes) {
  struct Case {
    const char* what;
    std::int32_t answer;
    bool deleted;
  };
  const Case cases[] = {
      {"DELETE_TABLE", 0, true},
      {"GUI_NO", 1, false},
      {"closed without a choice", cContentBox::kNoButton, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no recorded boxes and with the package written again, so it is present
    // whatever the previous case did.
    boxes.shown.clear();
    InstallPackage(library.path, "demo2", 42);
    Rescan();
    ASSERT_TRUE(Startable(42));
    PlatformLib::PPtr<cDeleteTableProcess> process = AskToDelete(42);
    ASSERT_EQ(boxes.shown.size(), 1u);
    FakeContentBox& question = *boxes.shown[0];
    EXPECT_EQ(question.text, "AYS_DELETE_TABLE");
    ASSERT_EQ(question.buttons.size(), 2u);
    EXPECT_EQ(question.buttons[0], (std::pair<std::string, std::int32_t>("DELETE_TABLE", 0)));
    EXPECT_EQ(question.buttons[1], (std::pair<std::string, std::int32_t>("GUI_NO", 1)));
    ASSERT_TRUE(Run(*process, &question, c.answer));
    EXPECT_EQ(std::filesystem::exists(library.file("demo2.jyp")), !c.deleted);
    // The holder updates again after the run so Startable reflects the list after any deletion.
    gTableInfoHolder.Update();
    EXPECT_EQ(Startable(42), !c.deleted);
    if (c.deleted) {
      // "PLEASEWAIT" stays its second: it is closed after its minimum time,
      // not at once.
      ASSERT_EQ(boxes.shown.size(), 2u);
      const FakeContentBox& wait = *boxes.shown[1];
      EXPECT_EQ(wait.text, "PLEASEWAIT");
      EXPECT_FLOAT_EQ(wait.minimumSeconds, 1.0f);
      EXPECT_EQ(wait.priority, 10);
      EXPECT_EQ(wait.cancelKey, "MBCANCEL");
      EXPECT_TRUE(wait.invalidated);
      EXPECT_FALSE(wait.invalidatedAtOnce);
    } else {
      EXPECT_EQ(boxes.shown.size(), 1u);
    }
  }
}

TEST_F(DeleteTableTest, NoBoxForATableThatIsNotInstalled) {
  PlatformLib::PPtr<cDeleteTableProcess> unknown = AskToDelete(77);
  EXPECT_TRUE(Run(*unknown));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DeleteTableTest, APackageOutsideTheLibraryFolderStays) {
  // A table of the game's own data: published as a scan of that folder would.
  InstallPackage(data.path, "shipped", 5);
  // Scans the data folder and publishes the result by hand: the scan is copied to the table list
  // and the stamp is stepped.
  processDir(Jy::PureString(data.path.c_str()));
  tableInfo = fsTableInfo;
  ++tableInfoStamp;
  gTableInfoHolder.Update();
  ASSERT_TRUE(Startable(5));
  PlatformLib::PPtr<cDeleteTableProcess> process = AskToDelete(5);
  ASSERT_EQ(boxes.shown.size(), 1u);
  ASSERT_TRUE(Run(*process, boxes.shown[0].Get(), 0));
  EXPECT_TRUE(std::filesystem::exists(data.file("shipped.jyp")));
}

TEST(DeleteTablePath, OnlyAPackageDirectlyInTheLibraryIsRemovable) {
  struct Case {
    const char* dataPath;
    const char* removable;
  };
  // Only a path directly inside /lib, ending in a named .jyp with or without a trailing "|", is
  // removable. Subfolders, "..", the /library prefix, other folders, a folder path, a bare ".jyp"
  // and the empty path all give "".
  const Case cases[] = {
      {"/lib/demo.jyp|", "/lib/demo.jyp"},
      {"/lib/demo.jyp", "/lib/demo.jyp"},
      {"/lib/sub/demo.jyp|", ""},
      {"/lib/../etc/demo.jyp|", ""},
      {"/library/demo.jyp|", ""},
      {"/data/demo.jyp|", ""},
      {"/lib/Folder/", ""},
      {"/lib/.jyp|", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContentTest::str(ciOSDeleteTableProcess::RemovablePath(Jy::PureString(c.dataPath), "/lib")),
              c.removable)
        << c.dataPath;
  }
}

}  // namespace
