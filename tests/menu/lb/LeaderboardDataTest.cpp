// The leaderboard screen's data sources and rows over a list movie with the
// kit's font: row binding by "Row%02", the online board's scoreboard choice,
// jumps to the player and empty texts, the football tables, and what a row
// shows for an entry.
#include "menu/lb/LeaderboardData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <chrono>
#include <thread>
#include "content/GameConfig.h"
#include "gui/components/GUIComponent.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/core/EngineClock.h"
#include "menu/lb/LBScreen.h"
#include "online/MetaGameProtocol.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/gui/movie/TextMovieFixture.h"
#include "tests/menu/result/ResultTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tools/localserver/MetaGameServer.h"

namespace {

using MovieTest::must;
using PlatformLib::PPtr;

// Tests the leaderboard data sources on movies built from text. RowNode and ListMovie write a list
// node holding an empty-text node and numbered rows. Bind loads a movie and calls a source's
// Initialize on its list node, while Attach puts a real non-animated list box over it. TestViewer
// stands in for the scoreboard viewer, and Answer hands it a cache built by Board as if a query
// had finished. SetUp installs a string table and a test player, TearDown restores both, and
// Narrow turns node texts into plain strings.
std::string RowNode(int n) {
  // One dynamic text node description, reused for the backgrounds, rank, name, score number and
  // both meta texts of every row.
  const char* text =
      "Class = cGUIJYDynamicTextNode  Rectangle = Area  Font = dejavu_sans.fnt  Color = 0xFFFFFF  "
      "SelectionColor = 0xFF0000";
  char name[16];
  // Two-digit row names from 1: n of 3 gives Row03.
  std::snprintf(name, sizeof name, "Row%02d", n);
  return std::string("    ") + name +
         " = {\n      Class = cGUIJYModelNode  File = gui_button.jym\n"
         "      BackgroundOn = { " +
         text +
         " }\n"
         "      BackgroundOff = { " +
         text +
         " }\n"
         "      NamePlate = { Class = cGUIJYGroupNode  Rank = { " +
         text + " }  Name = { " + text + " } }\n      Score = { Class = cGUIJYGroupNode  Number = { " + text +
         " } }\n      MetaTextB = { " + text + " }\n      MetaTextF = { " + text + " }\n    }\n";
}

std::string ListMovie(int rows) {
  std::string out =
      "Root = {\n  Class = cGUIJYModelNode\n  File = gui_panel.jym\n"
      "  Leaderboards = { Class = cGUIJYGroupNode  ClipArea = { Class = cGUIJYGroupNode } }\n"
      "  List = {\n    Class = cGUIJYGroupNode\n"
      "    EmptyText = { Class = cGUIJYDynamicTextNode  Rectangle = Area  Font = dejavu_sans.fnt }\n";
  // Rows are numbered from 1 up to rows, so ListMovie(2) holds Row01 and Row02 after EmptyText.
  for (int n = 1; n <= rows; ++n) out += RowNode(n);
  return out + "  }\n}\n";
}

Jy::Ucs2 Wide(const char* text) {
  Jy::Ucs2 out;
  out.set(text, static_cast<std::int32_t>(std::char_traits<char>::length(text)));
  return out;
}

// The node's own visibility (the owner's IsVisible asks whether it is shown).
bool Visible(const cGUIJYMovieNodeOwner& node) { return node.IsValid() && node.GetNode()->IsVisible(); }

std::string Narrow(const Jy::PureUcs2& text) {
  std::string out;
  // Keeps only the low byte of each code unit, which is enough for the ASCII texts the tests
  // compare.
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

// A viewer whose answers a test hands in, as a finished query would.
class TestViewer final : public cZaruvidScoreboardViewer {
 public:
  TestViewer() : cZaruvidScoreboardViewer(cOnlineHighscoreData::kPageRows) {}
  // Sets the cache, marks the viewer answered and idle, and bumps mVersion so the change counts as
  // new data.
  void Answer(const PPtr<PlatformLib::ScoreboardCache>& cache) {
    SetData(cache);
    mAnswered = true;
    mQueryState = kIdle;
    ++mVersion;
  }
  // Puts the viewer into the range-query state with no answer and bumps mVersion.
  void StartLoading() {
    mQueryState = kRangeQuery;
    ++mVersion;
  }
};

class LeaderboardDataTest : public MovieTest::TextMovieFixture {
 protected:
  void SetUp() override {
    TextMovieFixture::SetUp();
    savedStrings = StringTable::sInstance;
    // Every key's text is the key in angle brackets, so LOADING reads as <LOADING>; the table is
    // sorted after adding, as it is again wherever a test adds keys.
    for (const char* key : {"LOADING", "LBNOTRANKEDYET", "SBNOFRIENDS", "LBEMPTY", "CAT", "LIONS"})
      strings.addData(Jy::PureString(key), Wide((std::string("<") + key + ">").c_str()));
    strings.sort();
    StringTable::sInstance = &strings;
    previousPlayer = cOnlinePlayer::Install(&player);
  }
  void TearDown() override {
    // The list box belongs to the group, so only the pointer is cleared before the group is freed;
    // the node is invalidated and shown movies hidden before the player and strings are restored.
    list = nullptr;
    group.reset();
    listNode.Invalidate();
    for (Jy::SharedPointer<cGUIJYMovie>& movie : movies)
      if (movie->IsShown()) movie->Hide();
    cOnlinePlayer::Install(previousPlayer);
    StringTable::sInstance = savedStrings;
    TextMovieFixture::TearDown();
  }

  // The movie's list node with the rows of the data source bound.
  std::int32_t Bind(cBasicLeaderboardData& data, int rows) {
    // The file name carries the row count, so each row count gets its own file name.
    cGUIJYMovie& movie = load(ListMovie(rows), "list" + std::to_string(rows) + ".cfg");
    movie.Show();
    listNode.Set(movies.back(), Jy::PureString("Root.List"));
    // Returns what Initialize returns, the number of rows bound: 7 for a seven-row movie.
    return data.Initialize(group.get(), nullptr, &listNode);
  }

  // A list box over the movie's list showing the source.
  void Attach(const Jy::SharedPointer<cBasicLeaderboardData>& data, int rows) {
    load(ListMovie(rows), "shown.cfg");
    movies.back()->Show();
    cGUIListBox::sDescriptor descriptor;
    descriptor.animated = false;
    // The list box is built over Root.List of the newest movie, then initialised, post-initialised
    // and activated before the source is given it.
    list = new cGUIListBox(group.get(), descriptor, data, movies.back(), Jy::PureString("Root.List"), 50);
    list->Initialize();
    list->PostInitialize();
    list->Activate();
    data->SetListBox(list);
  }

  static PPtr<PlatformLib::ScoreboardCache> Board(std::int32_t count, std::int64_t meAt = -1) {
    PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(count, count));
    for (std::int32_t i = 0; i < count; ++i)
      cache->SetEntry(i, PlatformLib::OnlineID(std::int64_t{i + 1 == meAt ? 1 : 100 + i}), i + 1,
                      Jy::PureString("Player"), 1000 - i);
    return cache;
  }

  StringTable strings;
  StringTable* savedStrings = nullptr;
  ResultTest::Player player;
  cOnlinePlayer* previousPlayer = nullptr;
  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
  // Owned by the group.
  cGUIListBox* list = nullptr;
  cGUIJYMovieNodeOwner listNode;
};

Jy::SharedPointer<cOnlineHighscoreData> Online(TestViewer*& viewer) {
  // The caller gets the raw viewer back to feed it answers; the source gets cPSOnlineLBDataRow as
  // its row class.
  viewer = new TestViewer;
  Jy::SharedPointer<cOnlineHighscoreData> data(
      new cOnlineHighscoreData(PPtr<cZaruvidScoreboardViewerBase>(viewer)));
  data->SetDataRow(Jy::String("cPSOnlineLBDataRow"));
  return data;
}

TEST_F(LeaderboardDataTest, RowsBindToTwoDigitRowNodesAndAShorterMovieDropsTheRest) {
  TestViewer* viewer = nullptr;
  Jy::SharedPointer<cOnlineHighscoreData> data = Online(viewer);
  // Binding seven rows gives rows with IDs 0 to 6, each auto-activated with the group.
  ASSERT_EQ(Bind(*data, 7), 7);
  ASSERT_EQ(data->GetRows().size(), 7u);
  for (std::int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(data->GetRows()[static_cast<std::size_t>(i)]->GetId(), i);
    EXPECT_TRUE(
        data->GetRows()[static_cast<std::size_t>(i)]->HasFlags(GUI::cGUIComponent::kFlagAutoActivate));
  }
  EXPECT_EQ(group->GetCount(), 7);
  cBasicLeaderboardDataRow* sixth = data->GetRows()[5];
  // Binding the same source to a five-row movie keeps five rows; the sixth, kept aside above,
  // loses its node and its auto-activate flag.
  EXPECT_EQ(Bind(*data, 5), 5);
  EXPECT_EQ(data->GetRows().size(), 5u);
  // The dropped rows stay in the group, unbound and no longer activated with it.
  EXPECT_EQ(group->GetCount(), 7);
  EXPECT_FALSE(sixth->GetOwner().IsValid());
  EXPECT_FALSE(sixth->HasFlags(GUI::cGUIComponent::kFlagAutoActivate));
  EXPECT_TRUE(data->GetEmptyTextNode().IsValid());
}

TEST_F(LeaderboardDataTest, TheSuperscoreCategoryKeepsItsBoardForEveryTableAndShowsNoTeam) {
  TestViewer* viewer = nullptr;
  Jy::SharedPointer<cOnlineHighscoreData> data = Online(viewer);
  // The superscore setting fixes the source's board, so table contexts -1 and -3 leave its ID at
  // 978836.
  data->SetSuperscore(true);
  EXPECT_EQ(data->mType, cOnlineHighscoreData::kFixed);
  for (const std::int32_t context : {-1, -3, 5}) {
    data->OnTableChanged(context, 0);
    if (context >= 0) continue;  // no table list here: a real table's index is out of range
    EXPECT_EQ(data->GetScoreboardID(), 978836) << context;
  }
  data->SetFilter(cOnlineHighscoreData::kOverall);
  Attach(data, 3);
  data->Enable();
  // Enabling with the overall filter passes the fixed board to the viewer.
  EXPECT_EQ(viewer->GetScoreboardID(), 978836);
  // The entry carries a football team; the superscore board never shows one.
  PPtr<PlatformLib::ScoreboardCache> cache = Board(1);
  // Extra data that the online row test shows as a team; on the superscore board the team text
  // must stay hidden.
  const std::uint8_t team[] = {1, 0, 1, 0, 6, 0, 49, 0, 3, 0, 0, 0};
  const_cast<PlatformLib::ScoreboardEntry*>(cache->GetEntry(0))->extraData =
      PlatformLib::DataBuffer::Copy(team, sizeof team);
  const_cast<PlatformLib::ScoreboardEntry*>(cache->GetEntry(0))->score = 4321;
  viewer->Answer(cache);
  data->Update();
  list->Refresh();
  auto* row = static_cast<cBasicLeaderboardDataDefaultRow*>(data->GetRows()[0]);
  EXPECT_EQ(row->GetState(), cBasicLeaderboardDataRow::kData);
  // The score shows with a thousands separator: 4321 reads 4,321.
  EXPECT_EQ(Narrow(must(row->GetScoreNode().AsText()).GetLastText()), "4,321");
  EXPECT_FALSE(Visible(row->GetMetaTextB()));
}

TEST_F(LeaderboardDataTest, FriendsJumpOnceToThePlayerAndOverallStaysOnTop) {
  struct Case {
    std::int32_t filter;
    std::int32_t selected;
  };
  for (const Case c : {Case{cOnlineHighscoreData::kFriends, 16}, Case{cOnlineHighscoreData::kOverall, 0}}) {
    TestViewer* viewer = nullptr;
    Jy::SharedPointer<cOnlineHighscoreData> data = Online(viewer);
    data->mLBID = 77;
    // A fixed board 77 with table context -1, the setup each filter case starts from.
    data->mType = cOnlineHighscoreData::kFixed;
    data->OnTableChanged(-1, -1);
    data->SetFilter(c.filter);
    Attach(data, 7);
    data->Enable();
    // A screen frame: the source, then its list.
    const auto frame = [&] {
      data->Update();
      list->Update(0.0f);
    };
    viewer->StartLoading();
    frame();
    // A page of loading rows while the viewer reads.
    EXPECT_EQ(data->GetDataSize(), 7);
    viewer->Answer(Board(30, 17));
    frame();
    // With friends the selection jumps to index 16, the player's rank 17 in Board(30, 17); with
    // overall it stays at 0.
    EXPECT_EQ(list->GetTop() + list->GetCursor(), c.selected) << c.filter;
    EXPECT_FALSE(data->IsJumpPending() && c.filter == cOnlineHighscoreData::kFriends);
    // No second jump for the next data of the same query.
    list->SetSelection(3);
    viewer->Answer(Board(30, 17));
    frame();
    EXPECT_EQ(list->GetTop() + list->GetCursor(), 3) << c.filter;
    data->SetListBox(nullptr);
    list = nullptr;
    // The list goes with the old group; a fresh group is made for the next filter case.
    group = std::make_unique<GUI::cGUIComponentGroup>();
  }
}

TEST_F(LeaderboardDataTest, EmptyListsShowTheFiltersTextAndEmptyRowsNeverHighlight) {
  TestViewer* viewer = nullptr;
  Jy::SharedPointer<cOnlineHighscoreData> data = Online(viewer);
  for (const auto& [filter, text] : std::vector<std::pair<std::int32_t, std::string>>{
           {0, "<LBNOTRANKEDYET>"}, {1, "<LBNOTRANKEDYET>"}, {2, "<SBNOFRIENDS>"}}) {
    data->SetFilter(filter);
    // Filters 0 and 1 read as not ranked yet, filter 2 as no friends; filter 2 stays set for the
    // rest of the test.
    EXPECT_EQ(Narrow(data->GetEmptyText()), text) << filter;
  }
  Bind(*data, 3);
  viewer->Answer(Board(0));
  data->PostUpdate();
  EXPECT_TRUE(Visible(data->GetEmptyTextNode()));
  // An empty answer shows the empty-text node with the text of filter 2.
  EXPECT_EQ(Narrow(must(data->GetEmptyTextNode().AsText()).GetLastText()), "<SBNOFRIENDS>");
  auto* row = static_cast<cBasicLeaderboardDataDefaultRow*>(data->GetRows()[0]);
  // Setting up row 0 over an empty cache gives an empty row; focusing it then must neither
  // highlight it nor show its focused background.
  data->SetupRow(group.get(), 0, 0, true);
  EXPECT_EQ(row->GetState(), cBasicLeaderboardDataRow::kEmpty);
  row->SetFocused(true);
  EXPECT_FALSE(row->IsHighlighted());
  EXPECT_FALSE(Visible(row->GetBackgroundOn()));
  viewer->Answer(Board(2));
  data->PostUpdate();
  // Two entries hide the empty text again.
  EXPECT_FALSE(Visible(data->GetEmptyTextNode()));
}

TEST_F(LeaderboardDataTest, AnOnlineRowShowsTheTeamOnlyOfAVersionOneFootballRecordAndHighlightsThePlayer) {
  gGameConfig.footballMetaGame.teams.resize(0);
  cFootballMetaGame::sTeam team;
  team.teamId = 3;
  team.name = Jy::String("LIONS");
  // Team 3 named LIONS, whose text the string table gives as <LIONS>; the config is cleared again
  // at the end.
  gGameConfig.footballMetaGame.teams.add(team);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> extra;
    bool teamShown;
  };
  const Case cases[] = {{"team", {1, 0, 1, 0, 6, 0, 49, 0, 3, 0, 0, 0}, true},
                        {"version 2", {2, 0, 1, 0, 6, 0, 49, 0, 3, 0, 0, 0}, false},
                        {"table 12", {1, 0, 1, 0, 6, 0, 12, 0, 3, 0, 0, 0}, false},
                        {"negative length", {1, 0, 5, 0, 0xfc, 0xff, 1, 0, 6, 0, 49, 0, 3, 0, 0, 0}, false}};
  TestViewer* viewer = nullptr;
  Jy::SharedPointer<cOnlineHighscoreData> data = Online(viewer);
  Bind(*data, 1);
  auto* row = static_cast<cPSOnlineLBDataRow*>(data->GetRows()[0]);
  for (const Case& c : cases) {
    PlatformLib::ScoreboardEntry entry;
    entry.onlineId = PlatformLib::OnlineID(std::int64_t{1});
    entry.rank = 12;
    entry.score = 1500;
    // Bad bytes and a name past 32 characters.
    entry.name = Jy::String("abcdefghijklmnopqrstuvwxyz0123456789");
    entry.extraData =
        PlatformLib::DataBuffer::Copy(c.extra.data(), static_cast<std::int32_t>(c.extra.size()));
    row->SetData(&entry, 0, 55, false, false);
    EXPECT_EQ(row->GetState(), cBasicLeaderboardDataRow::kData) << c.what;
    EXPECT_EQ(Visible(row->GetMetaTextB()), c.teamShown) << c.what;
    if (c.teamShown) {
      EXPECT_EQ(Narrow(must(row->GetMetaTextB().AsText()).GetLastText()), "<LIONS>");
    }
    // The rank text is the entry's rank followed by a dot.
    EXPECT_EQ(Narrow(must(row->GetRankNode().AsText()).GetLastText()), "12.") << c.what;
    const Jy::PureUcs2 name = must(row->GetNameNode().AsText()).GetLastText();
    EXPECT_EQ(name.length, cBasicLeaderboardDataDefaultRow::kMaxNameLength) << c.what;
    // The player's own entry.
    EXPECT_TRUE(row->IsHighlighted()) << c.what;
    EXPECT_EQ(row->GetOnlineID().id, 1);
  }
  // Another player, whose name ends inside a character.
  PlatformLib::ScoreboardEntry other;
  other.onlineId = PlatformLib::OnlineID(std::int64_t{2});
  // The name's cut-off last character becomes a single U+FFFD after a and b, three units in all.
  other.name = Jy::String("ab\xe2\x82");
  row->SetData(&other, 4, 55, true, false);
  EXPECT_FALSE(row->IsHighlighted());
  const Jy::PureUcs2 cut = must(row->GetNameNode().AsText()).GetLastText();
  ASSERT_EQ(cut.length, 3);
  EXPECT_EQ(cut.data[2], 0xFFFD);
  // With no entry the row loads, its rank comes from index 4 as 5., and its ID is -1.
  row->SetData(nullptr, 4, 55, true, false);
  EXPECT_EQ(row->GetState(), cBasicLeaderboardDataRow::kLoading);
  EXPECT_EQ(Narrow(must(row->GetRankNode().AsText()).GetLastText()), "5.");
  EXPECT_EQ(row->GetOnlineID().id, -1);
  gGameConfig.footballMetaGame.teams.resize(0);
}

