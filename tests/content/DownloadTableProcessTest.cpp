/*
 * Runs the table-download process against a local download service and fake boxes. SetUp registers
 * three preview tables of one download group, serves a package for each and forces the internet
 * probe reachable. Run steps frames until the process finishes, answering every open question box.
 * EventLog records each start, finished, failed and skipped event as text, so the order of a group
 * fetch can be compared. The cases cover group order, which flags show which boxes, declining the
 * size warning, resuming after a cancel, being offline, and a served table downloaded and then
 * updated to its next version.
 */
#include "content/DownloadTableProcess.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/GameConfig.h"
#include "content/PreviewTableInfo.h"
#include "content/TableInfo.h"
#include "content/TableInfoHolder.h"
#include "content/VODHandler.h"
#include "gui/ClassRTI.h"
#include "jy/render/BitmapRepository.h"
#include "online/InternetCheckProcess.h"
#include "shell/StringTable.h"
#include "tests/app/online/InternetSupport.h"
#include "tests/content/DownloadTestSupport.h"
#include "tests/content/FakeContentBoxes.h"

namespace {

using ContentTest::FakeContentBox;
using Fault = LocalServer::DownloadService::Fault;

// Every download event, in order, as text.
class EventLog {
 public:
  // Binds one handler to each of the four download event classes. The handler members hold the
  // bindings for as long as the log exists.
  EventLog()
      : started(cZaruvidDownloadTableEvent::s_ClassRTI.mEvent, Make<&EventLog::OnStarted>()),
        finished(cZaruvidDownloadTableFinishedEvent::s_ClassRTI.mEvent, Make<&EventLog::OnFinished>()),
        failed(cZaruvidDownloadTableFailedEvent::s_ClassRTI.mEvent, Make<&EventLog::OnFailed>()),
        skipped(cZaruvidTableDownloadSkippedEvent::s_ClassRTI.mEvent, Make<&EventLog::OnSkipped>()) {}

  std::vector<std::string> events;

 private:
  // Wraps member function F of this log as a delegate taking the event object.
  template <void (EventLog::*F)(cObjectPtr)>
  tEventEmitterRTIClass::DelegateType Make() {
    return Jy::Delegate<void(cObjectPtr)>::create<EventLog, F>(*this);
  }
  void OnStarted(cObjectPtr p) {
    // The object is cast to the event type this handler was registered for, to read its context
    // id.
    events.push_back("start " +
                     std::to_string(static_cast<cZaruvidDownloadTableEvent*>(p.mObject)->GetContextID()));
  }
  void OnFinished(cObjectPtr p) {
    const auto* e = static_cast<cZaruvidDownloadTableFinishedEvent*>(p.mObject);
    events.push_back("finished " + std::to_string(e->GetContextID()) + " " +
                     std::to_string(e->GetErrorCode()));
  }
  void OnFailed(cObjectPtr p) {
    const auto* e = static_cast<cZaruvidDownloadTableFailedEvent*>(p.mObject);
    events.push_back("failed " + std::to_string(e->GetContextID()) + " " +
                     ContentTest::str(e->GetErrorKey()) + " " + std::to_string(e->GetErrorCode()));
  }
  void OnSkipped(cObjectPtr) { events.push_back("skipped"); }

