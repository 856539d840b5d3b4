// The leaderboard panes: the friends' scores or a board's top 10 of the
// table looked at, the super-score board, and the local high scores, over
// lists the tests serve to the friends cache and the platform account.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/UserProfileHandler.h"
#include "gui/font/RenderableTextObject.h"
#include "menu/infopane/LBPane.h"
#include "menu/infopane/LBPaneData.h"
#include "menu/infopane/LBPaneRows.h"
#include "online/LeaderboardProcesses.h"
#include "telemetry/DownloadEvents.h"
#include "telemetry/EventEmitterRTIClass.h"
#include "telemetry/TableGameEvents.h"
#include "tests/menu/infopane/ScoreFixture.h"
#include "tests/support/EventCount.h"
#include "tests/support/FatalCatcher.h"

namespace InfoPaneTest {
namespace {

// Gives the platform hook a board name built from the board number with the "LB_%n" pattern.
// ServeTop tags its scores with the same name, so the pane's top-ten query and the served scores
// use one category.
Jy::String BoardName(std::int64_t board) {
  Jy::String text;
  const long long number = board;
  return text.format("LB_%n", number);
}

using JyTest::EventCount;

// The running table the game-end events name.
std::int32_t gRunningTable = -1;
// This is the table-event source the fixture installs. It reports gRunningTable as the running
// table, so the game-end events in the local-pane test count for whichever table the test set just
// before triggering them.
bool Running(TableEventSource::sRunning& out) {
  out.contextID = gRunningTable;
  out.tableRunning = true;
  return true;
}

// One visible row as Window reads it: the three label texts, each empty when hidden, and whether
// the row is highlighted as the player's own.
struct Shown {
  std::string rank, name, score;
  bool highlighted;
};

class LBPaneTest : public ScoreFixture {
 protected:
  // Returns early when the base setup has already failed, because the fixture's services are then
  // not installed.
  void SetUp() override {
    ScoreFixture::SetUp();
    if (HasFatalFailure()) return;
    // These are the strings the panes look up by key; the tests compare row and overlay texts with
    // these short values, so a loading row's name reads "Loading".
    const std::pair<const char*, const char*> texts[] = {
        {"LBTITLE", "Board"},
        {"LBFRIENDS", "Friends"},
        {"LBNOTRANKEDYET", "Not ranked"},
        {"LOADING", "Loading"},
        {"SR_SIGN_IN_SCOREBOARD", "Sign in"},
        {"SR_OFFLINE_SCOREBOARD", "Offline"},
        {"COMING_SOON_MESSAGE", "Soon"},
    };
    for (const auto& [key, text] : texts) table.addData(Jy::PureString(key), Wide(text));
    // Sorted once, after all keys are added and before any pane reads the table.
    table.sort();
    // Only the board-name hook is set; the previous hooks are kept so TearDown can put them back.
    previousHooks = SetPlatformLeaderboardHooks({&BoardName, nullptr, nullptr, nullptr});
    account.deliverAtOnce = true;
    // Installs Running as the table source and keeps the previous source for TearDown.
    previousSource = TableEventSource::Set(TableEventSource{&Running});
  }
  // Undoes SetUp: first the event source and the running table, then the base teardown, which
  // destroys the layers. The hooks are restored last, so panes that are going away still see the
  // test's board-name hook.
  void TearDown() override {
    TableEventSource::Set(previousSource);
    gRunningTable = -1;
    ScoreFixture::TearDown();
    SetPlatformLeaderboardHooks(previousHooks);
  }

