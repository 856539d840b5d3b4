#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "online/GameServerNames.h"
#include "online/GameServerTransaction.h"
#include "platformlib/core/ObjectPool.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

// The game server's scoreboard service 'S': ranked queries, score
// submissions and the upload of the player's friends. Every request starts
// with the byte 6 and the task; scoreboard ids on the wire are the absolute
// values of the game's ids.

namespace PlatformLib {

enum eScoreboardTaskType : std::uint8_t {
  SBTaskUpdateFriends = 0,
  SBTaskSetScore = 1,
  SBTaskQueryRange = 2,
  SBTaskQueryUser = 3,
  SBTaskQueryFriends = 4,
  SBTaskQueryCount = 5,
};

constexpr char kScoreboardService = 'S';
constexpr std::uint8_t kScoreboardRequestMarker = 6;
// The score group every query and the end of a game use: all groups.
constexpr std::int32_t kAllScoreGroups = static_cast<std::int32_t>(0x80000000u);
constexpr std::uint8_t kDefaultQueryOption = 5;

// One row of a query reply. Name and data keep at most 64 bytes each.
class GSSBQueryEntry : public PooledObject<GSSBQueryEntry> {
 public:
  static constexpr std::int32_t kMaxNameBytes = 64;
  static constexpr std::int32_t kMaxDataBytes = 64;

  std::uint32_t rank = 0;
  std::uint64_t userID = 0;
  std::int32_t nameLength = 0;
  char name[kMaxNameBytes] = {};
  std::uint64_t score = 0;
  std::int32_t scoreGroup = 0;
  double value = 0.0;
  std::int32_t dataLength = 0;
  std::uint8_t data[kMaxDataBytes] = {};

  // Reads one entry at the reader's position; false when the reply ends
  // inside it (the position is then somewhere inside the entry).
  bool Read(ReadBuffer& in);
  // Empty when the entry had no extra data.
  PPtr<DataBuffer> GetExtraData() const { return mExtraData; }

 private:
  PPtr<DataBuffer> mExtraData;
};

// A 16-bit value the server pairs with a friend's user id.
struct GSFriendID {
  std::uint16_t value = 0;
  std::uint64_t userID = 0;
};

// Ranked rows of one scoreboard (tasks 2 to 5). Queries of every instance
// keep at least kMinQueryIntervalSec between their requests.
class GSScoreboardQueryTransaction final : public GameServerTransaction {
 public:
  static constexpr double kMinQueryIntervalSec = 1.0;
  // What one reply's count byte can say; later replies add to the list up to
  // this many as well.
  static constexpr std::int32_t kMaxEntries = 255;

  GSScoreboardQueryTransaction(PPtr<GameServerTransactionManager> manager, eScoreboardTaskType task,
                               std::int32_t scoreboardID, std::uint64_t userID, std::int32_t firstRank,
                               std::int32_t count, std::int32_t scoreGroup, std::uint32_t queryOption);

  std::int32_t GetEntryCount() const { return static_cast<std::int32_t>(mEntries.size()); }
  const GSSBQueryEntry& GetEntry(std::int32_t index) const {
    return *mEntries[static_cast<std::size_t>(index)];
  }
  const std::vector<std::unique_ptr<GSSBQueryEntry>>& GetEntries() const { return mEntries; }
  // The u32 after the rows, when the reply had one.
  bool HasTrailer() const { return mHasTrailer; }
  std::uint32_t GetTrailer() const { return mTrailer; }

  // The time the last query request of any instance was made (0 at start).
  static double GetLastQueryTimeStamp() { return m_LastQueryTimeStamp; }
  // For a program (or a test) that starts its clock again.
  static void ResetQueryPacing() { m_LastQueryTimeStamp = 0.0; }

  // Reads a reply payload after the result byte into the entry list;
  // malformed rows are dropped one by one.
  static void ReadEntries(ReadBuffer& data, std::vector<std::unique_ptr<GSSBQueryEntry>>& entries,
                          bool& hasTrailer, std::uint32_t& trailer);

 protected:
  bool CanStart() override;
  PPtr<WriteBuffer> CreateRequest() override;
  void ProcessResult(ReadBuffer& data) override;

 private:
  static double m_LastQueryTimeStamp;

  eScoreboardTaskType mTask;
  std::uint32_t mScoreboardID;
  std::uint64_t mUserID;
  std::int32_t mFirstRank;
  std::int32_t mCount;
  std::int32_t mScoreGroup;
  std::uint8_t mQueryOption;
  std::vector<std::unique_ptr<GSSBQueryEntry>> mEntries;
  bool mHasTrailer = false;
  std::uint32_t mTrailer = 0;
};

// One score to a scoreboard. Data beyond kMaxDataBytes is cut off the given
// buffer itself when the transaction is made.
class GSSetScoreTransaction final : public GameServerTransaction {
 public:
  static constexpr std::int32_t kMaxDataBytes = 64;

  GSSetScoreTransaction(PPtr<GameServerTransactionManager> manager, std::int32_t scoreboardID,
                        std::uint64_t userID, std::uint64_t score, std::int32_t scoreGroup,
                        PPtr<DataBuffer> data);

 protected:
  PPtr<WriteBuffer> CreateRequest() override;
  void ProcessResult(ReadBuffer&) override {}

 private:
  std::uint32_t mScoreboardID;
  std::uint64_t mUserID;
  std::uint64_t mScore;
  std::int32_t mScoreGroup;
  PPtr<DataBuffer> mData;
};

// The player's friends (platform ids of one account type); the server
// answers with the friends it knows.
class GSUpdateFriendsTransaction final : public GameServerTransaction {
 public:
  static constexpr std::int32_t kMaxFriends = 255;

  GSUpdateFriendsTransaction(PPtr<GameServerTransactionManager> manager, eGameServerAuthenticationType type,
                             const Jy::DynamicArray<Jy::String>& friends);

  const std::vector<GSFriendID>& GetFriendIDs() const { return mFriendIDs; }

  // Reads a reply payload: the count, then as many pairs as the bytes hold.
  static void ReadFriendIDs(ReadBuffer& data, std::vector<GSFriendID>& out);

 protected:
  PPtr<WriteBuffer> CreateRequest() override;
  void ProcessResult(ReadBuffer& data) override { ReadFriendIDs(data, mFriendIDs); }

 private:
  eGameServerAuthenticationType mType;
  Jy::DynamicArray<Jy::String> mFriends;
  std::vector<GSFriendID> mFriendIDs;
};

}  // namespace PlatformLib
