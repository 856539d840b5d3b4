// The single result screen on its own movie with a real end-of-game
// process: the count-up once the process finished, confirm skipping then
// restarting, coming back from another screen, the rating prompt, the
// story, and the buttons that depend on being online.
#include "menu/screens/SingleResultScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "content/FinishSingleGame.h"
#include "content/FriendsLeaderboard.h"
#include "content/TableInfo.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "gui/components/Labels.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/scene/Scene.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/result/SingleResultLBDesc.h"
#include "online/OnlinePlayer.h"
#include "online/ScoreboardCache.h"
#include "platformlib/process/JobManager.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/menu/result/ResultTestSupport.h"

// Sets up the test presenter behind MsgBoxTest::Held, End and ScopedPresenter, through which the
// rating prompt tests read and close the boxes the screen opens.
DEFINE_MSGBOX_TEST_PRESENTER()

namespace {

using PlatformLib::OnlineID;
using PlatformLib::PPtr;
using Holder = FriendsLBInfoHolder;

// The table every game here ends on; SetUp gives both its holder record and the TableInfo handed
// to the screen the board kTableBoard, so Board(kTableBoard, ...) fills the very board the result
// list then shows.
constexpr std::int32_t kTable = 5;
constexpr std::int32_t kTableBoard = 260;

// Narrows each UCS-2 unit to one char by a plain cast, which only reads right for the ASCII texts
// these tests put into the string table.
std::string Utf8(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

class ResultScreen : public MenuTest::MenuGlFixture {
 protected:
  void SetUp() override {
    savedStrings = StringTable::sInstance;
    // Each key maps to its own name as text, so a label showing a key tells which string the
    // screen picked; only SR_SCORE gets a real format, whose %n the screen fills with the grouped
    // score (1500000 shows as "Score 1,500,000").
    for (const char* key : {"SR_SCORE", "RATEUS", "MBOK", "LATER", "NEVER", "GAMEOVER_ALLTIMERECORD",
                            "GAMEOVER_SLOW_KEY", "SR_OFFLINE_TEAMFORCE", "SR_SIGN_IN_SCOREBOARD"}) {
      Jy::Ucs2 text;
      if (std::strcmp(key, "SR_SCORE") == 0)
        text.set("Score %n", 8);
      else
        text.set(key, static_cast<std::int32_t>(std::strlen(key)));
      texts.addData(Jy::PureString(key), text);
    }
    // Sorted once, after the last add and before the table is installed as the global instance the
    // screen looks its texts up in.
    texts.sort();
    StringTable::sInstance = &texts;
    strings = &texts;
    // The string table goes in before the GL fixture's SetUp, so everything built from here on
    // already sees these texts.
    MenuGlFixture::SetUp();
    // A fatal failure leaves no screen behind; TearDown still runs, which is why it checks handler
    // for null.
    if (HasFatalFailure()) return;
    // Install returns the player it replaced, and TearDown installs that one again.
    previousPlayer = cOnlinePlayer::Install(&player);
    userProfile.ResetToDefault();
    cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(kTable);
    record.leaderboardIdAllTime = kTableBoard;
    table.contextId = kTable;
    table.name = Jy::String("Demo");
    table.leaderboardIdAllTime = kTableBoard;
    presenter = std::make_unique<MsgBoxTest::ScopedPresenter>();
    // The friends' lists start (and drop what they held) with the service.
    Holder::Get();
    // Two process-manager updates run what Holder::Get started, so the friends' lists are in place
    // before the screen exists.
    for (int i = 0; i < 2; ++i) PlatformLib::gProcessManager.Update();

    layer = std::make_unique<cLOMScreenLayer>();
    // handler and screen are never deleted here; TearDown uses handler only before layer.reset().
    handler = new cSingleResultScreen;
    screen = new GUI::cGUIScreen(handler, "ResultScreen", "result_screen.cfg", layer.get());
    layer->AddScreen(screen);
    // Initialize, finishLoading and PostInitialize must run in this order: the movie's loads
    // complete between the two initialisation steps.
    screen->Initialize(params->loads, &lib(), &scene);
    finishLoading();
    screen->PostInitialize();
  }
  void TearDown() override {
    // A submission still running is cancelled before the layer and screen it reports to are torn
    // down.
    if (handler != nullptr && handler->GetProcess()) {
      if (handler->GetProcess()->GetSubmitScoreProcess())
        handler->GetProcess()->GetSubmitScoreProcess()->Cancel();
    }
    layer.reset();
    presenter.reset();
    MsgBoxTest::ScopedPresenter::Settle();
    // Reset, Shutdown_AtExit and Unregister take the friends' holder down, so the next test's
    // Holder::Get starts it again from nothing.
    Holder* holder = Holder::Get();
    holder->Reset();
    holder->Shutdown_AtExit();
    holder->Unregister();
    gTableInfoHolder.Destroy();
    // The prompt's counter and the game's end asked for saves: they end
    // here, not after main; nothing of one test runs on in the next.
    if (PlatformLib::gProcessManager.GetPendingCount() > 0) PlatformLib::gProcessManager.Update();
    // Walks the active list from its end, so each Unregister cannot shift an entry still to be
    // visited; job managers stay registered, since WaitForJobs needs them right after.
    for (std::int32_t i = PlatformLib::gProcessManager.GetActiveCount() - 1; i >= 0; --i) {
      PlatformLib::Process* p = PlatformLib::gProcessManager.GetActive(i);
      if (p != nullptr && dynamic_cast<PlatformLib::JobManager*>(p) == nullptr) p->Unregister();
    }
    WaitForJobs();
    userProfile.ResetToDefault();
    userProfile.tablesSection().ResetToDefault();
    cOnlinePlayer::Install(previousPlayer);
    MenuGlFixture::TearDown();
    StringTable::sInstance = savedStrings;
  }

  // The profile's saves run on a worker: none may outlive the test.
  static void WaitForJobs() {
    PlatformLib::JobManager* jobs = PlatformLib::JobManager::Get();
    for (std::int32_t i = 0; i < jobs->GetQueueCount(); ++i) {
      PlatformLib::JobQueue* queue = jobs->GetQueue(i);
      // The spin cap of ten million yields ends the wait even for a queue that never goes idle, so
      // a stuck save cannot hang the whole run.
      for (int spin = 0; queue != nullptr && !queue->IsIdle() && spin < 10000000; ++spin) {
        queue->ProcessFinishedJobs();
        std::this_thread::yield();
      }
    }
  }

  // A game of the score ends and the screen opens for it (flag 128).
  void EndGame(std::int64_t score, std::int32_t type = 0) {
    PPtr<cZaruvidFinishSingleGameProcess> process =
        cZaruvidFinishSingleGameProcess::Create(kTable, score, type, false);
    // The screen receives the process first; Open then activates it with kFreshResult, the flag
    // under which a result counts as new.
    handler->OnSingleGameEnd(process, table);
    Open(cSingleResultScreen::kFreshResult);
  }
  // Frames until the count-up was set up; the scores' submission, which
  // needs a game server, is not part of these tests.
  void WaitForCountUp() {
    // At most 20 frames; GetEventsSetUp turns 1 only once the game's process has finished and the
    // count-up events were built.
    for (int i = 0; i < 20 && handler->GetEventsSetUp() == 0; ++i) Frames(1);
    ASSERT_EQ(handler->GetEventsSetUp(), 1);
    if (handler->GetProcess() && handler->GetProcess()->GetSubmitScoreProcess())
      handler->GetProcess()->GetSubmitScoreProcess()->Cancel();
  }
  // Repeats the screen's own activation by hand, in its order: movie shown, components active,
  // handler activated with the flags, then StartActivation.
  void Open(std::int32_t flags) {
    screen->GetMovie()->Show();
    screen->GetComponentGroup().Activate();
    handler->Activate(flags);
    handler->StartActivation();
    // As the screen's own activation does: the focus takes its first node.
    screen->GetNavigationLayout().OnActivate();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Each frame runs the process manager before the handler, so a process that finishes in this
      // frame is already seen by the handler's update at 1/60 s.
      PlatformLib::gProcessManager.Update();
      handler->OnUpdate(1.0f / 60.0f);
    }
  }
  std::string Label(std::int32_t id) {
    auto* label = dynamic_cast<cSimpleLabelComponent*>(screen->GetComponentGroup().GetComponent(id));
    if (label == nullptr) return "<none>";
    const cRenderableTextObject* text = label->GetOwner().AsText();
    return text != nullptr ? Utf8(text->GetLastText()) : "<no text>";
  }
  bool Confirm() {
    GUI::sButtonEventData event;
    event.button = GUI::eButton::confirm;
    return handler->OnButtonEvent(event);
  }
  void Board(std::int32_t board, const std::vector<std::pair<std::int64_t, std::int64_t>>& friends) {
    ResultTest::FillBoard(board, friends, player);
  }

  StringTable texts;
  StringTable* savedStrings = nullptr;
  ResultTest::Player player;
  cOnlinePlayer* previousPlayer = nullptr;
  TableInfo table;
  std::unique_ptr<MsgBoxTest::ScopedPresenter> presenter;
  Jy::Fp::Scene scene;
  std::unique_ptr<cLOMScreenLayer> layer;
  GUI::cGUIScreen* screen = nullptr;
  cSingleResultScreen* handler = nullptr;
};

TEST_F(ResultScreen, TheCountUpWaitsForTheGamesProcessThenConfirmCompletesItAndASecondConfirmRestarts) {
  // Table 3's best of 2,000,000 at weight 2 makes the other tables' "+ 4,000,000" below; table
  // kTable weighs 1, so 1,500,000 + 4,000,000 gives the sum 5,500,000.
  userProfile.tableNodeAlt(3)->bestScore = 2000000;
  userProfile.tableNodeAlt(3)->weight = 2;
  userProfile.tableNodeAlt(kTable)->weight = 1;
  EndGame(1500000);
  EXPECT_EQ(Label(cSingleResultScreen::kScore), "Score 1,500,000");
  // No frame has run yet, so the process is unfinished and nothing is counted: the table's best
  // label is still empty.
  EXPECT_EQ(handler->GetEventsSetUp(), 0);
  EXPECT_EQ(Label(cSingleResultScreen::kTableTopScore), "");
  WaitForCountUp();
  // The profile starts from its defaults, so 1,500,000 is table kTable's first record and the
  // personal-best story carries that score.
  EXPECT_EQ(Label(cSingleResultScreen::kDisabledMsg), "GAMEOVER_ALLTIMERECORD");
  EXPECT_EQ(handler->GetStory().kind, sPublishStory::kPersonalBest);
  EXPECT_EQ(handler->GetStory().value, 1500000);
  // Without the friends' super scores only the first four values count.
  ASSERT_EQ(handler->GetEvents().EventCount(), 4);
  EXPECT_EQ(Label(cSingleResultScreen::kDisabledWizardScore), "");
  ASSERT_TRUE(handler->GetEvents().IsRunning());
  // The first confirm ends the count-up at once and writes every event's final value into its
  // label.
  EXPECT_TRUE(Confirm());
  EXPECT_FALSE(handler->GetEvents().IsRunning());
  EXPECT_EQ(Label(cSingleResultScreen::kTableName), "Demo");
  EXPECT_EQ(Label(cSingleResultScreen::kTableTopScore), "1,500,000");
  EXPECT_EQ(Label(cSingleResultScreen::kOtherTablesScore), "+ 4,000,000");
  EXPECT_EQ(Label(cSingleResultScreen::kSumScore), "= 5,500,000");
  // The sum of 5,500,000 shows a super score of 5, just as the first-place test's 3,000,000 gives
  // a story value of 3.
  EXPECT_EQ(Label(cSingleResultScreen::kSuperScoreScore), "= 5");
  ASSERT_TRUE(handler->GetProcess());
  // The next confirm shows the focus, which starts on Restart (not on the
  // chrome's Home or Back); the one after restarts through it.
  EXPECT_TRUE(Confirm());
  EXPECT_EQ(screen->GetFocusedComponentId(), cSingleResultScreen::kRestart);
  EXPECT_TRUE(handler->GetProcess()) << "only the focus showed";
  EXPECT_TRUE(Confirm());
  // The restart plays out through the component group's updates rather than Frames; 60 steps give
  // the screen time to let its process go.
  for (int i = 0; i < 60 && handler->GetProcess(); ++i) screen->GetComponentGroup().Update(1.0f / 60.0f);
  EXPECT_FALSE(handler->GetProcess()) << "restarting lets the game's process go";
}

TEST_F(ResultScreen, ComingBackFromAnotherScreenShowsWhatWasCountedAndTheRestCountsOn) {
  // After 3 frames the first event, the table's best, is still counting; reopening without
  // kFreshResult shows that value whole, moves on to index 1 and leaves the later labels empty
  // until they start.
  EndGame(900);
  WaitForCountUp();
  Frames(3);
  ASSERT_EQ(handler->GetEvents().GetIndex(), 0) << "the table's best is counting";
  handler->Deactivate(0);
  Open(0);
  EXPECT_EQ(handler->GetEvents().GetIndex(), 1);
  EXPECT_EQ(Label(cSingleResultScreen::kTableTopScore), "900");
  EXPECT_EQ(Label(cSingleResultScreen::kOtherTablesScore), "") << "not started yet";
  EXPECT_TRUE(handler->GetEvents().IsRunning());
}

TEST_F(ResultScreen, AGameThatDoesNotCountSaysWhyAndTellsNoStory) {
  // A game of type 1 does not count: the slow-key message shows and the board stays as filled,
  // with no place change pending.
  Board(kTableBoard, {{10, 5000}, {1, 100}});
  EndGame(900000, 1);
  WaitForCountUp();
  EXPECT_EQ(Label(cSingleResultScreen::kDisabledMsg), "GAMEOVER_SLOW_KEY");
  EXPECT_EQ(handler->GetStory().kind, sPublishStory::kNone);
  EXPECT_FALSE(handler->GetList()->IsPlaceChangePending()) << "the board as it stands";
  EXPECT_EQ(handler->GetList()->GetScoreboard(), kTableBoard);
}

// Table kTable's board holds two entries that 3,000,000 passes, so either way the player is first
// there; on the super-score board the friend's second value is 1 or 100 against the result's 3,
// and only with 1 does that first place win the story.
TEST_F(ResultScreen, AFirstPlaceAmongFriendsMakesTheStoryAndOneOnTheSuperScoreBoardWins) {
  struct Case {
    bool superScoreFirst;
    std::int32_t kind;
  };
  for (const Case& c :
       {Case{false, sPublishStory::kFirstOnTable}, Case{true, sPublishStory::kFirstOnSuperScore}}) {
    // Each pass starts from a default profile, so the second game is weighed exactly like the
    // first.
    userProfile.ResetToDefault();
    userProfile.tablesSection().ResetToDefault();
    userProfile.tableNodeAlt(kTable)->weight = 1;
    Board(kTableBoard, {{10, 5000}, {1, 100}});
    Board(cSingleResultScreen::kSuperScoreBoard, {{10, c.superScoreFirst ? 1 : 100}, {1, 0}});
    EndGame(3000000);
    WaitForCountUp();
    EXPECT_EQ(handler->GetStory().kind, c.kind) << c.superScoreFirst;
    EXPECT_EQ(handler->GetStory().value, c.superScoreFirst ? 3 : 3000000);
    EXPECT_TRUE(handler->GetList()->IsPlaceChangePending());
    GUI::cGUIComponent* share = screen->GetComponentGroup().GetComponent(cSingleResultScreen::kFacebook);
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(share->HasFlags(GUI::cGUIComponent::kFlagActive)) << "a story shows Share";
    // Once publishing ends the story is cleared, so Share has nothing left to post.
    handler->OnFBPublishFinished();
    EXPECT_EQ(handler->GetStory().kind, sPublishStory::kNone) << "published: the story goes";
  }
}

// On fresh results the counter rises by one, and the prompt shows on reaching 10, 30, 50 and 70
// (from 9, 29, 49, 69), with NEVER as the second button only at 70; from 10, 99 or 100 nothing
// shows, and flags 0 neither prompt nor count.
TEST_F(ResultScreen, TheRatingPromptShowsAtItsCountsOfFreshResultsOnly) {
  struct Case {
    std::uint64_t before;
    std::int32_t flags;
    const char* second;
  };
  const Case cases[] = {
      {9, cSingleResultScreen::kFreshResult, "LATER"},  {29, cSingleResultScreen::kFreshResult, "LATER"},
      {49, cSingleResultScreen::kFreshResult, "LATER"}, {69, cSingleResultScreen::kFreshResult, "NEVER"},
      {10, cSingleResultScreen::kFreshResult, nullptr}, {9, 0, nullptr},
      {99, cSingleResultScreen::kFreshResult, nullptr}, {100, cSingleResultScreen::kFreshResult, nullptr},
  };
  for (const Case& c : cases) {
    userProfile.aa.values.ratingCounter = c.before;
    PPtr<cZaruvidFinishSingleGameProcess> process =
        cZaruvidFinishSingleGameProcess::Create(kTable, 10, 1, false);
    handler->OnSingleGameEnd(process, table);
    Open(c.flags);
    // Five updates give the prompt time to open its box before Held looks.
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    const cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
    if (c.second == nullptr) {
      EXPECT_EQ(box, nullptr) << c.before << "/" << c.flags;
    } else {
      ASSERT_NE(box, nullptr) << c.before;
      ASSERT_EQ(box->GetButtonCount(), 2);
      EXPECT_EQ(std::string(box->GetButton(0).textKey.data, box->GetButton(0).textKey.length), "MBOK");
      EXPECT_EQ(std::string(box->GetButton(1).textKey.data, box->GetButton(1).textKey.length), c.second);
      // Button 1, the second one, closes the box; Settle lets the presenter finish before the next
      // case opens another.
      MsgBoxTest::End(const_cast<cGUIDefaultMsgBoxInstance*>(box), 1);
      MsgBoxTest::ScopedPresenter::Settle();
    }
    EXPECT_EQ(userProfile.aa.values.ratingCounter, c.flags == 0 ? c.before : c.before + 1) << c.before;
    // Each case deactivates, so the next OnSingleGameEnd and Open start from an inactive screen.
    handler->Deactivate(0);
  }
}

TEST_F(ResultScreen, AfterOKTheRatingPromptNeverShowsAgain) {
  userProfile.aa.values.ratingCounter = 9;
  PPtr<cZaruvidFinishSingleGameProcess> process =
      cZaruvidFinishSingleGameProcess::Create(kTable, 10, 1, false);
  handler->OnSingleGameEnd(process, table);
  Open(cSingleResultScreen::kFreshResult);
  for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
  cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
  ASSERT_NE(box, nullptr);
  // Button 0 is OK: the counter jumps to kRateUsDone, out of the counts that prompt.
  ASSERT_TRUE(MsgBoxTest::End(box, 0));
  MsgBoxTest::ScopedPresenter::Settle();
  EXPECT_EQ(userProfile.aa.values.ratingCounter, cSingleResultScreen::kRateUsDone);
}

TEST_F(ResultScreen, LeaderboardsNeedsTheInternetAndASignInAndShareNeedsAStory) {
  struct Case {
    bool internet;
    bool online;
    bool leaderboards;
  };
  for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    player.internet = c.internet;
    player.online = c.online;
    // Type 1 tells no story, so Share stays inactive in every case; only Leaderboards follows the
    // player's two flags.
    EndGame(10, 1);
    auto* lb = screen->GetComponentGroup().GetComponent(cSingleResultScreen::kLeaderboards);
    auto* share = screen->GetComponentGroup().GetComponent(cSingleResultScreen::kFacebook);
    ASSERT_NE(lb, nullptr);
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(lb->HasFlags(GUI::cGUIComponent::kFlagActive), c.leaderboards) << c.internet << c.online;
    EXPECT_FALSE(share->HasFlags(GUI::cGUIComponent::kFlagActive)) << "no story";
    GUI::sButtonEventData storyButton;
    // Button 3 is the story button; without a story the handler returns false and leaves the event
    // to others.
    storyButton.button = 3;
    EXPECT_FALSE(handler->OnButtonEvent(storyButton)) << "the story button is not taken without a story";
    handler->Deactivate(0);
  }
}

}  // namespace
