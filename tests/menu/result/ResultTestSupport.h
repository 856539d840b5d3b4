#pragma once

// What the result screens' tests share: a signed-in player whose online and
// internet state a test sets, and friends' lists put straight into the
// friends leaderboard cache.

#include <cstdint>
#include <utility>
#include <vector>

#include "content/FriendsLeaderboard.h"
#include "online/OnlinePlayer.h"
#include "online/ScoreboardCache.h"

namespace ResultTest {

class Player final : public cOnlinePlayer {
 public:
  PlatformLib::OnlineID user{std::int64_t{1}};
  Jy::Ucs2 name;
  bool online = true;
  bool internet = true;

  bool IsUserOnline() const override { return online; }
  bool IsInternetAvailable() const override { return internet; }
  bool IsOnlineRestricted() const override { return false; }
  const PlatformLib::OnlineID& GetCurrentUser() const override { return user; }
  PlatformLib::OnlineID GetUserOnlineIDForScoreboard(std::int32_t) const override { return user; }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  void SetUserOnlineName(const Jy::PureUcs2& newName) override { name = newName; }
};

// The board's cached friends, (id, score) each, as the player sees them.
inline void FillBoard(std::int32_t board, const std::vector<std::pair<std::int64_t, std::int64_t>>& friends,
                      const Player& player, std::int32_t firstRank = 1) {
  using Holder = FriendsLBInfoHolder;
  const auto count = static_cast<std::int32_t>(friends.size());
  PlatformLib::PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(count, count));
  for (std::int32_t i = 0; i < count; ++i)
    cache->SetEntry(i, PlatformLib::OnlineID(friends[static_cast<std::size_t>(i)].first), firstRank + i,
                    Jy::PureString("F"), friends[static_cast<std::size_t>(i)].second);
  PlatformLib::PPtr<Holder::FriendLBNode> node = Holder::Get()->GetLBData(board, -1);
  node->mData = PlatformLib::PPtr<Holder::FriendLBData>(new Holder::FriendLBData(board));
  node->mData->Update(*cache, player.user, false);
}

}  // namespace ResultTest
