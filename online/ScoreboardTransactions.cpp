/*
 * Builds and parses the scoreboard service's messages as game server transactions. Each
 * CreateRequest sizes a send buffer, then writes the marker, its task byte and that task's fields.
 * ProcessResult, or a static reader, turns the reply payload into rows or friend pairs. Query
 * instances share one static timestamp: CreateRequest sets it and CanStart compares against it,
 * which spaces their requests more than a second apart. Names, data and counts are clamped to the
 * fixed arrays and count bytes. The readers check the bytes left before each group of fields, so a
 * short reply ends the read.
 */
#include "online/ScoreboardTransactions.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platformlib/core/Time.h"

namespace PlatformLib {

// ----------------------------------------------------------------------- query entry

bool GSSBQueryEntry::Read(ReadBuffer& in) {
  // rank, user id and the name's length byte; then score, group, value and
  // the data length byte.
  if (in.GetRemaining() < 22) return false;
  rank = in.ReadUInt32();
  userID = in.ReadUInt64();
  const std::int32_t fullName = in.ReadUInt8();
  // The whole name must be present, even when only its first kMaxNameBytes are kept.
  if (in.GetRemaining() < fullName) return false;
  // E.g. a length byte of 80 keeps 64 bytes in name, and the next line skips the other 16 so the
  // reader lands on the score.
  nameLength = std::min(fullName, kMaxNameBytes);
  in.Read(nameLength, name);
  in.SetPosition(in.GetPosition() + fullName - nameLength);
  // Score 8, group 4, value 8 and the data length byte 1.
  if (in.GetRemaining() < 21) return false;
  score = in.ReadUInt64();
  scoreGroup = in.ReadInt32();
  // Big-endian like every other number of the server.
  value = std::bit_cast<double>(in.ReadUInt64());
  const std::int32_t fullData = in.ReadUInt8();
  dataLength = std::min(fullData, kMaxDataBytes);
  // Only the kept bytes are checked here; the dropped tail and the u16 extra-data length are
  // checked together below.
  if (in.GetRemaining() < dataLength) return false;
  in.Read(dataLength, data);
  // What does not fit is skipped as far as the reply has it; the extra-data
  // length after it must then be there.
  if (in.GetRemaining() < fullData - dataLength + 2) return false;
  in.SetPosition(in.GetPosition() + fullData - dataLength);
  const std::int32_t extra = in.ReadUInt16();
  if (in.GetRemaining() < extra) return false;
  // A zero length leaves a null buffer rather than an empty one.
  mExtraData = extra > 0 ? in.Read(extra) : PPtr<DataBuffer>();
  return true;
}

// ----------------------------------------------------------------------- query

double GSScoreboardQueryTransaction::m_LastQueryTimeStamp = 0.0;

GSScoreboardQueryTransaction::GSScoreboardQueryTransaction(PPtr<GameServerTransactionManager> manager,
                                                           eScoreboardTaskType task,
                                                           std::int32_t scoreboardID, std::uint64_t userID,
                                                           std::int32_t firstRank, std::int32_t count,
                                                           std::int32_t scoreGroup, std::uint32_t queryOption)
    : GameServerTransaction(manager, kScoreboardService, Jy::PureString("GSScoreboardQueryTransaction"), 0,
                            true, true),
      mTask(task),
      mScoreboardID(static_cast<std::uint32_t>(scoreboardID)),
      mUserID(userID),
      mFirstRank(firstRank),
      mCount(count),
      mScoreGroup(scoreGroup),
      mQueryOption(static_cast<std::uint8_t>(queryOption)) {}

// The stamp is static, so this needs strictly more than kMinQueryIntervalSec since the last
// request of any instance.
bool GSScoreboardQueryTransaction::CanStart() {
  return Time::GetSeconds() - m_LastQueryTimeStamp > kMinQueryIntervalSec;
}

PPtr<WriteBuffer> GSScoreboardQueryTransaction::CreateRequest() {
  // Marker and task bytes, then the 4-byte scoreboard id; each case adds its fields plus the
  // trailing option byte, e.g. a range query totals 2 + 4 + 13 = 19 bytes. The writes below must
  // match these counts case by case.
  std::int32_t size = 2 + 4;
  switch (mTask) {
    case SBTaskQueryRange:
      size += 4 + 4 + 4 + 1;
      break;
    case SBTaskQueryUser:
      size += 8 + 1;
      break;
    case SBTaskQueryFriends:
      size += 4 + 1;
      break;
    default:
      // Count and group for every other task, such as the count query.
      size += 4 + 4 + 1;
      break;
  }
  PPtr<WriteBuffer> buffer = CreateSpecSendBuffer(GSTransactionRequest, kScoreboardService, size);
  // Stamped before the null check, so a request whose buffer could not be made still holds other
  // queries back.
  m_LastQueryTimeStamp = Time::GetSeconds();
  if (buffer.IsNull()) return buffer;
  buffer->WriteUInt8(kScoreboardRequestMarker);
  buffer->WriteUInt8(mTask);
  buffer->WriteUInt32(mScoreboardID);
  switch (mTask) {
    case SBTaskQueryRange:
      buffer->WriteUInt32(static_cast<std::uint32_t>(mFirstRank));
      buffer->WriteUInt32(static_cast<std::uint32_t>(mCount));
      buffer->WriteInt32(mScoreGroup);
      break;
    case SBTaskQueryUser:
      buffer->WriteUInt64(mUserID);
      break;
    case SBTaskQueryFriends:
      buffer->WriteInt32(mScoreGroup);
      break;
    default:
      buffer->WriteUInt32(static_cast<std::uint32_t>(mCount));
      buffer->WriteInt32(mScoreGroup);
      break;
  }
  // Only the low byte of the constructor's option reaches the wire.
  buffer->WriteUInt8(mQueryOption);
  return buffer;
}

void GSScoreboardQueryTransaction::ProcessResult(ReadBuffer& data) {
  // Rows are appended to mEntries, so replies processed by the same transaction add up.
  ReadEntries(data, mEntries, mHasTrailer, mTrailer);
}

void GSScoreboardQueryTransaction::ReadEntries(ReadBuffer& data,
                                               std::vector<std::unique_ptr<GSSBQueryEntry>>& entries,
                                               bool& hasTrailer, std::uint32_t& trailer) {
  // An empty payload leaves the list and the trailer as they were.
  if (data.GetRemaining() < 1) return;
  const std::int32_t count = data.ReadUInt8();
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<GSSBQueryEntry> entry(new GSSBQueryEntry);
    // A row that fails to read is discarded but still counts toward the reply's count.
    if (!entry->Read(data)) continue;
    // Replies that together bring more than the list holds: the first ones
    // stay, the rest is read past.
    if (static_cast<std::int32_t>(entries.size()) < kMaxEntries) entries.push_back(std::move(entry));
  }
  // Four bytes left after the rows are taken as the trailer; fewer leave hasTrailer untouched
  // rather than setting it false.
  if (data.GetRemaining() >= 4) {
    trailer = data.ReadUInt32();
    hasTrailer = true;
  }
}

