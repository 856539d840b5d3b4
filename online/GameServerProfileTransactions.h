#pragma once

#include <cstdint>
#include <vector>

#include "jy/core/String.h"
#include "online/GameServerNames.h"
#include "online/GameServerTransaction.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

// The profile service 'P': the account's display name, the platform accounts
// linked to it, a token for the account's web pages, the deletion of its
// private data and named values of its server-side profile. Every request
// starts with the byte 9 and the operation; the replies are read by the
// Read... functions below, which check every count and length against the
// bytes left before they read or grow anything (a short or lying reply is
// GSErrorInvalidPacket, never a read past it).
//
//   PPtr<GameServerGetWebAuthenticationToken> token =
//       new GameServerGetWebAuthenticationToken(eGameServerAuthenticationType::DeviceID, deviceID);
//   ... once it has finished without error: token->GetToken()

namespace PlatformLib {

constexpr char kProfileService = 'P';
constexpr std::uint8_t kProfileRequestMarker = 9;

enum eProfileOperation : std::uint8_t {
  ProfileOpRequest = 0,
  ProfileOpSetUserName = 5,
  ProfileOpSetUserUniqueID = 6,
  ProfileOpGetUserInfoByUniqueID = 9,
  ProfileOpGetUserUniqueIDList = 12,
  ProfileOpGetWebAuthenticationToken = 21,
  ProfileOpDeletePrivateData = 22,
};

// What a profile request item does with its property; 0 reads it. The
// server gives the other values their meaning.
enum eUserProfileOperation : std::int32_t {
  UserProfileOperationGet = 0,
};
// How the server treats a value beyond the item's limits; 0: no limits sent.
enum eUserProfileOverflowHandling : std::int32_t {
  UserProfileOverflowNone = 0,
};
// How a unique id travels in a user-info query: 0 wraps it as
// {"Common":"<id>"}, any other value sends it as it is.
enum eUniqueIDListFormat : std::int32_t {
  UniqueIDListFormatCommon = 0,
  UniqueIDListFormatRaw = 1,
};

struct UserUniqueID {
  eGameServerAuthenticationType type = eGameServerAuthenticationType::None;
  Jy::String id;
};

// The profile transactions' common part: service 'P', skip result on error,
// the manager of the game-server service unless one is given.
class GameServerProfileTransaction : public GameServerTransaction {
 public:
  // The whole payload after the transaction header.
  virtual std::int32_t GetPayloadSize() const = 0;
  virtual void WritePayload(WriteBuffer& buffer) const = 0;

 protected:
  GameServerProfileTransaction(PPtr<GameServerTransactionManager> manager, const char* name,
                               std::uint64_t key, bool requiresSignin);
  PPtr<WriteBuffer> CreateRequest() override;
};

class GameServerSetUserName final : public GameServerProfileTransaction {
 public:
  explicit GameServerSetUserName(const Jy::PureString& name, PPtr<GameServerTransactionManager> manager =
                                                                 PPtr<GameServerTransactionManager>());
  std::int32_t GetPayloadSize() const override;
  void WritePayload(WriteBuffer& buffer) const override;

 protected:
  // The connection's user name becomes the new one.
  void ProcessResult(ReadBuffer& data) override;

 private:
  Jy::String mName;
};

class GameServerSetUserUniqueID final : public GameServerProfileTransaction {
 public:
  GameServerSetUserUniqueID(
      eGameServerAuthenticationType type, const Jy::PureString& uniqueID, bool link,
      PPtr<GameServerTransactionManager> manager = PPtr<GameServerTransactionManager>());
  std::int32_t GetPayloadSize() const override;
  void WritePayload(WriteBuffer& buffer) const override;

 protected:
  void ProcessResult(ReadBuffer&) override {}

 private:
  eGameServerAuthenticationType mType;
  Jy::String mUniqueID;
  bool mLink;
};

class GameServerGetUserInfoByUniqueID final : public GameServerProfileTransaction {
 public:
  GameServerGetUserInfoByUniqueID(
      eGameServerAuthenticationType type, const Jy::PureString& uniqueID, eUniqueIDListFormat format,
      PPtr<GameServerTransactionManager> manager = PPtr<GameServerTransactionManager>());
  std::int32_t GetPayloadSize() const override;
  void WritePayload(WriteBuffer& buffer) const override;

  // 0 until a reply.
  std::uint64_t GetUserID() const { return mUserID; }
  const Jy::String& GetUserName() const { return mUserName; }
  // The id as it is sent.
  const Jy::String& GetSentID() const { return mSentID; }

 protected:
  void ProcessResult(ReadBuffer& data) override;

