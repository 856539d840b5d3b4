/*
 * Bridges the game's leaderboard, score, achievement and avatar processes to the platform's
 * player-account service. Each process's OnWork starts one service request and stores its waiting
 * state before the call, so an answer that arrives during the call is not overwritten. OnWork then
 * returns false until the request's callback moves the state on, and the following step ends the
 * process. Leaderboard loads chain a scores request and a players request through loadBoard;
 * storeRows packs the result into a ScoreboardCache, which OnStop hands to the leaderboardLoaded
 * hook. Achievements go only through the hook table, and avatar pictures are drawn locally from
 * the player's id.
 */
#include "online/PlatformLeaderboards.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/account/AccountProfile.h"
#include "host/account/PlayerAccountService.h"
#include "shell/AppLog.h"

namespace {

std::string toStd(const Jy::String& text) {
  // A zero or negative length gives an empty string, so the data pointer is not read for an empty
  // Jy::String.
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

Jy::PureString pure(const std::string& text) {
  return Jy::PureString(text.data(), static_cast<std::int32_t>(text.size()));
}

void logError(const char* format, const Host::AccountError& error) {
  JY_LOG(log_app, Jy::logError, format, pure(error.description));
}

// The identifier text after the service's two-character prefix.
std::string withoutPrefix(const std::string& playerId) {
  // Example: "G:42" gives "42"; an id of two characters or fewer, such as "G:", gives the empty
  // string.
  return playerId.size() > 2 ? playerId.substr(2) : std::string();
}

// The rows of an answer: scores and players paired by place, as many as
// both lists give. With a friends array, ids are built from their text and
// listed there too; otherwise from their number.
PlatformLib::PPtr<PlatformLib::ScoreboardCache> storeRows(const std::vector<Host::AccountScore>& scores,
                                                          const std::vector<Host::AccountPlayer>& players,
                                                          bool reportShortAnswer,
                                                          Jy::DynamicArray<PlatformLib::OnlineID>* friends) {
  // Example: 5 scores and 3 players give 3 rows, and the two extra scores are dropped. The warning
  // is logged only for callers that ask for it: the top list does, the friends' list does not.
  std::size_t n = scores.size();
  if (players.size() < n) {
    if (reportShortAnswer) JY_LOG(log_app, Jy::logWarning, "scores != players");
    n = players.size();
  }
  // The row count is capped at INT32_MAX before narrowing, so the cast to the cache's int32 count
  // cannot wrap.
  const auto count = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
  PlatformLib::PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(count, count));
  // The friends array is emptied first so that it ends up holding exactly this answer's ids, in
  // the service's order.
  if (friends != nullptr) friends->resize(0);
  for (std::int32_t i = 0; i < count; ++i) {
    const Host::AccountScore& score = scores[static_cast<std::size_t>(i)];
    PlatformLib::OnlineID id;
    if (friends != nullptr) {
      // Friends keep the prefix-free text as their id because the avatar process rebuilds the
      // service id from that text. Without a friends array the id is the parsed number, which is
      // -1 when the text is no number.
      const std::string text = withoutPrefix(score.playerId);
      id = PlatformLib::OnlineID(pure(text));
      friends->add(id);
    } else {
      id = PlatformLib::OnlineID(PlatformPlayerNumber(score.playerId));
    }
    // Row i pairs score i with player i, so the pairing depends on the players coming back in the
    // order of the ids asked for.
    cache->SetEntry(i, id, score.rank, pure(players[static_cast<std::size_t>(i)].alias), score.value);
  }
  return cache;
}

using BoardAnswer = std::function<void(const std::vector<Host::AccountScore>& scores,
                                       const std::vector<Host::AccountPlayer>& players)>;

// Asks the service for the board's scores and then for their players; the
// answer gets both, with no players when either step brought nothing.
void loadBoard(const Host::AccountLeaderboardQuery& query, BoardAnswer answer) {
  // The players request is made only inside the scores callback, because it needs the scores'
  // player ids. An error on either step is logged but does not stop the answer from being called.
  Host::playerAccount().loadScores(query, [answer](const std::vector<Host::AccountScore>& scores,
                                                   const Host::AccountError& error) {
    if (error.failed) logError("Error in receiving scores: %n", error);
    // With no scores there are no players to ask for, so the answer gets an empty player list,
    // which both callers turn into an empty board.
    if (scores.empty()) {
      answer(scores, {});
      return;
    }
    std::vector<std::string> ids;
    for (const Host::AccountScore& score : scores) ids.push_back(score.playerId);
    // scores is captured by value so that it is still available to the second callback and reaches
    // the answer together with the players.
    Host::playerAccount().loadPlayers(ids, [answer, scores](const std::vector<Host::AccountPlayer>& players,
                                                            const Host::AccountError& playersError) {
      if (playersError.failed) logError("Error in receiving scores: %n", playersError);
      answer(scores, players);
    });
  });
}

// The all-time board from the first place.
Host::AccountLeaderboardQuery allTimeFromFirst(Host::AccountPlayerScope scope, std::int32_t board,
                                               std::int32_t places) {
  Host::AccountLeaderboardQuery query;
  query.playerScope = scope;
  query.timeScope = Host::AccountTimeScope::allTime;
  query.category = toStd(PlatformLeaderboardIdentifier(board));
  // Places start at 1, so a query for N places covers ranks 1 through N.
  query.rangeStart = 1;
  query.rangeLength = places;
  return query;
}

// A board with total 0 and no rows, used when the service answered with nothing; the returned PPtr
// wraps the new object.
PlatformLib::PPtr<PlatformLib::ScoreboardCache> emptyBoard() {
  return new PlatformLib::ScoreboardCache(0, 0);
}

}  // namespace

