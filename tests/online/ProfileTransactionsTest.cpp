/*
 * Tests the game-server profile transactions at two levels. ProfileRequests has each transaction
 * write its payload into a WriteBuffer and compares the bytes. The free reply readers get
 * hand-built replies through a ReadBuffer laid over a std::string. ProfileService runs the same
 * transactions through a GameServerTransactionManager against a local server. Each transaction is
 * pumped until its Process state is Finished before its error code is read. In every fixture the
 * manager or transactions are cancelled before the base fixture tears the connection down.
 */
#include "online/GameServerProfileTransactions.h"

#include <string>
#include <vector>

#include "tests/online/GameServerTestSupport.h"

namespace {

using namespace GameServerTest;
using PlatformLib::eGameServerAuthenticationType;
using PlatformLib::GameServerTransactionManager;
using PlatformLib::GSErrorInvalidPacket;
using PlatformLib::GSErrorOK;
using PlatformLib::ReadBuffer;
using PlatformLib::WriteBuffer;
using State = PlatformLib::eGameServerConnectionState;

// Only the bytes up to the write position count, so any unused buffer space is left out.
std::string Bytes(const WriteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                     static_cast<std::size_t>(buffer.GetWritePosition()));
}

std::string Text(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// The ReadBuffer reads the string's own storage through bytes.data(). The string is therefore
// taken by non-const reference, and each test keeps its copy in a local for as long as the buffer
// is read.
ReadBuffer Over(std::string& bytes) {
  return ReadBuffer::Attach(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

using std::string_literals::operator""s;

class ProfileRequests : public ProcTest::ProcessFixture {
 protected:
  // Cancels every transaction handed to Payload and runs a step with no time so the cancellations
  // are processed. It then drops the references before the base fixture tears down.
  void TearDown() override {
    for (auto& t : made) t->Cancel();
    Step(0);
    made.clear();
    ProcessFixture::TearDown();
  }
  // The payload, checked against the size the transaction announced.
  std::string Payload(PlatformLib::GameServerProfileTransaction* transaction) {
    // Wraps the raw transaction in a PPtr first, so it is owned and cancelled in TearDown even if
    // an expectation below fails.
    made.emplace_back(transaction);
    PPtr<WriteBuffer> buffer(new WriteBuffer);
    transaction->WritePayload(*buffer);
    // The announced payload size must equal the bytes actually written.
    EXPECT_EQ(buffer->GetWritePosition(), transaction->GetPayloadSize());
    return Bytes(*buffer);
  }
  std::vector<PPtr<PlatformLib::GameServerProfileTransaction>> made;
};

// Each case pairs one transaction type with its full payload. profile and limited get their items
// first, because items must exist before the payload is written.
TEST_F(ProfileRequests, EachOperationWritesItsFieldsInOrder) {
  using Type = eGameServerAuthenticationType;
  // A default PPtr gives no manager; these payloads are only written, never sent.
  auto* profile = new PlatformLib::ProfileRequestTransaction(PPtr<GameServerTransactionManager>(), 5, "me");
  profile->CreateIntOperation("n", PlatformLib::UserProfileOperationGet, 5, 1, 9,
                              PlatformLib::UserProfileOverflowNone, true);
  auto* limited = new PlatformLib::ProfileRequestTransaction(PPtr<GameServerTransactionManager>(), 5, "");
  // Unlike profile, this item has limits -10 and 10 and a nonzero overflow handling, so the limits
  // appear in its payload. Its user name is empty.
  limited->CreateIntOperation("n", static_cast<PlatformLib::eUserProfileOperation>(2), -3, -10, 10,
                              static_cast<PlatformLib::eUserProfileOverflowHandling>(1), false);
  // A second item, a string read, follows the integer item in the payload.
  limited->GetStringProperty("s", true);
  // The ""s literals make std::string values that keep embedded zero bytes, which a const char*
  // would end at.
  const struct {
    const char* name;
    PlatformLib::GameServerProfileTransaction* transaction;
    std::string bytes;
  } cases[] = {
      {"set user name", new PlatformLib::GameServerSetUserName("Bob"),
       "\x09\x05\x03"
       "Bob"s},
      {"set unique id", new PlatformLib::GameServerSetUserUniqueID(Type::GameCenter, "G:1", false),
       "\x09\x06\x01\x00\x03G:1\x00"s},
      {"user info, format 0 wraps the id",
       new PlatformLib::GameServerGetUserInfoByUniqueID(Type::DeviceID, "abc",
                                                        PlatformLib::UniqueIDListFormatCommon),
       "\x09\x09\x09\x00\x10{\"Common\":\"abc\"}"s},
      {"user info, any other format sends it as it is",
       new PlatformLib::GameServerGetUserInfoByUniqueID(Type::DeviceID, "abc",
                                                        PlatformLib::UniqueIDListFormatRaw),
       "\x09\x09\x09\x00\x03"
       "abc"s},
      {"unique-id list", new PlatformLib::GameServerGetUserUniqueIDList(), "\x09\x0C"s},
      {"web token", new PlatformLib::GameServerGetWebAuthenticationToken(Type::DeviceID, "42"),
       "\x09\x15\x09\x02"
       "42"s},
      {"delete private data", new PlatformLib::GameServerDeletePrivateDataTransaction(Type::DeviceID, "42"),
       "\x09\x16\x09\x02"
       "42"s},
      // Flag, operation, name, type 0, "5", two empty limits, overflow 0.
      {"one integer item", profile,
       "\x09\x00\x02me\x01\x01\x00n\x00\x00"
       "5\x00\x00\x00\x00"s},
      {"limits are sent with an overflow handling", limited,
       "\x09\x00\x00\x02\x00\x02n\x00\x00-3\x00-10\x00"
       "10\x00\x01\x01\x00s\x00\x02\x00\x00\x00\x00"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Payload(c.transaction), c.bytes);
  }
}

// Each reader returns GSErrorInvalidPacket when a count or length runs past the bytes left, but
// keeps what it read before failing. A list announcing three records with two present still yields
// those two.
TEST(ProfileReplies, ListsAndTokensAreCheckedAgainstTheBytesLeft) {
  const struct {
    const char* name;
    std::string reply;
    std::int32_t result;
    std::vector<std::string> ids;
  } lists[] = {
      {"empty", "", GSErrorInvalidPacket, {}},
      {"none", "\x00"s, GSErrorOK, {}},
      {"two records",
       "\x02\x09\x01"
       "a\x01\x02"
       "bc"s,
       GSErrorOK,
       {"9:a", "1:bc"}},
      {"3 announced, 2 there",
       "\x03\x09\x01"
       "a\x01\x02"
       "bc"s,
       GSErrorInvalidPacket,
       {"9:a", "1:bc"}},
      {"an id running past the end",
       "\x02\x09\x01"
       "a\x01\x09"
       "bc"s,
       GSErrorInvalidPacket,
       {"9:a"}},
      {"255 announced in 3 bytes", "\xFF\x09\x00"s, GSErrorInvalidPacket, {"9:"}},
  };
  for (const auto& c : lists) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.reply;
    ReadBuffer data = Over(bytes);
    // Starts empty for each case, so any partial records from a failed read show in seen.
    std::vector<PlatformLib::UserUniqueID> ids;
    EXPECT_EQ(PlatformLib::ReadUniqueIDListReply(data, ids), c.result);
    std::vector<std::string> seen;
    // Each id is printed as type:text; type 9 with text "a" prints "9:a".
    for (const auto& id : ids) seen.push_back(std::to_string(static_cast<int>(id.type)) + ":" + Text(id.id));
    EXPECT_EQ(seen, c.ids);
  }

  const struct {
    std::string reply;
    std::int32_t result;
    std::string token;
  } tokens[] = {
      {"\x00"s, GSErrorInvalidPacket, ""},
      {"\x00\x00"s, GSErrorOK, ""},
      {"\x00\x03xyz"s, GSErrorOK, "xyz"},
      {"\x00\x04xyz"s, GSErrorInvalidPacket, ""},
  };
  for (const auto& c : tokens) {
    // Traced by size, since the replies hold zero bytes.
    SCOPED_TRACE(c.reply.size());
    std::string bytes = c.reply;
    ReadBuffer data = Over(bytes);
    Jy::String token;
    EXPECT_EQ(PlatformLib::ReadWebTokenReply(data, token), c.result);
    EXPECT_EQ(Text(token), c.token);
  }

  const struct {
    std::string reply;
    std::int32_t result;
    std::uint64_t id;
    std::string name;
  } infos[] = {
      {"\x00\x00\x00\x00\x00\x00\x00\x07"s, GSErrorInvalidPacket, 0, ""},
      {"\x00\x00\x00\x00\x00\x00\x00\x07\x00"s, GSErrorOK, 7, ""},
      {"\x00\x00\x00\x00\x00\x00\x01\x02\x03"
       "Ann"s,
       GSErrorOK, 258, "Ann"},
      {"\x00\x00\x00\x00\x00\x00\x00\x07\x05"
       "Ann"s,
       GSErrorInvalidPacket, 0, ""},
  };
  for (const auto& c : infos) {
    SCOPED_TRACE(c.reply.size());
    std::string bytes = c.reply;
    ReadBuffer data = Over(bytes);
    // id and name start at 0 and empty. The failing cases expect exactly these values, so a failed
    // read leaves them unchanged.
    std::uint64_t id = 0;
    Jy::String name;
    EXPECT_EQ(PlatformLib::ReadUserInfoReply(data, id, name), c.result);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(Text(name), c.name);
  }
}

// The cases run in sequence over the same two items. A failing case therefore expects what the
// previous case left, or the part it read before failing. "a text without its end" updates the
// numbers to 1 and 2 but keeps "z".
TEST_F(ProfileRequests, ItemResultsAreReadForTheItemsThereAre) {
  auto* request = new PlatformLib::ProfileRequestTransaction(PPtr<GameServerTransactionManager>(), 0, "t");
  made.emplace_back(request);
  request->CreateIntOperation("a", PlatformLib::UserProfileOperationGet, 0, 0, 0,
                              PlatformLib::UserProfileOverflowNone, false);
  request->GetStringProperty("b", false);
  // The reader fills items in this order. The casts below rely on item 0 being the integer from
  // CreateIntOperation and item 1 the string from GetStringProperty.
  std::vector<PlatformLib::ProfileRequestItemBase*> items = {request->GetItem(0), request->GetItem(1)};
  const auto* number = static_cast<PlatformLib::ProfileRequestItemInt*>(request->GetItem(0));
  const auto* text = static_cast<PlatformLib::ProfileRequestItemString*>(request->GetItem(1));
  const struct {
    const char* name;
    std::string reply;
    std::int32_t result;
    long long oldNumber, newNumber;
    std::string newText;
  } cases[] = {
      {"empty", "", GSErrorInvalidPacket, 0, 0, ""},
      {"both items",
       "\x02-4\x00"
       "12\x00\x00x\x00y\x00\x03"s,
       GSErrorOK, -4, 12, "y"},
      // A reply announcing more results than items is broken as a whole.
      {"nine announced",
       "\x09"
       "1\x00"
       "2\x00\x00x\x00z\x00\x00"
       "junk"s,
       GSErrorInvalidPacket, -4, 12, "y"},
      {"hexadecimal and octal",
       "\x02"
       "0x10\x00"
       "010\x00\x00x\x00z\x00\x00"s,
       GSErrorOK, 16, 8, "z"},
      {"a text without its end",
       "\x02"
       "1\x00"
       "2\x00\x00x\x00zz"s,
       GSErrorInvalidPacket, 1, 2, "z"},
      {"not a number",
       "\x01"
       "1\x00q\x00\x00"s,
       GSErrorInvalidPacket, 1, 2, "z"},
      {"the result byte missing",
       "\x01"
       "7\x00"
       "8\x00"s,
       GSErrorInvalidPacket, 1, 2, "z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.reply;
    ReadBuffer data = Over(bytes);
    // The integer item's old and new values and the string item's new value are checked after
    // every case, including failures.
    EXPECT_EQ(PlatformLib::ReadProfileRequestReply(data, items), c.result);
    EXPECT_EQ(number->GetOldValue(), c.oldNumber);
    EXPECT_EQ(number->GetNewValue(), c.newNumber);
    EXPECT_EQ(Text(text->GetNewValue()), c.newText);
  }
  // What the server may send that is not a whole number ends the request.
  for (const std::string& bad : {"\x01\x00"
                                 "5\x00\x00"s,
                                 "\x01"
                                 "12abc\x00"
                                 "5\x00\x00"s,
                                 "\x01"
                                 "99999999999999999999\x00"
                                 "5\x00\x00"s,
                                 "\x01 \x00"
                                 "5\x00\x00"s}) {
    std::string bytes = bad;
    ReadBuffer data = Over(bytes);
    EXPECT_EQ(PlatformLib::ReadProfileRequestReply(data, items), GSErrorInvalidPacket);
    // Each of these replies is refused before the old value changes, so it stays 1 from the last
    // case above.
    EXPECT_EQ(number->GetOldValue(), 1);
  }
  // GetProperty finds the string item by name and flag, SafeGetProperty with the other flag finds
  // nothing, and the item's result is 0 after these replies.
  EXPECT_EQ(request->GetProperty("b", false), request->GetItem(1));
  EXPECT_EQ(request->SafeGetProperty("b", true), nullptr);
  EXPECT_EQ(request->GetItem(1)->GetResult(), 0);
}

TEST_F(ProfileRequests, TheRequestAndItsReplyAreLaidOutByteForByte) {
  // Key 7 and user "abc"; the service is 'P'. The payload below matches the layout
  // ProfileRequestTransaction writes.
  auto* request = new PlatformLib::GameServerProfileRequest(7, "abc");
  EXPECT_EQ(request->GetKey(), 7u);
  EXPECT_EQ(request->GetService(), 'P');
  request->CreateIntOperation("xp", static_cast<PlatformLib::eUserProfileOperation>(1), 42, 0, 0,
                              PlatformLib::UserProfileOverflowNone, false);
  EXPECT_EQ(Payload(request),
            "\x09\x00\x03"
            "abc\x01\x00\x01xp\x00\x00"
            "42\x00\x00\x00\x00"s);
  // Without a key the key is 0. Only the bytes from offset 7 on are compared, and these carry the
  // item.
  auto* limited = new PlatformLib::GameServerProfileRequest("abc");
  EXPECT_EQ(limited->GetKey(), 0u);
  limited->CreateIntOperation("xp", static_cast<PlatformLib::eUserProfileOperation>(1), -5, 0, 100,
                              static_cast<PlatformLib::eUserProfileOverflowHandling>(1), false);
  EXPECT_EQ(Payload(limited).substr(7),
            "\x00\x01xp\x00\x00-5\x00"
            "0\x00"
            "100\x00\x01"s);
  // A name beyond one length byte is sent as its first 255 bytes.
  auto* longName = new PlatformLib::GameServerProfileRequest(std::string(300, 'n').c_str());
  const std::string bytes = Payload(longName);
  // Two leading bytes, a length byte of 255, 255 name bytes and one more byte: 259 in all. The
  // name was cut to fit, not dropped.
  ASSERT_EQ(bytes.size(), 2u + 1u + 255u + 1u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 255u);

  std::vector<PlatformLib::ProfileRequestItemBase*> items = {request->GetItem(0)};
  const auto* item = static_cast<PlatformLib::ProfileRequestItemInt*>(request->GetItem(0));
  std::string empty;
  ReadBuffer none = Over(empty);
  // An empty reply is refused. A reply announcing zero results succeeds and fills no item.
  EXPECT_EQ(PlatformLib::ReadProfileRequestReply(none, items), GSErrorInvalidPacket);
  std::string zero = "\x00"s;
  ReadBuffer noResults = Over(zero);
  EXPECT_EQ(PlatformLib::ReadProfileRequestReply(noResults, items), GSErrorOK);
  EXPECT_EQ(item->GetNewValue(), 0) << "no item is filled";
  std::string reply = "\x01\x31\x30\x00\x31\x31\x00\x00"s;
  ReadBuffer data = Over(reply);
  // The reply gives the item's old and new values, read as 10 and 11, and a result of 0.
  EXPECT_EQ(PlatformLib::ReadProfileRequestReply(data, items), GSErrorOK);
  EXPECT_EQ(item->GetOldValue(), 10);
  EXPECT_EQ(item->GetNewValue(), 11);
  EXPECT_EQ(item->GetResult(), 0);
  EXPECT_EQ(request->GetProperty("xp", false), item);
  // Items are keyed by name and flag, so the same name with the other flag, or an unknown name,
  // gives nullptr.
  EXPECT_EQ(request->GetProperty("xp", true), nullptr) << "the other flag names another item";
  EXPECT_EQ(request->SafeGetProperty("x", false), nullptr);
}

// The profile service of the local server, through the client's
// transactions.
class ProfileService : public ConnectionFixture {
 protected:
  // The manager was built over connection.Get(), so it is cancelled and released before the
  // connection fixture tears down.
  void TearDown() override {
    if (!manager.IsNull()) manager->Cancel();
    manager.Set(nullptr);
    ConnectionFixture::TearDown();
  }
  // Connects a guest and pumps until signed in, then builds the manager; forceEnabled is passed
  // through as ForceEnabled.
  void SignIn(bool forceEnabled = false) {
    MakeConnection();
    GameServerConnectionParams params = GuestParams();
    params.ForceEnabled = forceEnabled;
    connection->Connect(params);
    ASSERT_TRUE(PumpUntil([&] { return SignedIn(); })) << Dump();
    manager = new GameServerTransactionManager(connection.Get());
  }
  // The clock stands while bytes travel; stepMs lets a wait for a sign-in
  // that never comes run out.
  template <class T>
  std::int32_t Run(PPtr<T> transaction, std::int64_t stepMs = 0) {
    // Process::GetState is named explicitly, so the process state is read even where the class has
    // a GetState of its own.
    EXPECT_TRUE(PumpUntil(
        [&] { return transaction->Process::GetState() == PlatformLib::eProcessState::Finished; }, stepMs))
        << Dump();
    // Read only after the process finished; 0 is success.
    return transaction->GetErrorCode();
  }
  PPtr<GameServerTransactionManager> manager;
};

// The game links a platform id in the common form ({"Common":"<id>"}) and
// looks it up the same way; other callers name it bare. Either form finds
// the linked account, and linking the other form again adds no second link.
TEST_F(ProfileService, ALinkedIdIsFoundInTheCommonFormAndBare) {
  using Type = eGameServerAuthenticationType;
  // The link is stored in the common form.
  StartServer();
  SignIn();
  PPtr<PlatformLib::GameServerSetUserUniqueID> link(
      new PlatformLib::GameServerSetUserUniqueID(Type::GameCenter, "{\"Common\":\"77\"}", false, manager));
  ASSERT_EQ(Run(link), 0) << Dump();
  const struct {
    Type type;
    const char* id;
    PlatformLib::eUniqueIDListFormat format;
    std::int32_t result;
  } cases[] = {
      {Type::GameCenter, "77", PlatformLib::UniqueIDListFormatCommon, GSErrorOK},
      {Type::GameCenter, "77", PlatformLib::UniqueIDListFormatRaw, GSErrorOK},
      {Type::GameCenter, "{\"Common\":\"77\"}", PlatformLib::UniqueIDListFormatRaw, GSErrorOK},
      {Type::GameCenter, "78", PlatformLib::UniqueIDListFormatCommon, PlatformLib::GSErrorNotFound},
      {Type::GameCenter, "{\"Common\":\"7\"}", PlatformLib::UniqueIDListFormatRaw,
       PlatformLib::GSErrorNotFound},
      {Type::DeviceID, "77", PlatformLib::UniqueIDListFormatCommon, PlatformLib::GSErrorNotFound},
  };
  // Bare "77" in either format finds the account, as does the full common text sent raw. "78", the
  // common text of "7", and "77" under the device type are not found.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    PPtr<PlatformLib::GameServerGetUserInfoByUniqueID> info(
        new PlatformLib::GameServerGetUserInfoByUniqueID(c.type, c.id, c.format, manager));
    EXPECT_EQ(Run(info), c.result) << Dump();
    // A lookup that fails leaves GetUserID at 0.
    EXPECT_EQ(info->GetUserID(), c.result == GSErrorOK ? connection->GetUserID() : 0u);
  }
  PPtr<PlatformLib::GameServerSetUserUniqueID> again(
      new PlatformLib::GameServerSetUserUniqueID(Type::GameCenter, "77", false, manager));
  // Linking the bare form again succeeds, yet the list still shows only the device id and the one
  // link.
  ASSERT_EQ(Run(again), 0) << Dump();
  PPtr<PlatformLib::GameServerGetUserUniqueIDList> list(
      new PlatformLib::GameServerGetUserUniqueIDList(manager));
  ASSERT_EQ(Run(list), 0);
  EXPECT_EQ(list->GetIDs().size(), 2u) << "the device id and one link";
}

// A platform player whose id a guest account linked signs in to that
// account; a device naming the same id is another guest.
TEST_F(ProfileService, APlatformPlayerWhoseIdAnAccountLinkedSignsInToThatAccount) {
  using Type = eGameServerAuthenticationType;
  StartServer();
  SignIn();
  // The guest account that made the link, compared with each later sign-in.
  const std::uint64_t guest = connection->GetUserID();
  PPtr<PlatformLib::GameServerSetUserUniqueID> link(
      new PlatformLib::GameServerSetUserUniqueID(Type::GameCenter, "{\"Common\":\"77\"}", false, manager));
  ASSERT_EQ(Run(link), 0) << Dump();
  // The manager goes before the connection is replaced, since it was built over the old one.
  manager->Cancel();
  manager.Set(nullptr);
  const struct {
    Type type;
    bool sameAccount;
  } cases[] = {{Type::GameCenter, true}, {Type::DeviceID, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Each case waits for the old connection to finish and clears the cached user info and cache
    // file. Only the id and type sent then decide the account.
    connection->Cancel();
    ASSERT_TRUE(
        PumpUntil([&] { return connection->Process::GetState() == PlatformLib::eProcessState::Finished; }));
    GameServerConnection::ClearUserInfoCache();
    RemoveCacheFile();
    MakeConnection();
    // The same id "77" is sent under each type. Only the platform type finds the linked account;
    // the device type makes another guest.
    GameServerConnectionParams params = GuestParams("77");
    params.AuthType = c.type;
    params.SigninAuthType = c.type;
    connection->Connect(params);
    ASSERT_TRUE(PumpUntil([&] { return SignedIn(); })) << Dump();
    EXPECT_EQ(connection->GetUserID() == guest, c.sameAccount) << Dump();
  }
}

TEST_F(ProfileService, TheAccountsNamesLinksTokensAndValuesLiveOnTheServer) {
  using Type = eGameServerAuthenticationType;
  StartServer();
  // Before any sign-in: the name is taken while only Connected; a request
  // that needs the sign-in fails without reaching the server.
  MakeConnection();
  // Connected but not signed in.
  ConnectPlain();
  ASSERT_TRUE(PumpUntil([&] { return connection->GetState() == State::Connected; })) << Dump();
  manager = new GameServerTransactionManager(connection.Get());
  EXPECT_EQ(
      Run(PPtr<PlatformLib::GameServerSetUserName>(new PlatformLib::GameServerSetUserName("Zed", manager))),
      0);
  EXPECT_EQ(Text(connection->GetUserName()), "Zed");
  // stepMs 100 lets time pass, so the request can give up with GSErrorNotSignedIn.
  EXPECT_EQ(Run(PPtr<PlatformLib::GameServerGetUserUniqueIDList>(
                    new PlatformLib::GameServerGetUserUniqueIDList(manager)),
                100),
            PlatformLib::GSErrorNotSignedIn);
  // No "P 12" entry in the server log: the request never reached the server.
  EXPECT_EQ(server->GetLog().Count("P 12"), 0u);
  manager->Cancel();
  manager.Set(nullptr);
  // Ends the first phase; the server is started again for the signed-in part.
  EndCase();

  StartServer();
  SignIn();
  PPtr<PlatformLib::GameServerSetUserUniqueID> link(
      new PlatformLib::GameServerSetUserUniqueID(Type::GameCenter, "G:7", false, manager));
  EXPECT_EQ(Run(link), 0);
  PPtr<PlatformLib::GameServerGetUserUniqueIDList> list(
      new PlatformLib::GameServerGetUserUniqueIDList(manager));
  EXPECT_EQ(Run(list), 0);
  // The device id comes first, then the link.
  ASSERT_EQ(list->GetIDs().size(), 2u);
  EXPECT_EQ(Text(list->GetIDs()[0].id), "device-1");
  EXPECT_EQ(list->GetIDs()[1].type, Type::GameCenter);
  EXPECT_EQ(Text(list->GetIDs()[1].id), "G:7");
  PPtr<PlatformLib::GameServerGetUserInfoByUniqueID> info(new PlatformLib::GameServerGetUserInfoByUniqueID(
      Type::GameCenter, "G:7", PlatformLib::UniqueIDListFormatCommon, manager));
  EXPECT_EQ(Run(info), 0);
  EXPECT_EQ(info->GetUserID(), connection->GetUserID());
  EXPECT_EQ(Text(info->GetUserName()), "Guest1");
  PPtr<PlatformLib::GameServerGetUserInfoByUniqueID> unknown(new PlatformLib::GameServerGetUserInfoByUniqueID(
      Type::GameCenter, "G:8", PlatformLib::UniqueIDListFormatRaw, manager));
  EXPECT_EQ(Run(unknown), PlatformLib::GSErrorNotFound);
  EXPECT_EQ(unknown->GetUserID(), 0u);

  // coins asks for 40 with limits 0 and 30 and a nonzero overflow handling. motto is set to "tilt"
  // in the same request.
  PPtr<PlatformLib::ProfileRequestTransaction> set(
      new PlatformLib::ProfileRequestTransaction(manager, 3, "me"));
  set->CreateIntOperation("coins", static_cast<PlatformLib::eUserProfileOperation>(2), 40, 0, 30,
                          static_cast<PlatformLib::eUserProfileOverflowHandling>(1), false);
  set->CreateStringOperation("motto", static_cast<PlatformLib::eUserProfileOperation>(1), "tilt", "", "",
                             PlatformLib::UserProfileOverflowNone, false);
  EXPECT_EQ(Run(set), 0) << Dump();
  const auto* coins = static_cast<PlatformLib::ProfileRequestItemInt*>(set->GetItem(0));
  EXPECT_EQ(coins->GetOldValue(), 0);
  EXPECT_EQ(coins->GetNewValue(), 30) << "kept inside the limits";
  // A separate request reads motto back, showing the server kept the value.
  PPtr<PlatformLib::ProfileRequestTransaction> read(
      new PlatformLib::ProfileRequestTransaction(manager, 4, "me"));
  read->GetStringProperty("motto", false);
  EXPECT_EQ(Run(read), 0);
  EXPECT_EQ(Text(static_cast<PlatformLib::ProfileRequestItemString*>(read->GetItem(0))->GetNewValue()),
            "tilt");

  // More items than one count byte holds: ended before anything is sent.
  PPtr<PlatformLib::ProfileRequestTransaction> many(
      new PlatformLib::ProfileRequestTransaction(manager, 5, "me"));
  // Each of the 256 additions succeeds locally; the refusal comes only when the request runs.
  for (int i = 0; i < 256; ++i) {
    ASSERT_NE(many->CreateIntOperation("coins", PlatformLib::UserProfileOperationGet, 0, 0, 0,
                                       PlatformLib::UserProfileOverflowNone, false),
              nullptr);
  }
  // An unchanged count of "P 0" entries shows that nothing was sent.
  const std::size_t requestsBefore = server->GetLog().Count("P 0");
  EXPECT_EQ(Run(many), GSErrorInvalidPacket);
  EXPECT_EQ(server->GetLog().Count("P 0"), requestsBefore);

  PPtr<PlatformLib::GameServerGetWebAuthenticationToken> token(
      new PlatformLib::GameServerGetWebAuthenticationToken(Type::DeviceID, "device-1", manager));
  EXPECT_EQ(Run(token), 0);
  // A token for the signed-in device is 48 characters; a device with no account gets
  // GSErrorNotFound.
  EXPECT_EQ(token->GetToken().length, 48);
  PPtr<PlatformLib::GameServerGetWebAuthenticationToken> nobody(
      new PlatformLib::GameServerGetWebAuthenticationToken(Type::DeviceID, "device-2", manager));
  EXPECT_EQ(Run(nobody), PlatformLib::GSErrorNotFound);

  // The deletion: the account's sign-ins answer 70 until one forces it back.
  EXPECT_EQ(
      Run(PPtr<PlatformLib::GameServerDeletePrivateDataTransaction>(
          new PlatformLib::GameServerDeletePrivateDataTransaction(Type::DeviceID, "device-1", manager))),
      0);
  // Manager, then connection, are ended before a fresh connection tries to sign in to the deleted
  // account.
  manager->Cancel();
  manager.Set(nullptr);
  connection->Cancel();
  ASSERT_TRUE(
      PumpUntil([&] { return connection->Process::GetState() == PlatformLib::eProcessState::Finished; }));
  MakeConnection();
  connection->Connect(GuestParams());
  // Waits until the server log shows a sign-in answered 70, without the client becoming signed in.
  ASSERT_TRUE(PumpUntil([&] { return server->GetLog().Count("-> 70") > 0; })) << Dump();
  EXPECT_FALSE(SignedIn());
  // Refused, the connection lets go of the link; forcing brings it back.
  ASSERT_TRUE(PumpUntil([&] { return InState(eInternalConnectionState::Idle); }, 10)) << Dump();
  GameServerConnectionParams forced = GuestParams();
  forced.ForceEnabled = true;
  connection->Connect(forced);
  // PumpWithTime lets time advance while the forced sign-in completes.
  ASSERT_TRUE(PumpWithTime([&] { return SignedIn(); })) << Dump();
  manager = new GameServerTransactionManager(connection.Get());
  PPtr<PlatformLib::GameServerGetUserUniqueIDList> after(
      new PlatformLib::GameServerGetUserUniqueIDList(manager));
  EXPECT_EQ(Run(after), 0);
  EXPECT_EQ(after->GetIDs().size(), 1u) << "the link went with the data";
}

}  // namespace