  // Loads the layer file and shows the named layer. Returns null when the layer is missing or will
  // not show; otherwise it takes the layer's focused handler to be the leaderboard pane.
  cLBPane* ShowPane(const char* layerName, const char* file = "info_pane_test_layers.cfg") {
    Load(file);
    layer = Layer(layerName);
    if (layer == nullptr || !Show(layer)) return nullptr;
    return static_cast<cLBPane*>(layer->GetFocusedHandler());
  }
  // Frames with the processes and the virtual clock stepping.
  bool Pump(const std::function<bool()>& done, std::int32_t limit = 60) {
    // Each step checks done, advances the virtual clock by 33 ms, updates the processes and then
    // draws a frame, so the same frame sees work a process has just finished. With the default
    // limit of 60, done is checked 61 times over about 1.98 s of virtual time, the last time after
    // the final frame.
    for (std::int32_t i = 0; i < limit; ++i) {
      if (done()) return true;
      clock.advanceMilliseconds(33);
      PlatformLib::gProcessManager.Update();
      Frame();
    }
    return done();
  }
  // The board's top as the platform account answers it: "G:<n>" players.
  void ServeTop(std::int32_t board, const std::vector<std::int64_t>& scores) {
    // Cleared first so the account answers with this board's top only. For example, scores {9000,
    // 8000, 7000} become ids G:200, G:201 and G:202, named Top1 to Top3 and ranked 1 to 3.
    account.boardScores.clear();
    account.players.clear();
    const Jy::String name = BoardName(board);
    // The board name as a std::string of its stated length: the category every served score
    // carries.
    const std::string category(name.data, static_cast<std::size_t>(name.length));
    for (std::size_t i = 0; i < scores.size(); ++i) {
      const std::string id = "G:" + std::to_string(200 + i);
      account.boardScores.push_back(
          Host::AccountScore{id, category, scores[i], static_cast<std::int32_t>(i + 1), 0});
      account.players.push_back(Host::AccountPlayer{id, "Top" + std::to_string(i + 1)});
    }
  }
  // Hidden or non-text nodes read as "", so a hidden label and a blank one compare the same.
  static std::string Text(const cGUIJYMovieNodeOwner& node) {
    if (node.AsText() == nullptr || !Visible(node)) return "";
    return Narrow(node.AsText()->GetLastText());
  }
  // The rows in the window, top to bottom (the slots above and below it are
  // left out).
  static std::vector<Shown> Window(cLBPane* pane) {
    std::vector<Shown> rows;
    const std::vector<cLBPaneRowBase*>& all = pane->GetData()->GetRows();
    // Starts at 1 and stops before the last slot; with fewer than two slots the loop does not run.
    // Rows whose rank and name are both hidden are unused and skipped.
    for (std::size_t i = 1; i + 1 < all.size(); ++i) {
      auto* row = static_cast<cLBPaneDefaultRow*>(all[i]);
      if (!Visible(row->GetRank()) && !Visible(row->GetName())) continue;
      rows.push_back(
          {Text(row->GetRank()), Text(row->GetName()), Text(row->GetScore()), row->IsHighlighted()});
    }
    return rows;
  }
  // Used in failure messages: each row is written as "rank name score", with "*" when highlighted,
  // and rows are separated by " | ".
  static std::string Describe(const std::vector<Shown>& rows) {
    std::string out;
    for (const Shown& row : rows)
      out += row.rank + " " + row.name + " " + row.score + (row.highlighted ? "*" : "") + " | ";
    return out;
  }

