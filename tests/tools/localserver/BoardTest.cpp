// A scoreboard's queries as a client reads them: rows in place order (best
// score first, equal scores by user id), stored and seeded rows merged,
// each with its place on the whole board and its player's name, and the
// board's size; and a query's work grows with the places it passes, not
// with the board.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/localserver/StoreHarness.h"
#include "tools/localserver/ServerStore.h"

namespace {

using LocalServerTest::StoreHarness;
using Row = StoreHarness::Row;

constexpr std::uint32_t kBoard = 9000;

// A board of players and seeded rows, the viewer signed in, and what its
// rows are in place order.
class FilledBoard {
 public:
  // `stored` players (user ids 1..stored, named "P<id>") with scores of a
  // seeded generator, many of them equal, the best and the least a score
  // can be among them; `seeded` made-up rows; then the viewer signs in.
  void Fill(std::uint64_t stored, std::uint32_t seeded) {
    LocalServer::ServerStore& store = h.users->GetStore();
    std::mt19937_64 random(20261217);
    {
      LocalServer::ServerStore::Change change(store);
      for (std::uint64_t user = 1; user <= stored; ++user) {
        LocalServer::Account account;
        account.userID = user;
        account.authID = "bulk-" + std::to_string(user);
        account.authType = 9;
        account.name = "P" + std::to_string(user);
        ASSERT_TRUE(change.InsertAccount(account));
        LocalServer::BoardScore score;
        score.user = user;
        score.score = user == 1 ? ~0ull : user == 2 ? 0 : random() % 40 * 25;
        ASSERT_TRUE(change.PutScore(kBoard, score));
        all.push_back({0, user, account.name, score.score});
      }
      ASSERT_TRUE(change.Commit());
    }
    std::string why;
    ASSERT_TRUE(h.boards->Seed(kBoard, seeded, why)) << why;
    for (std::uint32_t n = 1; n <= seeded; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "Seeded %03u", static_cast<unsigned>(n));
      all.push_back({0, LocalServer::ScoreboardService::kSeededUsers + n, name, 10ull * (seeded + 1 - n)});
    }
    Resort();
    viewer = h.Player(1, "viewer", &registered);
    ASSERT_EQ(registered.result, 0);
  }
  // The reference rows of these users, in place order.
  std::vector<Row> Of(const std::set<std::uint64_t>& users) const {
    std::vector<Row> out;
    for (const Row& row : all)
      if (users.count(row.user) != 0) out.push_back(row);
    return out;
  }
  std::vector<Row> From(std::size_t first, std::size_t count) const {
    if (first > all.size()) return {};
    return std::vector<Row>(
        all.begin() + static_cast<std::ptrdiff_t>(first - 1),
        all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), first - 1 + count)));
  }
  StoreHarness::Rows Ask(const LocalServer::Writer& request) {
    std::string reply;
    EXPECT_EQ(h.Board(viewer, request, &reply), LocalServer::kOK);
    return StoreHarness::RowsOf(reply);
  }
  // Machine steps of the store's statements for one request.
  std::int64_t StepsOf(const LocalServer::Writer& request) {
    LocalServer::ServerStore& store = h.users->GetStore();
    store.TakeMachineSteps();
    Ask(request);
    return store.TakeMachineSteps();
  }

  // Sorts the reference rows again after a score was posted.
  void Resort() {
    std::sort(all.begin(), all.end(), [](const Row& a, const Row& b) {
      return a.score != b.score ? a.score > b.score : a.user < b.user;
    });
    for (std::size_t i = 0; i < all.size(); ++i) all[i].place = static_cast<std::uint32_t>(i + 1);
  }

  // In memory: no state folder.
  StoreHarness h{""};
  std::vector<Row> all;
  StoreHarness::Registered registered;
  LocalServer::Session viewer;
};