 private:
  eGameServerAuthenticationType mType;
  Jy::String mSentID;
  std::uint64_t mUserID = 0;
  Jy::String mUserName;
};

class GameServerGetUserUniqueIDList final : public GameServerProfileTransaction {
 public:
  explicit GameServerGetUserUniqueIDList(
      PPtr<GameServerTransactionManager> manager = PPtr<GameServerTransactionManager>());
  std::int32_t GetPayloadSize() const override { return 2; }
  void WritePayload(WriteBuffer& buffer) const override;

  const std::vector<UserUniqueID>& GetIDs() const { return mIDs; }

 protected:
  void ProcessResult(ReadBuffer& data) override;

 private:
  std::vector<UserUniqueID> mIDs;
};

// An operation that names the account by its type and id alone, without a
// sign-in: its payload is the operation, the type byte and the id.
class GameServerAccountTransaction : public GameServerProfileTransaction {
 public:
  std::int32_t GetPayloadSize() const override;
  void WritePayload(WriteBuffer& buffer) const override;

 protected:
  GameServerAccountTransaction(PPtr<GameServerTransactionManager> manager, const char* name,
                               eProfileOperation operation, eGameServerAuthenticationType type,
                               const Jy::PureString& uniqueID);

 private:
  eProfileOperation mOperation;
  eGameServerAuthenticationType mType;
  Jy::String mUniqueID;
};

class GameServerGetWebAuthenticationToken final : public GameServerAccountTransaction {
 public:
  GameServerGetWebAuthenticationToken(
      eGameServerAuthenticationType type, const Jy::PureString& uniqueID,
      PPtr<GameServerTransactionManager> manager = PPtr<GameServerTransactionManager>());

  const Jy::String& GetToken() const { return mToken; }

 protected:
  void ProcessResult(ReadBuffer& data) override;

 private:
  Jy::String mToken;
};

class GameServerDeletePrivateDataTransaction final : public GameServerAccountTransaction {
 public:
  GameServerDeletePrivateDataTransaction(
      eGameServerAuthenticationType type, const Jy::PureString& uniqueID,
      PPtr<GameServerTransactionManager> manager = PPtr<GameServerTransactionManager>());

 protected:
  void ProcessResult(ReadBuffer&) override {}
};

// One named value of a profile request: what is sent, and what the reply
// says of it.
class ProfileRequestItemBase {
 public:
  ProfileRequestItemBase(const Jy::PureString& name, eUserProfileOperation operation,
                         eUserProfileOverflowHandling overflow, bool flag)
      : mName(name), mOperation(operation), mOverflow(overflow), mFlag(flag) {}
  virtual ~ProfileRequestItemBase() = default;

  // The value type code on the wire: 0 integer, 2 text.
  virtual std::uint8_t GetType() const = 0;
  virtual const void* GetOldValuePointer() const = 0;
  virtual const void* GetNewValuePointer() const = 0;
  // Bytes the item takes in the request.
  virtual std::int32_t GetDataSize() const = 0;
  void Write(PPtr<WriteBuffer> buffer) const {
    if (!buffer.IsNull()) WriteInto(*buffer);
  }
  virtual void WriteInto(WriteBuffer& buffer) const = 0;
  // Reads the item's result; false (nothing kept) when the reply runs short
  // or does not hold what the item's type needs.
  virtual bool Read(ReadBuffer& data) = 0;

  const Jy::String& GetName() const { return mName; }
  eUserProfileOperation GetOperation() const { return mOperation; }
  eUserProfileOverflowHandling GetOverflowHandling() const { return mOverflow; }
  std::int32_t GetResult() const { return mResult; }
  bool GetFlag() const { return mFlag; }

 protected:
  // The three value texts as they go on the wire.
  std::int32_t DataSizeFor(const Jy::PureString& value, const Jy::PureString& low,
                           const Jy::PureString& high) const;
  void WriteWith(WriteBuffer& buffer, const Jy::PureString& value, const Jy::PureString& low,
                 const Jy::PureString& high) const;
  // Old text, new text and result byte, each checked against the bytes left;
  // the result is kept only when all three are there.
  bool ReadTexts(ReadBuffer& data, Jy::PureString& oldText, Jy::PureString& newText);

 private:
  Jy::String mName;
  eUserProfileOperation mOperation;
  eUserProfileOverflowHandling mOverflow;
  std::int32_t mResult = 0;
  bool mFlag;
};

template <class T>
class ProfileRequestItem : public ProfileRequestItemBase {
 public:
  ProfileRequestItem(const Jy::PureString& name, eUserProfileOperation operation, const T& value,
                     const T& low, const T& high, eUserProfileOverflowHandling overflow, bool flag)
      : ProfileRequestItemBase(name, operation, overflow, flag), mValue(value), mLow(low), mHigh(high) {}
  const void* GetOldValuePointer() const override { return &mOldValue; }
  const void* GetNewValuePointer() const override { return &mNewValue; }
  const T& GetValue() const { return mValue; }
  const T& GetOldValue() const { return mOldValue; }
  const T& GetNewValue() const { return mNewValue; }