// Example: "G:42" gives 42. When parseAccountInteger reports failure, the result is -1 whatever it
// left in number.
std::int64_t PlatformPlayerNumber(const std::string& playerId) {
  std::int64_t number = -1;
  if (!Host::parseAccountInteger(withoutPrefix(playerId), number)) return -1;
  return number;
}

// Score reports -----------------------------------------------------------------

cAppleSubmitScoreProcess::cAppleSubmitScoreProcess(std::int32_t board, std::int64_t score,
                                                   const PlatformLib::PPtr<PlatformLib::DataBuffer>& data,
                                                   std::int32_t value, std::uint32_t pendingFlags)
    : Process(kProcessName, true),
      mBoard(board),
      mScore(score),
      mData(data),
      mValue(value),
      mPendingFlags(pendingFlags) {}

// A report takes three calls. The first sends it and moves to kReported, later calls return false
// until the completion sets kDone, and the call after that ends the process.
bool cAppleSubmitScoreProcess::OnWork(double) {
  if (mState == kDone) return true;
  if (mState == kReported) return false;
  // Either sign of the super-score board counts here. Such a score below 1 ends the process at
  // once, with no request and no error.
  if ((mBoard == kSuperScoreBoard || mBoard == -kSuperScoreBoard) && mScore < 1) return true;
  Host::AccountScore score;
  score.category = toStd(PlatformLeaderboardIdentifier(mBoard));
  score.value = mScore;
  score.context = 0;
  // kReported is stored before the request so that a completion run during the call, which sets
  // kDone, is not overwritten afterwards.
  mState = kReported;
  PlatformLib::PPtr<cAppleSubmitScoreProcess> self(this);
  // The completion reaches the process through self, since it may run after OnWork has returned.
  auto completion = [self](const Host::AccountError& error) {
    self->mState = kDone;
    if (error.failed) {
      logError("Error in reporting score: %n", error);
      // A failed report still reaches kDone, so the process ends on its next step carrying
      // kReportError.
      self->SetError(kReportError);
    }
  };
  Host::PlayerAccountService& account = Host::playerAccount();
  // Older systems know only the report of one score.
  if (account.systemVersion() < 7.0) {
    account.reportScore(score, completion);
  } else {
    account.reportScores({score}, completion);
  }
  return false;
}

// Top lists -------------------------------------------------------------------

cAppleGetHighScoresProcess::cAppleGetHighScoresProcess(std::int32_t board, std::int32_t argument,
                                                       std::uint8_t rows)
    : cGetHighScoresProcess(kProcessName, board, argument, rows) {}

