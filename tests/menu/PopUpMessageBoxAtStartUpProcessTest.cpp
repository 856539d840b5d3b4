// The start-up tip: it waits for the collection screen and the game
// server's sign-in, then shows the catalogue's tip as often as the tip and
// the profile allow, and its end clears the profile's first-start flag. Each
// launch is one process over the same profile.
#include "menu/PopUpMessageBoxAtStartUpProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "content/PushNotificationManager.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "gui/GUI.h"
#include "jy/core/EngineClock.h"
#include "jy/io/FileSystem_General.h"
#include "menu/GUIMsgBoxProcess.h"
#include "online/VELMORGameServer.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "telemetry/SessionEvents.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/gui/screens/ScreenTestSupport.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/menu/ProfileSaves.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

using PlatformLib::eGameServerConnectionState;
using PlatformLib::eProcessState;

// Records the start-up pop-up events.
struct PopUpEvents {
  // One (context ID, form) pair for each pop-up opened event, in the order they arrive.
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;
  void On(cObjectPtr handle) {
    const auto* event = static_cast<cStartPopUpOpened*>(handle.mObject);
    seen.emplace_back(event->GetContextID(), event->GetForm());
  }
  // The delegate is bound to this object, so the struct must stay in place while its handler is in
  // use.
  tEventEmitterRTIClass::HandlerType handler{
      cStartPopUpOpened::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<PopUpEvents, &PopUpEvents::On>(*this)};
};

// The profile's saves go to one folder for the whole program: the profile
// keeps the path it first wrote to.
ContentTest::TempFolder& ProfileFolder() {
  // A function-local static is created on first use and shared by every test, so the profile
  // always writes to the same folder.
  static ContentTest::TempFolder folder;
  return folder;
}

class StartUpPopUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The documents folder must point at the shared folder before the profile is first read.
    services_.documents = ProfileFolder().path;
    previousFiles_ = Jy::fileSystem;
    // Tip packages are written to this in-memory file system; TearDown puts back the one in use
    // before.
    Jy::fileSystem = &files_;
    MenuTest::ReadProfileOnce();
    // The profile's values are kept so TearDown can restore them after each test replaces them.
    keptAA_ = userProfile.aa.values;
    // A brand-new profile: first start, no game finished, no tip shown.
    userProfile.aa.values = UserProfileAAValues();
    // TearDown expects this count back once saves are finished, so no test may leave a save
    // running.
    savesRunning_ = gApplet.mProfileSavesRunning;
    // The tips' texts are string-table entries.
    savedTable_ = StringTable::sInstance;
    // Each key's text is the key itself.
    for (const char* key : {"CONTINUE", "TIP", "TIP_A", "TIP_NEW", "TIP_OLD", "TIP_SEVEN"}) {
      Jy::Ucs2 text;
      text.set(key, static_cast<std::int32_t>(std::strlen(key)));
      table_.addData(key, text);
    }
    // Sorted once after every entry is added and before the table is installed.
    table_.sort();
    StringTable::sInstance = &table_;

    // Both screens the process checks exist; a test chooses the current one.
    screens_ = new ScreenTest::TestCollection;
    screens_->SetLayerName("Screens");
    screens_->add("StartupScreen", nullptr);
    screens_->add("CollectionScreen", nullptr);
    GUI::gGUI.AddGUILayer(screens_);
  }
  void TearDown() override {
    // Unfinished processes are cancelled, and Settle then steps the process manager until nothing
    // is left, so none runs into the next test.
    for (PlatformLib::PPtr<cPopUpMessageBoxAtStartUpProcess>& process : launched_) {
      if (process->GetState() != eProcessState::Finished) process->Cancel();
    }
    launched_.clear();
    MsgBoxTest::ScopedPresenter::Settle();
    FinishSaves();
    EXPECT_EQ(gApplet.mProfileSavesRunning, savesRunning_);
    // The next test starts disconnected, so a sign-in from this one cannot satisfy its process.
    gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::Disconnected);
    GUI::gGUI.RemoveGUILayer(screens_);
    // Replaces this test's tip with one allowing zero showings so it does not carry over.
    LoadTip("StartTip = { Stamp = 0 Quanty = 0 Key = \"\" }\n");
    Notifications().SetLastShownKey("");
    userProfile.aa.values = keptAA_;
    Jy::fileSystem = previousFiles_;
    StringTable::sInstance = savedTable_;
  }

  void LoadTip(const std::string& config) {
    // CreateFromFS reads the package's version and config from the memory file system; the
    // assertion fails the test on a config it cannot read.
    files_.files["tip.jyp|version.txt"] = "1";
    files_.files["tip.jyp|Config.cfg"] = config;
    ASSERT_TRUE(gVODHandler.CreateFromFS("tip.jyp|", false));
  }
  static cJXPushNotificationManager& Notifications() {
    return *PlatformLib::Singleton<cJXPushNotificationManager>::Get();
  }
  static void FinishSaves() {
    // The write runs here rather than on its worker, unless the worker has
    // begun it: then the save ends when the worker is done.
    if (!userProfile.SaveProcess().IsNull()) userProfile.SaveProcess()->FinishNow();
    // Steps the profile until its save process is gone; the assertion fails when the save never
    // ends.
    ASSERT_TRUE(ProcTest::PumpUntil([] {
      userProfile.process(0.0f);
      return userProfile.SaveProcess().IsNull();
    }));
  }
  void ShowCollectionAndSignIn() {
    // The process needs both: the collection as current screen and a signed-in server.
    screens_->mCurrent = screens_->screen("CollectionScreen");
    gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::SignedIn);
  }
  // The pointer in launched_ keeps each process alive after it finishes, so tests can read its
  // state and TearDown can cancel it.
  cPopUpMessageBoxAtStartUpProcess* Launch(bool showTip = true) {
    launched_.emplace_back(new cPopUpMessageBoxAtStartUpProcess(showTip));
    return launched_.back().Get();
  }
  // One launch on the collection with the server signed in: whether the tip
  // opened; it is answered and the process runs to its end.
  bool LaunchAndAnswer() {
    ShowCollectionAndSignIn();
    cPopUpMessageBoxAtStartUpProcess* process = Launch();
    // Ten frames give the process time to see both conditions and open the tip.
    MsgBoxTest::ScopedPresenter::Run(10);
    const bool shown = presenter_.layer->CurrentDefault() != nullptr;
    if (shown) {
      // Result 1 is the tip's only button, Continue.
      EXPECT_TRUE(MsgBoxTest::End(presenter_.layer->current.Get(), 1));
    }
    MsgBoxTest::ScopedPresenter::Run(10);
    EXPECT_EQ(process->GetState(), eProcessState::Finished);
    FinishSaves();
    return shown;
  }
  std::uint8_t FirstStart() const {
    // 1 until a start-up process ends, which clears it to 0.
    return userProfile.aa.values.flags[UserProfileAASection::kFirstStartFlag];
  }

  // A virtual clock, so time passes only when a test advances it.
  Jy::ScopedVirtualClock clock_;
  AppTest::FakePlatformServices services_;
  AppTest::MemoryFileSystem files_;
  Jy::FileSystem* previousFiles_ = nullptr;
  UserProfileAAValues keptAA_;
  StringTable table_;
  StringTable* savedTable_ = nullptr;
  std::int32_t savesRunning_ = 0;
  ScreenTest::TestCollection* screens_ = nullptr;
  // Constructed with the fixture before SetUp, so the box service and its presenter exist before
  // any process is launched, and destroyed after TearDown.
  MsgBoxTest::ScopedPresenter presenter_;
  std::vector<PlatformLib::PPtr<cPopUpMessageBoxAtStartUpProcess>> launched_;
};

TEST_F(StartUpPopUp, ItWaitsForTheCollectionScreenAndTheSignIn) {
  LoadTip("StartTip = { Stamp = 3 Quanty = 1 Key = \"TIP_A\" }\n");
  cPopUpMessageBoxAtStartUpProcess* process = Launch();
  screens_->mCurrent = screens_->screen("StartupScreen");
  gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::SignedIn);
  MsgBoxTest::ScopedPresenter::Run(5);
  // A pop-up state of -1 means still waiting; the startup screen does not count.
  EXPECT_EQ(process->GetPopUpState(), -1) << "not on the collection";
  screens_->mCurrent = screens_->screen("CollectionScreen");
  gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::SigningIn);
  // Ten minutes pass, so the wait is shown to depend on the sign-in and not on time.
  clock_.advance(Jy::BigTime::fromSeconds(600));
  MsgBoxTest::ScopedPresenter::Run(5);
  EXPECT_EQ(process->GetPopUpState(), -1) << "not signed in";
  // Still waiting, so the first-start flag stays set.
  EXPECT_EQ(FirstStart(), 1);
  gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::SignedIn);
  MsgBoxTest::ScopedPresenter::Run(5);
  // State 1 once the tip is open.
  EXPECT_EQ(process->GetPopUpState(), 1);
}

