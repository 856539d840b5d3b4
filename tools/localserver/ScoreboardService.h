#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/localserver/TransactionChannel.h"
#include "tools/localserver/UserChannel.h"

// The local game server's scoreboard service 'S' on the transaction channel,
// its boards and friends lists in the server's store: every request is the
// byte 6, a task and its fields.
//
//   0  update friends: account type, count, the friends' platform ids (an
//      id not found as given is looked up without its two-character
//      prefix, bare and in the {"Common":"<id>"} form the game links it
//      in); the accounts found answer as (u16 0, u64 user id) pairs
//   1  set score: board, user, score, group, data; a board keeps each user's
//      best score (a lower one changes nothing)
//   2  ranked range: board, first rank, count, group, option
//   3  one user: board, user, option
//   4  friends: board, group, option; the signed-in user and their friends
//   5  counted: board, count, group, option; the first count places
//
// Queries answer u8 n, n rows (rank u32, user u64, name 1L, score u64, group
// s32, value f64 0, data 1L, extra data u16 0) and the board's size as u32.
// Every task needs a sign-in (3 without); a malformed request gets 4, an
// unknown task 7, a score on more boards than an account may post to 30, a
// request the store cannot read or commit 6. Each request is logged ("S <task> board
// <id> ...").

namespace LocalServer {

class ScoreboardService final : public TransactionService {
 public:
  ScoreboardService(Server& server, UserChannel& users)
      : mServer(server), mUsers(users), mStore(users.GetStore()) {}

  char GetLetter() const override { return 'S'; }
  int Answer(Session& session, const std::string& request, std::string& reply) override;

  using Score = BoardScore;
  // The board's rows, best first (equal scores by user id).
  std::vector<Score> GetBoard(std::uint32_t board);
  // Puts a score as a set-score request would; false when it could not be
  // kept.
  bool SetScore(std::uint32_t board, const Score& score);
  // The friends a user's friends queries show (an update-friends request
  // sets them too).
  bool SetFriends(std::uint64_t user, const std::set<std::uint64_t>& friends);
  // Puts count made-up players on the board, users with ids no account
  // gets (kSeededUsers + n): "Seeded 001" first with 10 times count points,
  // each next one 10 fewer, so that a board holds more rows than a
  // client's page below any real game's score. They are for this run:
  // each start empties them. False with the reason when they could not be
  // put.
  static constexpr std::uint64_t kSeededUsers = 1000000000;
  static constexpr std::uint32_t kMaxSeeded = 10000;
  bool Seed(std::uint32_t board, std::uint32_t count, std::string& error);

 private:
  std::string Rows(const std::vector<BoardRow>& rows, std::size_t size);

  Server& mServer;
  UserChannel& mUsers;
  ServerStore& mStore;
};

}  // namespace LocalServer