  tEventEmitterRTIClass::HandlerType started;
  tEventEmitterRTIClass::HandlerType finished;
  tEventEmitterRTIClass::HandlerType failed;
  tEventEmitterRTIClass::HandlerType skipped;
};

class DownloadTableProcessTest : public ContentTest::DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    cClassRTIRegistry::GetInstance()->Initialize();
    // The global string table is swapped for this test's table and restored last in TearDown.
    previousTexts = StringTable::sInstance;
    StringTable::sInstance = &texts;
    // The progress boxes take their text from this key, which the tests expect as "Downloading".
    AddText(Jy::PureString("DOWNLOADING_TABLE"), Jy::PureString("Downloading"));
    gTableInfoHolder.Destroy();
    initializeTableInfo();
    gGameConfig.ResetToDefault();
    services.caches = caches.path;
    // The internet check asks the fixture's probe factory, so reachability is under the test's
    // control.
    cLOMInternetCheckProcess::Get()->SetProbeFactory(&probes);
    SetInternet(true);
    // Three tables of one download group, none installed.
    for (std::int32_t id : {21, 22, 23}) {
      auto* entry = new cPreviewTableInfo();
      entry->contextId = id;
      entry->guiIndex = id;
      entry->groupId = 5;
      entry->packageName.format("t%n", id);
      entry->nameKey.format("TABLE_%n", id);
      Jy::String name;
      name.format("Table %n", id);
      AddText(entry->nameKey, name);
      entry->icon.CreateRef(Jy::bitmapRepository.missingTexture);
      gGameConfig.previewTables.add(entry);
      service.SetTable("t" + std::to_string(id), Package(id));
    }
    // Init before Update, so the holder lists the three previews as not installed.
    gTableInfoHolder.Init();
    gTableInfoHolder.Update();
  }
  void TearDown() override {
    // The probe factory is cleared first, then the table list, the configuration and the fixture,
    // and the string table last.
    cLOMInternetCheckProcess::Get()->SetProbeFactory(nullptr);
    gTableInfoHolder.Destroy();
    initializeTableInfo();
    gGameConfig.ResetToDefault();
    DownloadFixture::TearDown();
    StringTable::sInstance = previousTexts;
  }
  void AddText(const Jy::PureString& key, const Jy::PureString& text) {
    Jy::Ucs2 units;
    units.set(text.data, text.length);
    texts.addData(key, units);
    // Sorted after every addition, so lookups work whenever the next text is added.
    texts.sort();
  }

  void SetInternet(bool reachable) {
    probes.reachable = reachable;
    cLOMInternetCheckProcess::Get()->SetProbeFactory(&probes);
    // Waits until the internet check reports the requested state; a check that never settles fails
    // the test.
    EXPECT_TRUE(
        RunUntil([&] { return cLOMInternetCheckProcess::Get()->IsInternetAvailable() == reachable; }));
  }

  // A table package: its table.cfg names it.
  static std::string Package(std::int32_t id) {
    std::vector<JypTool::Entry> entries(1);
    entries[0].name = "meta/table.cfg";
    const std::string cfg = "name=Table " + std::to_string(id) + "\ncontextId=" + std::to_string(id) + "\n";
    entries[0].data.assign(cfg.begin(), cfg.end());
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The same single-file package as an installed table, written to memory instead of to a file.
    EXPECT_TRUE(JypTool::writeJyp(entries, JypTool::Options(), bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
  }

  bool Installed(std::int32_t id) {
    // The holder updates before the lookup so a package written since the last update is seen.
    gTableInfoHolder.Update();
    const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(id);
    return record.get() != nullptr && record->IsStartable();
  }

  // Steps the process to its end, answering every question with `answer`.
  bool Run(PlatformLib::Process& process, std::int32_t answer = 0) {
    return RunUntil([&] {
      for (auto& box : boxes.shown) {
        // Only question boxes still open get the answer; progress boxes are left alone.
        if (box->kind == FakeContentBox::kAsk && box->result == cContentBox::kOpen) box->result = answer;
      }
      return process.GetState() == PlatformLib::eProcessState::Finished;
    });
  }
  PlatformLib::PPtr<cZaruvidDownloadTableProcess> Start(cZaruvidDownloadTableProcess::sParams params) {
    // Every progress value the process reports is recorded, in order.
    params.progress =
        Jy::Delegate<void(float)>::create<DownloadTableProcessTest, &DownloadTableProcessTest::OnProgress>(
            *this);
    return cZaruvidDownloadTableProcess::Create(params);
  }
  void OnProgress(float value) { progress.push_back(value); }

  ContentTest::TempFolder caches;
  StringTable texts;
  StringTable* previousTexts = nullptr;
  AppOnlineTest::FixedProbeFactory probes;
  ContentTest::FakeContentBoxes boxes;
  EventLog log;
  std::vector<float> progress;
};

TEST_F(DownloadTableProcessTest, AGroupIsFetchedWithTheRequestedTableLast) {
  cZaruvidDownloadTableProcess::sParams params;
  params.contextId = 21;
  auto process = Start(params);
  ASSERT_TRUE(Run(*process));
  EXPECT_FALSE(process->HasError());
  // Requesting 21 fetches the others of its group first, 23 then 22, and the requested table last.
  // Each finishes with error code 0.
  EXPECT_EQ(log.events, (std::vector<std::string>{"start 23", "finished 23 0", "start 22", "finished 22 0",
                                                  "start 21", "finished 21 0"}));
  for (std::int32_t id : {21, 22, 23}) EXPECT_TRUE(Installed(id)) << id;
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0f) << "the last package installed";
  ASSERT_EQ(boxes.shown.size(), 4u) << "the size question and three progress boxes";
  EXPECT_EQ(boxes.shown[0]->text, "DOWNLOAD_SIZE_WARNING");
  EXPECT_EQ(boxes.shown[0]->buttons.size(), 2u);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(boxes.shown[i]->kind, FakeContentBox::kProgress);
    EXPECT_EQ(boxes.shown[i]->text, "Downloading");
    EXPECT_EQ(boxes.shown[i]->cancelKey, "MBCANCEL");
    EXPECT_TRUE(boxes.shown[i]->invalidatedAtOnce);
  }
}