  cInfoPaneLayer* layer = nullptr;
  PlatformLeaderboardHooks previousHooks;
  TableEventSource previousSource;
};

// With no movie there are no row slots, so the loading count (the slots less two) would be
// negative. It is held at zero, also after Clear, and one added entry then counts as one.
TEST(LBPaneDataRows, LoadingRowsAreTheSlotsButTwoAndNeverNegative) {
  LBPaneData data(nullptr);
  data.StartLoading();
  EXPECT_EQ(data.GetDataSize(), 0) << "a movie without rows has no loading rows";
  data.Clear();
  EXPECT_EQ(data.GetDataSize(), 0);
  sLBPaneEntry entry;
  entry.rank = 1;
  data.AddEntry(entry);
  EXPECT_EQ(data.GetDataSize(), 1);
}

TEST(LBPaneDataRows, ABoardsRowsAreTakenInOrderWithTheirNamesDecoded) {
  LBPaneData data(nullptr);
  data.StartLoading();
  // The version is taken after StartLoading, so the check below proves that CreateEntries itself
  // moved it on.
  const std::int32_t version = data.dataVersion;
  PlatformLib::ScoreboardCache cache(2, 2);
  cache.SetEntry(0, OnlineID(Jy::PureString("z")), 4, Jy::PureString("Zo\xC3\xAB"), 700);
  cache.SetEntry(1, OnlineID(Jy::PureString("y")), 9, Jy::PureString("Y"), 0);
  data.CreateEntries(&cache);
  EXPECT_FALSE(data.IsLoading());
  EXPECT_GT(data.dataVersion, version);
  ASSERT_EQ(data.GetEntries().size(), 2u);
  const sLBPaneEntry& first = data.GetEntries()[0];
  // The name's four bytes of UTF-8 become three decoded units, and the third holds 0xEB.
  ASSERT_EQ(first.name.length, 3);
  EXPECT_EQ(first.name.data[2], 0xEB) << "UTF-8 decoded";
  EXPECT_EQ(first.rank, 4);
  EXPECT_EQ(first.score, 700);
  EXPECT_EQ(first.userNumber, OnlineID(Jy::PureString("z")).id);
  EXPECT_EQ(data.GetEntries()[1].rank, 9) << "a board's rows keep their ranks, zero scores too";
  // No entry is marked as the player's own, so the own index stays at -1.
  EXPECT_EQ(data.GetOwnEntry(), -1);
  data.CreateEntries(static_cast<const PlatformLib::ScoreboardCache*>(nullptr));
  EXPECT_EQ(data.GetEntries().size(), 2u) << "no board leaves the rows";
}

// Each case builds a fresh pane, sets type, subtype and icon directly, and expects a message from
// ConfigurationError exactly when the case is refused. Types 0 and 1 pass while 2 and -1 fail.
// With type 0, subtypes 0 and 2 pass while 1, 3 and -1 fail. Type 1 takes subtype 1. The long icon
// name fails where the shorter one passes.
TEST(LBPaneConfiguration, TypeSubTypeAndIconAreCheckedWhenTheFileIsRead) {
  const struct {
    std::int32_t type;
    std::int8_t subType;
    const char* icon;
    bool refused;
  } cases[] = {
      {0, 0, "", false},
      {0, 2, "", false},
      {1, 0, "", false},
      {0, 1, "", true},
      {0, 3, "", true},
      {0, -1, "", true},
      {2, 0, "", true},
      {-1, 0, "", true},
      {1, 1, "", false},
      {0, 0, "gui_highlight.jyt", false},
      {0, 0, "an_icon_name_of_thirty_three_chars", true},
  };
  for (const auto& c : cases) {
    cLBPane pane;
    pane.mType = c.type;
    pane.mSubType = c.subType;
    pane.mIcon = Jy::String(c.icon);
    EXPECT_EQ(pane.ConfigurationError() != nullptr, c.refused)
        << "type " << c.type << " subtype " << int(c.subType) << " icon " << c.icon;
  }
  // A default pane with subtype 1 is refused, and the message names the weekly board.
  cLBPane weekly;
  weekly.mSubType = 1;
  EXPECT_NE(std::string(weekly.ConfigurationError()).find("weekly"), std::string::npos);
}

TEST(LBPaneConfiguration, LocalOperationsOnAnOnlinePaneStop) {
  // On this default pane, which the test treats as online, both the local refresh and the profile
  // hook end in a fatal stop.
  cLBPane online;
  EXPECT_FATAL(online.Refresh(1, true));
  EXPECT_FATAL(online.OnUserProfileChanged());
}

TEST_F(LBPaneTest, LoadingShowsTheRowSlotsButTwoNumberedFromOne) {
  cLBPane* pane = ShowPane("InfoPaneLB");
  ASSERT_NE(pane, nullptr);
  Frames(2);
  EXPECT_EQ(pane->GetState(), cLBPane::kWaitingForFriends);
  // Seven row slots give five loading rows, because the first and last slots are kept out of the
  // data.
  ASSERT_EQ(pane->GetData()->GetRows().size(), 7u);
  EXPECT_EQ(pane->GetData()->GetDataSize(), 5);
  const std::vector<Shown> rows = Window(pane);
  ASSERT_EQ(rows.size(), 5u) << Describe(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].rank, std::to_string(i + 1) + ".");
    EXPECT_EQ(rows[i].name, "Loading");
    EXPECT_EQ(rows[i].score, "");
  }
  EXPECT_EQ(Text(pane->GetOfflineText()), "") << "no text over loading rows";
  EXPECT_EQ(friends->FindNodeOfView(kBoard) >= 0, true) << "the friends' list is asked for";
  // A finger scrolls the rows over the layer's touch area.
  const cGUIJYMovieNodeOwner* area = pane->GetListBox()->GetSelector().GetTouchScroller().GetDescriptor().area;
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->GetNode(), nullptr);
  EXPECT_EQ(area->GetNode()->GetName(), Jy::PureString("Area"));
  EXPECT_EQ(area->GetNode(), pane->GetLayer()->GetTouchArea()->GetNode());
  EXPECT_EQ(pane->GetListBox()->GetSelector().GetAnimated().GetDescriptor().damping, 4.5f);
}