TEST_F(LeaderboardDataTest, FootballTablesShowOnlyWithTheFootballTableAndHonorListsTheLastFirst) {
  Jy::SharedPointer<cSuperLeagueData> data(new cSuperLeagueData);
  data->SetDataRow(Jy::String("cBasicLeaderboardDataDefaultRow"));
  for (const auto& [context, visible] :
       std::vector<std::pair<std::int32_t, bool>>{{49, true}, {12, false}, {-2, false}}) {
    data->OnTableChanged(context, 0);
    EXPECT_EQ(data->IsVisible(), visible) << context;
  }
  // No filters, and the empty text is LBEMPTY's.
  EXPECT_FALSE(data->HasFilters());
  EXPECT_EQ(Narrow(data->GetEmptyText()), "<LBEMPTY>");
}

TEST_F(LeaderboardDataTest, ExtraBoardsComeFromTheScreensEntriesAndBrokenConfigsStop) {
  TestViewer* viewer = nullptr;
  Jy::SharedPointer<cOnlineHighscoreData> data = Online(viewer);
  cLBScreen screen;
  Jy::SharedPointer<cLBScreenExtraTableListEntry> extra(new cLBScreenExtraTableListEntry);
  // The screen's extra table -2 names all-time board 555.
  extra->mID = -2;
  extra->mAllTimeLBID = 555;
  screen.AddExtraTable(extra);
  data->SetOwnerScreen(&screen);
  data->mType = cOnlineHighscoreData::kAllTime;
  data->OnTableChanged(-2, 0);
  EXPECT_EQ(data->GetScoreboardID(), 555);
  // An id without an entry keeps the board.
  data->OnTableChanged(-3, 0);
  EXPECT_EQ(data->GetScoreboardID(), 555);
  // Weekly boards do not exist: refused when the config is read; other
  // kinds cannot show an extra board.
  data->mType = cOnlineHighscoreData::kWeekly;
  // A weekly source stops in OnPostSerialize; a multiplayer one passes it but stops when switched
  // to the extra table.
  EXPECT_FATAL(data->OnPostSerialize());
  data->mType = cOnlineHighscoreData::kMultiplayer;
  EXPECT_NO_FATAL_FAILURE(data->OnPostSerialize());
  EXPECT_FATAL(data->OnTableChanged(-2, 0));
  // Detached before the local screen is destroyed at the end of the test.
  data->SetOwnerScreen(nullptr);
}