TEST_F(StartUpPopUp, ItWaitsWhileAnotherBoxIsOpen) {
  LoadTip("StartTip = { Stamp = 3 Quanty = 1 Key = \"TIP_A\" ShowToNewUsers = 1 }\n");
  // Another box, opened and put on screen before the start-up process is launched.
  auto* other = new cGUIMsgBoxProcess("OTHER", 2, 1, 0, nullptr);
  other->AddFunction("MBOK", 0, cGUIMsgBoxProcess::Callback(), 0);
  MsgBoxTest::ScopedPresenter::Run(5);
  ASSERT_EQ(presenter_.layer->current.Get(), other->GetBox());
  ShowCollectionAndSignIn();
  cPopUpMessageBoxAtStartUpProcess* process = Launch();
  MsgBoxTest::ScopedPresenter::Run(5);
  // State 0 while another box holds the screen: ready, but not yet shown.
  EXPECT_EQ(process->GetPopUpState(), 0);
  ASSERT_TRUE(MsgBoxTest::End(other->GetBox(), 0));
  MsgBoxTest::ScopedPresenter::Run(5);
  // The tip opens once the other box has ended.
  EXPECT_EQ(process->GetPopUpState(), 1);
  ASSERT_NE(presenter_.layer->CurrentDefault(), nullptr);
  EXPECT_EQ(ContentTest::str(process->GetMsgBoxProcess()->GetTextKey()), "TIP_A");
}

TEST_F(StartUpPopUp, TheShownTipIsOneContinueBoxCountedAndSavedAtOnce) {
  LoadTip("StartTip = { Stamp = 7 Quanty = 3 Key = \"TIP_SEVEN\" ShowToNewUsers = 1 }\n");
  PopUpEvents events;
  ShowCollectionAndSignIn();
  const float countdown = userProfile.GetCountdown();
  cPopUpMessageBoxAtStartUpProcess* process = Launch();
  MsgBoxTest::ScopedPresenter::Run(5);
  ASSERT_EQ(process->GetPopUpState(), 1);
  cGUIMsgBoxProcess* box = process->GetMsgBoxProcess();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ContentTest::str(box->GetTextKey()), "TIP_SEVEN");
  // The tip box's flags, priority and single Continue button with id 1 are checked as the process
  // builds them.
  EXPECT_EQ(box->GetBox()->flags, 2u);
  EXPECT_EQ(box->GetBox()->priority, 1);
  ASSERT_EQ(box->GetBox()->GetButtonCount(), 1);
  EXPECT_EQ(ContentTest::str(box->GetBox()->GetButton(0).textKey), "CONTINUE");
  EXPECT_EQ(box->GetBox()->GetButton(0).id, 1);
  // The process waits on the box's process until the player answers.
  EXPECT_EQ(process->GetAwaitedProcess(), box);
  EXPECT_EQ(ContentTest::str(Notifications().GetStartTipKey()), "TIP_SEVEN");
  ASSERT_EQ(events.seen.size(), 1u);
  // One opened event, with context -1 and form 0.
  EXPECT_EQ(events.seen[0], std::make_pair(-1, 0));
  // Counted in the profile and saved before the player answers.
  EXPECT_EQ(userProfile.aa.values.startTip, (std::uint64_t{1} << 32) | 7u);
  EXPECT_GT(userProfile.GetCountdown(), countdown);
  // A save already running proves the count was saved before the answer.
  EXPECT_FALSE(userProfile.SaveProcess().IsNull());

  ASSERT_TRUE(MsgBoxTest::End(presenter_.layer->current.Get(), 1));
  MsgBoxTest::ScopedPresenter::Run(5);
  // State 2 after the answer; the process ends and clears the first-start flag.
  EXPECT_EQ(process->GetPopUpState(), 2);
  EXPECT_EQ(process->GetState(), eProcessState::Finished);
  EXPECT_EQ(FirstStart(), 0);
  // Ending the tip sends no second opened event.
  EXPECT_EQ(events.seen.size(), 1u);
}

// Launches over one profile, each answered: which of them showed the tip.
struct LaunchCase {
  const char* name;
  const char* tip;
  // Null keeps the first tip for every launch.
  const char* later;  // the tip of the launches after the first, when it changes
  int launches;
  // For example "110": shown on the first two launches, not on the third.
  std::string shown;  // '1' shown, '0' not, per launch
};