TEST_F(LBPaneTest, FriendsScoresOrTheBoardsTopTen) {
  // Each case gives the friends' rows served, the rows expected in the window, whether the pane
  // reports showing friends, the header text, and whether a top-ten query goes out.
  const struct {
    const char* what;
    const char* layer;
    std::vector<Row> friendsRows;
    std::vector<Shown> rows;
    bool friendsFlag;
    const char* header;
    bool askedTop;
  } cases[] = {
      {"alone: the top 10",
       "InfoPaneLB",
       {{"me", 500}},
       {{"1.", "Top1", "9,000", false}, {"2.", "Top2", "8,000", false}, {"3.", "Top3", "7,000", false}},
       false,
       "Board",
       true},
      {"alone, friends only: the single entry",
       "InfoPaneLBFriends",
       {{"me", 500}},
       {{"1.", "Nme", "500", true}},
       true,
       "Board (Friends)",
       false},
      {"a best score of 0 counts as empty",
       "InfoPaneLB",
       {{"a", 0}, {"me", 0}},
       {{"1.", "Top1", "9,000", false}, {"2.", "Top2", "8,000", false}, {"3.", "Top3", "7,000", false}},
       false,
       "Board",
       true},
      {"zero scores are left out, ranks keep their places",
       "InfoPaneLB",
       {{"a", 900}, {"b", 0}, {"me", 500}},
       {{"1.", "Na", "900", false}, {"3.", "Nme", "500", true}},
       true,
       "Board (Friends)",
       false},
  };
  // One layer file serves all cases; the layer within it changes only when a case names a
  // different one.
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* shown = nullptr;
  std::int32_t nextTable = 20;
  for (const auto& c : cases) {
    // Each case on a table of its own: the pane starts over with its board.
    const std::int32_t board = 500 + nextTable;
    AddTable(nextTable, "Case table", "", 6, -1).leaderboardIdAllTime = board;
    gActiveTableID = nextTable++;
    Serve(board, c.friendsRows, 1.0);
    ServeTop(board, {9000, 8000, 7000});
    // Cleared after serving, so the check below sees only the queries this case's pane sends.
    account.scoreQueries.clear();
    cInfoPaneLayer* wanted = Layer(c.layer);
    ASSERT_NE(wanted, nullptr) << c.what;
    // The previous layer must reach kOff before the next one is shown.
    if (wanted != shown) {
      if (shown != nullptr) {
        shown->Deactivate(0);
        ASSERT_TRUE(Until([&] { return shown->GetState() == cInfoPaneLayer::kOff; })) << c.what;
      }
      ASSERT_TRUE(Show(wanted)) << c.what;
      shown = wanted;
    }
    auto* pane = static_cast<cLBPane*>(wanted->GetFocusedHandler());
    // Waits until the pane has moved to the new table and finished loading, so the rows read
    // belong to this case.
    ASSERT_TRUE(Pump([&] {
      return pane->GetTableContextId() == gActiveTableID && pane->GetState() == cLBPane::kShowing;
    })) << c.what
        << ": state " << pane->GetState();
    Frames(2);
    const std::vector<Shown> rows = Window(pane);
    ASSERT_EQ(rows.size(), c.rows.size()) << c.what << ": " << Describe(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].rank, c.rows[i].rank) << c.what << " row " << i;
      EXPECT_EQ(rows[i].name, c.rows[i].name) << c.what << " row " << i;
      EXPECT_EQ(rows[i].score, c.rows[i].score) << c.what << " row " << i;
      EXPECT_EQ(rows[i].highlighted, c.rows[i].highlighted) << c.what << " row " << i;
    }
    EXPECT_EQ(pane->ShowsFriends(), c.friendsFlag) << c.what;
    EXPECT_EQ(Narrow(pane->GetHeaderText()), c.header) << c.what;
    // The top ten is asked for when the player has no scoring friend, either alone or with every
    // score zero. The query then starts at rank 1 for 10 rows, though only three are served.
    EXPECT_EQ(!account.scoreQueries.empty(), c.askedTop) << c.what;
    if (c.askedTop) {
      EXPECT_EQ(account.scoreQueries[0].rangeStart, 1) << c.what;
      EXPECT_EQ(account.scoreQueries[0].rangeLength, 10) << c.what;
    }
    EXPECT_EQ(Text(pane->GetOfflineText()), "") << c.what;
    EXPECT_FALSE(Visible(pane->GetFacebookOverlay())) << c.what;
  }
}