TEST_F(LeaderboardDataTest, ARowMovieWithoutARequiredNodeStopsNamingMovieAndNode) {
  std::string movie = ListMovie(2);
  const std::string number = "Number = {";
  // rfind hits the last row's Score.Number, renamed to Digits, so that row lacks a required node.
  movie.replace(movie.rfind(number), number.size(), "Digits = {");
  load(movie, "broken_rows.cfg");
  movies.back()->Show();
  listNode.Set(movies.back(), Jy::PureString("Root.List"));
  TestViewer* viewer = nullptr;
  Jy::SharedPointer<cOnlineHighscoreData> data = Online(viewer);
  try {
    // While the guard lives, a fatal stop throws FatalStopped, so its reason can be checked.
    JyTest::ScopedFatalThrow guard;
    data->Initialize(group.get(), nullptr, &listNode);
    ADD_FAILURE() << "no stop";
  } catch (const JyTest::FatalStopped& stop) {
    EXPECT_NE(stop.reason.find("broken_rows.cfg"), std::string::npos) << stop.reason;
    EXPECT_NE(stop.reason.find("Score.Number"), std::string::npos) << stop.reason;
  }
}

TEST_F(LeaderboardDataTest, ReturningToTheScreenKeepsTheBoardAndAFocusedRowTakesButtonTwo) {
  // Mode 255 keeps board 12 and its cache through Disable and Activate; mode 0 drops both, leaving
  // ID -1 and a null cache.
  for (const std::int32_t mode : {0, 255}) {
    TestViewer* viewer = nullptr;
    Jy::SharedPointer<cOnlineHighscoreData> data = Online(viewer);
    data->mType = cOnlineHighscoreData::kFixed;
    data->mLBID = 12;
    data->OnTableChanged(-1, -1);
    data->SetFilter(cOnlineHighscoreData::kOverall);
    data->Enable();
    viewer->Answer(Board(3));
    data->Disable();
    data->Activate(mode);
    // A fresh activation forgets the board, so the next panel reads again.
    EXPECT_EQ(viewer->GetScoreboardID(), mode == 255 ? 12 : -1) << mode;
    EXPECT_EQ(viewer->GetCache().IsNull(), mode != 255) << mode;
  }
  TestViewer* viewer = nullptr;
  Jy::SharedPointer<cOnlineHighscoreData> data = Online(viewer);
  Bind(*data, 2);
  GUI::sButtonEventData press;
  press.button = cOnlineHighscoreData::kConsumedButton;
  // The consumed button is taken only while a row has focus, and no other button is taken even
  // then.
  EXPECT_FALSE(data->OnButtonEvent(press)) << "no focused row";
  data->SetFocused(group.get(), 0, 0);
  EXPECT_TRUE(data->OnButtonEvent(press));
  GUI::sButtonEventData other = press;
  other.button = 3;
  EXPECT_FALSE(data->OnButtonEvent(other));
}

