// The leaderboard screen against the project's own game server on the
// loopback interface, with headless GL: a signed-in player opens the screen
// on a table whose all-time board the server holds; the friends list
// arrives in the rows with the player's own row highlighted, the filter
// button turns to the whole board, and the shoulder codes turn the dial to
// the super score and back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "content/TableInfoHolder.h"
#include "gui/input/GUIButtonEvent.h"
#include "menu/LOMMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/lb/LBScreen.h"
#include "menu/screens/LoadingScreen.h"
#include "online/OnlinePlayer.h"
#include "online/PlatformLeaderboards.h"
#include "online/ScoreboardTransactions.h"
#include "online/VELMORGameServer.h"
#include "shell/StringTable.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/online/GameServerTestSupport.h"
#include "tests/online/ScoreboardTestSupport.h"

namespace {

using namespace GameServerTest;
using State = PlatformLib::eGameServerConnectionState;

// Runs the leaderboard screen against a scoreboard server that SetUp starts on the loopback
// interface. SetUp builds a headless GL surface, a graphics context and the GUI root. It then
// swaps in the fixture's own string table, online player, leaderboard hooks, skin activator and
// active table, keeping the old ones, and starts the server and the game server. PumpGame is the
// one wait loop. SignIn must come before Open, because the player's ID, which marks its own row,
// comes from the signed-in connection.
constexpr float kStep = 1.0f / 30.0f;
// Number of the board the test seeds; the table record stores it negated as leaderboardIdAllTime,
// and the screen's data source must report that same negative ID.
constexpr std::uint32_t kBoard = 40;

// Name hook installed in SetUp, giving the server's board name for a board number.
Jy::String BoardName(std::int64_t board) {
  Jy::String name;
  name.format("board%n", board);
  return name;
}

// The signed-in game-server user as the player record tells it.
class ServerPlayer final : public cOnlinePlayer {
 public:
  // Set by SignIn from the connection's user ID; returned for the current user and for every
  // scoreboard index, so the rows holding it are the player's own.
  PlatformLib::OnlineID user;
  Jy::Ucs2 name;
  bool IsUserOnline() const override { return true; }
  bool IsOnlineRestricted() const override { return false; }
  const PlatformLib::OnlineID& GetCurrentUser() const override { return user; }
  PlatformLib::OnlineID GetUserOnlineIDForScoreboard(std::int32_t) const override { return user; }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  void SetUserOnlineName(const Jy::PureUcs2& newName) override { name = newName; }
};

class LBServerTest : public ConnectionFixture {
 protected:
  LBServerTest() : display{Jy::DisplayConfig{64, 64}} {}

