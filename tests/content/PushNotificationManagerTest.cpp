/*
 * Exercises the push-notification manager end to end. Notification packages are built in memory
 * and applied to it, and queued notifications become content boxes in a fake box layer. A virtual
 * clock stepped in 100 ms frames drives the process manager that runs it. The fixture swaps in its
 * own string table, rebuilds table info and forces the main-menu flag, and TearDown restores each
 * in reverse order. Tests queue notifications, advance time with Seconds, then answer the shown
 * boxes through their result field so the manager can go on to the next one.
 */
#include "content/PushNotificationManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/TableInfo.h"
#include "content/TableInfoHolder.h"
#include "gui/ClassRTI.h"
#include "jy/render/BitmapRepository.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "telemetry/PushNotificationTelemetry.h"
#include "tests/content/DownloadTestSupport.h"
#include "tests/content/FakeContentBoxes.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jyt/JytWriter.h"

namespace {

using ContentTest::FakeContentBox;
using ContentTest::str;
using Manager = cJXPushNotificationManager;

// A notification package: its version, records and pictures.
std::string NotificationPackage(const std::string& version, const std::string& config,
                                const std::vector<std::string>& pictures = {"pic.jyt"}) {
  // Builds a package in memory: version.txt only when a version is given, Config.cfg always, and
  // each named picture as a 2 x 2 solid texture.
  std::vector<JypTool::Entry> entries;
  if (!version.empty()) {
    entries.emplace_back();
    entries.back().name = "version.txt";
    entries.back().data.assign(version.begin(), version.end());
  }
  entries.emplace_back();
  entries.back().name = "Config.cfg";
  entries.back().data.assign(config.begin(), config.end());
  for (const std::string& picture : pictures) {
    entries.emplace_back();
    entries.back().name = picture;
    entries.back().data = JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {10, 20, 30, 255});
  }
  std::vector<std::uint8_t> bytes;
  std::string error;
  // A write failure fails the test but still returns whatever bytes were produced.
  EXPECT_TRUE(JypTool::writeJyp(entries, JypTool::Options(), bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

// Four records: two promo records of dialog types 1 and 2 (the second naming a picture the package
// lacks), one with no picture, and one whose URL is not a web address; the extra Other key lies
// outside Data.
const char* const kConfig =
    "Data = [\n"
    "  { ID = \"promo\" DialogType = \"1\" BackgroundTexture = \"pic.jyt\" URL = \"https://example.org/p\"\n"
    "    TextKey = \"PROMO_TEXT\" }\n"
    "  { ID = \"promo\" DialogType = \"2\" BackgroundTexture = \"missing.jyt\" TextKey = \"PROMO_TWO\" }\n"
    "  { ID = \"nopic\" DialogType = \"1\" }\n"
    "  { ID = \"script\" DialogType = \"1\" BackgroundTexture = \"pic.jyt\" URL = \"file:///etc/passwd\" }\n"
    "]\n"
    "Other = \"ignored\"\n";

class NotificationTest : public ContentTest::DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    cClassRTIRegistry::GetInstance()->Initialize();
    // An empty notification URL keeps the manager from downloading; only the refresh test sets
    // one.
    gDownloadSettings.notificationUrl = Jy::String();  // no update unless a test asks
    previousTexts = StringTable::sInstance;
    // The manager reads texts through the global instance, so it points at the fixture's table
    // until TearDown puts the old one back.
    StringTable::sInstance = &texts;
    for (const char* key : {"HELLO", "SECOND", "TIP", "PROMO_TEXT", "NEW_TABLE"}) AddText(key);
    gTableInfoHolder.Destroy();
    initializeTableInfo();
    mainMenuWas = gApplet.mMainMenuReached;
    // Notifications wait for the main menu, so tests start with it reached unless they clear it.
    gApplet.mMainMenuReached = true;
    manager = PlatformLib::PPtr<Manager>(new Manager);
    manager->SetPopupsEnabled(true);
  }
  void TearDown() override {
    // Cancel, then a few frames so the process can wind down and report Finished before the
    // globals it uses are restored.
    manager->Cancel();
    for (int i = 0; i < 4; ++i) PlatformLib::gProcessManager.Update();
    EXPECT_EQ(manager->GetState(), PlatformLib::eProcessState::Finished);
    gApplet.mMainMenuReached = mainMenuWas;
    gTableInfoHolder.Destroy();
    initializeTableInfo();
    StringTable::sInstance = previousTexts;
    DownloadFixture::TearDown();
  }
  // Each key's text is the key itself, so Shown() lists the keys that reached a box; the table is
  // sorted again after every addition.
  void AddText(const char* key) {
    Jy::Ucs2 units;
    units.set(key, static_cast<std::int32_t>(std::string(key).size()));
    texts.addData(Jy::PureString(key), units);
    texts.sort();
  }
  // Frames of 100 ms of the virtual clock.
  void Seconds(double seconds) {
    // Rounds to whole frames: 1.5 s is 15 frames, 0.2 s is 2 and 2.5 s is 25.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      clock.advanceMilliseconds(100);
      PlatformLib::gProcessManager.Update();
    }
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& box : boxes.shown) out.push_back(box->text);
    return out;
  }
  // onlyIfNotOlder asks the manager to refuse a package older than the one it holds.
  void Apply(const std::string& package, bool onlyIfNotOlder = false) {
    manager->ApplyPackageData(reinterpret_cast<const std::uint8_t*>(package.data()),
                              static_cast<std::int32_t>(package.size()), onlyIfNotOlder);
  }

  StringTable texts;
  StringTable* previousTexts = nullptr;
  bool mainMenuWas = false;
  ContentTest::FakeContentBoxes boxes;
  PlatformLib::PPtr<Manager> manager;
};