TEST_F(DownloadTableProcessTest, TheFlagsChooseTheBoxes) {
  struct Case {
    const char* what;
    bool quiet, noBoxes, showName, force;
    bool fail;
    std::vector<std::string> kinds;  // box texts in order
  };
  // Quiet shows nothing unless there is a failure. Quiet without boxes hides even the failure box.
  // showName puts the table's name and a blank line before the progress text. A forced progress
  // box appears even when quiet.
  const Case cases[] = {
      {"quiet", true, false, false, false, false, {}},
      {"quiet, a failure", true, false, false, false, true, {"DOWNLOAD_CORRUPT"}},
      {"quiet without boxes, a failure", true, true, false, false, true, {}},
      {"show name", false, false, true, false, false, {"Table 22\n\nDownloading"}},
      {"quiet with a forced progress box", true, false, false, true, false, {"Downloading"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.shown.clear();
    log.events.clear();
    // Table 22 is removed each case, so it is downloaded again.
    std::filesystem::remove(library.file("t22.jyp"));
    refreshFsTableInfo();
    // In a failing case the service serves its BadCrc variant.
    service.SetFault(c.fail ? Fault::BadCrc : Fault::None);
    cZaruvidDownloadTableProcess::sParams params;
    params.contextId = 22;
    params.quiet = c.quiet;
    params.noMessageBoxes = c.noBoxes;
    params.showName = c.showName;
    params.forceProgress = c.force;
    // Only this table is missing from its group now.
    for (std::int32_t id : {21, 23}) {
      // Tables 21 and 23 are written if missing, so table 22 is the only one the group still
      // needs.
      if (!Installed(id)) library.write("t" + std::to_string(id) + ".jyp", Package(id));
    }
    refreshFsTableInfo();
    auto process = Start(params);
    ASSERT_TRUE(Run(*process));
    std::vector<std::string> shownTexts;
    for (const auto& box : boxes.shown) shownTexts.push_back(box->text);
    EXPECT_EQ(shownTexts, c.kinds);
    EXPECT_EQ(process->HasError(), c.fail);
    if (c.force) {
      // The forced box receives a single progress update, its first 0.
      EXPECT_EQ(boxes.shown[0]->progressUpdates, 1) << "only the first 0";
    }
    if (c.fail) {
      EXPECT_EQ(log.events.back(), "failed 22 DOWNLOAD_CORRUPT 251");
    }
  }
}

TEST_F(DownloadTableProcessTest, DecliningTheSizeWarningFetchesNothing) {
  cZaruvidDownloadTableProcess::sParams params;
  params.contextId = 21;
  auto process = Start(params);
  // Answer 1 declines the size warning. Only a skipped event follows and the server receives no
  // request.
  ASSERT_TRUE(Run(*process, 1));
  EXPECT_EQ(log.events, std::vector<std::string>{"skipped"});
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(process->HasError());
}

TEST_F(DownloadTableProcessTest, CancelKeepsThePartialFileForTheNextDownload) {
  const std::string bytes = Package(23);
  // A partial download of the package's first 100 bytes is left in the temporary file.
  library.write("t23.jyp.tmp", bytes.substr(0, 100));
  // The cancel comes in the frame after the start, before any reply is read.
  SetServers({server.Url("/nowhere/")});
  cZaruvidDownloadTableProcess::sParams params;
  params.contextId = 23;
  params.showName = true;
  auto process = Start(params);
  ASSERT_TRUE(RunUntil([&] { return !boxes.shown.empty(); }));
  boxes.shown[0]->cancelPressed = true;
  ASSERT_TRUE(RunUntil([&] { return process->GetState() == PlatformLib::eProcessState::Finished; }));
  EXPECT_TRUE(process->IsCanceled());
  // The cancel leaves the partial file unchanged.
  EXPECT_EQ(library.read("t23.jyp.tmp"), bytes.substr(0, 100));
  // With the real path back, requesting 21 brings 23 along. Its finished file must equal the whole
  // package, so the download resumed from the partial one.
  SetServers({server.Url(LocalServer::DownloadService::kTablePath)});
  params.contextId = 21;  // the group brings 23 along, resumed
  auto again = Start(params);
  ASSERT_TRUE(Run(*again));
  EXPECT_TRUE(Installed(23));
  EXPECT_EQ(library.read("t23.jyp"), bytes);
}

TEST_F(DownloadTableProcessTest, WithoutAConnectionThePlayerIsToldToGoOnline) {
  // With no connection the process cancels before asking the server anything. It reports
  // NO_INTERNET with code -1 and shows one GO_ONLINE box with an OK button.
  SetInternet(false);
  cZaruvidDownloadTableProcess::sParams params;
  params.contextId = 21;
  auto process = Start(params);
  ASSERT_TRUE(Run(*process));
  EXPECT_TRUE(process->IsCanceled());
  EXPECT_EQ(log.events, std::vector<std::string>{"failed 21 NO_INTERNET -1"});
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0]->text, "GO_ONLINE");
  EXPECT_EQ(boxes.shown[0]->buttons.at(0).first, "MBOK");
  EXPECT_TRUE(server.Requests().empty());
}