  void SetUp() override {
    ConnectionFixture::SetUp();
    // Stops before any GL or GUI work when the base fixture skipped or failed; holder then stays
    // null, which is what keeps TearDown from destroying the GUI.
    if (IsSkipped() || HasFatalFailure()) return;
    surface = HostTest::makeCurrentHeadless(64, 64);
    ASSERT_TRUE(surface);
    Jy::gWindow = surface.get();
    context = std::make_unique<Jy::GraphicsContext>(display);
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    EnsureMenuLayerClassesLinked();
    graphics = std::make_unique<Jy::Graphics>(*context);
    holder = new MenuTest::PackageHolder(std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/");
    holder->context = context.get();
    holder->graphics = graphics.get();
    GUI::gGUI.Initialize(holder);
    // Each global swapped from here on is saved first and put back in TearDown.
    previousTable = StringTable::sInstance;
    StringTable::sInstance = &table;
    previousPlayer = cOnlinePlayer::Install(&player);
    // Only the board-name hook is set; the other three are left null.
    previousHooks = SetPlatformLeaderboardHooks({&BoardName, nullptr, nullptr, nullptr});
    previousSkins = cLoadingScreen::GetSkinActivator();
    cLoadingScreen::SetSkinActivator(nullptr);
    savedActive = gActiveTableID;
    // Query pacing is reset here and again in TearDown, so no pacing state from another test
    // carries into this one.
    PlatformLib::GSScoreboardQueryTransaction::ResetQueryPacing();
    std::string error;
    // The server reads its time from serverNow through this lambda; on failure error carries the
    // reason into the assertion message.
    ScoreboardLoopback started = StartScoreboardServer([this] { return serverNow.load(); }, error);
    ASSERT_NE(started.server, nullptr) << error;
    server = std::move(started.server);
    users = started.users;
    boards = started.boards;
    gVELMORGameServer.Init();
  }
  void TearDown() override {
    // Shutdown runs in order: host unloaded, game server destroyed, connection disconnected and
    // pumped to idle, then cancelled and pumped until its process finishes; only then are globals
    // restored and GUI and graphics torn down.
    MenuTest::UnloadHost(host);
    gVELMORGameServer.Destroy();
    Game().Disconnect(false);
    PumpGame([&] { return Game().GetInternalState() == PlatformLib::eInternalConnectionState::Idle; });
    Game().Cancel();
    EXPECT_TRUE(
        PumpUntil([&] { return Game().Process::GetState() == PlatformLib::eProcessState::Finished; }));
    PlatformLib::GSScoreboardQueryTransaction::ResetQueryPacing();
    gTableInfoHolder.Destroy();
    gActiveTableID = savedActive;
    cLoadingScreen::SetSkinActivator(previousSkins);
    SetPlatformLeaderboardHooks(previousHooks);
    cOnlinePlayer::Install(previousPlayer);
    StringTable::sInstance = previousTable;
    if (holder != nullptr) GUI::gGUI.Destroy();
    graphics.reset();
    // Both repositories are shut down while the context still exists; the bitmap repository is
    // initialised again before the context goes.
    Jy::materialRepository.shutdown();
    Jy::bitmapRepository.shutdown();
    Jy::bitmapRepository.initialize();
    context.reset();
    Jy::gWindow = nullptr;
    ConnectionFixture::TearDown();
  }

  static PlatformLib::GameServerConnection& Game() { return PlatformLib::GameServer::Get()->GetConnection(); }
  // The GUI steps with the virtual clock; no virtual time passes while the
  // connection waits for the server's bytes.
  bool PumpGame(const std::function<bool()>& condition, std::int64_t stepMs = 10) {
    // Hands the connection and transaction manager to PumpWithTime with stepMs per step; each
    // check processes one GUI frame of kStep, a thirtieth of a second, plus PreRender, then
    // returns the condition, skipping the GUI while gGUI has no param holder.
    return PumpWithTime(
        Game(), PlatformLib::GameServer::Get()->GetTransactionManager().Get(),
        [&] {
          if (GUI::gGUI.GetParamHolder() != nullptr) {
            GUI::gGUI.Process(kStep);
            GUI::gGUI.PreRender();
          }
          return condition();
        },
        stepMs);
  }
  void SignIn() {
    Game().Connect(GuestParams());
    ASSERT_TRUE(PumpGame([&] { return Game().GetState() == State::SignedIn; })) << Dump();
    // The player record takes the signed-in user's ID here, so Highlighted can find the player's
    // row later.
    player.user = PlatformLib::OnlineID(static_cast<std::int64_t>(Game().GetUserID()));
  }
  cLBScreen* Open() {
    host = MenuTest::LoadHost(*holder, "lb_test_layers.cfg");
    layer = static_cast<cLOMScreenLayer*>(host->GetLayers()[0].get());
    layer->Activate(Jy::PureString("LBScreen"), 0);
    GUI::cGUIScreen* screen = layer->GetScreenByName(Jy::PureString("LBScreen"));
    // Returns null when the screen never becomes active, so the test's assertion fails with the
    // dump.
    if (!PumpGame([&] { return screen->GetState() == GUI::cGUIScreen::kActive; })) return nullptr;
    return static_cast<cLBScreen*>(screen->GetHandler());
  }
  // The players of the rows that show an entry, top down (the list's
  // spare row above its window stays empty).
  static std::vector<std::int64_t> Shown(const cBasicLeaderboardData& source) {
    std::vector<std::int64_t> out;
    for (const cBasicLeaderboardDataRow* row : source.GetRows()) {
      // Loading and empty rows are skipped; only rows in the data state add their player's ID.
      if (row->GetState() == cBasicLeaderboardDataDefaultRow::kData) out.push_back(row->GetOnlineID().id);
    }
    return out;
  }
  static bool Highlighted(const cBasicLeaderboardData& source, std::int64_t user) {
    for (const cBasicLeaderboardDataRow* row : source.GetRows()) {
      if (row->GetOnlineID().id == user)
        return static_cast<const cBasicLeaderboardDataDefaultRow*>(row)->IsHighlighted();
    }
    return false;
  }
  bool Settled(cLBScreen* screen, const cOnlineHighscoreData& source, std::size_t rows) {
    // Waits until the list stops scrolling, the source has a viewer that is not loading, and
    // exactly rows entries show; with friends only that is three.
    return PumpGame([&] {
      return !screen->IsScrolling() && source.GetViewer() != nullptr && !source.GetViewer()->IsLoading() &&
             Shown(source).size() == rows;
    });
  }

  Jy::Display display;
  std::unique_ptr<Host::HeadlessSurface> surface;
  std::unique_ptr<Jy::GraphicsContext> context;
  std::unique_ptr<Jy::Graphics> graphics;
  MenuTest::PackageHolder* holder = nullptr;  // owned by the GUI root
  StringTable table;
  StringTable* previousTable = nullptr;
  ServerPlayer player;
  cOnlinePlayer* previousPlayer = nullptr;
  PlatformLeaderboardHooks previousHooks;
  cLoadingScreen::SkinActivator previousSkins = nullptr;
  std::int32_t savedActive = -1;
  LocalServer::ScoreboardService* boards = nullptr;
  std::unique_ptr<cLOMMenuObject> host;
  cLOMScreenLayer* layer = nullptr;
};

TEST_F(LBServerTest, TheBoardsOfTheServerFillTheRowsThroughFilterAndDial) {
  SignIn();
  const std::uint64_t me = Game().GetUserID();
  for (std::uint64_t i = 0; i < 5; ++i) boards->SetScore(kBoard, {700 + i, 1000 - i, 0, ""});
  // Players 700 to 704 score 1000 down to 996; the player's 998 ties 702's, and the expected order
  // puts the player ahead of 702.
  boards->SetScore(kBoard, {me, 998, 0, ""});  // third of six
  // Only 700 and 703 are friends, so the friends view shows 700 at 1000, the player at 998 and 703
  // at 997.
  boards->SetFriends(me, {700, 703});
  Jy::SharedPointer<cTableInfoBase> record(new cTableInfoBase(100));
  record->state = cTableInfoBase::kStateInstalled;
  // The table's all-time board is the negated board number, and table 100 is made active so the
  // screen selects it.
  record->leaderboardIdAllTime = -static_cast<std::int32_t>(kBoard);
  gTableInfoHolder.tables.add(record);
  gActiveTableID = 100;

  cLBScreen* screen = Open();
  ASSERT_NE(screen, nullptr) << Dump();
  ASSERT_EQ(screen->GetTableSwitch()->GetSelectedTable(), 100);
  const auto& allTime = static_cast<const cOnlineHighscoreData&>(*screen->GetDataSources()[0]);
  ASSERT_EQ(allTime.GetScoreboardID(), -static_cast<std::int32_t>(kBoard));
  // Friends: the two friends and the player, by score.
  ASSERT_TRUE(Settled(screen, allTime, 3)) << Dump();
  EXPECT_EQ(Shown(allTime), (std::vector<std::int64_t>{700, static_cast<std::int64_t>(me), 703}));
  EXPECT_TRUE(Highlighted(allTime, static_cast<std::int64_t>(me)));
  EXPECT_FALSE(Highlighted(allTime, 700));

  // The filter button: the whole board.
  screen->OnComponentEvent(GUI::kEventActivated, cLBScreen::kFilterButtonId);
  // Activating the filter button sets filter 0, the whole board, so six rows must settle.
  ASSERT_EQ(screen->GetFilter(), 0);
  ASSERT_TRUE(Settled(screen, allTime, 6)) << Dump();
  EXPECT_EQ(Shown(allTime),
            (std::vector<std::int64_t>{700, 701, static_cast<std::int64_t>(me), 702, 703, 704}));

  // The right shoulder turns to the super score, which reads its own board;
  // the left one turns back to the rows already read.
  GUI::sButtonEventData right;
  right.button = cLBScreen::kNextCategoryButton;
  EXPECT_TRUE(screen->OnButtonEvent(right));
  // Category 1 is the super score's source, which gets the list box while the all-time source
  // loses it.
  ASSERT_TRUE(PumpGame([&] { return !screen->IsScrolling() && screen->GetActiveCategory() == 1; }));
  EXPECT_TRUE(screen->GetDataSources()[1]->GetListBox() != nullptr);
  EXPECT_EQ(allTime.GetListBox(), nullptr) << "its panel went with the turn";
  GUI::sButtonEventData left;
  left.button = cLBScreen::kPrevCategoryButton;
  EXPECT_TRUE(screen->OnButtonEvent(left));
  ASSERT_TRUE(PumpGame([&] { return !screen->IsScrolling() && screen->GetActiveCategory() == 0; }));
  // Back on category 0 the all-time source reads its six rows again, with 700 still on top.
  ASSERT_TRUE(Settled(screen, allTime, 6)) << Dump();
  EXPECT_EQ(Shown(allTime).front(), 700);
}

}  // namespace
