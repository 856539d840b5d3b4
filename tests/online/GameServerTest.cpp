/*
 * Unit tests for the game-server connection's hashed system ids, its state event and name tables,
 * the process-wide server and clock singletons, and the cVELMORGameServer facade, which mirrors
 * the connection's state into its own event and the profile hook. Most tests build their own
 * GameServerConnection in a PPtr. The facade tests share the singleton connection and
 * gVELMORGameServer, so they reset that shared state at their start and end.
 */
#include "online/GameServer.h"

#include <gtest/gtest.h>

#include <vector>

#include "jy/core/EngineClock.h"
#include "online/GameServerTime.h"
#include "online/VELMORGameServer.h"
#include "platformlib/io/MD5.h"

namespace {

using PlatformLib::eGameServerAuthenticationType;
using PlatformLib::eGameServerConnectionState;
using PlatformLib::GameServerConnection;

// Returns the MD5 digest of the text through the digest object's conversion to Jy::String, which
// the assertions below compare against the stored ids; the length passed excludes the terminator.
Jy::String Md5Hex(const char* text) {
  PlatformLib::MD5 md5;
  md5.CalcDigest(text, static_cast<int>(Jy::PureString(text).length));
  return md5;
}

// Each id is set through its named slot constant and read back by number. The expected values show
// that the connection stores the MD5 hex digest, not the text itself, and that a slot never set
// reads empty.
TEST(GameServerConnection, SysIDsKeepOnlyTheDigestOfTheIdentifier) {
  PlatformLib::PPtr<GameServerConnection> owner = new GameServerConnection;
  GameServerConnection& connection = *owner;
  ASSERT_TRUE(
      connection.SetSysID(GameServerConnection::kSysIDAdvertising, "6D92078A-8246-4BA4-AE5B-76104861E7DC"));
  ASSERT_TRUE(connection.SetSysID(GameServerConnection::kSysIDGameCenterPlayer, "G:1234567"));
  ASSERT_TRUE(connection.SetSysID(GameServerConnection::kSysIDPlayerAlias, "Pinball Wizard"));

  EXPECT_EQ(connection.GetSysID(10), Md5Hex("6D92078A-8246-4BA4-AE5B-76104861E7DC"));
  EXPECT_EQ(connection.GetSysID(2), Md5Hex("G:1234567"));
  EXPECT_EQ(connection.GetSysID(13), Md5Hex("Pinball Wizard"));
  // The player's id itself appears nowhere.
  EXPECT_EQ(connection.GetSysID(2).firstIndexOf("1234567"), -1);
  // An MD5 digest is 16 bytes, so its hex text is 32 characters.
  EXPECT_EQ(connection.GetSysID(2).length, 32);
  EXPECT_EQ(connection.GetSysID(0).length, 0);
}

TEST(GameServerConnection, SysIDSlotsOutsideTheCollectionAreRefused) {
  PlatformLib::PPtr<GameServerConnection> owner = new GameServerConnection;
  GameServerConnection& connection = *owner;
  // kSysIDCount is the first slot past the end. Negative, far and extreme indices must all be
  // refused alike, and reading them gives empty text.
  for (const std::int32_t index : {-1, GameServerConnection::kSysIDCount, 1000, INT32_MIN}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(connection.SetSysID(index, "id"));
    EXPECT_EQ(connection.GetSysID(index).length, 0);
  }
  // Refused sets leave the change counter untouched.
  EXPECT_EQ(connection.GetSysIDVersion(), 0);
}

TEST(GameServerConnection, SysIDVersionCountsRealChangesAndTheEmptyTextClears) {
  PlatformLib::PPtr<GameServerConnection> owner = new GameServerConnection;
  GameServerConnection& connection = *owner;
  // Setting the same text twice counts once, so the version grows only when the stored value
  // changes: "a", "a", "b" gives 2. Clearing with the empty text counts as a third change.
  connection.SetSysID(2, "a");
  connection.SetSysID(2, "a");
  EXPECT_EQ(connection.GetSysIDVersion(), 1);
  connection.SetSysID(2, "b");
  EXPECT_EQ(connection.GetSysIDVersion(), 2);
  connection.SetSysID(2, "");
  EXPECT_EQ(connection.GetSysID(2).length, 0);
  EXPECT_EQ(connection.GetSysIDVersion(), 3);
}

// Keeps every state the connection's StateChanged event delivered, in order.
class StateRecorder {
 public:
  void OnState(eGameServerConnectionState state) { states.push_back(state); }
  std::vector<eGameServerConnectionState> states;
};

TEST(GameServerConnection, StateEventFiresOncePerChangeAfterTheStateIsStored) {
  PlatformLib::PPtr<GameServerConnection> owner = new GameServerConnection;
  GameServerConnection& connection = *owner;
  StateRecorder recorder;
  PlatformLib::EventHandler<void(eGameServerConnectionState)> handler(
      connection.StateChanged,
      Jy::Delegate<void(eGameServerConnectionState)>::create<StateRecorder, &StateRecorder::OnState>(
          recorder));
  connection.SetState(eGameServerConnectionState::Connecting);
  // Repeating Connecting must raise nothing, so three distinct changes give exactly three events.
  connection.SetState(eGameServerConnectionState::Connecting);
  connection.SetState(eGameServerConnectionState::SignedIn);
  connection.SetState(eGameServerConnectionState::Disconnected);
  const std::vector<eGameServerConnectionState> expected = {eGameServerConnectionState::Connecting,
                                                            eGameServerConnectionState::SignedIn,
                                                            eGameServerConnectionState::Disconnected};
  EXPECT_EQ(recorder.states, expected);
}

TEST(GameServerNames, AuthTypesAndConnectionStatesHaveTheirWireNames) {
  const struct {
    eGameServerAuthenticationType type;
    const char* name;
  } authCases[] = {
      {eGameServerAuthenticationType::Google, "Google"},
      {eGameServerAuthenticationType::GameCenter, "GameCenter"},
      {eGameServerAuthenticationType::DeviceID, "DeviceID"},
      {eGameServerAuthenticationType::FacebookPerPlatf, "FacebookPerPlatf"},
      {eGameServerAuthenticationType::Random, "Random"},
      {eGameServerAuthenticationType::None, ""},
      {static_cast<eGameServerAuthenticationType>(17), ""},
  };
  // Each type maps to its wire name. None and a value outside the enumeration (cast from 17) both
  // give the empty text; the streamed name labels a failing case.
  for (const auto& c : authCases)
    EXPECT_EQ(PlatformLib::GetAuthTypeName(c.type), Jy::PureString(c.name)) << c.name;
  // The numeric value is pinned too: GameCenter must stay 1.
  EXPECT_EQ(static_cast<int>(eGameServerAuthenticationType::GameCenter), 1);
  EXPECT_EQ(PlatformLib::GetConnectionStateName(eGameServerConnectionState::SigningIn),
            Jy::PureString("SigningIn"));
  // A state value outside the enumeration also names to the empty text.
  EXPECT_EQ(PlatformLib::GetConnectionStateName(static_cast<eGameServerConnectionState>(5)),
            Jy::PureString(""));
}

// Get returns the same object on every call, and so the same connection.
TEST(GameServer, IsOneInstanceWithOneConnection) {
  PlatformLib::GameServer* server = PlatformLib::GameServer::Get();
  EXPECT_EQ(server, PlatformLib::GameServer::Get());
  EXPECT_EQ(&server->GetConnection(), &PlatformLib::GameServer::Get()->GetConnection());
}

// Only ids below -1 are managed, and their converted id is the negation: -2 becomes 2 and -7
// becomes 7. -1, zero and positive ids pass through unchanged. INT32_MIN + 1 negates to INT32_MAX,
// the largest value that still fits.
TEST(VELMORGameServer, ManagedScoreboardsAreTheIdsBelowMinusOne) {
  const struct {
    std::int32_t id;
    bool managed;
    std::int32_t converted;
  } cases[] = {
      {-1, false, -1},
      {-2, true, 2},
      {-7, true, 7},
      {7, false, 7},
      {0, false, 0},
      {978836, false, 978836},
      {INT32_MIN + 1, true, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(cVELMORGameServer::IsManagedScoreboard(c.id), c.managed);
    EXPECT_EQ(cVELMORGameServer::ConvertScoreboardID(c.id), c.converted);
  }
  // No positive counterpart: kept as it is rather than overflowing.
  EXPECT_EQ(cVELMORGameServer::ConvertScoreboardID(INT32_MIN), INT32_MIN);
}

// The profile as the facade reaches it.
class RecordingProfile final : public cGameServerProfileHook {
 public:
  // Records each login as "userID key" so a whole sequence of sign-ins can be compared as text.
  void StoreLogin(std::uint64_t userID, const Jy::PureString& userKey) override {
    logins.push_back(std::to_string(userID) + " " + std::string(userKey.data, userKey.length));
  }
  std::vector<std::string> logins;
};

class FacadeRecorder {
 public:
  void OnState(int state) { states.push_back(state); }
  std::vector<int> states;
};

// Uses the process-wide connection and facade. It first forces both to Disconnected, and at the
// end clears the user id and removes its profile hook for the tests that follow.
TEST(VELMORGameServer, FollowsTheConnectionsStateEventsAndKeepsEverySignInsLogin) {
  GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
  connection.SetState(eGameServerConnectionState::Disconnected);
  // Stopped, the facade keeps the last state it followed: an earlier test of
  // the program may have left it signed in.
  gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::Disconnected);
  RecordingProfile profile;
  SetGameServerProfileHook(&profile);
  FacadeRecorder recorder;
  PlatformLib::EventHandler<void(int)> handler(
      gVELMORGameServer.StateEvent,
      Jy::Delegate<void(int)>::create<FacadeRecorder, &FacadeRecorder::OnState>(recorder));

  // Before Init nothing is followed.
  connection.SetState(eGameServerConnectionState::SignedIn);
  EXPECT_FALSE(gVELMORGameServer.IsSignedIn());
  connection.SetState(eGameServerConnectionState::Disconnected);
  EXPECT_TRUE(recorder.states.empty());

  gVELMORGameServer.Init();
  connection.SetState(eGameServerConnectionState::Connected);
  EXPECT_TRUE(gVELMORGameServer.IsConnected());
  EXPECT_FALSE(gVELMORGameServer.IsSignedIn());
  // Connected touches no profile.
  EXPECT_TRUE(profile.logins.empty());

  // The user id is set before signing in so that both GetUserID and the stored login carry it.
  connection.SetUserID(0x123456789ABCull);
  connection.SetState(eGameServerConnectionState::SigningIn);
  EXPECT_TRUE(gVELMORGameServer.IsConnected());
  connection.SetState(eGameServerConnectionState::SignedIn);
  EXPECT_TRUE(gVELMORGameServer.IsSignedIn());
  EXPECT_EQ(gVELMORGameServer.GetUserID(), 0x123456789ABCull);
  // The same login again at the next sign-in is stored again.
  connection.SetState(eGameServerConnectionState::Connected);
  connection.SetState(eGameServerConnectionState::SignedIn);
  // The key is whatever the game's connection holds (an earlier test of
  // the program may have signed it in).
  const Jy::String& key = connection.GetUserPassword();
  // An empty key adds nothing after the space, matching how RecordingProfile builds its text.
  const std::string login =
      std::to_string(0x123456789ABCull) + " " +
      (key.length > 0 ? std::string(key.data, static_cast<std::size_t>(key.length)) : "");
  // The two SignedIn changes gave two logins; Connected and SigningIn gave none.
  EXPECT_EQ(profile.logins, (std::vector<std::string>{login, login}));
  // One facade event per connection change after Init, in the facade's own numbering: Connected,
  // SigningIn, SignedIn, Connected, SignedIn.
  EXPECT_EQ(recorder.states, (std::vector<int>{2, 3, 4, 2, 4}));

  gVELMORGameServer.Destroy();
  connection.SetState(eGameServerConnectionState::Disconnected);
  // After Destroy the facade stops following the connection, so it still reports signed in and
  // raises no sixth event.
  EXPECT_TRUE(gVELMORGameServer.IsSignedIn());
  EXPECT_EQ(recorder.states.size(), 5u);
  // Only a direct call moves it back, which leaves the facade disconnected for later tests.
  gVELMORGameServer.OnConnectionStateChanged(eGameServerConnectionState::Disconnected);
  EXPECT_FALSE(gVELMORGameServer.IsConnected());
  connection.SetUserID(0);
  SetGameServerProfileHook(nullptr);
}

TEST(VELMORGameServer, RestrictedFlagTokensAndTheTransactionManager) {
  EXPECT_FALSE(gVELMORGameServer.IsRestrictedUser());
  gVELMORGameServer.SetRestrictedUser(true);
  EXPECT_TRUE(gVELMORGameServer.IsRestrictedUser());
  // The flag is cleared again because the facade is shared with the other tests of the program.
  gVELMORGameServer.SetRestrictedUser(false);
  const std::uint64_t first = gVELMORGameServer.GetNextTransactionToken();
  // Two successive tokens must differ.
  EXPECT_NE(first, gVELMORGameServer.GetNextTransactionToken());
  // The facade hands out the server singleton's transaction manager, which is bound to the
  // singleton connection.
  EXPECT_EQ(gVELMORGameServer.GetTransactionManager().Get(),
            PlatformLib::GameServer::Get()->GetTransactionManager().Get());
  EXPECT_EQ(gVELMORGameServer.GetTransactionManager()->GetConnection(),
            &PlatformLib::GameServer::Get()->GetConnection());
}

TEST(AuthInfo, OnlyATypedRecordIsValid) {
  sQRTAuthInfo info;
  // A default record has no authentication type and is invalid; setting a real type such as
  // DeviceID or Google makes it valid.
  EXPECT_FALSE(info.IsValid());
  EXPECT_EQ(info.mConnectionType, 3);
  info.mAuthType = eGameServerAuthenticationType::DeviceID;
  EXPECT_TRUE(info.IsValid());
  info.mAuthType = eGameServerAuthenticationType::Google;
  EXPECT_TRUE(info.IsValid());
}

TEST(GameServerTime, IsOneProcessWideClock) {
  EXPECT_EQ(PlatformLib::GameServerTime::Get(), PlatformLib::GameServerTime::Get());
  // The instance is released so that later tests, which build their own GameServerTime, start
  // without one.
  PlatformLib::GameServerTime::ReleaseInstance();
}

}  // namespace