// ----------------------------------------------------------------------- set score

GSSetScoreTransaction::GSSetScoreTransaction(PPtr<GameServerTransactionManager> manager,
                                             std::int32_t scoreboardID, std::uint64_t userID,
                                             std::uint64_t score, std::int32_t scoreGroup,
                                             PPtr<DataBuffer> data)
    : GameServerTransaction(manager, kScoreboardService, Jy::PureString("GSSetScore"), 0, true, true),
      mScoreboardID(static_cast<std::uint32_t>(scoreboardID)),
      mUserID(userID),
      mScore(score),
      mScoreGroup(scoreGroup),
      mData(data) {
  // Cuts the caller's buffer itself, which the PPtr shares, so every holder sees the shorter data.
  if (!mData.IsNull() && mData->GetLength() > kMaxDataBytes) mData->SetLength(kMaxDataBytes);
}

PPtr<WriteBuffer> GSSetScoreTransaction::CreateRequest() {
  // Clamped again so the length always fits the single length byte and the size below.
  const std::int32_t dataLength = mData.IsNull() ? 0 : std::min(mData->GetLength(), kMaxDataBytes);
  PPtr<WriteBuffer> buffer =
      CreateSpecSendBuffer(GSTransactionRequest, kScoreboardService, 2 + 4 + 8 + 8 + 4 + 1 + dataLength);
  if (buffer.IsNull()) return buffer;
  buffer->WriteUInt8(kScoreboardRequestMarker);
  buffer->WriteUInt8(SBTaskSetScore);
  buffer->WriteUInt32(mScoreboardID);
  buffer->WriteUInt64(mUserID);
  buffer->WriteUInt64(mScore);
  buffer->WriteInt32(mScoreGroup);
  buffer->WriteUInt8(static_cast<std::uint8_t>(dataLength));
  if (dataLength > 0) buffer->Write(mData->GetData(), dataLength);
  return buffer;
}

// ----------------------------------------------------------------------- update friends

GSUpdateFriendsTransaction::GSUpdateFriendsTransaction(PPtr<GameServerTransactionManager> manager,
                                                       eGameServerAuthenticationType type,
                                                       const Jy::DynamicArray<Jy::String>& friends)
    : GameServerTransaction(manager, kScoreboardService, Jy::PureString("GSUpdateFriends"), 0, true, true),
      mType(type) {
  // The names are copied, so the caller's array may change after the transaction is made.
  for (std::int32_t i = 0; i < friends.count; ++i) mFriends.add(friends[i]);
}

PPtr<WriteBuffer> GSUpdateFriendsTransaction::CreateRequest() {
  // At most 255 names, so the count fits its byte.
  const std::int32_t sent = std::min(mFriends.count, kMaxFriends);
  std::int32_t size = 2 + 1 + 1;
  // Each name is budgeted as a length byte plus at most 255 bytes; e.g. names of 5 and 300 bytes
  // give 4 + 6 + 256 = 266.
  for (std::int32_t i = 0; i < sent; ++i) size += 1 + std::min(mFriends[i].length, 255);
  PPtr<WriteBuffer> buffer = CreateSpecSendBuffer(GSTransactionRequest, kScoreboardService, size);
  if (buffer.IsNull()) return buffer;
  buffer->WriteUInt8(kScoreboardRequestMarker);
  buffer->WriteUInt8(SBTaskUpdateFriends);
  buffer->WriteUInt8(static_cast<std::uint8_t>(static_cast<std::int32_t>(mType)));
  buffer->WriteUInt8(static_cast<std::uint8_t>(sent));
  for (std::int32_t i = 0; i < sent; ++i) buffer->WriteJyString1L(mFriends[i]);
  return buffer;
}

void GSUpdateFriendsTransaction::ReadFriendIDs(ReadBuffer& data, std::vector<GSFriendID>& out) {
  if (data.GetRemaining() < 1) return;
  // Each pair takes 10 bytes (a u16 and a u64), so the count is bounded by what the payload holds;
  // e.g. a count of 5 with 34 bytes of pairs reads 3.
  const std::int32_t count = std::min<std::int32_t>(data.ReadUInt8(), data.GetRemaining() / 10);
  for (std::int32_t i = 0; i < count; ++i) {
    GSFriendID id;
    id.value = data.ReadUInt16();
    id.userID = data.ReadUInt64();
    // Appends; out is not cleared first.
    out.push_back(id);
  }
}

}  // namespace PlatformLib