TEST_F(NotificationTest, APackageGivesRecordsPicturesAndItsVersion) {
  // The version is the leading number of version.txt, so 5, a newline, then rest gives 5.
  Apply(NotificationPackage("5\nrest", kConfig));
  EXPECT_EQ(manager->GetPackageVersion(), 5);
  EXPECT_EQ(PlatformLib::GameServerTelemetryStates::StatePushNotificationDataVersion()->Get(), 5);
  ASSERT_EQ(manager->GetRecords().count, 3) << "the record without a picture is skipped";
  Jy::Texture* picture = manager->GetTextureForNotification("promo", 1);
  ASSERT_NE(picture, nullptr);
  // Textures are named after the package file and the entry, joined by a bar.
  EXPECT_EQ(str(picture->name), "PushNotifData.jyp|pic.jyt");
  EXPECT_EQ(str(manager->GetTextKeyForNotification("promo", 1)), "PROMO_TEXT");
  EXPECT_EQ(manager->GetTextureForNotification("promo", 2), nullptr) << "its file is missing";
  EXPECT_EQ(str(manager->GetTextKeyForNotification("promo", 2)), "PROMO_TWO");
  // Dialog type 3 matches no record, so the key is empty.
  EXPECT_EQ(str(manager->GetTextKeyForNotification("promo", 3)), "");
  // A new package naming the same picture keeps the registry's texture.
  Apply(NotificationPackage("6", kConfig));
  EXPECT_EQ(manager->GetTextureForNotification("promo", 1), picture);
}

TEST_F(NotificationTest, OnlyIfNotOlderRefusesALowerVersionAndTakesTheSameAgain) {
  Apply(NotificationPackage("7", kConfig));
  // A lower version with onlyIfNotOlder is refused outright, keeping version 7 and its three
  // records; the same version 7 is then taken and empties the records.
  Apply(NotificationPackage("6", "Data = [ ]\n"), true);
  EXPECT_EQ(manager->GetPackageVersion(), 7);
  EXPECT_EQ(manager->GetRecords().count, 3);
  Apply(NotificationPackage("7", "Data = [ ]\n"), true);
  EXPECT_EQ(manager->GetRecords().count, 0);
  // A broken configuration keeps the records, takes the version; no version
  // text skips the package.
  Apply(NotificationPackage("8", kConfig));
  Apply(NotificationPackage("9", "Data = [ {"));
  EXPECT_EQ(manager->GetPackageVersion(), 9);
  EXPECT_EQ(manager->GetRecords().count, 3);
  Apply(NotificationPackage("", "Data = [ ]\n"));
  EXPECT_EQ(manager->GetPackageVersion(), 9);
  EXPECT_EQ(manager->GetRecords().count, 3);
}