TEST(Board, RowsComeInPlaceOrderWithTheirPlacesNamesAndTheBoardsSize) {
  FilledBoard board;
  ASSERT_NO_FATAL_FAILURE(board.Fill(600, 150));
  auto& all = board.all;
  const auto From = [&](std::size_t first, std::size_t count) { return board.From(first, count); };
  const auto Of = [&](const std::set<std::uint64_t>& users) { return board.Of(users); };
  const auto Ask = [&](const LocalServer::Writer& request) { return board.Ask(request); };
  const std::size_t size = all.size();
  // Ranked ranges: from the top, among equal scores, at the end and past
  // it; none asked for; place 0 read as 1; more than a reply holds.
  const struct {
    std::uint32_t first, count;
    std::vector<Row> rows;
  } ranges[] = {
      {1, 10, From(1, 10)},
      {37, 12, From(37, 12)},
      {static_cast<std::uint32_t>(size / 2), 30, From(size / 2, 30)},
      {static_cast<std::uint32_t>(size - 3), 10, From(size - 3, 10)},
      {static_cast<std::uint32_t>(size + 1), 5, {}},
      {1, 0, {}},
      {0, 3, From(1, 3)},
      {1, 1000, From(1, 255)},
  };
  for (const auto& range : ranges) {
    SCOPED_TRACE("from " + std::to_string(range.first) + ", " + std::to_string(range.count));
    const StoreHarness::Rows got = Ask(StoreHarness::RankedRows(kBoard, range.first, range.count));
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.rows, range.rows);
    EXPECT_EQ(got.size, size);
  }
  // One user's row: the best, one among equal scores, a seeded one, the
  // last; none for a user without a score.
  for (const std::uint64_t user : {all.front().user, all[size / 3].user, all[size / 3 + 1].user,
                                   LocalServer::ScoreboardService::kSeededUsers + 7, all.back().user}) {
    SCOPED_TRACE("user " + std::to_string(user));
    const StoreHarness::Rows got = Ask(StoreHarness::UserRow(kBoard, user));
    EXPECT_EQ(got.rows, Of({user}));
    EXPECT_EQ(got.size, size);
  }
  EXPECT_TRUE(Ask(StoreHarness::UserRow(kBoard, 123456789)).rows.empty());
  // The viewer's circle: friends spread over the board, tied ones among
  // them; the viewer has no score yet, then one.
  std::set<std::uint64_t> friends;
  for (std::size_t i = 3; i < size; i += size / 11) friends.insert(all[i].user);
  friends.insert(all[size / 3].user);
  friends.insert(all[size / 3 + 1].user);
  friends.insert(all.back().user);
  ASSERT_TRUE(board.h.boards->SetFriends(board.registered.user, friends));
  EXPECT_EQ(Ask(StoreHarness::FriendsRows(kBoard)).rows, Of(friends));
  ASSERT_EQ(board.h.Board(board.viewer, StoreHarness::PostScore(kBoard, board.registered.user, 500)),
            LocalServer::kOK);
  all.push_back({0, board.registered.user, "guest", 500});
  board.Resort();
  friends.insert(board.registered.user);
  const StoreHarness::Rows circle = Ask(StoreHarness::FriendsRows(kBoard));
  EXPECT_EQ(circle.rows, Of(friends));
  EXPECT_EQ(circle.size, size + 1);
}

// The same queries near the top of a board ten times larger cost about the
// same: the first page, a page further on, a player near the top and a
// circle of friends there pass only the places they show, whatever the
// board holds below them.
TEST(Board, AQueryNearTheTopCostsTheSameOnABoardTenTimesLarger) {
  std::vector<std::int64_t> steps[2];
  const std::uint64_t sizes[2] = {2000, 20000};
  for (int i = 0; i < 2; ++i) {
    FilledBoard board;
    ASSERT_NO_FATAL_FAILURE(board.Fill(sizes[i], 100));
    const std::vector<Row>& all = board.all;
    std::set<std::uint64_t> friends;
    for (std::size_t place = 0; place < 200; place += 4) friends.insert(all[place].user);
    ASSERT_TRUE(board.h.boards->SetFriends(board.registered.user, friends));
    for (const LocalServer::Writer& query :
         {StoreHarness::RankedRows(kBoard, 1, 100), StoreHarness::RankedRows(kBoard, 150, 20),
          StoreHarness::UserRow(kBoard, all[39].user), StoreHarness::FriendsRows(kBoard)})
      steps[i].push_back(board.StepsOf(query));
    // The answers are the board's all the same.
    EXPECT_EQ(board.Ask(StoreHarness::RankedRows(kBoard, 150, 20)).rows, board.From(150, 20));
    EXPECT_EQ(board.Ask(StoreHarness::FriendsRows(kBoard)).rows, board.Of(friends));
  }
  const char* const what[] = {"the first page", "a page at place 150", "the player at place 40",
                              "50 friends in the first 200 places"};
  for (std::size_t q = 0; q < steps[0].size(); ++q)
    EXPECT_LT(steps[1][q], steps[0][q] * 3 / 2)
        << what[q] << ": " << steps[0][q] << " steps on the smaller board";
}

}  // namespace
