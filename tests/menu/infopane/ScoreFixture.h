#pragma once

// Info panes that read scores: a player the tests put on- and offline, the
// friends cache holding lists the tests serve (it never fetches), the avatar
// cache and the platform account the tests script.

#include <cstdint>
#include <string>
#include <vector>

#include "content/FriendsLeaderboard.h"
#include "content/UserProfile.h"
#include "content/VedezizAvedInfoHolder.h"
#include "gui/components/Labels.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/core/EngineClock.h"
#include "menu/infopane/ChallengePane.h"
#include "online/OnlinePlayer.h"
#include "online/ScoreboardCache.h"
#include "online/TextureManager.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/menu/infopane/InfoPaneFixture.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace InfoPaneTest {

using PlatformLib::OnlineID;
using PlatformLib::PPtr;

class FakeOnlinePlayer final : public cOnlinePlayer {
 public:
  bool online = true;
  bool internet = true;
  OnlineID user{Jy::PureString("me")};
  // One board may know the player by another id.
  std::int32_t otherBoard = -1;
  OnlineID otherUser;
  Jy::Ucs2 name;

  bool IsUserOnline() const override { return online; }
  bool IsInternetAvailable() const override { return internet; }
  bool IsOnlineRestricted() const override { return false; }
  const OnlineID& GetCurrentUser() const override { return user; }
  OnlineID GetUserOnlineIDForScoreboard(std::int32_t board) const override {
    return board == otherBoard ? otherUser : user;
  }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  void SetUserOnlineName(const Jy::PureUcs2& newName) override { name = newName; }
};

struct Row {
  const char* id;
  std::int64_t score;
};

constexpr std::int32_t kBoard = 101;

class ScoreFixture : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (HasFatalFailure()) return;
    previousPlayer = cOnlinePlayer::Install(&player);
    userProfile.ResetToDefault();
    gTableInfoHolder.GetCreateTableInfo(1).leaderboardIdAllTime = kBoard;
    gTableInfoHolder.GetCreateTableInfo(2).leaderboardIdAllTime = kBoard + 1;
    friends = FriendsLBInfoHolder::Get();
    // The lists come from the tests alone: the cache never fetches.
    friends->Unregister();
  }
  void TearDown() override {
    if (king.Get() != nullptr) {
      king->Reset();
      king->Shutdown_AtExit();
      king->Unregister();
      king = nullptr;
    }
    // The panes drop their lists, avatars and holds as they go.
    LOMLayerList::Destroy(layers);
    layers.removeAll();
    friends->Reset();
    friends->Shutdown_AtExit();
    friends->Unregister();
    friends = nullptr;
    PPtr<TextureManager> avatars = TextureManager::Get();
    avatars->Shutdown_AtExit();
    avatars->Unregister();
    avatars = nullptr;
    account.deliverPending();
    MenuTest::SettleProcesses();
    userProfile.ResetToDefault();
    cOnlinePlayer::Install(previousPlayer);
    Fixture::TearDown();
  }

  // The friends' list of the board as the cache would hold it after a
  // fetch: rows in board order, the player's own found by id.
  void Serve(std::int32_t board, const std::vector<Row>& rows, double stamp) {
    PPtr<FriendsLBInfoHolder::FriendLBNode> node = friends->GetLBData(board, -1.0f);
    PlatformLib::ScoreboardCache cache(static_cast<std::int32_t>(rows.size()),
                                       static_cast<std::int32_t>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string name = std::string("N") + rows[i].id;
      cache.SetEntry(static_cast<std::int32_t>(i), OnlineID(Jy::PureString(rows[i].id)),
                     static_cast<std::int32_t>(i + 1), Jy::PureString(name.c_str()), rows[i].score);
    }
    PPtr<FriendsLBInfoHolder::FriendLBData> data(new FriendsLBInfoHolder::FriendLBData(board));
    data->Update(cache, player.user, true);
    node->mData = data;
    node->mTime = stamp;
  }

  static std::string LabelText(cFriendScorePane* pane, std::int32_t id) {
    cSimpleLabelComponent* label = pane->GetLabel(id);
    if (label == nullptr || label->GetOwner().AsText() == nullptr) return "<none>";
    return Narrow(label->GetOwner().AsText()->GetLastText());
  }
  static bool Visible(const cGUIJYMovieNodeOwner& node) {
    return node.GetNode() != nullptr && node.GetNode()->IsVisible();
  }
  static cFriendScorePane* Pane(cInfoPaneLayer* layer) {
    return static_cast<cFriendScorePane*>(layer->GetFocusedHandler());
  }

  // The platform's side of avatar loads.
  Jy::ScopedVirtualClock clock;
  AppTest::ScriptedPlayerAccount account;
  Host::ScopedPlayerAccount installed{account};
  FakeOnlinePlayer player;
  cOnlinePlayer* previousPlayer = nullptr;
  PPtr<FriendsLBInfoHolder> friends;
  PPtr<VedezizAvedInfoHolder> king;
};

}  // namespace InfoPaneTest