TEST_F(LBPaneTest, AFailedTopListIsNotRankedYet) {
  Serve(kBoard, {{"me", 500}}, 1.0);
  // The friends' list holds only the player, so the pane turns to the top ten, and the scripted
  // account fails that query. The pane ends with no rows, the not-ranked text and loading over.
  account.scoresError = Host::AccountError::withDescription("offline");
  cLBPane* pane = ShowPane("InfoPaneLB");
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(Pump([&] { return pane->GetState() == cLBPane::kShowing; }));
  EXPECT_TRUE(Window(pane).empty());
  EXPECT_EQ(Text(pane->GetOfflineText()), "Not ranked");
  EXPECT_FALSE(pane->IsLoading());
}

TEST_F(LBPaneTest, TheSuperScoreBoardHighlightsTheRowOfTheIdThatBoardKnows) {
  constexpr std::int32_t kSuper = 978836;
  // On this board the player is known by the id "me2" rather than the platform id "me".
  player.otherBoard = kSuper;
  player.otherUser = OnlineID(Jy::PureString("me2"));
  // Both ids have rows on the board, but only the row with the board's own id is highlighted.
  Serve(kSuper, {{"a", 5000}, {"me2", 3000}, {"me", 1000}}, 1.0);
  cLBPane* pane = ShowPane("InfoPaneLBSuper");
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->IsFixedBoard());
  ASSERT_TRUE(Pump([&] { return pane->GetState() == cLBPane::kShowing; }));
  Frames(2);
  const std::vector<Shown> rows = Window(pane);
  ASSERT_EQ(rows.size(), 3u) << Describe(rows);
  EXPECT_EQ(rows[0].score, "5,000");
  EXPECT_FALSE(rows[0].highlighted);
  EXPECT_TRUE(rows[1].highlighted) << "the board's own id";
  EXPECT_FALSE(rows[2].highlighted) << "the platform id is not this board's";

  // The fixed board stays when the table changes; only the table follows.
  gActiveTableID = 2;
  Frames(3);
  EXPECT_EQ(pane->GetLeaderboardId(), kSuper);
  EXPECT_EQ(pane->GetTableContextId(), 2);
  EXPECT_EQ(pane->GetState(), cLBPane::kShowing);
}