// While waiting, the process ends only if an error has been set on it. Otherwise it keeps running
// until the load's callback stores the board and kDone.
bool cAppleGetHighScoresProcess::OnWork(double) {
  if (mState == kWaiting) return HasError();
  if (mState == kDone) return true;
  // kWaiting is stored before loadBoard so that an answer delivered during the call, which sets
  // kDone, is not overwritten.
  mState = kWaiting;
  const Host::AccountLeaderboardQuery query =
      allTimeFromFirst(Host::AccountPlayerScope::global, mScoreboardId, mRows);
  PlatformLib::PPtr<cAppleGetHighScoresProcess> self(this);
  loadBoard(query, [self](const std::vector<Host::AccountScore>& scores,
                          const std::vector<Host::AccountPlayer>& players) {
    // An empty player list, from no scores or from a failed players step, gives an empty board
    // rather than a null one, so OnStop still announces it.
    self->mResult = players.empty() ? emptyBoard() : storeRows(scores, players, true, nullptr);
    self->mState = kDone;
  });
  return false;
}

bool cAppleGetHighScoresProcess::OnStop(double) {
  const PlatformLeaderboardHooks& hooks = GetPlatformLeaderboardHooks();
  // The board is announced only when no error is set, a board exists and the hook is installed;
  // the process ends either way.
  if (!HasError() && !mResult.IsNull() && hooks.leaderboardLoaded != nullptr) {
    sLBDataInfo info;
    info.scoreboardId = mScoreboardId;
    info.kind = sLBDataInfo::kTopList;
    hooks.leaderboardLoaded(this, info, mResult.Get());
  }
  return true;
}

// Friends' lists ----------------------------------------------------------------

cAppleGetScoreOfFriendsProcess::cAppleGetScoreOfFriendsProcess(std::int32_t board)
    : GetScoreOfFriendsProcess(kProcessName, board) {}

// Unlike the top list, waiting ignores errors: the process ends only after the answer arrives,
// which matches OnCancel returning false while waiting.
bool cAppleGetScoreOfFriendsProcess::OnWork(double) {
  if (mState == kWaiting) return false;
  if (mState == kDone) return true;
  mState = kWaiting;
  const Host::AccountLeaderboardQuery query =
      allTimeFromFirst(Host::AccountPlayerScope::friendsOnly, mScoreboardId, kPlaces);
  PlatformLib::PPtr<cAppleGetScoreOfFriendsProcess> self(this);
  loadBoard(query, [self](const std::vector<Host::AccountScore>& scores,
                          const std::vector<Host::AccountPlayer>& players) {
    if (players.empty()) {
      self->mResult = emptyBoard();
      // mFriends is cleared on this path too, so ids from an earlier answer do not survive an
      // empty one.
      self->mFriends.resize(0);
    } else {
      self->mResult = storeRows(scores, players, false, &self->mFriends);
    }
    self->mState = kDone;
  });
  return false;
}

bool cAppleGetScoreOfFriendsProcess::OnStop(double) {
  const PlatformLeaderboardHooks& hooks = GetPlatformLeaderboardHooks();
  if (!HasError() && !mResult.IsNull() && hooks.leaderboardLoaded != nullptr) {
    sLBDataInfo info;
    info.scoreboardId = mScoreboardId;
    info.kind = sLBDataInfo::kFriendsList;
    // The count is at most the cache's 128 rows, so keeping its low 8 bits loses nothing; for 100
    // friends the field is 100.
    info.friendCount = static_cast<std::uint8_t>(mResult->GetCount() & 0xFF);
    info.friendsTotal = mResult->GetTotal();
    info.friends = &mFriends;
    hooks.leaderboardLoaded(this, info, mResult.Get());
  }
  return true;
}

bool cAppleGetScoreOfFriendsProcess::OnCancel(double) { return mState != kWaiting; }

// Achievements --------------------------------------------------------------------

cAppleUnlockAchievement::cAppleUnlockAchievement(std::int32_t achievement)
    : cZaruvidUnlockAchievement(kProcessName, achievement) {}

// The first step asks the hook to unlock the achievement and sets kRequested; the second step ends
// the process. The request is skipped when the player is not authenticated or no hook is
// installed, and the process still ends with no error.
bool cAppleUnlockAchievement::OnWork(double) {
  if (mState == kRequested) return true;
  mState = kRequested;
  const PlatformLeaderboardHooks& hooks = GetPlatformLeaderboardHooks();
  if (Host::playerAccount().isAuthenticated() && hooks.unlockAchievement != nullptr) {
    hooks.unlockAchievement(mAchievementId);
  }
  return false;
}