TEST_F(NotificationTest, ANotificationWaitsForTheMainMenuTheDelayAndOtherBoxes) {
  // With the main menu not reached, ten seconds pass without a box while the notification stays
  // pending.
  gApplet.mMainMenuReached = false;
  manager->Inform("n1", "HELLO");
  Seconds(10);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(manager->IsNotificationPending());
  gApplet.mMainMenuReached = true;
  boxes.otherBoxShowing = true;
  Seconds(5);
  EXPECT_TRUE(boxes.shown.empty()) << "not over another box";
  boxes.otherBoxShowing = false;
  // The two-second delay runs only while nothing blocks the box: 1.5 s more is too soon, 2.5 s in
  // all is enough.
  Seconds(1.5);
  EXPECT_TRUE(boxes.shown.empty()) << "two seconds first";
  Seconds(1);
  ASSERT_EQ(Shown(), std::vector<std::string>{"HELLO"});
  EXPECT_EQ(boxes.shown[0]->flags, 2u);
  EXPECT_EQ(boxes.shown[0]->buttons.at(0).first, "CONTINUE");
  EXPECT_EQ(str(manager->GetLastShownKey()), "HELLO");
  // Result 0 answers the box; two frames later nothing is pending.
  boxes.shown[0]->result = 0;
  Seconds(0.2);
  EXPECT_FALSE(manager->IsNotificationPending());
}

TEST_F(NotificationTest, TwoNotificationsComeTwoSecondsApartAndRaiseTheirEvents) {
  std::vector<std::string> events;
  struct Recorder {
    std::vector<std::string>* out;
    void On(cObjectPtr p) {
      const auto* e = static_cast<cPushNotificationReceivedEvent*>(p.mObject);
      out->push_back(str(e->GetNotificationID()) + (e->IsStartedWithNotification() ? " started" : ""));
    }
  } recorder{&events};
  // Records each received-notification event as its id, plus " started" when the event says the
  // app started with it.
  tEventEmitterRTIClass::HandlerType handler(
      cPushNotificationReceivedEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<Recorder, &Recorder::On>(recorder));
  // Only the first notification raised is expected to carry the started flag, as the events list
  // at the end shows.
  manager->SetStartWithNotification(true);
  manager->Inform("n1", "HELLO");
  manager->Inform("n2", "SECOND");
  Seconds(2.5);
  ASSERT_EQ(Shown(), std::vector<std::string>{"HELLO"});
  Seconds(5);
  // The second stays queued while the first box is unanswered, then needs its own two seconds
  // after the answer: 1.5 s is not enough, 2.5 s is.
  EXPECT_EQ(boxes.shown.size(), 1u) << "the second waits for the first box";
  boxes.shown[0]->result = 0;
  Seconds(1.5);
  EXPECT_EQ(boxes.shown.size(), 1u);
  Seconds(1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"HELLO", "SECOND"}));
  EXPECT_EQ(events, (std::vector<std::string>{"n1 started", "n2"}));
}

TEST_F(NotificationTest, TheStartTipIsNotShownAgainWithinTwentySeconds) {
  // A notification whose key matches the last start tip is dropped, not delayed; after 21 s the
  // remembered tip key is cleared and the same key shows.
  manager->SetLastStartTipInfo("TIP");
  manager->Inform("n1", "TIP");
  Seconds(3);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(manager->GetPendingCount(), 0) << "dropped";
  Seconds(18);
  EXPECT_EQ(str(manager->GetStartTipKey()), "");
  manager->Inform("n2", "TIP");
  Seconds(3);
  EXPECT_EQ(Shown(), std::vector<std::string>{"TIP"});
}

TEST_F(NotificationTest, ALinkBoxClosedWithoutItsButtonComesBack) {
  Apply(NotificationPackage("1", kConfig));
  manager->OpenURL("n1", "PROMO_TEXT", "promo");
  Seconds(2.5);
  ASSERT_EQ(Shown(), std::vector<std::string>{"PROMO_TEXT"});
  EXPECT_EQ(manager->GetPendingCount(), 1) << "the head stays while its box shows";
  // kNoButton stands for a box closed without a button: the head stays queued and the same box
  // shows again after the delay, with no URL opened.
  boxes.shown[0]->result = cContentBox::kNoButton;
  Seconds(2.5);
  ASSERT_EQ(Shown(), (std::vector<std::string>{"PROMO_TEXT", "PROMO_TEXT"}));
  EXPECT_TRUE(services.opened.empty());
  boxes.shown[1]->result = 0;
  Seconds(0.5);
  // Only answering with button 0 opens the record's URL and removes the head.
  EXPECT_EQ(services.opened, std::vector<std::string>{"https://example.org/p"});
  EXPECT_EQ(manager->GetPendingCount(), 0);
}

