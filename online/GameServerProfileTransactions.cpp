/*
 * Builds the requests of the profile service and reads its replies back into the transaction
 * objects. The shared CreateRequest asks the subclass for GetPayloadSize, has a send buffer of
 * that size made, then lets WritePayload fill it, so each subclass's size must equal the bytes its
 * WritePayload writes. Each payload starts with the marker and operation bytes written by
 * WriteHead. Replies reach ProcessResult, which hands the bytes to a free Read...Reply function
 * and passes any code other than GSErrorOK to SetError. ProfileRequestTransaction owns
 * heap-allocated items that must all be created before the request is built; their results are
 * read back by position.
 */
#include "online/GameServerProfileTransactions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "online/GameServer.h"

namespace PlatformLib {

namespace {

// Bytes a text takes with a one- or two-byte length in front (cut as the
// writer cuts it).
std::int32_t Size1L(const Jy::PureString& text) { return 1 + std::min(text.length, 255); }
// A 300-byte text counts as 1 + 255 = 256 in Size1L, and a 70000-byte text as 2 + 65535 = 65537
// here.
std::int32_t Size2L(const Jy::PureString& text) { return 2 + std::min(text.length, 65535); }

// These two bytes are why every GetPayloadSize below starts from 2.
void WriteHead(WriteBuffer& buffer, eProfileOperation operation) {
  buffer.WriteUInt8(kProfileRequestMarker);
  buffer.WriteUInt8(operation);
}

// The narrowing cast keeps only the low byte of the enum value.
std::uint8_t TypeByte(eGameServerAuthenticationType type) {
  return static_cast<std::uint8_t>(static_cast<std::int32_t>(type));
}

// A length-prefixed text whose declared length must fit the bytes left.
bool ReadCounted(ReadBuffer& data, std::int32_t prefix, Jy::String& out) {
  // The prefix bytes must be there before the length can be read from them.
  if (data.GetRemaining() < prefix) return false;
  const std::int32_t length = prefix == 1 ? data.ReadUInt8() : data.ReadUInt16();
  // The prefix has already been consumed when this fails. With a 1-byte prefix of 5 and 3 bytes
  // left, the function returns false.
  if (length > data.GetRemaining()) return false;
  // The text is taken from the bytes right after the prefix, and the position then moves past
  // them.
  out.set(reinterpret_cast<const char*>(data.GetData()) + data.GetPosition(), length);
  data.SetPosition(data.GetPosition() + length);
  return true;
}

// A NUL-terminated text that must end inside the reply.
bool ReadTerminated(ReadBuffer& data, Jy::PureString& out) {
  const std::int32_t remaining = data.GetRemaining();
  // An exhausted reply fails here, so memchr is never given a zero size.
  if (remaining <= 0) return false;
  const char* start = reinterpret_cast<const char*>(data.GetData()) + data.GetPosition();
  const void* end = std::memchr(start, 0, static_cast<std::size_t>(remaining));
  if (end == nullptr) return false;
  // The length excludes the NUL, and the position skips it too: for "12\0" the length is 2 and the
  // position advances by 3.
  const std::int32_t length = static_cast<std::int32_t>(static_cast<const char*>(end) - start);
  out = Jy::PureString(start, length);
  data.SetPosition(data.GetPosition() + length + 1);
  return true;
}

// A whole signed 64-bit number as the server writes it; checked first, since
// the plain conversion stops the program on what the server may send.
bool ParseInteger(const Jy::PureString& text, long long& value) {
  // An empty text is rejected before isS64 is asked about it.
  if (text.length == 0 || !text.isS64()) return false;
  // The whole-text check lets a number beyond 64 bits through, saturated.
  const std::string copy(text.data, static_cast<std::size_t>(text.length));
  // errno is reset so that ERANGE can only come from this call.
  errno = 0;
  // Base 0 accepts decimal, a 0x prefix for hexadecimal and a leading 0 for octal.
  const long long parsed = std::strtoll(copy.c_str(), nullptr, 0);
  // On overflow strtoll returns the saturated limit and sets ERANGE; that value is refused rather
  // than kept.
  if (errno == ERANGE) return false;
  value = parsed;
  return true;
}

Jy::String Decimal(long long value) {
  // The longest long long, -9223372036854775808, is 20 characters plus the NUL, so 24 bytes always
  // suffice.
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%lld", value);
  // snprintf returns the count of characters written without the NUL, and that count becomes the
  // text length.
  return Jy::String(Jy::PureString(digits, n));
}

}  // namespace

// ----------------------------------------------------------------------- common part

GameServerProfileTransaction::GameServerProfileTransaction(PPtr<GameServerTransactionManager> manager,
                                                           const char* name, std::uint64_t key,
                                                           bool requiresSignin)
    : GameServerTransaction(TransactionManagerOr(manager), kProfileService, Jy::PureString(name), key,
                            requiresSignin, true) {}

PPtr<WriteBuffer> GameServerProfileTransaction::CreateRequest() {
  // When no buffer can be made, nothing is written and the null pointer goes back to the caller.
  PPtr<WriteBuffer> buffer = CreateSpecSendBuffer(GSTransactionRequest, kProfileService, GetPayloadSize());
  if (!buffer.IsNull()) WritePayload(*buffer);
  return buffer;
}

// ----------------------------------------------------------------------- set user name

GameServerSetUserName::GameServerSetUserName(const Jy::PureString& name,
                                             PPtr<GameServerTransactionManager> manager)
    : GameServerProfileTransaction(manager, "GameServerSetUserNameTransaction", 0, false), mName(name) {}

// The head takes 2 bytes, the length byte 1, and the name at most 255 bytes.
std::int32_t GameServerSetUserName::GetPayloadSize() const { return 2 + Size1L(mName); }

void GameServerSetUserName::WritePayload(WriteBuffer& buffer) const {
  WriteHead(buffer, ProfileOpSetUserName);
  buffer.WriteJyString1L(mName);
}

// The reply's bytes are not read; only the name that was sent is applied, and only when a
// connection exists.
void GameServerSetUserName::ProcessResult(ReadBuffer&) {
  GameServerConnection* connection = GetConnection();
  if (connection != nullptr) connection->SetUserName(mName);
}

// ----------------------------------------------------------------------- set unique id

GameServerSetUserUniqueID::GameServerSetUserUniqueID(eGameServerAuthenticationType type,
                                                     const Jy::PureString& uniqueID, bool link,
                                                     PPtr<GameServerTransactionManager> manager)
    : GameServerProfileTransaction(manager, "SetUserUniqueIDTransaction", 0, true),
      mType(type),
      mUniqueID(uniqueID),
      mLink(link) {}

// The parts are head, type byte, 2-byte-prefixed id and link byte; a 10-byte id gives 2 + 1 + 12 +
// 1 = 16.
std::int32_t GameServerSetUserUniqueID::GetPayloadSize() const { return 2 + 1 + Size2L(mUniqueID) + 1; }

void GameServerSetUserUniqueID::WritePayload(WriteBuffer& buffer) const {
  WriteHead(buffer, ProfileOpSetUserUniqueID);
  buffer.WriteUInt8(TypeByte(mType));
  buffer.WriteJyString2L(mUniqueID);
  buffer.WriteUInt8(mLink ? 1 : 0);
}

// ----------------------------------------------------------------------- user info

GameServerGetUserInfoByUniqueID::GameServerGetUserInfoByUniqueID(eGameServerAuthenticationType type,
                                                                 const Jy::PureString& uniqueID,
                                                                 eUniqueIDListFormat format,
                                                                 PPtr<GameServerTransactionManager> manager)
    : GameServerProfileTransaction(manager, "GetUserInfoByUniqueIDTransaction", 0, true), mType(type) {
  // Only the Common format wraps the id; the size and the write both use mSentID, so they agree
  // either way.
  if (format == UniqueIDListFormatCommon) {
    mSentID.format(Jy::PureString("{\"Common\":\"%n\"}"), uniqueID);
  } else {
    mSentID = uniqueID;
  }
}

std::int32_t GameServerGetUserInfoByUniqueID::GetPayloadSize() const { return 2 + 1 + Size2L(mSentID); }

void GameServerGetUserInfoByUniqueID::WritePayload(WriteBuffer& buffer) const {
  WriteHead(buffer, ProfileOpGetUserInfoByUniqueID);
  buffer.WriteUInt8(TypeByte(mType));
  buffer.WriteJyString2L(mSentID);
}

void GameServerGetUserInfoByUniqueID::ProcessResult(ReadBuffer& data) {
  // The out-parameters change only when the whole reply was read.
  const std::int32_t result = ReadUserInfoReply(data, mUserID, mUserName);
  if (result != GSErrorOK) SetError(result);
}

std::int32_t ReadUserInfoReply(ReadBuffer& data, std::uint64_t& userID, Jy::String& userName) {
  // The 9 bytes are the 8-byte id plus the name's 1-byte length prefix.
  if (data.GetRemaining() < 9) return GSErrorInvalidPacket;
  const std::uint64_t id = data.ReadUInt64();
  Jy::String name;
  if (!ReadCounted(data, 1, name)) return GSErrorInvalidPacket;
  // Both values are assigned only after both parts were read, so a short reply leaves the earlier
  // values.
  userID = id;
  userName = name;
  return GSErrorOK;
}

// ----------------------------------------------------------------------- unique-id list

GameServerGetUserUniqueIDList::GameServerGetUserUniqueIDList(PPtr<GameServerTransactionManager> manager)
    : GameServerProfileTransaction(manager, "GetUserUniqueIDListTransaction", 0, true) {}

// The payload is the 2-byte head alone, which matches GetPayloadSize returning 2.
void GameServerGetUserUniqueIDList::WritePayload(WriteBuffer& buffer) const {
  WriteHead(buffer, ProfileOpGetUserUniqueIDList);
}

void GameServerGetUserUniqueIDList::ProcessResult(ReadBuffer& data) {
  const std::int32_t result = ReadUniqueIDListReply(data, mIDs);
  if (result != GSErrorOK) SetError(result);
}

std::int32_t ReadUniqueIDListReply(ReadBuffer& data, std::vector<UserUniqueID>& ids) {
  // The list is cleared first; on a failure part-way through, the entries read so far stay in it.
  ids.clear();
  if (data.GetRemaining() < 1) return GSErrorInvalidPacket;
  const std::int32_t count = data.ReadUInt8();
  // A record takes at least two bytes: no more room is made than the reply
  // could fill.
  ids.reserve(static_cast<std::size_t>(std::min(count, data.GetRemaining() / 2)));
  for (std::int32_t i = 0; i < count; ++i) {
    // Each record needs at least its type byte and its 1-byte length prefix.
    if (data.GetRemaining() < 2) return GSErrorInvalidPacket;
    UserUniqueID entry;
    entry.type = static_cast<eGameServerAuthenticationType>(data.ReadUInt8());
    if (!ReadCounted(data, 1, entry.id)) return GSErrorInvalidPacket;
    ids.push_back(entry);
  }
  return GSErrorOK;
}

// ----------------------------------------------------------------------- account operations

GameServerAccountTransaction::GameServerAccountTransaction(PPtr<GameServerTransactionManager> manager,
                                                           const char* name, eProfileOperation operation,
                                                           eGameServerAuthenticationType type,
                                                           const Jy::PureString& uniqueID)
    : GameServerProfileTransaction(manager, name, 0, false),
      mOperation(operation),
      mType(type),
      mUniqueID(uniqueID) {}

// This has the same layout as the set-name payload plus the type byte, with the id prefixed by 1
// byte.
std::int32_t GameServerAccountTransaction::GetPayloadSize() const { return 2 + 1 + Size1L(mUniqueID); }

void GameServerAccountTransaction::WritePayload(WriteBuffer& buffer) const {
  // The subclass picks the operation: 21 for the web token, 22 for deletion.
  WriteHead(buffer, mOperation);
  buffer.WriteUInt8(TypeByte(mType));
  buffer.WriteJyString1L(mUniqueID);
}

// ----------------------------------------------------------------------- web token

GameServerGetWebAuthenticationToken::GameServerGetWebAuthenticationToken(
    eGameServerAuthenticationType type, const Jy::PureString& uniqueID,
    PPtr<GameServerTransactionManager> manager)
    : GameServerAccountTransaction(manager, "GetWebAuthenticationToken", ProfileOpGetWebAuthenticationToken,
                                   type, uniqueID) {}

void GameServerGetWebAuthenticationToken::ProcessResult(ReadBuffer& data) {
  const std::int32_t result = ReadWebTokenReply(data, mToken);
  if (result != GSErrorOK) SetError(result);
}

std::int32_t ReadWebTokenReply(ReadBuffer& data, Jy::String& token) {
  if (data.GetRemaining() < 2) return GSErrorInvalidPacket;
  Jy::String read;
  // The token is assigned only when the whole 2-byte-prefixed text is present.
  if (!ReadCounted(data, 2, read)) return GSErrorInvalidPacket;
  token = read;
  return GSErrorOK;
}

// ----------------------------------------------------------------------- delete private data

GameServerDeletePrivateDataTransaction::GameServerDeletePrivateDataTransaction(
    eGameServerAuthenticationType type, const Jy::PureString& uniqueID,
    PPtr<GameServerTransactionManager> manager)
    : GameServerAccountTransaction(manager, "GameServerDeletePrivateData", ProfileOpDeletePrivateData, type,
                                   uniqueID) {}

// ----------------------------------------------------------------------- profile request items

std::int32_t ProfileRequestItemBase::DataSizeFor(const Jy::PureString& value, const Jy::PureString& low,
                                                 const Jy::PureString& high) const {
  // Flag, operation, type and overflow handling: one byte each.
  std::int32_t size = mName.length + 1 + value.length + 1 + 4;
  // With "coins" as the name, "0" as the value and no overflow handling, the size is 6 + 2 + 4 + 2
  // = 14.
  size += mOverflow != UserProfileOverflowNone ? low.length + 1 + high.length + 1 : 2;
  return size;
}

void ProfileRequestItemBase::WriteWith(WriteBuffer& buffer, const Jy::PureString& value,
                                       const Jy::PureString& low, const Jy::PureString& high) const {
  // The field order here must match what DataSizeFor counts: flag, operation, name, type, value,
  // limits or two zeros, overflow.
  buffer.WriteUInt8(mFlag ? 1 : 0);
  buffer.WriteUInt8(static_cast<std::uint8_t>(mOperation));
  buffer.WriteJyString(mName);
  buffer.WriteUInt8(GetType());
  buffer.WriteJyString(value);
  if (mOverflow != UserProfileOverflowNone) {
    buffer.WriteJyString(low);
    buffer.WriteJyString(high);
  } else {
    // Without limits, the two zero bytes take the place of both texts, as the 2 in DataSizeFor
    // counts.
    buffer.WriteUInt8(0);
    buffer.WriteUInt8(0);
  }
  buffer.WriteUInt8(static_cast<std::uint8_t>(mOverflow));
}

bool ProfileRequestItemBase::ReadTexts(ReadBuffer& data, Jy::PureString& oldText, Jy::PureString& newText) {
  // The reads stop at the first failure, leaving mResult unchanged, though the position may
  // already have moved.
  if (!ReadTerminated(data, oldText) || !ReadTerminated(data, newText) || data.GetRemaining() < 1)
    return false;
  mResult = data.ReadUInt8();
  return true;
}

std::int32_t ProfileRequestItemInt::GetDataSize() const {
  // The same Decimal texts are built for the size and for the write, so both agree; -42 becomes
  // "-42", counted as 3 + 1 bytes.
  return DataSizeFor(Decimal(mValue), Decimal(mLow), Decimal(mHigh));
}

void ProfileRequestItemInt::WriteInto(WriteBuffer& buffer) const {
  WriteWith(buffer, Decimal(mValue), Decimal(mLow), Decimal(mHigh));
}

bool ProfileRequestItemInt::Read(ReadBuffer& data) {
  Jy::PureString oldText, newText;
  if (!ReadTexts(data, oldText, newText)) return false;
  long long oldValue = 0, newValue = 0;
  // Both texts must parse before either value is stored, so the old and new values always change
  // together.
  if (!ParseInteger(oldText, oldValue) || !ParseInteger(newText, newValue)) return false;
  mOldValue = oldValue;
  mNewValue = newValue;
  return true;
}

std::int32_t ProfileRequestItemString::GetDataSize() const { return DataSizeFor(mValue, mLow, mHigh); }

void ProfileRequestItemString::WriteInto(WriteBuffer& buffer) const {
  WriteWith(buffer, mValue, mLow, mHigh);
}

bool ProfileRequestItemString::Read(ReadBuffer& data) {
  Jy::PureString oldText, newText;
  if (!ReadTexts(data, oldText, newText)) return false;
  // Text items accept any terminated text, so only the reads in ReadTexts can fail.
  mOldValue = oldText;
  mNewValue = newText;
  return true;
}

// ----------------------------------------------------------------------- profile request

ProfileRequestTransaction::ProfileRequestTransaction(PPtr<GameServerTransactionManager> manager,
                                                     std::uint64_t key, const Jy::PureString& target)
    : GameServerProfileTransaction(manager, "ProfileRequestTransaction", key, true), mTarget(target) {}

ProfileRequestTransaction::~ProfileRequestTransaction() {
  // Items are created with new by the Create...Operation methods and owned here. Pointers handed
  // out stop being valid when the transaction is destroyed.
  for (ProfileRequestItemBase* item : mItems) delete item;
}

ProfileRequestItemInt* ProfileRequestTransaction::CreateIntOperation(
    const Jy::PureString& name, eUserProfileOperation operation, long long value, long long low,
    long long high, eUserProfileOverflowHandling overflow, bool flag) {
  // The returned pointer stays owned by the transaction; the caller keeps it only for reading
  // results.
  auto* item = new ProfileRequestItemInt(name, operation, value, low, high, overflow, flag);
  mItems.push_back(item);
  return item;
}

ProfileRequestItemString* ProfileRequestTransaction::CreateStringOperation(
    const Jy::PureString& name, eUserProfileOperation operation, const Jy::PureString& value,
    const Jy::PureString& low, const Jy::PureString& high, eUserProfileOverflowHandling overflow, bool flag) {
  auto* item = new ProfileRequestItemString(name, operation, Jy::String(value), Jy::String(low),
                                            Jy::String(high), overflow, flag);
  mItems.push_back(item);
  return item;
}

ProfileRequestItemString* ProfileRequestTransaction::GetStringProperty(const Jy::PureString& name,
                                                                       bool flag) {
  // The three empty texts count 1 byte each in DataSizeFor.
  return CreateStringOperation(name, UserProfileOperationGet, Jy::PureString(""), Jy::PureString(""),
                               Jy::PureString(""), UserProfileOverflowNone, flag);
}

ProfileRequestItemBase* ProfileRequestTransaction::GetProperty(const Jy::PureString& name, bool flag) const {
  // The search is linear in creation order, so with duplicate names the earliest item wins.
  for (ProfileRequestItemBase* item : mItems)
    if (item->GetFlag() == flag && item->GetName() == name) return item;
  return nullptr;
}

std::int32_t ProfileRequestTransaction::GetPayloadSize() const {
  // The parts are head, target with its 1-byte prefix, and the 1-byte item count.
  std::int32_t size = 2 + Size1L(mTarget) + 1;
  for (const ProfileRequestItemBase* item : mItems) size += item->GetDataSize();
  return size;
}

void ProfileRequestTransaction::WritePayload(WriteBuffer& buffer) const {
  WriteHead(buffer, ProfileOpRequest);
  buffer.WriteJyString1L(mTarget);
  // The count is cut to one byte, which is why CreateRequest refuses more than kMaxItems items
  // before this runs.
  buffer.WriteUInt8(static_cast<std::uint8_t>(mItems.size()));
  for (const ProfileRequestItemBase* item : mItems) item->WriteInto(buffer);
}

PPtr<WriteBuffer> ProfileRequestTransaction::CreateRequest() {
  // With 256 items the one-byte count would read 0, so the request is stopped here and no buffer
  // is returned.
  if (mItems.size() > kMaxItems) {
    SetError(GSErrorInvalidPacket);
    return PPtr<WriteBuffer>();
  }
  return GameServerProfileTransaction::CreateRequest();
}

void ProfileRequestTransaction::ProcessResult(ReadBuffer& data) {
  const std::int32_t result = ReadProfileRequestReply(data, mItems);
  if (result != GSErrorOK) SetError(result);
}

std::int32_t ReadProfileRequestReply(ReadBuffer& data, const std::vector<ProfileRequestItemBase*>& items) {
  if (data.GetRemaining() < 1) return GSErrorInvalidPacket;
  // Results are matched to items by position. A reply with fewer results than items leaves the
  // later items unchanged.
  const std::size_t count = data.ReadUInt8();
  if (count > items.size()) return GSErrorInvalidPacket;
  for (std::size_t i = 0; i < count; ++i)
    if (!items[i]->Read(data)) return GSErrorInvalidPacket;
  return GSErrorOK;
}

// ----------------------------------------------------------------------- game-server client's request

GameServerProfileRequest::GameServerProfileRequest(const Jy::PureString& name)
    : GameServerProfileRequest(0, name) {}

GameServerProfileRequest::GameServerProfileRequest(std::uint64_t key, const Jy::PureString& name)
    : ProfileRequestTransaction(GameServer::Get()->GetTransactionManager(), key, name) {}

}  // namespace PlatformLib