TEST_F(StartUpPopUp, TheTipShowsAsOftenAsItsCountAllowsPerId) {
  const LaunchCase cases[] = {
      {"new players are spared a tip not meant for them, but only on the first launch",
       "StartTip = { Stamp = 4 Quanty = 5 Key = \"TIP\" ShowToNewUsers = 0 }\n", nullptr, 2, "01"},
      {"a tip for new players shows on the first launch",
       "StartTip = { Stamp = 4 Quanty = 5 Key = \"TIP\" ShowToNewUsers = 1 }\n", nullptr, 1, "1"},
      {"an absent new-player value shows it", "StartTip = { Stamp = 4 Quanty = 5 Key = \"TIP\" }\n", nullptr,
       1, "1"},
      {"two showings, not a third", "StartTip = { Stamp = 4 Quanty = 2 Key = \"TIP\" }\n", nullptr, 3, "110"},
      {"a newer tip id shows again", "StartTip = { Stamp = 4 Quanty = 1 Key = \"TIP\" }\n",
       "StartTip = { Stamp = 5 Quanty = 1 Key = \"TIP_NEW\" }\n", 3, "110"},
      {"an older tip id never", "StartTip = { Stamp = 4 Quanty = 1 Key = \"TIP\" }\n",
       "StartTip = { Stamp = 3 Quanty = 5 Key = \"TIP_OLD\" }\n", 2, "10"},
      {"no showings allowed", "StartTip = { Stamp = 4 Quanty = 0 Key = \"TIP\" }\n", nullptr, 2, "00"},
      {"a tip for a table is not shown", "StartTip = { Stamp = 4 Quanty = 5 Key = \"TIP\" TableID = 12 }\n",
       nullptr, 2, "00"},
      {"a tip for a table uses up none of its showings",
       "StartTip = { Stamp = 4 Quanty = 1 Key = \"TIP\" TableID = 12 }\n",
       "StartTip = { Stamp = 4 Quanty = 1 Key = \"TIP\" }\n", 3, "010"},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a brand-new profile, so its first launch is a first start.
    userProfile.aa.values = UserProfileAAValues();
    LoadTip(c.tip);
    std::string shown;
    for (int launch = 0; launch < c.launches; ++launch) {
      // The changed tip is loaded before the second launch only.
      if (launch == 1 && c.later != nullptr) LoadTip(c.later);
      shown += LaunchAndAnswer() ? '1' : '0';
      EXPECT_EQ(FirstStart(), 0) << "the first run clears the first-start flag";
    }
    // With one showing of a table tip, "010": the first launch skips it without counting, the same
    // stamp without a table then shows once, and the third launch finds its single showing used.
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(StartUpPopUp, APlayerWhoFinishedAGameIsNoLongerNew) {
  LoadTip("StartTip = { Stamp = 4 Quanty = 5 Key = \"TIP\" ShowToNewUsers = 0 }\n");
  // A finished game makes the player no longer new, so a tip not meant for new players shows on
  // the first launch.
  userProfile.aa.values.ratingCounter = 1;
  EXPECT_TRUE(LaunchAndAnswer());
}

TEST_F(StartUpPopUp, WithoutTheShowFlagNothingIsShownButTheFirstStartEnds) {
  LoadTip("StartTip = { Stamp = 4 Quanty = 5 Key = \"TIP\" ShowToNewUsers = 1 }\n");
  ShowCollectionAndSignIn();
  // Launched without showing the tip: it finishes at once but still clears the first-start flag.
  cPopUpMessageBoxAtStartUpProcess* process = Launch(false);
  MsgBoxTest::ScopedPresenter::Run(10);
  EXPECT_EQ(process->GetState(), eProcessState::Finished);
  EXPECT_EQ(presenter_.layer->CurrentDefault(), nullptr);
  EXPECT_EQ(userProfile.aa.values.startTip, 0u) << "nothing counted";
  EXPECT_EQ(FirstStart(), 0);
  // The cleared flag is saved right away.
  EXPECT_FALSE(userProfile.SaveProcess().IsNull()) << "the cleared flag is saved at once";
  FinishSaves();
  // The flag is saved once only.
  const float countdown = userProfile.GetCountdown();
  Launch(false);
  MsgBoxTest::ScopedPresenter::Run(10);
  // The second launch finds the flag already clear and starts no save, so the countdown stays
  // where it was.
  EXPECT_FLOAT_EQ(userProfile.GetCountdown(), countdown);
}

}  // namespace