// The second table as pinball-server's downloads hold it (the build writes
// them): its catalogue entry and package, then the catalogue and package of
// its next version.
class SecondTableDownloadTest : public DownloadTableProcessTest {
 protected:
  // The whole file as bytes; empty when the file cannot be read.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The catalogue's entry of the second table; null when it has none.
  static const cPreviewTableInfo* SecondTableEntry(VODHandler& handler, const std::string& folder) {
    // Parses the folder's VODData.jyp catalogue and looks up context id 92. A missing file or an
    // unparsable catalogue gives null.
    const std::string bytes = ReadFile(folder + "/VODData.jyp");
    if (bytes.empty() || !handler.CreateFromBuffer(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                   static_cast<std::int32_t>(bytes.size())))
      return nullptr;
    for (const cPreviewTableInfo* entry : handler.GetPreviewTables()) {
      if (entry->contextId == 92) return entry;
    }
    return nullptr;
  }
  // The table list with the catalogue's entry of the table (a copy the game
  // configuration owns).
  cPreviewTableInfo* List(const cPreviewTableInfo& from) {
    gTableInfoHolder.Destroy();
    initializeTableInfo();
    auto* entry = new cPreviewTableInfo();
    entry->contextId = from.contextId;
    entry->guiIndex = from.guiIndex;
    entry->groupId = from.groupId;
    entry->packageName = from.packageName;
    entry->nameKey = from.nameKey;
    entry->updateToVersion = from.updateToVersion;
    entry->allTimeLBID = from.allTimeLBID;
    entry->icon.CreateRef(Jy::bitmapRepository.missingTexture);
    gGameConfig.previewTables.add(entry);
    gTableInfoHolder.Init();
    gTableInfoHolder.Update();
    return entry;
  }
  Jy::SharedPointer<cTableInfoBase> Record() { return gTableInfoHolder.FindTableInfoPtrByContextID(92); }
};

TEST_F(SecondTableDownloadTest, TheServedTableDownloadsInstallsAndTakesItsNextVersionAsAnUpdate) {
  VODHandler first;
  // The first catalogue offers NightShift on board -9200. Downloading it installs version 1, with
  // no update available.
  const cPreviewTableInfo* offered = SecondTableEntry(first, PINBALL_SERVER_DOWNLOADS);
  ASSERT_NE(offered, nullptr);
  EXPECT_EQ(ContentTest::str(offered->packageName), "NightShift");
  EXPECT_EQ(offered->allTimeLBID, -9200) << "a board of the game server";
  cPreviewTableInfo* entry = List(*offered);
  service.SetTable("NightShift", ReadFile(PINBALL_SERVER_DOWNLOADS "/NightShift.jyp"));
  ASSERT_FALSE(Installed(92));

  cZaruvidDownloadTableProcess::sParams params;
  params.contextId = 92;
  auto process = Start(params);
  ASSERT_TRUE(Run(*process));
  EXPECT_FALSE(process->HasError());
  ASSERT_TRUE(Installed(92));
  const Jy::SharedPointer<cTableInfoBase> record = Record();
  ASSERT_TRUE(record->hasTableInfo);
  EXPECT_EQ(ContentTest::str(record->tableInfo.name), "Night Shift");
  EXPECT_EQ(record->tableInfo.version, 1);
  EXPECT_EQ(record->tableInfo.leaderboardIdAllTime, -9200);
  EXPECT_FALSE(record->IsUpdateAvailable());

  // The server's next catalogue offers version 2; the same download takes it.
  VODHandler next;
  const cPreviewTableInfo* update = SecondTableEntry(next, PINBALL_SERVER_DOWNLOADS_UPDATE);
  ASSERT_NE(update, nullptr);
  // The next catalogue has a higher version. Copying its updateToVersion into the entry makes an
  // update available.
  EXPECT_GT(next.GetVersion(), first.GetVersion());
  entry->updateToVersion = update->updateToVersion;
  EXPECT_TRUE(Record()->IsUpdateAvailable());
  service.SetTable("NightShift", ReadFile(PINBALL_SERVER_DOWNLOADS_UPDATE "/NightShift.jyp"));
  // The same parameters download the newer package, leaving version 2 installed and no further
  // update.
  auto again = Start(params);
  ASSERT_TRUE(Run(*again));
  EXPECT_FALSE(again->HasError());
  gTableInfoHolder.Update();
  EXPECT_EQ(Record()->tableInfo.version, 2);
  EXPECT_FALSE(Record()->IsUpdateAvailable());
}

}  // namespace