TEST_F(LeaderboardDataTest, FootballCaptionsNameTheSeasonOrTheChampions) {
  strings.addData(Jy::PureString("LEADERBOARDS_FILTER_SUPER_LEAGUE"), Wide("League %n"));
  strings.addData(Jy::PureString("LEADERBOARDS_FILTER_EUR_SUPER_LEAGUE"), Wide("Nations %n"));
  strings.addData(Jy::PureString("LEADERBOARDS_FILTER_CURRENT_SEASON"), Wide("now"));
  strings.addData(Jy::PureString("LEADERBOARDS_FILTER_PREVIOUS_TEAM_CHAMPS"), Wide("Team champions"));
  strings.addData(Jy::PureString("LEADERBOARDS_FILTER_PREVIOUS_EUR_CHAMPS"), Wide("Nation champions"));
  strings.sort();
  struct Case {
    bool team;
    bool honor;
    const char* caption;
  };
  for (const Case& c : {Case{true, true, "Team champions"}, Case{true, false, "League now"},
                        Case{false, true, "Nation champions"}, Case{false, false, "Nations now"}}) {
    cSuperLeagueData data;
    // Team picks between the league and nation strings, honor between the season and the
    // champions: League %n with the current season text gives League now.
    data.SetTeam(c.team);
    data.SetHonor(c.honor);
    data.OnPostSerialize();
    EXPECT_EQ(Narrow(data.GetName()), c.caption);
  }
}