cAppleCheckAchiProcess::cAppleCheckAchiProcess(std::int32_t achievement)
    : cZaruvidCheckAchiProcess(kProcessName, achievement) {}

// Finishes in one step. With no hook installed, the achievement reads as locked.
bool cAppleCheckAchiProcess::OnWork(double) {
  const PlatformLeaderboardHooks& hooks = GetPlatformLeaderboardHooks();
  mUnlocked = hooks.isAchievementUnlocked != nullptr && hooks.isAchievementUnlocked(mAchievementId);
  return true;
}

// Player pictures ---------------------------------------------------------------

cAppleAvatarTextureProcess::cAppleAvatarTextureProcess(const PlatformLib::OnlineID& player,
                                                       const Jy::SharedPointer<TextureObject>& texture)
    : Process(kProcessName, true), mPlayer(player), mTexture(texture) {}

// The top three bytes of the id multiplied by a fixed 64-bit constant colour the ground, so a
// given id always draws the same picture. With kPhotoEdge 32 the disc is centred at (16, 16) with
// radius 12: pixel (16, 16) is inside (0 < 144) and corner (0, 0) is outside (512). Disc channels
// are 255 - ground/2, so id 0 gives a black ground and a white disc.
Jy::PlaneTexture* cAppleAvatarTextureProcess::DrawPhoto(std::int64_t player) {
  const auto bits = static_cast<std::uint64_t>(player) * 0x9E3779B97F4A7C15ull;
  const std::uint8_t ground[3] = {static_cast<std::uint8_t>(bits >> 56),
                                  static_cast<std::uint8_t>(bits >> 48),
                                  static_cast<std::uint8_t>(bits >> 40)};
  auto* photo = new Jy::PlaneTexture();
  // The loop below writes four bytes per pixel at 4 * (y * kPhotoEdge + x), so it depends on
  // R8G8B8A8 rows packed without padding.
  std::uint8_t* pixels = photo->createPixels(kPhotoEdge, kPhotoEdge, Jy::PixelFormat::R8G8B8A8, 1);
  const std::int32_t middle = kPhotoEdge / 2;
  for (std::int32_t y = 0; y < kPhotoEdge; ++y) {
    for (std::int32_t x = 0; x < kPhotoEdge; ++x) {
      const std::int32_t dx = x - middle;
      const std::int32_t dy = y - middle;
      const bool disc = dx * dx + dy * dy < (middle * 3 / 4) * (middle * 3 / 4);
      std::uint8_t* pixel = pixels + 4 * (y * kPhotoEdge + x);
      for (int c = 0; c < 3; ++c)
        pixel[c] = disc ? static_cast<std::uint8_t>(255 - ground[c] / 2) : ground[c];
      pixel[3] = 255;
    }
  }
  return photo;
}

// The states run kStart, then kWaiting while the request is out, then kAnswered from the callback.
// The step after kAnswered ends the process, with kNoPlayer when the answer was empty or failed.
bool cAppleAvatarTextureProcess::OnWork(double) {
  if (mState == kAnswered) {
    if (mFailed) SetError(kNoPlayer);
    return true;
  }
  // While waiting, the process ends only if an error was already set.
  if (mState != kStart) return HasError();
  // kWaiting is set before the request so that an answer inside the call is not overwritten.
  // Example for the id built below: id 42 with empty text asks for "G:42".
  mState = kWaiting;
  // A friend's id keeps the platform's own text (its player id without the
  // prefix), whose number is no player number; other ids are the number.
  const std::string id =
      "G:" + (mPlayer.text.length > 0
                  ? std::string(mPlayer.text.data, static_cast<std::size_t>(mPlayer.text.length))
                  : std::to_string(static_cast<long long>(mPlayer.id)));
  PlatformLib::PPtr<cAppleAvatarTextureProcess> self(this);
  Host::playerAccount().loadPlayers(
      {id}, [self](const std::vector<Host::AccountPlayer>& players, const Host::AccountError& error) {
        self->mState = kAnswered;
        // An empty answer counts as a failure even without an error, so an unknown player ends the
        // process with kNoPlayer.
        if (players.empty() || error.failed) {
          self->mFailed = true;
          return;
        }
        // With no texture object, the answer only moves the state on.
        if (self->mTexture) self->mTexture->SetTexture(DrawPhoto(self->mPlayer.id));
      });
  return false;
}
