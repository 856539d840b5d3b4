/*
 * Checks the byte forms of the game server's requests and replies, how received messages reach
 * channels, the account cache and its file form, login validity and the name tables. A request is
 * made by building a process on a connection, asking its GetRequestSize and writing into a
 * WriteBuffer of that size; a reply is fed to the process's OnDataReceived as a buffer whose
 * letter is already read. Reply keeps each reply's bytes in the fixture's keep vector and attaches
 * the buffer to that copy. The account cache is static on GameServerConnection, so the fixture
 * clears it before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "jy/core/EngineClock.h"
#include "online/GameServerConnection.h"
#include "online/GameServerNames.h"
#include "online/GameServerUserProcesses.h"
#include "online/GeoLocation.h"
#include "platformlib/core/Time.h"
#include "platformlib/system/System.h"
#include "tests/support/FakePlatformServices.h"

namespace {

using namespace PlatformLib;

// Copies GetLength bytes of the buffer into a string so parts of a written message can be compared
// with substr.
std::string Bytes(const DataBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                     static_cast<std::size_t>(buffer.GetLength()));
}

// A length of zero or less gives an empty string without reading data.
std::string Text(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// A reply as the server sends it, the letter already read.
ReadBuffer Reply(const std::string& bytes, std::vector<std::string>& keep) {
  // The buffer is attached to the copy held in keep, not to the argument, which may be a temporary
  // gone after the call.
  keep.push_back(bytes);
  return ReadBuffer::Attach(keep.back().data(), static_cast<std::int32_t>(keep.back().size()));
}

std::string U64(std::uint64_t value) {
  std::string out;
  // Most significant byte first: 0x0102030405060708 gives the bytes 01 02 03 04 05 06 07 08, the
  // order the expected messages below use for user and device ids.
  for (int i = 7; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

class Messages : public testing::Test {
 protected:
  void SetUp() override {
    // The device language comes from this list; the first test reads it back as en_GB, without the
    // encoding part.
    services.languages = {"en_GB.UTF-8"};
    // The cache is shared by every connection and would otherwise carry accounts from one test
    // into the next.
    GameServerConnection::ClearUserInfoCache();
  }
  void TearDown() override { GameServerConnection::ClearUserInfoCache(); }

  // The program's system keeps the folders of the services it was made
  // under: made before the fake ones are installed, as the program does, so
  // that later tests do not find their files under the fake folders.
  PlatformLib::System* const system = PlatformLib::Singleton<PlatformLib::System>::Get();
  AppTest::FakePlatformServices services;
  PPtr<GameServerConnection> connection = new GameServerConnection;
  std::vector<std::string> keep;
};

TEST_F(Messages, SetTitleIDRequestOfAnEightByteTitleAndFiveByteLanguageIs25Bytes) {
  ASSERT_EQ(Singleton<System>::Get()->GetDeviceLanguage(), Jy::PureString("en_GB"));
  PPtr<GameServerSetTitleIDProcess> process = new GameServerSetTitleIDProcess(connection.Get(), "pinball8");
  // 25 = 1 leading byte + 1 length byte + 8 title bytes + 1 platform byte + 8 device id bytes + 1
  // length byte + 5 language bytes.
  ASSERT_EQ(process->GetRequestSize(), 25);
  PPtr<WriteBuffer> buffer = new WriteBuffer(25);
  process->WriteRequest(*buffer);
  const std::string bytes = Bytes(*buffer);
  ASSERT_EQ(bytes.size(), 25u);
  // The leading byte, then the title with its one-byte length, 0x08 for the eight letters of
  // pinball8.
  EXPECT_EQ(bytes.substr(0, 10), std::string("\x05\x08pinball8", 10));
  EXPECT_EQ(bytes[10], '\x05');  // the platform
  // The device id takes the eight bytes from 11 to 18, laid out as U64 does.
  EXPECT_EQ(bytes.substr(11, 8), U64(Singleton<System>::Get()->GetDeviceID()));
  EXPECT_EQ(bytes.substr(19), std::string("\x05"
                                          "en_GB",
                                          6));
}

TEST_F(Messages, RequestsAreSizedFromTheTextsAsTheirLengthPrefixesCutThem) {
  GameServerRegisterRequest request;
  request.titleID = "t";
  // A one-byte length prefix can say at most 255, so the 300-letter name goes out as 255 letters.
  request.userName = Jy::String(std::string(300, 'n').c_str());  // cut to 255
  request.authType = eGameServerAuthenticationType::DeviceID;
  request.authID = "id";
  request.authPassword = "pw";
  // A two-byte length prefix can say at most 65535.
  request.uniqueIDs = Jy::String(std::string(70000, 'u').c_str());  // cut to 65535
  PPtr<GameServerRegisterProcess> process = new GameServerRegisterProcess(connection.Get(), request);
  // Eleven fixed bytes (two leading, the one-byte lengths of name, title, auth id and password,
  // one byte after the title, the two-byte length of the unique ids and two trailing bytes) plus
  // the texts as cut: 255 + 1 + 2 + 2 + 65535 = 65806.
  const std::int32_t size = 11 + 255 + 1 + 2 + 2 + 65535;
  ASSERT_EQ(process->GetRequestSize(), size);
  PPtr<WriteBuffer> buffer = new WriteBuffer(size);
  process->WriteRequest(*buffer);
  const std::string bytes = Bytes(*buffer);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(size));
  // The third byte, 0xFF, is the name's length after the cut; the name's 255 bytes follow it.
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x00\x10\xFF", 3));
  EXPECT_EQ(bytes.substr(3 + 255, 3), std::string("\x01t\x09", 3));
  EXPECT_EQ(bytes.substr(261, 6), std::string("\x02id\x02pw", 6));
  // The unique ids' length, 65535, as two bytes, high byte first.
  EXPECT_EQ(bytes.substr(267, 2), "\xFF\xFF");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x05\x00", 2));
  // Beyond one frame: never sent (the connection refuses the buffer).
  EXPECT_GT(size + 1, GameServerConnection::kMaxMessageSize);
}

TEST_F(Messages, SigninRequestCarriesEveryFieldInOrder) {
  GameServerSigninRequest request;
  request.titleID = "title";
  request.titleVersion = "1.0";
  request.userID = 0x0102030405060708ull;
  request.userPassword = "secret";
  request.userName = "name";
  request.authID = "dev";
  request.metricVersion = 0x12345;  // the low 16 bits go out
  request.signinAuthType = eGameServerAuthenticationType::DeviceID;
  request.clientFlag = true;
  request.forceEnabled = true;
  PPtr<GameServerSigninProcess> process = new GameServerSigninProcess(connection.Get(), request);
  // 30 fixed bytes plus the texts: title 5, version 3, password 6, name 4, auth id 3, language 5,
  // which makes 56, the size of the buffer below.
  ASSERT_EQ(process->GetRequestSize(), 30 + 5 + 3 + 6 + 4 + 3 + 5);
  PPtr<WriteBuffer> buffer = new WriteBuffer(56);
  process->WriteRequest(*buffer);
  // 0x12345 goes out as 0x23 0x45, its low 16 bits high byte first; then come the title and
  // version with their lengths, the user id, password, name and auth id, the device id, a byte,
  // the language with its length and three closing bytes.
  const std::string expected = std::string(
                                   "\x01\x10\x23\x45\x05title\x03"
                                   "1.0",
                                   14) +
                               U64(request.userID) +
                               "\x06secret\x04name\x03"
                               "dev" +
                               U64(Singleton<System>::Get()->GetDeviceID()) +
                               std::string(
                                   "\x05\x05"
                                   "en_GB\x09\x01\x01",
                                   10);
  EXPECT_EQ(Bytes(*buffer), expected);
}

TEST_F(Messages, SetTitleIDReplyFieldsAreReadAsFarAsTheyGoEvenAfterAnError) {
  struct Case {
    const char* name;
    std::string reply;
    std::int32_t error;
    const char* first;
    const char* second;
    std::uint32_t seed;
    const char* text;
  };
  // A reply is a result byte, the first and second codes each with a one-byte length, a four-byte
  // seed high byte first (00 00 01 02 is 0x102) and a text with its length. Reading stops at the
  // first field not wholly there, leaving '-' for a code, 0 for the seed and an empty text.
  const Case cases[] = {
      {"result only", std::string("\x00", 1), 0, "-", "-", 0, ""},
      {"first code only", std::string("\x00\x02HU", 4), 0, "HU", "-", 0, ""},
      {"everything",
       std::string("\x00\x02HU\x08"
                   "Budapest\x00\x00\x01\x02\x02hi",
                   20),
       0, "HU", "Budapest", 0x102, "hi"},
      {"an error still delivers", std::string("\x21\x02HU\x01X\x00\x00\x00\x07", 10), 0x21, "HU", "X", 7, ""},
      {"codes cut to what is kept",
       std::string("\x00\x06"
                   "ABCDEF\x01Y",
                   10),
       0, "ABCD", "Y", 0, ""},
      {"a seed cut short is not read",
       std::string("\x00\x01"
                   "A\x01"
                   "B\x00\x01",
                   7),
       0, "A", "B", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new process for each case, so no field read in one case shows in the next.
    PPtr<GameServerSetTitleIDProcess> process = new GameServerSetTitleIDProcess(connection.Get(), "t");
    ReadBuffer data = Reply(c.reply, keep);
    // A result other than 0 does not stop the reading: the 0x21 case still yields both codes and
    // the seed 7. In the cut case all six letters of ABCDEF are passed over though four are kept,
    // so Y is still read as the second code.
    process->OnDataReceived(data);
    EXPECT_EQ(process->GetErrorCode(), c.error);
    EXPECT_EQ(process->GetLocation().GetFirst(), Jy::PureString(c.first));
    EXPECT_EQ(process->GetLocation().GetSecond(), Jy::PureString(c.second));
    EXPECT_EQ(process->GetParameterSeed(), c.seed);
    EXPECT_EQ(process->GetReplyText(), Jy::PureString(c.text));
  }
}

// A 'U' message of the letter alone carries no result: the waiting
// processes take no answer from it and read the real reply after it.
TEST_F(Messages, AnEmptyUserReplyIsNoAnswer) {
  PPtr<GameServerRegisterProcess> registering =
      new GameServerRegisterProcess(connection.Get(), GameServerRegisterRequest());
  GameServerSigninRequest request;
  request.userName = "asked";
  PPtr<GameServerSigninProcess> signing = new GameServerSigninProcess(connection.Get(), request);
  PPtr<GameServerSetTitleIDProcess> title = new GameServerSetTitleIDProcess(connection.Get(), "t");
  // No bytes at all: the letter was the whole message.
  ReadBuffer empty = Reply("", keep);
  registering->OnDataReceived(empty);
  signing->OnDataReceived(empty);
  title->OnDataReceived(empty);
  EXPECT_EQ(registering->GetErrorCode(), 0);
  EXPECT_EQ(signing->GetErrorCode(), 0);
  EXPECT_EQ(title->GetErrorCode(), 0);
  // None of the three takes an error or a seed from it, so each still waits for its answer.
  EXPECT_EQ(title->GetParameterSeed(), 0u);

  // The real reply that follows: result 0, user id 9 and the password p with its length.
  ReadBuffer registered = Reply(std::string("\x00", 1) + U64(9) + "\x01p", keep);
  registering->OnDataReceived(registered);
  EXPECT_EQ(registering->GetErrorCode(), 0);
  EXPECT_EQ(registering->GetUserID(), 9u);
  ReadBuffer refused = Reply(std::string("\x42", 1), keep);
  signing->OnDataReceived(refused);
  // The signin process still takes the refusal that comes after the empty message.
  EXPECT_EQ(signing->GetErrorCode(), GSErrorNotRegistered);
}

TEST_F(Messages, RegisterRepliesNeedTheUserIdAndPasswordOnSuccess) {
  struct Case {
    const char* name;
    std::string reply;
    std::int32_t error;
    std::uint64_t userID;
    const char* password;
  };
  // On result 0 the reply must hold the eight-byte user id and a whole password after its length
  // byte (0x05 with two letters is cut short); otherwise the error is GSErrorInvalidPacket and
  // neither is kept. Result 0x40 counts as success and is read the same way; result 0x43 keeps
  // neither, though both follow.
  const Case cases[] = {
      {"registered", std::string("\x00", 1) + U64(7) + "\x02pw", 0, 7, "pw"},
      {"already registered is a success", std::string("\x40", 1) + U64(9) + "\x01p", 0, 9, "p"},
      {"result 0 and only 7 more bytes",
       std::string("\x00"
                   "1234567",
                   8),
       GSErrorInvalidPacket, 0, ""},
      {"no password", std::string("\x00", 1) + U64(7), GSErrorInvalidPacket, 0, ""},
      {"a password cut short", std::string("\x00", 1) + U64(7) + "\x05pw", GSErrorInvalidPacket, 0, ""},
      {"an error code", std::string("\x43", 1) + U64(7) + "\x02pw", GSErrorAuthenticationFailed, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PPtr<GameServerRegisterProcess> process =
        new GameServerRegisterProcess(connection.Get(), GameServerRegisterRequest());
    ReadBuffer data = Reply(c.reply, keep);
    // Each reply goes to a new process, so the id and password seen come from this reply only.
    process->OnDataReceived(data);
    EXPECT_EQ(process->GetErrorCode(), c.error);
    EXPECT_EQ(process->GetUserID(), c.userID);
    EXPECT_EQ(Text(process->GetUserPassword()), c.password);
  }
}

TEST_F(Messages, ASigninReplyOfTheResultAloneKeepsTheNameAndExtraByte) {
  GameServerSigninRequest request;
  request.userName = "asked";
  const struct {
    std::string reply;
    std::int32_t error;
    const char* name;
    std::int32_t extra;
  } cases[] = {
      {std::string("\x00", 1), 0, "asked", 0},
      {std::string("\x00\x04"
                   "Kate\x03",
                   7),
       0, "Kate", 3},
      {std::string("\x42", 1), GSErrorNotRegistered, "asked", 0},
  };
  for (const auto& c : cases) {
    PPtr<GameServerSigninProcess> process = new GameServerSigninProcess(connection.Get(), request);
    ReadBuffer data = Reply(c.reply, keep);
    process->OnDataReceived(data);
    EXPECT_EQ(process->GetErrorCode(), c.error);
    EXPECT_EQ(process->GetUserName(), Jy::PureString(c.name));
    EXPECT_EQ(process->GetReplyByte(), c.extra);
  }
}

// A channel that records what reaches it.
class RecordingChannel final : public GameServerChannel {
 public:
  // Making the channel with a letter and a connection adds it to that connection, which counts it
  // in GetChannelCount.
  RecordingChannel(char letter, GameServerConnection* connection)
      : GameServerChannel(letter, "recording", connection) {}
  void OnDataReceived(ReadBuffer& data) override {
    // Only what lies past the buffer's position is kept, which is the message without its letter.
    received.emplace_back(reinterpret_cast<const char*>(data.GetData()) + data.GetPosition(),
                          static_cast<std::size_t>(data.GetRemaining()));
  }
  std::vector<std::string> received;
};

TEST_F(Messages, ReceivedMessagesGoToTheFirstChannelOfTheirLetterAndAllCountAsTraffic) {
  // Carries on from the clock the library started with.
  Jy::ScopedVirtualClock clock(Jy::BigTime::uptime());
  Time::GetSeconds();
  RecordingChannel first('U', connection.Get());
  // A second channel of the letter U: messages of that letter go to the first one made, and this
  // one stays empty.
  RecordingChannel second('U', connection.Get());
  RecordingChannel events('E', connection.Get());
  const struct {
    std::string message;
    std::size_t firstCount, eventCount;
  } steps[] = {
      {std::string("U\x00\x01", 3), 1, 0},
      {"U", 2, 0},                      // the letter alone: an empty message
      {"Zx", 2, 0},                     // nobody listens to 'Z': dropped
      {std::string("E\xFF", 2), 2, 1},  // a heartbeat
      {"E", 2, 2},
      {"", 2, 2},                       // no letter: nothing to route
  };
  // Each step moves the virtual clock on by half a second, so every message, even one with no
  // listener or no letter, must move the last receive time forward.
  double stamp = connection->GetLastReceiveTime();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message);
    clock.advanceMilliseconds(500);
    ReadBuffer data = Reply(step.message, keep);
    connection->HandleReceivedData(PPtr<TCPChannelBase>(), data);
    EXPECT_GT(connection->GetLastReceiveTime(), stamp);
    stamp = connection->GetLastReceiveTime();
    EXPECT_EQ(first.received.size(), step.firstCount);
    EXPECT_EQ(events.received.size(), step.eventCount);
  }
  EXPECT_TRUE(second.received.empty());
  // The first message reaches the channel without its letter; the letter alone arrives as an empty
  // message.
  EXPECT_EQ(first.received[0], std::string("\x00\x01", 2));
  EXPECT_EQ(first.received[1], "");
  EXPECT_EQ(events.received[1], "");
  // The three recording channels made above.
  EXPECT_EQ(connection->GetChannelCount(), 3);
}

TEST_F(Messages, WithoutALinkNoMessageIsMade) {
  // With no link to a server no send buffer is made, neither by the connection nor through a
  // channel.
  EXPECT_TRUE(connection->CreateSendBuffer('U', 1).IsNull());
  RecordingChannel channel('T', connection.Get());
  EXPECT_TRUE(channel.CreateSendBuffer(10).IsNull());
}

// The account cache's file form.
std::string CacheFile(int version, const std::vector<std::pair<std::string, std::uint64_t>>& accounts,
                      const std::string& last, std::size_t cut = std::string::npos) {
  // Lays out the cache file: a version byte, an account count byte, then for each account its id
  // with a one-byte length, the eight-byte user id and a three-letter password, pw and the id's
  // first letter. From version 2 the last used id follows with its length; cut keeps only that
  // many leading bytes. With one-letter ids the password matches the pw plus id checked below.
  std::string out;
  out += static_cast<char>(version);
  out += static_cast<char>(accounts.size());
  for (const auto& [id, user] : accounts) {
    out += static_cast<char>(id.size()) + id + U64(user) + "\x03pw" + id.substr(0, 1);
  }
  if (version >= 2) out += static_cast<char>(last.size()) + last;
  return out.substr(0, cut);
}

TEST_F(Messages, MiscDatVersionsAndDamage) {
  // Each account takes 1 + 1 + 8 + 1 + 3 = 14 bytes, so this file is 2 + 14 + 14 + 2 = 32 bytes: a
  // at 2 to 15, b at 16 to 29 and the last id at 30 and 31. Cutting at 20 falls inside b, at 14
  // inside a's password, and two bytes short drops only the last id.
  const std::string two = CacheFile(2, {{"a", 1}, {"b", 2}}, "b");
  const struct {
    const char* name;
    std::string content;
    std::vector<std::pair<std::string, std::uint64_t>> accounts;
    const char* last;
  } cases[] = {
      {"version 2", two, {{"a", 1}, {"b", 2}}, "b"},
      {"version 1 has no last id", CacheFile(1, {{"a", 1}}, ""), {{"a", 1}}, "before"},
      {"cut inside the second account", two.substr(0, 20), {{"a", 1}}, "before"},
      {"cut inside a password", two.substr(0, 14), {}, "before"},
      {"cut before the last id", two.substr(0, two.size() - 2), {{"a", 1}, {"b", 2}}, "before"},
      {"more accounts counted than there are",
       std::string("\x02\x05", 2) + two.substr(2),
       {{"a", 1}, {"b", 2}},
       "before"},
      {"one byte", "\x02", {}, "before"},
      {"empty", "", {}, "before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameServerConnection::ClearUserInfoCache();
    // Loading goes over an account already there, so the count is the file's whole accounts plus
    // this one, and before stays the last id unless the file ends with a whole last id. Counting
    // five where two are whole keeps the two.
    GameServerConnection::SetUserInfo("before", 99, "old");
    ReadBuffer data = Reply(c.content, keep);
    GameServerConnection::LoadUserInfoCache(data);
    EXPECT_EQ(GameServerConnection::GetUserInfoCount(), static_cast<std::int32_t>(c.accounts.size()) + 1);
    for (const auto& [id, user] : c.accounts) {
      std::uint64_t userID = 0;
      Jy::String password;
      ASSERT_TRUE(GameServerConnection::GetUserInfo(Jy::PureString(id.c_str()), userID, password)) << id;
      EXPECT_EQ(userID, user);
      EXPECT_EQ(password, Jy::PureString(("pw" + id).c_str()));
    }
    EXPECT_EQ(GameServerConnection::GetLastUserAuthID(), Jy::PureString(c.last));
  }
}

TEST_F(Messages, MiscDatKeepsAtMost255AccountsAlwaysTheLastUsed) {
  for (int i = 0; i < 300; ++i) {
    const std::string id = "device-" + std::to_string(i);
    // 300 ids with the user ids 1 to 300.
    GameServerConnection::SetUserInfo(Jy::PureString(id.c_str()), static_cast<std::uint64_t>(i + 1), "pw");
  }
  // The last used one sorts in the middle of the ids.
  GameServerConnection::SetUserInfo("device-150", 151, "newest");
  PPtr<DataBuffer> saved = GameServerConnection::SaveUserInfoCache();
  ReadBuffer data(saved.Get());
  // Version 2 and a count of 255, though 300 ids were set.
  EXPECT_EQ(data.ReadUInt8(), 2);
  EXPECT_EQ(data.ReadUInt8(), 255);
  GameServerConnection::ClearUserInfoCache();
  data.SetPosition(0);
  GameServerConnection::LoadUserInfoCache(data);
  // The count matches what follows: loading reads the saved file to its end.
  EXPECT_TRUE(data.IsAtEnd());
  EXPECT_EQ(GameServerConnection::GetUserInfoCount(), 255);
  EXPECT_EQ(GameServerConnection::GetLastUserAuthID(), Jy::PureString("device-150"));
  std::uint64_t userID = 0;
  Jy::String password;
  ASSERT_TRUE(GameServerConnection::GetUserInfo("device-150", userID, password));
  // The last use's password replaced the one set in the loop.
  EXPECT_EQ(password, Jy::PureString("newest"));
}

TEST_F(Messages, LoginInfoValidity) {
  const struct {
    const char* name;
    std::uint64_t userID;
    const char* password;
    eGameServerAuthenticationType type;
    const char* authID;
    const char* authPassword;
    bool valid;
  } cases[] = {
      {"known account", 5, "pw", eGameServerAuthenticationType::Google, "", "", true},
      {"user id without password", 5, "", eGameServerAuthenticationType::DeviceID, "", "", false},
      {"random accounts need nothing", 0, "", eGameServerAuthenticationType::Random, "", "", true},
      {"device guest", 0, "", eGameServerAuthenticationType::DeviceID, "dev", "", true},
      {"google without its password", 0, "", eGameServerAuthenticationType::Google, "g", "", false},
      {"google with its password", 0, "", eGameServerAuthenticationType::Google, "g", "t", true},
      {"no auth id", 0, "", eGameServerAuthenticationType::DeviceID, "", "x", false},
  };
  // The cases show the rule: a user id needs its password; without a user id, Random needs
  // nothing, the other types need an auth id, and Google its auth password as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PPtr<GameServerConnection> fresh = new GameServerConnection;
    GameServerConnectionParams params;
    params.GameServerURL = "127.0.0.1:1";
    params.UserID = c.userID;
    params.UserPassword = c.password;
    params.AuthType = c.type;
    params.AuthID = c.authID;
    params.AuthPassword = c.authPassword;
    fresh->Connect(params);
    EXPECT_EQ(fresh->IsLoginInfoValid(), c.valid);
    fresh->Unregister();
  }
}

TEST(GameServerNameTables, CodesPlatformsAccountTypesAndStates) {
  EXPECT_EQ(GetGSErrorName(70), Jy::PureString("UM_Disabled"));
  EXPECT_EQ(GetGSErrorName(0), Jy::PureString("OK"));
  EXPECT_EQ(GetGSErrorName(31), Jy::PureString("NoInternetConnection"));
  EXPECT_EQ(GetGSErrorName(255), Jy::PureString("Unknown"));
  // Codes without a name give an empty string rather than Unknown, which is the name of 255.
  EXPECT_EQ(GetGSErrorName(208).length, 0);
  EXPECT_EQ(GetGSErrorName(150).length, 0);
  EXPECT_EQ(GetGSErrorName(-1).length, 0);
  // The platform the library reports here is iOS.
  EXPECT_EQ(GetPlatformName(GetGSPlatform()), Jy::PureString("iOS"));
  EXPECT_EQ(GetPlatformName(eGSPlatform::Switch), Jy::PureString("Switch"));
  EXPECT_EQ(GetPlatformName(static_cast<eGSPlatform>(12)).length, 0);
  EXPECT_EQ(GetAuthTypeName(static_cast<eGameServerAuthenticationType>(17)).length, 0);
  const struct {
    int type;
    std::int32_t slot;
  } slots[] = {{0, 0},   {1, 2},   {9, 19},  {10, 1},  {11, 3}, {12, 19},
               {13, 15}, {15, 17}, {16, 18}, {17, 19}, {-1, 19}};
  // Each auth type gives a metric slot; the types 12 and 17 and the value -1 all give 19, as 9
  // does.
  for (const auto& s : slots) {
    EXPECT_EQ(MetricSYSIDFromAuthType(static_cast<eGameServerAuthenticationType>(s.type)), s.slot) << s.type;
  }
  EXPECT_EQ(GetInternalConnectionStateName(eInternalConnectionState::CheckingInternetConnection),
            Jy::PureString("CheckingInternetConnection"));
  // A state past the table has no name.
  EXPECT_EQ(GetInternalConnectionStateName(static_cast<eInternalConnectionState>(13)).length, 0);
}

TEST(GameServerNameTables, DescriptorsAreBuiltOnceFromTheTablesEvenUnderConcurrentFirstCalls) {
  const PlatformLib::EnumErrorCode::EnumErrorCodeDescriptor* seen[4] = {};
  std::vector<std::thread> threads;
  // Four threads ask for the descriptor at once; every one must get the same object, so it is
  // built a single time.
  for (auto& slot : seen)
    threads.emplace_back([&slot] { slot = &PlatformLib::EnumErrorCode::GetDescriptorStatic(); });
  for (auto& thread : threads) thread.join();
  for (const auto* descriptor : seen) EXPECT_EQ(descriptor, seen[0]);
  const auto& codes = *seen[0];
  // 51 rows, from GSErrorOK to GSErrorUnknown, each named as GetGSErrorName names its code.
  ASSERT_EQ(codes.GetCount(), 51);
  EXPECT_EQ(codes.GetValue(0), PlatformLib::GSErrorOK);
  EXPECT_EQ(codes.GetValue(50), PlatformLib::GSErrorUnknown);
  for (std::int32_t row = 0; row < codes.GetCount(); ++row)
    EXPECT_EQ(codes.GetName(row), GetGSErrorName(codes.GetValue(row))) << row;
  EXPECT_EQ(PlatformLib::EnumErrorCode(PlatformLib::GSErrorTokenAlreadyUsed).ToString(),
            Jy::PureString("Token_AlreadyUsed"));
  // A code the table has no name for prints as empty.
  EXPECT_EQ(PlatformLib::EnumErrorCode(PlatformLib::GSErrorInternal).ToString().length, 0);

  const auto& states = PlatformLib::EnumConnectionState::GetDescriptorStatic();
  ASSERT_EQ(states.GetCount(), 5);
  // The five connection states carry the names of ConnectionStateNames, row for row.
  for (std::int32_t row = 0; row < 5; ++row)
    EXPECT_EQ(states.GetName(row), Jy::PureString(PlatformLib::ConnectionStateNames[row])) << row;
  EXPECT_EQ(PlatformLib::EnumConnectionState(eGameServerConnectionState::SignedIn).ToString(),
            Jy::PureString("SignedIn"));
}

TEST(GameServerNameTables, GeoLocationReadsAsManyCodesAsArriveAndCutsLongOnes) {
  const std::string longSecond(70, 'x');
  const struct {
    std::vector<std::string> codes;
    const char* first;
    std::string second;
  } cases[] = {
      {{}, "-", "-"},
      {{"HU"}, "HU", "-"},
      {{"HU", "Budapest"}, "HU", "Budapest"},
      {{"ABCDEFG", longSecond}, "ABCD", std::string(64, 'x')},
  };
  for (const auto& c : cases) {
    // Each code is written with a one-byte length, as a reply carries it.
    PlatformLib::PPtr<PlatformLib::WriteBuffer> bytes = new PlatformLib::WriteBuffer;
    for (const std::string& code : c.codes)
      bytes->WriteJyString1L(Jy::PureString(code.data(), static_cast<std::int32_t>(code.size())));
    ReadBuffer in(bytes.Get());
    // A code that is not there reads as '-'; the first is cut to 4 letters and the second to 64.
    const PlatformLib::GeoLocation location = PlatformLib::GeoLocation::Read(in);
    EXPECT_EQ(location.GetFirst(), Jy::PureString(c.first)) << c.codes.size();
    EXPECT_EQ(location.GetSecond(), Jy::PureString(c.second.c_str())) << c.codes.size();
  }
}

}  // namespace