 protected:
  T mValue;
  T mLow;
  T mHigh;
  T mOldValue{};
  T mNewValue{};
};

class ProfileRequestItemInt final : public ProfileRequestItem<long long> {
 public:
  using ProfileRequestItem<long long>::ProfileRequestItem;
  std::uint8_t GetType() const override { return 0; }
  std::int32_t GetDataSize() const override;
  void WriteInto(WriteBuffer& buffer) const override;
  // Both texts must be signed 64-bit decimal numbers.
  bool Read(ReadBuffer& data) override;
};

class ProfileRequestItemString final : public ProfileRequestItem<Jy::String> {
 public:
  using ProfileRequestItem<Jy::String>::ProfileRequestItem;
  std::uint8_t GetType() const override { return 2; }
  std::int32_t GetDataSize() const override;
  void WriteInto(WriteBuffer& buffer) const override;
  bool Read(ReadBuffer& data) override;
};

class ProfileRequestTransaction : public GameServerProfileTransaction {
 public:
  // The request names its target; items are added before it sends.
  ProfileRequestTransaction(PPtr<GameServerTransactionManager> manager, std::uint64_t key,
                            const Jy::PureString& target);
  ~ProfileRequestTransaction() override;

  // The request counts its items in one byte: with more than 255 it ends
  // with GSErrorInvalidPacket before anything is sent.
  ProfileRequestItemInt* CreateIntOperation(const Jy::PureString& name, eUserProfileOperation operation,
                                            long long value, long long low, long long high,
                                            eUserProfileOverflowHandling overflow, bool flag);
  ProfileRequestItemString* CreateStringOperation(const Jy::PureString& name, eUserProfileOperation operation,
                                                  const Jy::PureString& value, const Jy::PureString& low,
                                                  const Jy::PureString& high,
                                                  eUserProfileOverflowHandling overflow, bool flag);
  // A read of the property: operation 0, empty texts, no limits.
  ProfileRequestItemString* GetStringProperty(const Jy::PureString& name, bool flag);
  // The first item of that name whose flag equals the given one, or null.
  ProfileRequestItemBase* GetProperty(const Jy::PureString& name, bool flag) const;
  ProfileRequestItemBase* SafeGetProperty(const Jy::PureString& name, bool flag) const {
    return GetProperty(name, flag);
  }
  std::int32_t GetItemCount() const { return static_cast<std::int32_t>(mItems.size()); }
  ProfileRequestItemBase* GetItem(std::int32_t index) const {
    return mItems[static_cast<std::size_t>(index)];
  }

  std::int32_t GetPayloadSize() const override;
  void WritePayload(WriteBuffer& buffer) const override;

 protected:
  PPtr<WriteBuffer> CreateRequest() override;
  void ProcessResult(ReadBuffer& data) override;

 private:
  static constexpr std::size_t kMaxItems = 255;
  Jy::String mTarget;
  std::vector<ProfileRequestItemBase*> mItems;
};

// A profile request of the game-server client (its transaction manager).
//
//   PPtr<GameServerProfileRequest> request = new GameServerProfileRequest("Wallet");
//   request->CreateIntOperation("coins", UserProfileOperationGet, 0, 0, 0, UserProfileOverflowNone, false);
//   ... once it has finished without error: request->GetProperty("coins", false)->GetResult()
class GameServerProfileRequest final : public ProfileRequestTransaction {
 public:
  explicit GameServerProfileRequest(const Jy::PureString& name);
  GameServerProfileRequest(std::uint64_t key, const Jy::PureString& name);
};

// The reply readers the transactions use; each answers GSErrorOK or
// GSErrorInvalidPacket and keeps what it could read.
std::int32_t ReadUserInfoReply(ReadBuffer& data, std::uint64_t& userID, Jy::String& userName);
std::int32_t ReadUniqueIDListReply(ReadBuffer& data, std::vector<UserUniqueID>& ids);
std::int32_t ReadWebTokenReply(ReadBuffer& data, Jy::String& token);
// Reads the item results the reply announces; a reply announcing more
// results than there are items is GSErrorInvalidPacket, and so is a value
// an integer item cannot take as a whole 64-bit number (decimal, 0x
// hexadecimal or 0 octal).
std::int32_t ReadProfileRequestReply(ReadBuffer& data, const std::vector<ProfileRequestItemBase*>& items);

}  // namespace PlatformLib