TEST_F(LBPaneTest, OneFilterEventPerTableChangeAndPerNewlyShownPaneAfterAScroll) {
  // A group table: the test expects no filter event when the active table is a group.
  auto* preview = new cPreviewTableInfo;
  previews.push_back(preview);
  preview->isGroup = true;
  AddTable(9, "A group", "", 6, 3).preview = preview;
  // Counts every filter-changed event from here on and keeps the last one.
  EventCount<cLeaderboardFilterChangedEvent> events;
  cLBPane* pane = ShowPane("InfoPaneLBTwo", "info_pane_lb_test_layers.cfg");
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(events.count, 1) << "the first table";
  // Pane index 2 is the online leaderboard pane and 1 the local one, as the later checks note.
  EXPECT_EQ(events.last.GetPane(), 2);
  gActiveTableID = 2;
  Frames(2);
  EXPECT_EQ(events.count, 2);
  // Table 2 is on board kBoard + 1, so the pane followed the table to its board.
  EXPECT_EQ(pane->GetLeaderboardId(), kBoard + 1);
  gActiveTableID = 9;  // a group: no event
  Frames(2);
  EXPECT_EQ(events.count, 2);
  gActiveTableID = 1;
  Frames(2);
  EXPECT_EQ(events.count, 3);

  // Scrolls to the next pane and back; each newly shown pane sends one event once the layer is
  // idle again.
  layer->OnNextPane(true);
  ASSERT_TRUE(Until([&] { return layer->GetState() == cInfoPaneLayer::kIdle; }));
  EXPECT_EQ(events.count, 4) << "the newly shown pane";
  EXPECT_EQ(events.last.GetPane(), 1) << "LocalLBPane";
  layer->OnPrevPane(true);
  ASSERT_TRUE(Until([&] { return layer->GetState() == cInfoPaneLayer::kIdle; }));
  EXPECT_EQ(events.count, 5);
  EXPECT_EQ(events.last.GetPane(), 2) << "LBPane";
  Frames(5);
  EXPECT_EQ(events.count, 5) << "nothing while it rests";
}

TEST_F(LBPaneTest, OfflineTextFollowsTheInternetAndTheNetworkBringsTheListBack) {
  Serve(kBoard, {{"a", 900}, {"me", 500}}, 1.0);
  cLBPane* pane = ShowPane("InfoPaneLB");
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(Pump([&] { return pane->GetState() == cLBPane::kShowing; }));
  // Signing out moves the shown pane to kOffline, with no rows and the sign-in text.
  player.online = false;
  Frames(2);
  EXPECT_EQ(pane->GetState(), cLBPane::kOffline);
  EXPECT_TRUE(Window(pane).empty());
  EXPECT_EQ(Text(pane->GetOfflineText()), "Sign in");
  player.internet = false;
  Frames(1);
  EXPECT_EQ(Text(pane->GetOfflineText()), "Sign in") << "only a network event refreshes it";
  // The network event is what makes the pane read the internet state again and switch to the
  // offline text.
  player.OnNetEvent.Trigger(cOnlinePlayer::kInternetChanged);
  Frames(1);
  EXPECT_EQ(Text(pane->GetOfflineText()), "Offline");
  // With both back, the pane loads again and shows the two served rows, and the overlay text is
  // cleared.
  player.online = true;
  player.internet = true;
  ASSERT_TRUE(Pump([&] { return pane->GetState() == cLBPane::kShowing; }));
  EXPECT_EQ(Window(pane).size(), 2u);
  EXPECT_EQ(Text(pane->GetOfflineText()), "");
}

