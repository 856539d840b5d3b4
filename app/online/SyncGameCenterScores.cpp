/*
 * Copies the signed-in player's score from four platform leaderboards to the game server, one
 * board at a time. OnWork is polled and moves through a state machine: Query asks the platform for
 * scores, and the asynchronous answer arrives through OnScores. A score above zero goes to Submit,
 * which starts a score transaction; Submitted then waits for that transaction. A failure parks the
 * sync in Wait, which counts down the retry timer and then queries the same board again. mSelf and
 * the Singleton instance keep the sync reachable until Forget clears them.
 */
#include "app/online/SyncGameCenterScores.h"

#include <string>
#include <vector>

#include "app/online/GameCenter.h"
#include "host/account/PlayerAccountService.h"
#include "online/GameServer.h"
#include "online/ScoreboardTransactions.h"
#include "online/VELMORGameServer.h"

cJXSyncGameCenterToGameServerProcess::cJXSyncGameCenterToGameServerProcess()
    : Process(Jy::PureString(kProcessName), true) {
  mSelf = this;
  // The boards are visited in this order, and mIndex walks them; only kExtraDataBoard gets the
  // extra data buffer in Submit.
  for (std::int32_t board : {-26, -28, -30, kExtraDataBoard}) mBoards.add(board);
}

cJXSyncGameCenterToGameServerProcess::~cJXSyncGameCenterToGameServerProcess() {
  // The instance pointer is cleared only if it still names this sync, so a newer sync made after
  // Forget stays registered.
  if (sInstance == this) sInstance = nullptr;
}

void cJXSyncGameCenterToGameServerProcess::Forget() {
  if (sInstance == nullptr) return;
  // The local pointer is taken before sInstance and mSelf are cleared, so Cancel and the clearing
  // of mSelf still reach the sync through it.
  PlatformLib::PPtr<cJXSyncGameCenterToGameServerProcess> sync(sInstance);
  sInstance = nullptr;
  // Cancel is called only for a sync that is still running.
  if (sync->GetState() != PlatformLib::eProcessState::Finished) sync->Cancel();
  sync->mSelf = nullptr;
}

void cJXSyncGameCenterToGameServerProcess::OnFinished() {
  // Once per run: the finished sync stays the instance, so Get does not
  // start another.
  mScoreTransaction = nullptr;
}

PlatformLib::PPtr<PlatformLib::DataBuffer> cJXSyncGameCenterToGameServerProcess::MakeExtraData() {
  PlatformLib::PPtr<PlatformLib::DataBuffer> data(new PlatformLib::DataBuffer(kExtraDataBytes));
  std::uint8_t* bytes = data->GetData();
  const std::uint16_t words[] = {1, 1, 6, 50};
  for (int i = 0; i < 4; ++i) {
    // Each word is written low byte first, whatever the host's byte order; 50, for example,
    // becomes bytes[6] = 50 and bytes[7] = 0.
    bytes[i * 2] = static_cast<std::uint8_t>(words[i] & 0xFF);
    bytes[i * 2 + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  // Bytes 8 to 11 are zeroed explicitly.
  for (int i = 8; i < kExtraDataBytes; ++i) bytes[i] = 0;
  return data;
}

void cJXSyncGameCenterToGameServerProcess::OnScores(bool found, std::int64_t score) {
  // An answer that arrives outside Queried (after Forget or a cancel, for example) changes
  // nothing.
  if (mState != Queried) return;
  if (!found) {
    mRetryTimer = kRetrySeconds;
    mState = Wait;
    return;
  }
  mScore = score;
  // A score of 0 or below is not submitted; the sync moves straight on to the next board.
  mState = score > 0 ? Submit : Next;
}

bool cJXSyncGameCenterToGameServerProcess::OnWork(double dt) {
  switch (mState) {
    case Wait:
      // The timer counts down in seconds of frame time; at 60 frames per second, 30 s takes about
      // 1800 calls.
      mRetryTimer -= static_cast<float>(dt);
      if (mRetryTimer <= 0.0f) {
        mRetryTimer = kRetrySeconds;
        mState = Query;
      }
      break;
    case Query: {
      Host::PlayerAccountService& account = Host::playerAccount();
      const Jy::String category = GameCenter::convertLB(mBoards[mIndex]);
      // With no signed-in player or no platform category for the board, the same board is tried
      // again after the retry delay.
      if (!account.isAuthenticated() || category.length == 0) {
        mRetryTimer = kRetrySeconds;
        mState = Wait;
        break;
      }
      Host::AccountLeaderboardQuery query;
      query.playerScope = Host::AccountPlayerScope::friendsOnly;
      query.timeScope = Host::AccountTimeScope::allTime;
      query.category.assign(category.data, static_cast<std::size_t>(category.length));
      query.rangeStart = 1;
      // Only the first 100 friends' all-time entries are fetched, so a player who is not among
      // them counts as not found and the board is retried.
      query.rangeLength = 100;
      mState = Queried;
      // The query number is captured so that the callback can drop the answer of an older query.
      const std::int32_t asked = ++mQuery;
      const std::string me = account.playerId();
      PlatformLib::PPtr<cJXSyncGameCenterToGameServerProcess> self(this);
      account.loadScores(query, [self, asked, me](const std::vector<Host::AccountScore>& scores,
                                                  const Host::AccountError& error) {
        if (asked != self->mQuery) return;
        // The player's own place on the board, when the board lists it.
        for (const Host::AccountScore& score : scores) {
          // A failed load reports not found, even if the failed answer lists the player.
          if (!error.failed && score.playerId == me) {
            self->OnScores(true, score.value);
            return;
          }
        }
        self->OnScores(false, 0);
      });
      break;
    }
    // Nothing happens here; the state changes only when the callback calls OnScores.
    case Queried:
      break;
    case Submit: {
      // The previous board's buffer is dropped, so only kExtraDataBoard sends extra data.
      mExtraData = nullptr;
      const std::int32_t board = mBoards[mIndex];
      if (board == kExtraDataBoard) mExtraData = MakeExtraData();
      mScoreTransaction = new PlatformLib::GSSetScoreTransaction(
          PlatformLib::GameServer::Get()->GetTransactionManager(),
          cVELMORGameServer::ConvertScoreboardID(board), gVELMORGameServer.GetUserID(),
          static_cast<std::uint64_t>(mScore), 0, mExtraData);
      mScoreTransaction->Start();
      mState = Submitted;
      break;
    }
    case Submitted:
      if (mScoreTransaction->GetState() != PlatformLib::eProcessState::Finished) break;
      // After an error the sync waits and then queries the board again, rather than resending the
      // old score.
      if (mScoreTransaction->HasError()) {
        mRetryTimer = kRetrySeconds;
        mState = Wait;
      } else {
        mState = Next;
      }
      mScoreTransaction = nullptr;
      break;
    case Next:
      // The sync returns true once every board is done, as the default case does for any other
      // state value.
      if (++mIndex >= mBoards.count) return true;
      mState = Query;
      break;
    default:
      return true;
  }
  return false;
}