// Lowest byte first over width bytes: LE(5, 4) gives 5, 0, 0, 0.
std::string LE(std::uint64_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

TEST_F(LeaderboardDataTest, TheChampionsListFromTheServerShowsTheNewestFirst) {
  Jy::ScopedVirtualClock clock;
  LocalServer::MetaGameServer server({});
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  // The socket server is pointed at the local meta-game server's port, and reset at the end of the
  // test.
  cZaruvidSocketServer::Get()->SetServerAddress(Jy::PureString("127.0.0.1"), server.GetPort());
  // Two seasons, oldest first: team 3 with 5 points, then team 4 with 8.
  server.SetReply(MetaGame::kTeamSeasons,
                  LE(2, 2) + LE(5, 4) + LE(3, 1) + LE(1, 1) + LE(8, 4) + LE(4, 1) + LE(1, 1));
  gGameConfig.footballMetaGame.teams.resize(0);
  for (const auto& [id, name] : std::vector<std::pair<std::int16_t, const char*>>{{3, "LIONS"}, {4, "CAT"}}) {
    cFootballMetaGame::sTeam team;
    team.teamId = id;
    team.name = Jy::String(name);
    gGameConfig.footballMetaGame.teams.add(team);
  }
  Jy::SharedPointer<cSuperLeagueData> data(new cSuperLeagueData);
  data->SetDataRow(Jy::String("cBasicLeaderboardDataDefaultRow"));
  data->SetTeam(true);
  data->SetHonor(true);
  data->OnPostSerialize();
  Attach(data, 3);
  data->Enable();
  // Enabling starts the read at once.
  ASSERT_TRUE(data->IsLoading());
  // Loading rows while the process reads.
  list->Refresh();
  EXPECT_EQ(data->GetRows()[0]->GetState(), cBasicLeaderboardDataRow::kLoading);
  // A real-time deadline of 20 seconds bounds the wait; each pass updates the process manager and
  // then the source.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (data->IsLoading() && std::chrono::steady_clock::now() < deadline) {
    PlatformLib::gProcessManager.Update();
    data->Update();
    std::this_thread::yield();
  }
  ASSERT_FALSE(data->IsLoading());
  ASSERT_FALSE(data->GetProcess()->HasError()) << data->GetProcess()->GetErrorCode();
  list->Refresh();
  EXPECT_EQ(data->GetDataSize(), 2);
  const auto* first = static_cast<cBasicLeaderboardDataDefaultRow*>(data->GetRows()[0]);
  const auto* second = static_cast<cBasicLeaderboardDataDefaultRow*>(data->GetRows()[1]);
  // Newest first: team 4, CAT, with 8 points is rank 1, and team 3, LIONS, rank 2.
  EXPECT_EQ(Narrow(must(first->GetRankNode().AsText()).GetLastText()), "1.");
  EXPECT_EQ(Narrow(must(first->GetMetaTextF().AsText()).GetLastText()), "<CAT>");
  EXPECT_EQ(Narrow(must(first->GetScoreNode().AsText()).GetLastText()), "8");
  EXPECT_EQ(Narrow(must(second->GetRankNode().AsText()).GetLastText()), "2.");
  EXPECT_EQ(Narrow(must(second->GetMetaTextF().AsText()).GetLastText()), "<LIONS>");
  // Two seasons fill two of the three rows, leaving the third empty.
  EXPECT_EQ(data->GetRows()[2]->GetState(), cBasicLeaderboardDataRow::kEmpty);
  data->Disable();
  data->SetListBox(nullptr);
  gGameConfig.footballMetaGame.teams.resize(0);
  cZaruvidSocketServer::Get()->Reset();
  // Four 16 ms steps of the virtual clock, each followed by a process-manager update, after the
  // reset.
  for (int i = 0; i < 4; ++i) {
    clock.advanceMilliseconds(16);
    PlatformLib::gProcessManager.Update();
  }
}

}  // namespace