TEST_F(NotificationTest, WhatEachKindShows) {
  Apply(NotificationPackage("1", kConfig));
  TableInfo installed;
  installed.contextId = 4;
  installed.name = "Installed";
  tableInfo.add(installed);
  ++tableInfoStamp;
  gTableInfoHolder.Init();
  gTableInfoHolder.Update();
  gTableInfoHolder.GetCreateTableInfo(9).state = 3;  // listed, downloadable
  struct Case {
    const char* what;
    void (*queue)(Manager&);
    std::vector<std::string> shown;
    FakeContentBox::Kind kind;
  };
  // Each case queues one kind of notification on an empty queue and expects, after 2.5 s, either
  // the listed box of the given kind or nothing, with the queue emptied either way.
  const Case cases[] = {
      {"a released table not installed",
       [](Manager& m) { m.TableReleased("n", 9, 0, "NEW_TABLE", ""); },
       {"NEW_TABLE"},
       FakeContentBox::kAsk},
      {"an installed table",
       [](Manager& m) { m.TableReleased("n", 4, 0, "NEW_TABLE", ""); },
       {},
       FakeContentBox::kAsk},
      {"an unknown table",
       [](Manager& m) { m.TableReleased("n", 77, 0, "NEW_TABLE", ""); },
       {},
       FakeContentBox::kAsk},
      {"a text the tables lack", [](Manager& m) { m.Inform("n", "NO_SUCH_KEY"); }, {}, FakeContentBox::kAsk},
      {"a link of no web address",
       [](Manager& m) { m.OpenURL("n", "PROMO_TEXT", "script"); },
       {},
       FakeContentBox::kAsk},
      {"a picture",
       [](Manager& m) { m.TexturedInform("n", "promo", 1); },
       {"PROMO_TEXT"},
       FakeContentBox::kPopup},
      {"a record without its picture",
       [](Manager& m) { m.TexturedInform("n", "promo", 2); },
       {"PROMO_TWO"},
       FakeContentBox::kAsk},
      {"no record", [](Manager& m) { m.TexturedInform("n", "none", 1); }, {}, FakeContentBox::kAsk},
      {"a game start", [](Manager& m) { m.StartSkillzGame("n"); }, {}, FakeContentBox::kAsk},
      {"a bundle", [](Manager& m) { m.ShowBundle("n", "HELLO"); }, {}, FakeContentBox::kAsk},
  };
  // A shown box is answered with button 0 so the next case starts with no box open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.shown.clear();
    c.queue(*manager);
    Seconds(2.5);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(manager->GetPendingCount(), 0);
    if (!boxes.shown.empty()) {
      EXPECT_EQ(boxes.shown[0]->kind, c.kind);
      boxes.shown[0]->result = 0;
      Seconds(0.2);
    }
  }
}

TEST_F(NotificationTest, TheRefreshAppliesANewerPackageFromTheServer) {
  // The queued notification shows only after the refresh has asked for the package with the held
  // version 3 and applied version 4.
  gDownloadSettings.notificationUrl = Jy::String(server.Url("").c_str());
  Apply(NotificationPackage("3", "Data = [ ]\n"));
  service.SetNotifications(NotificationPackage("4", kConfig), 4);
  manager->Inform("n1", "HELLO");
  // Small steps: the download's time-outs run on this clock, and the server
  // answers in real time.
  EXPECT_TRUE(RunUntil([&] {
    clock.advanceMilliseconds(1);
    return !boxes.shown.empty();
  }));
  EXPECT_EQ(service.Asked(LocalServer::DownloadService::kNotificationPath).version, 3);
  EXPECT_EQ(manager->GetPackageVersion(), 4);
  EXPECT_EQ(manager->GetRecords().count, 3);
  // The downloaded package is also written to the PushNotifData.jyp file.
  EXPECT_TRUE(Exists("PushNotifData.jyp"));
}

TEST_F(NotificationTest, APendingIndexOutsideTheQueueStops) {
  // An empty queue makes index 0 fatal; with one entry, 1 and -1 are both outside it.
  EXPECT_FATAL(manager->GetPending(0));
  manager->Inform("x", "y");
  EXPECT_FATAL(manager->GetPending(1));
  EXPECT_FATAL(manager->GetPending(-1));
  Manager::sNotificationData popped;
  EXPECT_TRUE(manager->PopPending(popped));
  EXPECT_EQ(str(popped.textKey), "y");
  // PopPending hands out the head and reports false once the queue is empty.
  EXPECT_FALSE(manager->PopPending(popped));
}

}  // namespace