TEST_F(LBPaneTest, ANewerFriendsListRebuildsTheRows) {
  Serve(kBoard, {{"a", 900}, {"me", 500}}, 1.0);
  cLBPane* pane = ShowPane("InfoPaneLB");
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(Pump([&] { return pane->GetState() == cLBPane::kShowing; }));
  // Served again with stamp 2.0 and the player now first. The node-changed event sends the pane
  // back to waiting at once, before any frame.
  Serve(kBoard, {{"me", 1500}, {"a", 900}, {"b", 10}}, 2.0);
  friends->OnNodeChanged.Trigger(friends->FindNodeOfView(kBoard));
  EXPECT_EQ(pane->GetState(), cLBPane::kWaitingForFriends);
  ASSERT_TRUE(Pump([&] { return pane->GetState() == cLBPane::kShowing; }));
  Frames(2);
  const std::vector<Shown> rows = Window(pane);
  ASSERT_EQ(rows.size(), 3u) << Describe(rows);
  EXPECT_EQ(rows[0].name, "Nme");
  EXPECT_TRUE(rows[0].highlighted);
}

TEST_F(LBPaneTest, AnAnnouncedTableIsComingSoonAndLoadsNothing) {
  // With table 1's state set to 2, the pane shows the coming-soon text and never asks for the
  // friends' list, so no node exists for the board.
  gTableInfoHolder.GetCreateTableInfo(1).state = 2;
  cLBPane* pane = ShowPane("InfoPaneLB");
  ASSERT_NE(pane, nullptr);
  Frames(3);
  EXPECT_EQ(pane->GetState(), cLBPane::kComingSoon);
  EXPECT_EQ(Text(pane->GetOfflineText()), "Soon");
  EXPECT_EQ(friends->FindNodeOfView(kBoard), -1);
  EXPECT_TRUE(Window(pane).empty());
}

TEST_F(LBPaneTest, ALocalPaneFollowsItsScoresThroughGameEndsAndTheProfile) {
  cUserProfileHandler* profiles = cUserProfileHandler::Get();
  cLBPane* pane = ShowPane("InfoPaneLBLocal");
  ASSERT_NE(pane, nullptr);
  Frames(2);
  EXPECT_TRUE(Window(pane).empty());
  // No local scores yet, so there are no rows and the not-ranked text shows.
  EXPECT_EQ(Text(pane->GetOfflineText()), "Not ranked");
  gRunningTable = 1;
  // A local high-score game end on table 1 while there is still no score makes the pane's data
  // invalid.
  cZaruvidLocalHSGameEndEvent().Trigger();
  EXPECT_FALSE(pane->IsDataValid()) << "no score: it leaves the carousel";

  static const std::uint16_t kName[] = {'A', 'B', 'C'};
  // The score goes into table 1's profile node before the game end that makes the pane read it.
  userProfile.tableNode(1)->AddLocalHighScore(Jy::PureUcs2(kName, 3), 4500);
  gRunningTable = 2;
  // A game ending on table 2 leaves the table-1 pane invalid.
  cZaruvidSingleGameEndEvent(100, 1, 1, 1, 0).Trigger();
  EXPECT_FALSE(pane->IsDataValid()) << "another table's game";
  gRunningTable = 1;
  // The game end on the pane's own table brings its data back.
  cZaruvidSingleGameEndEvent(4500, 1, 1, 1, 0).Trigger();
  EXPECT_TRUE(pane->IsDataValid());
  Frames(2);
  std::vector<Shown> rows = Window(pane);
  ASSERT_EQ(rows.size(), 1u) << Describe(rows);
  EXPECT_EQ(rows[0].rank, "1.");
  EXPECT_EQ(rows[0].name, "ABC");
  EXPECT_EQ(rows[0].score, "4,500");
  EXPECT_FALSE(rows[0].highlighted);
  EXPECT_EQ(Text(pane->GetOfflineText()), "");

  // Emptying the table's entries and firing the profile-loaded event invalidate the pane again.
  userProfile.tableNode(1)->entryCount = 0;
  profiles->profileLoaded.Trigger();
  EXPECT_FALSE(pane->IsDataValid()) << "the profile changed";
}

}  // namespace
}  // namespace InfoPaneTest
